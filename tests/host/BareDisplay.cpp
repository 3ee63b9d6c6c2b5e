#include "BareDisplay.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_WINDOWS

#include <windows.h>

// Windows always has its desktop, and its windows need no names agreed first.
bool isDisplayAvailable()
{
    return true;
}

void nameWindowManagerProtocols() {}

namespace
{
// The framework's Windows hosting holds a plug-in's view in a hidden window of the host's own:
// the windows counted are those the instrument's module made, not the host program's.
BOOL CALLBACK countInstrumentWindow (HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId (window, &process);
    const auto module = reinterpret_cast<HINSTANCE> (GetWindowLongPtrW (window, GWLP_HINSTANCE));
    if (process == GetCurrentProcessId() && module != GetModuleHandleW (nullptr))
        ++*reinterpret_cast<int*> (count);
    return TRUE;
}
} // namespace

int countTopLevelWindows()
{
    int count = 0;
    EnumWindows (countInstrumentWindow, reinterpret_cast<LPARAM> (&count));
    return count;
}

#else

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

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

namespace
{
// Other processes on the same display make and destroy windows while this one looks: a window
// that vanishes between the listing and the question about it is an error to ignore, not the
// end of the run.
int ignoreVanishedWindows (Display*, XErrorEvent*)
{
    return 0;
}

bool belongsToThisProcess (Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                          &remaining, &data) == Success &&
                      type == XA_CARDINAL && format == 32 && items == 1 && data != nullptr;
    const bool ours = read && (pid_t) * reinterpret_cast<unsigned long*> (data) == getpid();
    if (data != nullptr)
        XFree (data);
    return ours;
}
} // namespace

int countTopLevelWindows()
{
    auto* display = connection();
    if (display == nullptr)
        return 0;

    XSync (display, False);
    auto* const previousHandler = XSetErrorHandler (ignoreVanishedWindows);
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);

    int ours = 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            if (belongsToThisProcess (display, children[i], pidAtom))
                ++ours;

        if (children != nullptr)
            XFree (children);
    }

    XSync (display, False);
    XSetErrorHandler (previousHandler);
    return ours;
}

#endif
