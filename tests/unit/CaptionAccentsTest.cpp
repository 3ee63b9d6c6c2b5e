/*
 * Tests the rules that turn a caption into an accent colour, where the first matching rule wins,
 * and the LED-button family with its lamp colours taken from identifier and caption. It also tests
 * the transport and icon caption predicates, and drawLetterSpacedText, by painting into an image
 * and measuring which columns carry ink. The tables are walked in order, with the inputs printed
 * on failure, so a regression points at one row. The pixel test holds the shared look-and-feel
 * while painting and counts a pixel as ink when its alpha exceeds 40.
 */
#include <gtest/gtest.h>

#include "PixelChecks.h"
#include "ui/lookandfeel/CaptionAccents.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"

namespace
{
// A caption and the exact ARGB accent it must receive.
struct AccentCase
{
    const char* caption;
    juce::uint32 argb;
};

// First matching rule wins: each case below would get another colour from a later rule,
// from the default, or from a case-sensitive comparison if the order were lost.
const AccentCase accentCases[] = {
    {"Bluetooth MIDI", 0xffaaaaaa},
    {"Show advanced settings", 0xffaaaaaa},
    {"Hide advanced", 0xffaaaaaa},
    {"show advanced", 0xffff9800}, // prefix rules keep case
    {"LOAD", 0xffe8dcc8},          // rule 2 before the transport rules
    {"DELAY", 0xffe8dcc8},
    {"FB KILL", 0xffe8dcc8},
    {"KILL", 0xffcc2020},
    {"KILL LOW", 0xffcc3838},
    {"SOLO", 0xffffb41f},
    {"RADIO ON", 0xff33dd77},
    {"radio on", 0xff33dd77},
    {"Record", 0xffff4040},
    {"PRECUE", 0xffff4040},    // "REC" inside another word
    {"RADIO REC", 0xff33dd77}, // "RADIO" is tested first
    {"PLAYLIST", 0xff33dd77},
    {"MUTE", 0xffff4040},
    {"STOP", 0xff33dd77},
    {"REWIND", 0xffe08040},
    {"NEXT", 0xffaaaaaa},
    {"CUE", 0xff3c7fb8},
    {"CUE STOP", 0xffff9800},
    {"DUB IT", 0xffbb1010},
    {"SPIN", 0xffe08040},
    {"SIREN", 0xff9a5fd8},
    {"SIREN 2", 0xffff9800},
    {"TAP", 0xffaaaaaa},
    {"PHASE", 0xffff9800},
    {"MIC ON", 0xff33dd77},
    {"LINE SET", 0xff44aacc},
    {"LINE 2 ON", 0xffb4a788},
    {"my session", 0xffff9800},
    {"DECK B", 0xffff9800},
    {"S3", 0xff888888},
    {"Srn2", 0xff888888},
    {"H", 0xffcfa235},
    {"G", 0xff33dd77},
    {"A", 0xff33dd77},
    {"J", 0xffff9800},
    {"a", 0xffff9800},
    {"LP", 0xffff9800},
    {"TRIGGER", 0xffcf4418},
    {"HOLD", 0xffcc3333},
    {"MAN", 0xff3a9aaa},
    {"BEND", 0xff9a5fd8},
    {"-", 0xff888888},
    {"MEDIUM", 0xffbb8820},
    {"RESET", 0xffddddd0},
    {"OFF", 0xff33dd77},
    {"Test", 0xffe8dcc8},
    {"TEST", 0xffff9800},
    {"", 0xffff9800},
    {"SET S1", 0xffff9800},
};

// Identifier and caption in, whether they form an LED button, and the lamp colour. The lamp is
// compared only for rows marked as LED buttons, so the lamp value of the last three rows is never
// checked.
struct LedCase
{
    const char* id;
    const char* caption;
    bool isLed;
    juce::uint32 lamp;
};

const LedCase ledCases[] = {
    {"xover_kill_low", "", true, 0xffff3b3b},
    {"xover_solo_2", "DUB", true, 0xffffb41f}, // identifier rows before caption rows
    {"", "DUB IT", true, 0xffff3b3b},
    {"", "PHASE", true, 0xffffb41f},
    {"", "THROW", true, 0xff33dd77},
    {"siren_spin", "SPIN", true, 0xffe08040},
    {"dubSiren", "SIREN", true, 0xffcf4418},
    {"cp_drawer_tab", "", true, 0xffa06e16},
    {"lim_soft", "", true, 0xff33dd77},
    {"lim_medium", "", true, 0xffffb41f},
    {"lim_hard", "", true, 0xffff4040},
    {"lim_enable", "", true, 0xff33dd77},
    {"xover_dlg_solo", "", true, 0xffffb41f},
    {"xover_dlg_link", "", true, 0xff33dd77},
    {"xover_dlg_fir", "", true, 0xff3a9aaa},
    {"xover_dlg_iir", "", true, 0xffaaaaaa},
    {"xover_dlg_other", "", true, 0xff33dd77},
    {"xover_dlg", "", true, 0xff33dd77},
    {"lim_softer", "", false, 0xffe08040},
    {"", "spin", false, 0xffe08040},
    {"header", "MIDI LEARN", false, 0xffe08040},
};
} // namespace

