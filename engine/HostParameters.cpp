/*
 * Describes the 17 host-automatable parameters in one table and turns that table into the
 * processor's parameter layout. Switch rows become boolean parameters and all other rows become
 * continuous float parameters, whose range comes from makeParameterRange. Every id is registered
 * with version 1.
 */
#include "engine/HostParameters.h"

// clang-format off
const std::array<HostParameterSpec, 17> hostParameterSpecs { {
    { "dlySend",  "Siren Delay Send",  false, 0.0f,  1.0f,    0.0f,   1.0f },
    { "rvbSend",  "Siren Reverb Send", false, 0.0f,  1.0f,    0.0f,   0.75f },
    { "sirenVol", "Siren Volume",      false, 0.0f,  1.0f,    0.0f,   0.7f },
    { "se1Pitch", "Siren Frequency",   false, 40.0f, 2200.0f, 400.0f, 250.0f },
    { "se1Speed", "Siren Speed",       false, 0.03f, 30.0f,   2.0f,   1.23f },
    { "se1Depth", "Siren Depth",       false, 0.0f,  44.0f,   0.0f,   17.5f },
    { "echoTime", "Echo Time",         false, 10.0f, 2000.0f, 375.0f, 375.0f },
    { "echoFb",   "Echo Feedback",     false, 0.0f,  1.15f,   0.0f,   0.31f },
    { "echoWet",  "Echo Wet",          false, 0.0f,  1.0f,    0.0f,   1.0f },
    { "spDecay",  "Spring Decay",      false, 0.0f,  1.0f,    0.0f,   0.5f },
    { "spMix",    "Spring Mix",        false, 0.0f,  1.0f,    0.0f,   0.33f },
    { "gate",     "Trigger",           true,  0.0f,  1.0f,    0.0f,   0.0f },
    { "wailFast", "Wail Fast",         true,  0.0f,  1.0f,    0.0f,   0.0f },
    { "wailSlow", "Wail Slow",         true,  0.0f,  1.0f,    0.0f,   0.0f },
    { "riseHold", "Rise",              true,  0.0f,  1.0f,    0.0f,   0.0f },
    { "diveHold", "Dive",              true,  0.0f,  1.0f,    0.0f,   0.0f },
    { "crash",    "Crash",             true,  0.0f,  1.0f,    0.0f,   0.0f },
} };
// clang-format on

juce::NormalisableRange<float> makeParameterRange (const HostParameterSpec& spec)
{
    // An interval of 0 leaves the range continuous, with no snapping to steps.
    juce::NormalisableRange<float> range (spec.minimum, spec.maximum, 0.0f);
    // A skew centre of zero keeps the mapping linear. A positive one bends it so that value sits
    // at normalised 0.5; for example, a 40..2200 range centred on 400 spends half its travel below
    // 400.
    if (spec.skewCentre > 0.0f)
        range.setSkewForCentre (spec.skewCentre);
    return range;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : hostParameterSpecs)
    {
        // The id string from the table plus version 1 form the parameter's identity in the layout.
        const juce::ParameterID id{spec.id, 1};

        // A switch starts on only when its default exceeds 0.5. Every switch row here has 0, so
        // all of them start off.
        if (spec.isSwitch)
            layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0.5f));
        else
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, spec.name, makeParameterRange (spec),
                                                                     spec.defaultValue));
    }

    return layout;
}
