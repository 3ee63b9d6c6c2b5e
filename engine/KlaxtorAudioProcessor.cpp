#include "engine/KlaxtorAudioProcessor.h"
#include "engine/Fq1FactoryPresets.h"
#include "engine/HostParameters.h"
#include "engine/dsp/NestedNoDenormals.h"
#include "engine/midi/MidiLearnTargetTable.h"
#include "engine/session/SessionState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
bool isOn (const std::atomic<float>* raw) noexcept
{
    return raw != nullptr && raw->load (std::memory_order_relaxed) > 0.5f;
}

// An event a host placed outside its block acts at the nearest end: one past the last sample is
// where the next block starts.
int sampleOf (const juce::MidiMessageMetadata& event, const juce::dsp::AudioBlock<float>& block) noexcept
{
    return juce::jlimit (0, (int) block.getNumSamples(), event.samplePosition);
}

constexpr float sirenSilenceThreshold = 1.0e-5f;

// The parameter changes the current thread makes on the engine's behalf (a host push, a session
// restore): the processor and the binding (null: every binding) whose echo the listener ignores.
// Kept per thread, because a host moves parameters on its own threads at the same moment.
thread_local const KlaxtorAudioProcessor* ownChangesOwner = nullptr;
thread_local const ParameterBinding* ownChangesBinding = nullptr;
} // namespace

KlaxtorAudioProcessor::KlaxtorAudioProcessor() :
    juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    apvts (*this, nullptr, "Klaxtor", createParameterLayout())
{
    initSirenSlots (sirenSlots, slotsValid);

    // The instrument starts on its first factory sound, which the preset screen names.
    fq1FactoryPresets[0].applyTo (sirenVoice);
    sirenSoundName.nameFq1Row (0);

    mixer.delay = &tapeDelay;
    mixer.limiter = &limiter;

    gateParam = apvts.getRawParameterValue ("gate");
    wailFastParam = apvts.getRawParameterValue ("wailFast");
    wailSlowParam = apvts.getRawParameterValue ("wailSlow");
    riseHoldParam = apvts.getRawParameterValue ("riseHold");
    diveHoldParam = apvts.getRawParameterValue ("diveHold");
    crashParam = apvts.getRawParameterValue ("crash");

    bindParameters();

    // The engine starts where the host parameters start (the spring's own construction values
    // differ), so a freshly loaded instance has no change to report to its host.
    for (const auto& spec : hostParameterSpecs)
        for (const auto& binding : bindings)
            if (std::strcmp (binding.id, spec.id) == 0)
                binding.set (spec.defaultValue);

    for (const auto& binding : bindings)
        apvts.addParameterListener (binding.id, this);

    registerMidiTargets();
    startTimer (50);
}

KlaxtorAudioProcessor::~KlaxtorAudioProcessor()
{
    // Inside a Linux host the timer fires on its own thread: stop it before any member it
    // reads is destroyed.
    stopTimer();
}

