#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace testing_support
{
// Values a host or a file may hand over that no setting can take.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The limiter's default ceiling: no output sample may go above it.
constexpr float limiterCeiling = 0.977f;

// The level the voice itself counts as silence (its envelope's rest threshold): -100 dBFS.
constexpr float silence = 1.0e-5f;

/** Two channels of a render. */
struct Stereo
{
    Stereo() = default;
    explicit Stereo (size_t n) : left (n, 0.0f), right (n, 0.0f) {}
    size_t size() const { return left.size(); }

    std::vector<float> left, right;
};

inline int samples (double seconds, double rate)
{
    return (int) std::lround (seconds * rate);
}

/** Fundamental frequency of a steady tone, from the normalised autocorrelation of the signal
    itself with parabolic interpolation around the first strong peak. */
inline double estimatePitchHz (const float* x, int n, double sampleRate, double minHz = 20.0, double maxHz = 5000.0)
{
    const int minLag = std::max (2, (int) std::floor (sampleRate / maxHz));
    const int maxLag = std::min (n / 2, (int) std::ceil (sampleRate / minHz));
    if (maxLag <= minLag + 2)
        return 0.0;

    const int window = n - maxLag;
    std::vector<double> r ((size_t) maxLag + 2, 0.0);

    for (int lag = minLag - 1; lag <= maxLag + 1 && lag < n; ++lag)
    {
        double acc = 0.0, e0 = 0.0, e1 = 0.0;
        for (int i = 0; i < window && i + lag < n; ++i)
        {
            acc += (double) x[i] * x[i + lag];
            e0 += (double) x[i] * x[i];
            e1 += (double) x[i + lag] * x[i + lag];
        }
        r[(size_t) lag] = acc / std::sqrt (std::max (1e-30, e0 * e1));
    }

    double best = -1.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);

    // The first peak that comes close to the best one is the period (avoids octave errors).
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        if (r[(size_t) lag] >= 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] &&
            r[(size_t) lag] >= r[(size_t) lag + 1])
        {
            const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];
            const double denom = a - 2.0 * b + c;
            const double shift = std::abs (denom) > 1e-12 ? 0.5 * (a - c) / denom : 0.0;
            return sampleRate / ((double) lag + shift);
        }
    }
    return 0.0;
}

/** Largest absolute sample from `from` on. */
inline float peakOf (const std::vector<float>& x, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < x.size(); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

/** Index of the first sample whose bits differ, -1 when both runs are identical, 0 when
    their lengths differ. */
inline long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;

    const auto mismatch = std::mismatch (a.begin(), a.end(), b.begin(),
                                         [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0; });
    return mismatch.first == a.end() ? -1 : (long) (mismatch.first - a.begin());
}

/** Pitch of a short stretch centred on a time. */
inline double pitchAt (const std::vector<float>& x, double seconds, double rate, double windowSeconds,
                       double minHz = 40.0, double maxHz = 5000.0)
{
    const int n = samples (windowSeconds, rate);
    const int start = std::clamp (samples (seconds, rate) - n / 2, 0, (int) x.size() - n);
    return estimatePitchHz (x.data() + start, n, rate, minHz, maxHz);
}

inline double centsBetween (double f, double reference)
{
    return 1200.0 * std::log2 (f / reference);
}

/** Counts heap allocations made on the calling thread while armed. The test binary replaces the
    global operator new to feed it (AllocationCounter.cpp). */
struct AllocationCounter
{
    static void arm();
    static long disarm(); // returns the number of allocations since arm()
};

/** Arms the counter for the life of the scope. */
struct ScopedAllocationCount
{
    ScopedAllocationCount() { AllocationCounter::arm(); }
    ~ScopedAllocationCount()
    {
        if (!taken)
            AllocationCounter::disarm();
    }
    long take()
    {
        taken = true;
        return AllocationCounter::disarm();
    }
    bool taken = false;
};
} // namespace testing_support
