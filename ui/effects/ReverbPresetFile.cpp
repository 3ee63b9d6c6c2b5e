/*
 * Describes the reverb's preset file as a table of fourteen attributes. Each entry has an XML
 * name, a real-or-flag form, a default, a range, a getter that reads the tank's atomic field and a
 * setter that writes it back. Creating an element and both kinds of load pass this same table to
 * the generic preset helpers, so the table's order is the file's order. A full load walks every
 * entry. The sound load passes a count of six, so only the first six entries are applied; those
 * entries must stay the sound settings if the table is reordered.
 */
#include "ReverbPresetFile.h"

#include "engine/dsp/SpringReverb.h"
#include "ui/lookandfeel/PresetAttribute.h"

#include <array>

// createElement names its root element with this kind's rootTag.
const PresetFile ReverbPresetFile::kind{"fqverb", "ReverbPreset", "Reverb"};

namespace
{
using Attribute = PresetAttribute<SpringReverb>;
using Form = Attribute::Form;

// Reads any atomic field as a double, so one getter shape serves both floats and bools; a stored
// true reads as 1.0.
template <typename T>
double get (const std::atomic<T>& field) noexcept
{
    return (double) field.load();
}

// Any nonzero value switches the band on. The routing is recomputed after every single band store,
// so a full load recomputes it three times, once per band.
void setBand (SpringReverb& r, std::atomic<bool>& band, double v)
{
    band.store (v != 0.0);
    r.updateBandRouting();
}

// The first six are the sound, which the menu's quick load applies alone. The ranges are the
// knobs': the damping is the TONE knob turned round, the dispersion BOING's.
// clang-format off
const std::array<Attribute, 14> attributes{{
    {"room",             Form::real, 0.75,    0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.roomSize); },         [] (SpringReverb& r, double v) { r.setRoomSize ((float) v); }},
    {"damp",             Form::real, 0.3,     0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.damping); },          [] (SpringReverb& r, double v) { r.setDamping ((float) v); }},
    {"wet",              Form::real, 0.45,    0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.wetLevel); },         [] (SpringReverb& r, double v) { r.setWetLevel ((float) v); }},
    {"width",            Form::real, 0.9,     0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.width); },            [] (SpringReverb& r, double v) { r.setWidth ((float) v); }},
    {"dispersion",       Form::real, 0.62,    0.0,  0.9,
     [] (const SpringReverb& r) { return get (r.dispersion); },       [] (SpringReverb& r, double v) { r.setDispersion ((float) v); }},
    {"dwell",            Form::real, 0.35,    0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.dwell); },            [] (SpringReverb& r, double v) { r.dwell.store ((float) v); }},
    {"bandLow",          Form::flag, 0.0,     0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.bandLow); },          [] (SpringReverb& r, double v) { setBand (r, r.bandLow, v); }},
    {"bandMid",          Form::flag, 1.0,     0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.bandMid); },          [] (SpringReverb& r, double v) { setBand (r, r.bandMid, v); }},
    {"bandTop",          Form::flag, 1.0,     0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.bandTop); },          [] (SpringReverb& r, double v) { setBand (r, r.bandTop, v); }},
    {"enabled",          Form::flag, 1.0,     0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.enabled); },          [] (SpringReverb& r, double v) { r.enabled.store (v != 0.0); }},
    {"outFiltEnabled",   Form::flag, 0.0,     0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.outFilt.enabled); },  [] (SpringReverb& r, double v) { r.outFilt.setEnabled (v != 0.0); }},
    {"outFiltHighPass",  Form::flag, 0.0,     0.0,  1.0,
     [] (const SpringReverb& r) { return get (r.outFilt.highPass); }, [] (SpringReverb& r, double v) { r.outFilt.setHighPass (v != 0.0); }},
    {"outFiltCutoff",    Form::real, 20000.0, 38.0, 20000.0,
     [] (const SpringReverb& r) { return get (r.outFilt.cutoff); },   [] (SpringReverb& r, double v) { r.outFilt.setCutoff ((float) v); }},
    {"outFiltResonance", Form::real, 0.707,   0.1,  10.0,
     [] (const SpringReverb& r) { return get (r.outFilt.resonance); },[] (SpringReverb& r, double v) { r.outFilt.setResonance ((float) v); }},
}};
// clang-format on

constexpr size_t numSoundAttributes = 6;
} // namespace

// Every entry's getter is read into the element, so the file always holds all fourteen values.
std::unique_ptr<juce::XmlElement> ReverbPresetFile::createElement (const SpringReverb& reverb)
{
    return createPresetElement (kind.rootTag, attributes, reverb);
}

void ReverbPresetFile::loadAll (const juce::XmlElement& e, SpringReverb& reverb)
{
    loadPresetAttributes (e, attributes, reverb);
}

// Only the first numSoundAttributes rows are applied. The bands, the on/off switch and the output
// filter keep the values they had.
void ReverbPresetFile::loadSound (const juce::XmlElement& e, SpringReverb& reverb)
{
    loadPresetAttributes (e, attributes, reverb, numSoundAttributes);
}
