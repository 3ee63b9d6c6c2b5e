/*
 * Tests for LookaheadLimiter: the delay equals lookaheadSamples at each rate, output never passes
 * the ceiling, with any attack, block size or channel count, and the release decays at its time
 * constant. Others check that disabling only delays, that non-finite settings change nothing, that
 * splitting into blocks changes nothing, and that process allocates nothing. makeHotSignal builds
 * loud test material and runInBlocks feeds it through the limiter in place, so each check reads
 * the processed buffers afterwards. Settings such as attackMs and releaseMs are set before prepare
 * in every test that changes them.
 */
#include "engine/dsp/LookaheadLimiter.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

using testing_support::peakOf;
using testing_support::Stereo;

namespace
{
// The ceiling a limiter holds when only prepared; every peak check and the single-sample test
// compare against it.
constexpr float defaultCeiling = 0.977f;

// Runs a whole signal through the limiter in blocks of the given size.
void runInBlocks (LookaheadLimiter& limiter, Stereo& s, int blockSize, bool mono = false)
{
    // The last block is shorter when the size does not divide the length: 1000 samples in blocks
    // of 256 go as 256, 256, 256 and 232.
    for (size_t pos = 0; pos < s.size(); pos += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, s.size() - pos);
        // In mono the right pointer is null, so the limiter gets only the left channel.
        limiter.process (s.left.data() + pos, mono ? nullptr : s.right.data() + pos, n);
    }
}

// Index of the first sample that is not exactly zero, or -1 for an all-zero buffer; it measures
// the delay to the first sound.
int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}

// Hot material of several kinds: noise, sharp isolated peaks of rising size, a clipped siren
// sweep and one-sided stereo bursts.
Stereo makeHotSignal (double rate, unsigned seed)
{
    // One and a half seconds of samples, 72000 at 48000 Hz, split by time into four sections.
    const size_t n = (size_t) (rate * 1.5);
    Stereo s (n);
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> uni (-1.0f, 1.0f);

    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        float l = 0.0f, r = 0.0f;

        if (t < 0.3)
        {
            l = 4.0f * uni (gen);
            r = 3.0f * uni (gen);
        }
        else if (t < 0.6)
        {
            // k steps every 37 samples through 0 to 10, so the left spikes grow from 0.9 to 4.4;
            // at i = 370, k = 10 and the spike is 0.9 + 3.5.
            const auto k = (i / 37) % 11;
            l = (i % 37 == 0) ? 0.9f + 0.35f * (float) k : 0.3f * uni (gen);
            r = (i % 53 == 0) ? 1.2f + 0.2f * (float) k : 0.0f;
        }
        else if (t < 1.0)
        {
            const double f = 300.0 + 2000.0 * (t - 0.6);
            l = (float) (2.5 * std::sin (2.0 * juce::MathConstants<double>::pi * f * t));
            r = -l * 0.8f;
        }
        else
        {
            // One block of 97 samples in three is a burst loud on the left; the other two are loud
            // on the right, so one side at a time dominates.
            const bool burst = ((i / 97) % 3) == 0;
            l = burst ? 1.6f * uni (gen) : 0.5f * uni (gen);
            r = burst ? 0.2f * uni (gen) : 5.0f * uni (gen);
        }

        s.left[i] = l;
        s.right[i] = r;
    }

    return s;
}
} // namespace

//==============================================================================
struct LatencyCase
{
    double rate;
    int expectedLookahead;

    friend std::ostream& operator<< (std::ostream& os, const LatencyCase& c) { return os << c.rate << " Hz"; }
};

class LookaheadLimiterLatency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (LookaheadLimiterLatency, FirstOutputOfASoundArrivesAfterTheLookahead)
{
    const auto c = GetParam();
    LookaheadLimiter limiter;
    limiter.prepare (c.rate);
    EXPECT_EQ (limiter.lookaheadSamples, c.expectedLookahead);

