#include "PresetFile.h"

#include "PresetFolder.h"
#include "engine/session/SafeXmlDocument.h"
#include "engine/session/XmlValueReading.h"

#if !JUCE_WINDOWS
#include <unistd.h>
#endif

namespace
{
// A file name as file systems count it: UTF-16 units on Windows, bytes of UTF-8 elsewhere.
int lengthOnDisk (const juce::String& text)
{
#if JUCE_WINDOWS
    return (int) (juce::CharPointer_UTF16::getBytesRequiredFor (text.getCharPointer()) /
                  sizeof (juce::CharPointer_UTF16::CharType));
#else
    return (int) text.getNumBytesAsUTF8();
#endif
}

// The longest file name `folder` holds.
int longestFileName (const juce::File& folder)
{
    constexpr int usualLimit = 255;
#if JUCE_WINDOWS
    // The framework opens files without the long-path prefix, so the whole path, its
    // terminating zero included, must stay within Windows' classic 260.
    constexpr int longestPath = 260 - 1;
    return juce::jmin (usualLimit, longestPath - lengthOnDisk (folder.getFullPathName()) - 1);
#else
    // Some file systems hold less (an encrypted home holds 143 bytes); a folder not yet made
    // answers nothing and gets the common limit.
    const auto limit = pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return limit > 0 && limit < 4096 ? (int) limit : usualLimit;
#endif
}
} // namespace

PresetFile::PresetFile (const char* extensionToUse, const char* rootTagToUse, const char* nounToUse) noexcept :
    extension (extensionToUse), rootTag (rootTagToUse), noun (nounToUse)
{
}

PresetFile::Reading PresetFile::read (const juce::File& file) const
{
    Reading reading;
    SafeXmlDocument::FileProblem problem{};
    auto document = SafeXmlDocument::parseFile (file, &problem);
    const auto quoted = "\"" + nameOf (file) + "\"";
    const auto kind = juce::String (noun).toLowerCase() + " preset";

    if (document == nullptr)
    {
        switch (problem)
        {
            case SafeXmlDocument::FileProblem::unreadable:
                reading.problem = quoted + " could not be read.";
                break;
            case SafeXmlDocument::FileProblem::tooLarge:
                reading.problem = quoted + " is far too large to be a " + kind + ".";
                break;
            case SafeXmlDocument::FileProblem::none:
            case SafeXmlDocument::FileProblem::notADocument:
                reading.problem = quoted + " is damaged or is not a " + kind + ".";
                break;
        }
    }
    else if (!isNamed (*document, rootTag))
    {
        reading.problem = quoted + " is not a " + kind + ".";
    }
    else
    {
        reading.element = std::move (document);
    }

    return reading;
}

bool PresetFile::write (const juce::File& file, const juce::XmlElement& element)
{
    return file.replaceWithText (element.toString(), false, false, "\r\n");
}

juce::File PresetFile::saveTarget (const juce::File& chosen) const
{
    const auto folder = getPresetFolder();
    const auto target = chosen.withFileExtension (extension);

    // Only a plain name typed into the folder the chooser opens on is kept: "../x", "a/b" or an
    // absolute path elsewhere would write where the menus never look.
    if (chosen == juce::File() || target.getParentDirectory() != folder || nameOf (target).isEmpty())
        return {};

    return target;
}

int PresetFile::longestName (const juce::File& folder) const
{
    // The framework writes a file under a longer name beside it first, then renames it over
    // the file: "." + the name + "_temp" + up to eight hexadecimal digits + "." + the extension.
    constexpr int temporaryNameExtra = 1 + 5 + 8 + 1;
    return juce::jmax (0, longestFileName (folder) - temporaryNameExtra - lengthOnDisk (extension));
}

juce::String PresetFile::nameProblem (const juce::File& target) const
{
    const auto name = nameOf (target);
    const int longest = longestName (target.getParentDirectory());

    if (lengthOnDisk (name) <= longest)
        return {};

    auto problem = "The name is too long: a preset name may have at most " + juce::String (longest) + " characters";

    if (lengthOnDisk (name) != name.length())
        problem << ", and some characters of this one count as two or more";

    return problem + ".";
}

juce::String PresetFile::nameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

juce::String PresetFile::shownName (const juce::String& name)
{
    return name.length() <= 16 ? name : name.substring (0, 14) + "..";
}

juce::String PresetFile::wildcard() const
{
    return "*." + juce::String (extension);
}
