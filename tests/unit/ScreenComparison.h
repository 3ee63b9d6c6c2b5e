#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "PixelChecks.h"
#include "ScreenPixels.h"

namespace testing_support
{
/** What the screen shows of a window now, beside a whole paint of the window now. */
struct ScreenComparison
{
    juce::Image screen, whole;
    int unlike = 0; // pixels in which the two differ by more than a partial repaint's edge
};

/** Reads back the screen where `window` (a component on the desktop, its title bar and border
    included when it draws them) shows, and paints the whole of it afresh. Where the screen
    cannot be read every pixel counts as unlike. */
inline ScreenComparison compareScreenWithAWholePaint (juce::Component& window)
{
    // Parts of the window repainted at different times meet with their edge pixels blended a
    // few levels apart (the restart test allows 4 % of full scale for it); a closed window's
    // picture differs by far more.
    constexpr int edgeBlending = 10;

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getPrimaryDisplay();
    const auto scale = display != nullptr ? (float) display->scale : 1.0f;

    ScreenComparison c;
    c.whole = window.createComponentSnapshot (window.getLocalBounds(), true, scale);
    c.screen = readScreenPixels (displays.logicalToPhysical (window.getScreenBounds())).value_or (juce::Image());

    if (c.screen.getBounds() != c.whole.getBounds())
    {
        c.unlike = c.whole.getWidth() * c.whole.getHeight();
        return c;
    }

    for (int y = 0; y < c.whole.getHeight(); ++y)
        for (int x = 0; x < c.whole.getWidth(); ++x)
            if (channelDistance (c.screen.getPixelAt (x, y), c.whole.getPixelAt (x, y)) > edgeBlending)
                ++c.unlike;

    return c;
}

/** Turns the message loop until the screen shows `window` as a whole paint of it does, for six
    seconds at most (the window repaints on its own turns; the screen is read between them);
    the last comparison. Nothing here moves the mouse or sends the window an event. */
inline ScreenComparison waitForTheScreenToShowAWholePaint (juce::Component& window)
{
    ScreenComparison seen;

    for (int turn = 0; turn < 300; ++turn)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        seen = compareScreenWithAWholePaint (window);

        if (seen.unlike == 0)
            break;
    }

    return seen;
}

/** Saves a picture as `name`.png in the build folder, for a person to look at; false when it
    could not be written. */
inline bool savePictureInTheBuildFolder (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (FENMARQ_BUILD_DIR).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** Saves both sides of a comparison, as `name`-screen.png and `name`-whole.png. */
inline void saveComparison (const ScreenComparison& seen, const juce::String& name)
{
    EXPECT_TRUE (savePictureInTheBuildFolder (seen.screen, name + "-screen"));
    EXPECT_TRUE (savePictureInTheBuildFolder (seen.whole, name + "-whole"));
}
} // namespace testing_support
