#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "PixelChecks.h"
#include "ui/lookandfeel/KnobComponent.h"
#include "ui/lookandfeel/TromvaleLookAndFeel.h"

using testing_support::pixelNear;

namespace
{
struct KnobComponentTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    TromvaleLookAndFeel lnf; // outlives every knob of a test

    // A knob drawn the way the panels show it.
    std::unique_ptr<KnobComponent> makeKnob (double minimum, double maximum, double value,
                                             const juce::String& suffix = {})
    {
        auto knob = std::make_unique<KnobComponent> ("TIME", minimum, maximum, value, suffix);
        knob->setLookAndFeel (&lnf);
        return knob;
    }

    static juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, false);
        return image;
    }

    // Types `text` into the read-out's field and leaves it the way the user chooses.
    static void type (KnobComponent& knob, const juce::String& text, bool keep)
    {
        knob.valueLabel.showEditor();
        auto* editor = knob.valueLabel.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);

        if (keep)
            static_cast<juce::Component&> (knob.valueLabel).inputAttemptWhenModal(); // a click elsewhere keeps it
        else
            knob.valueLabel.hideEditor (true); // Escape drops it
    }
};

//==============================================================================
TEST_F (KnobComponentTest, ReadOutFormats)
{
    struct Case
    {
        double value;
        const char* suffix;
        const char* expected;
    };

    // clang-format off
    const Case cases[] = {
        { 1500.0, "", "1.5k" },    { -2500.0, "", "-2.5k" }, { 1000.0, "", "1.0k" },    { 12.7, "", "12" },
        { -12.7, "", "-12" },      { 999.9, "", "999" },     { 10.0, "", "10" },        { 3.14159, "", "3.14" },
        { 9.999, "", "10.00" },    { 0.0, "", "0.00" },      { -0.5, "", "-0.50" },     { 440.0, "Hz", "440 Hz" },
        { 2500.0, "Hz", "2.5k Hz" }, { 0.25, "s", "0.25 s" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        KnobComponent knob ("TIME", -5000.0, 5000.0, 0.0, c.suffix);
        knob.slider.setValue (c.value, juce::sendNotificationSync); // as a drag does
        EXPECT_EQ (knob.valueLabel.getText(), juce::String (c.expected)) << "value " << c.value;
    }
}

TEST_F (KnobComponentTest, CustomFormattingReplacesNumberAndSuffix)
{
    KnobComponent knob ("SYNC", 0.0, 8.0, 2.0, "ms");
    knob.setTextFromValueFunction ([] (double v)
                                   { return "1/" + juce::String (juce::roundToInt (std::pow (2.0, v))); });
    EXPECT_EQ (knob.valueLabel.getText(), "1/4");

    knob.slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (knob.valueLabel.getText(), "1/8");
}

TEST_F (KnobComponentTest, StartsAtDefaultAndReturnsToItOnDoubleClick)
{
    KnobComponent knob ("FEEDBACK", 0.0, 1.0, 0.35);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 0.35);
    EXPECT_EQ (knob.valueLabel.getText(), "0.35");
    EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (knob.slider.getDoubleClickReturnValue(), 0.35);
    EXPECT_EQ (knob.slider.getInterval(), 0.0);
    EXPECT_EQ (knob.valueLabel.getComponentID(), "valueLabel");
}

