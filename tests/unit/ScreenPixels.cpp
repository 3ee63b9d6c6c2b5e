/*
 * Reads a rectangle of the X display's root window back as an RGB image, and briefly maps an
 * unmanaged white window over an area, both through one shared Xlib connection opened on first
 * use. readScreenPixels clips the area to the default screen, grabs it with XGetImage and widens
 * each channel from its mask's bit count to 0–255 through Channel. Off Linux and BSD, both
 * functions report that they cannot (nullopt, false).
 */
#include "ScreenPixels.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// One connection for the whole run: an X server that loses its last client resets.
Display* connection()
{
    // The static is built on the first call and closed at program exit; when XOpenDisplay fails it
    // stays null, which both callers check.
    static struct Connection
    {
        Display* display = XOpenDisplay (nullptr);
        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }
    } c;
    return c.display;
}

// How far a colour channel's mask is shifted, and how many bits it holds.
struct Channel
{
    int shift = 0, bits = 0;

    // Example: mask 0xf800 gives shift 11 and bits 5.
    explicit Channel (unsigned long mask)
    {
        for (; mask != 0 && (mask & 1) == 0; mask >>= 1)
            ++shift;
        for (; (mask & 1) != 0; mask >>= 1)
            ++bits;
    }

    juce::uint8 of (unsigned long pixel) const
    {
        // A zero mask holds no channel, and would otherwise divide by zero below.
        if (bits == 0)
            return 0;

        const auto value = (pixel >> shift) & ((1ul << bits) - 1);
        // Widens to 0–255: with 5 bits, 31 becomes 255 and 16 becomes 131.
        return (juce::uint8) (value * 255 / ((1ul << bits) - 1));
    }
};
} // namespace

std::optional<juce::Image> testing_support::readScreenPixels (juce::Rectangle<int> area)
{
    auto* display = connection();

    if (display == nullptr || area.isEmpty())
        return std::nullopt;

    // Nothing of the root that lies off the screen can be read.
    const int screen = DefaultScreen (display);
    // Example: on a 1920×1080 screen, the area (1900, 0, 100, 50) becomes (1900, 0, 20, 50).
    area = area.getIntersection ({DisplayWidth (display, screen), DisplayHeight (display, screen)});

    if (area.isEmpty())
        return std::nullopt;

    XImage* shot = XGetImage (display, RootWindow (display, screen), area.getX(), area.getY(),
                              (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (shot == nullptr)
        return std::nullopt;

    const Channel red (shot->red_mask), green (shot->green_mask), blue (shot->blue_mask);
    juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    {
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (shot, x, y);
                pixels.setPixelColour (x, y, juce::Colour (red.of (pixel), green.of (pixel), blue.of (pixel)));
            }
    }

    XDestroyImage (shot);
    return picture;
}

bool testing_support::coverForAMoment (juce::Rectangle<int> area)
{
    auto* display = connection();

    if (display == nullptr || area.isEmpty())
        return false;

    // White, so that what it leaves behind shows, and placed by no window manager.
    const int screen = DefaultScreen (display);
    const auto window = XCreateSimpleWindow (display, RootWindow (display, screen), area.getX(), area.getY(),
                                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), 0,
                                             WhitePixel (display, screen), WhitePixel (display, screen));
    XSetWindowAttributes attributes{};
    // Override-redirect keeps a window manager from placing or decorating the window.
    attributes.override_redirect = True;
    XChangeWindowAttributes (display, window, CWOverrideRedirect, &attributes);
    XMapRaised (display, window);
    // The first sync makes the server map the window before it is destroyed; the second waits
    // until the destroy has uncovered the area again.
    XSync (display, False);
    XDestroyWindow (display, window);
    XSync (display, False);
    return true;
}

#else

std::optional<juce::Image> testing_support::readScreenPixels (juce::Rectangle<int>)
{
    return std::nullopt;
}

bool testing_support::coverForAMoment (juce::Rectangle<int>)
{
    return false;
}

#endif
