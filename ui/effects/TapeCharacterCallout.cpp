/*
 * Builds the call-out's fixed 600 by 220 content once, in the constructor. The title and two
 * section captions are placed at fixed positions. The eight table knobs follow, four to a row,
 * each starting from the echo's current value. Each knob writes back through
 * writeTapeCharacterKnob as it moves, and nothing is laid out again afterwards.
 */
#include "TapeCharacterCallout.h"

#include <cmath>

#include "TapeCharacterKnobs.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
constexpr int contentWidth = 600, contentHeight = 220;
constexpr int knobsPerRow = 4, knobWidth = 148, knobHeight = 80;
constexpr int rowTops[] = {40, 140};

void styleCaption (juce::Label& label, const juce::String& text, juce::Font font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colour (TromvaleColours::cream));
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

TapeCharacterCallout::TapeCharacterCallout (TapeDelay& delayToControl) : delay (delayToControl)
{
    setSize (contentWidth, contentHeight);

    styleCaption (title, "TAPE CHARACTER", juce::Font (getUiTypefaceName(), 13.0f, juce::Font::bold));
    const juce::Font sectionFont (juce::Font::getDefaultMonospacedFontName(), 9.0f, juce::Font::bold);
    styleCaption (modulationCaption, "MODULATION", sectionFont);
    styleCaption (saturationCaption, "SATURATION / FILTER", sectionFont);

    title.setBounds (0, 0, contentWidth, 22);
    modulationCaption.setBounds (0, 26, contentWidth, 14);
    saturationCaption.setBounds (0, 126, contentWidth, 14);

    for (auto* label : {&title, &modulationCaption, &saturationCaption})
        addAndMakeVisible (*label);

    for (int i = 0; i < numKnobs; ++i)
    {
        auto knob = makeTapeCharacterKnob (delay, i);
        // The lambda looks up knobs[i] when it is called, which is after the knob has been moved
        // into the array below.
        knob->slider.onValueChange = [this, i] { writeTapeCharacterKnob (delay, i, *knobs[(size_t) i]); };
        // Knob i goes in column i % 4 of row i / 4; for example, knob 5 (HEAD LP) lands at x =
        // 148, y = 140.
        knob->setBounds (knobWidth * (i % knobsPerRow), rowTops[i / knobsPerRow], knobWidth, knobHeight);
        addAndMakeVisible (*knob);
        knobs[(size_t) i] = std::move (knob);
    }
}

TapeCharacterCallout::~TapeCharacterCallout() = default;