//==============================================================================
// Entries typed into the read-out: the value they leave and whether the panel heard it.
TEST_F (KnobComponentTest, TypedEntries)
{
    struct Case
    {
        const char* typed;
        double minimum, maximum, start;
        double expected;
    };

    // clang-format off
    const Case cases[] = {
        {"7.5", -10.0, 10.0, 5.0, 7.5},    {"0", -10.0, 10.0, 5.0, 0.0},   {"0.0", -10.0, 10.0, 5.0, 0.0},
        {"+2.5", -10.0, 10.0, 5.0, 2.5},   {".5", -10.0, 10.0, 5.0, 0.5},  {"-0", -10.0, 10.0, 5.0, 0.0},
        {"0", 1.0, 10.0, 5.0, 1.0},                                        // zero clamped into the range
        {"1e6", -10.0, 10.0, 5.0, 10.0},   {"-1e6", -10.0, 10.0, 5.0, -10.0}, // out of range: nearest bound
        {"", -10.0, 10.0, 5.0, 5.0},                                       // an emptied field is no number
        {"abc", -10.0, 10.0, 5.0, 5.0},    {"-", -10.0, 10.0, 5.0, 5.0},   // unreadable: unchanged
        {"1.2.3", -10.0, 10.0, 5.0, 5.0},  {"0abc", -10.0, 10.0, 5.0, 5.0}, // a number, then no unit
        {"nan", -10.0, 10.0, 5.0, 5.0},    {"NaN", -10.0, 10.0, 5.0, 5.0}, // not a number: unchanged
        {"inf", -10.0, 10.0, 5.0, 5.0},    {"-inf", -10.0, 10.0, 5.0, 5.0},
        {"1e999", -10.0, 10.0, 5.0, 5.0},                                  // overflows to infinity
    };
    // clang-format on

    for (const auto& c : cases)
    {
        KnobComponent knob ("DEPTH", c.minimum, c.maximum, c.start);
        knob.setBounds (0, 0, 80, 100);
        int heard = 0;
        knob.slider.onValueChange = [&]
        {
            ++heard;
            knob.updateValueLabel();
        };

        type (knob, c.typed, true);

        EXPECT_DOUBLE_EQ (knob.slider.getValue(), c.expected) << "typed \"" << c.typed << "\"";
        EXPECT_TRUE (std::isfinite (knob.slider.getValue())) << "typed \"" << c.typed << "\"";
        EXPECT_EQ (heard, c.expected != c.start ? 1 : 0) << "typed \"" << c.typed << "\"";
        EXPECT_FALSE (knob.valueLabel.isBeingEdited());

        KnobComponent reference ("DEPTH", c.minimum, c.maximum, c.expected);
        EXPECT_EQ (knob.valueLabel.getText(), reference.valueLabel.getText())
            << "read-out after typing \"" << c.typed << "\"";
    }
}

// The field offers the read-out with its number in full, since what is typed there is read the
// read-out's way.
TEST_F (KnobComponentTest, EditorOpensWithTheFullReadOutSelected)
{
    auto knob = makeKnob (0.0, 20000.0, 1234.56789, "Hz");
    knob->setBounds (0, 0, 80, 100);
    knob->valueLabel.showEditor();

    auto* editor = knob->valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "1234.568 Hz");
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, editor->getText().length()));
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff020604));
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xffff9800));
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff3a2d14));
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 12.0f);
    EXPECT_FALSE (editor->getFont().isBold());

    knob->valueLabel.hideEditor (true);
}

// Leaving the field without an entry must not read the old read-out back as a value:
// "1.5k" is 1500, not 1.5, and "1/4" is no number at all.
TEST_F (KnobComponentTest, AbandonedEntryLeavesValueAlone)
{
    {
        KnobComponent knob ("TIME", 0.0, 20000.0, 1500.0, "ms");
        knob.setBounds (0, 0, 80, 100);
        type (knob, "3000", false);
        EXPECT_DOUBLE_EQ (knob.slider.getValue(), 1500.0);
        EXPECT_EQ (knob.valueLabel.getText(), "1.5k ms");
    }
    {
        KnobComponent knob ("SYNC", 0.0, 8.0, 2.0);
        knob.setTextFromValueFunction ([] (double v)
                                       { return "1/" + juce::String (juce::roundToInt (std::pow (2.0, v))); });
        knob.setBounds (0, 0, 80, 100);
        type (knob, "5", false);
        EXPECT_DOUBLE_EQ (knob.slider.getValue(), 2.0);
        EXPECT_EQ (knob.valueLabel.getText(), "1/4");
    }
    {
        // A panel refreshing its knobs while the user is still typing.
        KnobComponent knob ("CUTOFF", 20.0, 20000.0, 12700.0);
        knob.setBounds (0, 0, 80, 100);
        knob.valueLabel.showEditor();
        ASSERT_NE (knob.valueLabel.getCurrentTextEditor(), nullptr);
        knob.valueLabel.getCurrentTextEditor()->setText ("80", false);
        knob.updateValueLabel();
        EXPECT_FALSE (knob.valueLabel.isBeingEdited());
        EXPECT_DOUBLE_EQ (knob.slider.getValue(), 12700.0);
        EXPECT_EQ (knob.valueLabel.getText(), "12.7k");
    }
}

