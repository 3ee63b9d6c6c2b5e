// The siren section's four deck slots: storing the siren as it sounds, putting a slot back, and
// the factory sounds the slots hold until the user stores their own.

#include "SirenPanel.h"

#include "engine/Fq1FactoryPresets.h"

namespace
{
constexpr juce::uint32 storeNoteMs = 1500;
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

    soundName->nameSoundHeldBy (*voice);
    refreshFromEngine();
}

void SirenPanel::loadDefaultSlots()
{
    slots = defaultSirenSlots();
    repaint();
}
