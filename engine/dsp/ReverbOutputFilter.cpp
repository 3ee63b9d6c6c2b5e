/*
 * The output filter for the reverb: setters on other threads store values and raise flags, and the
 * audio thread takes them at the start of each block in beginBlock, then steps a glide every 16
 * samples in advanceSegment, which redesigns the biquad through updateCoefficients only when
 * cutoff, resonance or kind moved. Both channels share one set of coefficients but keep their own
 * memory, and the filtered block is soft-clipped with fastTanhInPlace. processSilence walks the
 * same segment clock and glide without touching samples, so a resting filter and a running one end
 * up in the same place.
 */
#include "engine/dsp/ReverbOutputFilter.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/FiniteRead.h"

#include <algorithm>
#include <cmath>

namespace
{
float clampResonance (float q) noexcept
{
    // Resonance outside 0.1 to 10 is pinned to the nearer end.
    return std::clamp (q, 0.1f, 10.0f);
}
} // namespace

ReverbOutputFilter::ReverbOutputFilter()
{
    // Designs at the default 44100 rate, since designedCutoff starts at -1 and so never matches.
    updateCoefficients();
}

void ReverbOutputFilter::prepare (double newSampleRate, int, int)
{
    sampleRate = newSampleRate;
    // Both channels start from an empty memory, and the glide restarts from the last good values,
    // clamped for the new rate.
    memory = {};

    goodCutoff = keepFinite (cutoff.load (std::memory_order_relaxed), goodCutoff);
    goodResonance = keepFinite (resonance.load (std::memory_order_relaxed), goodResonance);
    appliedCutoff = clampCutoff (goodCutoff);
    appliedResonance = clampResonance (goodResonance);
    segmentPosition = 0;
    // The design check compares only cutoff, resonance and kind, so without this a rate change
    // with the same cutoff would keep the old coefficients.
    designedCutoff = -1.0f; // a new rate needs a new design
    updateCoefficients();
}

void ReverbOutputFilter::reset() noexcept
{
    memory = {};
    segmentPosition = 0;
}

float ReverbOutputFilter::maximumCutoff() const noexcept
{
    // At 44100 this gives 19845 Hz; at 48000 the 20 kHz cap wins.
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

    const bool isHighPass = highPass.load (std::memory_order_relaxed);

    // The design repeats every 16 samples; most of the time nothing it depends on has moved.
    if (appliedCutoff == designedCutoff && appliedResonance == designedResonance && isHighPass == designedHighPass)
        return;

    designedCutoff = appliedCutoff;
    designedResonance = appliedResonance;
    designedHighPass = isHighPass;

    // Bilinear-transform design with prewarping: k is tan of pi times the cutoff over the rate,
    // for example about 0.0714 for 1 kHz at 44100.
    const double k = std::tan (juce::MathConstants<double>::pi * (double) appliedCutoff / sampleRate);
    const double q = (double) appliedResonance;
    double b0, b1, b2, a1, a2;

    if (isHighPass)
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
        // The low-pass uses 1/k in place of k, mirroring the high-pass formulas.
        const double j = 1.0 / k;
        const double g = 1.0 / (1.0 + j / q + j * j);
        b0 = g;
        b1 = 2.0 * g;
        b2 = g;
        a1 = 2.0 * g * (1.0 - j * j);
        a2 = g * (1.0 - j / q + j * j);
    }

    coeffs = {(float) b0, (float) b1, (float) b2, (float) a1, (float) a2};
    // Resonance above 2 is scaled down by its square root over 2: Q 8 gives 0.5; Q 2 or less
    // leaves the gain at 1.
    outputScale = 1.0f / std::max (std::sqrt (appliedResonance / 2.0f), 1.0f);
}

void ReverbOutputFilter::setEnabled (bool shouldBeOn) noexcept
{
    // Only an off-to-on change raises the flags; turning off, or on when already on, does nothing
    // more.
    if (!enabled.exchange (shouldBeOn) && shouldBeOn)
    {
        coeffsDirty.exchange (true);
        resetPending.exchange (true);
    }
}

void ReverbOutputFilter::setHighPass (bool shouldBeHighPass) noexcept
{
    // Only a real change of kind clears the memory; a repeat of the same kind just redesigns.
    if (highPass.exchange (shouldBeHighPass) != shouldBeHighPass)
        resetPending.exchange (true);

    coeffsDirty.exchange (true);
}

