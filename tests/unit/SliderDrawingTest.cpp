/*
 * Tests that render the shared look-and-feel's rotary and linear sliders into blank images, then
 * probe single pixels to check what was drawn. The fixture holds a GUI initialiser, the shared
 * look-and-feel and one rotary slider. paintKnob draws that slider onto a 140 px canvas, and at()
 * turns a radius and angle about (70, 70) into a pixel lookup. Before painting, tests change the
 * slider's range, component ID, properties, enabled state or the global learn-mode variables.
 * TearDown clears those globals.
 */
#include <gtest/gtest.h>

#include "PixelChecks.h"
#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"

using testing_support::blankImage;
using testing_support::isBlank;

namespace
{
// Angles run clockwise from twelve o'clock, as at() takes x from sin and y from minus cos. The
// sweep is 1.6π wide, with its gap centred at the bottom and its middle at 2π, the top.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

// Knobs painted on a 140 px canvas, the knob's bounds (20, 20, 100, 100): centre (70, 70),
// body radius R = 31.5, ring radius 33.5, outer tick radius 47.6.
class SliderDrawingTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the GUI initialiser exists before the
    // look-and-feel and the slider are created.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<SharedLookAndFeel> look;
    juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};

    static constexpr float cx = 70.0f, cy = 70.0f, R = 31.5f, ringRadius = 33.5f;

    // The learn-mode variables are global. Without this reset, a test that leaves learn mode on
    // would put the pulse ring into later tests' images. armedLearnComponent would also keep
    // pointing at this fixture's destroyed slider.
    void TearDown() override
    {
        learnModeActive = false;
        armedLearnComponent = nullptr;
        learnMappedHook = nullptr;
    }

    // pos is passed straight through as the proportional position. The defaults centre the knob on
    // the canvas. Other x, y and size values draw it off-centre or oversized, and the canvas clips
    // anything outside it.
    juce::Image paintKnob (float pos, int x = 20, int y = 20, int size = 100)
    {
        slider.setSize (size, size);
        auto image = blankImage (140, 140);
        juce::Graphics g (image);
        look->lnf.drawRotarySlider (g, x, y, size, size, pos, startAngle, endAngle, slider);
        return image;
    }

    static juce::Colour at (const juce::Image& image, float radius, float angle)
    {
        // The casts truncate rather than round. For example, at (image, 33.5, 0) reads pixel (70,
        // 36), because y = 70 - 33.5 = 36.5 truncates to 36.
        return image.getPixelAt ((int) (cx + radius * std::sin (angle)), (int) (cy - radius * std::cos (angle)));
    }

    // For example, angleOf (0.5) = 1.2π + 0.5 × 1.6π = 2π, the top centre.
    static float angleOf (float pos) { return startAngle + pos * (endAngle - startAngle); }

    // The amber value arc shows as a bright red channel over the near-black ring groove.
    static bool arcLitAt (const juce::Image& image, float angle)
    {
        return at (image, ringRadius, angle).getRed() > 0x90;
    }
};
} // namespace

// Between positions 0.012 and 0.013 the arc switches on. The probe sits 0.03 rad past the start,
// inside the rounded cap.
TEST_F (SliderDrawingTest, ValueArcAppearsJustAboveTheThreshold)
{
    slider.setRange (0.0, 1.0);

    // The arc's start, where a lit arc's rounded cap always reaches.
    EXPECT_FALSE (arcLitAt (paintKnob (0.012f), startAngle + 0.03f));
    EXPECT_TRUE (arcLitAt (paintKnob (0.013f), startAngle + 0.03f));

    const auto half = paintKnob (0.5f);
    EXPECT_TRUE (arcLitAt (half, angleOf (0.25f)));
    EXPECT_FALSE (arcLitAt (half, angleOf (0.75f)));
}

