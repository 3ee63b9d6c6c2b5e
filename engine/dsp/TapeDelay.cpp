#include "TapeDelay.h"
#include "engine/dsp/InstructionSet.h"
#include "engine/dsp/PhaseAdvance.h"
#include "engine/dsp/SilenceFloor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if FENMARQ_HAS_WIDE_PATH
#include <immintrin.h>
#endif

// Each multiply and add rounds on its own, as written, on every processor (this file is
// compiled with -ffp-contract=off, engine/CMakeLists.txt): the wide loops then render the very
// samples the plain ones do, and a resting echo moves its clocks exactly as a sounding one
// would. Fused multiply-adds here would round differently, and the low-cut and band filters,
// with poles close to 1, magnify such differences a hundredfold.

namespace
{
constexpr float lowCutHz = 80.0f;
constexpr float lowCutQ = 0.5f;
constexpr float headQ = 0.6f;
constexpr float butterworthQ = 0.707f;
constexpr double delayGlidePerSample = 0.0008;
constexpr float longestRampSeconds = 60.0f;

// The loop runs in spans of up to this many samples: what the clocks give every sample of a
// span is worked out first, then the tape runs through the span pass by pass, each pass a
// short loop with nothing else in its way.
constexpr int spanLength = 64;

// Stored values reach the loop only when finite; out-of-range ones are held to range.
void takeIfFinite (float& dest, const std::atomic<float>& source, float lo, float hi) noexcept
{
    const auto v = source.load (std::memory_order_relaxed);

    if (std::isfinite (v))
        dest = juce::jlimit (lo, hi, v);
}

// A send sample that is not finite would poison the loop for good: it enters as silence.
float clampSend (float x) noexcept
{
    return std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x) : 0.0f;
}

// sin (2 pi phase) for phase in [0, 1): odd polynomial after folding into a quarter
// turn; within 3e-7 of the exact sine, and no library call in the sample loop.
float sinOfTurns (double phase) noexcept
{
    // Choices rather than jumps, so a run of phases can be folded side by side.
    auto y = (float) (2.0 * phase);
    y = y >= 1.0f ? y - 2.0f : y;
    y = y > 0.5f ? 1.0f - y : (y < -0.5f ? -1.0f - y : y);

    const float x = y * juce::MathConstants<float>::pi;
    const float x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f +
                             x2 * (1.0f / 120.0f +
                                   x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
}

// tanh as a rational function, within 4e-7 of the library's over the whole line, at a
// fraction of its cost: the over-unity loop runs it twice a sample for as long as it howls.
float smoothTanh (float x) noexcept
{
    constexpr float edge = 7.90531110763549805f;
    x = juce::jlimit (-edge, edge, x);
    const float x2 = x * x;
    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return x * p / q;
}

// Past 0.75 the frozen loop bends softly into a knee instead of clipping.
float frozenKnee (float x) noexcept
{
    const float mag = std::abs (x);

    if (mag <= 0.75f)
        return x;

    const float bent = 0.75f + 0.2f * TapeDelay::tapeSaturate ((mag - 0.75f) / 0.2f);
    return x < 0.0f ? -bent : bent;
}

// Where each sample of a span reads the tape: between two stored samples, a fraction of the
// way from the first to the second.
struct SpanSpots
{
    int lo[spanLength], hi[spanLength];
    float t[spanLength];

    forcedinline void locate (int j, double p, int length) noexcept
    {
        p = p < 0.0 ? p + length : p;
        p = p < 0.0 ? p + length : p;
        p = p >= length ? p - length : p;
        p = p >= length ? p - length : p;

        int i0 = (int) p;
        i0 = i0 < 0 || i0 >= length ? 0 : i0;

        lo[j] = i0;
        hi[j] = i0 + 1 == length ? 0 : i0 + 1;
        t[j] = juce::jlimit (0.0f, 1.0f, (float) (p - (double) i0));
    }

    forcedinline float read (const float* line, int j) const noexcept
    {
        return line[lo[j]] + t[j] * (line[hi[j]] - line[lo[j]]);
    }

    // Whether sample j reads no slot among the `written` ones from `from` on.
    forcedinline bool clearOf (int j, int from, int written, int length) const noexcept
    {
        const auto ahead = [&] (int slot) { return slot >= from ? slot - from : slot - from + length; };
        return ahead (lo[j]) >= written && ahead (hi[j]) >= written;
    }
};

// One sample of the delay-time glide.
double glideStep (double smoothed, int target) noexcept
{
    return smoothed + ((double) target - smoothed) * delayGlidePerSample;
}

float softLimitWet (float y) noexcept
{
    if (y > 1.2f)
        return 1.2f + 0.15f * TapeDelay::tapeSaturate (3.0f * (y - 1.2f));

    if (y < -1.2f)
        return -1.2f + 0.15f * TapeDelay::tapeSaturate (3.0f * (y + 1.2f));

    return y;
}

using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// What the clocks give each sample of a span: the gains on their ramps, the wow and flutter
// phases and the delay the head reads at before the wobble.
struct SpanClocks
{
    float feedback[spanLength], inputGain[spanLength];
    double wow[spanLength], flutter[spanLength], delay[spanLength];
    double nearest, farthest; // the shortest and the longest delay in the span
};

// The echo's clocks, advanced where they stand, and their steps for the block.
struct LoopClocks
{
    Ramp &feedback, &inputGain;
    double &wow, &flutter, &sandH, &smoothed;
    int held;
    double wowStep, flutterStep, sandHStep;
    bool holdOn;
    int glideTarget;
};

void fillFromRamp (Ramp& ramp, float* values, int n) noexcept
{
    // A ramp at rest gives its target without moving.
    if (!ramp.isSmoothing())
        std::fill (values, values + n, ramp.getTargetValue());
    else
        for (int j = 0; j < n; ++j)
            values[j] = ramp.getNextValue();
}

// One step of a clock's phase, which wraps round at a whole turn.
forcedinline double nextTurn (double phase, double step) noexcept
{
    phase += step;
    return phase >= 1.0 ? phase - 1.0 : phase;
}

void fillPhases (double& phase, double step, double* values, int n) noexcept
{
    double p = phase;

    for (int j = 0; j < n; ++j)
    {
        p = nextTurn (p, step);
        values[j] = p;
    }

    phase = p;
}

/*  Runs the clocks through a span, one sample at a time as the loop would. These stay plain
    arithmetic on every processor: a resting echo moves the same clocks without the loop, and
    both must leave them in the same place. drawHeld draws a new held delay. */
template <typename DrawHeld>
void runSpanClocks (LoopClocks& k, SpanClocks& c, int n, DrawHeld&& drawHeld) noexcept
{
    if (!k.holdOn && !k.feedback.isSmoothing() && !k.inputGain.isSmoothing() &&
        glideStep (k.smoothed, k.glideTarget) == k.smoothed)
    {
        // Everything at rest but wow and flutter, the way a steady echo plays: one loop.
        const float feedback = k.feedback.getTargetValue(), inputGain = k.inputGain.getTargetValue();
        const double delay = k.smoothed;
        const double wowStep = k.wowStep, flutterStep = k.flutterStep;
        double wow = k.wow, flutter = k.flutter;

        for (int j = 0; j < n; ++j)
        {
            c.feedback[j] = feedback;
            c.inputGain[j] = inputGain;
            wow = nextTurn (wow, wowStep);
            c.wow[j] = wow;
            flutter = nextTurn (flutter, flutterStep);
            c.flutter[j] = flutter;
            c.delay[j] = delay;
        }

        k.wow = wow;
        k.flutter = flutter;
        c.nearest = c.farthest = delay;
        return;
    }

    fillFromRamp (k.feedback, c.feedback, n);
    fillFromRamp (k.inputGain, c.inputGain, n);
    fillPhases (k.wow, k.wowStep, c.wow, n);
    fillPhases (k.flutter, k.flutterStep, c.flutter, n);

    if (k.holdOn)
    {
        c.nearest = c.farthest = (double) k.held;

        for (int j = 0; j < n; ++j)
        {
            k.sandH += k.sandHStep;

            if (k.sandH >= 1.0)
            {
                k.sandH -= 1.0;
                k.held = drawHeld();
                c.nearest = std::min (c.nearest, (double) k.held);
                c.farthest = std::max (c.farthest, (double) k.held);
            }

            k.smoothed = glideStep (k.smoothed, k.held);
            c.delay[j] = (double) k.held;
        }

        return;
    }
    else if (glideStep (k.smoothed, k.glideTarget) == k.smoothed)
    {
        // Settled: a step no longer moves the glide, so none ever will.
        std::fill (c.delay, c.delay + n, k.smoothed);
    }
    else
    {
        double smoothed = k.smoothed;

        for (int j = 0; j < n; ++j)
        {
            smoothed = glideStep (smoothed, k.glideTarget);
            c.delay[j] = smoothed;
        }

        k.smoothed = smoothed;
    }

    // The glide only ever heads for its target.
    c.nearest = std::min (c.delay[0], c.delay[n - 1]);
    c.farthest = std::max (c.delay[0], c.delay[n - 1]);
}

// The loop's settings for one block, and the filter memories, peak and last sound it carries
// from span to span.
struct TapeLoop
{
    float* line[2];
    float* send[2];
    float* out[2]; // out[1] is null for a mono block
    int length;
    float wowSamples, flutterSamples, drive, invDrive, wet;
    bool driveOn, dampOn, frozen, hpActive, lpActive;
    // The echo's own tables, by filter slot: read and updated where they stand rather than
    // copied in and out around every block.
    const Biquad* coeffs;
    std::array<BiquadState, 2>* memories;
    float peak = 0.0f;
    int lastLoud = -1;
};

// What a span hears off the tape and what the send puts on it, channel by channel.
struct SpanPasses
{
    float pass[2][spanLength], in[2][spanLength];
};

// Samples from..to of a span, which start at `slot` on a line of `length`, as the stretches of
// plain memory they take up there: f (slot, first sample, count), once or, where the line
// wraps, twice.
template <typename Stretch>
forcedinline void forEachStretch (int slot, int from, int to, int length, Stretch&& f) noexcept
{
    const int before = std::min (to - from, length - slot);
    f (slot, from, before);

    if (from + before < to)
        f (0, from + before, to - from - before);
}

// One sample's way round the loop, from what the head hears to what goes back on the tape.
forcedinline float recirculate (float heard, float fb, float g, const TapeLoop& loop) noexcept
{
    float a = heard * fb;

    if (loop.driveOn && g > 0.01f)
        a = TapeDelay::tapeSaturate (a * loop.drive) * loop.invDrive;

    if (fb > 0.99f)
        return 0.92f * smoothTanh (a / 0.92f);

    return juce::jlimit (-0.98f, 0.98f, a);
}

// What goes back on the tape: the loop's own sound and the send, held to the tape's range.
forcedinline float keepOnTape (float kept, float sent, float gain) noexcept
{
    return snapToSilence (juce::jlimit (-1.5f, 1.5f, gain * sent + kept));
}

#if FENMARQ_HAS_WIDE_PATH
/*  The passes of a span that vectorise, four samples (doubles) or eight (floats) to a register
    with AVX2. Each lane does the plain functions' operations in their order, compares and
    blends standing in for their choices, so every sample rounds exactly as it does there.
    Each returns how far it got; the plain loop finishes the last few samples. */
namespace avx2
{
// std::abs, lane by lane: the sign bit cleared.
FENMARQ_WIDE_TARGET inline __m256 magnitudeOf (__m256 x) noexcept
{
    return _mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
}

FENMARQ_WIDE_TARGET inline __m256 limit (float lo, float hi, __m256 x) noexcept
{
    // juce::jlimit: x < lo ? lo : (hi < x ? hi : x)
    const __m256 low = _mm256_set1_ps (lo), high = _mm256_set1_ps (hi);
    x = _mm256_blendv_ps (x, high, _mm256_cmp_ps (high, x, _CMP_LT_OQ));
    return _mm256_blendv_ps (x, low, _mm256_cmp_ps (x, low, _CMP_LT_OQ));
}

FENMARQ_WIDE_TARGET inline __m256 tapeSaturate (__m256 x) noexcept
{
    const __m256 x2 = _mm256_mul_ps (x, x);
    const __m256 k27 = _mm256_set1_ps (27.0f);
    __m256 y = _mm256_div_ps (_mm256_mul_ps (x, _mm256_add_ps (x2, k27)),
                              _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (9.0f), x2), k27));
    y = _mm256_blendv_ps (y, _mm256_set1_ps (1.0f), _mm256_cmp_ps (x, _mm256_set1_ps (4.0f), _CMP_GT_OQ));
    return _mm256_blendv_ps (y, _mm256_set1_ps (-1.0f), _mm256_cmp_ps (x, _mm256_set1_ps (-4.0f), _CMP_LT_OQ));
}

