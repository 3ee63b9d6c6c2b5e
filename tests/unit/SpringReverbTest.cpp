/*
 * Unit tests for SpringReverb, its SpringTank springs and its ReverbOutputFilter, built on small
 * helpers in an anonymous namespace. render feeds cleared blocks through process and collects what
 * the reverb writes, calling an optional hook before each block so a test can stage a send with
 * stageSend or change settings mid-stream. The other helpers make seeded noise and sines and
 * measure energy, peak, finiteness, exact equality and decay time. The tests check how strike,
 * room size, width, bands, send gain and the output filter shape the sound, and that block
 * splitting and the plain or wide loops leave the output unchanged or within tolerance. They also
 * check that bad values and disabled processing leave the state alone, and that processing
 * allocates nothing and stays bounded while another thread calls the setters.
 */
#include "engine/dsp/SpringReverb.h"
#include "unit/PlainInstructions.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using testing_support::inf;
using testing_support::Stereo;

namespace
{
using BlockHook = std::function<void (SpringReverb&, int position, int length)>;

// Every test prepares a two-channel spec, so the mono case below processes a one-channel block on
// a reverb prepared for two; maxBlock is the block length handed to prepare.
void prepareReverb (SpringReverb& reverb, double rate, int maxBlock)
{
    reverb.prepare ({rate, (juce::uint32) maxBlock, 2});
}

/** Renders numSamples of silence (plus whatever the hook stages) through the reverb. */
Stereo render (SpringReverb& reverb, int numSamples, int blockSize, const BlockHook& beforeBlock = {}, int channels = 2)
{
    // Denormals are flushed for the whole render, as in the hand-written loops further down, so
    // every output that is compared was produced under the same floating-point mode.
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    Stereo out;
    out.left.reserve ((size_t) numSamples);
    out.right.reserve ((size_t) numSamples);

    // The last block is cut to what remains: 48000 samples in blocks of 512 give 93 full blocks
    // and a final one of 384.
    for (int pos = 0; pos < numSamples; pos += blockSize)
    {
        const int len = std::min (blockSize, numSamples - pos);
        // Clearing before every block means the reverb always sees silence as block input, so
        // everything collected is what the reverb itself writes.
        buffer.clear();

        // The hook runs before process, so a send it stages or a setting it changes applies to
        // this same block; pos and len tell it which slice of the timeline is about to play.
        if (beforeBlock)
            beforeBlock (reverb, pos, len);

        juce::dsp::AudioBlock<float> block (buffer);
        // Only the first len samples of the buffer are handed over, so the final short block never
        // plays stale samples past its end.
        reverb.process (block.getSubBlock (0, (size_t) len));

        for (int i = 0; i < len; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            // With one channel the right side repeats channel 0, so a mono render has equal left
            // and right.
            out.right.push_back (buffer.getSample (channels > 1 ? 1 : 0, i));
        }
    }

    return out;
}

/** Stages a send the way the processor does, from the given position of a stereo signal that
    is silent past its end. */
void stageSend (SpringReverb& reverb, const std::vector<float>& left, const std::vector<float>& right, int position,
                int length, float gain = 1.0f)
{
    // The shorter side bounds the send, so the two channel pointers never run past either vector.
    const auto available = std::min (left.size(), right.size());
    // Positions past the signal clamp to its end and stage an empty send: with 4800 samples,
    // position 4608 and length 256 stage 192 samples, and position 4864 stages none.
    const auto start = std::min ((size_t) position, available);
    const float* channels[] = {left.data() + start, right.data() + start};
    const auto count = std::min ((size_t) length, available - start);

    // The gain travels with the block into writeInput instead of being applied to the samples
    // here.
    reverb.writeInput (juce::dsp::AudioBlock<const float> (channels, 2, count), gain);
}

std::vector<float> noise (int numSamples, unsigned seed, float level)
{
    // A fixed seed makes every call with the same arguments return the same samples, which the
    // exact comparisons between separately built reverbs depend on.
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-level, level);
    std::vector<float> v ((size_t) numSamples);
    for (auto& x : v)
        x = dist (gen);
    return v;
}

std::vector<float> sine (int numSamples, double hz, double rate, float level)
{
    std::vector<float> v ((size_t) numSamples);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate);
    return v;
}

// Sums the squared samples of both channels from index from to the end; a from at or past the end
// gives 0.
double energy (const Stereo& s, size_t from = 0)
{
    double e = 0.0;
    for (size_t i = from; i < s.left.size(); ++i)
        e += (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];
    return e;
}

float peakOf (const Stereo& s)
{
    float p = 0.0f;
    for (size_t i = 0; i < s.left.size(); ++i)
        p = std::max ({p, std::abs (s.left[i]), std::abs (s.right[i])});
    return p;
}

bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.left.size(); ++i)
        if (!std::isfinite (s.left[i]) || !std::isfinite (s.right[i]))
            return false;
    return true;
}

bool identical (const Stereo& a, const Stereo& b)
{
    // Exact float equality of every sample on both sides; the tests that use it demand bit-for-bit
    // equal output, not closeness.
    return a.left == b.left && a.right == b.right;
}

/** Reverberation time from the Schroeder backward integral of the output energy, fitted
    between -5 and -25 dB and extrapolated to 60 dB. */
