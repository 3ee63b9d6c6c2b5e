#include "TapeCharacterCallout.h"

#include <cmath>

#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
// One knob of the call-out: which echo field it moves, over what range. Two rows of four.
struct CharacterKnob
{
    const char* title;
    float minimum, maximum;
    float skewMidPoint; // 0 = linear
    std::atomic<float> TapeDelay::*field;
    bool rebuildsHeadFilter;
};

const CharacterKnob characterKnobs[TapeCharacterCallout::numKnobs] = {
    {"WOW RATE", 0.0f, 3.0f, 0.0f, &TapeDelay::wowRate, false},
    {"WOW DEPTH", 0.0f, 2.0f, 0.0f, &TapeDelay::wowDepth, false},
    {"FLUTTER RATE", 0.0f, 15.0f, 0.0f, &TapeDelay::flutterRate, false},
    {"FLUTTER DEPTH", 0.0f, 0.5f, 0.0f, &TapeDelay::flutterDepth, false},
    {"DRIVE", 0.0f, 4.0f, 0.0f, &TapeDelay::saturation, false},
    {"HEAD LP", 1000.0f, 20000.0f, 5000.0f, &TapeDelay::tapeLPFreq, true},
    {"S+H RATE", 0.1f, 20.0f, 0.0f, &TapeDelay::sandHRate, false},
    {"S+H DEPTH", 0.0f, 500.0f, 0.0f, &TapeDelay::sandHDepth, false},
};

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
        const auto& spec = characterKnobs[i];

        // The echo's value as it stands; one that is not a number shows the range's bottom.
        const float now = (delay.*spec.field).load();
        const float start = std::isfinite (now) ? juce::jlimit (spec.minimum, spec.maximum, now) : spec.minimum;

        auto knob = std::make_unique<KnobComponent> (spec.title, spec.minimum, spec.maximum, start, juce::String());
        knob->setDotsStyle (juce::Colours::transparentBlack);
        knob->titleOnTop = true;
        knob->resized();

        if (spec.skewMidPoint > 0.0f)
        {
            knob->slider.setSkewFactorFromMidPoint (spec.skewMidPoint);
            knob->slider.setValue (start, juce::dontSendNotification);
        }

        knob->slider.onValueChange = [this, i] { knobMoved (i); };
        knob->setBounds (knobWidth * (i % knobsPerRow), rowTops[i / knobsPerRow], knobWidth, knobHeight);
        knob->updateValueLabel();
        addAndMakeVisible (*knob);
        knobs[(size_t) i] = std::move (knob);
    }
}

TapeCharacterCallout::~TapeCharacterCallout() = default;

void TapeCharacterCallout::knobMoved (int index)
{
    const auto& spec = characterKnobs[index];
    auto& knob = *knobs[(size_t) index];
    const auto v = (float) knob.slider.getValue();

    if (std::isfinite (v))
    {
        (delay.*spec.field).store (juce::jlimit (spec.minimum, spec.maximum, v));

        if (spec.rebuildsHeadFilter)
            delay.updateTapeHeadFilter();
    }

    knob.updateValueLabel();
}
