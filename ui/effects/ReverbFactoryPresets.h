#pragma once

#include <array>

class SpringReverb;

// One factory sound of the spring reverb. Tone is on the TONE knob's scale: the tank's
// damping is 1 - tone.
struct ReverbFactoryPreset
{
    const char* name;
    float room;
    float tone;
    float wet;
    float width;
    float dispersion;
    float dwell;

    // Writes the sound into the reverb through its setters (message thread).
    void applyTo (SpringReverb& reverb) const noexcept;
};

// The reverb's five factory sounds, in the order the arrows step through them. The three
// quick slots recall rows 0, 1 and 2; the panel starts on row 1.
extern const std::array<ReverbFactoryPreset, 5> reverbFactoryPresets;