// One step of a polynomial in x2, rounding the multiply and the add apart. (Functions, not
// lambdas: a lambda does not take its enclosing function's target, and some compilers then
// refuse the wide registers in it.)
FENMARQ_WIDE_TARGET inline __m256 mulAdd (__m256 acc, __m256 x2, float c) noexcept
{
    return _mm256_add_ps (_mm256_mul_ps (acc, x2), _mm256_set1_ps (c));
}

FENMARQ_WIDE_TARGET inline __m256 mulSub (__m256 acc, __m256 x2, float c) noexcept
{
    return _mm256_sub_ps (_mm256_mul_ps (acc, x2), _mm256_set1_ps (c));
}

FENMARQ_WIDE_TARGET inline __m256 smoothTanh (__m256 x) noexcept
{
    constexpr float edge = 7.90531110763549805f;
    x = limit (-edge, edge, x);
    const __m256 x2 = _mm256_mul_ps (x, x);
    __m256 p = _mm256_set1_ps (-2.76076847742355e-16f);
    p = mulAdd (p, x2, 2.00018790482477e-13f);
    p = mulSub (p, x2, 8.60467152213735e-11f);
    p = mulAdd (p, x2, 5.12229709037114e-08f);
    p = mulAdd (p, x2, 1.48572235717979e-05f);
    p = mulAdd (p, x2, 6.37261928875436e-04f);
    p = mulAdd (p, x2, 4.89352455891786e-03f);
    __m256 q = _mm256_set1_ps (1.19825839466702e-06f);
    q = mulAdd (q, x2, 1.18534705686654e-04f);
    q = mulAdd (q, x2, 2.26843463243900e-03f);
    q = mulAdd (q, x2, 4.89352518554385e-03f);
    return _mm256_div_ps (_mm256_mul_ps (x, p), q);
}

