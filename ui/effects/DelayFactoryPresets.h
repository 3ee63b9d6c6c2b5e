#pragma once

#include <array>

class TapeDelay;

// The echo's factory settings that the preset screen's arrows step through. Any thread
// (constant data).
struct DelayFactoryPreset
{
    const char* name;
    float delayMs, feedback, mix, damp, output;

    // Writes the echo through its setters (message thread).
    void applyTo (TapeDelay& delay) const;
};

extern const std::array<DelayFactoryPreset, 12> delayFactoryPresets;

inline constexpr int numDelayFactoryPresets = (int) std::tuple_size<decltype (delayFactoryPresets)>::value;
