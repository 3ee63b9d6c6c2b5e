#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The painters behind TromvaleLookAndFeel's button background, toggle button and tick box.
// The face comes from the ordered rules of ButtonStyleKeys; the colour the framework
// passes is ignored, every face carries its own. Message thread only.

// The face the rules choose for `button`, then its learn pulse where the face has one.
void drawButtonFace (juce::Graphics& g, juce::Button& button, bool highlighted, bool down);

// A round lamp (green when on) and the caption beside it.
void drawToggleButtonFace (juce::Graphics& g, juce::ToggleButton& button);

// A dark rounded box, amber-edged with an amber tick when ticked.
void drawTickBoxFace (juce::Graphics& g, float x, float y, float w, float h, bool ticked, bool enabled,
                      bool highlighted);
