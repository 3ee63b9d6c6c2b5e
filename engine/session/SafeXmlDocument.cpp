#include "engine/session/SafeXmlDocument.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_set>

namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameStartChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

// Every character below 128 that the parser takes into a name.
bool isNameChar (char c) noexcept
{
    return isNameStartChar (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/*  The framework's parser descends once per element level, so a hostile block nested thousands
    deep would exhaust the host thread's stack; it expands the entities of a document type
    declaration, recursively; it hands back whatever it had read when the text runs out, so a
    cut-off block would restore as an empty session; it never compares a closing tag with the
    element it closes; inside an element, a processing instruction followed by text sends it
    round the same few characters for ever; it files every element and attribute name in the
    framework's one sorted pool of names, which grows by insertion, so many thousands of
    different names take minutes; and it makes an element of every element and run of text, so
    four megabytes of tiny ones take seconds; and it takes into an element's or an attribute's
    name whatever characters a name may hold, and only then does the framework check that they
    make one, stopping a debug build at a name that begins with a digit, "-" or ".". So before
    parsing, a scan walks the text as the parser will and accepts one complete, well-formed
    document: elements with matching closing tags, attributes, character references, comments,
    CDATA sections, and processing instructions before the root element, where the XML
    declaration stands (a hand-edited session may carry any of these, and the parser skips them
    as the scan does). It refuses a type declaration, a processing instruction anywhere else,
    a name that is not an XML name, nesting deeper than any session, more names or elements than
    any session holds, and anything cut off or left open. */
class DocumentScan
{
public:
    DocumentScan (const char* text, int numBytes) : p (text), end (text + numBytes) {}

    bool isAcceptable()
    {
        // The XML declaration is a processing instruction to the parser, as to the scan.
        if (!skipMisc (true) || !openElement())
            return false;

        while (depth > 0)
        {
            if (p >= end)
                return false; // cut off

            if (*p != '<')
            {
                // Text, which the parser gathers into one element up to the next markup.
                if (!isSpace (*p) && !isRoomForText())
                    return false;

                if (*p != '&')
                    ++p;
                else if (!skipEscape())
                    return false;

                continue;
            }

            inText = false;

            if (startsWith ("</"))
            {
                if (!closeElement())
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                p += 9;

                if (!isRoomForElement() || !skipPast ("]]>"))
                    return false;
            }
            else if (!skipComment() && !openElement())
            {
                return false;
            }
        }

        return skipMisc (false) && p == end;
    }

private:
    struct OpenTag
    {
        const char* name;
        size_t length;
    };

    /** Space and comments around the root element, and before it processing instructions. */
    bool skipMisc (bool beforeRoot) noexcept
    {
        for (;;)
        {
            skipSpace();

            if (startsWith ("<!--"))
            {
                if (!skipComment())
                    return false;
            }
            else if (beforeRoot && startsWith ("<?"))
            {
                p += 2;

                if (!skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** Steps over a comment, ending where the parser ends it; false (and nothing consumed) when
        there is none, or it never ends. */
    bool skipComment() noexcept
    {
        if (!startsWith ("<!--"))
            return false;

        const char* start = p;
        p += 4;

        if (skipPast ("-->"))
            return true;

        p = start;
        return false;
    }

    bool openElement()
    {
        if (p >= end || *p != '<')
            return false;

        ++p;
        const char* name = p;

        if (!skipName())
            return false;

        const auto nameLength = (size_t) (p - name);

        if (!isRoomForElement() || !isKnownOrRoomFor (name, nameLength))
            return false;

        for (;;) // attributes, up to the end of the tag
        {
            skipSpace();

            if (p >= end)
                return false;

            if (*p == '/')
            {
                if (p + 1 >= end || p[1] != '>')
                    return false;

                p += 2;
                return true; // an empty element
            }

            if (*p == '>')
            {
                ++p;

                if (depth >= SafeXmlDocument::maximumDepth)
                    return false;

                openTags[(size_t) depth++] = {name, nameLength};
                return true;
            }

            const char* attribute = p;

            if (!skipName() || !isKnownOrRoomFor (attribute, (size_t) (p - attribute)))
                return false;

            skipSpace();

            if (p >= end || *p++ != '=')
                return false;

            skipSpace();

            if (!skipQuoted())
                return false;
        }
    }

    /** Counts one more element of the parser's: an element, a CDATA section or a run of text. */
    bool isRoomForElement() noexcept { return ++elements <= SafeXmlDocument::maximumElements; }

    /** Counts the run of text this character begins, if it begins one. */
    bool isRoomForText() noexcept
    {
        if (inText)
            return true;

        inText = true;
        return isRoomForElement();
    }

    /** Whether the name was seen before, or is still within the number of different names allowed. */
    bool isKnownOrRoomFor (const char* name, size_t length)
    {
        names.insert (std::string_view (name, length));
        return names.size() <= (size_t) SafeXmlDocument::maximumNames;
    }

    bool closeElement() noexcept
    {
        p += 2;
        const char* name = p;

        if (!skipName())
            return false;

        const auto& open = openTags[(size_t) depth - 1];

        if ((size_t) (p - name) != open.length || std::memcmp (name, open.name, open.length) != 0)
            return false;

        skipSpace();

        if (p >= end || *p++ != '>')
            return false;

        --depth;
        return true;
    }

    bool startsWith (const char* what) const noexcept
    {
        const auto length = std::strlen (what);
        return (size_t) (end - p) >= length && std::memcmp (p, what, length) == 0;
    }

    bool skipPast (const char* what) noexcept
    {
        for (; p < end; ++p)
        {
            if (startsWith (what))
            {
                p += std::strlen (what);
                return true;
            }
        }

        return false;
    }

    void skipSpace() noexcept
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    /** A name, as the parser reads it and the framework then checks it. Past the first 128
        characters the parser asks the C library which ones are letters, and the answer depends
        on the system and its language settings: the framework may then meet a name it cannot
        take (the micro sign is a letter to the C library, not to XML). So a name that runs into
        such a character is refused; every name the instrument writes is plain ASCII. */
    bool skipName() noexcept
    {
        if (p >= end || !isNameStartChar (*p))
            return false;

        while (p < end && isNameChar (*p))
            ++p;

        return p == end || (unsigned char) *p < 0x80;
    }

    // "&amp;", "&#13;" and the like: short, and never swallowing a quote or a tag.
    bool skipEscape() noexcept
    {
        ++p;
        const char* start = p;

        while (p < end && (isNameChar (*p) || *p == '#') && p - start < 16)
            ++p;

        if (p == start || p >= end || *p != ';')
            return false;

        ++p;
        return true;
    }

    bool skipQuoted() noexcept
    {
        if (p >= end || (*p != '"' && *p != '\''))
            return false;

        const char quote = *p++;

        while (p < end && *p != quote)
        {
            if (*p == '&')
            {
                if (!skipEscape())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        if (p >= end)
            return false;

        ++p;
        return true;
    }

    const char* p;
    const char* const end;
    int depth = 0;
    int elements = 0;
    bool inText = false; // within a run of text, which the parser makes one element of
    std::array<OpenTag, (size_t) SafeXmlDocument::maximumDepth> openTags{};
    std::unordered_set<std::string_view> names;
};
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> SafeXmlDocument::parse (const char* text, size_t numBytes)
{
    if (text == nullptr || numBytes == 0 || numBytes > (size_t) maximumTextBytes)
        return {};

    const auto length = (int) numBytes;

    if (!juce::CharPointer_UTF8::isValidString (text, length) || !DocumentScan (text, length).isAcceptable())
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, length));
}

bool SafeXmlDocument::isPlainFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
}

std::unique_ptr<juce::XmlElement> SafeXmlDocument::parseFile (const juce::File& file, FileProblem* problem)
{
    const auto fail = [problem] (FileProblem why) -> std::unique_ptr<juce::XmlElement>
    {
        if (problem != nullptr)
            *problem = why;

        return {};
    };

    if (!isPlainFile (file))
        return fail (FileProblem::unreadable);

    if (file.getSize() > (juce::int64) maximumTextBytes + 3) // room for a byte-order mark
        return fail (FileProblem::tooLarge);

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return fail (FileProblem::unreadable);

    // The size is read again from what arrives: the file may have grown since it was measured.
    juce::MemoryBlock bytes;

    if (in.readIntoMemoryBlock (bytes, (ssize_t) maximumTextBytes + 4) > (size_t) maximumTextBytes + 3)
        return fail (FileProblem::tooLarge);

    auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    // A text file holds no zero byte: one is a sign of a binary file, never a document's end.
    if (size > (size_t) maximumTextBytes)
        return fail (FileProblem::tooLarge);

    if (size == 0 || std::memchr (text, 0, size) != nullptr)
        return fail (FileProblem::notADocument);

    auto document = parse (text, size);

    if (document == nullptr)
        return fail (FileProblem::notADocument);

    if (problem != nullptr)
        *problem = FileProblem::none;

    return document;
}
