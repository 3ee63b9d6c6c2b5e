#pragma once

#include "engine/KlaxtorAudioProcessor.h"

#include <vector>

namespace testing_support
{
/** A processor with the message manager it needs for its timer; the timer is stopped so that
    tests drive it by calling timerCallback themselves. */
struct ProcessorFixture
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<KlaxtorAudioProcessor> processor = std::make_unique<KlaxtorAudioProcessor>();

    ProcessorFixture() { processor->stopTimer(); }

    void set (const char* id, float plain)
    {
        auto* param = processor->apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    }

    float normalised (const char* id) { return processor->apvts.getParameter (id)->getValue(); }

    /** Renders `numSamples` in host blocks of `block`, appending channel 0 and 1. */
    void render (int numSamples, int block, std::vector<float>& left, std::vector<float>& right, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        for (int pos = 0; pos < numSamples; pos += block)
        {
            const int n = std::min (block, numSamples - pos);
            buffer.setSize (channels, n, false, false, true);
            processor->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            right.insert (right.end(), buffer.getReadPointer (channels - 1), buffer.getReadPointer (channels - 1) + n);
        }
    }

    std::vector<float> renderLeft (int numSamples, int block = 512)
    {
        std::vector<float> l, r;
        render (numSamples, block, l, r);
        return l;
    }
};

/** The session block the processor hands a host to keep. */
inline juce::MemoryBlock blockOf (KlaxtorAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** A session document as a host hands it back: the framework's binary XML block. */
inline juce::MemoryBlock blockOf (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}
} // namespace testing_support
