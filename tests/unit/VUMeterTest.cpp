#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PixelChecks.h"
#include "TestHelpers.h"
#include "ui/lookandfeel/TromvaleLookAndFeel.h"
#include "ui/lookandfeel/VUMeter.h"

using testing_support::inf;
using testing_support::pixelNear;

namespace
{
// A meter whose clock the test turns by hand, so ticks see exactly the intervals wanted.
struct ClockedMeter : VUMeter
{
    double nowMs = 5000.0;

    double currentTimeMs() const override { return nowMs; }

    void tickAfter (double ms)
    {
        nowMs += ms;
        timerCallback();
    }

    // Ticks every `stepMs` until `totalMs` have passed.
    void run (double totalMs, double stepMs = 10.0)
    {
        for (double t = 0.0; t < totalMs - 1.0e-9; t += stepMs)
            tickAfter (stepMs);
    }

    using VUMeter::getDisplayedLevel;
    using VUMeter::getPeakLevel;
};

struct VUMeterTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;

    static juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

float fromDb (float dB)
{
    return std::pow (10.0f, dB / 20.0f);
}

//==============================================================================
TEST (VUMeter, LevelToPosition)
{
    struct Case
    {
        int count;
        float level;
        float expected;
    };

    const Case cases[] = {
        {40, 1.0f, 40.0f * 48.0f / 54.0f}, // 0 dB
        {40, 2.0f, 40.0f},                 // +6 dB fills the column
        {40, 10.0f, 40.0f},                // louder stays at the top
        {40, fromDb (-6.0f), 40.0f * 42.0f / 54.0f},
        {40, fromDb (-47.0f), 40.0f / 54.0f},
        {40, fromDb (-48.0f), 0.0f},
        {40, fromDb (-70.0f), 0.0f},
        {40, 3.9e-5f, 0.0f}, // below the silence floor
        {40, 0.0f, 0.0f},
        {40, -1.0f, 0.0f},
        {24, 0.5f, 24.0f * (20.0f * std::log10 (0.5f) + 48.0f) / 54.0f},
        {4, 1.0f, 4.0f * 48.0f / 54.0f},
        {40, nan, 0.0f},
        {40, inf, 0.0f},
        {40, -inf, 0.0f},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (VUMeter::levelToPosition (c.count, c.level), c.expected, 1.0e-3f)
            << "count " << c.count << ", level " << c.level;
}

//==============================================================================
TEST_F (VUMeterTest, TicksEvery16Milliseconds)
{
    VUMeter meter;
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 16);
}

TEST_F (VUMeterTest, RiseIsInstantFallHas130MsTimeConstant)
{
    ClockedMeter meter;
    meter.setLevels (0.5f, 1.0f);
    meter.tickAfter (16.0);
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel (0), 0.5f);
    EXPECT_FLOAT_EQ (meter.getDisplayedLevel (1), 1.0f);

    // Fall from 1.0 toward silence, sampled along the way (10 ms ticks).
    struct Point
    {
        double afterMs;
        float expected;
    };

    const Point fall[] = {{10.0, std::exp (-0.01f / 0.13f)},
                          {130.0, std::exp (-1.0f)},
                          {260.0, std::exp (-2.0f)},
                          {650.0, std::exp (-5.0f)}};

    meter.setLevels (0.0f, 0.0f);
    double elapsed = 0.0;

    for (const auto& p : fall)
    {
        meter.run (p.afterMs - elapsed);
        elapsed = p.afterMs;
        EXPECT_NEAR (meter.getDisplayedLevel (1), p.expected, p.expected * 1.0e-3f) << "after " << p.afterMs << " ms";
        EXPECT_NEAR (meter.getDisplayedLevel (0), 0.5f * p.expected, p.expected * 1.0e-3f)
            << "after " << p.afterMs << " ms";
    }

    // Falls toward a lower level rather than to silence.
    meter.setLevels (1.0f, 1.0f);
    meter.tickAfter (10.0);
    meter.setLevels (0.25f, 0.25f);
    meter.run (130.0);
    EXPECT_NEAR (meter.getDisplayedLevel (1), 0.25f + 0.75f * std::exp (-1.0f), 1.0e-3f);
    meter.run (2000.0);
    EXPECT_NEAR (meter.getDisplayedLevel (1), 0.25f, 1.0e-4f);
}

