// Loads the built VST3 bundle through the framework's VST3 hosting, as a host does, and checks
// what a host sees and hears. Prints one line per failed check and a closing tally.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "BareDisplay.h"
#include "PluginBundle.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
int passed = 0, failed = 0;

void check (bool ok, const juce::String& what)
{
    if (ok)
        ++passed;
    else
    {
        ++failed;
        std::cout << "FAILED: " << what << std::endl;
    }
}

template <typename A, typename B>
void checkEqual (const A& actual, const B& expected, const juce::String& what)
{
    check (actual == expected, what + " (got " + juce::String (actual) + ", expected " + juce::String (expected) + ")");
}

constexpr float limiterCeiling = 0.977f;

struct Host
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    bool scan()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, host_support::pluginBundle().getFullPathName());
        if (found.isEmpty())
            return false;
        description = *found[0];
        return true;
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, rate, block, error);
        if (instance == nullptr)
            std::cout << "cannot create instance: " << error << std::endl;
        return instance;
    }
};

/** Lets the plug-in's asynchronous notifications (latency, parameter values) reach the host. */
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return param;
    return nullptr;
}

struct RenderResult
{
    float peak = 0.0f;
    bool finite = true;
    int firstNonZero = -1;
};

/** Renders `numSamples` in host blocks of `block` and returns every output channel. */
std::vector<std::vector<float>> renderChannels (juce::AudioPluginInstance& p, int numSamples, int block,
                                                const std::function<void (juce::MidiBuffer&, int)>& addMidi = {})
{
    std::vector<std::vector<float>> out ((size_t) p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;

    for (int pos = 0; pos < numSamples; pos += block)
    {
        midi.clear();
        if (addMidi)
            addMidi (midi, pos);
        buffer.clear();
        p.processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), buffer.getReadPointer (c),
                                    buffer.getReadPointer (c) + block);
    }
    return out;
}

std::vector<float> renderLeft (juce::AudioPluginInstance& p, int numSamples, int block,
                               const std::function<void (juce::MidiBuffer&, int)>& addMidi = {})
{
    return renderChannels (p, numSamples, block, addMidi)[0];
}

RenderResult render (juce::AudioPluginInstance& p, int numSamples, int block,
                     const std::function<void (juce::MidiBuffer&, int)>& addMidi = {})
{
    RenderResult result;
    for (const auto& channel : renderChannels (p, numSamples, block, addMidi))
    {
        for (size_t i = 0; i < channel.size(); ++i)
        {
            const float x = channel[i];
            result.finite = result.finite && std::isfinite (x);
            result.peak = std::max (result.peak, std::abs (x));
            if (x != 0.0f && (result.firstNonZero < 0 || (int) i < result.firstNonZero))
                result.firstNonZero = (int) i;
        }
    }
    return result;
}

//==============================================================================
void testIdentity (Host& host)
{
    const auto& d = host.description;
    checkEqual (d.name, juce::String ("Fenmarq Siren"), "plug-in name");
    checkEqual (d.manufacturerName, juce::String ("Quellant"), "vendor");
    checkEqual (d.version, juce::String ("1.0.0"), "version");
    check (d.isInstrument, "registers as an instrument");
    check (d.category.contains ("Instrument") && d.category.contains ("Synth"),
           "category holds Instrument and Synth (got " + d.category + ")");
    checkEqual (d.numInputChannels, 0, "no input channels");
    checkEqual (d.numOutputChannels, 2, "two output channels");
}

void testBusesAndLatency (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the bus checks");

    checkEqual (p->getBusCount (true), 0, "no input bus");
    checkEqual (p->getBusCount (false), 1, "one output bus");
    if (auto* bus = p->getBus (false, 0))
    {
        checkEqual (bus->getName(), juce::String ("Output"), "output bus name");
        check (bus->getCurrentLayout() == juce::AudioChannelSet::stereo(), "output bus is stereo by default");
    }

    check (p->checkBusesLayoutSupported ({{}, {juce::AudioChannelSet::mono()}}), "mono output accepted");
    check (p->checkBusesLayoutSupported ({{}, {juce::AudioChannelSet::stereo()}}), "stereo output accepted");
    check (!p->checkBusesLayoutSupported ({{}, {juce::AudioChannelSet::create5point1()}}), "5.1 output refused");
    check (!p->checkBusesLayoutSupported ({{}, {juce::AudioChannelSet::quadraphonic()}}), "quad output refused");

    checkEqual (p->getTailLengthSeconds(), 8.0, "tail length");
    check (p->acceptsMidi(), "accepts MIDI");
    check (!p->producesMidi(), "produces no MIDI");

    for (const auto& [rate, latency] : {std::pair{44100.0, 133}, {48000.0, 144}, {96000.0, 288}})
    {
        p->prepareToPlay (rate, 512);
        settle();
        checkEqual (p->getLatencySamples(), latency, "latency at " + juce::String (rate));
        p->releaseResources();
    }
}

void testTriggerPlays (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the trigger check");

    auto* trigger = findParameter (*p, "Trigger");
    check (trigger != nullptr, "a parameter named Trigger");
    if (trigger == nullptr)
        return;

    p->prepareToPlay (48000.0, 512);
    const auto silentBefore = render (*p, 48000, 512);
    checkEqual (silentBefore.peak, 0.0f, "silent before the trigger");

    trigger->setValueNotifyingHost (1.0f);
    const auto playing = render (*p, 48000, 512);
    check (playing.finite, "output finite while playing");
    check (playing.peak > 0.05f, "audible while the trigger is on (peak " + juce::String (playing.peak) + ")");
    check (playing.peak <= limiterCeiling,
           "never above the limiter's ceiling (peak " + juce::String (playing.peak, 6) + ")");

    // The release, the echo repeats and the spring ring out, then every sample is exactly zero.
    trigger->setValueNotifyingHost (0.0f);
    int seconds = 0;
    while (seconds < 90 && render (*p, 48000, 512).peak != 0.0f)
        ++seconds;
    check (seconds < 90, "exact silence once the trigger is off and the tails have ended");
    checkEqual (render (*p, 48000, 512).peak, 0.0f, "and it stays silent");
    p->releaseResources();
}

//==============================================================================
struct ParameterRow
{
    const char* name;
    float minimum, centre, maximum, defaultValue; // centre: the plain value at normalised 0.5
};