double decaySeconds (const Stereo& s, double rate)
{
    // tail[i] holds the energy from sample i to the end, built backwards from tail[size] = 0.
    std::vector<double> tail (s.left.size() + 1, 0.0);
    for (size_t i = s.left.size(); i-- > 0;)
        tail[i] = tail[i + 1] + (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];

    const double total = tail[0];
    // A render with no energy at all gives 0 s rather than dividing by zero below.
    if (total <= 0.0)
        return 0.0;

    auto timeAt = [&] (double dB)
    {
        for (size_t i = 0; i < s.left.size(); ++i)
            if (10.0 * std::log10 (tail[i] / total + 1e-300) <= dB)
                return (double) i / rate;
        return (double) s.left.size() / rate;
    };

    // The 20 dB between -5 and -25 dB is tripled to 60 dB: reaching -5 dB at 0.1 s and -25 dB at
    // 0.5 s gives 3 × 0.4 = 1.2 s.
    return 3.0 * (timeAt (-25.0) - timeAt (-5.0));
}
} // namespace

//==============================================================================
TEST (SpringReverb, CrashIsHeardWithNothingSentAndGrowsWithStrength)
{
    const double rate = 48000.0;
    double previousEnergy = 0.0;

    // Strength 0 must still be heard, and each step must add more than 10 % over the previous
    // energy; against the initial 0 the first step only has to be non-silent.
    for (float strength : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE (strength);
        SpringReverb reverb;
        prepareReverb (reverb, rate, 512);
        reverb.strike (strength);
        const auto out = render (reverb, (int) rate, 512);

        EXPECT_GT (peakOf (out), 0.02f);
        EXPECT_GT (energy (out), previousEnergy * 1.1);
        previousEnergy = energy (out);
    }

    // A prepared reverb never struck and given no send must write exact zeros.
    SpringReverb untouched;
    prepareReverb (untouched, rate, 512);
    EXPECT_EQ (peakOf (render (untouched, (int) rate, 512)), 0.0f) << "silence in, no strike: silence out";
}

TEST (SpringReverb, DecayTimeRisesWithRoomSize)
{
    const double rate = 44100.0;
    std::vector<double> times;

    for (float room : {0.0f, 0.5f, 1.0f})
    {
        SpringReverb reverb;
        reverb.setRoomSize (room);
        prepareReverb (reverb, rate, 512);
        reverb.strike (1.0f);
        // Twelve seconds leave room for the longest tail to fall past -25 dB, so timeAt finds a
        // real crossing instead of the render's end.
        times.push_back (decaySeconds (render (reverb, (int) (rate * 12.0), 512), rate));
    }

    EXPECT_GT (times[0], 0.1);
    // Each larger room must ring at least one and a half times as long as the one before.
    EXPECT_GT (times[1], times[0] * 1.5);
    EXPECT_GT (times[2], times[1] * 1.5);
    EXPECT_LT (times[2], 20.0) << "the longest room still dies away";
    std::cout << "decay times " << times[0] << " " << times[1] << " " << times[2] << " s\n";
}

TEST (SpringReverb, WidthSetsHowDifferentTheSidesAre)
{
    const double rate = 48000.0;
    // Different seeds give the two sides unrelated sends, so equal outputs can only come from the
    // width setting.
    const auto sendL = noise (4800, 1, 0.5f), sendR = noise (4800, 2, 0.5f);

    struct Case
    {
        float width;
        bool sidesIdentical;
    };

    // Width 0 must make the sides bit-for-bit equal even though the sends differ; width 1 must
    // keep them apart.
    for (const Case c : {Case{0.0f, true}, Case{1.0f, false}})
    {
        SCOPED_TRACE (c.width);
        SpringReverb reverb;
        reverb.setWidth (c.width);
        prepareReverb (reverb, rate, 256);
        reverb.strike (1.0f);
        const auto out = render (reverb, (int) rate, 256,
                                 [&] (SpringReverb& r, int pos, int len) { stageSend (r, sendL, sendR, pos, len); });

        ASSERT_GT (peakOf (out), 0.01f);
        EXPECT_EQ (out.left == out.right, c.sidesIdentical);
    }
}

TEST (SpringReverb, MonoBlockReceivesTheMidOfTheTwoSprings)
{
    const double rate = 44100.0;
    const auto send = noise (2000, 3, 0.5f);
    // The same noise goes to both sides, and both reverbs below get the same settings, strike and
    // send.
    auto hook = [&] (SpringReverb& r, int pos, int len) { stageSend (r, send, send, pos, len); };

    SpringReverb stereo, mono;
    for (auto* r : {&stereo, &mono})
    {
        prepareReverb (*r, rate, 128);
        r->strike (1.0f);
    }

    // Only the channel count of the processed block differs between the two renders.
    const auto wide = render (stereo, 20000, 128, hook, 2);
    const auto single = render (mono, 20000, 128, hook, 1);

    ASSERT_GT (peakOf (wide), 0.01f);
    for (size_t i = 0; i < wide.left.size(); ++i)
        ASSERT_NEAR (single.left[i], 0.5f * (wide.left[i] + wide.right[i]), 1.0e-6f) << i;
}

//==============================================================================
class SpringReverbWorstCase : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

