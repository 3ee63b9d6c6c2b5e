#include "engine/dsp/ReverbOutputFilter.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/FiniteRead.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::dsp::IIR::Coefficients<float>::Ptr makeBiquadCoefficients()
{
    // Second order from the start, so later designs are written into this array in place.
    return new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

float clampResonance (float q) noexcept
{
    return std::clamp (q, 0.1f, 10.0f);
}
} // namespace

ReverbOutputFilter::ReverbOutputFilter()
{
    left.coefficients = makeBiquadCoefficients();
    right.coefficients = makeBiquadCoefficients();
    left.reset();
    right.reset();
    updateCoefficients();
}

void ReverbOutputFilter::prepare (double newSampleRate, int, int)
{
    sampleRate = newSampleRate;
    left.coefficients = makeBiquadCoefficients();
    right.coefficients = makeBiquadCoefficients();
    left.reset();
    right.reset();

    goodCutoff = keepFinite (cutoff.load (std::memory_order_relaxed), goodCutoff);
    goodResonance = keepFinite (resonance.load (std::memory_order_relaxed), goodResonance);
    appliedCutoff = clampCutoff (goodCutoff);
    appliedResonance = clampResonance (goodResonance);
    segmentPosition = 0;
    updateCoefficients();
}

void ReverbOutputFilter::reset() noexcept
{
    left.reset();
    right.reset();
    segmentPosition = 0;
}

float ReverbOutputFilter::maximumCutoff() const noexcept
{
    return (float) std::min (20000.0, 0.45 * sampleRate);
}

float ReverbOutputFilter::clampCutoff (float hz) const noexcept
{
    return std::max (38.0f, std::min (hz, maximumCutoff()));
}

void ReverbOutputFilter::updateCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;

    const double k = std::tan (juce::MathConstants<double>::pi * (double) appliedCutoff / sampleRate);
    const double q = (double) appliedResonance;
    double b0, b1, b2, a1, a2;

    if (highPass.load (std::memory_order_relaxed))
    {
        const double g = 1.0 / (1.0 + k / q + k * k);
        b0 = g;
        b1 = -2.0 * g;
        b2 = g;
        a1 = 2.0 * g * (k * k - 1.0);
        a2 = g * (1.0 - k / q + k * k);
    }
    else
    {
        const double j = 1.0 / k;
        const double g = 1.0 / (1.0 + j / q + j * j);
        b0 = g;
        b1 = 2.0 * g;
        b2 = g;
        a1 = 2.0 * g * (1.0 - j * j);
        a2 = g * (1.0 - j / q + j * j);
    }

    for (auto* filter : {&left, &right})
    {
        auto* c = filter->coefficients->getRawCoefficients();
        c[0] = (float) b0;
        c[1] = (float) b1;
        c[2] = (float) b2;
        c[3] = (float) a1;
        c[4] = (float) a2;
    }

    outputScale = 1.0f / std::max (std::sqrt (appliedResonance / 2.0f), 1.0f);
}

void ReverbOutputFilter::setEnabled (bool shouldBeOn) noexcept
{
    if (!enabled.exchange (shouldBeOn) && shouldBeOn)
    {
        coeffsDirty.exchange (true);
        resetPending.exchange (true);
    }
}

void ReverbOutputFilter::setHighPass (bool shouldBeHighPass) noexcept
{
    if (highPass.exchange (shouldBeHighPass) != shouldBeHighPass)
        resetPending.exchange (true);

    coeffsDirty.exchange (true);
}

void ReverbOutputFilter::setCutoff (float hz) noexcept
{
    cutoff.exchange (hz);
    pendingCutoff.exchange (hz);
    coeffsDirty.exchange (true);
}

void ReverbOutputFilter::setResonance (float q) noexcept
{
    resonance.exchange (q);
    pendingResonance.exchange (q);
}

void ReverbOutputFilter::advanceSegment (float targetCutoff, float targetResonance, bool jump) noexcept
{
    appliedCutoff = clampCutoff (jump ? targetCutoff : appliedCutoff + 0.4f * (targetCutoff - appliedCutoff));
    appliedResonance = clampResonance (appliedResonance + 0.4f * (targetResonance - appliedResonance));
    updateCoefficients();
}

void ReverbOutputFilter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numSamples = (int) block.getNumSamples();

    // The shown values must stay numbers too.
    float shownCutoff = goodCutoff, shownResonance = goodResonance;
    readFinite (cutoff, shownCutoff);
    readFinite (resonance, shownResonance);

    if (!enabled.load (std::memory_order_relaxed) || block.getNumChannels() == 0)
    {
        segmentPosition = (segmentPosition + numSamples) % segmentLength;
        return;
    }

    // The flag first: a cutoff stored before it was raised is then certain to be seen.
    const bool dirty = coeffsDirty.exchange (false, std::memory_order_acq_rel);
    const float targetCutoff = readFinite (pendingCutoff, goodCutoff);
    const float targetResonance = readFinite (pendingResonance, goodResonance);
    const bool jump = stepped.load (std::memory_order_relaxed);

    if (dirty)
    {
        appliedCutoff = clampCutoff (targetCutoff);
        appliedResonance = clampResonance (targetResonance);
        updateCoefficients();
    }

    if (resetPending.exchange (false, std::memory_order_acq_rel))
    {
        left.reset();
        right.reset();
    }

    float* ch0 = block.getChannelPointer (0);
    float* ch1 = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        if (segmentPosition == 0)
            advanceSegment (targetCutoff, targetResonance, jump);

        ch0[i] = left.processSample (ch0[i]) * outputScale;

        if (ch1 != nullptr)
            ch1[i] = right.processSample (ch1[i]) * outputScale;

        if (++segmentPosition == segmentLength)
            segmentPosition = 0;
    }

    fastTanhInPlace (ch0, numSamples);

    if (ch1 != nullptr)
        fastTanhInPlace (ch1, numSamples);
}
