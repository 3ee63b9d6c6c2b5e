#include "engine/midi/MidiMapper.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
constexpr int note (int n)
{
    return n + 128;
}

// A learnable control that remembers every value it was given.
struct Control
{
    std::vector<float> received;
    float value = 0.0f;

    std::function<void (float)> setter()
    {
        return [this] (float x)
        {
            received.push_back (x);
            value = x;
        };
    }
    std::function<float()> getter()
    {
        return [this] { return value; };
    }
};

class MidiMapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mapper.registerTarget ("level", "Level", level.setter(), level.getter(), false, false);
        mapper.registerTarget ("gate", "Trigger", gate.setter(), gate.getter(), false, true);
        mapper.registerTarget ("freeze", "Freeze", freeze.setter(), freeze.getter(), true, false);
    }

    void learn (const juce::String& id, int number, int channel)
    {
        ASSERT_TRUE (mapper.armTarget (id));
        mapper.handleEvent (number, channel, 100);
        ASSERT_FALSE (mapper.isArmed());
    }

    void load (const char* xml)
    {
        const auto session =
            juce::parseXML (juce::String ("<KlaxtorSession><MidiMappings>") + xml + "</MidiMappings></KlaxtorSession>");
        ASSERT_NE (session, nullptr);
        mapper.readXml (*session);
    }

    MidiMapper mapper;
    Control level, gate, freeze;
};
} // namespace

TEST_F (MidiMapperTest, LearnsTheFirstEventWithAValue)
{
    std::vector<juce::String> learned;
    mapper.setOnLearned ([&] (const juce::String& id, int number, int channel)
                         { learned.push_back (id + "/" + juce::String (number) + "/" + juce::String (channel)); });
    mapper.setLearnMode (true);
    ASSERT_TRUE (mapper.armTarget ("level"));

    mapper.handleEvent (74, 4, 0); // a fader at the bottom does not learn
    mapper.handleEvent (note (60), 4, 0);
    EXPECT_TRUE (mapper.isArmed());
    EXPECT_TRUE (mapper.getMappings().empty());

    mapper.handleEvent (74, 4, 5);
    ASSERT_EQ (learned, std::vector<juce::String>{"level/74/4"});
    EXPECT_FALSE (mapper.isArmed());
    EXPECT_FALSE (mapper.isLearnMode());
    EXPECT_TRUE (mapper.getArmedTargetId().isEmpty());
    EXPECT_TRUE (level.received.empty()); // the learning event drives nothing

    const auto mappings = mapper.getMappings();
    ASSERT_EQ (mappings.size(), 1u);
    EXPECT_EQ (mappings[0].number, 74);
    EXPECT_EQ (mappings[0].channel, 4);
    EXPECT_EQ (mappings[0].param, "level");
    EXPECT_EQ (mappings[0].mode, MidiMapping::automatic);

    mapper.handleEvent (74, 4, 127);
    EXPECT_EQ (level.received, std::vector<float>{1.0f});

    EXPECT_FALSE (mapper.armTarget ("nothing")); // only registered targets can be armed
    EXPECT_FALSE (mapper.isArmed());
}

