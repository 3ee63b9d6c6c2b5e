#include "engine/dsp/SpringReverb.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/FiniteRead.h"
#include "engine/dsp/NestedNoDenormals.h"
#include "engine/dsp/SilenceFloor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr float notYet = std::numeric_limits<float>::quiet_NaN();

/** Which crossover filters feed the springs for each choice of LOW, MID and HIGH. */
struct BandRow
{
    bool low, mid, top;
    bool muted;
    bool highPassOn;
    float highPassFreq;
    bool lowPassOn;
    float lowPassFreq;
};

// clang-format off
constexpr BandRow bandRows[] = {
    // low    mid    top    muted  high-pass       low-pass
    { false, false, false, true,  false, 0.0f,    false, 0.0f    },
    { false, true,  true,  false, true,  200.0f,  false, 0.0f    },
    { false, true,  false, false, true,  200.0f,  true,  4000.0f },
    { false, false, true,  false, true,  4000.0f, false, 0.0f    },
    { true,  false, false, false, false, 0.0f,    true,  200.0f  },
    { true,  true,  false, false, false, 0.0f,    true,  4000.0f },
    { true,  false, true,  false, false, 0.0f,    false, 0.0f    },
    { true,  true,  true,  false, false, 0.0f,    false, 0.0f    },
};
// clang-format on

float clampUnit (float x) noexcept
{
    return std::clamp (x, 0.0f, 1.0f);
}

// A new target (a knob moved) is rare: the work of taking one stays out of every block's path.
[[gnu::noinline]] void retarget (juce::SmoothedValue<float>& ramp, float target) noexcept
{
    ramp.setTargetValue (target);
}
} // namespace

SpringReverb::SpringReverb()
{
    // The amounts that drive the springs are derived from the settings here as every setter
    // derives them, so a fresh reverb sounds exactly like one given the same settings by a
    // session, a preset or the host.
    setRoomSize (roomSize.load());
    setDamping (damping.load());
    setWidth (width.load());
    setDispersion (dispersion.load());
    publishBandRouting (routing);
}

//==============================================================================
void SpringReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate > 0.0 ? spec.sampleRate : 44100.0;
    wide = InstructionSet::wideAllowed();
    maxBlockSize = std::max (1, (int) spec.maximumBlockSize);

    wetBuffer.setSize (2, maxBlockSize);
    sendBuffer.setSize (2, maxBlockSize);
    tankInput.setSize (1, maxBlockSize);
    sendBuffer.clear();
    sentSamples = 0;
    sendPending.store (false);

    for (auto* run : {&driveRun, &tanhDriveRun, &loopGainRun, &allpassRun, &lowPassRun})
        run->assign ((size_t) maxBlockSize, 0.0f);

    steadyControls = 0;

    requestedCellCount = 80;
    prepareTanks (sampleRate);

    wetRamp.reset ((int) std::floor (0.015 * sampleRate));
    wetRamp.setCurrentAndTargetValue (readFinite (wetLevel, good.wetLevel));
    outFilt.prepare (sampleRate, maxBlockSize, 2);
    adoptBandRouting();
    reset();
}

void SpringReverb::prepareTanks (double rate)
{
    if (rate <= 0.0)
        rate = 44100.0;

    cellDelay = juce::jlimit (1, SpringTank::maxCellLength, (int) std::lround (rate / (2.0 * cellDelayFrequency)));

    double spread = tankSpread.load (std::memory_order_relaxed);
    if (!std::isfinite (spread))
        spread = 0.03;

    tanks[0].prepare (rate, 0.056 * (1.0 - spread), requestedCellCount, cellDelay, 0x9e3779b9u);
    tanks[1].prepare (rate, 0.056 * (1.0 + spread), requestedCellCount, cellDelay, 0x85ebca6bu);

    shapeBrightCoeff = (float) (1.0 - std::exp (-twoPi * 5200.0 / rate));
    shapeBodyCoeff = (float) (1.0 - std::exp (-twoPi * 180.0 / rate));

    readBlockSettings();

    for (auto* ramp : {&dwellRamp, &roomSizeRamp, &dampingRamp, &dispersionRamp})
        ramp->reset (rate, 0.02);

    dwellRamp.setCurrentAndTargetValue (clampUnit (good.dwell));
    roomSizeRamp.setCurrentAndTargetValue (clampUnit (good.roomSizeAmount));
    dampingRamp.setCurrentAndTargetValue (clampUnit (good.dampingAmount));
    dispersionRamp.setCurrentAndTargetValue (clampUnit (good.dispersionAmount));

    cachedDrive = cachedDampHz = notYet;
    prepared = true;
}

