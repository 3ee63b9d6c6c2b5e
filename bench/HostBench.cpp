// The instrument as a host plays it: the built VST3 bundle loaded through the framework's VST3
// hosting (as the host test loads it) and timed per stereo frame in a performer's block of 32 and
// a producer's of 1024, sounding and silent. What the two block sizes cost apart is the fixed cost
// of a block, the wrapper's and the instrument's together. Run by hand, pinned to one core.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "bench/BenchTiming.h"
#include "tests/host/PluginBundle.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;

namespace
{
constexpr int shortBlock = 32;
constexpr int longBlock = 1024;

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return param;
    return nullptr;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, host_support::pluginBundle().getFullPathName());

    if (found.isEmpty())
    {
        std::printf ("no plug-in found in %s\n", host_support::pluginBundle().getFullPathName().toRawUTF8());
        return 1;
    }

    // One instance per block size, each prepared for its own block, as a host would.
    struct Instance
    {
        int block;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::AudioProcessorParameter* trigger = nullptr;
    };

    std::vector<Instance> instances;

    for (const int block : {shortBlock, longBlock})
    {
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*found[0], sampleRate, block, error);

        if (plugin == nullptr)
        {
            std::printf ("cannot create an instance: %s\n", error.toRawUTF8());
            return 1;
        }

        auto* trigger = findParameter (*plugin, "Trigger");
        instances.push_back ({block, std::move (plugin), trigger});
    }

    juce::AudioBuffer<float> buffer (2, longBlock);
    juce::MidiBuffer midi;

    std::printf ("Fenmarq Siren through its VST3: %.0f Hz, best and median of %d runs\n", sampleRate, runs);

    for (const bool sounding : {true, false})
    {
        std::vector<Render> renders;

        for (auto& instance : instances)
        {
            auto& plugin = *instance.plugin;
            renders.push_back ({[&plugin, &instance, sounding]
                                {
                                    plugin.releaseResources();
                                    plugin.prepareToPlay (sampleRate, instance.block);
                                    if (instance.trigger != nullptr)
                                        instance.trigger->setValueNotifyingHost (sounding ? 1.0f : 0.0f);
                                },
                                [&plugin, &buffer, &midi] (int n)
                                {
                                    buffer.setSize (2, n, false, false, true);
                                    plugin.processBlock (buffer, midi);
                                },
                                instance.block});
        }

        const auto times = timeInTurn (10.0, renders);
        const char* const names[2][2] = {{"silent (never played), block 32", "silent (never played), block 1024"},
                                         {"gate open, block 32", "gate open, block 1024"}};

        for (size_t k = 0; k < times.size(); ++k)
        {
            report (names[sounding ? 1 : 0][k], times[k]);
            reportRatio (times[k], times[1], longBlock);
        }
    }

    return 0;
}
