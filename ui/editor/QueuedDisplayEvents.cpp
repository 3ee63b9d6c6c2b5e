#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD

// The framework's X declarations (its window system, holding the connection to the display, and
// the X library's headers) come with its header only on request, as its own modules and plug-in
// wrappers make it: this file therefore compiles on its own, without the precompiled framework
// headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "QueuedDisplayEvents.h"

void QueuedDisplayEvents::handleNow()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    // The queue's length, read as the X library's own QLength reads it: no lock (the connection
    // is the message thread's alone) and no question to the display. At rest, with nothing
    // waiting, that is all the tick pays.
    if (display == nullptr || QLength (display) <= 0)
        return;

    // The handler the framework runs when the connection has something to read; it takes every
    // event the library holds, and whatever the connection has besides, before it returns.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}

#else

#include "QueuedDisplayEvents.h"

void QueuedDisplayEvents::handleNow() {}

#endif
