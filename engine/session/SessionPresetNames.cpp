/*
 * Moves the preset screens' names into and out of the session document's Siren, Delay and Reverb
 * elements. write only adds an attribute to elements the document already holds, so it must run
 * after those elements are created. restore reads names only from elements that carry the
 * attribute, and every name passes through fitToShow both ways. The siren's name maps to its
 * SirenSoundName record: empty forgets it, an SE-1 factory sound's name becomes that row, and any
 * other name becomes a file name.
 */
#include "engine/session/SessionPresetNames.h"
#include "engine/Fq1FactoryPresets.h"
#include "engine/KlaxtorAudioProcessor.h"
#include "engine/session/XmlValueReading.h"

namespace
{
const char* const sirenTag = "Siren";
const char* const delayTag = "Delay";
const char* const reverbTag = "Reverb";

// Control characters, and the separators that break a line as they do.
bool breaksTheScreen (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

// What the siren's screen names, as a restore gives it back; nothing for an FQ2 factory sound,
// which a restored session does not play.
std::optional<juce::String> sirenName (const SirenSoundName& record)
{
    using Kind = SirenSoundName::Kind;

    switch (record.kind())
    {
        case Kind::none:
            return juce::String();
        case Kind::file:
            return record.fileName();
        case Kind::fq1Row:
            // A row outside the factory table gives nothing, so write leaves out the attribute
            // rather than writing an empty name.
            if (juce::isPositiveAndBelow (record.row(), (int) fq1FactoryPresets.size()))
                return juce::String (fq1FactoryPresets[(size_t) record.row()].name);
            break;
        case Kind::fq2Row:
            break;
    }

    return std::nullopt;
}

void nameSiren (SirenSoundName& record, const juce::String& name)
{
    if (name.isEmpty())
    {
        record.forget();
        return;
    }

    // The first matching row wins, so a file named like an SE-1 factory sound comes back as that
    // sound.
    for (size_t row = 0; row < fq1FactoryPresets.size(); ++row)
    {
        if (name == fq1FactoryPresets[row].name)
        {
            record.nameFq1Row ((int) row);
            return;
        }
    }

    record.nameFile (name);
}
} // namespace

void SessionPresetNames::write (KlaxtorAudioProcessor& processor, juce::XmlElement& session)
{
    // With no name for the siren, its element gets no attribute, and a restore keeps the name it
    // gave the sound the voice holds.
    if (auto* siren = findChild (session, sirenTag))
        if (const auto name = sirenName (processor.sirenSoundName))
            siren->setAttribute (attribute, fitToShow (*name));

    if (auto* delay = findChild (session, delayTag))
        delay->setAttribute (attribute, fitToShow (processor.delayPresetName.name()));

    if (auto* reverb = findChild (session, reverbTag))
        reverb->setAttribute (attribute, fitToShow (processor.reverbPresetName.name()));
}

void SessionPresetNames::restore (KlaxtorAudioProcessor& processor, const juce::XmlElement& session)
{
    if (auto* siren = findChild (session, sirenTag))
        if (const auto name = read (*siren))
            nameSiren (processor.sirenSoundName, *name);

    if (auto* delay = findChild (session, delayTag))
        if (const auto name = read (*delay))
            processor.delayPresetName.restore (*name);

    if (auto* reverb = findChild (session, reverbTag))
        if (const auto name = read (*reverb))
            processor.reverbPresetName.restore (*name);
}

std::optional<juce::String> SessionPresetNames::read (const juce::XmlElement& element)
{
    if (!element.hasAttribute (attribute))
        return std::nullopt;

    // The read text is cut again, since the document need not have come from write.
    return fitToShow (element.getStringAttribute (attribute));
}

juce::String SessionPresetNames::fitToShow (const juce::String& name)
{
    juce::String kept;
    int length = 0;

    // Only kept characters count toward the limit: for 10 tabs followed by 300 letters, the tabs
    // are dropped and the first 255 letters are kept.
    for (auto p = name.getCharPointer(); !p.isEmpty() && length < maximumLength;)
    {
        const auto c = p.getAndAdvance();

        if (!breaksTheScreen (c))
        {
            kept += c;
            ++length;
        }
    }

    return kept;
}
