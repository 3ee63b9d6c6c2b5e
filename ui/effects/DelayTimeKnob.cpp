#include "DelayTimeKnob.h"

#include <cmath>

#include "TempoSync.h"

void showDelayTimeInMilliseconds (KnobComponent& knob, const TapeDelay& delay, const DelayTimeRange& range)
{
    auto& slider = knob.slider;
    slider.setRange (range.minimumMs, range.maximumMs, 0.0);
    slider.setSkewFactorFromMidPoint (range.midpointMs);
    slider.setDoubleClickReturnValue (true, range.defaultMs, juce::ModifierKeys::altModifier);
    knob.textFromValue = delayTimeText;

    const float ms = delay.delayMs.load();
    if (std::isfinite (ms))
        slider.setValue (ms, juce::dontSendNotification);

    knob.updateValueLabel();
}
