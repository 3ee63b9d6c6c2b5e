/*
 * Carries MIDI controller and note events from the audio thread into learned mappings and drives
 * registered targets with them. pushEvent writes to a lock-free single-producer queue; when the
 * queue is full, it keeps the source's newest value in a per-source byte instead. Each timer tick,
 * handlePendingEvents first advances pending triggers, then drains the queue under the registry
 * lock and hands each event to handleEvent, followed by any kept values. handleEvent either binds
 * the event to the armed target or resolves its mapping into a Call that runs after the lock is
 * released. Keys use channel + 1, so channel -1 stands for a mapping that answers every channel.
 */
#include "engine/midi/MidiMapper.h"
#include "engine/session/XmlValueReading.h"

namespace
{
// A missing attribute and a malformed one are told apart: a missing "ch" leaves the channel at -1,
// while a malformed one skips the Map.
enum class IntAttribute
{
    missing,
    invalid,
    valid
};

// Hand-edited or foreign documents may hold anything: only a plain decimal integer of a few
// digits is taken, so a huge number can neither overflow nor wrap onto a real source.
IntAttribute readIntAttribute (const juce::XmlElement& element, const char* name, int& result)
{
    if (!element.hasAttribute (name))
        return IntAttribute::missing;

    const auto text = element.getStringAttribute (name).trim();
    const bool negative = text.startsWithChar ('-');
    const auto digits = negative ? text.substring (1) : text;

    // At most nine digits keeps the value under 1,000,000,000, below int's limit, so the loop
    // cannot overflow; "-", "+5" and "1.0" are all rejected.
    if (digits.isEmpty() || digits.length() > 9 || !digits.containsOnly ("0123456789"))
        return IntAttribute::invalid;

    int value = 0;
    for (auto c : digits)
        value = value * 10 + (int) (c - '0');

    result = negative ? -value : value;
    return IntAttribute::valid;
}

// Numbers 128..255 are notes shifted by 128: 164 reads "N36" and 74 reads "CC74".
juce::String labelFor (const MidiMapping& mapping)
{
    if (mapping.number >= 128)
        return "N" + juce::String (mapping.number - 128);

    return "CC" + juce::String (mapping.number);
}
} // namespace

MidiMapper::MidiMapper() = default;

//==============================================================================
bool MidiMapper::pushEvent (const MidiMapEvent& event) noexcept
{
    // Only channels 0..15 have a slot, at number + 256 × channel, which fits numSources; other
    // events can be queued but are never kept when lost.
    const bool isSource =
        juce::isPositiveAndBelow (event.number, highestNumber + 1) && juce::isPositiveAndBelow (event.channel, 16);
    auto* waiting = isSource ? &lostValues[(size_t) (event.number + 256 * event.channel)] : nullptr;
    // The value is clamped to 0..127, below the 0x80 mark bit, so value and mark fit in one byte.
    const auto lost = (juce::uint8) (juce::jlimit (0, 127, event.value) | lostMark);

    // A source that has lost an event keeps only its newest value until the timer hands it on:
    // none of its events may enter the queue meanwhile, or they would arrive after it.
    if (waiting != nullptr && (waiting->load (std::memory_order_acquire) & lostMark) != 0)
    {
        waiting->store (lost, std::memory_order_release);
        return false;
    }

    // AbstractFifo with 256 slots holds at most 255 events, so this reserves nothing once 255 are
    // waiting.
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        if (waiting != nullptr)
            waiting->store (lost, std::memory_order_release);

        return false;
    }

    // The write scope commits when it is destroyed, after the slot is filled, so the reader never
    // sees a half-written event.
    scope.forEach ([this, &event] (int index) { events[(size_t) index] = event; });
    return true;
}

bool MidiMapper::pushMidi (const juce::uint8* data, int numBytes) noexcept
{
    MidiMapEvent event;
    return MidiMapEvent::fromBytes (data, numBytes, event) && pushEvent (event);
}

