#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/dsp/LookaheadLimiter.h"
#include "engine/midi/MidiMapper.h"
#include "engine/midi/MidiNoteMap.h"
#include "engine/MixerState.h"
#include "engine/ParameterBinding.h"
#include "engine/PresetScreenName.h"
#include "engine/session/SirenSlot.h"
#include "engine/SirenHoldLatch.h"
#include "engine/SirenSoundName.h"
#include "engine/dsp/SirenVoice.h"
#include "engine/dsp/SpringReverb.h"
#include "engine/dsp/TapeDelay.h"
#include "engine/TempoState.h"

#include <array>
#include <atomic>
#include <vector>

/**
    The instrument: the one object both wrappers create. It owns the host parameters, the
    sound engine (siren voice, tape echo, spring reverb, level ramps, limiter) and the flags
    through which the editor learns what changed.

    Threads: construction, prepareToPlay, releaseResources, the timer, programs and state run on
    the message thread (a Linux host may also call state and programs from its own thread);
    processBlock runs on the audio thread; parameterChanged runs on whichever thread moved the
    parameter. The processor takes no lock of its own on the audio thread.
*/
class KlaxtorAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::Timer
{
public:
    KlaxtorAudioProcessor();
    ~KlaxtorAudioProcessor() override;

    const juce::String getName() const override { return "Fenmarq Siren"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 8.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {} // factory names are fixed
    /** The whole session (SessionState); message thread or the host's state thread. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores a session exactly; any block that is not one changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    /** Message thread: the editor's keyboard and pad holds (0 wail fast, 1 wail slow, 2 rise, 3 dive). */
    void setUiHold (int which, bool held);
    /** Message thread: strikes the springs at the next block. */
    void requestUiCrash();

    /** Tests only, before audio runs: with false, the stages that rest in silence compute
        those blocks in full instead, which must give the same samples. */
    void setSilenceSkipping (bool shouldSkip) noexcept;

    juce::AudioProcessorValueTreeState apvts;

    // Flags the editor takes with an exchange to false.
    std::atomic<bool> editorRefreshPending{false};
    std::atomic<bool> knobRefreshPending{false};
    std::atomic<bool> tempoChangedPending{false};
    std::atomic<float> uiScale{1.0f};
    std::atomic<bool> midiActivity{false};

    // The four stored siren sounds S1 to S4 and whether they hold user data. The siren section
    // and the session use them on the message thread; the audio thread never does.
    bool slotsValid = false;
    SirenSlotBank sirenSlots;

    /** What the siren section's preset screen names, for every window opened on this instance. */
    SirenSoundName sirenSoundName;
    /** What the echo's and the reverb's preset screens name, likewise. */
    PresetScreenName delayPresetName, reverbPresetName;
    /** HOLD's latch, for every window opened on this instance; the timer ends it with the gate
        while no window is open. */
    SirenHoldLatch sirenHoldLatch;

    SirenVoice sirenVoice;
    TapeDelay tapeDelay;
    SpringReverb springReverb;
    LookaheadLimiter limiter;
    MixerState mixer;
    TempoState tempo;
    MidiMapper midiMapper;

private:
    friend class SessionState; // restores the parameters, and saves them as the engine stands

    /** While one lives, the listener does not write back into the engine the changes that this
        thread makes to the parameter of `binding` (to every bound parameter when it is null):
        they carry the engine's own values. A host moving the same parameter on another thread
        at that moment still reaches the engine. */
    class ScopedOwnParameterChanges
    {
    public:
        ScopedOwnParameterChanges (const KlaxtorAudioProcessor& owner, const ParameterBinding* binding) noexcept;
        ~ScopedOwnParameterChanges();

    private:
        const KlaxtorAudioProcessor* const previousOwner;
        const ParameterBinding* const previousBinding;

        JUCE_DECLARE_NON_COPYABLE (ScopedOwnParameterChanges)
    };

    bool isOwnParameterChange (const ParameterBinding& binding) const noexcept;

    /** The host's block, how much of it has been rendered, and the output peaks so far. */
    struct RenderCursor
    {
        juce::dsp::AudioBlock<float> block;
        int rendered = 0;
        LookaheadLimiter::OutputPeaks peaks;
    };

    void bindParameters();
    void registerMidiTargets();
    /** Applies the note map to the events on the sample of `event` and moves `event` past them;
        whatever they change in the sound starts on that sample, the block rendered up to it
        first. True when the gate or the holds must follow (updateMidiControls). */
    bool handleMidiInput (juce::MidiBufferIterator& event, juce::MidiBufferIterator end, RenderCursor& cursor);
    void applyNoteAction (const MidiNoteMap::Action& action);
    bool midiControlsMoved() const noexcept;
    /** Once per block: the switch parameters, the pads' holds and crash, the level ramps. */
    void updateBlockControls();
    /** The holds and the gate as the note map has them now, against the block's own controls.
        Writes only the holds that MIDI changed, unless asked for all. */
    void updateMidiControls (bool writeEveryHold);
    void renderUntil (RenderCursor& cursor, int sample);
    void renderChunk (const juce::dsp::AudioBlock<float>& out);
    bool sirenSounds() const noexcept;
    juce::dsp::AudioBlock<const float> renderSiren (size_t numSamples) noexcept;
    void addDrySiren (const juce::dsp::AudioBlock<const float>& siren,
                      const juce::dsp::AudioBlock<float>& out) noexcept;
    void applyMasterGain (const juce::dsp::AudioBlock<float>& out, bool isSilent) noexcept;
    void readPlayHeadTempo();
    void pushEngineValuesToHost();

    juce::AudioBuffer<float> sirenBuffer;
    int chunkSize = 0;
    bool skipSilence = true;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> masterGainRamp{0.0f};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryGainRamp{0.0f};

    std::atomic<float>* gateParam = nullptr;
    std::atomic<float>* wailFastParam = nullptr;
    std::atomic<float>* wailSlowParam = nullptr;
    std::atomic<float>* riseHoldParam = nullptr;
    std::atomic<float>* diveHoldParam = nullptr;
    std::atomic<float>* crashParam = nullptr;

    // Audio thread only.
    MidiNoteMap midiNoteMap;
    std::array<bool, 4> midiHolds{};      // the note map's holds as the engine last heard them
    std::array<bool, 4> blockHolds{};     // holds from the switch parameters and the pads, read once per block
    std::array<bool, 4> lastGateStates{}; // parameter gate, note gate, hold gate, crash parameter

    std::array<std::atomic<bool>, 4> uiHolds{};
    std::atomic<bool> uiCrashPending{false};

    std::atomic<int> currentProgram{0};
    std::vector<ParameterBinding> bindings;
    std::atomic<bool> preparedByHost{false}; // the host push waits for it
    std::atomic<double> playHeadBpm{0.0};
    double lastPlayHeadBpm = 0.0; // timer only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlaxtorAudioProcessor)
};
