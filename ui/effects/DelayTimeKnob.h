#pragma once

#include "engine/dsp/TapeDelay.h"
#include "ui/lookandfeel/KnobComponent.h"

// The range a TIME knob has while it shows the echo's time in milliseconds.
struct DelayTimeRange
{
    double minimumMs, maximumMs, midpointMs, defaultMs;
};

// Turns a TIME knob back to milliseconds (on leaving sync, or at start): its range, skew and
// double-click value, its read-out, and the echo's time, which the knob takes without telling
// anyone (a time that is not a finite number leaves the knob where it is). Message thread.
void showDelayTimeInMilliseconds (KnobComponent& knob, const TapeDelay& delay, const DelayTimeRange& range);