// The sines of two runs of four phases at once: the first run's in the low half, the second's
// in the high.
FENMARQ_WIDE_TARGET inline __m256 sinOfTurns (__m256d first, __m256d second) noexcept
{
    const __m256d two = _mm256_set1_pd (2.0);
    const __m256 one = _mm256_set1_ps (1.0f);
    __m256 y =
        _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_mul_pd (two, second)), _mm256_cvtpd_ps (_mm256_mul_pd (two, first)));
    y = _mm256_blendv_ps (y, _mm256_sub_ps (y, _mm256_set1_ps (2.0f)), _mm256_cmp_ps (y, one, _CMP_GE_OQ));
    const __m256 above = _mm256_cmp_ps (y, _mm256_set1_ps (0.5f), _CMP_GT_OQ);
    const __m256 below = _mm256_cmp_ps (y, _mm256_set1_ps (-0.5f), _CMP_LT_OQ);
    y = _mm256_blendv_ps (_mm256_blendv_ps (y, _mm256_sub_ps (_mm256_set1_ps (-1.0f), y), below),
                          _mm256_sub_ps (one, y), above);

    const __m256 x = _mm256_mul_ps (y, _mm256_set1_ps (juce::MathConstants<float>::pi));
    const __m256 x2 = _mm256_mul_ps (x, x);
    __m256 u = _mm256_mul_ps (x2, _mm256_set1_ps (-1.0f / 39916800.0f));
    u = _mm256_add_ps (_mm256_set1_ps (1.0f / 362880.0f), u);
    u = mulAdd (u, x2, -1.0f / 5040.0f);
    u = mulAdd (u, x2, 1.0f / 120.0f);
    u = mulAdd (u, x2, -1.0f / 6.0f);
    u = mulAdd (u, x2, 1.0f);
    return _mm256_mul_ps (x, u);
}

FENMARQ_WIDE_TARGET inline void locate (SpanSpots& spots, int j, __m256d p, int length) noexcept
{
    const __m256d len = _mm256_set1_pd ((double) length), zero = _mm256_setzero_pd();
    for (int k = 0; k < 2; ++k)
        p = _mm256_blendv_pd (p, _mm256_add_pd (p, len), _mm256_cmp_pd (p, zero, _CMP_LT_OQ));
    for (int k = 0; k < 2; ++k)
        p = _mm256_blendv_pd (p, _mm256_sub_pd (p, len), _mm256_cmp_pd (p, len, _CMP_GE_OQ));

    __m128i i0 = _mm256_cvttpd_epi32 (p);
    const __m128i outside =
        _mm_or_si128 (_mm_cmplt_epi32 (i0, _mm_setzero_si128()), _mm_cmpgt_epi32 (i0, _mm_set1_epi32 (length - 1)));
    i0 = _mm_andnot_si128 (outside, i0);
    __m128i i1 = _mm_add_epi32 (i0, _mm_set1_epi32 (1));
    i1 = _mm_andnot_si128 (_mm_cmpeq_epi32 (i1, _mm_set1_epi32 (length)), i1);

    __m128 t = _mm256_cvtpd_ps (_mm256_sub_pd (p, _mm256_cvtepi32_pd (i0)));
    t = _mm_blendv_ps (t, _mm_set1_ps (1.0f), _mm_cmplt_ps (_mm_set1_ps (1.0f), t));
    t = _mm_blendv_ps (t, _mm_setzero_ps(), _mm_cmplt_ps (t, _mm_setzero_ps()));

    _mm_storeu_si128 ((__m128i*) (spots.lo + j), i0);
    _mm_storeu_si128 ((__m128i*) (spots.hi + j), i1);
    _mm_storeu_ps (spots.t + j, t);
}

// All ones in the lanes that hold a finite number (std::isfinite, lane by lane).
FENMARQ_WIDE_TARGET inline __m256 finiteLanes (__m256 x) noexcept
{
    return _mm256_cmp_ps (magnitudeOf (x), _mm256_set1_ps (std::numeric_limits<float>::infinity()), _CMP_LT_OQ);
}

// All ones in the lanes below count: the lanes of a stretch's last, partial register.
FENMARQ_WIDE_TARGET inline __m256i lanesBelow (int count) noexcept
{
    return _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
}

FENMARQ_WIDE_TARGET inline __m256 clampSend (__m256 x) noexcept
{
    return _mm256_and_ps (limit (-1.0f, 1.0f, x), finiteLanes (x));
}

// Adds gain times the input onto the send line, each sample held to range as clampSend does:
// eight lanes at a time, the last few under a mask.
FENMARQ_WIDE_TARGET inline void addSend (float* const send[2], const float* const in[2], float gain, int n) noexcept
{
    const __m256 g = _mm256_set1_ps (gain);

    for (int j = 0; j < n; j += 8)
    {
        const __m256i lanes = lanesBelow (n - j);

        for (int ch = 0; ch < 2; ++ch)
        {
            const __m256 sent = clampSend (_mm256_mul_ps (g, _mm256_maskload_ps (in[ch] + j, lanes)));
            _mm256_maskstore_ps (send[ch] + j, lanes, _mm256_add_ps (_mm256_maskload_ps (send[ch] + j, lanes), sent));
        }
    }
}

// Takes `count` samples of both channels' send off the line (leaving it clear) into in[ch], a
// sample that is not finite as silence: eight lanes at a time, the last few under a mask, so
// one short loop serves any count.
FENMARQ_WIDE_TARGET inline void takeSend (float* const in[2], float* const send[2], int count) noexcept
{
    for (int j = 0; j < count; j += 8)
    {
        const __m256i lanes = lanesBelow (count - j);

        for (int ch = 0; ch < 2; ++ch)
        {
            const __m256 x = _mm256_maskload_ps (send[ch] + j, lanes);
            _mm256_maskstore_ps (in[ch] + j, lanes, _mm256_and_ps (x, finiteLanes (x)));
            _mm256_maskstore_ps (send[ch] + j, lanes, _mm256_setzero_ps());
        }
    }
}

// The slots the samples j..j+3 of a span starting at wp write on the tape.
FENMARQ_WIDE_TARGET inline __m128i slotsOf (int wp, int j, int length) noexcept
{
    const __m128i slot = _mm_add_epi32 (_mm_set1_epi32 (wp + j), _mm_setr_epi32 (0, 1, 2, 3));
    const __m128i past = _mm_cmpgt_epi32 (slot, _mm_set1_epi32 (length - 1));
    return _mm_sub_epi32 (slot, _mm_and_si128 (past, _mm_set1_epi32 (length)));
}

FENMARQ_WIDE_TARGET inline int locateHeard (SpanSpots& spots, int wp, const SpanClocks& c, float wowSamples,
                                            float flutterSamples, int n, int length) noexcept
{
    int j = 0;

    for (; j + 4 <= n; j += 4)
    {
        const __m256 sines = sinOfTurns (_mm256_loadu_pd (c.wow + j), _mm256_loadu_pd (c.flutter + j));
        const __m128 wobble = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (wowSamples), _mm256_castps256_ps128 (sines)),
                                          _mm_mul_ps (_mm_set1_ps (flutterSamples), _mm256_extractf128_ps (sines, 1)));
        const __m256d here = _mm256_cvtepi32_pd (slotsOf (wp, j, length));
        locate (spots, j, _mm256_sub_pd (_mm256_sub_pd (here, _mm256_loadu_pd (c.delay + j)), _mm256_cvtps_pd (wobble)),
                length);
    }

    return j;
}

