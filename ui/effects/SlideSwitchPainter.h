#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The echo's ms / SYNC slide switch: a dark slot with a metal lever and an amber LED at each
// end, the lit LED and the lever at the chosen end. Drawn horizontally from (0, 0) in the
// current transform, "MS" at the left end; a panel that wants it upright rotates the context.
// Message thread only.
void drawSlideSwitchBody (juce::Graphics& g, float length, float thickness, bool atSyncEnd);

// The font of the switch's "MS" and "SYNC" captions for a caption band `bandHeight` high.
juce::Font slideSwitchCaptionFont (float bandHeight);

// Caption colour: the chosen end's caption bright, the other dim.
juce::Colour slideSwitchCaptionColour (bool chosen);
