#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class KlaxtorAudioProcessor;

/**
    What the preset screens name, kept in the session: the attribute "presetName" of the Siren,
    Delay and Reverb elements holds the name in full, empty when a screen names nothing. Sessions
    written before it lack the attribute, and readers written before it pass over it.

    A restore takes a name only from an element that has the attribute. Without it the echo and
    the reverb keep the names they had, and the siren is named as a restore always named it: the
    SE-1 factory sound the voice plays exactly, if any. A name is shown, never trusted: control
    characters are dropped and it is cut after maximumLength characters.

    The siren's screen names a factory sound only while that sound's engine plays, and a
    restored session plays the SE-1 model: an FQ2 factory sound's name is therefore not kept,
    and an SE-1 factory sound's name comes back as that sound, which the arrows step on from (a
    file of the same name shows the same).

    Threads: those of the session (see SessionState).
*/
class SessionPresetNames
{
public:
    static constexpr const char* attribute = "presetName";
    /** Longer than any name a file system gives a file. */
    static constexpr int maximumLength = 255;

    /** Adds each screen's name to its element of a session document being written. */
    static void write (KlaxtorAudioProcessor& processor, juce::XmlElement& session);

    /** Names the screens from those elements of a session document that carry a name. */
    static void restore (KlaxtorAudioProcessor& processor, const juce::XmlElement& session);

    /** The name an element carries, as a screen may show it; nothing when it carries none. */
    static std::optional<juce::String> read (const juce::XmlElement& element);

    /** `name` without control characters, cut after maximumLength characters. */
    static juce::String fitToShow (const juce::String& name);
};
