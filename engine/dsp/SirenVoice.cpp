/*
 * Renders the siren voice into an audio block with one of two engines: the SE-1 model through
 * renderSe1, or the FQ2 oscillator voice through renderFq2. Both engines share a linear envelope
 * and end in softClip. Each render reads most control atomics once per block and works on local
 * copies of the render state in runs of at most subBlockLength samples. It adds one mono signal to
 * every channel, then writes its state back with publish, which skips any field that setGate,
 * reset, restartSweep or switchEngine changed in the meantime. When a release falls below 1e-5 the
 * voice stops adding output, and goToRest resets the FQ2 state if the envelope had not already
 * reached exactly zero.
 */
#include "engine/dsp/SirenVoice.h"

#include "engine/dsp/FiniteRead.h"
#include "engine/dsp/NestedNoDenormals.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float twoPiF = 6.28318530717958647692f;
constexpr float piF = 3.14159265358979323846f;
constexpr auto relaxed = std::memory_order_relaxed;

// Exponents of two stay finite within a hundred octaves; beyond that the clamps decide.
constexpr float semitoneBound = 1200.0f;

// Highest glide target; far above any sounding frequency, it only keeps the glide finite.
constexpr float glideCeiling = 1.0e6f;

/** Gentle ceiling so a loud siren never clips hard. */
inline float softClip (float s) noexcept
{
    // Above 0.95 in magnitude, tanh squeezes the excess into the last 0.05, so the output stays
    // inside (-1, 1). For example, 1.2 gives 0.95 + 0.05·tanh(1.0) ≈ 0.988.
    if (s > 0.95f)
        return 0.95f + 0.05f * std::tanh (4.0f * (s - 0.95f));

    if (s < -0.95f)
        return -0.95f + 0.05f * std::tanh (4.0f * (s + 0.95f));

    return s;
}

/** tanh through a single exponential: within 2e-7 of the library's curve at several times
    less cost, which matters once per sample in the drive stage. */
inline float saturate (float x) noexcept
{
    // 1 - 2/(e^{2x}+1) equals tanh x. For large x the exponential overflows to infinity and the
    // result is exactly 1; for large negative x it goes to 0 and the result is -1, so finite and
    // infinite inputs stay within [-1, 1].
    return 1.0f - 2.0f / (std::exp (2.0f * x) + 1.0f);
}

/** Linear envelope step toward its target without passing it. */
inline float stepEnvelope (float env, bool open, float attackStep, float releaseStep) noexcept
{
    const float target = open ? 1.0f : 0.0f;
    // The min/max lands exactly on the target, which the held-note test in renderSe1 (env == 1.0f)
    // relies on.
    return env < target ? std::min (env + attackStep, target) : std::max (env - releaseStep, target);
}

/** Keeps a phase inside [0, period) after a step of at most one period either way. */
inline void wrapPhase (double& phase, double period) noexcept
{
    // Only one correction is made, so every step must stay within one period; readFq2Settings
    // clamps the LFO and tremolo steps for that.
    if (phase >= period)
        phase -= period;
    else if (phase < 0.0)
        phase += period;
}

/** A phase from another thread may be anything: bring it back into [0, period). */
inline double tidyPhase (double phase, double period) noexcept
{
    if (!std::isfinite (phase))
        return 0.0;

    if (phase >= 0.0 && phase < period)
        return phase;

    // Folds a phase back from any distance: -0.25 with period 1 gives -0.25 - 1·floor(-0.25) =
    // 0.75.
    const double wrapped = phase - period * std::floor (phase / period);
    // For a tiny negative phase, phase + period can round to exactly period in double, which is
    // out of range; that case becomes 0.
    return wrapped < period ? wrapped : 0.0;
}

/** The two-pole filter's poles leave the unit circle once g^2 + 2gk reaches 4 (bright tone
    settings at 44.1 kHz, or a bright tone swept by the LFO). There the damping is lowered
    to the value that holds g^2 + 2gk at 3.9, which still rings off within a few samples;
    every setting that was stable keeps its damping. */
inline float stableDamping (float g, float k) noexcept
{
    // Worked case: g at its clamp of 0.85 with k = 2.5 gives 0.7225 + 4.25 = 4.97, so k becomes
    // (3.9 - 0.7225)/1.7 ≈ 1.87.
    if (g * g + 2.0f * g * k >= 4.0f)
        return (3.9f - g * g) / (2.0f * g);

    return k;
}

