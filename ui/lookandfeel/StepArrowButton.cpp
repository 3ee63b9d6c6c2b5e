/*
 * Paints the preset-step button: the look-and-feel draws its background, then a filled triangle
 * pointing up or down is drawn over it.
 */
#include "StepArrowButton.h"

#include "TromvaleColours.h"

namespace fqt
{
StepArrowButton::StepArrowButton (bool pointsDownwards) : pointsDown (pointsDownwards) {}

StepArrowButton::~StepArrowButton() = default;

void StepArrowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Background comes from the look-and-feel so hover and press states match other buttons.
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const float w = (float) getWidth(), h = (float) getHeight();
    // The triangle spans the middle 40% of the width and 26% of the height, its apex at the centre
    // line.
    const float x0 = 0.3f * w, x1 = x0 + juce::jmax (0.4f * w, 0.0f), apex = 0.5f * w;
    const float top = 0.37f * h, bottom = top + juce::jmax (0.26f * h, 0.0f);

    juce::Path triangle;
    if (pointsDown)
        triangle.addTriangle (x0, top, x1, top, apex, bottom);
    else
        triangle.addTriangle (x0, bottom, x1, bottom, apex, top);

    // Green on a preset screen, where the arrows sit on its glass; grey elsewhere.
    const auto base =
        juce::Colour (getComponentID() == "preset_screen" ? TromvaleColours::screenGreen : TromvaleColours::greyGlyph);
    // Full alpha while hovered, 0xbf otherwise.
    g.setColour (base.withAlpha ((juce::uint8) (shouldDrawButtonAsHighlighted ? 0xff : 0xbf)));
    g.fillPath (triangle);
}
} // namespace fqt
