#pragma once

#include <juce_core/juce_core.h>

/** The echo's tempo: the host's, or one tapped in by hand. Written only on the message thread
    (the processor's timer and the TAP control), so it needs no lock. */
struct TempoState
{
    double bpm = 0.0;                 // 0 = no tempo yet
    double lastTapMs = 0.0;           // high-resolution clock, 0 = no tap yet
    juce::Array<double> tapIntervals; // the last few gaps between taps, at most 4
};
