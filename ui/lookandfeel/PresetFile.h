#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    One kind of preset file: its extension, its root element and the word that names it in
    dialogs, and the rules every kind shares. A preset file is one element with attributes,
    written in the framework's default XML text form (declaration, CRLF line ends, lines wrapped
    at 60 columns) as 8-bit text without a byte-order mark; it is read with the session's limits
    (see SafeXmlDocument). A name the user types never leaves the preset folder.

    Message thread only (touches files).
*/
class PresetFile
{
public:
    /** `extension` without its dot ("fqdelay"), `rootTag` ("DelayPreset"), `noun` as dialogs
        name the kind ("Delay" gives "Save Delay Preset"). */
    PresetFile (const char* extension, const char* rootTag, const char* noun) noexcept;

    const char* const extension;
    const char* const rootTag;
    const char* const noun;

    /** A read file: its element, or none and a sentence saying why it was refused. */
    struct Reading
    {
        std::unique_ptr<juce::XmlElement> element;
        juce::String problem;
    };

    /** Reads `file` as a preset of this kind. */
    Reading read (const juce::File& file) const;

    /** Writes `element` as the whole content of `file`; false when the file could not be written. */
    static bool write (const juce::File& file, const juce::XmlElement& element);

    /** Where a chosen save name is written: directly inside the preset folder with this kind's
        extension (a typed extension is replaced), or nothing when the name would land anywhere
        else or names no file. */
    juce::File saveTarget (const juce::File& chosen) const;

    /** The longest name a preset of this kind can be saved under in `folder`, counted as the
        folder's file system counts a file name: in bytes of UTF-8, on Windows in UTF-16 units. */
    int longestName (const juce::File& folder) const;

    /** Why a preset cannot be saved as `target` (its name is longer than its folder can hold),
        in words for the player; empty when it can. */
    juce::String nameProblem (const juce::File& target) const;

    /** The name a preset file shows: its file name without the extension. */
    static juce::String nameOf (const juce::File& file);

    /** A name as a preset screen shows it: whole up to 16 characters, else the first 14 and "..". */
    static juce::String shownName (const juce::String& name);

    /** "*.fqdelay" */
    juce::String wildcard() const;
};
