/*
 * Answers whether stages may take the AVX2 and FMA loops: the processor is asked once, and a flag
 * lets tests force the plain loops.
 */
#include "engine/dsp/InstructionSet.h"

#include <atomic>

namespace
{
std::atomic<bool> heldToPlain{false};
}

bool InstructionSet::processorHasWide() noexcept
{
#if FENMARQ_HAS_WIDE_PATH
    // Initialised on the first call only, so later calls just read it.
    static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return has;
#else
    return false;
#endif
}

bool InstructionSet::wideAllowed() noexcept
{
    return processorHasWide() && !heldToPlain.load (std::memory_order_relaxed);
}

void InstructionSet::holdToPlain (bool shouldHold) noexcept
{
    heldToPlain.store (shouldHold, std::memory_order_relaxed);
}
