/*
 * Holds the reverb's five factory sounds as plain rows and writes a chosen row into a SpringReverb
 * through its setters.
 */
#include "ReverbFactoryPresets.h"

#include "engine/dsp/SpringReverb.h"

#include <algorithm>

// clang-format off
const std::array<ReverbFactoryPreset, 5> reverbFactoryPresets { {
    // name                room   tone   wet    width  disp.  dwell
    { "WATERHOUSE",        0.62f, 0.75f, 0.45f, 0.5f,  0.63f, 0.35f },
    { "ONE SPRING",        0.7f,  0.82f, 0.45f, 0.65f, 0.83f, 0.3f },
    { "BLACK ARK SPLASH",  0.45f, 0.45f, 0.5f,  0.5f,  0.5f,  0.45f },
    { "TIGHT TANK",        0.35f, 0.35f, 0.35f, 0.35f, 0.27f, 0.15f },
    { "CRASH READY",       0.8f,  0.7f,  0.55f, 0.6f,  0.72f, 0.75f },
} };
// clang-format on

void ReverbFactoryPreset::applyTo (SpringReverb& reverb) const noexcept
{
    reverb.setRoomSize (room);
    // TONE is brightness, so the damping is its inverse: WATERHOUSE's tone 0.75 sets damping 0.25.
    reverb.setDamping (1.0f - tone);
    reverb.setWetLevel (wet);
    reverb.setWidth (width);
    reverb.setDispersion (dispersion);
    // DWELL has no setter here: it is stored straight into the atomic, clamped to 0..1.
    reverb.dwell.store (std::clamp (dwell, 0.0f, 1.0f));
}