void SpringReverb::reset() noexcept
{
    for (auto& tank : tanks)
        tank.reset();

    inputHighPassState = inputLowPassState = 0.0f;
    shapeBright.fill (0.0f);
    shapeBody.fill (0.0f);
    wetRamp.setCurrentAndTargetValue (readFinite (wetLevel, good.wetLevel));
    outFilt.reset();
    pendingStrike.store (-1.0f);
    sendBuffer.clear();
    sentSamples = 0;
    sendPending.store (false);
    outputLevel.store (0.0f);
}

//==============================================================================
void SpringReverb::setRoomSize (float x) noexcept
{
    if (!std::isfinite (x))
        return;

    roomSize.store (x, std::memory_order_relaxed);
    roomSizeAmount.store (clampUnit (x), std::memory_order_relaxed);
}

void SpringReverb::setDamping (float x) noexcept
{
    if (!std::isfinite (x))
        return;

    damping.store (x, std::memory_order_relaxed);
    dampingAmount.store (clampUnit (1.0f - x), std::memory_order_relaxed);
}

void SpringReverb::setWidth (float x) noexcept
{
    if (!std::isfinite (x))
        return;

    width.store (x, std::memory_order_relaxed);
    const float amount = clampUnit (x);
    widthAmount.store (amount, std::memory_order_relaxed);
    tankSpread.store (0.02 + 0.02 * (double) amount, std::memory_order_relaxed);
}

void SpringReverb::setDispersion (float x) noexcept
{
    if (!std::isfinite (x))
        return;

    const float stored = std::clamp (x, 0.0f, 0.9f);
    dispersion.store (stored, std::memory_order_relaxed);
    dispersionAmount.store (clampUnit (stored / 0.9f), std::memory_order_relaxed);
}

void SpringReverb::setWetLevel (float x) noexcept
{
    if (std::isfinite (x))
        wetLevel.store (x, std::memory_order_relaxed);
}

void SpringReverb::setFreeze (bool shouldFreeze) noexcept
{
    freeze.store (shouldFreeze, std::memory_order_relaxed);
}

void SpringReverb::strike (float strength) noexcept
{
    // The springs belong to the audio thread: the strike lands at the start of its next block.
    if (std::isfinite (strength))
        pendingStrike.store (clampUnit (strength), std::memory_order_release);
}

void SpringReverb::takeStrike() noexcept
{
    // A look before the exchange: most blocks find no strike, and a look costs no lock.
    if (pendingStrike.load (std::memory_order_relaxed) < 0.0f)
        return;

    const float strength = pendingStrike.exchange (-1.0f, std::memory_order_acquire);

    if (strength < 0.0f)
        return;

    const float amplitude = (strength * 1.8f + 0.6f) * good.strikeGain;

    for (auto& tank : tanks)
        tank.strike (amplitude);
}

//==============================================================================
void SpringReverb::updateBandRouting()
{
    const bool low = bandLow.load(), mid = bandMid.load(), top = bandTop.load();
    const auto row = std::find_if (std::begin (bandRows), std::end (bandRows),
                                   [&] (const BandRow& r) { return r.low == low && r.mid == mid && r.top == top; });

    inputMuted.store (row->muted);
    inputHighPassOn.store (row->highPassOn);
    inputLowPassOn.store (row->lowPassOn);

    if (row->highPassOn)
        inputHighPassFreq.store (row->highPassFreq);

    if (row->lowPassOn)
        inputLowPassFreq.store (row->lowPassFreq);

    // From the row itself, so that two writers at once still each hand over a whole row.
    publishBandRouting ({row->muted, row->highPassOn, row->highPassFreq, row->lowPassOn, row->lowPassFreq});
}

