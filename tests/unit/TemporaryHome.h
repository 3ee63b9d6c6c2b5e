#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

/** Points the user's home at a fresh temporary folder for its life, then restores it and
    removes the folder: the preset folder and the settings file then live under it. The home is
    HOME on Linux; on Windows it is the user's application data folder itself. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    static void setHome (const juce::String& path);

    /** Where the preset folder lies under this home. */
    juce::File presets() const;

    juce::File folder;

private:
    std::optional<std::string> savedHome;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
