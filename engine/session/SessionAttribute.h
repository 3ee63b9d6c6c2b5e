#pragma once

#include "engine/session/SirenSlot.h"

#include <array>

namespace juce
{
class XmlElement;
}

class KlaxtorAudioProcessor;

/**
    One attribute of the session document: its name, how it is written, the reader's default and
    range, where the value comes from when saving and where it goes when restoring. Each engine
    element of the document is a table of these, in the order the attributes are written and read.
*/
struct SessionAttribute
{
    enum class Form
    {
        number,  // a double made from the single-precision field
        integer, // a decimal integer, read as one
        toggle,  // 0 or 1, read as the framework's boolean
        action   // written as an integer but never read: restoring runs `apply` whatever it says
    };

    const char* name;
    Form form;
    double fallback; // taken when the attribute is missing, or is not a finite number
    double minimum;  // the reader keeps the value within minimum..maximum
    double maximum;
    double (*source) (KlaxtorAudioProcessor&);
    void (*apply) (KlaxtorAudioProcessor&, double); // null: written, never read
};

/** One element of the session document with its attribute table. */
struct SessionElement
{
    const char* tag;
    const SessionAttribute* begin;
    const SessionAttribute* end;
};

/** Master, Limiter, Delay, Reverb and Siren, in the document's order. */
extern const std::array<SessionElement, 5> sessionElements;

/** One field of a stored siren slot inside a "Slot" element. */
struct SlotAttribute
{
    enum class Form
    {
        floatText, // the float's own text
        number,    // a double made from the float
        integer,
        toggle // written as 0 or 1, read as the framework's boolean
    };

    const char* name;
    Form form;
    float SirenSlot::*number;
    int SirenSlot::*integer;
    bool SirenSlot::*flag;
    float minimum; // numbers only: the reader keeps the value within minimum..maximum
    float maximum;

    /** Writes the field of `slot` as the attribute `name`, in its form. */
    void write (juce::XmlElement& e, const SirenSlot& slot) const;

    /** Reads the attribute `name` into the field of `slot`. When it is missing, or holds no value
        of the field's kind (a number that is not finite or lies beyond the float range, an
        integer that is not a plain decimal), the field keeps the value it has. */
    void read (const juce::XmlElement& e, SirenSlot& slot) const;
};

/** Every field of SirenSlot, in the record's order. The reader's defaults are the record's own. */
extern const std::array<SlotAttribute, 32> slotAttributes;

/** A run of slot fields, in the record's order. */
struct SlotAttributeRun
{
    const SlotAttribute* first;
    const SlotAttribute* last;

    const SlotAttribute* begin() const noexcept { return first; }
    const SlotAttribute* end() const noexcept { return last; }
};

/** The fields that choose the engine and set its SE-1 model, "engine" to "shRoute": the record's
    last ones, and what a siren preset file carries after the section's own settings. */
SlotAttributeRun slotModelAttributes() noexcept;
