/*
 * Tests the session save and restore of KlaxtorAudioProcessor. A processor is saved and the block
 * is read back as XML. The XML is edited and fed to setStateInformation on a processor, and that
 * processor's next save shows what the reader kept. Tables of every engine attribute and slot
 * field drive round trips of a test value, a missing value, values of plus or minus 1e30 and
 * non-finite text, each checked against an expected value, a default or a bound. Later tests cover
 * stored host parameters against the engine elements, MIDI mappings, slots by index, hostile or
 * truncated blocks that must leave a busy processor's save unchanged byte for byte, hand-edited
 * XML accepted or refused, extreme accepted values played through the whole chain, and restores
 * racing a running audio thread. Every processor has its timer stopped, so a test calls
 * timerCallback itself wherever it wants a host push.
 */
#include "engine/KlaxtorAudioProcessor.h"
#include "engine/session/SessionState.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace
{
/** Processors with the message manager their timer needs; the timer is stopped so that a test
    runs the host push itself, when it wants one. */
struct Sessions
{
    // The tests declare Sessions before the processors it makes, so as the earlier local it is
    // destroyed after them and the message manager outlives every processor's timer.
    juce::ScopedJuceInitialiser_GUI gui;

    // Each call gives a new, independent processor, so cases never share state through one
    // instance.
    std::unique_ptr<KlaxtorAudioProcessor> make()
    {
        auto p = std::make_unique<KlaxtorAudioProcessor>();
        // Stopped at once, so that no host push runs on its own between a restore and the save a
        // test compares it with.
        p->stopTimer();
        return p;
    }
};

using testing_support::blockOf;

// Saves p through blockOf and reads the block back with the framework's binary reader, which
// yields null when the block holds no XML. Callers dereference the result, so they rely on a save
// always giving a document.
std::unique_ptr<juce::XmlElement> documentOf (KlaxtorAudioProcessor& p)
{
    const auto block = blockOf (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Feeds a whole block to setStateInformation. The hostile and truncated tests call
// setStateInformation directly where they need another size.
void restore (KlaxtorAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// A hand-made document is framed by blockOf first, so it goes through the same framing and parsing
// as a saved session.
void restore (KlaxtorAudioProcessor& p, const juce::XmlElement& document)
{
    restore (p, blockOf (document));
}

// Relative tolerance of one part in a million, with a floor of 1e-6 for expected values under 1 in
// size. For 1234.5 the allowed difference is about 0.0012, and for 0.4 it is 1e-6. A NaN actual
// fails every comparison, so a missing attribute never passes.
bool nearlyEqual (double actual, double expected)
{
    return std::abs (actual - expected) <= 1.0e-6 * std::max (1.0, std::abs (expected));
}

// Compares size and content, so any difference in a save counts as a change, even one in attribute
// order.
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a == b;
}

//==============================================================================
enum Form
{
    // A floating value; extremeText gives it the largest magnitudes a float holds.
    number,
    // A whole number; extremeText gives it the limits of int.
    integer,
    // A switch. The round-trip tests give it neither the plus or minus 1e30 texts nor the
    // non-finite ones, and extremeText gives it only 0 or 1.
    toggle
};

/** One attribute of an engine element: a value a session may hold and what a save after
    restoring it shows, the reader's default, and what "-1e30" and "1e30" come back as. */
struct EngineRow
{
    // Tag of the KlaxtorSession child that carries the attribute.
    const char* element;
    const char* name;
    Form form;
    // The text the busy document stores, chosen to differ from the default so that a fallback
    // shows in the next save.
    const char* value;
    // What a save shows after restoring value. It differs from value where the reader overrides
    // the stored text: hold 1 comes back 0, hpOn 1 comes back 0 and engine 0 comes back 1.
    double expected;
    // What a save shows when the attribute is missing, and also for the non-finite texts.
    double fallback;
    // What a save shows after the text -1e30: the lower end of the range, the default for most
    // integers, or -huge or -levelBound where values are kept as stored up to a bound.
    double below;
    // What a save shows after the text 1e30, read the same way as below.
    double above;
};

// Rows bounded by plus or minus huge keep plus or minus 1e30 unchanged. That value fits in a
// float, whose largest is about 3.4e38, so it survives the round trip within nearlyEqual's
// tolerance.
constexpr double huge = 1.0e30;
// Rows bounded by plus or minus levelBound expect plus or minus 1e30 cut to plus or minus 1e6, as
// the case 1000001 becoming 1e6 below also shows.
constexpr double levelBound = 1.0e6; // the bound on the levels the reverb multiplies in

// Every engine attribute, in the document's order.
const EngineRow engineRows[]{
    {"Master", "uiScale", number, "1.5", 1.5, 1.0, 0.5, 2.0},

    {"Limiter", "enabled", toggle, "0", 0, 1, 0, 0},
    {"Limiter", "ceiling", number, "0.5", 0.5, 0.98, 0, huge}, // no output could meet one below 0
    {"Limiter", "attackMs", number, "2.5", 2.5, 0.5, 0.1, 50.0},
    {"Limiter", "releaseMs", number, "250", 250, 100, 10, 1000},

    {"Delay", "delayMs", number, "1234.5", 1234.5, 375, 1, 2000},
    {"Delay", "feedback", number, "0.8", 0.8, 0.31, 0, 1.15},
    {"Delay", "mix", number, "0.4", 0.4, 1, 0, 1},
    {"Delay", "hpFreq", number, "900", 900, 280, 20, 8000},
    // The band switches that follow set the band high-pass again (low band on: off, and its
    // corner left as stored).
    {"Delay", "hpOn", toggle, "1", 0, 0, 0, 0},
    {"Delay", "damp", number, "0.6", 0.6, 0, 0, 1},
    {"Delay", "sandHOn", toggle, "1", 1, 0, 0, 0},
    {"Delay", "sandHRate", number, "7", 7, 2, 0.1, 20},
    {"Delay", "sandHDepth", number, "250", 250, 100, 0, 500},
    {"Delay", "enabled", toggle, "0", 0, 1, 0, 0},
    {"Delay", "hold", integer, "1", 0, 0, 0, 0}, // a freeze is never stored
    {"Delay", "bandLow", toggle, "1", 1, 0, 0, 0},
    {"Delay", "bandMid", toggle, "0", 0, 1, 0, 0},
    {"Delay", "bandTop", toggle, "0", 0, 1, 0, 0},
    {"Delay", "wowRate", number, "2", 2, 0.5, 0, 3},
    {"Delay", "wowDepth", number, "1.5", 1.5, 0.4, 0, 2},
    {"Delay", "flutterRate", number, "11", 11, 6, 0, 15},
    {"Delay", "flutterDepth", number, "0.3", 0.3, 0.08, 0, 0.5},
    {"Delay", "saturation", number, "3", 3, 1.5, 0, 4},
    {"Delay", "tapeLPFreq", number, "9000", 9000, 4500, 1000, 20000},
    {"Delay", "output", number, "0.6", 0.6, 1, 0, 1},

    {"Reverb", "roomSize", number, "0.8", 0.8, 0.5, -huge, huge}, // the setter keeps its amount in 0..1
    {"Reverb", "damping", number, "0.2", 0.2, 0.5, -huge, huge},
    {"Reverb", "wetLevel", number, "0.6", 0.6, 0.33, -levelBound, levelBound},
    {"Reverb", "width", number, "0.4", 0.4, 0.9, -levelBound, levelBound},
    {"Reverb", "dispersion", number, "0.3", 0.3, 0.62, 0, 0.9},
    {"Reverb", "dwell", number, "0.7", 0.7, 0.35, 0, 1},
    {"Reverb", "enabled", toggle, "0", 0, 1, 0, 0},
    {"Reverb", "bandLow", toggle, "1", 1, 0, 0, 0},
    {"Reverb", "bandMid", toggle, "0", 0, 1, 0, 0},
    {"Reverb", "bandTop", toggle, "0", 0, 1, 0, 0},
    {"Reverb", "outFiltEnabled", toggle, "1", 1, 0, 0, 0},
    {"Reverb", "outFiltHighPass", toggle, "1", 1, 0, 0, 0},
    {"Reverb", "outFiltCutoff", number, "1200", 1200, 20000, 38, 20000},
    {"Reverb", "outFiltResonance", number, "2.5", 2.5, 0.707, 0.1, 10},

    {"Siren", "pitch", number, "440", 440, 280, 30, 3000},
    {"Siren", "modRate", number, "3", 3, 0.5, 0.01, 30},
    {"Siren", "modDepth", number, "12", 12, 24, 0, 48},
    {"Siren", "tone", number, "0.9", 0.9, 0.5, 0, 1},
    {"Siren", "volume", number, "0.4", 0.4, 0.7, 0, 1},
    {"Siren", "waveform", integer, "1", 1, 3, 3, 3},
    {"Siren", "modDestFlags", integer, "5", 5, 1, 1, 1},
    {"Siren", "mode", integer, "6", 6, 0, 0, 0},
    {"Siren", "dubFxOn", toggle, "1", 1, 0, 0, 0},
    {"Siren", "tremRate", number, "4", 4, 0, 0, 30},
    {"Siren", "tremDepth", number, "0.5", 0.5, 0, 0, 1},
    {"Siren", "porta", number, "0.3", 0.3, 0.08, -huge, huge},
    {"Siren", "decay", number, "1.5", 1.5, 0.3, 0.01, 5},
    {"Siren", "subOn", toggle, "1", 1, 0, 0, 0},
    {"Siren", "lfoWave", integer, "2", 2, 0, 0, 0},
    {"Siren", "lfo2On", toggle, "0", 0, 1, 0, 0},
    {"Siren", "lfo2Rate", number, "9", 9, 5, 0.1, 30},
    {"Siren", "lfo2Depth", number, "3", 3, 0, 0, 12},
    {"Siren", "lfoRetrig", toggle, "0", 0, 1, 0, 0},
    {"Siren", "lfoStartPh", number, "1.5", 1.5, 0, 0, 2},
    {"Siren", "delaySend", number, "0.25", 0.25, 1, -huge, huge},
    {"Siren", "reverbSend", number, "0.5", 0.5, 0.75, -levelBound, levelBound},
    {"Siren", "engine", integer, "0", 1, 1, 1, 1}, // a restored session always plays the SE-1 model
    {"Siren", "shPitch", number, "30", 30, 250, -huge, huge},
    {"Siren", "shDepth", number, "30", 30, 17.5, -huge, huge},
    {"Siren", "shRate", number, "0.5", 0.5, 1.23, -huge, huge},
    {"Siren", "shCharge", number, "800", 800, 100, -huge, huge},
    {"Siren", "shFall", number, "2000", 2000, 440, -huge, huge},
    {"Siren", "shPW", number, "0.8", 0.8, 0.47, -huge, huge},
    {"Siren", "shTone", number, "6000", 6000, 4000, -huge, huge},
    {"Siren", "shDrive", number, "6", 6, 4, -huge, huge},
    {"Siren", "shRoute", integer, "1", 1, 2, 2, 2},
};

/** One field of a stored slot, as EngineRow; the defaults are the slot record's own. */
struct SlotRow
{
    // A field of each Slot element under Slots; busyDocument sets it on every slot index.
    const char* name;
    Form form;
    const char* value;
    double expected;
    // The slot record's own default, which can differ from the engine row of the same name: pitch
    // falls back to 150 here but 280 on the Siren element.
    double fallback;
    double below;
    double above;
};

// Every field a Slot writes after its i attribute, in the order a save writes them. Most number
// fields are kept as stored up to plus or minus huge, reverbSend is cut at plus or minus
// levelBound, and the integer fields take their default for either 1e30 text.
const SlotRow slotRows[]{
    {"valid", toggle, "1", 1, 0, 0, 0},
    {"pitch", number, "440", 440, 150, -huge, huge},
    {"rate", number, "2", 2, 0.35, -huge, huge},
    {"depth", number, "12", 12, 24, -huge, huge},
    {"tone", number, "0.7", 0.7, 0.3, -huge, huge},
    {"porta", number, "0.2", 0.2, 0.08, -huge, huge},
    {"decayTime", number, "1.2", 1.2, 0.3, -huge, huge},
    {"delaySend", number, "0.9", 0.9, 0.5, -huge, huge},
    {"reverbSend", number, "0.4", 0.4, 0, -levelBound, levelBound},
    {"volume", number, "0.5", 0.5, 0.75, -huge, huge},
    {"tremRate", number, "6", 6, 0, -huge, huge},
    {"tremDepth", number, "0.3", 0.3, 0, -huge, huge},
    {"modFlags", integer, "3", 3, 1, 1, 1},
    {"wave", integer, "0", 0, 3, 3, 3},
    {"lfoWave", integer, "3", 3, 1, 1, 1},
    {"mode", integer, "5", 5, 2, 2, 2},
    {"subOn", toggle, "1", 1, 0, 0, 0},
    {"lfo2On", toggle, "0", 0, 1, 0, 0},
    {"lfo2Rate", number, "8", 8, 5, -huge, huge},
    {"lfo2Depth", number, "2", 2, 0, -huge, huge},
    {"lfoRetrig", toggle, "0", 0, 1, 0, 0},
    {"lfoStartPh", number, "1", 1, 0, -huge, huge},
    {"engine", integer, "1", 1, 0, 0, 0},
    {"shPitch", number, "35", 35, 250, -huge, huge},
    {"shDepth", number, "20", 20, 17.5, -huge, huge},
    {"shRate", number, "3", 3, 1.23, -huge, huge},
    {"shCharge", number, "50", 50, 100, -huge, huge},
    {"shFall", number, "900", 900, 440, -huge, huge},
    {"shPW", number, "0.6", 0.6, 0.47, -huge, huge},
    {"shTone", number, "2500", 2500, 4000, -huge, huge},
    {"shDrive", number, "2", 2, 4, -huge, huge},
    {"shRoute", integer, "3", 3, 2, 2, 2},
};

/** A stored attribute text, and what a save after restoring it must show. */
struct Variant
{
    const char* text; // null: the attribute is missing
    // Member pointer choosing which EngineRow column holds the expected save, so one variants
    // table serves every row. It is null in the slot test's variants.
    double EngineRow::*engineExpected;
    // The same choice for SlotRow columns; it is null in the engine test's variants.
    double SlotRow::*slotExpected;
};

// Texts that parse to NaN or infinity; 1e999 and -1e999 are beyond any double. The round-trip
// tests expect each of them to give the row's fallback, as if the attribute were missing.
const char* const nonFinite[]{"nan", "inf", "-inf", "1e999", "-1e999"};

// Reads one attribute of one child as a double. It gives NaN when the child or the attribute is
// missing, so nearlyEqual then fails instead of passing on a default 0.
double savedValue (const juce::XmlElement& document, const char* element, const char* name)
{
    auto* e = document.getChildByName (element);
    return e != nullptr && e->hasAttribute (name) ? e->getDoubleAttribute (name)
                                                  : std::numeric_limits<double>::quiet_NaN();
}

// Finds a slot by its i attribute rather than by position, matching how the reader assigns slots.
// A Slot without i reads as -1 and matches no index from 0 up. Returns null when there is no Slots
// child or no match.
juce::XmlElement* slotElement (juce::XmlElement& document, int index)
{
    if (auto* slots = document.getChildByName ("Slots"))
        for (auto* slot : slots->getChildIterator())
            if (slot->getIntAttribute ("i", -1) == index)
                return slot;

    return nullptr;
}

/** A session where every attribute of the tables holds its test value, so that a default or a
    clamp read afterwards shows as a change. */
std::unique_ptr<juce::XmlElement> busyDocument (KlaxtorAudioProcessor& p)
{
    // Without this the save writes no Slots element, since a fresh instrument saves none, and
    // slotElement below would return null.
    p.slotsValid = true;
    // Starts from the instrument's own save, so every element, the slots and the Klaxtor parameter
    // tree exist before they are overwritten.
    auto document = documentOf (p);

    // Every engine attribute takes its row's test value.
    for (const auto& row : engineRows)
        document->getChildByName (row.element)->setAttribute (row.name, row.value);

    // Every slot from 0 to numSirenSlots-1 gets the same values. The slot test then changes slot 2
    // and checks slot 1 against row.expected.
    for (int i = 0; i < numSirenSlots; ++i)
        for (const auto& row : slotRows)
            slotElement (*document, i)->setAttribute (row.name, row.value);

    // Still holds the Klaxtor parameter tree; tests that need the elements alone remove it
    // themselves.
    return document;
}
} // namespace

//==============================================================================
TEST (SessionState, DocumentCarriesEveryElementAndAttributeInOrder)
{
    Sessions sessions;
    auto p = sessions.make();
    // Slots marked as the user's, so the save writes the Slots element and slot 3 exists to check.
    p->slotsValid = true;
    const auto document = documentOf (*p);
    ASSERT_NE (document, nullptr);

    EXPECT_TRUE (document->hasTagName ("KlaxtorSession"));
    // The document must state version 1.
    EXPECT_EQ (document->getIntAttribute ("version"), 1);

    juce::StringArray tags;
    for (auto* child : document->getChildIterator())
        tags.add (child->getTagName());
    // The order of the children is part of what a save writes, so a writer that reorders them
    // fails here.
    EXPECT_EQ (tags.joinIntoString (","), "Master,Limiter,Delay,Reverb,Siren,Slots,MidiMappings,Klaxtor");

    // For each engine element, the written attributes must be exactly that element's table rows in
    // table order, plus presetName for the three stages with preset screens.
    for (const char* element : {"Master", "Limiter", "Delay", "Reverb", "Siren"})
    {
        juce::StringArray expected, written;
        for (const auto& row : engineRows)
            if (juce::String (row.element) == element)
                expected.add (row.name);

        // Last, the name the stage's preset screen shows.
        if (juce::StringArray{"Delay", "Reverb", "Siren"}.contains (element))
            expected.add ("presetName");

        auto* e = document->getChildByName (element);
        for (int i = 0; i < e->getNumAttributes(); ++i)
            written.add (e->getAttributeName (i));

        EXPECT_EQ (written.joinIntoString (","), expected.joinIntoString (",")) << element;
    }

    // A slot writes i first, then the slotRows fields in table order.
    juce::StringArray expectedSlot{"i"}, writtenSlot;
    for (const auto& row : slotRows)
        expectedSlot.add (row.name);
    // Slot 3, the last of the four, is checked as representative of all of them.
    auto* slot = slotElement (*document, 3);
    ASSERT_NE (slot, nullptr);
    for (int i = 0; i < slot->getNumAttributes(); ++i)
        writtenSlot.add (slot->getAttributeName (i));
    EXPECT_EQ (writtenSlot.joinIntoString (","), expectedSlot.joinIntoString (","));
}

TEST (SessionState, EveryEngineAttributeRoundTripsWithItsDefaultAndItsRange)
{
    Sessions sessions;
    auto source = sessions.make();
    // Every attribute at its test value, so that a restore reading a default or a bound shows as a
    // different number in the next save.
    const auto busy = busyDocument (*source);
    // The elements alone: a stored parameter that disagrees with its element would win.
    busy->removeChildElement (busy->getChildByName ("Klaxtor"), true);

    // The four ways a row is stored: its test value, missing, -1e30 and 1e30. The text "<value>"
    // is a marker replaced by row.value below. Each entry names the EngineRow column the save must
    // then show.
    const Variant variants[]{
        {"<value>", &EngineRow::expected, nullptr},
        {nullptr, &EngineRow::fallback, nullptr},
        {"-1e30", &EngineRow::below, nullptr},
        {"1e30", &EngineRow::above, nullptr},
    };

    for (const auto& row : engineRows)
    {
        // Pairs of stored text and expected saved value; an empty text means the attribute is
        // removed.
        std::vector<std::pair<juce::String, double>> cases;

        for (const auto& v : variants)
        {
            // Leaves a switch with only the test value and the missing case, so a switch row
            // yields two cases.
            if (row.form == toggle && v.text != nullptr && juce::String (v.text).contains ("e30"))
                continue; // switches read the framework's boolean: numbers mean nothing there

            // The null text becomes an empty string, which the loop below reads as missing.
            cases.emplace_back (v.text == nullptr ? juce::String() : juce::String (v.text), row.*v.engineExpected);
        }

        // Number and integer rows also get the five non-finite texts, each expected to fall back
        // to the default. That makes nine cases per row, against two for a switch.
        if (row.form != toggle)
            for (const char* text : nonFinite)
                cases.emplace_back (text, row.fallback); // not a number: as if missing

        for (const auto& [text, expected] : cases)
        {
            // A fresh copy of the busy document for every case, so one case's change never carries
            // into the next.
            auto document = std::make_unique<juce::XmlElement> (*busy);
            auto* e = document->getChildByName (row.element);

            // An empty text stands for the missing variant.
            if (text.isEmpty())
                e->removeAttribute (row.name);
            else
                e->setAttribute (row.name, text == "<value>" ? juce::String (row.value) : text);

            auto target = sessions.make();
            restore (*target, *busy); // every value away from its default first
            // The target already holds every busy value, so a missing attribute passes only if the
            // reader sets the default, not if it leaves the busy value in place.
            restore (*target, *document);

            const auto saved = documentOf (*target);
            // NaN when the save lacks the attribute, which fails the check below.
            const double actual = savedValue (*saved, row.element, row.name);
            EXPECT_TRUE (nearlyEqual (actual, expected))
                << row.element << "/" << row.name << " stored as \"" << (text.isEmpty() ? "(missing)" : text)
                << "\": saved " << actual << ", expected " << expected;
        }
    }
}

TEST (SessionState, EverySlotFieldRoundTripsWithTheSlotDefaultAndItsRange)
{
    Sessions sessions;
    auto source = sessions.make();
    const auto busy = busyDocument (*source);
    // Slot 2 is the one changed; slot 1 is checked below to show that the other slots are
    // untouched.
    constexpr int index = 2;

    const Variant variants[]{
        {"<value>", nullptr, &SlotRow::expected},
        {nullptr, nullptr, &SlotRow::fallback},
        {"-1e30", nullptr, &SlotRow::below},
        {"1e30", nullptr, &SlotRow::above},
    };

    for (const auto& row : slotRows)
    {
        std::vector<std::pair<juce::String, double>> cases;

        // Builds the cases as the engine test does: switches get neither the plus or minus 1e30
        // texts nor the non-finite ones.
        for (const auto& v : variants)
            if (!(row.form == toggle && v.text != nullptr && juce::String (v.text).contains ("e30")))
                cases.emplace_back (v.text == nullptr ? juce::String() : juce::String (v.text), row.*v.slotExpected);

        if (row.form != toggle)
            for (const char* text : nonFinite)
                cases.emplace_back (text, row.fallback);

        for (const auto& [text, expected] : cases)
        {
            auto document = std::make_unique<juce::XmlElement> (*busy);
            auto* slot = slotElement (*document, index);

            if (text.isEmpty())
                slot->removeAttribute (row.name);
            else
                slot->setAttribute (row.name, text == "<value>" ? juce::String (row.value) : text);

            auto target = sessions.make();
            restore (*target, *busy);
            // Busy values first, then the document with one field of slot 2 changed, so a missing
            // field shows as the slot default rather than the busy value.
            restore (*target, *document);

            const auto saved = documentOf (*target);
            auto* savedSlot = slotElement (*saved, index);
            ASSERT_NE (savedSlot, nullptr);
            // The default is NaN again, so a missing attribute fails.
            const double actual = savedSlot->getDoubleAttribute (row.name, std::nan (""));
            EXPECT_TRUE (nearlyEqual (actual, expected))
                << "Slot/" << row.name << " stored as \"" << (text.isEmpty() ? "(missing)" : text) << "\": saved "
                << actual << ", expected " << expected;

            // The other slots keep what the session gave them.
            EXPECT_TRUE (nearlyEqual (slotElement (*saved, 1)->getDoubleAttribute (row.name), row.expected))
                << row.name;
        }
    }
}

TEST (SessionState, ValuesWithoutARangeAreKeptUpToTheBoundsTheEngineNeeds)
{
    // Beside the rows' round trips: the stored values the reader once narrowed, and the edges
    // of the bounds it keeps.
    const struct
    {
        const char* element; // "Slot": entry 2 of the slots
        const char* name;
        const char* text;
        // What the next save must show. For a ceiling beyond a float it is 0.98, the Limiter's
        // default in engineRows.
        double expected;
    } cases[]{
        {"Limiter", "ceiling", "0.1", 0.1},
        {"Limiter", "ceiling", "0", 0},
        {"Limiter", "ceiling", "-0.001", 0},
        {"Limiter", "ceiling", "1.5", 1.5},
        {"Limiter", "ceiling", "3.4e38", 3.4e38}, // the largest a float holds
        {"Limiter", "ceiling", "3.5e38", 0.98},   // beyond a float: as if missing
        {"Siren", "porta", "5", 5},
        {"Siren", "porta", "-1", -1},
        {"Siren", "delaySend", "4", 4},
        {"Siren", "shPitch", "10", 10},
        {"Siren", "shPitch", "-3.4e38", -3.4e38},
        {"Siren", "shDrive", "0", 0},
        {"Siren", "shCharge", "0", 0},
        {"Siren", "reverbSend", "2", 2},
        {"Siren", "reverbSend", "1e6", 1.0e6},
        {"Siren", "reverbSend", "1000001", 1.0e6},
        {"Reverb", "wetLevel", "-2", -2},
        {"Reverb", "wetLevel", "-1000001", -1.0e6},
        {"Reverb", "width", "3", 3},
        {"Reverb", "width", "2e6", 1.0e6},
        {"Slot", "pitch", "10", 10},
        {"Slot", "volume", "7", 7},
        {"Slot", "decayTime", "0", 0},
        {"Slot", "reverbSend", "-2e6", -1.0e6},
    };

    Sessions sessions;
    auto source = sessions.make();
    const auto busy = busyDocument (*source);
    // The elements alone: a stored parameter that disagrees with its element would win.
    busy->removeChildElement (busy->getChildByName ("Klaxtor"), true);

    for (const auto& c : cases)
    {
        // Slot cases address slot 2 of both the document and the save; every other case names an
        // engine element.
        const bool inSlot = juce::String (c.element) == "Slot";
        auto document = std::make_unique<juce::XmlElement> (*busy);
        auto* e = inSlot ? slotElement (*document, 2) : document->getChildByName (c.element);
        // Only this attribute changes; everything else keeps the busy values.
        e->setAttribute (c.name, c.text);

        auto target = sessions.make();
        // A fresh processor is enough here, since the attribute is always present and only the
        // value kept from it is checked.
        restore (*target, *document);

        const auto saved = documentOf (*target);
        const double actual =
            inSlot ? slotElement (*saved, 2)->getDoubleAttribute (c.name) : savedValue (*saved, c.element, c.name);
        EXPECT_TRUE (nearlyEqual (actual, c.expected)) << c.element << "/" << c.name << " stored as \"" << c.text
                                                       << "\": saved " << actual << ", expected " << c.expected;
    }
}

TEST (SessionState, MidiMappingsRoundTripThroughTheMapper)
{
    const struct
    {
        const char* map;
        const char* expected; // "cc,ch,param,mode" as saved, or empty when the map is skipped
    } cases[]{
        {R"(<Map cc="74" ch="3" param="echoTime" mode="2"/>)", "74,3,echoTime,2"},
        {R"(<Map cc="74" param="spMix"/>)", "74,-1,spMix,-1"}, // every channel, automatic
        {R"(<Map ch="1" param="gate" mode="1"/>)", ""},        // no number
        {R"(<Map cc="5" ch="1" mode="1"/>)", ""},              // no target
        {R"(<Map cc="164" ch="15" param="crash" mode="3"/>)", "164,15,crash,3"},
        {R"(<Other cc="164" ch="15" param="crash" mode="3"/>)", ""}, // not a mapping
        {R"(<Map cc="nan" ch="0" param="gate"/>)", ""},
    };

    Sessions sessions;
    auto source = sessions.make();
    // A fresh processor's save is the base. Its MidiMappings element holds no map, as the empty
    // expectations show, and each case adds one Map to a copy of it.
    const auto base = documentOf (*source);

    for (const auto& c : cases)
    {
        auto document = std::make_unique<juce::XmlElement> (*base);
        auto* mappings = document->getChildByName ("MidiMappings");
        ASSERT_NE (mappings, nullptr);
        // parseXML's result is released into the document, which then owns the child.
        mappings->addChildElement (juce::parseXML (c.map).release());

        auto target = sessions.make();
        // The mappings go through the processor's mapper, so the next save shows what the mapper
        // accepted, not what the document held.
        restore (*target, *document);

        juce::StringArray saved;
        const auto savedDocument = documentOf (*target);
        // A map the mapper skipped leaves no child, so the joined string stays empty and matches
        // an empty expectation.
        for (auto* map : savedDocument->getChildByName ("MidiMappings")->getChildIterator())
        {
            EXPECT_TRUE (map->hasTagName ("Map"));
            // The second case shows that a mapping kept without ch or mode is written back with -1
            // for each, since its saved string reads -1 for both.
            saved.add (juce::String (map->getIntAttribute ("cc")) + "," + juce::String (map->getIntAttribute ("ch")) +
                       "," + map->getStringAttribute ("param") + "," + juce::String (map->getIntAttribute ("mode")));
        }

        // Joined with a bar, so a second, unexpected map would show in the failure.
        EXPECT_EQ (saved.joinIntoString ("|"), juce::String (c.expected)) << c.map;
    }
}

//==============================================================================
TEST (SessionState, RestoreKeepsTheEngineValuesExactlyThroughTheHostPush)
{
    Sessions sessions;
    auto source = sessions.make();

    // Values the host ranges cannot hold, or can only approximate through their skew.
    struct Field
    {
        const char* name;
        // Accessor to the engine's atomic, so one table reads and writes both the source and every
        // restored target.
        std::atomic<float>& (*field) (KlaxtorAudioProcessor&);
        float value;
    };
    // Each value falls between the steps the host range can represent, or outside the range, as
    // shPitch 30 does. A restore that passed the engine value through the host parameter would
    // therefore change it.
    const Field fields[]{
        {"delaySend", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.mixer.delaySend; }, 0.1234567f},
        {"reverbSend", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.mixer.reverbSend; }, 0.7654321f},
        {"volume", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.volume; }, 0.3333333f},
        {"shPitch", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.se1.shPitch; }, 30.0f},
        {"shRate", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.se1.shRate; }, 0.0123f},
        {"shDepth", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.sirenVoice.se1.shDepth; }, 47.5f},
        {"delayMs", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.tapeDelay.delayMs; }, 2.5f},
        {"feedback", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.tapeDelay.feedback; }, 1.0987654f},
        {"mix", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.tapeDelay.mix; }, 0.5555557f},
        {"roomSize", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.springReverb.roomSize; },
         0.6180339f},
        {"wetLevel", [] (KlaxtorAudioProcessor& p) -> std::atomic<float>& { return p.springReverb.wetLevel; },
         0.4142135f},
    };

    // Values are stored straight into the engine's atomics, without touching the host parameters.
    for (const auto& f : fields)
        f.field (*source).store (f.value);
    // delayMs was stored directly, so the delay length derived from it is brought up to date by
    // hand.
    source->tapeDelay.updateDelaySamples();
    source->tapeDelay.updateBandRouting(); // as the echo panel leaves it

    // Saved at once, before the host push has told the host (it runs only every 50 ms), the
    // session is the same as one saved after it: its parameters never lag the engine.
    const auto savedAtOnce = blockOf (*source);
    // One host push; after it the host parameters follow the engine.
    source->timerCallback();
    const auto savedAfterThePush = blockOf (*source);
    // Equal bytes mean a save writes the stored parameters from the engine, not from whatever the
    // host last received.
    EXPECT_TRUE (sameBytes (savedAtOnce, savedAfterThePush));

    // Both blocks are restored and checked in the same way.
    for (const auto* block : {&savedAtOnce, &savedAfterThePush})
    {
        SCOPED_TRACE (block == &savedAtOnce ? "saved at once" : "saved after the push");
        auto target = sessions.make();
        restore (*target, *block);

        // Exact equality: each float must come back unchanged, not merely close.
        for (const auto& f : fields)
            EXPECT_EQ (f.field (*target).load(), f.value) << f.name << " after restoring";

        // Three ticks let any push the restore left pending run; none of them may pull the engine
        // toward the host's nearest values.
        for (int tick = 0; tick < 3; ++tick)
            target->timerCallback();

        for (const auto& f : fields)
            EXPECT_EQ (f.field (*target).load(), f.value) << f.name << " after the host push";

        // The host side shows the nearest it can hold: 30 Hz sits at the bottom of 40..2200.
        EXPECT_EQ (target->apvts.getParameter ("se1Pitch")->getValue(), 0.0f);
        // The tolerance of 0.004 allows for the host value's rounding of 0.1234567.
        EXPECT_NEAR (target->apvts.getParameter ("dlySend")->getValue(), 0.1234567f, 0.004f);
        // After the restore and three pushes, a save reproduces the source's save byte for byte.
        EXPECT_TRUE (sameBytes (blockOf (*target), savedAfterThePush));
    }
}

