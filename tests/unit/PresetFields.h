#pragma once

#include <cmath>
#include <vector>

namespace testing_support
{
/** The three kinds of preset file: the echo's, the reverb's and the siren's. */
enum class PresetKind
{
    delay,
    reverb,
    siren
};

inline const char* nameOf (PresetKind kind)
{
    switch (kind)
    {
        case PresetKind::delay:
            return "delay";
        case PresetKind::reverb:
            return "reverb";
        case PresetKind::siren:
            return "siren";
    }

    return "";
}

/** One attribute of a preset kind as the file format gives it: the loader's default, the range
    it clamps to, and a value within range that differs from the default. */
struct PresetField
{
    const char* name;
    double fallback; // NaN: the setting keeps its current value
    double minimum, maximum;
    double distinct;
    bool quick;           // applied by the menu's quick load too
    bool derived = false; // the engine may set it from other settings after loading
};

/** The echo preset file's attributes, in the file's order. */
inline const std::vector<PresetField>& delayPresetFields()
{
    // The input bands set the high-pass whenever their routing uses it (all but the low
    // band alone and low with top): the distinct bands leave the file's values in place.
    // clang-format off
    static const std::vector<PresetField> f{
        {"delayMs",      375.0,  1.0,    2000.0,  640.0, true},
        {"feedback",     0.31,   0.0,    1.15,    0.72,  true},
        {"mix",          1.0,    0.0,    1.0,     0.55,  true},
        {"damp",         0.0,    0.0,    1.0,     0.35,  true},
        {"output",       1.0,    0.0,    1.0,     0.8,   true},
        {"division",     12.0,   1.0,    19.0,    5.0,   true},
        {"hpFreq",       280.0,  20.0,   8000.0,  450.0, false, true},
        {"hpOn",         1.0,    0.0,    1.0,     0.0,   false, true},
        {"sandHOn",      0.0,    0.0,    1.0,     1.0,   false},
        {"sandHRate",    2.0,    0.1,    20.0,    3.5,   false},
        {"sandHDepth",   100.0,  0.0,    500.0,   220.0, false},
        {"bandLow",      0.0,    0.0,    1.0,     1.0,   false},
        {"bandMid",      1.0,    0.0,    1.0,     0.0,   false},
        {"bandTop",      1.0,    0.0,    1.0,     0.0,   false},
        {"send1",        0.0,    0.0,    1.0,     1.0,   false},
        {"send2",        0.0,    0.0,    1.0,     1.0,   false},
        {"enabled",      1.0,    0.0,    1.0,     0.0,   false},
        {"wowRate",      0.5,    0.0,    3.0,     1.25,  false},
        {"wowDepth",     0.4,    0.0,    2.0,     0.9,   false},
        {"flutterRate",  6.0,    0.0,    15.0,    8.5,   false},
        {"flutterDepth", 0.08,   0.0,    0.5,     0.2,   false},
        {"saturation",   1.5,    0.0,    4.0,     2.25,  false},
        {"tapeLPFreq",   4500.0, 1000.0, 20000.0, 7000.0, false},
    };
    // clang-format on
    return f;
}

/** The reverb preset file's attributes, in the file's order. */
inline const std::vector<PresetField>& reverbPresetFields()
{
    // The distinct cutoff is one of the output filter knob's points, where the panel keeps it.
    // clang-format off
    static const std::vector<PresetField> f{
        {"room",             0.75,    0.0,  1.0,     0.4,    true},
        {"damp",             0.3,     0.0,  1.0,     0.6,    true},
        {"wet",              0.45,    0.0,  1.0,     0.3,    true},
        {"width",            0.9,     0.0,  1.0,     0.5,    true},
        {"dispersion",       0.62,    0.0,  0.9,     0.4,    true},
        {"dwell",            0.35,    0.0,  1.0,     0.7,    true},
        {"bandLow",          0.0,     0.0,  1.0,     1.0,    false},
        {"bandMid",          1.0,     0.0,  1.0,     0.0,    false},
        {"bandTop",          1.0,     0.0,  1.0,     0.0,    false},
        {"enabled",          1.0,     0.0,  1.0,     0.0,    false},
        {"outFiltEnabled",   0.0,     0.0,  1.0,     1.0,    false},
        {"outFiltHighPass",  0.0,     0.0,  1.0,     1.0,    false},
        {"outFiltCutoff",    20000.0, 38.0, 20000.0, 1030.0, false},
        {"outFiltResonance", 0.707,   0.1,  10.0,    2.5,    false},
    };
    // clang-format on
    return f;
}

/** The siren preset file's attributes, in the file's order. */
inline const std::vector<PresetField>& sirenPresetFields()
{
    // clang-format off
    static const std::vector<PresetField> f{
        {"pitch",        280.0,        30.0, 3000.0, 440.0, true},
        {"modRate",      0.5,          0.01, 30.0,   2.5,   true},
        {"modDepth",     24.0,         0.0,  48.0,   12.0,  true},
        {"tone",         0.5,          0.0,  1.0,    0.25,  true},
        {"porta",        0.08,         0.0,  0.5,    0.2,   true},
        {"decay",        0.3,          0.01, 5.0,    1.5,   true},
        {"volume",       0.7,          0.0,  1.0,    0.6,   true},
        {"modDestFlags", 1.0,          0.0,  7.0,    5.0,   true},
        {"mode",         std::nan (""), 0.0, 7.0,    3.0,   true},
        {"wave",         3.0,          0.0,  3.0,    1.0,   true},
        {"subOn",        0.0,          0.0,  1.0,    1.0,   true},
        {"lfoWave",      0.0,          0.0,  3.0,    2.0,   true},
        {"tremRate",     0.0,          0.0,  30.0,   6.0,   true},
        {"tremDepth",    0.0,          0.0,  1.0,    0.4,   true},
        {"lfo2On",       1.0,          0.0,  1.0,    0.0,   true},
        {"lfo2Rate",     5.0,          0.1,  30.0,   7.5,   true},
        {"lfo2Depth",    0.0,          0.0,  12.0,   3.0,   true},
        {"lfoRetrig",    1.0,          0.0,  1.0,    0.0,   true},
        {"lfoStartPh",   0.0,          0.0,  2.0,    0.5,   true},
        {"dly",          0.0,          0.0,  1.0,    0.35,  true},
        {"rvb",          0.0,          0.0,  1.0,    0.65,  true},
    };
    // clang-format on
    return f;
}
/** A kind's attributes, in its file's order. */
inline const std::vector<PresetField>& presetFields (PresetKind kind)
{
    switch (kind)
    {
        case PresetKind::delay:
            return delayPresetFields();
        case PresetKind::reverb:
            return reverbPresetFields();
        case PresetKind::siren:
            return sirenPresetFields();
    }

    return sirenPresetFields();
}
} // namespace testing_support
