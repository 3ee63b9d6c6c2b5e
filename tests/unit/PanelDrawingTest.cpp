/*
 * Checks the shared look-and-feel's drawing helpers by painting them into cleared ARGB images and
 * comparing chosen pixels with expected colours, usually within a small per-channel tolerance. The
 * fixture starts the GUI and holds the shared look-and-feel for each test. `paintFrame` gives each
 * frame test a bare component of the asked size and a transparent canvas to paint on. Other tests
 * paint the expand glyph, LED segments, recessed wells and step arrows directly. Most expected
 * colours are worked out from the drawing's blend and gradient rules, so changing a colour or an
 * inset in the drawing code means updating the matching case here.
 */
#include <gtest/gtest.h>

#include "PixelChecks.h"
#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"
#include "ui/lookandfeel/StepArrowButton.h"

using testing_support::blankImage;
using testing_support::isBlank;
using testing_support::pixelNear;

namespace
{
// The frame's fill colour: the expected pixel mid-panel, and also where no accent bar is drawn.
// Its red channel, 0x0a, is the exact floor the title test expects in an untitled box.
const juce::Colour ground (0xff0a0a0a);

class PanelDrawingTest : public ::testing::Test
{
protected:
    // Starts the message thread and GUI support, which components, fonts and `Graphics` need
    // before any painting.
    juce::ScopedJuceInitialiser_GUI gui;
    // Keeps the shared look-and-feel alive for the whole test, so that components painted here
    // find it.
    juce::SharedResourcePointer<SharedLookAndFeel> look;

    // Paints only the frame for a bare component of size w × h. The canvas is at least 1 × 1, so a
    // zero size still gives an image that can be checked for blankness.
    static juce::Image paintFrame (int w, int h, const PanelFrameStyle& style)
    {
        juce::Component panel;
        panel.setSize (w, h);
        auto image = blankImage (juce::jmax (w, 1), juce::jmax (h, 1));
        juce::Graphics g (image);
        drawPanelFrame (g, panel, style);
        return image;
    }
};
} // namespace

// Each case pins the pixel at (2, 8) to a bar colour. An inactive bar shows the violet at alpha
// 0x99 blended over the ground, and an active bar shows a lighter solid shade. With the bar turned
// off, or a panel only 16 px high, the ground shows through; 17 px is the lowest height that still
// gets a bar.
TEST_F (PanelDrawingTest, FrameGroundOutlineAndAccentBar)
{
    const auto violet = juce::Colour (0xff9a5fd8);

    struct Case
    {
        int height;
        bool active, showBar;
        juce::Colour barPixel; // at (2, 8): the bar's middle column near its top
    };

    // The two heights, 17 and 16, bracket the smallest panel that still gets the bar.
    const Case cases[] = {
        {60, false, true, ground.overlaidWith (juce::Colour (0x999a5fd8))},
        {60, true, true, juce::Colour (0xffae7fdf)},
        {60, true, false, ground},
        {17, true, true, juce::Colour (0xffae7fdf)},
        {16, true, true, ground}, // too low for a bar
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + (c.active ? " active" : " inactive") + (c.showBar ? "" : " no bar"));
        // The style has an empty title, its second flag set, the case's active state, violet as
        // the accent and the case's bar flag.
        const auto image = paintFrame (120, c.height, {{}, true, c.active, violet, c.showBar});

        EXPECT_TRUE (pixelNear (image, 2, 8, c.barPixel));
        // Half the height falls inside the frame for every case height, so the ground shows there.
        EXPECT_TRUE (pixelNear (image, 60, c.height / 2, ground)) << "ground";
        EXPECT_TRUE (pixelNear (image, 60, 0, juce::Colour (0xff3a3028))) << "top outline";
        EXPECT_TRUE (pixelNear (image, 119, c.height / 2, juce::Colour (0xff3a3028))) << "right outline";
        // The top-left pixel lies outside the rounded corner, so its alpha stays exactly zero.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner stays clear";
    }
}

// A width or height of 3 px draws nothing at all, title and bar included; a width of 4 px already
// draws.
TEST_F (PanelDrawingTest, FrameOnTinyComponentDrawsNothing)
{
    EXPECT_TRUE (isBlank (paintFrame (3, 60, {"ECHO", true, true, juce::Colours::red, true})));
    EXPECT_TRUE (isBlank (paintFrame (60, 3, {"ECHO", true, true, juce::Colours::red, true})));
    EXPECT_FALSE (isBlank (paintFrame (4, 60, {"ECHO", true, true, juce::Colours::red, true})));
}