// A session from elsewhere may hold parameter values that its engine elements do not: the
// engine takes the stored parameter value wherever the two disagree by more than the host push
// would let pass, and keeps the element's exact value otherwise.
TEST (SessionState, StoredParameterValuesReachTheEngineWhereTheElementsDisagree)
{
    Sessions sessions;
    auto source = sessions.make();
    auto document = documentOf (*source);
    // Element values set apart from the stored parameter values below: 640 against 1e6 for the
    // echo time, and 0.45 against 0.25 for the spring mix.
    document->getChildByName ("Delay")->setAttribute ("delayMs", 640.0);
    document->getChildByName ("Reverb")->setAttribute ("wetLevel", 0.45);
    document->getChildByName ("Siren")->setAttribute ("shPitch", 30.0);
    document->getChildByName ("Siren")->setAttribute ("volume", 0.5012);

    // The Klaxtor child holds the host parameters as PARAM elements with id and value attributes.
    auto* tree = document->getChildByName ("Klaxtor");
    ASSERT_NE (tree, nullptr);
    const std::map<juce::String, const char*> storedValues{
        {"echoTime", "1e6"}, // beyond the range: 2000, far from the element's 640
        {"echoWet", "nan"},  // no value: the parameter keeps its own, the engine the element's
        {"spMix", "0.25"},   // far from the element's 0.45
        {"se1Pitch", "40"},  // what the host can hold of the element's 30 Hz
        {"sirenVol", "0.5"}, // within the push tolerance of the element's 0.5012
    };
    // Parameters are matched by id; only the ids listed above are rewritten, and the rest keep the
    // save's values.
    for (auto* param : tree->getChildIterator())
    {
        const auto stored = storedValues.find (param->getStringAttribute ("id"));
        if (stored != storedValues.end())
            param->setAttribute ("value", stored->second);
    }
    // An unknown id and a child of another tag; neither may reach the engine or the next save.
    tree->createNewChildElement ("PARAM")->setAttribute ("id", "noSuchParameter");
    tree->createNewChildElement ("Junk");

    auto target = sessions.make();
    // The target's echoWet is first moved to 0.6, so the NaN stored for it shows whether the
    // parameter kept its own value.
    target->apvts.getParameter ("echoWet")->setValueNotifyingHost (0.6f);
    restore (*target, *document);

    // Reads a host parameter in its own units: getValue is normalised from 0 to 1, and
    // convertFrom0to1 maps it back.
    auto value = [&] (const char* id)
    {
        auto* param = target->apvts.getParameter (id);
        return param->convertFrom0to1 (param->getValue());
    };
    // 1e6 is clamped to 2000, the top of the echo time range.
    EXPECT_FLOAT_EQ (value ("echoTime"), 2000.0f);
    EXPECT_FLOAT_EQ (value ("echoWet"), 0.6f);
    EXPECT_FLOAT_EQ (value ("spMix"), 0.25f);

    // Where element and parameter disagree, the engine follows the parameter: 2000 for the delay
    // and 0.25 for the spring mix.
    EXPECT_EQ (target->tapeDelay.delayMs.load(), 2000.0f);
    EXPECT_EQ (target->springReverb.wetLevel.load(), 0.25f);
    // The echo mix keeps the element's 1, since the stored echoWet held no number.
    EXPECT_EQ (target->tapeDelay.mix.load(), 1.0f);
    // The stored 40 is the nearest the host holds to 30 Hz, so the two count as agreeing and the
    // element's 30 stays.
    EXPECT_EQ (target->sirenVoice.se1.shPitch.load(), 30.0f);
    // 0.5 is within the push tolerance of 0.5012, so the element's exact value stays.
    EXPECT_EQ (target->sirenVoice.volume.load(), 0.5012f);

    // Nothing foreign is kept for the next save.
    juce::StringArray ids;
    const auto saved = documentOf (*target);
    for (auto* param : saved->getChildByName ("Klaxtor")->getChildIterator())
        ids.add (param->getStringAttribute ("id"));
    // Seventeen ids remain, and the foreign one is not among them.
    EXPECT_EQ (ids.size(), 17);
    EXPECT_FALSE (ids.contains ("noSuchParameter"));
}