// Every setting at its extreme: largest room, no damping, dispersion at its 0.9 ceiling, full
// dwell and wet level, send1 and the low band on, and the output filter wide open with resonance
// 10, then full-scale noise and repeated strikes at each rate and block size of the grid.
TEST_P (SpringReverbWorstCase, StaysFiniteAndBounded)
{
    const auto [rate, blockSize] = GetParam();
    SpringReverb reverb;
    reverb.setRoomSize (1.0f);
    reverb.setDamping (0.0f);
    reverb.setDispersion (0.9f);
    reverb.dwell = 1.0f;
    reverb.setWetLevel (1.0f);
    reverb.send1 = true;
    reverb.bandLow = true;
    // The band flags are followed by updateBandRouting here and wherever the tests set them.
    reverb.updateBandRouting();
    // The widest output filter the panels can ask for, with the sharpest peak.
    reverb.outFilt.setCutoff (20000.0f);
    reverb.outFilt.setResonance (10.0f);
    reverb.outFilt.setEnabled (true);
    prepareReverb (reverb, rate, blockSize);

    const int numSamples = (int) rate;
    // 0.3 s of full-scale noise; past its end stageSend stages nothing and the tail rings on
    // alone.
    const auto loud = noise ((int) (rate * 0.3), 4, 1.0f);
    const int strikeEvery = (int) (rate * 0.2);

    const auto out = render (reverb, numSamples, blockSize,
                             [&] (SpringReverb& r, int pos, int len)
                             {
                                 stageSend (r, loud, loud, pos, len);
                                 // Strikes on the first block that starts within one block of a
                                 // multiple of strikeEvery: at 48 kHz with blocks of 512, pos 9728
                                 // gives 9728 % 9600 = 128 < 512, so the strike lands about every
                                 // 0.2 s whatever the block size.
                                 if (pos % strikeEvery < len)
                                     r.strike (1.0f);
                             });

    EXPECT_TRUE (allFinite (out));
    // The output must stay within ±1 yet still be clearly audible.
    EXPECT_LE (peakOf (out), 1.0f);
    EXPECT_GT (peakOf (out), 0.05f);
}

// Five rates times five block sizes make 25 cases, from single samples up to 4096.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, SpringReverbWorstCase,
                          ::testing::Combine (::testing::Values (22050.0, 44100.0, 48000.0, 96000.0, 192000.0),
                                              ::testing::Values (1, 7, 16, 512, 4096)));

//==============================================================================
TEST (SpringReverb, SplittingIntoBlocksChangesNothing)
{
    const double rate = 48000.0;
    const int maxBlock = 4096;
    const int numSamples = 30000;
    const auto sendL = noise (6000, 5, 0.7f), sendR = noise (6000, 6, 0.7f);

    // Each call builds a fresh reverb with the same settings, strike and send, so runs differ only
    // in how the 30000 samples are cut into blocks.
    auto run = [&] (const std::vector<int>& pattern)
    {
        SpringReverb reverb;
        reverb.outFilt.setEnabled (true);
        prepareReverb (reverb, rate, maxBlock);
        reverb.outFilt.setResonance (4.0f); // glides up from the prepared Q
        // Ramps start moving with the first block.
        reverb.setRoomSize (1.0f);
        reverb.dwell = 0.9f;
        reverb.setWetLevel (0.5f);
        reverb.setDispersion (0.1f);
        reverb.strike (1.0f);

        juce::ScopedNoDenormals noDenormals;
        // The buffer is sized to maxBlock, the longest entry in any pattern.
        juce::AudioBuffer<float> buffer (2, maxBlock);
        Stereo out;
        size_t step = 0;

        for (int pos = 0; pos < numSamples;)
        {
            // Patterns cycle through their entries: {3, 1, 250, 9, 17, 4000} plays blocks of 3, 1,
            // 250 and so on, then starts over, with the last block cut to what remains.
            const int len = std::min (pattern[step++ % pattern.size()], numSamples - pos);
            buffer.clear();
            stageSend (reverb, sendL, sendR, pos, len);
            juce::dsp::AudioBlock<float> block (buffer);
            reverb.process (block.getSubBlock (0, (size_t) len));
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + len);
            out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + len);
            pos += len;
        }

        return out;
    };

    // One pattern of 4096-sample blocks is the reference the others must match.
    const auto whole = run ({maxBlock});
    ASSERT_GT (peakOf (whole), 0.01f);

    for (const auto& pattern : std::vector<std::vector<int>>{{1}, {7}, {16}, {512}, {3, 1, 250, 9, 17, 4000}})
    {
        SCOPED_TRACE (pattern.front());
        // Bit-for-bit equality with every split means the ramps, the resonance glide and the sends
        // must advance the same way whatever the block boundaries.
        EXPECT_TRUE (identical (run (pattern), whole));
    }
}

TEST (SpringReverb, BlocksLongerThanPreparedAreServedWhole)
{
    // A fresh struck reverb per call, differing only in the prepared block length and the length
    // of the blocks it is given.
    auto run = [] (int preparedBlock, int blockSize)
    {
        SpringReverb reverb;
        prepareReverb (reverb, 44100.0, preparedBlock);
        reverb.strike (1.0f);
        return render (reverb, 9000, blockSize);
    };

    const auto chunked = run (64, 64);
    ASSERT_GT (peakOf (chunked), 0.01f);
    // Blocks of 1000 on a reverb prepared for 64 must sound exactly like blocks of 64; 9000
    // samples make nine blocks of 1000.
    EXPECT_TRUE (identical (run (64, 1000), chunked));
}

