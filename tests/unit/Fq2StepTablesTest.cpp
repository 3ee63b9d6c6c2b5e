/*
 * Checks the FQ2 knob step tables and the two helpers that read them: the exact contents and sizes
 * of the pitch, rate and depth tables, snapping a frequency to the nearest equal-tempered semitone
 * tuned to 440 Hz, and finding a table's nearest entry. Inputs include NaN, infinities, negatives,
 * a one-entry table and a zero count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/editor/Fq2StepTables.h"

TEST (Fq2StepTables, TablesHoldTheKnobSteps)
{
    const double pitches[] = {82.41, 98, 110, 139, 165, 196, 220, 277, 330, 392, 440, 523.25};
    const double rates[] = {0.33, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8, 12, 16};

    ASSERT_EQ (fq2NumPitchSteps, 12);
    ASSERT_EQ (fq2NumRateSteps, 12);
    ASSERT_EQ (fq2NumDepthSteps, 25);

    for (int i = 0; i < 12; ++i)
    {
        // Exact equality on doubles: each table entry must be this very literal, not merely close
        // to it.
        EXPECT_EQ (fq2PitchSteps[i], pitches[i]) << i;
        EXPECT_EQ (fq2RateSteps[i], rates[i]) << i;
    }

    // The 25 depth steps are the whole numbers 0 through 24.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ (fq2DepthSteps[i], (double) i);
}

TEST (Fq2StepTables, SnapToSemitone)
{
    // 440 * 2^(-105/12) is 105 semitones below 440 Hz, about 1.02 Hz; inputs at 1 Hz, zero,
    // negative or not finite all expect this floor.
    const double lowest = 440.0 * std::pow (2.0, -105.0 / 12.0); // the semitone nearest 1 Hz
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double in, out;
    };

    // clang-format off
    const Case cases[] = {
        { 450.0, 440.0 },          { 440.0, 440.0 },         { 453.0, 466.1637615 },
        { 82.41, 82.4068892 },     { 139.0, 138.5913155 },   { 523.25, 523.2511306 },
        { 1.0, lowest },           { 0.0, lowest },          { -300.0, lowest },
        { nan, lowest },           { inf, lowest },          { -inf, lowest },
        { 20000.0, 19912.1269582 },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_NEAR (snapToSemitone (c.in), c.out, 1e-6) << c.in;
}

TEST (Fq2StepTables, NearestIndexPrefersTheLowerOnATie)
{
    struct Case
    {
        const double* table;
        int count;
        double x;
        int index;
    };

    const double single[] = {5.0};
    // On a tie the lower index is expected, so 104, halfway between 98 and 110, gives 1; NaN and a
    // count of 0 both expect index 0.
    const Case cases[] = {
        {fq2PitchSteps, fq2NumPitchSteps, 120.0, 2},
        {fq2PitchSteps, fq2NumPitchSteps, 104.0, 1}, // halfway between 98 and 110
        {fq2PitchSteps, fq2NumPitchSteps, 0.0, 0},
        {fq2PitchSteps, fq2NumPitchSteps, 9000.0, 11},
        {fq2PitchSteps, fq2NumPitchSteps, 277.0, 7},
        {fq2RateSteps, fq2NumRateSteps, 0.4, 0},
        {fq2RateSteps, fq2NumRateSteps, 14.0, 10}, // halfway between 12 and 16
        {fq2DepthSteps, fq2NumDepthSteps, 12.5, 12},
        {fq2DepthSteps, fq2NumDepthSteps, -3.0, 0},
        {fq2DepthSteps, fq2NumDepthSteps, std::numeric_limits<double>::quiet_NaN(), 0},
        {single, 1, 1000.0, 0},
        {fq2PitchSteps, 0, 440.0, 0},
    };

    for (const auto& c : cases)
        EXPECT_EQ (nearestIndexInTable (c.table, c.count, c.x), c.index) << c.x << " in " << c.count;
}