TEST (SessionState, ASessionHoldingOnlyTheParametersRestoresThemIntoTheEngine)
{
    struct Row
    {
        const char* id;
        float value;
        // Reads the engine value that the parameter should land in.
        float (*engine) (KlaxtorAudioProcessor&);
    };
    // clang-format off
    const Row rows[]{
        {"dlySend",  0.2f,    [] (KlaxtorAudioProcessor& p) { return p.mixer.delaySend.load(); }},
        {"rvbSend",  0.4f,    [] (KlaxtorAudioProcessor& p) { return p.mixer.reverbSend.load(); }},
        {"sirenVol", 0.5f,    [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.volume.load(); }},
        {"se1Pitch", 900.0f,  [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.se1.shPitch.load(); }},
        {"se1Speed", 4.5f,    [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.se1.shRate.load(); }},
        {"se1Depth", 30.0f,   [] (KlaxtorAudioProcessor& p) { return p.sirenVoice.se1.shDepth.load(); }},
        {"echoTime", 1200.0f, [] (KlaxtorAudioProcessor& p) { return p.tapeDelay.delayMs.load(); }},
        {"echoFb",   0.9f,    [] (KlaxtorAudioProcessor& p) { return p.tapeDelay.feedback.load(); }},
        {"echoWet",  0.35f,   [] (KlaxtorAudioProcessor& p) { return p.tapeDelay.mix.load(); }},
        {"spDecay",  0.7f,    [] (KlaxtorAudioProcessor& p) { return p.springReverb.roomSize.load(); }},
        {"spMix",    0.6f,    [] (KlaxtorAudioProcessor& p) { return p.springReverb.wetLevel.load(); }},
    };
    // clang-format on

    juce::XmlElement document ("KlaxtorSession");
    // A session with no engine elements at all, so every engine change must come from the stored
    // parameters.
    auto* tree = document.createNewChildElement ("Klaxtor");
    for (const auto& row : rows)
    {
        auto* param = tree->createNewChildElement ("PARAM");
        param->setAttribute ("id", row.id);
        // The float is written as text, as a save would write it.
        param->setAttribute ("value", row.value);
    }

    Sessions sessions;
    auto p = sessions.make();
    // Prepared at 48 kHz, so the delay's length in samples exists and can be seen to change.
    p->prepareToPlay (48000.0, 256);
    // Length before the restore; the stored 1200 ms must lengthen it.
    const auto delaySamplesBefore = p->tapeDelay.delaySamples.load();
    restore (*p, document);

    // Three pushes; the engine must still hold the parameter values after them.
    for (int tick = 0; tick < 3; ++tick)
        p->timerCallback();

    // EXPECT_FLOAT_EQ allows a few units in the last place, since the values pass through the
    // parameters' normalised range.
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (row.engine (*p), row.value) << row.id;
    EXPECT_GT (p->tapeDelay.delaySamples.load(), delaySamplesBefore); // the echo's length follows
}

