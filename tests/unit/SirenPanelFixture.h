#pragma once

#include "unit/MouseEvents.h"
#include <gtest/gtest.h>

#include <memory>

#include "engine/MixerState.h"
#include "engine/dsp/TapeDelay.h"
#include "engine/dsp/SirenVoice.h"
#include "ui/editor/SirenPanel.h"
#include "ui/lookandfeel/TromvaleLookAndFeel.h"

namespace testing_support
{
// What a mouse click on a button does, without a display: a toggling button flips (a lit
// radio button stays lit) and reports the click.
inline void click (juce::Button& b)
{
    if (b.getClickingTogglesState())
    {
        const bool shouldBeOn = b.getRadioGroupId() != 0 || !b.getToggleState();

        if (shouldBeOn != b.getToggleState())
        {
            b.setToggleState (shouldBeOn, juce::sendNotificationSync);
            return;
        }
    }

    if (b.onClick)
        b.onClick();
}

inline void turn (KnobComponent& knob, double value)
{
    knob.slider.setValue (value, juce::sendNotificationSync);
}

inline juce::MouseEvent pressOn (juce::Component& c, juce::Point<float> at = {2.0f, 2.0f})
{
    return mouseEventAt (c, at, {});
}

// A siren section on its own voice and mixer, wired as the editor wires it.
struct SirenPanelFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    TromvaleLookAndFeel lnf;
    SirenVoice voice;
    TapeDelay echo; // what the compact echo block drives, named by the mixer as the processor names it
    MixerState mixer;
    std::unique_ptr<SirenPanel> panel;

    // The sends reach the mixer through the callbacks; the section opens expanded at full size.
    void makePanel()
    {
        mixer.delay = &echo;
        panel = std::make_unique<SirenPanel> (voice, mixer);
        panel->setLookAndFeel (&lnf);
        panel->onDelaySendChanged = [this] (float v) { mixer.delaySend = v; };
        panel->onReverbSendChanged = [this] (float v) { mixer.reverbSend = v; };
        panel->expanded = true;
        panel->setBounds (0, 0, 1424, 216);
    }

    void TearDown() override
    {
        if (panel != nullptr)
            panel->setLookAndFeel (nullptr);
    }
};
} // namespace testing_support
