/*
 * Holds the shared panel painters and the hit and size helpers that go with them. drawPanelFrame
 * paints the ground, outline, accent bar and title. drawExpandGlyph's 20 px glyph sits inside the
 * box that getExpandBoxArea reports for the same panel state. The LED, well and button-width
 * helpers are separate and share only mapChannels.
 */
#include "PanelDrawing.h"

#include "TromvaleColours.h"
#include "UiFonts.h"

namespace
{
// The colour with `f` applied to each of red, green and blue (truncated), alpha kept.
template <typename Fn>
juce::Colour mapChannels (juce::Colour c, Fn f)
{
    // The result is clamped to 0..255, and the cast truncates toward zero.
    auto ch = [&f] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) f ((double) v)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}
} // namespace

void drawPanelFrame (juce::Graphics& g, const juce::Component& panel, const PanelFrameStyle& style)
{
    const int w = panel.getWidth(), h = panel.getHeight();
    if (w < 4 || h < 4)
        return;

    const float fw = (float) w, fh = (float) h;
    g.setColour (juce::Colour (TromvaleColours::panelGround));
    g.fillRoundedRectangle (0.0f, 0.0f, fw, fh, 6.0f);
    g.setColour (juce::Colour (TromvaleColours::brownOutline));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (fw - 1.0f, 0.0f), juce::jmax (fh - 1.0f, 0.0f), 6.0f, 1.0f);

    // The accent bar is drawn only on panels taller than 16 px.
    if (style.showAccentBar && h > 16)
    {
        // Active panels move each channel 20% toward white; for example, 100 becomes 131. Inactive
        // panels keep the accent's channels at alpha 0x99.
        g.setColour (style.active ? mapChannels (style.accent, [] (double v) { return 255.0 - (255.0 - v) * 0.8; })
                                  : style.accent.withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (1.0f, 4.0f, 3.0f, juce::jmax (fh - 8.0f, 1.0f), 1.5f);
    }

    if (style.title.isNotEmpty())
    {
        g.setFont (juce::Font (getUiTypefaceName(), "Bold", 14.0f).withExtraKerningFactor (0.04f));
        g.setColour (juce::Colour (TromvaleColours::cream));
        // The title box leaves 80 px at the right for the expand glyph, but is never narrower than
        // 40 px.
        g.drawText (style.title, juce::Rectangle<int> (12, 4, juce::jmax (w - 80, 40), 22),
                    juce::Justification::centredLeft, true);
    }
}

juce::Rectangle<int> widenedToRightEdge (const juce::Component& panel, juce::Rectangle<int> area)
{
    // An empty area stays empty, so nothing extra is repainted.
    return area.isEmpty() ? area : area.withRight (juce::jmax (area.getRight(), panel.getWidth()));
}

void drawExpandGlyph (juce::Graphics& g, const juce::Component& panel, const PanelFrameStyle& style)
{
    const int w = panel.getWidth(), h = panel.getHeight();
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.setColour (juce::Colour (TromvaleColours::greyGlyph));
    // Collapsed, the glyph is vertically centred; for example, h = 60 puts its top at 20.
    g.drawText (style.expanded ? "-" : "+", juce::Rectangle<int> (w - 28, style.expanded ? 6 : (h - 20) / 2, 20, 20),
                juce::Justification::centred, true);
}

juce::Rectangle<int> getExpandBoxArea (const juce::Component& panel, bool expanded, int expandedTop)
{
    // Collapsed, the 26 px box is centred; for example, h = 60 gives top 17.
    const int top = expanded ? expandedTop : (panel.getHeight() - 26) / 2;
    return {panel.getWidth() - 30, top, 24, 26};
}

void drawRecessedWell (juce::Graphics& g, juce::Rectangle<float> r, float inset, float growth)
{
    if (r.getWidth() < 2.0f || r.getHeight() < 2.0f)
        return;

    const float x = r.getX() + inset, y = r.getY() - growth;
    const float width = juce::jmax (r.getWidth() - 2.0f * inset, 0.0f);
    const float H = juce::jmax (r.getHeight() + 2.0f * growth, 0.0f);
    // The corner radius is 35% of the well's height, so the ends of short wells read as rounded
    // caps.
    const float k = 0.35f * H;
    const float cx = x + width * 0.5f;

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff0b0905), cx, y, juce::Colour (0xff15110a), cx, y + H, false));
    g.fillRoundedRectangle (x, y, width, H, k);

    g.setColour (juce::Colour (0x33000000));
    // A faint shadow line just under the top edge, running between the corner curves.
    g.drawLine (x + k, y + 0.8f, x + width - k, y + 0.8f, 0.8f);

    g.setColour (juce::Colour (0xb2383838));
    g.drawRoundedRectangle (x + 0.4f, y + 0.4f, juce::jmax (width - 0.8f, 0.0f), juce::jmax (H - 0.8f, 0.0f), k, 1.0f);
}

void drawLedSegment (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    // The top of the cell moves each channel toward white and the bottom darkens it. For example,
    // 100 becomes 135 at the top and 83 at the bottom.
    const auto top = mapChannels (colour, [] (double v) { return 255.0 - (255.0 - v) / 1.3; });
    const auto bottom = mapChannels (colour, [] (double v) { return v / 1.2; });
    g.setGradientFill (
        juce::ColourGradient (top, r.getCentreX(), r.getY(), bottom, r.getCentreX(), r.getBottom(), false));
    g.fillRect (r);

    // The glass highlight covers the top 30% of the cell, at least 1 px. Cells under 5 x 2.5 px
    // get none.
    if (r.getWidth() >= 5.0f && r.getHeight() >= 2.5f)
    {
        g.setColour (juce::Colour (0x38ffffff));
        g.fillRect (r.getX() + 0.6f, r.getY() + 0.5f, r.getWidth() - 1.2f, juce::jmax (0.3f * r.getHeight(), 1.0f));
    }
}

int getButtonWidthForText (const juce::String& text)
{
    // The cast truncates the text width before the 24 px padding is added.
    return (int) juce::Font ("Helvetica Neue", "Bold", 11.0f).getStringWidthFloat (text) + 24;
}

bool showsHoverFace (const juce::Component& control)
{
    // isMouseOver (false) ignores child components, so the pointer must rest on the control
    // itself.
    return control.isMouseOver (false) && !control.isCurrentlyBlockedByAnotherModalComponent();
}