// The component ID picks the fill direction. filtLP lights from the value to the end, while filtHP
// and an empty ID light from the start to the value. At 0.995 for filtLP and 0.005 for filtHP,
// neither probe lies inside the arc.
TEST_F (SliderDrawingTest, FilterLooksFillFromTheValueOrToIt)
{
    slider.setRange (20.0, 20000.0);

    struct Case
    {
        const char* id;
        float pos;
        bool litBelow, litAbove; // at 0.2 and at 0.8 of the sweep
    };

    const Case cases[] = {
        {"filtLP", 0.5f, false, true},    {"filtLP", 0.995f, false, false}, {"filtHP", 0.5f, true, false},
        {"filtHP", 0.005f, false, false}, {"", 0.5f, true, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.pos));
        slider.setComponentID (c.id);
        const auto image = paintKnob (c.pos);
        EXPECT_EQ (arcLitAt (image, angleOf (0.2f)), c.litBelow);
        EXPECT_EQ (arcLitAt (image, angleOf (0.8f)), c.litAbove);
    }
}

TEST_F (SliderDrawingTest, BipolarArcGrowsFromTheTopCentre)
{
    slider.setRange (-12.0, 12.0);
    const float top = (startAngle + endAngle) * 0.5f;

    const auto centred = paintKnob (0.5f);
    EXPECT_FALSE (arcLitAt (centred, top + 0.08f));
    EXPECT_FALSE (arcLitAt (centred, top - 0.08f));

    const auto right = paintKnob (0.56f);
    EXPECT_TRUE (arcLitAt (right, top + 0.12f));
    EXPECT_FALSE (arcLitAt (right, top - 0.12f));

    const auto left = paintKnob (0.44f);
    EXPECT_TRUE (arcLitAt (left, top - 0.12f));
    EXPECT_FALSE (arcLitAt (left, top + 0.12f));
}

TEST_F (SliderDrawingTest, DotsRingLightsTicksUpToTheValue)
{
    slider.setRange (0.0, 1.0);
    slider.setComponentID ("dots");
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0x00000000)); // no colour: green ring
    slider.getProperties().set ("numTicks", 2);

    // The probe radius is midway between 1.149R and 1.255R, about 37.9 px. With numTicks 2, the
    // ticks sit at the sweep's start and end.
    const float tickMiddle = (1.149f + 1.255f) * 0.5f * R;
    auto lit = [&] (const juce::Image& image, float angle) { return at (image, tickMiddle, angle).getGreen() > 0xa0; };

    struct Case
    {
        float pos;
        bool firstLit, lastLit;
    };

    for (const auto& c : {Case{0.0f, true, false}, Case{0.5f, true, false}, Case{1.0f, true, true}})
    {
        SCOPED_TRACE (c.pos);
        const auto image = paintKnob (c.pos);
        EXPECT_EQ (lit (image, startAngle), c.firstLit);
        EXPECT_EQ (lit (image, endAngle), c.lastLit);
        EXPECT_GT (at (image, tickMiddle, endAngle).getGreen(), 0x30) << "unlit ticks still show, dimly";
    }

    slider.getProperties().set ("ringDimmed", true);
    // Position 0 would leave the end tick unlit. Greener than blue shows that ringDimmed lights it
    // anyway.
    const auto dimmed = paintKnob (0.0f);
    EXPECT_GT (at (dimmed, tickMiddle, endAngle).getGreen(), at (dimmed, tickMiddle, endAngle).getBlue())
        << "ringDimmed lights every tick in the dim colour";
}

TEST_F (SliderDrawingTest, KnobsOutsideTheSizeLimitsDrawNothing)
{
    // The limits lie between 4 and 9 px and between 4000 and 4001 px. Each oversized knob is
    // offset so that its centre stays at (70, 70).
    EXPECT_TRUE (isBlank (paintKnob (0.5f, 68, 68, 4)));
    EXPECT_FALSE (isBlank (paintKnob (0.5f, 66, 66, 9)));

    // Centred on the canvas but far larger than any panel: refused, not half-drawn.
    EXPECT_TRUE (isBlank (paintKnob (0.5f, 70 - 4001 / 2, 70 - 4001 / 2, 4001)));
    EXPECT_FALSE (isBlank (paintKnob (0.5f, 70 - 2000, 70 - 2000, 4000)));
}

