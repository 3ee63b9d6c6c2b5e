#include "engine/KlaxtorAudioProcessor.h"
#include "unit/ProcessorFixture.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
/** A prepared processor whose timer the test drives by hand, fed MIDI block by block. */
struct MidiFixture
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<KlaxtorAudioProcessor> processor = std::make_unique<KlaxtorAudioProcessor>();
    juce::AudioBuffer<float> buffer{2, 256};

    MidiFixture()
    {
        processor->stopTimer();
        processor->prepareToPlay (48000.0, 256);
    }

    /** One audio block carrying the given messages; numSamples may be 0. */
    void block (std::initializer_list<juce::MidiMessage> messages, int numSamples = 256)
    {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        buffer.setSize (2, numSamples, false, false, true);
        processor->processBlock (buffer, midi);
    }

    float renderPeak (int numSamples)
    {
        float peak = 0.0f;
        for (int done = 0; done < numSamples; done += 256)
        {
            block ({});
            peak = std::max (peak, buffer.getMagnitude (0, 256));
        }
        return peak;
    }

    void loadMappings (const char* maps)
    {
        const auto session = juce::parseXML (juce::String ("<KlaxtorSession><MidiMappings>") + maps +
                                             "</MidiMappings></KlaxtorSession>");
        processor->midiMapper.readXml (*session);
    }

    float param (const char* id) { return processor->apvts.getParameter (id)->getValue(); }

    bool gate() const { return processor->sirenVoice.gate.load(); }
    bool wailFast() const { return processor->sirenVoice.se1.wailFastHold.load(); }
};

juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}
juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note);
}
juce::MidiMessage cc (int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, number, value);
}

struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

struct Rendered
{
    std::vector<float> left, right;
    int latency = 0;
};

/** Renders `numSamples` at 48 kHz in host blocks of `block`, prepared for blocks of `prepared`;
    each block carries the messages that fall in it, at their own offsets. `dry` takes the echo
    and the springs out of the output, so that the limiter never acts and a change in the siren
    shows on its own sample, the look-ahead later. */
Rendered renderSequence (const std::vector<TimedMessage>& sequence, int numSamples, int block, int prepared, bool dry)
{
    testing_support::ProcessorFixture f;
    f.processor->prepareToPlay (48000.0, prepared);
    if (dry)
    {
        f.set ("echoWet", 0.0f);
        f.set ("spMix", 0.0f);
    }

    Rendered out;
    out.latency = f.processor->getLatencySamples();
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += block)
    {
        const int n = std::min (block, numSamples - start);
        midi.clear();
        for (const auto& m : sequence)
            if (m.sample >= start && m.sample < start + n)
                midi.addEvent (m.message, m.sample - start);

        buffer.setSize (2, n, false, false, true);
        f.processor->processBlock (buffer, midi);
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
    }
    return out;
}

long firstSound (const std::vector<float>& x)
{
    const auto it = std::find_if (x.begin(), x.end(), [] (float v) { return v != 0.0f; });
    return it == x.end() ? -1 : (long) (it - x.begin());
}
} // namespace

TEST (KlaxtorAudioProcessorMidi, GateNotesOpenAndCloseTheSirenAcrossBlocks)
{
    MidiFixture f;
    f.block ({on (36, 100, 10)});
    EXPECT_TRUE (f.gate());
    EXPECT_TRUE (f.processor->midiActivity.exchange (false));

    f.block ({on (60)});
    f.block ({off (36, 10)});
    EXPECT_TRUE (f.gate()); // 60 still held
    f.block ({off (60)});
    EXPECT_FALSE (f.gate());
    f.block ({off (60)}); // stray note-off
    f.block ({on (72)});
    EXPECT_TRUE (f.gate());
}

// A controller that repeats its note-on (or a host loop that sends it twice) must not leave the
// siren sounding once the key is let go.
TEST (KlaxtorAudioProcessorMidi, RepeatedNoteOnStillClosesOnRelease)
{
    MidiFixture f;
    f.block ({on (60), on (60, 80)});
    f.block ({on (60, 90)});
    EXPECT_TRUE (f.gate());
    f.block ({off (60)});
    EXPECT_FALSE (f.gate());
}

