#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

/**
    A set of floats computed off the audio thread (filter coefficients, a routing row) and
    handed to it whole: writers take turns under a lock the audio thread never takes; the audio
    thread copies the newest complete set in place, or keeps the one it has when a writer is
    busy, so nothing it reads is ever freed or half-written.
*/
template <size_t N>
class PublishedFloats
{
public:
    using Values = std::array<float, N>;

    /** Any thread but the audio thread: `write` stores into the published values (all or some). */
    template <typename Writer>
    void publish (Writer&& write)
    {
        const std::lock_guard<std::mutex> writerLock (writerMutex);

        const auto seq = sequence.load (std::memory_order_relaxed);
        sequence.store (seq + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        write (values);

        sequence.store (seq + 2, std::memory_order_release);
    }

    /** Audio thread: copies a set newer than the last one adopted into `out` and returns true;
        returns false, leaving `out` alone, when nothing is new or a writer got in between. */
    bool adopt (Values& out) noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);

        if (before == adopted || (before & 1u) != 0)
            return false;

        Values copy;
        for (size_t k = 0; k < N; ++k)
            copy[k] = values[k].load (std::memory_order_relaxed);

        std::atomic_thread_fence (std::memory_order_acquire);

        if (sequence.load (std::memory_order_relaxed) != before)
            return false;

        out = copy;
        adopted = before;
        return true;
    }

private:
    std::array<std::atomic<float>, N> values{};
    std::atomic<uint32_t> sequence{0};
    uint32_t adopted = 0;   // audio thread only
    std::mutex writerMutex; // serialises writers only
};
