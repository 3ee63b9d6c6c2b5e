#include "engine/dsp/PhaseAdvance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

/** The clock as the sounding path runs it, one step at a time. */
int stepUntilWrap (double& phase, double step, int maxSteps, bool& wrapped)
{
    wrapped = false;

    for (int k = 1; k <= maxSteps; ++k)
    {
        phase += step;

        if (phase >= 1.0)
        {
            phase -= 1.0;
            wrapped = true;
            return k;
        }
    }

    return maxSteps;
}
} // namespace

// A resting echo keeps its wow, flutter and sample-and-hold clocks where the sounding path
// would have them: any difference, however small, would change the next note's echo.
TEST (PhaseAdvance, ManyStepsAtOnceLandExactlyWhereSingleStepsDo)
{
    std::vector<double> steps;

    // The clocks' own rates at every rate the instrument runs at, and their extremes.
    for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
        for (double hz : {0.0, 0.1, 0.5, 2.0, 3.0, 6.0, 15.0, 20.0})
            steps.push_back (hz / rate);

    // Steps halfway between two multiples of a binade's unit, where the rounding of each step
    // depends on the phase it lands on.
    for (double halfway : {0x1.8p-53, 0x1.8p-54, 0x1.0000000000004p-17, 0x1.0000000000004p-10})
        steps.push_back (halfway);

    std::mt19937_64 gen (14);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::uniform_real_distribution<double> slow (1.0e-8, 1.0e-2);

    for (int k = 0; k < 20; ++k)
        steps.push_back (slow (gen));

    const double startPhases[] = {0.0, 0x1p-53, 1.0e-12, 0.25, 0.5 - 1.0e-9, 0.5, 0.75, 1.0 - 0x1p-53};

    for (double step : steps)
    {
        std::vector<double> starts (std::begin (startPhases), std::end (startPhases));
        for (int k = 0; k < 4; ++k)
            starts.push_back (unit (gen));

        for (double start : starts)
        {
            for (int numSteps : {1, 7, 256, 4096, 100000})
            {
                double jumped = start, stepped = start;
                bool jumpWrapped = false, stepWrapped = false;
                const int jumpTaken = advancePhaseUntilWrap (jumped, step, numSteps, jumpWrapped);
                const int stepTaken = stepUntilWrap (stepped, step, numSteps, stepWrapped);

                ASSERT_EQ (jumpTaken, stepTaken) << step << " from " << start << " over " << numSteps;
                ASSERT_EQ (jumpWrapped, stepWrapped) << step << " from " << start << " over " << numSteps;
                ASSERT_TRUE (sameBits (jumped, stepped))
                    << step << " from " << start << " over " << numSteps << ": " << jumped << " vs " << stepped;

                double whole = start, single = start;
                advancePhase (whole, step, numSteps);
                for (int n = 0; n < numSteps; ++n)
                    stepUntilWrap (single, step, 1, stepWrapped);

                ASSERT_TRUE (sameBits (whole, single)) << step << " from " << start << " over " << numSteps;
            }
        }
    }
}
