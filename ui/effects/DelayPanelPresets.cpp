// The echo panel's presets: the factory echoes behind the preset screen's arrows, INIT, and
// the preset files of its menu, SAVE and LOAD.

#include <cmath>

#include "DelayFactoryPresets.h"
#include "DelayPanel.h"
#include "DelayPresetFile.h"
#include "TempoSync.h"
#include "ui/lookandfeel/PresetMenuIds.h"

// Shows five engine values on the panel's knobs without notifying anyone, so nothing is written
// back to the echo. In SYNC the TIME entry gets a null knob: the loop skips it and
// showSyncedDivision picks the division from the echo's current time instead.
void DelayPanel::setKnobsShown (float timeMs, float feedback, float mix, float damp, float output)
{
    // One table pairs each knob with its value, so a single loop handles all five; a null knob
    // marks an entry to skip.
    const struct
    {
        KnobComponent* knob;
        float value;
    } knobs[] = {{syncEnabled ? nullptr : timeKnob.get(), timeMs},
                 {feedbackKnob.get(), feedback},
                 {wetKnob.get(), mix},
                 {toneKnob.get(), damp},
                 {outputKnob.get(), output}};

    // In SYNC the TIME knob names a division, never milliseconds.
    if (syncEnabled)
        showSyncedDivision();

    for (const auto& k : knobs)
    {
        if (k.knob == nullptr)
            continue;

        // A field that holds no number leaves its knob where it is.
        if (std::isfinite (k.value))
            k.knob->slider.setValue (k.value, juce::dontSendNotification);

        // The read-out is refreshed even when the value was rejected, so the label always matches
        // wherever the knob stands.
        k.knob->updateValueLabel();
    }
}

// Rows outside 0..numDelayFactoryPresets-1 are ignored. Otherwise the preset goes to the engine
// first, then to the knobs, the names and the listeners, in that order.
void DelayPanel::applyFactoryPreset (int row)
{
    if (row < 0 || row >= numDelayFactoryPresets)
        return;

    const auto& preset = delayFactoryPresets[(size_t) row];
    // The engine must change before setKnobsShown: in SYNC, showSyncedDivision reads the echo's
    // new delayMs to find the division it plays.
    preset.applyTo (*delay);

    setKnobsShown (preset.delayMs, preset.feedback, preset.mix, preset.damp, preset.output);

    // The row is remembered so the arrows can step on from it.
    presetIndex = row;
    presetName = preset.name;
    presetScreen.setButtonText (presetName);
    screenName->nameRow (row, presetName);
    tellTimeOrFeedbackChanged();
}

void DelayPanel::stepFactoryPreset (int delta)
{
    // Wraps in both directions. With 10 presets at row 0, a delta of -1 gives (-1 + 0 + 10) % 10 =
    // 9, the last row. With no factory preset chosen (index below 0), the index counts as 0, so
    // the right arrow lands on row 1. Adding the count keeps the sum non-negative for any delta
    // down to minus the count.
    applyFactoryPreset ((delta + juce::jmax (presetIndex, 0) + numDelayFactoryPresets) % numDelayFactoryPresets);
}

// INIT: the engine goes back to its defaults, the shown name is cleared, and every control on the
// panel is set to match the engine without notifying.
void DelayPanel::resetToDefault()
{
    delay->resetToDefaults();

    PresetLibrary::showNoName (presetName, presetScreen);
    screenName->forget();
    // These are the same numbers as the preset file's defaults for delayMs, feedback, mix, damp
    // and output.
    setKnobsShown (375.0f, 0.31f, 1.0f, 0.0f, 1.0f);
    // No notification, so the box's change does not re-time the echo.
    divisionBox.setSelectedId (defaultSyncDivisionId, juce::dontSendNotification);

    // INIT always leaves the echo switched on, and showEchoSwitch brings the switch into line.
    delay->enabled = true;
    showEchoSwitch();

    // The echo's bands, freeze and sample-and-hold are back at their defaults too; show them.
    bandLowToggle.setToggleState (delay->bandLow.load(), juce::dontSendNotification);
    bandMidToggle.setToggleState (delay->bandMid.load(), juce::dontSendNotification);
    bandHighToggle.setToggleState (delay->bandTop.load(), juce::dontSendNotification);
    infToggle.setToggleState (delay->freeze.load(), juce::dontSendNotification);
    sampleHoldToggle.setToggleState (delay->sandHOn.load(), juce::dontSendNotification);
    // Listeners hear once, after every control shows the reset state.
    tellTimeOrFeedbackChanged();
}