//==============================================================================
TEST (SessionState, EmptySessionClearsOnlyTheMappings)
{
    Sessions sessions;
    auto p = sessions.make();
    auto busy = busyDocument (*p);
    // One mapping is added, so that clearing it shows.
    busy->getChildByName ("MidiMappings")
        ->addChildElement (juce::parseXML (R"(<Map cc="7" ch="0" param="dlySend" mode="-1"/>)").release());
    // The processor now holds the busy values and the one mapping.
    restore (*p, *busy);
    // engine is moved by hand away from the 1 a restore with a Siren element selects, so its
    // staying at 0 shows that the empty restore left it alone.
    p->sirenVoice.engine.store (0);
    // Cleared, so that a raised flag can come only from the empty restore.
    p->editorRefreshPending.store (false);

    auto before = documentOf (*p);
    ASSERT_EQ (before->getChildByName ("MidiMappings")->getNumChildElements(), 1);

    // A root with no children is still a session, so it is applied.
    restore (*p, juce::XmlElement ("KlaxtorSession"));

    // The refresh flag rises even though only the mappings change.
    EXPECT_TRUE (p->editorRefreshPending.load());
    EXPECT_EQ (p->sirenVoice.engine.load(), 0); // no Siren element: the engine choice stays
    auto after = documentOf (*p);
    EXPECT_EQ (after->getChildByName ("MidiMappings")->getNumChildElements(), 0);

    // With the mappings removed from both saves, the rest must match, attribute order included, as
    // the false argument asks.
    before->removeChildElement (before->getChildByName ("MidiMappings"), true);
    after->removeChildElement (after->getChildByName ("MidiMappings"), true);
    EXPECT_TRUE (before->isEquivalentTo (after.get(), false));
}