// A host's panic (All Sound Off, All Notes Off) silences everything the keyboard held.
TEST (KlaxtorAudioProcessorMidi, PanicControllersCloseTheGateAndEndTheHolds)
{
    for (const int controller : {120, 123})
    {
        SCOPED_TRACE (controller);
        MidiFixture f;
        f.block ({on (36), on (60, 100, 3), on (38), on (47)});
        ASSERT_TRUE (f.gate());
        ASSERT_TRUE (f.wailFast());
        ASSERT_TRUE (f.processor->tapeDelay.freeze.load());

        f.block ({cc (controller, 0, 16)});
        EXPECT_FALSE (f.gate());
        EXPECT_FALSE (f.wailFast());
        EXPECT_FALSE (f.processor->tapeDelay.freeze.load());
        EXPECT_FLOAT_EQ (f.processor->tapeDelay.feedbackRampTime.load(), 2.2f);

        // The keys let go later change nothing, and the next key plays again.
        f.block ({off (36), off (60, 3)});
        f.block ({on (48)});
        EXPECT_TRUE (f.gate());
        f.block ({off (48)});
        EXPECT_FALSE (f.gate());
    }
}

// Hosts send the last note-offs of a stopped transport in a block without samples.
TEST (KlaxtorAudioProcessorMidi, ZeroLengthBlocksStillCarryMidi)
{
    MidiFixture f;
    f.block ({on (60), on (41)}, 0);
    EXPECT_TRUE (f.gate());
    EXPECT_TRUE (f.processor->sirenVoice.se1.riseHold.load());
    f.block ({off (60), off (41)}, 0);
    EXPECT_FALSE (f.gate());
    EXPECT_FALSE (f.processor->sirenVoice.se1.riseHold.load());
}

// Keys held when the host stops processing must not hold the siren when it starts again.
TEST (KlaxtorAudioProcessorMidi, ReleaseResourcesLetsGoOfHeldKeys)
{
    MidiFixture f;
    f.block ({on (60), on (38)});
    f.processor->releaseResources();
    f.processor->prepareToPlay (48000.0, 256);

    f.block ({});
    EXPECT_FALSE (f.gate());
    EXPECT_FALSE (f.wailFast());
    f.block ({on (72)});
    EXPECT_TRUE (f.gate());
    f.block ({off (72)});
    EXPECT_FALSE (f.gate());
    f.block ({off (60)}); // the key from before the stop comes up: nothing more happens
    EXPECT_FALSE (f.gate());
}

TEST (KlaxtorAudioProcessorMidi, CrashNoteStrikesTheSpringsByVelocity)
{
    float peaks[3]{};
    const int velocities[] = {0, 1, 127};

    for (int i = 0; i < 3; ++i)
    {
        MidiFixture f;
        f.block ({});
        if (velocities[i] > 0)
            f.block ({on (45, velocities[i])});
        peaks[i] = f.renderPeak (24000);
    }

    EXPECT_EQ (peaks[0], 0.0f); // nothing struck, nothing sounds
    EXPECT_GT (peaks[1], 0.0f);
    EXPECT_GT (peaks[2], 2.0f * peaks[1]);
}

TEST (KlaxtorAudioProcessorMidi, SpinNoteFreezesTheEcho)
{
    MidiFixture f;
    auto& delay = f.processor->tapeDelay;
    f.block ({on (47)});
    EXPECT_TRUE (delay.freeze.load());
    EXPECT_FLOAT_EQ (delay.feedbackRampTime.load(), 0.05f);
    f.block ({off (47)});
    EXPECT_FALSE (delay.freeze.load());
    EXPECT_FLOAT_EQ (delay.feedbackRampTime.load(), 2.2f);
}

// Notes reach MIDI learn as note + 128 on their own channel.
TEST (KlaxtorAudioProcessorMidi, LearnsANoteFromTheBlock)
{
    MidiFixture f;
    auto& mapper = f.processor->midiMapper;
    ASSERT_TRUE (mapper.armTarget ("spMix"));
    f.block ({on (36, 100, 10)});
    f.processor->timerCallback();

    const auto mappings = mapper.getMappings();
    ASSERT_EQ (mappings.size(), 1u);
    EXPECT_EQ (mappings[0].number, 164);
    EXPECT_EQ (mappings[0].channel, 9);
    EXPECT_EQ (mapper.getMappingLabel ("spMix"), "N36");
}

