// Loads the built VST3 bundle through the framework's VST3 hosting, as a host does, and checks
// what a host sees and hears. Prints one line per failed check and a closing tally.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <functional>
#include <iostream>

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

// The build names the shared library inside the bundle; hosts are given the bundle itself.
juce::File bundlePath()
{
    return juce::File (FENMARQ_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

struct Host
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    bool scan()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath().getFullPathName());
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

RenderResult render (juce::AudioPluginInstance& p, int numSamples, int block,
                     const std::function<void (juce::MidiBuffer&, int)>& addMidi = {})
{
    RenderResult result;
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
        {
            const float* x = buffer.getReadPointer (c);
            for (int i = 0; i < block; ++i)
            {
                if (! std::isfinite (x[i]))
                    result.finite = false;
                result.peak = std::max (result.peak, std::abs (x[i]));
                if (x[i] != 0.0f && (result.firstNonZero < 0 || pos + i < result.firstNonZero))
                    result.firstNonZero = pos + i;
            }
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

    check (p->checkBusesLayoutSupported ({ {}, { juce::AudioChannelSet::mono() } }), "mono output accepted");
    check (p->checkBusesLayoutSupported ({ {}, { juce::AudioChannelSet::stereo() } }), "stereo output accepted");
    check (! p->checkBusesLayoutSupported ({ {}, { juce::AudioChannelSet::create5point1() } }), "5.1 output refused");
    check (! p->checkBusesLayoutSupported ({ {}, { juce::AudioChannelSet::quadraphonic() } }), "quad output refused");

    checkEqual (p->getTailLengthSeconds(), 8.0, "tail length");
    check (p->acceptsMidi(), "accepts MIDI");
    check (! p->producesMidi(), "produces no MIDI");

    for (const auto [rate, latency] : { std::pair { 44100.0, 133 }, { 48000.0, 144 }, { 96000.0, 288 } })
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
    check (playing.peak <= limiterCeiling, "never above the limiter's ceiling (peak " + juce::String (playing.peak, 6) + ")");

    // The release, the echo repeats and the spring ring out, then every sample is exactly zero.
    trigger->setValueNotifyingHost (0.0f);
    int seconds = 0;
    while (seconds < 90 && render (*p, 48000, 512).peak != 0.0f)
        ++seconds;
    check (seconds < 90, "exact silence once the trigger is off and the tails have ended");
    checkEqual (render (*p, 48000, 512).peak, 0.0f, "and it stays silent");
    p->releaseResources();
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    Host host;

    if (! host.scan())
    {
        std::cout << "FAILED: no plug-in found in " << bundlePath().getFullPathName() << std::endl;
        std::cout << "0 passed, 1 failed" << std::endl;
        return 1;
    }

    testIdentity (host);
    testBusesAndLatency (host);
    testTriggerPlays (host);

    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}
