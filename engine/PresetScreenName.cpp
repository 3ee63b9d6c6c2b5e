/*
 * Keeps the name a preset screen shows and the row its arrows step from; every name change goes
 * through setName, which swaps the string under the spin lock, while the row is a separate atomic.
 */
#include "engine/PresetScreenName.h"

#include <utility>

void PresetScreenName::nameRow (int newRow, const juce::String& rowName)
{
    setName (rowName);
    row.store (newRow);
}

void PresetScreenName::nameFile (const juce::String& fileName)
{
    setName (fileName);
}

void PresetScreenName::forget()
{
    setName ({});
}

void PresetScreenName::restore (const juce::String& shownName)
{
    setName (shownName);
    // Clearing the row makes the arrows look up the factory sound by the restored name.
    row.store (-1);
}

juce::String PresetScreenName::name() const
{
    // The copy is taken under the lock, so a concurrent swap cannot change the string mid-copy.
    const juce::SpinLock::ScopedLockType held (lock);
    return shown;
}

void PresetScreenName::setName (const juce::String& newName)
{
    // The old text is let go outside the lock.
    juce::String replaced (newName);
    {
        const juce::SpinLock::ScopedLockType held (lock);
        std::swap (shown, replaced);
    }
}
