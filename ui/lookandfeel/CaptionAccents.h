#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look-and-feel's vocabulary of control names: which accent a caption lights in, which
// buttons are lamps and in what colour, and which captions act as transport or icon keys.
// Each answer comes from an ordered table in which the first matching row wins.
// Message thread only (painting), though the functions themselves keep no state.

// True when `text` equals one of `list` (exact, case-sensitive).
template <size_t N>
bool isOneOf (const juce::String& text, const char* const (&list)[N])
{
    for (auto* entry : list)
        if (text == entry)
            return true;

    return false;
}

// A caption of one character from "A" to "G": the sample-pad letters.
bool isPadLetterAToG (const juce::String& caption);

// Accent of a caption; ffff9800 for captions no row names.
juce::Colour getCaptionAccentColour (const juce::String& caption);

// True for the lamp-style buttons, named by identifier or caption.
bool isLedButton (const juce::String& componentId, const juce::String& caption);
bool isLedButton (const juce::Button& button);

// Lamp colour of an LED button; ffe08040 when no row names it.
juce::Colour getLedButtonColour (const juce::String& componentId, const juce::String& caption);
juce::Colour getLedButtonColour (const juce::Button& button);

// Captions drawn as transport keys (their light spreads over the whole key).
bool isTransportCaption (const juce::String& caption);

// Captions whose window lights while the button is held down.
bool isIconCaption (const juce::String& caption);

// Draws `text` in the current font with `extraSpacing` pixels between letters, the run
// (without its trailing gap) centred on (centreX, centreY). An empty text draws nothing.
void drawLetterSpacedText (juce::Graphics& g, const juce::String& text, float centreX, float centreY,
                           float extraSpacing);
