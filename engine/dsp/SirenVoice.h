#pragma once

#include "engine/dsp/SE1Model.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/**
    The instrument's one monophonic siren: two engines behind one gate and one amplitude
    envelope. FQ2 is an oscillator voice with LFO pitch modes, a wobble LFO, portamento, a
    waveform mix with a sub-oscillator, drive, a state-variable low-pass and tremolo; FQ1 is the
    SE-1 circuit model (se1). Both end in the same soft clip.

    Threads:
    - constructor, prepare: message thread while audio is stopped.
    - render, renderSe1: audio thread only; no allocation, no lock. Control fields are read
      once per block (the gate of FQ2 once per sample); a field holding NaN or infinity is
      ignored (the last good value, at first the default, stays and is written back).
    - setGate: the processor's block controls (audio thread) and the siren panel (message
      thread).
    - reset: the processor's releaseResources and the siren panel (message thread), also while
      audio runs.
    - Every field another thread may write or read is atomic. The message thread may call
      restartSweep (mode changes), switchEngine, reset and setGate while a block renders: a block publishes its render
   state only where nobody else wrote it meanwhile, so those writes are never lost.
    - Render is block-size invariant: any split of a run into blocks renders the same samples.
*/
class SirenVoice
{
public:
    enum class EngineKind
    {
        fq2 = 0,
        fq1 = 1
    };

    SirenVoice();

    /** Message thread, audio stopped. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Puts the voice at rest and asks the model to restart its cycle. */
    void reset() noexcept;

    /** Sets the gate and returns its previous state; a rising edge restarts the LFOs when
        lfoRetrig is set. */
    bool setGate (bool on) noexcept;

    /** Selects the engine. A change drops the SE-1 model's activity and its wail holds, so the
        model starts cleanly instead of mid-wail (the rise and dive holds are rewritten by the
        processor's block controls anyway). Returns whether the engine changed. Any thread. */
    bool switchEngine (EngineKind newEngine) noexcept;

    /** Starts the FQ2 sweep again from its beginning: the LFO at phase 0 and the rise-once
        ramp at its foot. Any thread, also while a block renders. */
    void restartSweep() noexcept;

    /** Audio thread: adds the voice to every channel of the block. */
    void render (juce::dsp::AudioBlock<float>& block) noexcept;

    static constexpr float sirenStepFrequencies[8] = {519.0f, 689.0f, 848.0f, 432.0f, 300.0f, 735.0f, 832.0f, 496.0f};

    // Control fields
    std::atomic<bool> gate{false};
    std::atomic<bool> dubFxOn{false};
    std::atomic<int> waveform{3};
    std::atomic<int> modDestFlags{1};
    std::atomic<int> mode{2};
    std::atomic<float> pitch{280.0f};
    std::atomic<float> volume{0.7f};
    std::atomic<float> modRate{0.5f};
    std::atomic<float> modDepth{24.0f};
    std::atomic<float> tone{0.5f};
    float drive = 2.8f;
    std::atomic<float> porta{0.08f};
    std::atomic<float> tremRate{0.0f};
    std::atomic<float> tremDepth{0.0f};
    std::atomic<float> decay{0.3f};
    std::atomic<bool> subOn{false};
    std::atomic<int> lfoWave{0};
    std::atomic<bool> lfo2On{true};
    std::atomic<float> lfo2Rate{5.0f};
    std::atomic<float> lfo2Depth{0.0f};
    std::atomic<bool> lfoRetrig{true};
    std::atomic<float> lfoStartPh{0.0f};
    std::atomic<bool> bend{false};
    std::atomic<int> engine{1};
    SE1Model se1;

    // What the processor and the displays read of the render: the envelope, the sounding
    // frequency and the tremolo's level.
    std::atomic<float> envelope{0.0f};
    std::atomic<float> currentFrequency{280.0f};
    std::atomic<float> currentLevel{1.0f};

private:
    // Tests spoil the render state, as a blow-up would, to show the voice heals, and read the
    // sweep's position after a restart; nothing else reaches past the methods above.
    friend struct SirenVoiceProbe;

    struct Fq2Settings;
    struct Fq2State;

    static constexpr int subBlockLength = 256;

    double safeRate() const noexcept;
    Fq2Settings readFq2Settings() noexcept;
    Fq2State loadFq2State() noexcept;
    void publishFq2State (const Fq2State& seen, const Fq2State& now) noexcept;
    void renderFq2 (juce::dsp::AudioBlock<float>& block) noexcept;
    int renderFq2Run (const Fq2Settings& s, Fq2State& st, float* out, int count) noexcept;
    void goToRest() noexcept;

    /** Audio thread: the FQ1 engine with its 4 ms attack. */
    void renderSe1 (juce::dsp::AudioBlock<float>& block) noexcept;

    // Render state. Atomic where restartSweep, reset or switchEngine write it from another
    // thread while a block renders (see Threads).
    std::atomic<double> oscPhase{0.0};
    std::atomic<double> lfoPhase{0.0};
    std::atomic<double> subPhase{0.0};
    std::atomic<float> svfState[2] = {0.0f, 0.0f};
    std::atomic<float> ampMod{1.0f};
    std::atomic<float> glideFrequency{280.0f};
    std::atomic<int> stepIndex{0};
    std::atomic<int> stepSampleCount{0};
    std::atomic<double> riseProgress{0.0};
    std::atomic<bool> riseDone{false};
    double sampleRate = 44100.0;
    std::atomic<double> tremPhase{0.0};
    std::atomic<double> lfo2Phase{0.0};
    bool lastGate = false;
    float bendPosition = 0.0f;

    // Last finite value of each control field (audio thread).
    float goodPitch = 280.0f, goodVolume = 0.7f, goodModRate = 0.5f, goodModDepth = 24.0f, goodTone = 0.5f,
          goodDrive = 2.8f, goodPorta = 0.08f, goodTremRate = 0.0f, goodTremDepth = 0.0f, goodDecay = 0.3f,
          goodLfo2Rate = 5.0f, goodLfo2Depth = 0.0f;
};
