#pragma once

#include "PresetFields.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"

namespace testing_support
{
/** The editor's preset screen of one kind: the button that opens its preset menu. */
inline juce::Button& presetScreenOf (KlaxtorAudioProcessorEditor& editor, PresetKind kind)
{
    switch (kind)
    {
        case PresetKind::delay:
            return editor.getDelayPanel().presetScreen;
        case PresetKind::reverb:
            return editor.getReverbPanel().presetScreen;
        case PresetKind::siren:
            break;
    }

    return editor.getSirenPanel().presetButton;
}

/** The editor's preset files of one kind. */
inline PresetLibrary& presetLibraryOf (KlaxtorAudioProcessorEditor& editor, PresetKind kind)
{
    switch (kind)
    {
        case PresetKind::delay:
            return editor.getDelayPanel().presetLibrary;
        case PresetKind::reverb:
            return editor.getReverbPanel().presetLibrary;
        case PresetKind::siren:
            break;
    }

    return editor.getSirenPanel().presetLibrary;
}
} // namespace testing_support
