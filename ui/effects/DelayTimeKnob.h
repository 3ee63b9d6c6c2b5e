#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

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

// In SYNC: the note division of the box (ids 1..its item count) whose echo time, as `timeOf`
// gives it in ms, the echo plays now, selected in the box and shown on the TIME knob, neither
// telling anyone. The box's own division wins where several clamp to one time. False, and
// nothing changed, when no division gives the echo's time. Message thread.
bool showDivisionPlaying (KnobComponent& knob, juce::ComboBox& divisions, const TapeDelay& delay,
                          const std::function<double (int id)>& timeOf);
