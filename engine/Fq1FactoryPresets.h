#pragma once

#include <array>

class SirenVoice;

/** One factory sound of the SE-1 engine. */
struct Fq1FactoryPreset
{
    const char* name;
    int route;       // LFO to pitch: 0 off, 1 square, 2 triangle, 3 both
    float frequency; // Hz
    float depth;     // semitones
    float speed;     // Hz
    float charge;    // ms
    float fall;      // ms
    float shape;     // pulse width 0..1
    float tone;      // Hz
    float volume;    // 0..1

    /** Writes the sound into the voice's SE-1 model and level, each field whole (any thread).
        Every factory sound plays with the same overdrive. */
    void applyTo (SirenVoice& voice) const noexcept;

    /** Whether the voice's SE-1 model and level hold exactly this sound (any thread). */
    bool isHeldBy (const SirenVoice& voice) const noexcept;
};

/** The SE-1 model's overdrive in every factory sound. */
inline constexpr float fq1FactoryDrive = 4.0f;

/** The 27 factory sounds of the SE-1 engine: host programs 1 to 27, and the siren section's
    factory menu and default slots. */
extern const std::array<Fq1FactoryPreset, 27> fq1FactoryPresets;

/** The host's programs: 0 "INIT" (changes nothing), then the factory sounds in table order. */
constexpr int numFq1Programs = (int) fq1FactoryPresets.size() + 1;

/** The first factory row whose sound the voice holds exactly, or -1 when it holds none. */
int findFq1FactoryRow (const SirenVoice& voice) noexcept;

/** The factory sound of a program, or null for "INIT" and any index outside 1..27. */
const Fq1FactoryPreset* getFq1ProgramPreset (int program) noexcept;

/** The program's name: the factory sound's, or "INIT" for every other index. */
const char* getFq1ProgramName (int program) noexcept;