FENMARQ_WIDE_TARGET inline __m256 recirculate (__m256 heard, __m256 fb, __m256 gain, const TapeLoop& loop) noexcept
{
    __m256 a = _mm256_mul_ps (heard, fb);

    if (loop.driveOn)
    {
        const __m256 driven = _mm256_cmp_ps (gain, _mm256_set1_ps (0.01f), _CMP_GT_OQ);

        if (_mm256_movemask_ps (driven) != 0)
            a = _mm256_blendv_ps (a,
                                  _mm256_mul_ps (tapeSaturate (_mm256_mul_ps (a, _mm256_set1_ps (loop.drive))),
                                                 _mm256_set1_ps (loop.invDrive)),
                                  driven);
    }

    __m256 y = limit (-0.98f, 0.98f, a);
    const __m256 howling = _mm256_cmp_ps (fb, _mm256_set1_ps (0.99f), _CMP_GT_OQ);

    // Set out of the way of the usual path, which then runs through fewer lines of code.
    if (__builtin_expect (_mm256_movemask_ps (howling) != 0, 0))
    {
        const __m256 k = _mm256_set1_ps (0.92f);
        y = _mm256_blendv_ps (y, _mm256_mul_ps (k, smoothTanh (_mm256_div_ps (a, k))), howling);
    }

    return y;
}

FENMARQ_WIDE_TARGET inline __m256 snapToSilence (__m256 x) noexcept
{
    return _mm256_andnot_ps (_mm256_cmp_ps (magnitudeOf (x), _mm256_set1_ps (silenceFloor), _CMP_LT_OQ), x);
}

FENMARQ_WIDE_TARGET inline __m256 keepOnTape (__m256 kept, __m256 sent, __m256 gain) noexcept
{
    return snapToSilence (limit (-1.5f, 1.5f, _mm256_add_ps (_mm256_mul_ps (gain, sent), kept)));
}

// Both channels of samples s..e round the loop and onto the tape at write[ch][j - s], four samples
// of each to a register, the left in its low half and the right in its high: one body serves both
// channels, so a block walks it once. The last of them that is not silence is noted in loud.
// (The plain loop finishes the last few samples.)
FENMARQ_WIDE_TARGET inline int writeLoop (float* const write[2], const SpanPasses& passes, const SpanClocks& c,
                                          const TapeLoop& loop, int s, int e, int& loud) noexcept
{
    int j = s;

    for (; j + 4 <= e; j += 4)
    {
        const __m256 fb = _mm256_broadcast_ps ((const __m128*) (c.feedback + j));
        const __m256 gain = _mm256_broadcast_ps ((const __m128*) (c.inputGain + j));
        const __m256 kept = recirculate (_mm256_loadu2_m128 (passes.pass[1] + j, passes.pass[0] + j), fb, gain, loop);
        const __m256 y = keepOnTape (kept, _mm256_loadu2_m128 (passes.in[1] + j, passes.in[0] + j), gain);
        _mm256_storeu2_m128 (write[1] + (j - s), write[0] + (j - s), y);

        // Lanes 0-3 and 4-7 are the same four samples, left and right.
        const int nonzero = _mm256_movemask_ps (_mm256_cmp_ps (y, _mm256_setzero_ps(), _CMP_NEQ_UQ));

        if (nonzero != 0)
            loud = j + 31 - __builtin_clz ((unsigned) (nonzero | nonzero >> 4) & 0xfu);
    }

    return j;
}

// The wet sound of samples 0..n into out (out[1] null for a mono block), its loudest magnitude
// into peak; four samples of each channel to a register, as in writeLoop.
FENMARQ_WIDE_TARGET inline int addWet (float* const out[2], const SpanPasses& passes, float wet, float& peak,
                                       int n) noexcept
{
    __m256 top = _mm256_setzero_ps();
    const __m256 edge = _mm256_set1_ps (1.2f), gentle = _mm256_set1_ps (0.15f), three = _mm256_set1_ps (3.0f);
    int j = 0;

    for (; j + 4 <= n; j += 4)
    {
        __m256 y = _mm256_mul_ps (_mm256_set1_ps (wet), _mm256_loadu2_m128 (passes.pass[1] + j, passes.pass[0] + j));
        const __m256 over = _mm256_cmp_ps (y, edge, _CMP_GT_OQ);
        const __m256 under = _mm256_cmp_ps (y, _mm256_sub_ps (_mm256_setzero_ps(), edge), _CMP_LT_OQ);

        if (__builtin_expect (_mm256_movemask_ps (_mm256_or_ps (over, under)) != 0, 0))
        {
            const __m256 bentUp = _mm256_add_ps (
                edge, _mm256_mul_ps (gentle, tapeSaturate (_mm256_mul_ps (three, _mm256_sub_ps (y, edge)))));
            const __m256 bentDown =
                _mm256_add_ps (_mm256_set1_ps (-1.2f),
                               _mm256_mul_ps (gentle, tapeSaturate (_mm256_mul_ps (three, _mm256_add_ps (y, edge)))));
            y = _mm256_blendv_ps (_mm256_blendv_ps (y, bentDown, under), bentUp, over);
        }

        top = _mm256_max_ps (top, magnitudeOf (y));

        if (out[1] != nullptr)
            _mm256_storeu2_m128 (out[1] + j, out[0] + j,
                                 _mm256_add_ps (_mm256_loadu2_m128 (out[1] + j, out[0] + j), y));
        else
            _mm_storeu_ps (out[0] + j, _mm_add_ps (_mm_loadu_ps (out[0] + j), _mm256_castps256_ps128 (y)));
    }

    // The largest lane, halving the register twice over.
    __m128 half = _mm_max_ps (_mm256_castps256_ps128 (top), _mm256_extractf128_ps (top, 1));
    half = _mm_max_ps (half, _mm_movehl_ps (half, half));
    half = _mm_max_ss (half, _mm_shuffle_ps (half, half, 1));
    peak = std::max (peak, _mm_cvtss_f32 (half));

    return j;
}
} // namespace avx2
#endif

/*  One span of the tape, n samples from write position wp, adding into the output from sample
    `first` of the block. The same arithmetic in the same order for every sample as one sample
    at a time would do; only the order across samples changes, and only where nothing depends
    on it: the head reads a stretch of tape only once nothing in the span still has to be
    written there. Each pass takes both channels, so a span has as few loops to set up and
    leave as its stages allow. */
