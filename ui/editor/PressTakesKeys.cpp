#include "PressTakesKeys.h"

PressTakesKeys::PressTakesKeys (juce::Component& w) : window (w)
{
    window.addMouseListener (this, true);
}

PressTakesKeys::~PressTakesKeys()
{
    window.removeMouseListener (this);
}

void PressTakesKeys::mouseDown (const juce::MouseEvent& e)
{
    // A control that takes keys took them with the press, and a component that keeps presses
    // from moving the keys keeps them where they are.
    if (e.eventComponent == nullptr || e.eventComponent->getWantsKeyboardFocus() ||
        !e.eventComponent->getMouseClickGrabsKeyboardFocus())
        return;

    // Keys held outside the window (a dialog's field) are the framework's to move.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && focused != &window && window.isParentOf (focused) && window.isShowing() &&
        window.getWantsKeyboardFocus())
        window.grabKeyboardFocus();
}