TEST (KlaxtorAudioProcessorMidi, RegistersItsTwentyFiveTargets)
{
    MidiFixture f;
    auto& mapper = f.processor->midiMapper;
    mapper.registerTarget (
        "ui_hold", "Hold", [] (float) {}, [] { return 0.0f; }, false, true);
    mapper.removeTargetsWithPrefix ("ui_");

    const juce::StringArray expected{"sirenVol", "dlySend",  "rvbSend", "se1Pitch",  "se1Speed", "se1Depth", "echoTime",
                                     "echoFb",   "echoWet",  "spDecay", "spMix",     "gate",     "wailFast", "wailSlow",
                                     "riseHold", "diveHold", "crash",   "se1Charge", "se1Fall",  "se1Shape", "se1Tone",
                                     "se1Drive", "se1Decay", "inf",     "mute"};
    auto ids = mapper.getTargetIds();
    ids.sort (false);
    auto sortedExpected = expected;
    sortedExpected.sort (false);
    EXPECT_EQ (ids, sortedExpected);
    EXPECT_EQ (mapper.getTargetName ("sirenVol"), "Siren Level");
    EXPECT_EQ (mapper.getTargetName ("inf"), "Echo Freeze");
}

// A learned controller at the bottom, middle and top of its travel, for each kind of target.
TEST (KlaxtorAudioProcessorMidi, LearnedControllersDriveTheirTargets)
{
    struct Case
    {
        const char* target;
        int value;
        std::function<float (KlaxtorAudioProcessor&)> read;
        float expected;
        bool refreshesKnobs;
    };

    const auto param = [] (const char* id)
    { return [id] (KlaxtorAudioProcessor& p) { return p.apvts.getParameter (id)->getValue(); }; };
    const auto charge = [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.se1.shCharge.load(); };
    const auto shape = [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.se1.shPW.load(); };
    const auto tone = [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.se1.shTone.load(); };
    const auto drive = [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.se1.shDrive.load(); };
    const auto decay = [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.decay.load(); };
    const auto delayMs = [] (KlaxtorAudioProcessor& p) { return p.tapeDelay.delayMs.load(); };

    const std::vector<Case> cases = {
        {"echoTime", 127, param ("echoTime"), 1.0f, true},
        {"echoTime", 127, delayMs, 2000.0f, true},
        {"echoTime", 0, delayMs, 10.0f, true},
        {"dlySend", 64, param ("dlySend"), 64.0f / 127.0f, true},
        {"se1Charge", 0, charge, 5.0f, true},
        {"se1Charge", 127, charge, 12000.0f, true},
        {"se1Fall", 127, [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.se1.shFall.load(); }, 12000.0f, true},
        {"se1Shape", 0, shape, 0.08f, true},
        {"se1Shape", 127, shape, 0.97f, true},
        {"se1Tone", 0, tone, 500.0f, true},
        {"se1Tone", 127, tone, 8000.0f, true},
        {"se1Tone", 64, tone, 500.0f * std::pow (16.0f, 64.0f / 127.0f), true},
        {"se1Drive", 127, drive, 8.0f, true},
        {"se1Decay", 0, decay, 0.01f, true},
        {"se1Decay", 127, decay, 5.0f, true},
        {"gate", 64, param ("gate"), 1.0f, false},
        {"gate", 63, param ("gate"), 0.0f, false},
        {"inf", 127, [] (KlaxtorAudioProcessor& p) { return p.tapeDelay.freeze.load() ? 1.0f : 0.0f; }, 1.0f, false},
        {"mute", 127, [] (KlaxtorAudioProcessor& p) { return p.mixer.dryMute.load() ? 1.0f : 0.0f; }, 1.0f, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.target) + " at " + juce::String (c.value));
        MidiFixture f;
        f.loadMappings ((juce::String ("<Map cc=\"21\" ch=\"0\" param=\"") + c.target + "\"/>").toRawUTF8());
        f.processor->knobRefreshPending.exchange (false);

        f.block ({cc (21, c.value)});
        f.processor->timerCallback();

        EXPECT_NEAR (c.read (*f.processor), c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-6f);
        EXPECT_EQ (f.processor->knobRefreshPending.load(), c.refreshesKnobs);
    }
}

