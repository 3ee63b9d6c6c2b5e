/*
 * Unit tests for SE1Model. Each test drives the model through its atomic controls, prepare and
 * render, then checks the output's pitch, level or exact samples. ActiveModel writes settings
 * before prepare and then marks the model active. The local render helper feeds it in blocks, and
 * chargeExtremes gives the expected limits of the charge wave. The tests cover pitch per route and
 * rate, the charge contour, hold timing, gating, clamping, retrigger, rejection of non-finite
 * values, bounded output, recovery from corrupted state, independence from block size, and freedom
 * from allocation in render.
 */
#include "engine/dsp/SE1Model.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using testing_support::centsBetween;
using testing_support::estimatePitchHz;

using testing_support::firstDifference;
using testing_support::inf;
using testing_support::notANumber;
using testing_support::pitchAt;
using testing_support::samples;

namespace
{

/** Renders n samples in blocks of the given size (0: one block). */
std::vector<float> render (SE1Model& model, int n, int blockSize = 256)
{
    // Flushes denormals while rendering, as an audio thread would, so results match that setting.
    juce::ScopedNoDenormals noDenormals;
    std::vector<float> out ((size_t) n, 0.0f);
    // A block size of zero or less renders everything in one call. For example, n = 1000 with 256
    // gives blocks of 256, 256, 256 and 232.
    const int step = blockSize > 0 ? blockSize : n;

    for (int pos = 0; pos < n; pos += step)
        model.render (out.data() + pos, std::min (step, n - pos));

    return out;
}
/** Pitch of the last half-second of a steady tone. */
double lastHalfSecondPitch (const std::vector<float>& x, double rate, double maxHz = 5000.0)
{
    // Needs at least half a second of samples in x, for example 24000 at 48 kHz. The search is
    // bounded to 15 Hz up to maxHz.
    const int n = samples (0.5, rate);
    return estimatePitchHz (x.data() + x.size() - (size_t) n, n, rate, 15.0, maxHz);
}

/** The model set to a sounding state at a rate. */
struct ActiveModel
{
    // setUp runs before prepare, so the settings are in place when prepare sees them. Changes made
    // after prepare reach the model as live control moves instead.
    explicit ActiveModel (double rate, const std::function<void (SE1Model&)>& setUp = {}) : sampleRate (rate)
    {
        if (setUp)
            setUp (model);

        model.prepare (rate);
        // Marks the model as sounding without any hold, so tests that only set a route or pitch
        // get a tone.
        model.active = true;
    }

    SE1Model model;
    double sampleRate;
};

/** Steady-state extremes of the charge wave under a square of half-period h (seconds):
    the capacitor charges with time constant tau and then falls linearly over fall seconds. */
std::pair<double, double> chargeExtremes (double h, double tau, double fall)
{
    // Worked example for half-period 0.5 / 1.23 = 0.4065 s, tau 0.1 and fall 0.44: e = 0.0172, so
    // top = 0.984 and bottom = 0.984 - 0.924 = 0.060.
    const double e = std::exp (-h / tau);
    const double top = (1.0 - e - e * h / fall) / (1.0 - e); // top = 1 - (1 - bottom) e, bottom = top - h / fall
    return {top - h / fall, top};
}
} // namespace

//==============================================================================
TEST (SE1Model, SteadyRoutesHoldTheirFrequencyAtEveryRate)
{
    struct Case
    {
        int route;
        float depth;
        float pitch;
    };
    // Route 0 with depth 17.5 is still expected to sit at the set pitch. Only routes 2 and 3 are
    // tested with zero depth.
    const Case cases[] = {
        {0, 17.5f, 250.0f}, {0, 17.5f, 1234.0f}, {2, 0.0f, 250.0f}, {3, 0.0f, 440.0f}, {0, 0.0f, 60.0f}};

    // The same cases at three rates, so any pitch error that depends on rate shows up.
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (const auto& c : cases)
        {
            ActiveModel m (rate,
                           [&] (SE1Model& s)
                           {
                               s.shRoute = c.route;
                               s.shDepth = c.depth;
                               s.shPitch = c.pitch;
                           });
            // The first second of 1.5 s is left to settle, and only the last half-second is
            // measured, within 5 cents.
            const auto out = render (m.model, samples (1.5, rate));
            const double hz = lastHalfSecondPitch (out, rate);
            EXPECT_NEAR (centsBetween (hz, c.pitch), 0.0, 5.0)
                << "rate " << rate << " route " << c.route << " depth " << c.depth << " pitch " << c.pitch;
        }
}

