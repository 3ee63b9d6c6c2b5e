/*
 * Defines the fixed table of 25 MIDI learn targets and the conversions between a control's 0..1
 * position and an engine value. Small constexpr builders fill in each kind's defaults, so a row
 * gives only its id, its name and, for engine values, a field accessor with its curve and range.
 * toEngine maps a position onto the row's curve, and toNormalised inverts it so a control can show
 * the engine's current value.
 */
#include "engine/midi/MidiLearnTargetTable.h"

#include "engine/dsp/SirenVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
using Kind = MidiLearnTargetRow::Kind;
using Curve = MidiLearnTargetRow::Curve;

// Host parameters carry no field or curve; the 0..1 range with bounded set means toEngine only
// clamps the position.
constexpr MidiLearnTargetRow parameterRow (const char* id, const char* name)
{
    return {id, name, Kind::parameter, nullptr, Curve::none, 0.0f, 1.0f, true};
}

constexpr MidiLearnTargetRow switchRow (const char* id, const char* name)
{
    return {id, name, Kind::parameterSwitch, nullptr, Curve::none, 0.0f, 1.0f, true};
}

// field is a plain function pointer, so the table's captureless lambdas convert to it at compile
// time.
constexpr MidiLearnTargetRow engineRow (const char* id, const char* name, std::atomic<float>& (*field) (SirenVoice&),
                                        Curve curve, float low, float high, bool bounded)
{
    return {id, name, Kind::engineValue, field, curve, low, high, bounded};
}

// Echo freeze and dry mute share this shape and differ only in kind, which is what isToggle reads.
constexpr MidiLearnTargetRow toggleRow (const char* id, const char* name, Kind kind)
{
    return {id, name, kind, nullptr, Curve::none, 0.0f, 1.0f, true};
}
} // namespace

// clang-format off
const std::array<MidiLearnTargetRow, 25> midiLearnTargetRows { {
    parameterRow ("sirenVol", "Siren Level"),
    parameterRow ("dlySend",  "Delay Send"),
    parameterRow ("rvbSend",  "Reverb Send"),
    parameterRow ("se1Pitch", "Frequency"),
    parameterRow ("se1Speed", "Speed"),
    parameterRow ("se1Depth", "Depth"),
    parameterRow ("echoTime", "Echo Time"),
    parameterRow ("echoFb",   "Echo Feedback"),
    parameterRow ("echoWet",  "Echo Wet"),
    parameterRow ("spDecay",  "Spring Decay"),
    parameterRow ("spMix",    "Spring Mix"),
    switchRow ("gate",     "Trigger"),
    switchRow ("wailFast", "Wail Fast"),
    switchRow ("wailSlow", "Wail Slow"),
    switchRow ("riseHold", "Rise"),
    switchRow ("diveHold", "Dive"),
    switchRow ("crash",    "Crash"),
    // Times and the tone corner are heard in ratios, so they sweep exponentially.
    engineRow ("se1Charge", "Charge", [] (SirenVoice& v) -> std::atomic<float>& { return v.se1.shCharge; }, Curve::exponential, 5.0f, 12000.0f, true),
    engineRow ("se1Fall",   "Fall",   [] (SirenVoice& v) -> std::atomic<float>& { return v.se1.shFall; },   Curve::exponential, 5.0f, 12000.0f, true),
    engineRow ("se1Shape",  "Shape",  [] (SirenVoice& v) -> std::atomic<float>& { return v.se1.shPW; },     Curve::linear,      0.08f, 0.97f,   false),
    engineRow ("se1Tone",   "Tone",   [] (SirenVoice& v) -> std::atomic<float>& { return v.se1.shTone; },   Curve::exponential, 500.0f, 8000.0f, true),
    engineRow ("se1Drive",  "Drive",  [] (SirenVoice& v) -> std::atomic<float>& { return v.se1.shDrive; },  Curve::linear,      1.0f, 8.0f,     false),
    engineRow ("se1Decay",  "Decay",  [] (SirenVoice& v) -> std::atomic<float>& { return v.decay; },        Curve::linear,      0.01f, 5.0f,    true),
    toggleRow ("inf",  "Echo Freeze", Kind::echoFreeze),
    toggleRow ("mute", "Dry Mute",    Kind::dryMute),
} };
// clang-format on

float MidiLearnTargetRow::toEngine (float x) const noexcept
{
    // Exponential: Tone at x = 0.5 gives 500 × 16^0.5 = 2000; every exponential row in the table
    // is bounded, so x is clamped first.
    if (curve == Curve::exponential)
        return low * std::pow (high / low, bounded ? std::clamp (x, 0.0f, 1.0f) : x);

    if (curve == Curve::linear)
    {
        // Linear: Drive at x = 0.5 gives 1 + 7 × 0.5 = 4.5, and because Drive is unbounded, x =
        // 1.2 gives 9.4.
        const float value = low + (high - low) * x;
        return bounded ? std::clamp (value, low, high) : value;
    }

    // Rows with no curve return the clamped position whatever bounded says.
    return std::clamp (x, 0.0f, 1.0f);
}

float MidiLearnTargetRow::toNormalised (float engineValue) const noexcept
{
    if (curve == Curve::exponential)
        return std::log (std::max (engineValue, low) / low) / std::log (high / low);

    if (curve == Curve::linear)
        return (engineValue - low) / (high - low);

    return engineValue;
}
