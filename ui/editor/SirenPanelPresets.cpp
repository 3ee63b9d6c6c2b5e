// The siren section's presets: applying a factory row of either engine, the FQ2 menu, the
// quick buttons, INIT, the preset arrows, the preset screen's label, and the PRESET menu with
// the preset files, SAVE and LOAD.

#include "SirenPanel.h"
#include "SirenPresetFile.h"

#include <cmath>

#include "engine/Fq1FactoryPresets.h"
#include "ui/editor/Fq2FactoryPresets.h"
#include "ui/editor/Fq2StepTables.h"
#include "ui/lookandfeel/PresetFile.h"
#include "ui/lookandfeel/PresetMenuIds.h"

namespace
{
constexpr int fq1Rows = (int) fq1FactoryPresets.size();

float clampF (double v, double lo, double hi)
{
    return (float) juce::jlimit (lo, hi, v);
}

// Stepping through a table of `count` rows in either direction, wrapping at both ends; an
// index of -1 (no row applied) steps to the last-but-one row backwards and row 0 forwards.
int wrapStep (int index, int delta, int count)
{
    return ((index + delta + count) % count + count) % count;
}
} // namespace

void SirenPanel::wirePresetScreen()
{
    for (int i = 0; i < 5; ++i)
        quickButtons[i].onClick = [this, row = fq2QuickRows[i]]
        {
            fq2PresetIndex = row;
            applyFq2Preset (row);
        };

    initButton.onClick = [this] { applyFq2Preset (fq2InitRow); };
    presetPrevButton.onClick = [this] { stepPreset (-1); };
    presetNextButton.onClick = [this] { stepPreset (+1); };
    fq2PresetButton.onClick = [this] { showFq2PresetMenu(); };

    presetLibrary.createElement = [this]
    {
        return SirenPresetFile::createElement (
            {*voice, delaySendKnob->slider.getValue(), reverbSendKnob->slider.getValue()});
    };
    presetLibrary.applyLoaded = [this] (const juce::XmlElement& e, const juce::File& f) { loadPresetFromFile (e, f); };
    presetLibrary.bindButtons (saveButton, loadButton, presetButton, [this] { showPresetMenu(); });
    presetLibrary.onShownNameForgotten = [this] { soundName->forget(); };
}

void SirenPanel::stepPreset (int delta)
{
    if (voice->engine.load() == (int) SirenVoice::EngineKind::fq1)
    {
        applyFq1Preset (wrapStep (fq1PresetIndex, delta, fq1Rows));
    }
    else
    {
        fq2PresetIndex = wrapStep (fq2PresetIndex, delta, numFq2FactoryPresets);
        applyFq2Preset (fq2PresetIndex);
    }
}

void SirenPanel::applyFq2Preset (int row)
{
    if (row < 0 || row >= numFq2FactoryPresets)
        return;

    if (voice->engine.load() == (int) SirenVoice::EngineKind::fq1)
    {
        voice->switchEngine (SirenVoice::EngineKind::fq2);
        updateEngineControls();
    }

    writeFq2Row (row);
}

void SirenPanel::writeFq2Row (int row)
{
    const auto& r = fq2FactoryPresets[(size_t) row];
    const double p = snapToSemitone (r.pitch);

    voice->pitch.exchange (clampF (p, 30, 3000));
    voice->modRate.exchange (clampF (r.modRate, 0.01, 30));
    voice->tone.exchange (clampF (r.tone, 0, 1));
    voice->porta.exchange (r.porta);
    voice->mode.exchange (r.mode);
    voice->restartSweep();
    voice->waveform.exchange (r.wave);
    voice->tremRate.exchange (clampF (r.tremRate, 0, 30));
    voice->tremDepth.exchange (clampF (r.tremDepth, 0, 1));

    // The stepped knobs show the nearest step; the depth itself becomes that step, so the
    // voice never sweeps further than the knob can show.
    const int depthStep = nearestIndexInTable (fq2DepthSteps, fq2NumDepthSteps, r.modDepth);
    voice->modDepth.exchange (clampF (fq2DepthSteps[depthStep], 0, 48));
    setKnob (pitchKnob.get(), nearestIndexInTable (fq2PitchSteps, fq2NumPitchSteps, p));
    setKnob (modRateKnob.get(), nearestIndexInTable (fq2RateSteps, fq2NumRateSteps, r.modRate));
    setKnob (modDepthKnob.get(), depthStep);
    setKnob (toneKnob.get(), r.tone);
    setKnob (glideKnob.get(), r.porta);

    // Every factory sound starts its sweep from the same point and without wobble.
    voice->lfo2On.exchange (true);
    voice->lfo2Rate.exchange (5.0f);
    voice->lfo2Depth.exchange (0.0f);
    voice->lfoRetrig.exchange (true);
    voice->lfoStartPh.exchange (0.0f);
    setKnob (wobRateKnob.get(), 5.0);
    setKnob (wobbleKnob.get(), 0.0);
    retrigButton.setToggleState (true, juce::dontSendNotification);
    manualButton.setToggleState (r.mode == 1, juce::dontSendNotification);

    modPitchButton.setToggleState ((r.modDestFlags & 1) != 0, juce::dontSendNotification);
    modAmpButton.setToggleState ((r.modDestFlags & 4) != 0, juce::dontSendNotification);
    voice->modDestFlags.exchange (r.modDestFlags);

    if (r.hasDecaySub != 0)
    {
        voice->decay.exchange (clampF (r.decay, 0.01, 5));
        voice->subOn.exchange (r.subOn != 0);
        setKnob (decayKnob.get(), r.decay);
    }

    if (r.lfoWave >= 0 && r.lfoWave < 4)
        voice->lfoWave.exchange (r.lfoWave);

    // A row that leaves the sub-oscillator alone keeps it; the buttons show what plays.
    showWaveButtons();

    for (int i = 0; i < 5; ++i)
        quickButtons[i].setToggleState (fq2QuickRows[i] == row, juce::dontSendNotification);

    soundName->nameFq2Row (row);
    soundName->setFq2ArrowRow (fq2PresetIndex);
    presetButton.setButtonText (r.name);
}

