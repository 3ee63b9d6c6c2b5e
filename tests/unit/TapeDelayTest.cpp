/*
 * Tests the tape echo by driving it as the processor does, through one harness that writes a send
 * ahead of the head and then adds the wet signal to a cleared output block, one block after
 * another. The harness records both output channels. Each test sets the delay up before or after
 * preparing it, can change controls between blocks, and then checks the recorded samples: when
 * repeats arrive and how they decay, whether they stay bounded and finite, and whether they are
 * identical across block sizes and across the plain and wide loops. The probe reaches into the
 * delay's private state to spoil the staging line, seed the random head and read the feedback
 * gain. Two tests also check that no memory is allocated while processing and that setters called
 * from another thread keep the output finite and bounded.
 */
#include "engine/dsp/TapeDelay.h"
#include "unit/PlainInstructions.h"
#include "unit/TapeDelayProbe.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

using testing_support::allFinite;
using testing_support::firstDifference;
using testing_support::peakOf;

namespace
{
// Non-finite values fed to setters, fields and the send to check that each one is ignored or
// cleared away; -badInf gives negative infinity.
constexpr float badNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float badInf = std::numeric_limits<float>::infinity();
// Used by the signal generators: sin (twoPi * hz * i / rate) is one cycle per rate / hz samples.
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
// The wet soft limit tops out at 1.2 + 0.15 of a saturator that barely passes 1.
constexpr float wetBound = 1.36f;

// One rendering's wet output. Tests compare these vectors with EXPECT_EQ, so two renderings match
// only when every sample is bit for bit the same.
struct Wet
{
    // Each vector holds numSamples floats, one per sample of the send; in a mono rendering the
    // right channel stays all zero.
    std::vector<float> left, right;
};

// Drives the echo the way the processor does: each block first adds the siren's send ahead of
// the head, then the echo adds its wet signal to the (here silent) output block.
struct Rig
{
    using SetUp = std::function<void (TapeDelay&)>;

    // setUp runs before prepare, as a restored session does: the head starts at its time.
    explicit Rig (double sampleRate, const SetUp& setUp = {}, int maxBlock = 512) :
        rate (sampleRate), in (2, maxBlock), out (2, maxBlock)
    {
        // An empty std::function means no set-up, and prepare then starts from the delay's
        // defaults.
        if (setUp)
            setUp (delay);

        // Both buffers are maxBlock samples long, and prepare is told that size, so any block
        // passed to render or renderBlock must be no longer than maxBlock.
        delay.prepare ({sampleRate, (juce::uint32) maxBlock, 2});
    }

    using Event = std::function<void (size_t position)>;

    // Splits numSamples into blocks of blockSize, with the last block shorter when they don't
    // divide. For example, 1000 samples in blocks of 256 give 256, 256, 256 and 232. beforeBlock
    // gets the block's first sample index, so tests can change controls exactly on block
    // boundaries.
    Wet render (const std::vector<float>& send, size_t numSamples, int blockSize, const Event& beforeBlock = {})
    {
        Wet w{std::vector<float> (numSamples), std::vector<float> (numSamples)};

        for (size_t pos = 0; pos < numSamples; pos += (size_t) blockSize)
        {
            // The remainder numSamples - pos is at least one, because the loop runs only while pos
            // < numSamples.
            const auto len = (int) std::min ((size_t) blockSize, numSamples - pos);

            // Runs before the block's send is written, so a control change made here applies to
            // the whole block.
            if (beforeBlock)
                beforeBlock (pos);

            // Fills out with the wet signal for this block alone, which is copied out before the
            // next block clears it.
            renderBlock (send, pos, len);

            for (int i = 0; i < len; ++i)
            {
                w.left[pos + (size_t) i] = out.getSample (0, i);
                w.right[pos + (size_t) i] = out.getSample (1, i);
            }
        }

        return w;
    }

    // A single block without the copy into Wet. The allocation test calls it directly because
    // render's result vectors would allocate.
    void renderBlock (const std::vector<float>& send, size_t pos, int len)
    {
        for (int i = 0; i < len; ++i)
        {
            const auto k = pos + (size_t) i;
            // Past the end of the send the input is silence, so an empty send renders the loop
            // ringing on its own.
            const float x = k < send.size() ? send[k] : 0.0f;
            in.setSample (0, i, x);
            // A rightSend that ends early also falls to silence; an empty rightSend mirrors the
            // left sample into the right.
            in.setSample (1, i, rightSend.empty() ? x : k < rightSend.size() ? rightSend[k] : 0.0f);
        }

        // out is cleared first because process adds the wet signal to what the block already
        // holds; without this each block would keep the last one's echo.
        out.clear();
        // The send is written ahead of the head at unity gain before processing, so the samples
        // written here are on the tape when process reads them.
        delay.writeInput (juce::dsp::AudioBlock<const float> (in).getSubBlock (0, (size_t) len), 1.0f);
        juce::dsp::AudioBlock<float> block (out);
        // With outputChannels at 1 only channel 0 is handed to process; channel 1 keeps the zeros
        // from clear().
        delay.process (block.getSubBlock (0, (size_t) len).getSubsetChannelBlock (0, (size_t) outputChannels));
    }

    // Truncates, so samples (0.1) at 22050 Hz is 2205 and at 44100 Hz samples (0.375) is 16537.
    size_t samples (double seconds) const { return (size_t) (seconds * rate); }

    double rate;
    TapeDelay delay;
    juce::AudioBuffer<float> in, out;
    int outputChannels = 2;         // 1: the echo plays into a mono block
    std::vector<float> rightSend{}; // empty: the right channel is sent what the left is
};

// A sine of the given amplitude whose length is seconds * rate, truncated.
std::vector<float> tone (double rate, double hz, double seconds, float amplitude)
{
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * (float) std::sin (twoPi * hz * (double) i / rate);
    return x;
}

// A rising siren sweep, loud enough to push the loop into its saturation.
std::vector<float> sirenSweep (double rate, double seconds, float amplitude)
{
    // Frequency rises linearly from 400 Hz at the first sample towards 1600 Hz at the last. The
    // phase is accumulated sample by sample, so the waveform has no jump as the pitch changes.
    std::vector<float> x ((size_t) (seconds * rate));
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double hz = 400.0 + 1200.0 * (double) i / (double) x.size();
        phase += hz / rate;
        x[i] = amplitude * (float) std::sin (twoPi * phase);
    }
    return x;
}

