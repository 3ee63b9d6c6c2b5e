#include "engine/session/SessionAttribute.h"
#include "engine/KlaxtorAudioProcessor.h"
#include "engine/session/XmlValueReading.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
using P = KlaxtorAudioProcessor;
using Form = SessionAttribute::Form;

constexpr double unbounded = std::numeric_limits<double>::infinity();

/*  The ranges in the rows below are the session format's own, kept as they are. A value the
    format gives no range is taken as stored (any finite float) unless the engine needs a bound
    for finite output; none is needed for bounded work, since every stage does a fixed amount
    per sample whatever its settings. The bounds the engine needs, and why:

    - Limiter "ceiling" >= 0: the limiter scales a peak to ceiling / peak. Below zero that gain
      is negative, and infinite on a silent sample (its running average then turns NaN), and no
      output could meet such a ceiling. At zero every sample is silenced; any positive ceiling,
      however large, is met.
    - Reverb "wetLevel" and "width" within +-levelBound: together they scale the reverb's output
      (the width its sides, the wet level both sides), and two values near the float range
      multiply past it; the limiter cannot bring an infinite sample back.
    - The siren's "reverbSend" (a slot's too) within +-levelBound: it scales the siren into the
      reverb's input high-pass, which holds up to 10^4 times its input at DC. A send near the
      float range overflows that filter to infinity, and the springs are fed NaN for good.
    - levelBound is 10^6 (120 dB): far beyond any sound, and it keeps these signals many orders
      of magnitude inside the float range.

    Taken as stored, and why the engine copes:
    - "porta": a time of 0 or below switches the glide off; a huge one slows it to a stop.
    - "delaySend": the echo takes no send at or below 0, and lays at most full scale per sample
      on the tape.
    - the SE-1 settings: the model clamps its pitch to 20..7500 Hz, its depth to +-100 octaves
      and its timing step to one cycle, floors CHARGE at a millisecond and FALL at a sample,
      keeps the pulse width within 0.08..0.92 and the tone corner within 20 Hz..0.45 of the
      rate, and works in double precision, where even the largest float drive stays finite
      through its tanh.
    - the reverb's "roomSize", "damping" and "dispersion": their setters derive amounts in 0..1.
    - the integer fields: the voice and the model treat every value as one of their choices. */
constexpr double ceilingMin = 0.0;
constexpr double levelBound = 1.0e6;

template <typename T>
double get (const std::atomic<T>& field) noexcept
{
    return static_cast<double> (field.load());
}

template <typename T>
void put (std::atomic<T>& field, double value) noexcept
{
    field.exchange (static_cast<T> (value));
}

//==============================================================================
const SessionAttribute masterAttributes[]{
    {"uiScale", Form::number, 1.0, 0.5, 2.0, [] (P& p) { return get (p.uiScale); },
     [] (P& p, double v) { put (p.uiScale, v); }},
};

const SessionAttribute limiterAttributes[]{
    {"enabled", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.limiter.enabled); },
     [] (P& p, double v) { put (p.limiter.enabled, v); }},
    // No output could meet a ceiling below zero (see above).
    {"ceiling", Form::number, 0.98, ceilingMin, unbounded, [] (P& p) { return get (p.limiter.ceiling); },
     [] (P& p, double v) { put (p.limiter.ceiling, v); }},
    {"attackMs", Form::number, 0.5, 0.1, 50.0, [] (P& p) { return get (p.limiter.attackMs); },
     [] (P& p, double v) { put (p.limiter.attackMs, v); }},
    {"releaseMs", Form::number, 100.0, 10.0, 1000.0, [] (P& p) { return get (p.limiter.releaseMs); },
     [] (P& p, double v)
     {
         put (p.limiter.releaseMs, v);
         put (p.limiter.releaseCoeff, LookaheadLimiter::releaseCoeffFor ((float) v, p.limiter.sampleRate));
     }},
};