// The engine targets read back where a control put them: mapped as toggles, successive presses
// alternate between the two ends of the travel.
TEST (KlaxtorAudioProcessorMidi, EngineTargetsReadBackTheirPosition)
{
    struct Case
    {
        const char* id;
        std::atomic<float>& (*field) (KlaxtorAudioProcessor&);
        float low, high;
    };
    const Case cases[] = {
        {"se1Charge", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.se1.shCharge; }, 5.0f,
         12000.0f},
        {"se1Fall", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.se1.shFall; }, 5.0f,
         12000.0f},
        {"se1Shape", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.se1.shPW; }, 0.08f,
         0.97f},
        {"se1Tone", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.se1.shTone; }, 500.0f,
         8000.0f},
        {"se1Drive", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.se1.shDrive; }, 1.0f,
         8.0f},
        {"se1Decay", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.decay; }, 0.01f, 5.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        MidiFixture f;
        f.loadMappings ((juce::String ("<Map cc=\"22\" ch=\"0\" param=\"") + c.id + "\" mode=\"0\"/>").toRawUTF8());
        std::vector<float> ends;

        for (int press = 0; press < 3; ++press)
        {
            f.block ({cc (22, 127)});
            f.block ({cc (22, 0)});
            f.processor->timerCallback();
            ends.push_back (c.field (*f.processor).load());
        }

        const bool startsHigh = std::abs (ends[0] - c.high) < 1.0e-3f * c.high;
        EXPECT_NEAR (ends[0], startsHigh ? c.high : c.low, 1.0e-3f * c.high);
        EXPECT_NEAR (ends[1], startsHigh ? c.low : c.high, 1.0e-3f * c.high);
        EXPECT_FLOAT_EQ (ends[2], ends[0]);
    }
}

// Mapped in trigger mode, "Trigger" sounds a short blast on each press and "Crash" strikes on
// each press, instead of droning for good or striking once ever.
TEST (KlaxtorAudioProcessorMidi, TriggerModeFiresOnEveryPress)
{
    MidiFixture f;
    f.loadMappings (R"(<Map cc="30" ch="0" param="gate" mode="3"/><Map cc="31" ch="0" param="crash" mode="3"/>)");

    for (int press = 0; press < 3; ++press)
    {
        SCOPED_TRACE (press);
        f.block ({cc (30, 127), cc (31, 127)});
        f.processor->timerCallback();
        EXPECT_EQ (f.param ("gate"), 1.0f);
        EXPECT_EQ (f.param ("crash"), 1.0f);
        f.block ({});
        EXPECT_TRUE (f.gate());

        f.block ({cc (30, 0), cc (31, 0)});
        f.processor->timerCallback();
        EXPECT_EQ (f.param ("gate"), 0.0f);
        EXPECT_EQ (f.param ("crash"), 0.0f);
        f.block ({});
        EXPECT_FALSE (f.gate());
    }
}

// 300 controller events in one block: the first 255 reach the timer in order, the rest are
// lost but for where each channel's controller came to rest, which follows them; the audio
// thread neither waits nor allocates.
TEST (KlaxtorAudioProcessorMidi, FullQueueKeepsWhereEachSourceCameToRestWithoutAllocating)
{
    MidiFixture f;
    std::vector<float> received;
    received.reserve (300);
    f.processor->midiMapper.registerTarget (
        "probe", "Probe", [&] (float x) { received.push_back (x); }, {}, false, false);
    f.loadMappings (R"(<Map cc="40" param="probe"/>)");

    juce::MidiBuffer midi;
    for (int i = 0; i < 300; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, 40, i % 128), i * 256 / 300);

    f.buffer.setSize (2, 256);
    {
        testing_support::ScopedAllocationCount count;
        f.processor->processBlock (f.buffer, midi);
        EXPECT_EQ (count.take(), 0);
    }

    f.processor->timerCallback();
    ASSERT_EQ (received.size(), 255u + 16u);
    for (size_t i = 0; i < 255; ++i)
        ASSERT_FLOAT_EQ (received[i], (float) (i % 128) / 127.0f) << i;
    for (int channel = 0; channel < 16; ++channel)
    {
        const int last = 299 - (299 - channel) % 16; // the last of the 300 on this channel
        EXPECT_FLOAT_EQ (received[(size_t) (255 + channel)], (float) (last % 128) / 127.0f) << channel;
    }
}

