#pragma once

#include <cmath>

/*
    Recursive states (filter memories, feedback lines) that decay toward zero can stall just
    above the smallest normal float, where one more multiply by a coefficient near 1 rounds back
    to the same value: the tail then never reaches digital silence. Anything below this floor,
    some 400 dB under full scale, is taken as silence.
*/
constexpr float silenceFloor = 1.0e-20f;

inline float snapToSilence (float x) noexcept
{
    return std::abs (x) < silenceFloor ? 0.0f : x;
}

/** One step of a one-pole low-pass, state += (input - state) * coeff, that comes to rest at zero:
    with denormals flushed, (input - state) * coeff underflows to nothing once a decaying state
    is tiny enough, and the state would otherwise stand there for good. */
inline float onePoleStep (float state, float input, float coeff) noexcept
{
    return snapToSilence (state + (input - state) * coeff);
}