const SessionAttribute delayAttributes[]{
    {"delayMs", Form::number, 375.0, 1.0, 2000.0, [] (P& p) { return get (p.tapeDelay.delayMs); },
     [] (P& p, double v)
     {
         put (p.tapeDelay.delayMs, v);
         p.tapeDelay.updateDelaySamples();
     }},
    {"feedback", Form::number, 0.31, -unbounded, unbounded, [] (P& p) { return get (p.tapeDelay.feedback); },
     [] (P& p, double v) { p.tapeDelay.setFeedback ((float) v); }},
    {"mix", Form::number, 1.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.mix); },
     [] (P& p, double v) { put (p.tapeDelay.mix, v); }},
    {"hpFreq", Form::number, 280.0, 20.0, 8000.0, [] (P& p) { return get (p.tapeDelay.hpFreq); },
     [] (P& p, double v)
     {
         put (p.tapeDelay.hpFreq, v);
         p.tapeDelay.updateHighPassFilter();
     }},
    {"hpOn", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.hpOn); },
     [] (P& p, double v) { put (p.tapeDelay.hpOn, v); }},
    {"damp", Form::number, 0.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.damp); },
     [] (P& p, double v)
     {
         put (p.tapeDelay.damp, v);
         p.tapeDelay.updateDampingFilter();
     }},
    {"sandHOn", Form::toggle, 0.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.sandHOn); },
     [] (P& p, double v)
     {
         put (p.tapeDelay.sandHOn, v);
         if (v == 0.0) // the head goes straight back to the set delay
             p.tapeDelay.currentDelaySamples.exchange (p.tapeDelay.delaySamples.load());
     }},
    {"sandHRate", Form::number, 2.0, 0.1, 20.0, [] (P& p) { return get (p.tapeDelay.sandHRate); },
     [] (P& p, double v) { put (p.tapeDelay.sandHRate, v); }},
    {"sandHDepth", Form::number, 100.0, 0.0, 500.0, [] (P& p) { return get (p.tapeDelay.sandHDepth); },
     [] (P& p, double v) { put (p.tapeDelay.sandHDepth, v); }},
    {"enabled", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.enabled); },
     [] (P& p, double v) { put (p.tapeDelay.enabled, v); }},
    {"hold", Form::action, 0.0, 0.0, 0.0, [] (P&) { return 0.0; },
     [] (P& p, double)
     {
         // A freeze is a live gesture, never part of a sound: restoring lets the loop go.
         if (p.tapeDelay.freeze.load())
             p.tapeDelay.feedbackRampTime.exchange (2.2f);
         p.tapeDelay.freeze.exchange (false);
     }},
    {"bandLow", Form::toggle, 0.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.bandLow); },
     [] (P& p, double v)
     {
         put (p.tapeDelay.bandLow, v);
         p.tapeDelay.updateBandRouting();
     }},
    {"bandMid", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.bandMid); },
     [] (P& p, double v)
     {
         put (p.tapeDelay.bandMid, v);
         p.tapeDelay.updateBandRouting();
     }},
    {"bandTop", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.bandTop); },
     [] (P& p, double v)
     {
         put (p.tapeDelay.bandTop, v);
         p.tapeDelay.updateBandRouting();
     }},
    {"wowRate", Form::number, 0.5, 0.0, 3.0, [] (P& p) { return get (p.tapeDelay.wowRate); },
     [] (P& p, double v) { put (p.tapeDelay.wowRate, v); }},
    {"wowDepth", Form::number, 0.4, 0.0, 2.0, [] (P& p) { return get (p.tapeDelay.wowDepth); },
     [] (P& p, double v) { put (p.tapeDelay.wowDepth, v); }},
    {"flutterRate", Form::number, 6.0, 0.0, 15.0, [] (P& p) { return get (p.tapeDelay.flutterRate); },
     [] (P& p, double v) { put (p.tapeDelay.flutterRate, v); }},
    {"flutterDepth", Form::number, 0.08, 0.0, 0.5, [] (P& p) { return get (p.tapeDelay.flutterDepth); },
     [] (P& p, double v) { put (p.tapeDelay.flutterDepth, v); }},
    {"saturation", Form::number, 1.5, 0.0, 4.0, [] (P& p) { return get (p.tapeDelay.saturation); },
     [] (P& p, double v) { put (p.tapeDelay.saturation, v); }},
    {"tapeLPFreq", Form::number, 4500.0, 1000.0, 20000.0, [] (P& p) { return get (p.tapeDelay.tapeLPFreq); },
     [] (P& p, double v)
     {
         put (p.tapeDelay.tapeLPFreq, v);
         p.tapeDelay.updateTapeHeadFilter();
     }},
    {"output", Form::number, 1.0, 0.0, 1.0, [] (P& p) { return get (p.tapeDelay.output); },
     [] (P& p, double v) { put (p.tapeDelay.output, v); }},
};