// A new learn leaves the target with exactly the new source, and takes the source from
// whichever target had it.
TEST_F (MidiMapperTest, NewLearnReplacesTheOldMappings)
{
    struct Case
    {
        const char* what;
        const char* before;
        const char* learnTarget;
        int number, channel;
        std::vector<juce::String> after; // "param:number:channel" in key order
    };

    const std::vector<Case> cases = {
        {"target had one source", R"(<Map cc="7" ch="0" param="level" mode="-1"/>)", "level", 8, 0, {"level:8:0"}},
        {"target had two sources",
         R"(<Map cc="7" ch="0" param="level"/><Map cc="188" ch="1" param="level"/>)",
         "level",
         8,
         0,
         {"level:8:0"}},
        {"source drove another target",
         R"(<Map cc="7" ch="0" param="gate"/><Map cc="9" ch="0" param="freeze"/>)",
         "level",
         7,
         0,
         {"level:7:0", "freeze:9:0"}},
        {"same number, other channel kept",
         R"(<Map cc="7" ch="1" param="gate"/>)",
         "level",
         7,
         0,
         {"level:7:0", "gate:7:1"}},
        {"an all-channel mapping stays beside a channel one",
         R"(<Map cc="7" param="gate"/>)",
         "level",
         7,
         0,
         {"gate:7:-1", "level:7:0"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        load (c.before);
        learn (c.learnTarget, c.number, c.channel);

        std::vector<juce::String> after;
        for (const auto& m : mapper.getMappings())
            after.push_back (m.param + ":" + juce::String (m.number) + ":" + juce::String (m.channel));
        EXPECT_EQ (after, c.after);
    }
}

// Each mode against a run of events from one source. "T" is a timer tick, which releases a
// trigger that was pressed before it.
TEST_F (MidiMapperTest, ModesAgainstEventSequences)
{
    struct Case
    {
        const char* what;
        const char* target;
        int mode;
        int number;
        std::vector<int> events; // values; -1 = timer tick
        std::vector<float> received;
    };

    const int tick = -1;
    const std::vector<Case> cases = {
        {"continuous controller", "level", -1, 7, {0, 64, 127}, {0.0f, 64.0f / 127.0f, 1.0f}},
        {"continuous note ignores note-off", "level", -1, note (60), {100, 0, 1}, {100.0f / 127.0f, 1.0f / 127.0f}},
        {"continuous for any mode above trigger", "level", 9, 7, {10, 20}, {10.0f / 127.0f, 20.0f / 127.0f}},
        {"continuous mode on a momentary target", "gate", 2, 7, {30, 90}, {30.0f / 127.0f, 90.0f / 127.0f}},
        {"momentary crosses at 64", "gate", -1, 7, {64, 63, 100, 127, 0}, {1.0f, 0.0f, 1.0f, 0.0f}},
        {"momentary note", "gate", 1, note (36), {90, 0, 5, 0}, {1.0f, 0.0f, 1.0f, 0.0f}},
        {"momentary stays off below 64", "gate", -1, 7, {0, 10}, {}},
        {"toggle flips on each press", "freeze", -1, 7, {100, 127, 0, 70, 0, 127}, {1.0f, 0.0f, 1.0f}},
        {"toggle mode on a continuous target", "level", 0, note (40), {90, 0, 90, 0}, {1.0f, 0.0f}},
        {"other negative modes are automatic", "freeze", -7, 7, {100, 0, 100}, {1.0f, 0.0f}},
        {"trigger presses then releases on the tick", "gate", 3, 7, {100, tick, tick}, {1.0f, 0.0f}},
        {"trigger fires on every press",
         "gate",
         3,
         7,
         {100, 0, tick, tick, 100, tick, 0, 100, tick, tick},
         {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}},
        {"trigger held does not repeat", "gate", 3, 7, {100, 110, 120, tick, 127, tick}, {1.0f, 0.0f}},
        {"trigger pressed as it is released waits a tick",
         "gate",
         3,
         note (60),
         {100, 0, tick, 100, 0, tick, tick},
         {1.0f, 0.0f, 1.0f, 0.0f}},
        {"trigger on a toggle target", "freeze", 3, 7, {127, tick, 0, 127, tick, tick}, {1.0f, 0.0f, 1.0f, 0.0f}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiMapper fresh;
        Control control;
        const bool toggle = juce::String (c.target) == "freeze";
        const bool momentary = juce::String (c.target) == "gate";
        fresh.registerTarget (c.target, c.target, control.setter(), control.getter(), toggle, momentary);

        auto session =
            juce::parseXML ("<S><MidiMappings><Map cc=\"" + juce::String (c.number) + "\" ch=\"2\" param=\"" +
                            c.target + "\" mode=\"" + juce::String (c.mode) + "\"/></MidiMappings></S>");
        fresh.readXml (*session);

        for (const int value : c.events)
        {
            if (value == tick)
                fresh.handlePendingEvents();
            else
                fresh.handleEvent (c.number, 2, value);
        }

        EXPECT_EQ (control.received, c.received);
    }
}

// Two quick hits of a trigger in one tick both land, each seen by the audio thread as a press
// followed by a release.
TEST_F (MidiMapperTest, TriggerPressesQueuedWithinOneTickAllFire)
{
    load (R"(<Map cc="20" ch="0" param="gate" mode="3"/>)");

    for (int hit = 0; hit < 3; ++hit)
    {
        mapper.handleEvent (20, 0, 127);
        mapper.handleEvent (20, 0, 0);
    }

    for (int i = 0; i < 8; ++i)
        mapper.handlePendingEvents();

    EXPECT_EQ (gate.received, (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}));
}

TEST_F (MidiMapperTest, TriggerOfARemovedTargetIsForgotten)
{
    mapper.registerTarget ("ui_spin", "Spin", gate.setter(), gate.getter(), false, true);
    load (R"(<Map cc="20" ch="0" param="ui_spin" mode="3"/>)");
    mapper.handleEvent (20, 0, 127);
    mapper.removeTargetsWithPrefix ("ui_");
    mapper.handlePendingEvents(); // must not call into the editor that has gone
    EXPECT_EQ (gate.received, std::vector<float>{1.0f});
}

TEST_F (MidiMapperTest, ChannelMappingBeforeAllChannelMapping)
{
    load (R"(<Map cc="74" param="level"/><Map cc="74" ch="3" param="gate"/>)");

    mapper.handleEvent (74, 0, 127);
    mapper.handleEvent (74, 15, 0);
    mapper.handleEvent (74, 3, 127);
    EXPECT_EQ (level.received, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ (gate.received, std::vector<float>{1.0f});

    mapper.handleEvent (75, 0, 127); // unmapped source
    EXPECT_EQ (level.received.size(), 2u);
}

// A mapping whose target is gone waits for it; a target without a setter is left alone, but
// the edge detection still follows the source.
TEST_F (MidiMapperTest, MappingsWaitForTheirTargets)
{
    load (R"(<Map cc="5" ch="0" param="ui_hold"/>)");
    mapper.handleEvent (5, 0, 127);

    Control hold;
    mapper.registerTarget ("ui_hold", "Hold", {}, {}, false, true);
    mapper.handleEvent (5, 0, 127);                                                       // seen, on
    mapper.registerTarget ("ui_hold", "Hold", hold.setter(), hold.getter(), false, true); // replaced
    mapper.handleEvent (5, 0, 127);                                                       // no new edge
    mapper.handleEvent (5, 0, 0);
    EXPECT_EQ (hold.received, std::vector<float>{0.0f});

    EXPECT_EQ (mapper.getTargetName ("ui_hold"), "Hold");
    mapper.removeTargetsWithPrefix ("ui_");
    EXPECT_FALSE (mapper.hasTarget ("ui_hold"));
    EXPECT_TRUE (mapper.hasTarget ("level"));
    EXPECT_EQ (mapper.getMappings().size(), 1u); // the mapping outlives its target
}

TEST_F (MidiMapperTest, MappingLabels)
{
    EXPECT_EQ (mapper.getMappingLabel ("level"), "");
    EXPECT_FALSE (mapper.hasMappingFor ("level"));
    learn ("level", note (60), 0);
    EXPECT_EQ (mapper.getMappingLabel ("level"), "N60");
    learn ("level", 1, 0);
    EXPECT_EQ (mapper.getMappingLabel ("level"), "CC1");
    EXPECT_TRUE (mapper.hasMappingFor ("level"));

    EXPECT_TRUE (mapper.removeFirstMappingFor ("level"));
    EXPECT_FALSE (mapper.removeFirstMappingFor ("level"));
    EXPECT_EQ (mapper.getMappingLabel ("level"), "");
}

// Every source has a key of its own; numbers outside MIDI's controllers and notes, or channels
// outside -1..15, have none.
TEST (MidiMapperKeys, KeysAreUniqueAndBounded)
{
    struct Case
    {
        int number, channel;
        bool valid;
    };
    const Case cases[] = {
        {0, -1, true},  {255, -1, true}, {0, 0, true},   {255, 15, true},        {256, -1, false},
        {-1, 0, false}, {0, 16, false},  {0, -2, false}, {2147483647, 0, false}, {7, -2147483647 - 1, false}};

    for (const auto& c : cases)
        EXPECT_EQ (MidiMapper::makeKey (c.number, c.channel).has_value(), c.valid) << c.number << "/" << c.channel;

    std::set<int> keys;
    for (int channel = -1; channel <= 15; ++channel)
        for (int number = 0; number <= 255; ++number)
            keys.insert (*MidiMapper::makeKey (number, channel));
    EXPECT_EQ (keys.size(), 17u * 256u);
}

TEST_F (MidiMapperTest, EventsOutsideTheKeyRangeNeitherLearnNorDrive)
{
    load (R"(<Map cc="10" ch="0" param="level"/>)");
    mapper.armTarget ("gate");
    mapper.handleEvent (256 + 10, 0, 100); // would alias onto controller 10 of channel 0
    mapper.handleEvent (10, 16, 100);
    mapper.handleEvent (10, -1, 100);
    EXPECT_TRUE (mapper.isArmed());
    EXPECT_EQ (mapper.getMappings().size(), 1u);
    EXPECT_TRUE (level.received.empty());
}

TEST_F (MidiMapperTest, SessionElementRoundTrip)
{
    load (
        R"(<Map cc="188" ch="9" param="gate" mode="3"/><Map cc="74" param="level"/><Map cc="7" ch="0" param="freeze" mode="0"/>)");

    juce::XmlElement session ("KlaxtorSession");
    mapper.writeXml (session);
    const auto text = session.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_EQ (text, "<KlaxtorSession><MidiMappings>"
                     "<Map cc=\"74\" ch=\"-1\" param=\"level\" mode=\"-1\"/>"
                     "<Map cc=\"7\" ch=\"0\" param=\"freeze\" mode=\"0\"/>"
                     "<Map cc=\"188\" ch=\"9\" param=\"gate\" mode=\"3\"/>"
                     "</MidiMappings></KlaxtorSession>");

    MidiMapper other;
    other.readXml (session);
    juce::XmlElement again ("KlaxtorSession");
    other.writeXml (again);
    EXPECT_TRUE (session.isEquivalentTo (&again, false));

    juce::XmlElement empty ("KlaxtorSession");
    MidiMapper().writeXml (empty);
    EXPECT_EQ (empty.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<KlaxtorSession><MidiMappings/></KlaxtorSession>");
}

// What a hand-edited or foreign document may hold: entries that cannot name a source of their
// own are skipped; the rest load.
TEST_F (MidiMapperTest, SessionReaderSkipsEntriesWithoutAKeyOfTheirOwn)
{
    struct Case
    {
        const char* map;
        bool loads;
        int number = 0, channel = 0, mode = 0;
    };
    const Case cases[] = {
        {R"(<Map cc="74" ch="2" param="level" mode="2"/>)", true, 74, 2, 2},
        {R"(<Map cc="74" param="level"/>)", true, 74, -1, -1},
        {R"(<Map cc="74" ch="0" param="level" mode="1"/>)", true, 74, 0, 1},
        {R"(<Other cc="74" ch="0" param="level" mode="1"/>)", false}, // not a mapping
        {R"(<Map cc="255" ch="15" param="level" mode="abc"/>)", true, 255, 15, -1},
        {R"(<Map cc=" 12 " ch="0" param="level"/>)", true, 12, 0, -1},
        {R"(<Map ch="0" param="level"/>)", false},
        {R"(<Map cc="74" ch="0"/>)", false},
        {R"(<Map cc="74" ch="0" param=""/>)", false},
        {R"(<Map cc="-1" ch="0" param="level"/>)", false},
        {R"(<Map cc="256" ch="0" param="level"/>)", false},
        {R"(<Map cc="266" ch="-1" param="level"/>)", false},
        {R"(<Map cc="74" ch="16" param="level"/>)", false},
        {R"(<Map cc="74" ch="-2" param="level"/>)", false},
        {R"(<Map cc="4294967370" ch="0" param="level"/>)", false},
        {R"(<Map cc="74" ch="4294967296" param="level"/>)", false},
        {R"(<Map cc="7x" ch="0" param="level"/>)", false},
        {R"(<Map cc="7.5" ch="0" param="level"/>)", false},
        {R"(<Map cc="74" ch="nan" param="level"/>)", false},
        {R"(<Map cc="" ch="0" param="level"/>)", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.map);
        load (c.map);
        const auto mappings = mapper.getMappings();
        ASSERT_EQ (mappings.size(), c.loads ? 1u : 0u);
        if (c.loads)
        {
            EXPECT_EQ (mappings[0].number, c.number);
            EXPECT_EQ (mappings[0].channel, c.channel);
            EXPECT_EQ (mappings[0].mode, c.mode);
            EXPECT_FALSE (mappings[0].seen);
        }
    }
}

TEST_F (MidiMapperTest, SessionWithoutMappingsClearsThem)
{
    learn ("level", 7, 0);
    const auto session = juce::parseXML ("<KlaxtorSession/>");
    mapper.readXml (*session);
    EXPECT_TRUE (mapper.getMappings().empty());
}

// 300 controller events on 16 channels in one audio block: the queue takes 255 without
// waiting or allocating, and the timer hands them on in order; the other 45 are lost, but the
// last value of each channel's controller follows them.
TEST_F (MidiMapperTest, FullQueueHandsOnWhereEverySourceCameToRest)
{
    load (R"(<Map cc="1" param="level"/>)");
    const auto push = [this] (int channel, int value)
    {
        const juce::uint8 bytes[] = {(juce::uint8) (0xb0 | channel), 1, (juce::uint8) value};
        return mapper.pushMidi (bytes, 3);
    };

    int accepted = 0;
    {
        testing_support::ScopedAllocationCount count;
        for (int i = 0; i < 300; ++i)
            accepted += push (i % 16, i % 128) ? 1 : 0;
        EXPECT_EQ (count.take(), 0);
    }
    EXPECT_EQ (accepted, 255);

    mapper.handlePendingEvents();
    ASSERT_EQ (level.received.size(), 255u + 16u);
    for (int i = 0; i < 255; ++i)
        ASSERT_FLOAT_EQ (level.received[(size_t) i], (float) (i % 128) / 127.0f) << i;
    for (int channel = 0; channel < 16; ++channel)
    {
        const int last = 299 - (299 - channel) % 16; // the last of the 300 on this channel
        EXPECT_FLOAT_EQ (level.received[(size_t) (255 + channel)], (float) (last % 128) / 127.0f) << channel;
    }

    // Drained: room for a full queue again, and nothing handled twice.
    mapper.handlePendingEvents();
    EXPECT_EQ (level.received.size(), 271u);
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE (push (0, 127));
    EXPECT_FALSE (push (0, 127));

    const juce::uint8 programChange[] = {0xc0, 1, 0};
    EXPECT_FALSE (mapper.pushMidi (programChange, 3));
}

// A key of a momentary mapping pressed and let go while the queue is full: where the key came
// to rest reaches its target after everything queued before it, once, and on its own channel.
TEST_F (MidiMapperTest, AKeysLastStateSurvivesAFullQueue)
{
    const struct
    {
        const char* what;
        std::vector<bool> whileFull; // the key's moves once the queue is full
        std::vector<float> received; // by the target: the queued press, then where the key rests
    } cases[] = {
        {"let go", {false}, {1.0f, 0.0f}},
        {"let go and pressed again", {false, true}, {1.0f}},
        {"let go, pressed and let go again", {false, true, false, true, false}, {1.0f, 0.0f}},
    };

    for (const auto& c : cases)
    {
        load (R"(<Map cc="188" ch="0" param="gate" mode="1"/>)");
        gate.received.clear();

        ASSERT_TRUE (mapper.pushEvent ({note (60), 0, 100}));
        while (mapper.pushEvent ({note (37), 1, 90}))
        {
        }

        for (const bool down : c.whileFull)
        {
            EXPECT_FALSE (mapper.pushEvent ({note (60), 0, down ? 100 : 0})) << c.what;
            EXPECT_FALSE (mapper.pushEvent ({note (60), 3, 100})) << c.what; // another channel's key
        }

        mapper.handlePendingEvents();
        mapper.handlePendingEvents(); // nothing is handed on twice
        EXPECT_EQ (gate.received, c.received) << c.what;
    }
}

// A host may restore a session or change programs on its own thread while the timer drains
// MIDI on the message thread and the audio thread queues it. Run under ThreadSanitizer.
// The audio thread floods the queue with other notes and a learned key pressed and let go,
// while the timer drains it as fast as it can: however the two threads meet, once the flood has
// ended and the timer ticked twice, the key's target rests where the key did. Run under
// ThreadSanitizer.
TEST (MidiMapperConcurrency, AFloodLeavesALearnedKeyWhereItCameToRest)
{
    MidiMapper mapper;
    std::atomic<float> gate{-1.0f};
    mapper.registerTarget (
        "gate", "Trigger", [&] (float x) { gate = x; }, [&] { return gate.load(); }, false, true);
    mapper.readXml (*juce::parseXML (
        R"(<KlaxtorSession><MidiMappings><Map cc="188" ch="0" param="gate" mode="1"/></MidiMappings></KlaxtorSession>)"));

    for (const bool endsDown : {false, true, false})
    {
        std::atomic<bool> flooding{true};
        std::thread audio (
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    mapper.pushEvent ({note (37), 1, 90});
                    if (i % 7 == 0)
                        mapper.pushEvent ({note (60), 0, (i / 7) % 2 == 0 ? 100 : 0});
                }

                mapper.pushEvent ({note (60), 0, endsDown ? 100 : 0});
                flooding = false;
            });

        while (flooding.load())
            mapper.handlePendingEvents();

        audio.join();
        mapper.handlePendingEvents();
        mapper.handlePendingEvents();
        EXPECT_EQ (gate.load(), endsDown ? 1.0f : 0.0f);
    }
}

TEST (MidiMapperConcurrency, SessionThreadTimerAndAudioThreadShareTheMapper)
{
    MidiMapper mapper;
    std::atomic<bool> stop{false};
    mapper.registerTarget (
        "level", "Level", [] (float) {}, [] { return 0.0f; }, false, false);
    mapper.registerTarget (
        "gate", "Trigger", [] (float) {}, [] { return 0.0f; }, false, true);
    std::vector<float> probed; // the message thread's alone, once the others have ended
    mapper.registerTarget (
        "probe", "Probe", [&] (float v) { probed.push_back (v); }, [] { return 0.0f; }, false, false);

    std::thread audio (
        [&]
        {
            int i = 0;
            while (!stop.load())
            {
                const juce::uint8 bytes[] = {(juce::uint8) (0xb0 | (i % 2)), (juce::uint8) (i % 4),
                                             (juce::uint8) ((i * 37) % 128)};
                mapper.pushMidi (bytes, 3);
                ++i;
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
        });

    std::thread session (
        [&]
        {
            const auto doc = juce::parseXML (
                R"(<KlaxtorSession><MidiMappings><Map cc="0" param="level"/><Map cc="1" ch="0" param="gate" mode="3"/><Map cc="2" ch="1" param="level" mode="0"/></MidiMappings></KlaxtorSession>)");
            for (int i = 0; i < 300; ++i)
            {
                mapper.readXml (*doc);
                juce::XmlElement out ("KlaxtorSession");
                mapper.writeXml (out);
                mapper.registerTarget (
                    "ui_hold", "Hold", [] (float) {}, {}, false, true);
                mapper.getMappingLabel ("level");
                mapper.removeTargetsWithPrefix ("ui_");
            }
        });

    std::thread timer (
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                mapper.handlePendingEvents();
                if (i % 10 == 0)
                {
                    mapper.armTarget ("level");
                    mapper.setLearnMode (true);
                }
                std::this_thread::yield();
            }
        });

    session.join();
    timer.join();
    stop.store (true);
    audio.join();
    mapper.handlePendingEvents();

    // How much each thread got done depends on the machine; what must hold is that the mapper
    // comes out whole: with learning called off, a full queue of controller moves reaches its
    // target, every one, in order.
    mapper.clearArmedTarget();
    mapper.setLearnMode (false);
    mapper.readXml (*juce::parseXML (
        R"(<KlaxtorSession><MidiMappings><Map cc="9" ch="0" param="probe"/></MidiMappings></KlaxtorSession>)"));
    const int capacity = MidiMapper::queueSize - 1;
    for (int i = 0; i < capacity; ++i)
    {
        const juce::uint8 bytes[] = {0xb0, 9, (juce::uint8) (i % 128)};
        ASSERT_TRUE (mapper.pushMidi (bytes, 3)) << i;
    }
    mapper.handlePendingEvents();

    ASSERT_EQ (probed.size(), (size_t) capacity);
    for (int i = 0; i < capacity; ++i)
        ASSERT_FLOAT_EQ (probed[(size_t) i], (float) (i % 128) / 127.0f) << i;
}