TEST_F (VUMeterTest, TickIntervalIsClamped)
{
    struct Case
    {
        double gapMs;
        float dtSeconds;
    };

    const Case cases[] = {{0.0, 0.001f}, {0.4, 0.001f}, {16.0, 0.016f}, {50.0, 0.05f}, {100.0, 0.1f}, {5000.0, 0.1f}};

    for (const auto& c : cases)
    {
        ClockedMeter meter;
        meter.setLevels (1.0f, 1.0f);
        meter.tickAfter (16.0);
        meter.setLevels (0.0f, 0.0f);
        meter.tickAfter (c.gapMs);
        EXPECT_NEAR (meter.getDisplayedLevel (0), std::exp (-c.dtSeconds / 0.13f), 1.0e-4f)
            << "gap " << c.gapMs << " ms";
    }
}

TEST_F (VUMeterTest, PeakHoldsHalfASecondThenFallsWith400MsTimeConstant)
{
    ClockedMeter meter;
    meter.setLevels (1.0f, 0.8f);
    meter.tickAfter (16.0);
    meter.setLevels (0.0f, 0.0f);

    meter.run (480.0);
    EXPECT_FLOAT_EQ (meter.getPeakLevel (0), 1.0f);
    EXPECT_FLOAT_EQ (meter.getPeakLevel (1), 0.8f);

    // 0.4 s and 0.8 s into the fall, give or take the tick in which the hold runs out.
    meter.run (420.0);
    EXPECT_NEAR (meter.getPeakLevel (0), std::exp (-1.0f), 0.01f);
    meter.run (400.0);
    EXPECT_NEAR (meter.getPeakLevel (0), std::exp (-2.0f), 0.005f);
    EXPECT_NEAR (meter.getPeakLevel (1), 0.8f * std::exp (-2.0f), 0.005f);

    meter.run (10000.0, 100.0);
    EXPECT_EQ (meter.getPeakLevel (0), 0.0f);
    EXPECT_EQ (meter.getDisplayedLevel (0), 0.0f);
}

TEST_F (VUMeterTest, NewPeakRestartsTheHold)
{
    ClockedMeter meter;
    meter.setLevels (0.5f, 0.5f);
    meter.tickAfter (16.0);
    meter.setLevels (0.0f, 0.0f);
    meter.run (700.0); // peak already sinking
    ASSERT_LT (meter.getPeakLevel (0), 0.5f);

    meter.setLevels (0.45f, 0.0f);
    meter.tickAfter (10.0);
    EXPECT_FLOAT_EQ (meter.getPeakLevel (0), 0.45f);
    meter.setLevels (0.0f, 0.0f);
    meter.run (450.0);
    EXPECT_FLOAT_EQ (meter.getPeakLevel (0), 0.45f);
}

TEST_F (VUMeterTest, NonFiniteLevelsShowSilence)
{
    const std::pair<float, float> inputs[] = {{nan, inf}, {-inf, nan}, {inf, -inf}};

    for (const auto& [left, right] : inputs)
    {
        ClockedMeter meter;
        meter.setLevels (left, right);
        meter.run (100.0);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (meter.getDisplayedLevel (ch), 0.0f);
            EXPECT_EQ (meter.getPeakLevel (ch), 0.0f);
        }
    }

    // Garbage after music: the meter falls as it would for silence and stays finite.
    ClockedMeter meter;
    meter.setLevels (1.0f, 1.0f);
    meter.tickAfter (16.0);
    meter.setLevels (nan, inf);
    meter.run (130.0);
    EXPECT_NEAR (meter.getDisplayedLevel (0), std::exp (-1.0f), 1.0e-3f);
    EXPECT_NEAR (meter.getDisplayedLevel (1), std::exp (-1.0f), 1.0e-3f);
    EXPECT_FLOAT_EQ (meter.getPeakLevel (1), 1.0f);
    meter.run (10000.0, 100.0);
    EXPECT_EQ (meter.getDisplayedLevel (1), 0.0f);
    EXPECT_EQ (meter.getPeakLevel (1), 0.0f);
}

//==============================================================================
// Painting. A 60 x 124 meter with 5 px segments: H = 120, 24 segments 4 px high with 1 px
// gaps; left column x 2..11, right column x 49..58, cells 1 px inside.
struct MeterGeometry
{
    static constexpr int cellX[2] = {3, 50};
    static constexpr int cellW = 7;
    static constexpr int segments = 24;

    static int cellTop (int j) { return 122 - 5 * (j + 1); }
};

// The lit cell's colour a little above its bottom edge: the LED gradient runs from the
// colour lightened at the top to the colour darkened at the bottom.
juce::Colour litCellColour (juce::Colour c, float fractionDown)
{
    const auto map = [c] (auto f)
    {
        return juce::Colour ((juce::uint8) f (c.getRed()), (juce::uint8) f (c.getGreen()),
                             (juce::uint8) f (c.getBlue()), c.getAlpha());
    };
    const auto top = map ([] (int v) { return (int) (255.0 - (255.0 - v) / 1.3); });
    const auto bottom = map ([] (int v) { return (int) (v / 1.2); });
    return top.interpolatedWith (bottom, fractionDown);
}

