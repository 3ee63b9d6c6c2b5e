/*
 * Tests of SirenVoice on both engines: pitch accuracy in FQ2's held, LFO, step and rise modes,
 * sweeps that survive block edges and restarts, engine switches, an envelope measured from
 * outside, filter stability, recovery from bad fields and spoiled state, identical output for any
 * block split, no allocation while rendering, and concurrent control writes. PlayingVoice builds a
 * voice with its fields set, prepares it and opens its gate. render() then drives it block by
 * block, the way the processor does, and returns channel 0. Pitch is read from that output with
 * settledPitch or pitchAt. EnvelopePair divides two otherwise identical voices to expose the
 * envelope alone.
 */
#include "engine/dsp/SirenVoice.h"
#include "unit/TestHelpers.h"
#include "unit/SirenVoiceProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using testing_support::centsBetween;
using testing_support::estimatePitchHz;

using testing_support::allFinite;
using testing_support::firstDifference;
using testing_support::fq1;
using testing_support::fq2;
using testing_support::inf;
using testing_support::notANumber;
using testing_support::peakOf;
using testing_support::pitchAt;
using testing_support::samples;

namespace
{
// Prepares with room for 512-sample blocks on two channels, which covers render's default
// 256-sample blocks and the 64-sample blocks some tests use.
void prepare (SirenVoice& voice, double rate)
{
    const juce::dsp::ProcessSpec spec{rate, 512, 2};
    voice.prepare (spec);
}

/** Renders n samples of channel 0 in blocks of the given size, the way the processor calls the
    voice: only while the gate is open or the envelope still sounds. */
std::vector<float> render (SirenVoice& voice, int n, int blockSize = 256)
{
    // Flushes denormals for the whole render, as the audio thread would.
    juce::ScopedNoDenormals noDenormals;
    // The buffer is cleared first and the voice adds into it, so blocks skipped by the gate check
    // below stay at exactly zero.
    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    juce::dsp::AudioBlock<float> whole (buffer);

    for (int pos = 0; pos < n; pos += blockSize)
    {
        // The last block is cut short: n = 1000 with blocks of 256 renders 256, 256, 256 and then
        // 232 samples.
        auto block = whole.getSubBlock ((size_t) pos, (size_t) std::min (blockSize, n - pos));
        // Same condition as the processor: the voice renders while the gate is open or the
        // envelope is above 1e-5. A voice that is quiet and closed is not called at all.
        if (voice.gate.load() || voice.envelope.load() > 1.0e-5f)
            voice.render (block);
    }

    // Only channel 0 is returned. AddsTheSameSignalToEveryChannel checks that the other channels
    // carry the same signal.
    return {buffer.getReadPointer (0), buffer.getReadPointer (0) + n};
}

/** A voice on one engine, prepared at a rate, set up and with its gate open. */
struct PlayingVoice
{
    // The engine is set before setUp, so setUp can change any field, including the engine. prepare
    // runs after the fields are set, and the gate opens last.
    PlayingVoice (double rate, int engine, const std::function<void (SirenVoice&)>& setUp = {})
    {
        voice.engine = engine;
        if (setUp)
            setUp (voice);
        prepare (voice, rate);
        voice.setGate (true);
    }

    SirenVoice voice;
};

// Estimates the pitch over the last 0.4 s, after glide and any one-shot sweep have settled. It
// searches 40 to 5000 Hz, and x must hold at least that many samples.
double settledPitch (const std::vector<float>& x, double rate)
{
    const int n = samples (0.4, rate);
    return estimatePitchHz (x.data() + x.size() - (size_t) n, n, rate, 40.0, 5000.0);
}

} // namespace

//==============================================================================
TEST (SirenVoice, Fq2HeldModePlaysExactlyItsPitch)
{
    // Each case pairs a pitch with a waveform index; the cases include the 45 Hz and 3000 Hz
    // extremes.
    struct Case
    {
        float pitch;
        int waveform;
    };
    const Case cases[] = {{280.0f, 3}, {110.0f, 2}, {1000.0f, 0}, {523.25f, 1}, {3000.0f, 3}, {45.0f, 3}};

    for (double rate : {44100.0, 48000.0, 96000.0})
        for (const auto& c : cases)
        {
            PlayingVoice p (rate, fq2,
                            [&] (SirenVoice& v)
                            {
                                // Mode 0 is the held mode, which should sound the pitch field
                                // unchanged at every rate, within 5 cents.
                                v.mode = 0;
                                v.pitch = c.pitch;
                                v.waveform = c.waveform;
                            });
            const auto out = render (p.voice, samples (1.0, rate));
            EXPECT_NEAR (centsBetween (settledPitch (out, rate), c.pitch), 0.0, 5.0)
                << "rate " << rate << " pitch " << c.pitch << " waveform " << c.waveform;
        }
}