void SirenPanel::applyFq1Preset (int row)
{
    if (row < 0 || row >= fq1Rows)
        return;

    if (voice->engine.load() != (int) SirenVoice::EngineKind::fq1)
    {
        voice->switchEngine (SirenVoice::EngineKind::fq1);
        updateEngineControls();
    }

    // Without the engine panel no sound is applied, and the screen keeps naming the last
    // one that was.
    if (dromaPanel == nullptr)
        return;

    const auto& preset = fq1FactoryPresets[(size_t) row];
    preset.applyTo (*voice);
    dromaPanel->refreshFromEngine();

    fq1PresetIndex = row;
    soundName->nameFq1Row (row);
    presetLabelText = preset.name;
    presetButton.setButtonText (presetLabelText);
}

void SirenPanel::updatePresetLabel()
{
    using Kind = SirenSoundName::Kind;
    const bool isFq1 = voice->engine.load() == (int) SirenVoice::EngineKind::fq1;
    const auto kind = soundName->kind();
    const int row = soundName->row();

    // A factory sound is named only while its own engine plays it.
    if (kind == Kind::fq1Row && isFq1 && row < fq1Rows)
        presetLabelText = fq1FactoryPresets[(size_t) row].name;
    else if (kind == Kind::fq2Row && !isFq1 && row < numFq2FactoryPresets)
        presetLabelText = fq2FactoryPresets[(size_t) row].name;
    else if (kind == Kind::file)
        presetLabelText = soundName->fileName();
    else
        presetLabelText = {};

    if (presetLabelText.isEmpty())
        presetButton.setButtonText ("PRESET");
    else
        presetButton.setButtonText (kind == Kind::file ? PresetFile::shownName (presetLabelText) : presetLabelText);

    for (int i = 0; i < 5; ++i)
        quickButtons[i].setToggleState (kind == Kind::fq2Row && !isFq1 && row == fq2QuickRows[i],
                                        juce::dontSendNotification);
}

juce::PopupMenu SirenPanel::createFq2PresetMenu() const
{
    juce::PopupMenu menu;

    for (int row = 0; row < numFq2FactoryPresets; ++row)
        menu.addItem (row + 1, fq2FactoryPresets[(size_t) row].name, true, row == fq2PresetIndex);

    return menu;
}

void SirenPanel::handleFq2PresetMenuResult (int result)
{
    const int row = result - 1;

    if (row < 0 || row >= numFq2FactoryPresets)
        return;

    fq2PresetIndex = row;
    applyFq2Preset (row);
}

void SirenPanel::showFq2PresetMenu()
{
    juce::Component::SafePointer<SirenPanel> safe (this);
    createFq2PresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fq2PresetButton),
                                         [safe] (int result)
                                         {
                                             if (safe != nullptr)
                                                 safe->handleFq2PresetMenuResult (result);
                                         });
}

//==============================================================================
juce::PopupMenu SirenPanel::createFq1PresetMenu() const
{
    juce::PopupMenu menu;

    for (int row = 0; row < fq1Rows; ++row)
        menu.addItem (firstFq1MenuId + row, fq1FactoryPresets[(size_t) row].name, true, row == fq1PresetIndex);

    return menu;
}

void SirenPanel::showPresetMenu()
{
    presetLibrary.showMenu (presetButton, createFq1PresetMenu(),
                            [this] (int id, const juce::Array<juce::File>& files)
                            { handlePresetMenuResult (id, files); });
}

void SirenPanel::handlePresetMenuResult (int id, const juce::Array<juce::File>& files)
{
    const int row = id - firstFq1MenuId;

    if (id == PresetMenuIds::init)
    {
        applyFq1Preset (0);
        soundName->forget();
        PresetLibrary::showNoName (presetLabelText, presetButton);
    }
    else if (row >= 0 && row < fq1Rows)
    {
        applyFq1Preset (row);
    }
    else
    {
        presetLibrary.handleMenuResult (id, files);
    }
}

void SirenPanel::loadPresetFromFile (const juce::XmlElement& preset, const juce::File& file)
{
    // A file saved here brings its engine along, so the sound heard is the one saved; the
    // refresh then shows that engine's controls.
    SirenPresetFile::Settings settings{*voice, delaySendKnob->slider.getValue(), reverbSendKnob->slider.getValue()};
    SirenPresetFile::load (preset, settings);

    if (onDelaySendChanged)
        onDelaySendChanged ((float) settings.delaySend);

    if (onReverbSendChanged)
        onReverbSendChanged ((float) settings.reverbSend);

    presetLibrary.showLoadedName (file, presetLabelText, presetButton);
    soundName->nameFile (presetLabelText);
    refreshFromEngine();
}
