#pragma once

#include "engine/midi/MidiLearnTarget.h"
#include "engine/midi/MidiMapEvent.h"
#include "engine/midi/MidiMapping.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

/**
    MIDI learn and mapped control: the learn targets, the learned mappings, the learn state and
    the queue that carries MIDI from the audio thread to the timer.

    Threads:
    - pushEvent, pushMidi: the audio thread, the queue's only producer. Lock-free, no
      allocation, never waits: a full queue (255 events waiting) drops the event, but a source
      (a controller or a note on its channel) that loses one keeps its newest value beside the
      queue, and the next tick hands that on after the queue. So a burst may lose a controller's
      intermediate values, never where a key or a control came to rest.
    - everything else: the message thread, or a host's own thread for the session and program
      calls. The registry (targets, mappings, learn state, pending triggers) and the queue's read
      side are guarded by one short lock that the audio thread never takes. Target setters, getters
      and the learned callback are always called with the lock released, so they may call back
      into the mapper or into the host.
*/
class MidiMapper
{
public:
    using LearnedCallback = std::function<void (const juce::String& id, int number, int channel)>;

    static constexpr int queueSize = 256;
    static constexpr int highestNumber = 255; // note 127 + 128

    MidiMapper();

    //==============================================================================
    // Audio thread

    /** Queues an event for the timer; false when the queue was full and the event is lost. */
    bool pushEvent (const MidiMapEvent& event) noexcept;

    /** Queues a raw controller or note message; any other message is ignored (false). */
    bool pushMidi (const juce::uint8* data, int numBytes) noexcept;

    //==============================================================================
    // Message thread

    /** One timer tick: releases the triggers pressed on the last tick, hands every queued
        event, in order, to handleEvent, and then the last value of each source that lost an
        event to a full queue. */
    void handlePendingEvents();

    /** Learns the event for the armed target, or drives the target mapped to it. A number
        outside 0..255 or a channel outside 0..15 is ignored. */
    void handleEvent (int number, int channel, int value);

    void registerTarget (const juce::String& id, const juce::String& name, std::function<void (float)> set,
                         std::function<float()> get, bool toggle, bool momentary);
    void removeTargetsWithPrefix (const juce::String& prefix);
    bool hasTarget (const juce::String& id) const;
    juce::StringArray getTargetIds() const;
    juce::String getTargetName (const juce::String& id) const;

    /** Arms a registered target for learning; false (and nothing armed) for an unknown ID. */
    bool armTarget (const juce::String& id);
    void clearArmedTarget();
    bool isArmed() const;
    juce::String getArmedTargetId() const;
    void setLearnMode (bool shouldBeOn);
    bool isLearnMode() const;
    void setOnLearned (LearnedCallback callback);

    /** "CC74" or "N36" for the first mapping that drives the target; empty when none does. */
    juce::String getMappingLabel (const juce::String& targetId) const;
    bool hasMappingFor (const juce::String& targetId) const;
    /** Unmaps one source of the target (the first in key order); false when it had none. */
    bool removeFirstMappingFor (const juce::String& targetId);
    /** A copy of every mapping in ascending key order. */
    std::vector<MidiMapping> getMappings() const;

    /** Appends the "MidiMappings" element to a session document. */
    void writeXml (juce::XmlElement& parent) const;
    /** Replaces every mapping from the session's "MidiMappings" element (none when it is absent).
        A "Map" whose numbers are not plain integers, or whose source lies outside controller or
        note 0..255 and channel -1..15, is skipped: it never lands on another source's key. */
    void readXml (const juce::XmlElement& session);

    /** The table key of a source; empty for a number outside 0..255 or a channel outside -1..15,
        so that no two sources ever share a key. */
    static std::optional<int> makeKey (int number, int channel) noexcept;

private:
    struct TriggerState
    {
        bool down = false;             // set(1) went out; set(0) follows on the next tick
        bool releasedThisTick = false; // a press now would not be seen as a new edge
        int queuedPresses = 0;
    };

    struct Call
    {
        std::function<void (float)> set;
        std::function<float()> get; // when set: flip the target instead of sending value
        float value = 0.0f;
    };

    void advanceTriggers();
    std::optional<Call> pressTrigger (const juce::String& targetId, const MidiLearnTarget& target);

    // A burst of presses beyond this within one tick is one gesture, not a queue of hits.
    static constexpr int maxQueuedPresses = 4;

    mutable juce::CriticalSection registryLock;
    LearnedCallback onLearned;
    std::map<juce::String, MidiLearnTarget> targets;
    std::map<int, MidiMapping> mappings;
    bool armed = false;
    bool learnMode = false;
    juce::String armedTargetId;
    std::map<juce::String, TriggerState> triggers;

    /** The newest value of a source that lost an event, marked as handed on; nothing when
        another tick took it first. */
    std::optional<int> takeLostValue (int source);

    juce::AbstractFifo fifo{queueSize};
    std::array<MidiMapEvent, queueSize> events{};

    // Beside the queue, per source (at number + 256 * channel): marked once the source has lost
    // an event, with its newest value since; the audio thread marks and writes, a tick unmarks.
    // Value and mark share one byte, so a tick never sees the one without the other.
    static constexpr int numSources = (highestNumber + 1) * 16;
    static constexpr juce::uint8 lostMark = 0x80;
    std::array<std::atomic<juce::uint8>, numSources> lostValues{};

    JUCE_DECLARE_NON_COPYABLE (MidiMapper)
};
