#include "PresetFuzzing.h"

#include "engine/dsp/SirenVoice.h"
#include "engine/dsp/SpringReverb.h"
#include "engine/dsp/TapeDelay.h"
#include "ui/editor/SirenPresetFile.h"
#include "ui/effects/DelayPresetFile.h"
#include "ui/effects/ReverbPresetFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using testing_support::PresetKind;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int maximumBlock = 128;

/** One panel's stage, seen through its preset files. */
struct Stage
{
    virtual ~Stage() = default;

    virtual const PresetFile& kind() const = 0;
    virtual int numWaysToLoad() const = 0;

    /** The settings as the panel would save them. */
    virtual std::unique_ptr<juce::XmlElement> write() = 0;

    /** Applies a preset as the panel's LOAD (way 0) or its preset menu (way 1) does. */
    virtual void load (const juce::XmlElement& preset, int way) = 0;

    /** Plays `block` through the stage. */
    virtual void render (const juce::dsp::AudioBlock<float>& block) = 0;
};

struct EchoStage : Stage
{
    TapeDelay echo;
    int divisionId = 12; // where the panel's box starts

    EchoStage() { echo.prepare ({sampleRate, (juce::uint32) maximumBlock, 2}); }

    const PresetFile& kind() const override { return DelayPresetFile::kind; }
    int numWaysToLoad() const override { return 2; }
    std::unique_ptr<juce::XmlElement> write() override { return DelayPresetFile::createElement ({echo, divisionId}); }

    void load (const juce::XmlElement& preset, int way) override
    {
        DelayPresetFile::Settings settings{echo, divisionId};

        if (way == 0)
            DelayPresetFile::loadAll (preset, settings);
        else
            DelayPresetFile::loadQuick (preset, settings);

        divisionId = settings.divisionId;
    }

    void render (const juce::dsp::AudioBlock<float>& block) override
    {
        echo.writeInput (juce::dsp::AudioBlock<const float> (block), 1.0f);
        echo.process (block);
    }
};

struct ReverbStage : Stage
{
    SpringReverb reverb;

    ReverbStage() { reverb.prepare ({sampleRate, (juce::uint32) maximumBlock, 2}); }

    const PresetFile& kind() const override { return ReverbPresetFile::kind; }
    int numWaysToLoad() const override { return 2; }
    std::unique_ptr<juce::XmlElement> write() override { return ReverbPresetFile::createElement (reverb); }

    void load (const juce::XmlElement& preset, int way) override
    {
        if (way == 0)
            ReverbPresetFile::loadAll (preset, reverb);
        else
            ReverbPresetFile::loadSound (preset, reverb);
    }

    void render (const juce::dsp::AudioBlock<float>& block) override
    {
        reverb.strike (0.5f);
        reverb.writeInput (juce::dsp::AudioBlock<const float> (block), 1.0f);
        reverb.process (block);
    }
};

struct SirenStage : Stage
{
    SirenVoice voice;
    double delaySend = 0.0, reverbSend = 0.0; // as the section's send knobs hold them

    SirenStage()
    {
        voice.prepare ({sampleRate, (juce::uint32) maximumBlock, 2});
        voice.switchEngine (SirenVoice::EngineKind::fq2); // the engine the files describe
        voice.setGate (true);
    }

    const PresetFile& kind() const override { return SirenPresetFile::kind; }
    int numWaysToLoad() const override { return 1; } // LOAD and the menu load alike

    std::unique_ptr<juce::XmlElement> write() override
    {
        return SirenPresetFile::createElement ({voice, delaySend, reverbSend});
    }

    void load (const juce::XmlElement& preset, int) override
    {
        SirenPresetFile::Settings settings{voice, delaySend, reverbSend};
        SirenPresetFile::load (preset, settings);
        delaySend = settings.delaySend;
        reverbSend = settings.reverbSend;
    }

    void render (const juce::dsp::AudioBlock<float>& block) override
    {
        auto voiceBlock = block;
        voice.render (voiceBlock);
    }
};

std::unique_ptr<Stage> makeStage (PresetKind kind)
{
    switch (kind)
    {
        case PresetKind::delay:
            return std::make_unique<EchoStage>();
        case PresetKind::reverb:
            return std::make_unique<ReverbStage>();
        case PresetKind::siren:
            return std::make_unique<SirenStage>();
    }

    return {};
}

