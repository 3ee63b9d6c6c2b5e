#include "engine/midi/MidiMapEvent.h"
#include "engine/midi/MidiNoteMap.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Msg
{
    juce::uint8 bytes[3];
};

Msg noteOn (int note, int velocity, int channel = 0)
{
    return {{(juce::uint8) (0x90 | channel), (juce::uint8) note, (juce::uint8) velocity}};
}

Msg noteOff (int note, int channel = 0)
{
    return {{(juce::uint8) (0x80 | channel), (juce::uint8) note, 64}};
}

Msg controller (int number, int value, int channel = 0)
{
    return {{(juce::uint8) (0xb0 | channel), (juce::uint8) number, (juce::uint8) value}};
}

MidiNoteMap::Action send (MidiNoteMap& map, const Msg& m)
{
    return map.handleMidi (m.bytes, 3);
}
} // namespace

// Every note of the keyboard once on, once off: what each one does to the gate, the holds,
// the springs and the echo.
TEST (MidiNoteMap, EveryNoteOnAndOff)
{
    using Spin = MidiNoteMap::Action::Spin;

    for (int note = 0; note < 128; ++note)
    {
        SCOPED_TRACE (note);
        MidiNoteMap map;

        const auto on = send (map, noteOn (note, 100, 3));
        const bool gate = note == 36 || note >= 48;
        EXPECT_EQ (map.getGateCount(), gate ? 1 : 0);
        EXPECT_EQ (map.isHeld (MidiNoteMap::wailFast), note == 38);
        EXPECT_EQ (map.isHeld (MidiNoteMap::wailSlow), note == 40);
        EXPECT_EQ (map.isHeld (MidiNoteMap::rise), note == 41);
        EXPECT_EQ (map.isHeld (MidiNoteMap::dive), note == 43);
        EXPECT_FLOAT_EQ (on.strike, note == 45 ? 100.0f / 127.0f : 0.0f);
        EXPECT_EQ (on.spin, note == 47 ? Spin::press : Spin::none);

        const auto off = send (map, noteOff (note, 3));
        EXPECT_EQ (map.getGateCount(), 0);
        for (int h = 0; h < MidiNoteMap::numHolds; ++h)
            EXPECT_FALSE (map.isHeld (h));
        EXPECT_EQ (off.strike, 0.0f);
        EXPECT_EQ (off.spin, note == 47 ? Spin::release : Spin::none);
    }
}

// A note-on at velocity 0 is a note-off; messages of other kinds and short ones do nothing.
TEST (MidiNoteMap, VelocityZeroReleasesAndOtherMessagesAreIgnored)
{
    MidiNoteMap map;
    send (map, noteOn (60, 90));
    send (map, noteOn (38, 90));
    EXPECT_EQ (map.getGateCount(), 1);

    const juce::uint8 pitchBend[] = {0xe0, 0x00, 0x40};
    const juce::uint8 aftertouch[] = {0xa0, 60, 0};
    const juce::uint8 truncated[] = {0x80, 60};
    map.handleMidi (pitchBend, 3);
    map.handleMidi (aftertouch, 3);
    map.handleMidi (truncated, 2);
    map.handleMidi (nullptr, 0);
    EXPECT_EQ (map.getGateCount(), 1);

    send (map, noteOn (60, 0));
    send (map, noteOn (38, 0));
    EXPECT_EQ (map.getGateCount(), 0);
    EXPECT_FALSE (map.isHeld (MidiNoteMap::wailFast));
}

// The springs are struck by velocity, never so softly that the crash is lost.
TEST (MidiNoteMap, StrikeStrengthFollowsVelocityWithAFloor)
{
    struct Case
    {
        int velocity;
        float strength;
    };
    const Case cases[] = {{1, 0.05f}, {6, 0.05f}, {7, 7.0f / 127.0f}, {64, 64.0f / 127.0f}, {127, 1.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.velocity);
        MidiNoteMap map;
        EXPECT_FLOAT_EQ (send (map, noteOn (45, c.velocity)).strike, c.strength);
        EXPECT_EQ (send (map, noteOff (45)).strike, 0.0f);
    }
}

