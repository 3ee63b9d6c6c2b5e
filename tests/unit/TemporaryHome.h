#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

/** Points HOME at a fresh temporary folder for its life, then restores it and removes the
    folder: the preset folder and the settings file then live under it. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* home = std::getenv ("HOME"))
            savedHome = home;

        folder =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fenmarq-home", "");
        folder.createDirectory();
        setHome (folder.getFullPathName());
    }

    ~TemporaryHome()
    {
        if (savedHome.has_value())
            setenv ("HOME", savedHome->c_str(), 1);
        else
            unsetenv ("HOME");

        folder.deleteRecursively();
    }

    static void setHome (const juce::String& path) { setenv ("HOME", path.toRawUTF8(), 1); }

    /** Where the preset folder lies under this home. */
    juce::File presets() const { return folder.getChildFile (".config/Fenmarq/Presets"); }

    juce::File folder;

private:
    std::optional<std::string> savedHome;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