TEST (SE1Model, ChargeContourRepeatsBetweenTheCircuitsPitches)
{
    // Route 2 follows the charge wave; at a very low speed it free-runs between 0.015 and 0.985.
    struct Case
    {
        float speed;
        double period;
        double lowLevel;
        double highLevel;
    };
    // Locked case: a 1.23 Hz square gives charge extremes of about 0.060 and 0.984, from
    // chargeExtremes.
    const auto locked = chargeExtremes (0.5 / 1.23, 0.1, 0.44);
    // Free run: charging from 0.015 to 0.985 takes 0.1 ln(0.985 / 0.015) = 0.419 s, and falling
    // 0.97 at 0.44 s per unit takes 0.427 s, about 0.845 s per cycle.
    const double freeRunPeriod = 0.1 * std::log (0.985 / 0.015) + 0.97 * 0.44;
    const Case cases[] = {{1.23f, 1.0 / 1.23, locked.first, locked.second}, {0.05f, freeRunPeriod, 0.015, 0.985}};

    const double rate = 48000.0;
    // 17.5 semitones is a ratio of 2.748, so the pitch spans 250 (1 + 1.748 level). Level 0.984
    // gives about 680 Hz and level 0.06 about 276 Hz.
    const double swing = std::exp2 (17.5 / 12.0) - 1.0;

    for (const auto& c : cases)
    {
        ActiveModel m (rate, [&] (SE1Model& s) { s.shRate = c.speed; });
        const auto out = render (m.model, samples (5.0, rate));

        std::vector<double> times, track;
        // Pitch sampled every 5 ms with 12.5 ms windows, from 1.5 s so the contour has settled,
        // until just before the end of the render.
        for (double t = 1.5; t < 4.95; t += 0.005)
        {
            times.push_back (t);
            track.push_back (pitchAt (out, t, rate, 0.0125, 200.0, 900.0));
        }

        const double lowest = *std::min_element (track.begin(), track.end());
        const double highest = *std::max_element (track.begin(), track.end());
        const double expectedLow = 250.0 * (1.0 + swing * c.lowLevel);
        const double expectedHigh = 250.0 * (1.0 + swing * c.highLevel);
        EXPECT_NEAR (highest / expectedHigh, 1.0, 0.02) << "speed " << c.speed;
        // The low end may sit up to 6 % above the expected value but only 1 % below, a looser
        // bound than the 2 % at the top.
        EXPECT_GT (lowest / expectedLow, 0.99) << "speed " << c.speed;
        EXPECT_LT (lowest / expectedLow, 1.06) << "speed " << c.speed;

        // The steep charge edge crosses the middle once per cycle.
        const double middle = 0.5 * (lowest + highest);
        std::vector<double> crossings;
        // Only upward crossings are counted, each placed by linear interpolation between
        // neighbouring 5 ms points.
        for (size_t i = 1; i < track.size(); ++i)
            if (track[i - 1] < middle && track[i] >= middle)
                crossings.push_back (times[i - 1] + 0.005 * (middle - track[i - 1]) / (track[i] - track[i - 1]));

        // Three crossings give at least two intervals, each checked against the period within 10
        // ms.
        ASSERT_GE (crossings.size(), 3u) << "speed " << c.speed;
        for (size_t i = 1; i < crossings.size(); ++i)
            EXPECT_NEAR (crossings[i] - crossings[i - 1], c.period, 0.01) << "speed " << c.speed;
    }
}

