/*
 * Tests the processor's host program list and its factory presets. The tests check program names
 * and how invalid indices are handled. They check that each factory program copies its preset row
 * into the SE-1 siren voice and flags an editor refresh, and that the host's sliders catch up
 * after timer ticks. Switching from the other engine clears held wails, and steady programs are
 * rendered and checked for their row's pitch. A fixture owns a processor with its timer stopped,
 * finds host parameters by display name, and takes a snapshot of the siren's sound as a struct
 * that can be compared.
 */
#include "engine/Fq1FactoryPresets.h"
#include "engine/KlaxtorAudioProcessor.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
struct ProgramsFixture
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<KlaxtorAudioProcessor> processor = std::make_unique<KlaxtorAudioProcessor>();

    // With the timer stopped, only the test's own timerCallback calls push values to the host, so
    // the number of ticks each check allows is exact.
    ProgramsFixture() { processor->stopTimer(); }

    // A linear search by the parameter's name, truncated to 100 characters; it returns nullptr
    // when no parameter has that name.
    juce::RangedAudioParameter* hostParameter (const char* name)
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                ranged != nullptr && ranged->getName (100) == name)
                return ranged;

        return nullptr;
    }

    /** How far, in the host's normalised travel, the host's slider sits from an engine value. */
    float hostDistance (const char* name, float engineValue)
    {
        auto* param = hostParameter (name);
        if (param == nullptr)
        {
            ADD_FAILURE() << "no host parameter " << name;
            // Returning the whole normalised travel makes the caller's distance check fail as well
            // as recording the missing name.
            return 1.0f;
        }

        const auto& range = param->getNormalisableRange();
        // Snapping first compares against the value the host could actually hold, so an engine
        // value outside the range is measured from the nearer end.
        return std::abs (param->getValue() - range.convertTo0to1 (range.snapToLegalValue (engineValue)));
    }

    // The field order matches the brace lists in sound() and in the tests' expected values; shape
    // is read from shPW and volume and engine from the voice itself.
    struct Sound
    {
        int route;
        float pitch, depth, rate, charge, fall, shape, tone, drive, volume;
        int engine;
    };

    Sound sound() const
    {
        const auto& v = processor->sirenVoice;
        const auto& m = v.se1;
        return {m.shRoute.load(),  m.shPitch.load(), m.shDepth.load(), m.shRate.load(),
                m.shCharge.load(), m.shFall.load(),  m.shPW.load(),    m.shTone.load(),
                m.shDrive.load(),  v.volume.load(),  v.engine.load()};
    }
};

// Exact float equality: a loaded sound must carry the preset row's values unchanged, not values
// rounded by the host.
bool operator== (const ProgramsFixture::Sound& a, const ProgramsFixture::Sound& b)
{
    return a.route == b.route && a.pitch == b.pitch && a.depth == b.depth && a.rate == b.rate && a.charge == b.charge &&
           a.fall == b.fall && a.shape == b.shape && a.tone == b.tone && a.drive == b.drive && a.volume == b.volume &&
           a.engine == b.engine;
}
} // namespace

TEST (KlaxtorAudioProcessorPrograms, TwentyEightNamedPrograms)
{
    ProgramsFixture f;
    auto& p = *f.processor;
    EXPECT_EQ (p.getNumPrograms(), 28);

    struct Case
    {
        int index;
        const char* name;
    };
    // Indices outside 0..27 (here -1, 28 and 1000) answer "INIT", the same as program 0.
    const Case cases[] = {{-1, "INIT"},       {0, "INIT"},        {1, "CLASSIC WAIL"},   {2, "BELLS ONE"},
                          {13, "DIP N RISE"}, {20, "RED CANNON"}, {22, "RAY BLASTER 2"}, {27, "PURE TONE MID"},
                          {28, "INIT"},       {1000, "INIT"}};
    for (const auto& c : cases)
        EXPECT_EQ (p.getProgramName (c.index), c.name) << c.index;

    std::set<juce::String> names;
    for (int i = 0; i < p.getNumPrograms(); ++i)
        names.insert (p.getProgramName (i));
    EXPECT_EQ (names.size(), 28u); // every program can be told apart in a host's list

    // Renaming is ignored, so program 3 keeps its factory name.
    p.changeProgramName (3, "MINE");
    EXPECT_EQ (p.getProgramName (3), "BELLS TWO");
}

