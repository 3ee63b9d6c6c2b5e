#pragma once

#include "ui/lookandfeel/TromvaleLookAndFeel.h"

namespace testing_support
{
// Whether the instrument's look is the framework's default look, as it is while an editor (or
// any other holder of the shared look) exists.
inline bool instrumentLookIsDefault()
{
    return dynamic_cast<TromvaleLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}
} // namespace testing_support
