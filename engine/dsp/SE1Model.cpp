/*
 * Renders the siren sample by sample: beginCall reads every parameter once per call into smoother
 * targets and a CallSettings, heals broken state and applies retriggers, then render's loop runs
 * the LFO, the capacitor charge, the pitch sweep, the wail and rise/dive shifts, a band-limited
 * pulse, saturation and three filters, and adds the result to the buffer. Rate-dependent
 * coefficients come from deriveRateCoefficients in prepare, and costly formulas are memoised in
 * fields that are set to NaN there so each is recomputed at its first use. The audio thread owns
 * all private state; only the atomics cross threads.
 */
#include "engine/dsp/SE1Model.h"

#include "engine/dsp/FiniteRead.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double notYet = std::numeric_limits<double>::quiet_NaN();

// Beyond a hundred octaves the pitch clamp decides anyway; the bound keeps 2^x finite.
constexpr double semitoneBound = 1200.0;

/** One-pole smoothing factor for a corner, kept below 0.45 of the rate. */
inline double onePoleFactor (double cornerHz, double rate) noexcept
{
    // For 200 Hz at 44100 this is 1 - exp(-0.0285), about 0.028; corners above 0.45 of the rate
    // are treated as 0.45 of it.
    return 1.0 - std::exp (-twoPi * std::min (cornerHz, 0.45 * rate) / rate);
}

/** Marks a branch the sample loop seldom takes, so the compiler lays its code out of the way of
    the path every sample runs. */
inline bool rarely (bool condition) noexcept
{
    // Only a hint to the compiler; the result is the condition unchanged.
    return __builtin_expect (condition, false);
}

/** Time-constant smoothing factor. */
inline double timeFactor (double seconds, double rate) noexcept
{
    // A factor that covers about 63% of the gap in the given time: 0.09 s at 44100 gives about
    // 0.000252 per sample.
    return 1.0 - std::exp (-1.0 / (seconds * rate));
}
} // namespace

struct SE1Model::CallSettings
{
    double chargeCoeff = 0.0;
    double fallStep = 1.0;
    double riseDiveTarget = 0.0;
    int route = 0;
    bool gated = false;
    bool freeRun = false;
    bool fastHeld = false;
    bool slowHeld = false;
    bool anyActive = false;
    bool smoothing = false;
};

// Each entry ties a field to its last good value and smoother; SHAPE's field is shPW.
const SE1Model::SmoothedParameter SE1Model::smoothedParameters[6] = {
    {&SE1Model::shPitch, &SE1Model::goodPitch, &SE1Model::pitchSmoother},
    {&SE1Model::shDepth, &SE1Model::goodDepth, &SE1Model::depthSmoother},
    {&SE1Model::shRate, &SE1Model::goodRate, &SE1Model::rateSmoother},
    {&SE1Model::shPW, &SE1Model::goodShape, &SE1Model::shapeSmoother},
    {&SE1Model::shDrive, &SE1Model::goodDrive, &SE1Model::driveSmoother},
    {&SE1Model::shTone, &SE1Model::goodTone, &SE1Model::toneSmoother},
};

SE1Model::SE1Model()
{
    // Smoothers start at the defaults, so the first call has nothing to glide from.
    for (const auto& p : smoothedParameters)
        (this->*p.smoother).setCurrentAndTargetValue (this->*p.lastGood);

    deriveRateCoefficients();
}

void SE1Model::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;

    for (const auto& p : smoothedParameters)
    {
        auto& smoother = this->*p.smoother;
        // The tone smoother takes 30 ms, the others 15 ms.
        smoother.reset (sampleRate, &smoother == &toneSmoother ? 0.03 : 0.015);
        smoother.setCurrentAndTargetValue (readFinite (this->*p.field, this->*p.lastGood));
    }

    deriveRateCoefficients();
    clearState();
}