/** For |x| below 0.03 the series is exact to far below a float's resolution. */
inline double smallSine (double x) noexcept
{
    return x * (1.0 - x * x * (1.0 / 6.0));
}

/** Adds one mono run to every channel of a block. */
inline void addToChannels (juce::dsp::AudioBlock<float>& block, const float* mono, int start, int count) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        juce::FloatVectorOperations::add (block.getChannelPointer (ch) + start, mono, count);
}

// compare_exchange_strong succeeds only while the field still holds the value loaded at the
// block's start. If another thread stored something else in between, that write stands and the
// block's result for this field is dropped.
template <typename T>
void publish (std::atomic<T>& field, T seen, T now) noexcept
{
    // Only where nobody else wrote the field during the block. A value the block left where it
    // found it needs no write, and a look costs no lock.
    if (now != seen)
        field.compare_exchange_strong (seen, now, relaxed, relaxed);
}
} // namespace

//==============================================================================
SirenVoice::SirenVoice() = default;

double SirenVoice::safeRate() const noexcept
{
    // Falls back to 44100 for a rate that is NaN, zero or negative, since every step and
    // coefficient is derived by dividing by it.
    return (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;
}

void SirenVoice::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (std::isfinite (spec.sampleRate) && spec.sampleRate > 0.0) ? spec.sampleRate : 44100.0;
    se1.prepare (sampleRate);
    lfoPhase.store (0.0);
    oscPhase.store (0.0);
    subPhase.store (0.0);
    svfState[0].store (0.0f);
    svfState[1].store (0.0f);
    // Starts the glide on the current pitch, or the last finite one, rather than on the stored
    // default.
    glideFrequency.store (readFinite (pitch, goodPitch));
}

void SirenVoice::reset() noexcept
{
    oscPhase.store (0.0);
    lfoPhase.store (0.0);
    subPhase.store (0.0);
    tremPhase.store (0.0);
    // With the envelope at 0, the next block of either engine with the gate closed renders
    // nothing.
    se1.retriggerPending.exchange (true);

    const float p = pitch.load();
    if (std::isfinite (p))
        glideFrequency.store (p);

    stepIndex.store (0);
    stepSampleCount.store (0);
    svfState[0].store (0.0f);
    svfState[1].store (0.0f);
    envelope.store (0.0f);
    ampMod.store (1.0f);
    riseProgress.store (0.0);
    riseDone.store (false);
}

bool SirenVoice::setGate (bool on) noexcept
{
    // exchange returns the previous gate in the same atomic step, so only a real off-to-on edge
    // restarts the LFOs, and only one of two concurrent callers sees it.
    const bool wasOn = gate.exchange (on);

    if (on && !wasOn && lfoRetrig.load())
    {
        lfo2Phase.store (0.0);
        tremPhase.store (0.0);
        stepIndex.store (0);
        stepSampleCount.store (0);
        riseProgress.store (0.0);
        riseDone.store (false);

        const float start = lfoStartPh.load();
        // The start phase is on the LFO's 0..2 scale. A value of 2.0 passes the clamp and is
        // folded to 0 by tidyPhase at the next FQ2 block.
        lfoPhase.store (std::isfinite (start) ? (double) std::clamp (start, 0.0f, 2.0f) : 0.0);

        const float p = pitch.load();
        // The glide jumps to the pitch, so a retriggered note starts on pitch instead of sliding
        // from the last one.
        if (std::isfinite (p))
            glideFrequency.store (p);
    }

    return wasOn;
}

bool SirenVoice::switchEngine (EngineKind newEngine) noexcept
{
    const int wanted = (int) newEngine;

    // exchange both sets the engine and reports the old one. When the engine was already selected,
    // nothing else is touched and false is returned.
    if (engine.exchange (wanted) == wanted)
        return false;

    se1.active.exchange (false);
    se1.wailFastHold.exchange (false);
    se1.wailSlowHold.exchange (false);
    return true;
}

void SirenVoice::restartSweep() noexcept
{
    // A block rendering at the same moment keeps these values, because publish only writes fields
    // that still hold what the block loaded.
    lfoPhase.exchange (0.0);
    riseProgress.exchange (0.0);
    riseDone.exchange (false);
}

