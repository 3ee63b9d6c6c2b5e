#include "engine/KlaxtorAudioProcessor.h"
#include "unit/ProcessorFixture.h"
#include "unit/TapeDelayProbe.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using testing_support::firstDifference;
using testing_support::peakOf;
using testing_support::ProcessorFixture;

namespace
{
bool everyStageRests (const KlaxtorAudioProcessor& p)
{
    return p.tapeDelay.isResting() && p.springReverb.isResting() && p.limiter.isResting();
}

/** A processor played by a script of MIDI events at exact sample positions, rendered in
    host blocks of one size, with silence skipping on or off. */
struct Performance
{
    struct Event
    {
        double seconds;
        juce::MidiMessage message;
    };

    double rate;
    int block;
    std::function<void (ProcessorFixture&)> setUp = [] (ProcessorFixture&) {};

    struct Result
    {
        std::vector<float> left, right;
        std::vector<bool> restingAt; // whether every stage rested after each host block
    };

    Result play (bool skipping, const std::vector<Event>& events, double seconds) const
    {
        ProcessorFixture f;
        auto& p = *f.processor;
        p.setSilenceSkipping (skipping);
        p.prepareToPlay (rate, block);
        setUp (f);

        const int total = (int) (seconds * rate);
        juce::AudioBuffer<float> buffer (2, block);
        Result out;
        size_t next = 0;

        for (int pos = 0; pos < total; pos += block)
        {
            const int n = std::min (block, total - pos);
            juce::MidiBuffer midi;

            for (; next < events.size() && (int) (events[next].seconds * rate) < pos + n; ++next)
                midi.addEvent (events[next].message, (int) (events[next].seconds * rate) - pos);

            buffer.setSize (2, n, false, false, true);
            p.processBlock (buffer, midi);
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
            out.restingAt.insert (out.restingAt.end(), (size_t) n, everyStageRests (p));
        }

        return out;
    }
};

juce::MidiMessage keyDown (int note)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
}

juce::MidiMessage keyUp (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}
} // namespace

// A note, its release, echo and spring ringing out, a silence long enough for every stage to
// come to rest, then a second note: sample for sample the same whether the resting stages
// skip their blocks or compute them. The scenes wake the clocks that run through silence
// (wow and flutter, sample-and-hold), a resonant output filter and the crash.
TEST (Silence, SkippingRestingStagesChangesNoSample)
{
    struct Scene
    {
        const char* name;
        std::function<void (ProcessorFixture&)> setUp;
    };

    const Scene scenes[] = {
        {"plain", [] (ProcessorFixture&) {}},
        {"sample-and-hold echo, output filter, crash",
         [] (ProcessorFixture& f)
         {
             auto& p = *f.processor;
             TapeDelayProbe::seedSampleAndHold (p.tapeDelay, 14);
             p.tapeDelay.setSandHRate (7.0f);
             p.tapeDelay.setSandHDepth (40.0f);
             p.tapeDelay.setSampleAndHold (true);
             p.springReverb.outFilt.setEnabled (true);
             p.springReverb.outFilt.setCutoff (700.0f);
             p.springReverb.outFilt.setResonance (3.0f);
             p.requestUiCrash();
         }},
    };

    for (const auto& scene : scenes)
    {
        for (double rate : {44100.0, 96000.0})
        {
            for (int block : {1, 64, 4096})
            {
                SCOPED_TRACE (juce::String (scene.name) + ", " + juce::String (rate) + " Hz, blocks of " +
                              juce::String (block));

                Performance performance{rate, block,
                                        [&] (ProcessorFixture& f)
                                        {
                                            f.set ("echoTime", 150.0f);
                                            f.set ("echoFb", 0.1f);
                                            f.set ("spDecay", 0.0f);
                                            scene.setUp (f);
                                        }};

                const std::vector<Performance::Event> script{
                    {0.01, keyDown (36)}, {0.3, keyUp (36)}, {8.0037, keyDown (36)}, {8.3, keyUp (36)}};
                const double length = 8.8;

                const auto skipped = performance.play (true, script, length);
                const auto computed = performance.play (false, script, length);

                EXPECT_EQ (firstDifference (skipped.left, computed.left), -1);
                EXPECT_EQ (firstDifference (skipped.right, computed.right), -1);

                // Not a vacuous comparison: the chain rested before the second note, and both
                // notes sounded.
                const auto secondNote = (size_t) (8.0 * rate);
                const auto firstRest = std::find (skipped.restingAt.begin(), skipped.restingAt.end(), true);
                EXPECT_LT (firstRest - skipped.restingAt.begin(), (long) secondNote - block - (long) rate / 4);
                EXPECT_FALSE (skipped.restingAt.back());
                EXPECT_GT (peakOf (skipped.left), 0.05f);
                EXPECT_GT (testing_support::peakOf (
                               std::vector<float> (skipped.left.begin() + (long) secondNote, skipped.left.end())),
                           0.05f);
            }
        }
    }
}