//==============================================================================
void KlaxtorAudioProcessor::bindParameters()
{
    // Each row's getter reads the engine value in the parameter's units; each setter writes one.
    const auto bind = [this] (const char* id, std::function<float()> get, std::function<void (float)> set)
    {
        auto* param = apvts.getParameter (id);
        bindings.push_back ({id, std::move (get), std::move (set), param, param != nullptr ? param->getValue() : 0.0f});
    };

    // clang-format off
    bind ("dlySend", [this] { return mixer.delaySend.load(); },
                     [this] (float v) { mixer.delaySend.exchange (v); });
    bind ("rvbSend", [this] { return mixer.reverbSend.load(); },
                     [this] (float v) { mixer.reverbSend.exchange (v); });
    bind ("sirenVol", [this] { return sirenVoice.volume.load(); },
                      [this] (float v) { sirenVoice.volume.exchange (juce::jlimit (0.0f, 1.0f, v)); });
    bind ("se1Pitch", [this] { return sirenVoice.se1.shPitch.load(); },
                      [this] (float v) { sirenVoice.se1.shPitch.exchange (v); });
    bind ("se1Speed", [this] { return sirenVoice.se1.shRate.load(); },
                      [this] (float v) { sirenVoice.se1.shRate.exchange (v); });
    bind ("se1Depth", [this] { return sirenVoice.se1.shDepth.load(); },
                      [this] (float v) { sirenVoice.se1.shDepth.exchange (v); });
    bind ("echoTime", [this] { return tapeDelay.delayMs.load(); },
                      [this] (float v)
                      {
                          tapeDelay.delayMs.exchange (juce::jlimit (1.0f, 2000.0f, v));
                          tapeDelay.updateDelaySamples();
                      });
    bind ("echoFb", [this] { return tapeDelay.feedback.load(); },
                    [this] (float v) { tapeDelay.setFeedback (v); });
    bind ("echoWet", [this] { return tapeDelay.mix.load(); },
                     [this] (float v) { tapeDelay.mix.exchange (juce::jlimit (0.0f, 1.0f, v)); });
    bind ("spDecay", [this] { return springReverb.roomSize.load(); },
                     [this] (float v) { springReverb.setRoomSize (v); });
    bind ("spMix", [this] { return springReverb.wetLevel.load(); },
                   [this] (float v) { springReverb.wetLevel.store (v, std::memory_order_relaxed); });
    // clang-format on
}

KlaxtorAudioProcessor::ScopedOwnParameterChanges::ScopedOwnParameterChanges (const KlaxtorAudioProcessor& owner,
                                                                             const ParameterBinding* binding) noexcept :
    previousOwner (ownChangesOwner),
    previousBinding (ownChangesBinding)
{
    ownChangesOwner = &owner;
    ownChangesBinding = binding;
}

KlaxtorAudioProcessor::ScopedOwnParameterChanges::~ScopedOwnParameterChanges()
{
    ownChangesOwner = previousOwner;
    ownChangesBinding = previousBinding;
}

bool KlaxtorAudioProcessor::isOwnParameterChange (const ParameterBinding& binding) const noexcept
{
    return ownChangesOwner == this && (ownChangesBinding == nullptr || ownChangesBinding == &binding);
}

void KlaxtorAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (auto& binding : bindings)
    {
        if (parameterID != binding.id)
            continue;

        // The engine's own value coming back, or garbage from a host: the engine keeps its value.
        if (isOwnParameterChange (binding) || !std::isfinite (newValue))
            return;

        binding.set (newValue);
        knobRefreshPending.exchange (true);
        return;
    }
}

void KlaxtorAudioProcessor::pushEngineValuesToHost()
{
    // A host setting an instance up (restoring its project, opening its window) may not take an
    // edit yet: some assert that it has made ready for one. Whatever moved meanwhile is reported
    // once the host has prepared the instance.
    if (!preparedByHost.load())
        return;

    for (auto& binding : bindings)
    {
        if (binding.param == nullptr)
            continue;

        // A parameter moved since the last push was moved by the host (or for it: MIDI learn, a
        // session): its value is reaching the engine through the listener, perhaps on another
        // thread right now, so pushing the engine's value would overwrite it.
        const float current = binding.param->getValue();
        const bool movedSinceLastPush = current != binding.valueAtLastPush;
        binding.valueAtLastPush = current;

        if (movedSinceLastPush)
            continue;

        const float norm = binding.engineValueNormalised();

        if (std::isfinite (norm) && std::abs (norm - current) > ParameterBinding::pushTolerance)
        {
            const ScopedOwnParameterChanges own (*this, &binding);
            binding.param->setValueNotifyingHost (norm);
            binding.valueAtLastPush = norm;
        }
    }
}

