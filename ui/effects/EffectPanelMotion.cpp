#include "EffectPanelMotion.h"

#include "ui/lookandfeel/PanelDrawing.h"

juce::Rectangle<float> EffectPanelMotion::stripBounds (float width, float height) noexcept
{
    return {width - 168.0f, height / 2.0f - 2.5f, 112.0f, 5.0f};
}

void EffectPanelMotion::repaintWhatMoved (juce::Component& panel, bool expanded, bool sending, const Strip& strip,
                                          const juce::String& summaryText, juce::Rectangle<int> summaryArea)
{
    // Every part is asked on every tick, so each knows what this tick saw.
    const bool accentDue = accent.dueAfterTick (sending);
    const bool stripDue = levels.dueAfterTick (strip);
    const bool summaryDue = summary.dueAfterTick (summaryText);

    // The bar runs down the whole left edge: repainted to the right edge, that is the panel.
    if (accentDue)
    {
        panel.repaint();
        return;
    }

    if (expanded)
        return;

    if (stripDue)
        panel.repaint (widenedToRightEdge (
            panel, stripBounds ((float) panel.getWidth(), (float) panel.getHeight()).getSmallestIntegerContainer()));

    // A glyph may lean a pixel past the line's box.
    if (summaryDue)
        panel.repaint (widenedToRightEdge (panel, summaryArea.expanded (2, 0)));
}
