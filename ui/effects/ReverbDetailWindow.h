#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KnobComponent;
class SpringReverb;

// A small separate "Reverb Settings" window with ROOM, DAMP, WET and WIDTH knobs that write
// the spring reverb directly. The reverb panel keeps one, hidden; closing it only hides it.
// The knobs start at their own defaults and are not refreshed from the reverb.
// Message thread only.
class ReverbDetailWindow : public juce::DocumentWindow
{
public:
    explicit ReverbDetailWindow (SpringReverb* reverb);
    ~ReverbDetailWindow() override;

    void closeButtonPressed() override;

    class Content : public juce::Component
    {
    public:
        explicit Content (SpringReverb* reverb);
        ~Content() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        SpringReverb* reverb = nullptr; // not owned
        std::unique_ptr<KnobComponent> roomKnob, dampKnob, wetKnob, widthKnob;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

private:
    std::unique_ptr<Content> content; // only until the window takes it over

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbDetailWindow)
};