void SE1Model::deriveRateCoefficients() noexcept
{
    const double sr = sampleRate;
    invRate = 1.0 / sr;
    // A 6 ms time constant for the fade that follows the active state.
    activeCoeff = std::exp (-1.0 / (0.006 * sr));
    // One minus a 450 Hz factor makes the coupling a leaky differentiator, a gentle high-pass.
    couplingCoeff = 1.0 - onePoleFactor (450.0, sr);
    bodyCoeff = onePoleFactor (200.0, sr);
    outputSmoothing = onePoleFactor (7000.0, sr);
    maxCornerHz = 0.45 * sr;

    wailFastAttack = timeFactor (0.09, sr);
    wailSlowAttack = timeFactor (1.9, sr);
    squareSmoothing = timeFactor (0.012, sr);
    gateSmoothing = timeFactor (0.0015, sr);
    riseDiveSmoothing = timeFactor (0.18, sr);
    // Releases are linear steps: a full wail falls to zero in 0.26 s after WAIL FAST, 0.65 s after
    // WAIL SLOW.
    wailFastRelease = 1.0 / (0.26 * sr);
    wailSlowRelease = 1.0 / (0.65 * sr);

    // NaN never equals anything, so each memo misses on its first comparison and is recomputed for
    // the new rate.
    memoDepth = memoRiseDive = memoToneHz = memoDriveInput = memoCharge = notYet;
}

void SE1Model::clearState() noexcept
{
    lfoPhase = oscPhase = chargeLevel = squareLevel = wailLevel = 0.0;
    activeGain = riseDiveOctaves = 0.0;
    toneState = outputState = previousDriven = couplingState = bodyState = 0.0;
    // The gate starts open, so an ungated call does not fade in from silence.
    gateGain = 1.0;
    freeRunLatch = false;
    wasActive = false;
    lastWailFast = true;
}

void SE1Model::healState() noexcept
{
    // A state that stopped being a number (written from outside) would never recover on its
    // own: such a model starts again from rest.
    const double sum = lfoPhase + oscPhase + chargeLevel + squareLevel + wailLevel + activeGain + gateGain +
                       riseDiveOctaves + toneState + outputState + previousDriven + couplingState + bodyState;

    if (!std::isfinite (sum))
        clearState();
}

SE1Model::CallSettings SE1Model::beginCall() noexcept
{
    CallSettings s;

    for (const auto& p : smoothedParameters)
    {
        auto& smoother = this->*p.smoother;
        smoother.setTargetValue (readFinite (this->*p.field, this->*p.lastGood));
        // Per-sample smoother steps run only when some smoother was still moving at call start.
        s.smoothing = s.smoothing || smoother.isSmoothing();
    }

    s.fastHeld = wailFastHold.load (std::memory_order_relaxed);
    s.slowHeld = wailSlowHold.load (std::memory_order_relaxed);
    const bool rise = riseHold.load (std::memory_order_relaxed);
    const bool dive = diveHold.load (std::memory_order_relaxed);
    // Any hold counts as active, so a wail or rise plays even without the active flag.
    s.anyActive = active.load (std::memory_order_relaxed) || s.fastHeld || s.slowHeld || rise || dive;

    healState();

    // A look before the exchange: most calls find no retrigger, and a look costs no lock.
    if (retriggerPending.load (std::memory_order_relaxed) && retriggerPending.exchange (false))
        lfoPhase = chargeLevel = squareLevel = wailLevel = 0.0;

    // Only the edge from inactive to active restarts the cycle, so holding stays continuous.
    if (s.anyActive && !wasActive)
        lfoPhase = chargeLevel = squareLevel = 0.0;

    wasActive = s.anyActive;

    const double charge = readFinite (shCharge, goodCharge);
    if (charge != memoCharge)
    {
        memoCharge = charge;
        // CHARGE is in milliseconds, with 1 ms as the floor: 100 gives a 0.1 s time constant.
        memoChargeCoeff = timeFactor (std::max (0.001 * charge, 0.001), sampleRate);
    }

    s.chargeCoeff = memoChargeCoeff;
    // FALL, also in milliseconds, becomes a linear step per sample: 440 ms at 44100 is 19404
    // samples, a step of about 0.0000515; the step never exceeds 1.
    s.fallStep = 1.0 / std::max (0.001 * (double) readFinite (shFall, goodFall) * sampleRate, 1.0);
    s.route = shRoute.load (std::memory_order_relaxed);

    // The targets hold this call's reads of DEPTH and SPEED, exactly as read.
    s.gated = s.route == 1 && depthSmoother.getTargetValue() < 0.25;
    // The float 0.1 widened to double keeps a SPEED of exactly 0.1f on the free-running side.
    s.freeRun = s.route == 2 && rateSmoother.getTargetValue() <= (double) 0.1f;
    s.riseDiveTarget = rise ? 1.0 : (dive ? -1.0 : 0.0);
    return s;
}

