#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "PresetDialogs.h"
#include "PresetFile.h"
#include "engine/PresetScreenName.h"

/**
    The preset files of one panel: its preset menu (SAVE, LOAD, INIT, the factory sounds, the
    saved files and their delete items), its save and load choosers, the questions before a file
    is replaced or deleted, and the notices when a name or a file is refused. The panel supplies
    the settings to write and applies what is read; everything between the files and those two
    steps is here, the same for the siren, the echo and the reverb.

    The steps after a window answers are public (saveChosenFile, loadChosenFile, quickLoad,
    handleMenuResult), so they run as well without the window as with it.

    Message thread only. Nothing here calls back into the panel once the panel is gone: the menu
    is bound to its target component and closes with this object, the dialogs belong to it.
*/
class PresetLibrary
{
public:
    explicit PresetLibrary (const PresetFile& kindOfFile);
    ~PresetLibrary();

    const PresetFile kind;

    /** The panel's current settings as a preset element. */
    std::function<std::unique_ptr<juce::XmlElement>()> createElement;
    /** A file chosen with LOAD. */
    std::function<void (const juce::XmlElement&, const juce::File&)> applyLoaded;
    /** A file chosen among the menu's saved presets (applyLoaded when not set). */
    std::function<void (const juce::XmlElement&, const juce::File&)> applyQuickLoad;

    /** A panel's SAVE and LOAD open the choosers; its menu button calls `showMenu`. */
    void bindButtons (juce::Button& save, juce::Button& load, juce::Button& menuButton, std::function<void()> showMenu);

    /** A loaded file's name: kept whole in `name`, shown on `screen` by the 16-character rule.
        Deleting that file later takes its name off the screen while the screen still names it.
        `name` and `screen` are the panel's, which owns this library. */
    void showLoadedName (const juce::File& file, juce::String& name, juce::Button& screen);

    /** No name: `name` empty, the screen's caption "PRESET" (INIT, or the shown file deleted). */
    static void showNoName (juce::String& name, juce::Button& screen);

    /** What `record` names (a window opening, a restored session), shown on `screen` as a
        loaded file's name is and kept whole in `name`; returns the factory row of `factoryRows`
        (a table of rows with a `name`) that the arrows step on from: the record's, or else the
        row whose name is shown, or -1. */
    template <typename FactoryRows>
    static int showRecordedName (const PresetScreenName& record, const FactoryRows& factoryRows, juce::String& name,
                                 juce::Button& screen)
    {
        showName (record.name(), name, screen);

        if (record.arrowRow() >= 0)
            return record.arrowRow();

        for (size_t row = 0; row < factoryRows.size(); ++row)
            if (name.isNotEmpty() && name == factoryRows[row].name)
                return (int) row;

        return -1;
    }

    /** Told when deleting the file the screen names took the name off the screen. */
    std::function<void()> onShownNameForgotten;

    /** Replaces the windows (the tests answer in their place). */
    void setDialogs (std::unique_ptr<PresetDialogs> newDialogs);
    PresetDialogs& getDialogs() noexcept { return *dialogs; }

    /** The save and load choosers, opened on the preset folder (created first when missing). */
    void showSaveChooser();
    void showLoadChooser();

    /** The save chooser's answer (File() when cancelled): the file lands inside the preset folder
        with this kind's extension, after a question when it would replace a file; a name that
        would land elsewhere is refused with a notice. */
    void saveChosenFile (const juce::File& chosen);

    /** The load chooser's answer (File() when cancelled): applied with applyLoaded, or refused
        with a notice (and nothing changed) when it is not a preset of this kind. */
    void loadChosenFile (const juce::File& chosen);

    /** A saved preset from the menu, applied with applyQuickLoad, or refused as above. */
    void quickLoad (const juce::File& file);

    /** Asks, then deletes the preset file (only ever one of this kind in the preset folder);
        a screen that named it names it no more. */
    void confirmDelete (const juce::File& file);

    /** The menu: "Save Preset...", "Load Preset...", "Reset to Default (INIT)", the factory
        submenu and, when there are files, "Saved Presets" with one item each and the submenu
        "Delete Preset". */
    juce::PopupMenu createMenu (const juce::PopupMenu& factoryPresets, const juce::Array<juce::File>& files) const;

    /** The preset files the menu lists: those of the preset folder, in its order, at most
        PresetMenuIds::maximumFiles. */
    juce::Array<juce::File> listFiles() const;

    /** Lists the folder and shows the menu at `target`, in no more columns than fit across
        target's window; `onResult` gets the chosen id with the files the menu was built from,
        unless `target` has gone (which also closes the menu). */
    void showMenu (juce::Component& target, const juce::PopupMenu& factoryPresets,
                   std::function<void (int, const juce::Array<juce::File>&)> onResult);

    /** SAVE, LOAD, a saved preset or a delete item: done, true. Any other id: false, for the
        panel (INIT and the factory sounds are its own). */
    bool handleMenuResult (int id, const juce::Array<juce::File>& files);

private:
    /** `shown` kept whole in `name`, on `screen` by the 16-character rule; "PRESET" for none. */
    static void showName (const juce::String& shown, juce::String& name, juce::Button& screen);

    void writeTo (const juce::File& target);
    void load (const juce::File& file, const std::function<void (const juce::XmlElement&, const juce::File&)>& apply);
    juce::String title (const char* verb) const;

    void forgetDeleted (const juce::File& file);

    std::unique_ptr<PresetDialogs> dialogs;
    bool menuShowing = false;

    // The file whose name the panel's screen shows, and where the panel keeps that name.
    juce::File shownFile;
    juce::String* shownName = nullptr;
    juce::Button* shownOn = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
