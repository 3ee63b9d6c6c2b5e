#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace testing_support
{
/** The pixels the display shows now in `area` of the screen (in the display's own pixels), as
    a person looking at it sees them, read back from the display through a connection of the
    test's own, so that the reading neither waits on nor takes anything from the framework's.
    Nothing where the display cannot be read back (no X display; Windows). */
std::optional<juce::Image> readScreenPixels (juce::Rectangle<int> area);
} // namespace testing_support
