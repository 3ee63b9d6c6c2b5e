/*
 * Checks the instrument's look and feel from several sides: its colour scheme against a table
 * written out by hand, a label left without a colour of its own, the faces that UI font names
 * resolve to, the combo and alert fonts, and the geometry of its alert windows. Each test runs in
 * a fixture that brings up the framework's GUI side for the test's life. Font resolution is
 * checked while a SharedLookAndFeel is held, and again once the last holder is gone. Font tests
 * skip on machines that have the UI typeface installed.
 */
#include <gtest/gtest.h>

#include "DesktopWindows.h"

#include "ui/lookandfeel/SharedLookAndFeel.h"

namespace
{
// The GUI initialiser member starts the framework before each test body and shuts it down after,
// so look-and-feel objects, fonts, images and windows can be made inside a plain test.
class TromvaleLookAndFeelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// One row of the scheme: the colour id looked up, the colour it must give, and a name printed only
// when that row fails.
struct SchemeCase
{
    int colourId;
    // 0xAARRGGBB with alpha in the top byte, so 0x00000000 is fully transparent and 0x66ffb41f is
    // the thumb colour at alpha 0x66.
    juce::uint32 argb;
    const char* name;
};

// The scheme as the instrument's style sheet gives it, written out independently of the header.
const SchemeCase schemeCases[] = {
    {juce::ResizableWindow::backgroundColourId, 0xff111111, "window background"},
    {juce::Label::textColourId, 0xffe8dcc8, "label text"},
    {juce::Label::backgroundColourId, 0x00000000, "label background"},
    {juce::ComboBox::backgroundColourId, 0xff121212, "combo background"},
    {juce::ComboBox::outlineColourId, 0xff3a3028, "combo outline"},
    {juce::ComboBox::textColourId, 0xffe8dcc8, "combo text"},
    {juce::ComboBox::arrowColourId, 0xffffb41f, "combo arrow"},
    {juce::PopupMenu::backgroundColourId, 0xff0a0a0a, "menu background"},
    {juce::PopupMenu::textColourId, 0xffe8dcc8, "menu text"},
    {juce::PopupMenu::highlightedBackgroundColourId, 0x4c8a8a8a, "menu highlight"},
    {juce::ScrollBar::thumbColourId, 0xff3a3028, "scroll thumb"},
    {juce::Slider::thumbColourId, 0xffffb41f, "slider thumb"},
    {juce::Slider::trackColourId, 0x66ffb41f, "slider track"},
    {juce::TextButton::buttonColourId, 0xff121212, "button"},
    {juce::TextButton::buttonOnColourId, 0x40ffb41f, "button on"},
    {juce::TextButton::textColourOffId, 0xffe8dcc8, "button text off"},
    {juce::TextButton::textColourOnId, 0xffffb41f, "button text on"},
    {juce::ListBox::backgroundColourId, 0xff111111, "list background"},
    {juce::ListBox::outlineColourId, 0xff3a3028, "list outline"},
    {juce::TableHeaderComponent::backgroundColourId, 0xff121212, "table header background"},
    {juce::TableHeaderComponent::textColourId, 0xffe8dcc8, "table header text"},
    {juce::TableHeaderComponent::outlineColourId, 0xff3a3028, "table header outline"},
    {juce::ScrollBar::backgroundColourId, 0xff111111, "scroll background"},
    {juce::AlertWindow::backgroundColourId, 0xff0a0a0a, "alert background"},
    {juce::AlertWindow::textColourId, 0xffe8dcc8, "alert text"},
    {juce::AlertWindow::outlineColourId, 0x8c888888, "alert outline"},
    {juce::TextEditor::backgroundColourId, 0xff111111, "editor background"},
    {juce::TextEditor::textColourId, 0xffffb41f, "editor text"},
    {juce::TextEditor::highlightColourId, 0x4cffb41f, "editor highlight"},
    {juce::TextEditor::outlineColourId, 0xff3a3028, "editor outline"},
    {juce::TextEditor::focusedOutlineColourId, 0xb2ffb41f, "editor focused outline"},
};
} // namespace

