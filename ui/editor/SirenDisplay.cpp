/*
 * Turns the siren voice's atomics into bounded Snapshots for painting and keeps the sweep's short
 * history. readVoice takes the SE-1 model's fields under FQ1 and the voice's own under FQ2,
 * passing each through bounded. captureDisplayHistory, called once per timer tick, advances
 * displayPhase and, while the siren sounds, shifts one pitch-place sample and one level sample
 * into the arrays, clearing them on a rising gate. The remaining functions are pure helpers for
 * the painters: wave and LFO shapes, the note ladder's range and the read-out texts.
 */
#include "SirenDisplay.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
const char* const noteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// A value read from the voice, kept within lo..hi; one that is not a number takes `fallback`.
float bounded (float v, float lo, float hi, float fallback)
{
    // A NaN would pass through jlimit's comparisons unchanged, so non-finite values take the
    // fallback instead.
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : fallback;
}

constexpr float fq1FullDepth = 44.0f; // the SE-1's deepest sweep, semitones
constexpr float fq2FullDepth = 48.0f;
} // namespace

//==============================================================================
bool SirenDisplay::Snapshot::operator== (const Snapshot& o) const
{
    // Compares std::tie of the same members on both sides; a field left out here would let two
    // different screens compare equal.
    const auto fields = [] (const Snapshot& s)
    {
        return std::tie (s.fq1, s.sounding, s.depth, s.waveDepth, s.depthSemitones, s.rate, s.lfoShape, s.wave,
                         s.pulseShape, s.pitchModulated, s.amplitudeModulated, s.amplitudeFromLfo, s.tremoloActive,
                         s.tremRate, s.tremDepth, s.baseHz, s.frequency, s.phase);
    };
    return fields (*this) == fields (o);
}

SirenDisplay::Snapshot SirenDisplay::readVoice (const SirenVoice& voice, float phase)
{
    Snapshot s;
    s.fq1 = voice.engine.load() == (int) SirenVoice::EngineKind::fq1;
    s.sounding = voice.gate.load() || voice.envelope.load() > 1.0e-5f;
    s.phase = bounded (phase, 0.0f, 1.0f, 0.0f);
    s.wave = voice.waveform.load();

    if (s.fq1)
    {
        const auto& model = voice.se1;
        s.depthSemitones = bounded (model.shDepth.load(), 0.0f, maxDepthSemitones, 0.0f);
        // Share of the SE-1's 44-semitone sweep, capped at 1 because the bound lets up to 48
        // through: 22 semitones gives 0.5.
        s.depth = std::min (1.0f, s.depthSemitones / fq1FullDepth);
        s.waveDepth = s.depth;
        s.rate = bounded (model.shRate.load(), 0.0f, maxRate, 0.0f);
        s.lfoShape = model.shRoute.load() == 2 ? 1 : 3; // the charge curve on TRI, the square otherwise
        s.pulseShape = bounded (model.shPW.load(), 0.0f, 1.0f, 0.47f);
        s.baseHz = bounded (model.shPitch.load(), 20.0f, maxHz, 20.0f);
        s.frequency = model.currentPitch.load();
        s.pitchModulated = true;
        return s;
    }

    s.depthSemitones = bounded (voice.modDepth.load(), 0.0f, maxDepthSemitones, 0.0f);
    s.depth = s.depthSemitones / fq2FullDepth;
    s.waveDepth = s.depth;
    s.rate = bounded (voice.modRate.load(), 0.0f, maxRate, 0.0f);
    s.lfoShape = voice.lfoWave.load();
    s.baseHz = bounded (voice.pitch.load(), 20.0f, maxHz, 20.0f);
    s.frequency = voice.currentFrequency.load();

    s.tremRate = bounded (voice.tremRate.load(), 0.0f, maxRate, 0.0f);
    s.tremDepth = bounded (voice.tremDepth.load(), 0.0f, 1.0f, 0.0f);
    s.tremoloActive = s.tremRate > 0.01f && s.tremDepth > 0.01f;

    const int flags = voice.modDestFlags.load();
    // The flag worth 4 marks the amplitude destination and the one worth 1 the pitch: flags 4 with
    // no tremolo gives an amplitude-only voice with pitchModulated false.
    s.amplitudeFromLfo = (flags & 4) != 0;
    s.amplitudeModulated = s.amplitudeFromLfo || s.tremoloActive;
    // A voice modulating nothing still sweeps on screen: the pitch trace is what it would do.
    s.pitchModulated = (flags & 1) != 0 || !s.amplitudeModulated;
    return s;
}