// The host's parameter list, in order: the eleven continuous values (their skews put the
// centre value at the middle of the control), then the six switches.
const ParameterRow parameterRows[] = {
    {"Siren Delay Send", 0.0f, 0.5f, 1.0f, 1.0f},  {"Siren Reverb Send", 0.0f, 0.5f, 1.0f, 0.75f},
    {"Siren Volume", 0.0f, 0.5f, 1.0f, 0.7f},      {"Siren Frequency", 40.0f, 400.0f, 2200.0f, 250.0f},
    {"Siren Speed", 0.03f, 2.0f, 30.0f, 1.23f},    {"Siren Depth", 0.0f, 22.0f, 44.0f, 17.5f},
    {"Echo Time", 10.0f, 375.0f, 2000.0f, 375.0f}, {"Echo Feedback", 0.0f, 0.575f, 1.15f, 0.31f},
    {"Echo Wet", 0.0f, 0.5f, 1.0f, 1.0f},          {"Spring Decay", 0.0f, 0.5f, 1.0f, 0.5f},
    {"Spring Mix", 0.0f, 0.5f, 1.0f, 0.33f},
};
const char* const switchNames[] = {"Trigger", "Wail Fast", "Wail Slow", "Rise", "Dive", "Crash"};

float plainFromText (juce::AudioProcessorParameter& p, float normalised)
{
    return p.getText (normalised, 64).getFloatValue();
}

bool near (float a, float b)
{
    return std::abs (a - b) <= 1.0e-3f * std::max (1.0f, std::abs (b));
}

void testParameters (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the parameter checks");

    const auto& params = p->getParameters();
    check (params.size() >= 19, "17 parameters plus the wrapper's own");
    if (params.size() < 19)
        return;

    int index = 0;
    for (const auto& row : parameterRows)
    {
        auto& param = *params[index++];
        const juce::String what = juce::String ("parameter ") + juce::String (index) + " " + row.name;
        checkEqual (param.getName (100), juce::String (row.name), what + " name");
        check (param.isAutomatable(), what + " automatable");
        check (near (plainFromText (param, 0.0f), row.minimum), what + " minimum " + param.getText (0.0f, 64));
        check (near (plainFromText (param, 0.5f), row.centre), what + " centre " + param.getText (0.5f, 64));
        check (near (plainFromText (param, 1.0f), row.maximum), what + " maximum " + param.getText (1.0f, 64));
        check (near (plainFromText (param, param.getDefaultValue()), row.defaultValue),
               what + " default " + param.getText (param.getDefaultValue(), 64));
        check (near (plainFromText (param, param.getValue()), row.defaultValue), what + " starts at its default");
    }

    for (const auto* name : switchNames)
    {
        auto& param = *params[index++];
        checkEqual (param.getName (100), juce::String (name), "switch " + juce::String (index));
        checkEqual (param.getDefaultValue(), 0.0f, juce::String (name) + " starts off");
        checkEqual (param.getNumSteps(), 2, juce::String (name) + " has two states");
    }

    // The wrapper's own parameters come after the instrument's.
    bool bypass = false, program = false;
    for (int i = index; i < params.size(); ++i)
    {
        bypass = bypass || params[i]->getName (100) == "Bypass";
        program = program || params[i]->getName (100) == "Program";
    }
    check (bypass, "the wrapper's bypass parameter follows");
    check (program, "the wrapper's program parameter follows");
}

/** Counts the parameter changes the instrument reports to its host, and names the first few. */
struct ReportedChanges : juce::AudioProcessorListener
{
    std::atomic<int> count{0};
    std::array<std::atomic<int>, 8> first{};

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        const int n = count++;
        if (n < (int) first.size())
            first[(size_t) n] = index;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::String names (juce::AudioPluginInstance& p) const
    {
        juce::StringArray list;
        for (int i = 0; i < std::min (count.load(), (int) first.size()); ++i)
            list.add (p.getParameters()[first[(size_t) i]]->getName (100));
        return list.joinIntoString (", ");
    }
};

// A host may mark the project changed, write automation or assert when a plug-in that nobody
// touched reports a parameter change.
void testLoadingReportsNoChange (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the loading check");

    ReportedChanges reported;
    p->addListener (&reported);
    settle();
    p->prepareToPlay (48000.0, 512);
    render (*p, 48000, 512);
    for (int i = 0; i < 5; ++i)
        settle(); // twenty and more of the instrument's timer ticks

    checkEqual (reported.count.load(), 0, "parameter changes reported after loading");
    p->releaseResources();
    p->removeListener (&reported);
}

void testPrograms (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the program checks");

    checkEqual (p->getNumPrograms(), 28, "program count");
    checkEqual (p->getProgramName (0), juce::String ("INIT"), "program 0");
    checkEqual (p->getProgramName (1), juce::String ("CLASSIC WAIL"), "program 1");
    checkEqual (p->getProgramName (9), juce::String ("DOT HI"), "program 9");
    checkEqual (p->getProgramName (27), juce::String ("PURE TONE MID"), "program 27");

    // The instrument reports what a program moved once its host has prepared it.
    p->prepareToPlay (48000.0, 512);

    // Two factory sounds: frequency, speed, depth and volume as the host sees them.
    const struct
    {
        int program;
        float frequency, speed, depth, volume;
    } rows[] = {
        {9, 560.0f, 7.2f, 0.0f, 0.58f},
        {12, 44.0f, 0.05f, 18.7f, 0.7f},
    };

    for (const auto& row : rows)
    {
        p->setCurrentProgram (row.program);
        for (int tick = 0; tick < 5; ++tick)
            settle();

        const juce::String what = "program " + juce::String (row.program) + " ";
        checkEqual (p->getCurrentProgram(), row.program, what + "is current");
        const auto plain = [&] (const char* name)
        {
            auto* param = findParameter (*p, name);
            return param != nullptr ? plainFromText (*param, param->getValue()) : -1.0f;
        };
        check (std::abs (plain ("Siren Frequency") - row.frequency) < 0.01f * row.frequency + 2.0f,
               what + "Siren Frequency follows (" + juce::String (plain ("Siren Frequency")) + ")");
        check (std::abs (plain ("Siren Speed") - row.speed) < 0.01f * row.speed + 0.12f,
               what + "Siren Speed follows (" + juce::String (plain ("Siren Speed")) + ")");
        check (std::abs (plain ("Siren Depth") - row.depth) < 0.2f,
               what + "Siren Depth follows (" + juce::String (plain ("Siren Depth")) + ")");
        check (std::abs (plain ("Siren Volume") - row.volume) < 0.005f,
               what + "Siren Volume follows (" + juce::String (plain ("Siren Volume")) + ")");
    }
    p->releaseResources();
}

void setPlain (juce::AudioPluginInstance& p, const char* name, float normalised)
{
    if (auto* param = findParameter (p, name))
        param->setValueNotifyingHost (normalised);
    else
        check (false, juce::String ("no parameter ") + name);
}

