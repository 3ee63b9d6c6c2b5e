/*
 * Replaces the global operator new and delete so a test can count the heap allocations one thread
 * makes between AllocationCounter::arm and disarm. Each new form (plain, array, nothrow and
 * aligned) goes through one of two counting helpers, which bump a thread-local tally only while
 * that thread's flag is set. Unaligned blocks come from malloc and aligned ones from the
 * platform's aligned allocator. Each delete form hands its block back to the release that matches
 * how the paired new form got it.
 */
#include "unit/TestHelpers.h"

#include <juce_core/system/juce_TargetPlatform.h>

#include <cstdlib>
#include <new>

#if JUCE_WINDOWS
#include <malloc.h>
#endif

namespace
{
// Aligned blocks come from the C library's aligned allocator, which on Windows has a release of
// its own (its C library has no aligned_alloc).
void* allocateAligned (std::size_t alignment, std::size_t size)
{
#if JUCE_WINDOWS
    return _aligned_malloc (size, alignment);
#else
    return std::aligned_alloc (alignment, size);
#endif
}

void releaseAligned (void* p)
{
#if JUCE_WINDOWS
    _aligned_free (p);
#else
    std::free (p);
#endif
}

// Both are thread-local, so arming on one thread counts nothing that other threads allocate.
thread_local bool counting = false;
thread_local long allocations = 0;

void* countedAllocate (std::size_t size)
{
    if (counting)
        ++allocations;
    // A zero-byte request asks malloc for one byte, so such a new still returns a distinct
    // non-null block or throws.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    const auto a = static_cast<std::size_t> (alignment);
    // The size is rounded up to a whole number of alignments, as aligned_alloc expects: 10 bytes
    // at alignment 16 asks for 16, and 40 asks for 48.
    if (void* p = allocateAligned (a, ((size + a - 1) / a) * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace testing_support
{
void AllocationCounter::arm()
{
    // The tally is cleared before the flag is set, so the count covers only this arm-to-disarm
    // span.
    allocations = 0;
    counting = true;
}

long AllocationCounter::disarm()
{
    counting = false;
    return allocations;
}
} // namespace testing_support

void* operator new (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new[] (std::size_t size)
{
    return countedAllocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the helper's bad_alloc into a null return, as their signature
    // promises.
    try
    {
        return countedAllocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return countedAllocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return countedAllocateAligned (size, a);
}
// The unaligned forms free with std::free because their blocks came from malloc.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
// The aligned forms must use releaseAligned: a block from _aligned_malloc cannot be passed to
// free.
void operator delete (void* p, std::align_val_t) noexcept
{
    releaseAligned (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    releaseAligned (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    releaseAligned (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    releaseAligned (p);
}
