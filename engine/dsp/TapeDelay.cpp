#include "TapeDelay.h"
#include "engine/dsp/PhaseAdvance.h"
#include "engine/dsp/SilenceFloor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float lowCutHz = 80.0f;
constexpr float lowCutQ = 0.5f;
constexpr float headQ = 0.6f;
constexpr float butterworthQ = 0.707f;
constexpr double delayGlidePerSample = 0.0008;
constexpr float longestRampSeconds = 60.0f;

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
    auto y = (float) (2.0 * phase);

    if (y >= 1.0f)
        y -= 2.0f;

    if (y > 0.5f)
        y = 1.0f - y;
    else if (y < -0.5f)
        y = -1.0f - y;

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

// Where a fractional tape position falls between two stored samples.
struct TapeSpot
{
    int i0, i1;
    float t;

    float read (const float* line) const noexcept { return line[i0] + t * (line[i1] - line[i0]); }
};

TapeSpot locateOnTape (double p, int length) noexcept
{
    if (p < 0.0)
        p += length;
    if (p < 0.0)
        p += length;
    if (p >= length)
        p -= length;
    if (p >= length)
        p -= length;

    int i0 = (int) p;

    if (i0 < 0 || i0 >= length)
        i0 = 0;

    const int i1 = i0 + 1 == length ? 0 : i0 + 1;
    return {i0, i1, juce::jlimit (0.0f, 1.0f, (float) (p - (double) i0))};
}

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
    takeIfFinite (good.delayMs, delayMs, 1.0f, 2000.0f);
    takeIfFinite (good.feedback, feedback, 0.0f, 1.15f);
    takeIfFinite (good.feedbackRampTime, feedbackRampTime, 0.0f, longestRampSeconds);
    takeIfFinite (good.mix, mix, 0.0f, 1.0f);
    takeIfFinite (good.output, output, 0.0f, 1.0f);
    takeIfFinite (good.damp, damp, 0.0f, 1.0f);
    takeIfFinite (good.wowRate, wowRate, 0.0f, 3.0f);
    takeIfFinite (good.wowDepth, wowDepth, 0.0f, 2.0f);
    takeIfFinite (good.flutterRate, flutterRate, 0.0f, 15.0f);
    takeIfFinite (good.flutterDepth, flutterDepth, 0.0f, 0.5f);
    takeIfFinite (good.saturation, saturation, 0.0f, 4.0f);
    takeIfFinite (good.sandHRate, sandHRate, 0.1f, 20.0f);
    takeIfFinite (good.sandHDepth, sandHDepth, 0.0f, 500.0f);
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

    for (int i = 0; i < n; ++i)
    {
        sendL[k] += clampSend (gain * inL[i]);
        sendR[k] += clampSend (gain * inR[i]);
        k = k + 1 == lineLength ? 0 : k + 1;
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

    const bool holdOn = clock.holdOn;
    const int glideTarget = clock.glideTarget;
    int heldDelay = currentDelaySamples.load (std::memory_order_relaxed);
    const double wowStep = clock.wowStep;
    const double flutterStep = clock.flutterStep;
    const double sandHStep = clock.sandHStep;
    const float wowSamples = (float) (good.wowDepth * 0.001 * sr);
    const float flutterSamples = (float) (good.flutterDepth * 0.001 * sr);
    const float drive = good.saturation;
    const bool driveOn = drive > 0.01f;
    const float invDrive = driveOn ? 1.0f / drive : 1.0f;

    const Biquad headLowPass = coeffs[tapeHeadSlot], lowCut = coeffs[lowCutSlot], damping = coeffs[dampingSlot];
    const Biquad bandHp = coeffs[highPassSlot], bandLp = coeffs[bandLowPassSlot];
    // Loop state lives in locals for the block, so the sample loop keeps it in registers
    // instead of reloading it after every store into the lines.
    auto headState = filterStates[tapeHeadSlot];
    auto lowCutState = filterStates[lowCutSlot];
    auto dampState = filterStates[dampingSlot];
    auto hpState = filterStates[highPassSlot];
    auto lpState = filterStates[bandLowPassSlot];
    auto fbRamp = feedbackRamp;
    auto gainRamp = inputRamp;
    double wow = wowPhase, flutter = flutterPhase, sandH = sandHPhase;
    double smoothed = smoothedDelaySamples;

    float* line0 = delayLine.getWritePointer (0);
    float* line1 = delayLine.getWritePointer (1);
    float* sendL = sendLine.getWritePointer (0);
    float* sendR = sendLine.getWritePointer (1);
    float* out0 = block.getChannelPointer (0);
    float* out1 = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

    int wp = writePosition;
    float peak = 0.0f;
    int lastLoud = -1;

    for (int i = 0; i < numSamples; ++i)
    {
        const float fb = fbRamp.getNextValue();
        const float g = gainRamp.getNextValue();

        wow += wowStep;
        if (wow >= 1.0)
            wow -= 1.0;

        flutter += flutterStep;
        if (flutter >= 1.0)
            flutter -= 1.0;

        const float wobble = wowSamples * sinOfTurns (wow) + flutterSamples * sinOfTurns (flutter);

        if (holdOn)
        {
            sandH += sandHStep;

            if (sandH >= 1.0)
            {
                sandH -= 1.0;
                heldDelay = drawHeldDelay (clock);
            }
        }

        const int target = holdOn ? heldDelay : glideTarget;
        smoothed = glideStep (smoothed, target);
        const double readDelay = holdOn ? (double) target : smoothed;

        const auto heard = locateOnTape ((double) wp - readDelay - (double) wobble, LL);
        const float tapeL = heard.read (line0);
        const float tapeR = heard.read (line1);

        float fl = lowCutState[0].process (lowCut, headState[0].process (headLowPass, tapeL));
        float fr = lowCutState[1].process (lowCut, headState[1].process (headLowPass, tapeR));

        if (dampOn)
        {
            fl = dampState[0].process (damping, fl);
            fr = dampState[1].process (damping, fr);
        }

        // While frozen what is heard passes the heads at a quarter of their strength.
        const float passL = frozen ? tapeL + 0.25f * (fl - tapeL) : fl;
        const float passR = frozen ? tapeR + 0.25f * (fr - tapeR) : fr;

        float a, b;

        if (!frozen)
        {
            a = passL * fb;
            b = passR * fb;

            if (driveOn && g > 0.01f)
            {
                a = tapeSaturate (a * drive) * invDrive;
                b = tapeSaturate (b * drive) * invDrive;
            }

            if (fb > 0.99f)
            {
                a = 0.92f * smoothTanh (a / 0.92f);
                b = 0.92f * smoothTanh (b / 0.92f);
            }
            else
            {
                a = juce::jlimit (-0.98f, 0.98f, a);
                b = juce::jlimit (-0.98f, 0.98f, b);
            }
        }
        else
        {
            // The held loop is copied from the steady head, past the filters and the wobble,
            // so it neither decays nor drifts; the heads colour only what is heard.
            const auto hold = locateOnTape ((double) wp - readDelay, LL);
            a = frozenKnee (hold.read (line0) * fb);
            b = frozenKnee (hold.read (line1) * fb);
        }

        float inL = sendL[wp];
        float inR = sendR[wp];

        if (!std::isfinite (inL))
            inL = 0.0f;
        if (!std::isfinite (inR))
            inR = 0.0f;

        if (hpActive)
        {
            inL = hpState[0].process (bandHp, inL);
            inR = hpState[1].process (bandHp, inR);
        }

        if (lpActive)
        {
            inL = lpState[0].process (bandLp, inL);
            inR = lpState[1].process (bandLp, inR);
        }

        const float onTapeL = snapToSilence (juce::jlimit (-1.5f, 1.5f, g * inL + a));
        const float onTapeR = snapToSilence (juce::jlimit (-1.5f, 1.5f, g * inR + b));
        line0[wp] = onTapeL;
        line1[wp] = onTapeR;

        if (onTapeL != 0.0f || onTapeR != 0.0f)
            lastLoud = i;

        sendL[wp] = 0.0f;
        sendR[wp] = 0.0f;

        const float yL = softLimitWet (wet * passL);
        const float yR = softLimitWet (wet * passR);
        peak = std::max (peak, std::max (std::abs (yL), std::abs (yR)));

        out0[i] += yL;

        if (out1 != nullptr)
            out1[i] += yR;

        wp = wp + 1 == LL ? 0 : wp + 1;
    }

    writePosition = wp;
    quietWrites = lastLoud < 0 ? std::min (quietWrites + numSamples, LL) : numSamples - 1 - lastLoud;
    sendAhead = std::max (0, sendAhead - numSamples);
    wowPhase = wow;
    flutterPhase = flutter;
    sandHPhase = sandH;
    smoothedDelaySamples = smoothed;
    feedbackRamp = fbRamp;
    inputRamp = gainRamp;
    filterStates[tapeHeadSlot] = headState;
    filterStates[lowCutSlot] = lowCutState;
    filterStates[dampingSlot] = dampState;
    filterStates[highPassSlot] = hpState;
    filterStates[bandLowPassSlot] = lpState;

    for (auto& slot : filterStates)
        for (auto& state : slot)
            state.settle();

    updateMeter (peak);
    return !resting;
}

void TapeDelay::updateMeter (float blockPeak) noexcept
{
    outputLevel.store (0.85f * outputLevel.load (std::memory_order_relaxed) + 0.15f * blockPeak,
                       std::memory_order_relaxed);
}
