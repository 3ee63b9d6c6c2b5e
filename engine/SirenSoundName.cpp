/*
 * Records what the siren's preset screen names: factory rows and the none kind go into one packed
 * atomic, while a file's name is swapped in under its own lock before the kind says file.
 */
#include "engine/SirenSoundName.h"
#include "engine/Fq1FactoryPresets.h"
#include "engine/dsp/SirenVoice.h"

#include <utility>

void SirenSoundName::nameFq1Row (int row) noexcept
{
    // Only the SE-1 row moves its arrow here; the FQ2 arrow moves only through setFq2ArrowRow.
    fq1Arrow.store (row);
    store (Kind::fq1Row, row);
}

void SirenSoundName::nameFq2Row (int row) noexcept
{
    store (Kind::fq2Row, row);
}

void SirenSoundName::nameSoundHeldBy (const SirenVoice& voice) noexcept
{
    // A negative row means the voice matches no SE-1 factory sound, and the name is then dropped.
    const int row = findFq1FactoryRow (voice);

    if (voice.engine.load() == (int) SirenVoice::EngineKind::fq1 && row >= 0)
        nameFq1Row (row);
    else
        forget();
}

void SirenSoundName::nameFile (const juce::String& fileShown)
{
    // The old name is let go outside the lock.
    juce::String replaced (fileShown);
    {
        const juce::SpinLock::ScopedLockType held (fileLock);
        std::swap (file, replaced);
    }

    // Stored after the swap, so the kind never reads as file before its name is in place.
    packed.store ((int) Kind::file * kindStride);
}

juce::String SirenSoundName::fileName() const
{
    const juce::SpinLock::ScopedLockType held (fileLock);
    return file;
}

void SirenSoundName::forget() noexcept
{
    packed.store ((int) Kind::none * kindStride);
}