TEST (SirenVoice, Fq2LfoModesWithoutDepthPlayThePlainPitch)
{
    const double rate = 48000.0;
    // Every LFO-driven mode except 6 is tried. Step mode plays its own table whatever the depth
    // and has its own tests below.
    for (int mode : {1, 2, 3, 4, 5, 7})
    {
        PlayingVoice p (rate, fq2,
                        [&] (SirenVoice& v)
                        {
                            v.mode = mode;
                            // With zero depth the LFO has nothing to move. Bend is switched on
                            // too, and the note must still settle on 330 Hz.
                            v.modDepth = 0.0f;
                            v.pitch = 330.0f;
                            v.bend = true;
                        });
        const auto out = render (p.voice, samples (1.5, rate));
        EXPECT_NEAR (centsBetween (settledPitch (out, rate), 330.0), 0.0, 5.0) << "mode " << mode;
    }
}

TEST (SirenVoice, Fq2StepModePlaysTheTableInOrder)
{
    const double rate = 48000.0;
    PlayingVoice p (rate, fq2,
                    [] (SirenVoice& v)
                    {
                        v.mode = 6;
                        v.modRate = 5.0f;
                        v.porta = 0.0f;
                        v.pitch = 2000.0f;
                    });
    // One step lasts rate / (2 × modRate) samples: 48000 / 10 = 4800 samples, or 0.1 s. Ten steps
    // therefore fill one second.
    const int stepLength = (int) (rate / (2.0 * 5.0));
    const auto out = render (p.voice, stepLength * 10);

    for (int step = 0; step < 10; ++step)
    {
        // Each step is measured at its middle with a 0.06 s window, away from its edges.
        const double middle = (step + 0.5) * stepLength / rate;
        // The table has eight entries and wraps, so steps 8 and 9 must replay entries 0 and 1.
        EXPECT_NEAR (centsBetween (pitchAt (out, middle, rate, 0.06), SirenVoice::sirenStepFrequencies[step % 8]), 0.0,
                     5.0)
            << "step " << step;
    }
}

TEST (SirenVoice, Fq2StepModeSurvivesAStoredRateOfZero)
{
    const double rate = 48000.0;
    // A zero, negative or vanishingly small stored rate must not produce an infinite step length
    // or non-finite samples.
    for (float stored : {0.0f, -3.0f, 1.0e-30f})
    {
        PlayingVoice p (rate, fq2,
                        [&] (SirenVoice& v)
                        {
                            v.mode = 6;
                            v.modRate = stored;
                            v.porta = 0.0f;
                        });
        const auto out = render (p.voice, samples (1.0, rate));
        ASSERT_TRUE (allFinite (out)) << stored;
        // With such a rate the voice stays on the table's first entry for the whole second.
        EXPECT_NEAR (centsBetween (settledPitch (out, rate), SirenVoice::sirenStepFrequencies[0]), 0.0, 5.0) << stored;
    }
}

TEST (SirenVoice, Fq2RiseOnceReachesTheTopAfterTwoSeconds)
{
    const double rate = 48000.0;
    PlayingVoice p (rate, fq2,
                    [] (SirenVoice& v)
                    {
                        v.mode = 7;
                        v.pitch = 200.0f;
                        v.modDepth = 12.0f;
                        v.porta = 0.0f;
                    });
    const auto out = render (p.voice, samples (3.0, rate));

    // Rise-once from 200 Hz with a 12-semitone depth and a 2 s rise: at 1 s the progress is (1/2)²
    // = 0.25, giving 200 × 1.25 = 250 Hz.
    EXPECT_NEAR (pitchAt (out, 1.0, rate, 0.03) / 250.0, 1.0, 0.01); // a quarter of the way: (1/2)^2
    // At 1.8 s the progress is (0.9)² = 0.81, giving 200 × 1.81 = 362 Hz.
    EXPECT_NEAR (pitchAt (out, 1.8, rate, 0.03) / (200.0 * (1.0 + 0.81)), 1.0, 0.01);
    // Past two seconds the pitch holds at the top, 200 × 2 = 400 Hz.
    EXPECT_NEAR (centsBetween (settledPitch (out, rate), 400.0), 0.0, 5.0);
    EXPECT_TRUE (SirenVoiceProbe::riseDone (p.voice).load());
}

