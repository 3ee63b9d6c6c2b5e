// Every input is a block a host might hand back to the instrument as its saved state.
//
// One processor takes every input in turn, as a plug-in instance takes whatever its host hands
// it over a long session: each restore must leave it valid whatever the restores before it did.
// After every input the fuzzer checks that
// - a block the reader refuses changes nothing;
// - after a block it takes, the instrument's own save holds finite settings, its binary block
//   decodes to that very document, and once restored (which settles what the engine derives,
//   such as the echo's band filter) the save restores to itself.

#include "engine/KlaxtorAudioProcessor.h"
#include "engine/session/SessionAttribute.h"
#include "engine/session/SessionPresetNames.h"
#include "engine/session/SessionState.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
KlaxtorAudioProcessor& instrument()
{
    // Both live until the process ends: the framework's own shutdown would run after the
    // fuzzer has torn down what it relies on.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = []
    {
        auto* p = new KlaxtorAudioProcessor();
        p->stopTimer(); // nothing but the fuzzer touches it
        return p;
    }();
    juce::ignoreUnused (framework);
    return *processor;
}

/** Every setting the session holds for the engine and the slots is a finite number (the
    preset screens' names are names). */
bool settingsAreFinite (const juce::XmlElement& session)
{
    for (auto* element : session.getChildIterator())
    {
        if (element->hasTagName ("MidiMappings") || element->hasTagName ("Klaxtor"))
            continue;

        const auto check = [] (const juce::XmlElement& e)
        {
            for (int i = 0; i < e.getNumAttributes(); ++i)
                if (e.getAttributeName (i) != SessionPresetNames::attribute &&
                    !std::isfinite (e.getAttributeValue (i).getDoubleValue()))
                    return false;
            return true;
        };

        if (!check (*element))
            return false;

        for (auto* child : element->getChildIterator())
            if (!check (*child))
                return false;
    }

    return true;
}

bool sameDocument (const juce::XmlElement& a, const juce::XmlElement& b)
{
    return a.isEquivalentTo (&b, false);
}

/*  Everything a save writes, as the instrument holds it: each setting of the session's elements,
    each slot field and the slot flag, the parameters in the order the tree keeps them, and the
    mappings. Two states with equal snapshots save the same document. Taking one costs a small
    part of building the document, so every input can afford it; and a snapshot holds none of
    the strings the instrument keeps, so a restore frees as much as it allocates and the
    fuzzer's leak detection stays quiet. */
class Snapshot
{
public:
    explicit Snapshot (KlaxtorAudioProcessor& p)
    {
        for (const auto& element : sessionElements)
            for (auto* a = element.begin; a != element.end; ++a)
                add (a->source (p));

        for (const auto& slot : p.sirenSlots)
            for (const auto& a : slotAttributes)
                add (a.number != nullptr    ? (double) (slot.*a.number)
                     : a.integer != nullptr ? (double) (slot.*a.integer)
                                            : (double) (slot.*a.flag));

        add (p.slotsValid ? 1.0 : 0.0);

        // What the preset screens name, a character at a time.
        add ((double) p.sirenSoundName.kind());
        add ((double) p.sirenSoundName.row());
        for (const auto& name : {p.sirenSoundName.fileName(), p.delayPresetName.name(), p.reverbPresetName.name()})
        {
            add ((double) name.length());
            for (auto c = name.getCharPointer(); !c.isEmpty();)
                add ((double) c.getAndAdvance());
        }

        // The tree is saved as it stands: its order, its stored numbers (which may carry more
        // digits than the parameter's float), and the parameters' values.
        static const juce::Identifier idProperty ("id"), valueProperty ("value");
        const auto& parameters = parametersOf (p);

        for (const auto& stored : p.apvts.state)
        {
            const auto id = stored.getProperty (idProperty).toString();

            for (size_t i = 0; i < parameters.size(); ++i)
            {
                if (parameters[i]->paramID == id)
                {
                    add ((double) i);
                    add ((double) parameters[i]->getValue());
                    add (stored.hasProperty (valueProperty) ? (double) stored.getProperty (valueProperty) : -1.0e300);
                }
            }
        }

        // The mappings as text of their own: sharing the mapper's strings would keep them
        // alive past the restore that replaced them, which the leak detection would chase.
        juce::XmlElement written ("Session");
        p.midiMapper.writeXml (written);

        for (auto* map : written.getChildElement (0)->getChildIterator())
            for (int i = 0; i < map->getNumAttributes(); ++i)
                mappings.append (map->getAttributeName (i).toStdString())
                    .append ("=")
                    .append (map->getAttributeValue (i).toStdString())
                    .append (i + 1 < map->getNumAttributes() ? " " : "\n");
    }

    bool operator== (const Snapshot& other) const
    {
        // Bit for bit: a value that turned into another NaN is a change too.
        return count == other.count && std::memcmp (values.data(), other.values.data(), count * sizeof (double)) == 0 &&
               mappings == other.mappings;
    }

    bool operator!= (const Snapshot& other) const { return !(*this == other); }

private:
    static const std::vector<juce::AudioProcessorParameterWithID*>& parametersOf (KlaxtorAudioProcessor& p)
    {
        static const auto parameters = [&p]
        {
            std::vector<juce::AudioProcessorParameterWithID*> withIds;
            for (auto* parameter : p.getParameters())
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                    withIds.push_back (withId);
            return withIds;
        }();
        return parameters;
    }

    void add (double value)
    {
        if (count == values.size())
            std::abort(); // the session grew: make room

        values[count++] = value;
    }

    std::array<double, 1536> values{}; // on the stack: no allocation for the sanitizer to fill
    size_t count = 0;
    std::string mappings;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = instrument();

    // The state the last input left (at first, the fresh instrument's), and whether its save is
    // known to pass every check below.
    static auto* before = new Snapshot (p);
    static bool beforeIsSettled = false;

    p.editorRefreshPending.store (false);
    p.setStateInformation (data, (int) size);
    const bool taken = p.editorRefreshPending.load();
    const Snapshot after (p);

    if (!taken && after != *before) // refused, yet changed
        std::abort();

    if (after == *before && beforeIsSettled)
        return 0; // it saves what was checked already

    // Whatever the block did, the instrument's own save holds finite settings, and its binary
    // block decodes to that very document.
    const auto saved = SessionState::createDocument (p);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*saved, block);
    const auto decoded = SessionState::decode (block.getData(), (int) block.getSize());

    if (decoded == nullptr || !sameDocument (*decoded, *saved) || !settingsAreFinite (*decoded))
        std::abort();

    // Once restored (which settles what the engine derives, such as the echo's band filter), the
    // save restores to itself. Restoring the decoded document is reading that block.
    if (!SessionState::restore (p, *decoded))
        std::abort();

    const auto once = SessionState::createDocument (p);

    if (!sameDocument (*once, *saved))
    {
        SessionState::restore (p, *once);

        if (!sameDocument (*SessionState::createDocument (p), *once))
            std::abort();
    }

    *before = Snapshot (p);
    beforeIsSettled = true;
    return 0;
}
