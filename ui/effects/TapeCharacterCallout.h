#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "engine/dsp/TapeDelay.h"
#include "ui/lookandfeel/KnobComponent.h"

/**
    The TAPE CHARACTER call-out's content: eight knobs for the echo's settings that have no
    place on the panel itself - wow and flutter (rate and depth), tape drive, the head's
    low-pass and the sample-and-hold rate and depth. Built afresh on every opening from the
    echo's current values, and written straight back to the echo while a knob moves.

    Message thread only. The echo must outlive the call-out.
*/
class TapeCharacterCallout : public juce::Component
{
public:
    static constexpr int numKnobs = 8;

    explicit TapeCharacterCallout (TapeDelay& delayToControl);
    ~TapeCharacterCallout() override;

    /** WOW RATE, WOW DEPTH, FLUTTER RATE, FLUTTER DEPTH, DRIVE, HEAD LP, S+H RATE, S+H DEPTH. */
    KnobComponent& getKnob (int index) { return *knobs[(size_t) index]; }

private:
    TapeDelay& delay;
    juce::Label title, modulationCaption, saturationCaption;
    std::array<std::unique_ptr<KnobComponent>, numKnobs> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeCharacterCallout)
};
