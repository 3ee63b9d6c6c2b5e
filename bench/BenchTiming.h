#pragma once

// Timing shared by the benchmarks: renders timed on the CPU clock of this thread, in turn, and
// reported as the real-time factor (audio seconds per CPU second) and the cost per stereo frame.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace bench
{
constexpr double sampleRate = 48000.0;
constexpr int runs = 7;

inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

struct Timing
{
    double best, median; // CPU seconds
    int frames;
};

struct Render
{
    std::function<void()> setup;
    std::function<void (int)> processBlock;
    int block;
};

/** CPU seconds of `runs` renders of `seconds` of audio each, in each render's blocks; setup is
    not timed. The renders take turns, run by run, so that a machine whose load drifts weighs on
    each alike and their ratios hold even where the absolute figures do not. */
inline std::vector<Timing> timeInTurn (double seconds, const std::vector<Render>& renders)
{
    const int frames = (int) (sampleRate * seconds);
    std::vector<std::vector<double>> times (renders.size());

    for (int r = 0; r < runs; ++r)
    {
        for (size_t k = 0; k < renders.size(); ++k)
        {
            renders[k].setup();
            const int block = renders[k].block;
            const double start = cpuSeconds();

            for (int pos = 0; pos < frames; pos += block)
                renders[k].processBlock (std::min (block, frames - pos));

            times[k].push_back (cpuSeconds() - start);
        }
    }

    std::vector<Timing> timings;

    for (auto& t : times)
    {
        std::sort (t.begin(), t.end());
        timings.push_back ({t.front(), t[t.size() / 2], frames});
    }

    return timings;
}

inline void report (const char* name, const Timing& t)
{
    const auto nsPerFrame = [&] (double cpu) { return 1.0e9 * cpu / t.frames; };
    const double audioSeconds = t.frames / sampleRate;
    std::printf ("  %-34s %10.1f x real time  %8.2f ns/frame  (median %8.2f ns/frame)\n", name, audioSeconds / t.best,
                 nsPerFrame (t.best), nsPerFrame (t.median));
}

/** What a block costs beyond its samples: its cost per frame against a reference row's. */
inline void reportRatio (const Timing& t, const Timing& reference, int referenceBlock)
{
    std::printf ("  %-34s %10.3f x block %d per frame (medians %.3f)\n", "", t.best / reference.best, referenceBlock,
                 t.median / reference.median);
}
} // namespace bench
