#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "ui/lookandfeel/PresetFile.h"

class SirenVoice;

/**
    The siren's preset file (".fqsiren", root "SirenPreset"): 21 attributes in a fixed order,
    the FQ2 voice's sound and the section's two send levels. Both ways of loading a file (LOAD
    and the menu) apply all of them, so a file sounds the same however it is opened. Every
    value is kept within its control's range (the sends within 0..1). The engine choice, the
    FQ1 model's settings and the slots are not part of the file.

    Message thread only.
*/
struct SirenPresetFile
{
    static const PresetFile kind;

    /** What a file describes: the voice, and the send levels as the section's knobs hold them. */
    struct Settings
    {
        SirenVoice& voice;
        double delaySend, reverbSend;
    };

    static std::unique_ptr<juce::XmlElement> createElement (const Settings& settings);

    /** Every attribute, in the file's order: the voice takes its fields (a new mode restarts
        the sweep), `settings` the two sends. */
    static void load (const juce::XmlElement& e, Settings& settings);
};
