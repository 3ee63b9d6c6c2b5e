#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "ui/lookandfeel/PresetFile.h"

class SirenVoice;

/**
    The siren's preset file (".fqsiren", root "SirenPreset"): 21 attributes in a fixed order,
    the FQ2 voice's sound and the section's two send levels, then the engine and the SE-1
    model's settings under the names, in the forms and within the ranges of a stored slot
    ("engine", "shPitch" .. "shRoute"). Both ways of loading a file (LOAD and the menu) apply
    all of them, so a file sounds as it did when saved however it is opened. Every FQ2 value is
    kept within its control's range (the sends within 0..1). A file without the engine and the
    model (written from the FQ2 sound alone) leaves both as they are. The slots are not part of
    the file.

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
        the sweep), `settings` the two sends; then the model's settings and the engine, switched
        through the voice's own method, when the file has any of them. */
    static void load (const juce::XmlElement& e, Settings& settings);
};
