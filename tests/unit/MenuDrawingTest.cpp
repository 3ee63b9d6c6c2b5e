/*
 * Checks the shared look and feel's popup-menu, combo-box and label drawing by painting straight
 * into blank images and reading back pixels. The fixture owns a GUI initialiser and the shared
 * look and feel; `paintItem` and `paintCombo` call the look and feel's drawing methods on an image
 * at the origin, so coordinates in the tests are image pixels. Two helpers read the result:
 * `strongestInk` finds the text colour in a region and `inkRight` finds where drawing ends on the
 * right. Each test paints one state at a time and compares colours within a small channel
 * tolerance.
 */
#include <gtest/gtest.h>

#include "PixelChecks.h"
#include "ui/lookandfeel/MenuDrawing.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"

using testing_support::blankImage;
using testing_support::isBlank;
using testing_support::pixelNear;

namespace
{
// `gui` is declared before `look`, so the JUCE GUI is initialised before the shared look and feel
// is acquired and torn down after it is released.
class MenuDrawingTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<SharedLookAndFeel> look;

    // The defaults describe a plain, active, unhighlighted, unticked item with text and no
    // shortcut; each test flips only the flags it is checking.
    struct Item
    {
        bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
        const char* text = "Save Preset...";
        const char* shortcut = "";
    };

    // Passes no icon and no text colour override (the two trailing null pointers), so every colour
    // comes from the look and feel itself.
    juce::Image paintItem (const Item& item, int w = 200, int h = 24)
    {
        auto image = blankImage (w, h);
        juce::Graphics g (image);
        look->lnf.drawPopupMenuItem (g, {0, 0, w, h}, item.separator, item.active, item.highlighted, item.ticked,
                                     item.subMenu, item.text, item.shortcut, nullptr, nullptr);
        return image;
    }

    // The button rectangle is passed as all zeros; `down` is the pressed state, which the stock
    // style shows as a darker gradient.
    juce::Image paintCombo (juce::ComboBox& box, bool down = false)
    {
        auto image = blankImage (box.getWidth(), box.getHeight());
        juce::Graphics g (image);
        look->lnf.drawComboBox (g, box.getWidth(), box.getHeight(), down, 0, 0, 0, 0, box);
        return image;
    }
};

// The most opaque pixel in `area`: where glyph strokes cover whole pixels it is the text colour.
juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts fully transparent, so any pixel with some alpha replaces it; among equally opaque
    // pixels the first one found, row by row, is kept, and an empty area returns transparent
    // black.
    juce::Colour ink (0x00000000);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > ink.getAlpha())
                ink = image.getPixelAt (x, y);
    return ink;
}

// Scans columns from the right and returns the first x holding a pixel with alpha above 60, which
// skips faint antialiasing fringes; returns -1 if no pixel qualifies.
int inkRight (const juce::Image& image)
{
    for (int x = image.getWidth() - 1; x >= 0; --x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 60)
                return x;
    return -1;
}
} // namespace

TEST_F (MenuDrawingTest, IdealItemSizes)
{
    const auto font = look->lnf.getPopupMenuFont();
    EXPECT_EQ (font.getHeight(), 14.0f);
    EXPECT_FALSE (font.isBold());

    // Separators come out 50 wide, 10 high with no standard height and 12 with 24 or 25; text
    // items are 18 high by default and take the standard height of 24 when one is given.
    struct Case
    {
        bool separator;
        int standard;
        int width, height; // -1: text width + 72
    };

    const Case cases[] = {
        {true, 0, 50, 10}, {true, 24, 50, 12}, {true, 25, 50, 12}, {false, 0, -1, 18}, {false, 24, -1, 24}};

    const juce::String text ("Load Delay Preset");
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        look->lnf.getIdealPopupMenuItemSize (text, c.separator, c.standard, w, h);
        EXPECT_EQ (h, c.height) << c.separator << " " << c.standard;
        EXPECT_EQ (w, c.width >= 0 ? c.width : (int) std::ceil (font.getStringWidthFloat (text)) + 72)
            << c.separator << " " << c.standard;
    }
}

// However long its text (a preset file's name can be any length), an item grows no wider than
// maximumMenuItemWidth, and its text is cut short inside the item rather than run past it.
TEST_F (MenuDrawingTest, ALongTextIsCutAtTheWidestAnItemGrows)
{
    const auto font = look->lnf.getPopupMenuFont();
    const juce::String shortText ("Load Delay Preset");
    // 200 characters of repeated words; the assertion below makes sure its natural width plus 72
    // exceeds the cap, so the width check really tests clamping.
    const auto longText = juce::String::repeatedString ("SOUND SYSTEM SPECIAL ", 10).substring (0, 200);
    ASSERT_GT (font.getStringWidthFloat (longText) + 72.0f, (float) maximumMenuItemWidth);

    int w = 0, h = 0;
    look->lnf.getIdealPopupMenuItemSize (longText, false, 0, w, h);
    EXPECT_EQ (w, maximumMenuItemWidth);
    look->lnf.getIdealPopupMenuItemSize (shortText, false, 0, w, h);
    EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat (shortText)) + 72);

    Item item;
    // The item keeps a raw pointer into `longText`, which stays alive for the whole test.
    item.text = longText.toRawUTF8();
    // Painted at exactly the capped width: ink must end at least 16 px before the right edge, but
    // no more than 60 px before it, so the cut text still nearly fills its column.
    const auto image = paintItem (item, maximumMenuItemWidth);
    EXPECT_LE (inkRight (image), maximumMenuItemWidth - 16);
    EXPECT_GT (inkRight (image), maximumMenuItemWidth - 60);
}