/** Index of the first sample above a small level at or after `from`, or -1. */
int onsetAfter (const std::vector<float>& x, int from)
{
    for (int i = std::max (0, from); i < (int) x.size(); ++i)
        if (std::abs (x[(size_t) i]) > 1.0e-4f)
            return i;
    return -1;
}

/** Index of the first sample of a silent stretch of `length` at or after `from`, or -1. */
int silenceAfter (const std::vector<float>& x, int from, int length)
{
    int run = 0;
    for (int i = std::max (0, from); i < (int) x.size(); ++i)
    {
        run = std::abs (x[(size_t) i]) > 1.0e-4f ? 0 : run + 1;
        if (run == length)
            return i - length + 1;
    }
    return -1;
}

void testEchoTimeAutomation (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the echo check");

    constexpr double rate = 48000.0;
    constexpr int block = 256;
    p->prepareToPlay (rate, block);
    setPlain (*p, "Siren Reverb Send", 0.0f);
    setPlain (*p, "Spring Mix", 0.0f);
    setPlain (*p, "Echo Feedback", 0.0f);
    settle();

    for (const float ms : {1000.0f, 600.0f})
    {
        auto* echoTime = findParameter (*p, "Echo Time");
        echoTime->setValueNotifyingHost (std::pow ((ms - 10.0f) / 1990.0f, 0.408697f));
        renderLeft (*p, (int) rate * 3, block); // the head glides to its new place, old repeats fade

        // A short burst: 20 ms of gate, then its release; the first repeat follows after the echo time.
        auto* trigger = findParameter (*p, "Trigger");
        trigger->setValueNotifyingHost (1.0f);
        auto out = renderLeft (*p, block * 4, block);
        trigger->setValueNotifyingHost (0.0f);
        const auto rest = renderLeft (*p, (int) rate * 2, block);
        out.insert (out.end(), rest.begin(), rest.end());

        const int dry = onsetAfter (out, 0);
        const int gap = silenceAfter (out, dry, (int) (rate * 0.05));
        const int repeat = onsetAfter (out, gap);
        const int expected = (int) (ms * 0.001f * rate);
        check (dry >= 0 && gap > dry && repeat > gap, "a burst and its repeat at " + juce::String (ms) + " ms");
        check (std::abs ((repeat - dry) - expected) < 48, "repeat spacing " + juce::String (repeat - dry) + " for " +
                                                              juce::String (ms) + " ms (expected " +
                                                              juce::String (expected) + ")");
    }
    p->releaseResources();
}

void testMidiNotePlays (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the MIDI check");

    constexpr double rate = 48000.0;
    constexpr int block = 256;
    p->prepareToPlay (rate, block);
    setPlain (*p, "Echo Wet", 0.0f);
    setPlain (*p, "Spring Mix", 0.0f);
    settle();

    const auto playing = renderLeft (*p, (int) rate, block,
                                     [] (juce::MidiBuffer& midi, int pos)
                                     {
                                         if (pos == 0)
                                             midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);
                                     });
    float peak = 0.0f;
    for (float v : playing)
        peak = std::max (peak, std::abs (v));
    check (peak > 0.05f, "note 36 plays the siren (peak " + juce::String (peak) + ")");

    const auto released = renderLeft (*p, (int) rate, block,
                                      [] (juce::MidiBuffer& midi, int pos)
                                      {
                                          if (pos == 0)
                                              midi.addEvent (juce::MidiMessage::noteOff (1, 36), 10);
                                      });
    const int silentFrom = silenceAfter (released, 0, (int) (rate * 0.2));
    check (silentFrom >= 0 && silentFrom < (int) (rate * 0.5), "its note-off releases it");
    p->releaseResources();
}

/** A fresh instance prepared for `block` renders `numSamples`, each host block carrying the
    notes that fall in it at their own offsets. The echo and the springs are out of the output,
    so the limiter never acts and a change in the siren shows on its own sample, the look-ahead
    later. Returns channel 0, or nothing when the instance cannot be made. */
std::vector<float> renderNotes (Host& host, int block, int numSamples,
                                const std::vector<std::pair<int, juce::MidiMessage>>& notes, int& latency)
{
    auto p = host.create (48000.0, block);
    if (p == nullptr)
        return {};

    p->prepareToPlay (48000.0, block);
    settle(); // the instrument's first push to the host lands before these settings
    setPlain (*p, "Echo Wet", 0.0f);
    setPlain (*p, "Spring Mix", 0.0f);
    settle();
    latency = p->getLatencySamples();

    const auto out = renderLeft (*p, numSamples, block,
                                 [&] (juce::MidiBuffer& midi, int start)
                                 {
                                     for (const auto& [sample, message] : notes)
                                         if (sample >= start && sample < start + block)
                                             midi.addEvent (message, sample - start);
                                 });
    p->releaseResources();
    return out;
}

int firstNonZero (const std::vector<float>& x)
{
    const auto it = std::find_if (x.begin(), x.end(), [] (float v) { return v != 0.0f; });
    return it == x.end() ? -1 : (int) (it - x.begin());
}

int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return (int) i;
    return -1;
}

/** A note-on starts the siren on its own sample of the host's block, and a note-off starts its
    release on its own sample (the first sample that differs from the same run with the note
    held), each exactly the reported latency later, whatever the block size. */
void testMidiNotesActOnTheirOwnSample (Host& host)
{
    const struct
    {
        int block;
        int offsets[4];
    } hosts[] = {{1024, {0, 1, 300, 1023}}, {32, {0, 1, 17, 31}}, {4096, {0, 1, 2500, 4095}}};

    const auto noteOn = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const auto noteOff = juce::MidiMessage::noteOff (1, 60);

    for (const auto& h : hosts)
    {
        const int length = 6 * h.block + 2048;
        int latency = 0;
        const auto held = renderNotes (host, h.block, length, {{10, noteOn}}, latency);
        const juce::String what = "block " + juce::String (h.block) + ": ";
        check (latency > 0, what + "a latency is reported");
        checkEqual (firstNonZero (held), 10 + latency, what + "first sound of a note-on at sample 10");

        for (const int offset : h.offsets)
        {
            const int onAt = 2 * h.block + offset;
            const auto started = renderNotes (host, h.block, length, {{onAt, noteOn}}, latency);
            checkEqual (firstNonZero (started), onAt + latency,
                        what + "first sound of a note-on at offset " + juce::String (offset));

            const int offAt = 4 * h.block + offset;
            const auto released = renderNotes (host, h.block, length, {{10, noteOn}, {offAt, noteOff}}, latency);
            checkEqual (firstDifference (released, held), offAt + latency,
                        what + "first released sample of a note-off at offset " + juce::String (offset));
        }
    }
}

