#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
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

    /** Audio thread: limits the channels in place; right may be null (mono). */
    void process (float* left, float* right, int numSamples) noexcept;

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
    void rebuildAverage (int newLength) noexcept;

    // Audio-thread state
    int writeIndex = 0;
    int averageLength = 1;
    double averageSum = 1.0;
    float gainState = 1.0f;
    int queueHead = 0;
    int queueCount = 0;
    int64_t sampleCounter = 0;

    // Last good settings, so a bad store never reaches the gain computer.
    float goodCeiling = 0.977f;
    float goodAttackMs = 0.5f;
    float goodReleaseCoeff = 0.999f;
    float goodReleaseMs = 100.0f;

    std::vector<float> delayLeft, delayRight;
    std::vector<float> averageRing;
    std::vector<float> queueValues;
    std::vector<int64_t> queueTimes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookaheadLimiter)
};
