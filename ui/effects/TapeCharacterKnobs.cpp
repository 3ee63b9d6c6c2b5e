/*
 * Holds the tape character knob table and the two functions both tape character views use to build
 * a knob from an entry and to write it back. Each entry reaches its atomic TapeDelay member
 * through a pointer to member, so one pair of functions serves all eight knobs.
 */
#include "TapeCharacterKnobs.h"

#include <cmath>

const std::array<TapeCharacterKnob, 8> tapeCharacterKnobs{{
    {"WOW RATE", 0.0f, 3.0f, 0.0f, &TapeDelay::wowRate, false},
    {"WOW DEPTH", 0.0f, 2.0f, 0.0f, &TapeDelay::wowDepth, false},
    {"FLUTTER RATE", 0.0f, 15.0f, 0.0f, &TapeDelay::flutterRate, false},
    {"FLUTTER DEPTH", 0.0f, 0.5f, 0.0f, &TapeDelay::flutterDepth, false},
    {"DRIVE", 0.0f, 4.0f, 0.0f, &TapeDelay::saturation, false},
    {"HEAD LP", 1000.0f, 20000.0f, 5000.0f, &TapeDelay::tapeLPFreq, true},
    {"S+H RATE", 0.1f, 20.0f, 0.0f, &TapeDelay::sandHRate, false},
    {"S+H DEPTH", 0.0f, 500.0f, 0.0f, &TapeDelay::sandHDepth, false},
}};

std::unique_ptr<KnobComponent> makeTapeCharacterKnob (const TapeDelay& delay, int index)
{
    const auto& spec = tapeCharacterKnobs[(size_t) index];
    const float now = (delay.*spec.field).load();
    // A field holding NaN or infinity starts the knob at its minimum. Any other value is clamped,
    // so a stored 25 for S+H RATE starts at 20.
    const float start = std::isfinite (now) ? juce::jlimit (spec.minimum, spec.maximum, now) : spec.minimum;

    auto knob = std::make_unique<KnobComponent> (spec.title, spec.minimum, spec.maximum, start, juce::String());
    knob->setDotsStyle (juce::Colours::transparentBlack);
    knob->titleOnTop = true;
    knob->resized();

    // The skew is set after the knob is built, so the value is set again without notification. The
    // knob then shows the start value under the new curve and writes nothing to the echo while it
    // is being built.
    if (spec.skewMidPoint > 0.0f)
    {
        knob->slider.setSkewFactorFromMidPoint (spec.skewMidPoint);
        knob->slider.setValue (start, juce::dontSendNotification);
    }

    knob->updateValueLabel();
    return knob;
}

void writeTapeCharacterKnob (TapeDelay& delay, int index, KnobComponent& knob)
{
    const auto& spec = tapeCharacterKnobs[(size_t) index];
    const auto v = (float) knob.slider.getValue();

    // A non-finite value writes nothing to the echo, but the read-out below is still refreshed.
    if (std::isfinite (v))
    {
        (delay.*spec.field).store (juce::jlimit (spec.minimum, spec.maximum, v));

        // Only HEAD LP has this flag set, so it is the only knob whose write redesigns the head
        // filter.
        if (spec.rebuildsHeadFilter)
            delay.updateTapeHeadFilter();
    }

    knob.updateValueLabel();
}