void SirenVoice::goToRest() noexcept
{
    // Clears filter memories, amplitude smoothing, the sweep and the rise so the next note starts
    // from rest, with the glide back on the pitch. subPhase, lfo2Phase and the step sequence keep
    // their values.
    ampMod.store (1.0f, relaxed);
    svfState[0].store (0.0f, relaxed);
    svfState[1].store (0.0f, relaxed);
    envelope.store (0.0f, relaxed);
    oscPhase.store (0.0, relaxed);
    lfoPhase.store (0.0, relaxed);
    tremPhase.store (0.0, relaxed);
    riseProgress.store (0.0, relaxed);
    riseDone.store (false, relaxed);
    glideFrequency.store (readFinite (pitch, goodPitch), relaxed);
}

void SirenVoice::render (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (block.getNumSamples() == 0)
        return;

    // Any engine value other than 1 (fq1) renders FQ2.
    if (engine.load (relaxed) == (int) EngineKind::fq1)
        renderSe1 (block);
    else
        renderFq2 (block);
}

//==============================================================================
void SirenVoice::renderSe1 (juce::dsp::AudioBlock<float>& block) noexcept
{
    const NestedNoDenormals noDenormals;

    const int n = (int) block.getNumSamples();
    const bool g = gate.load (relaxed);

    // lastGate holds the gate seen by the previous block, so the model is retriggered once, on the
    // first block that finds the gate on.
    if (g && !lastGate)
        se1.retriggerPending.exchange (true);

    lastGate = g;

    const float envSeen = envelope.load (relaxed);
    float env = std::isfinite (envSeen) ? envSeen : 0.0f;

    const double sr = safeRate();
    // A 4 ms linear attack: at 44.1 kHz the step is 1/176.4 ≈ 0.00567, reaching 1 in 177 samples.
    const float attackStep = (float) (1.0 / (0.004 * sr));
    // The release goes from full level to zero in the decay time, clamped to 0.01..5 s. Decay 0.3
    // s at 44.1 kHz gives a step of 1/13230.
    const float releaseStep = (float) (1.0 / (sr * std::clamp ((double) readFinite (decay, goodDecay), 0.01, 5.0)));
    const float gain = readFinite (volume, goodVolume) * 0.5f;

    // The silence test and the model's activity are judged sample by sample, so the release
    // ends at the same sample however a run is split into blocks.
    bool silent = false;
    float model[subBlockLength];
    float levels[subBlockLength];

    // Each pass handles at most subBlockLength samples, the size of the two stack buffers, and the
    // loop stops at the first silent sample.
    for (int pos = 0; pos < n && !silent;)
    {
        const int len = std::min (subBlockLength, n - pos);
        // With the gate on and the envelope already at 1, stepEnvelope would leave it at 1, so the
        // envelope loop is skipped and the whole run counts as active.
        const bool held = g && env == 1.0f; // a held note past its attack: nothing moves
        int run = held ? len : 0, activeRun = run;

        for (; run < len; ++run)
        {
            // The silence point is the gate closed with the envelope below 1e-5. The run ends
            // before this sample and nothing more is added this block.
            if (!g && env < 1.0e-5f)
            {
                silent = true;
                break;
            }

            // activeRun ends after the last sample where the gate is on or the envelope is above
            // 1e-4, so between 1e-4 and 1e-5 the model renders with active set to false.
            if (g || env > 1.0e-4f)
                activeRun = run + 1;

            env = stepEnvelope (env, g, attackStep, releaseStep);
            levels[run] = env;
        }

        if (run == 0)
            break;

        std::fill (model, model + run, 0.0f);

        // Two calls split the run at activeRun so the model's active flag changes at the exact
        // sample: for a run of 256 with activeRun 100, the model renders 100 active and 156
        // inactive samples.
        if (activeRun > 0)
        {
            se1.active.store (true, relaxed);
            se1.render (model, activeRun);
        }

        if (run > activeRun)
        {
            se1.active.store (false, relaxed);
            se1.render (model + activeRun, run - activeRun);
        }

        // A held run leaves levels unfilled; its envelope is 1 throughout.
        if (held)
            for (int i = 0; i < run; ++i)
                model[i] = softClip (gain * model[i]);
        else
            for (int i = 0; i < run; ++i)
                model[i] = softClip (gain * model[i] * levels[i]);

        addToChannels (block, model, pos, run);
        pos += run;
    }

    // The release finished inside the block. These stores skip publish, so the envelope and level
    // read 0 at once.
    if (silent)
    {
        se1.active.store (false, relaxed);
        lastGate = false;

        if (env != 0.0f)
            goToRest();

        envelope.store (0.0f, relaxed);
        currentLevel.store (0.0f, relaxed);
        return;
    }

    // The envelope is written back only if no other thread changed it during the block, for
    // instance reset setting it to 0.
    publish (envelope, envSeen, env);
    currentFrequency.store (se1.currentPitch.load (relaxed), relaxed);
    currentLevel.store (env, relaxed);
}

