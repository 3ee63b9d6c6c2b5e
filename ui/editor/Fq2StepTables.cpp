/*
 * Fits arbitrary values to the FQ2 steps: a frequency snapped to equal temperament, or the table
 * entry nearest by linear scan.
 */
#include "Fq2StepTables.h"

#include <algorithm>
#include <cmath>

double snapToSemitone (double hz) noexcept
{
    const double f = std::isfinite (hz) ? std::max (hz, 1.0) : 1.0;
    // Example: 450 Hz gives 69.39, which rounds to MIDI note 69, so 440 Hz comes back.
    const long note = std::lround (12.0 * std::log2 (f / 440.0) + 69.0);
    return 440.0 * std::pow (2.0, (double) (note - 69) / 12.0);
}

int nearestIndexInTable (const double* table, int count, double x) noexcept
{
    if (table == nullptr || count < 2)
        return 0;

    int best = 0;
    double bestDistance = std::abs (x - table[0]);

    for (int i = 1; i < count; ++i)
    {
        const double distance = std::abs (x - table[i]);

        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return best;
}