/** Every setting the panel would save is a finite number, and within its control's range (the
    engine's fields are floats: the bounds count as floats too). A setting the engine derives
    from others has no control: the echo's band high-pass, which every band switched off puts at
    20 kHz, above the range a file may set. */
bool settingsAreWithinTheControls (PresetKind kind, Stage& stage)
{
    const auto settings = stage.write();

    for (const auto& f : testing_support::presetFields (kind))
    {
        const auto value = settings->getDoubleAttribute (f.name, std::numeric_limits<double>::quiet_NaN());

        if (!std::isfinite (value))
            return false;

        if (!f.derived && ((float) value < (float) f.minimum || (float) value > (float) f.maximum))
            return false;
    }

    return true;
}

/** Where each input becomes a file: in memory where the system offers it, since a disk would
    keep the fuzzer waiting on every write; else the temporary folder. */
juce::File scratchFolder()
{
    const juce::File memory ("/dev/shm");
    return memory.isDirectory() && memory.hasWriteAccess() ? memory
                                                           : juce::File::getSpecialLocation (juce::File::tempDirectory);
}

/** Plays a block of `numSamples`, an impulse at its start, through the stage: finite or not. */
bool playsFinite (Stage& stage, int numSamples)
{
    static juce::AudioBuffer<float> buffer (2, maximumBlock);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, -0.5f);

    const juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
    stage.render (block);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}
} // namespace

int fuzzPresetFile (PresetKind kind, const std::uint8_t* data, std::size_t size)
{
    // Live until the process ends, as a panel's stage lives while files come and go.
    static auto* stage = makeStage (kind).release();
    static const juce::TemporaryFile temporary (
        scratchFolder().getChildFile ("fenmarq-fuzz").withFileExtension (stage->kind().extension));
    const auto& file = temporary.getFile();

    // Written plainly: the framework's file streams make sure every write reaches the disk.
    auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

    if (out == nullptr || std::fwrite (data, 1, size, out) != size || std::fclose (out) != 0)
        std::abort(); // the machine, not the reader

    const auto before = stage->write()->toString();
    const auto reading = stage->kind().read (file);

    if (reading.element == nullptr)
    {
        // Refused: it says why, and nothing changed.
        if (reading.problem.isEmpty() || stage->write()->toString() != before)
            std::abort();

        return 0;
    }

    for (int way = 0; way < stage->numWaysToLoad(); ++way)
    {
        stage->load (*reading.element, way);

        if (!settingsAreWithinTheControls (kind, *stage))
            std::abort();
    }

    // Blocks of every length, so that the wide loops' partial registers are played too.
    if (!playsFinite (*stage, 1 + (int) (size % (std::size_t) maximumBlock)))
        std::abort();

    return 0;
}

bool writePresetSeeds (const char* folder)
{
    const auto seeds = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (folder));

    for (const auto kind : {PresetKind::delay, PresetKind::reverb, PresetKind::siren})
    {
        const auto directory = seeds.getChildFile (testing_support::nameOf (kind));
        const auto& file = makeStage (kind)->kind();
        const auto seed = [&] (const juce::String& seedName)
        { return directory.getChildFile (seedName).withFileExtension (file.extension); };

        if (!directory.createDirectory())
            return false;

        // A fresh stage, then stages set through a preset of distinct values, of every minimum
        // and of every maximum: each as the writer saves it.
        for (const juce::String state : {"fresh", "distinct", "minimum", "maximum"})
        {
            auto stage = makeStage (kind);
            juce::XmlElement preset (file.rootTag);

            // Written as a person would type them: whole numbers without a fraction.
            for (const auto& f : testing_support::presetFields (kind))
                preset.setAttribute (f.name, juce::String (state == "distinct"  ? f.distinct
                                                           : state == "minimum" ? f.minimum
                                                                                : f.maximum));

            if (state != "fresh")
                stage->load (preset, 0);

            if (!PresetFile::write (seed (state), *stage->write()))
                return false;
        }

        // And a file that once sent the framework's XML parser round for ever: every run replays
        // it first, so a reader that lets it through again fails at once.
        const juce::String root (file.rootTag);

        if (!seed ("once-hung").replaceWithText ("<" + root + "><?p?> x</" + root + ">"))
            return false;
    }

    return true;
}
