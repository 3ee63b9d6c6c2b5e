#include "PresetLibrary.h"

#include "DesktopPresetDialogs.h"
#include "MenuDrawing.h"
#include "PresetFolder.h"
#include "PresetMenuIds.h"

namespace
{
juce::String quoted (const juce::File& file)
{
    return "\"" + PresetFile::nameOf (file) + "\"";
}

// As many columns of the widest items there can be as fit across the window the menu opens
// from (the menu takes the window's scale, so both are measured in the target's units): however
// many files there are and however long their names, no menu or submenu grows wider than the
// window, and what does not fit its columns is a scroll away.
int menuColumnsWithin (juce::Component& target)
{
    auto* window = target.getTopLevelComponent();
    const int width = target.getLocalArea (window, window->getLocalBounds()).getWidth();
    const int column = maximumMenuItemWidth + 2 * target.getLookAndFeel().getPopupMenuBorderSize();
    return juce::jmax (1, width / column);
}
} // namespace

PresetLibrary::PresetLibrary (const PresetFile& kindOfFile) :
    kind (kindOfFile), dialogs (std::make_unique<DesktopPresetDialogs>())
{
}

PresetLibrary::~PresetLibrary()
{
    // The framework would close the menu only on a later tick, once it noticed its target gone.
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
}

void PresetLibrary::setDialogs (std::unique_ptr<PresetDialogs> newDialogs)
{
    if (newDialogs != nullptr)
        dialogs = std::move (newDialogs);
}

void PresetLibrary::bindButtons (juce::Button& save, juce::Button& load, juce::Button& menuButton,
                                 std::function<void()> showMenu)
{
    save.onClick = [this] { showSaveChooser(); };
    load.onClick = [this] { showLoadChooser(); };
    menuButton.onClick = std::move (showMenu);
}

void PresetLibrary::showLoadedName (const juce::File& file, juce::String& name, juce::Button& screen)
{
    name = PresetFile::nameOf (file);
    screen.setButtonText (PresetFile::shownName (name));
    shownFile = file;
    shownName = &name;
    shownOn = &screen;
}

void PresetLibrary::showNoName (juce::String& name, juce::Button& screen)
{
    showName ({}, name, screen);
}

void PresetLibrary::showName (const juce::String& shown, juce::String& name, juce::Button& screen)
{
    name = shown;
    screen.setButtonText (shown.isEmpty() ? juce::String ("PRESET") : PresetFile::shownName (shown));
}

void PresetLibrary::forgetDeleted (const juce::File& file)
{
    // The screen may have moved on to a factory sound since the file was loaded; then it keeps
    // that name.
    if (file != shownFile || shownName == nullptr || shownOn == nullptr || *shownName != PresetFile::nameOf (file))
        return;

    showNoName (*shownName, *shownOn);
    shownFile = juce::File();

    if (onShownNameForgotten != nullptr)
        onShownNameForgotten();
}

juce::String PresetLibrary::title (const char* verb) const
{
    return juce::String (verb) + " " + kind.noun + " Preset";
}

//==============================================================================
void PresetLibrary::showSaveChooser()
{
    // The first save lands where the menus look, even before anything was ever listed.
    const auto folder = getPresetFolder();
    folder.createDirectory();
    dialogs->chooseFile (title ("Save"), folder, kind.wildcard(), true,
                         [this] (const juce::File& chosen) { saveChosenFile (chosen); });
}

void PresetLibrary::showLoadChooser()
{
    const auto folder = getPresetFolder();
    folder.createDirectory();
    dialogs->chooseFile (title ("Load"), folder, kind.wildcard(), false,
                         [this] (const juce::File& chosen) { loadChosenFile (chosen); });
}

void PresetLibrary::saveChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return; // cancelled

    const auto target = kind.saveTarget (chosen);

    if (target == juce::File())
    {
        dialogs->tell (title ("Save"), "\"" + chosen.getFileName() +
                                           "\" was not saved: presets are kept in the preset folder, so give a "
                                           "plain name without a folder.");
        return;
    }

    // A name longer than the folder can hold is refused before anything is written, with the
    // limit, rather than failing in the middle of the write.
    if (const auto problem = kind.nameProblem (target); problem.isNotEmpty())
    {
        dialogs->tell (title ("Save"), problem);
        return;
    }

    // The chooser only knows the name as typed; the extension may have made it an existing file.
    if (target.exists())
    {
        dialogs->ask ({"Replace Preset", quoted (target) + " already exists. Replace it?", "Replace"},
                      [this, target] { writeTo (target); });
        return;
    }

    writeTo (target);
}

