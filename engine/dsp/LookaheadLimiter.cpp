#include "LookaheadLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
} // namespace

LookaheadLimiter::LookaheadLimiter() = default;

int LookaheadLimiter::lookaheadForRate (double rate) noexcept
{
    return std::max (8, (int) std::ceil (rate * 0.003));
}

float LookaheadLimiter::releaseCoeffFor (float releaseMilliseconds, double rate) noexcept
{
    return (float) std::exp (-1.0 / ((double) releaseMilliseconds * rate * 0.001));
}

void LookaheadLimiter::prepare (double newSampleRate)
{
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    lookaheadSamples = lookaheadForRate (sampleRate);
    const auto n = (size_t) lookaheadSamples;

    delayLeft.assign (n, 0.0f);
    delayRight.assign (n, 0.0f);
    averageRing.assign (n, 1.0f);
    // The window holds the targets of the last L samples and of the sample leaving the
    // delay line now, so a peak is covered from the moment it enters until it leaves.
    queueValues.assign (n + 1, 1.0f);
    queueTimes.assign (n + 1, 0);

    reset();

    const auto ms = releaseMs.load (std::memory_order_relaxed);
    if (std::isfinite (ms) && ms > 0.0f)
        goodReleaseMs = ms;

    goodReleaseCoeff = releaseCoeffFor (goodReleaseMs, sampleRate);
    releaseCoeff.store (goodReleaseCoeff, std::memory_order_relaxed);
}

void LookaheadLimiter::reset() noexcept
{
    std::fill (delayLeft.begin(), delayLeft.end(), 0.0f);
    std::fill (delayRight.begin(), delayRight.end(), 0.0f);
    std::fill (averageRing.begin(), averageRing.end(), 1.0f);
    gainState = 1.0f;
    writeIndex = 0;
    queueHead = 0;
    queueCount = 0;
    sampleCounter = 0;
    averageSum = 1.0;
    averageLength = 1;
    averagedAttackMs = std::numeric_limits<float>::quiet_NaN();
    lastOutputPeaks = {};
    quietRun = lookaheadSamples + 1;
}

bool LookaheadLimiter::settledFor (bool isEnabled, float attack, float release) const noexcept
{
    // Silence must aim at a gain of 1, and the gain must already be where that leaves it.
    if (quietRun <= lookaheadSamples || (isEnabled && 0.0f > goodCeiling) || gainState > 1.0f)
        return false;

    return std::min (attack * 1.0f + release * gainState, 1.0f) == gainState;
}

void LookaheadLimiter::readSettings() noexcept
{
    const auto c = ceiling.load (std::memory_order_relaxed);
    if (std::isfinite (c))
        goodCeiling = c;

    const auto a = attackMs.load (std::memory_order_relaxed);
    if (std::isfinite (a))
        goodAttackMs = a;

    const auto r = releaseCoeff.load (std::memory_order_relaxed);
    if (std::isfinite (r) && r >= 0.0f && r <= 1.0f)
        goodReleaseCoeff = r;
}

void LookaheadLimiter::rebuildAverage (int newLength) noexcept
{
    const auto L = lookaheadSamples;
    averageLength = newLength;
    averageSum = 0.0;

    for (int k = 1; k <= newLength; ++k)
        averageSum += (double) averageRing[(size_t) ((writeIndex - k + 2 * L) % L)];
}

