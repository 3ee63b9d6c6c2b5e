/*
 * Reads typed attribute values and exactly named child elements, turning malformed, non-finite or
 * out-of-range text into the caller's fallback.
 */
#include "engine/session/XmlValueReading.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

double readNumber (const juce::XmlElement& e, const char* name, double fallback, double minimum, double maximum)
{
    double value = fallback;

    if (e.hasAttribute (name))
    {
        const double read = e.getDoubleAttribute (name, fallback);

        // For example, "1e39" passes isfinite but is above the float maximum, so the fallback is
        // used instead.
        if (std::isfinite (read) && std::abs (read) <= (double) std::numeric_limits<float>::max())
            value = read;
    }

    // The fallback is clamped too, so a fallback outside minimum..maximum still comes back within
    // range.
    return juce::jlimit (minimum, maximum, value);
}

std::optional<int> parseInteger (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    bool negative = false;

    // A lone sign leaves nothing to read, and the empty check below then gives nothing.
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    if (p.isEmpty())
        return {};

    juce::int64 value = 0;

    while (!p.isEmpty())
    {
        const auto c = p.getAndAdvance();

        if (c < '0' || c > '9')
            return {};

        value = value * 10 + (c - '0');

        // Stopping at int max + 1 lets "-2147483648" through and keeps the int64 from overflowing
        // on long runs of digits.
        if (value > (juce::int64) std::numeric_limits<int>::max() + 1)
            return {};
    }

    value = negative ? -value : value;

    // "2147483648" gets through the loop and is refused here.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return {};

    return (int) value;
}

int readInteger (const juce::XmlElement& e, const char* name, int fallback)
{
    if (!e.hasAttribute (name))
        return fallback;

    return parseInteger (e.getStringAttribute (name)).value_or (fallback);
}

bool readFlag (const juce::XmlElement& e, const char* name, bool fallback)
{
    if (!e.hasAttribute (name))
        return fallback;

    const auto text = e.getStringAttribute (name).trim();
    const char* start = text.toRawUTF8();
    char* parsedEnd = nullptr;
    const double number = std::strtod (start, &parsedEnd);

    // Only text that strtod reads whole counts here: "inf" gives the fallback, while "true" or
    // "1x" go on to the framework's own reading.
    if (parsedEnd != start && *parsedEnd == 0 && !std::isfinite (number))
        return fallback;

    return e.getBoolAttribute (name, fallback);
}

bool isNamed (const juce::XmlElement& e, juce::StringRef tag)
{
    return e.getTagName() == tag;
}

const juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (const auto* child : parent.getChildIterator())
        if (isNamed (*child, tag))
            return child;

    return nullptr;
}

juce::XmlElement* findChild (juce::XmlElement& parent, juce::StringRef tag)
{
    // Reuses the const search; the cast only gives back the non-const access the caller's parent
    // already had.
    return const_cast<juce::XmlElement*> (findChild (std::as_const (parent), tag));
}