TEST (SirenVoice, SoundingFrequencyIsClampedToTheOscillatorsRange)
{
    // 10 Hz must sound at 20 Hz and 20000 Hz at 16000 Hz; both are checked within 1% on
    // currentFrequency after 0.1 s.
    for (auto [asked, shown] : {std::pair{10.0f, 20.0f}, std::pair{20000.0f, 16000.0f}})
    {
        PlayingVoice p (48000.0, fq2,
                        [&] (SirenVoice& v)
                        {
                            v.mode = 0;
                            v.pitch = asked;
                        });
        render (p.voice, 4800);
        EXPECT_NEAR (p.voice.currentFrequency.load(), shown, 0.01f * shown) << asked;
    }
}

TEST (SirenVoice, Fq1ContourRunsOnAcrossBlocksAfterOneGateEdge)
{
    // A restart on every block would pin the siren to the bottom of its sweep.
    const double rate = 48000.0, period = 1.0 / 1.23;
    PlayingVoice p (rate, fq1);
    // Blocks of 64 samples give hundreds of block edges per period, so a contour that restarted at
    // any of them would show.
    const auto out = render (p.voice, samples (3.5, rate), 64);

    // Within the first 0.35 s the sweep has already climbed past 600 Hz, so the contour is moving
    // at all.
    EXPECT_GT (pitchAt (out, 0.35, rate, 0.0125, 200.0, 900.0), 600.0);
    // Pitches one period apart must agree within 1%: the contour repeats smoothly instead of being
    // pinned.
    for (double t : {1.0, 1.2, 1.4, 1.6, 1.75})
        EXPECT_NEAR (pitchAt (out, t + period, rate, 0.0125, 200.0, 900.0) /
                         pitchAt (out, t, rate, 0.0125, 200.0, 900.0),
                     1.0, 0.01)
            << "at " << t << " s";
}

TEST (SirenVoice, RestartedSweepRetracesTheFirstOne)
{
    // Mode changes restart the sweep while the note plays on: it must run again from its
    // start exactly as it did after the note began, not carry on from the top or the end.
    const double rate = 48000.0;
    const struct
    {
        int mode;
        const char* name;
    } cases[] = {{4, "dive"}, {5, "rise"}, {7, "rise once"}};

    for (const auto& c : cases)
    {
        PlayingVoice p (rate, fq2,
                        [&] (SirenVoice& v)
                        {
                            v.mode = c.mode;
                            v.pitch = 200.0f;
                            v.modDepth = 12.0f;
                            v.porta = 0.0f;
                        });
        // The first 2.5 s cover each sweep from the start of the note; the extra 1.7 s leave the
        // voice past the sweep's end.
        const auto first = render (p.voice, samples (2.5, rate));
        render (p.voice, samples (1.7, rate)); // the sweep is over: the pitch holds still

        // restartSweep must zero the LFO phase and rise progress and clear the done flag; the
        // probe reads these directly.
        p.voice.restartSweep();
        EXPECT_EQ (SirenVoiceProbe::lfoPhase (p.voice).load(), 0.0) << c.name;
        EXPECT_EQ (SirenVoiceProbe::riseProgress (p.voice).load(), 0.0) << c.name;
        EXPECT_FALSE (SirenVoiceProbe::riseDone (p.voice).load()) << c.name;

        // Within the voice's slow drift of a few cents, which does not restart.
        const auto again = render (p.voice, samples (2.5, rate));
        for (double t : {0.5, 1.0, 1.5})
        {
            const double before = pitchAt (first, t, rate, 0.03);
            // The restarted sweep must match the first one within 12 cents at each time point,
            // which allows for the voice's drift.
            EXPECT_NEAR (centsBetween (pitchAt (again, t, rate, 0.03), before), 0.0, 12.0) << c.name << " at " << t;
            // The comparison points must lie more than 100 cents from the base pitch, so that two
            // flat notes cannot pass as a match.
            EXPECT_GT (std::abs (centsBetween (before, 200.0)), 100.0) << c.name << " sweeps at " << t;
        }
    }
}

TEST (SirenVoice, SwitchingEnginesStartsTheModelCleanly)
{
    const struct
    {
        int from, to;
        bool changes;
    } cases[] = {{fq2, fq1, true}, {fq1, fq2, true}, {fq1, fq1, false}, {fq2, fq2, false}};

    for (const auto& c : cases)
    {
        SirenVoice voice;
        voice.engine = c.from;
        // Every model flag starts set, to show which ones a switch clears.
        for (auto* flag : {&voice.se1.active, &voice.se1.wailFastHold, &voice.se1.wailSlowHold, &voice.se1.riseHold,
                           &voice.se1.diveHold})
            flag->store (true);

        // switchEngine reports whether the engine changed. Only a real change clears active and
        // both wail holds; riseHold and diveHold stay set in all four cases.
        EXPECT_EQ (voice.switchEngine ((SirenVoice::EngineKind) c.to), c.changes) << c.from << " to " << c.to;
        EXPECT_EQ (voice.engine.load(), c.to);
        EXPECT_EQ (voice.se1.active.load(), !c.changes) << c.from << " to " << c.to;
        EXPECT_EQ (voice.se1.wailFastHold.load(), !c.changes) << c.from << " to " << c.to;
        EXPECT_EQ (voice.se1.wailSlowHold.load(), !c.changes) << c.from << " to " << c.to;
        // The block controls rewrite these every block; the switch leaves them to them.
        EXPECT_TRUE (voice.se1.riseHold.load());
        EXPECT_TRUE (voice.se1.diveHold.load());
    }
}