TEST_F (VUMeterTest, PaintsSegmentsInTheirZoneColours)
{
    ClockedMeter meter;
    meter.segmentPitch = 5.0f;
    meter.setBounds (0, 0, 60, 124);
    meter.setLevels (1.0f, 2.0f); // 0 dB lights 21.3 of 24; +6 dB lights all
    meter.tickAfter (16.0);
    const auto image = render (meter);

    const juce::Colour unlit (0xff12100b);
    const juce::Colour green (0xff3cb43c), amber (0xffcc9020), orange (0xffd06028), red (0xffdd3030);

    struct Cell
    {
        int column, segment;
        juce::Colour colour;
        bool lit;
    };

    // clang-format off
    const Cell cells[] = {
        { 0, 0, green, true },   { 0, 16, green, true },  { 0, 17, amber, true }, { 0, 20, amber, true },
        { 0, 22, unlit, false }, { 0, 23, unlit, false },
        { 1, 0, green, true },   { 1, 16, green, true },  { 1, 17, amber, true }, { 1, 21, orange, true },
        { 1, 22, red, true },
    };
    // clang-format on

    for (const auto& cell : cells)
    {
        const int x = MeterGeometry::cellX[cell.column] + 3;
        const int y = MeterGeometry::cellTop (cell.segment) + 3; // below the glass highlight
        const auto expected = cell.lit ? litCellColour (cell.colour, 3.5f / 4.0f) : cell.colour;
        EXPECT_TRUE (pixelNear (image, x, y, expected, 6)) << "column " << cell.column << ", segment " << cell.segment;
    }

    // The fresh peaks sit on the top lit cells: yellow over the left's orange cell 21, red
    // over the right's red cell 23.
    const auto marked = [] (juce::Colour cell, juce::uint32 mark)
    { return litCellColour (cell, 3.5f / 4.0f).overlaidWith (juce::Colour (mark).withAlpha ((juce::uint8) 0xd9)); };
    EXPECT_TRUE (pixelNear (image, MeterGeometry::cellX[0] + 3, MeterGeometry::cellTop (21) + 3,
                            marked (orange, 0xffeebb44), 4));
    EXPECT_TRUE (
        pixelNear (image, MeterGeometry::cellX[1] + 3, MeterGeometry::cellTop (23) + 3, marked (red, 0xffcc2020), 4));

    // Column ground between two cells.
    EXPECT_TRUE (
        pixelNear (image, MeterGeometry::cellX[0] + 3, MeterGeometry::cellTop (5) + 4, juce::Colour (0xff020604), 1));
}

TEST_F (VUMeterTest, PeakMarkShowsHeldPeakAboveFallingLevel)
{
    ClockedMeter meter;
    meter.segmentPitch = 5.0f;
    meter.setBounds (0, 0, 60, 124);
    meter.setLevels (1.0f, fromDb (-29.0f));
    meter.tickAfter (16.0);
    meter.setLevels (0.0f, 0.0f);
    meter.run (400.0); // level down to about -27 dB, peak still held at 0 dB
    const auto image = render (meter);

    const auto at = [] (int column, int segment)
    { return juce::Point<int> (MeterGeometry::cellX[column] + 3, MeterGeometry::cellTop (segment) + 2); };

    const juce::Colour unlit (0xff12100b);
    const auto mark = [&unlit] (juce::uint32 argb)
    { return unlit.overlaidWith (juce::Colour (argb).withAlpha ((juce::uint8) 0xd9)); };

    // Left: 0 dB peak in segment 21 (21/23 of the column: the yellow mark), cells below unlit.
    EXPECT_TRUE (pixelNear (image, at (0, 21).x, at (0, 21).y, mark (0xffeebb44), 3));
    EXPECT_TRUE (pixelNear (image, at (0, 20).x, at (0, 20).y, unlit, 1));
    EXPECT_TRUE (pixelNear (image, at (0, 22).x, at (0, 22).y, unlit, 1));

    // Right: -29 dB peak in segment 8 (green mark).
    EXPECT_TRUE (pixelNear (image, at (1, 8).x, at (1, 8).y, mark (0xff33dd77), 3));
    EXPECT_TRUE (pixelNear (image, at (1, 9).x, at (1, 9).y, unlit, 1));
}