//==============================================================================
void KlaxtorAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedByHost.store (true);
    chunkSize = juce::jmax (maximumExpectedSamplesPerBlock, 16);

    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32) chunkSize, 2};
    sirenVoice.prepare (spec);
    tapeDelay.prepare (spec);
    springReverb.prepare (spec);

    limiter.prepare (sampleRate);

    sirenBuffer.setSize (2, chunkSize, false, false, true);
    sirenBuffer.clear();

    masterGainRamp.reset (sampleRate, 0.05);
    masterGainRamp.setCurrentAndTargetValue (mixer.masterGain);
    dryGainRamp.reset (sampleRate, 0.012);
    dryGainRamp.setCurrentAndTargetValue (mixer.dryMute.load() ? 0.0f : 1.0f);

    if (getLatencySamples() != limiter.lookaheadSamples)
        setLatencySamples (limiter.lookaheadSamples);
}

void KlaxtorAudioProcessor::releaseResources()
{
    sirenVoice.reset();
    tapeDelay.reset();
    springReverb.reset();
    limiter.reset();

    // Keys held when the transport stopped must not hold the siren open when it starts again.
    midiNoteMap.reset();
    midiHolds = {};
}

//==============================================================================
void KlaxtorAudioProcessor::readPlayHeadTempo()
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;

    if (const auto position = head->getPosition())
    {
        if (const auto bpm = position->getBpm())
        {
            // One writer, this thread: a host reports its tempo every block, and only a new
            // one needs a store.
            if (*bpm > 20.0 && *bpm < 999.0 && playHeadBpm.load (std::memory_order_relaxed) != *bpm)
                playHeadBpm.store (*bpm, std::memory_order_relaxed);
        }
    }
}

void KlaxtorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Most hosts flush denormals on their audio threads already; writing the mode costs a
    // pipeline drain on every block, so it is written only where the host left it off.
    const NestedNoDenormals noDenormals;

    readPlayHeadTempo();

    // MIDI is taken even from an empty block, so a note-off is never lost.
    if (!midi.isEmpty())
        midiActivity.exchange (true);

    buffer.clear();

    // Not prepared yet: nothing renders, and every event acts at the block's start.
    RenderCursor cursor{chunkSize > 0 ? juce::dsp::AudioBlock<float> (buffer) : juce::dsp::AudioBlock<float>(), 0, {}};
    auto event = midi.cbegin();
    const auto end = midi.cend();

    // The block's controls are read once, after the events on its first sample, so that they see
    // those events. Every later event acts on its own sample.
    if (event != end && sampleOf (*event, cursor.block) == 0)
        handleMidiInput (event, end, cursor);

    updateBlockControls();

    while (event != end)
        if (handleMidiInput (event, end, cursor))
            updateMidiControls (false);

    const int n = (int) cursor.block.getNumSamples();
    renderUntil (cursor, n);

    // The limiter has measured every sample it put out; the meters have one writer, this thread.
    if (n > 0)
    {
        mixer.peakLeft.store (cursor.peaks.left, std::memory_order_relaxed);
        mixer.peakRight.store (cursor.peaks.right, std::memory_order_relaxed);
    }
}

void KlaxtorAudioProcessor::renderUntil (RenderCursor& cursor, int sample)
{
    while (cursor.rendered < sample)
    {
        const int len = juce::jmin (sample - cursor.rendered, chunkSize);
        renderChunk (cursor.block.getSubBlock ((size_t) cursor.rendered, (size_t) len));
        cursor.rendered += len;

        const auto peaks = limiter.getLastOutputPeaks();
        cursor.peaks.left = std::max (cursor.peaks.left, peaks.left);
        cursor.peaks.right = std::max (cursor.peaks.right, peaks.right);
    }
}