TEST (SE1Model, HoldsMoveThePitchAsTheCircuitDoes)
{
    struct Case
    {
        const char* name;
        std::function<void (SE1Model&, bool)> hold;
        double timeConstant;  // seconds to 63 % of the move
        double ratioThen;     // pitch ratio one time constant after the press
        double settleSeconds; // held this long, the move is complete
        double settledRatio;
        double releaseSeconds; // linear return from full; 0: not checked
    };

    // Fraction of an exponential move done after one time constant, 0.632. For the wails it is a
    // linear ratio, 1 + 3 × 0.632 = 2.90 on the way to 4. For rise and dive it is in octaves,
    // 2^0.632 = 1.55 toward 2 and 2^-0.632 = 0.645 toward 0.5.
    const double once = 1.0 - std::exp (-1.0);
    const Case cases[] = {
        {"wail fast", [] (SE1Model& m, bool on) { m.wailFastHold = on; }, 0.09, 1.0 + 3.0 * once, 1.5, 4.0, 0.26},
        {"wail slow", [] (SE1Model& m, bool on) { m.wailSlowHold = on; }, 1.9, 1.0 + 3.0 * once, 14.0, 4.0, 0.65},
        {"rise", [] (SE1Model& m, bool on) { m.riseHold = on; }, 0.18, std::exp2 (once), 1.5, 2.0, 0.0},
        {"dive", [] (SE1Model& m, bool on) { m.diveHold = on; }, 0.18, std::exp2 (-once), 1.5, 0.5, 0.0},
        {"rise and dive",
         [] (SE1Model& m, bool on)
         {
             m.riseHold = on;
             m.diveHold = on;
         },
         0.18, std::exp2 (once), 1.5, 2.0, 0.0},
    };

    const double rate = 48000.0, base = 250.0;

    for (const auto& c : cases)
    {
        // Route 0 keeps the sweep out of the way; the hold alone keeps the model sounding.
        SE1Model model;
        // The model is not marked active, so only the hold makes it sound.
        model.shRoute = 0;
        model.prepare (rate);
        c.hold (model, true);

        const auto held = render (model, samples (c.settleSeconds, rate));
        // Window of min(10 ms, tau / 8) + 6 ms. Tau 0.09 gives 0.0113, so 10 ms + 6 ms = 16 ms,
        // and tau 0.18 gives 16 ms as well.
        const double window = std::min (0.01, c.timeConstant / 8.0) + 0.006;
        EXPECT_NEAR (pitchAt (held, c.timeConstant, rate, window, 60.0, 1500.0) / (base * c.ratioThen), 1.0, 0.02)
            << c.name;
        EXPECT_NEAR (centsBetween (lastHalfSecondPitch (held, rate), base * c.settledRatio), 0.0, 5.0) << c.name;

        // Only the wails have a release time checked.
        if (c.releaseSeconds > 0.0)
        {
            model.active = true; // a held gate keeps it sounding once the hold lets go
            c.hold (model, false);
            const auto released = render (model, samples (c.releaseSeconds + 0.5, rate));
            // Halfway through a linear return from 4 × to 1 × the ratio is 2.5. For the fast wail
            // that is 0.13 s after release, measured with 8 ms windows.
            EXPECT_NEAR (pitchAt (released, 0.5 * c.releaseSeconds, rate, 0.008, 100.0, 1500.0) / (base * 2.5), 1.0,
                         0.02)
                << c.name << " halfway back";
            // Half a second past the release time the pitch must be back at the base within 5
            // cents.
            EXPECT_NEAR (centsBetween (lastHalfSecondPitch (released, rate), base), 0.0, 5.0)
                << c.name << " after release";
        }
    }
}