void PresetLibrary::writeTo (const juce::File& target)
{
    const auto element = createElement != nullptr ? createElement() : nullptr;

    if (element == nullptr || !PresetFile::write (target, *element))
        dialogs->tell (title ("Save"), quoted (target) + " could not be written.");
}

void PresetLibrary::loadChosenFile (const juce::File& chosen)
{
    if (chosen != juce::File())
        load (chosen, applyLoaded);
}

void PresetLibrary::quickLoad (const juce::File& file)
{
    load (file, applyQuickLoad != nullptr ? applyQuickLoad : applyLoaded);
}

void PresetLibrary::load (const juce::File& file,
                          const std::function<void (const juce::XmlElement&, const juce::File&)>& apply)
{
    auto reading = kind.read (file);

    if (reading.element == nullptr)
        dialogs->tell (title ("Load"), reading.problem);
    else if (apply != nullptr)
        apply (*reading.element, file);
}

void PresetLibrary::confirmDelete (const juce::File& file)
{
    dialogs->ask ({"Delete Preset", "Delete " + quoted (file) + "?", "Delete"},
                  [this, file]
                  {
                      // Only ever a preset of this kind in the preset folder: the menu's own files.
                      if (file.getParentDirectory() != getPresetFolder() || !file.hasFileExtension (kind.extension))
                          return;

                      if (!file.deleteFile())
                          dialogs->tell ("Delete Preset", quoted (file) + " could not be deleted.");
                      else
                          forgetDeleted (file);
                  });
}

//==============================================================================
juce::Array<juce::File> PresetLibrary::listFiles() const
{
    auto files = listPresetFiles (kind.extension);

    if (files.size() > PresetMenuIds::maximumFiles)
        files.removeRange (PresetMenuIds::maximumFiles, files.size() - PresetMenuIds::maximumFiles);

    return files;
}

juce::PopupMenu PresetLibrary::createMenu (const juce::PopupMenu& factoryPresets,
                                           const juce::Array<juce::File>& files) const
{
    juce::PopupMenu menu;
    menu.addItem (PresetMenuIds::save, "Save Preset...");
    menu.addItem (PresetMenuIds::load, "Load Preset...");
    menu.addSeparator();
    menu.addItem (PresetMenuIds::init, "Reset to Default (INIT)");
    menu.addSeparator();
    menu.addSubMenu ("Factory Presets", factoryPresets);

    if (files.isEmpty())
        return menu;

    menu.addSeparator();
    menu.addSectionHeader ("Saved Presets");
    juce::PopupMenu deleteMenu;

    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = PresetFile::nameOf (files.getReference (i));
        menu.addItem (PresetMenuIds::loadItem (i), name);
        deleteMenu.addItem (PresetMenuIds::deleteItem (i), name);
    }

    menu.addSeparator();
    menu.addSubMenu ("Delete Preset", deleteMenu);
    return menu;
}

void PresetLibrary::showMenu (juce::Component& target, const juce::PopupMenu& factoryPresets,
                              std::function<void (int, const juce::Array<juce::File>&)> onResult)
{
    const auto files = listFiles();
    juce::Component::SafePointer<juce::Component> safeTarget (&target);
    const auto options =
        juce::PopupMenu::Options().withTargetComponent (&target).withMaximumNumColumns (menuColumnsWithin (target));
    menuShowing = true;

    createMenu (factoryPresets, files)
        .showMenuAsync (options,
                        [this, safeTarget, files, onResult = std::move (onResult)] (int id)
                        {
                            // The answer comes later on the message loop: a live target means a
                            // live panel, and so a live library.
                            if (safeTarget == nullptr)
                                return;

                            menuShowing = false;
                            onResult (id, files);
                        });
}

bool PresetLibrary::handleMenuResult (int id, const juce::Array<juce::File>& files)
{
    if (id == PresetMenuIds::save)
    {
        showSaveChooser();
        return true;
    }

    if (id == PresetMenuIds::load)
    {
        showLoadChooser();
        return true;
    }

    const auto choice = PresetMenuIds::fileChoice (id, files.size());

    switch (choice.action)
    {
        case PresetMenuIds::FileChoice::loadFile:
            quickLoad (files.getReference (choice.fileIndex));
            return true;
        case PresetMenuIds::FileChoice::deleteFile:
            confirmDelete (files.getReference (choice.fileIndex));
            return true;
        case PresetMenuIds::FileChoice::none:
            break;
    }

    return false;
}
