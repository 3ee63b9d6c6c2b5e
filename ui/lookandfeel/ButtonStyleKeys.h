#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How the look-and-feel chooses a button's face and caption: ordered rule tables over the
// button's identifier, caption, parent and size, first matching rule wins, plus the siren
// and slot accent tables and the MIDI-learn pulse that marks buttons still free to learn.
// Message thread only (painting).

// What the rules read from a button, taken afresh on each paint.
struct ButtonKeys
{
    juce::String componentId;
    juce::String caption;
    bool inAlertWindow = false;
    int width = 0;

    static ButtonKeys of (const juce::Button& button);
};

enum class ButtonFace
{
    alert,        // dialog button: amber for "Save"/"OK", translucent otherwise
    siren,        // siren-section key with an accent-lit window
    slot,         // raised slot key
    led,          // lamp in a bezel
    nothing,      // collapsed kill: no face at all
    plainDialog,  // flat rounded face in the button's own colours
    header,       // standard face (header buttons)
    presetScreen, // standard face in its green screen look
    samplePad,    // rubber pad with a corner LED
    sirenCaption, // brown "SIREN..." key
    rewind,       // REWIND lamp key
    standard      // hardware key lit in the caption's accent
};

enum class ButtonCaption
{
    nothing,
    alert,
    cream,
    led,
    siren,
    slot,
    plain,
    header,
    transportIcon,
    rewind,
    wide,
    padLetter,
    standard // default caption followed by the text pulse
};

// The first matching face rule.
ButtonFace chooseButtonFace (const ButtonKeys& keys);

// The first matching caption rule.
ButtonCaption chooseButtonCaption (const ButtonKeys& keys);

// One of the twelve siren-section identifiers.
bool isSirenButton (const juce::String& componentId);

// A siren-section identifier, a "siren_slot..." identifier or a "SET S..." caption.
bool isSlotButton (const juce::String& componentId, const juce::String& caption);

juce::Colour getSirenButtonAccentColour (const juce::String& componentId);
juce::Colour getSlotAccentColour (const juce::String& componentId);

// Nothing is drawn on a button outside 2 < size <= 4000 in either direction.
bool isDrawableButtonSize (int width, int height);

// The MIDI-learn pulse: outlines round a button that learn mode still offers for mapping.
enum class LearnPulse
{
    none,
    outer,    // round lamp, slot and siren keys
    pad,      // round sample pads
    standard, // inside standard keys
    text      // after the default caption
};

// Draws `pulse` for a `width` x `height` button when isDimmedForMidiLearn says so; all
// pulsing controls share one phase of the learn clock.
void drawLearnPulse (juce::Graphics& g, const juce::Component& button, LearnPulse pulse);
