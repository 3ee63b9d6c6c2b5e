#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** One row of the host's parameter list. A continuous row has a range and a skew centre;
    a switch row has neither. */
struct HostParameterSpec
{
    const char* id;
    const char* name;
    bool isSwitch;
    float minimum;
    float maximum;
    float skewCentre; // 0 = linear
    float defaultValue;
};

/** The 17 host parameters in the host's order: 11 continuous values, then 6 switches. */
extern const std::array<HostParameterSpec, 17> hostParameterSpecs;

constexpr int numContinuousParameters = 11;

/** The range of a continuous row, skewed so that its centre sits at normalised 0.5. */
juce::NormalisableRange<float> makeParameterRange (const HostParameterSpec& spec);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