TEST_F (VUMeterTest, TopPeakMarkIsRed)
{
    ClockedMeter meter;
    meter.segmentPitch = 5.0f;
    meter.setBounds (0, 0, 60, 124);
    meter.setLevels (4.0f, 4.0f);
    meter.tickAfter (16.0);
    meter.setLevels (0.0f, 0.0f);
    meter.run (400.0);
    const auto image = render (meter);

    const auto mark = juce::Colour (0xff12100b).overlaidWith (juce::Colour (0xffcc2020).withAlpha ((juce::uint8) 0xd9));
    EXPECT_TRUE (pixelNear (image, MeterGeometry::cellX[0] + 3, MeterGeometry::cellTop (23) + 2, mark, 3));
}

TEST_F (VUMeterTest, SilentOrNonFiniteMeterLightsNothing)
{
    for (const float level : {0.0f, 3.9e-5f, nan, inf})
    {
        ClockedMeter meter;
        meter.segmentPitch = 5.0f;
        meter.setBounds (0, 0, 60, 124);
        meter.setLevels (level, level);
        meter.tickAfter (16.0);
        const auto image = render (meter);

        for (int column = 0; column < 2; ++column)
            for (int j = 0; j < MeterGeometry::segments; ++j)
                ASSERT_TRUE (pixelNear (image, MeterGeometry::cellX[column] + 3, MeterGeometry::cellTop (j) + 2,
                                        juce::Colour (0xff12100b), 1))
                    << "level " << level << ", column " << column << ", segment " << j;
    }
}

// The segment count seen in the picture of a silent meter: runs of rows down the middle of
// the left column that are mostly unlit cell (ff12100b) rather than column ground (ff020604).
int countCells (const juce::Image& image, int x)
{
    int runs = 0;
    bool inRun = false;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto c = image.getPixelAt (x, y);
        const bool cell = c.getAlpha() == 0xff && (int) c.getRed() + (int) c.getGreen() + (int) c.getBlue() > 36;

        if (cell && !inRun)
            ++runs;

        inRun = cell;
    }

    return runs;
}

TEST_F (VUMeterTest, SegmentCountFollowsPitchAndHeight)
{
    struct Case
    {
        int height;
        float pitch;
        int segments;
    };

    const Case cases[] = {{120, 5.0f, 23}, {24, 5.0f, 4},    {124, 0.0f, 40}, {124, 0.5f, 40},
                          {300, 2.0f, 40}, {124, 100.0f, 4}, {64, 3.0f, 20}};

    for (const auto& c : cases)
    {
        ClockedMeter meter;
        meter.segmentPitch = c.pitch;
        meter.setBounds (0, 0, 60, c.height);
        EXPECT_EQ (countCells (render (meter), 6), c.segments) << "height " << c.height << ", pitch " << c.pitch;
    }
}

TEST_F (VUMeterTest, TooSmallMeterDrawsNothing)
{
    struct Case
    {
        int w, h;
        bool drawn;
    };

    const Case cases[] = {{3, 100, false}, {4, 100, false}, {5, 100, false}, {6, 100, true},
                          {60, 19, false}, {60, 23, false}, {60, 24, true}};

    for (const auto& c : cases)
    {
        ClockedMeter meter;
        meter.setBounds (0, 0, c.w, c.h);
        meter.setLevels (1.0f, 1.0f);
        meter.tickAfter (16.0);
        EXPECT_EQ (!testing_support::isBlank (render (meter)), c.drawn) << c.w << " x " << c.h;
    }
}

TEST_F (VUMeterTest, ScaleIsLabelledBetweenTheColumns)
{
    TromvaleLookAndFeel lnf; // its read-out face, whatever fonts the machine has
    ClockedMeter meter;
    meter.setLookAndFeel (&lnf);
    meter.setBounds (0, 0, 60, 124);
    const auto image = render (meter);

    // Some grey text pixels in each label's box, and none in the gaps between far-apart labels.
    const auto hasText = [&image] (int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = 16; x < 33; ++x) // clear of the ticks at both edges
                if (image.getPixelAt (x, y).getAlpha() > 0x60)
                    return true;

        return false;
    };

    // 40 segments of 2 px: the "0" mark sits near y = 13.3, "-48" near y = 121, "-36" near y = 95.
    EXPECT_TRUE (hasText (8, 20));
    EXPECT_TRUE (hasText (90, 101));
    EXPECT_TRUE (hasText (112, 124));
    EXPECT_FALSE (hasText (102, 110)); // between -36 and -48

    meter.setLookAndFeel (nullptr);
}
} // namespace
