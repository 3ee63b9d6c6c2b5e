/*
 * Holds the SE-1 engine's 27 factory sounds and moves them into and out of a SirenVoice. applyTo
 * writes a row into the voice's atomic SE-1 fields and its level. isHeldBy compares those fields
 * back, and findFq1FactoryRow uses it to scan the table. Host program numbers map onto the table
 * shifted by one, with program 0 being INIT, which has no row.
 */
#include "engine/Fq1FactoryPresets.h"

#include "engine/dsp/SirenVoice.h"

#include <algorithm>

// clang-format off
const std::array<Fq1FactoryPreset, 27> fq1FactoryPresets { {
    //  name              route freq    depth  speed  charge   fall     shape  tone     volume
    { "CLASSIC WAIL",     2,  250.0f, 17.5f, 1.23f,  100.0f,   440.0f, 0.47f, 4000.0f, 0.7f  },
    { "BELLS ONE",        1,  255.0f,  5.9f, 7.2f,    20.0f,    20.0f, 0.47f, 4000.0f, 0.62f },
    { "BELLS TWO",        1,  274.0f, 10.3f, 7.2f,    20.0f,    20.0f, 0.47f, 4000.0f, 0.62f },
    { "BELLS THREE",      1,  314.0f, 16.4f, 7.2f,    20.0f,    20.0f, 0.47f, 4200.0f, 0.6f  },
    { "SIREN ALARM",      1,  255.0f,  5.9f, 1.45f,   30.0f,    30.0f, 0.47f, 4000.0f, 0.65f },
    { "ALARM FAST",       1,  255.0f,  5.9f, 3.3f,    25.0f,    25.0f, 0.47f, 4000.0f, 0.65f },
    { "DEEP ALARM",       2,   75.0f,  6.5f, 1.46f,   80.0f,   300.0f, 0.47f, 3200.0f, 0.72f },
    { "DEEP PULSER",      1,   92.0f,  0.0f, 3.2f,    10.0f,    10.0f, 0.97f, 3200.0f, 0.72f },
    { "DOT HI",           1,  560.0f,  0.0f, 7.2f,    15.0f,    15.0f, 0.48f, 4600.0f, 0.58f },
    { "DOT MID",          1,  249.0f,  0.0f, 7.2f,    15.0f,    15.0f, 0.48f, 4000.0f, 0.65f },
    { "DOT LOW",          1,  114.0f,  0.0f, 7.2f,    15.0f,    15.0f, 0.44f, 3400.0f, 0.72f },
    { "DIVE",             2,   44.0f, 18.7f, 0.05f,  200.0f, 10400.0f, 0.47f, 3400.0f, 0.7f  },
    { "DIP N RISE",       2,   50.0f, 43.5f, 0.05f, 3000.0f,  6000.0f, 0.47f, 3800.0f, 0.66f },
    { "DUB RAY ONE",      0,  183.0f,  0.0f, 0.55f,  100.0f,   300.0f, 0.47f, 3600.0f, 0.7f  },
    { "DUB RAY TWO",      0,  405.0f,  0.0f, 0.55f,  100.0f,   300.0f, 0.47f, 4000.0f, 0.66f },
    { "SPECTRE TRAIN",    2,  346.0f,  7.2f, 1.5f,    90.0f,   320.0f, 0.47f, 4000.0f, 0.64f },
    { "SPECTRE LOW",      2,  158.0f,  6.8f, 1.47f,  110.0f,   300.0f, 0.47f, 3500.0f, 0.7f  },
    { "SKY RISER",        2,  790.0f, 17.1f, 0.05f, 5000.0f,  3000.0f, 0.47f, 4800.0f, 0.55f },
    { "GROUND RISER",     2,   42.0f, 35.5f, 0.05f, 3500.0f,  3000.0f, 0.47f, 3600.0f, 0.68f },
    { "RED CANNON",       1,   86.0f,  0.0f, 7.2f,    10.0f,    10.0f, 0.95f, 3200.0f, 0.72f },
    { "RAY BLASTER",      2,  155.0f,  4.6f, 3.3f,    40.0f,   100.0f, 0.47f, 3600.0f, 0.68f },
    { "RAY BLASTER 2",    2,  331.0f,  5.7f, 3.25f,   45.0f,   110.0f, 0.47f, 4000.0f, 0.64f },
    { "PULSE WAVE HI",    2,  248.0f, 11.8f, 1.5f,    90.0f,   320.0f, 0.47f, 4000.0f, 0.66f },
    { "PULSE WAVE",       2,  116.0f, 11.1f, 1.47f,   90.0f,   320.0f, 0.47f, 3400.0f, 0.7f  },
    { "PURE TONE HI",     0,  311.0f,  0.0f, 0.55f,  100.0f,   300.0f, 0.47f, 4000.0f, 0.66f },
    { "PURE TONE LOW",    0,  254.0f,  0.0f, 0.55f,  100.0f,   300.0f, 0.47f, 3800.0f, 0.68f },
    { "PURE TONE MID",    0,  272.0f,  0.0f, 0.55f,  100.0f,   300.0f, 0.47f, 3900.0f, 0.67f },
} };
// clang-format on

