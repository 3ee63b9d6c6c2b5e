#pragma once

#include "engine/dsp/Biquad.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/**
    The resonant low-pass or high-pass after the spring tanks, with a soft clip that keeps a
    resonant peak in bounds. The cutoff either glides toward its target or, stepped, jumps to
    it, once every 16 samples; the resonance always glides.

    Threads:
    - prepare, reset: message thread while audio is stopped.
    - process, processSilence: audio thread. Coefficients are computed there, into plain
      fields, so nothing the audio thread reads is ever freed.
    - setEnabled, setHighPass, setCutoff, setResonance: the panels and the session, on the
      message thread while audio runs. Each stores its value before it raises the hand-over
      that the audio thread takes at its next block. Values that are not finite are ignored
      (the last good value stays).
*/
class ReverbOutputFilter
{
public:
    ReverbOutputFilter();

    void prepare (double newSampleRate, int maximumBlockSize, int numChannels);
    void reset() noexcept;

    /** Filters the first one or two channels of the block in place, when enabled. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** A filter coming back on starts from fresh coefficients and an empty memory. */
    void setEnabled (bool shouldBeOn) noexcept;

    /** New coefficients at the next block; a change of type also clears the memory, so no
        state of the other kind meets them. */
    void setHighPass (bool shouldBeHighPass) noexcept;

    /** The cutoff is taken at the next block at once, not glided to. */
    void setCutoff (float hz) noexcept;

    /** The resonance glides toward a new value by itself: nothing needs handing over. */
    void setResonance (float q) noexcept;

    /** Whether silence in gives silence out: the filter is off, or its memory is clear. */
    bool isResting() const noexcept;

    /** What process does to numSamples of silence, for a resting filter: the samples stay
        zero, so only the segment clock and the cutoff's glide move. */
    void processSilence (int numSamples) noexcept;

    // What the panels and the session show; set through the setters above.
    std::atomic<bool> enabled{false};
    std::atomic<bool> highPass{false};
    std::atomic<float> cutoff{20000.0f};
    std::atomic<float> resonance{0.707f};

    // Cutoff jumps to each point instead of gliding to it.
    std::atomic<bool> stepped{false};

private:
    static constexpr int segmentLength = 16;

    // What a block reads once at its start.
    struct BlockTargets
    {
        float cutoff, resonance;
        bool jump;
    };

    /** Designs the biquad for appliedCutoff and appliedResonance (again only when either,
        the kind or the rate changed). */
    void updateCoefficients() noexcept;

    /** Highest cutoff the filter uses at the current rate (a biquad near Nyquist blows up). */
    float maximumCutoff() const noexcept;

    float clampCutoff (float hz) const noexcept;
    void advanceSegment (const BlockTargets& targets) noexcept;
    BlockTargets beginBlock() noexcept;
    /** The values the panels show must stay numbers too. */
    void keepShownValuesFinite() noexcept;

    Biquad coeffs;
    std::array<BiquadState, 2> memory; // left, right
    float designedCutoff = -1.0f, designedResonance = -1.0f;
    bool designedHighPass = false;
    double sampleRate = 44100.0;

    // Hand-over from the setters: the targets, then the flags that the next block takes.
    std::atomic<float> pendingCutoff{20000.0f};
    std::atomic<float> pendingResonance{0.707f};
    std::atomic<bool> coeffsDirty{false};
    std::atomic<bool> resetPending{false};

    float appliedCutoff = 20000.0f;
    float appliedResonance = 0.707f;
    float outputScale = 1.0f;
    float goodCutoff = 20000.0f, goodResonance = 0.707f;
    // Counts through each 16-sample segment across blocks, so the result does not depend on
    // how the host cuts the stream into blocks.
    int segmentPosition = 0;

    JUCE_LEAK_DETECTOR (ReverbOutputFilter)
};