// Each row's colour is compared as a whole ARGB word, so a change in alpha alone fails the row.
TEST_F (TromvaleLookAndFeelTest, SchemeOverridesTheDarkDefaults)
{
    TromvaleLookAndFeel lnf;

    for (const auto& c : schemeCases)
        EXPECT_EQ (lnf.findColour (c.colourId).getARGB(), c.argb) << c.name;

    // Colours the scheme leaves alone keep the framework's dark scheme.
    juce::LookAndFeel_V4 stock;
    // The tick colour has no row in the table; comparing it with a fresh LookAndFeel_V4 shows that
    // ids the scheme does not set fall through to the stock values.
    EXPECT_EQ (lnf.findColour (juce::ToggleButton::tickColourId), stock.findColour (juce::ToggleButton::tickColourId));
}

TEST_F (TromvaleLookAndFeelTest, LabelWithoutColourOfItsOwnDrawsNoBackground)
{
    juce::SharedResourcePointer<SharedLookAndFeel> shared;
    juce::Label label;
    label.setSize (40, 12);

    // The true argument clears the image to transparent, so any alpha above 0 at the centre pixel
    // could only come from the label's painting.
    auto image = juce::Image (juce::Image::ARGB, 40, 12, true);
    juce::Graphics g (image);
    // Painted while a SharedLookAndFeel is held, and with no background colour set on the label
    // itself.
    label.paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (20, 6).getAlpha(), 0);
}

TEST_F (TromvaleLookAndFeelTest, UiFontsResolveToTheEmbeddedFaces)
{
    juce::SharedResourcePointer<SharedLookAndFeel> shared;

    if (isUiTypefaceInstalled())
        GTEST_SKIP() << "the machine has the UI typeface itself";

    struct Case
    {
        juce::Font font;
        const char* family;
        const char* style;
    };

    // Requested names map to embedded families: "Helvetica Neue" and makeUiFont to Nimbus Sans,
    // the default monospaced name to Nimbus Mono PS; bold must give the Bold style and plain the
    // Regular one.
    const Case cases[] = {
        {makeUiFont(), "Nimbus Sans", "Bold"},
        {juce::Font ("Helvetica Neue", "Bold", 14.0f), "Nimbus Sans", "Bold"},
        {juce::Font ("Helvetica Neue", 13.5f, juce::Font::plain), "Nimbus Sans", "Regular"},
        {shared->lnf.getAlertWindowTitleFont(), "Nimbus Sans", "Bold"},
        {shared->lnf.getAlertWindowMessageFont(), "Nimbus Sans", "Regular"},
        {juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::bold), "Nimbus Mono PS", "Bold"},
        {juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain), "Nimbus Mono PS",
         "Regular"},
    };

    for (const auto& c : cases)
    {
        auto face = c.font.getTypefacePtr();
        // Stops at the first null face, because the name and style checks below it would
        // dereference it.
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), c.family) << c.font.toString();
        EXPECT_EQ (face->getStyle(), c.style) << c.font.toString();
    }

    // The fonts keep the name the panels gave them; only the drawing face stands in.
    EXPECT_EQ (makeUiFont().getTypefaceName(), "Helvetica Neue");
    // Only the drawing face changes; the requested name and the 10-point height stay as asked.
    EXPECT_EQ (makeUiFont().getHeight(), 10.0f);

    // Bold really is a different, wider face, not the regular one under another name.
    const juce::String text ("DELAY FEEDBACK");
    const auto boldWidth = juce::Font ("Helvetica Neue", 20.0f, juce::Font::bold).getStringWidthFloat (text);
    const auto plainWidth = juce::Font ("Helvetica Neue", 20.0f, juce::Font::plain).getStringWidthFloat (text);
    // Requiring more than 3% extra width makes a bold face that came back almost as wide as the
    // plain one fail.
    EXPECT_GT (boldWidth, plainWidth * 1.03f);

    // The monospaced face gives every character the same advance.
    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::bold);
    // "iiii" and "WWWW" use the narrowest and widest Latin letters, so their widths match only
    // when every advance is the same.
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("WWWW"));
}

// The font is resolved three times: before any holder exists, while one is held, and after it is
// released. The middle lookup must give Nimbus Sans despite the face cached by the first, and the
// last must not.
TEST_F (TromvaleLookAndFeelTest, FontLookedUpBeforeTheLookIsInstalledIsNotStuckOnTheFallback)
{
    if (isUiTypefaceInstalled())
        GTEST_SKIP() << "the machine has the UI typeface itself";

    // Resolved under the framework's own look first: the framework caches the face by name.
    const auto before = juce::Font ("Helvetica Neue", 12.0f, juce::Font::bold).getTypefacePtr();
    ASSERT_NE (before, nullptr);

    {
        juce::SharedResourcePointer<SharedLookAndFeel> shared;
        EXPECT_EQ (juce::Font ("Helvetica Neue", 12.0f, juce::Font::bold).getTypefacePtr()->getName(), "Nimbus Sans");
    }

    // Once the last holder is gone, fonts fall back to the framework's own resolution again.
    EXPECT_NE (juce::Font ("Helvetica Neue", 12.0f, juce::Font::bold).getTypefacePtr()->getName(), "Nimbus Sans");
}

