#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/editor/MasterStrip.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"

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

namespace master_strip_test
{
// Where a number of the dB scale leaves ink: in the numbers' column (the rightmost 13 units of
// the segment area), off the ticks' rows, with the meters dark, a pixel redder than the unlit
// LEDs (18) and the plate (2) ever are.
bool isNumberInk (juce::Colour c)
{
    return c.getRed() >= 22;
}

// A row of the picture that a tick (1 unit high at `tickY`) touches at `scale`.
bool onATick (const std::array<MasterStrip::ScaleMark, 4>& marks, int row, float scale)
{
    for (const auto& mark : marks)
        if ((float) row + 1.0f > (float) mark.tickY * scale - 0.5f &&
            (float) row < (float) (mark.tickY + 1) * scale + 0.5f)
            return true;

    return false;
}

juce::Rectangle<int> scaled (juce::Rectangle<int> r, float scale)
{
    return r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
}

void savePicture (const juce::Image& image, const char* name)
{
    const auto file = juce::File (FENMARQ_BUILD_DIR).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (image, out));
}
} // namespace master_strip_test

// The dB scale's numbers on the strip beside the siren section expanded (216 high) and collapsed
// (40 high), painted at each of the window's sizes: every number drawn has room to be read (its
// box inside the meter area, clear of every other number's and of the other marks' ticks, wide
// and tall enough for its text), and its ink stays in its box; 0 dB is always numbered; every
// mark keeps its tick. The pictures
// (as painted, and four times enlarged) go to the build folder as MasterStripScale*.png.
TEST (MasterStripMeterScale, NumbersAreDrawnOnlyWhereTheyHaveRoom)
{
    using namespace master_strip_test;
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<SharedLookAndFeel> look; // the instrument's typefaces
    MixerState mixer;
    MasterStrip strip (&mixer);
    strip.stopTimer();

    const float scales[] = {0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f};
    const int heights[] = {216, 40};
    juce::Image sheet (juce::Image::ARGB, 6 * 124, 216 * 3 / 2 + 40 * 3 / 2 + 12, true);

    for (int h = 0; h < 2; ++h)
    {
        SCOPED_TRACE (heights[h]);
        strip.setSize (80, heights[h]);
        const auto marks = strip.scaleMarks();
        const auto font = MasterStrip::scaleFont();

        std::vector<juce::Rectangle<int>> drawn;
        for (const auto& mark : marks)
        {
            if (mark.numberBox.isEmpty())
                continue;

            const auto text = juce::String (mark.decibels);
            EXPECT_LE (font.getStringWidthFloat (text), (float) mark.numberBox.getWidth()) << text;
            EXPECT_LE (font.getHeight(), (float) mark.numberBox.getHeight()) << text;
            EXPECT_TRUE (strip.meterArea.contains (mark.numberBox)) << text;

            for (const auto& other : drawn)
                EXPECT_FALSE (other.intersects (mark.numberBox)) << text;

            for (const auto& other : marks)
                EXPECT_FALSE (other.tickY >= mark.numberBox.getY() && other.tickY < mark.numberBox.getBottom())
                    << text << " struck through by the tick of " << other.decibels;

            drawn.push_back (mark.numberBox);
        }

        EXPECT_FALSE (marks[0].numberBox.isEmpty()) << "0 dB";
        EXPECT_EQ (drawn.size(), heights[h] == 216 ? 4u : 1u); // collapsed: 0 dB alone

        for (int s = 0; s < 6; ++s)
        {
            const float scale = scales[s];
            SCOPED_TRACE (scale);
            juce::Image image (juce::Image::ARGB, juce::roundToInt (80 * scale), juce::roundToInt (heights[h] * scale),
                               true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                strip.paintEntireComponent (g, true);
            }

            // Ink of a number lies only in a drawn number's box (a pixel of edge around it) or
            // nowhere over the segments, and every drawn number leaves some.
            const auto area = strip.meterArea.withTrimmedTop (11);
            const auto column =
                scaled ({area.getRight() - 13, strip.meterArea.getY(), 13, strip.meterArea.getHeight()}, scale);
            std::vector<int> inkIn (drawn.size(), 0);
            int strayInk = 0;

            for (int y = column.getY(); y < column.getBottom(); ++y)
            {
                if (onATick (marks, y, scale))
                    continue;

                for (int x = column.getX(); x < column.getRight(); ++x)
                {
                    if (!isNumberInk (image.getPixelAt (x, y)))
                        continue;

                    bool inABox = false;
                    for (size_t i = 0; i < drawn.size(); ++i)
                    {
                        if (scaled (drawn[i], scale).expanded (1).contains (x, y))
                        {
                            ++inkIn[i];
                            inABox = true;
                        }
                    }

                    // Above the segments is the L / R row, whose letters are no numbers.
                    if (!inABox && (float) y >= (float) area.getY() * scale)
                        ++strayInk;
                }
            }

            EXPECT_EQ (strayInk, 0);
            for (size_t i = 0; i < drawn.size(); ++i)
                EXPECT_GT (inkIn[i], 0) << "number " << i;

            // Every tick is drawn across the columns, brighter than what lies beside it.
            for (const auto& mark : marks)
            {
                int brightest = 0;
                for (int y = (int) std::floor ((float) mark.tickY * scale - 0.5f);
                     y <= (int) std::ceil ((float) (mark.tickY + 1) * scale); ++y)
                    brightest = juce::jmax (
                        brightest,
                        (int) image.getPixelAt (juce::roundToInt ((float) (area.getX() + 4) * scale), y).getRed());
                EXPECT_GE (brightest, 30) << "tick of " << mark.decibels;
            }

            juce::Graphics g (sheet);
            g.drawImageAt (image, s * 124, h == 0 ? 0 : 216 * 3 / 2 + 12);
        }
    }

    savePicture (sheet, "MasterStripScale.png");
    juce::Image enlarged (juce::Image::ARGB, sheet.getWidth() * 4, sheet.getHeight() * 4, true);
    {
        juce::Graphics g (enlarged);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (sheet, juce::AffineTransform::scale (4.0f));
    }
    savePicture (enlarged, "MasterStripScaleEnlarged.png");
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
