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

/** Shows a window of another program (the same connection of the test's own) over `area` of the
    screen (in the display's own pixels) and closes it again. Once this returns the display has
    done both, and has sent the windows beneath the request to repaint what it covered; until
    they do, the screen shows the closed window's blank there. False where no display is there
    to do it. */
bool coverForAMoment (juce::Rectangle<int> area);
} // namespace testing_support
