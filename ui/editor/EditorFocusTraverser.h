#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The keyboard focus order of the instrument's window: which control Tab reaches, and where
    the keys go when a press lands on something that takes none itself.

    The sections keep controls they never show: built with their actions, laid out with no
    area (or, collapsed, clipped away by their section). The framework's own order counts them
    as it counts any control, and even puts them first, since they sit at the origin; a press
    on a read-out or on a section's plate would then hand the keys to one of them, and Return
    would click a button no one can see or open its menu at the window's corner. Here a control
    with no area on the screen is never in the order, and a press on anything that takes no
    keys itself (a read-out, a caption, a plate) gives them to the editor, which plays them as
    the instrument's keys, instead of to whichever control the order names first.

    The editor hands it out for everything inside it: the framework asks the pressed or focused
    component for its order, and each component passes the question on to its parent (a knob's
    read-out too, see KnobComponent::ValueReadOut), up to the editor, whatever window holds it.

    Message thread only.
*/
class EditorFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    /** The order inside `editor`, the component that takes the keys when nothing else does.
        It must outlive the traverser. */
    explicit EditorFocusTraverser (juce::Component& editor);

    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

    /** Some of `c` is on the screen: it has a size, and its parents, each within its own
        parent, leave some of it uncut. Visibility is the framework's to judge. */
    static bool hasVisibleArea (const juce::Component& c);

private:
    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (EditorFocusTraverser)
};