// Root mean square over [from, to), with to clamped to the vector's end; an empty range gives 0
// instead of dividing by zero.
double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double acc = 0.0;
    to = std::min (to, x.size());
    for (size_t i = from; i < to; ++i)
        acc += (double) x[i] * x[i];
    return to > from ? std::sqrt (acc / (double) (to - from)) : 0.0;
}

// Index of the first sample whose magnitude exceeds threshold, or -1 if there is none. The
// repeat-time tests compare this index with the expected delay in samples.
long firstAbove (const std::vector<float>& x, float threshold, size_t from = 0)
{
    for (size_t i = from; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (long) i;
    return -1;
}

// Largest jump between neighbouring samples in [from, to). Starting at index 1 or later keeps x[i
// - 1] inside the vector, and a range of fewer than two samples gives 0.
float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float s = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        s = std::max (s, std::abs (x[i] - x[i - 1]));
    return s;
}

// With no wow or flutter the head sits exactly one delay time behind the writes, so arrival times
// can be checked to the sample.
void stillTape (TapeDelay& d)
{
    d.wowDepth = 0.0f;
    d.flutterDepth = 0.0f;
}
} // namespace

//==============================================================================
struct RepeatTimeCase
{
    // Sample rate the delay is prepared at.
    double rate;
    float ms;
    // The delay in samples, which is ms * rate / 1000 truncated: 375 ms at 44100 Hz is 16537.5, so
    // 16537, and 1 ms at 22050 Hz is 22.05, so 22.
    long expectedSamples;

    // Gives each parameterised case a readable name in gtest's failure messages.
    friend std::ostream& operator<< (std::ostream& os, const RepeatTimeCase& c)
    {
        return os << c.ms << " ms at " << c.rate << " Hz";
    }
};

class TapeDelayRepeatTime : public ::testing::TestWithParam<RepeatTimeCase>
{
};

TEST_P (TapeDelayRepeatTime, RepeatsArriveOneDelayTimeApart)
{
    const auto c = GetParam();
    const std::vector<float> click (1, 0.5f);
    // Leaves room for the first repeat and the second, which starts at 2 * expectedSamples, plus
    // 64 samples of margin.
    const auto length = (size_t) (2 * c.expectedSamples + 64);

    // Builds a set-up with no wow or flutter, the case's time and the given feedback. The inner
    // lambda copies feedback but refers to c, which outlives both rigs.
    auto stillAt = [&] (float feedback)
    {
        return [&, feedback] (TapeDelay& d)
        {
            stillTape (d);
            d.setDelayMs (c.ms);
            d.setFeedback (feedback);
        };
    };

    {
        // The two rigs differ only in feedback, so their output can diverge only where the loop's
        // feedback first takes effect.
        Rig rig (c.rate, stillAt (0.31f)), louder (c.rate, stillAt (0.6f));
        const auto wet = rig.render (click, length, 256);
        // A single 0.5 click must first appear exactly one delay time later, with no sample of it
        // earlier.
        EXPECT_EQ (firstAbove (wet.left, 1.0e-9f), c.expectedSamples);

        // The second pass is where more feedback first makes a difference.
        const auto more = louder.render (click, length, 256);
        // This local variable hides testing_support::firstDifference inside this block.
        long firstDifference = -1;
        for (size_t i = 0; i < length && firstDifference < 0; ++i)
            if (more.left[i] != wet.left[i])
                firstDifference = (long) i;
        // The first repeat is the send heard once, with no feedback applied, so both rigs agree on
        // it. The recirculated pass, scaled by the feedback, is where they first differ.
        EXPECT_EQ (firstDifference, 2 * c.expectedSamples);
    }

    {
        // With wow and flutter the head wanders by at most their depths around the same time.
        Rig rig (c.rate, [&] (TapeDelay& d) { d.setDelayMs (c.ms); });
        // Renders only as far as the first repeat plus 10 ms, since only its arrival is measured.
        const auto wet = rig.render (click, (size_t) (c.expectedSamples + c.rate * 0.01), 256);
        // The spread is 0.48 ms converted to samples, rounded up, plus two. At 48000 Hz that is
        // ceil (23.04) + 2 = 26 samples either side of 18000.
        const auto wander = (long) std::ceil ((0.4 + 0.08) * 0.001 * c.rate) + 2;
        EXPECT_NEAR ((double) firstAbove (wet.left, 1.0e-9f), (double) c.expectedSamples, (double) wander);
    }
}

// The 96000 Hz case at 187.5 ms lands on the same 18000 samples as 375 ms at 48000 Hz. The 2000 ms
// cases at 48000 Hz and 192000 Hz give 96000 and 384000 samples.
INSTANTIATE_TEST_SUITE_P (RatesAndTimes, TapeDelayRepeatTime,
                          ::testing::Values (RepeatTimeCase{48000.0, 375.0f, 18000},
                                             RepeatTimeCase{44100.0, 375.0f, 16537},
                                             RepeatTimeCase{22050.0, 375.0f, 8268}, RepeatTimeCase{22050.0, 1.0f, 22},
                                             RepeatTimeCase{96000.0, 187.5f, 18000},
                                             RepeatTimeCase{48000.0, 2000.0f, 96000},
                                             RepeatTimeCase{192000.0, 2000.0f, 384000}));

//==============================================================================
struct RepeatDecayCase
{
    // Frequency of the tone burst sent into the loop.
    double toneHz;
    // Written into tapeLPFreq before prepare.
    float headHz;
    float feedback;
    // Each ratio is level (k + 1) / level (k) / feedback, so 1 means the repeat fell by exactly
    // the feedback and lower values mean the heads or bands took more.
    double lowestRatio, highestRatio; // successive repeat levels, relative to the feedback

    friend std::ostream& operator<< (std::ostream& os, const RepeatDecayCase& c)
    {
        return os << c.toneHz << " Hz tone, head " << c.headHz << " Hz, feedback " << c.feedback;
    }
};

class TapeDelayRepeatDecay : public ::testing::TestWithParam<RepeatDecayCase>
{
};

