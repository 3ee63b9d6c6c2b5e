#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shared painters that give every panel the same frame, wells and LED cells.
// Message thread only.

// How a panel's frame and its expand glyph are drawn.
struct PanelFrameStyle
{
    juce::String title;
    bool expanded = true;
    bool active = true;
    juce::Colour accent;
    bool showAccentBar = true;
};

// Rounded panel ground with outline, the accent bar at the left and the title.
// Draws nothing on a component narrower or lower than 4 px.
void drawPanelFrame (juce::Graphics& g, const juce::Component& panel, const PanelFrameStyle& style);

// An area of `panel` to repaint, widened to the panel's right edge. The framework's renderer
// gives the last pixel column of a repainted area a shade less of a fill that runs on past it;
// an area that ends where the panel ends repaints just what a paint of the whole panel shows.
juce::Rectangle<int> widenedToRightEdge (const juce::Component& panel, juce::Rectangle<int> area);

// "-" near the top right while expanded, "+" centred at the right while collapsed.
void drawExpandGlyph (juce::Graphics& g, const juce::Component& panel, const PanelFrameStyle& style);

// Where a click on a panel toggles it open or shut: a 24 x 26 box at the right edge, `expandedTop`
// from the top while expanded, centred while collapsed.
juce::Rectangle<int> getExpandBoxArea (const juce::Component& panel, bool expanded, int expandedTop);

// A click in the panel's expand box opens or shuts it, tells its owner and lays it out again;
// returns whether the click was there. The panel has `expanded` and `onExpandedChanged`.
template <typename Panel>
bool toggleOnExpandBoxClick (Panel& panel, juce::Point<int> click, int expandedTop)
{
    if (!getExpandBoxArea (panel, panel.expanded, expandedTop).contains (click))
        return false;

    panel.expanded = !panel.expanded;

    if (panel.onExpandedChanged)
        panel.onExpandedChanged();

    panel.resized();
    panel.repaint();
    return true;
}

// Dark recessed well behind value read-outs: `r` narrowed by `inset` on each side and
// grown by `growth` above and below.
void drawRecessedWell (juce::Graphics& g, juce::Rectangle<float> r, float inset, float growth);

// One lit LED cell of a meter in `colour`, lighter at the top, with a glass highlight.
void drawLedSegment (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour);

// Width of a text button that fits `text` in the UI typeface, bold 11, with 12 px each side.
int getButtonWidthForText (const juce::String& text);

// Whether a control that repaints as the mouse enters and leaves it shows its hover face: the
// pointer rests on it and no menu or dialog holds the mouse. While one does, the framework tells
// the controls it blocks of no mouse entering or leaving them, so a face drawn from the pointer
// alone could be painted then and stay on the screen once the pointer had left.
bool showsHoverFace (const juce::Component& control);
