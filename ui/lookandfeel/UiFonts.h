#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Typeface helpers every panel uses. Message thread only, except getUiTypefaceName,
// which any thread may call.

// The panels' typeface name, "Helvetica Neue". Fonts keep this name even where the
// machine lacks the face; the look-and-feel then draws them with the embedded
// Nimbus Sans of the same metrics (see resolveEmbeddedTypeface).
const juce::String& getUiTypefaceName();

// "Helvetica Neue", height 10, bold: the siren section's caption font.
juce::Font makeUiFont();

// True when the machine itself has a face of the UI typeface's family.
bool isUiTypefaceInstalled();

// The embedded face that stands in for `font`, or nullptr when the font is drawn by the
// framework as usual. The UI typeface (when the machine lacks it) resolves to Nimbus Sans
// and the default monospaced typeface to Nimbus Mono PS, each regular or bold as the font
// asks, so read-outs and captions measure and look the same on every machine.
juce::Typeface::Ptr resolveEmbeddedTypeface (const juce::Font& font);