TEST_F (MenuDrawingTest, HighlightOnlyOnActiveItems)
{
    Item item;
    item.highlighted = true;
    const auto lit = paintItem (item);
    // (5, 12) lies in the bar; the tint's alpha of 0x2e is checked at (190, 3) with a tolerance of
    // 3, and the text is read only in columns 36 to 176.
    EXPECT_TRUE (pixelNear (lit, 5, 12, juce::Colour (0xffffb41f)));     // amber bar at the left
    EXPECT_TRUE (pixelNear (lit, 190, 3, juce::Colour (0x2effb41f), 3)); // tinted, away from text
    EXPECT_LE (testing_support::channelDistance (strongestInk (lit, {36, 0, 140, 24}), juce::Colour (0xffeadfcd)), 10);

    // The same item made inactive loses both bar and tint, and its text turns translucent and dim
    // even though it is still highlighted.
    item.active = false;
    const auto dim = paintItem (item);
    EXPECT_EQ (dim.getPixelAt (5, 12).getAlpha(), 0);
    EXPECT_EQ (dim.getPixelAt (190, 3).getAlpha(), 0);
    EXPECT_LE (testing_support::channelDistance (strongestInk (dim, {0, 0, 200, 24}), juce::Colour (0x997a6b58)), 10);

    Item plain;
    const auto idle = paintItem (plain);
    EXPECT_EQ (idle.getPixelAt (5, 12).getAlpha(), 0);
    EXPECT_LE (testing_support::channelDistance (strongestInk (idle, {0, 0, 200, 24}), juce::Colour (0xffe8dcc8)), 10);
    // The text column starts 36 px in.
    EXPECT_TRUE (isBlank (idle.getClippedImage ({0, 0, 36, 24})));
}

TEST_F (MenuDrawingTest, SeparatorTickArrowAndShortcut)
{
    Item separator;
    separator.separator = true;
    const auto line = paintItem (separator);
    // The separator is a single line across the middle row, 12 of 24; nothing is drawn at the left
    // margin or at row 6.
    EXPECT_TRUE (pixelNear (line, 100, 12, juce::Colour (0xcc3a3028)));
    EXPECT_EQ (line.getPixelAt (5, 12).getAlpha(), 0);
    EXPECT_EQ (line.getPixelAt (100, 6).getAlpha(), 0);

    Item ticked;
    ticked.ticked = true;
    ticked.text = "";
    const auto tick = paintItem (ticked);
    // The tick's knee at (20, 12 + 4), in amber.
    EXPECT_GT (tick.getPixelAt (20, 16).getAlpha(), 128);
    // Alpha is forced to 255 so only the hue is compared, since antialiasing at the stroke lowers
    // alpha.
    EXPECT_LE (testing_support::channelDistance (tick.getPixelAt (20, 16).withAlpha ((juce::uint8) 255),
                                                 juce::Colour (0xffffb41f)),
               6);

    Item sub;
    sub.subMenu = true;
    sub.text = "";
    const auto arrow = paintItem (sub);
    // Chevron from (178, 8) to its tip (183, 12).
    EXPECT_GT (arrow.getPixelAt (180, 10).getAlpha(), 120);
    EXPECT_EQ (arrow.getPixelAt (170, 12).getAlpha(), 0);

    Item shortcut;
    shortcut.text = "";
    shortcut.shortcut = "Ctrl+S";
    const auto keys = paintItem (shortcut);
    EXPECT_LE (testing_support::channelDistance (strongestInk (keys, {0, 0, 200, 24}), juce::Colour (0xff7a6b58)), 10);
    // The shortcut is right-aligned with a 16 px margin, so its last inked column should be near
    // 200 - 16 - 1 = 183, within 2 px.
    EXPECT_NEAR (inkRight (keys), 200 - 16 - 1, 2);
}

TEST_F (MenuDrawingTest, MenuBackgroundHasDoubleRim)
{
    auto image = blankImage (100, 60);
    juce::Graphics g (image);
    look->lnf.drawPopupMenuBackground (g, 100, 60);

    // The centre of a 60-high menu is expected halfway between the two fill colours.
    EXPECT_TRUE (
        pixelNear (image, 50, 30, juce::Colour (0xff131313).interpolatedWith (juce::Colour (0xff111111), 0.5f), 1));
    // Column 0 shows the outer rim laid over the fill; column 1 shows a faint amber inner rim.
    EXPECT_TRUE (pixelNear (image, 0, 30, juce::Colour (0xff121212).overlaidWith (juce::Colour (0xe63a3028)), 3));
    EXPECT_TRUE (pixelNear (image, 1, 30, juce::Colour (0xff121212).overlaidWith (juce::Colour (0x1affb41f)), 3));
}

