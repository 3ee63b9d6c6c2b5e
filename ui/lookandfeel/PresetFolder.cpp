#include "PresetFolder.h"

#include "engine/session/SafeXmlDocument.h"

#include <algorithm>

juce::File getPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Fenmarq")
        .getChildFile ("Presets");
}

juce::Array<juce::File> listPresetFiles (const juce::String& extension)
{
    const auto folder = getPresetFolder();

    if (!folder.isDirectory())
        folder.createDirectory(); // a folder we cannot create simply lists nothing

    // Callers name the extension without its dot; one given with it still matches.
    const auto pattern = "*." + (extension.startsWithChar ('.') ? extension.substring (1) : extension);
    auto files = folder.findChildFiles (juce::File::findFiles, false, pattern);
    files.removeIf ([] (const juce::File& file) { return !SafeXmlDocument::isPlainFile (file); });

    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compare (b.getFullPathName()) < 0; });
    return files;
}
