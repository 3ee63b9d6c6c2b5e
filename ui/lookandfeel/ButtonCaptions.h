#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The painter behind TromvaleLookAndFeel::drawButtonText: the caption over the face, in the
// style the ordered caption rules of ButtonStyleKeys choose; some styles draw an icon
// instead of the text. `down` is the framework's held-down flag. Message thread only.
void drawButtonCaption (juce::Graphics& g, juce::TextButton& button, bool down);

// The font of every caption: the UI typeface, bold, `height` limited to 0.1..10000, with
// `kerning` as extra kerning factor.
juce::Font makeCaptionFont (float height, float kerning);

// The header buttons' caption font: 0.4 of the button's height, kept within 10 to 13, and
// smaller where the caption would not fit the button's width otherwise (the buttons shrink
// with the interface), down to 6.5.
juce::Font makeHeaderCaptionFont (const juce::String& text, float width, float height);