void KlaxtorAudioProcessor::renderChunk (const juce::dsp::AudioBlock<float>& out)
{
    // A silent siren is neither rendered nor sent; the echo and the spring still ring out.
    const bool sirenIsSounding = sirenSounds();

    if (sirenIsSounding)
    {
        const auto siren = renderSiren (out.getNumSamples());
        addDrySiren (siren, out);
        springReverb.writeInput (siren, mixer.reverbSend.load());
        tapeDelay.writeInput (siren, mixer.delaySend.load());
    }

    // Each stage says whether it added anything; while none has, the chunk is still the
    // silence it was cleared to, and the stages after may rest through it.
    bool sounding = sirenIsSounding;
    sounding = tapeDelay.process (out) || sounding;
    sounding = springReverb.process (out, !sounding) || sounding;
    applyMasterGain (out, !sounding);
    limiter.process (out.getChannelPointer (0), out.getNumChannels() > 1 ? out.getChannelPointer (1) : nullptr,
                     (int) out.getNumSamples(), !sounding);
}

bool KlaxtorAudioProcessor::sirenSounds() const noexcept
{
    return sirenVoice.gate.load() || sirenVoice.envelope > sirenSilenceThreshold;
}

juce::dsp::AudioBlock<const float> KlaxtorAudioProcessor::renderSiren (size_t numSamples) noexcept
{
    sirenBuffer.clear (0, (int) numSamples);
    juce::dsp::AudioBlock<float> siren (sirenBuffer.getArrayOfWritePointers(), 2, numSamples);
    sirenVoice.render (siren);
    return juce::dsp::AudioBlock<const float> (sirenBuffer.getArrayOfReadPointers(), 2, numSamples);
}

void KlaxtorAudioProcessor::addDrySiren (const juce::dsp::AudioBlock<const float>& siren,
                                         const juce::dsp::AudioBlock<float>& out) noexcept
{
    const auto dryChannels = juce::jmin ((size_t) 2, out.getNumChannels());

    // A steady gain, nearly every block, needs no ramp: one vector loop per channel, and less
    // code for the block to fetch.
    if (!dryGainRamp.isSmoothing())
    {
        for (size_t c = 0; c < dryChannels; ++c)
            juce::FloatVectorOperations::addWithMultiply (out.getChannelPointer (c), siren.getChannelPointer (c),
                                                          dryGainRamp.getTargetValue(), (int) out.getNumSamples());
        return;
    }

    for (size_t i = 0; i < out.getNumSamples(); ++i)
    {
        const float g = dryGainRamp.getNextValue();
        for (size_t c = 0; c < dryChannels; ++c)
            out.getChannelPointer (c)[i] += g * siren.getChannelPointer (c)[i];
    }
}

