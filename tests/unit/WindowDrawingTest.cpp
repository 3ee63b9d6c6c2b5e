/*
 * Checks the look-and-feel's window drawing: where tooltips open and how big they are, the tooltip
 * and call-out faces, the title bar's lettering and rule, where the title-bar close button goes,
 * and the alert box face. Each test either reads back rectangles the look-and-feel computes or
 * paints into a blank image and samples single pixels against expected colours within a tolerance.
 * The fixture gives every test a GUI initialiser and the shared look-and-feel. Tests that need a
 * real document or alert window skip when no desktop window can be opened.
 */
#include <gtest/gtest.h>

#include "DesktopWindows.h"
#include "PixelChecks.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"
#include "ui/lookandfeel/WindowDrawing.h"

using testing_support::blankImage;
using testing_support::pixelNear;

namespace
{
class WindowDrawingTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared after the initialiser, so it is built once the GUI is up and destroyed before it is
    // torn down.
    juce::SharedResourcePointer<SharedLookAndFeel> look;
};

} // namespace

TEST_F (WindowDrawingTest, TooltipOpensAwayFromTheCentre)
{
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const juce::String tip ("Hold: spin the echo feedback");

    // A point up and left of the parent's centre opens the box down and right of it, offset by 18
    // and 10: (200, 100) gives (218, 110).
    const auto upperLeft = look->lnf.getTooltipBounds (tip, {200, 100}, parent);
    EXPECT_EQ (upperLeft.getPosition(), juce::Point<int> (218, 110));

    // A point down and right of the centre puts the box's bottom-right corner 12 px left of it and
    // 8 px above it. The box is the same width, because the text is the same.
    const auto lowerRight = look->lnf.getTooltipBounds (tip, {800, 600}, parent);
    EXPECT_EQ (lowerRight.getRight(), 800 - 12);
    EXPECT_EQ (lowerRight.getBottom(), 600 - 8);
    EXPECT_EQ (lowerRight.getWidth(), upperLeft.getWidth());

    // A one-line tip: its box is the text's size plus the padding.
    const juce::Font font ("Helvetica Neue", 12.5f, juce::Font::plain);
    EXPECT_NEAR (upperLeft.getWidth(), font.getStringWidthFloat (tip) + 23.0f, 2.0f);
    EXPECT_NEAR (upperLeft.getHeight(), font.getHeight() + 15.0f, 2.0f);

    // Long tips wrap at 320; a point at the edge keeps the box inside the parent area.
    const auto wrapped = look->lnf.getTooltipBounds (juce::String::repeatedString ("word ", 60), {995, 5}, parent);
    EXPECT_LE (wrapped.getWidth(), 320 + 23);
    EXPECT_GT (wrapped.getHeight(), 40);
    EXPECT_TRUE (parent.contains (wrapped));
}

TEST_F (WindowDrawingTest, TooltipAndCallOutFaces)
{
    auto image = blankImage (120, 30);
    {
        // The Graphics lives in its own block, so it is closed before the image's pixels are read.
        juce::Graphics g (image);
        look->lnf.drawTooltip (g, "x", 120, 30);
    }
    EXPECT_TRUE (pixelNear (image, 3, 15, juce::Colour (0xffef8c20), 3)); // the accent bar
    EXPECT_TRUE (pixelNear (image, 100, 4, juce::Colour (0xff0a0a0a)));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() < 255, true); // rounded corner

    juce::Path bubble;
    bubble.addRoundedRectangle (10.0f, 10.0f, 80.0f, 40.0f, 6.0f);
    auto callOut = blankImage (100, 60);
    {
        juce::Graphics g (callOut);
        drawCallOutFace (g, bubble);
    }
    EXPECT_TRUE (pixelNear (callOut, 50, 30, juce::Colour (0xff0a0a0a)));
    EXPECT_GT (callOut.getPixelAt (50, 10).getBrightness(), 0.15f); // grey rim on the outline, ground is 0.04
    // The bubble starts at (10, 10), so (5, 5) lies outside it and stays fully transparent.
    EXPECT_EQ (callOut.getPixelAt (5, 5).getAlpha(), 0);
}

