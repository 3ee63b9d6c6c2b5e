#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary control every panel builds: a caption, a knob drawn by the shared
// look-and-feel and a value read-out that can be typed into after a double-click.
// Panels reach into the public members directly (range, callbacks, component ID and
// colours of the slider) and usually replace slider.onValueChange, calling
// updateValueLabel themselves after they move the knob.
// Message thread only.
class KnobComponent : public juce::Component
{
public:
    // The knob spans minimum..maximum (continuous) and starts at, and returns to on a
    // double-click or Alt-click, defaultValue. suffix is the unit shown after the number.
    KnobComponent (const juce::String& title, double minimum, double maximum, double defaultValue,
                   const juce::String& suffix = {});
    ~KnobComponent() override;

    // Shows the slider's value: textFromValue's text when set, otherwise a short number
    // ("1.5k", "12", "3.14") followed by the suffix. Sends no change message.
    void updateValueLabel();

    // Text colours of the caption and of the read-out.
    void setLabelColours (juce::Colour titleColour, juce::Colour valueColour);

    // Replaces the read-out's formatting and refreshes it.
    void setTextFromValueFunction (std::function<juce::String (double)> function);

    // Ring of LED ticks in `colour` (the ring's green when colour is transparent black),
    // with cream captions.
    void setDotsStyle (juce::Colour colour);

    // The read-out's editor opened: full-precision value, all selected, in the editor's
    // own colours.
    void prepareValueEditor();

    // The read-out's editor closed. A committed entry that is a finite number moves the knob
    // (clamped into its range, with notification), even to the value the read-out showed;
    // anything else, and every dropped entry, leaves it alone. The read-out is always rebuilt
    // from the knob's value.
    void commitValueEditor();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The value read-out. It tells an entry that is committed (Return, or a click elsewhere,
        which keeps what was typed) from one that is dropped (Escape, or the read-out being
        refreshed under the field): the text alone cannot, since the user may type just what
        the read-out shows. */
    class ValueReadOut : public juce::Label
    {
    public:
        /** True while the label takes in a committed entry, until its field has gone. */
        bool isCommittingEntry() const noexcept { return committing; }

    private:
        void textEditorReturnKeyPressed (juce::TextEditor&) override;

        bool committing = false;
    };

    juce::Label titleLabel;
    ValueReadOut valueLabel;
    bool titleOnTop = false;
    juce::Slider slider;
    juce::String suffix;
    std::function<juce::String (double)> textFromValue;

private:
    // What the field showed when it opened: committed untouched, it leaves the knob alone
    // rather than rounding it to the field's four decimals.
    juce::String editorOpeningText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobComponent)
};