/** One sequence of overlapping notes, a hold and a note struck and let go within a few samples,
    played by hosts with blocks of 32, 256 and 1024 samples: every note starts and stops on the
    same output sample, so the three renders are the same samples. */
void testMidiSequenceIgnoresTheBlockSize (Host& host)
{
    const auto on = [] (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); };
    const auto off = [] (int note) { return juce::MidiMessage::noteOff (1, note); };
    const std::vector<std::pair<int, juce::MidiMessage>> notes = {
        {700, on (60)},   {3001, on (41)},  {5000, on (36)},   {5333, off (60)}, {7777, off (41)},
        {9001, off (36)}, {12345, on (72)}, {12350, off (72)}, {15000, on (48)}, {17000, off (48)},
    };

    std::vector<float> reference;
    for (const int block : {1024, 256, 32})
    {
        int latency = 0;
        const auto out = renderNotes (host, block, 20000, notes, latency);
        const juce::String what = "sequence in blocks of " + juce::String (block) + ": ";
        checkEqual (firstNonZero (out), 700 + latency, what + "first sound");

        if (reference.empty())
            reference = out;
        else
            checkEqual (firstDifference (out, reference), -1, what + "first sample unlike blocks of 1024");
    }
}

// The host keeps the instrument's own block, base64, inside its wrapper's state document.
std::unique_ptr<juce::XmlElement> sessionOf (const juce::MemoryBlock& hostState)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock inner;
            inner.fromBase64Encoding (component->getAllSubText());
            return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
        }
    return {};
}

juce::String sessionTextOf (const juce::MemoryBlock& hostState)
{
    const auto session = sessionOf (hostState);
    return session != nullptr ? session->toString() : juce::String();
}

/** The host's state with the instrument's block replaced by `block`, whatever it holds. */
juce::MemoryBlock withInstrumentBlock (const juce::MemoryBlock& hostState, const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};

    juce::MemoryBlock result;
    component->deleteAllTextElements();
    component->addTextElement (block.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

/** The host's state with the instrument's block replaced by `session`. */
juce::MemoryBlock withSession (const juce::MemoryBlock& hostState, const juce::XmlElement& session)
{
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (session, inner);
    return withInstrumentBlock (hostState, inner);
}

/** Every parameter away from its default, and engine values that have no parameter (a factory
    sound's charge, fall, shape and tone) away from theirs. */
void moveAwayFromDefaults (juce::AudioPluginInstance& p)
{
    p.setCurrentProgram (7);
    settle();
    const auto& params = p.getParameters();
    for (int i = 0; i < 11; ++i)
        params[i]->setValueNotifyingHost (0.1f + 0.07f * (float) i);
    for (int i = 11; i < 17; ++i)
        params[i]->setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);
    settle();
}

void testStateRoundTrip (Host& host)
{
    auto source = host.create();
    auto restored = host.create();
    if (source == nullptr || restored == nullptr)
        return check (false, "instances for the state check");

    moveAwayFromDefaults (*source);
    const auto& params = source->getParameters();

    juce::MemoryBlock state;
    source->getStateInformation (state);
    check (state.getSize() > 0, "the session is saved");
    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle();

    const auto& restoredParams = restored->getParameters();
    for (int i = 0; i < 17; ++i)
        check (std::abs (restoredParams[i]->getValue() - params[i]->getValue()) < 1.0e-6f,
               "restored " + params[i]->getName (100) + " (" + juce::String (restoredParams[i]->getValue()) + " vs " +
                   juce::String (params[i]->getValue()) + ")");

    // The engine's own values come back exactly: the restored instance saves the same session.
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    const auto saved = sessionTextOf (state), resaved = sessionTextOf (again);
    check (saved.contains ("KlaxtorSession"), "the host's state holds the session document");
    check (resaved == saved, "the restored instance saves the same session");
    if (resaved != saved)
        std::cout << saved << "\n----\n" << resaved << std::endl;

    // And it sounds the same.
    std::vector<float> outputs[2];
    int index = 0;
    for (auto* p : {source.get(), restored.get()})
    {
        p->prepareToPlay (48000.0, 256);
        p->releaseResources();
        p->prepareToPlay (48000.0, 256);
        findParameter (*p, "Trigger")->setValueNotifyingHost (1.0f);
        outputs[index++] = renderLeft (*p, 48000, 256);
        p->releaseResources();
    }
    float difference = 0.0f, peak = 0.0f;
    for (size_t i = 0; i < outputs[0].size(); ++i)
    {
        difference = std::max (difference, std::abs (outputs[0][i] - outputs[1][i]));
        peak = std::max (peak, std::abs (outputs[0][i]));
    }
    check (peak > 0.05f, "the saved sound is audible");
    check (difference <= 1.0e-6f,
           "the restored instance sounds the same (largest difference " + juce::String (difference) + ")");
}