const SessionAttribute reverbAttributes[]{
    {"roomSize", Form::number, 0.5, -unbounded, unbounded, [] (P& p) { return get (p.springReverb.roomSize); },
     [] (P& p, double v) { p.springReverb.setRoomSize ((float) v); }},
    {"damping", Form::number, 0.5, -unbounded, unbounded, [] (P& p) { return get (p.springReverb.damping); },
     [] (P& p, double v) { p.springReverb.setDamping ((float) v); }},
    // Bounded together: the two scale the reverb's output (see above).
    {"wetLevel", Form::number, 0.33, -levelBound, levelBound, [] (P& p) { return get (p.springReverb.wetLevel); },
     [] (P& p, double v) { put (p.springReverb.wetLevel, v); }},
    {"width", Form::number, 0.9, -levelBound, levelBound, [] (P& p) { return get (p.springReverb.width); },
     [] (P& p, double v) { p.springReverb.setWidth ((float) v); }},
    {"dispersion", Form::number, 0.62, -unbounded, unbounded, [] (P& p) { return get (p.springReverb.dispersion); },
     [] (P& p, double v) { p.springReverb.setDispersion ((float) v); }},
    {"dwell", Form::number, 0.35, 0.0, 1.0, [] (P& p) { return get (p.springReverb.dwell); },
     [] (P& p, double v) { put (p.springReverb.dwell, v); }},
    {"enabled", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.springReverb.enabled); },
     [] (P& p, double v) { put (p.springReverb.enabled, v); }},
    {"bandLow", Form::toggle, 0.0, 0.0, 1.0, [] (P& p) { return get (p.springReverb.bandLow); },
     [] (P& p, double v)
     {
         put (p.springReverb.bandLow, v);
         p.springReverb.updateBandRouting();
     }},
    {"bandMid", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.springReverb.bandMid); },
     [] (P& p, double v)
     {
         put (p.springReverb.bandMid, v);
         p.springReverb.updateBandRouting();
     }},
    {"bandTop", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.springReverb.bandTop); },
     [] (P& p, double v)
     {
         put (p.springReverb.bandTop, v);
         p.springReverb.updateBandRouting();
     }},
    {"outFiltEnabled", Form::toggle, 0.0, 0.0, 1.0, [] (P& p) { return get (p.springReverb.outFilt.enabled); },
     [] (P& p, double v) { p.springReverb.outFilt.setEnabled (v != 0.0); }},
    {"outFiltHighPass", Form::toggle, 0.0, 0.0, 1.0, [] (P& p) { return get (p.springReverb.outFilt.highPass); },
     [] (P& p, double v) { p.springReverb.outFilt.setHighPass (v != 0.0); }},
    {"outFiltCutoff", Form::number, 20000.0, 38.0, 20000.0, [] (P& p) { return get (p.springReverb.outFilt.cutoff); },
     [] (P& p, double v) { p.springReverb.outFilt.setCutoff ((float) v); }},
    {"outFiltResonance", Form::number, 0.707, 0.1, 10.0, [] (P& p) { return get (p.springReverb.outFilt.resonance); },
     [] (P& p, double v) { p.springReverb.outFilt.setResonance ((float) v); }},
};

