#pragma once

/*
    The widest instructions the sound stages' inner loops may use. The binary itself runs on
    any x86-64: the wide loops are compiled for AVX2 with FMA as functions of their own
    (FENMARQ_WIDE_TARGET) and a stage takes them only where the processor has both. Each stage
    asks once, when it is prepared, and keeps the answer, so the audio thread never asks.

    Tests can hold stages prepared from then on to the plain loops, to compare both paths on
    the same input on a machine that has the wide ones.
*/
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define FENMARQ_HAS_WIDE_PATH 1
#define FENMARQ_WIDE_TARGET __attribute__ ((target ("avx2,fma")))
#else
#define FENMARQ_HAS_WIDE_PATH 0
#define FENMARQ_WIDE_TARGET
#endif

class InstructionSet
{
public:
    /** Whether this processor runs AVX2 and FMA (asked of the processor once). */
    static bool processorHasWide() noexcept;

    /** Whether a stage prepared now may take its wide loops: the processor has them and no
        test holds the stages to the plain ones. */
    static bool wideAllowed() noexcept;

    /** Tests only: holds the stages prepared from now on to the plain loops, or lets them go. */
    static void holdToPlain (bool shouldHold) noexcept;
};
