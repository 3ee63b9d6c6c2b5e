/*
 * Holds twelve fixed factory echo settings (a name, time in ms, feedback, wet mix, tone damping
 * and output level), which the delay panel's preset arrows step through, and writes any one row
 * into a tape delay.
 */
#include "DelayFactoryPresets.h"

#include "engine/dsp/TapeDelay.h"

#include <algorithm>

const std::array<DelayFactoryPreset, 12> delayFactoryPresets{{
    // name               time    fb     wet    tone   out
    {"SLAPBACK", 110.0f, 0.18f, 0.45f, 0.15f, 1.0f},
    {"1/8 DUB", 214.0f, 0.45f, 0.5f, 0.4f, 1.0f},
    {"DOTTED 1/8", 321.0f, 0.5f, 0.5f, 0.45f, 1.0f},
    {"1/4 ECHO", 428.0f, 0.55f, 0.5f, 0.55f, 1.0f},
    {"DUB THROW", 440.0f, 0.9f, 0.6f, 0.65f, 1.0f},
    {"SPACE DUB", 375.0f, 0.62f, 0.55f, 0.6f, 1.0f},
    {"TAPE SLAP", 95.0f, 0.22f, 0.4f, 0.55f, 1.0f},
    {"ROCKERS 1/4", 500.0f, 0.58f, 0.55f, 0.5f, 1.0f},
    {"STEPPERS THROW", 600.0f, 0.95f, 0.62f, 0.7f, 1.0f},
    {"PING TRIPLET", 160.0f, 0.4f, 0.45f, 0.2f, 1.0f},
    {"WASH (LONG)", 750.0f, 0.7f, 0.5f, 0.8f, 0.9f},
    {"SIREN TAIL", 333.0f, 0.66f, 0.58f, 0.6f, 1.0f},
}};

void DelayFactoryPreset::applyTo (TapeDelay& delay) const
{
    delay.setDelayMs (delayMs);
    delay.setFeedback (feedback);
    delay.setMix (mix);
    delay.setDamp (damp);
    // Output is stored straight into the echo's atomic rather than through a setter, so it is
    // clamped to 0..1 first.
    delay.output.store (std::clamp (output, 0.0f, 1.0f));
}
