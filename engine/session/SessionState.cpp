#include "engine/session/SessionState.h"
#include "engine/KlaxtorAudioProcessor.h"
#include "engine/session/SafeXmlDocument.h"
#include "engine/session/SessionAttribute.h"
#include "engine/session/SessionPresetNames.h"
#include "engine/session/XmlValueReading.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace
{
// The framework's binary block: "VC2!", a little-endian text length, the text, a zero byte.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

const char* const slotsTag = "Slots";
const char* const slotTag = "Slot";
// The parameter tree's own format.
const char* const parameterTag = "PARAM";
const char* const parameterIdAttribute = "id";
const char* const parameterValueAttribute = "value";

//==============================================================================
double readAttribute (const juce::XmlElement& e, const SessionAttribute& a)
{
    using Form = SessionAttribute::Form;

    switch (a.form)
    {
        case Form::number:
            return readNumber (e, a.name, a.fallback, a.minimum, a.maximum);
        case Form::integer:
            return juce::jlimit (a.minimum, a.maximum, (double) readInteger (e, a.name, (int) a.fallback));
        case Form::toggle:
            return e.getBoolAttribute (a.name, a.fallback != 0.0) ? 1.0 : 0.0;
        case Form::action:
            break;
    }

    return 0.0;
}

void writeAttribute (juce::XmlElement& e, const SessionAttribute& a, KlaxtorAudioProcessor& processor)
{
    using Form = SessionAttribute::Form;
    const double value = a.source (processor);

    switch (a.form)
    {
        case Form::number:
            e.setAttribute (a.name, (double) (float) value);
            break;
        case Form::integer:
        case Form::action:
            e.setAttribute (a.name, (int) value);
            break;
        case Form::toggle:
            e.setAttribute (a.name, value != 0.0 ? 1 : 0);
            break;
    }
}

//==============================================================================
void writeSlot (juce::XmlElement& e, const SirenSlot& slot)
{
    for (const auto& a : slotAttributes)
        a.write (e, slot);
}

// Fields the element lacks, or holds no value for, keep the record's defaults.
SirenSlot readSlot (const juce::XmlElement& e)
{
    SirenSlot slot;

    for (const auto& a : slotAttributes)
        a.read (e, slot);

    return slot;
}

void restoreSlots (KlaxtorAudioProcessor& processor, const juce::XmlElement& slots)
{
    for (auto* child : slots.getChildIterator())
    {
        if (!isNamed (*child, slotTag) || !child->hasAttribute ("i"))
            continue;

        const auto index = parseInteger (child->getStringAttribute ("i"));

        if (index.has_value() && juce::isPositiveAndBelow (*index, numSirenSlots))
            processor.sirenSlots[(size_t) *index] = readSlot (*child);
    }

    processor.slotsValid = true;
}

//==============================================================================
// The document element that carries the engine value behind each bound parameter.
// clang-format off
const std::array<std::pair<const char*, const char*>, 11> boundParameterElements{{
    {"dlySend",  "Siren"}, {"rvbSend",  "Siren"}, {"sirenVol", "Siren"},
    {"se1Pitch", "Siren"}, {"se1Speed", "Siren"}, {"se1Depth", "Siren"},
    {"echoTime", "Delay"}, {"echoFb",   "Delay"}, {"echoWet",  "Delay"},
    {"spDecay",  "Reverb"}, {"spMix",   "Reverb"},
}};
// clang-format on

bool holdsElementFor (const juce::XmlElement& document, const char* parameterId)
{
    for (const auto& [id, element] : boundParameterElements)
        if (std::strcmp (id, parameterId) == 0)
            return findChild (document, element) != nullptr;

    return false;
}

/** The stored parameter values in their stored order, each kept within its parameter's range;
    a value that is not a number leaves its parameter as it is, and anything that is not one of
    the instrument's parameters is left out. A parameter stored twice takes the later value, as
    the framework's own restore would. `storedValues` receives the values that were numbers. */
juce::ValueTree sanitisedParameterTree (KlaxtorAudioProcessor& processor, const juce::XmlElement& stored,
                                        std::map<juce::String, float>& storedValues)
{
    juce::ValueTree tree (processor.apvts.state.getType());

    for (auto* child : stored.getChildIterator())
    {
        if (!isNamed (*child, parameterTag))
            continue;

        const auto id = child->getStringAttribute (parameterIdAttribute);
        auto* parameter = processor.apvts.getParameter (id);

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const double read = readNumber (*child, parameterValueAttribute, std::numeric_limits<double>::quiet_NaN(),
                                        range.start, range.end);
        double value = read;

        if (std::isfinite (read))
        {
            storedValues[id] = (float) read;
        }
        else
        {
            value = range.convertFrom0to1 (parameter->getValue());
            storedValues.erase (id);
        }

        auto entry = tree.getChildWithProperty (parameterIdAttribute, id);

        if (!entry.isValid())
        {
            entry = juce::ValueTree (parameterTag);
            entry.setProperty (parameterIdAttribute, id, nullptr);
            tree.appendChild (entry, nullptr);
        }

        entry.setProperty (parameterValueAttribute, value, nullptr);
    }

    return tree;
}

} // namespace

