#include <gtest/gtest.h>

#include "PixelChecks.h"
#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"

using testing_support::blankImage;
using testing_support::channelDistance;

namespace
{
// The ink of a caption painted alone: its strongest pixel (the colour where glyph strokes
// cover whole pixels) and the box of every pixel with real coverage.
struct Ink
{
    juce::Colour strongest;
    juce::Rectangle<int> box;
};

Ink inkOf (const juce::Image& image, int threshold = 60)
{
    Ink ink;
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > ink.strongest.getAlpha())
                ink.strongest = p;
            if (p.getAlpha() > threshold)
            {
                x0 = std::min (x0, x);
                y0 = std::min (y0, y);
                x1 = std::max (x1, x);
                y1 = std::max (y1, y);
            }
        }
    if (x1 >= 0)
        ink.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return ink;
}

class ButtonCaptionsTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<SharedLookAndFeel> look;

    void TearDown() override { learnModeActive = false; }

    juce::Image paint (juce::TextButton& button, bool down = false)
    {
        auto image = blankImage (button.getWidth(), button.getHeight());
        juce::Graphics g (image);
        look->lnf.drawButtonText (g, button, false, down);
        return image;
    }

    static std::unique_ptr<juce::TextButton> make (const char* caption, const char* id, int w, int h, bool on = false)
    {
        auto button = std::make_unique<juce::TextButton> (caption);
        button->setComponentID (id);
        button->setSize (w, h);
        button->setToggleState (on, juce::dontSendNotification);
        return button;
    }
};

::testing::AssertionResult inkIs (const Ink& ink, juce::Colour expected, int tolerance = 8)
{
    if (ink.strongest.getAlpha() > 0 && channelDistance (ink.strongest, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink " << ink.strongest.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}
} // namespace

TEST_F (ButtonCaptionsTest, CaptionColoursByStyle)
{
    struct Case
    {
        const char* caption;
        const char* id;
        int w;
        bool on;
        juce::uint32 ink;
    };

    const juce::Colour cream (0xffe8dcc8);
    const Case cases[] = {
        // Default caption: the accent at 0.58 while off, 0.9 for the siren's strong keys.
        {"WHATEVER", "", 80, false, juce::Colour (0xffff9800).withAlpha (0.58f).getARGB()},
        {"KILL", "", 80, false, juce::Colour (0xffcc2020).withAlpha (0.58f).getARGB()},
        {"TRIGGER", "", 80, false, juce::Colour (0xffcf4418).withAlpha (0.9f).getARGB()},
        {"WHATEVER", "", 80, true, 0xeb000000},
        // Wide send captions: full cream from their width on, the default below it.
        {"DELAY", "", 66, false, cream.getARGB()},
        {"DELAY", "", 65, false, cream.withAlpha (0.58f).getARGB()},
        {"DELAY", "", 66, true, 0xff000000},
        // Header captions.
        {"MIDI LEARN", "header", 90, false, juce::Colour (0xfff0e6d0).withAlpha (0.85f).getARGB()},
        {"Radio", "header", 90, false, juce::Colour (0xff55dd55).withAlpha (0.85f).getARGB()},
        {"DECKS", "header", 90, false, juce::Colour (0xffffb41f).withAlpha (0.85f).getARGB()},
        {"MIDI LEARN", "header", 90, true, 0xff111111},
        {"KILL ALL", "header", 90, true, cream.getARGB()},
        {"RADIO ON", "header", 90, true, 0xff000000},
        // Pad letters; "H" only on a preset screen.
        {"H", "preset_screen", 40, false, juce::Colour (0xff3cb43c).withAlpha (0.85f).getARGB()},
        {"H", "preset_screen", 40, true, 0xff88ffaa},
        {"C", "", 40, false, cream.getARGB()},
        {"H", "", 40, false, juce::Colour (0xffcfa235).withAlpha (0.58f).getARGB()},
        // Lamps: black on a lit lamp, the lamp colour on a dark one.
        {"SPIN", "", 60, true, 0xff000000},
        {"SPIN", "", 60, false, 0xffe08040},
        {"HOLD", "siren_hold", 60, true, 0xff000000},
        {"HOLD", "siren_hold", 60, false, 0xffe08040},
        // Slot keys.
        // Slot keys: the caption over its own shadow, drawn one pixel lower first.
        {"SET S2", "", 60, false,
         juce::Colour (0x55000000).overlaidWith (juce::Colour (0xffb8b4ac).withAlpha (0.8f)).getARGB()},
        {"KNOB", "siren_slot1", 60, false,
         juce::Colour (0x55000000).overlaidWith (juce::Colour (0xff888888).withAlpha (0.8f)).getARGB()},
        // REWIND: warm cream over an orange glow.
        {"REWIND", "", 80, true, 0xff000000},
    };

    for (const auto& c : cases)
    {
        auto button = make (c.caption, c.id, c.w, 28, c.on);
        EXPECT_TRUE (inkIs (inkOf (paint (*button)), juce::Colour (c.ink)))
            << c.caption << " / " << c.id << " / " << c.w << (c.on ? " on" : " off");
    }
}

TEST_F (ButtonCaptionsTest, OwnTextColourReplacesTheAccentWhileOff)
{
    auto button = make ("WHATEVER", "", 80, 28);
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff2080ff));
    EXPECT_TRUE (inkIs (inkOf (paint (*button)), juce::Colour (0xff2080ff).withAlpha (0.58f)));

    auto cream = make ("TONE", "knobTitleCream", 80, 28);
    cream->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff2080ff));
    EXPECT_TRUE (inkIs (inkOf (paint (*cream)), juce::Colour (0xff2080ff)));
}

