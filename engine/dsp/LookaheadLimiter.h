#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

/**
    The master brick-wall limiter: stereo-linked, it delays the output by a few
    milliseconds so the gain is already down when a peak leaves.

    Threads:
    - prepare, reset: message thread while audio is stopped (prepare allocates).
    - process: audio thread; no allocation, no lock.
    - ceiling, enabled, attackMs, releaseMs, releaseCoeff: written by the session reader on
      the message thread while audio may run, read once per block by process. Values that
      are not finite are ignored there (the last good value stays).
    - the three meters: written by process, readable from any thread.
    - setSilenceSkipping: tests only, before audio runs.

    Silence: once the look-ahead line holds only zeros, every gain in the window is 1 and the
    gain has settled where its release leaves it, a block of silence comes out as silence and
    changes nothing but the clocks; process then skips the samples when its caller says the
    block is silent.
*/
class LookaheadLimiter
{
public:
    LookaheadLimiter();

    /** Message thread, audio stopped: sizes every buffer for the rate, clears the state and
        derives the release coefficient. A rate that is not finite and positive is ignored. */
    void prepare (double newSampleRate);

    /** Message thread, audio stopped: empties the delay lines and the gain history. */
    void reset() noexcept;

    /** Audio thread: limits the channels in place; right may be null (mono). inputIsSilent:
        the caller knows every input sample is +0, which lets a resting limiter skip them. */
    void process (float* left, float* right, int numSamples, bool inputIsSilent = false) noexcept;

    /** Whether the last block found the limiter at rest (see above). */
    bool isResting() const noexcept { return resting; }

    /** The largest magnitude each channel put out in the last block (right: the left one's for
        a mono block). Audio thread: the processor's output meters take them from here rather
        than search its blocks again. */
    struct OutputPeaks
    {
        float left = 0.0f, right = 0.0f;
    };

    OutputPeaks getLastOutputPeaks() const noexcept { return lastOutputPeaks; }

    /** Tests only: with false, a resting limiter still runs its blocks sample by sample,
        which must give the same samples. */
    void setSilenceSkipping (bool shouldSkip) noexcept { skipSilence = shouldSkip; }

    /** Release coefficient for a time in milliseconds at a rate. */
    static float releaseCoeffFor (float releaseMilliseconds, double rate) noexcept;

    // Settings (session)
    std::atomic<float> ceiling{0.977f};
    std::atomic<bool> enabled{true};
    std::atomic<float> attackMs{0.5f};
    std::atomic<float> releaseMs{100.0f};
    std::atomic<float> releaseCoeff{0.999f};

    // Set by prepare; the processor reports lookaheadSamples as its latency.
    double sampleRate = 44100.0;
    int lookaheadSamples = 0;

    // Meters: block maxima of the last processed block.
    std::atomic<float> gainReductionMeter{0.0f};
    std::atomic<float> inputPeakMeter{0.0f};
    std::atomic<float> outputPeakMeter{0.0f};

private:
    /** The look-ahead for a rate: at least 8 samples, else 3 ms rounded up. */
    static int lookaheadForRate (double rate) noexcept;

    void readSettings() noexcept;
    void publishMeters (float inputPeak, OutputPeaks outputPeaks, float gainReduction) noexcept;
    void rebuildAverage (int newLength) noexcept;
    bool settledFor (bool isEnabled, float attack, float release) const noexcept;

    // Audio-thread state
    int writeIndex = 0;
    int averageLength = 1;
    double averageSum = 1.0;
    float gainState = 1.0f;
    int queueHead = 0;
    int queueCount = 0;
    int64_t sampleCounter = 0;

    // Samples in a row that took in nothing but +0 and left the gain where it was: past the
    // look-ahead, the line holds only zeros and the window only gains of 1.
    int quietRun = 0;
    bool resting = true;
    bool skipSilence = true;

    // Last good settings, so a bad store never reaches the gain computer.
    float goodCeiling = 0.977f;
    float goodAttackMs = 0.5f;
    float goodReleaseCoeff = 0.999f;
    float goodReleaseMs = 100.0f;
    float averagedAttackMs = std::numeric_limits<float>::quiet_NaN(); // the average's length is set from it
    OutputPeaks lastOutputPeaks;

    std::vector<float> delayLeft, delayRight;
    std::vector<float> averageRing;
    std::vector<float> queueValues;
    std::vector<int64_t> queueTimes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookaheadLimiter)
};