template <bool wide>
forcedinline void renderSpan (TapeLoop& loop, const SpanClocks& c, int wp, int first, int n) noexcept
{
    const int length = loop.length;
    const auto slotOf = [wp, length] (int j) { return wp + j < length ? wp + j : wp + j - length; };

    SpanSpots heard, held;
    int located = 0;

#if FENMARQ_HAS_WIDE_PATH
    if constexpr (wide)
        located = avx2::locateHeard (heard, wp, c, loop.wowSamples, loop.flutterSamples, n, length);
#endif

    for (int j = located; j < n; ++j)
    {
        const float wobble = loop.wowSamples * sinOfTurns (c.wow[j]) + loop.flutterSamples * sinOfTurns (c.flutter[j]);
        heard.locate (j, (double) slotOf (j) - c.delay[j] - (double) wobble, length);
    }

    if (loop.frozen)
        for (int j = 0; j < n; ++j)
            held.locate (j, (double) slotOf (j) - c.delay[j], length);

    // What the send puts on the tape, taken off the send line (which it leaves clear).
    SpanPasses passes;

    forEachStretch (slotOf (0), 0, n, length,
                    [&] (int slot, int j, int count)
                    {
                        float* sendL = loop.send[0] + slot;
                        float* sendR = loop.send[1] + slot;

#if FENMARQ_HAS_WIDE_PATH
                        if constexpr (wide)
                        {
                            float* const in[2] = {passes.in[0] + j, passes.in[1] + j};
                            float* const send[2] = {sendL, sendR};
                            avx2::takeSend (in, send, count);
                            return;
                        }
#endif
                        for (int r = 0; r < count; ++r)
                        {
                            passes.in[0][j + r] = std::isfinite (sendL[r]) ? sendL[r] : 0.0f;
                            passes.in[1][j + r] = std::isfinite (sendR[r]) ? sendR[r] : 0.0f;
                            sendL[r] = 0.0f;
                            sendR[r] = 0.0f;
                        }
                    });

    // A head at least a span and the wobble's reach behind the writes (any delay but the
    // shortest) never reads what the span writes: the whole span is one stretch.
    const double reach = (double) loop.wowSamples + (double) loop.flutterSamples + 2.0;
    const bool apart = c.nearest - reach > (double) n && c.farthest + reach < (double) length;

    for (int s = 0; s < n;)
    {
        // The head reads ahead of the writes up to the first sample that would read a slot
        // this span has already written (only delays shorter than a span get that close).
        const int from = slotOf (s);
        int e = apart ? n : s + 1;

        while (e < n && heard.clearOf (e, from, e - s, length) &&
               (!loop.frozen || held.clearOf (e, from, e - s, length)))
            ++e;

        // Every filter, the send's and the tape's, for both channels in one loop: each filter's
        // memory is a chain from sample to sample, and the chains run side by side instead of
        // waiting for one another.
        float tape[2][spanLength];
        {
            // The head and the low cut, always in, run on copies the compiler keeps in registers;
            // the filters that may be out work where they stand, with no copies to make.
            auto* memories = loop.memories;
            auto head = memories[TapeDelay::tapeHeadSlot], cut = memories[TapeDelay::lowCutSlot];
            auto &damp = memories[TapeDelay::dampingSlot], &hp = memories[TapeDelay::highPassSlot],
                 &lp = memories[TapeDelay::bandLowPassSlot];
            const Biquad& headLowPass = loop.coeffs[TapeDelay::tapeHeadSlot];
            const Biquad& lowCut = loop.coeffs[TapeDelay::lowCutSlot];
            const Biquad& damping = loop.coeffs[TapeDelay::dampingSlot];
            const Biquad& bandHp = loop.coeffs[TapeDelay::highPassSlot];
            const Biquad& bandLp = loop.coeffs[TapeDelay::bandLowPassSlot];

            for (int j = s; j < e; ++j)
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    tape[ch][j] = heard.read (loop.line[ch], j);
                    float heardNow = cut[ch].process (lowCut, head[ch].process (headLowPass, tape[ch][j]));
                    if (loop.dampOn)
                        heardNow = damp[ch].process (damping, heardNow);
                    passes.pass[ch][j] = heardNow;

                    // The high-pass is in for every band choice but the lowest two (the
                    // default among them), so it is laid out in line.
                    float sent = passes.in[ch][j];
                    if (__builtin_expect (loop.hpActive, 1))
                        sent = hp[ch].process (bandHp, sent);
                    if (loop.lpActive)
                        sent = lp[ch].process (bandLp, sent);
                    passes.in[ch][j] = sent;
                }

            memories[TapeDelay::tapeHeadSlot] = head;
            memories[TapeDelay::lowCutSlot] = cut;
        }

        // Back onto the tape, straight into the line unless this stretch wraps round its end.
        float kept[2][spanLength];
        const bool wraps = from + (e - s) > length;
        float* const write[2] = {wraps ? kept[0] + s : loop.line[0] + from, wraps ? kept[1] + s : loop.line[1] + from};
        int loud = -1;
        int j = s;

        if (!loop.frozen)
        {
#if FENMARQ_HAS_WIDE_PATH
            if constexpr (wide)
                j = avx2::writeLoop (write, passes, c, loop, s, e, loud);
#endif
            for (; j < e; ++j)
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    const float y = recirculate (passes.pass[ch][j], c.feedback[j], c.inputGain[j], loop);
                    write[ch][j - s] = keepOnTape (y, passes.in[ch][j], c.inputGain[j]);
                    loud = write[ch][j - s] != 0.0f ? j : loud;
                }
        }
        else
        {
            // While frozen what is heard passes the heads at a quarter of their strength,
            // and the held loop is copied from the steady head, past the filters and the
            // wobble, so it neither decays nor drifts.
            for (; j < e; ++j)
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    passes.pass[ch][j] = tape[ch][j] + 0.25f * (passes.pass[ch][j] - tape[ch][j]);
                    const float y = frozenKnee (held.read (loop.line[ch], j) * c.feedback[j]);
                    write[ch][j - s] = keepOnTape (y, passes.in[ch][j], c.inputGain[j]);
                    loud = write[ch][j - s] != 0.0f ? j : loud;
                }
        }

        if (wraps)
            for (int ch = 0; ch < 2; ++ch)
                forEachStretch (from, s, e, length,
                                [&, line = loop.line[ch]] (int slot, int k, int count)
                                { std::copy (kept[ch] + k, kept[ch] + k + count, line + slot); });

        if (loud >= 0)
            loop.lastLoud = first + loud;

        s = e;
    }

    float peak = loop.peak;
    int j = 0;

#if FENMARQ_HAS_WIDE_PATH
    if constexpr (wide)
    {
        float* const out[2] = {loop.out[0] + first, loop.out[1] != nullptr ? loop.out[1] + first : nullptr};
        j = avx2::addWet (out, passes, loop.wet, peak, n);
    }
#endif

    for (; j < n; ++j)
        for (int ch = 0; ch < 2; ++ch)
        {
            const float y = softLimitWet (loop.wet * passes.pass[ch][j]);
            peak = std::max (peak, std::abs (y));

            if (loop.out[ch] != nullptr)
                loop.out[ch][first + j] += y;
        }

    loop.peak = peak;
}

void addSendPlain (float* sendL, float* sendR, const float* inL, const float* inR, float gain, int n) noexcept
{
    for (int r = 0; r < n; ++r)
    {
        sendL[r] += clampSend (gain * inL[r]);
        sendR[r] += clampSend (gain * inR[r]);
    }
}

#if FENMARQ_HAS_WIDE_PATH
FENMARQ_WIDE_TARGET void addSendWide (float* sendL, float* sendR, const float* inL, const float* inR, float gain,
                                      int n) noexcept
{
    float* const send[2] = {sendL, sendR};
    const float* const in[2] = {inL, inR};
    avx2::addSend (send, in, gain, n);
}
#endif

void renderSpanPlain (TapeLoop& loop, const SpanClocks& c, int wp, int first, int n) noexcept
{
    renderSpan<false> (loop, c, wp, first, n);
}

#if FENMARQ_HAS_WIDE_PATH
FENMARQ_WIDE_TARGET void renderSpanWide (TapeLoop& loop, const SpanClocks& c, int wp, int first, int n) noexcept
{
    renderSpan<true> (loop, c, wp, first, n);
}
#endif
} // namespace

