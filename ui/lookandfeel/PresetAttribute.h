#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <memory>

#include "engine/session/XmlValueReading.h"

/**
    One attribute of a preset file: its name, how it is written, the reader's default and range,
    where the value comes from when saving and where it goes when loading. A preset kind is a
    table of these in the order its attributes are written. `Target` is what the file describes
    (the tape echo, the spring reverb, the siren voice).

    Reading follows the session's number rule: a value that is missing, not finite or not a plain
    integer where one is due takes the default, then the range applies.

    Message thread only.
*/
template <typename Target>
struct PresetAttribute
{
    enum class Form
    {
        real,    // the float widened to a double, as the framework writes a double attribute ("375.0")
        integer, // a decimal integer
        flag     // 1 or 0, read as the framework's boolean
    };

    const char* name;
    Form form;
    double fallback; // NaN: the target's current value is the default
    double minimum, maximum;
    double (*source) (const Target&);
    void (*apply) (Target&, double);

    void write (juce::XmlElement& e, const Target& target) const
    {
        const double value = source (target);

        switch (form)
        {
            case Form::real:
                e.setAttribute (name, (double) (float) value);
                break;
            case Form::integer:
                e.setAttribute (name, (int) value);
                break;
            case Form::flag:
                e.setAttribute (name, value != 0.0 ? 1 : 0);
                break;
        }
    }

    double read (const juce::XmlElement& e, const Target& target) const
    {
        const double defaultValue = std::isnan (fallback) ? source (target) : fallback;

        switch (form)
        {
            case Form::real:
                return readNumber (e, name, defaultValue, minimum, maximum);
            case Form::integer:
                return juce::jlimit (minimum, maximum, (double) readInteger (e, name, (int) defaultValue));
            case Form::flag:
                return readFlag (e, name, defaultValue != 0.0) ? 1.0 : 0.0;
        }

        return defaultValue;
    }

    void load (const juce::XmlElement& e, Target& target) const { apply (target, read (e, target)); }
};

/** The element `rootTag` with every attribute of a kind's table, in the table's order. */
template <typename Target, size_t numAttributes>
std::unique_ptr<juce::XmlElement> createPresetElement (const char* rootTag,
                                                       const std::array<PresetAttribute<Target>, numAttributes>& table,
                                                       const Target& target)
{
    auto e = std::make_unique<juce::XmlElement> (rootTag);

    for (const auto& a : table)
        a.write (*e, target);

    return e;
}

/** Loads the first `count` attributes of a kind's table into `target`, in the table's order. */
template <typename Target, size_t numAttributes>
void loadPresetAttributes (const juce::XmlElement& e, const std::array<PresetAttribute<Target>, numAttributes>& table,
                           Target& target, size_t count = numAttributes)
{
    for (size_t i = 0; i < juce::jmin (count, numAttributes); ++i)
        table[i].load (e, target);
}