TEST (SE1Model, GatedRouteChopsASteadyToneWithTheShape)
{
    const double rate = 48000.0;
    ActiveModel m (rate,
                   [] (SE1Model& s)
                   {
                       // Route 1 with zero depth keeps the pitch at 250 Hz, so only the level is
                       // chopped. The shape 0.47 sets the on fraction and the speed of 2 Hz sets
                       // the cycle.
                       s.shRoute = 1;
                       s.shDepth = 0.0f;
                       s.shPW = 0.47f;
                       s.shRate = 2.0f;
                   });
    const auto out = render (m.model, samples (3.0, rate));

    EXPECT_NEAR (centsBetween (lastHalfSecondPitch (out, rate), 250.0), 0.0, 5.0);

    // Window levels over whole LFO cycles after the start.
    const int window = samples (0.002, rate);
    std::vector<double> levels;
    // Windows of 2 ms (96 samples) from 1 s to 3 s cover exactly four 2 Hz cycles, 1000 windows in
    // all.
    for (int start = samples (1.0, rate); start + window <= samples (3.0, rate); start += window)
    {
        double sum = 0.0;
        for (int i = start; i < start + window; ++i)
            sum += (double) out[(size_t) i] * out[(size_t) i];
        levels.push_back (std::sqrt (sum / window));
    }

    const double loudest = *std::max_element (levels.begin(), levels.end());
    std::vector<double> on, off;
    for (double l : levels)
        (l > 0.5 * loudest ? on : off).push_back (l);

    // Takes its vector by value, because nth_element reorders it.
    auto median = [] (std::vector<double> v)
    {
        std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    // The on fraction must match the shape, 0.47 ± 0.02. The off level must be about 5 % of the on
    // level.
    EXPECT_NEAR ((double) on.size() / (double) levels.size(), 0.47, 0.02);
    EXPECT_NEAR (median (off) / median (on), 0.05, 0.006);
}

TEST (SE1Model, PitchIsClampedToTheCircuitsRange)
{
    const double rate = 96000.0; // a few samples per period at 48 kHz are too coarse to measure
    struct Case
    {
        float pitch;
        double sounding;
    };
    // A pitch of 9000 Hz must sound at 7500 Hz, and 5 Hz at 20 Hz.
    for (const auto& c : {Case{9000.0f, 7500.0}, Case{5.0f, 20.0}})
    {
        ActiveModel m (rate,
                       [&] (SE1Model& s)
                       {
                           s.shRoute = 0;
                           s.shPitch = c.pitch;
                       });
        const auto out = render (m.model, samples (2.0, rate));
        // currentPitch reports the clamped value exactly. Pitch search reaches up to 9000 Hz so
        // that 7500 Hz is inside the range.
        EXPECT_FLOAT_EQ (m.model.currentPitch.load(), (float) c.sounding);
        EXPECT_NEAR (centsBetween (lastHalfSecondPitch (out, rate, 9000.0), c.sounding), 0.0, 5.0) << c.pitch;
    }
}

TEST (SE1Model, RetriggerRestartsTheCycleFromTheBottom)
{
    const double rate = 48000.0;
    ActiveModel m (rate);
    // With default settings, 0.3 s in, the sweep is above 600 Hz.
    render (m.model, samples (0.3, rate)); // near the top of the sweep
    EXPECT_GT (m.model.currentPitch.load(), 600.0f);

    m.model.retriggerPending = true;
    const auto out = render (m.model, samples (0.02, rate));
    // Render consumes the retrigger flag. The first 12 ms, centred at 6 ms, must then be below 330
    // Hz, near the 250 Hz bottom.
    EXPECT_FALSE (m.model.retriggerPending.load());
    EXPECT_LT (pitchAt (out, 0.006, rate, 0.012, 150.0, 900.0), 330.0);
}

//==============================================================================
TEST (SE1Model, BadFieldValuesKeepTheLastGoodOne)
{
    struct Field
    {
        const char* name;
        // Pointer to an atomic float member, so one loop can corrupt each control in turn.
        std::atomic<float> SE1Model::*member;
    };
    const Field fields[] = {{"shPitch", &SE1Model::shPitch}, {"shDepth", &SE1Model::shDepth},
                            {"shRate", &SE1Model::shRate},   {"shCharge", &SE1Model::shCharge},
                            {"shFall", &SE1Model::shFall},   {"shPW", &SE1Model::shPW},
                            {"shTone", &SE1Model::shTone},   {"shDrive", &SE1Model::shDrive}};
    const double rate = 48000.0;

    for (const auto& field : fields)
        for (float bad : {notANumber, inf, -inf})
        {
            // Two identical models with drive 4, both warmed for 4000 samples, so the only
            // difference is the bad value written next.
            ActiveModel reference (rate, [] (SE1Model& s) { s.shDrive = 4.0f; });
            ActiveModel tested (rate, [] (SE1Model& s) { s.shDrive = 4.0f; });
            render (reference.model, 4000);
            render (tested.model, 4000);

            const float good = (tested.model.*field.member).load();
            (tested.model.*field.member) = bad;

            // firstDifference must return -1: no sample may differ from the untouched model over
            // 20000 samples.
            EXPECT_EQ (firstDifference (render (reference.model, 20000), render (tested.model, 20000)), -1)
                << field.name << " = " << bad;
            // The field must read back its previous good value, not the non-finite one.
            EXPECT_EQ ((tested.model.*field.member).load(), good) << field.name << " = " << bad;
        }
}

TEST (SE1Model, AbsurdSettingsStayFiniteAndBounded)
{
    struct Case
    {
        const char* name;
        std::function<void (SE1Model&)> set;
    };
    const Case cases[] = {
        {"negative speed", [] (SE1Model& m) { m.shRate = -7.0f; }},
        {"huge speed", [] (SE1Model& m) { m.shRate = 1.0e9f; }},
        {"huge depth", [] (SE1Model& m) { m.shDepth = 1.0e7f; }},
        {"huge negative depth", [] (SE1Model& m) { m.shDepth = -1.0e7f; }},
        {"zero pitch, huge depth",
         [] (SE1Model& m)
         {
             m.shPitch = 0.0f;
             m.shDepth = 3.0e4f;
         }},
        {"negative pitch", [] (SE1Model& m) { m.shPitch = -500.0f; }},
        {"huge pitch", [] (SE1Model& m) { m.shPitch = 1.0e30f; }},
        {"zero charge and fall",
         [] (SE1Model& m)
         {
             m.shCharge = 0.0f;
             m.shFall = 0.0f;
         }},
        {"negative charge and fall",
         [] (SE1Model& m)
         {
             m.shCharge = -5.0f;
             m.shFall = -1.0f;
         }},
        {"shape out of range", [] (SE1Model& m) { m.shPW = 7.0f; }},
        {"negative shape", [] (SE1Model& m) { m.shPW = -3.0f; }},
        {"negative tone", [] (SE1Model& m) { m.shTone = -1.0e4f; }},
        {"zero tone", [] (SE1Model& m) { m.shTone = 0.0f; }},
        {"huge tone", [] (SE1Model& m) { m.shTone = 1.0e9f; }},
        {"huge drive", [] (SE1Model& m) { m.shDrive = 1.0e30f; }},
        {"huge negative drive", [] (SE1Model& m) { m.shDrive = -1.0e30f; }},
        {"unknown routes", [] (SE1Model& m) { m.shRoute = 99; }},
        {"negative route", [] (SE1Model& m) { m.shRoute = -1; }},
    };

    // 22050 Hz is included, where the tone corner and high pitches sit closest to half the rate.
    for (double rate : {22050.0, 48000.0})
        for (const auto& c : cases)
        {
            ActiveModel m (rate);
            // Warms up first, so each absurd value arrives while the model is already running.
            render (m.model, 2000);
            c.set (m.model); // moves through the smoothers, as from a control
            const auto out = render (m.model, samples (1.0, rate));

            const bool finite = std::all_of (out.begin(), out.end(), [] (float v) { return std::isfinite (v); });
            EXPECT_TRUE (finite) << c.name << " at " << rate;
            // Peak of absolute values. It must stay below 3, and currentPitch must stay finite
            // within 20 to 7500 Hz.
            const float peak = std::accumulate (out.begin(), out.end(), 0.0f,
                                                [] (float a, float v) { return std::max (a, std::abs (v)); });
            EXPECT_LT (peak, 3.0f) << c.name << " at " << rate;
            EXPECT_TRUE (std::isfinite (m.model.currentPitch.load())) << c.name;
            EXPECT_GE (m.model.currentPitch.load(), 20.0f) << c.name;
            EXPECT_LE (m.model.currentPitch.load(), 7500.0f) << c.name;
        }
}

TEST (SE1Model, ToneCornerStaysBelowNearlyHalfTheRate)
{
    // Any tone above 0.45 of the rate sounds exactly like 0.45 of the rate.
    const double rate = 22050.0;
    // 0.45 × 22050 = 9922.5 Hz is the reference. A tone of 1e9 Hz and one at half the rate must
    // both give identical samples to it.
    ActiveModel limit (rate, [&] (SE1Model& s) { s.shTone = (float) (0.45 * rate); });
    ActiveModel beyond (rate, [] (SE1Model& s) { s.shTone = 1.0e9f; });
    ActiveModel nyquist (rate, [&] (SE1Model& s) { s.shTone = (float) (0.5 * rate); });

    const auto expected = render (limit.model, 30000);
    EXPECT_EQ (firstDifference (render (beyond.model, 30000), expected), -1);
    EXPECT_EQ (firstDifference (render (nyquist.model, 30000), expected), -1);
}

// The model's own state, which only a blow-up could spoil.
struct SE1ModelProbe
{
    // Lists the double state members that the recovery test sets to NaN, one at a time.
    static std::vector<double SE1Model::*> spoilableState()
    {
        return {&SE1Model::toneState, &SE1Model::outputState, &SE1Model::oscPhase, &SE1Model::chargeLevel,
                &SE1Model::activeGain};
    }
};

TEST (SE1Model, StateThatIsNotANumberRecovers)
{
    const double rate = 48000.0;
    for (double SE1Model::*state : SE1ModelProbe::spoilableState())
    {
        ActiveModel m (rate);
        render (m.model, 4000);
        // Corrupts one state member after 4000 samples of normal running.
        m.model.*state = notANumber;
        // Gives the model a 256-sample block to recover before the checked output.
        render (m.model, 256);
        const auto out = render (m.model, 4000);
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return std::isfinite (v); }));
        // After recovery the output must be finite and must still sound, peaking above 0.01 rather
        // than falling silent.
        EXPECT_GT (*std::max_element (out.begin(), out.end()), 0.01f);
    }
}

