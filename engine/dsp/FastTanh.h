#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/*
    tanh for the saturators that run on every sample: within two units in the last place of
    std::tanh, and free of branches and library calls, so that a loop over a block turns into
    SIMD code. Below |x| = 0.625 an odd polynomial; above, 1 - 2 / (e^2|x| + 1) with e^y from
    a range-reduced polynomial; beyond |x| = 9 the result is +-1 in float anyway. Choices are
    made with bit masks: the compiler will not turn a comparison of floats into a blend while
    floating-point traps are possible.
*/
namespace fast_tanh_detail
{
inline std::int32_t bitsOf (float f) noexcept
{
    std::int32_t b;
    std::memcpy (&b, &f, sizeof (b));
    return b;
}

inline float fromBits (std::int32_t b) noexcept
{
    float f;
    std::memcpy (&f, &b, sizeof (f));
    return f;
}

inline float pick (bool condition, float whenTrue, float whenFalse) noexcept
{
    const std::int32_t mask = -(std::int32_t) condition;
    return fromBits ((bitsOf (whenTrue) & mask) | (bitsOf (whenFalse) & ~mask));
}
} // namespace fast_tanh_detail

inline float fastTanh (float x) noexcept
{
    using namespace fast_tanh_detail;

    const float magnitude = std::fabs (x);
    const float ax = pick (std::isless (magnitude, 9.0f), magnitude, 9.0f);

    const float z = x * x;
    const float small =
        ((((-5.70498872745e-3f * z + 2.06390887954e-2f) * z - 5.37397155531e-2f) * z + 1.33314422036e-1f) * z -
         3.33332819422e-1f) *
            z * x +
        x;

    // e^y for y = 2|x| in 0..18: y = n ln 2 + r, |r| <= ln 2 / 2.
    const float y = 2.0f * ax;
    const auto n = (std::int32_t) (y * 1.44269504088896341f + 0.5f);
    const float fn = (float) n;
    const float r = (y - fn * 0.693359375f) + fn * 2.12194440e-4f;
    const float p = (((((1.9875691500e-4f * r + 1.3981999507e-3f) * r + 8.3334519073e-3f) * r + 4.1665795894e-2f) * r +
                      1.6666665459e-1f) *
                         r +
                     5.0000001201e-1f) *
                        (r * r) +
                    r + 1.0f;
    const float large = std::copysign (1.0f - 2.0f / (p * fromBits ((n + 127) << 23) + 1.0f), x);

    return pick (std::isless (ax, 0.625f), small, large);
}

inline void fastTanhInPlace (float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        data[i] = fastTanh (data[i]);
}
