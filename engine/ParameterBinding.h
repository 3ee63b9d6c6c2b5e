#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

/** Ties one continuous host parameter to the engine value it stands for, both ways. */
struct ParameterBinding
{
    const char* id = nullptr;
    std::function<float()> get;      // engine value in the parameter's own units
    std::function<void (float)> set; // writes a plain value into the engine
    juce::RangedAudioParameter* param = nullptr;
};