TEST_P (TapeDelayRepeatDecay, EachRepeatFallsByTheFeedbackShapedByTheHeads)
{
    const auto c = GetParam();

    // The same bounds must hold at each rate, so the loop's filters must behave alike at low and
    // high sample rates.
    for (double rate : {22050.0, 48000.0, 96000.0})
    {
        Rig rig (rate,
                 [&] (TapeDelay& d)
                 {
                     stillTape (d);
                     d.setDelayMs (100.0f);
                     d.tapeLPFreq = c.headHz;
                     d.setFeedback (c.feedback);
                 });

        // One delay time, 100 ms, in samples; repeat k starts at k * D.
        const auto D = rig.samples (0.1);
        // A 40 ms burst and five delay times of output cover the repeats 1 to 4 that level()
        // measures.
        const auto wet = rig.render (tone (rate, c.toneHz, 0.04, 0.1f), 5 * D, 128);

        // Measure the steady middle of each repeat of the 40 ms burst.
        auto level = [&] (size_t k)
        { return rms (wet.left, k * D + rig.samples (0.012), k * D + rig.samples (0.032)); };

        for (size_t k = 1; k <= 3; ++k)
        {
            // Repeats 1 to 4 give three successive ratios. At 500 Hz with a 4500 Hz head each must
            // stay within 0.93 to 1.02 of the feedback.
            const double ratio = level (k + 1) / level (k) / c.feedback;
            EXPECT_GE (ratio, c.lowestRatio) << "repeat " << k << " at " << rate;
            EXPECT_LE (ratio, c.highestRatio) << "repeat " << k << " at " << rate;
        }
    }
}

// Three feedbacks at a mid tone and a bright head check plain decay. A 3000 Hz tone through a 1000
// Hz head must lose at least 85 % beyond the feedback on each pass, and a 100 Hz tone must keep
// between 35 % and 75 %.
INSTANTIATE_TEST_SUITE_P (TonesAndHeads, TapeDelayRepeatDecay,
                          ::testing::Values (RepeatDecayCase{500.0, 4500.0f, 0.5f, 0.93, 1.02},
                                             RepeatDecayCase{500.0, 4500.0f, 0.25f, 0.93, 1.02},
                                             RepeatDecayCase{500.0, 4500.0f, 0.9f, 0.93, 1.02},
                                             // a dull head eats the upper partials on every pass
                                             RepeatDecayCase{3000.0, 1000.0f, 0.8f, 0.0, 0.15},
                                             // and the low cut the rumble
                                             RepeatDecayCase{100.0, 4500.0f, 0.8f, 0.35, 0.75}));

//==============================================================================
TEST (TapeDelay, NewDelayTimeGlidesWithoutAClick)
{
    // Each new time is set one second in, while the 220 Hz tone is still playing. Both longer and
    // shorter times are checked.
    for (float newMs : {400.0f, 350.0f, 380.0f})
    {
        Rig rig (48000.0,
                 [] (TapeDelay& d)
                 {
                     stillTape (d);
                     // Zero feedback leaves only the first repeat, so any jump in the wet signal
                     // comes from the head moving and not from earlier passes.
                     d.setFeedback (0.0f);
                 });
        // 48000 is a multiple of the 64-sample blocks, so beforeBlock sees pos == change exactly.
        const auto change = rig.samples (1.0);
        const auto wet = rig.render (tone (48000.0, 220.0, 2.0, 0.4f), rig.samples (2.0), 64,
                                     [&] (size_t pos)
                                     {
                                         if (pos == change)
                                             rig.delay.setDelayMs (newMs);
                                     });

        // The tone's own largest step, taken from 0.5 s onwards, after the first repeat has
        // arrived and before the change.
        const float ownStep = largestStep (wet.left, rig.samples (0.5), change);
        const float stepAfter = largestStep (wet.left, change, wet.left.size());
        ASSERT_GT (ownStep, 0.005f); // the tone is there (the default bands high-pass it a little)
        // The head slides (the pitch bends while it moves) but never jumps: at most the glide's
        // own speed times the signal's step (with room for the heads' response at the bent
        // pitch), and nowhere near a cut between two points of a wave.
        const float glideSpeed = 1.0f + 0.0008f * std::abs (375.0f - newMs) * 48.0f;
        EXPECT_LE (stepAfter, ownStep * glideSpeed * 1.15f) << newMs;
        // An absolute ceiling as well, since the relative bound alone would allow a large jump if
        // ownStep were large.
        EXPECT_LT (stepAfter, 0.1f) << newMs;
    }
}

TEST (TapeDelay, RepeatsSettleOnTheNewTime)
{
    // Passing stillTape as the set-up turns off wow and flutter before prepare, so the head starts
    // at the default time.
    Rig rig (48000.0, stillTape);
    rig.delay.setDelayMs (250.0f);
    // Three seconds of silence gives the head time to finish gliding from the default time to 250
    // ms before the click is sent.
    rig.render ({}, rig.samples (3.0), 256);

    // render always starts its output vectors at index 0, so the click's arrival is counted from
    // the start of this second call.
    const auto wet = rig.render ({0.5f}, rig.samples (0.3), 256);
    // 250 ms at 48000 Hz is exactly 12000 samples, so a head that is still gliding would put the
    // first sample of the repeat elsewhere.
    EXPECT_EQ (firstAbove (wet.left, 1.0e-9f), 12000);
}

//==============================================================================
struct LongRunCase
{
    // Rate the loop runs at.
    double rate;
    // True freezes the loop at default feedback one second in; false runs the whole minute at a
    // feedback of 1.15.
    bool frozen;

    friend std::ostream& operator<< (std::ostream& os, const LongRunCase& c)
    {
        return os << (c.frozen ? "frozen" : "feedback 1.15") << " at " << c.rate << " Hz";
    }
};

class TapeDelayLongRun : public ::testing::TestWithParam<LongRunCase>
{
};