    // A siren-like tone that starts at sample 0 (below the ceiling, so only the delay shows).
    const int L = c.expectedLookahead;
    // Three look-aheads plus 100 samples, so plenty of output follows the delay.
    Stereo s ((size_t) (3 * L + 100));
    for (size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = 0.5f * (float) std::sin (0.05 * (double) (i + 1));

    const Stereo input = s;
    runInBlocks (limiter, s, 64);

    EXPECT_EQ (firstNonZero (s.left), L);
    EXPECT_EQ (firstNonZero (s.right), L);

    // Bitwise equality holds because a 0.5 tone never triggers reduction, so the gain must stay at
    // exactly 1.
    for (size_t i = (size_t) L; i < s.size(); ++i)
        ASSERT_EQ (s.left[i], input.left[i - (size_t) L]) << "at " << i;
}

// The expected look-ahead grows with the rate; the 2000 Hz case checks the limiter at a very low
// rate.
INSTANTIATE_TEST_SUITE_P (Rates, LookaheadLimiterLatency,
                          ::testing::Values (LatencyCase{22050.0, 67}, LatencyCase{44100.0, 133},
                                             LatencyCase{48000.0, 144}, LatencyCase{88200.0, 265},
                                             LatencyCase{96000.0, 288}, LatencyCase{176400.0, 530},
                                             LatencyCase{192000.0, 576}, LatencyCase{2000.0, 8}));

//==============================================================================
struct CeilingCase
{
    double rate;
    float attackMs;
    int blockSize;

    friend std::ostream& operator<< (std::ostream& os, const CeilingCase& c)
    {
        return os << c.rate << " Hz, attack " << c.attackMs << " ms, blocks of " << c.blockSize;
    }
};

class LookaheadLimiterCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

TEST_P (LookaheadLimiterCeiling, NoOutputSampleEverPassesTheCeiling)
{
    const auto c = GetParam();
    LookaheadLimiter limiter;
    // Set before prepare, since the tests only ever change it ahead of preparing.
    limiter.attackMs = c.attackMs;
    limiter.prepare (c.rate);

    // The same limiter runs all three seeds without a reset, so state left from one signal carries
    // into the next.
    for (unsigned seed : {1u, 2u, 3u})
    {
        auto s = makeHotSignal (c.rate, seed);
        runInBlocks (limiter, s, c.blockSize);
        EXPECT_LE (peakOf (s.left), defaultCeiling) << "seed " << seed;
        EXPECT_LE (peakOf (s.right), defaultCeiling) << "seed " << seed;
        // It limits rather than mutes: the hot material still comes out near the ceiling.
        EXPECT_GT (peakOf (s.left), 0.9f * defaultCeiling);
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAttacksBlocks, LookaheadLimiterCeiling,
                          ::testing::Values (CeilingCase{22050.0, 0.5f, 64}, CeilingCase{44100.0, 0.5f, 1},
                                             CeilingCase{48000.0, 0.5f, 256}, CeilingCase{48000.0, 0.1f, 7},
                                             CeilingCase{48000.0, 3.0f, 512},
                                             // longer than the look-ahead: capped at it
                                             CeilingCase{48000.0, 50.0f, 100}, CeilingCase{96000.0, 0.5f, 33},
                                             CeilingCase{192000.0, 1.0f, 480}));

TEST (LookaheadLimiter, PeaksAtTheEdgeOfTheWindowStayUnderTheCeiling)
{
    // A peak followed, one look-ahead later, by a slightly smaller one: the first one leaves the
    // delay line just as its own gain target slides out of a window that is one sample short.
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0})
    {
        LookaheadLimiter limiter;
        limiter.releaseMs = 10.0f;
        limiter.prepare (rate);
        const int L = limiter.lookaheadSamples;
        Stereo s ((size_t) (40 * L));

        for (int k = 0; k < 30; ++k)
        {
            // Peaks sit about one look-ahead apart with offsets cycling 0, 1, 2; with L = 144 and
            // k = 4 the peak is at 721 and is 1.46 high.
            const size_t at = (size_t) ((k + 1) * L + (k % 3));
            s.left[at] = 1.5f - 0.01f * (float) k;
            s.left[at + 1] = 1.45f;
            s.right[at] = 1.4f;
        }

        // Blocks of one sample step the window edge sample by sample.
        runInBlocks (limiter, s, 1);
        EXPECT_LE (peakOf (s.left), defaultCeiling) << rate;
        EXPECT_LE (peakOf (s.right), defaultCeiling) << rate;
    }
}

