#include "OutputFilterSetting.h"

#include <algorithm>
#include <cmath>
#include <limits>

const std::array<float, 8> OutputFilterSetting::stepFrequencies{50.0f,   120.0f,  330.0f,  1030.0f,
                                                                2200.0f, 3300.0f, 4700.0f, 8100.0f};

namespace
{
constexpr float openLowPassCutoff = 20000.0f;
constexpr float openHighPassCutoff = 38.0f;
constexpr int numPoints = 8;

// Eighths of the knob's travel, counted as a float and rounded halfway cases to even, so a
// knob resting exactly between two detents falls to the even one on every machine.
int eighths (double position) noexcept
{
    return (int) std::nearbyint ((float) position * (float) numPoints);
}

// n eighths from the open end: n 1 is the brightest low-pass point, n 8 the darkest.
OutputFilterSetting lowPassAt (int n) noexcept
{
    if (n < 1)
        return {openLowPassCutoff, false, false};

    return {OutputFilterSetting::stepFrequencies[(size_t) (numPoints - std::min (n, numPoints))], false, true};
}

// n eighths from the open end: n 1 is the lowest high-pass point, n 8 the highest.
OutputFilterSetting highPassAt (int n) noexcept
{
    if (n < 1)
        return {openHighPassCutoff, true, false};

    return {OutputFilterSetting::stepFrequencies[(size_t) (std::min (n, numPoints) - 1)], true, true};
}
} // namespace

OutputFilterSetting OutputFilterSetting::select (double x, bool lowPassLit, bool highPassLit) noexcept
{
    if (!std::isfinite (x))
        return {};

    if (lowPassLit)
        return lowPassAt (eighths (std::clamp ((1.0 - x) / 2.0, 0.0, 1.0)));

    if (highPassLit)
        return highPassAt (eighths (std::clamp ((x + 1.0) / 2.0, 0.0, 1.0)));

    // MORPH: a small dead zone around the centre stays open.
    if (std::abs (x) < 0.03)
        return {};

    if (x < 0.0)
        return lowPassAt (eighths (-x));

    return highPassAt (eighths (x));
}

juce::String OutputFilterSetting::toText() const
{
    if (!active)
        return "OPEN";

    const auto hz = cutoff >= 1000.0f ? juce::String (cutoff / 1000.0f, 1) + "k" : juce::String ((int) cutoff) + " Hz";
    return hz + (highPass ? " HP" : " LP");
}

double OutputFilterSetting::knobPositionFor (float cutoffHz, bool highPass) noexcept
{
    const float c =
        std::isfinite (cutoffHz) ? std::clamp (cutoffHz, openHighPassCutoff, openLowPassCutoff) : openLowPassCutoff;

    // The knob's nine settings on this side (open and the eight points), compared by pitch
    // distance, since the points are spaced on a musical scale.
    int bestN = 0;
    double bestDistance = std::numeric_limits<double>::max();

    for (int n = 0; n <= numPoints; ++n)
    {
        const auto s = highPass ? highPassAt (n) : lowPassAt (n);
        const double distance = std::abs (std::log ((double) c / (double) s.cutoff));

        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestN = n;
        }
    }

    // n eighths from the centre towards the type's end: one of STEP's detents.
    return (highPass ? bestN : -bestN) / (double) numPoints;
}
