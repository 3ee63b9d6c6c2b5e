/*
 * Paints buttons into images through the shared look-and-feel's drawButtonBackground,
 * drawButtonText, drawToggleButton and drawTickBox. It then checks single pixels, ink colours and
 * hues against the look each face should take. Which face is drawn depends on the button's
 * caption, component ID, size, toggle and press state, and on the global learn state
 * (learnModeActive, armedLearnComponent, learnMappedHook), which several tests set directly.
 * TearDown resets those three globals after each test so no test's learn state reaches the next.
 * The alert-window test runs only where desktop windows can open.
 */
#include <gtest/gtest.h>

#include "DesktopWindows.h"
#include "PixelChecks.h"
#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"

using testing_support::blankImage;
using testing_support::isBlank;
using testing_support::pixelNear;

namespace
{
// Buttons painted with a margin round them, so outlines and glows that reach outside the
// button show in the image; (margin, margin) is the button's top-left corner.
class ButtonFacesTest : public ::testing::Test
{
protected:
    // Ten pixels of room on every side, so outlines, glows and learn pulses drawn outside the
    // button's bounds land in the image.
    static constexpr int margin = 10;

    // Declared before the look, so the GUI runtime is up before the shared look-and-feel is
    // created and, since members are destroyed in reverse order, is still up when it goes.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<SharedLookAndFeel> look;

    void TearDown() override
    {
        learnModeActive = false;
        armedLearnComponent = nullptr;
        learnMappedHook = nullptr;
    }

    // The image is the button plus the margin on each side, and the origin shift draws the button
    // with its top-left at (margin, margin).
    juce::Image paintFace (juce::Button& button, bool highlighted = false, bool down = false)
    {
        auto image = blankImage (button.getWidth() + 2 * margin, button.getHeight() + 2 * margin);
        juce::Graphics g (image);
        g.setOrigin (margin, margin);
        look->lnf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        return image;
    }

    // The caption is always painted as not highlighted; only the pressed state varies.
    juce::Image paintCaption (juce::TextButton& button, bool down = false)
    {
        auto image = blankImage (button.getWidth() + 2 * margin, button.getHeight() + 2 * margin);
        juce::Graphics g (image);
        g.setOrigin (margin, margin);
        look->lnf.drawButtonText (g, button, false, down);
        return image;
    }

    // Coordinates are relative to the button's top-left, so negatives read the margin: at (image,
    // -1, 12) reads image pixel (9, 22).
    juce::Colour at (const juce::Image& image, int x, int y) const { return image.getPixelAt (x + margin, y + margin); }
};

// Hue wraps round from 1 to 0, so the shorter way is taken: hues 0.95 and 0.05 are 0.1 apart, not
// 0.9.
float hueDistance (juce::Colour a, juce::Colour b)
{
    const float d = std::abs (a.getHue() - b.getHue());
    return std::min (d, 1.0f - d);
}
} // namespace

TEST_F (ButtonFacesTest, NothingOutsideTheSizeGuard)
{
    struct Case
    {
        int w, h;
        bool drawn;
    };

    // A side of 2, or a height of 4001, must leave the face blank, while a 3 x 3 key must still
    // draw one.
    for (const auto& c : {Case{2, 30, false}, Case{30, 2, false}, Case{30, 4001, false}, Case{3, 3, true}})
    {
        juce::TextButton button ("GO");
        button.setSize (c.w, c.h);
        EXPECT_EQ (!isBlank (paintFace (button)), c.drawn) << c.w << " x " << c.h;
        // For the blank sizes the caption must be blank too; the drawn 3 x 3 case tests an empty 1
        // x 1 image here, so only its face is checked.
        EXPECT_TRUE (isBlank (c.drawn ? blankImage (1, 1) : paintCaption (button))) << c.w << " x " << c.h;
    }
}

TEST_F (ButtonFacesTest, StandardKeyIdleWindowAndOutline)
{
    juce::TextButton button ("WHATEVER");
    button.setSize (60, 24);
    const auto image = paintFace (button);

    // Black outline on the key's edge; the idle window's warm dark gradient between the scan
    // lines (rows 5, 7, ...), with no accent rim for the default accent.
    EXPECT_TRUE (pixelNear (image, margin, margin + 12, juce::Colour (0xff000000)));
    // One colour checked in the middle and near the left edge, with a tolerance of 3, shows the
    // gradient runs down the key and not across it.
    const auto expected = juce::Colour (0xff221e18).interpolatedWith (juce::Colour (0xff181410), 2.5f / 16.0f);
    EXPECT_TRUE (pixelNear (image, margin + 30, margin + 6, expected, 3));
    EXPECT_TRUE (pixelNear (image, margin + 4, margin + 6, expected, 3));

    // A key whose own colour is transparent has no face at all.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    EXPECT_TRUE (isBlank (paintFace (button)));
}

