/*
 * Narrows the framework's keyboard focus order to components that keep some area on the screen,
 * and sends default focus to the editor. Next and previous steps skip hidden components one at a
 * time, and the full list drops them. hasVisibleArea decides which components count.
 */
#include "EditorFocusTraverser.h"

#include <algorithm>

EditorFocusTraverser::EditorFocusTraverser (juce::Component& e) : editor (e) {}

juce::Component* EditorFocusTraverser::getNextComponent (juce::Component* current)
{
    auto* next = juce::KeyboardFocusTraverser::getNextComponent (current);

    // Each hidden component is stepped past by asking the base order for the one after it, until a
    // visible one or nullptr comes back.
    while (next != nullptr && !hasVisibleArea (*next))
        next = juce::KeyboardFocusTraverser::getNextComponent (next);

    return next;
}

juce::Component* EditorFocusTraverser::getPreviousComponent (juce::Component* current)
{
    auto* previous = juce::KeyboardFocusTraverser::getPreviousComponent (current);

    while (previous != nullptr && !hasVisibleArea (*previous))
        previous = juce::KeyboardFocusTraverser::getPreviousComponent (previous);

    return previous;
}

juce::Component* EditorFocusTraverser::getDefaultComponent (juce::Component* parentComponent)
{
    // Asked for the editor itself only when it cannot take the keys: then nothing does.
    if (parentComponent == &editor || !editor.getWantsKeyboardFocus())
        return nullptr;

    return &editor;
}

std::vector<juce::Component*> EditorFocusTraverser::getAllComponents (juce::Component* parentComponent)
{
    auto components = juce::KeyboardFocusTraverser::getAllComponents (parentComponent);
    components.erase (std::remove_if (components.begin(), components.end(),
                                      [] (const juce::Component* c) { return !hasVisibleArea (*c); }),
                      components.end());
    return components;
}

bool EditorFocusTraverser::hasVisibleArea (const juce::Component& c)
{
    auto area = c.getLocalBounds();

    // The area starts in the component's own coordinates. Each step converts it into the parent's
    // coordinates and clips it to the parent's bounds, and an empty result means false. Example: a
    // 20-wide child at x -30 in a parent 100 wide becomes -30..-10, which meets 0..100 nowhere.
    // The component's visible flags are not consulted.
    for (auto* child = &c; !area.isEmpty(); child = child->getParentComponent())
    {
        auto* parent = child->getParentComponent();

        if (parent == nullptr)
            return true;

        area = parent->getLocalArea (child, area).getIntersection (parent->getLocalBounds());
    }

    return false;
}
