#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Painters behind TromvaleLookAndFeel's popup menus, combo boxes and labels: dark grounds,
// cream text, amber highlights. Combo boxes identified "preset_screen" or "line_screen"
// take a screen look; labels identified "valueLabel", or inside a slider, are read-outs.
// Message thread only.

// "Helvetica Neue" 14 plain.
juce::Font getMenuFont();

void drawMenuBackground (juce::Graphics& g, int width, int height);

void drawMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                   bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                   const juce::String& shortcutKeyText);

// The widest a menu item grows: a longer text (a preset file's name can be any length) is cut
// with an ellipsis, so a menu stays narrower than the window it opens from.
constexpr int maximumMenuItemWidth = 360;

void getIdealMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                           int& idealHeight);

// Nothing outside 4 < size <= 4000.
void drawComboBoxFace (juce::Graphics& g, int width, int height, bool isButtonDown, const juce::ComboBox& box);

// True for labels drawn as value read-outs.
bool isReadoutLabel (const juce::Label& label);

// The framework's label drawing, with read-outs in the monospaced font, bold 11, cream.
// `labelFont` and `border` are the look-and-feel's choices for this label.
void drawLabelFace (juce::Graphics& g, juce::Label& label, const juce::Font& labelFont, juce::BorderSize<int> border);