//==============================================================================
struct SirenVoice::Fq2Settings
{
    // Holds the values the FQ2 loop needs that stay fixed for a block, derived once by
    // readFq2Settings from the control atomics and the sample rate.
    double invRate = 0.0, lfoStep = 0.0, lfo2Step = 0.0, tremStep = 0.0, riseStep = 0.0;
    float rate = 44100.0f, halfRate = 22050.0f, pitch = 280.0f, gain = 0.35f;
    float attackStep = 0.0f, releaseStep = 0.0f, ampSmoothing = 0.0f;
    float range = 1.0f, baseCutoff = 0.0f, baseDamping = 0.0f, maxCutoff = 16000.0f, piOverRate = 0.0f;
    float glideCoeff = 1.0f, bendStep = 0.0f, tremDepth = 0.0f, wobbleOctaves = 0.0f;
    float drive = 2.8f, driveOffset = 0.0f, subGain = 0.12f, fixedG = 0.0f, fixedK = 0.0f;
    int mode = 0, waveform = 3, lfoShape = 0, stepLength = 1;
    bool glideOn = false, bendHeld = false, tremOn = false, wobbleOn = false, lfo2Running = false;
    bool pitchDest = false, filterDest = false, ampDest = false, needLfo = false;
};

struct SirenVoice::Fq2State
{
    // Local copies of the FQ2 render state: loaded by loadFq2State, advanced per sample by
    // renderFq2Run and published back field by field. lfo and lfo2 run on a 0..2 scale, the other
    // phases on 0..1.
    double osc = 0.0, lfo = 0.0, sub = 0.0, trem = 0.0, lfo2 = 0.0, rise = 0.0;
    float band = 0.0f, low = 0.0f, env = 0.0f, amp = 1.0f, glide = 280.0f;
    float bendPosition = 0.0f, frequency = 280.0f, level = 0.0f;
    int step = 0, stepCount = 0;
    bool riseDone = false;
};