void SirenDisplay::captureDisplayHistory (const SirenVoice& voice)
{
    const auto s = readVoice (voice);
    const bool gate = voice.gate.load();

    if (s.sounding)
    {
        // Phase step (rate x 0.05 + 0.6) / 20: 0.03 per tick at rate 0 and 0.105 at rate 30, so
        // one subtraction always brings it back under 1.
        displayPhase += (s.rate * 0.05f + 0.6f) / 20.0f;

        if (displayPhase >= 1.0f)
            displayPhase -= 1.0f;
    }

    if (gate && !lastGate)
    {
        // A new note starts its trace from the bottom and its level from the top.
        std::fill (std::begin (pitchHistory), std::end (pitchHistory), 0.0f);
        std::fill (std::begin (levelHistory), std::end (levelHistory), 1.0f);
        historyCount = 0;
        ++historyVersion;
    }

    // Updated before the return below, so the next rising gate is caught even on ticks that record
    // nothing.
    lastGate = gate;

    if (!s.sounding)
        return;

    // The pitch's place between the sweep's bottom and its top, in the engine's own terms.
    const float base = s.baseHz, top = base * std::pow (2.0f, s.depthSemitones / 12.0f);
    const float frequency = voice.currentFrequency.load();
    // 0 at the sweep's bottom and 1 at its top: base 200 Hz over 12 semitones tops out at 400 Hz,
    // so 300 Hz gives 0.5. A sweep under half a hertz wide reads 0.
    const float place = top > base + 0.5f ? (frequency - base) / (top - base) : 0.0f;

    std::copy (std::begin (pitchHistory) + 1, std::end (pitchHistory), std::begin (pitchHistory));
    std::copy (std::begin (levelHistory) + 1, std::end (levelHistory), std::begin (levelHistory));
    pitchHistory[historyLength - 1] = bounded (place, 0.0f, 1.0f, 0.0f);
    levelHistory[historyLength - 1] = bounded (voice.currentLevel.load(), 0.0f, 1.0f, 0.0f);
    historyCount = std::min (historyCount + 1, historyLength);
    ++historyVersion;
}

//==============================================================================
float SirenDisplay::lfoShapeValue (int shape, float x)
{
    switch (shape)
    {
        case 1:
            // One cycle spans x in [0, 2): the triangle peaks at x = 1, the ramp climbs over the
            // whole span, the square is high for the first half, and the sine starts at 0.5 and
            // peaks at x = 0.5.
            return x < 1.0f ? x : 2.0f - x;
        case 2:
            return x / 2.0f;
        case 3:
            return x < 1.0f ? 1.0f : 0.0f;
        default:
            return std::sin (juce::MathConstants<float>::pi * x) * 0.5f + 0.5f;
    }
}

float SirenDisplay::waveShapeValue (int wave, float x)
{
    switch (wave)
    {
        case 0:
            return std::sin (juce::MathConstants<float>::twoPi * x);
        case 1:
            return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
        case 2:
            return 2.0f * x - 1.0f;
        default:
            return x < 0.5f ? 1.0f : -1.0f;
    }
}

float SirenDisplay::chargeFallCurveValue (float p, float x)
{
    // Falls from 1 toward e^-4.5 over [0, p), then from -1 toward -e^-4.5 over the rest; the 0.02
    // floor keeps the divisor above zero at p = 0 or 1. With p = 0.47, x = 0.235 gives e^-2.25,
    // about 0.105.
    if (x < p)
        return std::exp (-4.5f * x / std::max (p, 0.02f));

    return -std::exp (-4.5f * (x - p) / std::max (1.0f - p, 0.02f));
}

float SirenDisplay::displayWaveValue (const Snapshot& s, float x)
{
    return s.fq1 ? chargeFallCurveValue (s.pulseShape, x) : waveShapeValue (s.wave, x);
}

SirenDisplay::LadderRange SirenDisplay::noteLadderRange (float baseHz, float depthSemitones)
{
    LadderRange r;
    const double base = bounded (baseHz, 20.0f, maxHz, 20.0f);
    r.span = std::max ((double) bounded (depthSemitones, 0.0f, maxDepthSemitones, 0.0f), 1.0);
    // 440 Hz gives note 69; with 12 semitones, lo = 68 and hi = 82, one whole note of margin on
    // each side.
    r.note = 12.0 * std::log2 (base / 440.0) + 69.0;
    r.lo = (int) std::floor (r.note) - 1;
    r.hi = (int) std::ceil (r.note + r.span) + 1;
    return r;
}

//==============================================================================
juce::String SirenDisplay::frequencyText (double hz)
{
    if (!std::isfinite (hz))
        return "-- Hz";

    if (std::abs (hz) >= 1000.0)
        return juce::String (hz / 1000.0, 1) + " kHz";

    return juce::String ((int) std::nearbyint (hz)) + " Hz";
}

juce::String SirenDisplay::noteText (double note)
{
    if (!std::isfinite (note))
        return "--";

    return noteName ((int) std::lround (juce::jlimit (0.0, 127.0, note)));
}

juce::String SirenDisplay::noteName (int note)
{
    // Floor division keeps negative notes right: -1 gives octave -2 and index 11, "B-2".
    const int octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 1;
    return juce::String (noteNames[note - (octave + 1) * 12]) + juce::String (octave);
}