// The caption is printed in quotes so an empty caption or a case difference is visible in the
// failure message.
TEST (CaptionAccents, FirstMatchingRuleGivesTheAccent)
{
    for (const auto& c : accentCases)
        EXPECT_EQ (getCaptionAccentColour (c.caption).getARGB(), c.argb) << '"' << c.caption << '"';
}

TEST (CaptionAccents, LedFamilyAndLampColours)
{
    for (const auto& c : ledCases)
    {
        EXPECT_EQ (isLedButton (c.id, c.caption), c.isLed) << c.id << " / " << c.caption;
        // getLedButtonColour is asked only where the pair is an LED button.
        if (c.isLed)
        {
            EXPECT_EQ (getLedButtonColour (c.id, c.caption).getARGB(), c.lamp) << c.id << " / " << c.caption;
        }
    }

    // The button overloads read the identifier and caption of a real button.
    juce::TextButton spin ("SPIN");
    // The button has no identifier, so the upper-case caption alone makes it an LED button;
    // compare the lower-case "spin" row, which is not one.
    EXPECT_TRUE (isLedButton (spin));
    EXPECT_EQ (getLedButtonColour (spin).getARGB(), 0xffe08040u);
}

// The two predicates are independent: SPIN and REWIND are both, TRIGGER, S4 and MIDI LEARN are
// only icons, and PLAY and LOAD are only transport. Lower-case "play" is neither, so both
// comparisons keep case.
TEST (CaptionAccents, TransportAndIconCaptions)
{
    struct Case
    {
        const char* caption;
        bool transport, icon;
    };

    // clang-format off
    const Case cases[] = {
        {"PLAY", true, false},  {"LOAD", true, false},    {"CUE STOP", true, false}, {"SPIN", true, true},
        {"REWIND", true, true}, {"TRIGGER", false, true}, {"S4", false, true},       {"MIDI LEARN", false, true},
        {"play", false, false}, {"SET S1", false, false}, {"DUB", false, false},     {"", false, false},
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EXPECT_EQ (isTransportCaption (c.caption), c.transport) << c.caption;
        EXPECT_EQ (isIconCaption (c.caption), c.icon) << c.caption;
    }
}

namespace
{
// Horizontal extent of the ink in an image, as inclusive column indices.
struct Columns
{
    int first, last;
};

// Columns [first, last] that carry any ink, or {-1, -1} for a blank image.
Columns inkColumns (const juce::Image& image)
{
    // Stays at -1 when no column has ink; the test asserts first is non-negative before doing any
    // arithmetic with the values.
    int first = -1, last = -1;
    // Columns are scanned left to right. The break stops a column at its first inked pixel, so
    // first ends at the leftmost inked column and last at the rightmost.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 40)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Paints the text in white, bold 20 px default sans serif, centred at (100, 20) on a 200 x 40
// blank image. Only the text and the spacing vary between calls.
juce::Image paintSpaced (const juce::String& text, float spacing)
{
    auto image = testing_support::blankImage (200, 40);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::bold));
    // 100 is the image's horizontal middle, the x the centring checks expect the ink to be centred
    // on.
    drawLetterSpacedText (g, text, 100.0f, 20.0f, spacing);
    return image;
}
} // namespace

TEST (CaptionAccents, LetterSpacedTextIsCentredAndSpreadByTheSpacing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Held for the whole test so painting uses the instrument's look and fonts.
    juce::SharedResourcePointer<SharedLookAndFeel> look;

    // A symmetric pair of letters: its ink is centred on the centre x whatever the spacing,
    // and every gap between letters widens the ink by exactly the spacing.
    const auto tight = inkColumns (paintSpaced ("HH", 0.0f));
    const auto spaced = inkColumns (paintSpaced ("HH", 12.0f));
    ASSERT_GE (tight.first, 0);

    EXPECT_NEAR ((spaced.first + spaced.last) / 2.0, 100.0, 1.0);
    EXPECT_NEAR ((tight.first + tight.last) / 2.0, 100.0, 1.0);
    // Two letters have one gap, so the ink widens by exactly the spacing, 12 px, within a pixel
    // for antialiasing.
    EXPECT_NEAR ((spaced.last - spaced.first) - (tight.last - tight.first), 12.0, 1.0);

    const auto three = inkColumns (paintSpaced ("HHH", 12.0f));
    const auto threeTight = inkColumns (paintSpaced ("HHH", 0.0f));
    // Three letters have two gaps, so a spacing of 12 adds 2 x 12 = 24 px.
    EXPECT_NEAR ((three.last - three.first) - (threeTight.last - threeTight.first), 24.0, 1.0);

    // An empty caption must leave the image blank even with a non-zero spacing.
    EXPECT_TRUE (testing_support::isBlank (paintSpaced ("", 2.2f)));
}