SirenVoice::Fq2Settings SirenVoice::readFq2Settings() noexcept
{
    Fq2Settings s;
    const double sr = safeRate();
    s.invRate = 1.0 / sr;
    s.rate = (float) sr;
    s.halfRate = 0.5f * s.rate;
    s.piOverRate = piF / s.rate;
    s.pitch = readFinite (pitch, goodPitch);
    s.gain = readFinite (volume, goodVolume) * 0.5f;
    s.attackStep = 1.0f / (0.008f * s.rate);
    s.releaseStep = 1.0f / (s.rate * std::clamp (readFinite (decay, goodDecay), 0.01f, 5.0f));
    // A one-pole smoother at 300 Hz for the amplitude modulation, about 0.0418 at 44.1 kHz, which
    // rounds off the tremolo's square steps.
    s.ampSmoothing = (float) (1.0 - std::exp (-2.0 * pi * 300.0 / sr));

    const float lfoRate = readFinite (modRate, goodModRate);
    // The LFO phase runs over 0..2, so a full cycle takes 2/rate seconds: 0.5 Hz gives one cycle
    // every 4 s.
    s.lfoStep = std::clamp (lfoRate / sr, -1.0, 1.0);
    s.lfo2Running = lfo2On.load (relaxed);
    // lfo2 also runs over 0..2, but its step is doubled, so it completes lfo2Rate cycles per
    // second.
    s.lfo2Step = std::clamp (2.0 * readFinite (lfo2Rate, goodLfo2Rate) / sr, -1.0, 1.0);
    // Converts the depth in semitones to a frequency ratio: 24 gives 4, so a full sweep from 280
    // Hz reaches 1120 Hz.
    s.range = std::exp2 (std::clamp (readFinite (modDepth, goodModDepth), -semitoneBound, semitoneBound) / 12.0f);

    const float t = readFinite (tone, goodTone);
    // Tone 0.5 gives a cutoff of 1700 Hz with damping 1.1; tone 1 gives 6200 Hz with damping 2.0.
    s.baseCutoff = t * t * 6000.0f + 200.0f;
    s.baseDamping = t * 1.8f + 0.2f;
    s.maxCutoff = std::min (16000.0f, 0.45f * s.rate);

    const float glideTime = readFinite (porta, goodPorta);
    s.glideOn = glideTime > 0.001f;
    // A one-pole glide whose time constant is the porta time: 0.08 s at 44.1 kHz gives a
    // coefficient of about 2.83e-4. At or below 1 ms the pitch jumps instead.
    s.glideCoeff = s.glideOn ? (float) (1.0 - std::exp (-1.0 / (sr * glideTime))) : 1.0f;
    s.bendStep = 1.0f / (0.12f * s.rate);
    s.bendHeld = bend.load (relaxed);
    // The rise-once ramp reaches its top after 2 s.
    s.riseStep = 1.0 / (2.0 * sr);

    const float tremHz = readFinite (tremRate, goodTremRate);
    s.tremDepth = readFinite (tremDepth, goodTremDepth);
    s.tremOn = tremHz > 0.01f && s.tremDepth > 0.01f;
    s.tremStep = std::clamp (tremHz / sr, -1.0, 1.0);

    const float wobble = readFinite (lfo2Depth, goodLfo2Depth);
    s.wobbleOn = s.lfo2Running && wobble > 0.001f;
    s.wobbleOctaves = std::min (wobble, semitoneBound) / 12.0f;

    s.drive = keepFinite (drive, goodDrive);
    s.driveOffset = std::tanh (0.12f);
    s.subGain = subOn.load (relaxed) ? 0.35f : 0.12f;

    const int flags = modDestFlags.load (relaxed);
    s.pitchDest = (flags & 1) != 0;
    s.filterDest = (flags & 2) != 0;
    s.ampDest = (flags & 4) != 0;
    s.mode = mode.load (relaxed);
    s.waveform = waveform.load (relaxed);
    s.lfoShape = lfoWave.load (relaxed);

    // A stored rate of 0 (or below) steps as slowly as the slowest rate a control can set.
    s.stepLength = std::max (1, (int) (sr / (2.0 * std::max ((double) lfoRate, 0.01))));

    // The LFO value is computed only where it is used; modes 4 and 5 read the raw phase instead,
    // and the phase advances in every case.
    s.needLfo = ((s.mode == 2 || s.mode == 3) && s.pitchDest) || s.filterDest || (s.ampDest && !s.tremOn);

    if (!s.filterDest)
    {
        // Without filter modulation the coefficients are computed once here, with g =
        // 2·sin(π·fc/fs): 1700 Hz at 44.1 kHz gives about 0.242.
        s.fixedG =
            std::clamp (2.0f * std::sin (s.piOverRate * std::clamp (s.baseCutoff, 20.0f, s.maxCutoff)), 1.0e-4f, 0.85f);
        s.fixedK = stableDamping (s.fixedG, std::clamp (s.baseDamping, 0.1f, 2.5f));
    }

    return s;
}

SirenVoice::Fq2State SirenVoice::loadFq2State() noexcept
{
    Fq2State st;
    st.osc = oscPhase.load (relaxed);
    st.lfo = lfoPhase.load (relaxed);
    st.sub = subPhase.load (relaxed);
    st.trem = tremPhase.load (relaxed);
    st.lfo2 = lfo2Phase.load (relaxed);
    st.rise = riseProgress.load (relaxed);
    st.band = svfState[0].load (relaxed);
    st.low = svfState[1].load (relaxed);
    st.env = envelope.load (relaxed);
    st.amp = ampMod.load (relaxed);
    st.glide = glideFrequency.load (relaxed);
    st.step = stepIndex.load (relaxed);
    st.stepCount = stepSampleCount.load (relaxed);
    st.riseDone = riseDone.load (relaxed);
    st.bendPosition = bendPosition;
    return st;
}

