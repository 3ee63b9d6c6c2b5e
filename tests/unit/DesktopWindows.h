#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** Whether tests may put windows on the desktop: a display is there, and the tests run inside a
    JUCE application, whose X error handlers the framework's windows rely on. */
inline bool canOpenDesktopWindows()
{
    return juce::JUCEApplicationBase::isStandaloneApp() &&
           juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace testing_support
