#pragma once

#include <juce_core/juce_core.h>

#include <array>

#include "engine/TempoState.h"

// The echo's tempo arithmetic: the note divisions an echo can lock to, the echo time of a
// division at a tempo, the BPM read-out and the tap-tempo rule. Message thread only (the
// tempo record has no lock; its writers all run there).

// One note division the echo can lock to.
struct SyncDivision
{
    const char* text;  // as the division box and the TIME knob show it
    float barFraction; // its length in whole 4-beat bars
};

// The divisions in the division box's order; item id = index + 1.
extern const std::array<SyncDivision, 19> syncDivisions;

inline constexpr int numSyncDivisions = (int) std::tuple_size<decltype (syncDivisions)>::value;
inline constexpr int defaultSyncDivisionId = 12; // "1/8 D"

// The echo time in ms of division `id` (clamped into 1..19) at `bpm`, lengthened by half when
// dotted. 0 when there is no usable tempo (bpm not a positive finite number).
double syncedDelayMs (double bpm, int id, bool dotted) noexcept;

// An echo time as the TIME knob shows it: a second and above in seconds with two decimals
// ("1.25 s"), below in whole milliseconds ("375 ms").
juce::String delayTimeText (double ms);

// "120.0 BPM", or "-- BPM" when there is no tempo.
juce::String bpmText (double bpm);

// Taps longer apart than this start a new series.
inline constexpr double tapSeriesGapMs = 3000.0;
// The tapped tempo is the mean of at most this many recent gaps.
inline constexpr int maxTapIntervals = 4;

// One TAP at `nowMs` (of the high-resolution millisecond clock): within a series the tempo
// becomes 60000 / the mean of the last four gaps; the first tap of a series keeps the tempo.
void registerTap (TempoState& tempo, double nowMs);
