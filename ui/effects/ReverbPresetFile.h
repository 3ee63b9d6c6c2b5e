#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "ui/lookandfeel/PresetFile.h"

class SpringReverb;

/**
    The reverb's preset file (".fqverb", root "ReverbPreset"): 14 attributes in a fixed order,
    the tank's sound, its input bands, its switch and its output filter. Loading from the LOAD
    chooser applies all of them; the menu's quick load only the six sound settings. Every value
    is kept within its control's range (the wet level within 0..1).

    Message thread only.
*/
struct ReverbPresetFile
{
    static const PresetFile kind;

    static std::unique_ptr<juce::XmlElement> createElement (const SpringReverb& reverb);

    /** Every attribute, in the file's order. */
    static void loadAll (const juce::XmlElement& e, SpringReverb& reverb);

    /** The sound only: room, damping, wet level, width, dispersion and dwell. */
    static void loadSound (const juce::XmlElement& e, SpringReverb& reverb);
};