TEST (SpringReverb, SpringPairMatchesTheOneSampleSpring)
{
    // The fast path over both springs must do per sample exactly what one spring does alone,
    // for every cell length the rates can give (22.05 kHz: 4 samples, 192 kHz: 24). Bit for bit
    // only on the plain loops: the wide ones fuse multiplies and adds that the one-sample spring
    // rounds apart (their own test holds them to the plain ones).
    const testing_support::ScopedPlainInstructions plain;
    struct Case
    {
        double rate;
        int cellLength;
    };

    std::vector<Case> cases;
    // One case per cell length at 48 kHz, then each other rate with the length rate / 5600 rounds
    // to, clamped to 1..24: 44100 gives 8 and 96000 gives 17, while 192000 gives 34 and is clamped
    // to 24.
    for (int length = 1; length <= SpringTank::maxCellLength; ++length)
        cases.push_back ({48000.0, length});
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
        cases.push_back ({rate, juce::jlimit (1, 24, (int) std::lround (rate / 5600.0))});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, cells of " + juce::String (c.cellLength));
        SpringTank fast[2], slow[2];
        // Two spring delays 3 % either side of 0.056 s, 0.05432 and 0.05768 s; fast and slow tanks
        // of each side are prepared and struck alike, so they start from the same state.
        const double delays[2] = {0.056 * 0.97, 0.056 * 1.03};
        const std::uint32_t seeds[2] = {0x9e3779b9u, 0x85ebca6bu};

        for (int t = 0; t < 2; ++t)
        {
            fast[t].prepare (c.rate, delays[t], 80, c.cellLength, seeds[t]);
            slow[t].prepare (c.rate, delays[t], 80, c.cellLength, seeds[t]);
            fast[t].strike (2.4f);
            slow[t].strike (2.4f);
        }

        const int numSamples = (int) (c.rate * 0.15);
        const auto input = noise (numSamples, 7, 0.8f);
        std::vector<float> drive ((size_t) numSamples), tanhDrive (drive), loopGain (drive), allpass (drive),
            dampHz (drive), lowPass (drive);

        // The controls ramp linearly across the render: drive from 1 toward 20, loop gain 0.55
        // toward 0.97, allpass 0.68 toward 0.22, damping 2500 toward 5000 Hz; the pair gets tanh
        // of the drive and the low-pass coefficient precomputed, the single spring the raw drive
        // and frequency.
        for (size_t i = 0; i < drive.size(); ++i)
        {
            const float t = (float) i / (float) numSamples;
            drive[i] = 1.0f + 19.0f * t;
            tanhDrive[i] = std::tanh (drive[i]);
            loopGain[i] = 0.55f + 0.42f * t;
            allpass[i] = 0.68f - 0.46f * t;
            dampHz[i] = 2500.0f + 2500.0f * t;
            lowPass[i] = SpringTank::loopLowPassCoefficient (dampHz[i], c.rate);
        }

        std::vector<float> fastL ((size_t) numSamples), fastR (fastL);
        std::mt19937 gen (8);
        // Random block lengths from 1 to 700 make processPair stop and resume at arbitrary points
        // in the signal.
        std::uniform_int_distribution<int> blockLength (1, 700);

        for (int pos = 0; pos < numSamples;)
        {
            const int len = std::min (blockLength (gen), numSamples - pos);
            const auto p = (size_t) pos;
            const SpringTank::Controls controls{drive.data() + p, tanhDrive.data() + p, loopGain.data() + p,
                                                allpass.data() + p, lowPass.data() + p};
            // Both springs take the same input and the same controls, writing to the left and
            // right outputs.
            SpringTank::processPair (fast[0], fast[1], input.data() + p, controls, fastL.data() + p, fastR.data() + p,
                                     len);
            pos += len;
        }

        for (size_t i = 0; i < (size_t) numSamples; ++i)
        {
            // The single-sample springs run the same input and controls one sample at a time; the
            // first sample that differs fails the case.
            const float l = slow[0].process (input[i], drive[i], loopGain[i], allpass[i], dampHz[i]);
            const float r = slow[1].process (input[i], drive[i], loopGain[i], allpass[i], dampHz[i]);
            ASSERT_EQ (fastL[i], l) << "sample " << i;
            ASSERT_EQ (fastR[i], r) << "sample " << i;
        }
    }
}

//==============================================================================
TEST (SpringReverb, OutputFilterStaysStableUpToItsHighestCutoff)
{
    // At both rates 20 kHz lies above 0.45 of the rate, so the cutoff clamp is exercised.
    for (double rate : {22050.0, 44100.0})
    {
        for (bool highPass : {false, true})
        {
            SCOPED_TRACE (juce::String (rate) + (highPass ? " high-pass" : " low-pass"));
            // Renders one second of a struck reverb through a stepped output filter at the given
            // cutoff, high- or low-pass.
            const auto play = [&] (float cutoff)
            {
                SpringReverb reverb;
                reverb.outFilt.setHighPass (highPass);
                reverb.outFilt.stepped = true;
                reverb.outFilt.setCutoff (cutoff);
                reverb.outFilt.setEnabled (true);
                prepareReverb (reverb, rate, 256);
                reverb.strike (1.0f);
                return render (reverb, (int) rate, 256);
            };

            const auto out = play (20000.0f);
            EXPECT_TRUE (allFinite (out));
            // 0.45 × 22050 = 9922.5 Hz and 0.45 × 44100 = 19845 Hz, both below 20 kHz, so asking
            // for 20 kHz must sound exactly like asking for those.
            EXPECT_TRUE (identical (out, play ((float) (0.45 * rate))))
                << "a cutoff above 0.45 of the rate plays as that highest cutoff";
            if (!highPass)
            {
                // Only the low-pass is checked for level; a high-pass at the top cutoff may leave
                // little of the crash.
                EXPECT_GT (peakOf (out), 0.02f) << "an open low-pass lets the crash through";
            }
        }
    }
}