//==============================================================================
void SessionState::restoreParameters (KlaxtorAudioProcessor& processor, const juce::XmlElement& stored,
                                      const juce::XmlElement& document)
{
    std::map<juce::String, float> storedValues;
    auto tree = sanitisedParameterTree (processor, stored, storedValues);

    // The engine elements hold the exact values, and the parameters the nearest the host can
    // hold (a 30 Hz siren is stored at the bottom of a range that starts at 40). So a stored
    // value stands for its element unless the two disagree by more than the host push lets pass,
    // or the session has no such element: then the engine takes the stored value.
    std::vector<std::pair<const ParameterBinding*, float>> engineTakes;

    for (const auto& binding : processor.bindings)
    {
        const auto value = storedValues.find (binding.id);

        if (binding.param == nullptr || value == storedValues.end())
            continue;

        const float difference =
            std::abs (binding.param->convertTo0to1 (value->second) - binding.engineValueNormalised());

        if (!holdsElementFor (document, binding.id) || !(difference <= ParameterBinding::pushTolerance))
            engineTakes.emplace_back (&binding, value->second);
    }

    {
        const KlaxtorAudioProcessor::ScopedOwnParameterChanges own (processor, nullptr);
        processor.apvts.replaceState (tree);
    }

    for (const auto& [binding, value] : engineTakes)
        binding->set (value);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SessionState::createDocument (KlaxtorAudioProcessor& processor)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", 1);

    for (const auto& element : sessionElements)
    {
        auto* e = root->createNewChildElement (element.tag);

        for (auto* a = element.begin; a != element.end; ++a)
            writeAttribute (*e, *a, processor);
    }

    SessionPresetNames::write (processor, *root);

    if (processor.slotsValid)
    {
        auto* slots = root->createNewChildElement (slotsTag);

        for (int i = 0; i < numSirenSlots; ++i)
        {
            auto* slot = slots->createNewChildElement (slotTag);
            slot->setAttribute ("i", i);
            writeSlot (*slot, processor.sirenSlots[(size_t) i]);
        }
    }

    processor.midiMapper.writeXml (*root);

    // The host push runs only every 50 ms, so the parameters may lag an engine change made just
    // before this save. The session holds what the push would give for the engine as it stands,
    // so that a restore never takes a lagging parameter for a deliberate one; the host is not told.
    auto parameters = processor.apvts.copyState();

    for (const auto& binding : processor.bindings)
    {
        auto entry = parameters.getChildWithProperty (parameterIdAttribute, binding.id);
        const float normalised = binding.param != nullptr ? binding.engineValueNormalised() : 0.0f;

        if (entry.isValid() && std::isfinite (normalised))
            entry.setProperty (parameterValueAttribute, binding.param->convertFrom0to1 (normalised), nullptr);
    }

    if (auto xml = parameters.createXml())
        root->addChildElement (xml.release());

    return root;
}

void SessionState::write (KlaxtorAudioProcessor& processor, juce::MemoryBlock& destData)
{
    juce::AudioProcessor::copyXmlToBinary (*createDocument (processor), destData);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SessionState::decode (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto stated = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (stated <= 0)
        return {};

    const int available = juce::jmin (sizeInBytes - 8, (int) stated);

    if (available > SafeXmlDocument::maximumTextBytes)
        return {};

    // The text ends at its first zero byte, as the framework reads it.
    const auto* text = bytes + 8;
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, (size_t) available));
    const auto length = zero != nullptr ? (size_t) (zero - text) : (size_t) available;

    return SafeXmlDocument::parse (text, length);
}

bool SessionState::restore (KlaxtorAudioProcessor& processor, const juce::XmlElement& document)
{
    if (!isNamed (document, rootTag))
        return false;

    const auto applyElement = [&] (const SessionElement& element)
    {
        if (auto* e = findChild (document, element.tag))
        {
            for (auto* a = element.begin; a != element.end; ++a)
                if (a->apply != nullptr)
                    a->apply (processor, readAttribute (*e, *a));

            return true;
        }

        return false;
    };

    applyElement (sessionElements[0]); // Master
    processor.midiMapper.readXml (document);

    for (size_t i = 1; i < sessionElements.size(); ++i)
    {
        const bool isSiren = i == sessionElements.size() - 1;

        // A restored session always plays the SE-1 model.
        if (applyElement (sessionElements[i]) && isSiren)
            processor.sirenVoice.switchEngine (SirenVoice::EngineKind::fq1);
    }

    if (auto* slots = findChild (document, slotsTag))
        restoreSlots (processor, *slots);

    auto* parameters = findChild (document, processor.apvts.state.getType());

    if (parameters != nullptr)
        restoreParameters (processor, *parameters, document);

    if (parameters != nullptr || findChild (document, "Siren") != nullptr)
        processor.sirenSoundName.nameSoundHeldBy (processor.sirenVoice);

    SessionPresetNames::restore (processor, document);

    processor.editorRefreshPending.exchange (true);
    return true;
}

bool SessionState::read (KlaxtorAudioProcessor& processor, const void* data, int sizeInBytes)
{
    if (auto document = decode (data, sizeInBytes))
        return restore (processor, *document);

    return false;
}
