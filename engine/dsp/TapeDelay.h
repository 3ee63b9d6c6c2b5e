#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/dsp/Biquad.h"
#include "engine/dsp/PublishedFloats.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

/**
    The tape echo: a four-second loop with a gliding (or sample-and-hold) head, wow and
    flutter, a head low-pass and an 80 Hz low cut on every pass, an optional darker tone
    stage, tape saturation in the loop and a freeze that holds the loop at unity gain.
    The band switches (hpOn / lpOn, set by the band routing) filter the send on its way onto
    the tape, so LOW / MID / HIGH choose what the echo hears.

    Threads:
    - prepare, reset: message thread while audio is stopped (prepare allocates).
    - process, writeInput: audio thread; no allocation, no lock.
    - Settings are atomics that any thread may write; process reads them once per block
      and ignores values that are not finite (the last good value stays).
    - updateDelaySamples, setDelayMs, setFeedback, setFeedbackAndRamp, setMix, setSandHRate,
      setSandHDepth, setSampleAndHold, setFreeze: any thread, the audio thread included (host automation);
      lock-free.
    - updateHighPassFilter, updateBandFilters, updateDampingFilter, updateTapeHeadFilter,
      updateBandRouting, setDamp, setHighPassFrequency, resetToDefaults: message thread (never
      the audio thread). They design plain coefficients and publish them through a sequence
      counter; process copies them in at the start of a block, so the audio thread never reads
      a half-written set and nothing it reads is ever freed.
    - outputLevel: written by process, read by the meters.
    - lineLength, sendLine, writePosition: the processor adds its send ahead of the head on the
      audio thread (writeInput does the same).
    - setSilenceSkipping: tests only, before audio runs.

    The loop runs in spans of a few dozen samples: the clocks for the whole span first, then
    each stage over the span in a short loop of its own. Where the processor has AVX2 (asked
    once in prepare) some of those loops take four or eight samples to a register; they do
    the plain loops' operations in the same order for every sample, so both render the same
    samples to the bit.

    Silence: once both lines, the filter memories and the send hold nothing but zeros and the
    gain ramps stand still, a block adds exactly nothing; process then skips the tape and only
    moves the clocks (wow, flutter, sample-and-hold, the delay glide) exactly as far as the
    sounding path would have, so the next sound finds them where it would have anyway.
*/
class TapeDelay
{
public:
    TapeDelay();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    void writeInput (const juce::dsp::AudioBlock<const float>& block, float gain) noexcept;

    /** Adds the wet echo to the block. Returns false when the echo rested: it held nothing and
        was sent nothing, so the block is left exactly as it was. */
    bool process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Whether the last block found the echo at rest (silent, see process). */
    bool isResting() const noexcept { return resting; }

    /** Tests only: with false, a resting echo still runs its blocks through the tape in full,
        which must give the same samples. */
    void setSilenceSkipping (bool shouldSkip) noexcept { skipSilence = shouldSkip; }

    void updateDelaySamples() noexcept;
    void setDelayMs (float ms) noexcept;
    void setFeedback (float newFeedback) noexcept;
    void setFeedbackAndRamp (float newFeedback, float rampSeconds) noexcept;
    void setMix (float newMix) noexcept;
    void setDamp (float newDamp);
    void setHighPassFrequency (float hz);
    void setSandHRate (float hz) noexcept;
    void setSandHDepth (float ms) noexcept;
    void setSampleAndHold (bool on) noexcept;
    /** INF: on holds the loop at unity gain, reached within 50 ms; off lets it go, the loop
        gain gliding back over 2.2 s (a release without a freeze leaves the glide alone). */
    void setFreeze (bool shouldFreeze) noexcept;

    void updateHighPassFilter();
    void updateBandFilters();
    void updateDampingFilter();
    void updateTapeHeadFilter();
    void updateBandRouting();
    void resetToDefaults();

    static float tapeSaturate (float x) noexcept;

