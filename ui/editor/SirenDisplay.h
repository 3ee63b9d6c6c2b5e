#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/dsp/SirenVoice.h"

/**
    The siren section's screens: the display at the right of the expanded section and the
    mini display of the collapsed bar. It keeps the short history of the sweep that the
    section's 50 ms timer records, reads the voice once per paint into a Snapshot, and paints
    the chosen mode (pitch over time, scrolling waveform, split, classic, note ladder) or, while
    the siren is silent, a still preview of its wave and LFO.

    Everything is scaled with the fields of the engine in use: the SE-1 model's under FQ1, the
    voice's own under FQ2. Every value read from the voice is made finite and kept in a sane
    range first, so a damaged session or a hostile host value never reaches a path or an index.

    Message thread only. The voice's fields are read without locks; a value torn between two
    audio blocks only shows for one frame.
*/
class SirenDisplay
{
public:
    static constexpr int historyLength = 256;

    /** The display modes the menu offers; any other value paints like classic. */
    enum Mode
    {
        pitchOverTime = 0,
        scrollingWaveform = 1,
        split = 2,
        classic = 4,
        noteLadder = 5
    };

    /** What one paint reads from the voice, already bounded. */
    struct Snapshot
    {
        bool fq1 = true;
        bool sounding = false;
        float depth = 0.0f;          // 0..1 of the engine's full sweep
        float waveDepth = 0.0f;      // the same, for the number of wave cycles shown
        float depthSemitones = 0.0f; // 0..maxDepthSemitones
        float rate = 0.0f;           // LFO rate, Hz, 0..maxRate
        int lfoShape = 0;            // 0 sine, 1 triangle, 2 ramp, 3 square
        int wave = 3;                // FQ2 oscillator shape
        float pulseShape = 0.47f;    // SE-1 pulse shape, 0..1
        bool pitchModulated = true;
        bool amplitudeModulated = false;
        bool amplitudeFromLfo = false; // FQ2's LFO chops the level (its amplitude destination)
        bool tremoloActive = false;
        float tremRate = 0.0f, tremDepth = 0.0f;
        float baseHz = 20.0f;   // the sweep's bottom, 20..maxHz
        float frequency = 0.0f; // the read-out, Hz
        float phase = 0.0f;     // 0..1

        /** Field by field: equal snapshots paint equal screens. */
        bool operator== (const Snapshot& other) const;
    };

    /** Reads the voice as the displays see it, with the given moving phase. */
    static Snapshot readVoice (const SirenVoice& voice, float phase);
    Snapshot readVoice (const SirenVoice& voice) const { return readVoice (voice, displayPhase); }

    /** One timer tick: moves the phase, clears the history on a new gate and records one
        sample of the pitch's place within the sweep and of the level while the siren sounds. */
    void captureDisplayHistory (const SirenVoice& voice);

    /** The display's plate around `area`, painted beneath the section's expand glyph. */
    static void paintPlate (juce::Graphics& g, juce::Rectangle<int> area);

    /** The screen in `area` (the plate's inside): grid, content, overlay, mode badge and
        frequency read-out. Returns the badge's rectangle, which the section's mouse test uses. */
    juce::Rectangle<int> paintDisplay (juce::Graphics& g, juce::Rectangle<int> area, const Snapshot& s, int mode) const;

    /** The collapsed bar's small display in `area`. */
    void paintMiniDisplay (juce::Graphics& g, juce::Rectangle<int> area, const Snapshot& s, int mode) const;

    // The painters, each in its own rectangle of the screen.
    void paintPitchTrace (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r, bool legend) const;
    void paintScrollingWaveform (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const;
    void paintWaveSnapshot (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const;
    void paintClassicDisplay (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const;
    void paintNoteLadder (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const;
    void paintIdleWaveform (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const;
    void paintIdleLfo (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const;
    void paintMiniWaveform (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const;
    void paintMiniTrace (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const;

    /** The LFO's shape at x in [0, 2), 0..1: 1 triangle, 2 ramp, 3 square, else sine. */
    static float lfoShapeValue (int shape, float x);
    /** FQ2's oscillator shape at x in [0, 1), -1..1: 0 sine, 1 triangle, 2 saw, else pulse. */
    static float waveShapeValue (int wave, float x);
    /** The SE-1's charge-and-fall cycle at x in [0, 1) for pulse shape p, -1..1. */
    static float chargeFallCurveValue (float p, float x);
    /** The wave the display draws: the SE-1 cycle under FQ1, the oscillator shape under FQ2. */
    static float displayWaveValue (const Snapshot& s, float x);

    /** The note ladder's whole notes: from `lo` to `hi`, never more than a few octaves. */
    struct LadderRange
    {
        double note = 0.0; // the sweep's bottom as a MIDI note number
        double span = 1.0; // the sweep in semitones
        int lo = 0, hi = 2;
    };

    static LadderRange noteLadderRange (float baseHz, float depthSemitones);

    /** "440 Hz", "1.2 kHz"; a value that is not a number reads "-- Hz". */
    static juce::String frequencyText (double hz);

    /** A MIDI note as its name and octave ("A4" for 69), the note clamped to 0..127. */
    static juce::String noteText (double note);

    /** Any whole note as its name and octave, unclamped ("C10" for 132). */
    static juce::String noteName (int note);

    static constexpr float maxHz = 16000.0f;          // the voice's highest sounding frequency
    static constexpr float maxDepthSemitones = 48.0f; // FQ2's deepest sweep; the SE-1 reaches 44
    static constexpr float maxRate = 30.0f;           // both engines' fastest LFO

    float displayPhase = 0.0f;           // 0..1, moves while the siren sounds
    float pitchHistory[historyLength]{}; // place of the pitch within the sweep 0..1, newest last
    float levelHistory[historyLength]{}; // the voice's level 0..1, newest last
    int historyCount = 0;                // samples since the last new gate, at most historyLength
    bool lastGate = false;               // gate seen at the previous tick
    juce::uint32 historyVersion = 0;     // moves on whenever the history changes
};
