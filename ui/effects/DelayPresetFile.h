#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "ui/lookandfeel/PresetFile.h"

class TapeDelay;

/**
    The echo's preset file (".fqdelay", root "DelayPreset"): 23 attributes in a fixed order, the
    echo's settings and the sync division the panel's box shows. Loading from the LOAD chooser
    applies all of them; the menu's quick load only the echo's time, feedback, wet, tone and
    output levels and the division, with defaults of its own. Every value is kept within its
    control's range.

    Message thread only (some settings redesign the echo's filters).
*/
struct DelayPresetFile
{
    static const PresetFile kind;

    /** What a file describes: the echo, and the division id of the panel's box (0 for none). */
    struct Settings
    {
        TapeDelay& echo;
        int divisionId;
    };

    static std::unique_ptr<juce::XmlElement> createElement (const Settings& settings);

    /** Every attribute, in the file's order; `settings.divisionId` takes the file's division. */
    static void loadAll (const juce::XmlElement& e, Settings& settings);

    /** The quick load's six attributes only. */
    static void loadQuick (const juce::XmlElement& e, Settings& settings);
};