TEST_F (ButtonFacesTest, PressedKeyWindowLightsInItsAccent)
{
    struct Case
    {
        const char* caption;
        juce::uint32 accent;
        bool custom;
    };

    // Caption accents, and a key with a colour of its own, which takes the place of the accent.
    const Case cases[] = {
        {"KILL", 0xffcc2020, false}, {"SOLO", 0xffffb41f, false},    {"CUE", 0xff3c7fb8, false},
        {"BEND", 0xff9a5fd8, false}, {"WHATEVER", 0xff2040ff, true},
    };

    for (const auto& c : cases)
    {
        juce::TextButton button (c.caption);
        button.setSize (60, 24);
        // Only the custom key sets buttonColourId; the others keep the default and take their
        // accent from the caption.
        if (c.custom)
            button.setColour (juce::TextButton::buttonColourId, juce::Colour (c.accent));

        const auto idle = paintFace (button);
        // The idle face is painted first from the same button, so the brightness rise of more than
        // 0.3 compares the two states of one key.
        button.setToggleState (true, juce::dontSendNotification);
        const auto lit = paintFace (button);

        // The window's centre (30, 12) lies between two scan lines.
        const auto centre = at (lit, 30, 12);
        EXPECT_LT (hueDistance (centre, juce::Colour (c.accent)), 0.04f) << c.caption;
        EXPECT_GT (centre.getBrightness(), at (idle, 30, 12).getBrightness() + 0.3f) << c.caption;
    }
}

TEST_F (ButtonFacesTest, ScreenLookIsAGreenEdgedDarkSlotWithoutPulse)
{
    juce::TextButton button ("INIT");
    button.setComponentID ("preset_screen");
    button.setSize (100, 30);
    // Learn mode is switched on to show that this face draws no learn pulse even then.
    learnModeActive = true;

    const auto image = paintFace (button);
    // y0 = 3.3: nothing above it; the dark screen between its scan lines (rows 4, 6, ...).
    EXPECT_EQ (at (image, 50, 1).getAlpha(), 0);
    EXPECT_TRUE (pixelNear (image, margin + 50, margin + 5, juce::Colour (0xff020604)));
    // The left edge pixel must be green-dominant by more than 10 to count as the green rim.
    EXPECT_GT (at (image, 0, 15).getGreen(), at (image, 0, 15).getRed() + 10);
    EXPECT_EQ (at (image, -1, 15).getAlpha(), 0); // no learn pulse outside
}

TEST_F (ButtonFacesTest, LedLampLightsInItsLampColour)
{
    juce::TextButton spin ("SPIN");
    spin.setSize (60, 24);

    // Three states of one key: unlit, lit by its toggle, and held down with its toggle off.
    const auto unlit = paintFace (spin);
    spin.setToggleState (true, juce::dontSendNotification);
    const auto lit = paintFace (spin);
    spin.setToggleState (false, juce::dontSendNotification);
    const auto held = paintFace (spin, false, true);

    EXPECT_LT (hueDistance (at (lit, 29, 12), juce::Colour (0xffe08040)), 0.04f);
    EXPECT_GT (at (lit, 29, 12).getBrightness(), 0.8f);
    EXPECT_LT (at (unlit, 29, 12).getBrightness(), 0.2f);
    // The lit lamp glows beyond the bezel; the dark one does not.
    EXPECT_GT (at (lit, 29, -2).getAlpha(), 0);
    EXPECT_EQ (at (unlit, 29, -2).getAlpha(), 0);
    // Holding the key lights the lamp as much as toggling it does, within 2 per channel.
    EXPECT_TRUE (pixelNear (held, margin + 29, margin + 12, at (lit, 29, 12), 2));
}