void SpringReverb::publishBandRouting (const BandRouting& r)
{
    publishedRouting.publish (
        [&] (auto& values)
        {
            values[0].store (r.muted ? 1.0f : 0.0f, std::memory_order_relaxed);
            values[1].store (r.highPassOn ? 1.0f : 0.0f, std::memory_order_relaxed);
            values[2].store (r.highPassFreq, std::memory_order_relaxed);
            values[3].store (r.lowPassOn ? 1.0f : 0.0f, std::memory_order_relaxed);
            values[4].store (r.lowPassFreq, std::memory_order_relaxed);
        });
}

void SpringReverb::adoptBandRouting() noexcept
{
    // A writer got in between, or nothing is new: keep the routing we have and look again next block.
    PublishedFloats<5>::Values copy;
    if (!publishedRouting.adopt (copy))
        return;

    routing.muted = copy[0] != 0.0f;
    routing.highPassOn = copy[1] != 0.0f;
    routing.highPassFreq = copy[2];
    routing.lowPassOn = copy[3] != 0.0f;
    routing.lowPassFreq = copy[4];
}

//==============================================================================
void SpringReverb::readBlockSettings() noexcept
{
    // A table walked by one short loop, which takes less of the processor's instruction cache
    // on every block than the reads written out one by one.
    static constexpr std::pair<std::atomic<float> SpringReverb::*, float BlockSettings::*> fields[] = {
        {&SpringReverb::roomSizeAmount, &BlockSettings::roomSizeAmount},
        {&SpringReverb::dampingAmount, &BlockSettings::dampingAmount},
        {&SpringReverb::dispersionAmount, &BlockSettings::dispersionAmount},
        {&SpringReverb::dwell, &BlockSettings::dwell},
        {&SpringReverb::wetLevel, &BlockSettings::wetLevel},
        {&SpringReverb::width, &BlockSettings::width},
        {&SpringReverb::strikeGain, &BlockSettings::strikeGain},
    };

    for (const auto& [field, lastGood] : fields)
        readFinite (this->*field, good.*lastGood);
}