// What keeps a stage awake is its real state, not a guess: a frozen echo, a held note, a
// learned hold and a tail still above the silence floor each keep the chain running long
// after anything was played, and skipping changes nothing meanwhile.
TEST (Silence, AStageRestsOnlyWhenItsWholeStateIsSilent)
{
    struct Case
    {
        const char* name;
        std::function<void (ProcessorFixture&)> setUp;
        std::function<bool (const KlaxtorAudioProcessor&)> running;
        double seconds;
    };

    const auto echoRuns = [] (const KlaxtorAudioProcessor& p) { return !p.tapeDelay.isResting(); };
    const auto chainRuns = [] (const KlaxtorAudioProcessor& p) { return !p.limiter.isResting(); };

    const Case cases[] = {
        {"frozen echo",
         [] (ProcessorFixture& f)
         {
             f.set ("gate", 1.0f);
             f.renderLeft (9600);
             f.set ("gate", 0.0f);
             f.processor->tapeDelay.freeze = true;
         },
         echoRuns, 12.0},
        {"held note", [] (ProcessorFixture& f) { f.set ("gate", 1.0f); }, chainRuns, 12.0},
        {"learned hold",
         [] (ProcessorFixture& f)
         {
             const auto session =
                 juce::parseXML ("<KlaxtorSession><MidiMappings><Map cc=\"21\" ch=\"0\" param=\"wailFast\"/>"
                                 "</MidiMappings></KlaxtorSession>");
             f.processor->midiMapper.readXml (*session);
             juce::AudioBuffer<float> buffer (2, 256);
             juce::MidiBuffer midi;
             midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 0);
             f.processor->processBlock (buffer, midi);
             f.processor->timerCallback();
         },
         chainRuns, 12.0},
        {"tail above the silence floor",
         [] (ProcessorFixture& f)
         {
             // One sample just above the floor stays on the tape until the head comes round
             // again, four seconds on.
             f.set ("echoFb", 0.0f);
             const float tiny[] = {4.0e-20f, 4.0e-20f};
             const float* channels[] = {tiny, tiny + 1};
             f.processor->tapeDelay.writeInput (juce::dsp::AudioBlock<const float> (channels, 2, 1), 1.0f);
         },
         echoRuns, 3.9},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> outputs[2];

        for (bool skipping : {true, false})
        {
            ProcessorFixture f;
            f.processor->setSilenceSkipping (skipping);
            f.processor->prepareToPlay (48000.0, 256);
            f.set ("spDecay", 0.0f);
            c.setUp (f);

            std::vector<float> left, right;
            f.render ((int) (48000 * c.seconds), 256, left, right);
            EXPECT_TRUE (c.running (*f.processor));
            outputs[skipping ? 0 : 1] = left;
        }

        EXPECT_EQ (firstDifference (outputs[0], outputs[1]), -1);
    }
}

// The resting path is audio-thread code like any other: a note, its tails dying to silence and
// a long rest allocate nothing, whether the stages skip their blocks or compute them.
TEST (Silence, RestingAllocatesNothing)
{
    for (bool skipping : {true, false})
    {
        SCOPED_TRACE (skipping ? "skipping" : "computing");
        ProcessorFixture f;
        auto& p = *f.processor;
        p.setSilenceSkipping (skipping);
        p.prepareToPlay (48000.0, 256);
        f.set ("echoFb", 0.1f);
        f.set ("spDecay", 0.0f);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        f.set ("gate", 1.0f);
        p.processBlock (buffer, midi);
        f.set ("gate", 0.0f);

        testing_support::ScopedAllocationCount count;

        for (int block = 0; block < 48000 * 12 / 256; ++block)
            p.processBlock (buffer, midi);

        EXPECT_EQ (count.take(), 0);
        EXPECT_TRUE (everyStageRests (p));
    }
}