void LookaheadLimiter::process (float* left, float* right, int numSamples, bool inputIsSilent) noexcept
{
    const auto L = lookaheadSamples;

    if (L < 1 || left == nullptr || numSamples <= 0)
        return;

    readSettings();

    // The average's length changes only with the attack time: worked out again only then.
    if (goodAttackMs != averagedAttackMs)
    {
        averagedAttackMs = goodAttackMs;
        const auto attackSamples = juce::jlimit (1.0, (double) L, (double) goodAttackMs * 0.001 * sampleRate);
        const auto A = juce::jlimit (1, L, (int) std::lround (attackSamples));

        if (A != averageLength)
            rebuildAverage (A);
    }

    const bool isEnabled = enabled.load (std::memory_order_relaxed);
    const auto ceil = goodCeiling;
    const auto release = goodReleaseCoeff;
    const auto attack = 1.0f - release;
    const int ringSize = L + 1;

    float* const dl = delayLeft.data();
    float* const dr = delayRight.data();
    float* const ring = averageRing.data();
    float* const qv = queueValues.data();
    int64_t* const qt = queueTimes.data();

    resting = inputIsSilent && settledFor (isEnabled, attack, release);

    if (resting && skipSilence)
    {
        // Each silent sample would replace the window's one gain of 1 by its own, at the
        // queue's head, and move the line and the ring on by one.
        writeIndex = (int) (((int64_t) writeIndex + numSamples) % L);
        sampleCounter += numSamples;
        qv[queueHead] = 1.0f;
        qt[queueHead] = sampleCounter - 1;
        queueCount = 1;

        const float g = juce::jlimit (0.0f, 1.0f, (float) (averageSum / (double) averageLength));
        publishMeters (0.0f, {}, 1.0f - g);
        return;
    }

    float maxIn = 0.0f, maxOutL = 0.0f, maxOutR = 0.0f, maxReduction = 0.0f;
    int lastBusy = -1;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right != nullptr ? right[i] : inL;
        const float p = std::max (std::abs (inL), std::abs (inR));

        float t = 1.0f;

        if (isEnabled && p > ceil)
        {
            t = ceil / p;

            // The quotient may round up; the peak times its gain must not pass the ceiling.
            if (p * t > ceil)
                t = std::nextafter (t, 0.0f);
        }

        // Window minimum over the targets of samples n - L .. n (monotonic queue).
        if (queueCount > 0 && qt[queueHead] < sampleCounter - L)
        {
            queueHead = (queueHead + 1) % ringSize;
            --queueCount;
        }

        while (queueCount > 0)
        {
            const int back = (queueHead + queueCount - 1) % ringSize;

            if (qv[back] < t)
                break;

            --queueCount;
        }

        {
            const int slot = (queueHead + queueCount) % ringSize;
            qv[slot] = t;
            qt[slot] = sampleCounter;
            ++queueCount;
            ++sampleCounter;
        }

        const float m = qv[queueHead];
        const float previousGain = gainState;

        if (gainState > m)
            gainState = m;
        else // rounding of the blend must never lift the gain above the window minimum
            gainState = std::min (attack * m + release * gainState, m);

        // Any bit of input (a -0 too) or a moving gain keeps the limiter awake.
        if (gainState != previousGain || (bitsOf (inL) | bitsOf (inR)) != 0)
            lastBusy = i;

        averageSum += (double) gainState - (double) ring[(2 * L + writeIndex - averageLength) % L];
        ring[writeIndex] = gainState;
        const float g = juce::jlimit (0.0f, 1.0f, (float) (averageSum / (double) averageLength));

        const float outL = dl[writeIndex] * g;
        dl[writeIndex] = inL;
        left[i] = outL;
        maxOutL = std::max (maxOutL, std::abs (outL));

        if (right != nullptr)
        {
            const float outR = dr[writeIndex] * g;
            dr[writeIndex] = inR;
            right[i] = outR;
            maxOutR = std::max (maxOutR, std::abs (outR));
        }

        writeIndex = writeIndex + 1 == L ? 0 : writeIndex + 1;

        maxIn = std::max (maxIn, p);
        maxReduction = std::max (maxReduction, 1.0f - g);
    }

    quietRun = lastBusy < 0 ? std::min (quietRun + numSamples, L + 1) : numSamples - 1 - lastBusy;
    publishMeters (maxIn, {maxOutL, right != nullptr ? maxOutR : maxOutL}, maxReduction);
}

void LookaheadLimiter::publishMeters (float inputPeak, OutputPeaks outputPeaks, float gainReduction) noexcept
{
    // The meters have one writer, this thread: plain stores, no lock.
    lastOutputPeaks = outputPeaks;
    inputPeakMeter.store (inputPeak, std::memory_order_relaxed);
    outputPeakMeter.store (std::max (outputPeaks.left, outputPeaks.right), std::memory_order_relaxed);
    gainReductionMeter.store (gainReduction, std::memory_order_relaxed);
}
