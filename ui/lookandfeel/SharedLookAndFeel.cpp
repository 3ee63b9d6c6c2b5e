#include "SharedLookAndFeel.h"

SharedLookAndFeel::SharedLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lnf);

    // Fonts looked up before the instrument's look was installed would keep the framework's
    // fallback face; forget them so they resolve through this look-and-feel.
    juce::Typeface::clearTypefaceCache();
}

SharedLookAndFeel::~SharedLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