//==============================================================================
void DelayPanel::setUpPresetFiles()
{
    // SAVE writes the echo together with the division the box shows now. A LOAD from the chooser
    // goes to the full load, and a menu file goes to the quick load.
    presetLibrary.createElement = [this] { return DelayPresetFile::createElement ({*delay, selectedDivisionId()}); };
    presetLibrary.applyLoaded = [this] (const juce::XmlElement& e, const juce::File& f) { loadPresetFromFile (e, f); };
    presetLibrary.applyQuickLoad = [this] (const juce::XmlElement& e, const juce::File& f) { quickLoadPreset (e, f); };

    // A click on the preset screen opens the menu of factory presets and files.
    presetLibrary.bindButtons (saveButton, loadButton, presetScreen, [this] { showPresetMenu(); });
    presetLibrary.onShownNameForgotten = [this] { screenName->forget(); };
}

// Item ids are the rows offset by firstFactoryMenuId; handlePresetMenuResult subtracts the offset
// to get the row back.
juce::PopupMenu DelayPanel::createFactoryPresetMenu() const
{
    juce::PopupMenu menu;

    for (int row = 0; row < numDelayFactoryPresets; ++row)
        menu.addItem (firstFactoryMenuId + row, delayFactoryPresets[(size_t) row].name);

    return menu;
}

void DelayPanel::showPresetMenu()
{
    presetLibrary.showMenu (presetScreen, createFactoryPresetMenu(),
                            [this] (int id, const juce::Array<juce::File>& files)
                            { handlePresetMenuResult (id, files); });
}

// INIT is checked first, then the factory range. Every other id, such as a file or SAVE/LOAD, goes
// to the preset library together with its file list.
void DelayPanel::handlePresetMenuResult (int id, const juce::Array<juce::File>& files)
{
    if (id == PresetMenuIds::init)
        resetToDefault();
    else if (id >= firstFactoryMenuId && id < firstFactoryMenuId + numDelayFactoryPresets)
        applyFactoryPreset (id - firstFactoryMenuId);
    else
        presetLibrary.handleMenuResult (id, files);
}

// The full load: every attribute goes into the engine, and the file's division goes into
// settings.divisionId, which starts at the box's own division.
void DelayPanel::loadPresetFromFile (const juce::XmlElement& preset, const juce::File& file)
{
    DelayPresetFile::Settings settings{*delay, selectedDivisionId()};
    DelayPresetFile::loadAll (preset, settings);

    // The box tells its listeners later, so in SYNC the tempo then sets the echo time.
    divisionBox.setSelectedId (settings.divisionId, juce::sendNotification);
    // The knobs read back from the engine after the load, so they show what the engine stored
    // rather than the raw file text.
    setKnobsShown (delay->delayMs.load(), delay->feedback.load(), delay->mix.load(), delay->damp.load(),
                   delay->output.load());
    screenName->nameFile (PresetFile::nameOf (file));
    // Everything else on the panel follows the engine before the name is shown and listeners are
    // told.
    refreshFromEngine();
    presetLibrary.showLoadedName (file, presetName, presetScreen);
    tellTimeOrFeedbackChanged();
}

// The quick load reads only time, feedback, wet, tone, output and division, with its own defaults.
// Unlike the full load, it does not refresh the rest of the panel. The screen name is taken from
// presetName after showLoadedName has set it, so the two agree.
void DelayPanel::quickLoadPreset (const juce::XmlElement& preset, const juce::File& file)
{
    DelayPresetFile::Settings settings{*delay, selectedDivisionId()};
    DelayPresetFile::loadQuick (preset, settings);

    divisionBox.setSelectedId (settings.divisionId, juce::sendNotification);
    setKnobsShown (delay->delayMs.load(), delay->feedback.load(), delay->mix.load(), delay->damp.load(),
                   delay->output.load());
    presetLibrary.showLoadedName (file, presetName, presetScreen);
    screenName->nameFile (presetName);
    tellTimeOrFeedbackChanged();
}
