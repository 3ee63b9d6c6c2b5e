#include "engine/SirenSoundName.h"
#include "engine/Fq1FactoryPresets.h"
#include "engine/dsp/SirenVoice.h"

void SirenSoundName::nameFq1Row (int row) noexcept
{
    fq1Arrow.store (row);
    store (Kind::fq1Row, row);
}

void SirenSoundName::nameFq2Row (int row) noexcept
{
    store (Kind::fq2Row, row);
}

void SirenSoundName::nameSoundHeldBy (const SirenVoice& voice) noexcept
{
    const int row = findFq1FactoryRow (voice);

    if (voice.engine.load() == (int) SirenVoice::EngineKind::fq1 && row >= 0)
        nameFq1Row (row);
    else
        forget();
}

void SirenSoundName::nameFile (const juce::String& fileShown)
{
    file = fileShown;
    packed.store ((int) Kind::file * kindStride);
}

void SirenSoundName::forget() noexcept
{
    packed.store ((int) Kind::none * kindStride);
}