TEST (LookaheadLimiter, SingleFullScaleSampleLeavesAtTheCeilingAfterTheLookahead)
{
    LookaheadLimiter limiter;
    limiter.prepare (44100.0);
    const int L = limiter.lookaheadSamples;
    Stereo s ((size_t) (4 * L));
    // A lone full-scale sample at time 0 must come out at L reduced to the ceiling within 1e-6, so
    // the gain reaches its target exactly in time.
    s.left[0] = s.right[0] = 1.0f;

    runInBlocks (limiter, s, 100);

    EXPECT_EQ (firstNonZero (s.left), L);
    EXPECT_LE (s.left[(size_t) L], defaultCeiling);
    EXPECT_NEAR (s.left[(size_t) L], defaultCeiling, 1.0e-6f);
}

TEST (LookaheadLimiter, DisabledOnlyDelays)
{
    LookaheadLimiter limiter;
    // Disabled before prepare: the output must equal the input delayed by L, while the meters
    // still read the hot input without reduction.
    limiter.enabled = false;
    limiter.prepare (48000.0);
    const int L = limiter.lookaheadSamples;

    auto s = makeHotSignal (48000.0, 7);
    const auto input = s;
    runInBlocks (limiter, s, 256);

    for (size_t i = (size_t) L; i < s.size(); ++i)
    {
        ASSERT_EQ (s.left[i], input.left[i - (size_t) L]);
        ASSERT_EQ (s.right[i], input.right[i - (size_t) L]);
    }

    EXPECT_EQ (limiter.gainReductionMeter.load(), 0.0f);
    EXPECT_GT (limiter.inputPeakMeter.load(), 1.0f);
}

TEST (LookaheadLimiter, MonoLimitsTheLeftChannelAlone)
{
    LookaheadLimiter mono, stereo;
    mono.prepare (48000.0);
    stereo.prepare (48000.0);

    auto m = makeHotSignal (48000.0, 4);
    auto s = m;
    // Copying left into right makes the stereo limiter see the same peaks as the mono one, so
    // their left outputs must match exactly.
    s.right = s.left; // a stereo pair of two equal channels must limit the same way

    runInBlocks (mono, m, 128, true);
    runInBlocks (stereo, s, 128);

    EXPECT_EQ (m.left, s.left);
    EXPECT_LE (peakOf (m.left), defaultCeiling);
}

TEST (LookaheadLimiter, ReleaseFollowsItsTimeConstant)
{
    // Hot DC for 50 ms, then quiet DC: once the hot part has left, the reduction decays by 1/e
    // per release time.
    for (float releaseMs : {10.0f, 100.0f, 400.0f})
    {
        for (double rate : {44100.0, 96000.0})
        {
            LookaheadLimiter limiter;
            limiter.releaseMs = releaseMs;
            limiter.prepare (rate);
            const int L = limiter.lookaheadSamples;
            const auto hot = (size_t) (0.05 * rate);
            // The release time in samples, 4410 for 100 ms at 44100 Hz; the buffer holds the hot
            // part, the delay, three of these and 10 spare.
            const auto tau = (size_t) (releaseMs * 0.001 * rate);
            Stereo s (hot + (size_t) L + 3 * tau + 10);

            for (size_t i = 0; i < s.size(); ++i)
                s.left[i] = s.right[i] = i < hot ? 2.0f : 0.5f;

            runInBlocks (limiter, s, 256);

            // At an input of 2.0 the gain is 0.977 / 2 = 0.4885, so the reduction starts at
            // 0.5115.
            const float startReduction = 1.0f - defaultCeiling / 2.0f;
            // The quiet part reaches the output L samples after it entered, and its gain is
            // free to rise only once the hot part's last target has left the window.
            const size_t releaseStart = hot + (size_t) L;
            // The quiet input is 0.5, so output divided by 0.5 gives the gain; after one time
            // constant the reduction should be about 0.5115 × 0.368 = 0.188, a gain near 0.812.
            const float gainAfterTau = s.left[releaseStart + tau] / 0.5f;
            EXPECT_NEAR ((1.0f - gainAfterTau) / startReduction, std::exp (-1.0f), 0.03f)
                << releaseMs << " ms at " << rate;
        }
    }
}

