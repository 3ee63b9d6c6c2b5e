#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    Reads an XML document that came from outside (a host's session block, a preset file) only
    when it is one complete, well-formed document: valid UTF-8, no larger than maximumTextBytes,
    nested no deeper than maximumDepth, with no more than maximumNames different element and
    attribute names and maximumElements elements, without a document type declaration, every
    element closed by its own closing tag, every name an XML name of ASCII characters (a letter,
    "_" or ":", then those, digits, "-" and "."). Comments and CDATA sections are read past, as a
    hand-edited file may hold them, and so are processing instructions before the root element
    (the XML declaration's place).
    Anything else gives no document, so the framework's parser never meets it, and whatever
    the scan passes the parser reads in time proportional to the text.

    Threads: any thread but the audio thread (allocates).
*/
class SafeXmlDocument
{
public:
    /** The document in `numBytes` of text, or null when the text is not one to parse. */
    static std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes);

    /** Why a file gave no document. */
    enum class FileProblem
    {
        none,
        unreadable, // missing, not a plain file, or refused by the system
        tooLarge,   // larger than maximumTextBytes
        notADocument
    };

    /** The document in a text file (a UTF-8 byte-order mark is allowed). Reads no more of the
        file than the size limit allows, and nothing but a plain file (see isPlainFile).
        `problem`, when given, says why there is none. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, FileProblem* problem = nullptr);

    /** A regular file, or a link that leads to one. A pipe, a device or a socket may keep its
        reader waiting at the opening or never come to an end, whatever its name says. */
    static bool isPlainFile (const juce::File& file);

    /** The instrument's documents nest at most three deep; the framework's parser recurses once per level. */
    static constexpr int maximumDepth = 32;

    /** A full session with every MIDI source mapped stays far below this. */
    static constexpr int maximumTextBytes = 4 * 1024 * 1024;

    /** Different element and attribute names: a session has some 130, a preset file fewer
        than 30. The framework files every name it reads in a sorted pool shared by the whole
        process, one insertion at a time, so the time to read many thousands grows with their
        square. */
    static constexpr int maximumNames = 1024;

    /** Elements, CDATA sections and runs of text, each of which the framework makes an element
        of: a session with every MIDI source mapped holds some 4 400. Four megabytes of tiny ones
        would keep the framework allocating for seconds. */
    static constexpr int maximumElements = 16384;
};
