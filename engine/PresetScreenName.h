#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    What the echo's or the reverb's preset screen names: the factory sound last applied, a
    loaded preset file, or nothing (the screen's own caption), and the factory row its arrows
    step on from. The processor holds one for each screen, so a window opened later names what
    the last one named; the session keeps the name (not the arrows' row).

    Threads: the message thread, and the host's state thread while a session is saved or
    restored; never the audio thread (the name is a string, kept under a lock of its own).
*/
class PresetScreenName
{
public:
    /** The factory sound `row`, called `rowName`, was applied; the arrows step on from it. */
    void nameRow (int row, const juce::String& rowName);
    /** A preset file was loaded; the arrows keep their row. */
    void nameFile (const juce::String& fileName);
    /** The screen names nothing; the arrows keep their row. */
    void forget();
    /** A restored session's name (empty: none). The arrows then step on from the factory sound
        of that name, when there is one (see arrowRow). */
    void restore (const juce::String& shownName);

    /** The name in full (a screen shows a long one cut short); empty when there is none. */
    juce::String name() const;

    /** The row the arrows step on from, or -1 when no row was applied since the instrument
        started or a session was restored. */
    int arrowRow() const noexcept { return row.load(); }
    /** A factory row was applied that leaves the name as it is. */
    void setArrowRow (int newRow) noexcept { row.store (newRow); }

private:
    void setName (const juce::String& newName);

    mutable juce::SpinLock lock;
    juce::String shown;
    std::atomic<int> row{-1};
};