// A Linux host restores sessions and changes programs on its own thread while the processor's
// timer drains MIDI on the message thread and the audio thread queues it.
TEST (KlaxtorAudioProcessorConcurrency, HostThreadTimerAndAudioShareTheMidiRegistry)
{
    MidiFixture f;
    auto& p = *f.processor;
    std::atomic<bool> stop{false};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            int i = 0;
            while (!stop.load())
            {
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + i % 3, (i * 29) % 128), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 2, (juce::uint8) 100), 1);
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + i % 2), 2);
                p.processBlock (buffer, midi);
                ++i;
            }
        });

    const auto doc = juce::parseXML (
        R"(<KlaxtorSession><MidiMappings><Map cc="1" ch="0" param="se1Tone"/><Map cc="2" ch="0" param="crash" mode="3"/><Map cc="3" param="inf"/></MidiMappings></KlaxtorSession>)");
    constexpr int numHostRounds = 200;

    std::thread host (
        [&]
        {
            for (int i = 0; i < numHostRounds; ++i)
            {
                p.midiMapper.readXml (*doc);
                juce::XmlElement out ("KlaxtorSession");
                p.midiMapper.writeXml (out);
                p.setCurrentProgram (1 + i % 27);
                (void) p.getProgramName (i % 28);
            }
        });

    for (int i = 0; i < 200; ++i)
    {
        p.timerCallback();
        if (i % 20 == 0)
            p.midiMapper.armTarget ("echoFb");
        std::this_thread::yield();
    }

    host.join();
    stop.store (true);
    audio.join();
    p.timerCallback();

    // Whatever the threads left half-done, the registry is whole: the host thread's last program
    // is current, and once learning is called off a controller reaches its mapped target.
    EXPECT_EQ (p.getCurrentProgram(), 1 + (numHostRounds - 1) % 27);
    p.midiMapper.clearArmedTarget();
    p.midiMapper.setLearnMode (false);
    p.midiMapper.readXml (*doc);
    f.block ({cc (1, 64)});
    p.timerCallback();
    EXPECT_FLOAT_EQ (p.sirenVoice.se1.shTone.load(), 500.0f * std::pow (16.0f, 64.0f / 127.0f));
}

//==============================================================================
// Every gesture of the note map, a flood of controllers, a chord spread over many samples, a
// panic, a note switched on and off within one host block and one switched on and off on one
// sample: however the host cuts the run into blocks, every event acts on its own sample.
TEST (KlaxtorAudioProcessorMidi, EventsActOnTheirOwnSampleWhateverTheHostBlockSize)
{
    std::vector<TimedMessage> sequence = {
        {1000, on (36)},   {3000, on (38)},      {6001, on (45, 90)}, {8000, off (38)},
        {9000, on (47)},   {12000, off (36)},    {12000, on (41)},    {15000, off (41)},
        {16000, off (47)}, {20000, on (60)},     {20000, off (60)},   {22010, on (72)},
        {22500, off (72)}, {40000, cc (123, 0)}, {44000, on (36)},    {47000, off (36)},
    };
    for (int i = 0; i < 300; ++i)
        sequence.push_back ({5003 + 3 * i, cc (1, i % 128)});
    for (int i = 0; i < 64; ++i)
        sequence.push_back ({30000 + 7 * i, on (48 + i)});

    const struct
    {
        int block, prepared;
    } hosts[] = {{1024, 1024}, {32, 32}, {256, 256}, {1000, 256}, {7, 512}};

    Rendered reference;
    for (const auto& host : hosts)
    {
        SCOPED_TRACE (juce::String (host.block) + " prepared for " + juce::String (host.prepared));
        auto out = renderSequence (sequence, 48000, host.block, host.prepared, false);

        if (reference.left.empty())
        {
            reference = std::move (out);
            EXPECT_EQ (firstSound (reference.left), 1000 + reference.latency);
            EXPECT_GT (testing_support::peakOf (reference.left), 0.05f);
            continue;
        }

        EXPECT_EQ (testing_support::firstDifference (out.left, reference.left), -1);
        EXPECT_EQ (testing_support::firstDifference (out.right, reference.right), -1);
    }
}

