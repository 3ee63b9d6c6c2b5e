#include "TempoSync.h"

#include <cmath>

// clang-format off
const std::array<SyncDivision, 19> syncDivisions{{
    {"1/1", 1.0f},           {"1/1 D", 3.0f / 2.0f},   {"1/1 T", 2.0f / 3.0f},   {"3/4", 3.0f / 4.0f},
    {"1/2", 1.0f / 2.0f},    {"1/2 D", 3.0f / 4.0f},   {"1/2 T", 1.0f / 3.0f},   {"1/4", 1.0f / 4.0f},
    {"1/4 D", 3.0f / 8.0f},  {"1/4 T", 1.0f / 6.0f},   {"1/8", 1.0f / 8.0f},     {"1/8 D", 3.0f / 16.0f},
    {"1/8 T", 1.0f / 12.0f}, {"1/16", 1.0f / 16.0f},   {"1/16 D", 3.0f / 32.0f}, {"1/16 T", 1.0f / 24.0f},
    {"1/32", 1.0f / 32.0f},  {"1/32 D", 3.0f / 64.0f}, {"1/32 T", 1.0f / 48.0f},
}};
// clang-format on

double syncedDelayMs (double bpm, int id, bool dotted) noexcept
{
    // A tempo that is not a positive finite number gives no time at all rather than an
    // infinite or negative one.
    if (!(bpm > 0.0) || !std::isfinite (bpm))
        return 0.0;

    const auto index = (size_t) juce::jlimit (0, numSyncDivisions - 1, id - 1);
    double ms = 60000.0 / bpm * 4.0 * (double) syncDivisions[index].barFraction;

    if (dotted)
        ms *= 1.5;

    return ms;
}

juce::String delayTimeText (double ms)
{
    if (ms >= 1000.0)
        return juce::String (ms / 1000.0, 2) + " s";

    return juce::String ((int) ms) + " ms";
}

juce::String bpmText (double bpm)
{
    if (bpm > 0.0 && std::isfinite (bpm))
        return juce::String (bpm, 1) + " BPM";

    return "-- BPM";
}

void registerTap (TempoState& tempo, double nowMs)
{
    if (!std::isfinite (nowMs))
        return;

    const double gap = nowMs - tempo.lastTapMs;

    // Only a forward gap can be a beat: two taps on the same clock reading (or a clock that
    // seems to run backwards) would make the tempo infinite or negative, so they start a new
    // series like a long pause does.
    if (tempo.lastTapMs > 0.0 && gap > 0.0 && gap < tapSeriesGapMs)
    {
        tempo.tapIntervals.add (gap);

        while (tempo.tapIntervals.size() > maxTapIntervals)
            tempo.tapIntervals.remove (0);

        double sum = 0.0;
        for (auto g : tempo.tapIntervals)
            sum += g;

        tempo.bpm = 60000.0 / (sum / (double) tempo.tapIntervals.size());
    }
    else
    {
        tempo.tapIntervals.clear();
    }

    tempo.lastTapMs = nowMs;
}
