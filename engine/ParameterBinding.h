#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <limits>

/** Ties one continuous host parameter to the engine value it stands for, both ways. */
struct ParameterBinding
{
    /** How far, in the normalised domain, the engine may drift from its parameter before the
        host is told: float round trips through a skew must never push on every tick. */
    static constexpr float pushTolerance = 0.004f;

    const char* id = nullptr;
    std::function<float()> get;      // engine value in the parameter's own units
    std::function<void (float)> set; // writes a plain value into the engine
    juce::RangedAudioParameter* param = nullptr;

    /** The parameter's normalised value as the last host push left it: one that differs has
        been moved since, by the host or for it. The timer's alone. */
    float valueAtLastPush = 0.0f;

    /** The engine value as the parameter can hold it: clamped into its range, normalised. Not a
        number when the engine value is not one. */
    float engineValueNormalised() const
    {
        const float plain = get();

        if (!std::isfinite (plain))
            return std::numeric_limits<float>::quiet_NaN();

        const auto& range = param->getNormalisableRange();
        return range.convertTo0to1 (range.snapToLegalValue (plain));
    }
};