TapeDelay::TapeDelay()
{
    random.setSeedRandomly();
    feedbackRamp.setCurrentAndTargetValue (feedback.load());
    inputRamp.setCurrentAndTargetValue (1.0f);

    // Designed at the default rate so the loop never runs on unset coefficients. The band
    // filters follow the band switches from the start, so a fresh echo sounds the same as one
    // restored from a session, where the switches always set them.
    updateBandRouting();
    updateDampingFilter();
    updateTapeHeadFilter();
    adoptPublishedCoefficients();
}

float TapeDelay::tapeSaturate (float x) noexcept
{
    if (x > 4.0f)
        return 1.0f;

    if (x < -4.0f)
        return -1.0f;

    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

//==============================================================================
void TapeDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    if (std::isfinite (spec.sampleRate) && spec.sampleRate > 0.0)
        sampleRate = spec.sampleRate;

    lineLength = std::max (2, (int) (4.0 * sampleRate));
    delayLine.setSize (2, lineLength);
    sendLine.setSize (2, lineLength);
    delayLine.clear();
    sendLine.clear();
    quietWrites = lineLength;
    sendAhead = 0;
    writePosition = 0;
    sandHPhase = 0.0;
    sandHValue = 0.5f;
    wowPhase = flutterPhase = 0.0;
    clearFilterStates();
    readSettings();
    wideLoops = InstructionSet::wideAllowed();

    updateDelaySamples();
    smoothedDelaySamples = (double) delaySamples.load();

    feedbackRamp.reset ((int) std::floor (0.05 * sampleRate));
    feedbackRamp.setCurrentAndTargetValue (good.feedback);
    appliedRampTime = 0.05f;
    inputRamp.reset ((int) std::floor (0.01 * sampleRate));
    inputRamp.setCurrentAndTargetValue (1.0f);

    updateHighPassFilter();
    updateBandFilters();
    updateDampingFilter();
    updateTapeHeadFilter();
    adoptPublishedCoefficients();
}

void TapeDelay::reset() noexcept
{
    delayLine.clear();
    sendLine.clear();
    quietWrites = lineLength;
    sendAhead = 0;
    writePosition = 0;
    clearFilterStates();
    wowPhase = flutterPhase = 0.0;
    updateDelaySamples();
    smoothedDelaySamples = (double) delaySamples.load();
}

void TapeDelay::clearFilterStates() noexcept
{
    for (auto& pair : filterStates)
        for (auto& s : pair)
            s = {};
}

//==============================================================================
int TapeDelay::delayLengthFor (float ms) const noexcept
{
    const auto n = (int) ((double) ms * sampleRate / 1000.0);
    return n < 1 ? 1 : std::max (1, std::min (n, lineLength - 1));
}

void TapeDelay::updateDelaySamples() noexcept
{
    const auto ms = delayMs.load (std::memory_order_relaxed);

    if (!std::isfinite (ms))
        return;

    const auto n = delayLengthFor (juce::jlimit (1.0f, 2000.0f, ms));
    delaySamples.store (n, std::memory_order_relaxed);
    currentDelaySamples.store (n, std::memory_order_relaxed);
}

void TapeDelay::setDelayMs (float ms) noexcept
{
    if (!std::isfinite (ms))
        return;

    delayMs.store (juce::jlimit (1.0f, 2000.0f, ms), std::memory_order_relaxed);
    updateDelaySamples();
}

void TapeDelay::setFeedback (float newFeedback) noexcept
{
    if (!std::isfinite (newFeedback))
        return;

    // The ramp itself belongs to the audio thread: it heads for the new value next block.
    feedbackRampTime.store (0.05f, std::memory_order_relaxed);
    feedback.store (juce::jlimit (0.0f, 1.15f, newFeedback), std::memory_order_relaxed);
}

void TapeDelay::setFeedbackAndRamp (float newFeedback, float rampSeconds) noexcept
{
    if (!std::isfinite (newFeedback))
        return;

    if (std::isfinite (rampSeconds))
        feedbackRampTime.store (rampSeconds > 0.01f ? rampSeconds : 0.01f, std::memory_order_relaxed);

    feedback.store (juce::jlimit (0.0f, 1.15f, newFeedback), std::memory_order_relaxed);
}

void TapeDelay::setFreeze (bool shouldFreeze) noexcept
{
    // The glide is stored first, so a block that sees the new freeze also sees its glide.
    if (shouldFreeze)
        feedbackRampTime.store (0.05f);
    else if (freeze.load())
        feedbackRampTime.store (2.2f);

    freeze.store (shouldFreeze);
}

void TapeDelay::setMix (float newMix) noexcept
{
    if (std::isfinite (newMix))
        mix.store (juce::jlimit (0.0f, 1.0f, newMix), std::memory_order_relaxed);
}

void TapeDelay::setDamp (float newDamp)
{
    if (!std::isfinite (newDamp))
        return;

    damp.store (juce::jlimit (0.0f, 1.0f, newDamp), std::memory_order_relaxed);
    updateDampingFilter();
}

void TapeDelay::setHighPassFrequency (float hz)
{
    if (!std::isfinite (hz))
        return;

    hpFreq.store (juce::jlimit (20.0f, 8000.0f, hz), std::memory_order_relaxed);
    updateHighPassFilter();
}

void TapeDelay::setSandHRate (float hz) noexcept
{
    if (std::isfinite (hz))
        sandHRate.store (juce::jlimit (0.1f, 20.0f, hz), std::memory_order_relaxed);
}

void TapeDelay::setSandHDepth (float ms) noexcept
{
    if (std::isfinite (ms))
        sandHDepth.store (juce::jlimit (0.0f, 500.0f, ms), std::memory_order_relaxed);
}

void TapeDelay::setSampleAndHold (bool on) noexcept
{
    sandHOn.exchange (on);

    if (!on)
        currentDelaySamples.store (delaySamples.load (std::memory_order_relaxed), std::memory_order_relaxed);
}

//==============================================================================
float TapeDelay::safeCutoff (float hz) const noexcept
{
    // A corner at or past Nyquist makes the biquad unstable; low rates reach it first.
    return juce::jlimit (10.0f, (float) (0.45 * sampleRate), hz);
}

Biquad TapeDelay::designLowPass (float hz, float q) const noexcept
{
    const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, safeCutoff (hz), q);
    const float a0 = c[3];
    return {c[0] / a0, c[1] / a0, c[2] / a0, c[4] / a0, c[5] / a0};
}

Biquad TapeDelay::designHighPass (float hz, float q) const noexcept
{
    const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, safeCutoff (hz), q);
    const float a0 = c[3];
    return {c[0] / a0, c[1] / a0, c[2] / a0, c[4] / a0, c[5] / a0};
}

void TapeDelay::publish (std::initializer_list<std::pair<FilterSlot, Biquad>> designs)
{
    publishedCoeffs.publish (
        [&] (auto& values)
        {
            for (const auto& [slot, c] : designs)
            {
                auto* dest = values.data() + (size_t) slot * 5;
                dest[0].store (c.b0, std::memory_order_relaxed);
                dest[1].store (c.b1, std::memory_order_relaxed);
                dest[2].store (c.b2, std::memory_order_relaxed);
                dest[3].store (c.a1, std::memory_order_relaxed);
                dest[4].store (c.a2, std::memory_order_relaxed);
            }
        });
}