//==============================================================================
void MidiMapper::handlePendingEvents()
{
    // Triggers advance before new events, so last tick's presses are released first and a press
    // arriving now sees releasedThisTick.
    advanceTriggers();

    // Events are copied out so handleEvent can take the lock itself and run callbacks with it
    // released.
    std::array<MidiMapEvent, queueSize> taken;
    int count = 0;
    std::vector<int> waiting;

    {
        // The lock makes the read side single-consumer even if two threads tick the mapper.
        const juce::ScopedLock sl (registryLock);

        // Found before the queue is read: each of these sources lost an event to a full queue,
        // so all its earlier events are in this read, and none of its later ones went in.
        for (size_t source = 0; source < lostValues.size(); ++source)
            if ((lostValues[source].load (std::memory_order_acquire) & lostMark) != 0)
                waiting.push_back ((int) source);

        // The read scope frees its slots for the audio thread when it goes out of scope, at the
        // end of this block.
        const auto scope = fifo.read (fifo.getNumReady());
        scope.forEach ([&] (int index) { taken[(size_t) count++] = events[(size_t) index]; });
    }

    // Queue order is kept, so each control's values arrive in the order they were sent.
    for (int i = 0; i < count; ++i)
        handleEvent (taken[(size_t) i].number, taken[(size_t) i].channel, taken[(size_t) i].value);

    // The slot index splits back with % and /: slot 300 is number 44 on channel 1.
    for (const int source : waiting)
        if (const auto value = takeLostValue (source))
            handleEvent (source % 256, source / 256, *value);
}

// On a failed compare-exchange, value reloads with the audio thread's newest store and the loop
// retries, so the newest value wins.
std::optional<int> MidiMapper::takeLostValue (int source)
{
    auto& waiting = lostValues[(size_t) source];
    auto value = waiting.load (std::memory_order_acquire);

    // The audio thread may store a newer value meanwhile: then that one is taken. Once the mark
    // is gone, the source's next events go through the queue again, after this value.
    while ((value & lostMark) != 0 &&
           !waiting.compare_exchange_weak (value, (juce::uint8) (value & ~lostMark), std::memory_order_acq_rel))
    {
    }

    if ((value & lostMark) == 0)
        return std::nullopt; // another tick took it

    return value & ~lostMark;
}

void MidiMapper::handleEvent (int number, int channel, int value)
{
    // makeKey rejects numbers outside 0..255.
    const auto key = makeKey (number, channel);

    // Channel -1 passes makeKey, but it only marks a wildcard mapping, never a real event's
    // source.
    if (!key || channel < 0)
        return;

    value = juce::jlimit (0, 127, value);

    // These are filled under the lock and used only after it is released.
    std::optional<Call> call;
    LearnedCallback learned;
    juce::String learnedId;

    {
        const juce::ScopedLock sl (registryLock);

        if (armed && armedTargetId.isNotEmpty())
        {
            // A released key or a fader at the bottom must not steal the binding.
            if (value < 1)
                return;

            // A target keeps one learned source: its old mappings go, and the assignment below
            // also replaces whatever target held this key.
            for (auto it = mappings.begin(); it != mappings.end();)
                it = it->second.param == armedTargetId ? mappings.erase (it) : std::next (it);

            MidiMapping mapping;
            mapping.channel = channel;
            mapping.number = number;
            mapping.param = armedTargetId;
            // The key uses the event's own channel, so a learned mapping answers only that
            // channel.
            mappings[*key] = mapping;

            learnedId = armedTargetId;
            armed = false;
            armedTargetId = {};
            learnMode = false;
            learned = onLearned;
        }
        else
        {
            auto found = mappings.find (*key);

            // makeKey (number, -1) equals number, so this finds the any-channel mapping.
            if (found == mappings.end())
                found = mappings.find (number); // a mapping that answers every channel

            if (found == mappings.end())
                return;

            auto& mapping = found->second;
            const auto target = targets.find (mapping.param);

            if (target == targets.end())
                return; // the mapping waits for its target to be registered again

            // Notes are on for any velocity above 0; controllers are on from 64, so 63 reads off
            // and 64 reads on.
            const bool on = number >= 128 ? value > 0 : value >= 64;
            // The first event a mapping sees counts as rising when on, and seen and lastOn live in
            // the mapping itself.
            const bool rising = on && (!mapping.seen || !mapping.lastOn);
            const bool falling = !on && mapping.seen && mapping.lastOn;
            mapping.lastOn = on;
            mapping.seen = true;

            const auto& t = target->second;
            int mode = mapping.mode;

            // Negative means automatic: the target's flags choose the mode, with toggle taking
            // precedence over momentary.
            if (mode < 0)
                mode =
                    t.toggle ? MidiMapping::toggle : (t.momentary ? MidiMapping::momentary : MidiMapping::continuous);

            if (mode == MidiMapping::toggle)
            {
                // A toggle needs get to read the current state; the flip is computed after the
                // lock is released.
                if (rising && t.set && t.get)
                    call = Call{t.set, t.get, 0.0f};
            }
            else if (mode == MidiMapping::momentary)
            {
                // Sends 1 on press and 0 on release; repeated on or off values send nothing.
                if ((rising || falling) && t.set)
                    call = Call{t.set, {}, on ? 1.0f : 0.0f};
            }
            else if (mode == MidiMapping::trigger)
            {
                if (rising && t.set)
                    call = pressTrigger (mapping.param, t);
            }
            else if (!(number >= 128 && value == 0) && t.set)
            {
                // Note-offs are ignored; 127 gives 1.0 and 64 gives about 0.504.
                call = Call{t.set, {}, (float) value / 127.0f};
            }
        }
    }

    // Called without the lock, so the callback may call back into the mapper.
    if (learned)
        learned (learnedId, number, channel);

    if (call)
    {
        // A target reading above 0.5 is sent 0; any other reading is sent 1.
        if (call->get)
            call->set (call->get() > 0.5f ? 0.0f : 1.0f);
        else
            call->set (call->value);
    }
}

