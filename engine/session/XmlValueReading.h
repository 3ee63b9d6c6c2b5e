#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  Values read from a session or a preset file. A number that is missing, not finite or beyond
    the float range (the framework reads "nan", "inf" and "1e999" as numbers) counts as missing
    and gives the fallback; then the range applies. Integers are plain decimals within int range,
    anything else counts as missing. Any thread but the audio thread. */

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
