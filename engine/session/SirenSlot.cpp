/*
 * Builds, captures and recalls the siren's stored sounds. The default bank comes from the SE-1
 * factory table by name. Capture copies the voice's and mixer's atomics into a plain record.
 * applyTo and applyModelTo write a record back only after withinRanges has clamped it, first to
 * the slot's own attribute ranges and then to the session's Siren ranges. Both recall paths end in
 * writeModel.
 */
#include "engine/session/SirenSlot.h"
#include "engine/Fq1FactoryPresets.h"
#include "engine/MixerState.h"
#include "engine/dsp/SirenVoice.h"
#include "engine/session/SessionAttribute.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <utility>

// Entry i names the factory sound for slot i. defaultSirenSlots looks each name up at run time, so
// a name the factory table lacks gets that table's first row.
const char* const defaultSirenSlotSounds[numSirenSlots] = {"CLASSIC WAIL", "BELLS ONE", "SIREN ALARM", "DEEP ALARM"};

namespace
{
const Fq1FactoryPreset& fq1FactoryRowNamed (const char* name) noexcept
{
    for (const auto& row : fq1FactoryPresets)
        if (std::strcmp (row.name, name) == 0)
            return row;

    return fq1FactoryPresets[0];
}
} // namespace

SirenSlotBank defaultSirenSlots() noexcept
{
    // Starts from the record's defaults, so the FQ2 fields (pitch, rate, wave and the rest) keep
    // them. Only valid, volume, engine and the SE-1 fields come from the row.
    SirenSlotBank slots;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& row = fq1FactoryRowNamed (defaultSirenSlotSounds[i]);

        // The FQ2 side of every default slot is the same plain sweep; the sound is the SE-1's.
        auto& s = slots[i];
        s.valid = true;
        s.volume = row.volume;
        s.engine = (int) SirenVoice::EngineKind::fq1;
        s.shPitch = row.frequency;
        s.shDepth = row.depth;
        s.shRate = row.speed;
        s.shCharge = row.charge;
        s.shFall = row.fall;
        s.shPW = row.shape;
        s.shTone = row.tone;
        // Drive comes from the shared fq1FactoryDrive, not from the row, so all four defaults get
        // the same drive.
        s.shDrive = fq1FactoryDrive;
        s.shRoute = row.route;
    }

    return slots;
}

void initSirenSlots (SirenSlotBank& slots, bool& slotsValid) noexcept
{
    slots = defaultSirenSlots();
    slotsValid = false;
}

SirenSlot SirenSlot::capture (const SirenVoice& voice, const MixerState& mixer) noexcept
{
    SirenSlot s;
    s.valid = true;
    s.pitch = voice.pitch.load();
    s.rate = voice.modRate.load();
    s.depth = voice.modDepth.load();
    s.tone = voice.tone.load();
    s.porta = voice.porta.load();
    s.decayTime = voice.decay.load();
    s.delaySend = mixer.delaySend.load();
    s.reverbSend = mixer.reverbSend.load();
    s.volume = voice.volume.load();
    s.tremRate = voice.tremRate.load();
    s.tremDepth = voice.tremDepth.load();
    s.modFlags = voice.modDestFlags.load();
    s.wave = voice.waveform.load();
    s.lfoWave = voice.lfoWave.load();
    s.mode = voice.mode.load();
    s.subOn = voice.subOn.load();
    s.lfo2On = voice.lfo2On.load();
    s.lfo2Rate = voice.lfo2Rate.load();
    s.lfo2Depth = voice.lfo2Depth.load();
    s.lfoRetrig = voice.lfoRetrig.load();
    s.lfoStartPh = voice.lfoStartPh.load();
    s.captureModel (voice);
    return s;
}

void SirenSlot::captureModel (const SirenVoice& voice) noexcept
{
    engine = voice.engine.load();

    const auto& se1 = voice.se1;
    shPitch = se1.shPitch.load();
    shDepth = se1.shDepth.load();
    shRate = se1.shRate.load();
    shCharge = se1.shCharge.load();
    shFall = se1.shFall.load();
    shPW = se1.shPW.load();
    shTone = se1.shTone.load();
    shDrive = se1.shDrive.load();
    shRoute = se1.shRoute.load();
}