/** The framework's binary block around `text`, as the instrument writes its session. */
juce::MemoryBlock framed (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

/** Projects a host loads that hold blocks the instrument must refuse: among them two that sent
    the framework's XML parser round in circles for ever, so that the host never came back from
    loading. Each is refused at once, and the instance keeps its session and its parameters. */
void testHostileSessionsAreRefused (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the hostile sessions");

    p->setCurrentProgram (5);
    findParameter (*p, "Echo Time")->setValueNotifyingHost (0.8f);
    settle();

    juce::MemoryBlock before;
    p->getStateInformation (before);
    const auto sessionBefore = sessionTextOf (before);
    std::vector<float> parametersBefore;
    for (auto* param : p->getParameters())
        parametersBefore.push_back (param->getValue());

    const std::pair<const char*, juce::MemoryBlock> blocks[] = {
        {"text after a processing instruction inside the session",
         framed (R"(<KlaxtorSession version="1"><?p?> x</KlaxtorSession>)")},
        {"the same in 22 bytes", framed ("<a><?b?>c</a>")},
        {"the session's name in other letters",
         framed (R"(<klaxtorsession><Master uiScale="2"/><MidiMappings/></klaxtorsession>)")},
        // Each would set the echo to 510 ms, as the well-formed session below does.
        {"an attribute name that begins with a digit",
         framed (R"(<KlaxtorSession version="1" 0x="1"><Delay delayMs="510.0"/></KlaxtorSession>)")},
        {"an element name that begins with a digit",
         framed (R"(<KlaxtorSession version="1"><Delay delayMs="510.0"/><0a/></KlaxtorSession>)")},
        {"the echo's element in other letters",
         framed (R"(<KlaxtorSession version="1"><delay delayMs="510.0"/></KlaxtorSession>)")},
    };

    for (const auto& [what, block] : blocks)
    {
        const auto state = withInstrumentBlock (before, block);
        check (!state.isEmpty(), juce::String ("a project holding ") + what);
        p->setStateInformation (state.getData(), (int) state.getSize());
        settle();

        juce::MemoryBlock after;
        p->getStateInformation (after);
        check (sessionTextOf (after) == sessionBefore, juce::String ("the session is unchanged after ") + what);

        // The host reads each back through the skew of its range, which may move its last bit.
        bool parametersKept = true;
        for (int i = 0; i < p->getParameters().size(); ++i)
            parametersKept =
                parametersKept && std::abs (p->getParameters()[i]->getValue() - parametersBefore[(size_t) i]) < 1.0e-6f;
        check (parametersKept, juce::String ("the parameters are unchanged after ") + what);
    }

    // What sets the echo time is the names: the same session well formed, with instructions
    // before its root as a hand-edited file may have, is read.
    const auto state = withInstrumentBlock (
        before, framed (R"(<?xml version="1.0"?><?edited by hand?><KlaxtorSession version="1"><Delay delayMs="510.0"/>)"
                        R"(</KlaxtorSession>)"));
    p->setStateInformation (state.getData(), (int) state.getSize());
    settle();

    juce::MemoryBlock after;
    p->getStateInformation (after);
    const auto session = sessionOf (after);
    const auto* echo = session != nullptr ? session->getChildByName ("Delay") : nullptr;
    const auto echoTime = echo != nullptr ? echo->getDoubleAttribute ("delayMs") : 0.0;
    check (echoTime == 510.0, "a well-formed session with instructions before its root sets the echo time (" +
                                  juce::String (echoTime) + " ms)");
}

/** A host that sets an instance up as some do before it activates it (and before it can take an
    edit): it opens the instance's view to learn its size, and sets every parameter and the
    program to what the instance reports. The view's panels set the spring's decay and mix to
    their own start values, so the instance has two values to report: it reports them once the
    host has prepared it, not before. Then the host sets values of its own, which the instance
    never reports back. */
void testSettingUpReportsNoEdit (Host& host)
{
    if (!isDisplayAvailable())
        return check (false, "a display for the set-up host (run the host test under xvfb-run)");

    juce::Desktop::getInstance();
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the set-up host");

    ReportedChanges reported;
    p->addListener (&reported);

    const auto& params = p->getParameters();
    auto* program = findParameter (*p, "Program");
    if (program == nullptr)
        return check (false, "the wrapper's program parameter for the set-up host");

    std::unique_ptr<juce::AudioProcessorEditor> view (p->createEditorIfNeeded());
    for (auto* param : params)
        param->setValue (param->getValue());
    for (int i = 0; i < 5; ++i)
        settle(); // twenty and more of the instrument's timer ticks
    checkEqual (reported.count.load(), 0,
                "edits reported while the host set the instance up (" + reported.names (*p) + ")");

    p->prepareToPlay (48000.0, 512);
    render (*p, 4800, 512);
    program->setValue (3.0f / 27.0f);
    for (int i = 0; i < 5; ++i)
        settle(); // the view's and the program's values reach the host
    check (reported.count.load() > 0, "the values the view and the program set are reported once prepared");

    reported.count = 0;
    for (int i = 0; i < 11; ++i)
        params[i]->setValue (0.93f - 0.08f * (float) i);
    render (*p, 4800, 512);
    for (int i = 0; i < 5; ++i)
        settle();
    checkEqual (reported.count.load(), 0,
                "edits reported after the host set values of its own (" + reported.names (*p) + ")");

    view.reset();
    p->releaseResources();
    p->removeListener (&reported);
}

/** A key learned for the siren's trigger (as a momentary switch), pressed and let go within
    one host block among 300 other notes: more than the timer takes in one tick. Where the key
    came to rest reaches the trigger all the same, and the siren falls silent. */
void testLearnedKeySurvivesAMidiBurst (Host& host)
{
    auto p = host.create();
    if (p == nullptr)
        return check (false, "instance for the MIDI burst");

    juce::MemoryBlock state;
    p->getStateInformation (state);
    auto session = sessionOf (state);
    if (session == nullptr)
        return check (false, "the session document for the MIDI burst");

    auto* mappings = session->getChildByName ("MidiMappings");
    auto* map = mappings->createNewChildElement ("Map");
    map->setAttribute ("cc", 128 + 60);
    map->setAttribute ("ch", 0);
    map->setAttribute ("param", "gate");
    map->setAttribute ("mode", 1);
    const auto learned = withSession (state, *session);
    p->setStateInformation (learned.getData(), (int) learned.getSize());
    settle();

    constexpr int block = 512;
    p->prepareToPlay (48000.0, block);
    setPlain (*p, "Echo Wet", 0.0f);
    setPlain (*p, "Spring Mix", 0.0f);
    settle();

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer burst;
    burst.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int i = 0; i < 300; ++i)
        burst.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (2, 37, (juce::uint8) 90)
                                   : juce::MidiMessage::noteOff (2, 37),
                        1 + i);
    burst.addEvent (juce::MidiMessage::noteOff (1, 60), 400);
    p->processBlock (buffer, burst);
    for (int i = 0; i < 3; ++i)
        settle();

    checkEqual (findParameter (*p, "Trigger")->getValue(), 0.0f, "the learned trigger is off after the burst");
    render (*p, 48000, block); // the release
    check (render (*p, 48000, block).peak < 1.0e-3f, "the siren is silent a second after the burst");
    p->releaseResources();
}

//==============================================================================
/** Renders every given instance, block after block, on a thread of its own as a host's audio
    thread does, until it is stopped. */
class AudioThread
{
public:
    explicit AudioThread (std::vector<juce::AudioPluginInstance*> instancesToRender) :
        instances (std::move (instancesToRender))
    {
        thread = std::thread (
            [this]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                while (running)
                {
                    for (auto* p : instances)
                    {
                        buffer.clear();
                        p->processBlock (buffer, midi);
                        for (int c = 0; c < buffer.getNumChannels(); ++c)
                            finite = finite && std::isfinite (buffer.getMagnitude (c, 0, buffer.getNumSamples()));
                    }
                    ++blocks;
                }
            });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};

private:
    std::vector<juce::AudioPluginInstance*> instances;
    std::atomic<bool> running{true};
    std::thread thread;
};

/** Opens the instance's editor as a plain host does: the plug-in's view in a window of the
    host's own, on the desktop. */
