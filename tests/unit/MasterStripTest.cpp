#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/editor/MasterStrip.h"

// The strip is built, laid out and painted headless; its timer is ticked by hand.

namespace
{
struct StripFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    MixerState mixer;
    MasterStrip strip{&mixer};

    StripFixture()
    {
        strip.stopTimer(); // the tests tick it themselves
        strip.setSize (80, 216);
    }

    juce::Image paintStrip()
    {
        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        juce::Graphics g (image);
        strip.paint (g);
        return image;
    }
};

enum class Led
{
    dark,
    green,
    amber,
    red
};

// What each LED of one column shows, from the bottom up, read at the middle of each segment.
std::vector<Led> readColumn (const juce::Image& image, const juce::Rectangle<int>& meterArea, int column)
{
    const int labelRow = juce::jmin (11, meterArea.getHeight());
    const int top = meterArea.getY() + labelRow;
    const int h = meterArea.getHeight() - labelRow;
    const int n = (h / 5) < 9 ? 8 : h / 5;
    const float pitch = (float) h / (float) n;
    const int columnWidth = meterArea.getWidth() / 2;
    const int x = meterArea.getX() + column * columnWidth + 2 + (columnWidth - 4) / 4;

    std::vector<Led> leds;
    for (int i = 0; i < n; ++i)
    {
        const int y = (int) std::floor ((float) (top + h) - ((float) i + 0.5f) * pitch);
        const auto c = image.getPixelAt (x, y);
        const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();

        if (juce::jmax (r, g, b) < 100)
            leds.push_back (Led::dark);
        else if (g > r + 40)
            leds.push_back (Led::green);
        else if (g > b + 60 && g > r / 2)
            leds.push_back (Led::amber);
        else
            leds.push_back (Led::red);
    }
    return leds;
}

int countLit (const std::vector<Led>& leds)
{
    int lit = 0;
    for (auto led : leds)
        lit += led != Led::dark ? 1 : 0;
    return lit;
}
} // namespace

//==============================================================================
TEST (MasterStripLayout, KnobAndMetersShareTheStripWhenTallEnough)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> knob, meters;
    };

    // clang-format off
    const Case cases[] = {
        { 80, 216, { 7, 116, 66, 96 }, { 7, 16, 66, 96 } },  // siren section expanded
        { 80, 40, { 0, 0, 0, 0 }, { 8, 15, 64, 22 } },        // collapsed: meters alone
        { 80, 139, { 0, 0, 0, 0 }, { 8, 15, 64, 121 } },      // just too low for the knob
        { 80, 140, { 7, 40, 66, 96 }, { 7, 16, 66, 20 } },    // just tall enough
        { 10, 10, { 0, 0, 0, 0 }, { 8, 15, 0, 0 } },          // degenerate: nothing negative
    };
    // clang-format on

    juce::ScopedJuceInitialiser_GUI gui;
    MixerState mixer;
    MasterStrip strip (&mixer);

    for (const auto& c : cases)
    {
        strip.setSize (c.width, c.height);
        EXPECT_EQ (strip.levelKnob->getBounds(), c.knob) << c.width << " x " << c.height;
        EXPECT_EQ (strip.meterArea, c.meters) << c.width << " x " << c.height;
    }
}

TEST (MasterStripKnob, IdentifiersAndReadOut)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MixerState mixer;
    MasterStrip strip (&mixer);

    EXPECT_EQ (strip.getComponentID(), "siren");
    EXPECT_EQ (strip.levelKnob->getComponentID(), "siren_volume");
    EXPECT_EQ (strip.levelKnob->slider.getComponentID(), "dots");
    EXPECT_DOUBLE_EQ (strip.levelKnob->slider.getValue(), 0.75);
    EXPECT_TRUE (strip.levelKnob->titleOnTop);

    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.75, "-2.5 dB"}, {1.0, "0.0 dB"}, {0.0, "-inf"}, {0.0009, "-inf"}, {0.001, "-60.0 dB"}};
    for (const auto& c : cases)
    {
        strip.levelKnob->slider.setValue (c.value, juce::dontSendNotification);
        strip.levelKnob->updateValueLabel();
        EXPECT_EQ (strip.levelKnob->valueLabel.getText(), c.text) << c.value;
    }
}

//==============================================================================
using MasterStripMeters = StripFixture;

TEST_F (MasterStripMeters, FullScalePeakLightsFifteenOfSeventeenSegments)
{
    mixer.peakLeft = 1.0f;
    mixer.peakRight = 0.0f;
    strip.timerCallback();

    const auto image = paintStrip();
    const auto left = readColumn (image, strip.meterArea, 0);
    const auto right = readColumn (image, strip.meterArea, 1);

    ASSERT_EQ (left.size(), 17u);
    for (int i = 0; i < 17; ++i)
    {
        const Led expected = i <= 12 ? Led::green : (i <= 14 ? Led::amber : Led::dark);
        EXPECT_EQ (left[(size_t) i], expected) << "segment " << i;
    }
    EXPECT_EQ (countLit (right), 0);
}