TEST (SirenVoice, AWailLeftOnDoesNotFollowTheSwitchToTheModel)
{
    // A wail hold left set while FQ2 played would send the model's first note up two octaves.
    const double rate = 48000.0;
    for (bool throughSwitch : {true, false})
    {
        PlayingVoice p (rate, fq2);
        render (p.voice, samples (0.2, rate));
        p.voice.se1.wailFastHold = true;

        // The branch without switchEngine writes the engine field directly. It is the control
        // case, in which the stray wail hold survives.
        if (throughSwitch)
            p.voice.switchEngine (SirenVoice::EngineKind::fq1);
        else
            p.voice.engine = fq1;

        float highest = 0.0f;
        // Plays 0.5 s in 256-sample blocks and keeps the highest frequency the voice reports.
        for (int block = 0; block < samples (0.5, rate) / 256; ++block)
        {
            render (p.voice, 256);
            highest = std::max (highest, p.voice.currentFrequency.load());
        }

        // The model's own sweep tops out at 250 Hz raised by its 17.5-semitone depth.
        const float sweepTop = 250.0f * std::exp2 (17.5f / 12.0f);
        if (throughSwitch)
        {
            // The switched voice must stay within 1% of that top, about 694 Hz.
            EXPECT_LE (highest, sweepTop * 1.01f);
        }
        else
        {
            // The control must exceed 1.5 × the top, about 1031 Hz, so the guarded case is
            // demonstrated to occur.
            EXPECT_GT (highest, sweepTop * 1.5f) << "the fixture must show the fault it guards";
        }
    }
}

TEST (SirenVoice, AddsTheSameSignalToEveryChannel)
{
    for (int engine : {fq1, fq2})
    {
        PlayingVoice p (48000.0, engine);
        // Channel c starts filled with 0.25 × c: 0, 0.25 and 0.5. Channel 0 therefore ends up
        // holding the voice's output alone.
        juce::AudioBuffer<float> buffer (3, 1000);
        for (int ch = 0; ch < 3; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f * (float) ch, 1000);

        juce::dsp::AudioBlock<float> block (buffer);
        p.voice.render (block);

        float energy = 0.0f;
        for (int i = 0; i < 1000; ++i)
        {
            const float v = buffer.getSample (0, i);
            energy += v * v;
            // Exact equality holds only if the voice adds the very same value to each channel.
            EXPECT_EQ (buffer.getSample (1, i), v + 0.25f);
            EXPECT_EQ (buffer.getSample (2, i), v + 0.5f);
        }
        // Requires a real signal, so the equalities above cannot pass on silence.
        EXPECT_GT (energy, 0.1f) << "engine " << engine;
    }
}

//==============================================================================
namespace
{
/** Two voices that differ only in their envelope: `shaped` opens from rest, `open` starts
    fully open. Their ratio, sample by sample, is the envelope heard from outside. */
struct EnvelopePair
{
    // Both voices get identical settings, so their oscillators match sample by sample and differ
    // only in envelope.
    EnvelopePair (double rate, int engine, float decaySeconds) :
        shaped (rate, engine,
                [=] (SirenVoice& v)
                {
                    v.mode = 0;
                    v.volume = 0.5f;
                    v.decay = decaySeconds;
                }),
        open (rate, engine,
              [=] (SirenVoice& v)
              {
                  v.mode = 0;
                  v.volume = 0.5f;
                  v.decay = decaySeconds;
              })
    {
        // Starting open's envelope at 1 makes its output the unenveloped signal.
        open.voice.envelope = 1.0f;
    }

    /** Envelope estimates where the reference is loud enough to divide by; NaN elsewhere. */
    std::vector<double> ratio (int n)
    {
        // Dividing uses only samples whose reference is between 0.02 and 0.9 in magnitude.
        // Near-zero samples would magnify error; the rest become NaN and are skipped by the
        // callers.
        const auto a = render (shaped.voice, n);
        const auto b = render (open.voice, n);
        std::vector<double> r ((size_t) n, std::numeric_limits<double>::quiet_NaN());
        for (size_t i = 0; i < (size_t) n; ++i)
            if (std::abs (b[i]) > 0.02f && std::abs (b[i]) < 0.9f)
                r[i] = (double) a[i] / (double) b[i];
        // Keeps shaped's raw output so the release test can find its last nonzero sample.
        last = a;
        return r;
    }