std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& p, const juce::String& what)
{
    // The instrument builds its editor when the host asks for its view; any desktop window it
    // made then would end a host on a display without a window manager.
    const int windowsBefore = countTopLevelWindows();
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    checkEqual (countTopLevelWindows(), windowsBefore, what + ": desktop windows made while the editor was built");
    check (editor != nullptr, what + " opens");
    if (editor == nullptr)
        return nullptr;

    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    settle();
    check (editor->isOnDesktop() && editor->isShowing(), what + " is on the desktop");
    check (editor->getWidth() > 400 && editor->getHeight() > 100, what + " has the instrument's size (" +
                                                                      juce::String (editor->getWidth()) + " x " +
                                                                      juce::String (editor->getHeight()) + ")");
    return editor;
}

/** Four sounds stored in the session's slots, each with an engine, a sweep and a model of its own. */
void addStoredSlots (juce::XmlElement& session)
{
    auto* slots = session.createNewChildElement ("Slots");
    for (int i = 0; i < 4; ++i)
    {
        auto* slot = slots->createNewChildElement ("Slot");
        slot->setAttribute ("i", i);
        slot->setAttribute ("valid", 1);
        slot->setAttribute ("pitch", 139.0 + 40.5 * i);
        slot->setAttribute ("rate", 0.62 + i);
        slot->setAttribute ("depth", 17.5 - i);
        slot->setAttribute ("delaySend", 0.25 * i);
        slot->setAttribute ("mode", 1 + i % 3);
        slot->setAttribute ("engine", i % 2);
        slot->setAttribute ("shPitch", 75.0 + 100.0 * i);
        slot->setAttribute ("shRoute", 3 - i);
    }
}

/** The four siren slots a user stored in an earlier session: they stay in the session while the
    window opens and closes, and a fresh instance restored from it holds the same four. */
void testSlotsLiveInTheSession (Host& host)
{
    if (!isDisplayAvailable())
        return check (false, "a display for the slot checks (run the host test under xvfb-run)");

    auto source = host.create(), restored = host.create();
    if (source == nullptr || restored == nullptr)
        return check (false, "instances for the slot checks");

    juce::MemoryBlock state;
    source->getStateInformation (state);
    auto session = sessionOf (state);
    if (session == nullptr)
        return check (false, "the session document for the slot checks");
    check (session->getChildByName ("Slots") == nullptr, "a fresh instance's session holds no slots");

    addStoredSlots (*session);

    const auto slotsIn = [] (const juce::MemoryBlock& hostState) -> juce::String
    {
        const auto document = sessionOf (hostState);
        const auto* element = document != nullptr ? document->getChildByName ("Slots") : nullptr;
        return element != nullptr ? element->toString() : juce::String();
    };

    const auto stored = withSession (state, *session);
    source->setStateInformation (stored.getData(), (int) stored.getSize());
    settle();
    juce::MemoryBlock given;
    source->getStateInformation (given);
    const auto expected = slotsIn (given);
    check (expected.isNotEmpty(), "the restored slots are in the session");

    if (const auto document = sessionOf (given))
        if (const auto* third = document->getChildByName ("Slots")->getChildElement (2))
        {
            check (third->getDoubleAttribute ("pitch") == 220.0, "S3 keeps its pitch");
            check (third->getDoubleAttribute ("shPitch") == 275.0, "S3 keeps its model's pitch");
            check (third->getIntAttribute ("engine", -1) == 0, "S3 keeps its engine");
        }

    // Opening the window hands the section the session's slots, and it hands them back.
    auto editor = openEditor (*source, "the editor over stored slots");
    juce::MemoryBlock whileOpen;
    source->getStateInformation (whileOpen);
    check (slotsIn (whileOpen) == expected, "the slots are unchanged while the window is open");
    editor.reset();
    settle();

    juce::MemoryBlock afterClosing;
    source->getStateInformation (afterClosing);
    check (slotsIn (afterClosing) == expected, "the slots are unchanged after the window closed");

    restored->setStateInformation (afterClosing.getData(), (int) afterClosing.getSize());
    settle();
    auto restoredEditor = openEditor (*restored, "the editor of the restored instance");
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    check (slotsIn (again) == expected, "a fresh instance restores the same four slots");
    restoredEditor.reset();
    settle();
}

/** Two instances' editors opened, one after the other, and closed in both orders, while both
    instances render. Runs on a display with no window manager, as a host on a bare X server. */
void testEditorsOpenAndCloseWhileAudioRenders (Host& host)
{
    if (!isDisplayAvailable())
        return check (false, "a display for the editor checks (run the host test under xvfb-run)");

    juce::Desktop::getInstance(); // the host's own connection to the display, and its hidden window

    auto a = host.create(), b = host.create();
    if (a == nullptr || b == nullptr)
        return check (false, "instances for the editor checks");

    for (auto* p : {a.get(), b.get()})
    {
        p->prepareToPlay (48000.0, 256);
        findParameter (*p, "Trigger")->setValueNotifyingHost (1.0f);
    }

    AudioThread audio ({a.get(), b.get()});

    for (const bool firstOpenedClosesFirst : {true, false})
    {
        const juce::String order =
            firstOpenedClosesFirst ? " (first opened closes first)" : " (last opened closes first)";
        const int blocksBefore = audio.blocks.load();

        auto editorA = openEditor (*a, "editor A" + order);
        auto editorB = openEditor (*b, "editor B" + order);

        if (firstOpenedClosesFirst)
            editorA.reset();
        else
            editorB.reset();
        settle();
        editorA.reset();
        editorB.reset();
        settle();

        check (a->getActiveEditor() == nullptr && b->getActiveEditor() == nullptr, "both editors closed" + order);
        check (audio.blocks.load() > blocksBefore, "audio rendered while the editors opened and closed" + order);
    }

    audio.stop();
    check (audio.finite.load(), "output finite while the editors opened and closed");

    for (auto* p : {a.get(), b.get()})
        p->releaseResources();
}
/** Carries a session from one build of the plug-in to another, as a project moves between a
    Linux and a Windows machine. Given "-", saves a session away from every default, with stored
    slots; given a host state another build saved, restores it and checks that the instance
    saves the same session document. Either way the instance's state is written to `to`. */
