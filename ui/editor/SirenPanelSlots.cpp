// The siren section's four deck slots: storing the siren as it sounds, putting a slot back, and
// the factory sounds the slots hold until the user stores their own.

#include "SirenPanel.h"

#include <cstring>

#include "engine/Fq1FactoryPresets.h"

const char* const SirenPanel::defaultSlotPresetNames[numSirenSlots] = {"CLASSIC WAIL", "BELLS ONE", "SIREN ALARM",
                                                                       "DEEP ALARM"};

namespace
{
constexpr juce::uint32 storeNoteMs = 1500;

// The factory row of that name; row 0 when the table has none.
const Fq1FactoryPreset& fq1FactoryRowNamed (const char* name)
{
    for (const auto& row : fq1FactoryPresets)
        if (std::strcmp (row.name, name) == 0)
            return row;

    return fq1FactoryPresets[0];
}
} // namespace

void SirenPanel::storeSlot (int slot)
{
    if (!juce::isPositiveAndBelow (slot, numSirenSlots))
        return;

    slots[(size_t) slot] = SirenSlot::capture (*voice, *mixer);

    assignedSlot = slot;
    assignedFlashUntilMs = juce::Time::getMillisecondCounter() + storeNoteMs;
    repaint();

    if (onSlotStored)
        onSlotStored (slot);
}

void SirenPanel::recallSlot (int slot)
{
    if (!juce::isPositiveAndBelow (slot, numSirenSlots) || !slots[(size_t) slot].valid)
        return;

    const SirenSlot s = slots[(size_t) slot].withinRanges();
    s.applyTo (*voice);

    if (onDelaySendChanged)
        onDelaySendChanged (s.delaySend);

    if (onReverbSendChanged)
        onReverbSendChanged (s.reverbSend);

    // A slot stored in manual mode remembers no mode to go back to: MAN off sweeps again.
    if (s.mode == 1 && modeBeforeManual < 0)
        modeBeforeManual = 2;

    refreshFromEngine();
}

void SirenPanel::loadDefaultSlots()
{
    for (int i = 0; i < numSirenSlots; ++i)
    {
        const auto& row = fq1FactoryRowNamed (defaultSlotPresetNames[i]);

        // The FQ2 side of every default slot is the same plain sweep; the sound is the SE-1's.
        SirenSlot s;
        s.valid = true;
        s.volume = row.volume;
        s.engine = (int) SirenVoice::EngineKind::fq1;
        s.shPitch = row.frequency;
        s.shDepth = row.depth;
        s.shRate = row.speed;
        s.shCharge = row.charge;
        s.shFall = row.fall;
        s.shPW = row.shape;
        s.shTone = row.tone;
        s.shDrive = fq1FactoryDrive;
        s.shRoute = row.route;
        slots[(size_t) i] = s;
    }

    repaint();
}
