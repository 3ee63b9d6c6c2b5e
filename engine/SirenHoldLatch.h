#pragma once

#include "engine/dsp/SirenVoice.h"

/**
    HOLD's latch: the player keeps the siren's gate open until HOLD is pressed again, or until
    anything else (a note, the host, an engine switch) takes the gate away. The processor holds
    it, so a window opened later shows the latch that sounds and its HOLD lets go of it; the
    session does not store it.

    Message thread only: the siren section, the learned controls and the processor's timer.
*/
class SirenHoldLatch
{
public:
    bool isLatched() const noexcept { return latched; }
    void set (bool on) noexcept { latched = on; }

    /** Ends the latch once the gate is closed. */
    void followGate (const SirenVoice& voice) noexcept
    {
        if (!voice.gate.load())
            latched = false;
    }

private:
    bool latched = false;
};