namespace
{
// The siren's session attribute whose range a slot number keeps where their names differ: a
// recalled slot reaches the voice as a restored session would.
const char* sirenAttributeFor (const char* slotField) noexcept
{
    // Only these three slot fields differ from their Siren attribute names: "rate" becomes
    // "modRate", while "pitch" is looked up as "pitch".
    static const std::pair<const char*, const char*> renamed[] = {
        {"rate", "modRate"}, {"depth", "modDepth"}, {"decayTime", "decay"}};

    for (const auto& [field, attribute] : renamed)
        if (std::strcmp (field, slotField) == 0)
            return attribute;

    return slotField;
}

const SessionAttribute* sirenAttributeNamed (const char* name) noexcept
{
    // Scans the whole session table on every call. A name the Siren element lacks gives null, and
    // withinRanges then applies only the slot's own range.
    for (const auto& element : sessionElements)
        if (std::strcmp (element.tag, "Siren") == 0)
            for (auto* a = element.begin; a != element.end; ++a)
                if (std::strcmp (a->name, name) == 0)
                    return a;

    return nullptr;
}

// The SE-1 model's settings and the engine of a slot already within its ranges; the engine
// last, so the model it selects already holds the slot's sound.
void writeModel (const SirenSlot& s, SirenVoice& voice) noexcept
{
    auto& se1 = voice.se1;
    se1.shPitch.exchange (s.shPitch);
    se1.shDepth.exchange (s.shDepth);
    se1.shRate.exchange (s.shRate);
    se1.shCharge.exchange (s.shCharge);
    se1.shFall.exchange (s.shFall);
    se1.shPW.exchange (s.shPW);
    se1.shTone.exchange (s.shTone);
    se1.shDrive.exchange (s.shDrive);
    se1.shRoute.exchange (s.shRoute);

    voice.switchEngine ((SirenVoice::EngineKind) s.engine);
}
} // namespace

SirenSlot SirenSlot::withinRanges() const noexcept
{
    const SirenSlot defaults;
    SirenSlot s = *this;

    for (const auto& a : slotAttributes)
    {
        // Entries with no float member pointer are skipped, so those fields keep their stored
        // values, apart from engine and shRoute below.
        if (a.number == nullptr)
            continue;

        float v = s.*a.number;
        // For example, a NaN pitch becomes 150, the record's default, and a pitch of 1e9 is cut to
        // the slot attribute's maximum before the Siren range is tried.
        v = std::isfinite (v) ? juce::jlimit (a.minimum, a.maximum, v) : defaults.*a.number;

        // A second clamp to the Siren attribute's range puts a recalled value where a restored
        // session would put it, even where the slot's own range is wider.
        if (const auto* siren = sirenAttributeNamed (sirenAttributeFor (a.name)))
            v = (float) juce::jlimit (siren->minimum, siren->maximum, (double) v);

        s.*a.number = v;
    }

    // An engine of 7 becomes 1 (FQ1) and -3 becomes 0; shRoute is held to 0..3 the same way.
    s.engine = juce::jlimit (0, 1, s.engine);
    s.shRoute = juce::jlimit (0, 3, s.shRoute);
    return s;
}

void SirenSlot::applyTo (SirenVoice& voice) const noexcept
{
    const SirenSlot s = withinRanges();

    voice.pitch.exchange (s.pitch);
    voice.modRate.exchange (s.rate);
    voice.modDepth.exchange (s.depth);
    voice.tone.exchange (s.tone);
    voice.porta.exchange (s.porta);
    voice.decay.exchange (s.decayTime);
    voice.modDestFlags.exchange (s.modFlags);
    voice.waveform.exchange (s.wave);
    voice.lfoWave.exchange (s.lfoWave);
    voice.mode.exchange (s.mode);
    // Restarts once the new mode is stored, so the sweep begins under the slot's mode.
    voice.restartSweep();
    voice.subOn.exchange (s.subOn);
    voice.volume.exchange (s.volume);
    voice.tremRate.exchange (s.tremRate);
    voice.tremDepth.exchange (s.tremDepth);
    voice.lfo2On.exchange (s.lfo2On);
    voice.lfo2Rate.exchange (s.lfo2Rate);
    voice.lfo2Depth.exchange (s.lfo2Depth);
    voice.lfoRetrig.exchange (s.lfoRetrig);
    voice.lfoStartPh.exchange (s.lfoStartPh);

    writeModel (s, voice);
}

void SirenSlot::applyModelTo (SirenVoice& voice) const noexcept
{
    // Clamps a copy, so the slot itself keeps any out-of-range values; only what reaches the voice
    // is limited.
    writeModel (withinRanges(), voice);
}
