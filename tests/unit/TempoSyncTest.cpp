#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/TempoState.h"
#include "ui/effects/TempoSync.h"

namespace
{
// The tempo after each tap of a series of taps at the given clock readings (ms).
std::vector<double> tempiAfterTaps (TempoState& tempo, const std::vector<double>& tapTimes)
{
    std::vector<double> tempi;
    for (auto t : tapTimes)
    {
        registerTap (tempo, t);
        tempi.push_back (tempo.bpm);
    }
    return tempi;
}

TEST (TempoSync, TapsGiveTheTempoOfTheirMeanGap)
{
    struct Case
    {
        const char* what;
        std::vector<double> taps;
        std::vector<double> expectedBpm; // after each tap
    };

    const Case cases[] = {
        {"steady 500 ms", {1000, 1500, 2000, 2500}, {0, 120, 120, 120}},
        {"first gap drops out after the fifth",
         {1000, 1400, 1900, 2400, 2900, 3400},
         {0, 150, 60000.0 / 450.0, 60000.0 / (1400.0 / 3.0), 60000.0 / 475.0, 120}},
        {"a pause of 3 s starts a new series and keeps the tempo", {1000, 1500, 4500, 5250}, {0, 120, 120, 80}},
        {"just under the pause still counts", {1000, 3999.5}, {0, 60000.0 / 2999.5}},
        {"no upper limit", {1000, 1001}, {0, 60000}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempoState tempo;
        const auto tempi = tempiAfterTaps (tempo, c.taps);
        ASSERT_EQ (tempi.size(), c.expectedBpm.size());
        for (size_t i = 0; i < tempi.size(); ++i)
            EXPECT_NEAR (tempi[i], c.expectedBpm[i], 1.0e-9) << "after tap " << i + 1;
        EXPECT_DOUBLE_EQ (tempo.lastTapMs, c.taps.back());
    }
}

TEST (TempoSync, AtMostFourGapsAreKeptAndAPauseReleasesThem)
{
    TempoState tempo;
    for (int i = 0; i < 12; ++i)
    {
        registerTap (tempo, 1000.0 + 400.0 * i);
        EXPECT_LE (tempo.tapIntervals.size(), maxTapIntervals);
    }
    EXPECT_EQ (tempo.tapIntervals.size(), 4);

    registerTap (tempo, 1000.0 + 400.0 * 11 + 3000.0);
    EXPECT_EQ (tempo.tapIntervals.size(), 0);
    EXPECT_DOUBLE_EQ (tempo.bpm, 150.0);
}

TEST (TempoSync, TapsOnTheSameReadingNeverMakeTheTempoInfinite)
{
    TempoState tempo;
    tempiAfterTaps (tempo, {2000, 2500});
    ASSERT_DOUBLE_EQ (tempo.bpm, 120.0);

    // A repeated reading or a clock seen running backwards starts a new series.
    for (double t : {2500.0, 2400.0, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE (t);
        registerTap (tempo, t);
        EXPECT_TRUE (std::isfinite (tempo.bpm));
        EXPECT_DOUBLE_EQ (tempo.bpm, 120.0);
    }

    registerTap (tempo, 2400.0 + 600.0);
    EXPECT_DOUBLE_EQ (tempo.bpm, 100.0);
}

TEST (TempoSync, HostTempoThenTapsThenHostAgain)
{
    // The tap series carries on from whatever tempo the record holds.
    TempoState tempo;
    tempo.bpm = 128.0; // as the processor's timer writes it
    registerTap (tempo, 5000.0);
    EXPECT_DOUBLE_EQ (tempo.bpm, 128.0);
    registerTap (tempo, 5666.0 + 2.0 / 3.0);
    EXPECT_NEAR (tempo.bpm, 90.0, 1.0e-9);
}

TEST (TempoSync, DivisionTableMatchesItsNames)
{
    // Each name says how long the division is: "1/n" is n-th of a bar, "D" half as long again,
    // "T" two thirds.
    ASSERT_EQ (numSyncDivisions, 19);
    EXPECT_STREQ (syncDivisions[defaultSyncDivisionId - 1].text, "1/8 D");

    for (const auto& d : syncDivisions)
    {
        SCOPED_TRACE (d.text);
        const juce::String text (d.text);
        const auto fraction = text.upToFirstOccurrenceOf (" ", false, false);
        const double bars = fraction.upToFirstOccurrenceOf ("/", false, false).getDoubleValue() /
                            fraction.fromFirstOccurrenceOf ("/", false, false).getDoubleValue();
        const double modifier = text.endsWith (" D") ? 1.5 : text.endsWith (" T") ? 2.0 / 3.0 : 1.0;
        EXPECT_NEAR (d.barFraction, bars * modifier, 1.0e-7);
    }
}

TEST (TempoSync, SyncedTimeAndReadOutEdges)
{
    struct Case
    {
        double bpm;
        int id;
        bool dotted;
        double expectedMs;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const Case cases[] = {
        {120.0, 1, false, 2000.0},   {120.0, 0, false, 2000.0}, // below the table: its first row
        {120.0, 25, false, 41.6667}, {120.0, 11, true, 375.0},  // above: its last row
        {0.0, 12, false, 0.0},       {-90.0, 12, false, 0.0},
        {inf, 12, false, 0.0},       {std::numeric_limits<double>::quiet_NaN(), 12, false, 0.0},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NEAR (syncedDelayMs (c.bpm, c.id, c.dotted), c.expectedMs, 1.0e-3) << c.bpm << " " << c.id;

    EXPECT_EQ (bpmText (120.0), "120.0 BPM");
    EXPECT_EQ (bpmText (97.26), "97.3 BPM");
    EXPECT_EQ (bpmText (0.0), "-- BPM");
    EXPECT_EQ (bpmText (inf), "-- BPM");
}
} // namespace