TEST_F (MenuDrawingTest, ComboBoxLooks)
{
    juce::ComboBox box;

    // Not drawn up to 4 px high, drawn from 5.
    box.setSize (80, 4);
    EXPECT_TRUE (isBlank (paintCombo (box)));
    box.setSize (80, 5);
    EXPECT_FALSE (isBlank (paintCombo (box)));

    box.setSize (80, 22);
    struct Case
    {
        const char* id;
        juce::uint32 ground; // at (20, 11), between the scan lines of the screen looks
        juce::uint32 arrow;  // at (69, 10), inside the arrow
    };

    // A ground of 0 means the ground is not checked: the stock box (empty ID) has a gradient
    // ground, so only its amber arrow is tested, while the screen styles also check their flat
    // ground.
    const Case cases[] = {
        {"", 0, 0xffffb41f},
        {"preset_screen", 0xff020604, juce::Colour (0xff020604).overlaidWith (juce::Colour (0xb233dd77)).getARGB()},
        {"line_screen", 0xff050505, juce::Colour (0xff050505).overlaidWith (juce::Colour (0xbfaaaaaa)).getARGB()},
    };

    for (const auto& c : cases)
    {
        box.setComponentID (c.id);
        const auto image = paintCombo (box);
        EXPECT_TRUE (pixelNear (image, 69, 10, juce::Colour (c.arrow), 3)) << c.id;
        if (c.ground != 0)
        {
            EXPECT_TRUE (pixelNear (image, 20, 11, juce::Colour (c.ground))) << c.id;
        }
    }

    // The stock box: a grey gradient that darkens while held.
    box.setComponentID ({});
    // Pressed and released states are compared at the same pixel; the held box must be darker.
    EXPECT_GT (paintCombo (box).getPixelAt (20, 11).getBrightness(),
               paintCombo (box, true).getPixelAt (20, 11).getBrightness());
    // Setting `arrowColourId` overrides the stock amber arrow.
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff20c0ff));
    EXPECT_TRUE (pixelNear (paintCombo (box), 69, 10, juce::Colour (0xff20c0ff), 3));
}

TEST_F (MenuDrawingTest, ReadoutLabelsAreMonospacedCream)
{
    // Ink width of a read-out: in the monospaced face "iiii" and "WWWW" take the same room.
    auto inkWidth = [] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        auto image = blankImage (label.getWidth(), label.getHeight());
        juce::Graphics g (image);
        label.paintEntireComponent (g, false);

        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 60)
                {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return std::pair<int, int> (last - first, (int) strongestInk (image, image.getBounds()).getARGB());
    };

    juce::Label readout, inSlider, plain;
    // The read-out is recognised by its component ID and `inSlider` by sitting inside a slider;
    // both are expected to draw cream even though `readout` is given a blue text colour, while
    // `plain` keeps its blue.
    readout.setComponentID ("valueLabel");
    juce::Slider slider;
    slider.addAndMakeVisible (inSlider);
    plain.setFont (juce::Font (14.0f));
    plain.setColour (juce::Label::textColourId, juce::Colour (0xff20c0ff));
    readout.setColour (juce::Label::textColourId, juce::Colour (0xff20c0ff));
    for (auto* l : {&readout, &inSlider, &plain})
    {
        l->setSize (120, 20);
        l->setJustificationType (juce::Justification::centredLeft);
    }

    for (auto* l : {&readout, &inSlider})
    {
        const auto narrow = inkWidth (*l, "||||");
        const auto wide = inkWidth (*l, "WWWW");
        // In a monospaced face four W's and four bars span about the same width; a 12 px slack
        // allows for side bearings.
        EXPECT_NEAR (wide.first - narrow.first, 0, 12); // a W cell is no wider than a | cell
        EXPECT_LE (
            testing_support::channelDistance (juce::Colour ((juce::uint32) wide.second), juce::Colour (0xffe8dcc8)),
            10);
    }

    const auto narrow = inkWidth (plain, "||||");
    const auto wide = inkWidth (plain, "WWWW");
    // The proportional 14 px face must spread four W's at least 25 px wider than four bars.
    EXPECT_GT (wide.first - narrow.first, 25);
    EXPECT_LE (testing_support::channelDistance (juce::Colour ((juce::uint32) wide.second), juce::Colour (0xff20c0ff)),
               10);

    // A disabled label draws its text at half its alpha.
    plain.setEnabled (false);
    // The colour's alpha of 255 halves to about 128, allowing 6 for antialiasing.
    EXPECT_NEAR (juce::Colour ((juce::uint32) inkWidth (plain, "WWWW").second).getAlpha(), 128, 6);
}
