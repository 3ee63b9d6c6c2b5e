#pragma once

#include <juce_core/juce_core.h>

/** One learned (or loaded) binding from a MIDI source to a learn target. */
struct MidiMapping
{
    enum Mode
    {
        automatic = -1, // the target's own kind decides; any other negative value too
        toggle = 0,
        momentary = 1,
        continuous = 2, // and any other value above 1 but trigger
        trigger = 3
    };

    int channel = -1; // 0-based; -1 answers the number on every channel
    int number = 0;   // controller 0..127, or note + 128
    juce::String param;
    int mode = automatic;
    bool seen = false;   // an event reached the mapping since it was made or loaded
    bool lastOn = false; // that event was "on"
};
