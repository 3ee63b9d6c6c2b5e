#pragma once

#include <atomic>

class TapeDelay;
class LookaheadLimiter;

/** Levels shared by the siren section and the master strip with the audio thread. */
struct MixerState
{
    std::atomic<float> delaySend{1.0f};
    std::atomic<float> reverbSend{0.75f};
    float masterGain = 1.0f; // target of the master ramp; nothing in the instrument changes it
    std::atomic<bool> dryMute{false};
    std::atomic<float> peakLeft{0.0f};
    std::atomic<float> peakRight{0.0f};
    TapeDelay* delay = nullptr;
    LookaheadLimiter* limiter = nullptr;
};