void SpringReverb::writeInput (const juce::dsp::AudioBlock<const float>& block, float gain) noexcept
{
    const int numSamples = (int) block.getNumSamples();

    if (!(gain > minimumSendGain) || numSamples > sendBuffer.getNumSamples())
        return;

    const int channels = std::min ((int) block.getNumChannels(), sendBuffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
        sendBuffer.addFrom (c, 0, block.getChannelPointer ((size_t) c), numSamples, gain);

    sentSamples = std::max (sentSamples, numSamples);
    sendPending.store (true, std::memory_order_relaxed);
}

void SpringReverb::discardSend() noexcept
{
    // Only what was sent: a host that prepared long blocks and plays short ones would otherwise
    // clear the whole prepared length every block.
    if (!sendPending.load (std::memory_order_relaxed))
        return;

    sendBuffer.clear (0, sentSamples);
    sentSamples = 0;
    sendPending.store (false, std::memory_order_relaxed);
}

bool SpringReverb::holdsNothing() noexcept
{
    if (wetRamp.isSmoothing() || dwellRamp.isSmoothing() || roomSizeRamp.isSmoothing() || dampingRamp.isSmoothing() ||
        dispersionRamp.isSmoothing())
        return false;

    // A filter out of the path keeps its memory untouched until it comes back in.
    const bool inputQuiet = routing.muted || ((!routing.highPassOn || inputHighPassState == 0.0f) &&
                                              (!routing.lowPassOn || inputLowPassState == 0.0f));
    const bool shapingQuiet = shapeBright == std::array<float, 2>{} && shapeBody == std::array<float, 2>{};

    return inputQuiet && shapingQuiet && outFilt.isResting() && tanks[0].holdsNothing() && tanks[1].holdsNothing();
}

void SpringReverb::updateMeter (float blockPeak) noexcept
{
    outputLevel.store (0.85f * outputLevel.load (std::memory_order_relaxed) + 0.15f * blockPeak,
                       std::memory_order_relaxed);
}

bool SpringReverb::process (const juce::dsp::AudioBlock<float>& block, bool blockIsSilent) noexcept
{
    const NestedNoDenormals noDenormals;
    const int numSamples = (int) block.getNumSamples();

    if (!prepared || !enabled.load (std::memory_order_relaxed) || numSamples <= 0)
    {
        discardSend();
        return false;
    }

    adoptBandRouting();
    readBlockSettings();
    takeStrike();

    // A table walked by one loop, like the settings: each ramp glides to its setting, all but
    // the wet level held to the unit range.
    static constexpr std::tuple<juce::SmoothedValue<float> SpringReverb::*, float BlockSettings::*, bool> ramps[] = {
        {&SpringReverb::wetRamp, &BlockSettings::wetLevel, false},
        {&SpringReverb::dwellRamp, &BlockSettings::dwell, true},
        {&SpringReverb::roomSizeRamp, &BlockSettings::roomSizeAmount, true},
        {&SpringReverb::dampingRamp, &BlockSettings::dampingAmount, true},
        {&SpringReverb::dispersionRamp, &BlockSettings::dispersionAmount, true},
    };

#pragma GCC unroll 1
    for (const auto& [ramp, setting, unitRange] : ramps)
    {
        const float target = unitRange ? clampUnit (good.*setting) : good.*setting;

        if (target != (this->*ramp).getTargetValue())
            retarget (this->*ramp, target);
    }

    const bool mastersSent = send1.load (std::memory_order_relaxed) || send2.load (std::memory_order_relaxed);
    resting = !sendPending.load (std::memory_order_relaxed) && (blockIsSilent || !mastersSent) && holdsNothing();

    if (resting && skipSilence)
    {
        outFilt.processSilence (numSamples);
        updateMeter (0.0f);
        return false;
    }

    // Computed in full (tests only), a resting block must leave the drift where skipping would.
    const std::array<SpringTank::Drift, 2> drift{tanks[0].getDrift(), tanks[1].getDrift()};

    const float peak = renderSegments (block);

    if (resting)
    {
        for (size_t t = 0; t < tanks.size(); ++t)
            tanks[t].setDrift (drift[t]);
    }

    updateMeter (peak);
    discardSend();
    return !resting;
}

float SpringReverb::renderSegments (const juce::dsp::AudioBlock<float>& block) noexcept
{
#if FENMARQ_HAS_WIDE_PATH
    if (wide)
        return renderSegmentsWide (block);
#endif

    return renderSegmentsIn (block);
}

#if FENMARQ_HAS_WIDE_PATH
// The same loops compiled for AVX2 with FMA: fused multiply-adds round differently.
float SpringReverb::renderSegmentsWide (const juce::dsp::AudioBlock<float>& block) noexcept
{
    return renderSegmentsIn (block);
}
#endif

forcedinline float SpringReverb::renderSegmentsIn (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numSamples = (int) block.getNumSamples();
    float peak = 0.0f;

    for (int start = 0; start < numSamples; start += maxBlockSize)
        processSegment (block, start, std::min (maxBlockSize, numSamples - start), peak);

    return peak;
}

forcedinline void SpringReverb::processSegment (const juce::dsp::AudioBlock<float>& block, int start, int numSamples,
                                                float& peak) noexcept
{
    conditionInput (block, start, numSamples);
    processTanks (numSamples);

    const int numChannels = (int) block.getNumChannels();
    const int wetChannels = numChannels == 1 ? 1 : 2;
    float* wetL = wetBuffer.getWritePointer (0);
    float* wetR = wetBuffer.getWritePointer (1);
    const float spread = good.width;

    const auto widen = [&] (auto nextWet)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float mid = (wetL[i] + wetR[i]) / 2.0f;
            const float side = (wetL[i] - wetR[i]) / 2.0f * spread;
            const float l = mid + side;
            const float r = mid - side;
            const float w = nextWet() * 0.6f;

            if (wetChannels == 1)
            {
                wetL[i] = w * (l + r) / 2.0f;
            }
            else
            {
                wetL[i] = w * l;
                wetR[i] = w * r;
            }
        }
    };

    if (wetRamp.isSmoothing())
        widen ([this] { return wetRamp.getNextValue(); });
    else
        widen ([wet = wetRamp.getTargetValue()] { return wet; });

    outFilt.process (juce::dsp::AudioBlock<float> (wetBuffer.getArrayOfWritePointers(), (size_t) wetChannels, 0,
                                                   (size_t) numSamples));

    // The peak in a local: kept in the caller's variable, every sample would wait for the
    // store of the one before.
    float segmentPeak = peak;

    for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
    {
        float* out = block.getChannelPointer ((size_t) ch) + start;
        const float* wet = wetBuffer.getReadPointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            out[i] += wet[i];
            segmentPeak = std::max (segmentPeak, std::abs (wet[i]));
        }
    }

    peak = segmentPeak;
}

