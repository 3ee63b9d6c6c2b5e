/*
 * Defines the process-wide MIDI-learn state and the queries painters make of it.
 * isDimmedForMidiLearn tests, in order: learn mode, the preset screen, the armed control, then the
 * mapped hook. learnPulseLevel reads the injected clock when one is set, so every pulsing control
 * shares one phase.
 */
#include "MidiLearnState.h"

#include <cmath>

bool learnModeActive = false;
juce::Component::SafePointer<juce::Component> armedLearnComponent;
std::function<bool (const juce::Component*)> learnMappedHook;
std::function<double()> learnPulseClock;

namespace
{
// True when `c` is `target` or lies inside it.
bool isOrIsInside (const juce::Component* c, const juce::Component* target)
{
    return target != nullptr && (c == target || target->isParentOf (c));
}

bool isInsidePresetScreen (const juce::Component* c)
{
    // Checks c itself and then each ancestor. A null c finds nothing and is not excused.
    for (auto* p = c; p != nullptr; p = p->getParentComponent())
        if (p->getComponentID() == "preset_screen")
            return true;

    return false;
}
} // namespace

bool isDimmedForMidiLearn (const juce::Component* c, bool forKnob)
{
    juce::ignoreUnused (forKnob);

    if (!learnModeActive)
        return false;

    if (isInsidePresetScreen (c))
        return false;

    // With no armed control, or one since deleted, this test excuses nothing.
    if (isOrIsInside (c, armedLearnComponent.getComponent()))
        return false;

    // With no hook set, every control still in question is dimmed.
    return !learnMappedHook || !learnMappedHook (c);
}

double learnPulseLevelAt (double milliseconds) noexcept
{
    // At 0.006 rad/ms one cycle takes about 1047 ms, and the level swings from 0.10 to 0.80.
    return std::sin (milliseconds * 0.006) * 0.35 + 0.45;
}

double learnPulseLevel() noexcept
{
    return learnPulseLevelAt (learnPulseClock ? learnPulseClock() : juce::Time::getMillisecondCounterHiRes());
}
