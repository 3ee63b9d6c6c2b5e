#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// Process-wide MIDI-learn state of the user interface, shared by every editor in one
// host process. Message thread only: the learn interface writes it, the painters read it.

// Learn mode is on in the user interface.
extern bool learnModeActive;

// The control shown as armed for learning (null when none). Held weakly: a control deleted
// while armed reads as null, so nothing ever paints or asks through a dangling pointer.
extern juce::Component::SafePointer<juce::Component> armedLearnComponent;

// Tells whether a control is already mapped; empty while no editor is open.
extern std::function<bool (const juce::Component*)> learnMappedHook;

// True while learn mode is on for a control that is still free to learn: not mapped,
// not the armed control or inside it, and not part of a preset screen. `forKnob` is
// accepted for the knob painter's call and does not change the answer.
bool isDimmedForMidiLearn (const juce::Component* c, bool forKnob);

// Brightness 0.10..0.80 of the learn pulse at `milliseconds` of the high-resolution clock.
// Kept in double precision: the clock counts from boot, and a float would step in
// 64 ms stairs after a few days, making the pulse jerk.
double learnPulseLevelAt (double milliseconds) noexcept;

// The clock the pulse reads, in milliseconds; empty means the high-resolution clock. Tests
// that compare pictures set it, so what they see does not depend on when they look.
extern std::function<double()> learnPulseClock;

// The learn pulse's brightness now; every pulsing control shares this phase.
double learnPulseLevel() noexcept;
