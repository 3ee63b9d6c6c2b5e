#pragma once

// The host test's own dealings with the X display, made with Xlib directly so that they
// neither need nor disturb the framework's connection.

// Whether an X display can be opened.
bool isDisplayAvailable();

// On a display with no window manager nobody has named the window-manager protocols, and every
// window the framework makes sets or reads properties of those names: the server answers with
// an error, which ends a process that installed no error handler, as a plain host has not. A
// host's toolkit names them when it starts; the host test does the same before it loads the
// instrument (the framework reads the names once, when it first connects).
void nameWindowManagerProtocols();

// The windows directly on the screen's root that this process made (by the process id the
// framework sets on each): every desktop window of ours, shown or hidden; other test processes
// sharing the display are not counted. An editor embedded in the host's window adds none. On
// Windows, the top-level windows of this process that the plug-in's module made.
int countTopLevelWindows();