TEST (LookaheadLimiter, SettingsThatAreNotFiniteAreIgnored)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};

    for (float v : bad)
    {
        LookaheadLimiter reference, poisoned;
        reference.prepare (48000.0);
        poisoned.prepare (48000.0);
        // Poisoned after prepare, these must leave the output bit for bit equal to that of the
        // untouched limiter.
        poisoned.ceiling = v;
        poisoned.attackMs = v;
        poisoned.releaseCoeff = v;

        auto a = makeHotSignal (48000.0, 9);
        auto b = a;
        runInBlocks (reference, a, 256);
        runInBlocks (poisoned, b, 256);

        EXPECT_EQ (a.left, b.left) << v;
        EXPECT_EQ (a.right, b.right) << v;

        // A release time that is not finite keeps the last good one at the next prepare.
        poisoned.releaseMs = v;
        poisoned.prepare (48000.0);
        // The coefficient for 100 ms at 48000 Hz is the release a fresh limiter is expected to
        // keep.
        EXPECT_FLOAT_EQ (poisoned.releaseCoeff.load(), LookaheadLimiter::releaseCoeffFor (100.0f, 48000.0));
    }
}

TEST (LookaheadLimiter, SplittingIntoBlocksChangesNothing)
{
    LookaheadLimiter whole;
    whole.prepare (48000.0);
    auto reference = makeHotSignal (48000.0, 5);
    // One block of the whole signal gives the reference each split run must match exactly.
    runInBlocks (whole, reference, (int) reference.size());

    for (int blockSize : {1, 7, 16, 512})
    {
        LookaheadLimiter split;
        split.prepare (48000.0);
        auto s = makeHotSignal (48000.0, 5);
        runInBlocks (split, s, blockSize);
        EXPECT_EQ (s.left, reference.left) << blockSize;
        EXPECT_EQ (s.right, reference.right) << blockSize;
    }
}

TEST (LookaheadLimiter, ResetClearsTheLineAndProcessAllocatesNothing)
{
    LookaheadLimiter limiter;
    limiter.prepare (48000.0);
    auto s = makeHotSignal (48000.0, 6);

    {
        // Counts allocations made while the scope lasts; take returns the count.
        testing_support::ScopedAllocationCount count;
        runInBlocks (limiter, s, 256);
        EXPECT_EQ (count.take(), 0);
    }

    // After the hot signal, a reset must leave nothing in the delay line, so silence comes out as
    // exact zeros.
    limiter.reset();
    Stereo quiet (1000);
    runInBlocks (limiter, quiet, 256);
    EXPECT_EQ (peakOf (quiet.left), 0.0f);
    EXPECT_EQ (peakOf (quiet.right), 0.0f);
}

TEST (LookaheadLimiter, UnpreparedDoesNothing)
{
    LookaheadLimiter limiter;
    Stereo s (64);
    s.left[3] = 2.0f;
    // Without prepare the buffer passes through untouched, the 2.0 sample included.
    runInBlocks (limiter, s, 64);
    EXPECT_EQ (s.left[3], 2.0f);
}
