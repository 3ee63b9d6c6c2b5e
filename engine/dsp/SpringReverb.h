#pragma once

#include "engine/dsp/InstructionSet.h"
#include "engine/dsp/ReverbOutputFilter.h"
#include "engine/dsp/PublishedFloats.h"
#include "engine/dsp/SpringTank.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

/**
    The spring tank: the siren's reverb send (and, with SEND 1 or SEND 2, the whole master
    block) through three crossover bands into two springs, one per side, that differ only in
    loop length and wander; shaped, widened in mid/side, scaled by the wet level, through the
    optional output filter and added to the block. CRASH strikes both springs with noise.

    Threads:
    - prepare, reset: message thread while audio is stopped (prepare allocates).
    - process: audio thread; no allocation, no lock, no wait. It reads the settings once per
      block and ignores values that are not finite (the last good value stays).
    - writeInput: audio thread, just before process, which consumes and clears the send.
    - setRoomSize, setDamping, setWidth, setDispersion, setWetLevel, setFreeze, strike: any
      thread, the audio thread included (host automation, block controls); lock-free.
    - updateBandRouting: message thread (never the audio thread): the routing is handed over
      through a sequence counter, so process never sees a half-written routing.
    - The settings below are atomics that the panels and the session may also write directly.
    - outputLevel: written by process, read by the meters.
    - setSilenceSkipping: tests only, before audio runs.

    Silence: once both springs, the input filters, the output shaping and the output filter
    hold nothing but zeros, no send is staged and no setting is gliding, a block adds exactly
    nothing; process then skips the springs. While they rest, their slow random drift of the
    loop delay stands still rather than wander where nobody hears it.
*/
class SpringReverb
{
public:
    SpringReverb();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    /** Adds the siren's send, times gain, to what the next process feeds the springs. A gain
        at or below 0.01, or a block longer than the prepared block, sends nothing. */
    void writeInput (const juce::dsp::AudioBlock<const float>& block, float gain) noexcept;

    /** Adds the wet springs to the block. blockIsSilent: the caller knows the block holds only
        zeros, so SEND 1 and SEND 2 send nothing. Returns false when the reverb rested: it held
        nothing and was sent nothing, so the block is left exactly as it was. */
    bool process (const juce::dsp::AudioBlock<float>& block, bool blockIsSilent = false) noexcept;

    /** Whether the last block found the reverb at rest (silent, see process). */
    bool isResting() const noexcept { return resting; }

    /** Tests only: with false, a resting reverb still runs its blocks through the springs in
        full, which must give the same samples. */
    void setSilenceSkipping (bool shouldSkip) noexcept { skipSilence = shouldSkip; }

    void setRoomSize (float x) noexcept;
    void setDamping (float x) noexcept;
    void setWidth (float x) noexcept;
    void setDispersion (float x) noexcept;
    void setWetLevel (float x) noexcept;
    void setFreeze (bool shouldFreeze) noexcept;
    void strike (float strength) noexcept;
    void updateBandRouting();

    // Settings; each ...Amount (and tankSpread) is derived from its setting by the setter,
    // and by the constructor from these starting values.
    std::atomic<float> roomSize{0.92f};
    std::atomic<float> roomSizeAmount{0.0f};
    std::atomic<float> damping{0.18f};
    std::atomic<float> dampingAmount{0.0f};
    std::atomic<float> wetLevel{0.8f};
    std::atomic<float> width{1.0f};
    std::atomic<double> tankSpread{0.0};
    std::atomic<float> dispersion{0.62f};
    std::atomic<float> dispersionAmount{0.0f};
    std::atomic<float> dwell{0.25f};
    std::atomic<bool> freeze{false};
    std::atomic<bool> enabled{true};
    std::atomic<bool> send1{false}, send2{false};
    std::atomic<bool> bandLow{false}, bandMid{true}, bandTop{true};
    std::atomic<bool> inputHighPassOn{true}, inputLowPassOn{false};
    std::atomic<float> inputHighPassFreq{200.0f}, inputLowPassFreq{4000.0f};
    std::atomic<bool> inputMuted{false};
    std::atomic<float> strikeGain{1.0f};
    ReverbOutputFilter outFilt;