TEST (SpringReverb, OutputLowPassDarkensTheTail)
{
    const double rate = 48000.0;
    auto tailEnergy = [&] (bool filterOn)
    {
        SpringReverb reverb;
        reverb.outFilt.stepped = true;
        reverb.outFilt.setCutoff (120.0f);
        reverb.outFilt.setEnabled (filterOn);
        prepareReverb (reverb, rate, 256);
        reverb.strike (1.0f);
        return energy (render (reverb, (int) rate, 256));
    };

    // A 120 Hz low-pass must leave less than a fifth of the energy the unfiltered tail carries.
    EXPECT_LT (tailEnergy (true), 0.2 * tailEnergy (false));
}

TEST (SpringReverb, SteppedCutoffJumpsWhileResonanceGlides)
{
    // One 16-sample segment of noise through the output filter alone, from an empty memory,
    // compared with filters prepared at the values it must have reached by then.
    const auto firstSegment = [] (const std::function<void (ReverbOutputFilter&)>& before,
                                  const std::function<void (ReverbOutputFilter&)>& after)
    {
        ReverbOutputFilter filter;
        filter.setEnabled (true);
        before (filter);
        // Settings from before are in place when prepare runs; after is applied only once the
        // first silent segment has played.
        filter.prepare (48000.0, 16, 2);

        // A first segment of silence takes what was handed over before and leaves the memory empty.
        juce::AudioBuffer<float> buffer (2, 16);
        buffer.clear();
        filter.process (juce::dsp::AudioBlock<float> (buffer));
        after (filter);

        const auto in = noise (16, 14, 0.5f);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in.data(), 16);
        filter.process (juce::dsp::AudioBlock<float> (buffer));
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 16);
    };
    const auto none = [] (ReverbOutputFilter&) {};

    // From 20 kHz to 500 Hz: the cutoff is there within the first segment, stepped or not.
    for (bool stepped : {true, false})
    {
        SCOPED_TRACE (stepped);
        const auto moved = firstSegment ([&] (ReverbOutputFilter& f) { f.stepped = stepped; },
                                         [] (ReverbOutputFilter& f) { f.setCutoff (500.0f); });
        const auto at500 = firstSegment (
            [&] (ReverbOutputFilter& f)
            {
                f.stepped = stepped;
                f.setCutoff (500.0f);
            },
            none);
        // A cutoff moved after the silent segment must shape the noise exactly as a filter
        // prepared at 500 Hz does.
        EXPECT_EQ (moved, at500);
    }

    // From Q 0.707 toward 5: the first segment plays 0.4 of the way there.
    const float onceGlided = 0.707f + 0.4f * (5.0f - 0.707f);
    const auto glided = firstSegment (none, [] (ReverbOutputFilter& f) { f.setResonance (5.0f); });
    EXPECT_EQ (glided, firstSegment ([&] (ReverbOutputFilter& f) { f.setResonance (onceGlided); }, none));
    // The glided output must also differ from a filter already at Q 5, so the resonance moves part
    // of the way rather than jumping.
    EXPECT_NE (glided, firstSegment ([] (ReverbOutputFilter& f) { f.setResonance (5.0f); }, none));
}

TEST (SpringReverb, ResetPutsTheTankAtRest)
{
    SpringReverb reverb;
    // Enabled through the field directly rather than through setEnabled.
    reverb.outFilt.enabled = true;
    prepareReverb (reverb, 44100.0, 256);
    const auto send = noise (4410, 13, 0.5f);
    reverb.strike (1.0f);
    render (reverb, 4410, 256, [&] (SpringReverb& r, int pos, int len) { stageSend (r, send, send, pos, len); });

    reverb.reset();
    // reset must zero the reported level as well as the sound.
    EXPECT_EQ (reverb.outputLevel.load(), 0.0f);
    EXPECT_EQ (peakOf (render (reverb, 44100, 256)), 0.0f) << "nothing of the last sound or strike rings on";
}

//==============================================================================
TEST (SpringReverb, BandsChooseWhatReachesTheSprings)
{
    const double rate = 48000.0;
    // Tones of 150 Hz and 3 kHz lasting 0.2 s at 48 kHz, rendered for 0.5 s so the tail counts as
    // well.
    const auto low = sine (9600, 150.0, rate, 0.5f), high = sine (9600, 3000.0, rate, 0.5f);

    auto wetEnergy = [&] (bool bLow, bool bMid, bool bTop, const std::vector<float>& tone)
    {
        SpringReverb reverb;
        reverb.bandLow = bLow;
        reverb.bandMid = bMid;
        reverb.bandTop = bTop;
        reverb.updateBandRouting();
        prepareReverb (reverb, rate, 256);
        return energy (render (reverb, 24000, 256,
                               [&] (SpringReverb& r, int pos, int len) { stageSend (r, tone, tone, pos, len); }));
    };

    // With every band off, the output must be exact silence for either tone.
    EXPECT_EQ (wetEnergy (false, false, false, low), 0.0) << "no band: the springs hear nothing";
    EXPECT_EQ (wetEnergy (false, false, false, high), 0.0);

    struct Case
    {
        bool low, mid, top;
        double minLowOverHigh, maxLowOverHigh;
    };

    for (const Case c : {Case{true, false, false, 8.0, 1.0e9}, // low only: 200 Hz low-pass
                         Case{false, false, true, 0.0, 0.125}, // top only: 4 kHz high-pass
                         Case{true, false, true, 0.125, 8.0}}) // low and top: unfiltered
    {
        SCOPED_TRACE (juce::String ((int) c.low) + juce::String ((int) c.mid) + juce::String ((int) c.top));
        const double lowE = wetEnergy (c.low, c.mid, c.top, low);
        const double highE = wetEnergy (c.low, c.mid, c.top, high);
        ASSERT_GT (lowE + highE, 0.0);
        // The bounds are factors of 8: low only must pass at least 8 times more energy from 150 Hz
        // than from 3 kHz, top only at most 1/8, and low with top must stay within 8 either way.
        EXPECT_GE (lowE / highE, c.minLowOverHigh);
        EXPECT_LE (lowE / highE, c.maxLowOverHigh);
    }
}