// Every factory program loads its sound into the SE-1 engine, and the host's sliders for the
// siren follow within a few timer ticks.
TEST (KlaxtorAudioProcessorPrograms, EachProgramSetsTheSirenAndTheHostFollows)
{
    ProgramsFixture f;
    auto& p = *f.processor;
    p.prepareToPlay (48000.0, 512); // the host hears of a program once it has prepared the instance

    for (int program = 1; program <= 27; ++program)
    {
        // Program n reads preset row n-1, because program 0 is INIT and has no row.
        const auto& row = fq1FactoryPresets[(size_t) program - 1];
        SCOPED_TRACE (row.name);
        // Clearing the flag first means the check below sees only the refresh raised by this
        // program.
        p.editorRefreshPending.exchange (false);

        p.setCurrentProgram (program);
        EXPECT_EQ (p.getCurrentProgram(), program);
        // Drive 4.0 and engine 1 are expected for every row, whatever the row holds.
        EXPECT_EQ (f.sound(), (ProgramsFixture::Sound{row.route, row.frequency, row.depth, row.speed, row.charge,
                                                      row.fall, row.shape, row.tone, 4.0f, row.volume, 1}));
        EXPECT_TRUE (p.editorRefreshPending.load());

        for (int tick = 0; tick < 3; ++tick)
            p.timerCallback();

        EXPECT_LE (f.hostDistance ("Siren Frequency", row.frequency), 0.004f);
        EXPECT_LE (f.hostDistance ("Siren Speed", row.speed), 0.004f);
        EXPECT_LE (f.hostDistance ("Siren Depth", row.depth), 0.004f);
        EXPECT_LE (f.hostDistance ("Siren Volume", row.volume), 0.004f);

        // The push is the processor's own: it must not have written the host's rounding back.
        EXPECT_EQ (p.sirenVoice.se1.shPitch.load(), row.frequency);
        EXPECT_EQ (p.sirenVoice.se1.shRate.load(), row.speed);
    }
}

TEST (KlaxtorAudioProcessorPrograms, InitAndOutOfRangeIndices)
{
    struct Case
    {
        int index;
        int current;
        int loadedRow; // 0: the sound does not change
        bool refresh;
    };
    // The processor starts on program 5. Index 0 and -3 both end on program 0 and leave the edited
    // sound alone with no refresh. Indices 99 and 28 end on program 27 and load row 27.
    const Case cases[] = {{0, 0, 0, false}, {-3, 0, 0, false}, {99, 27, 27, true}, {28, 27, 27, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        ProgramsFixture f;
        auto& p = *f.processor;
        p.setCurrentProgram (5);
        // A pitch no preset holds, so the test can tell whether the sound was reloaded.
        p.sirenVoice.se1.shPitch.exchange (123.0f); // a later edit that only a new program replaces
        const auto before = f.sound();
        p.editorRefreshPending.exchange (false);

        p.setCurrentProgram (c.index);
        EXPECT_EQ (p.getCurrentProgram(), c.current);
        EXPECT_EQ (p.editorRefreshPending.load(), c.refresh);

        if (c.loadedRow == 0)
            EXPECT_EQ (f.sound(), before);
        else
            EXPECT_EQ (f.sound().pitch, fq1FactoryPresets[(size_t) c.loadedRow - 1].frequency);
    }
}

// From the other engine a program starts the SE-1 model cleanly; within it, held wails stay.
TEST (KlaxtorAudioProcessorPrograms, SwitchingFromTheOtherEngineStartsTheModelCleanly)
{
    struct Case
    {
        int engine;
        bool holdsCleared;
    };
    // Coming from engine 0, the SE-1 active flag and both wail holds are cleared; already on
    // engine 1, they stay set.
    const Case cases[] = {{0, true}, {1, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.engine);
        ProgramsFixture f;
        auto& voice = f.processor->sirenVoice;
        voice.engine.exchange (c.engine);
        voice.se1.active.exchange (true);
        voice.se1.wailFastHold.exchange (true);
        voice.se1.wailSlowHold.exchange (true);
        voice.se1.riseHold.exchange (true);

        f.processor->setCurrentProgram (2);
        EXPECT_EQ (voice.engine.load(), 1);
        EXPECT_EQ (voice.se1.active.load(), !c.holdsCleared);
        EXPECT_EQ (voice.se1.wailFastHold.load(), !c.holdsCleared);
        EXPECT_EQ (voice.se1.wailSlowHold.load(), !c.holdsCleared);
        EXPECT_TRUE (voice.se1.riseHold.load()); // left to the next block's controls
        EXPECT_EQ (voice.se1.shPitch.load(), 255.0f);
    }
}

// Heard from outside: a steady factory tone sounds at its row's frequency.
TEST (KlaxtorAudioProcessorPrograms, SteadyProgramsSoundAtTheirFrequency)
{
    for (const int program : {9, 11}) // "DOT HI", "DOT LOW": no sweep
    {
        const auto& row = fq1FactoryPresets[(size_t) program - 1];
        SCOPED_TRACE (row.name);
        ProgramsFixture f;
        auto& p = *f.processor;
        const double rate = 48000.0;
        p.prepareToPlay (rate, 512);
        p.setCurrentProgram (program);
        // Turning off the delay and reverb leaves only the siren's own tone for the pitch
        // estimate.
        p.tapeDelay.enabled.exchange (false);
        p.springReverb.enabled.exchange (false);
        p.sirenVoice.setGate (true);

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        for (int i = 0; i < 60; ++i)
        {
            p.processBlock (buffer, midi);
            // The note-on goes in the first block only; clearing the buffer stops it from being
            // sent again.
            midi.clear();
            // The first 20 blocks (10240 samples, about 213 ms at 48 kHz) are skipped so the onset
            // settles; the 40 blocks kept give 20480 samples.
            if (i >= 20)
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }

        const double hz = testing_support::estimatePitchHz (out.data(), (int) out.size(), rate, 40.0, 2000.0);
        // A 50-cent tolerance is half a semitone either side of the row's frequency.
        EXPECT_NEAR (testing_support::centsBetween (hz, row.frequency), 0.0, 50.0) << hz;
    }
}