void Fq1FactoryPreset::applyTo (SirenVoice& voice) const noexcept
{
    // Each field is swapped in by its own atomic exchange. A reader on another thread between two
    // exchanges can see some fields of the new sound and some of the old, though no single field
    // is ever torn.
    auto& se1 = voice.se1;
    se1.shRoute.exchange (route);
    se1.shPitch.exchange (frequency);
    se1.shDepth.exchange (depth);
    se1.shRate.exchange (speed);
    se1.shCharge.exchange (charge);
    se1.shFall.exchange (fall);
    se1.shPW.exchange (shape);
    se1.shTone.exchange (tone);
    // Drive is not stored per row; every row gets fq1FactoryDrive, which is why isHeldBy compares
    // against the same constant.
    se1.shDrive.exchange (fq1FactoryDrive);
    // Volume is clamped to 0..1 before it is stored. isHeldBy clamps the same way, so a row just
    // applied compares equal to itself unless another write comes in between.
    voice.volume.exchange (std::clamp (volume, 0.0f, 1.0f));
}

bool Fq1FactoryPreset::isHeldBy (const SirenVoice& voice) const noexcept
{
    const auto& se1 = voice.se1;
    // Comparison is exact float equality, so moving any single field even slightly off its factory
    // value makes the row no longer held.
    return se1.shRoute.load() == route && se1.shPitch.load() == frequency && se1.shDepth.load() == depth &&
           se1.shRate.load() == speed && se1.shCharge.load() == charge && se1.shFall.load() == fall &&
           se1.shPW.load() == shape && se1.shTone.load() == tone && se1.shDrive.load() == fq1FactoryDrive &&
           voice.volume.load() == std::clamp (volume, 0.0f, 1.0f);
}

int findFq1FactoryRow (const SirenVoice& voice) noexcept
{
    // Rows are tried in table order and the first match wins, so if two rows held identical values
    // the earlier index would be reported.
    for (size_t row = 0; row < fq1FactoryPresets.size(); ++row)
        if (fq1FactoryPresets[row].isHeldBy (voice))
            return (int) row;

    // Returned when the voice matches no row, for example after any knob has moved off a factory
    // value.
    return -1;
}

const Fq1FactoryPreset* getFq1ProgramPreset (int program) noexcept
{
    // numFq1Programs is 28, so only programs 1..27 have a row; 0 (INIT), negatives and 28 upward
    // give null.
    if (program < 1 || program >= numFq1Programs)
        return nullptr;

    // Program p reads row p - 1: program 1 is CLASSIC WAIL and program 27 is PURE TONE MID.
    return &fq1FactoryPresets[(size_t) program - 1];
}

const char* getFq1ProgramName (int program) noexcept
{
    const auto* preset = getFq1ProgramPreset (program);
    // Null covers both INIT and out-of-range indices, so every int yields a printable name.
    return preset != nullptr ? preset->name : "INIT";
}