//==============================================================================
std::optional<MidiMapper::Call> MidiMapper::pressTrigger (const juce::String& targetId, const MidiLearnTarget& target)
{
    // operator[] creates the state on a trigger's first press.
    auto& state = triggers[targetId];

    // Still held from the last press, or released only this tick: the audio thread has not
    // had a tick to see the release, so the press waits for the next tick.
    if (state.down || state.releasedThisTick)
    {
        // Presses past maxQueuedPresses (4) are folded into the queue rather than added to it.
        state.queuedPresses = juce::jmin (state.queuedPresses + 1, maxQueuedPresses);
        return std::nullopt;
    }

    // down makes advanceTriggers send the release on the next tick.
    state.down = true;
    return Call{target.set, {}, 1.0f};
}

// Per tick, each trigger is either released or starts one queued press, so press, release and the
// next press fall on separate ticks.
void MidiMapper::advanceTriggers()
{
    std::vector<Call> calls;

    {
        const juce::ScopedLock sl (registryLock);

        for (auto it = triggers.begin(); it != triggers.end();)
        {
            auto& state = it->second;
            const auto target = targets.find (it->first);
            state.releasedThisTick = false;

            // A target that is gone or has no setter drops its pending state.
            if (target == targets.end() || !target->second.set)
            {
                it = triggers.erase (it);
                continue;
            }

            if (state.down)
            {
                state.down = false;
                state.releasedThisTick = true;
                calls.push_back ({target->second.set, {}, 0.0f});
            }
            else if (state.queuedPresses > 0)
            {
                --state.queuedPresses;
                state.down = true;
                calls.push_back ({target->second.set, {}, 1.0f});
            }

            // A trigger released this tick stays one more tick, so a press that arrives meanwhile
            // waits.
            if (!state.down && !state.releasedThisTick && state.queuedPresses == 0)
                it = triggers.erase (it);
            else
                ++it;
        }
    }

    // Setters run after the lock is released, as in handleEvent.
    for (auto& call : calls)
        call.set (call.value);
}

//==============================================================================
void MidiMapper::registerTarget (const juce::String& id, const juce::String& name, std::function<void (float)> set,
                                 std::function<float()> get, bool toggle, bool momentary)
{
    // Built before the lock to keep it short; registering an existing id replaces its target, and
    // mappings to it act again.
    MidiLearnTarget target{name, std::move (set), std::move (get), toggle, momentary};
    const juce::ScopedLock sl (registryLock);
    targets[id] = std::move (target);
}

// Mappings to removed targets stay and wait, and their trigger states are dropped on the next
// tick.
void MidiMapper::removeTargetsWithPrefix (const juce::String& prefix)
{
    const juce::ScopedLock sl (registryLock);

    for (auto it = targets.begin(); it != targets.end();)
        it = it->first.startsWith (prefix) ? targets.erase (it) : std::next (it);
}

bool MidiMapper::hasTarget (const juce::String& id) const
{
    const juce::ScopedLock sl (registryLock);
    return targets.count (id) > 0;
}

juce::StringArray MidiMapper::getTargetIds() const
{
    const juce::ScopedLock sl (registryLock);
    juce::StringArray ids;

    for (const auto& entry : targets)
        ids.add (entry.first);

    return ids;
}

juce::String MidiMapper::getTargetName (const juce::String& id) const
{
    const juce::ScopedLock sl (registryLock);
    const auto found = targets.find (id);
    return found != targets.end() ? found->second.name : juce::String();
}

//==============================================================================
bool MidiMapper::armTarget (const juce::String& id)
{
    const juce::ScopedLock sl (registryLock);

    // Failing leaves any earlier armed target in place.
    if (id.isEmpty() || targets.count (id) == 0)
        return false;

    armedTargetId = id;
    armed = true;
    return true;
}

