#pragma once

#include "engine/dsp/SilenceFloor.h"

/** One second-order section's coefficients, already divided by a0. */
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/** One channel's memory of a biquad: transposed direct form II, with the arithmetic of the
    framework's IIR filter (so swapping one for the other changes no sample), and a memory
    that can be asked whether it holds anything. */
struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;

    float process (const Biquad& c, float x) noexcept
    {
        const float y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    /** With nothing in memory, silence in gives silence out. */
    bool isClear() const noexcept { return s1 == 0.0f && s2 == 0.0f; }

    /** Lets a dying memory reach zero: near the smallest floats a recursive filter can ring
        on for good in its own rounding. */
    void settle() noexcept
    {
        s1 = snapToSilence (s1);
        s2 = snapToSilence (s2);
    }
};