void SirenVoice::publishFq2State (const Fq2State& seen, const Fq2State& now) noexcept
{
    // Each atomic field goes back only if nobody wrote it during the block; bendPosition is a
    // plain member and is always written.
    publish (oscPhase, seen.osc, now.osc);
    publish (lfoPhase, seen.lfo, now.lfo);
    publish (subPhase, seen.sub, now.sub);
    publish (tremPhase, seen.trem, now.trem);
    publish (lfo2Phase, seen.lfo2, now.lfo2);
    publish (riseProgress, seen.rise, now.rise);
    publish (svfState[0], seen.band, now.band);
    publish (svfState[1], seen.low, now.low);
    publish (envelope, seen.env, now.env);
    publish (ampMod, seen.amp, now.amp);
    publish (glideFrequency, seen.glide, now.glide);
    publish (stepIndex, seen.step, now.step);
    publish (stepSampleCount, seen.stepCount, now.stepCount);
    publish (riseDone, seen.riseDone, now.riseDone);
    bendPosition = now.bendPosition;
}

void SirenVoice::renderFq2 (juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const Fq2State seen = loadFq2State();

    // The negated test also treats a NaN envelope as silent.
    if (!gate.load (relaxed) && !(seen.env >= 1.0e-5f))
    {
        // Silent: nothing to add. A release that stopped just short of zero is put to rest.
        lastGate = false;

        if (seen.env != 0.0f)
            goToRest();

        return;
    }

    const Fq2Settings s = readFq2Settings();

    // State written from outside may be anything; the block starts from a sound one.
    Fq2State st = seen;
    st.osc = tidyPhase (st.osc, 1.0);
    st.lfo = tidyPhase (st.lfo, 2.0);
    st.sub = tidyPhase (st.sub, 1.0);
    st.trem = tidyPhase (st.trem, 1.0);
    st.lfo2 = tidyPhase (st.lfo2, 2.0);
    st.rise = std::isfinite (st.rise) ? st.rise : 0.0;
    st.band = std::isfinite (st.band) ? st.band : 0.0f;
    st.low = std::isfinite (st.low) ? st.low : 0.0f;
    st.env = std::isfinite (st.env) ? st.env : 0.0f;
    st.amp = std::isfinite (st.amp) ? st.amp : 1.0f;
    st.glide = std::isfinite (st.glide) ? st.glide : s.pitch;
    st.bendPosition = std::isfinite (st.bendPosition) ? st.bendPosition : 0.0f;
    // Keeps the step index inside the 8-entry frequency table, even for a negative stored value
    // (-1 & 7 is 7).
    st.step &= 7;
    // When the step length has shrunk below the stored count, the count is set to its last sample,
    // so the next step comes at once.
    st.stepCount = std::clamp (st.stepCount, 0, s.stepLength - 1);
    st.frequency = currentFrequency.load (relaxed);
    st.level = currentLevel.load (relaxed);

    float mono[subBlockLength];
    int pos = 0;

    while (pos < n)
    {
        const int len = std::min (subBlockLength, n - pos);
        // renderFq2Run returns fewer samples than asked only when the release has finished.
        const int rendered = renderFq2Run (s, st, mono, len);
        addToChannels (block, mono, pos, rendered);
        pos += rendered;

        if (rendered < len)
            break;
    }

    publishFq2State (seen, st);
    currentFrequency.store (st.frequency, relaxed);
    currentLevel.store (st.level, relaxed);

    if (pos < n)
    {
        // The release ended inside the block: from that sample on the voice rests.
        lastGate = false;

        if (st.env != 0.0f)
            goToRest();
    }
}