void carrySession (Host& host, const juce::String& from, const juce::File& to)
{
    auto instance = host.create();
    if (instance == nullptr)
        return check (false, "an instance to carry the session");

    juce::MemoryBlock given, state;
    if (from == "-")
    {
        moveAwayFromDefaults (*instance);
        instance->getStateInformation (given);
        if (auto session = sessionOf (given))
        {
            addStoredSlots (*session);
            given = withSession (given, *session);
        }
    }
    else
        check (juce::File::getCurrentWorkingDirectory().getChildFile (from).loadFileAsData (given),
               "the carried session is read from " + from);

    instance->setStateInformation (given.getData(), (int) given.getSize());
    settle();
    instance->getStateInformation (state);

    const auto carried = sessionTextOf (given), restored = sessionTextOf (state);
    check (restored.contains ("<Slots>"), "the carried session holds the stored slots");
    if (from != "-")
    {
        check (restored == carried, "the carried session restores to the same document");
        if (restored != carried)
            std::cout << carried << "\n----\n" << restored << std::endl;
    }
    check (to.replaceWithData (state.getData(), state.getSize()), "the session is written to " + to.getFullPathName());
}

//==============================================================================
// Opening the window never changes the sound.

struct SessionValue
{
    const char* element;
    const char* attribute;
    double value;
};

// Every value the session keeps for the stages, away from its default: both engines, the sends,
// the echo and the spring switched off, the spring's output filter on.
// clang-format off
const SessionValue awayFromDefaults[] = {
    {"Master", "uiScale", 1.25},
    {"Limiter", "enabled", 0},          {"Limiter", "ceiling", 0.9},        {"Limiter", "attackMs", 2},
    {"Limiter", "releaseMs", 250},
    {"Delay", "delayMs", 500},          {"Delay", "feedback", 0.6},         {"Delay", "mix", 0.7},
    {"Delay", "hpFreq", 400},           {"Delay", "hpOn", 0},               {"Delay", "damp", 0.3},
    {"Delay", "sandHOn", 1},            {"Delay", "sandHRate", 3},          {"Delay", "sandHDepth", 50},
    {"Delay", "enabled", 0},            {"Delay", "hold", 0},               {"Delay", "bandLow", 1},
    {"Delay", "bandMid", 0},            {"Delay", "bandTop", 0},            {"Delay", "wowRate", 1},
    {"Delay", "wowDepth", 0.8},         {"Delay", "flutterRate", 8},        {"Delay", "flutterDepth", 0.2},
    {"Delay", "saturation", 2.5},       {"Delay", "tapeLPFreq", 6000},      {"Delay", "output", 0.8},
    {"Reverb", "roomSize", 0.3},        {"Reverb", "damping", 0.6},         {"Reverb", "wetLevel", 0.2},
    {"Reverb", "width", 0.4},           {"Reverb", "dispersion", 0.45},     {"Reverb", "dwell", 0.8},
    {"Reverb", "enabled", 0},           {"Reverb", "bandLow", 1},           {"Reverb", "bandMid", 0},
    {"Reverb", "bandTop", 0},           {"Reverb", "outFiltEnabled", 1},    {"Reverb", "outFiltHighPass", 1},
    {"Reverb", "outFiltCutoff", 1030},  {"Reverb", "outFiltResonance", 2},
    {"Siren", "pitch", 330},            {"Siren", "modRate", 2},            {"Siren", "modDepth", 12},
    {"Siren", "tone", 0.7},             {"Siren", "volume", 0.3},           {"Siren", "waveform", 1},
    {"Siren", "modDestFlags", 5},       {"Siren", "mode", 1},               {"Siren", "dubFxOn", 1},
    {"Siren", "tremRate", 4},           {"Siren", "tremDepth", 0.3},        {"Siren", "porta", 0.2},
    {"Siren", "decay", 1.2},            {"Siren", "subOn", 1},              {"Siren", "lfoWave", 2},
    {"Siren", "lfo2On", 0},             {"Siren", "lfo2Rate", 7},           {"Siren", "lfo2Depth", 2},
    {"Siren", "lfoRetrig", 0},          {"Siren", "lfoStartPh", 0.5},       {"Siren", "delaySend", 0},
    {"Siren", "reverbSend", 0.6},       {"Siren", "engine", 1},             {"Siren", "shPitch", 777},
    {"Siren", "shDepth", 9},            {"Siren", "shRate", 7.5},           {"Siren", "shCharge", 250},
    {"Siren", "shFall", 900},           {"Siren", "shPW", 0.6},             {"Siren", "shTone", 2500},
    {"Siren", "shDrive", 6},            {"Siren", "shRoute", 3},
};
// clang-format on

// The names the preset screens show, in place of none.
const std::pair<const char*, const char*> namesAwayFromDefaults[] = {
    {"Delay", "Echo file"}, {"Reverb", "Tank file"}, {"Siren", "Siren file"}};

/** The host's state of an instance restored from a session with every value away from its
    default, four stored slots (one of each engine at least) and two MIDI mappings, as that
    instance saves it again. */
juce::MemoryBlock sessionAwayFromDefaults (Host& host)
{
    auto maker = host.create();
    if (maker == nullptr)
        return {};

    juce::MemoryBlock fresh;
    maker->getStateInformation (fresh);
    auto session = sessionOf (fresh);
    if (session == nullptr)
        return {};

    // Every attribute the session writes for the stages has a value of its own here.
    for (const char* tag : {"Master", "Limiter", "Delay", "Reverb", "Siren"})
        if (auto* e = session->getChildByName (tag))
            for (int i = 0; i < e->getNumAttributes(); ++i)
            {
                const auto name = e->getAttributeName (i);
                const bool listed =
                    std::any_of (std::begin (awayFromDefaults), std::end (awayFromDefaults),
                                 [&] (const SessionValue& v)
                                 { return name == v.attribute && e->hasTagName (v.element); }) ||
                    std::any_of (std::begin (namesAwayFromDefaults), std::end (namesAwayFromDefaults),
                                 [&] (const auto& n) { return name == "presetName" && e->hasTagName (n.first); });
                check (listed, juce::String (tag) + "/" + name + " has a value away from its default");
            }

    for (const auto& v : awayFromDefaults)
        if (auto* e = session->getChildByName (v.element))
        {
            // Switches and choices are whole numbers, written as the session writes them.
            if (v.value == std::floor (v.value))
                e->setAttribute (v.attribute, (int) v.value);
            else
                e->setAttribute (v.attribute, v.value);
        }

    for (const auto& [element, name] : namesAwayFromDefaults)
        if (auto* e = session->getChildByName (element))
            e->setAttribute ("presetName", name);

    addStoredSlots (*session);

    auto* mappings = session->getChildByName ("MidiMappings");
    for (const auto& [number, param] : {std::pair{20, "se1Charge"}, {21, "dlySend"}})
    {
        auto* map = mappings->createNewChildElement ("Map");
        map->setAttribute ("cc", number);
        map->setAttribute ("ch", 2);
        map->setAttribute ("param", param);
    }

    // Without the parameter list the engine keeps the elements' values, and saves them again.
    session->removeChildElement (session->getChildByName ("Klaxtor"), true);

    const auto handMade = withSession (fresh, *session);
    maker->setStateInformation (handMade.getData(), (int) handMade.getSize());
    settle();
    juce::MemoryBlock saved;
    maker->getStateInformation (saved);

    // The values survived the reader: the session is away from its defaults, not clamped back.
    if (const auto kept = sessionOf (saved))
        for (const auto& v : awayFromDefaults)
        {
            const auto* e = kept->getChildByName (v.element);
            const double got = e != nullptr ? e->getDoubleAttribute (v.attribute, -1.0) : -1.0;
            check (std::abs (got - v.value) <= 1.0e-6 * std::max (1.0, std::abs (v.value)),
                   juce::String (v.element) + "/" + v.attribute + " kept as " + juce::String (v.value) + " (got " +
                       juce::String (got) + ")");
        }

    if (const auto kept = sessionOf (saved))
        for (const auto& [element, name] : namesAwayFromDefaults)
        {
            const auto* e = kept->getChildByName (element);
            const auto got = e != nullptr ? e->getStringAttribute ("presetName") : juce::String();
            check (got == name, juce::String (element) + "/presetName kept as " + name + " (got " + got + ")");
        }

    return saved;
}

