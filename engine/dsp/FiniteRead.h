#pragma once

#include <atomic>
#include <cmath>

/*
    Control fields are written directly by the panels, the session reader, programs and host
    automation. A value that is not a finite number must never reach the sound: the audio
    thread keeps the last good value instead, and puts it back into the field (only if the bad
    value is still there) so that the displays and the host push read a number too.
*/
inline float readFinite (std::atomic<float>& field, float& lastGood) noexcept
{
    float value = field.load (std::memory_order_relaxed);

    if (std::isfinite (value))
    {
        lastGood = value;
        return value;
    }

    field.compare_exchange_strong (value, lastGood, std::memory_order_relaxed);
    return lastGood;
}

/** The same rule for a plain field that only its owner writes. */
inline float keepFinite (float value, float& lastGood) noexcept
{
    if (std::isfinite (value))
        lastGood = value;

    return lastGood;
}
