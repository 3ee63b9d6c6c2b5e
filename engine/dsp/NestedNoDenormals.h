#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/**
    Denormals flushed to zero for a stage's block, as the framework's ScopedNoDenormals does,
    unless they already are: inside the processor, whose one switch covers the whole chain, a
    stage only looks at the mode (cheap) instead of writing it twice (not cheap, and every
    sounding block would pay it); a stage run on its own still gets the mode it needs.
*/
class NestedNoDenormals
{
public:
    NestedNoDenormals() noexcept
    {
        if (!juce::FloatVectorOperations::areDenormalsDisabled())
            flushing.emplace();
    }

private:
    std::optional<juce::ScopedNoDenormals> flushing;

    JUCE_DECLARE_NON_COPYABLE (NestedNoDenormals)
};