void SE1Model::render (float* values, int count) noexcept
{
    // The negated test also refuses a NaN rate.
    if (!(sampleRate > 0.0) || values == nullptr || count < 1)
        return;

    const CallSettings s = beginCall();
    const double activeTarget = s.anyActive ? 1.0 : 0.0;

    // The loop steps the state where it lives: most of it would not fit in registers anyway, and
    // copying it in and out costs more code than the loop saves.
    double &lfo = lfoPhase, &osc = oscPhase, &charge = chargeLevel, &square = squareLevel, &wail = wailLevel;
    double &fade = activeGain, &chopGain = gateGain, &octaves = riseDiveOctaves, &toneLp = toneState;
    double &out = outputState, &previous = previousDriven, &coupling = couplingState, &body = bodyState;
    double hz = pitchHz;
    bool &latch = freeRunLatch, &fastWasLast = lastWailFast;

    double pitch = pitchSmoother.getCurrentValue(), depth = depthSmoother.getCurrentValue();
    double rate = rateSmoother.getCurrentValue(), shape = shapeSmoother.getCurrentValue();
    double drive = driveSmoother.getCurrentValue(), toneHz = toneSmoother.getCurrentValue();

    for (int i = 0; i < count; ++i)
    {
        if (rarely (s.smoothing))
        {
            pitch = pitchSmoother.getNextValue();
            depth = depthSmoother.getNextValue();
            rate = rateSmoother.getNextValue();
            shape = shapeSmoother.getNextValue();
            drive = driveSmoother.getNextValue();
            toneHz = toneSmoother.getNextValue();
        }

        // The timing oscillator; a negative or absurd speed still wraps into one cycle.
        lfo += std::clamp (rate * invRate, -1.0, 1.0);
        if (rarely (lfo >= 1.0))
            lfo -= 1.0;
        else if (lfo < 0.0)
            lfo += 1.0;

        double target;
        if (rarely (s.freeRun))
        {
            // Very slow speeds let the capacitor run free between its two thresholds.
            if (charge > 0.985)
                latch = true;
            else if (charge < 0.015)
                latch = false;

            target = latch ? 0.0 : 1.0;
        }
        else
        {
            target = lfo < 0.5 ? 1.0 : 0.0;
        }

        // Charging is exponential by chargeCoeff; falling is linear by fallStep and stops at the
        // target.
        if (target > charge)
            charge += s.chargeCoeff * (target - charge);
        else
            charge = std::max (target, charge - s.fallStep);

        square += (target - square) * squareSmoothing;

        double sweep = 0.0;
        // Route 0 leaves the pitch still, 1 follows the smoothed square (or nothing when gated), 2
        // the charge, 3 their average.
        switch (s.route)
        {
            case 1:
                sweep = s.gated ? 0.0 : square;
                break;
            case 2:
                sweep = charge;
                break;
            case 3:
                sweep = 0.5 * (charge + square);
                break;
            default:
                break;
        }

        // WAIL FAST wins when both are held; the release uses the speed of the hold held last.
        if (rarely (s.fastHeld))
        {
            wail += (1.0 - wail) * wailFastAttack;
            fastWasLast = true;
        }
        else if (rarely (s.slowHeld))
        {
            wail += (1.0 - wail) * wailSlowAttack;
            fastWasLast = false;
        }
        else if (rarely (wail > 0.0))
        {
            wail = std::max (0.0, wail - (fastWasLast ? wailFastRelease : wailSlowRelease));
        }

        if (rarely (depth != memoDepth))
        {
            memoDepth = depth;
            // DEPTH is in semitones of full sweep: 17.5 gives 2^(17.5/12) - 1, about 1.75, so 250
            // Hz sweeps up to about 687 Hz.
            memoDepthFactor = std::exp2 (std::clamp (depth, -semitoneBound, semitoneBound) / 12.0) - 1.0;
        }

        // A full wail adds wailFactor 3, four times the pitch, two octaves up.
        double f = pitch * (1.0 + memoDepthFactor * sweep + wailFactor * wail);

        octaves += (s.riseDiveTarget - octaves) * riseDiveSmoothing;
        // Tiny rise/dive offsets skip the multiply; the offset glides toward plus or minus one
        // octave over 0.18 s.
        if (rarely (std::abs (octaves) > 1e-4))
        {
            if (octaves != memoRiseDive)
            {
                memoRiseDive = octaves;
                memoRiseDiveFactor = std::exp2 (octaves);
            }

            f *= memoRiseDiveFactor;
        }

        // Comparisons with NaN are false, so an unordered frequency takes the last branch.
        hz = f > 20.0 ? (f < 7500.0 ? f : 7500.0) : 20.0; // NaN-proof: anything unordered sounds at 20 Hz
        const double dt = hz * invRate;

        double width = 0.47, gateTarget = 1.0;
        if (rarely (s.gated))
            gateTarget = shape > lfo ? 1.0 : 0.0; // the LFO square chops the tone
        else
            width = std::clamp (s.route != 0 ? shape - 0.18 * (1.0 - sweep) : shape, 0.08, 0.92);

        chopGain += (gateTarget - chopGain) * gateSmoothing;

        osc += dt;
        if (osc >= 1.0)
            osc -= 1.0;

        double lagging = osc - width;
        if (lagging < 0.0)
            lagging += 1.0;

        // The rising edge sits at phase 0 and the falling edge at width, so the second residual
        // uses the phase measured from width.
        const double pulse = (osc < width ? 1.0 : -1.0) + polyBlepResidual (osc, dt) - polyBlepResidual (lagging, dt);

        // Between edges the pulse holds still, so the saturation repeats its last answer.
        const double driveInput = (0.8 * pulse + 0.07) * (1.0 + 6.0 * drive);
        if (driveInput != memoDriveInput)
        {
            memoDriveInput = driveInput;
            memoDriven = std::tanh (driveInput);
        }

        const double driven = memoDriven;
        // Differencing driven samples through the leaky pole gives the coupling high-pass; body is
        // a 200 Hz low-pass of the same signal.
        coupling = couplingCoeff * coupling + (driven - previous);
        previous = driven;
        body += bodyCoeff * (driven - body);

        if (rarely (toneHz != memoToneHz))
        {
            memoToneHz = toneHz;
            // The tone corner is kept at 20 Hz or above, and onePoleFactor caps it at 0.45 of the
            // rate.
            memoToneCoeff = onePoleFactor (std::max (toneHz, 20.0), sampleRate);
        }

        toneLp += memoToneCoeff * (0.8 * body + coupling - toneLp);
        out += outputSmoothing * (toneLp - out);
        fade = activeTarget + (fade - activeTarget) * activeCoeff;

        // Gated, the chop gain never goes below 0.05.
        const double chop = s.gated ? 0.95 * chopGain + 0.05 : 1.0;
        // The model adds to the buffer, so the caller decides what it mixes with.
        values[i] += (float) (out * modelLevel * fade * chop);
    }

    // The last clamped frequency of the call is kept and published for the displays.
    pitchHz = hz;
    currentPitch.store ((float) pitchHz, std::memory_order_relaxed);
}