TEST_F (ButtonCaptionsTest, TransportKeysShowIcons)
{
    struct Case
    {
        const char* caption;
        bool on;
        int x, y; // a point inside the icon of a 60 x 30 key
        juce::uint32 colour;
    };

    // mx = 10.8, my = 6, icon box 38.4 x 18.
    const Case cases[] = {
        {"PLAY", true, 20, 15, 0xff33dd77},    {"PLAY", false, 20, 15, 0xffaaaaaa}, {"STOP", true, 30, 15, 0xffff3b5c},
        {"RESTART", true, 11, 15, 0xffe08040}, {"PAUSE", true, 14, 15, 0xffffb41f}, {"NEXT", false, 48, 15, 0xffaaaaaa},
    };

    for (const auto& c : cases)
    {
        auto button = make (c.caption, "", 60, 30, c.on);
        const auto image = paint (*button);
        EXPECT_TRUE (testing_support::pixelNear (image, c.x, c.y, juce::Colour (c.colour))) << c.caption;
    }

    // The pause icon's gap stays dark.
    auto pause = make ("PAUSE", "", 60, 30, true);
    EXPECT_EQ (paint (*pause).getPixelAt (30, 15).getAlpha(), 0);

    // Too small a key for an icon shows nothing.
    auto tiny = make ("PLAY", "", 9, 30, true);
    EXPECT_TRUE (testing_support::isBlank (paint (*tiny)));
}

TEST_F (ButtonCaptionsTest, FontScaleAndSirenShrink)
{
    // fontScale 1.5 on a 30 px key: 12 px letters become 18 px ones.
    auto plain = make ("WWW", "", 120, 30);
    const auto normal = inkOf (paint (*plain)).box.getHeight();
    plain->getProperties().set ("fontScale", 1.5);
    const auto scaled = inkOf (paint (*plain)).box.getHeight();
    EXPECT_NEAR ((double) scaled / normal, 1.5, 0.15);

    // A siren caption that needs more room than the key has shrinks to fit w - 16 (here to
    // two thirds of its 11.4 px), but no further than 6.5.
    auto siren = make ("WAIL FAST", "siren_wailf", 200, 30);
    const auto roomy = inkOf (paint (*siren)).box;
    const float needed = juce::Font ("Helvetica Neue", 11.4f, juce::Font::bold)
                             .withExtraKerningFactor (0.06f)
                             .getStringWidthFloat ("WAIL FAST");
    siren->setSize ((int) std::round (needed * 2.0f / 3.0f) + 16, 30);
    const auto squeezed = inkOf (paint (*siren)).box;
    EXPECT_LE (squeezed.getWidth(), siren->getWidth() - 16);
    EXPECT_NEAR ((double) squeezed.getHeight() / roomy.getHeight(), 2.0 / 3.0, 0.12);

    siren->setSize (20, 30);
    const auto floor = inkOf (paint (*siren)).box;
    EXPECT_NEAR ((double) floor.getHeight() / roomy.getHeight(), 6.5 / 11.4, 0.12);
}

TEST_F (ButtonCaptionsTest, NoCaptionOutsideTheSizeGuard)
{
    for (const auto size : {juce::Point<int> (2, 30), juce::Point<int> (30, 2)})
    {
        auto button = make ("WHATEVER", "", size.x, size.y);
        EXPECT_TRUE (testing_support::isBlank (paint (*button)));
    }
}