TEST (SpringReverb, DisabledLeavesTheBlockAloneAndDropsTheSend)
{
    SpringReverb reverb;
    prepareReverb (reverb, 44100.0, 64);
    reverb.strike (1.0f);
    render (reverb, 4410, 64);
    // outputLevel is read after a second of struck sound, and must be above zero for the unchanged
    // check below to mean anything.
    const float level = reverb.outputLevel;
    ASSERT_GT (level, 0.0f);

    reverb.enabled = false;
    juce::AudioBuffer<float> buffer (2, 64);
    // Opposite constants on the two channels, so any write to the block or any channel swap shows.
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);

    // A twin that never had the send: once both are on again they must sound alike.
    SpringReverb twin;
    prepareReverb (twin, 44100.0, 64);
    twin.strike (1.0f);
    render (twin, 4410, 64);
    // The twin is switched off too but never processed while off, and no send is ever staged on
    // it.
    twin.enabled = false;

    const auto send = noise (64, 9, 0.5f);
    stageSend (reverb, send, send, 0, 64);
    juce::dsp::AudioBlock<float> block (buffer);
    // Processing while disabled, with a send staged just before.
    reverb.process (block);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), 0.25f);
        EXPECT_EQ (buffer.getSample (1, i), -0.25f);
    }
    // The reported level must stay where it was before the disabled block.
    EXPECT_EQ (reverb.outputLevel.load(), level);

    reverb.enabled = true;
    twin.enabled = true;
    const auto after = render (reverb, 4410, 64), twinAfter = render (twin, 4410, 64);
    // The renders can only match if the disabled block neither kept the send nor advanced the
    // reverb, since the twin never saw that block at all.
    EXPECT_TRUE (identical (after, twinAfter)) << "the send staged while off was dropped, not kept for later";
}

