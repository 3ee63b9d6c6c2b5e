#pragma once

#include <algorithm>
#include <cmath>

/*
    A phase clock of the form { phase += step; if (phase >= 1) phase -= 1; }, advanced over
    many steps at once with exactly the result the steps one by one would give, so that a
    stage resting in silence can keep its clocks where the sounding path would have them.

    Inside one binade [2^(e-1), 2^e) every representable phase is a multiple of the binade's
    unit u, so phase + step rounds to phase + r, with r the step rounded to a multiple of u:
    the same r for every phase of the binade (unless the step lies exactly halfway between
    two multiples, where the rounding depends on the phase). A run of steps that stays inside
    the binade is then one exact multiplication. Steps near a binade's top, the wrap, a zero
    phase and the halfway case are taken one at a time.
*/
namespace phase_advance_detail
{
inline bool stepOnce (double& phase, double step) noexcept
{
    phase += step;

    if (phase >= 1.0)
    {
        phase -= 1.0;
        return true;
    }

    return false;
}
} // namespace phase_advance_detail

/** Advances the phase by up to maxSteps steps, stopping right after the first step that
    wraps. Returns the number of steps taken; wrapped tells whether the last one wrapped. */
inline int advancePhaseUntilWrap (double& phase, double step, int maxSteps, bool& wrapped) noexcept
{
    using phase_advance_detail::stepOnce;

    wrapped = false;

    // A step of zero (or one too small to move the phase) leaves it where it is for good.
    if (step == 0.0)
        return maxSteps;

    int taken = 0;

    while (taken < maxSteps)
    {
        // Far below 1 the binade's unit would leave the normal range: one step at a time.
        if (phase > 0x1p-900 && phase < 1.0 && step > 0.0 && step < 1.0)
        {
            int exponent = 0;
            std::frexp (phase, &exponent);
            const double unit = std::ldexp (1.0, exponent - 53);
            const double units = step / unit;
            const double whole = std::floor (units);
            const double fraction = units - whole;

            if (fraction != 0.5)
            {
                const double increment = fraction > 0.5 ? whole + 1.0 : whole;

                if (increment == 0.0)
                    return maxSteps;

                // Step k of the run is exact while phase + k r + step < 2^e - u / 2; the margin
                // of two steps covers the rounding of this estimate.
                const double room =
                    std::floor (((std::ldexp (1.0, exponent) - phase) / unit - units - 0.5) / increment) - 2.0;

                if (room >= 1.0)
                {
                    const int run = (int) std::min (room, (double) (maxSteps - taken));
                    phase += (double) run * (increment * unit);
                    taken += run;
                    continue;
                }
            }
        }

        ++taken;

        if (stepOnce (phase, step))
        {
            wrapped = true;
            return taken;
        }
    }

    return taken;
}

/** Advances the phase by numSteps steps, wrapping as often as it must. */
inline void advancePhase (double& phase, double step, int numSteps) noexcept
{
    bool wrapped = false;

    for (int left = numSteps; left > 0;)
        left -= advancePhaseUntilWrap (phase, step, left, wrapped);
}
