/*
 * Checks the ordered rules that pick a button's face and caption style from a ButtonKeys record.
 * It also checks how that record is read from a live JUCE button, the siren and slot accent
 * lookups, and the size guard for drawing. The table test builds ButtonKeys by hand, so
 * chooseButtonFace and chooseButtonCaption run without any component; only the second test
 * constructs real components. Each failure message prints the identifier, caption and width, so a
 * broken row can be found in its table.
 */
#include <gtest/gtest.h>

#include "ui/lookandfeel/ButtonStyleKeys.h"

namespace
{
// One table row: the four inputs a ButtonKeys carries, then the face and caption style the rules
// must choose for them.
struct FaceCase
{
    const char* id;
    const char* caption;
    bool inAlert;
    ButtonFace face;
    // Trailing underscore because caption already holds the input text; this is the expected
    // caption style.
    ButtonCaption caption_;
    // 60 lies below the width boundaries the rows pin: "DELAY" is standard at 65 and wide at 66,
    // "REVERB" standard at 73 and wide at 74. A row that does not give a width therefore never
    // turns wide by width alone.
    int width = 60;
};

// Each row pins one step of the ordered rules: the face and the caption a button gets
// from its identifier, caption, parent and width.
const FaceCase styleCases[] = {
    // Alert windows win over the header identity their buttons carry.
    {"header", "OK", true, ButtonFace::alert, ButtonCaption::alert},
    {"siren_trigger", "TRIGGER", true, ButtonFace::alert, ButtonCaption::alert},
    {"header", "MIDI LEARN", false, ButtonFace::header, ButtonCaption::header},
    // Siren keys come before the slot and LED families.
    {"siren_hold", "HOLD", false, ButtonFace::siren, ButtonCaption::siren},
    {"siren_engine2", "FQ2", false, ButtonFace::siren, ButtonCaption::siren},
    {"siren_spin", "SPIN", false, ButtonFace::led, ButtonCaption::led},
    {"", "SET S3", false, ButtonFace::slot, ButtonCaption::slot},
    {"siren_slot4", "S4", false, ButtonFace::slot, ButtonCaption::slot},
    {"siren_slotx", "PLAY", false, ButtonFace::slot, ButtonCaption::slot},
    // LED family by identifier or caption.
    {"lim_hard", "HARD", false, ButtonFace::led, ButtonCaption::led},
    {"dubSiren", "SIREN", false, ButtonFace::led, ButtonCaption::led},
    {"xover_dlg_fir", "FIR", false, ButtonFace::led, ButtonCaption::led},
    {"", "THROW", false, ButtonFace::led, ButtonCaption::led},
    {"xoverCollapsedKill", "KILL", false, ButtonFace::nothing, ButtonCaption::nothing},
    {"plainDialog", "PLAY", false, ButtonFace::plainDialog, ButtonCaption::plain},
    {"preset_screen", "INIT", false, ButtonFace::presetScreen, ButtonCaption::standard},
    {"preset_screen", "H", false, ButtonFace::presetScreen, ButtonCaption::padLetter},
    // One letter: "A".."G" are pads; "H" only as a preset screen's letter.
    {"", "G", false, ButtonFace::samplePad, ButtonCaption::padLetter},
    {"", "A", false, ButtonFace::samplePad, ButtonCaption::padLetter},
    {"", "H", false, ButtonFace::standard, ButtonCaption::standard},
    {"samplePad", "KICK", false, ButtonFace::samplePad, ButtonCaption::standard},
    {"", "SIREN 2", false, ButtonFace::sirenCaption, ButtonCaption::standard},
    {"", "REWIND", false, ButtonFace::rewind, ButtonCaption::rewind},
    {"knobTitleCream", "TONE", false, ButtonFace::standard, ButtonCaption::cream},
    {"", "PLAY", false, ButtonFace::standard, ButtonCaption::transportIcon},
    {"", "NEXT", false, ButtonFace::standard, ButtonCaption::transportIcon},
    {"header", "PLAY", false, ButtonFace::header, ButtonCaption::header},
    // Wide send captions need their width and lose to the d1_/d2_/cp_eq_on identifiers.
    {"", "DELAY", false, ButtonFace::standard, ButtonCaption::standard, 65},
    {"", "DELAY", false, ButtonFace::standard, ButtonCaption::wide, 66},
    {"", "REVERB", false, ButtonFace::standard, ButtonCaption::standard, 73},
    {"", "REVERB", false, ButtonFace::standard, ButtonCaption::wide, 74},
    {"", "EQ", false, ButtonFace::standard, ButtonCaption::wide, 34},
    {"d1_send", "DELAY", false, ButtonFace::standard, ButtonCaption::standard, 200},
    {"cp_eq_on", "EQ", false, ButtonFace::standard, ButtonCaption::standard, 200},
    {"", "delay", false, ButtonFace::standard, ButtonCaption::standard, 200},
    {"", "WHATEVER", false, ButtonFace::standard, ButtonCaption::standard},
};
} // namespace

