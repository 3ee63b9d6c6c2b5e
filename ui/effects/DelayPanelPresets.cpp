// The echo panel's presets: the factory echoes behind the preset screen's arrows, and INIT.

#include "DelayFactoryPresets.h"
#include "DelayPanel.h"
#include "TempoSync.h"

void DelayPanel::setKnobsShown (float timeMs, float feedback, float mix, float damp, float output)
{
    const struct
    {
        KnobComponent* knob;
        float value;
    } knobs[] = {{timeKnob.get(), timeMs},
                 {feedbackKnob.get(), feedback},
                 {wetKnob.get(), mix},
                 {toneKnob.get(), damp},
                 {outputKnob.get(), output}};

    for (const auto& k : knobs)
    {
        k.knob->slider.setValue (k.value, juce::dontSendNotification);
        k.knob->updateValueLabel();
    }
}

void DelayPanel::applyFactoryPreset (int row)
{
    if (row < 0 || row >= numDelayFactoryPresets)
        return;

    const auto& preset = delayFactoryPresets[(size_t) row];
    preset.applyTo (*delay);

    setKnobsShown (preset.delayMs, preset.feedback, preset.mix, preset.damp, preset.output);

    presetIndex = row;
    presetName = preset.name;
    presetScreen.setButtonText (presetName);
}

void DelayPanel::stepFactoryPreset (int delta)
{
    applyFactoryPreset ((delta + juce::jmax (presetIndex, 0) + numDelayFactoryPresets) % numDelayFactoryPresets);
}

void DelayPanel::resetToDefault()
{
    delay->resetToDefaults();

    presetName = {};
    presetScreen.setButtonText ("PRESET");
    setKnobsShown (375.0f, 0.31f, 1.0f, 0.0f, 1.0f);
    divisionBox.setSelectedId (defaultSyncDivisionId, juce::dontSendNotification);

    delayToggle.setToggleState (true, juce::dontSendNotification);
    delay->enabled = true;
    setEnabledLook (true);

    // The echo's bands, freeze and sample-and-hold are back at their defaults too; show them.
    bandLowToggle.setToggleState (delay->bandLow.load(), juce::dontSendNotification);
    bandMidToggle.setToggleState (delay->bandMid.load(), juce::dontSendNotification);
    bandHighToggle.setToggleState (delay->bandTop.load(), juce::dontSendNotification);
    infToggle.setToggleState (delay->freeze.load(), juce::dontSendNotification);
    sampleHoldToggle.setToggleState (delay->sandHOn.load(), juce::dontSendNotification);
}