TEST_F (SliderDrawingTest, DisabledKnobIsDrawnThenVeiled)
{
    slider.setRange (0.0, 1.0);
    const auto enabled = paintKnob (0.3f);
    slider.setEnabled (false);
    const auto disabled = paintKnob (0.3f);

    for (auto [radius, angle] : {std::pair{20.0f, 1.0f}, std::pair{ringRadius, angleOf (0.1f)}})
    {
        // The veil is dark grey at alpha 0x8c, about 55 %. A channel distance of up to 3 absorbs
        // rounding in the blend. The two probes check the knob body and the ring.
        const auto expected = at (enabled, radius, angle).overlaidWith (juce::Colour (0x8c111111));
        EXPECT_LE (testing_support::channelDistance (at (disabled, radius, angle), expected), 3);
    }
}

TEST_F (SliderDrawingTest, LearnPulseRingsOnlyControlsStillFreeToLearn)
{
    slider.setRange (0.0, 1.0);
    // This radius is about 51.6 px, probed at the top.
    const float pulseRadius = 1.511f * R + 4.0f;
    auto blueAt = [&] (const juce::Image& image)
    {
        const auto c = at (image, pulseRadius, 0.0f);
        return c.getBlue() > c.getRed() + 8 && c.getAlpha() > 0;
    };

    EXPECT_FALSE (blueAt (paintKnob (0.3f))) << "learn mode off";

    learnModeActive = true;
    EXPECT_TRUE (blueAt (paintKnob (0.3f))) << "learn mode on, not mapped";

    learnMappedHook = [this] (const juce::Component* c) { return c == &slider; };
    EXPECT_FALSE (blueAt (paintKnob (0.3f))) << "mapped";

    // The hook is cleared before arming, so "armed" is tested on its own.
    learnMappedHook = nullptr;
    armedLearnComponent = &slider;
    EXPECT_FALSE (blueAt (paintKnob (0.3f))) << "armed";
}

TEST_F (SliderDrawingTest, LinearSliderSizeLimitsAndFill)
{
    juce::Slider linear;
    linear.setRange (0.0, 1.0);

    struct Case
    {
        juce::Slider::SliderStyle style;
        int w, h;
        bool draws;
    };

    const Case cases[] = {
        {juce::Slider::LinearHorizontal, 100, 20, true}, {juce::Slider::LinearHorizontal, 7, 20, false},
        {juce::Slider::LinearHorizontal, 100, 3, false}, {juce::Slider::LinearVertical, 5, 80, true},
        {juce::Slider::LinearVertical, 2, 80, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        linear.setSize (c.w, c.h);
        auto image = blankImage (120, 100);
        juce::Graphics g (image);
        // The position is mid-track, and the range runs from 0 to the width.
        look->lnf.drawLinearSlider (g, 0, 0, c.w, c.h, (float) c.w * 0.5f, 0.0f, (float) c.w, c.style, linear);
        EXPECT_EQ (!isBlank (image), c.draws);
    }

    // Horizontal: the amber fill runs from the track's start to the value, not beyond.
    linear.setSize (200, 20);
    auto image = blankImage (200, 20);
    {
        juce::Graphics g (image);
        look->lnf.drawLinearSlider (g, 0, 0, 200, 20, 150.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, linear);
    }
    // The fill ends at x = 150, so x = 120 is inside it and x = 180 is beyond it.
    EXPECT_GT (image.getPixelAt (120, 10).getRed(), 0xa0);
    EXPECT_LT (image.getPixelAt (180, 10).getRed(), 0x40);
}