    PlayingVoice shaped, open;
    std::vector<float> last;
};
} // namespace

TEST (SirenVoice, AttackRisesLinearlyOverItsTime)
{
    struct Case
    {
        int engine;
        double attackSeconds;
    };
    for (double rate : {44100.0, 96000.0})
        for (const auto& c : {Case{fq1, 0.004}, Case{fq2, 0.008}})
        {
            EnvelopePair pair (rate, c.engine, 0.3f);
            const auto r = pair.ratio (samples (0.03, rate));
            // The envelope rises by this step each sample: 4 ms at 44.1 kHz is about 176 samples,
            // so the step is about 0.00567. After sample i the envelope is min(1, (i + 1) × step).
            const double step = 1.0 / (c.attackSeconds * rate);

            int checked = 0;
            for (size_t i = 0; i < r.size(); ++i)
                if (!std::isnan (r[i]))
                {
                    EXPECT_NEAR (r[i], std::min (1.0, (double) (i + 1) * step), 1.0e-4) << "sample " << i;
                    // Only samples taken during the rise count toward checked.
                    checked += (double) i * step < 1.0 ? 1 : 0;
                }

            // At least half the rise's samples must have been checked, so gaps from skipped
            // samples cannot hide a wrong slope.
            EXPECT_GT (checked, (int) (0.5 / step)) << "engine " << c.engine << " rate " << rate;
        }
}

TEST (SirenVoice, ReleaseFallsOverTheDecayTimeToExactSilence)
{
    struct Case
    {
        int engine;
        float decay;
        double heard;
    };
    // heard is the release time actually expected. A decay of 0.001 s is heard as 0.01 s on both
    // engines. FQ1's 9 s is heard as 5 s, while FQ2 keeps 1.5 s.
    const Case cases[] = {{fq1, 0.3f, 0.3},    {fq2, 0.3f, 0.3}, {fq1, 0.001f, 0.01},
                          {fq2, 0.001f, 0.01}, {fq1, 9.0f, 5.0}, {fq2, 1.5f, 1.5}};
    const double rate = 48000.0;

    for (const auto& c : cases)
    {
        EnvelopePair pair (rate, c.engine, c.decay);
        // 0.1 s with the gate open finishes the attack on both voices.
        pair.ratio (samples (0.1, rate));
        // Only the shaped voice is released; open stays gated as the reference.
        pair.shaped.voice.setGate (false);

        // Renders the release plus a 0.1 s tail.
        const int n = samples (c.heard + 0.1, rate);
        const auto r = pair.ratio (n);
        const double step = 1.0 / (c.heard * rate);

        for (size_t i = 0; i < r.size(); ++i)
            if (!std::isnan (r[i]) && (double) i * step < 0.99)
            {
                // The fall is linear, 1 − (i + 1) × step, checked until 99% of the way. The
                // tolerance widens by 2e-8 per sample.
                ASSERT_NEAR (r[i], 1.0 - (double) (i + 1) * step, 1.0e-4 + 2.0e-8 * (double) i)
                    << "engine " << c.engine << " decay " << c.decay << " sample " << i;
            }

        long lastSound = -1;
        for (size_t i = 0; i < pair.last.size(); ++i)
            if (pair.last[i] != 0.0f)
                lastSound = (long) i;

        // The last nonzero sample must fall at heard × rate. For 0.3 s at 48 kHz that is 14400,
        // within ±30.8 samples.
        EXPECT_NEAR ((double) lastSound, c.heard * rate, 0.002 * c.heard * rate + 2.0)
            << "engine " << c.engine << " decay " << c.decay;
        EXPECT_EQ (pair.shaped.voice.envelope.load(), 0.0f);

        // Rendered on regardless, the closed voice adds nothing at all.
        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        juce::dsp::AudioBlock<float> block (buffer);
        // The helper would skip this call; calling render directly checks that a closed voice
        // writes exact zeros.
        pair.shaped.voice.render (block);
        EXPECT_EQ (buffer.findMinMax (0, 0, 4096), juce::Range<float> (0.0f, 0.0f));
        EXPECT_EQ (buffer.findMinMax (1, 0, 4096), juce::Range<float> (0.0f, 0.0f));
    }
}