forcedinline void SpringReverb::conditionInput (const juce::dsp::AudioBlock<float>& block, int start,
                                                int numSamples) noexcept
{
    float* x = tankInput.getWritePointer (0);

    // The whole master block, when SEND 1 or SEND 2 is on.
    const int numChannels = (int) block.getNumChannels();
    const bool mastersSent =
        (send1.load (std::memory_order_relaxed) || send2.load (std::memory_order_relaxed)) && numChannels > 0;

    if (mastersSent)
    {
        std::fill (x, x + numSamples, 0.0f);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* in = block.getChannelPointer ((size_t) ch) + start;
            for (int i = 0; i < numSamples; ++i)
                x[i] += in[i];
        }

        for (int i = 0; i < numSamples; ++i)
            x[i] /= (float) numChannels;
    }

    // The siren's send, staged by the processor for this block, is taken in the filters' own
    // pass rather than one of its own.
    const int sendChannels = std::min (2, sendBuffer.getNumChannels());
    const bool sent = sendPending.load (std::memory_order_relaxed) && sendChannels > 0;
    const int sendCount = sent ? std::clamp (sendBuffer.getNumSamples() - start, 0, numSamples) : 0;
    const float* s0 = sendBuffer.getReadPointer (0, sendCount > 0 ? start : 0);
    const float* s1 = sendBuffer.getReadPointer (std::max (sendChannels - 1, 0), sendCount > 0 ? start : 0);

    const float highPassCoeff = std::clamp ((float) (1.0 - twoPi * routing.highPassFreq / sampleRate), 0.0f, 0.9999f);
    const float lowPassCoeff = std::clamp ((float) (twoPi * routing.lowPassFreq / sampleRate), 0.0f, 1.0f);
    float highPassState = inputHighPassState, lowPassState = inputLowPassState;

    for (int i = 0; i < numSamples; ++i)
    {
        float v = mastersSent ? x[i] : 0.0f;

        if (i < sendCount)
            v += sendChannels == 2 ? (s0[i] + s1[i]) / 2.0f : s0[i];

        // One bad sample from upstream must not leave the springs ringing with it for good.
        if (!std::isfinite (v))
            v = 0.0f;

        if (routing.muted)
        {
            v = 0.0f;
        }
        else
        {
            if (routing.highPassOn)
            {
                const float s = highPassCoeff * highPassState + v;
                v = s - highPassState;
                highPassState = s;
            }

            if (routing.lowPassOn)
            {
                lowPassState = onePoleStep (lowPassState, v, lowPassCoeff);
                v = lowPassState;
            }
        }

        x[i] = v;
    }

    inputHighPassState = highPassState;
    inputLowPassState = lowPassState;
}