int SirenVoice::renderFq2Run (const Fq2Settings& s, Fq2State& st, float* out, int count) noexcept
{
    const float rangeMinusOne = s.range - 1.0f;

    for (int i = 0; i < count; ++i)
    {
        const bool open = gate.load (relaxed);

        // The gate is read per sample, so closing it mid-block starts the release at that sample.
        if (!open && st.env < 1.0e-5f)
            return i;

        st.lfo += s.lfoStep;
        wrapPhase (st.lfo, 2.0);

        if (s.lfo2Running)
        {
            st.lfo2 += s.lfo2Step;
            wrapPhase (st.lfo2, 2.0);
        }

        const double h = st.lfo;
        float l = 0.0f;

        if (s.needLfo)
        {
            // All shapes lie in 0..1: 1 is a triangle, 2 the ramp h/2, 3 a square high for the
            // first half, and the default a sine shifted up.
            switch (s.lfoShape)
            {
                case 1:
                    l = (float) (h < 1.0 ? h : 2.0 - h);
                    break;
                case 2:
                    l = (float) (h * 0.5);
                    break;
                case 3:
                    l = h < 1.0 ? 1.0f : 0.0f;
                    break;
                default:
                    l = std::sin (piF * (float) h) * 0.5f + 0.5f;
                    break;
            }
        }

        const float p = s.pitch;
        float f = p;

        // Mode 1 bends toward p·range over 0.12 s while bend is held and back when it is released.
        // Modes 2 and 3 follow the LFO when pitch is a destination. Mode 4 falls from p·range to p
        // and mode 5 rises from p to p·range over the first half of each LFO cycle, holding p in
        // the second half. Mode 6 steps through the table, mode 7 rises once, and any other mode
        // keeps p.
        switch (s.mode)
        {
            case 1:
                st.bendPosition = s.bendHeld ? std::min (1.0f, st.bendPosition + s.bendStep)
                                             : std::max (0.0f, st.bendPosition - s.bendStep);
                f = p * (1.0f + rangeMinusOne * st.bendPosition);
                break;

            case 2:
            case 3:
                if (s.pitchDest)
                    f = p * (1.0f + rangeMinusOne * l);
                break;

            case 4:
                if (h < 1.0)
                    f = p * (1.0f + rangeMinusOne * (float) (1.0 - h));
                break;

            case 5:
                if (h < 1.0)
                    f = p * (1.0f + rangeMinusOne * (float) h);
                break;

            case 6:
                // Each table frequency sounds for sr/(2·rate) samples: at 0.5 Hz and 44.1 kHz that
                // is 44100 samples, so the eight steps take 8 s.
                f = sirenStepFrequencies[st.step];
                if (++st.stepCount >= s.stepLength)
                {
                    st.stepCount = 0;
                    st.step = (st.step + 1) & 7;
                }
                break;

            case 7:
                if (st.riseDone)
                {
                    f = p * s.range;
                }
                else
                {
                    // Squaring the ramp gives a slow start: halfway, r = 0.5 and f = p·(1 +
                    // 0.25·(range - 1)), which is 1.75·p for range 4.
                    st.rise += s.riseStep;
                    if (st.rise >= 1.0)
                    {
                        st.rise = 1.0;
                        st.riseDone = true;
                    }

                    const float r = (float) st.rise;
                    f = p * (1.0f + rangeMinusOne * r * r);
                }
                break;

            default:
                break;
        }

        // The depth is converted from semitones to octaves: 12 semitones swings the pitch between
        // half and double.
        if (s.wobbleOn)
            f *= std::exp2 (std::sin (piF * (float) st.lfo2) * s.wobbleOctaves);

        f = f > 0.0f ? std::min (f, glideCeiling) : 0.0f; // NaN-proof
        st.glide = s.glideOn ? st.glide + s.glideCoeff * (f - st.glide) : f;

        // A slow drift of a few cents keeps the tone alive; its argument stays below 0.02.
        const float drift = 1.0f + 0.003f * (float) smallSine (0.007 * st.sub + 0.013 * st.osc);
        const float rawF = st.glide * drift;
        // Holds the sounding frequency to 20..16000 Hz. A NaN ends at 20 Hz because the comparison
        // fails.
        const float F = rawF > 20.0f ? std::min (rawF, 16000.0f) : 20.0f;
        st.frequency = F;

        // The phase step per sample: 280 Hz at 44.1 kHz gives about 0.00635.
        const double dt = (double) F * s.invRate;
        const float pf = (float) st.osc;

        // A trapezoid pulse: it ramps from -1 to 1 over the first 5 % of the cycle, stays high to
        // mid-cycle, ramps down over the next 5 % and stays low for the rest.
        const float A = pf < 0.05f   ? 2.0f * pf / 0.05f - 1.0f
                        : pf < 0.5f  ? 1.0f
                        : pf < 0.55f ? 1.0f - 2.0f * (pf - 0.5f) / 0.05f
                                     : -1.0f;

        // sin 2x and sin 3x follow from sin x and cos x.
        const float s1 = std::sin (twoPiF * pf);
        const float c1 = std::cos (twoPiF * pf);
        // Each harmonic is dropped once it would reach half the sample rate; h3 uses sin 3x = 3
        // sin x - 4 sin³ x.
        const float h2 = s.halfRate > 2.0f * F ? 0.12f * (2.0f * s1 * c1) : 0.0f;
        const float h3 = s.halfRate > 3.0f * F ? 0.08f * (s1 * (3.0f - 4.0f * s1 * s1)) : 0.0f;
        const float sub = std::sin (twoPiF * (float) st.sub) * s.subGain;

        float x;
        switch (s.waveform)
        {
            case 0:
                x = 0.75f * s1 + 0.2f * h2 + 0.1f * h3 + 0.3f * sub;
                break;
            case 1:
                // A triangle built from the distance to the nearest whole number: pf 0 gives -1,
                // pf 0.5 gives 1.
                x = 0.7f * (4.0f * std::abs (pf - std::floor (pf + 0.5f)) - 1.0f) + 0.1f * h2 + 0.2f * sub;
                break;
            case 2:
            {
                // A saw shifted by half a cycle, with the polyBLEP residual for step dt taken off
                // at its jump.
                float q = pf + 0.5f;
                q -= std::floor (q);
                const float blep = (float) SE1Model::polyBlepResidual ((double) q, dt);
                x = 0.5f * (2.0f * q - 1.0f - blep) + 0.15f * A + 0.15f * h3 + 0.2f * sub;
                break;
            }
            default:
                x = 0.6f * A + 0.1f * h2 + 0.42f * h3 + sub;
                break;
        }

        // The 0.12 offset makes the saturation asymmetric; subtracting tanh(0.12) keeps a zero
        // input at zero output.
        const float y = (saturate (s.drive * x + 0.12f) - s.driveOffset) * 0.6f;

        // When the LFO sweeps the filter, the coefficients are recomputed per sample: l = 1
        // triples the base cutoff and adds 1.5 to the damping.
        float g = s.fixedG, k = s.fixedK;
        if (s.filterDest)
        {
            const float c = std::clamp (s.baseCutoff * (1.0f + 2.0f * l), 20.0f, s.maxCutoff);
            g = std::clamp (2.0f * std::sin (s.piOverRate * c), 1.0e-4f, 0.85f);
            k = stableDamping (g, std::clamp (s.baseDamping + 1.5f * l, 0.1f, 2.5f));
        }

        float a = 1.0f;
        if (s.tremOn)
        {
            st.trem += s.tremStep;
            wrapPhase (st.trem, 1.0);
            // A square tremolo: the first half of each cycle is at full level and the second at 1
            // - depth.
            a = st.trem < 0.5 ? 1.0f : 1.0f - s.tremDepth;
        }
        else if (s.ampDest)
        {
            // With the LFO on amplitude and no tremolo, l = 1 takes the level down to 0.2.
            a = 1.0f - 0.8f * l;
        }

        st.amp += (a - st.amp) * s.ampSmoothing;

        // A state-variable low-pass step. The stored states are clamped to ±4 so a blow-up stays
        // bounded, while this sample's output uses the unclamped low.
        const float band = (y - st.low - k * st.band) * g + st.band;
        const float low = band * g + st.low;
        st.band = std::clamp (band, -4.0f, 4.0f);
        st.low = std::clamp (low, -4.0f, 4.0f);

        st.env = stepEnvelope (st.env, open, s.attackStep, s.releaseStep);
        st.level = st.env * st.amp;

        out[i] = softClip (st.amp * low * (s.gain * st.env));

        st.osc += dt;
        if (st.osc >= 1.0)
            st.osc -= 1.0;

        // The sub-oscillator advances at half the oscillator's rate, one octave below.
        st.sub += 0.5 * dt;
        if (st.sub >= 1.0)
            st.sub -= 1.0;
    }

    return count;
}
