#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** A mouse event on `c` at `at` (in c's own coordinates), as the framework would deliver it,
    so tests can call a component's mouse handlers without a window. */
inline juce::MouseEvent
mouseEventAt (juce::Component& c, juce::Point<float> at,
              juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, 1, false);
}
} // namespace testing_support
