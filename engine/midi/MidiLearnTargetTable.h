#pragma once

#include <array>
#include <atomic>

class SirenVoice;

/**
    One of the processor's own MIDI learn targets. Host parameters are driven through the host
    (so automation lanes follow a learned control); the SE-1 and decay values are engine fields
    reached over a curve from the control's 0..1; the echo freeze and the dry mute are toggles.
*/
struct MidiLearnTargetRow
{
    enum class Kind
    {
        parameter,       // continuous host parameter
        parameterSwitch, // switch host parameter, momentary
        engineValue,     // engine field over a curve, continuous
        echoFreeze,      // toggle
        dryMute          // toggle
    };

    enum class Curve
    {
        none,
        exponential, // low × (high / low)^x: times and corner frequencies
        linear       // low + (high − low) × x
    };

    const char* id;
    const char* name;
    Kind kind;

    // Engine values only.
    std::atomic<float>& (*field) (SirenVoice&);
    Curve curve;
    float low;
    float high;
    bool bounded; // the value is kept within low..high; otherwise it follows x beyond 0..1

    bool isToggle() const noexcept { return kind == Kind::echoFreeze || kind == Kind::dryMute; }
    bool isMomentary() const noexcept { return kind == Kind::parameterSwitch; }

    /** The engine value for a control position x. */
    float toEngine (float x) const noexcept;
    /** The control position that shows an engine value. */
    float toNormalised (float engineValue) const noexcept;
};

/** The processor's 25 learn targets, in registration order. */
extern const std::array<MidiLearnTargetRow, 25> midiLearnTargetRows;