TEST (SirenVoice, SilenceTestResetsOnlyAVoiceThatStillHadLevel)
{
    for (int engine : {fq1, fq2})
    {
        SirenVoice voice;
        voice.engine = engine;
        prepare (voice, 48000.0);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::dsp::AudioBlock<float> block (buffer);

        // A voice that has never sounded, with envelope 0, must leave its oscillator phase
        // untouched.
        SirenVoiceProbe::oscPhase (voice) = 0.3;
        voice.render (block);
        EXPECT_EQ (SirenVoiceProbe::oscPhase (voice).load(), 0.3) << "a silent voice is left alone";

        // An envelope of 5e-6 is below the helper's 1e-5 threshold. Rendering must snap it to 0,
        // reset the phase to 0 and the amplitude modulation to 1, and add nothing to the buffer.
        voice.envelope = 5.0e-6f;
        SirenVoiceProbe::ampMod (voice) = 0.4f;
        voice.render (block);
        EXPECT_EQ (voice.envelope.load(), 0.0f);
        EXPECT_EQ (SirenVoiceProbe::oscPhase (voice).load(), 0.0);
        EXPECT_EQ (SirenVoiceProbe::ampMod (voice).load(), 1.0f);
        EXPECT_EQ (buffer.findMinMax (0, 0, 64), juce::Range<float> (0.0f, 0.0f));
    }
}

//==============================================================================
TEST (SirenVoice, BrightFilterSettingsStayStable)
{
    // The low-pass used to run away at the top of the tone range at 44.1 kHz and whenever a
    // bright tone was swept by the LFO: the siren turned into a full-scale Nyquist buzz.
    struct Case
    {
        double rate;
        float tone;
        bool sweptFilter;
    };
    // The cases run from 22050 to 96000 Hz with tones up to the top of the range, some with the
    // filter swept.
    const Case cases[] = {{44100.0, 1.0f, false}, {44100.0, 0.97f, false}, {22050.0, 1.0f, false},
                          {44100.0, 0.5f, true},  {44100.0, 0.8f, true},   {44100.0, 1.0f, true},
                          {48000.0, 1.0f, true},  {96000.0, 0.8f, true},   {96000.0, 1.0f, false}};

    for (const auto& c : cases)
    {
        PlayingVoice p (c.rate, fq2,
                        [&] (SirenVoice& v)
                        {
                            v.mode = 0;
                            v.tone = c.tone;
                            v.modRate = 2.0f;
                            // Swept and unswept cases differ only in the destination flags; both
                            // run the LFO at 2 Hz.
                            v.modDestFlags = c.sweptFilter ? 3 : 1;
                        });
        const auto out = render (p.voice, samples (2.0, c.rate));
        // Only the second half is measured, by which time a runaway would have built up.
        const size_t from = out.size() / 2;

        double nyquist = 0.0, magnitude = 0.0;
        for (size_t i = from; i < out.size(); ++i)
        {
            // Alternating signs add a buzz at half the sample rate coherently, while other content
            // largely cancels. The sum must stay under 2% of the total magnitude.
            nyquist += (i % 2 == 0 ? 1.0 : -1.0) * out[i];
            magnitude += std::abs (out[i]);
        }

        EXPECT_LT (peakOf (out), 0.6f) << "rate " << c.rate << " tone " << c.tone << " swept " << c.sweptFilter;
        EXPECT_LT (std::abs (nyquist), 0.02 * magnitude)
            << "rate " << c.rate << " tone " << c.tone << " swept " << c.sweptFilter;
        // The filter's first state must be finite and its second below 4 in magnitude.
        EXPECT_TRUE (std::isfinite (SirenVoiceProbe::svfState (p.voice, 0).load()) &&
                     std::abs (SirenVoiceProbe::svfState (p.voice, 1).load()) < 4.0f);
    }
}

