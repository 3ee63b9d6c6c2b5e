#pragma once

#include <juce_core/juce_core.h>

/**
    One MIDI event on its way from the audio thread to MIDI learn and mapped control.
    A controller keeps its number (0..127); a note is moved up by 128 (128..255) so that one
    number names either kind of source.
*/
struct MidiMapEvent
{
    int number = 0;
    int channel = 0; // 0-based
    int value = 0;   // controller value, note-on velocity, or 0 for a note-off

    /** Reads a controller or note message from raw bytes; false for every other message.
        Audio thread: touches nothing but its arguments. */
    static bool fromBytes (const juce::uint8* data, int numBytes, MidiMapEvent& out) noexcept
    {
        if (data == nullptr || numBytes < 3)
            return false;

        const int status = data[0] & 0xf0;
        const int channel = data[0] & 0x0f;
        const int first = data[1] & 0x7f;
        const int second = data[2] & 0x7f;

        if (status == 0xb0)
        {
            out = {first, channel, second};
            return true;
        }

        if (status == 0x90 || status == 0x80)
        {
            // A note-on at velocity 0 is a note-off by MIDI's own convention.
            out = {first + 128, channel, status == 0x90 ? second : 0};
            return true;
        }

        return false;
    }
};
