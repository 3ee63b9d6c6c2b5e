#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A call-out box that belongs to the control that opened it. It behaves as the framework's
    asynchronous call-out does: it points at an area of the screen, is modal, and a click
    outside it, Escape or the application losing the foreground closes it. Unlike that one, the
    box and its content are deleted with their owner at the latest, so a content that drives
    what its owner drives never outlives it.

    Message thread only.
*/
class OwnedCallOut : private juce::Timer
{
public:
    OwnedCallOut() = default;
    ~OwnedCallOut() override;

    /** Closes the call-out still open, if any, and shows `content` in a new one pointing at
        `targetArea` (screen coordinates; the parent's own with a parent). Without a parent the
        box is a window of its own on the desktop. */
    void launch (std::unique_ptr<juce::Component> content, juce::Rectangle<int> targetArea,
                 juce::Component* parent = nullptr);

    /** Deletes the box and its content at once. */
    void close();

    bool isOpen() const noexcept { return box != nullptr; }
    juce::Component* getContent() const noexcept { return content.get(); }

private:
    void timerCallback() override;

    std::unique_ptr<juce::Component> content;
    std::unique_ptr<juce::CallOutBox> box; // shows `content`, so it goes first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OwnedCallOut)
};
