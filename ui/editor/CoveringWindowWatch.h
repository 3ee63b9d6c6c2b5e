#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    Repaints the part of a component that one of the program's other windows covered, once that
    window has gone.

    Menus and their submenus, call-outs and dialogs are windows of their own, over the window
    they open from. When one closes, the display asks the window beneath to repaint what it
    uncovered, and a window that repaints only what changes relies on that request alone. On X11
    it can come late: it may be read while the program waits for some other answer from the
    display, and then waits unhandled until the next event from the display arrives; with the
    mouse still, the closed window's picture would stay. So the component does not wait for it.

    Each look notes, for every other visible window of the program that overlaps the component
    on the screen (with the frame the desktop draws around it), the part of the component it
    covers; the part a window covered at the last look is repainted once that window has gone,
    hidden, moved or changed size. A look that finds the same windows where they were repaints
    nothing.

    Message thread only.
*/
class CoveringWindowWatch
{
public:
    /** Watches the area of `component`, which must outlive the watch. */
    explicit CoveringWindowWatch (juce::Component& component);

    /** Looks at the program's windows once and repaints what a window no longer covers. */
    void look();

private:
    struct Cover
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Rectangle<int> area; // of the component, in its own coordinates
    };

    /** The covers now: every other visible window of the program over the component. */
    void findCovers();
    bool coversNow (const Cover& before) const;

    juce::Component& component;
    std::vector<Cover> covers, coversBefore;

    JUCE_DECLARE_NON_COPYABLE (CoveringWindowWatch)
};