TEST (SessionState, RestoringSelectsTheSE1ModelAndLetsARunningFreezeGo)
{
    Sessions sessions;
    auto p = sessions.make();
    // A running state the restore must undo: engine 0, the SE-1 voice active with its fast wail
    // held, a freeze, and a short feedback ramp.
    p->sirenVoice.engine.store (0);
    p->sirenVoice.se1.active.store (true);
    p->sirenVoice.se1.wailFastHold.store (true);
    p->tapeDelay.freeze.store (true);
    p->tapeDelay.feedbackRampTime.store (0.05f);

    // Only a Delay asking to hold and a Siren with a pitch; there is no mode and no Limiter
    // element.
    auto document = juce::parseXML (R"(<KlaxtorSession><Delay hold="1"/><Siren pitch="300"/></KlaxtorSession>)");
    restore (*p, *document);

    // engine becomes 1 whatever the session holds.
    EXPECT_EQ (p->sirenVoice.engine.load(), 1);
    EXPECT_EQ (p->sirenVoice.mode.load(), 0); // missing mode reads as 0, not the voice's 2
    EXPECT_FALSE (p->sirenVoice.se1.active.load());
    EXPECT_FALSE (p->sirenVoice.se1.wailFastHold.load());
    // hold 1 in the session does not freeze, and the running freeze is let go.
    EXPECT_FALSE (p->tapeDelay.freeze.load());
    // The ramp time comes back as 2.2 rather than the 0.05 set above.
    EXPECT_FLOAT_EQ (p->tapeDelay.feedbackRampTime.load(), 2.2f);
    // 0.977 differs from the 0.98 a Limiter element without a ceiling reads as, so the value shows
    // that no Limiter element was read.
    EXPECT_FLOAT_EQ (p->limiter.ceiling.load(), 0.977f); // no Limiter element: untouched
}

TEST (SessionState, ReleaseTimeReachesTheLimiterCoefficient)
{
    Sessions sessions;
    auto p = sessions.make();
    // The sample rate is set before the restore, since the coefficient depends on it.
    p->prepareToPlay (48000.0, 256);
    restore (*p, *juce::parseXML (R"(<KlaxtorSession><Limiter releaseMs="250"/></KlaxtorSession>)"));
    // Worked example: 250 ms at 48 kHz is 12000 samples, so the coefficient is exp(-1/12000),
    // about 0.9999167.
    EXPECT_NEAR (p->limiter.releaseCoeff.load(), std::exp (-1.0 / (250.0 * 48000.0 * 0.001)), 1.0e-7);
}

TEST (SessionState, SlotsAreWrittenOnceStoredAndReadByTheirIndex)
{
    Sessions sessions;
    auto p = sessions.make();
    // A fresh processor's slots are not the user's, so its save writes no Slots element.
    EXPECT_EQ (documentOf (*p)->getChildByName ("Slots"), nullptr);

    // A slot index outside S1..S4 changes no slot, but the slots now count as the user's.
    restore (*p,
             *juce::parseXML (
                 R"(<KlaxtorSession><Slots><Slot i="7" pitch="999"/><Slot pitch="998"/></Slots></KlaxtorSession>)"));
    // A Slots element makes the slots the user's even when none of its children applies.
    EXPECT_TRUE (p->slotsValid);
    // 150 is the slot default pitch in slotRows: neither i 7 nor a Slot without i reaches any
    // slot.
    for (const auto& slot : p->sirenSlots)
        EXPECT_EQ (slot.pitch, 150.0f);

    // The slots the session never named are the default sounds a fresh instrument holds.
    auto document = documentOf (*p);
    auto* slots = document->getChildByName ("Slots");
    ASSERT_NE (slots, nullptr);
    // Once the slots count as the user's, all four are written.
    EXPECT_EQ (slots->getNumChildElements(), 4);
    EXPECT_EQ (slotElement (*document, 0)->getIntAttribute ("valid", -1), 1);
    // 75 is that sound's own value, not the slot record's default of 250.
    EXPECT_EQ (slotElement (*document, 3)->getDoubleAttribute ("shPitch"), 75.0); // DEEP ALARM

    // The same index twice: the later one holds.
    restore (
        *p,
        *juce::parseXML (
            R"(<KlaxtorSession><Slots><Slot i="1" pitch="500"/><Slot i="1" pitch="600"/></Slots></KlaxtorSession>)"));
    // Slots are applied in document order, so the second i="1" overwrites the first.
    EXPECT_EQ (p->sirenSlots[1].pitch, 600.0f);

    // A child of another name is no slot, whatever it holds.
    restore (
        *p,
        *juce::parseXML (
            R"(<KlaxtorSession><Slots><Slot i="1" pitch="500"/><Other i="1" pitch="700"/></Slots></KlaxtorSession>)"));
    // The Other element with i="1" and pitch 700 is skipped.
    EXPECT_EQ (p->sirenSlots[1].pitch, 500.0f);

    // Numbers with spaces around them still count; anything but a whole number does not.
    restore (*p, *juce::parseXML (R"(<KlaxtorSession><Slots><Slot i=" 2 " wave=" 1 "/><Slot i="0.5" pitch="400"/>)"
                                  R"(<Slot i="three" pitch="400"/></Slots></KlaxtorSession>)"));
    // i=" 2 " and wave=" 1 " read as 2 and 1.
    EXPECT_EQ (p->sirenSlots[2].wave, 1);
    // i="0.5" and i="three" match no slot, so slot 0 keeps its default 150.
    EXPECT_EQ (p->sirenSlots[0].pitch, 150.0f);

    // A session without slots leaves them alone.
    p->sirenSlots[3].valid = true;
    // A session with no Slots element at all.
    restore (*p, *juce::parseXML (R"(<KlaxtorSession><Master uiScale="1.25"/></KlaxtorSession>)"));
    // Slot 3 keeps the flag set by hand, and slot 1 keeps the 500 from the earlier restore.
    EXPECT_TRUE (p->sirenSlots[3].valid);
    EXPECT_EQ (p->sirenSlots[1].pitch, 500.0f);
}