const SessionAttribute sirenAttributes[]{
    {"pitch", Form::number, 280.0, 30.0, 3000.0, [] (P& p) { return get (p.sirenVoice.pitch); },
     [] (P& p, double v) { put (p.sirenVoice.pitch, v); }},
    {"modRate", Form::number, 0.5, 0.01, 30.0, [] (P& p) { return get (p.sirenVoice.modRate); },
     [] (P& p, double v) { put (p.sirenVoice.modRate, v); }},
    {"modDepth", Form::number, 24.0, 0.0, 48.0, [] (P& p) { return get (p.sirenVoice.modDepth); },
     [] (P& p, double v) { put (p.sirenVoice.modDepth, v); }},
    {"tone", Form::number, 0.5, 0.0, 1.0, [] (P& p) { return get (p.sirenVoice.tone); },
     [] (P& p, double v) { put (p.sirenVoice.tone, v); }},
    {"volume", Form::number, 0.7, 0.0, 1.0, [] (P& p) { return get (p.sirenVoice.volume); },
     [] (P& p, double v) { put (p.sirenVoice.volume, v); }},
    {"waveform", Form::integer, 3.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.waveform); },
     [] (P& p, double v) { put (p.sirenVoice.waveform, v); }},
    {"modDestFlags", Form::integer, 1.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.modDestFlags); },
     [] (P& p, double v) { put (p.sirenVoice.modDestFlags, v); }},
    {"mode", Form::integer, 0.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.mode); },
     [] (P& p, double v)
     {
         // A restored mode starts its sweep from the top.
         put (p.sirenVoice.mode, v);
         p.sirenVoice.restartSweep();
     }},
    {"dubFxOn", Form::toggle, 0.0, 0.0, 1.0, [] (P& p) { return get (p.sirenVoice.dubFxOn); },
     [] (P& p, double v) { put (p.sirenVoice.dubFxOn, v); }},
    {"tremRate", Form::number, 0.0, 0.0, 30.0, [] (P& p) { return get (p.sirenVoice.tremRate); },
     [] (P& p, double v) { put (p.sirenVoice.tremRate, v); }},
    {"tremDepth", Form::number, 0.0, 0.0, 1.0, [] (P& p) { return get (p.sirenVoice.tremDepth); },
     [] (P& p, double v) { put (p.sirenVoice.tremDepth, v); }},
    {"porta", Form::number, 0.08, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.porta); },
     [] (P& p, double v) { put (p.sirenVoice.porta, v); }},
    {"decay", Form::number, 0.3, 0.01, 5.0, [] (P& p) { return get (p.sirenVoice.decay); },
     [] (P& p, double v) { put (p.sirenVoice.decay, v); }},
    {"subOn", Form::toggle, 0.0, 0.0, 1.0, [] (P& p) { return get (p.sirenVoice.subOn); },
     [] (P& p, double v) { put (p.sirenVoice.subOn, v); }},
    {"lfoWave", Form::integer, 0.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.lfoWave); },
     [] (P& p, double v) { put (p.sirenVoice.lfoWave, v); }},
    {"lfo2On", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.sirenVoice.lfo2On); },
     [] (P& p, double v) { put (p.sirenVoice.lfo2On, v); }},
    {"lfo2Rate", Form::number, 5.0, 0.1, 30.0, [] (P& p) { return get (p.sirenVoice.lfo2Rate); },
     [] (P& p, double v) { put (p.sirenVoice.lfo2Rate, v); }},
    {"lfo2Depth", Form::number, 0.0, 0.0, 12.0, [] (P& p) { return get (p.sirenVoice.lfo2Depth); },
     [] (P& p, double v) { put (p.sirenVoice.lfo2Depth, v); }},
    {"lfoRetrig", Form::toggle, 1.0, 0.0, 1.0, [] (P& p) { return get (p.sirenVoice.lfoRetrig); },
     [] (P& p, double v) { put (p.sirenVoice.lfoRetrig, v); }},
    {"lfoStartPh", Form::number, 0.0, 0.0, 2.0, [] (P& p) { return get (p.sirenVoice.lfoStartPh); },
     [] (P& p, double v) { put (p.sirenVoice.lfoStartPh, v); }},
    {"delaySend", Form::number, 1.0, -unbounded, unbounded, [] (P& p) { return get (p.mixer.delaySend); },
     [] (P& p, double v) { put (p.mixer.delaySend, v); }},
    // Bounded: the send fills the reverb's input high-pass (see above).
    {"reverbSend", Form::number, 0.75, -levelBound, levelBound, [] (P& p) { return get (p.mixer.reverbSend); },
     [] (P& p, double v) { put (p.mixer.reverbSend, v); }},
    // Written for the record; a restored session always plays the SE-1 model.
    {"engine", Form::integer, 1.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.engine); }, nullptr},
    {"shPitch", Form::number, 250.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shPitch); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shPitch, v); }},
    {"shDepth", Form::number, 17.5, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shDepth); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shDepth, v); }},
    {"shRate", Form::number, 1.23, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shRate); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shRate, v); }},
    {"shCharge", Form::number, 100.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shCharge); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shCharge, v); }},
    {"shFall", Form::number, 440.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shFall); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shFall, v); }},
    {"shPW", Form::number, 0.47, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shPW); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shPW, v); }},
    {"shTone", Form::number, 4000.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shTone); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shTone, v); }},
    {"shDrive", Form::number, 4.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shDrive); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shDrive, v); }},
    {"shRoute", Form::integer, 2.0, -unbounded, unbounded, [] (P& p) { return get (p.sirenVoice.se1.shRoute); },
     [] (P& p, double v) { put (p.sirenVoice.se1.shRoute, v); }},
};

template <size_t N>
constexpr SessionElement element (const char* tag, const SessionAttribute (&attributes)[N])
{
    return {tag, attributes, attributes + N};
}

//==============================================================================
using SlotForm = SlotAttribute::Form;

constexpr float anyFloat = std::numeric_limits<float>::infinity();

constexpr SlotAttribute slotNumber (const char* name, float SirenSlot::*field, SlotForm form = SlotForm::floatText,
                                    float bound = anyFloat)
{
    return {name, form, field, nullptr, nullptr, -bound, bound};
}

