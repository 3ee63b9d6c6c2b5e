#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support
{
// The largest difference of any channel (alpha included) between two colours.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max (
        {std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
         std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue())});
}

// Passes when the pixel at (x, y) matches `expected` within `tolerance` per channel.
inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

// True when no pixel of the image has been touched (all fully transparent).
inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// How many pixels of `area` (within the image) have a colour that `matches`.
template <typename Match>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Match matches)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += matches (image.getPixelAt (x, y)) ? 1 : 0;

    return n;
}

// A cleared ARGB canvas.
inline juce::Image blankImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true);
}
} // namespace testing_support
