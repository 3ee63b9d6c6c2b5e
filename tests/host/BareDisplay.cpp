#include "BareDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
// One connection for the whole run, as a host's toolkit keeps its own: an X server that loses
// its last client resets and forgets every name interned until then.
Display* connection()
{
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
} // namespace

bool isDisplayAvailable()
{
    return connection() != nullptr;
}

void nameWindowManagerProtocols()
{
    if (auto* display = connection())
        for (const char* name : {"WM_PROTOCOLS", "WM_STATE"})
            XInternAtom (display, name, False);
}

int countTopLevelWindows()
{
    auto* display = connection();
    if (display == nullptr)
        return 0;

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;

    if (children != nullptr)
        XFree (children);
    return (int) count;
}