TEST_P (TapeDelayLongRun, AMinuteOfRingingStaysBoundedAndFinite)
{
    const auto c = GetParam();
    Rig rig (c.rate);
    // One second is a whole number of samples at each rate, so pos reaches freezeAt at the start
    // of a block or passes it within one block.
    const auto freezeAt = rig.samples (1.0);

    if (!c.frozen)
        rig.delay.setFeedback (1.15f);

    // A loud 1.5 s sweep drives the loop into saturation, followed by almost a minute with no send
    // at all.
    const auto wet = rig.render (sirenSweep (c.rate, 1.5, 0.9f), rig.samples (61.0), 512,
                                 [&] (size_t pos)
                                 {
                                     // The check of freeze makes the change happen once, at the
                                     // first block at or past one second.
                                     if (c.frozen && pos >= freezeAt && !rig.delay.freeze.load())
                                     {
                                         // A short glide of 50 ms puts the frozen gain in place
                                         // before the sweep's echo has decayed much.
                                         rig.delay.feedbackRampTime = 0.05f;
                                         rig.delay.freeze = true;
                                     }
                                 });

    // Over a full minute any NaN, infinity or runaway growth would show here and in the peak
    // checks below.
    EXPECT_TRUE (allFinite (wet.left));
    EXPECT_TRUE (allFinite (wet.right));
    EXPECT_LE (peakOf (wet.left), wetBound);
    EXPECT_LE (peakOf (wet.right), wetBound);

    // Both keep ringing: the over-unity loop rides its saturation, the frozen loop holds its
    // level from the first seconds to the last.
    const double early = rms (wet.left, rig.samples (3.0), rig.samples (8.0));
    // Measured near the end of the minute, five seconds long like the early window.
    const double late = rms (wet.left, rig.samples (55.0), rig.samples (60.0));
    // Neither loop may have died away by the end of the minute.
    EXPECT_GT (late, 0.1);

    if (c.frozen)
    {
        // The frozen loop must hold its level: the late level is within 1 dB of the level from 3 s
        // to 8 s.
        EXPECT_NEAR (20.0 * std::log10 (late / early), 0.0, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, TapeDelayLongRun,
                          ::testing::Values (LongRunCase{22050.0, false}, LongRunCase{48000.0, false},
                                             LongRunCase{192000.0, false}, LongRunCase{22050.0, true},
                                             LongRunCase{48000.0, true}, LongRunCase{192000.0, true}));

// Renders the same loop twice, once with a loud burst sent after the freeze. The freeze must shut
// the input, so both renderings must match exactly.
TEST (TapeDelay, FrozenLoopTakesNoNewInput)
{
    auto run = [] (bool withLateSound)
    {
        // A new rig for each run, so both start from the same default state.
        Rig rig (48000.0);
        bool frozen = false;
        auto send = tone (48000.0, 700.0, 0.5, 0.3f);
        // Extends the 0.5 s tone with silence to 2 s, giving room for the loud burst that one run
        // adds at 1.2 s.
        send.resize (rig.samples (2.0), 0.0f);

        if (withLateSound)
            for (size_t i = rig.samples (1.2); i < rig.samples (1.4); ++i)
                send[i] = 0.8f;

        return rig.render (send, rig.samples (3.0), 256,
                           [&] (size_t pos)
                           {
                               // Freezes at the first block from 0.45 s on, while the tone is
                               // still being sent. The local flag makes this happen only once.
                               if (pos >= rig.samples (0.45) && !frozen)
                                   rig.delay.freeze = frozen = true;
                           });
    };

    const auto quiet = run (false), loud = run (true);
    // Vectors compare sample by sample, so even the smallest trace of the late burst in the frozen
    // loop would fail this.
    EXPECT_EQ (quiet.left, loud.left);
    // The frozen loop must still ring between 2 s and 3 s, so the match above doesn't come from
    // two silent outputs.
    EXPECT_GT (rms (quiet.left, 48000 * 2, 48000 * 3), 0.1);
}

//==============================================================================
struct NyquistCase
{
    const char* what;
    double rate;
    // Runs after prepare, on the prepared delay, to move a filter corner or the routing.
    std::function<void (TapeDelay&)> setUp;

    friend std::ostream& operator<< (std::ostream& os, const NyquistCase& c)
    {
        return os << c.what << " at " << c.rate;
    }
};

class TapeDelayCorners : public ::testing::TestWithParam<NyquistCase>
{
};

TEST_P (TapeDelayCorners, CornersNearNyquistStayStable)
{
    const auto& c = GetParam();
    // No set-up is given, so the case's changes below come after prepare.
    Rig rig (c.rate);
    rig.delay.setFeedback (0.3f);
    c.setUp (rig.delay);

    // A fixed seed makes the noise, and so the test, the same on each run.
    std::mt19937 gen (3);
    std::uniform_real_distribution<float> uni (-0.5f, 0.5f);
    std::vector<float> noise (rig.samples (0.3));
    for (auto& x : noise)
        x = uni (gen);

    // 0.3 s of noise, then 3.7 s of the loop ringing with no new input.
    const auto wet = rig.render (noise, rig.samples (4.0), 256);
    EXPECT_TRUE (allFinite (wet.left));
    EXPECT_LE (peakOf (wet.left), wetBound);
    // The repeats die away as a 0.3 feedback must: nothing self-excites.
    EXPECT_LT (rms (wet.left, rig.samples (3.5), rig.samples (4.0)), 1.0e-3);
}

// Filter corners at 20 kHz sit close to Nyquist at 22050 Hz, at 11025 Hz, and fairly close at
// 44100 Hz, at 22050 Hz. These cases check the loop stays stable there.
INSTANTIATE_TEST_SUITE_P (LowRates, TapeDelayCorners,
                          ::testing::Values (NyquistCase{"head low-pass at 20 kHz", 22050.0,
                                                         [] (TapeDelay& d)
                                                         {
                                                             d.tapeLPFreq = 20000.0f;
                                                             // The field is written directly, so the head filter
                                                             // is recomputed by hand; the test relies on the
                                                             // filter taking the new corner only when this call
                                                             // is made.
                                                             d.updateTapeHeadFilter();
                                                         }},
                                             NyquistCase{"tone stage at 20 kHz", 22050.0,
                                                         [] (TapeDelay& d)
                                                         {
                                                             d.tapeLPFreq = 20000.0f;
                                                             d.setDamp (1.0f);
                                                             d.updateTapeHeadFilter();
                                                         }},
                                             NyquistCase{"band low-pass at 20 kHz", 22050.0,
                                                         [] (TapeDelay& d)
                                                         {
                                                             d.lpFreq = 20000.0f;
                                                             d.lpOn = true;
                                                             // lpOn is set so that the band low-pass is in the
                                                             // path while the loop rings.
                                                             d.updateBandFilters();
                                                         }},
                                             NyquistCase{"every band off", 22050.0,
                                                         [] (TapeDelay& d)
                                                         {
                                                             d.bandMid = false;
                                                             d.bandTop = false;
                                                             // With bandLow left at its default, this case checks
                                                             // the routing when the middle and top bands are both
                                                             // off.
                                                             d.updateBandRouting();
                                                         }},
                                             NyquistCase{"head low-pass at 20 kHz", 44100.0,
                                                         [] (TapeDelay& d)
                                                         {
                                                             d.tapeLPFreq = 20000.0f;
                                                             d.setDamp (1.0f);
                                                             d.updateTapeHeadFilter();
                                                         }}));

//==============================================================================
TEST (TapeDelay, ValuesThatAreNotFiniteAreIgnored)
{
    // A name for the failure message and a change to apply to the newly prepared delay.
    struct Poison
    {
        const char* what;
        std::function<void (TapeDelay&)> apply;
    };

    // Each entry is a setter called with a non-finite value, or a field written directly, with its
    // update call where one is needed. Each must leave the output identical to an untouched
    // delay's.
    const Poison poisons[] = {
        {"setDelayMs", [] (TapeDelay& d) { d.setDelayMs (badNaN); }},
        {"setFeedback", [] (TapeDelay& d) { d.setFeedback (badInf); }},
        {"setFeedbackAndRamp", [] (TapeDelay& d) { d.setFeedbackAndRamp (badNaN, 2.0f); }},
        {"setFeedbackAndRamp time", [] (TapeDelay& d) { d.setFeedbackAndRamp (0.31f, badNaN); }},
        {"setMix", [] (TapeDelay& d) { d.setMix (badNaN); }},
        {"setDamp", [] (TapeDelay& d) { d.setDamp (badNaN); }},
        {"setHighPassFrequency", [] (TapeDelay& d) { d.setHighPassFrequency (badInf); }},
        {"setSandHRate", [] (TapeDelay& d) { d.setSandHRate (badNaN); }},
        {"setSandHDepth", [] (TapeDelay& d) { d.setSandHDepth (-badInf); }},
        {"delayMs field",
         [] (TapeDelay& d)
         {
             d.delayMs = badNaN;
             // Recomputes the head's distance from the spoiled field, so the check covers the
             // recompute as well as the setter.
             d.updateDelaySamples();
         }},
        {"feedback field", [] (TapeDelay& d) { d.feedback = badNaN; }},
        {"feedbackRampTime field", [] (TapeDelay& d) { d.feedbackRampTime = badInf; }},
        {"mix and output fields",
         [] (TapeDelay& d)
         {
             d.mix = badInf;
             d.output = badNaN;
         }},
        {"wow and flutter fields",
         [] (TapeDelay& d)
         {
             d.wowRate = badNaN;
             d.wowDepth = badInf;
             d.flutterRate = -badInf;
             d.flutterDepth = badNaN;
         }},
        {"saturation field", [] (TapeDelay& d) { d.saturation = badNaN; }},
        {"damp field", [] (TapeDelay& d) { d.damp = badInf; }},
        {"head corner field",
         [] (TapeDelay& d)
         {
             d.tapeLPFreq = badNaN;
             d.updateTapeHeadFilter();
             d.updateDampingFilter();
         }},
        {"band corner fields",
         [] (TapeDelay& d)
         {
             d.hpFreq = badNaN;
             d.lpFreq = badInf;
             d.updateHighPassFilter();
             d.updateBandFilters();
         }},
        {"sample-and-hold fields",
         [] (TapeDelay& d)
         {
             d.sandHRate = badNaN;
             d.sandHDepth = badInf;
         }},
    };

    const auto send = sirenSweep (48000.0, 0.3, 0.6f);
    Rig reference (48000.0);
    // One reference rendering with every default, which each poisoned rig must match sample for
    // sample.
    const auto expected = reference.render (send, reference.samples (1.2), 256);

    for (const auto& p : poisons)
    {
        Rig rig (48000.0);
        p.apply (rig.delay);
        // Same send, length and blocks as the reference, so the only difference is the poisoned
        // value.
        const auto wet = rig.render (send, rig.samples (1.2), 256);
        // Only the left channel is compared.
        EXPECT_EQ (wet.left, expected.left) << p.what;
    }
}

TEST (TapeDelay, SoundThatIsNotFiniteNeverReachesTheLoop)
{
    Rig rig (48000.0);
    auto send = sirenSweep (48000.0, 0.3, 0.6f);
    // Two spoiled samples in the send itself, which the input must clamp or drop before they reach
    // the tape.
    send[100] = badNaN;
    send[200] = badInf;
    const auto viaInput = rig.render (send, rig.samples (1.0), 256);
    EXPECT_TRUE (allFinite (viaInput.left));

    // Straight into the staging line, past the input's own clamp.
    TapeDelayProbe::spoilSendLine (rig.delay, 10, badNaN);
    const auto direct = rig.render ({}, rig.samples (1.0), 256);
    EXPECT_TRUE (allFinite (direct.left));
    // The loop must still be sounding with the earlier sweep's echo, so finite output doesn't come
    // from the loop having been wiped.
    EXPECT_GT (rms (direct.left, 0, direct.left.size()), 1.0e-3);
}

//==============================================================================
TEST (TapeDelay, SplittingIntoBlocksChangesNothing)
{
    // Every path of the loop: saturation into the over-unity ceiling, the tone stage, the band
    // filters, the sample-and-hold head, then a freeze at a point where every split has a boundary.
    auto setUp = [] (TapeDelay& d)
    {
        d.setDelayMs (60.0f);
        d.setFeedback (1.15f);
        d.setDamp (0.5f);
        d.bandLow = true;
        d.bandTop = false;
        d.updateBandRouting();
        d.setSandHRate (15.0f);
        d.setSandHDepth (20.0f);
        d.setSampleAndHold (true);
        TapeDelayProbe::seedSampleAndHold (d, 1234);
    };

    // 7 * 512 * 12 = 43008, which divides by 1, 7, 16, 512 and 3584, so every run reaches pos ==
    // freezeAt on a block boundary.
    const size_t freezeAt = 7 * 512 * 12; // a multiple of every block size below
    // maxBlock is at least 512 and grows to the block size, so a block of 3584 fits the rig's
    // buffers.
    auto run = [&] (int blockSize)
    {
        // The set-up runs before prepare, and it seeds the sample-and-hold, so every run starts
        // from the same state and the same random sequence.
        Rig rig (48000.0, setUp, std::max (blockSize, 512));
        return rig.render (sirenSweep (48000.0, 0.5, 0.8f), 2 * freezeAt, blockSize,
                           [&] (size_t pos)
                           {
                               if (pos == freezeAt)
                               {
                                   // A 1.6 s glide into the freeze, so the feedback gain is still
                                   // moving across many block boundaries in the second half.
                                   rig.delay.feedbackRampTime = 1.6f;
                                   rig.delay.freeze = true;
                               }
                           });
    };

    // Blocks of 3584 are the reference; the other sizes must reproduce them exactly.
    const auto whole = run (7 * 512);
    // Checks the loop is still sounding after the freeze, so the match below doesn't come from two
    // silent outputs.
    ASSERT_GT (rms (whole.left, freezeAt, 2 * freezeAt), 0.01);

    for (int blockSize : {1, 7, 16, 512})
    {
        const auto split = run (blockSize);
        EXPECT_EQ (split.left, whole.left) << blockSize;
        EXPECT_EQ (split.right, whole.right) << blockSize;
    }
}

TEST (TapeDelay, AHeadCloserThanABlockHearsTheTapeAsItIsWritten)
{
    // The shortest time, with wow and flutter swinging the head to within a sample or two of
    // the writes and back: whole blocks must hear each sample just written as one sample at a
    // time does, in the plain loops and in the wide ones. (The head stays behind the writes:
    // ahead of them it would hear the silent far end of the tape, and the filters' memories,
    // ringing down to the silence floor, settle there block by block.) At 44.1 kHz 2.46 ms puts
    // the head's closest swing just past a span behind the writes, where a span reads the tape
    // in one stretch.
    for (const float ms : {1.0f, 2.46f})
        for (const double rate : {22050.0, 44100.0})
            for (const bool plain : {true, false})
            {
                // Only the plain pass holds the guard; with it empty the wide loops run on
                // processors that have them.
                std::optional<testing_support::ScopedPlainInstructions> holdToPlain;
                if (plain)
                    holdToPlain.emplace();

                auto setUp = [ms] (TapeDelay& d)
                {
                    d.setDelayMs (ms);
                    // High feedback keeps the echo building up, so any sample read wrongly keeps
                    // coming back.
                    d.setFeedback (0.95f);
                    d.wowRate = 3.0f;
                    d.wowDepth = 0.8f;
                    d.flutterRate = 15.0f;
                    d.flutterDepth = 0.15f;
                };

                // A rig of 4096 samples serves every block size below, so the three runs differ
                // only in how the samples are split.
                const auto run = [&] (int blockSize)
                {
                    Rig rig (rate, setUp, 4096);
                    return rig.render (sirenSweep (rate, 1.0, 0.8f), rig.samples (1.0), blockSize);
                };

                const auto oneByOne = run (1);
                // The second half must still sound, so that matching outputs mean something.
                ASSERT_GT (rms (oneByOne.left, oneByOne.left.size() / 2, oneByOne.left.size()), 1.0e-3);

                for (const int blockSize : {64, 4096})
                {
                    const auto whole = run (blockSize);
                    // firstDifference gives -1 when the two vectors match everywhere. Otherwise it
                    // gives the first sample where they differ.
                    EXPECT_EQ (firstDifference (whole.left, oneByOne.left), -1L)
                        << ms << " ms at " << rate << " Hz, blocks of " << blockSize;
                    EXPECT_EQ (firstDifference (whole.right, oneByOne.right), -1L) << (plain ? "plain" : "wide");
                }
            }
}

//==============================================================================
struct WideLoopCase
{
    // Rate the delay is prepared at.
    double rate;
    // Both the block size rendered and the rig's maxBlock.
    int blockSize;
    // 1 renders into a mono block, so the wide loops must handle one output channel as well.
    int outputChannels = 2;

    friend std::ostream& operator<< (std::ostream& os, const WideLoopCase& c)
    {
        return os << "blocks of " << c.blockSize << " at " << c.rate << " Hz, " << c.outputChannels
                  << " output channel(s)";
    }
};

class TapeDelayWideLoops : public ::testing::TestWithParam<WideLoopCase>
{
};

// The wide loops do the plain ones' arithmetic, operation for operation, only several samples at
// a time, so they must render the very same samples: the tolerance is zero. Any slip of a lane
// (a swapped channel, a coefficient from the wrong filter, a read one slot off, a sample taken
// from a span's neighbour) shows at once. The echo recirculates some eighty times, through
// every filter, both saturations and the over-unity ceiling, while its time glides, its
// feedback moves, the sample-and-hold head jumps and the loop freezes and lets go.
TEST_P (TapeDelayWideLoops, RenderWhatThePlainLoopsRender)
{
    if (!InstructionSet::processorHasWide())
        GTEST_SKIP() << "this processor has no AVX2 with FMA: only the plain loops run here";

    // Copied out of the parameter, so the lambda below captures plain locals.
    const auto [rate, blockSize, outputChannels] = GetParam();
    auto setUp = [] (TapeDelay& d)
    {
        // A damp of 0.4 puts the tone stage in the path, since 0.005 leaves it out and 0.02 puts
        // it in.
        d.setDamp (0.4f);
        d.bandTop = false; // the middle band alone: both band filters in
        d.updateBandRouting();
        d.setSandHRate (9.0f);
        d.setSandHDepth (15.0f);
        // The same seed for both renderings, so both loops see the same random head jumps.
        TapeDelayProbe::seedSampleAndHold (d, 99);
    };

    // Two bursts of sweep, the second into the howling loop; the first carries a few samples the
    // send must clamp or drop.
    auto send = sirenSweep (rate, 1.9, 0.8f);
    // Zeroes 0.3 s to 1.6 s, which leaves bursts at 0–0.3 s and 1.6–1.9 s.
    std::fill (send.begin() + (std::ptrdiff_t) (0.3 * rate), send.begin() + (std::ptrdiff_t) (1.6 * rate), 0.0f);
    const float unruly[] = {2.5f, -3.0f, badNaN, badInf, -badInf, 1.0001f};
    // Places the six values 37 samples apart from sample 1000 on, inside the first burst.
    for (size_t k = 0; k < std::size (unruly); ++k)
        send[1000 + 37 * k] = unruly[k];

    // The right channel hears the sweep later and quieter, so that a channel swapped or mixed
    // into the other shows.
    std::vector<float> rightSend (send.size());
    // The right send is the left delayed by 113 samples at 0.7 gain; its first 113 samples stay
    // zero.
    for (size_t k = 113; k < send.size(); ++k)
        rightSend[k] = 0.7f * send[k - 113];

    const auto render = [&]
    {
        // maxBlock equals the block size, so the buffers are the smallest that work.
        Rig rig (rate, setUp, blockSize);
        rig.outputChannels = outputChannels;
        rig.rightSend = rightSend;
        return rig.render (send, rig.samples (4.0), blockSize,
                           [&] (size_t pos)
                           {
                               // Time of the block's first sample. Controls are set before each
                               // block, switching at the times in the timeline below.
                               const double t = (double) pos / rate;
                               auto& d = rig.delay;
                               // The time glides 45 → 31 → 52 ms and the feedback goes over unity
                               // between 1.5 s and 2.5 s. Sample-and-hold runs from 2.0 s to 2.6
                               // s, and the freeze holds from 3.0 s to 3.4 s.
                               d.setDelayMs (t < 1.0 ? 45.0f : t < 2.0 ? 31.0f : 52.0f);
                               d.setFeedback (t < 1.5 ? 0.85f : t < 2.5 ? 1.15f : 0.9f);
                               d.setSampleAndHold (t >= 2.0 && t < 2.6);
                               d.setFreeze (t >= 3.0 && t < 3.4);
                           });
    };

    Wet plain;
    {
        // The guard lasts only for this block, so the second rendering below uses the wide loops.
        testing_support::ScopedPlainInstructions holdToPlain;
        plain = render();
    }
    const auto wide = render();

    const auto last = plain.left.size();
    // The plain rendering must have signal at all and still be sounding in its last 0.2 s, so that
    // matching outputs mean something.
    ASSERT_GT (peakOf (plain.left), 0.1f);
    ASSERT_GT (rms (plain.left, last - (size_t) (0.2 * rate), last), 1.0e-3);

    EXPECT_EQ (firstDifference (wide.left, plain.left), -1L);
    EXPECT_EQ (firstDifference (wide.right, plain.right), -1L);
}

// One sample, 64 and 4096 sample blocks at two rates, plus one mono case at 48000 Hz.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, TapeDelayWideLoops,
                          ::testing::Values (WideLoopCase{44100.0, 1}, WideLoopCase{44100.0, 64},
                                             WideLoopCase{44100.0, 4096}, WideLoopCase{96000.0, 1},
                                             WideLoopCase{96000.0, 64}, WideLoopCase{96000.0, 4096},
                                             WideLoopCase{48000.0, 64, 1}));

TEST (TapeDelay, ProcessAndSendAllocateNothing)
{
    // Both the plain loops and, where the processor has them, the wide ones.
    for (const bool plain : {true, false})
    {
        // Only the plain pass holds the guard; on a processor without the wide loops both passes
        // run the plain ones.
        std::optional<testing_support::ScopedPlainInstructions> holdToPlain;
        if (plain)
            holdToPlain.emplace();

        Rig rig (48000.0);
        // Over-unity feedback and sample-and-hold put the saturation and random head paths inside
        // the counted span.
        rig.delay.setFeedback (1.1f);
        rig.delay.setSampleAndHold (true);
        // Built before the count starts, so the send's own allocation isn't counted.
        const auto send = sirenSweep (48000.0, 0.5, 0.8f);

        // Counts allocations from here until take(); rig, send and delay all exist before this
        // line.
        testing_support::ScopedAllocationCount count;
        // Calls renderBlock rather than render because render allocates its result vectors. The
        // last block runs past the end of the send and is padded with zeros.
        for (size_t pos = 0; pos < send.size(); pos += 256)
            rig.renderBlock (send, pos, 256);
        EXPECT_EQ (count.take(), 0) << (plain ? "plain loops" : "wide loops");
    }
}

//==============================================================================
TEST (TapeDelay, ANewGlideTimeStartsFromTheCurrentGain)
{
    Rig rig (48000.0);
    // Glides from the default 0.31 towards 1.0 over two seconds.
    rig.delay.setFeedbackAndRamp (1.0f, 2.0f);
    rig.render ({}, rig.samples (0.5), 256);
    const float midway = TapeDelayProbe::feedbackGain (rig.delay);
    // A quarter of the glide has passed: 0.31 + 0.69 * 0.25 ≈ 0.4825.
    ASSERT_NEAR (midway, 0.31f + 0.69f * 0.25f, 0.01f);

    // The release of a spin: a new glide time while the gain is still on its way.
    rig.delay.setFeedbackAndRamp (0.5f, 1.6f);
    // One sample later the gain must still be near midway: a new target and time start from where
    // the gain is, with no jump.
    rig.render ({}, 1, 1);
    EXPECT_NEAR (TapeDelayProbe::feedbackGain (rig.delay), midway, 0.001f);

    rig.render ({}, rig.samples (0.8), 256);
    // Half of the new 1.6 s glide has passed, so the gain is halfway from midway to 0.5, about
    // 0.491.
    EXPECT_NEAR (TapeDelayProbe::feedbackGain (rig.delay), 0.5f + (midway - 0.5f) * 0.5f, 0.01f);
    rig.render ({}, rig.samples (0.9), 256);
    // 0.8 s and 0.9 s make 1.7 s, past the 1.6 s glide, so the gain must sit exactly on its
    // target.
    EXPECT_FLOAT_EQ (TapeDelayProbe::feedbackGain (rig.delay), 0.5f);
}

TEST (TapeDelay, InitAfterAFreezeGlidesBackOverTwoSeconds)
{
    Rig rig (48000.0);
    // Freezing takes the feedback gain to 1.0, which must be reached within 0.2 s.
    rig.delay.freeze = true;
    rig.render ({}, rig.samples (0.2), 256);
    ASSERT_FLOAT_EQ (TapeDelayProbe::feedbackGain (rig.delay), 1.0f);

    // Reset must clear the freeze and start the gain back towards the default 0.31, not jump
    // there.
    rig.delay.resetToDefaults();
    EXPECT_FALSE (rig.delay.freeze.load());
    rig.render ({}, rig.samples (1.1), 256);
    // The gain must be near halfway between, (1.0 + 0.31) / 2 = 0.655, after 1.1 s.
    EXPECT_NEAR (TapeDelayProbe::feedbackGain (rig.delay), (1.0f + 0.31f) / 2.0f, 0.01f);
    rig.render ({}, rig.samples (1.2), 256);
    // After 2.3 s in all the glide must be over and the gain exactly at 0.31.
    EXPECT_FLOAT_EQ (TapeDelayProbe::feedbackGain (rig.delay), 0.31f);
}

TEST (TapeDelay, SampleAndHoldStepsTheTimeAndSnapsBack)
{
    Rig rig (48000.0);
    rig.delay.setSandHRate (20.0f);
    rig.delay.setSandHDepth (100.0f);
    rig.delay.setSampleAndHold (true);

    // Records each change in the head's distance, checked before each 64-sample block; repeated
    // values are stored once.
    std::vector<int> seen;
    rig.render ({}, rig.samples (1.0), 64,
                [&] (size_t)
                {
                    const int d = rig.delay.currentDelaySamples.load();
                    if (seen.empty() || seen.back() != d)
                        seen.push_back (d);
                });

    // At 20 steps a second over one second, at least 15 distinct values are expected, allowing for
    // steps that land on the same value.
    EXPECT_GE (seen.size(), 15u);
    for (int d : seen)
    {
        // The default 375 ms is 18000 samples at 48 kHz and the depth of 100 ms is 4800 samples,
        // so each held value must lie within 13200 to 22800.
        EXPECT_GE (d, (375 - 100) * 48);
        EXPECT_LE (d, (375 + 100) * 48);
    }

    rig.delay.setSampleAndHold (false);
    // Turning the head off must put it straight back at 18000 samples, before any further block is
    // processed.
    EXPECT_EQ (rig.delay.currentDelaySamples.load(), 18000);
}

TEST (TapeDelay, ToneStageIsEitherInOrOut)
{
    auto render = [] (float damp)
    {
        Rig rig (48000.0);
        rig.delay.setDamp (damp);
        return rig.render (sirenSweep (48000.0, 0.3, 0.5f), 48000, 256).left;
    };

    // Damp at 0.005 must sound exactly like 0 and damp at 1 exactly like 0.02, with on and off
    // differing. This shows the stage is switched between in and out, not blended in by amount.
    const auto off = render (0.0f), on = render (0.02f);
    EXPECT_EQ (render (0.005f), off);
    EXPECT_EQ (render (1.0f), on);
    EXPECT_NE (on, off);
}

TEST (TapeDelay, DisabledLeavesTheBlockAndTheLineAlone)
{
    Rig rig (48000.0);
    rig.render (sirenSweep (48000.0, 0.3, 0.5f), rig.samples (0.5), 256);
    // A level read after the delay has been running, so the check after the disabled block can
    // tell whether it was touched.
    const float level = rig.delay.outputLevel.load();
    ASSERT_GT (level, 0.0f);

    rig.delay.enabled = false;
    juce::AudioBuffer<float> block (2, 256);
    for (int i = 0; i < 256; ++i)
        block.setSample (0, i, 0.25f), block.setSample (1, i, -0.25f);
    const juce::AudioBuffer<float> before (block);

    juce::dsp::AudioBlock<float> view (block);
    // The send is written from the copy, so any change process makes to block can't feed back into
    // what was sent.
    rig.delay.writeInput (juce::dsp::AudioBlock<const float> (before), 1.0f);
    rig.delay.process (view);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (block.getSample (0, i), before.getSample (0, i));
    // The level must not be refreshed while disabled.
    EXPECT_EQ (rig.delay.outputLevel.load(), level);
    // The test expects every sample of the staging line to read zero after the disabled write and
    // process.
    EXPECT_TRUE (TapeDelayProbe::sendLineIsEmpty (rig.delay));
}

TEST (TapeDelay, BandsChooseWhatReachesTheTape)
{
    // Echo level of a 50 ms tone with the chosen bands. The first repeat of the 100 ms delay is
    // measured from 20 to 45 ms into it.
    auto echoLevel = [] (double hz, bool low, bool mid, bool top)
    {
        Rig rig (48000.0,
                 [] (TapeDelay& d)
                 {
                     stillTape (d);
                     // No wow or flutter, so the measured window lies wholly within the first
                     // repeat.
                     d.setDelayMs (100.0f);
                 });
        rig.delay.bandLow = low;
        rig.delay.bandMid = mid;
        rig.delay.bandTop = top;
        // The band flags are plain fields, so the routing is rebuilt after they are set.
        rig.delay.updateBandRouting();
        const auto wet = rig.render (tone (48000.0, hz, 0.05, 0.3f), rig.samples (0.2), 256);
        return rms (wet.left, rig.samples (0.12), rig.samples (0.145));
    };

    const double full = echoLevel (1000.0, true, true, true);
    // At 1 kHz the low band alone must let through less than a tenth, the middle band alone at
    // least 80 %, and no band under 1 %.
    EXPECT_LT (echoLevel (1000.0, true, false, false), 0.1 * full);   // the low band only
    EXPECT_GT (echoLevel (1000.0, false, true, false), 0.8 * full);   // the middle band keeps it
    EXPECT_LT (echoLevel (1000.0, false, false, false), 0.01 * full); // nothing chosen
}

//==============================================================================
TEST (TapeDelayConcurrency, SettersFromAnotherThreadNeverDisturbTheAudio)
{
    Rig rig (48000.0);
    std::atomic<bool> running{true};

    // Calls every setter and writes fields with random values, as fast as it can, for as long as
    // the audio thread renders. Now and then it also resets the delay to its defaults.
    std::thread controls (
        [&]
        {
            std::mt19937 gen (11);
            std::uniform_real_distribution<float> u (0.0f, 1.0f);
            while (running.load())
            {
                auto& d = rig.delay;
                // Ranges cover 1 ms to 2000 ms and feedback up to 1.15.
                d.setDelayMs (1.0f + 1999.0f * u (gen));
                d.setFeedback (1.15f * u (gen));
                d.setFeedbackAndRamp (u (gen), 3.0f * u (gen));
                d.setMix (u (gen));
                d.setDamp (u (gen));
                d.setHighPassFrequency (20.0f + 8000.0f * u (gen));
                d.setSandHRate (20.0f * u (gen));
                d.setSandHDepth (500.0f * u (gen));
                d.setSampleAndHold (u (gen) > 0.5f);
                d.wowRate = 3.0f * u (gen);
                d.wowDepth = 2.0f * u (gen);
                d.saturation = 4.0f * u (gen);
                d.tapeLPFreq = 1000.0f + 19000.0f * u (gen);
                d.updateTapeHeadFilter();
                d.bandLow = u (gen) > 0.5f;
                d.bandTop = u (gen) > 0.5f;
                d.updateBandRouting();
                d.freeze = u (gen) > 0.8f;
                if (u (gen) > 0.95f)
                    d.resetToDefaults();
            }
        });

    // Two seconds of sweep in blocks of 128 on this thread, while the control thread keeps
    // changing values.
    const auto wet = rig.render (sirenSweep (48000.0, 2.0, 0.8f), rig.samples (2.0), 128);
    // Stopped only after rendering ends, so every block had the setters running against it; join
    // waits for the thread to finish before the checks.
    running = false;
    controls.join();

    EXPECT_TRUE (allFinite (wet.left));
    EXPECT_TRUE (allFinite (wet.right));
    // Only the left peak is checked against the bound; both channels must be finite.
    EXPECT_LE (peakOf (wet.left), wetBound);
}
