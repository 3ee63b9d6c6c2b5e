#pragma once

#include <functional>
#include <memory>
#include <optional>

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

    // The read-out's editor opened: the read-out with its number in full, all selected, in the
    // editor's own colours. What is typed there is read as the read-out writes it.
    void prepareValueEditor();

    // The read-out's editor closed. A committed entry that stands for a value (valueForText)
    // moves the knob there, with notification, even to the value the read-out showed; anything
    // else, and every dropped entry, leaves it alone. The read-out is always rebuilt from the
    // knob's value.
    void commitValueEditor();

    // The value that `text` stands for on this knob, read as its read-out writes it: a number
    // with the suffixes the read-out shows ("2.2k Hz", "80 ms", "1.50 s", "-6.0 dB", "31%",
    // "12 st", a note name such as "C#3"), or one of the read-out's words ("OFF", "-inf").
    // Case and spaces do not matter; a number without a unit counts in the unit the read-out
    // shows now (hertz where it shows notes). A stepped knob takes the step whose read-out the
    // text is, else the step showing the nearest number; any other knob the value the number
    // means, clamped into its range, or, for a word, the current value if it shows that word,
    // else the end of the travel or the nearest value that shows it. Nothing for text that is
    // no number, a number in a unit the knob never shows, or a word it never shows.
    std::optional<double> valueForText (const juce::String& text);

    // The text the read-out shows for `value`.
    juce::String readOutFor (double value) const;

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

        /** Tab from the read-out, or from its open field, steps through the order of the window
            it sits in, as Tab from any other control there does. The framework's own label
            keeps an order of its own, which counts controls no one can see. */
        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    private:
        class FocusOrder;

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
    // The read-out with its number written in full, as the value box opens: typing the rounded
    // read-out back over it is then an entry of its own (12.7 reads "12"; typed, "12" sets 12).
    // Read-outs whose numbers are no decimal multiple of the value stay as they are.
    juce::String fullReadOutFor (double value);

    // What the field showed when it opened: committed untouched, it leaves the knob alone.
    juce::String editorOpeningText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobComponent)
};
