// Every input is a block a host might hand back to the instrument as its saved state.

#include "engine/KlaxtorAudioProcessor.h"
#include "engine/session/SessionState.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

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

juce::MemoryBlock save (KlaxtorAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Every setting the session holds for the engine and the slots is a finite number. */
bool settingsAreFinite (const juce::XmlElement& session)
{
    for (auto* element : session.getChildIterator())
    {
        if (element->hasTagName ("MidiMappings") || element->hasTagName ("Klaxtor"))
            continue;

        const auto check = [] (const juce::XmlElement& e)
        {
            for (int i = 0; i < e.getNumAttributes(); ++i)
                if (!std::isfinite (e.getAttributeValue (i).getDoubleValue()))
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = instrument();
    p.setStateInformation (data, (int) size);

    // Whatever the block did, the instrument's own save holds finite settings, and once
    // restored (which settles what the engine derives, such as the echo's band filter) it
    // restores to itself.
    const auto first = save (p);
    const auto session = SessionState::decode (first.getData(), (int) first.getSize());

    if (session == nullptr || !settingsAreFinite (*session))
        std::abort();

    p.setStateInformation (first.getData(), (int) first.getSize());
    const auto second = save (p);
    p.setStateInformation (second.getData(), (int) second.getSize());

    if (save (p) != second)
        std::abort();

    return 0;
}
