#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    Engine FQ1: the SE-1 transistor dub siren, sample by sample. A timing capacitor charges
    (CHARGE) and falls (FALL) under a low-frequency square; the charge curve, the square or
    both sweep the pitch of a pulse oscillator. WAIL FAST / WAIL SLOW push the pitch up to two
    octaves higher, RISE / DIVE shift it by an octave; the pulse is overdriven and shaped by the
    circuit's coupling, body and tone filters.

    Threads:
    - constructor, prepare: message thread while audio is stopped.
    - render: audio thread only; no allocation, no lock. It reads every parameter once per
      call; a field holding NaN or infinity is ignored (the last good value, at first the
      default, stays and is written back into the field).
    - parameters, holds, active, retriggerPending: atomics that any thread may write.
    - currentPitch: written by render, read by the displays.
    - everything private is the audio thread's own state.
*/
class SE1Model
{
public:
    SE1Model();

    /** Message thread, audio stopped. A rate that is not finite and positive counts as 44100. */
    void prepare (double newSampleRate);

    /** Audio thread: adds count model samples to values. */
    void render (float* values, int count) noexcept;

    /** Band-limiting residual for a step at phase 0 of a unit-period wave advancing by dt per
        sample (both engines' oscillators use it). */
    static double polyBlepResidual (double t, double dt) noexcept
    {
        if (dt <= 0.0)
            return 0.0;

        if (t < dt)
        {
            const double u = t / dt;
            return 2.0 * u - u * u - 1.0;
        }

        if (t > 1.0 - dt)
        {
            const double u = (t - 1.0) / dt;
            return u * u + 2.0 * u + 1.0;
        }

        return 0.0;
    }

    // Parameters (FREQUENCY, DEPTH, SPEED, CHARGE, FALL, SHAPE, TONE, DRIVE)
    std::atomic<float> shPitch{250.0f};
    std::atomic<float> shDepth{17.5f};
    std::atomic<float> shRate{1.23f};
    std::atomic<float> shCharge{100.0f};
    std::atomic<float> shFall{440.0f};
    std::atomic<float> shPW{0.5f};
    std::atomic<float> shTone{4000.0f};
    std::atomic<float> shDrive{0.5f};
    std::atomic<int> shRoute{2};

    // Holds and requests
    std::atomic<bool> wailFastHold{false};
    std::atomic<bool> wailSlowHold{false};
    std::atomic<bool> riseHold{false};
    std::atomic<bool> diveHold{false};
    std::atomic<bool> active{false};
    std::atomic<bool> retriggerPending{false};

    // The model's frequency after the last render, for the displays.
    std::atomic<float> currentPitch{250.0f};

private:
    // Tests spoil the state below, as a blow-up would, to show the model heals; nothing else
    // reaches past the fields and methods above.
    friend struct SE1ModelProbe;

    struct CallSettings;

    // A parameter field, its last finite value and its smoother: the per-call reads walk this
    // table in one short loop rather than spelling out each parameter.
    struct SmoothedParameter
    {
        std::atomic<float> SE1Model::*field;
        float SE1Model::*lastGood;
        juce::SmoothedValue<double> SE1Model::*smoother;
    };
    static const SmoothedParameter smoothedParameters[6];

    void deriveRateCoefficients() noexcept;
    void clearState() noexcept;
    void healState() noexcept;
    CallSettings beginCall() noexcept;

    // The oscillator, the charge wave, the output fade and the output filters. A value that
    // stops being a number puts the model at rest at the next render instead of silencing it
    // for good.
    double oscPhase = 0.0;
    double chargeLevel = 0.0;
    double activeGain = 0.0;
    double toneState = 0.0;
    double outputState = 0.0;

    // Fixed by the circuit: the output level, and how far the wail holds push the pitch (two
    // octaves: a factor of 2^(24/12) - 1 on top of it).
    static constexpr float modelLevel = 0.8f;
    static constexpr double wailFactor = 3.0;

    // Parameter smoothing: 15 ms, the tone 30 ms.
    juce::SmoothedValue<double> pitchSmoother, depthSmoother, rateSmoother, shapeSmoother, driveSmoother, toneSmoother;

    // Model state (audio thread)
    double sampleRate = 44100.0;
    double lfoPhase = 0.0;
    double squareLevel = 0.0;
    double wailLevel = 0.0;
    double gateGain = 1.0;
    double riseDiveOctaves = 0.0;
    bool freeRunLatch = false;
    double previousDriven = 0.0;
    double couplingState = 0.0;
    double bodyState = 0.0;
    double bodyCoeff = 0.0;
    double activeCoeff = 0.0;
    double couplingCoeff = 0.999;
    bool lastWailFast = true;
    double pitchHz = 250.0;
    bool wasActive = false;

    // Coefficients that depend on the rate only (prepare).
    double invRate = 1.0 / 44100.0;
    double wailFastAttack = 0.0, wailSlowAttack = 0.0, squareSmoothing = 0.0, gateSmoothing = 0.0;
    double wailFastRelease = 0.0, wailSlowRelease = 0.0, riseDiveSmoothing = 0.0;
    double outputSmoothing = 0.0, maxCornerHz = 0.45 * 44100.0;

    // Results of the costly per-sample formulas, recomputed only when their input moves
    // (the smoothers hold still most of the time).
    double memoDepth = 0.0, memoDepthFactor = 0.0;
    double memoRiseDive = 0.0, memoRiseDiveFactor = 1.0;
    double memoToneHz = -1.0, memoToneCoeff = 0.0;
    double memoDriveInput = 0.0, memoDriven = 0.0;
    double memoCharge = -1.0, memoChargeCoeff = 0.0;

    // Last finite value of each parameter field.
    float goodPitch = 250.0f, goodDepth = 17.5f, goodRate = 1.23f, goodCharge = 100.0f, goodFall = 440.0f,
          goodShape = 0.5f, goodTone = 4000.0f, goodDrive = 0.5f;
};