void TapeDelay::adoptPublishedCoefficients() noexcept
{
    // Nothing new, or a writer is busy: the current set serves this block.
    decltype (publishedCoeffs)::Values copy;
    if (!publishedCoeffs.adopt (copy))
        return;

    for (size_t slot = 0; slot < (size_t) numFilterSlots; ++slot)
    {
        const auto* c = copy.data() + slot * 5;
        coeffs[slot] = {c[0], c[1], c[2], c[3], c[4]};
    }
}

void TapeDelay::updateHighPassFilter()
{
    const auto hz = hpFreq.load (std::memory_order_relaxed);

    if (sampleRate > 0.0 && std::isfinite (hz))
        publish ({{highPassSlot, designHighPass (hz, butterworthQ)}});
}

void TapeDelay::updateBandFilters()
{
    const auto hp = hpFreq.load (std::memory_order_relaxed);
    const auto lp = lpFreq.load (std::memory_order_relaxed);

    if (sampleRate <= 0.0 || !std::isfinite (hp) || !std::isfinite (lp))
        return;

    publish ({{highPassSlot, designHighPass (hp, butterworthQ)}, {bandLowPassSlot, designLowPass (lp, butterworthQ)}});
}

void TapeDelay::updateDampingFilter()
{
    const auto hz = tapeLPFreq.load (std::memory_order_relaxed);

    if (sampleRate > 0.0 && std::isfinite (hz))
        publish ({{dampingSlot, designLowPass (juce::jlimit (1000.0f, 20000.0f, hz), butterworthQ)}});
}

void TapeDelay::updateTapeHeadFilter()
{
    const auto hz = tapeLPFreq.load (std::memory_order_relaxed);

    if (sampleRate > 0.0 && std::isfinite (hz))
        publish ({{tapeHeadSlot, designLowPass (juce::jlimit (1000.0f, 20000.0f, hz), headQ)},
                  {lowCutSlot, designHighPass (lowCutHz, lowCutQ)}});
}

void TapeDelay::updateBandRouting()
{
    enum Corner
    {
        unchanged,
        atCrossoverLow,
        atCrossoverHigh,
        shut // every band off: the high-pass sits at the top and lets nothing through
    };

    struct Route
    {
        bool hpOn;
        Corner hp;
        bool lpOn;
        Corner lp;
    };

    // Indexed by low * 4 + mid * 2 + top.
    static constexpr Route routes[8] = {
        {true, shut, false, unchanged},                // none
        {true, atCrossoverHigh, false, unchanged},     // top
        {true, atCrossoverLow, true, atCrossoverHigh}, // mid
        {true, atCrossoverLow, false, unchanged},      // mid + top
        {false, unchanged, true, atCrossoverLow},      // low
        {false, unchanged, false, unchanged},          // low + top
        {false, unchanged, true, atCrossoverHigh},     // low + mid
        {false, unchanged, false, unchanged},          // all three
    };

    const auto& r = routes[(bandLow.load() ? 4 : 0) + (bandMid.load() ? 2 : 0) + (bandTop.load() ? 1 : 0)];

    auto place = [this] (std::atomic<float>& corner, Corner where)
    {
        if (where == unchanged)
            return;

        const float hz = where == atCrossoverLow    ? crossoverLow.load()
                         : where == atCrossoverHigh ? crossoverHigh.load()
                                                    : 20000.0f;
        if (std::isfinite (hz))
            corner.store (hz);
    };

    // Corners first, so a switch never opens onto a stale corner.
    place (hpFreq, r.hp);
    place (lpFreq, r.lp);
    updateBandFilters();
    hpOn.store (r.hpOn);
    lpOn.store (r.lpOn);
}

void TapeDelay::resetToDefaults()
{
    delayMs.store (375.0f);
    updateDelaySamples();
    setFeedback (0.31f);
    mix.store (1.0f);
    damp.store (0.0f);
    updateDampingFilter();
    output.store (1.0f);
    send1.store (false);
    send2.store (false);
    bandLow.store (false);
    updateBandRouting();
    bandMid.store (true);
    updateBandRouting();
    bandTop.store (true);
    updateBandRouting();

    setFreeze (false);
    sandHOn.store (false);
    currentDelaySamples.store (delaySamples.load());
    enabled.store (true);
    saturation.store (1.5f);
    tapeLPFreq.store (4500.0f);
    updateTapeHeadFilter();
    sandHRate.store (0.1f);
    sandHDepth.store (0.0f);
}

//==============================================================================
void TapeDelay::readSettings() noexcept
{
    // A table walked by one short loop: a dozen reads written out one by one would take more
    // of the processor's instruction cache than the loop they set up, on every block.
    struct Range
    {
        std::atomic<float> TapeDelay::*source;
        float Settings::*dest;
        float lo, hi;
    };

    static constexpr Range ranges[] = {
        {&TapeDelay::delayMs, &Settings::delayMs, 1.0f, 2000.0f},
        {&TapeDelay::feedback, &Settings::feedback, 0.0f, 1.15f},
        {&TapeDelay::feedbackRampTime, &Settings::feedbackRampTime, 0.0f, longestRampSeconds},
        {&TapeDelay::mix, &Settings::mix, 0.0f, 1.0f},
        {&TapeDelay::output, &Settings::output, 0.0f, 1.0f},
        {&TapeDelay::damp, &Settings::damp, 0.0f, 1.0f},
        {&TapeDelay::wowRate, &Settings::wowRate, 0.0f, 3.0f},
        {&TapeDelay::wowDepth, &Settings::wowDepth, 0.0f, 2.0f},
        {&TapeDelay::flutterRate, &Settings::flutterRate, 0.0f, 15.0f},
        {&TapeDelay::flutterDepth, &Settings::flutterDepth, 0.0f, 0.5f},
        {&TapeDelay::saturation, &Settings::saturation, 0.0f, 4.0f},
        {&TapeDelay::sandHRate, &Settings::sandHRate, 0.1f, 20.0f},
        {&TapeDelay::sandHDepth, &Settings::sandHDepth, 0.0f, 500.0f},
    };

    for (const auto& r : ranges)
        takeIfFinite (good.*(r.dest), this->*(r.source), r.lo, r.hi);
}

void TapeDelay::writeInput (const juce::dsp::AudioBlock<const float>& block, float gain) noexcept
{
    if (!enabled.load (std::memory_order_relaxed) || !(gain > 0.0f) || !std::isfinite (gain))
        return;

    const auto numChannels = block.getNumChannels();

    if (numChannels == 0 || lineLength < 2 || sendLine.getNumSamples() < lineLength)
        return;

    const float* inL = block.getChannelPointer (0);
    const float* inR = numChannels > 1 ? block.getChannelPointer (1) : inL;
    float* sendL = sendLine.getWritePointer (0);
    float* sendR = sendLine.getWritePointer (1);
    const int n = (int) block.getNumSamples();
    int k = writePosition;

#if FENMARQ_HAS_WIDE_PATH
    const auto addSend = wideLoops ? addSendWide : addSendPlain;
#else
    const auto addSend = addSendPlain;
#endif

    // In runs that end where the line wraps, so each is one plain stretch of memory.
    for (int i = 0; i < n;)
    {
        const int run = std::min (n - i, lineLength - k);
        addSend (sendL + k, sendR + k, inL + i, inR + i, gain, run);

        i += run;
        k = k + run == lineLength ? 0 : k + run;
    }

    sendAhead = std::max (sendAhead, std::min (n, lineLength));
}

