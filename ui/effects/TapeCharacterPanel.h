#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "engine/dsp/TapeDelay.h"
#include "ui/lookandfeel/KnobComponent.h"

/**
    A docked form of the tape character controls: the same eight knobs as the call-out
    (WOW RATE, WOW DEPTH, FLUTTER RATE, FLUTTER DEPTH, DRIVE, HEAD LP, S+H RATE, S+H DEPTH)
    in two rows of four under a titled frame, writing the echo while they move. The product
    shows the call-out instead; this panel is kept for a section that wants the settings on
    screen all the time.

    Message thread only. The echo must outlive the panel.
*/
class TapeCharacterPanel : public juce::Component
{
public:
    static constexpr int numKnobs = 8;

    explicit TapeCharacterPanel (TapeDelay* delayToControl);
    ~TapeCharacterPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    KnobComponent& getKnob (int index) { return *knobs[(size_t) index]; }

private:
    TapeDelay* delay = nullptr;
    std::array<std::unique_ptr<KnobComponent>, numKnobs> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeCharacterPanel)
};