forcedinline void SpringReverb::processTanks (int numSamples) noexcept
{
    // The loop's controls for one sample, in the order of the runs below.
    auto controlsFor = [this] (float dw, float rs, float dm, float dp)
    {
        const float drive = 1.0f + 19.0f * dw;
        const float dampHz = 2500.0f + 2500.0f * dm;

        // Knobs at rest give the same values sample after sample: compute those once.
        if (drive != cachedDrive)
        {
            cachedDrive = drive;
            cachedTanhDrive = std::tanh (drive);
        }

        if (dampHz != cachedDampHz)
        {
            cachedDampHz = dampHz;
            cachedLowPass = SpringTank::loopLowPassCoefficient (dampHz, sampleRate);
        }

        return std::array<float, 5>{drive, cachedTanhDrive, 0.55f + 0.42f * rs, 0.22f + 0.46f * dp, cachedLowPass};
    };

    static constexpr std::vector<float> SpringReverb::*runs[] = {&SpringReverb::driveRun, &SpringReverb::tanhDriveRun,
                                                                 &SpringReverb::loopGainRun, &SpringReverb::allpassRun,
                                                                 &SpringReverb::lowPassRun};

    if (dwellRamp.isSmoothing() || roomSizeRamp.isSmoothing() || dampingRamp.isSmoothing() ||
        dispersionRamp.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto now = controlsFor (dwellRamp.getNextValue(), roomSizeRamp.getNextValue(),
                                          dampingRamp.getNextValue(), dispersionRamp.getNextValue());

            for (size_t c = 0; c < now.size(); ++c)
                (this->*runs[c])[(size_t) i] = now[c];
        }

        steadyControls = 0;
    }
    else
    {
        // Knobs at rest: the same values for every sample, and the runs still hold them from the
        // blocks before as far as they were laid down then.
        const auto now = controlsFor (dwellRamp.getTargetValue(), roomSizeRamp.getTargetValue(),
                                      dampingRamp.getTargetValue(), dispersionRamp.getTargetValue());
        bool changed = false;

        for (size_t c = 0; c < now.size(); ++c)
            changed |= (this->*runs[c])[0] != now[c];

        if (changed)
            steadyControls = 0;

        if (steadyControls < numSamples)
        {
            for (size_t c = 0; c < now.size(); ++c)
                std::fill ((this->*runs[c]).begin() + steadyControls, (this->*runs[c]).begin() + numSamples, now[c]);

            steadyControls = numSamples;
        }
    }

    const SpringTank::Controls controls{driveRun.data(), tanhDriveRun.data(), loopGainRun.data(), allpassRun.data(),
                                        lowPassRun.data()};
    float* yL = wetBuffer.getWritePointer (0);
    float* yR = wetBuffer.getWritePointer (1);
    SpringTank::processPair (tanks[0], tanks[1], tankInput.getReadPointer (0), controls, yL, yR, numSamples);

    // Output shaping: a bright low-pass with a little of a slow body under it, then soft clip.
    float brightL = shapeBright[0], brightR = shapeBright[1];
    float bodyL = shapeBody[0], bodyR = shapeBody[1];

    for (int i = 0; i < numSamples; ++i)
    {
        brightL = onePoleStep (brightL, yL[i], shapeBrightCoeff);
        brightR = onePoleStep (brightR, yR[i], shapeBrightCoeff);
        bodyL = onePoleStep (bodyL, brightL, shapeBodyCoeff);
        bodyR = onePoleStep (bodyR, brightR, shapeBodyCoeff);
        yL[i] = 1.4f * (brightL + 0.35f * bodyL);
        yR[i] = 1.4f * (brightR + 0.35f * bodyR);
    }

    shapeBright = {brightL, brightR};
    shapeBody = {bodyL, bodyR};

    // A side at a time: one saturator in the loop rather than two side by side.
    for (float* y : {yL, yR})
        for (int i = 0; i < numSamples; ++i)
            y[i] = fastTanh (y[i]) * 0.75f;
}