// The keys as the user presses them in the field: Return commits what was typed, even when it
// reads just like the read-out ("12" under a knob at 12.7); Escape leaves the knob alone.
TEST_F (KnobComponentTest, ReturnCommitsAndEscapeCancels)
{
    struct Case
    {
        double start;
        const char* typed; // nullptr: nothing typed
        int key;
        double expected;
    };

    const int returnKey = juce::KeyPress::returnKey, escapeKey = juce::KeyPress::escapeKey;
    // clang-format off
    const Case cases[] = {
        { 12.7, "12", returnKey, 12.0 },     { 12.7, "12", escapeKey, 12.7 },
        { 12.7, "30", returnKey, 30.0 },     { 12.7, "30", escapeKey, 12.7 },
        { 1500.0, "1.5", returnKey, 1.5 },   { 1500.0, "1.5", escapeKey, 1500.0 }, // the read-out says 1.5k
        { 0.5, "0.50", returnKey, 0.5 },     { -12.7, "-12", returnKey, -12.0 },
        { 12.73456, nullptr, returnKey, 12.73456 }, // untouched: not moved to what its read-out says
        { 12.73456, nullptr, escapeKey, 12.73456 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const juce::String what = juce::String (c.start) + " typed \"" + (c.typed != nullptr ? c.typed : "") + "\" " +
                                  (c.key == returnKey ? "Return" : "Escape");
        SCOPED_TRACE (what);

        KnobComponent knob ("DEPTH", -2000.0, 2000.0, c.start);
        knob.setBounds (0, 0, 80, 100);
        int heard = 0;
        knob.slider.onValueChange = [&]
        {
            ++heard;
            knob.updateValueLabel();
        };

        knob.valueLabel.showEditor();
        auto* editor = knob.valueLabel.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Typed over the selected value. Without a window nothing has the keyboard focus, and a
        // change message would make the field close as on a click elsewhere: none is sent.
        if (c.typed != nullptr)
            editor->setText (c.typed, false);

        editor->keyPressed (juce::KeyPress (c.key));
        // The field answers its keys through a message of its own.
        for (int round = 0; round < 200 && knob.valueLabel.isBeingEdited(); ++round)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

        EXPECT_FALSE (knob.valueLabel.isBeingEdited());
        EXPECT_DOUBLE_EQ (knob.slider.getValue(), c.expected);
        EXPECT_EQ (heard, c.expected != c.start ? 1 : 0);
        KnobComponent reference ("DEPTH", -2000.0, 2000.0, c.expected);
        EXPECT_EQ (knob.valueLabel.getText(), reference.valueLabel.getText());
    }
}

//==============================================================================
// Typed text is read as the read-out writes it, whatever formatting the knob has: its units and
// their kin, its "k", its words, its steps, and numbers that are some other multiple of the value.
TEST_F (KnobComponentTest, TypedTextIsReadAsTheReadOutWritesIt)
{
    using Format = juce::String (*) (double);

    const Format percent = [] (double v) { return juce::String ((int) (v * 100.0)) + "%"; };
    const Format glide = [] (double v)
    { return v < 0.005 ? juce::String ("OFF") : juce::String ((int) (v * 1000.0)) + " ms"; };
    const Format level = [] (double v)
    { return v < 0.001 ? juce::String ("-inf") : juce::String (20.0 * std::log10 (v), 1) + " dB"; };
    const Format notes = [] (double v) { return juce::String (std::array{"E2", "G2", "A2", "C#3"}[(size_t) v]); };
    const Format divisions = [] (double v) { return juce::String (std::array{"1/4", "1/8", "1/16"}[(size_t) v - 1]); };
    const Format ninths = [] (double v) { return juce::String (v / 0.9, 2); }; // no power of ten
    const Format tone = [] (double v) -> juce::String {
        return v < 0.1 ? "DARK" : v > 0.9 ? "BRIGHT" : juce::String ((int) (v * 100.0)) + "%";
    };

    struct Case
    {
        double minimum, maximum, interval;
        const char* suffix;
        Format format; // null: the knob's own
        double start;
        const char* typed;
        double expected;
    };

    const double a4Sharp = 440.0 * std::pow (2.0, 1.0 / 12.0);

    // clang-format off
    const Case cases[] = {
        // Hertz, with and without "k" and the unit, any case and spacing, note names, and more
        // digits than the read-out shows.
        { 20, 20000, 0, "Hz", nullptr, 440, "2.2k Hz", 2200 },   { 20, 20000, 0, "Hz", nullptr, 440, "2.2 kHz", 2200 },
        { 20, 20000, 0, "Hz", nullptr, 440, "2.2K hz", 2200 },   { 20, 20000, 0, "Hz", nullptr, 440, "2.2k", 2200 },
        { 20, 20000, 0, "Hz", nullptr, 440, "2215", 2215 },      { 20, 20000, 0, "Hz", nullptr, 1000, "A4", 440 },
        { 20, 20000, 0, "Hz", nullptr, 1000, "a#4", a4Sharp },   { 20, 20000, 0, "Hz", nullptr, 440, "30 kHz", 20000 },
        { 20, 20000, 0, "Hz", nullptr, 440, "5 ms", 440 },       { 20, 20000, 0, "Hz", nullptr, 440, "50%", 440 },
        // Milliseconds and seconds, each into the other.
        { 5, 12000, 0, "ms", nullptr, 100, "1.5k ms", 1500 },    { 5, 12000, 0, "ms", nullptr, 100, "1.5 s", 1500 },
        { 5, 12000, 0, "ms", nullptr, 100, "250", 250 },         { 0.01, 5, 0, "s", nullptr, 1, "300 ms", 0.3 },
        { 0.01, 5, 0, "s", nullptr, 1, "0.30 s", 0.3 },          { 0.01, 5, 0, "s", nullptr, 1, "2", 2 },
        // Percent of a level; a bare number counts in percent as the read-out does.
        { 0, 1.15, 0, "", percent, 0.31, "45%", 0.45 },          { 0, 1.15, 0, "", percent, 0.31, "45", 0.45 },
        { 0, 1.15, 0, "", percent, 0.31, "0.5", 0.005 },         { 0, 1.15, 0, "", percent, 0.31, "200 %", 1.15 },
        // Seconds shown in milliseconds, with a word at the bottom.
        { 0, 0.5, 0, "", glide, 0.08, "120 ms", 0.12 },          { 0, 0.5, 0, "", glide, 0.08, "120", 0.12 },
        { 0, 0.5, 0, "", glide, 0.08, "0.2 s", 0.2 },            { 0, 0.5, 0, "", glide, 0.08, "off", 0 },
        { 0, 0.5, 0, "", glide, 0.003, "OFF", 0.003 },           { 0, 0.5, 0, "", glide, 0.08, "5 Hz", 0.08 },
        // Decibels of a gain.
        { 0, 1, 0, "", level, 0.5, "-6.0 dB", std::pow (10.0, -0.3) }, { 0, 1, 0, "", level, 0.5, "-12", std::pow (10.0, -0.6) },
        { 0, 1, 0, "", level, 0.5, "0 dB", 1 },                  { 0, 1, 0, "", level, 0.5, "+6 dB", 1 },
        { 0, 1, 0, "", level, 0.5, "-INF", 0 },                  { 0, 1, 0, "", level, 0.5, "-inf dB", 0.5 },
        // Steps: the one whose read-out the text is, else the one showing the nearest number.
        { 0, 3, 1, "", notes, 0, "A2", 2 },                      { 0, 3, 1, "", notes, 0, "c#3", 3 },
        { 0, 3, 1, "", notes, 0, "100 Hz", 1 },                  { 0, 3, 1, "", notes, 0, "140", 3 },
        { 0, 3, 1, "", notes, 0, "B2", 2 },                      { 0, 3, 1, "", notes, 1, "1/4", 1 },
        { 1, 3, 1, "", divisions, 1, "1/8", 2 },                 { 1, 3, 1, "", divisions, 1, "3", 1 },
        // A read-out that is the value over 0.9: its number's value, at an end of the travel too.
        { 0, 1, 0, "", ninths, 0.2, "0.50", 0.45 },              { 0, 1, 0, "", ninths, 0.2, "1.00", 0.9 },
        { 0, 1, 0, "", ninths, 0.2, "0.00", 0 },                 { 0, 1, 0, "", ninths, 0.2, "0.505", 0.4545 },
        { 0, 1, 0, "", ninths, 0.2, "3", 1 },
        // Words for the ends of the travel; one the knob shows already keeps its value.
        { 0, 1, 0, "", tone, 0.5, "DARK", 0 },                   { 0, 1, 0, "", tone, 0.5, "bright", 1 },
        { 0, 1, 0, "", tone, 0.05, "DARK", 0.05 },               { 0, 1, 0, "", tone, 0.05, "50%", 0.5 },
        { 0, 1, 0, "", tone, 0.5, "GREY", 0.5 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\" from " + juce::String (c.start));

        KnobComponent knob ("KNOB", c.minimum, c.maximum, c.start, c.suffix);
        knob.slider.setRange (c.minimum, c.maximum, c.interval);
        knob.slider.setValue (c.start, juce::dontSendNotification);
        if (c.format != nullptr)
            knob.setTextFromValueFunction (c.format);
        knob.setBounds (0, 0, 80, 100);

        type (knob, c.typed, true);
        EXPECT_NEAR (knob.slider.getValue(), c.expected, 1.0e-9 * juce::jmax (1.0, std::abs (c.expected)));
    }
}

//==============================================================================
TEST_F (KnobComponentTest, LayoutCaptionBelow)
{
    KnobComponent knob ("RATE", 0.0, 1.0, 0.5);
    knob.setBounds (0, 0, 80, 60);

    EXPECT_EQ (knob.titleLabel.getBounds(), juce::Rectangle<int> (0, 47, 80, 13));
    EXPECT_EQ (knob.valueLabel.getY(), 32);
    EXPECT_EQ (knob.valueLabel.getHeight(), 15);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (25, 0, 30, 30));
    // The read-out's well is centred under the knob.
    EXPECT_EQ (knob.valueLabel.getX(), (80 - knob.valueLabel.getWidth()) / 2);
}