TEST (SpringReverb, TheSendIsScaledAndIgnoredAtOrBelowItsFloor)
{
    // The siren's reverb send level reaches the springs as a gain on the staged send; at or
    // below one percent (or not a number) the springs hear nothing of it.
    const auto send = noise (4800, 10, 0.5f);
    // Multiplying by 0.5 is exact in float, so halved is precisely the send at half scale.
    const auto halved = [&]
    {
        auto v = send;
        for (auto& x : v)
            x *= 0.5f;
        return v;
    }();

    const auto withSend = [&] (const std::vector<float>& signal, float gain)
    {
        SpringReverb reverb;
        prepareReverb (reverb, 48000.0, 256);
        return render (reverb, 9600, 256,
                       [&] (SpringReverb& r, int pos, int len) { stageSend (r, signal, signal, pos, len, gain); });
    };

    const auto full = withSend (send, 1.0f);
    ASSERT_GT (peakOf (full), 0.01f);
    // A gain of 0.5 on the send must give bit for bit what the pre-halved signal gives at gain 1.
    EXPECT_TRUE (identical (withSend (send, 0.5f), withSend (halved, 1.0f)));
    // A gain of 0.02 is above the floor and must reach the springs.
    EXPECT_GT (peakOf (withSend (send, 0.02f)), 0.0f);

    // The floor itself, zero, a negative gain and NaN must all leave the output silent.
    for (float gain : {0.01f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ (peakOf (withSend (send, gain)), 0.0f) << gain;
}

TEST (SpringReverb, ASendLongerThanThePreparedBlockIsRefused)
{
    SpringReverb reverb;
    prepareReverb (reverb, 48000.0, 64);
    const auto send = noise (128, 11, 0.5f);
    // 128 samples against a block of 64 prepared: no part of the send may reach the output, now or
    // in later blocks.
    stageSend (reverb, send, send, 0, 128);
    EXPECT_EQ (peakOf (render (reverb, 4800, 64)), 0.0f);
}

//==============================================================================
TEST (SpringReverb, SettersClampAsTheKnobsExpect)
{
    SpringReverb reverb;
    // Dispersion stops at 0.9, where its derived amount reads 1.0.
    reverb.setDispersion (1.5f);
    EXPECT_FLOAT_EQ (reverb.dispersion, 0.9f);
    EXPECT_FLOAT_EQ (reverb.dispersionAmount, 1.0f);

    // Room size keeps the value written, while its derived amount stops at 1.0.
    reverb.setRoomSize (1.4f);
    EXPECT_FLOAT_EQ (reverb.roomSize, 1.4f);
    EXPECT_FLOAT_EQ (reverb.roomSizeAmount, 1.0f);

    reverb.setDamping (0.3f);
    // Damping 0.3 gives a damping amount of 0.7.
    EXPECT_FLOAT_EQ (reverb.dampingAmount, 0.7f);

    reverb.setWidth (0.5f);
    // Width 0.5 gives a tank spread of 0.03.
    EXPECT_DOUBLE_EQ (reverb.tankSpread, 0.03);
}

TEST (SpringReverb, ValuesThatAreNotNumbersAreIgnored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* name;
        std::function<void (SpringReverb&)> write;
    };

    // NaN or ±inf through each setter, through strike and through direct field writes; each write
    // is followed by a strike and more audio.
    const Case cases[] = {
        {"setRoomSize", [&] (SpringReverb& r) { r.setRoomSize (nan); }},
        {"setDamping", [&] (SpringReverb& r) { r.setDamping (inf); }},
        {"setWidth", [&] (SpringReverb& r) { r.setWidth (nan); }},
        {"setDispersion", [&] (SpringReverb& r) { r.setDispersion (-inf); }},
        {"setWetLevel", [&] (SpringReverb& r) { r.setWetLevel (nan); }},
        {"strike", [&] (SpringReverb& r) { r.strike (nan); }},
        {"wetLevel", [&] (SpringReverb& r) { r.wetLevel = nan; }},
        {"width", [&] (SpringReverb& r) { r.width = inf; }},
        {"dwell", [&] (SpringReverb& r) { r.dwell = nan; }},
        {"roomSizeAmount", [&] (SpringReverb& r) { r.roomSizeAmount = inf; }},
        {"dampingAmount", [&] (SpringReverb& r) { r.dampingAmount = nan; }},
        {"dispersionAmount", [&] (SpringReverb& r) { r.dispersionAmount = nan; }},
        {"strikeGain", [&] (SpringReverb& r) { r.strikeGain = nan; }},
        {"outFilt.setCutoff", [&] (SpringReverb& r) { r.outFilt.setCutoff (nan); }},
        {"outFilt.setResonance",
         [&] (SpringReverb& r)
         {
             r.outFilt.setResonance (inf);
             r.outFilt.setCutoff (3300.0f); // a hand-over, so the resonance is taken at once
         }},
    };

    const auto send = noise (4000, 10, 0.5f);

    // Strike and send, then the bad write between two blocks, then more audio.
    auto run = [&] (const std::function<void (SpringReverb&)>& write)
    {
        SpringReverb reverb;
        reverb.outFilt.stepped = true;
        reverb.outFilt.setCutoff (3300.0f);
        reverb.outFilt.setResonance (2.0f);
        reverb.outFilt.setEnabled (true);
        prepareReverb (reverb, 44100.0, 256);
        reverb.strike (0.7f);
        auto out = render (reverb, 2048, 256,
                           [&] (SpringReverb& r, int pos, int len) { stageSend (r, send, send, pos, len); });

        // The five stored setter values before the write, to see whether a setter took the bad
        // value.
        const float fields[] = {reverb.roomSize, reverb.damping, reverb.width, reverb.dispersion, reverb.wetLevel};
        if (write)
            write (reverb);
        const float after[] = {reverb.roomSize, reverb.damping, reverb.width, reverb.dispersion, reverb.wetLevel};
        reverb.strike (1.0f);
        const auto more = render (reverb, 8192, 256);
        out.left.insert (out.left.end(), more.left.begin(), more.left.end());
        out.right.insert (out.right.end(), more.right.begin(), more.right.end());
        // The first element is the audio from both stretches, the second whether all five stored
        // values came through the write unchanged.
        return std::make_pair (out, std::equal (std::begin (fields), std::end (fields), std::begin (after)));
    };

    // An empty write function skips the write, giving the output every case must reproduce
    // exactly.
    const auto reference = run ({}).first;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [out, settersKeptTheirValues] = run (c.write);
        EXPECT_TRUE (allFinite (out));
        EXPECT_TRUE (identical (out, reference)) << "a bad value must leave the sound as it was";
        // Only the five SpringReverb setters whose names begin with set have their stored values
        // checked; direct field writes, strike and the output filter calls need only leave the
        // sound unchanged.
        if (juce::String (c.name).startsWith ("set"))
        {
            EXPECT_TRUE (settersKeptTheirValues);
        }
    }
}

