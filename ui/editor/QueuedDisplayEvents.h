#pragma once

/**
    The events the display has sent that the X client library has already read.

    The framework handles the display's events when its connection to the display has something
    new to read. But each time the program asks the display something and waits for the answer
    (closing a window, asking which window has the keyboard focus or where the pointer is,
    checking that a paint has reached the screen), the library reads everything the display sent
    before that answer into a queue of its own, and leaves nothing on the connection to wake the
    framework. Those events (the request to repaint what a closed menu uncovered, the release
    of a click on a menu item) then wait unhandled until the display sends something more, which
    with the mouse still may take seconds.

    handleNow hands them to the framework's own handler of the display's events at once. It
    reaches for the framework's X connection as the framework's own modules and plug-in
    wrappers do; on other systems nothing waits this way and it does nothing.

    Message thread only.
*/
class QueuedDisplayEvents
{
public:
    /** Has every event already read from the display handled now. When none waits, it asks the
        display nothing and costs a look at the queue's length. */
    static void handleNow();
};