TEST_F (KnobComponentTest, LayoutCaptionOnTop)
{
    KnobComponent knob ("RATE", 0.0, 1.0, 0.5);
    knob.titleOnTop = true;
    knob.setBounds (0, 0, 80, 60);

    EXPECT_EQ (knob.titleLabel.getBounds(), juce::Rectangle<int> (0, 0, 80, 13));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (27, 17, 26, 26));
    EXPECT_EQ (knob.valueLabel.getBottom(), 60);
    EXPECT_EQ (knob.valueLabel.getHeight(), 15);
}

TEST_F (KnobComponentTest, KnobSideStaysWithin8And72)
{
    struct Case
    {
        int w, h, side;
    };

    const Case cases[] = {{300, 300, 72}, {72, 200, 72}, {40, 200, 40}, {8, 8, 8}, {9, 60, 9}, {20, 12, 8}};

    for (const auto& c : cases)
    {
        KnobComponent knob ("RATE", 0.0, 1.0, 0.5);
        knob.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (knob.slider.getWidth(), c.side) << c.w << " x " << c.h;
        EXPECT_EQ (knob.slider.getHeight(), c.side) << c.w << " x " << c.h;
        EXPECT_EQ (knob.slider.getX(), (c.w - c.side) / 2) << c.w << " x " << c.h;
    }
}