// The gate stays open while any gate key is down, on any channel, and a repeated note-on for a
// key already down never leaves the siren sounding after the key is let go.
TEST (MidiNoteMap, GateCounterCountsKeysNotMessages)
{
    struct Step
    {
        Msg message;
        int gateCount;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };

    const std::vector<Case> cases = {
        {"two keys, first released",
         {{noteOn (36, 100), 1}, {noteOn (60, 100), 2}, {noteOff (36), 1}, {noteOff (60), 0}}},
        {"stray note-off", {{noteOff (60), 0}, {noteOn (60, 1), 1}, {noteOff (60), 0}, {noteOff (60), 0}}},
        {"repeated note-on", {{noteOn (60, 100), 1}, {noteOn (60, 80), 1}, {noteOn (60, 70), 1}, {noteOff (60), 0}}},
        {"same key on two channels",
         {{noteOn (60, 100, 0), 1},
          {noteOn (60, 100, 9), 2},
          {noteOff (60, 0), 1},
          {noteOff (60, 0), 1},
          {noteOff (60, 9), 0}}},
        {"off on another channel", {{noteOn (48, 100, 1), 1}, {noteOff (48, 2), 1}, {noteOff (48, 1), 0}}},
        {"non-gate keys do not count",
         {{noteOn (37, 100), 0}, {noteOn (47, 100), 0}, {noteOn (127, 100), 1}, {noteOff (37), 1}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiNoteMap map;
        int index = 0;

        for (const auto& step : c.steps)
        {
            SCOPED_TRACE (index++);
            send (map, step.message);
            EXPECT_EQ (map.getGateCount(), step.gateCount);
        }
    }
}

// All Sound Off and All Notes Off, on any channel, close the gate, end every hold and release a
// held echo spin; other controllers leave the map alone.
TEST (MidiNoteMap, PanicControllersReleaseEverything)
{
    using Spin = MidiNoteMap::Action::Spin;

    struct Case
    {
        int controller;
        int channel;
        bool releases;
    };
    const Case cases[] = {{120, 0, true},  {123, 0, true}, {123, 15, true},
                          {121, 0, false}, {64, 0, false}, {7, 0, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.controller);
        MidiNoteMap map;
        send (map, noteOn (36, 100, 0));
        send (map, noteOn (72, 100, 5));
        send (map, noteOn (38, 100));
        send (map, noteOn (43, 100));
        send (map, noteOn (47, 100));

        const auto action = send (map, controller (c.controller, 0, c.channel));
        EXPECT_EQ (map.getGateCount(), c.releases ? 0 : 2);
        EXPECT_EQ (map.isHeld (MidiNoteMap::wailFast), !c.releases);
        EXPECT_EQ (map.isHeld (MidiNoteMap::dive), !c.releases);
        EXPECT_EQ (action.spin, c.releases ? Spin::release : Spin::none);

        // Keys let go after a panic must not drive the count below zero or reopen anything.
        send (map, noteOff (36, 0));
        send (map, noteOff (72, 5));
        EXPECT_EQ (map.getGateCount(), 0);
        send (map, noteOn (60, 100));
        EXPECT_EQ (map.getGateCount(), 1);
    }

    MidiNoteMap idle;
    EXPECT_EQ (send (idle, controller (123, 0)).spin, Spin::none); // nothing held, nothing to release
}

TEST (MidiNoteMap, ResetForgetsHeldKeys)
{
    MidiNoteMap map;
    send (map, noteOn (36, 100));
    send (map, noteOn (41, 100));
    map.reset();
    EXPECT_EQ (map.getGateCount(), 0);
    EXPECT_FALSE (map.isHeld (MidiNoteMap::rise));

    // The key that was down before the reset is new again afterwards.
    send (map, noteOn (36, 100));
    EXPECT_EQ (map.getGateCount(), 1);
    send (map, noteOff (36));
    EXPECT_EQ (map.getGateCount(), 0);
}

// The spin gesture: a fast ramp into the freeze, a long ramp out of it, and a release of a
// loop that is not frozen leaves the ramp alone.
TEST (MidiNoteMap, EchoSpinRampsInAndOut)
{
    struct Step
    {
        bool on;
        bool freeze;
        float ramp;
    };
    struct Case
    {
        const char* what;
        bool startFrozen;
        float startRamp;
        std::vector<Step> steps;
    };

    const std::vector<Case> cases = {
        {"press then release", false, 1.0f, {{true, true, 0.05f}, {false, false, 2.2f}}},
        {"second release while not frozen",
         false,
         1.0f,
         {{true, true, 0.05f}, {false, false, 2.2f}, {false, false, 2.2f}}},
        {"release without press", false, 0.7f, {{false, false, 0.7f}}},
        {"release of a loop frozen elsewhere", true, 0.7f, {{false, false, 2.2f}}},
        {"press twice", false, 1.0f, {{true, true, 0.05f}, {true, true, 0.05f}, {false, false, 2.2f}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::atomic<bool> freeze{c.startFrozen};
        std::atomic<float> ramp{c.startRamp};

        for (const auto& step : c.steps)
        {
            MidiNoteMap::spinEcho (freeze, ramp, step.on);
            EXPECT_EQ (freeze.load(), step.freeze);
            EXPECT_FLOAT_EQ (ramp.load(), step.ramp);
        }
    }
}

TEST (MidiNoteMap, AudioThreadWorkAllocatesNothing)
{
    MidiNoteMap map;
    std::vector<Msg> messages;
    for (int note = 0; note < 128; ++note)
    {
        messages.push_back (noteOn (note, 100, note % 16));
        messages.push_back (noteOff (note, note % 16));
    }
    messages.push_back (controller (123, 0));

    testing_support::ScopedAllocationCount count;
    for (const auto& m : messages)
        map.handleMidi (m.bytes, 3);
    map.releaseAll();
    EXPECT_EQ (count.take(), 0);
}

// Controllers and notes become queue events; a note is lifted above the controllers.
TEST (MidiMapEvent, ReadsControllersAndNotesOnly)
{
    struct Case
    {
        juce::uint8 bytes[3];
        bool queued;
        MidiMapEvent expected;
    };
    const Case cases[] = {
        {{0xb0, 74, 5}, true, {74, 0, 5}},
        {{0xbf, 1, 127}, true, {1, 15, 127}},
        {{0x99, 36, 100}, true, {164, 9, 100}},
        {{0x90, 127, 1}, true, {255, 0, 1}},
        {{0x92, 60, 0}, true, {188, 2, 0}},
        {{0x83, 60, 64}, true, {188, 3, 0}},
        {{0xe0, 0, 64}, false, {}},
        {{0xc0, 5, 0}, false, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.bytes[0]);
        MidiMapEvent event;
        ASSERT_EQ (MidiMapEvent::fromBytes (c.bytes, 3, event), c.queued);
        if (c.queued)
        {
            EXPECT_EQ (event.number, c.expected.number);
            EXPECT_EQ (event.channel, c.expected.channel);
            EXPECT_EQ (event.value, c.expected.value);
        }
    }

    MidiMapEvent event;
    const juce::uint8 shortMessage[] = {0xb0, 7};
    EXPECT_FALSE (MidiMapEvent::fromBytes (shortMessage, 2, event));
}