TEST_F (ButtonFacesTest, AlertButtonsAmberForSaveOrOkInAnyCase)
{
    if (!testing_support::canOpenDesktopWindows())
        GTEST_SKIP() << "alert windows need a display and a JUCE application around the tests";

    // Mixed-case "oK" and "sAVE" check that the amber primary style matches the caption regardless
    // of case.
    std::unique_ptr<juce::AlertWindow> window (look->lnf.createAlertWindow (
        "Save Preset", "Overwrite?", "oK", "Cancel", "sAVE", juce::MessageBoxIconType::NoIcon, 3, nullptr));

    for (auto* child : window->getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        if (button == nullptr)
            continue;

        // Any key other than "Cancel" is expected to be an amber primary key.
        const bool primary = button->getButtonText() != "Cancel";
        const auto image = paintFace (*button);
        const auto centre = at (image, button->getWidth() / 2, button->getHeight() / 2);

        if (primary)
        {
            EXPECT_LT (hueDistance (centre, juce::Colour (0xffe8930f)), 0.03f) << button->getButtonText();
            EXPECT_EQ (centre.getAlpha(), 255);
        }
        else
        {
            // The translucent face over the drop shadow every alert key has.
            const auto expected = juce::Colour (0x40000000).overlaidWith (juce::Colour (0x0bffffff));
            EXPECT_TRUE (
                pixelNear (image, margin + button->getWidth() / 2, margin + button->getHeight() / 2, expected, 6));
        }

        // Captions: dark on the amber keys, cream on the others, one pixel lower while held.
        const auto caption = paintCaption (*button);
        const auto held = paintCaption (*button, true);
        // Returns the first row holding a pixel above alpha 100, or -1 if there is none.
        auto topInkRow = [] (const juce::Image& img)
        {
            for (int y = 0; y < img.getHeight(); ++y)
                for (int x = 0; x < img.getWidth(); ++x)
                    if (img.getPixelAt (x, y).getAlpha() > 100)
                        return y;
            return -1;
        };
        // Pressing must move the caption's top ink row down by exactly one.
        EXPECT_EQ (topInkRow (held), topInkRow (caption) + 1) << button->getButtonText();

        // The caption's ink is its most opaque pixel, which a later pixel replaces only when it is
        // strictly more opaque.
        juce::Colour ink;
        for (int y = 0; y < caption.getHeight(); ++y)
            for (int x = 0; x < caption.getWidth(); ++x)
                if (caption.getPixelAt (x, y).getAlpha() > ink.getAlpha())
                    ink = caption.getPixelAt (x, y);

        if (primary)
            EXPECT_LT (ink.getBrightness(), 0.15f) << button->getButtonText();
        else
            EXPECT_NEAR (ink.getAlpha(), 0xeb, 3);
    }
}

TEST_F (ButtonFacesTest, LearnPulseFollowsTheLearnState)
{
    // The key sits inside panel, so arming panel arms an ancestor of the key; screen is a separate
    // preset screen until plain is added to it below.
    juce::Component panel, screen;
    screen.setComponentID ("preset_screen");
    juce::TextButton button ("TRIGGER");
    button.setComponentID ("siren_trigger");
    button.setSize (60, 24);
    panel.addAndMakeVisible (button);

    struct Case
    {
        const char* name;
        bool learn;
        juce::Component* armed;
        bool mapped;
        bool pulse;
    };

    const Case cases[] = {
        {"learn off", false, nullptr, false, false},
        {"free to learn", true, nullptr, false, true},
        {"already mapped", true, nullptr, true, false},
        {"armed itself", true, &button, false, false},
        {"inside the armed panel", true, &panel, false, false},
        {"another control armed", true, &screen, false, true},
    };

    // The siren face is clipped to the key, so only the outer pulse reaches the pixel just
    // left of it.
    for (const auto& c : cases)
    {
        learnModeActive = c.learn;
        armedLearnComponent = c.armed;
        const bool mapped = c.mapped;
        // The case's flag is copied into the hook, so the hook reports this case's answer for any
        // component it is asked about.
        learnMappedHook = [mapped] (const juce::Component*) { return mapped; };

        // The pixel just left of the key lies outside the clipped siren face, so any ink there
        // comes from the pulse.
        const auto outside = at (paintFace (button), -1, 12);
        EXPECT_EQ (outside.getAlpha() > 0, c.pulse) << c.name;
        if (c.pulse)
        {
            // The pulse must be blue-dominant.
            EXPECT_GT (outside.getBlue(), outside.getRed()) << c.name;
        }
    }

    // Inside a preset screen nothing pulses, and the default caption's text pulse follows the
    // same test.
    learnModeActive = true;
    armedLearnComponent = nullptr;
    learnMappedHook = nullptr;
    juce::TextButton plain ("WHATEVER");
    plain.setSize (60, 24);
    // With learn mode on and nothing armed or mapped, a free default caption draws its pulse
    // outside the key.
    EXPECT_GT (at (paintCaption (plain), -1, 12).getAlpha(), 0);
    // Making the preset screen its parent is the only change, so the missing pulse comes from the
    // screen ancestor.
    screen.addAndMakeVisible (plain);
    EXPECT_EQ (at (paintCaption (plain), -1, 12).getAlpha(), 0);
}

