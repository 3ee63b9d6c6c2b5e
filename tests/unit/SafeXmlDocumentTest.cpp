// The scan in front of the framework's XML parser, held against the framework's own judgement
// of names: the parser reads into a name every character a name may hold and only then does the
// framework check it, stopping a debug build where it is no XML name.

#include "engine/session/SafeXmlDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace safe_xml_document_test
{
/** A place in a document where a name stands, and whether a parsed document holds the name there. */
struct Place
{
    const char* what;
    std::function<juce::String (const juce::String& name)> text;
    std::function<bool (const juce::XmlElement& document, const juce::String& name)> holds;
};

bool firstChildIsNamed (const juce::XmlElement& document, const juce::String& name)
{
    const auto* child = document.getFirstChildElement();
    return child != nullptr && child->getTagName() == name;
}

bool isAscii (const juce::String& text)
{
    return text.getNumBytesAsUTF8() == (size_t) text.length();
}

TEST (SafeXmlDocument, NamesPassExactlyWhereTheFrameworkTakesThemWhole)
{
    const Place places[]{
        {"root", [] (const juce::String& n) { return "<" + n + "/>"; },
         [] (const juce::XmlElement& d, const juce::String& n) { return d.getTagName() == n; }},
        {"element", [] (const juce::String& n) { return "<r><" + n + "></" + n + "></r>"; }, firstChildIsNamed},
        {"empty element", [] (const juce::String& n) { return "<r><" + n + "/></r>"; }, firstChildIsNamed},
        {"attribute", [] (const juce::String& n) { return "<r " + n + "=\"1\"/>"; },
         [] (const juce::XmlElement& d, const juce::String& n)
         { return d.getNumAttributes() == 1 && d.getAttributeName (0) == n; }},
    };

    // The characters below 128 that the parser reads into a name, and some beyond: letters to
    // XML, to the C library or to both, a middle dot, a combining mark, digits of other scripts.
    const juce::juce_wchar characters[]{'a',  'Z',  '_',  ':',  '0',   '9',   '-',    '.',    0xaa,
                                        0xb5, 0xb7, 0xc0, 0xe9, 0x300, 0x663, 0xff10, 0x10400};

    for (const auto c : characters)
    {
        const auto character = juce::String::charToString (c);

        for (const auto& name : {character + "x", "x" + character})
        {
            // Beyond ASCII the parser's reading depends on the system: refused wherever it stands.
            const bool expected = isAscii (name) && juce::XmlElement::isValidXmlName (name);

            for (const auto& place : places)
            {
                const auto text = place.text (name);
                const auto document = SafeXmlDocument::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
                const auto what = std::string (place.what) + " \"" + name.toStdString() + "\"";

                EXPECT_EQ (document != nullptr, expected) << what;

                if (document != nullptr)
                {
                    EXPECT_TRUE (place.holds (*document, name)) << what;
                }
            }
        }
    }
}
} // namespace safe_xml_document_test
