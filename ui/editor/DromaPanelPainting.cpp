// The FQ1 panel's plate, group captions and route cells: kept apart from its bindings in
// DromaPanel.cpp.

#include "DromaPanel.h"

#include <algorithm>

#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
// The plate starts this far down the panel, and paint clamps its height at zero, so a panel
// shorter than this draws an empty plate rather than a negative one. The alphas here are on the
// 0..255 scale: 71, for example, is about 28 % opacity.
constexpr float plateTop = 7.0f; // the siren section's caption tabs show above it
constexpr juce::uint8 plateOutlineAlpha = 71;
constexpr juce::uint8 captionAlpha = 140;
constexpr juce::uint8 captionRuleAlpha = 76;
constexpr juce::uint8 cellGlowAlpha = 26;
constexpr juce::uint8 cellHoverAlpha = 56;
constexpr juce::uint8 cellMarkAlpha = 191;

// Indexed like groupCaptions and groupCaptionAreas: entry i colours the two rules beside caption
// i.
const juce::uint32 groupColours[3] = {TromvaleColours::ringGreen, TromvaleColours::contourAmber,
                                      TromvaleColours::emberOrange};
const char* const groupCaptions[3] = {"OSCILLATOR", "CONTOUR", "VOICE"};

// Used both to draw the captions and to measure them, so the gap between each caption and its
// rules matches the text that is drawn.
juce::Font captionFont()
{
    return juce::Font (getUiTypefaceName(), 9.0f, juce::Font::bold).withExtraKerningFactor (0.12f);
}

juce::Colour cream (juce::uint8 alpha)
{
    return juce::Colour (TromvaleColours::cream).withAlpha (alpha);
}
} // namespace

// The outline is inset by half a pixel, so its one-pixel stroke falls on whole pixels inside the
// plate.
void DromaPanel::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();

    g.setColour (juce::Colour (TromvaleColours::slotBlack));
    g.fillRoundedRectangle (0.0f, plateTop, W, std::max (0.0f, H - plateTop), 4.0f);
    g.setColour (cream (plateOutlineAlpha));
    g.drawRoundedRectangle (0.5f, plateTop + 0.5f, std::max (0.0f, W - 1.0f), std::max (0.0f, H - plateTop - 1.0f),
                            4.0f, 1.0f);

    const auto font = captionFont();
    g.setFont (font);

    // SWEEP takes its x and width from the route column and its y and height from the OSCILLATOR
    // caption, so it shares that caption's line; until both are laid out, it is not drawn.
    if (!routeArea.isEmpty() && !groupCaptionAreas[0].isEmpty())
    {
        const auto& caption = groupCaptionAreas[0];
        g.setColour (cream (captionAlpha));
        g.drawText ("SWEEP", routeArea.getX(), caption.getY(), routeArea.getWidth(), caption.getHeight(),
                    juce::Justification::centred, true);
    }

    for (int i = 0; i < 3; ++i)
    {
        const auto& area = groupCaptionAreas[i];

        // A group whose caption area is empty gets neither rules nor text.
        if (area.isEmpty())
            continue;

        // A rule on each side of the caption, in the group's colour.
        const int t = ((int) font.getStringWidthFloat (groupCaptions[i]) + 14) / 2;
        // t is half the caption's width plus a 7-pixel gap on each side. Example: an area at x 0
        // that is 200 wide, with text 60 wide, gives t = 37 and cx = 100; the left rule runs from
        // 8 to 63, and the right rule from 137 to 192.
        const int cy = area.getY() + area.getHeight() / 2, cx = area.getX() + area.getWidth() / 2;
        g.setColour (juce::Colour (groupColours[i]).withAlpha (captionRuleAlpha));

        // A rule is drawn only when its width is positive, so a narrow area shows the caption
        // alone.
        if (cx - t - (area.getX() + 8) > 0)
            g.fillRect (area.getX() + 8, cy, cx - t - (area.getX() + 8), 1);

        if (area.getRight() - 8 - (cx + t) > 0)
            g.fillRect (cx + t, cy, area.getRight() - 8 - (cx + t), 1);

        g.setColour (cream (captionAlpha));
        g.drawText (groupCaptions[i], area, juce::Justification::centred, true);
    }
}

//==============================================================================
void DromaPanel::RouteCell::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // The body is inset 1.5 pixels on every side to leave room for the outline and glow; its size
    // is clamped at zero for tiny cells.
    const float w = std::max (0.0f, W - 3.0f), h = std::max (0.0f, H - 3.0f);
    const juce::Rectangle<float> body (1.5f, 1.5f, w, h);

    // The largest ring is painted first. The innermost band lies under all three translucent
    // layers, so the glow is densest next to the body.
    if (selected)
        for (float f : {4.8f, 3.2f, 1.6f})
        {
            g.setColour (colour.withAlpha (cellGlowAlpha));
            g.fillRoundedRectangle (body.expanded (f), f + 2.5f);
        }

    // The ground goes first and the outline last, so the glow, the highlight line and the hover
    // edge all sit between them.
    fillGround (g, body, selected);

    if (selected)
    {
        fillLitGlow (g, body);
        g.setColour (brightenedTowardWhite (colour, 0.625f).withAlpha (captionAlpha));
        g.drawLine (3.5f, 2.7f, w - 0.5f, 2.7f, 1.1f);
    }
    else if (showsHoverFace (*this))
    {
        g.setColour (colour.withAlpha (cellHoverAlpha));
        g.drawRoundedRectangle (body, 2.5f, 0.8f);
    }

    outlineEdge (g, body);

    const auto mark = selected ? juce::Colour (TromvaleColours::padLitInk) : cream (cellMarkAlpha);

    // OFF (index 0), and a cell whose index is still the default -1, show the text label instead
    // of a wave glyph.
    if (index <= 0)
    {
        g.setColour (mark);
        g.setFont (juce::Font (getUiTypefaceName(), 10.0f, juce::Font::bold));
        g.drawText (label, getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    // The glyph fills the middle 52 % of the width and 36 % of the height. The square is one
    // period: it rises at the left, runs across half the span, drops, and runs on to the right.
    const float left = 0.24f * W, right = 0.76f * W, span = 0.52f * W;
    const float top = 0.32f * H, bottom = 0.68f * H, middle = 0.5f * H;
    juce::Path square, triangle;

    square.startNewSubPath (left, bottom);
    square.lineTo (left, top);
    square.lineTo (left + 0.5f * span, top);
    square.lineTo (left + 0.5f * span, bottom);
    square.lineTo (right, bottom);

    // Only SQ ends the square with a final rising edge.
    if (index == 1)
        square.lineTo (right, top);

    // The triangle starts at mid-height, peaks at a quarter of the span, bottoms at three quarters
    // and ends at mid-height.
    triangle.startNewSubPath (left, middle);
    triangle.lineTo (left + 0.25f * span, top);
    triangle.lineTo (left + 0.75f * span, bottom);
    triangle.lineTo (right, middle);

    const juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // SQ and BOTH stroke the square in the mark colour; TRI strokes only the triangle. BOTH then
    // lays the triangle over the square in its own lit or idle colour.
    if (index != 2)
    {
        g.setColour (mark);
        g.strokePath (square, stroke);
    }

    if (index == 2)
    {
        g.setColour (mark);
        g.strokePath (triangle, stroke);
    }
    else if (index == 3)
    {
        g.setColour (juce::Colour (selected ? TromvaleColours::triangleLit : TromvaleColours::triangleIdle));
        g.strokePath (triangle, stroke);
    }
}