// Measures the brightest red channel in the title box (x 12..59, y 4..25). Cream text lifts it
// above 0xc0. Without a title it stays exactly at the ground's red, 0x0a, so nothing else is
// painted there.
TEST_F (PanelDrawingTest, FrameTitleIsCreamTextInItsBox)
{
    // Only the red channel is read, because cream text is bright in red while the ground's red is
    // only 0x0a.
    auto brightestInTitleBox = [] (const juce::Image& image)
    {
        int best = 0;
        for (int y = 4; y < 26; ++y)
            for (int x = 12; x < 60; ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getRed());
        return best;
    };

    const auto titled = paintFrame (200, 60, {"REVERB", true, true, juce::Colours::red, false});
    const auto untitled = paintFrame (200, 60, {{}, true, true, juce::Colours::red, false});
    EXPECT_GT (brightestInTitleBox (titled), 0xc0);
    EXPECT_EQ (brightestInTitleBox (untitled), 0x0a);
}

// Finds the rows where the glyph is mostly opaque (alpha above 0x80) in columns 172..191 of a 200
// × 100 panel. The minus must lie near the top, and the plus lower down, between y 40 and 60, and
// taller.
TEST_F (PanelDrawingTest, ExpandGlyphMovesWithState)
{
    auto glyphRows = [] (bool expanded)
    {
        juce::Component panel;
        panel.setSize (200, 100);
        auto image = blankImage (200, 100);
        juce::Graphics g (image);
        // Only the second style field, the expanded flag, changes between the two calls.
        drawExpandGlyph (g, panel, {"X", expanded, true, {}, true});

        // A default range is the empty [0, 0), so the first opaque row starts a new range; a union
        // with it would wrongly pull in row 0.
        juce::Range<int> rows;
        for (int y = 0; y < 100; ++y)
            for (int x = 172; x < 192; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                    rows = rows.isEmpty() ? juce::Range<int> (y, y + 1) : rows.getUnionWith (y);
        return rows;
    };

    const auto expanded = glyphRows (true), collapsed = glyphRows (false);
    ASSERT_FALSE (expanded.isEmpty());
    ASSERT_FALSE (collapsed.isEmpty());
    EXPECT_LT (expanded.getEnd(), 26) << "\"-\" sits in the box at y 6";
    EXPECT_GE (collapsed.getStart(), 40) << "\"+\" sits in the box centred at y 50";
    EXPECT_LE (collapsed.getEnd(), 60);
    EXPECT_GT (collapsed.getLength(), expanded.getLength()) << "a plus is taller than a minus";
}

// The segment is a vertical gradient from the lightened colour at the top to the darkened one at
// the bottom, sampled at pixel centres. Row 6, for example, sits at 6.5 / 10 = 0.65, so its red is
// 105 + 0.65 × (50 − 105) ≈ 69. A white strip at alpha 0x38 covers the top rows of cells at least
// 5 px wide.
TEST_F (PanelDrawingTest, LedSegmentShadesFromLightTopToDarkBottom)
{
    const juce::Colour green (0xff3cb43c);
    const juce::Colour top (105, 197, 105), bottom (50, 150, 50); // lightened by 1.3, darkened by 1.2

    // y is a pixel centre (row + 0.5) and h the cell height, so the result is the gradient's
    // colour at that row.
    auto shadeAt = [&] (float y, float h) { return top.interpolatedWith (bottom, y / h); };

    auto image = blankImage (20, 10);
    {
        juce::Graphics g (image);
        drawLedSegment (g, {0.0f, 0.0f, 20.0f, 10.0f}, green);
    }
    EXPECT_TRUE (pixelNear (image, 10, 6, shadeAt (6.5f, 10.0f), 3)) << "below the highlight";
    EXPECT_TRUE (pixelNear (image, 10, 9, shadeAt (9.5f, 10.0f), 3)) << "bottom";
    EXPECT_TRUE (pixelNear (image, 10, 1, shadeAt (1.5f, 10.0f).overlaidWith (juce::Colour (0x38ffffff)), 3))
        << "highlight strip";

    // Cells narrower than 5 px get no highlight.
    auto narrow = blankImage (4, 10);
    {
        juce::Graphics g (narrow);
        drawLedSegment (g, {0.0f, 0.0f, 4.0f, 10.0f}, green);
    }
    // In a 4 px cell, row 1 shows the plain gradient, with no white overlay.
    EXPECT_TRUE (pixelNear (narrow, 2, 1, shadeAt (1.5f, 10.0f), 3));
}

// The well's dark fill is a vertical gradient over the box. Row 15's centre is 15.5 − 8 = 7.5 px
// into a 14 px box, hence the 7.5 / 14 blend. Pixels left of the box (x 12) and above it (y 6)
// stay clear, and the top row gets a grey outline.
TEST_F (PanelDrawingTest, RecessedWellIsDarkWithOutlineAndSkipsTinyBoxes)
{
    auto image = blankImage (60, 30);
    {
        juce::Graphics g (image);
        drawRecessedWell (g, {10.0f, 10.0f, 40.0f, 10.0f}, 4.0f, 2.0f);
    }
    // Box (14, 8, 32, 14): dark ground inside, nothing outside the inset.
    EXPECT_TRUE (pixelNear (image, 30, 15,
                            juce::Colour (0xff0b0905).interpolatedWith (juce::Colour (0xff15110a), 7.5f / 14.0f), 3));
    EXPECT_EQ (image.getPixelAt (12, 15).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (30, 6).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (30, 8).getRed(), 0x18) << "grey outline along the top";

    auto tiny = blankImage (20, 20);
    {
        juce::Graphics g (tiny);
        // A 1.5 px wide box with no inset is too small for a well, so nothing is painted.
        drawRecessedWell (g, {5.0f, 5.0f, 1.5f, 10.0f}, 0.0f, 2.0f);
    }
    EXPECT_TRUE (isBlank (tiny));
}

// An empty caption gives the bare 24 px of padding. Any other caption adds its width in bold 11 pt
// Helvetica Neue, cut to a whole pixel.
TEST_F (PanelDrawingTest, ButtonWidthFitsTheBoldCaption)
{
    EXPECT_EQ (getButtonWidthForText ({}), 24);

    const juce::Font bold ("Helvetica Neue", "Bold", 11.0f);
    for (const char* caption : {"SAVE", "LOAD", "MIDI LEARN", "W"})
        EXPECT_EQ (getButtonWidthForText (caption), (int) bold.getStringWidthFloat (caption) + 24) << caption;

    EXPECT_GT (getButtonWidthForText ("MIDI LEARN"), getButtonWidthForText ("SAVE"));
}

// Paints each arrow and, separately, the button background alone with the same look-and-feel and
// colour. Inside the triangle, the arrow must equal the background blended with the arrow's
// colour. Outside it, the pixel must match the background exactly. Unhighlighted arrows use alpha
// 0xbf, and highlighted ones are opaque. The component ID "preset_screen" swaps the grey
// 0xffaaaaaa for green 0xff33dd77.
TEST_F (PanelDrawingTest, StepArrowsPointAndTakeTheirColours)
{
    // 40 x 30: triangle spans x 12..28, y 11.1..18.9 with its apex at x 20.
    struct Case
    {
        bool pointsDown;
        const char* id;
        bool highlighted;
        juce::Point<int> inside, outside;
        juce::uint32 colour;
        juce::uint8 alpha;
    };

    // For the highlighted cases, x 14 is near the triangle's side. Row 12 is inside a downward
    // arrow near its wide top, while row 17 is past where the sides have narrowed; an upward arrow
    // swaps the two.
    const Case cases[] = {
        {true, "", false, {20, 13}, {20, 20}, 0xffaaaaaa, 0xbf},
        {true, "", true, {14, 12}, {14, 17}, 0xffaaaaaa, 0xff},
        {false, "", false, {20, 17}, {20, 9}, 0xffaaaaaa, 0xbf},
        {false, "preset_screen", true, {14, 17}, {14, 12}, 0xff33dd77, 0xff},
        {true, "preset_screen", false, {20, 13}, {20, 20}, 0xff33dd77, 0xbf},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pointsDown ? "down " : "up ") + c.id + (c.highlighted ? " highlighted" : ""));
        fqt::StepArrowButton arrow (c.pointsDown);
        arrow.setComponentID (c.id);
        arrow.setSize (40, 30);

        auto withArrow = blankImage (40, 30), backgroundOnly = blankImage (40, 30);
        {
            juce::Graphics g (withArrow);
            arrow.paintButton (g, c.highlighted, false);
        }
        {
            juce::Graphics g (backgroundOnly);
            // Uses the button's own colour and highlight state, so the only difference between the
            // two images is the arrow.
            arrow.getLookAndFeel().drawButtonBackground (g, arrow, arrow.findColour (juce::TextButton::buttonColourId),
                                                         c.highlighted, false);
        }

        // Read from the background-only image, so the expectation follows whatever the background
        // draws under the arrow.
        const auto under = backgroundOnly.getPixelAt (c.inside.x, c.inside.y);
        EXPECT_TRUE (pixelNear (withArrow, c.inside.x, c.inside.y,
                                under.overlaidWith (juce::Colour (c.colour).withAlpha (c.alpha)), 3));
        EXPECT_TRUE (
            pixelNear (withArrow, c.outside.x, c.outside.y, backgroundOnly.getPixelAt (c.outside.x, c.outside.y), 0));
    }
}