int TapeDelay::drawHeldDelay (const BlockClock& clock) noexcept
{
    sandHValue = random.nextFloat();
    const float ms = juce::jlimit (1.0f, 2000.0f, clock.sandHCentre + (sandHValue - 0.5f) * clock.sandHSpread);
    const int held = delayLengthFor (ms);
    currentDelaySamples.store (held, std::memory_order_relaxed);
    return held;
}

void TapeDelay::glideFor (int target, int numSamples) noexcept
{
    // The glide settles where a step no longer moves it; from there on it stands still.
    for (int i = 0; i < numSamples; ++i)
    {
        const double next = glideStep (smoothedDelaySamples, target);

        if (next == smoothedDelaySamples)
            return;

        smoothedDelaySamples = next;
    }
}

void TapeDelay::runClocks (const BlockClock& clock, int numSamples) noexcept
{
    advancePhase (wowPhase, clock.wowStep, numSamples);
    advancePhase (flutterPhase, clock.flutterStep, numSamples);

    if (!clock.holdOn)
    {
        glideFor (clock.glideTarget, numSamples);
        return;
    }

    // The glide follows each new held time from the sample that drew it.
    int held = currentDelaySamples.load (std::memory_order_relaxed);

    for (int left = numSamples; left > 0;)
    {
        bool drew = false;
        const int run = advancePhaseUntilWrap (sandHPhase, clock.sandHStep, left, drew);
        glideFor (held, drew ? run - 1 : run);

        if (drew)
        {
            held = drawHeldDelay (clock);
            glideFor (held, 1);
        }

        left -= run;
    }
}

bool TapeDelay::holdsNothing (bool hpActive, bool lpActive, bool dampOn) const noexcept
{
    if (quietWrites < lineLength || sendAhead > 0 || feedbackRamp.isSmoothing() || inputRamp.isSmoothing())
        return false;

    // Filters out of the loop keep their memories untouched until they come back in.
    const auto quiet = [this] (FilterSlot slot)
    {
        const auto& pair = filterStates[(size_t) slot];
        return pair[0].isClear() && pair[1].isClear();
    };

    return quiet (tapeHeadSlot) && quiet (lowCutSlot) && (!dampOn || quiet (dampingSlot)) &&
           (!hpActive || quiet (highPassSlot)) && (!lpActive || quiet (bandLowPassSlot));
}

bool TapeDelay::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (!enabled.load (std::memory_order_relaxed))
        return false;

    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    const int LL = lineLength;

    if (numSamples <= 0 || numChannels < 1 || LL < 2 || delayLine.getNumSamples() < LL || sendLine.getNumSamples() < LL)
        return false;

    // The band switches are read before the coefficients: a switch that was stored after its
    // corner was published then always finds that corner.
    const bool hpActive = hpOn.load();
    const bool lpActive = lpOn.load();
    adoptPublishedCoefficients();
    readSettings();

    const double sr = sampleRate;

    if (good.feedbackRampTime != appliedRampTime)
    {
        // A new glide time starts from where the gain is now, not from its old target.
        const float now = feedbackRamp.getCurrentValue();
        feedbackRamp.reset ((int) std::floor ((double) good.feedbackRampTime * sr));
        feedbackRamp.setCurrentAndTargetValue (now);
        appliedRampTime = good.feedbackRampTime;
    }

    const bool frozen = freeze.load (std::memory_order_relaxed);
    feedbackRamp.setTargetValue (frozen ? 1.0f : good.feedback);
    inputRamp.setTargetValue (frozen ? 0.0f : 1.0f);

    // Everything below depends only on this block's settings.
    BlockClock clock;
    clock.holdOn = sandHOn.load (std::memory_order_relaxed);
    clock.glideTarget = delaySamples.load (std::memory_order_relaxed);
    clock.wowStep = good.wowRate / sr;
    clock.flutterStep = good.flutterRate / sr;
    clock.sandHStep = good.sandHRate / sr;
    clock.sandHCentre = good.delayMs;
    clock.sandHSpread = 2.0f * good.sandHDepth;
    const bool dampOn = good.damp > 0.01f;
    const float wet = good.output * good.mix * (frozen ? 0.85f : 1.0f);

    resting = holdsNothing (hpActive, lpActive, dampOn);

    if (resting && skipSilence)
    {
        writePosition = (writePosition + numSamples) % LL;
        runClocks (clock, numSamples);
        updateMeter (0.0f);
        return false;
    }

    const float drive = good.saturation;
    TapeLoop loop;
    loop.line[0] = delayLine.getWritePointer (0);
    loop.line[1] = delayLine.getWritePointer (1);
    loop.send[0] = sendLine.getWritePointer (0);
    loop.send[1] = sendLine.getWritePointer (1);
    loop.out[0] = block.getChannelPointer (0);
    loop.out[1] = numChannels > 1 ? block.getChannelPointer (1) : nullptr;
    loop.length = LL;
    loop.wowSamples = (float) (good.wowDepth * 0.001 * sr);
    loop.flutterSamples = (float) (good.flutterDepth * 0.001 * sr);
    loop.drive = drive;
    loop.driveOn = drive > 0.01f;
    loop.invDrive = loop.driveOn ? 1.0f / drive : 1.0f;
    loop.wet = wet;
    loop.dampOn = dampOn;
    loop.frozen = frozen;
    loop.hpActive = hpActive;
    loop.lpActive = lpActive;
    loop.coeffs = coeffs.data();
    loop.memories = filterStates.data();

    LoopClocks clocks{feedbackRamp,
                      inputRamp,
                      wowPhase,
                      flutterPhase,
                      sandHPhase,
                      smoothedDelaySamples,
                      currentDelaySamples.load (std::memory_order_relaxed),
                      clock.wowStep,
                      clock.flutterStep,
                      clock.sandHStep,
                      clock.holdOn,
                      clock.glideTarget};
    SpanClocks span;
    int wp = writePosition;

    for (int first = 0; first < numSamples; first += spanLength)
    {
        const int n = std::min (spanLength, numSamples - first);
        runSpanClocks (clocks, span, n, [&] { return drawHeldDelay (clock); });

#if FENMARQ_HAS_WIDE_PATH
        if (wideLoops)
            renderSpanWide (loop, span, wp, first, n);
        else
#endif
            renderSpanPlain (loop, span, wp, first, n);

        wp = wp + n < LL ? wp + n : wp + n - LL;
    }

    writePosition = wp;
    const int lastLoud = loop.lastLoud;
    quietWrites = lastLoud < 0 ? std::min (quietWrites + numSamples, LL) : numSamples - 1 - lastLoud;
    sendAhead = std::max (0, sendAhead - numSamples);
    // One pass per slot, rolled up: the memories sit side by side, and five passes written out
    // would cost the block more code than the settling itself.
#pragma GCC unroll 1
    for (auto& slot : filterStates)
        for (auto& state : slot)
            state.settle();

    updateMeter (loop.peak);
    return !resting;
}

void TapeDelay::updateMeter (float blockPeak) noexcept
{
    outputLevel.store (0.85f * outputLevel.load (std::memory_order_relaxed) + 0.15f * blockPeak,
                       std::memory_order_relaxed);
}