TEST (SirenVoice, BadFieldValuesKeepTheLastGoodOne)
{
    struct Field
    {
        const char* name;
        // A member pointer to each atomic field lets one loop inject bad values into every field.
        std::atomic<float> SirenVoice::*member;
        int engine;
    };
    // clang-format off
    const Field fields[] = {
        {"pitch", &SirenVoice::pitch, fq2},         {"volume", &SirenVoice::volume, fq2},
        {"modRate", &SirenVoice::modRate, fq2},     {"modDepth", &SirenVoice::modDepth, fq2},
        {"tone", &SirenVoice::tone, fq2},           {"porta", &SirenVoice::porta, fq2},
        {"tremRate", &SirenVoice::tremRate, fq2},   {"tremDepth", &SirenVoice::tremDepth, fq2},
        {"decay", &SirenVoice::decay, fq2},         {"lfo2Rate", &SirenVoice::lfo2Rate, fq2},
        {"lfo2Depth", &SirenVoice::lfo2Depth, fq2}, {"volume", &SirenVoice::volume, fq1},
        {"decay", &SirenVoice::decay, fq1},
    };
    // clang-format on

    auto setUp = [] (SirenVoice& v)
    {
        // Tremolo, the second LFO and a 0.2 s decay are switched on so that each listed field
        // reaches the sound.
        v.modDestFlags = 7;
        v.tremRate = 6.0f;
        v.tremDepth = 0.4f;
        v.lfo2Depth = 1.5f;
        v.decay = 0.2f;
    };
    const double rate = 48000.0;

    for (const auto& field : fields)
        for (float bad : {notANumber, inf, -inf})
        {
            // Both voices run the same 4000 samples; only the tested voice then receives the bad
            // value.
            PlayingVoice reference (rate, field.engine, setUp), tested (rate, field.engine, setUp);
            render (reference.voice, 4000);
            render (tested.voice, 4000);

            const float good = (tested.voice.*field.member).load();
            tested.voice.*field.member = bad;

            // 8000 samples held and then 12000 after release, which covers the 0.2 s decay (9600
            // samples at 48 kHz).
            auto play = [] (SirenVoice& v)
            {
                auto sound = render (v, 8000);
                v.setGate (false);
                const auto release = render (v, 12000);
                sound.insert (sound.end(), release.begin(), release.end());
                return sound;
            };

            // firstDifference of −1 means the outputs are identical: the bad value was ignored
            // entirely.
            EXPECT_EQ (firstDifference (play (reference.voice), play (tested.voice)), -1) << field.name << " = " << bad;
            // The field itself must read back the last good value after rendering.
            EXPECT_EQ ((tested.voice.*field.member).load(), good) << field.name << " = " << bad;
        }
}

TEST (SirenVoice, StateThatIsNotANumberRecovers)
{
    struct Case
    {
        const char* name;
        std::function<void (SirenVoice&)> spoil;
        int engine;
    };
    const Case cases[] = {
        {"filter",
         [] (SirenVoice& v)
         {
             SirenVoiceProbe::svfState (v, 0) = notANumber;
             SirenVoiceProbe::svfState (v, 1) = inf;
         },
         fq2},
        {"phases",
         [] (SirenVoice& v)
         {
             SirenVoiceProbe::oscPhase (v) = (double) notANumber;
             SirenVoiceProbe::lfoPhase (v) = 1.0e300;
             SirenVoiceProbe::subPhase (v) = -7.5;
         },
         fq2},
        {"glide and level",
         [] (SirenVoice& v)
         {
             SirenVoiceProbe::glideFrequency (v) = inf;
             SirenVoiceProbe::ampMod (v) = notANumber;
         },
         fq2},
        {"envelope", [] (SirenVoice& v) { v.envelope = notANumber; }, fq2},
        {"envelope", [] (SirenVoice& v) { v.envelope = notANumber; }, fq1},
        {"steps",
         [] (SirenVoice& v)
         {
             v.mode = 6;
             // A negative step index, and a sample counter at the int maximum that would overflow
             // on its next increment.
             SirenVoiceProbe::stepIndex (v) = -13;
             SirenVoiceProbe::stepSampleCount (v) = std::numeric_limits<int>::max();
         },
         fq2},
    };

    for (const auto& c : cases)
    {
        PlayingVoice p (48000.0, c.engine);
        render (p.voice, 2000);
        c.spoil (p.voice);
        // The output must stay finite, and its last 3000 samples must be louder than 0.01: the
        // voice resumes sounding rather than falling silent.
        const auto out = render (p.voice, 6000);
        EXPECT_TRUE (allFinite (out)) << c.name;
        EXPECT_GT (peakOf (std::vector<float> (out.begin() + 3000, out.end())), 0.01f) << c.name;
    }
}