/** Renders each instance in turn, block after block, on a thread of its own as a host's audio
    thread does, keeping every sample, until stopped. */
class LockstepRender
{
public:
    explicit LockstepRender (std::vector<juce::AudioPluginInstance*> instancesToRender) :
        instances (std::move (instancesToRender)), outputs (instances.size())
    {
        thread = std::thread (
            [this]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                while (running)
                {
                    for (size_t i = 0; i < instances.size(); ++i)
                    {
                        buffer.clear();
                        instances[i]->processBlock (buffer, midi);
                        for (int c = 0; c < 2; ++c)
                            outputs[i].insert (outputs[i].end(), buffer.getReadPointer (c),
                                               buffer.getReadPointer (c) + 256);
                    }
                    ++blocks;
                    // About the pace of a device, so the renders span the window's opening.
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            });
    }

    ~LockstepRender() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks{0};
    std::vector<juce::AudioPluginInstance*> instances;
    std::vector<std::vector<float>> outputs; // read once stopped

private:
    std::atomic<bool> running{true};
    std::thread thread;
};

/** A session with every value away from its default restored into a fresh instance, whose
    window opens and closes three times while audio renders: the session it saves afterwards is
    the one restored, byte for byte (the interface scale too: the window fits itself to the
    display without changing the scale the project keeps), it sounds as an instance that never
    opened its window, and the host hears of no parameter change. */
void testOpeningTheWindowChangesNothing (Host& host)
{
    if (!isDisplayAvailable())
        return check (false, "a display for the window checks (run the host test under xvfb-run)");

    const auto state = sessionAwayFromDefaults (host);
    const auto restoredSession = sessionOf (state);
    auto opened = host.create(), neverOpened = host.create();
    if (restoredSession == nullptr || opened == nullptr || neverOpened == nullptr)
        return check (false, "a session and instances for the window checks");

    for (auto* p : {opened.get(), neverOpened.get()})
    {
        p->setStateInformation (state.getData(), (int) state.getSize());
        p->prepareToPlay (48000.0, 256);
        findParameter (*p, "Trigger")->setValueNotifyingHost (1.0f);
    }
    settle();

    ReportedChanges reported;
    opened->addListener (&reported);

    {
        LockstepRender audio ({opened.get(), neverOpened.get()});

        for (int opening = 1; opening <= 3; ++opening)
        {
            const int blocksBefore = audio.blocks.load();
            auto editor = openEditor (*opened, "the window, opening " + juce::String (opening));
            editor.reset();
            settle();
            check (audio.blocks.load() > blocksBefore,
                   "audio rendered while the window opened and closed, opening " + juce::String (opening));
        }

        for (int i = 0; i < 3; ++i)
            settle(); // the instrument's timers tick on after the window has gone

        audio.stop();

        const auto& a = audio.outputs[0];
        const auto& b = audio.outputs[1];
        float peak = 0.0f;
        for (float x : a)
            peak = std::max (peak, std::abs (x));
        check (peak > 0.01f, "the restored siren sounds (peak " + juce::String (peak) + ")");
        checkEqual (firstDifference (a, b), -1, "first sample unlike the instance that never opened its window");
    }

    checkEqual (reported.count.load(), 0, "parameter changes reported while the window opened and closed");
    opened->removeListener (&reported);

    // The host lets go of the trigger it pressed, so the session holds nothing of its own.
    findParameter (*opened, "Trigger")->setValueNotifyingHost (0.0f);
    juce::MemoryBlock after;
    opened->getStateInformation (after);
    const auto savedSession = sessionOf (after);
    check (savedSession != nullptr, "the session saved after the window closed");
    if (savedSession != nullptr)
    {
        const auto expected = restoredSession->toString();
        const auto got = savedSession->toString();
        check (got == expected, "the saved session is the restored one, byte for byte");
        if (got != expected)
            std::cout << expected << "\n----\n" << got << std::endl;
    }

    for (auto* p : {opened.get(), neverOpened.get()})
        p->releaseResources();
}
} // namespace

int main (int argc, char* argv[])
{
    nameWindowManagerProtocols();
    juce::ScopedJuceInitialiser_GUI juce;
    Host host;

    if (!host.scan())
    {
        std::cout << "FAILED: no plug-in found in " << host_support::pluginBundle().getFullPathName() << std::endl;
        std::cout << "0 passed, 1 failed" << std::endl;
        return 1;
    }

    // FenmarqHostTest --carry-session <saved host state, or -> <file to write>
    if (argc == 4 && juce::String (argv[1]) == "--carry-session")
    {
        carrySession (host, argv[2], juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
        std::cout << passed << " passed, " << failed << " failed" << std::endl;
        return failed == 0 ? 0 : 1;
    }

    testIdentity (host);
    testBusesAndLatency (host);
    testTriggerPlays (host);
    testParameters (host);
    testLoadingReportsNoChange (host);
    testPrograms (host);
    testEchoTimeAutomation (host);
    testMidiNotePlays (host);
    testMidiNotesActOnTheirOwnSample (host);
    testMidiSequenceIgnoresTheBlockSize (host);
    testStateRoundTrip (host);
    testHostileSessionsAreRefused (host);
    testSettingUpReportsNoEdit (host);
    testLearnedKeySurvivesAMidiBurst (host);
    testSlotsLiveInTheSession (host);
    testEditorsOpenAndCloseWhileAudioRenders (host);
    testOpeningTheWindowChangesNothing (host);

    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}