TEST_F (TromvaleLookAndFeelTest, ComboAndAlertFonts)
{
    TromvaleLookAndFeel lnf;
    juce::ComboBox box;

    const auto combo = lnf.getComboBoxFont (box);
    EXPECT_EQ (combo.getTypefaceName(), "Helvetica Neue");
    EXPECT_EQ (combo.getHeight(), 11.0f);
    EXPECT_TRUE (combo.isBold());

    const auto title = lnf.getAlertWindowTitleFont();
    EXPECT_EQ (title.getHeight(), 17.0f);
    EXPECT_TRUE (title.isBold());

    // The message font and the general alert font must be the same font, so changing only one of
    // them fails here.
    EXPECT_EQ (lnf.getAlertWindowMessageFont(), lnf.getAlertWindowFont());
    EXPECT_EQ (lnf.getAlertWindowFont().getHeight(), 13.5f);
    EXPECT_FALSE (lnf.getAlertWindowFont().isBold());
}

// Windows built by our look and by a stock LookAndFeel_V2 are compared for one, two and three
// buttons. Ours is 50 px wider and taller on the same centre, so it grows 25 px on each side. Its
// buttons move 25 px right and 40 px down, 15 px more than the top edge moved.
TEST_F (TromvaleLookAndFeelTest, AlertWindowIsLargerWithButtonsMovedAndIdentified)
{
    // An alert window puts itself on the desktop as it is built: it needs a display, and under
    // X the framework's error handlers, which only a JUCE application installs.
    if (!testing_support::canOpenDesktopWindows())
        GTEST_SKIP() << "needs a display and a JUCE application around the tests";

    juce::SharedResourcePointer<SharedLookAndFeel> shared;
    juce::LookAndFeel_V2 standard;

    for (int numButtons : {1, 2, 3})
    {
        // The window is returned as a raw pointer; unique_ptr deletes it at the end of each pass,
        // so windows do not pile up on the desktop.
        std::unique_ptr<juce::AlertWindow> ours (
            shared->lnf.createAlertWindow ("Delete Preset", "Delete the file?", "OK", "Cancel", "Later",
                                           juce::MessageBoxIconType::QuestionIcon, numButtons, nullptr));
        std::unique_ptr<juce::AlertWindow> plain (
            standard.createAlertWindow ("Delete Preset", "Delete the file?", "OK", "Cancel", "Later",
                                        juce::MessageBoxIconType::QuestionIcon, numButtons, nullptr));

        // For example, a plain window of 300 by 200 centred at (500, 400) must become 350 by 250,
        // still centred at (500, 400).
        const auto a = ours->getBounds(), b = plain->getBounds();
        EXPECT_EQ (a.getWidth(), b.getWidth() + 50) << numButtons;
        EXPECT_EQ (a.getHeight(), b.getHeight() + 50) << numButtons;
        EXPECT_EQ (a.getCentre(), b.getCentre()) << numButtons;

        // Buttons are gathered in child order from both windows, so the i-th button of each is the
        // same button and their bounds can be compared pair by pair.
        auto buttonsOf = [] (juce::AlertWindow& w)
        {
            juce::Array<juce::TextButton*> buttons;
            for (auto* child : w.getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    buttons.add (button);
            return buttons;
        };

        const auto ourButtons = buttonsOf (*ours), plainButtons = buttonsOf (*plain);
        ASSERT_EQ (ourButtons.size(), numButtons);
        ASSERT_EQ (plainButtons.size(), numButtons);

        for (int i = 0; i < numButtons; ++i)
        {
            // Every button, whichever its role, must carry the "header" component ID.
            EXPECT_EQ (ourButtons[i]->getComponentID(), "header");
            EXPECT_EQ (ourButtons[i]->getBounds(), plainButtons[i]->getBounds() + juce::Point<int> (25, 40));
        }
    }
}
