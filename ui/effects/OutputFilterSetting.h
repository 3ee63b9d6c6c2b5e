#pragma once

#include <juce_core/juce_core.h>

#include <array>

// What the reverb's output-filter knob asks for: a low-pass or high-pass at one of eight fixed
// points, or nothing ("OPEN"). The knob runs -1..1; which half means what depends on the lit
// mode (MORPH sweeps low-pass, open and high-pass along one knob; LP or HP use the whole knob).
// Pure functions of their arguments: any thread.
struct OutputFilterSetting
{
    float cutoff = 20000.0f; // Hz
    bool highPass = false;
    bool active = false;

    // The eight cutoff points, lowest first.
    static const std::array<float, 8> stepFrequencies;

    // The setting the knob position x (-1..1) selects with LP lit, else HP lit, else MORPH.
    static OutputFilterSetting select (double x, bool lowPassLit, bool highPassLit) noexcept;

    // "OPEN" when inactive; else the cutoff ("330 Hz", "4.7k") and " LP" or " HP".
    juce::String toText() const;

    // Where the knob must sit, in MORPH, to select the point nearest the engine's cutoff on its
    // type's side (or open). Reading a setting back never moves it: a point read back gives that
    // same point.
    static double knobPositionFor (float cutoffHz, bool highPass) noexcept;
};