void ReverbOutputFilter::setCutoff (float hz) noexcept
{
    cutoff.exchange (hz);
    // The shown value and the hand-over target are stored before the flag, so a block that sees
    // the flag sees this cutoff.
    pendingCutoff.exchange (hz);
    coeffsDirty.exchange (true);
}

void ReverbOutputFilter::setResonance (float q) noexcept
{
    // No flag is raised: the glide in advanceSegment reads pendingResonance every block anyway.
    resonance.exchange (q);
    pendingResonance.exchange (q);
}

void ReverbOutputFilter::advanceSegment (const BlockTargets& targets) noexcept
{
    // At the segment clock, so that how the host cuts its blocks changes nothing.
    for (auto& channel : memory)
        channel.settle();

    // Gliding closes 40% of the gap per segment: from 1000 toward 2000 Hz gives 1400, then 1640,
    // then 1784.
    appliedCutoff =
        clampCutoff (targets.jump ? targets.cutoff : appliedCutoff + 0.4f * (targets.cutoff - appliedCutoff));
    appliedResonance = clampResonance (appliedResonance + 0.4f * (targets.resonance - appliedResonance));
    updateCoefficients();
}

ReverbOutputFilter::BlockTargets ReverbOutputFilter::beginBlock() noexcept
{
    // The flag first: a cutoff stored before it was raised is then certain to be seen.
    const bool dirty = coeffsDirty.exchange (false, std::memory_order_acq_rel);
    const BlockTargets targets{readFinite (pendingCutoff, goodCutoff), readFinite (pendingResonance, goodResonance),
                               stepped.load (std::memory_order_relaxed)};

    if (dirty)
    {
        // A raised flag snaps both cutoff and resonance to their targets before the first segment
        // of the block.
        appliedCutoff = clampCutoff (targets.cutoff);
        appliedResonance = clampResonance (targets.resonance);
        updateCoefficients();
    }

    if (resetPending.exchange (false, std::memory_order_acq_rel))
        memory = {};

    return targets;
}

bool ReverbOutputFilter::isResting() const noexcept
{
    return !enabled.load (std::memory_order_relaxed) || (memory[0].isClear() && memory[1].isClear());
}

void ReverbOutputFilter::keepShownValuesFinite() noexcept
{
    // The reads go into copies so the good values used by beginBlock are not moved here.
    float shownCutoff = goodCutoff, shownResonance = goodResonance;
    readFinite (cutoff, shownCutoff);
    readFinite (resonance, shownResonance);
}

void ReverbOutputFilter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numSamples = (int) block.getNumSamples();
    keepShownValuesFinite();

    if (!enabled.load (std::memory_order_relaxed) || block.getNumChannels() == 0)
    {
        // The clock still runs while disabled, so re-enabling lands on the same segment boundary
        // as if the filter had been on.
        segmentPosition = (segmentPosition + numSamples) % segmentLength;
        return;
    }

    const BlockTargets targets = beginBlock();
    float* ch0 = block.getChannelPointer (0);
    float* ch1 = block.getNumChannels() > 1 ? block.getChannelPointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        if (segmentPosition == 0)
            advanceSegment (targets);

        ch0[i] = memory[0].process (coeffs, ch0[i]) * outputScale;

        if (ch1 != nullptr)
            ch1[i] = memory[1].process (coeffs, ch1[i]) * outputScale;

        if (++segmentPosition == segmentLength)
            segmentPosition = 0;
    }

    // Clipping after the filter bounds a resonant peak; with the filter disabled the block is left
    // untouched.
    fastTanhInPlace (ch0, numSamples);

    if (ch1 != nullptr)
        fastTanhInPlace (ch1, numSamples);
}

void ReverbOutputFilter::processSilence (int numSamples) noexcept
{
    keepShownValuesFinite();

    if (!enabled.load (std::memory_order_relaxed))
    {
        segmentPosition = (segmentPosition + numSamples) % segmentLength;
        return;
    }

    const BlockTargets targets = beginBlock();

    // Each segment start moves the glide; once a move changes nothing, the rest change nothing.
    for (int i = segmentPosition == 0 ? 0 : segmentLength - segmentPosition; i < numSamples; i += segmentLength)
    {
        const float cutoffBefore = appliedCutoff, resonanceBefore = appliedResonance;
        advanceSegment (targets);

        // Once float gliding converges, or a jump has landed, further segments would leave the
        // values unchanged.
        if (appliedCutoff == cutoffBefore && appliedResonance == resonanceBefore)
            break;
    }

    segmentPosition = (segmentPosition + numSamples) % segmentLength;
}
