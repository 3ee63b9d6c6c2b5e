#pragma once

#include "TromvaleLookAndFeel.h"

// The process-wide look-and-feel. Each editor holds a
// juce::SharedResourcePointer<SharedLookAndFeel>: the first holder creates the instance
// and makes it the framework's default, the last one to go removes it again, so windows
// left on screen fall back to the framework's own look rather than a deleted one.
// Message thread only (the holder's spin lock guards just its count and pointer).
struct SharedLookAndFeel
{
    // Installs `lnf` as the framework's default once it is fully built.
    SharedLookAndFeel();

    // Clears the framework's default before `lnf` is destroyed.
    ~SharedLookAndFeel();

    TromvaleLookAndFeel lnf;

    JUCE_DECLARE_NON_COPYABLE (SharedLookAndFeel)
};
