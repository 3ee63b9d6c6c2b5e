#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bezel family of button faces: siren-section keys, slot keys, LED lamps and the
// REWIND key, each a window in a dark bezel that lights in the key's accent. Free painters
// behind TromvaleLookAndFeel's button background; geometry in the button's own pixels.
// Message thread only.

// Siren-section key, lit in `accent` when `lit`. Clipped to the button.
void drawSirenKeyFace (juce::Graphics& g, float w, float h, juce::Colour accent, bool lit);

// Raised slot key in `accent`. Returns false (nothing drawn) when the key is too small
// to hold a face, in which case no learn pulse belongs to it either.
bool drawSlotKeyFace (juce::Graphics& g, float w, float h, juce::Colour accent, bool active, bool on, bool highlighted);

// Lamp in a bezel, glowing in `lamp` when `lit`.
void drawLedFace (juce::Graphics& g, float w, float h, juce::Colour lamp, bool lit);

// The REWIND key, an orange lamp while down or on.
void drawRewindFace (juce::Graphics& g, float w, float h, juce::Colour accent, bool lit);

// One-pixel rows every two pixels from `firstY` while below `limitY`, each at the integer
// part of its y, spanning `width` from `x`: the scan lines of a lit window or screen.
void fillScanLines (juce::Graphics& g, float x, float width, float firstY, float limitY, juce::Colour colour);

// A radial gradient from `inner` at (cx, cy) to `outer` at (ex, ey).
juce::ColourGradient radialGradient (juce::Colour inner, float cx, float cy, juce::Colour outer, float ex, float ey);
