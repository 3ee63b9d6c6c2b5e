/*
 * Turns raw MIDI into the siren's note gestures. handleMidi records which note is down on each
 * channel and uses that to keep a count of held gate notes and the state of four hold notes,
 * returning strike and spin requests. Controllers 120 and 123 go through releaseAll, which reports
 * a held spin before reset clears everything. spinEcho applies a spin to the echo's shared
 * atomics.
 */
#include "engine/midi/MidiNoteMap.h"

namespace
{
struct HoldNote
{
    int note;
    MidiNoteMap::Hold hold;
};

constexpr HoldNote holdNotes[] = {
    {38, MidiNoteMap::wailFast},
    {40, MidiNoteMap::wailSlow},
    {41, MidiNoteMap::rise},
    {43, MidiNoteMap::dive},
};

int holdForNote (int note) noexcept
{
    for (const auto& entry : holdNotes)
        if (entry.note == note)
            return entry.hold;

    // -1 means the note holds nothing.
    return -1;
}

constexpr int allSoundOff = 120;
constexpr int allNotesOff = 123;

constexpr float spinPressRampSeconds = 0.05f;
constexpr float spinReleaseRampSeconds = 2.2f;
constexpr float weakestStrike = 0.05f;
} // namespace

MidiNoteMap::MidiNoteMap() noexcept = default;

MidiNoteMap::Action MidiNoteMap::handleMidi (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 3)
        return {};

    const int status = data[0] & 0xf0;
    const int channel = data[0] & 0x0f;
    const int first = data[1] & 0x7f;
    const int second = data[2] & 0x7f;

    if (status == 0xb0)
        return (first == allSoundOff || first == allNotesOff) ? releaseAll() : Action{};

    if (status != 0x90 && status != 0x80)
        return {};

    // A note-on with velocity 0 counts as a note-off.
    const bool on = status == 0x90 && second > 0;
    bool& down = noteDown[(size_t) channel][(size_t) first];
    const bool wasDown = down;
    down = on;

    Action action;

    if (isGateNote (first))
    {
        // The count moves only on a real change of state: on, on, off gives 1, 1, 0.
        if (on && !wasDown)
            ++gateCount;
        else if (!on && wasDown)
            gateCount = juce::jmax (0, gateCount - 1);
    }
    else if (const int hold = holdForNote (first); hold >= 0)
    {
        holds[(size_t) hold] = on;
    }
    else if (first == strikeNote)
    {
        if (on)
            action.strike = juce::jlimit (weakestStrike, 1.0f, (float) second / 127.0f);
    }
    else if (first == spinNote)
    {
        action.spin = on ? Action::Spin::press : Action::Spin::release;
    }

    return action;
}

MidiNoteMap::Action MidiNoteMap::releaseAll() noexcept
{
    Action action;

    // This runs before reset clears noteDown, because afterwards the held spin could not be seen.
    for (const auto& channel : noteDown)
        if (channel[(size_t) spinNote])
            action.spin = Action::Spin::release;

    reset();
    return action;
}

void MidiNoteMap::reset() noexcept
{
    for (auto& channel : noteDown)
        channel.fill (false);

    holds.fill (false);
    gateCount = 0;
}

void MidiNoteMap::spinEcho (std::atomic<bool>& freeze, std::atomic<float>& feedbackRampTime, bool on) noexcept
{
    // The slow release ramp is set only when the loop was actually frozen.
    if (on)
        feedbackRampTime.exchange (spinPressRampSeconds);
    else if (freeze.load())
        feedbackRampTime.exchange (spinReleaseRampSeconds);

    freeze.exchange (on);
}