void KlaxtorAudioProcessor::applyMasterGain (const juce::dsp::AudioBlock<float>& out, bool isSilent) noexcept
{
    if (!masterGainRamp.isSmoothing())
    {
        // Silence times a steady gain stays silence.
        if (isSilent && skipSilence)
            return;

        for (size_t c = 0; c < out.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (out.getChannelPointer (c), masterGainRamp.getTargetValue(),
                                                   (int) out.getNumSamples());

        return;
    }

    for (size_t i = 0; i < out.getNumSamples(); ++i)
    {
        const float g = masterGainRamp.getNextValue();
        for (size_t c = 0; c < out.getNumChannels(); ++c)
            out.getChannelPointer (c)[i] *= g;
    }
}

void KlaxtorAudioProcessor::setSilenceSkipping (bool shouldSkip) noexcept
{
    skipSilence = shouldSkip;
    tapeDelay.setSilenceSkipping (shouldSkip);
    springReverb.setSilenceSkipping (shouldSkip);
    limiter.setSilenceSkipping (shouldSkip);
}

bool KlaxtorAudioProcessor::handleMidiInput (juce::MidiBufferIterator& event, juce::MidiBufferIterator end,
                                             RenderCursor& cursor)
{
    const int at = sampleOf (*event, cursor.block);

    // The events on one sample act together, so a note switched on and off there nets out. The
    // chunk before them is rendered only when they change what sounds: a chord spread over many
    // samples, or a flood of controllers, does not cut the block into slivers.
    for (; event != end; ++event)
    {
        const auto message = *event;
        if (sampleOf (message, cursor.block) != at)
            break;

        // Learn and mapped controls hear every event, in order, at the timer's pace.
        midiMapper.pushMidi (message.data, message.numBytes);
        const auto action = midiNoteMap.handleMidi (message.data, message.numBytes);

        if (action.strike > 0.0f || action.spin != MidiNoteMap::Action::Spin::none)
        {
            renderUntil (cursor, at);
            applyNoteAction (action);
        }
    }

    if (!midiControlsMoved())
        return false;

    renderUntil (cursor, at);
    return true;
}

void KlaxtorAudioProcessor::applyNoteAction (const MidiNoteMap::Action& action)
{
    if (action.strike > 0.0f)
        springReverb.strike (action.strike);

    if (action.spin != MidiNoteMap::Action::Spin::none)
        MidiNoteMap::spinEcho (tapeDelay.freeze, tapeDelay.feedbackRampTime,
                               action.spin == MidiNoteMap::Action::Spin::press);
}

bool KlaxtorAudioProcessor::midiControlsMoved() const noexcept
{
    if ((midiNoteMap.getGateCount() > 0) != lastGateStates[1])
        return true;

    for (size_t k = 0; k < midiHolds.size(); ++k)
        if (midiNoteMap.isHeld ((int) k) != midiHolds[k])
            return true;

    return false;
}

void KlaxtorAudioProcessor::registerMidiTargets()
{
    using Kind = MidiLearnTargetRow::Kind;

    for (const auto& row : midiLearnTargetRows)
    {
        std::function<void (float)> set;
        std::function<float()> get;

        switch (row.kind)
        {
            case Kind::parameter:
            case Kind::parameterSwitch:
            {
                // Through the host, so that its automation follows a learned control.
                auto* param = apvts.getParameter (row.id);
                if (param == nullptr)
                    continue;

                const bool isSwitch = row.kind == Kind::parameterSwitch;
                set = [param, isSwitch] (float x)
                { param->setValueNotifyingHost (isSwitch ? (x > 0.5f ? 1.0f : 0.0f) : juce::jlimit (0.0f, 1.0f, x)); };
                get = [param] { return param->getValue(); };
                break;
            }

            case Kind::engineValue:
            {
                auto& field = row.field (sirenVoice);
                set = [this, &row, &field] (float x)
                {
                    field.exchange (row.toEngine (x));
                    knobRefreshPending.exchange (true);
                };
                get = [&row, &field] { return row.toNormalised (field.load()); };
                break;
            }

            case Kind::echoFreeze:
                set = [this] (float x)
                { MidiNoteMap::spinEcho (tapeDelay.freeze, tapeDelay.feedbackRampTime, x > 0.5f); };
                get = [this] { return tapeDelay.freeze.load() ? 1.0f : 0.0f; };
                break;

            case Kind::dryMute:
                set = [this] (float x) { mixer.dryMute.exchange (x > 0.5f); };
                get = [this] { return mixer.dryMute.load() ? 1.0f : 0.0f; };
                break;
        }

        midiMapper.registerTarget (row.id, row.name, std::move (set), std::move (get), row.isToggle(),
                                   row.isMomentary());
    }
}

void KlaxtorAudioProcessor::updateBlockControls()
{
    const std::array<const std::atomic<float>*, 4> holdParams{wailFastParam, wailSlowParam, riseHoldParam,
                                                              diveHoldParam};
    for (size_t k = 0; k < blockHolds.size(); ++k)
        blockHolds[k] = isOn (holdParams[k]) || uiHolds[k].load();

    const bool paramGate = isOn (gateParam);
    if (paramGate != lastGateStates[0])
        sirenVoice.setGate (paramGate);
    lastGateStates[0] = paramGate;

    // Every hold is looked at each block, so the block's holds win over one set on the model itself.
    updateMidiControls (true);

    // A look before the exchange: most blocks find no request, and a look costs no lock.
    const bool crash = isOn (crashParam);
    if (crash && !lastGateStates[3])
        springReverb.strike (1.0f);
    else if (uiCrashPending.load (std::memory_order_relaxed) && uiCrashPending.exchange (false))
        springReverb.strike (1.0f);
    lastGateStates[3] = crash;

    masterGainRamp.setTargetValue (mixer.masterGain);
    dryGainRamp.setTargetValue (mixer.dryMute.load() ? 0.0f : 1.0f);
}

void KlaxtorAudioProcessor::updateMidiControls (bool writeEveryHold)
{
    auto& se1 = sirenVoice.se1;
    const std::array<std::atomic<bool>*, 4> holdFields{&se1.wailFastHold, &se1.wailSlowHold, &se1.riseHold,
                                                       &se1.diveHold};
    bool anyHold = false;

    for (size_t k = 0; k < midiHolds.size(); ++k)
    {
        const bool midiHeld = midiNoteMap.isHeld ((int) k);
        const bool held = blockHolds[k] || midiHeld;

        // A hold already as the block has it needs no write, and a look costs no lock.
        if ((writeEveryHold || midiHeld != midiHolds[k]) && holdFields[k]->load (std::memory_order_relaxed) != held)
            holdFields[k]->store (held, std::memory_order_relaxed);

        midiHolds[k] = midiHeld;
        anyHold = anyHold || held;
    }

    const bool paramGate = lastGateStates[0];
    const bool noteGate = midiNoteMap.getGateCount() > 0;

    // Each source opens or closes the gate on its own edges; the last edge wins.
    if (noteGate != lastGateStates[1])
        sirenVoice.setGate (noteGate);
    if (anyHold != lastGateStates[2] && !paramGate && !noteGate)
        sirenVoice.setGate (anyHold);

    lastGateStates[1] = noteGate;
    lastGateStates[2] = anyHold;
}

//==============================================================================
void KlaxtorAudioProcessor::timerCallback()
{
    midiMapper.handlePendingEvents();
    sirenHoldLatch.followGate (sirenVoice);

    const double bpm = playHeadBpm.load();
    if (bpm > 0.0 && std::abs (bpm - lastPlayHeadBpm) > 0.01)
    {
        tempo.bpm = juce::jlimit (20.0, 300.0, bpm);
        lastPlayHeadBpm = bpm;
        tempoChangedPending.exchange (true);
    }

    pushEngineValuesToHost();
}

void KlaxtorAudioProcessor::setUiHold (int which, bool held)
{
    if (juce::isPositiveAndBelow (which, (int) uiHolds.size()))
        uiHolds[(size_t) which].exchange (held);
}

void KlaxtorAudioProcessor::requestUiCrash()
{
    uiCrashPending.exchange (true);
}

//==============================================================================
void KlaxtorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SessionState::write (*this, destData);
}

void KlaxtorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    SessionState::read (*this, data, sizeInBytes);
}

//==============================================================================
int KlaxtorAudioProcessor::getNumPrograms()
{
    return numFq1Programs;
}

int KlaxtorAudioProcessor::getCurrentProgram()
{
    return currentProgram.load();
}

void KlaxtorAudioProcessor::setCurrentProgram (int index)
{
    const int program = juce::jlimit (0, numFq1Programs - 1, index);
    currentProgram.exchange (program);

    const auto* preset = getFq1ProgramPreset (program);
    if (preset == nullptr)
        return; // "INIT" leaves the sound as it is

    preset->applyTo (sirenVoice);

    sirenVoice.switchEngine (SirenVoice::EngineKind::fq1);
    sirenSoundName.nameFq1Row (program - 1);

    editorRefreshPending.exchange (true);
}

const juce::String KlaxtorAudioProcessor::getProgramName (int index)
{
    return getFq1ProgramName (index);
}

//==============================================================================
bool KlaxtorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KlaxtorAudioProcessor();
}
