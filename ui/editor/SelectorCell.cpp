/*
 * Supplies the selector cells' shared input and face: a press runs onClick, and the pointer
 * entering or leaving repaints. Three protected painters lay a ground gradient, a lit accent glow
 * with scan rows and a black edge on the same body rectangle. All three use 2.5-pixel corners, so
 * the layers line up.
 */
#include "SelectorCell.h"

#include <algorithm>

#include "ui/lookandfeel/TromvaleColours.h"

namespace
{
constexpr float cellRadius = 2.5f;
constexpr juce::uint8 scanRowAlpha = 24;
} // namespace

SelectorCell::SelectorCell (juce::Colour accent) : colour (accent) {}

void SelectorCell::mouseDown (const juce::MouseEvent&)
{
    // Fires on the press, not on the release; an unset onClick leaves the press doing nothing.
    if (onClick)
        onClick();
}

void SelectorCell::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void SelectorCell::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

juce::Colour SelectorCell::brightenedTowardWhite (juce::Colour c, float keep)
{
    // Each channel keeps `keep` of its distance to 255, truncated: 100 with keep 0.5 gives 177.
    // The result is opaque, whatever c's alpha.
    auto channel = [keep] (juce::uint8 v) { return (juce::uint8) (255 - (255 - v) * keep); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()));
}

void SelectorCell::fillGround (juce::Graphics& g, juce::Rectangle<float> body, bool lit)
{
    const auto& ground = lit ? TromvaleColours::faceLit : TromvaleColours::faceIdle;
    g.setGradientFill (juce::ColourGradient (juce::Colour (ground.top), 0.0f, body.getY(), juce::Colour (ground.bottom),
                                             0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, cellRadius);
}

void SelectorCell::fillLitGlow (juce::Graphics& g, juce::Rectangle<float> body) const
{
    const float cx = body.getCentreX(), cy = body.getCentreY();
    juce::ColourGradient glow (brightenedTowardWhite (colour, 0.4761905f), cx, cy,
                               colour.withMultipliedBrightness (0.28f), cx + 0.65f * body.getWidth(), cy, true);
    glow.addColour (0.55, colour.withBrightness (std::min (1.0f, colour.getBrightness() * 0.8f)));
    g.setGradientFill (glow);
    g.fillRoundedRectangle (body, cellRadius);

    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (body, cellRadius);
    g.reduceClipRegion (clip);
    g.setColour (juce::Colours::black.withAlpha (scanRowAlpha));

    // Dark rows at the body's top + 1, + 3, + 5 and so on, snapped to whole pixels and clipped to
    // the rounded corners; the saved state drops the clip on return.
    for (int k = 0; body.getY() + 1.0f + 2.0f * (float) k < body.getBottom(); ++k)
        g.fillRect (body.getX(), (float) (int) (body.getY() + 1.0f + 2.0f * (float) k), body.getWidth(), 1.0f);
}

void SelectorCell::outlineEdge (juce::Graphics& g, juce::Rectangle<float> body)
{
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (body.getX() + 0.5f, body.getY() + 0.5f, std::max (0.0f, body.getWidth() - 1.0f),
                            std::max (0.0f, body.getHeight() - 1.0f), cellRadius, 1.0f);
}