TEST_F (MasterStripMeters, RiseAtOnceAndFallByTheTickFactor)
{
    mixer.peakLeft = 0.5f;
    mixer.peakRight = 0.25f;
    strip.timerCallback();
    EXPECT_FLOAT_EQ (strip.displayPeakLeft, 0.5f);
    EXPECT_FLOAT_EQ (strip.displayPeakRight, 0.25f);

    mixer.peakLeft = 0.0f;
    mixer.peakRight = 0.0f;
    strip.timerCallback();
    EXPECT_FLOAT_EQ (strip.displayPeakLeft, 0.5f * 0.82f);
    EXPECT_FLOAT_EQ (strip.displayPeakRight, 0.25f * 0.82f);

    const int litAfterOneTick = countLit (readColumn (paintStrip(), strip.meterArea, 0));
    EXPECT_GT (litAfterOneTick, 10);

    // About 1.6 s of silence: 0.5 x 0.82^50 is far below -48 dB.
    for (int i = 0; i < 50; ++i)
        strip.timerCallback();
    EXPECT_EQ (countLit (readColumn (paintStrip(), strip.meterArea, 0)), 0);

    // A new peak lifts the meter on the very next tick.
    mixer.peakRight = 1.0f;
    strip.timerCallback();
    EXPECT_EQ (countLit (readColumn (paintStrip(), strip.meterArea, 1)), 15);
}

TEST_F (MasterStripMeters, PeaksThatAreNotNumbersOnlyLetTheMeterFall)
{
    mixer.peakLeft = 0.5f;
    strip.timerCallback();

    mixer.peakLeft = std::numeric_limits<float>::quiet_NaN();
    mixer.peakRight = std::numeric_limits<float>::infinity();
    strip.timerCallback();

    EXPECT_FLOAT_EQ (strip.displayPeakLeft, 0.5f * 0.82f);
    EXPECT_FLOAT_EQ (strip.displayPeakRight, 0.0f);
    EXPECT_EQ (countLit (readColumn (paintStrip(), strip.meterArea, 1)), 0);
}

TEST_F (MasterStripMeters, CollapsedStripShowsEightShortSegments)
{
    strip.setSize (80, 40);
    mixer.peakLeft = 1.0f;
    mixer.peakRight = 1.0f;
    strip.timerCallback();

    const auto lit = paintStrip();
    mixer.peakLeft = 0.0f;
    mixer.peakRight = 0.0f;
    for (int i = 0; i < 60; ++i)
        strip.timerCallback();
    const auto dark = paintStrip();

    // The LEDs are thinner than a pixel here (pitch 1.375), so a segment counts as lit where
    // its rows differ from the silent meter's. round (8 x 0.889) = 7 segments lit.
    const auto area = strip.meterArea.withTrimmedTop (11);
    const float pitch = (float) area.getHeight() / 8.0f;
    const int x = area.getX() + 2 + 6;
    std::vector<bool> segmentLit;
    for (int i = 0; i < 8; ++i)
    {
        const float bottom = (float) area.getBottom() - (float) i * pitch;
        const int y = (int) std::floor (bottom - pitch); // the row the LED's sliver falls in
        const auto a = lit.getPixelAt (x, y), b = dark.getPixelAt (x, y);
        segmentLit.push_back (std::abs (a.getGreen() - b.getGreen()) > 12);
    }

    EXPECT_EQ (segmentLit, (std::vector<bool>{true, true, true, true, true, true, true, false}));
}

TEST (MasterStripMeterScale, DecibelsMapOntoTheColumn)
{
    struct Case
    {
        float peak, norm;
    };
    // clang-format off
    const Case cases[] = {
        {1.0f, 48.0f / 54.0f}, {1.5f, (48.0f + 3.5218f) / 54.0f},
        {4.0f, 1.0f},          {0.0f, 0.0f},
        {0.00390625f, 0.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0.1f, 28.0f / 54.0f},
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_NEAR (MasterStrip::meterNormFor (c.peak), c.norm, 1.0e-4f) << c.peak;
}

//==============================================================================
using MasterStripLevel = StripFixture;

TEST_F (MasterStripLevel, KnobWritesAndFollowsTheEngineLevel)
{
    float engineLevel = 0.3f;
    int writes = 0;
    strip.getLevel = [&] { return engineLevel; };
    strip.setLevel = [&] (float v)
    {
        engineLevel = v;
        ++writes;
    };

    // The engine's level is pulled in without being written back.
    strip.timerCallback();
    EXPECT_NEAR (strip.levelKnob->slider.getValue(), 0.3, 1.0e-6);
    EXPECT_EQ (writes, 0);
    EXPECT_EQ (strip.levelKnob->valueLabel.getText(), MasterStrip::levelText (0.3));

    // Moving the knob writes the engine.
    strip.levelKnob->slider.setValue (0.6, juce::sendNotificationSync);
    EXPECT_NEAR (engineLevel, 0.6f, 1.0e-6f);
    EXPECT_EQ (writes, 1);

    // Changes smaller than a thousandth are not worth a move; a NaN level is ignored.
    engineLevel = 0.6005f;
    strip.syncLevelFromProcessor();
    EXPECT_NEAR (strip.levelKnob->slider.getValue(), 0.6, 1.0e-6);

    engineLevel = std::numeric_limits<float>::quiet_NaN();
    strip.syncLevelFromProcessor();
    EXPECT_NEAR (strip.levelKnob->slider.getValue(), 0.6, 1.0e-6);
    EXPECT_EQ (writes, 1);
}

TEST (MasterStripPlate, EmptyTitleDrawsNoTab)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component c;
    c.setSize (80, 40);

    const auto paintPlate = [&c] (const juce::String& title)
    {
        juce::Image image (juce::Image::ARGB, 80, 40, true);
        juce::Graphics g (image);
        MasterStrip::paintPlate (g, c, title);
        return image;
    };

    const auto plain = paintPlate ({});
    const auto titled = paintPlate ("MASTER");

    // The plate starts 7 below the top; only a title's tab reaches above it.
    EXPECT_EQ (plain.getPixelAt (20, 3).getAlpha(), 0);
    EXPECT_GT (titled.getPixelAt (20, 3).getAlpha(), 0);
    // The plate itself is the dark ground.
    EXPECT_EQ (plain.getPixelAt (40, 25), juce::Colour (0xff020604));
}
