/*
 * Sets a TIME knob either to a millisecond scale or to the note division that matches the echo's
 * current time. Neither helper sends a notification, so showing a time never writes one back to
 * the echo.
 */
#include "DelayTimeKnob.h"

#include <cmath>

#include "TempoSync.h"

void showDelayTimeInMilliseconds (KnobComponent& knob, const TapeDelay& delay, const DelayTimeRange& range)
{
    auto& slider = knob.slider;
    // An interval of 0 leaves the knob continuous in milliseconds.
    slider.setRange (range.minimumMs, range.maximumMs, 0.0);
    slider.setSkewFactorFromMidPoint (range.midpointMs);
    slider.setDoubleClickReturnValue (true, range.defaultMs, juce::ModifierKeys::altModifier);
    knob.textFromValue = delayTimeText;

    const float ms = delay.delayMs.load();
    if (std::isfinite (ms))
        slider.setValue (ms, juce::dontSendNotification);

    knob.updateValueLabel();
}

bool showDivisionPlaying (KnobComponent& knob, juce::ComboBox& divisions, const TapeDelay& delay,
                          const std::function<double (int id)>& timeOf)
{
    // The echo keeps its time as a float: a division plays when it gives that float.
    const float ms = delay.delayMs.load();
    const int count = divisions.getNumItems();
    const auto plays = [&] (int id)
    { return id >= 1 && id <= count && std::abs ((double) ms - (double) (float) timeOf (id)) < 1.0e-3; };

    if (!std::isfinite (ms))
        return false;

    // The box's own selection is tried first, so it wins when several divisions clamp to the same
    // time, such as two long ones both held at the maximum.
    int id = divisions.getSelectedId();

    if (!plays (id))
    {
        // Otherwise the scan starts at id 1 and takes the first division that plays.
        id = 1;

        while (id <= count && !plays (id))
            ++id;

        if (id > count)
            return false;
    }

    divisions.setSelectedId (id, juce::dontSendNotification);
    knob.slider.setValue (id, juce::dontSendNotification);
    knob.updateValueLabel();
    return true;
}
