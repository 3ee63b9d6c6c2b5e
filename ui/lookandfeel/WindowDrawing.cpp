/*
 * Painters and placement helpers for alert boxes, tooltips, call-out boxes and window title bars.
 * Tooltips are laid out twice through the same helper: once by getTooltipArea to size the window,
 * and once by drawTooltipFace to draw the text. Because both use the same font and wrapping, the
 * measured box matches the drawn text. Title bar buttons are built from unit-square paths and
 * sized later by placeTitleBarButtons.
 */
#include "WindowDrawing.h"

#include "CaptionAccents.h"
#include "TromvaleColours.h"
#include "UiFonts.h"

namespace
{
using juce::Colour;
using juce::jmax;
using juce::jmin;

constexpr juce::uint32 greyRim = 0x8c888888;

// Balanced line lengths make wrapped lines come out roughly even rather than one long line and a
// short tail; `maxWidth` caps each line.
juce::TextLayout layoutTooltip (const juce::String& text, Colour colour, float maxWidth)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (getUiTypefaceName(), 12.5f, juce::Font::plain), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    return layout;
}
} // namespace

void drawAlertBoxFace (juce::Graphics& g, const juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout)
{
    const float w = (float) alert.getWidth(), h = (float) alert.getHeight();
    g.setColour (Colour (TromvaleColours::panelGround));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (Colour (greyRim));
    // The rim is inset by half its 1.5 px stroke so the stroke stays inside the window, and jmax
    // keeps the size non-negative for a window smaller than the stroke.
    g.drawRoundedRectangle (0.75f, 0.75f, jmax (w - 1.5f, 0.0f), jmax (h - 1.5f, 0.0f), 6.0f, 1.5f);

    g.setColour (Colour (TromvaleColours::cream));
    textLayout.draw (g, textArea.toFloat());
}

juce::Rectangle<int> getTooltipArea (const juce::String& tipText, juce::Point<int> screenPos,
                                     juce::Rectangle<int> parentArea)
{
    // The colour does not affect the layout's size, so black is used here only for measuring;
    // lines wrap at 320 px.
    const auto layout = layoutTooltip (tipText, juce::Colours::black, 320.0f);
    // The padding covers drawTooltipFace's 22 px and 14 px text insets plus 1 px that absorbs the
    // int cast: a 100.6 px wide layout gives w = 123 and textW = 101.
    const int w = (int) layout.getWidth() + 23, h = (int) layout.getHeight() + 15;
    // A pointer right of centre opens the tip to its left: x 900 with centre 500 and w 123 gives
    // 765.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 12 : screenPos.x + 18;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 8 : screenPos.y + 10;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void drawTooltipFace (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = (float) width, h = (float) height;
    g.setColour (Colour (TromvaleColours::panelGround));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (Colour (0x80888888));
    g.drawRoundedRectangle (0.75f, 0.75f, jmax (w - 1.5f, 0.0f), jmax (h - 1.5f, 0.0f), 5.0f, 1.0f);
    g.setColour (Colour (TromvaleColours::brandOrange));
    // A thin orange bar along the left edge, inset 3.5 px top and bottom.
    g.fillRoundedRectangle (2.5f, 3.5f, 2.5f, jmax (h - 7.0f, 0.0f), 1.0f);

    const float textW = jmax (w - 22.0f, 0.0f);
    layoutTooltip (text, Colour (TromvaleColours::cream), textW).draw (g, {11.0f, 7.0f, textW, jmax (h - 14.0f, 0.0f)});
}

void drawCallOutFace (juce::Graphics& g, const juce::Path& outline)
{
    g.setColour (Colour (TromvaleColours::panelGround));
    g.fillPath (outline);
    g.setColour (Colour (greyRim));
    g.strokePath (outline, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void drawTitleBarFace (juce::Graphics& g, const juce::String& title, int w, int h, int titleSpaceX, int titleSpaceW,
                       bool drawTitleTextOnLeft)
{
    g.setGradientFill (
        juce::ColourGradient (Colour (0xff151515), 0.0f, 0.0f, Colour (0xff111111), 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);
    g.setColour (Colour (0xb23a3028));
    g.fillRect (0, h - 1, w, 1);

    g.setColour (Colour (0xf2e8dcc8));
    // The font is 55% of the bar height, capped at 20: a bar 30 px high gives 16.5.
    g.setFont (juce::Font (getUiTypefaceName(), jmin (0.55f * (float) h, 20.0f), juce::Font::bold));
    const auto text = title.toUpperCase();

    if (drawTitleTextOnLeft)
        g.drawText (text, titleSpaceX + 4, 0, titleSpaceW, h, juce::Justification::centredLeft, true);
    else
        drawLetterSpacedText (g, text, (float) w / 2.0f, (float) h / 2.0f, 2.2f);
}

juce::Button* makeTitleBarButton (int buttonType)
{
    juce::Path shape;
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        // Shapes are drawn in a unit square; setShape keeps their proportions and the button's
        // bounds set the scale.
        shape.addLineSegment ({0.0f, 0.0f, 1.0f, 1.0f}, 0.16f);
        shape.addLineSegment ({1.0f, 0.0f, 0.0f, 1.0f}, 0.16f);
    }
    else if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({0.0f, 0.5f, 1.0f, 0.5f}, 0.16f);
    }
    else
    {
        // Any other type gets an outlined square with a thicker top edge.
        shape.addLineSegment ({0.0f, 0.05f, 1.0f, 0.05f}, 0.096f);
        shape.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    }

    auto* button = new juce::ShapeButton ({}, Colour (TromvaleColours::mutedText), Colour (TromvaleColours::amber),
                                          Colour (0xffffc552));
    button->setShape (shape, false, true, false);
    return button;
}

void placeTitleBarButtons (int titleBarX, int titleBarY, int titleBarW, int titleBarH, juce::Button* closeButton,
                           bool positionTitleBarButtonsOnLeft)
{
    if (closeButton == nullptr)
        return;

    // The button is the bar height minus 12, capped at 18 and never negative: a 26 px bar gives
    // 14, placed 6 px down.
    const int s = jmax (jmin (titleBarH - 12, 18), 0);
    const int x = positionTitleBarButtonsOnLeft ? titleBarX + 12 : titleBarX + titleBarW - s - 12;
    closeButton->setBounds (x, titleBarY + (titleBarH - s) / 2, s, s);
}
