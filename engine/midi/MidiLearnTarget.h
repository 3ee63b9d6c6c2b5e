#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Something a learned MIDI control can drive, over a normalised 0..1 value. */
struct MidiLearnTarget
{
    juce::String name;
    std::function<void (float)> set;
    std::function<float()> get; // toggles read it to flip
    bool toggle = false;        // automatic mode: flip on each press
    bool momentary = false;     // automatic mode (when not a toggle): on while held
};