// A note-on starts the siren on its own sample and a note-off starts its release on its own
// sample, wherever they fall in the host's block, the limiter's look-ahead later. The release
// shows as the first sample that differs from the same run with the note still held.
TEST (KlaxtorAudioProcessorMidi, ANoteStartsAndReleasesOnItsOwnSample)
{
    const struct
    {
        int block, onAt, offAt;
    } cases[] = {
        {1024, 2048, 4096},     {1024, 2049, 4097},  {1024, 2348, 4396}, {1024, 3071, 5119},
        {1024, 1034, 1524}, // on and off within one block: it sounds for the samples between
        {32, 64, 160},          {32, 65, 161},       {32, 95, 191},      {256, 300, 301},
        {4096, 4096, 8192 + 1}, {4096, 4097, 12287}, {4096, 8191, 8192},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.block) + ": on at " + juce::String (c.onAt) + ", off at " +
                      juce::String (c.offAt));
        const int length = c.offAt + 4096;
        const auto held = renderSequence ({{c.onAt, on (60)}}, length, c.block, c.block, true);
        const auto released = renderSequence ({{c.onAt, on (60)}, {c.offAt, off (60)}}, length, c.block, c.block, true);

        EXPECT_EQ (firstSound (held.left), c.onAt + held.latency);
        EXPECT_EQ (testing_support::firstDifference (released.left, held.left), c.offAt + held.latency);
        EXPECT_LT (testing_support::peakOf (held.left), 0.9f); // the limiter stayed out of it
    }
}

// Events on one sample act together. A gate note switched on and off there nets out and never
// sounds; a held note let go and struck again there (as hosts send a repeated note) neither
// closes the gate nor restarts the siren.
TEST (KlaxtorAudioProcessorMidi, EventsOnOneSampleActTogether)
{
    const auto blip = renderSequence ({{500, on (60)}, {500, off (60)}}, 8192, 1024, 1024, false);
    EXPECT_EQ (firstSound (blip.left), -1);

    const auto held = renderSequence ({{100, on (36)}}, 8192, 1024, 1024, true);
    const auto restruck = renderSequence ({{100, on (36)}, {3000, off (36)}, {3000, on (36)}}, 8192, 1024, 1024, true);
    EXPECT_EQ (testing_support::firstDifference (restruck.left, held.left), -1);
}

// A host may place an event before or after its block: before acts on the first sample, after
// where the next block starts.
TEST (KlaxtorAudioProcessorMidi, EventsOutsideTheBlockActAtItsNearestEnd)
{
    for (const int position : {-5, 256, 300})
    {
        SCOPED_TRACE (position);
        testing_support::ProcessorFixture f;
        f.processor->prepareToPlay (48000.0, 256);
        const int latency = f.processor->getLatencySamples();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (on (60), position);
        f.processor->processBlock (buffer, midi);
        std::vector<float> out (buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);

        midi.clear();
        for (int i = 0; i < 4; ++i)
        {
            f.processor->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        EXPECT_EQ (firstSound (out), (position < 0 ? 0 : 256) + latency);
    }
}

// A chord of gate notes spread over 64 samples of one block and a flood of controllers: only the
// first note changes what sounds, so the block renders exactly as with that note alone. Such a
// block, with strikes, holds and spins cutting it besides, allocates nothing.
TEST (KlaxtorAudioProcessorMidi, ManyEventsInOneBlockChangeOnlyWhatTheyMove)
{
    std::vector<TimedMessage> first{{1100, on (48)}};
    std::vector<TimedMessage> crowded = first;
    for (int i = 1; i < 64; ++i)
        crowded.push_back ({1100 + 13 * i, on (48 + i)});
    for (int i = 0; i < 400; ++i)
        crowded.push_back ({1024 + (i * 1024) / 400, cc (1 + i % 8, i % 128, 1 + i % 16)});

    const auto alone = renderSequence (first, 8192, 1024, 1024, false);
    const auto withAll = renderSequence (crowded, 8192, 1024, 1024, false);
    EXPECT_EQ (firstSound (alone.left), 1100 + alone.latency);
    EXPECT_EQ (testing_support::firstDifference (withAll.left, alone.left), -1);
    EXPECT_EQ (testing_support::firstDifference (withAll.right, alone.right), -1);

    testing_support::ProcessorFixture f;
    f.processor->prepareToPlay (48000.0, 1024);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    for (const auto& m : crowded)
        midi.addEvent (m.message, m.sample - 1024);
    for (int i = 0; i < 64; ++i)
        midi.addEvent (off (48 + i), 900 + i);
    for (int i = 0; i < 16; ++i) // and events that do cut the block: strikes, a hold, the spin
    {
        midi.addEvent (on (45, 20 + i), 60 * i + 5);
        midi.addEvent (i % 2 == 0 ? on (41) : off (41), 60 * i + 7);
        midi.addEvent (i % 2 == 0 ? on (47) : off (47), 60 * i + 9);
    }

    testing_support::ScopedAllocationCount count;
    f.processor->processBlock (buffer, midi);
    EXPECT_EQ (count.take(), 0);
}