    // Settings
    std::atomic<float> delayMs{375.0f};
    std::atomic<float> feedback{0.31f};
    std::atomic<float> feedbackRampTime{0.05f};
    std::atomic<float> mix{1.0f};
    std::atomic<float> output{1.0f};
    std::atomic<bool> freeze{false};
    std::atomic<bool> enabled{true};
    std::atomic<float> wowRate{0.5f};
    std::atomic<float> wowDepth{0.4f};
    std::atomic<float> flutterRate{6.0f};
    std::atomic<float> flutterDepth{0.08f};
    std::atomic<float> saturation{1.5f};
    std::atomic<float> tapeLPFreq{4500.0f};
    std::atomic<float> damp{0.0f};
    std::atomic<bool> sandHOn{false};
    std::atomic<float> sandHRate{2.0f};
    std::atomic<float> sandHDepth{100.0f};
    std::atomic<bool> bandLow{false}, bandMid{true}, bandTop{true};
    std::atomic<float> crossoverLow{200.0f}, crossoverHigh{4500.0f};
    std::atomic<float> hpFreq{280.0f};
    std::atomic<bool> hpOn{false};
    std::atomic<float> lpFreq{20000.0f};
    std::atomic<bool> lpOn{false};
    std::atomic<bool> send1{false}, send2{false};

    // What the session and the meters read: the delay length asked for and the one the head
    // is at, the output level.
    std::atomic<int> delaySamples{1};
    std::atomic<int> currentDelaySamples{1};
    std::atomic<float> outputLevel{0.0f};

    // Where each filter's coefficients and memories sit in the echo's tables.
    enum FilterSlot
    {
        highPassSlot,
        bandLowPassSlot,
        dampingSlot,
        tapeHeadSlot,
        lowCutSlot,
        numFilterSlots
    };

private:
    // Tests spoil the send line as a blow-up would, seed the sample-and-hold head and follow
    // the feedback's glide; nothing else reaches past the methods and fields above.
    friend struct TapeDelayProbe;

    // The clocks' steps for one block.
    struct BlockClock
    {
        double wowStep = 0.0, flutterStep = 0.0, sandHStep = 0.0;
        bool holdOn = false;
        int glideTarget = 1;
        float sandHCentre = 375.0f, sandHSpread = 0.0f;
    };

    // Last good settings, refreshed once per block.
    struct Settings
    {
        float delayMs = 375.0f, feedback = 0.31f, feedbackRampTime = 0.05f;
        float mix = 1.0f, output = 1.0f, damp = 0.0f;
        float wowRate = 0.5f, wowDepth = 0.4f, flutterRate = 6.0f, flutterDepth = 0.08f;
        float saturation = 1.5f, sandHRate = 2.0f, sandHDepth = 100.0f;
    };

    float safeCutoff (float hz) const noexcept;
    Biquad designLowPass (float hz, float q) const noexcept;
    Biquad designHighPass (float hz, float q) const noexcept;
    void publish (std::initializer_list<std::pair<FilterSlot, Biquad>> designs);
    void adoptPublishedCoefficients() noexcept;
    void readSettings() noexcept;
    void clearFilterStates() noexcept;
    int delayLengthFor (float ms) const noexcept;
    int drawHeldDelay (const BlockClock& clock) noexcept;
    void glideFor (int target, int numSamples) noexcept;
    void runClocks (const BlockClock& clock, int numSamples) noexcept;
    bool holdsNothing (bool hpActive, bool lpActive, bool dampOn) const noexcept;
    void updateMeter (float blockPeak) noexcept;

    // Engine state (audio thread): the loop, the line the send lands on, the head's random
    // steps and the feedback on its glide.
    double sampleRate = 44100.0;
    int lineLength = 1;
    juce::AudioBuffer<float> delayLine, sendLine;
    int writePosition = 0;
    juce::Random random;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> feedbackRamp;
    double smoothedDelaySamples = 1.0;
    double wowPhase = 0.0, flutterPhase = 0.0, sandHPhase = 0.0;
    float sandHValue = 0.5f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> inputRamp;
    float appliedRampTime = 0.05f;

    Settings good;
    std::array<Biquad, numFilterSlots> coeffs;
    std::array<std::array<BiquadState, 2>, numFilterSlots> filterStates;

    // Silence, kept as the tape plays rather than found by searching the lines: how many of
    // the latest writes onto the tape were zero in both lines (all of it once this reaches
    // lineLength), and how far ahead of the head the send line holds anything.
    int quietWrites = 0;
    int sendAhead = 0;
    bool resting = true;
    bool skipSilence = true;

    // Whether the loop takes its wide instructions, asked once as the echo is prepared.
    bool wideLoops = false;

    // Hand-over of designed coefficients: writers make the counter odd, store, make it even.
    PublishedFloats<numFilterSlots * 5> publishedCoeffs; // b0 b1 b2 a1 a2 per slot

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeDelay)
};