TEST_F (ButtonFacesTest, SlotKeyTooSmallDrawsNeitherFaceNorPulse)
{
    learnModeActive = true;

    // 8 pixels wide or 8 tall draws nothing; 9 x 9 draws both the face and the outer pulse.
    juce::TextButton slot ("SET S1");
    slot.setSize (8, 20);
    EXPECT_TRUE (isBlank (paintFace (slot)));
    slot.setSize (20, 8);
    EXPECT_TRUE (isBlank (paintFace (slot)));
    slot.setSize (9, 9);
    const auto drawn = paintFace (slot);
    EXPECT_FALSE (isBlank (drawn));
    EXPECT_GT (at (drawn, -1, 4).getBlue(), at (drawn, -1, 4).getRed()); // outer pulse
}

TEST_F (ButtonFacesTest, FlatFacesByIdentifierAndCaption)
{
    struct Case
    {
        const char* id;
        const char* caption;
        bool on, highlighted, down;
        juce::uint32 centre;
    };

    // Centre pixels of faces drawn in flat colours.
    const Case cases[] = {
        {"", "SIREN 2", false, false, false, 0xff5a3a1a},
        {"", "SIREN 2", false, true, false, 0xff5a3a1a}, // brighter(0.1), checked below
        {"plainDialog", "GO", false, false, false, 0xff204060},
        {"plainDialog", "GO", true, false, false, 0xff602040},
    };

    for (const auto& c : cases)
    {
        juce::TextButton button (c.caption);
        button.setComponentID (c.id);
        button.setSize (60, 24);
        // Both colours are set in every case, so the SIREN 2 cases show that caption's own flat
        // colour winning over them.
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff204060));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff602040));
        button.setToggleState (c.on, juce::dontSendNotification);

        // A highlighted face is the flat colour brightened by 0.1.
        const auto expected = c.highlighted ? juce::Colour (c.centre).brighter (0.1f) : juce::Colour (c.centre);
        EXPECT_TRUE (pixelNear (paintFace (button, c.highlighted, c.down), margin + 30, margin + 12, expected))
            << c.id << " / " << c.caption;
    }

    // A one-letter pad: lighter rubber with a dim corner LED that brightens while held.
    juce::TextButton pad ("C");
    pad.setSize (60, 40);
    // For a 40 px pad, r = max (0.045 * 39, 1.4) = 1.755, so the LED is sampled at ((int) 53.745,
    // (int) 6.255) = (53, 6).
    const float r = std::max (0.045f * 39.0f, 1.4f);
    const int ledX = (int) (59.5f - r - 4.0f), ledY = (int) (r + 4.5f);
    // The held pad's LED must be brighter by more than 0.1 than the idle one.
    EXPECT_GT (at (paintFace (pad, false, true), ledX, ledY).getBrightness(),
               at (paintFace (pad), ledX, ledY).getBrightness() + 0.1f);
}

TEST_F (ButtonFacesTest, ToggleLampAndTickBox)
{
    juce::ToggleButton toggle ("Sync to host");
    toggle.setSize (100, 20);
    for (const bool on : {false, true})
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        auto image = blankImage (100, 20);
        juce::Graphics g (image);
        look->lnf.drawToggleButton (g, toggle, false, false);
        // Pixel (8, 10) is inside the lamp: green when on, dim brown when off.
        EXPECT_TRUE (pixelNear (image, 8, 10, juce::Colour (on ? 0xff33dd77 : 0xff7a6b58))) << on;
    }

    struct Case
    {
        bool ticked, enabled;
        juce::uint32 tickPixel;
    };

    // The tick's knee at (0.43, 0.72) of the box (1, 1, 18, 18).
    for (const auto& c : {Case{true, true, 0xffffb41f}, Case{true, false, 0xff7a6b58}, Case{false, true, 0xff0d0d0d}})
    {
        juce::Component owner;
        auto image = blankImage (20, 20);
        juce::Graphics g (image);
        look->lnf.drawTickBox (g, owner, 0.0f, 0.0f, 20.0f, 20.0f, c.ticked, c.enabled, false, false);
        EXPECT_TRUE (pixelNear (image, 8, 13, juce::Colour (c.tickPixel), 12)) << c.ticked << c.enabled;
    }
}