//==============================================================================
TEST (SpringReverb, WideLoopsAgreeWithThePlainOnes)
{
    // The wide loops can only be compared where the processor can run them.
    if (!InstructionSet::processorHasWide())
        GTEST_SKIP() << "this processor has no AVX2 with FMA, so only the plain loops run";

    // A struck spring fed a burst of noise, its knobs gliding now and then, for long enough that
    // the loop (some 56 ms) comes round about forty times.
    const auto burst = noise (4000, 12, 0.6f);

    auto run = [&] (double rate, int blockSize, bool plainLoops)
    {
        // The optional holds ScopedPlainInstructions only for the plain run, so the other run uses
        // the wide loops.
        std::optional<testing_support::ScopedPlainInstructions> plain;
        if (plainLoops)
            plain.emplace();

        SpringReverb reverb;
        prepareReverb (reverb, rate, blockSize);
        reverb.setRoomSize (1.0f);
        reverb.dwell = 0.7f;
        reverb.strike (1.0f);
        // One quarter of a second in samples: 11025 at 44.1 kHz.
        const int quarter = (int) (rate / 4.0);

        return render (reverb, (int) (rate * 2.5), blockSize,
                       [&] (SpringReverb& r, int pos, int len)
                       {
                           stageSend (r, burst, burst, pos, len);

                           // Fires on the block that crosses a quarter-second mark: at 44.1 kHz
                           // with blocks of 4096, pos 8192 and len 4096 give 12288 / 11025 = 1
                           // against 8192 / 11025 = 0.
                           if (pos / quarter != (pos + len) / quarter)
                           {
                               // k steps through 0, 0.25, 0.5, 0.75 and 1 with each new quarter,
                               // then wraps: at the first mark k = 0.25 gives dispersion 0.225,
                               // damping 0.75 and room size 0.925.
                               const float k = (float) ((pos + len) / quarter % 5) / 4.0f;
                               r.setDispersion (0.9f * k);
                               r.setDamping (1.0f - k);
                               r.setRoomSize (0.9f + 0.1f * k);
                           }
                       });
    };

    // Fused multiply-adds round once where the plain loops round twice, and the loop carries
    // those differences round and round: here they reach some 4e-5 of the peak. A real fault
    // lies far above the tolerance: with one allpass coefficient off by a thousandth the two
    // renders part by 20 % of the peak or more, with a cell skipped or the springs swapped by
    // more than the peak itself.
    constexpr float tolerance = 1.0e-3f;

    for (double rate : {44100.0, 96000.0})
        for (int blockSize : {1, 64, 4096})
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            const auto plain = run (rate, blockSize, true);
            const auto wide = run (rate, blockSize, false);
            const float peak = peakOf (plain);
            ASSERT_GT (peak, 0.05f);

            float worst = 0.0f;
            size_t worstAt = 0;

            for (size_t i = 0; i < plain.left.size(); ++i)
            {
                const float d =
                    std::max (std::abs (wide.left[i] - plain.left[i]), std::abs (wide.right[i] - plain.right[i]));
                if (d > worst)
                {
                    worst = d;
                    worstAt = i;
                }
            }

            // The bound scales with the peak of the plain render, so it does not depend on overall
            // loudness.
            EXPECT_LE (worst, tolerance * peak) << "at sample " << worstAt << ", " << worst / peak << " of the peak";
            // The second half must still carry energy, so the comparison covers a ringing tail and
            // not only silence.
            EXPECT_GT (energy (plain, plain.left.size() / 2), 0.0) << "the tail must still ring at the end";
        }
}

TEST (SpringReverb, ProcessAllocatesNothing)
{
    for (bool plainLoops : {true, false})
    {
        SCOPED_TRACE (plainLoops ? "plain loops" : "wide loops where the processor has them");
        std::optional<testing_support::ScopedPlainInstructions> plain;
        if (plainLoops)
            plain.emplace();

        SpringReverb reverb;
        reverb.outFilt.setEnabled (true); // a fresh design and a cleared memory at the first block
        reverb.send1 = true;
        prepareReverb (reverb, 48000.0, 512);
        // The send and the buffer are made before the counter starts, so only what the loop calls
        // is counted.
        const auto send = noise (48000, 11, 0.5f);

        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> buffer (2, 512);
        // Counts allocations for the rest of the scope.
        testing_support::ScopedAllocationCount count;

        for (int pos = 0; pos < 48000; pos += 512)
        {
            // A strike every 16 blocks of 512, and a dispersion change every 8 blocks to (pos % 9)
            // / 10: pos 4096 gives 4096 % 9 = 1, so 0.1.
            if (pos % 8192 == 0)
                reverb.strike (1.0f);
            if (pos % 4096 == 0)
                reverb.setDispersion ((float) (pos % 9) / 10.0f); // glides: controls per sample
            stageSend (reverb, send, send, pos, 512);
            juce::dsp::AudioBlock<float> block (buffer);
            reverb.process (block);
            // A second, 7-sample pass over the same buffer adds a short block to each step.
            reverb.process (block.getSubBlock (0, 7));
        }

        // take reports how many allocations the scope counted.
        EXPECT_EQ (count.take(), 0);
    }
}

TEST (SpringReverbConcurrency, SettersFromAnotherThreadWhileAudioRenders)
{
    SpringReverb reverb;
    reverb.outFilt.enabled = true;
    prepareReverb (reverb, 48000.0, 128);

    std::atomic<bool> stop{false};
    // The control thread cycles every setting, flag and strike until the audio thread finishes its
    // second of audio.
    std::thread control (
        [&]
        {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            for (int k = 0; !stop.load(); ++k)
            {
                const float v = (float) (k % 101) / 100.0f;
                // Every 17th pass writes NaN to the room size amid the ordinary values.
                reverb.setRoomSize (k % 17 == 0 ? nan : v);
                reverb.setDamping (v);
                reverb.setWidth (1.0f - v);
                reverb.setDispersion (v);
                reverb.setWetLevel (v);
                reverb.setFreeze (k % 2 == 0);
                reverb.dwell = v;
                reverb.send1 = k % 3 == 0;
                reverb.bandLow = k % 2 == 0;
                reverb.bandTop = k % 5 != 0;
                reverb.updateBandRouting();
                reverb.outFilt.setHighPass (k % 7 == 0);
                reverb.outFilt.stepped = k % 2 == 0;
                reverb.outFilt.setCutoff (38.0f + 200.0f * (float) (k % 100));
                reverb.outFilt.setResonance (0.1f + v * 9.0f);
                reverb.outFilt.setEnabled (k % 11 != 0);
                if (k % 50 == 0)
                    reverb.strike (v);
                std::this_thread::yield();
            }
        });

    const auto input = noise (128, 12, 0.8f);
    const auto out =
        render (reverb, 48000, 128, [&] (SpringReverb& r, int, int len) { stageSend (r, input, input, 0, len); });
    stop = true;
    control.join();

    EXPECT_TRUE (allFinite (out));
    // The bound is looser than the 1.0 of the worst-case test, since settings change while the
    // blocks are processed.
    EXPECT_LE (peakOf (out), 1.5f);
}
