// The echo panel's tempo side: TAP, the ms / SYNC lever and the echo time locked to a note
// division of the tempo record.

#include <cmath>

#include "DelayPanel.h"
#include "DelayTimeKnob.h"
#include "TempoSync.h"

namespace
{
// Synced echoes stay within a second, the TIME knob's own reach.
double syncedEchoMs (double bpm, int id, bool dotted)
{
    return juce::jlimit (DelayPanel::timeMinMs, DelayPanel::timeMaxMs, syncedDelayMs (bpm, id, dotted));
}
} // namespace

// Refreshes the BPM read-out. In SYNC it also re-times the echo, but only once a positive tempo is
// known.
void DelayPanel::updateTempoDisplay()
{
    bpmLabel.setText (bpmText (tempo->bpm), juce::dontSendNotification);

    if (syncEnabled && tempo->bpm > 0.0)
        updateSyncedDelayTime();
}

void DelayPanel::tapTempo()
{
    tapTempoAt (juce::Time::getMillisecondCounterHiRes());
}

// Registers a tap at nowMs, shows the tempo that results and, in SYNC, re-times the echo to it.
void DelayPanel::tapTempoAt (double nowMs)
{
    registerTap (*tempo, nowMs);
    bpmLabel.setText (bpmText (tempo->bpm), juce::dontSendNotification);

    if (syncEnabled)
        updateSyncedDelayTime();
}

// Switches the TIME knob between milliseconds and note divisions, and keeps the SYNC button and
// the mode switch in step without notifying either.
void DelayPanel::setSyncMode (bool on)
{
    syncEnabled = on;
    syncButton.setToggleState (on, juce::dontSendNotification);
    modeSwitch.isSync = on;
    modeSwitch.repaint();

    auto& slider = timeKnob->slider;

    if (!on)
    {
        showDelayTimeInMilliseconds (*timeKnob, *delay, {timeMinMs, timeMaxMs, timeMidMs, timeDefaultMs});
        return;
    }

    // An empty or out-of-range box selection falls back to the default division.
    int id = divisionBox.getSelectedId();
    if (id < 1 || id > numSyncDivisions)
        id = defaultSyncDivisionId;

    slider.setSkewFactor (1.0);
    // The value is set again after setRange, so the knob holds the id inside the new whole-number
    // range of 1..numSyncDivisions.
    slider.setValue (id, juce::dontSendNotification);
    slider.setRange (1.0, (double) numSyncDivisions, 1.0);
    // A double-click resets to the default division, not to 375 clamped onto the last one.
    slider.setDoubleClickReturnValue (true, defaultSyncDivisionId, juce::ModifierKeys::altModifier);
    timeKnob->textFromValue = [this] (double v)
    { return divisionBox.getItemText ((int) juce::jlimit (0.0, (double) numSyncDivisions - 1.0, v - 1.0)); };
    slider.setValue (id, juce::dontSendNotification);

    if (divisionBox.getSelectedId() != id)
        divisionBox.setSelectedId (id, juce::dontSendNotification);

    timeKnob->updateValueLabel();
    // Records the echo's time on entering SYNC. Later, with no tempo known, showSyncedDivision
    // compares against it to tell whether something else has changed the time.
    echoMsInSync = delay->delayMs.load();

    // With a tempo known, or with no way to ask for one, the echo is re-timed now. Otherwise the
    // label shows "...detecting" while a tempo is requested.
    if (tempo->bpm > 0.0 || !onTempoRequest)
    {
        updateSyncedDelayTime();
    }
    else
    {
        bpmLabel.setText ("...detecting", juce::dontSendNotification);
        onTempoRequest();
    }
}

// Reads only the button's state. Switching off only clears the flag here, and switching on asks
// for a tempo when it can before re-timing.
void DelayPanel::handleSyncButton()
{
    syncEnabled = syncButton.getToggleState();

    if (!syncEnabled)
        return;

    if (onTempoRequest)
    {
        bpmLabel.setText ("...detecting", juce::dontSendNotification);
        onTempoRequest();
        return;
    }

    bpmLabel.setText ({}, juce::dontSendNotification);
    updateSyncedDelayTime();
}

// Points the TIME knob at a division in three cases: with a tempo, the division the echo plays
// now; with no tempo and an unchanged echo time, the box's own division; otherwise it leaves SYNC.
void DelayPanel::showSyncedDivision()
{
    const double bpm = tempo->bpm;
    const bool dotted = dotToggle.getToggleState();

    // A positive time for the default division shows that a usable tempo is known.
    if (syncedDelayMs (bpm, defaultSyncDivisionId, false) > 0.0)
    {
        // If no division gives the echo's current time, the time was set elsewhere, and the panel
        // falls back to milliseconds.
        if (!showDivisionPlaying (*timeKnob, divisionBox, *delay,
                                  [bpm, dotted] (int d) { return syncedEchoMs (bpm, d, dotted); }))
            setSyncMode (false);
    }
    else if (delay->delayMs.load() == echoMsInSync)
    {
        // With no tempo the time cannot be checked against a division; an echo still at the time
        // recorded on entering SYNC keeps the box's division.
        timeKnob->slider.setValue (selectedDivisionId(), juce::dontSendNotification);
        timeKnob->updateValueLabel();
    }
    else
    {
        setSyncMode (false);
    }
}

// Sets the echo's time from the tempo and the box's division, honouring the dot toggle. It does
// nothing until the tempo gives a positive time.
void DelayPanel::updateSyncedDelayTime()
{
    const int id = selectedDivisionId();

    if (syncedDelayMs (tempo->bpm, id, false) <= 0.0)
        return;

    delay->setDelayMs ((float) syncedEchoMs (tempo->bpm, id, dotToggle.getToggleState()));
    // Stores the engine's own stored value, because the later equality test in showSyncedDivision
    // compares against exactly that.
    echoMsInSync = delay->delayMs.load();
    timeKnob->slider.setValue (id, juce::dontSendNotification);
    timeKnob->updateValueLabel();
    bpmLabel.setText (bpmText (tempo->bpm), juce::dontSendNotification);
    tellTimeOrFeedbackChanged();
}
