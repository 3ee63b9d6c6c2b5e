#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    Repaints the part of the window a component sits in that one of the program's other windows
    covered, once that window has gone.

    Menus and their submenus, call-outs and dialogs are windows of their own, over the window
    they open from. When one closes, the display asks the window beneath to repaint what it
    uncovered, and a window that repaints only what changes relies on that request alone. On X11
    it can come late: it may be read while the program waits for some other answer from the
    display, and then waits unhandled until the next event from the display arrives; with the
    mouse still, the closed window's picture would stay. So the component does not wait for it.

    The whole window is watched, not only the component: the frame around it (the standalone
    application's title bar and border, drawn by the window the component sits in) is covered
    and uncovered as well. Each look notes, for every other visible window of the program that
    overlaps that window on the screen (with the frame the desktop draws around it), the part it
    covers; the part a window covered at the last look is repainted once that window has gone,
    hidden, moved or changed size: what lies in the component through the component, the rest
    through the window around it. A look that finds the same windows where they were repaints
    nothing.

    Message thread only.
*/
class CoveringWindowWatch
{
public:
    /** Watches the window `component` sits in (the component itself while it is on the
        desktop); the component must outlive the watch. */
    explicit CoveringWindowWatch (juce::Component& component);

    /** Looks at the program's windows once and repaints what a window no longer covers. */
    void look();

private:
    struct Cover
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Component::SafePointer<juce::Component> under; // the window the component sat in
        juce::Rectangle<int> area;                           // of `under`, in its own coordinates
    };

    /** The covers now: every other visible window of the program over the component's window. */
    void findCovers();
    bool coversNow (const Cover& before) const;
    void repaintUncovered (const Cover& before);

    juce::Component& component;
    std::vector<Cover> covers, coversBefore;

    JUCE_DECLARE_NON_COPYABLE (CoveringWindowWatch)
};
