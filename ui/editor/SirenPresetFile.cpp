#include "SirenPresetFile.h"

#include "engine/dsp/SirenVoice.h"
#include "engine/session/SessionAttribute.h"
#include "ui/lookandfeel/PresetAttribute.h"

#include <array>
#include <cmath>
#include <limits>

const PresetFile SirenPresetFile::kind{"fqsiren", "SirenPreset", "Siren"};

namespace
{
using S = SirenPresetFile::Settings;
using Attribute = PresetAttribute<S>;
using Form = Attribute::Form;

// A missing mode keeps the voice's own.
const double currentValue = std::numeric_limits<double>::quiet_NaN();

template <typename T>
double get (const std::atomic<T>& field) noexcept
{
    return (double) field.load();
}

template <typename T>
void put (std::atomic<T>& field, double value) noexcept
{
    if constexpr (std::is_same_v<T, bool>)
        field.exchange (value != 0.0);
    else
        field.exchange ((T) value);
}

// The ranges are the controls': the knobs', the four oscillator and LFO shapes, the
// destination bits (pitch 1, filter 2, amplitude 4) and the voice's eight sweep modes.
template <auto field>
Attribute voiceField (const char* name, Form form, double fallback, double minimum, double maximum)
{
    return {name,
            form,
            fallback,
            minimum,
            maximum,
            [] (const S& s) { return get (s.voice.*field); },
            [] (S& s, double v) { put (s.voice.*field, v); }};
}

// clang-format off
const std::array<Attribute, 21> attributes{{
    voiceField<&SirenVoice::pitch>        ("pitch",        Form::real,    280.0, 30.0, 3000.0),
    voiceField<&SirenVoice::modRate>      ("modRate",      Form::real,    0.5,   0.01, 30.0),
    voiceField<&SirenVoice::modDepth>     ("modDepth",     Form::real,    24.0,  0.0,  48.0),
    voiceField<&SirenVoice::tone>         ("tone",         Form::real,    0.5,   0.0,  1.0),
    voiceField<&SirenVoice::porta>        ("porta",        Form::real,    0.08,  0.0,  0.5),
    voiceField<&SirenVoice::decay>        ("decay",        Form::real,    0.3,   0.01, 5.0),
    voiceField<&SirenVoice::volume>       ("volume",       Form::real,    0.7,   0.0,  1.0),
    voiceField<&SirenVoice::modDestFlags> ("modDestFlags", Form::integer, 1.0,   0.0,  7.0),
    {"mode",                              Form::integer, currentValue, 0.0, 7.0,
     [] (const S& s) { return get (s.voice.mode); },
     [] (S& s, double v) { put (s.voice.mode, v); s.voice.restartSweep(); }},
    voiceField<&SirenVoice::waveform>     ("wave",         Form::integer, 3.0,   0.0,  3.0),
    voiceField<&SirenVoice::subOn>        ("subOn",        Form::flag,    0.0,   0.0,  1.0),
    voiceField<&SirenVoice::lfoWave>      ("lfoWave",      Form::integer, 0.0,   0.0,  3.0),
    voiceField<&SirenVoice::tremRate>     ("tremRate",     Form::real,    0.0,   0.0,  30.0),
    voiceField<&SirenVoice::tremDepth>    ("tremDepth",    Form::real,    0.0,   0.0,  1.0),
    voiceField<&SirenVoice::lfo2On>       ("lfo2On",       Form::flag,    1.0,   0.0,  1.0),
    voiceField<&SirenVoice::lfo2Rate>     ("lfo2Rate",     Form::real,    5.0,   0.1,  30.0),
    voiceField<&SirenVoice::lfo2Depth>    ("lfo2Depth",    Form::real,    0.0,   0.0,  12.0),
    voiceField<&SirenVoice::lfoRetrig>    ("lfoRetrig",    Form::flag,    1.0,   0.0,  1.0),
    voiceField<&SirenVoice::lfoStartPh>   ("lfoStartPh",   Form::real,    0.0,   0.0,  2.0),
    {"dly",                               Form::real,    0.0,   0.0,  1.0,
     [] (const S& s) { return s.delaySend; },  [] (S& s, double v) { s.delaySend = v; }},
    {"rvb",                               Form::real,    0.0,   0.0,  1.0,
     [] (const S& s) { return s.reverbSend; }, [] (S& s, double v) { s.reverbSend = v; }},
}};
// clang-format on

} // namespace

std::unique_ptr<juce::XmlElement> SirenPresetFile::createElement (const Settings& settings)
{
    auto e = createPresetElement (kind.rootTag, attributes, settings);

    // The engine and its SE-1 model follow under a stored slot's names, their numbers in full as
    // the rest of the file's (a session keeps a slot's to six digits).
    SirenSlot model;
    model.captureModel (settings.voice);

    for (auto a : slotModelAttributes())
    {
        if (a.form == SlotAttribute::Form::floatText)
            a.form = SlotAttribute::Form::number;

        a.write (*e, model);
    }

    return e;
}

void SirenPresetFile::load (const juce::XmlElement& e, Settings& settings)
{
    loadPresetAttributes (e, attributes, settings);

    // A file that says nothing of the engine or the model (one written by the FQ2 sound alone)
    // leaves both as they are; one that does is read and kept in range as a stored slot is.
    bool describesModel = false;
    SirenSlot model;
    model.captureModel (settings.voice);

    for (const auto& a : slotModelAttributes())
    {
        describesModel = describesModel || e.hasAttribute (a.name);
        a.read (e, model);
    }

    if (describesModel)
        model.applyModelTo (settings.voice);
}