constexpr SlotAttribute slotInteger (const char* name, int SirenSlot::*field)
{
    return {name, SlotForm::integer, nullptr, field, nullptr, 0.0f, 0.0f};
}

constexpr SlotAttribute slotToggle (const char* name, bool SirenSlot::*field)
{
    return {name, SlotForm::toggle, nullptr, nullptr, field, 0.0f, 0.0f};
}

} // namespace

const std::array<SessionElement, 5> sessionElements{{
    element ("Master", masterAttributes),
    element ("Limiter", limiterAttributes),
    element ("Delay", delayAttributes),
    element ("Reverb", reverbAttributes),
    element ("Siren", sirenAttributes),
}};

// A slot reaches the engine only when it is recalled, and the recall clamps every voice field
// to the voice's own ranges itself; the send levels and the SE-1 settings it writes as they are,
// so those keep to the session's own bounds (only the reverb send has one).
const std::array<SlotAttribute, 32> slotAttributes{{
    slotToggle ("valid", &SirenSlot::valid),
    slotNumber ("pitch", &SirenSlot::pitch),
    slotNumber ("rate", &SirenSlot::rate),
    slotNumber ("depth", &SirenSlot::depth),
    slotNumber ("tone", &SirenSlot::tone),
    slotNumber ("porta", &SirenSlot::porta),
    slotNumber ("decayTime", &SirenSlot::decayTime),
    slotNumber ("delaySend", &SirenSlot::delaySend),
    slotNumber ("reverbSend", &SirenSlot::reverbSend, SlotForm::floatText, (float) levelBound),
    slotNumber ("volume", &SirenSlot::volume),
    slotNumber ("tremRate", &SirenSlot::tremRate),
    slotNumber ("tremDepth", &SirenSlot::tremDepth),
    slotInteger ("modFlags", &SirenSlot::modFlags),
    slotInteger ("wave", &SirenSlot::wave),
    slotInteger ("lfoWave", &SirenSlot::lfoWave),
    slotInteger ("mode", &SirenSlot::mode),
    slotToggle ("subOn", &SirenSlot::subOn),
    slotToggle ("lfo2On", &SirenSlot::lfo2On),
    slotNumber ("lfo2Rate", &SirenSlot::lfo2Rate),
    slotNumber ("lfo2Depth", &SirenSlot::lfo2Depth),
    slotToggle ("lfoRetrig", &SirenSlot::lfoRetrig),
    slotNumber ("lfoStartPh", &SirenSlot::lfoStartPh),
    slotInteger ("engine", &SirenSlot::engine),
    slotNumber ("shPitch", &SirenSlot::shPitch),
    slotNumber ("shDepth", &SirenSlot::shDepth),
    slotNumber ("shRate", &SirenSlot::shRate),
    slotNumber ("shCharge", &SirenSlot::shCharge),
    slotNumber ("shFall", &SirenSlot::shFall),
    slotNumber ("shPW", &SirenSlot::shPW),
    slotNumber ("shTone", &SirenSlot::shTone, SlotForm::number),
    slotNumber ("shDrive", &SirenSlot::shDrive, SlotForm::number),
    slotInteger ("shRoute", &SirenSlot::shRoute),
}};

void SlotAttribute::write (juce::XmlElement& e, const SirenSlot& slot) const
{
    switch (form)
    {
        case Form::floatText:
            e.setAttribute (name, juce::String (slot.*number));
            break;
        case Form::number:
            e.setAttribute (name, (double) (slot.*number));
            break;
        case Form::integer:
            e.setAttribute (name, slot.*integer);
            break;
        case Form::toggle:
            e.setAttribute (name, (slot.*flag) ? 1 : 0);
            break;
    }
}

void SlotAttribute::read (const juce::XmlElement& e, SirenSlot& slot) const
{
    switch (form)
    {
        case Form::floatText:
        case Form::number:
            slot.*number = (float) readNumber (e, name, slot.*number, minimum, maximum);
            break;
        case Form::integer:
            slot.*integer = readInteger (e, name, slot.*integer);
            break;
        case Form::toggle:
            slot.*flag = e.getBoolAttribute (name, slot.*flag);
            break;
    }
}

SlotAttributeRun slotModelAttributes() noexcept
{
    const auto* first = std::find_if (slotAttributes.begin(), slotAttributes.end(),
                                      [] (const SlotAttribute& a) { return std::strcmp (a.name, "engine") == 0; });
    return {first, slotAttributes.data() + slotAttributes.size()};
}