    // The meter's level: written by process.
    std::atomic<float> outputLevel{0.0f};

private:
    /** The crossover routing as one record: the audio thread takes all of it or none. */
    struct BandRouting
    {
        bool muted = false;
        bool highPassOn = true;
        float highPassFreq = 200.0f;
        bool lowPassOn = false;
        float lowPassFreq = 4000.0f;
    };

    /** Settings as the audio thread last found them good. */
    struct BlockSettings
    {
        float roomSizeAmount = 0.55f, dampingAmount = 0.35f, dispersionAmount = 0.62f, dwell = 0.25f;
        float wetLevel = 0.8f, width = 1.0f, strikeGain = 1.0f;
    };

    // Below this a send is not worth waking the springs for.
    static constexpr float minimumSendGain = 0.01f;

    void prepareTanks (double rate);
    void publishBandRouting (const BandRouting& routing);
    void adoptBandRouting() noexcept;
    void readBlockSettings() noexcept;
    void takeStrike() noexcept;
    void discardSend() noexcept;
    /** Adds the wet springs to the whole block, in segments of at most the prepared block;
        returns the wet signal's peak. */
    float renderSegments (const juce::dsp::AudioBlock<float>& block) noexcept;
    float renderSegmentsIn (const juce::dsp::AudioBlock<float>& block) noexcept;
#if FENMARQ_HAS_WIDE_PATH
    FENMARQ_WIDE_TARGET float renderSegmentsWide (const juce::dsp::AudioBlock<float>& block) noexcept;
#endif
    void processSegment (const juce::dsp::AudioBlock<float>& block, int start, int numSamples, float& peak) noexcept;
    void conditionInput (const juce::dsp::AudioBlock<float>& block, int start, int numSamples) noexcept;
    void processTanks (int numSamples) noexcept;
    bool holdsNothing() noexcept;
    void updateMeter (float blockPeak) noexcept;

    // The width as setWidth last derived it.
    std::atomic<float> widthAmount{0.0f};

    // Engine state (audio thread, sized by prepare)
    double sampleRate = 44100.0;
    std::array<SpringTank, 2> tanks;
    juce::AudioBuffer<float> sendBuffer;
    std::atomic<bool> sendPending{false};
    int sentSamples = 0; // the send buffer is silent past these
    juce::AudioBuffer<float> tankInput, wetBuffer;
    juce::SmoothedValue<float> wetRamp;
    juce::SmoothedValue<float> dwellRamp, roomSizeRamp, dampingRamp, dispersionRamp;
    float inputHighPassState = 0.0f, inputLowPassState = 0.0f;
    std::array<float, 2> shapeBright{}, shapeBody{};
    float shapeBrightCoeff = 0.0f, shapeBodyCoeff = 0.0f;
    int requestedCellCount = 80;
    int cellDelay = 8;
    double cellDelayFrequency = 2800.0;
    bool prepared = false;
    bool wide = false; // AVX2 with FMA for the loops here, asked once by prepare

    BandRouting routing;
    BlockSettings good;
    std::vector<float> driveRun, tanhDriveRun, loopGainRun, allpassRun, lowPassRun;
    float cachedDrive = -1.0f, cachedTanhDrive = 0.0f;
    float cachedDampHz = -1.0f, cachedLowPass = 0.0f;
    int steadyControls = 0; // the runs' first samples that hold the controls of knobs at rest
    int maxBlockSize = 0;
    bool resting = true;
    bool skipSilence = true;

    // Crossover hand-over: writers make the counter odd, store, make it even again.
    PublishedFloats<5> publishedRouting; // muted, high-pass on, its corner, low-pass on, its corner

    // A strike requested on any thread, taken by the next block: its amplitude, or below 0.
    std::atomic<float> pendingStrike{-1.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpringReverb)
};