TEST_F (KnobComponentTest, TooSmallComponentLaysOutNothing)
{
    for (const auto& size : {juce::Point<int> (7, 60), juce::Point<int> (60, 7)})
    {
        KnobComponent knob ("RATE", 0.0, 1.0, 0.5);
        knob.setBounds (0, 0, size.x, size.y);
        EXPECT_TRUE (knob.slider.getBounds().isEmpty());
        EXPECT_TRUE (knob.titleLabel.getBounds().isEmpty());
        EXPECT_TRUE (knob.valueLabel.getBounds().isEmpty());
    }
}

TEST_F (KnobComponentTest, ReadOutWidthFollowsItsText)
{
    KnobComponent knob ("RATE", 0.0, 20000.0, 5.0);
    knob.setTextFromValueFunction ([] (double) { return juce::String(); });
    knob.setBounds (0, 0, 120, 100);
    EXPECT_EQ (knob.valueLabel.getWidth(), 50); // empty read-out keeps a usable well

    knob.setBounds (0, 0, 40, 100);
    EXPECT_EQ (knob.valueLabel.getWidth(), 40);

    KnobComponent shortText ("RATE", 0.0, 20000.0, 5.0);
    KnobComponent longText ("RATE", 0.0, 20000.0, 5.0, "semitones");
    shortText.setBounds (0, 0, 200, 100);
    longText.setBounds (0, 0, 200, 100);
    EXPECT_GT (shortText.valueLabel.getWidth(), 18);
    EXPECT_GT (longText.valueLabel.getWidth(), shortText.valueLabel.getWidth() + 40);
}

