/*
 * Reads and writes the echo's preset XML through one table of 23 attributes. Each row holds a
 * name, a form, a default, a minimum, a maximum, and a getter and setter over Settings, which pair
 * the echo with the box's division id. SAVE and the full load walk the whole table through the
 * shared preset helpers. The quick load walks only the first six rows, with defaults of its own.
 * Most setters go through the echo's own setters, and the band and tape-head rows also re-run the
 * routing or the filter update, so a load takes effect as well as being stored.
 */
#include "DelayPresetFile.h"

#include "TempoSync.h"
#include "engine/dsp/TapeDelay.h"
#include "ui/lookandfeel/PresetAttribute.h"

#include <array>

// The extension, root tag and name this kind of preset file uses.
const PresetFile DelayPresetFile::kind{"fqdelay", "DelayPreset", "Delay"};

namespace
{
using S = DelayPresetFile::Settings;
using Attribute = PresetAttribute<S>;
using Form = Attribute::Form;

// Widens any atomic field (float or bool) to a double so every row of the table can share one
// getter signature; a true flag reads as 1.0.
template <typename T>
double get (const std::atomic<T>& field) noexcept
{
    return (double) field.load();
}

// The five levels that the quick load shares with the full load.
double delayMs (const S& s)
{
    return get (s.echo.delayMs);
}
void setDelayMs (S& s, double v)
{
    s.echo.setDelayMs ((float) v);
}
double feedback (const S& s)
{
    return get (s.echo.feedback);
}
void setFeedback (S& s, double v)
{
    s.echo.setFeedback ((float) v);
}
double mix (const S& s)
{
    return get (s.echo.mix);
}
void setMix (S& s, double v)
{
    s.echo.setMix ((float) v);
}
double damp (const S& s)
{
    return get (s.echo.damp);
}
void setDamp (S& s, double v)
{
    s.echo.setDamp ((float) v);
}
double output (const S& s)
{
    return get (s.echo.output);
}
void setOutput (S& s, double v)
{
    // Output is stored straight into the atomic; the other four levels go through the echo's
    // setters.
    s.echo.output.store ((float) v);
}
double division (const S& s)
{
    // The int id widens to a double for the table.
    return s.divisionId;
}
void setDivision (S& s, double v)
{
    // The cast truncates toward zero, so 7.9 becomes division 7.
    s.divisionId = (int) v;
}

// Any nonzero value switches the band on. The band routing is then rebuilt so the change is heard,
// not only stored.
void setBand (TapeDelay& echo, std::atomic<bool>& band, double v)
{
    band.store (v != 0.0);
    echo.updateBandRouting();
}

// clang-format off
const std::array<Attribute, 23> attributes{{
    {"delayMs",      Form::real,    375.0,  1.0,    2000.0,  delayMs,  setDelayMs},
    {"feedback",     Form::real,    0.31,   0.0,    1.15,    feedback, setFeedback},
    {"mix",          Form::real,    1.0,    0.0,    1.0,     mix,      setMix},
    {"damp",         Form::real,    0.0,    0.0,    1.0,     damp,     setDamp},
    {"output",       Form::real,    1.0,    0.0,    1.0,     output,   setOutput},
    {"division",     Form::integer, 12.0,   1.0,    (double) numSyncDivisions, division, setDivision},
    {"hpFreq",       Form::real,    280.0,  20.0,   8000.0,
     [] (const S& s) { return get (s.echo.hpFreq); },       [] (S& s, double v) { s.echo.setHighPassFrequency ((float) v); }},
    {"hpOn",         Form::flag,    1.0,    0.0,    1.0,
     [] (const S& s) { return get (s.echo.hpOn); },         [] (S& s, double v) { s.echo.hpOn.store (v != 0.0); }},
    {"sandHOn",      Form::flag,    0.0,    0.0,    1.0,
     [] (const S& s) { return get (s.echo.sandHOn); },      [] (S& s, double v) { s.echo.setSampleAndHold (v != 0.0); }},
    {"sandHRate",    Form::real,    2.0,    0.1,    20.0,
     [] (const S& s) { return get (s.echo.sandHRate); },    [] (S& s, double v) { s.echo.setSandHRate ((float) v); }},
    {"sandHDepth",   Form::real,    100.0,  0.0,    500.0,
     [] (const S& s) { return get (s.echo.sandHDepth); },   [] (S& s, double v) { s.echo.setSandHDepth ((float) v); }},
    {"bandLow",      Form::flag,    0.0,    0.0,    1.0,
     [] (const S& s) { return get (s.echo.bandLow); },      [] (S& s, double v) { setBand (s.echo, s.echo.bandLow, v); }},
    {"bandMid",      Form::flag,    1.0,    0.0,    1.0,
     [] (const S& s) { return get (s.echo.bandMid); },      [] (S& s, double v) { setBand (s.echo, s.echo.bandMid, v); }},
    {"bandTop",      Form::flag,    1.0,    0.0,    1.0,
     [] (const S& s) { return get (s.echo.bandTop); },      [] (S& s, double v) { setBand (s.echo, s.echo.bandTop, v); }},
    {"send1",        Form::flag,    0.0,    0.0,    1.0,
     [] (const S& s) { return get (s.echo.send1); },        [] (S& s, double v) { s.echo.send1.store (v != 0.0); }},
    {"send2",        Form::flag,    0.0,    0.0,    1.0,
     [] (const S& s) { return get (s.echo.send2); },        [] (S& s, double v) { s.echo.send2.store (v != 0.0); }},
    {"enabled",      Form::flag,    1.0,    0.0,    1.0,
     [] (const S& s) { return get (s.echo.enabled); },      [] (S& s, double v) { s.echo.enabled.store (v != 0.0); }},
    {"wowRate",      Form::real,    0.5,    0.0,    3.0,
     [] (const S& s) { return get (s.echo.wowRate); },      [] (S& s, double v) { s.echo.wowRate.store ((float) v); }},
    {"wowDepth",     Form::real,    0.4,    0.0,    2.0,
     [] (const S& s) { return get (s.echo.wowDepth); },     [] (S& s, double v) { s.echo.wowDepth.store ((float) v); }},
    {"flutterRate",  Form::real,    6.0,    0.0,    15.0,
     [] (const S& s) { return get (s.echo.flutterRate); },  [] (S& s, double v) { s.echo.flutterRate.store ((float) v); }},
    {"flutterDepth", Form::real,    0.08,   0.0,    0.5,
     [] (const S& s) { return get (s.echo.flutterDepth); }, [] (S& s, double v) { s.echo.flutterDepth.store ((float) v); }},
    {"saturation",   Form::real,    1.5,    0.0,    4.0,
     [] (const S& s) { return get (s.echo.saturation); },   [] (S& s, double v) { s.echo.saturation.store ((float) v); }},
    {"tapeLPFreq",   Form::real,    4500.0, 1000.0, 20000.0,
     [] (const S& s) { return get (s.echo.tapeLPFreq); },
     [] (S& s, double v) { s.echo.tapeLPFreq.store ((float) v); s.echo.updateTapeHeadFilter(); }},
}};

// clang-format on

// The menu's quick load reads the first six with defaults of its own.
const std::array<double, 6> quickFallbacks{375.0, 0.314, 0.4, 0.0, 1.0, 8.0};
} // namespace

// Writes every attribute's current value, in table order, under the kind's root tag.
std::unique_ptr<juce::XmlElement> DelayPresetFile::createElement (const Settings& settings)
{
    return createPresetElement (kind.rootTag, attributes, settings);
}

void DelayPresetFile::loadAll (const juce::XmlElement& e, Settings& settings)
{
    // Runs every row's setter from the element; settings.divisionId receives the file's division.
    loadPresetAttributes (e, attributes, settings);
}

// Relies on the table's order: its first six rows are delayMs, feedback, mix, damp, output and
// division. Reordering the table changes what a quick load reads.
void DelayPresetFile::loadQuick (const juce::XmlElement& e, Settings& settings)
{
    for (size_t i = 0; i < quickFallbacks.size(); ++i)
    {
        // Each row is copied, so swapping its fallback leaves the shared table untouched for SAVE
        // and the full load.
        auto quick = attributes[i];
        // For example, mix's 1.0 gives way to 0.4 and the division's 12 to 8.
        quick.fallback = quickFallbacks[i];
        quick.load (e, settings);
    }
}
