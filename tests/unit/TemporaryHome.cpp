#include "TemporaryHome.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace
{
#if JUCE_WINDOWS
// The framework asks the shell for the application data folder, and the shell reads it from the
// user's registered folders, not from the environment's APPDATA. The tests run in a Wine folder
// of the build's own; the registered folder is put back when the fixture ends.
const wchar_t* const shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::optional<std::string> readHome()
{
    wchar_t value[1024];
    DWORD size = sizeof (value);
    if (RegGetValueW (HKEY_CURRENT_USER, shellFolders, L"AppData", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                      nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return juce::String (value).toStdString();
}

void writeHome (const std::optional<std::string>& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW (HKEY_CURRENT_USER, shellFolders, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;

    if (path.has_value())
    {
        // Windows' own value names its folder through %USERPROFILE%.
        const auto value = juce::String (*path);
        const wchar_t* const wide = value.toWideCharPointer();
        RegSetValueExW (key, L"AppData", 0, value.containsChar ('%') ? REG_EXPAND_SZ : REG_SZ,
                        reinterpret_cast<const BYTE*> (wide), (DWORD) ((wcslen (wide) + 1) * sizeof (wchar_t)));
    }
    else
        RegDeleteValueW (key, L"AppData");

    RegCloseKey (key);
}

const char* const presetsUnderHome = "Fenmarq/Presets";
#else
std::optional<std::string> readHome()
{
    if (const char* home = std::getenv ("HOME"))
        return std::string (home);
    return std::nullopt;
}

void writeHome (const std::optional<std::string>& path)
{
    if (path.has_value())
        setenv ("HOME", path->c_str(), 1);
    else
        unsetenv ("HOME");
}

const char* const presetsUnderHome = ".config/Fenmarq/Presets";
#endif
} // namespace

TemporaryHome::TemporaryHome() : savedHome (readHome())
{
    // Test processes run side by side, other checkouts' among them: a free name looked up
    // before it is made could be found by two of them at once, and one would then list, and
    // delete, the other's presets.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("fenmarq-home-" + juce::Uuid().toString());
    folder.createDirectory();
    setHome (folder.getFullPathName());
}

TemporaryHome::~TemporaryHome()
{
    writeHome (savedHome);
    folder.deleteRecursively();
}

void TemporaryHome::setHome (const juce::String& path)
{
    writeHome (path.toStdString());
}

juce::File TemporaryHome::presets() const
{
    return folder.getChildFile (presetsUnderHome);
}
