#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A press on something in the window that takes no keys itself (a read-out, a caption, a
    section's plate) gives the keys to the window, whichever control held them.

    The framework hands the keys, on such a press, to the control its focus order names (which
    the window's order makes the window itself, see EditorFocusTraverser), but not always: the
    keys stay where they are when the control holding them lies inside what was pressed, and a
    plain label asks no order at all, only its parents, so they stay with any control of the
    label's section. A section's plate holds the section's buttons, so after a click on DELAY and
    one on the echo's plate, or on its BPM read-out, Return would switch the echo again.
    Listening to every press inside the window, this hands the keys to the window after the
    framework is done.

    Message thread only.
*/
class PressTakesKeys : public juce::MouseListener
{
public:
    /** Listens to every press inside `window`, which takes the keys and must outlive this. */
    explicit PressTakesKeys (juce::Component& window);
    ~PressTakesKeys() override;

    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE (PressTakesKeys)
};
