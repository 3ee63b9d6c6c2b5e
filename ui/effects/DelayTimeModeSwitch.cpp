/*
 * Draws the echo panel's upright MS/SYNC slide switch and flips it on any click. A click flips
 * isSync, reports the new state through onChange and repaints. Paint draws the captions at the top
 * and bottom and the slide body rotated a quarter turn between them.
 */
#include "DelayPanel.h"
#include "SlideSwitchPainter.h"

DelayPanel::DelayTimeModeSwitch::~DelayTimeModeSwitch() = default;

void DelayPanel::DelayTimeModeSwitch::mouseDown (const juce::MouseEvent&)
{
    // The state flips before onChange, so the callback sees the new mode.
    isSync = !isSync;

    if (onChange)
        onChange (isSync);

    repaint();
}

void DelayPanel::DelayTimeModeSwitch::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The caption band is 18% of the height, capped at 12 px: 50 px gives 9 px.
    const float c = juce::jmin (0.18f * (float) h, 12.0f);
    const int band = (int) c;

    g.setFont (slideSwitchCaptionFont (c));
    g.setColour (slideSwitchCaptionColour (!isSync));
    g.drawText ("MS", juce::Rectangle<int> (0, 0, w, band), juce::Justification::centred, false);
    g.setColour (slideSwitchCaptionColour (isSync));
    g.drawText ("SYNC", juce::Rectangle<int> (0, (int) ((float) h - c), w, band), juce::Justification::centred, false);

    // The horizontal switch stood on end, MS at the top.
    const float length = juce::jmax ((float) h - 2.0f * c, 16.0f);
    const float thickness = 0.66f * (float) w;
    juce::Graphics::ScopedSaveState save (g);
    // The body is centred on the origin, turned a quarter turn, then moved to the middle of the
    // width between the captions. At h = 60, c = 10.8 and length = 38.4, so its centre sits at y =
    // 30.
    g.addTransform (juce::AffineTransform::translation (-length / 2.0f, -thickness / 2.0f)
                        .rotated (juce::MathConstants<float>::halfPi)
                        .translated ((float) w / 2.0f, c + length / 2.0f));
    drawSlideSwitchBody (g, length, thickness, isSync);
}
