#pragma once

#include <juce_core/juce_core.h>

// The one folder where siren, delay and reverb presets live, told apart by extension:
// <user application data>/Fenmarq/Presets. Message thread only.

// The preset folder (not created here).
juce::File getPresetFolder();

// The plain files (or links to them) directly inside the preset folder whose name ends in
// "." + extension (the extension is given without its dot, e.g. "fqdelay"), sorted by full path,
// case-sensitively. Creates the folder when missing; an unreadable folder gives an empty list.
juce::Array<juce::File> listPresetFiles (const juce::String& extension);