//==============================================================================
TEST_F (KnobComponentTest, DotsStyleTakesRingColourAndCreamCaptions)
{
    KnobComponent knob ("SPEED", 0.0, 1.0, 0.5);
    knob.setLabelColours (juce::Colours::red, juce::Colours::blue);

    knob.setDotsStyle (juce::Colour (0x00000000));
    EXPECT_EQ (knob.slider.getComponentID(), "dots");
    EXPECT_EQ (knob.slider.findColour (juce::Slider::thumbColourId), juce::Colour (0xff74cc3e));
    EXPECT_EQ (knob.titleLabel.findColour (juce::Label::textColourId), juce::Colour (0xffe8dcc8));
    EXPECT_EQ (knob.valueLabel.findColour (juce::Label::textColourId), juce::Colour (0xffe8dcc8));

    knob.setDotsStyle (juce::Colour (0xff9a5fd8));
    EXPECT_EQ (knob.slider.findColour (juce::Slider::thumbColourId), juce::Colour (0xff9a5fd8));
}

// Painted at its two ends: the knob's ring, the read-out's well and the captions at
// known pixels.
TEST_F (KnobComponentTest, PaintsRingWellAndCaptions)
{
    for (const bool atMaximum : {false, true})
    {
        auto knob = makeKnob (0.0, 1.0, atMaximum ? 1.0 : 0.0);
        knob->setBounds (0, 0, 100, 110);
        const auto image = render (*knob);

        // Ring at twelve o'clock, the middle of the knob's travel: amber arc at the maximum,
        // the dark groove at the minimum.
        const auto knobBounds = knob->slider.getBounds().toFloat();
        const float radius = knobBounds.getWidth() * 0.5f * 0.63f;
        const float ringRadius = radius + juce::jmax (0.06f * radius, 2.0f);
        const int ringX = (int) knobBounds.getCentreX();
        const int ringY = (int) std::floor (knobBounds.getCentreY() - ringRadius);
        EXPECT_TRUE (
            pixelNear (image, ringX, ringY, atMaximum ? juce::Colour (0xffffb41f) : juce::Colour (0xff0a0806), 24))
            << (atMaximum ? "maximum" : "minimum");

        // Well behind the read-out, left of its text, halfway down.
        const auto label = knob->valueLabel.getBounds();
        const int wellX = label.getX() + (int) std::ceil (0.08f * (float) label.getWidth()) + 1;
        EXPECT_TRUE (pixelNear (image, wellX, label.getCentreY(), juce::Colour (0xff100d07), 4));

        // Brightest caption pixel is the cream at alpha d9 over black; the read-out's is full cream.
        const auto brightest = [&image] (juce::Rectangle<int> area)
        {
            juce::Colour best (0xff000000);

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (image.getPixelAt (x, y).getRed() > best.getRed())
                        best = image.getPixelAt (x, y);

            return best;
        };

        const auto caption = brightest (knob->titleLabel.getBounds());
        EXPECT_LE (caption.getRed(), 0xc6 + 2);
        EXPECT_GE (caption.getRed(), 0xa0);
        EXPECT_GT (caption.getRed(), caption.getBlue()); // cream, not grey

        const auto readOut = brightest (label);
        EXPECT_GT (readOut.getRed(), 0xc6 + 8);
        EXPECT_GT (readOut.getRed(), readOut.getBlue());
    }
}

TEST_F (KnobComponentTest, HiddenReadOutDrawsNoWell)
{
    auto knob = makeKnob (0.0, 1.0, 0.5);
    knob->setBounds (0, 0, 100, 110);
    knob->valueLabel.setVisible (false);
    const auto label = knob->valueLabel.getBounds();
    const auto image = render (*knob);

    const int wellX = label.getX() + (int) std::ceil (0.08f * (float) label.getWidth()) + 1;
    EXPECT_TRUE (pixelNear (image, wellX, label.getCentreY(), juce::Colours::black, 0));
}
} // namespace