//==============================================================================
namespace
{
// Marker meaning that the text's own length is stated; no case states INT_MIN itself.
constexpr int textLength = std::numeric_limits<int>::min();

// Frames text as the state reader expects: a fixed four-byte header, a four-byte length, the UTF-8
// text and a closing zero byte. The length stated by default counts the text's bytes plus that
// zero, so "abc" states 4; a case may state any other length.
juce::MemoryBlock framed (const juce::String& text, int statedLength = textLength)
{
    juce::MemoryBlock block;
    // false makes the stream write into the block from its start rather than append.
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (statedLength != textLength ? statedLength : (int) text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    // Flushed, so the block's size is exactly the bytes written when it is returned.
    out.flush();
    return block;
}

// Random content of the given size. With withMagic and at least 8 bytes, the first four bytes are
// fixed characters instead, so the random rest is what the reader meets.
juce::MemoryBlock randomBytes (juce::Random& random, int size, bool withMagic)
{
    juce::MemoryBlock block ((size_t) size);
    random.fillBitsRandomly (block.getData(), block.getSize());
    if (withMagic && size >= 8)
    {
        static_cast<juce::uint8*> (block.getData())[0] = 'V';
        static_cast<juce::uint8*> (block.getData())[1] = 'C';
        static_cast<juce::uint8*> (block.getData())[2] = '2';
        static_cast<juce::uint8*> (block.getData())[3] = '!';
    }
    return block;
}

/** A processor in a state far from its defaults, with a mapping, user slots and a parameter
    moved, so that any change a block makes shows in the next save. */
std::unique_ptr<KlaxtorAudioProcessor> busyProcessor (Sessions& sessions)
{
    auto p = sessions.make();
    auto busy = busyDocument (*p);
    busy->getChildByName ("MidiMappings")
        ->addChildElement (juce::parseXML (R"(<Map cc="7" ch="0" param="dlySend" mode="-1"/>)").release());
    restore (*p, *busy);
    // echoWet is also moved through the host, so a block that reset the parameters would show.
    p->apvts.getParameter ("echoWet")->setValueNotifyingHost (0.3f);
    // Cleared, so only a block the processor accepts can raise it.
    p->editorRefreshPending.store (false);
    return p;
}

// A new busy processor per block, with its save taken before and compared byte for byte after. The
// refresh flag staying down shows the block was refused as a whole rather than read in part.
void expectUnchanged (Sessions& sessions, const juce::MemoryBlock& hostile, const juce::String& what)
{
    auto p = busyProcessor (sessions);
    const auto before = blockOf (*p);
    // Called directly with the block's own size, as a host would call it.
    p->setStateInformation (hostile.getData(), (int) hostile.getSize());
    EXPECT_FALSE (p->editorRefreshPending.load()) << what;
    EXPECT_TRUE (sameBytes (blockOf (*p), before)) << what;
}
} // namespace

TEST (SessionState, HostileBlocksChangeNothing)
{
    Sessions sessions;
    // A fixed seed, so every run feeds the same random blocks.
    juce::Random random (20260212);

    // A small session that would be accepted, so the cases built from it fail only through the
    // change each one makes.
    const juce::String valid = R"(<KlaxtorSession version="1"><Master uiScale="2"/><MidiMappings/></KlaxtorSession>)";
    // Built in one piece: a string grown a tag at a time is copied whole at every tag.
    const juce::String deep = "<KlaxtorSession><Master uiScale=\"2\"/><MidiMappings/>" +
                              juce::String::repeatedString ("<Slots>", 20000) +
                              juce::String::repeatedString ("</Slots>", 20000) + "</KlaxtorSession>";

    // A root carrying one attribute of ten megabytes.
    juce::String tenMegabytes = "<KlaxtorSession pad=\"";
    tenMegabytes << juce::String::repeatedString ("x", 10 * 1024 * 1024)
                 << "\"><Master uiScale=\"2\"/></KlaxtorSession>";

    // The framework files every name in one sorted pool: two hundred thousand different ones,
    // each landing at its front, took a minute.
    juce::MemoryOutputStream manyNames;
    manyNames << "<KlaxtorSession";
    // Counting down makes each new name sort before the names already seen, as the comment above
    // requires. Adding 0x100000 gives every hex name six digits: from 100000 up to 130d3f.
    for (int i = 200000; --i >= 0;)
        manyNames << " n" << juce::String::toHexString (i + 0x100000) << "=\"\"";
    manyNames << "><Master uiScale=\"2\"/><MidiMappings/></KlaxtorSession>";

    const std::pair<juce::String, juce::MemoryBlock> cases[]{
        {"empty", juce::MemoryBlock()},
        {"framing without text", framed ({}, 0)},
        {"negative length", framed (valid, -5)},
        {"wrong magic",
         [&]
         {
             // The first byte of the fixed header is changed.
             auto b = framed (valid);
             static_cast<char*> (b.getData())[0] = 'X';
             return b;
         }()},
        {"another plug-in's root", framed (R"(<OtherPlugin><Master uiScale="2"/><MidiMappings/></OtherPlugin>)")},
        {"the root's name in other letters",
         framed (R"(<klaxtorSession><Master uiScale="2"/><MidiMappings/></klaxtorSession>)")},
        {"plain text", framed ("uiScale=2")},
        {"nesting thousands deep", framed (deep)},
        {"type declaration with a recursive entity",
         framed (
             R"(<!DOCTYPE KlaxtorSession [<!ENTITY a "&a;&a;">]><KlaxtorSession><Master uiScale="&a;"/></KlaxtorSession>)")},
        {"ten megabytes", framed (tenMegabytes)},
        {"text after a processing instruction inside the root (the parser never finishes)",
         framed (R"(<KlaxtorSession version="1"><?p?> x</KlaxtorSession>)")},
        {"the same in 22 bytes", framed ("<a><?b?>c</a>")},
        {"two hundred thousand different names", framed (manyNames.toString())},
        {"four megabytes of text and empty elements",
         framed ("<KlaxtorSession>" + juce::String::repeatedString ("x<a/>", 800000) + "</KlaxtorSession>")},
        {"not UTF-8",
         [&]
         {
             // The question mark inside the attribute becomes byte 0xff, which cannot stand alone
             // in UTF-8. The search starts past the eight header bytes.
             auto b = framed (R"(<KlaxtorSession><Master uiScale="2" x="?"/></KlaxtorSession>)");
             auto* text = static_cast<char*> (b.getData());
             *std::find (text + 8, text + b.getSize(), '?') = (char) 0xff;
             return b;
         }()},
        {"zero byte inside the text",
         [&]
         {
             auto b = framed (valid);
             // Byte 30 lies inside the text, past the eight header bytes.
             static_cast<char*> (b.getData())[30] = 0;
             return b;
         }()},
    };

    // Each case runs against its own busy processor.
    for (const auto& [what, block] : cases)
        expectUnchanged (sessions, block, what);

    // Sizes around the eight-byte header up to 64 KiB, each tried plain and with fixed leading
    // characters, four rounds each: 64 random blocks in all.
    for (int size : {1, 7, 8, 9, 16, 100, 1000, 65536})
        for (bool withMagic : {false, true})
            for (int round = 0; round < 4; ++round)
                expectUnchanged (sessions, randomBytes (random, size, withMagic),
                                 "random bytes, " + juce::String (size) + (withMagic ? " with magic" : ""));
}

TEST (SessionState, HandEditedDocumentsAreReadAndUnsafeOnesRefused)
{
    // Master sits at the second level, followed by levels-1 nested Slots. The root is the first
    // level, so nested(n) reaches depth n.
    const auto nested = [] (int levels)
    {
        return R"(<KlaxtorSession><Master uiScale="2"/>)" + juce::String::repeatedString ("<Slots>", levels - 1) +
               juce::String::repeatedString ("</Slots>", levels - 1) + "</KlaxtorSession>";
    };

    // Its root and Master, then runs of text and empty elements by turns, up to `elements` of
    // the parser's elements, the last of them text or an element as asked.
    const auto withElements = [] (int elements, bool lastIsText)
    {
        juce::String text = R"(<KlaxtorSession><Master uiScale="2"/>)";
        // The root and Master count as two elements, so the loop adds elements-2 items. For
        // elements 5 with lastIsText true, i=2 gives text, i=3 gives <a/> and i=4 gives text:
        // x<a/>x.
        for (int i = 2; i < elements; ++i)
            text << (((elements - i) % 2 == 1) == lastIsText ? "x" : "<a/>");
        return text + "</KlaxtorSession>";
    };

    // The document's own names (KlaxtorSession, Master, uiScale) and made-up ones up to `names`.
    const auto withNames = [] (int names)
    {
        juce::String text = R"(<KlaxtorSession><Master uiScale="2")";
        // The three names the document uses itself are counted, so attributes start at n3:
        // withNames(5) adds n3 and n4.
        for (int i = 3; i < names; ++i)
            text << " n" << i << "=\"\"";
        return text + "/></KlaxtorSession>";
    };

    // Each accepted document sets the interface scale to 2; each refused one changes nothing.
    const struct
    {
        const char* what;
        juce::String text;
        // true means the restore must set uiScale to 2 and raise the refresh flag; false means
        // nothing may change.
        bool accepted;
    } cases[]{
        {"comment inside the root", R"(<KlaxtorSession><!-- x --><Master uiScale="2"/></KlaxtorSession>)", true},
        {"comments around the root",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved by hand -->\n"
         "<KlaxtorSession><Master uiScale=\"2\"/></KlaxtorSession>\n<!-- the end -->\n",
         true},
        {"a commented-out element stays out",
         R"(<KlaxtorSession><Master uiScale="2"/><!-- <Master uiScale="0.5"/> --></KlaxtorSession>)", true},
        {"markup, dashes and quotes inside a comment",
         R"(<KlaxtorSession><!-- a > b, <c, -- d, "e --><Master uiScale="2"/></KlaxtorSession>)", true},
        {"a comment among text", R"(<KlaxtorSession>x <!-- y --> z<Master uiScale="2"/></KlaxtorSession>)", true},
        {"lines, tabs and single quotes",
         "<KlaxtorSession>\r\n\t<Master\r\n\t\tuiScale = '2' />\r\n</KlaxtorSession>\r\n", true},
        {"escapes", R"(<KlaxtorSession><Master uiScale="2" note="&amp;&#38;&lt;"/></KlaxtorSession>)", true},
        {"CDATA section",
         R"(<KlaxtorSession><![CDATA[ <Master uiScale="0.5"/> ]]><Master uiScale="2"/></KlaxtorSession>)", true},
        {"processing instructions before the root",
         R"(<?xml version="1.0"?><!-- x --><?note 1 < 2 ?><KlaxtorSession><Master uiScale="2"/></KlaxtorSession>)",
         true},
        {"as deep as allowed", nested (SessionState::maximumDepth), true},
        {"as many different names as allowed", withNames (SessionState::maximumNames), true},
        {"as many elements and runs of text as allowed", withElements (SessionState::maximumElements, true), true},
        {"the same names thousands of times",
         R"(<KlaxtorSession><Master uiScale="2"/><MidiMappings>)" +
             juce::String::repeatedString (R"(<Map cc="1" ch="0" param="x" mode="1"/>)", 5000) +
             "</MidiMappings></KlaxtorSession>",
         true},
        {"names with digits, dashes, dots, underscores and colons after their first character",
         R"(<KlaxtorSession><Master uiScale="2" a-1.b_c:d="x" _e="1" :f="1"/><x-2.y_z></x-2.y_z></KlaxtorSession>)",
         true},
        {"letters beyond ASCII in values and text",
         juce::String (juce::CharPointer_UTF8 ("<KlaxtorSession><Master uiScale=\"2\" note=\"\xc2\xb5\xc3\xa9\"/>"
                                               "\xc3\xa9</KlaxtorSession>")),
         true},

        {"type declaration", R"(<!DOCTYPE KlaxtorSession><KlaxtorSession><Master uiScale="2"/></KlaxtorSession>)",
         false},
        {"type declaration with a recursive entity",
         R"(<!DOCTYPE KlaxtorSession [<!ENTITY a "&a;&a;">]><KlaxtorSession><Master uiScale="&a;"/></KlaxtorSession>)",
         false},
        {"type declaration after a comment",
         R"(<!-- x --><!DOCTYPE KlaxtorSession><KlaxtorSession><Master uiScale="2"/></KlaxtorSession>)", false},
        {"declaration inside the root",
         R"(<KlaxtorSession><!ELEMENT Master ANY><Master uiScale="2"/></KlaxtorSession>)", false},
        {"one level too deep", nested (SessionState::maximumDepth + 1), false},
        {"one name too many", withNames (SessionState::maximumNames + 1), false},
        {"one element too many", withElements (SessionState::maximumElements + 1, false), false},
        {"one run of text too many", withElements (SessionState::maximumElements + 1, true), false},
        {"processing instruction inside the root",
         R"(<KlaxtorSession><?note 1 < 2 ?><Master uiScale="2"/></KlaxtorSession>)", false},
        {"processing instruction and text inside an element",
         R"(<KlaxtorSession><Master uiScale="2"><?x?>
</Master></KlaxtorSession>)",
         false},
        {"processing instruction after the root", R"(<KlaxtorSession><Master uiScale="2"/></KlaxtorSession><?x?>)",
         false},
        {"oversized by a comment",
         "<KlaxtorSession><!-- " + juce::String::repeatedString ("x", SessionState::maximumTextBytes) +
             R"( --><Master uiScale="2"/></KlaxtorSession>)",
         false},
        {"comment never closed", R"(<KlaxtorSession><!-- x <Master uiScale="2"/></KlaxtorSession>)", false},
        {"comment cut off after the root", R"(<KlaxtorSession><Master uiScale="2"/></KlaxtorSession><!-- x)", false},
        {"comment inside a tag", R"(<KlaxtorSession><Master <!-- x --> uiScale="2"/></KlaxtorSession>)", false},
        {"CDATA never closed", R"(<KlaxtorSession><Master uiScale="2"/><![CDATA[ x </KlaxtorSession>)", false},
        {"processing instruction never closed", R"(<KlaxtorSession><Master uiScale="2"/><?x </KlaxtorSession>)", false},
        {"mismatched closing tag", R"(<KlaxtorSession><Master uiScale="2"></Limiter></KlaxtorSession>)", false},
        {"a second root", R"(<KlaxtorSession><Master uiScale="2"/></KlaxtorSession><KlaxtorSession/>)", false},
        {"text after the root", R"(<KlaxtorSession><Master uiScale="2"/></KlaxtorSession> x)", false},
        // The framework takes these names whole, then stops a debug build on them.
        {"an attribute name that begins with a digit",
         R"(<KlaxtorSession version="1" 0x="1"><Master uiScale="2"/></KlaxtorSession>)", false},
        {"an element name that begins with a digit", R"(<KlaxtorSession><Master uiScale="2"/><0a/></KlaxtorSession>)",
         false},
        {"an attribute name that begins with a dash",
         R"(<KlaxtorSession><Master uiScale="2" -a="1"/></KlaxtorSession>)", false},
        {"an element name that begins with a dot", R"(<KlaxtorSession><Master uiScale="2"/><.a></.a></KlaxtorSession>)",
         false},
        // Where a name meets a letter beyond ASCII, the parser's reading depends on the system.
        {"an attribute name that runs into a letter beyond ASCII",
         juce::String (
             juce::CharPointer_UTF8 ("<KlaxtorSession><Master uiScale=\"2\" a\xc2\xb5=\"1\"/></KlaxtorSession>")),
         false},
        {"an element name that begins with a letter beyond ASCII",
         juce::String (juce::CharPointer_UTF8 ("<KlaxtorSession><Master uiScale=\"2\"/><\xc3\xa9/></KlaxtorSession>")),
         false},
    };

    Sessions sessions;

    for (const auto& c : cases)
    {
        // A refused document goes through expectUnchanged: the save bytes stay the same and no
        // refresh is raised.
        if (!c.accepted)
        {
            expectUnchanged (sessions, framed (c.text), c.what);
            continue;
        }

        auto p = busyProcessor (sessions);
        // uiScale set to 1, away from both the busy 1.5 and the 2 that every accepted case stores.
        p->uiScale.store (1.0f);
        // framed passes each text exactly, with the same header and length that hostile blocks
        // get.
        restore (*p, framed (c.text));
        EXPECT_TRUE (p->editorRefreshPending.load()) << c.what;
        EXPECT_EQ (p->uiScale.load(), 2.0f) << c.what;
    }
}

TEST (SessionState, ElementsAreFoundByTheirExactNamesOnly)
{
    // Each element as the instrument writes it changes what its probe reads; the same element
    // named in other letters, or another name in its place, is none of the session's and changes
    // nothing.
    const struct
    {
        const char* element;
        // Replacement tag: the same word in other letters, or another name altogether.
        const char* otherLetters;
        juce::String text;
        // Reads the engine value the element should change. The Slots probe gives -1 unless the
        // slots count as the user's.
        std::function<double (KlaxtorAudioProcessor&)> probe;
    } cases[]{
        {"Master", "master", R"(<Master uiScale="2"/>)", [] (auto& p) { return (double) p.uiScale.load(); }},
        {"Limiter", "LIMITER", R"(<Limiter releaseMs="250"/>)",
         [] (auto& p) { return (double) p.limiter.releaseMs.load(); }},
        {"Delay", "delay", R"(<Delay delayMs="5.0"/>)", [] (auto& p) { return (double) p.tapeDelay.delayMs.load(); }},
        {"Reverb", "reverb", R"(<Reverb wetLevel="0.25"/>)",
         [] (auto& p) { return (double) p.springReverb.wetLevel.load(); }},
        {"Siren", "siren", R"(<Siren pitch="440"/>)", [] (auto& p) { return (double) p.sirenVoice.pitch.load(); }},
        {"Slots", "slots", R"(<Slots><Slot i="0" pitch="300"/></Slots>)",
         [] (auto& p) { return p.slotsValid ? (double) p.sirenSlots[0].pitch : -1.0; }},
        {"Slot", "slot", R"(<Slots><Slot i="0" valid="1" pitch="444"/></Slots>)",
         [] (auto& p) { return (double) p.sirenSlots[0].pitch; }},
        {"Slot", "Anything", R"(<Slots><Slot i="0" valid="1" pitch="444"/></Slots>)",
         [] (auto& p) { return (double) p.sirenSlots[0].pitch; }},
        {"MidiMappings", "midiMappings", R"(<MidiMappings><Map cc="7" ch="0" param="dlySend"/></MidiMappings>)",
         [] (auto& p) { return (double) p.midiMapper.getMappings().size(); }},
        {"Map", "map", R"(<MidiMappings><Map cc="7" ch="0" param="dlySend"/></MidiMappings>)",
         [] (auto& p) { return (double) p.midiMapper.getMappings().size(); }},
        {"Klaxtor", "klaxtor", R"(<Klaxtor><PARAM id="echoTime" value="500.0"/></Klaxtor>)",
         [] (auto& p) { return (double) p.apvts.getRawParameterValue ("echoTime")->load(); }},
        {"PARAM", "Param", R"(<Klaxtor><PARAM id="echoTime" value="500.0"/></Klaxtor>)",
         [] (auto& p) { return (double) p.apvts.getRawParameterValue ("echoTime")->load(); }},
    };

    Sessions sessions;

    for (const auto& c : cases)
    {
        // Wraps an inner text in the session root and the block framing.
        const auto session = [] (const juce::String& inner)
        { return framed ("<KlaxtorSession>" + inner + "</KlaxtorSession>"); };
        // Only the element itself is renamed, not one whose name it begins ("Slot" in "Slots").
        auto renamed = c.text;
        // Renames only where the tag ends in a space, > or />, in opening and closing tags alike,
        // so renaming Slot leaves Slots whole.
        for (const auto* end : {" ", ">", "/>"})
            renamed = renamed.replace ("<" + juce::String (c.element) + end, "<" + juce::String (c.otherLetters) + end)
                          .replace ("</" + juce::String (c.element) + end, "</" + juce::String (c.otherLetters) + end);
        // Each case must actually rename something, or the check below would prove nothing.
        ASSERT_NE (renamed, c.text) << c.element;

        auto fresh = sessions.make();
        // The probe on a fresh processor is the baseline both restores are judged against.
        const double before = c.probe (*fresh);

        auto named = sessions.make();
        restore (*named, session (c.text));
        // The exact name changes the probe, so an unread renamed element would show as no change.
        EXPECT_NE (c.probe (*named), before) << c.element;

        auto other = sessions.make();
        restore (*other, session (renamed));
        // A renamed child is skipped, but the root is still the session's, so the restore is still
        // accepted.
        EXPECT_TRUE (other->editorRefreshPending.load()) << c.otherLetters << ": still a session";
        EXPECT_EQ (c.probe (*other), before) << c.otherLetters;
    }
}

TEST (SessionState, ForeignRootKeepsTheMappings)
{
    Sessions sessions;
    auto p = busyProcessor (sessions);
    // Another plug-in's root is refused whole, unlike an empty KlaxtorSession, which clears the
    // mappings.
    restore (*p, *juce::parseXML ("<OtherPlugin/>"));
    // The busy processor's one mapping survives.
    EXPECT_EQ (documentOf (*p)->getChildByName ("MidiMappings")->getNumChildElements(), 1);
}

TEST (SessionState, TruncatedBlocksChangeNothingAtAnyLength)
{
    Sessions sessions;
    auto source = busyProcessor (sessions);
    // 33 differs from the 30 the busy document holds for shPitch, so the final restore can be seen
    // to land.
    source->sirenVoice.se1.shPitch.store (33.0f);
    const auto whole = blockOf (*source);

    auto p = busyProcessor (sessions);
    const auto before = blockOf (*p);

    // Everything short of the closing tag's last character.
    for (size_t length = 0; length + 2 <= whole.getSize(); ++length)
    {
        // Every prefix length from zero is tried. A prefix that was accepted would raise the flag
        // and stop the test at that length.
        p->setStateInformation (whole.getData(), (int) length);
        ASSERT_FALSE (p->editorRefreshPending.load()) << length;
    }
    // All those refused prefixes together leave the save unchanged.
    EXPECT_TRUE (sameBytes (blockOf (*p), before));

    // The whole text (the trailing zero byte is not needed) restores.
    p->setStateInformation (whole.getData(), (int) whole.getSize() - 1);
    EXPECT_TRUE (p->editorRefreshPending.load());
    EXPECT_EQ (p->sirenVoice.se1.shPitch.load(), 33.0f);
}

//==============================================================================
namespace
{
struct Played
{
    // Stays true only while every sample seen is finite.
    bool finite = true;
    // The largest absolute sample over both channels and every block.
    float peak = 0.0f;
};

/** Both siren engines in turn (a session restores FQ1; the panel may choose FQ2), each held
    with a crash on the springs and then let go, through the whole chain. */
Played playBothEngines (KlaxtorAudioProcessor& p, double rate, int block)
{
    Played played;
    // One buffer is reused for every block and not cleared between them. The MIDI buffer stays
    // empty, since gate and crash come from parameters.
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    // Renders whole blocks until the given time is reached or passed. For 0.2 s at 44.1 kHz in
    // blocks of 512 that is 8820 samples, taking 18 blocks.
    const auto run = [&] (double seconds)
    {
        for (int pos = 0; pos < (int) (rate * seconds); pos += block)
        {
            p.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                {
                    const float x = buffer.getSample (c, i);
                    played.finite = played.finite && std::isfinite (x);
                    played.peak = std::max (played.peak, std::abs (x));
                }
        }
    };

    // Engine 1, the model a restore selects, then engine 0.
    for (const int engine : {1, 0})
    {
        p.sirenVoice.engine.store (engine);

        // Gate and crash are switched on through their host parameters for 0.2 s, then off for 0.2
        // s of release.
        for (const char* id : {"gate", "crash"})
            p.apvts.getParameter (id)->setValueNotifyingHost (1.0f);
        run (0.2);

        for (const char* id : {"gate", "crash"})
            p.apvts.getParameter (id)->setValueNotifyingHost (0.0f);
        run (0.2);
    }

    return played;
}

/** The stored text that the reader takes to the lowest or the highest value it accepts. */
const char* extremeText (Form form, bool highest)
{
    switch (form)
    {
        case number:
            // Just within the largest finite float, so the text reads as a finite value.
            return highest ? "3.4028234e38" : "-3.4028234e38";
        case integer:
            // The limits of int.
            return highest ? "2147483647" : "-2147483648";
        case toggle:
            break;
    }

    // Switches: 1 for highest, 0 for lowest.
    return highest ? "1" : "0";
}
} // namespace

TEST (SessionState, EveryAcceptedExtremePlaysFiniteAndUnderTheCeiling)
{
    Sessions sessions;
    auto source = sessions.make();
    auto base = documentOf (*source);

    // Only the engine elements: stored parameter values would stand in for some of them.
    base->removeChildElement (base->getChildByName ("Klaxtor"), true);

    struct Case
    {
        juce::String what;
        std::unique_ptr<juce::XmlElement> document;
    };
    std::vector<Case> cases;

    // For each direction: one document per engine row with that row alone at the extreme, plus one
    // with every non-switch row there at once.
    for (const bool highest : {false, true})
    {
        auto all = std::make_unique<juce::XmlElement> (*base);

        for (const auto& row : engineRows)
        {
            auto one = std::make_unique<juce::XmlElement> (*base);
            one->getChildByName (row.element)->setAttribute (row.name, extremeText (row.form, highest));

            // Every stage stays switched on for the values to meet in.
            if (row.form != toggle)
                all->getChildByName (row.element)->setAttribute (row.name, extremeText (row.form, highest));
            cases.push_back (
                {juce::String (row.element) + "/" + row.name + (highest ? " highest" : " lowest"), std::move (one)});
        }

        cases.push_back ({highest ? "everything highest" : "everything lowest", std::move (all)});
    }

    for (const auto& c : cases)
    {
        // The combined documents are played at three rates, the single-row ones at 44.1 kHz only.
        const bool everything = c.what.startsWith ("everything");

        for (const double rate :
             everything ? std::vector<double>{22050.0, 48000.0, 192000.0} : std::vector<double>{44100.0})
        {
            auto p = sessions.make();
            p->prepareToPlay (rate, 512);
            restore (*p, *c.document);

            // Read after the restore, since an extreme document may itself move the ceiling or
            // switch the limiter off.
            const float ceiling = p->limiter.ceiling.load();
            const bool limited = p->limiter.enabled.load();
            const auto played = playBothEngines (*p, rate, 512);
            const auto where = c.what + " at " + juce::String (rate) + " Hz";
            EXPECT_TRUE (played.finite) << where;

            // The peak is held to the ceiling only while the limiter is on; with it off, only
            // finiteness is checked.
            if (limited)
            {
                EXPECT_LE (played.peak, ceiling) << where;
            }
        }
    }
}

//==============================================================================
TEST (SessionStateConcurrency, RestoringWhileAudioRunsKeepsTheOutputFiniteAndBounded)
{
    Sessions sessions;
    auto p = sessions.make();
    p->prepareToPlay (48000.0, 128);

    // Two sounds that differ in every filter and routing the restore rebuilds.
    p->apvts.getParameter ("gate")->setValueNotifyingHost (1.0f);
    auto a = documentOf (*p);
    auto b = std::make_unique<juce::XmlElement> (*a);
    auto set = [] (juce::XmlElement& d, const char* element, const char* name, const juce::String& value)
    { d.getChildByName (element)->setAttribute (name, value); };
    // Each field takes one value in a and another in b, so every restore changes it.
    for (auto* d : {a.get(), b.get()})
    {
        const bool second = d == b.get();
        set (*d, "Delay", "hpFreq", second ? "4000" : "40");
        set (*d, "Delay", "damp", second ? "0.9" : "0");
        set (*d, "Delay", "tapeLPFreq", second ? "1500" : "18000");
        set (*d, "Delay", "delayMs", second ? "40" : "700");
        set (*d, "Delay", "feedback", second ? "1.1" : "0.5");
        set (*d, "Delay", "bandLow", second ? "1" : "0");
        set (*d, "Delay", "bandMid", second ? "0" : "1");
        set (*d, "Reverb", "bandLow", second ? "1" : "0");
        set (*d, "Reverb", "bandTop", second ? "0" : "1");
        set (*d, "Reverb", "outFiltEnabled", "1");
        set (*d, "Reverb", "outFiltHighPass", second ? "1" : "0");
        set (*d, "Reverb", "outFiltCutoff", second ? "9000" : "200");
        set (*d, "Reverb", "outFiltResonance", second ? "8" : "0.5");
        set (*d, "Siren", "shPitch", second ? "1800" : "90");
        // Siren volume and reverb send are at 1 in both sessions, so the output runs loud and the
        // bound of 1 in the audio check is exercised.
        set (*d, "Siren", "volume", "1");
        set (*d, "Siren", "reverbSend", "1");
    }
    // Both blocks are made once, and the restores alternate between them.
    const juce::MemoryBlock blocks[]{blockOf (*a), blockOf (*b)};

    // About four seconds of audio at 48 kHz, a few blocks per restore; the audio thread never
    // waits for a restore to finish, only for the next one to start. The restoring thread waits
    // for the blocks of the restore before, so on a machine too busy to run both threads at
    // once the two still take turns rather than the restores running alone.
    constexpr int numRestores = 200, blocksPerRestore = 8;
    // badSamples counts samples that are not finite or exceed 1 in size; blocksRendered and
    // restoresStarted pace the two threads.
    std::atomic<int> badSamples{0}, blocksRendered{0}, restoresStarted{0};
    std::atomic<bool> done{false};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::MidiBuffer midi;

            while (!done.load())
            {
                // The audio thread renders at most blocksPerRestore blocks past the start of the
                // latest restore, then yields. With restore 3 started it stops at 32 blocks until
                // restore 4 starts.
                if (blocksRendered.load() >= (restoresStarted.load() + 1) * blocksPerRestore)
                {
                    std::this_thread::yield();
                    continue;
                }

                // Renders while a restore may be running on the other thread.
                p->processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (!std::isfinite (buffer.getSample (c, i)) || std::abs (buffer.getSample (c, i)) > 1.0f)
                            badSamples.fetch_add (1);
                blocksRendered.fetch_add (1);
            }
        });

    for (int i = 0; i < numRestores; ++i)
    {
        // Restore i waits for i times 8 blocks, the blocks of the restores before it: restore 0
        // starts at once, and restore 5 after 40 blocks.
        while (blocksRendered.load() < i * blocksPerRestore)
            std::this_thread::yield();

        // Announced before the restore runs, so the audio thread may render its next eight blocks
        // during it.
        restoresStarted.store (i + 1);
        restore (*p, blocks[i % 2]);
        juce::MemoryBlock saved;
        // A save between restores, taken on the restoring thread while the audio goes on.
        p->getStateInformation (saved);
    }

    // Stops the audio loop and waits for the thread before the counts are read.
    done.store (true);
    audio.join();

    EXPECT_EQ (badSamples.load(), 0);
    // At least 199 × 8 = 1592 blocks: the last restore waits only until those are rendered, and
    // done may cut its own blocks short.
    EXPECT_GE (blocksRendered.load(), (numRestores - 1) * blocksPerRestore);
}