TEST (SE1Model, AnySplitIntoBlocksRendersTheSameSamples)
{
    const double rate = 44100.0;
    auto run = [&] (const std::function<int()>& nextBlock)
    {
        SE1Model model;
        model.prepare (rate);
        model.active = true;

        // Holds, a retrigger and parameter moves at fixed samples.
        struct Event
        {
            int at;
            std::function<void (SE1Model&)> apply;
        };
        const std::vector<Event> events = {
            {10000,
             [] (SE1Model& m)
             {
                 m.wailFastHold = true;
                 m.shPitch = 400.0f;
             }},
            {30000,
             [] (SE1Model& m)
             {
                 m.wailFastHold = false;
                 m.riseHold = true;
             }},
            {45000,
             [] (SE1Model& m)
             {
                 m.retriggerPending = true;
                 m.shTone = 900.0f;
             }},
            {60000,
             [] (SE1Model& m)
             {
                 m.riseHold = false;
                 m.active = false;
             }},
            {70000,
             [] (SE1Model& m)
             {
                 m.active = true;
                 m.shRoute = 3;
             }},
        };

        std::vector<float> out (90000, 0.0f);
        int pos = 0;
        // Runs one pass past the last event, so the final segment renders up to the end of the
        // buffer.
        for (size_t e = 0; e <= events.size(); ++e)
        {
            const int end = e < events.size() ? events[e].at : (int) out.size();
            while (pos < end)
            {
                // Blocks are clipped at each event, so every event lands on the same sample
                // however the blocks are sized.
                const int len = std::min (nextBlock(), end - pos);
                model.render (out.data() + pos, len);
                pos += len;
            }
            if (e < events.size())
                events[e].apply (model);
        }
        return out;
    };

    // 1 << 20 exceeds every segment, so each segment renders as one block and serves as the
    // reference.
    const auto whole = run ([] { return 1 << 20; });
    // The fixed seed makes the random block sizes of 1 to 700 repeat from run to run.
    std::mt19937 random (7);
    std::uniform_int_distribution<int> sizes (1, 700);
    EXPECT_EQ (firstDifference (run ([&] { return sizes (random); }), whole), -1);
    // Single-sample blocks must also match the reference exactly.
    EXPECT_EQ (firstDifference (run ([] { return 1; }), whole), -1);
}

TEST (SE1Model, RenderDoesNotAllocate)
{
    ActiveModel m (48000.0);
    std::vector<float> out (512, 0.0f);
    // A hold and a pitch move set before counting, so smoothing and the hold run inside the
    // counted renders.
    m.model.wailFastHold = true;
    m.model.shPitch = 300.0f;

    testing_support::ScopedAllocationCount count;
    for (int i = 0; i < 100; ++i)
        m.model.render (out.data(), 512);
    // Across 100 blocks of 512 samples, render must make no allocation.
    EXPECT_EQ (count.take(), 0);
}
