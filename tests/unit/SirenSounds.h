#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/dsp/SirenVoice.h"
#include "engine/session/SessionAttribute.h"
#include "engine/session/SirenSlot.h"

namespace testing_support
{
// Every field of two slots, named in the message of the first that differs.
inline ::testing::AssertionResult sameSlot (const SirenSlot& actual, const SirenSlot& expected)
{
    for (const auto& a : slotAttributes)
    {
        bool same = true;
        juce::String got, wanted;

        if (a.number != nullptr)
        {
            same = actual.*a.number == expected.*a.number;
            got = juce::String (actual.*a.number, 6);
            wanted = juce::String (expected.*a.number, 6);
        }
        else if (a.integer != nullptr)
        {
            same = actual.*a.integer == expected.*a.integer;
            got = juce::String (actual.*a.integer);
            wanted = juce::String (expected.*a.integer);
        }
        else
        {
            same = actual.*a.flag == expected.*a.flag;
            got = juce::String ((int) (actual.*a.flag));
            wanted = juce::String ((int) (expected.*a.flag));
        }

        if (!same)
            return ::testing::AssertionFailure() << a.name << " is " << got << ", expected " << wanted;
    }

    return ::testing::AssertionSuccess();
}

// Half a second of a note from a voice that has not sounded yet: its first note after preparing.
inline std::vector<float> renderNote (SirenVoice& voice)
{
    constexpr int block = 256, blocks = 86;
    voice.prepare ({44100.0, (juce::uint32) block, 2});
    voice.setGate (true);

    juce::AudioBuffer<float> buffer (2, block);
    juce::dsp::AudioBlock<float> audio (buffer);
    std::vector<float> out;

    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        voice.render (audio);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }

    return out;
}
} // namespace testing_support
