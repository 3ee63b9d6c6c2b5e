#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  Values and elements read from a session or a preset file. A number that is missing, not
    finite or beyond the float range (the framework reads "nan", "inf" and "1e999" as numbers)
    counts as missing and gives the fallback; then the range applies. Integers are plain decimals
    within int range, anything else counts as missing. Elements are found by their exact names.
    Any thread but the audio thread. */

/** The number `name`, or `fallback`; then kept within minimum..maximum. */
double readNumber (const juce::XmlElement& e, const char* name, double fallback, double minimum, double maximum);

/** A plain decimal integer within int range (spaces around it allowed), else nothing. */
std::optional<int> parseInteger (const juce::String& text);

/** The integer `name`, or `fallback` when it is missing or not a plain decimal integer. */
int readInteger (const juce::XmlElement& e, const char* name, int fallback);

/** The flag `name` as the framework reads it (true when its first non-blank character is 1, t,
    T, y or Y), or `fallback` when it is missing or a number that is not finite ("nan", "inf",
    "1e999"), which would otherwise read as false. */
bool readFlag (const juce::XmlElement& e, const char* name, bool fallback);

/** Whether `e` is named exactly `tag`. The framework's own tag test ignores case (and stops a
    debug build where the case differs), so an outside document's "delay" would pass for "Delay". */
bool isNamed (const juce::XmlElement& e, juce::StringRef tag);

/** The first child of `parent` named exactly `tag`, or null. */
const juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag);
juce::XmlElement* findChild (juce::XmlElement& parent, juce::StringRef tag);