TEST_F (WindowDrawingTest, TitleBarInCapitalsLetterSpacedWhenCentred)
{
    auto paint = [] (const juce::String& title, bool onLeft)
    {
        auto image = blankImage (300, 30);
        juce::Graphics g (image);
        drawTitleBarFace (g, title, 300, 30, 40, 200, onLeft);
        return image;
    };

    auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Mixed case and capitals must paint the very same pixels, whichever side the title sits on.
    EXPECT_TRUE (sameImage (paint ("Fenmarq Siren", false), paint ("FENMARQ SIREN", false)));
    EXPECT_TRUE (sameImage (paint ("Fenmarq Siren", true), paint ("FENMARQ SIREN", true)));

    // Cream letters centred on the bar; the rule along the bottom.
    auto inkSpan = [] (const juce::Image& image)
    {
        // For each column, only the first qualifying row counts, then the scan breaks. Rows stop
        // one short of the bottom so the rule there never counts as ink.
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight() - 1; ++y)
                if (image.getPixelAt (x, y).getRed() > 0x80)
                {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return std::pair<int, int> (first, last);
    };

    const auto centred = inkSpan (paint ("HOH", false));
    // Centred ink has its midpoint at half the 300 px bar.
    EXPECT_NEAR ((centred.first + centred.second) / 2.0, 150.0, 1.5);
    const auto left = inkSpan (paint ("HOH", true));
    EXPECT_NEAR (left.first, 44, 2);
    // The letter spacing widens the run by 2 x 2.2 px over the plain run.
    EXPECT_NEAR ((centred.second - centred.first) - (left.second - left.first), 4.4, 1.5);

    const auto bar = paint ("", false);
    // The bottom row shows the rule, a translucent colour over the 0xff111111 ground; the top row
    // is the plain top edge.
    EXPECT_TRUE (pixelNear (bar, 150, 29, juce::Colour (0xff111111).overlaidWith (juce::Colour (0xb23a3028)), 3));
    EXPECT_TRUE (pixelNear (bar, 150, 0, juce::Colour (0xff151515), 1));
}

TEST_F (WindowDrawingTest, OnlyTheCloseButtonIsPlaced)
{
    // The caller owns the returned button, so it is held in a unique_ptr.
    std::unique_ptr<juce::Button> close (look->lnf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (dynamic_cast<juce::ShapeButton*> (close.get()), nullptr);
    EXPECT_TRUE (close->getName().isEmpty());

    struct Case
    {
        int x, y, w, h;
        bool onLeft;
        juce::Rectangle<int> expected;
    };

    // A 30 px bar gives an 18 px button, centred vertically (6 + 18 + 6 = 30) and 12 px in from
    // the right (370 + 18 = 388) or from the left. A 21 px bar at (5, 4) gives a 9 px button at y
    // 4 + (21 - 9) / 2 = 10, and x 384 ends 12 px short of the bar's right edge at 405.
    const Case cases[] = {
        {0, 0, 400, 30, false, {370, 6, 18, 18}},
        {0, 0, 400, 30, true, {12, 6, 18, 18}},
        {5, 4, 400, 21, false, {384, 10, 9, 9}},
    };

    for (const auto& c : cases)
    {
        placeTitleBarButtons (c.x, c.y, c.w, c.h, close.get(), c.onLeft);
        EXPECT_EQ (close->getBounds(), c.expected) << c.h << " " << c.onLeft;
    }

    // With a null button the call must simply return.
    placeTitleBarButtons (0, 0, 400, 30, nullptr, false); // no close button: nothing to place

    if (!testing_support::canOpenDesktopWindows())
        GTEST_SKIP() << "a document window needs a display and a JUCE application around the tests";

    // JUCE's own title bar is used so the look-and-feel places the buttons. Only the close button
    // gets non-empty bounds; the minimise and maximise buttons exist but stay empty.
    juce::DocumentWindow window ("Fenmarq Siren", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (false);
    window.setBounds (100, 100, 500, 300);
    ASSERT_NE (window.getCloseButton(), nullptr);
    EXPECT_FALSE (window.getCloseButton()->getBounds().isEmpty());
    ASSERT_NE (window.getMinimiseButton(), nullptr);
    EXPECT_TRUE (window.getMinimiseButton()->getBounds().isEmpty());
    ASSERT_NE (window.getMaximiseButton(), nullptr);
    EXPECT_TRUE (window.getMaximiseButton()->getBounds().isEmpty());
}

TEST_F (WindowDrawingTest, AlertBoxIsDarkWithGreyRim)
{
    if (!testing_support::canOpenDesktopWindows())
        GTEST_SKIP() << "alert windows need a display and a JUCE application around the tests";

    std::unique_ptr<juce::AlertWindow> alert (look->lnf.createAlertWindow (
        "Delete Preset", "Delete the file?", "OK", "Cancel", {}, juce::MessageBoxIconType::WarningIcon, 2, nullptr));

    auto image = blankImage (alert->getWidth(), alert->getHeight());
    {
        juce::Graphics g (image);
        juce::TextLayout layout;
        // An empty text area and an empty layout mean only the box's ground and rim are painted.
        look->lnf.drawAlertBox (g, *alert, {0, 0, 0, 0}, layout);
    }
    EXPECT_TRUE (pixelNear (image, alert->getWidth() / 2, alert->getHeight() / 2, juce::Colour (0xff0a0a0a)));
    EXPECT_GT (image.getPixelAt (0, alert->getHeight() / 2).getBrightness(), 0.15f); // ground is 0.04
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255);                             // rounded corners, no icon drawn
}