void MidiMapper::clearArmedTarget()
{
    // Learn mode is left as it is.
    const juce::ScopedLock sl (registryLock);
    armed = false;
    armedTargetId = {};
}

bool MidiMapper::isArmed() const
{
    const juce::ScopedLock sl (registryLock);
    return armed;
}

juce::String MidiMapper::getArmedTargetId() const
{
    const juce::ScopedLock sl (registryLock);
    return armedTargetId;
}

void MidiMapper::setLearnMode (bool shouldBeOn)
{
    const juce::ScopedLock sl (registryLock);
    learnMode = shouldBeOn;
}

bool MidiMapper::isLearnMode() const
{
    const juce::ScopedLock sl (registryLock);
    return learnMode;
}

void MidiMapper::setOnLearned (LearnedCallback callback)
{
    const juce::ScopedLock sl (registryLock);
    onLearned = std::move (callback);
}

//==============================================================================
juce::String MidiMapper::getMappingLabel (const juce::String& targetId) const
{
    // Keys ascend, so an any-channel mapping (key = number) is found before a channel-specific
    // one.
    const juce::ScopedLock sl (registryLock);

    for (const auto& entry : mappings)
        if (entry.second.param == targetId)
            return labelFor (entry.second);

    return {};
}

bool MidiMapper::hasMappingFor (const juce::String& targetId) const
{
    // labelFor never returns empty, so this tests only whether a mapping exists.
    return getMappingLabel (targetId).isNotEmpty();
}

bool MidiMapper::removeFirstMappingFor (const juce::String& targetId)
{
    const juce::ScopedLock sl (registryLock);

    for (auto it = mappings.begin(); it != mappings.end(); ++it)
    {
        if (it->second.param == targetId)
        {
            mappings.erase (it);
            return true;
        }
    }

    return false;
}

std::vector<MidiMapping> MidiMapper::getMappings() const
{
    const juce::ScopedLock sl (registryLock);
    std::vector<MidiMapping> copy;

    for (const auto& entry : mappings)
        copy.push_back (entry.second);

    return copy;
}

//==============================================================================
void MidiMapper::writeXml (juce::XmlElement& parent) const
{
    // Every mapping is written, including those whose target is not registered.
    auto* element = parent.createNewChildElement ("MidiMappings");
    const juce::ScopedLock sl (registryLock);

    for (const auto& entry : mappings)
    {
        auto* map = element->createNewChildElement ("Map");
        map->setAttribute ("cc", entry.second.number);
        map->setAttribute ("ch", entry.second.channel);
        map->setAttribute ("param", entry.second.param);
        map->setAttribute ("mode", entry.second.mode);
    }
}

void MidiMapper::readXml (const juce::XmlElement& session)
{
    // Built without the lock; an absent element leaves this empty, which clears every mapping.
    std::map<int, MidiMapping> loaded;

    if (const auto* element = findChild (session, "MidiMappings"))
    {
        for (const auto* map : element->getChildIterator())
        {
            if (!isNamed (*map, "Map"))
                continue;

            // A missing "ch" keeps -1, so the mapping answers every channel.
            int number = -1, channel = -1, mode = MidiMapping::automatic;

            if (readIntAttribute (*map, "cc", number) != IntAttribute::valid ||
                readIntAttribute (*map, "ch", channel) == IntAttribute::invalid)
                continue;

            const auto param = map->getStringAttribute ("param");
            // Two Maps on the same key: the later one wins.
            const auto key = makeKey (number, channel);

            if (!key || param.isEmpty())
                continue;

            // A missing or malformed mode falls back to automatic.
            if (readIntAttribute (*map, "mode", mode) != IntAttribute::valid)
                mode = MidiMapping::automatic;

            MidiMapping mapping;
            mapping.channel = channel;
            mapping.number = number;
            mapping.param = param;
            mapping.mode = mode;
            loaded[*key] = mapping;
        }
    }

    const juce::ScopedLock sl (registryLock);
    // The old mappings end up in loaded, which is destroyed after the lock is released.
    mappings.swap (loaded);
}

// Channel -1 gives the bare number, and channel c gives number + 256 × (c + 1); CC74 on channel 0
// is 330, and the largest key is 4351.
std::optional<int> MidiMapper::makeKey (int number, int channel) noexcept
{
    if (number < 0 || number > highestNumber || channel < -1 || channel > 15)
        return std::nullopt;

    return number + 256 * (channel + 1);
}
