#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class SirenVoice;

/**
    What the siren section's preset screen names: the factory sound of either engine that was
    applied last, a preset file's name, or no name at all (the screen's own caption) once the
    siren plays a sound that has none. It also keeps the factory row of each engine that the
    preset arrows step on from. The processor holds it, so a window opened later names what the
    last one named; the session does not store it.

    Threads: the factory rows and `forget` from any thread (a host changes programs on a thread
    of its own); a file's name, set and read, on the message thread only.
*/
class SirenSoundName
{
public:
    enum class Kind
    {
        none,
        fq1Row,
        fq2Row,
        file
    };

    /** The SE-1 factory sound `row` was applied; the arrows step on from it. */
    void nameFq1Row (int row) noexcept;
    /** The FQ2 factory sound `row` was applied; where the arrows step from is the caller's. */
    void nameFq2Row (int row) noexcept;
    /** After a sound that keeps no name (a restored session, a slot): the SE-1 factory sound
        the voice plays exactly as it stands, or no name. */
    void nameSoundHeldBy (const SirenVoice& voice) noexcept;
    /** A preset file was loaded. Not on the audio thread. */
    void nameFile (const juce::String& name);
    /** The siren plays a sound of no name. */
    void forget() noexcept;

    /** Where the FQ2 arrows step from: a row, or -1 before any. */
    void setFq2ArrowRow (int row) noexcept { fq2Arrow.store (row); }

    Kind kind() const noexcept { return (Kind) (packed.load() / kindStride); }
    /** The named factory row, for the two row kinds. */
    int row() const noexcept { return packed.load() % kindStride; }
    /** The loaded file's name. Not on the audio thread. */
    juce::String fileName() const;

    int fq1ArrowRow() const noexcept { return fq1Arrow.load(); }
    int fq2ArrowRow() const noexcept { return fq2Arrow.load(); }

private:
    // Kind and row in one number, so a reader on another thread never sees one without the other.
    static constexpr int kindStride = 1000;

    void store (Kind k, int row) noexcept
    {
        packed.store ((int) k * kindStride + juce::jlimit (0, kindStride - 1, row));
    }

    std::atomic<int> packed{(int) Kind::fq1Row * kindStride}; // the first SE-1 factory sound
    std::atomic<int> fq1Arrow{0};
    std::atomic<int> fq2Arrow{-1};
    mutable juce::SpinLock fileLock;
    juce::String file;
};
