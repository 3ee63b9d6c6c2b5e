#include "engine/session/SirenSlot.h"

void initSirenSlots (SirenSlotBank& slots, bool& slotsValid) noexcept
{
    slots.fill (SirenSlot{});
    slotsValid = false;
}
