#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/**
    The fixed note map that plays the siren from any MIDI keyboard, on every channel:
    note 36 and every note from 48 up hold the gate open, 38 / 40 / 41 / 43 hold wail fast,
    wail slow, rise and dive, 45 strikes the springs by velocity and 47 spins (freezes) the echo.
    All Sound Off and All Notes Off let go of everything the map holds.

    It keeps which notes are down per channel, so a note-on repeated for a key already held
    (some controllers and host loops do that) never leaves the gate open after its release.

    Threads: handleMidi and releaseAll on the audio thread (no allocation, no lock); reset on the
    message thread while audio is stopped; the readers on the audio thread.
*/
class MidiNoteMap
{
public:
    enum Hold
    {
        wailFast,
        wailSlow,
        rise,
        dive,
        numHolds
    };

    /** What one message asks of the engine beyond the gate and the holds. */
    struct Action
    {
        enum class Spin
        {
            none,
            press,
            release
        };

        float strike = 0.0f; // above 0: strike the springs with this strength
        Spin spin = Spin::none;
    };

    static constexpr int strikeNote = 45;
    static constexpr int spinNote = 47;

    MidiNoteMap() noexcept;

    /** Applies one raw MIDI message (any kind; the map ignores what it does not use). */
    Action handleMidi (const juce::uint8* data, int numBytes) noexcept;

    /** Lets go of every held note: the gate closes, the holds end, a held spin is released. */
    Action releaseAll() noexcept;

    /** Forgets every held note without asking anything of the engine. */
    void reset() noexcept;

    int getGateCount() const noexcept { return gateCount; }
    bool isHeld (int hold) const noexcept { return hold >= 0 && hold < numHolds && holds[(size_t) hold]; }

    /** The echo's spin gesture, shared by note 47 and the learnable freeze: pressing freezes the
        loop after a short feedback ramp; letting go of a frozen loop brings the feedback back
        slowly, so the frozen echo dies away instead of stopping. Any thread. */
    static void spinEcho (std::atomic<bool>& freeze, std::atomic<float>& feedbackRampTime, bool on) noexcept;

    static bool isGateNote (int note) noexcept { return note == 36 || note >= 48; }

private:
    std::array<std::array<bool, 128>, 16> noteDown{};
    std::array<bool, numHolds> holds{};
    int gateCount = 0;
};
