#pragma once

#include <array>

#include <juce_core/juce_core.h>

/** One factory sound of the FQ2 engine, as the siren section applies it. */
struct Fq2FactoryPreset
{
    const char* name;
    float pitch;             // Hz, snapped to the nearest semitone when applied
    float modRate;           // Hz
    float modDepth;          // semitones
    float tone;              // 0..1
    float porta;             // seconds
    int mode;                // the voice's pitch mode, 0..7
    int wave;                // 0 sine, 1 triangle, 2 saw, 3 pulse
    float tremRate;          // Hz
    float tremDepth;         // 0..1
    int modDestFlags;        // bit 0 pitch, bit 1 filter, bit 2 amplitude
    juce::uint8 hasDecaySub; // decay and subOn apply
    float decay;             // seconds
    juce::uint8 subOn;
    int lfoWave; // 0..3, or -1 to leave the LFO wave as it is
};

/** The 63 factory sounds of the FQ2 engine: the siren section's FQ2 menu, its quick buttons,
    INIT and the preset arrows. */
extern const std::array<Fq2FactoryPreset, 63> fq2FactoryPresets;

constexpr int numFq2FactoryPresets = (int) std::tuple_size<decltype (fq2FactoryPresets)>::value;

/** The row INIT applies. */
constexpr int fq2InitRow = 0;

/** The rows the five quick buttons apply, in the buttons' order; each button carries its
    row's name as its caption. */
constexpr int fq2QuickRows[5] = {7, 8, 9, 10, 11};