//==============================================================================
TEST (SirenVoice, AnySplitIntoBlocksRendersTheSameSamples)
{
    const double rate = 44100.0;

    for (int engine : {fq1, fq2})
    {
        // Renders the whole event schedule using the block sizes nextBlock returns and gives back
        // the single channel.
        auto run = [&] (const std::function<int()>& nextBlock)
        {
            SirenVoice voice;
            voice.engine = engine;
            voice.decay = 1.0f; // slow enough to pass through the model's last audible level
            voice.modDestFlags = 7;
            voice.tremRate = 3.0f;
            voice.tremDepth = 0.3f;
            prepare (voice, rate);

            // Gate edges, holds and a release that ends mid-run, at fixed samples.
            struct Event
            {
                int at;
                std::function<void (SirenVoice&)> apply;
            };
            // Events fall at fixed samples: gate edges, a wail hold with step mode, a release
            // ending mid-run, and mode changes in rise-once and mode 2.
            const std::vector<Event> events = {
                {100, [] (SirenVoice& v) { v.setGate (true); }},
                {12000,
                 [] (SirenVoice& v)
                 {
                     v.se1.wailFastHold = true;
                     v.mode = 6;
                 }},
                {20000,
                 [] (SirenVoice& v)
                 {
                     v.se1.wailFastHold = false;
                     v.setGate (false);
                 }},
                {70000,
                 [] (SirenVoice& v)
                 {
                     v.mode = 7;
                     v.setGate (true);
                 }},
                {82000, [] (SirenVoice& v) { v.setGate (false); }},
                {83000,
                 [] (SirenVoice& v)
                 {
                     v.setGate (true);
                     v.mode = 2;
                 }},
                {90000, [] (SirenVoice& v) { v.setGate (false); }},
            };

            // 100000 samples, about 2.27 s at 44.1 kHz.
            juce::AudioBuffer<float> buffer (1, 100000);
            buffer.clear();
            juce::dsp::AudioBlock<float> whole (buffer);
            int pos = 0;

            // The loop runs one pass past the last event, rendering to the buffer's end with
            // nothing to apply.
            for (size_t e = 0; e <= events.size(); ++e)
            {
                const int end = e < events.size() ? events[e].at : buffer.getNumSamples();
                while (pos < end)
                {
                    // Blocks are cut at event boundaries, so each event lands on the same sample
                    // whatever the split.
                    const int len = std::min (nextBlock(), end - pos);
                    auto block = whole.getSubBlock ((size_t) pos, (size_t) len);
                    if (voice.gate.load() || voice.envelope.load() > 1.0e-5f)
                        voice.render (block);
                    pos += len;
                }
                if (e < events.size())
                    events[e].apply (voice);
            }

            return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        };

        // 1 << 20 is larger than the buffer, so each stretch between events is rendered in one
        // block.
        const auto whole = run ([] { return 1 << 20; });
        // A fixed seed keeps the random split of 1 to 700 samples the same on every run.
        std::mt19937 random (11);
        std::uniform_int_distribution<int> sizes (1, 700);
        EXPECT_EQ (firstDifference (run ([&] { return sizes (random); }), whole), -1) << "engine " << engine;
        // One-sample blocks, the finest split possible.
        EXPECT_EQ (firstDifference (run ([] { return 1; }), whole), -1) << "engine " << engine;
        EXPECT_EQ (firstDifference (run ([] { return 256; }), whole), -1) << "engine " << engine;
    }
}

TEST (SirenVoice, RenderDoesNotAllocate)
{
    for (int engine : {fq1, fq2})
    {
        PlayingVoice p (48000.0, engine,
                        [] (SirenVoice& v)
                        {
                            v.modDestFlags = 7;
                            v.lfo2Depth = 2.0f;
                        });
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::dsp::AudioBlock<float> block (buffer);

        // Counts allocations over 100 blocks of 1024 samples, first gated and then releasing.
        testing_support::ScopedAllocationCount count;
        for (int i = 0; i < 50; ++i)
            p.voice.render (block);
        p.voice.setGate (false);
        for (int i = 0; i < 50; ++i)
            p.voice.render (block);
        EXPECT_EQ (count.take(), 0) << "engine " << engine;
    }
}

TEST (SirenVoiceConcurrency, ControlsMayChangeWhileTheVoiceRenders)
{
    // The panel writes fields, resets phases and restarts notes from the message thread while
    // the audio thread renders. Built with the thread sanitizer, this finds any shared field
    // that is not atomic; in every build the sound stays finite and within the soft clip.
    for (int engine : {fq1, fq2})
    {
        PlayingVoice p (48000.0, engine);
        // done tells the control thread to stop.
        std::atomic<bool> done{false};

        std::thread panel (
            [&]
            {
                int i = 0;
                while (!done.load())
                {
                    // Each pass cycles through seven pitches and all eight modes and restarts the
                    // sweep.
                    p.voice.pitch = 100.0f + (float) (i % 7) * 50.0f;
                    p.voice.mode = i % 8;
                    p.voice.restartSweep();
                    p.voice.se1.shPitch = 200.0f + (float) (i % 5) * 30.0f;
                    // Every 50th pass also resets the voice and reopens the gate.
                    if (i % 50 == 0)
                    {
                        p.voice.reset();
                        p.voice.setGate (true);
                    }
                    ++i;
                    std::this_thread::yield();
                }
            });

        // Short 64-sample blocks interleave more often with the writes.
        const auto out = render (p.voice, samples (0.5, 48000.0), 64);
        // The control thread stops and is joined before checking, so it no longer touches the
        // voice when p is destroyed.
        done = true;
        panel.join();
        EXPECT_TRUE (allFinite (out)) << "engine " << engine;
        EXPECT_LE (peakOf (out), 1.0f) << "engine " << engine;
    }
}
