#pragma once

#include <array>

class SirenVoice;
struct MixerState;

/**
    One stored siren sound: what the siren section keeps under S1 to S4 and recalls onto the
    voice, the mixer sends and the SE-1 model. The processor keeps four for the session.

    Threads: a plain record. The siren section (message thread) and the session reader and
    writer (the host's state thread) use it; the audio thread never reads it.
*/
struct SirenSlot
{
    bool valid = false;      // the slot holds a stored sound
    float pitch = 150.0f;    // Hz, the voice's pitch
    float rate = 0.35f;      // Hz, the voice's modRate
    float depth = 24.0f;     // semitones, the voice's modDepth
    float tone = 0.3f;       // 0..1
    float porta = 0.08f;     // seconds
    float decayTime = 0.3f;  // seconds, the voice's decay
    float delaySend = 0.5f;  // 0..1, the mixer's echo send
    float reverbSend = 0.0f; // 0..1, the mixer's reverb send
    float volume = 0.75f;    // 0..1
    float tremRate = 0.0f;   // Hz
    float tremDepth = 0.0f;  // 0..1
    int modFlags = 1;        // bit 0 pitch, bit 1 filter, bit 2 amplitude
    int wave = 3;            // 0 sine, 1 triangle, 2 saw, 3 pulse
    int lfoWave = 1;         // 0 sine, 1 triangle, 2 saw, 3 square
    int mode = 2;            // siren mode
    bool subOn = false;
    bool lfo2On = true;
    float lfo2Rate = 5.0f;  // Hz
    float lfo2Depth = 0.0f; // semitones
    bool lfoRetrig = true;
    float lfoStartPh = 0.0f; // half cycles, 0..2
    int engine = 0;          // 0 FQ2, 1 FQ1
    float shPitch = 250.0f;  // Hz
    float shDepth = 17.5f;   // semitones
    float shRate = 1.23f;    // Hz
    float shCharge = 100.0f; // ms
    float shFall = 440.0f;   // ms
    float shPW = 0.47f;      // 0..1
    float shTone = 4000.0f;  // Hz
    float shDrive = 4.0f;    // gain
    int shRoute = 2;         // 0 off, 1 square, 2 triangle, 3 both

    /** The siren as it sounds now: the voice's own fields (not the knobs, which snap pitch to
        their steps and stop following the voice under FQ1), its SE-1 model and the mixer's two
        sends. Message thread. */
    static SirenSlot capture (const SirenVoice& voice, const MixerState& mixer) noexcept;

    /** The slot as it may reach the sound: a number that is not finite counts as missing and
        takes the record's default; every number keeps to the range the session gives the
        siren's field it mirrors (the voice's ranges), the engine to 0..1 and the sweep route
        to 0..3. */
    SirenSlot withinRanges() const noexcept;

    /** Writes the slot, taken within its ranges, into the voice and its SE-1 model, selects the
        slot's own engine and starts the sweep from its beginning. The sends are the caller's:
        they belong to the mixer. Message thread; the fields are written whole. */
    void applyTo (SirenVoice& voice) const noexcept;

    /** Takes the engine choice and the SE-1 model's settings from `voice` (the fields from
        `engine` on); the others keep their values. Message thread. */
    void captureModel (const SirenVoice& voice) noexcept;

    /** Writes only the SE-1 model's settings, taken within the slot's ranges, and selects the
        slot's engine, as applyTo does; the FQ2 voice is left as it is. Message thread. */
    void applyModelTo (SirenVoice& voice) const noexcept;
};

constexpr int numSirenSlots = 4;

using SirenSlotBank = std::array<SirenSlot, numSirenSlots>;

/** The SE-1 factory sounds that S1 to S4 hold until the user stores sounds of his own. */
extern const char* const defaultSirenSlotSounds[numSirenSlots];

/** The four default slots: each the factory sound of defaultSirenSlotSounds (the first factory
    sound where the table has no such name) over the record's plain FQ2 sweep. */
SirenSlotBank defaultSirenSlots() noexcept;

/** Fresh slots: the four default sounds, none of them the user's (so the session stores none). */
void initSirenSlots (SirenSlotBank& slots, bool& slotsValid) noexcept;