// Face and caption are checked separately for every row, and EXPECT keeps going, so one run
// reports every failing row rather than stopping at the first.
TEST (ButtonStyleKeys, FirstMatchingRuleChoosesFaceAndCaption)
{
    for (const auto& c : styleCases)
    {
        ButtonKeys keys;
        keys.componentId = c.id;
        keys.caption = c.caption;
        keys.inAlertWindow = c.inAlert;
        keys.width = c.width;

        EXPECT_EQ (chooseButtonFace (keys), c.face) << c.id << " / " << c.caption << " / " << c.width;
        EXPECT_EQ (chooseButtonCaption (keys), c.caption_) << c.id << " / " << c.caption << " / " << c.width;
    }
}

// The button sits in a plain Component, not an alert window, so inAlertWindow must come out false.
// The identifier, caption and width must all come from the button itself.
TEST (ButtonStyleKeys, KeysAreReadFromTheButtonAndItsParents)
{
    // Declared first, so the GUI framework is up before the components are built and torn down
    // only after they are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component panel;
    juce::TextButton button ("DELAY");
    button.setComponentID ("siren_route");
    panel.addAndMakeVisible (button);
    // 70 differs from the table's default of 60, so the check proves the width is read from the
    // button's bounds.
    button.setSize (70, 20);

    const auto keys = ButtonKeys::of (button);
    EXPECT_EQ (keys.componentId, "siren_route");
    EXPECT_EQ (keys.caption, "DELAY");
    EXPECT_EQ (keys.width, 70);
    EXPECT_FALSE (keys.inAlertWindow);
}

// Pins both accent lookups for each siren identifier as exact ARGB values. "siren_slot1" and the
// empty identifier share one pair, the value any identifier outside the table gets. The family
// predicates follow.
TEST (ButtonStyleKeys, SirenAndSlotAccentTables)
{
    struct Case
    {
        const char* id;
        juce::uint32 siren, slot;
    };

    // clang-format off
    const Case cases[] = {
        {"siren_trigger", 0xffff4040, 0xffcf4418}, {"siren_hold", 0xffe08040, 0xffcc3333},
        {"siren_retrig", 0xfff0f0f0, 0xffffd060},  {"siren_engine2", 0xfff0f0f0, 0xfff0f0f0},
        {"siren_route", 0xffe8dcc8, 0xffb8aa90},   {"siren_dive", 0xff6fa8dc, 0xff6fa8dc},
        {"siren_slot1", 0xffaaaaaa, 0xff888888},   {"", 0xffaaaaaa, 0xff888888},
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EXPECT_EQ (getSirenButtonAccentColour (c.id).getARGB(), c.siren) << c.id;
        EXPECT_EQ (getSlotAccentColour (c.id).getARGB(), c.slot) << c.id;
    }

    // The prefix match is case-sensitive, and slot identifiers are excluded from the siren family
    // even though they start with "siren_".
    EXPECT_TRUE (isSirenButton ("siren_wails"));
    EXPECT_FALSE (isSirenButton ("siren_slot1"));
    EXPECT_FALSE (isSirenButton ("Siren_hold"));
    // A slot is recognised by its identifier or by an upper-case "SET S" caption. The lower-case
    // caption fails, so the caption comparison keeps case.
    EXPECT_TRUE (isSlotButton ("siren_slot1", ""));
    EXPECT_TRUE (isSlotButton ("", "SET S9"));
    EXPECT_FALSE (isSlotButton ("", "set s1"));
}

// Pins both bounds: 2 fails as a width and as a height, 3 x 3 and 4000 x 4000 draw, 4001 fails as
// a height, and 0 x 0 is rejected.
TEST (ButtonStyleKeys, SizeGuard)
{
    struct Case
    {
        int w, h;
        bool drawn;
    };

    const Case cases[] = {{2, 30, false},     {30, 2, false},    {3, 3, true},
                          {4000, 4000, true}, {30, 4001, false}, {0, 0, false}};

    for (const auto& c : cases)
        EXPECT_EQ (isDrawableButtonSize (c.w, c.h), c.drawn) << c.w << " x " << c.h;
}
