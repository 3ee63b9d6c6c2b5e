#pragma once

#include "engine/dsp/InstructionSet.h"

namespace testing_support
{
/** Holds the stages prepared within its lifetime to their plain loops, to compare them with the
    wide ones on the same input. */
struct ScopedPlainInstructions
{
    ScopedPlainInstructions() { InstructionSet::holdToPlain (true); }
    ~ScopedPlainInstructions() { InstructionSet::holdToPlain (false); }

    ScopedPlainInstructions (const ScopedPlainInstructions&) = delete;
    ScopedPlainInstructions& operator= (const ScopedPlainInstructions&) = delete;
};
} // namespace testing_support
