#pragma once

#include "engine/dsp/TapeDelay.h"

// The delay's own state, for the tests that spoil it as a blow-up would, seed its random head
// or follow the feedback's glide.
struct TapeDelayProbe
{
    static void spoilSendLine (TapeDelay& d, int samplesAhead, float value)
    {
        d.sendLine.setSample (0, (d.writePosition + samplesAhead) % d.lineLength, value);
    }

    static bool sendLineIsEmpty (const TapeDelay& d) { return d.sendLine.getMagnitude (0, d.lineLength) == 0.0f; }
    static void seedSampleAndHold (TapeDelay& d, juce::int64 seed) { d.random.setSeed (seed); }
    static float feedbackGain (const TapeDelay& d) { return d.feedbackRamp.getCurrentValue(); }
};
