#include "PresetFile.h"

#include "PresetFolder.h"
#include "engine/session/SafeXmlDocument.h"
#include "engine/session/XmlValueReading.h"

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
