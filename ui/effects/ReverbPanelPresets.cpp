// The reverb panel's preset files: the preset screen's menu, SAVE and LOAD.

#include "ReverbFactoryPresets.h"
#include "ReverbPanel.h"
#include "ReverbPresetFile.h"
#include "ui/lookandfeel/PresetMenuIds.h"

// Wires the library to this panel. SAVE builds the element from the reverb as it is now, the LOAD
// chooser goes to loadPresetFromFile (every attribute) and the menu's file items to
// quickLoadPreset (the sound only). Clicking the preset screen opens showPresetMenu.
void ReverbPanel::setPresetButtonHandler()
{
    presetLibrary.createElement = [this] { return ReverbPresetFile::createElement (*reverb); };
    presetLibrary.applyLoaded = [this] (const juce::XmlElement& e, const juce::File& f) { loadPresetFromFile (e, f); };
    presetLibrary.applyQuickLoad = [this] (const juce::XmlElement& e, const juce::File& f) { quickLoadPreset (e, f); };

    presetLibrary.bindButtons (saveButton, loadButton, presetScreen, [this] { showPresetMenu(); });
    // When the library forgets the name it shows, the name record this panel points to is
    // forgotten as well.
    presetLibrary.onShownNameForgotten = [this] { screenName->forget(); };
}

juce::PopupMenu ReverbPanel::createFactoryPresetMenu() const
{
    juce::PopupMenu menu;

    // Ids start at firstFactoryMenuId, so with 10 row 0 is id 10 and row 3 is id 13. Only the row
    // equal to presetIndex is ticked, so an index of -1 ticks none.
    for (int row = 0; row < (int) reverbFactoryPresets.size(); ++row)
        menu.addItem (firstFactoryMenuId + row, reverbFactoryPresets[(size_t) row].name, true, row == presetIndex);

    return menu;
}

void ReverbPanel::showPresetMenu()
{
    presetLibrary.showMenu (presetScreen, createFactoryPresetMenu(),
                            [this] (int id, const juce::Array<juce::File>& files)
                            { handlePresetMenuResult (id, files); });
}

void ReverbPanel::handlePresetMenuResult (int id, const juce::Array<juce::File>& files)
{
    const int row = id - firstFactoryMenuId;

    // The init id is checked before the factory rows. INIT resets the reverb, blanks the screen
    // and clears the recorded name.
    if (id == PresetMenuIds::init)
    {
        resetToDefault();
        PresetLibrary::showNoName (presetName, presetScreen);
        screenName->forget();
    }
    else if (row >= 0 && row < (int) reverbFactoryPresets.size())
    {
        // The screen names the sound chosen, as after the arrows.
        selectFactoryPreset (row);
    }
    else
    {
        // Ids that are neither INIT nor a factory row, such as file items, are left to the
        // library.
        presetLibrary.handleMenuResult (id, files);
    }
}

void ReverbPanel::loadPresetFromFile (const juce::XmlElement& preset, const juce::File& file)
{
    // Every attribute is written before refreshFromEngine runs, so the controls read back the
    // loaded values.
    ReverbPresetFile::loadAll (preset, *reverb);
    screenName->nameFile (PresetFile::nameOf (file));
    refreshFromEngine();
    presetLibrary.showLoadedName (file, presetName, presetScreen);
}

void ReverbPanel::quickLoadPreset (const juce::XmlElement& preset, const juce::File& file)
{
    // Only the six sound attributes change, so only the sound knobs are refreshed. The record
    // takes presetName as it stands after showLoadedName, whereas a full load records the name
    // taken from the file itself.
    ReverbPresetFile::loadSound (preset, *reverb);
    showSoundOnKnobs();
    presetLibrary.showLoadedName (file, presetName, presetScreen);
    screenName->nameFile (presetName);
}
