/*
 * Tests the shared MIDI learn state that decides whether a component is dimmed, and the pulse
 * level used while learning. The fixture builds a small component tree. Each case sets the global
 * learn flag, armed component and mapped hook, then calls isDimmedForMidiLearn. TearDown puts
 * those globals back so no case leaks into the next. The last test samples the pulse at 16 ms
 * frames from several clock starts.
 */
#include <gtest/gtest.h>

#include "ui/lookandfeel/MidiLearnState.h"

namespace
{
// A panel holding a preset screen and a knob group; the screen holds an arrow, the group a knob.
class MidiLearnStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This ID is the only difference between screen and group, so it is what makes the
        // preset-screen cases hold for screen and arrow.
        screen.setComponentID ("preset_screen");
        panel.addAndMakeVisible (screen);
        panel.addAndMakeVisible (group);
        screen.addAndMakeVisible (arrow);
        group.addAndMakeVisible (knob);
    }

    void TearDown() override
    {
        // These are globals that outlive the fixture; a stale armed pointer or hook would
        // otherwise point into destroyed components in the next test.
        learnModeActive = false;
        armedLearnComponent = nullptr;
        learnMappedHook = nullptr;
    }

    juce::Component panel, screen, group, arrow, knob;
};

enum class Hook
{
    none,
    mapsKnob,
    mapsNothing
};
} // namespace

TEST_F (MidiLearnStateTest, DimmingTruthTable)
{
    struct Case
    {
        bool learnOn;
        juce::Component* armed;
        Hook hook;
        const juce::Component* asked;
        bool dimmed;
        const char* what;
    };

    const Case cases[] = {
        {false, nullptr, Hook::none, &knob, false, "learn off: nothing pulses"},
        {false, nullptr, Hook::mapsNothing, &group, false, "learn off, unmapped"},
        {true, nullptr, Hook::none, &knob, true, "no hook: every control is free"},
        {true, nullptr, Hook::none, &panel, true, "no hook: the panel too"},
        {true, nullptr, Hook::none, &arrow, false, "inside a preset screen"},
        {true, nullptr, Hook::none, &screen, false, "the preset screen itself"},
        {true, nullptr, Hook::mapsKnob, &knob, false, "mapped"},
        {true, nullptr, Hook::mapsKnob, &group, true, "a mapped child does not map its parent"},
        {true, nullptr, Hook::mapsNothing, &knob, true, "hook says unmapped"},
        {true, &knob, Hook::none, &knob, false, "the armed control"},
        {true, &group, Hook::none, &knob, false, "inside the armed control"},
        {true, &knob, Hook::none, &group, true, "the armed control's parent is not armed"},
        {true, &knob, Hook::mapsNothing, &panel, true, "another control while one is armed"},
        {true, nullptr, Hook::none, nullptr, true, "no control at all, learn on"},
    };

    for (const auto& c : cases)
    {
        learnModeActive = c.learnOn;
        armedLearnComponent = c.armed;

        switch (c.hook)
        {
            case Hook::none:
                learnMappedHook = nullptr;
                break;
            case Hook::mapsKnob:
                // Only the knob itself matches, so group, which contains the knob, stays unmapped
                // and dims.
                learnMappedHook = [this] (const juce::Component* x) { return x == &knob; };
                break;
            case Hook::mapsNothing:
                learnMappedHook = [] (const juce::Component*) { return false; };
                break;
        }

        EXPECT_EQ (isDimmedForMidiLearn (c.asked, false), c.dimmed) << c.what;
        // The second argument must never change the answer, so every case is checked with both
        // values.
        EXPECT_EQ (isDimmedForMidiLearn (c.asked, true), c.dimmed) << c.what << " (knob painter's call)";
    }
}

TEST_F (MidiLearnStateTest, HookIsNotAskedWhileLearnIsOffOrForPresetScreens)
{
    int calls = 0;
    learnMappedHook = [&calls] (const juce::Component*)
    {
        ++calls;
        return false;
    };

    // Learn is still off here, and the arrow lies inside the preset screen, so neither call may
    // consult the hook.
    isDimmedForMidiLearn (&knob, false);
    learnModeActive = true;
    isDimmedForMidiLearn (&arrow, false);
    EXPECT_EQ (calls, 0);

    // A plain knob with learn on is the first call that reaches the hook, making the count 1.
    isDimmedForMidiLearn (&knob, false);
    EXPECT_EQ (calls, 1);
}

TEST (MidiLearnPulse, StaysSmoothAfterDaysOfUptime)
{
    // The pulse runs from the clock counted since boot. Frames 16 ms apart must each move it,
    // and by no more than its steepest slope allows, even after eleven days.
    const double maxStep = 0.35 * 0.006 * 16.0 + 1e-9;

    // Starts are 0, one hour, about 11.6 days and about 46 days, in milliseconds.
    for (double start : {0.0, 3.6e6, 1.0e9, 4.0e9})
    {
        int stalled = 0;
        double previous = learnPulseLevelAt (start);

        for (int frame = 1; frame <= 200; ++frame)
        {
            const double level = learnPulseLevelAt (start + 16.0 * frame);
            EXPECT_LE (std::abs (level - previous), maxStep) << start;
            EXPECT_GE (level, 0.1 - 1e-9);
            EXPECT_LE (level, 0.8 + 1e-9);
            // A frame that repeats the previous level exactly counts as a stall, so any frozen
            // pulse fails the test.
            stalled += level == previous ? 1 : 0;
            previous = level;
        }

        EXPECT_EQ (stalled, 0) << "pulse froze between frames at " << start << " ms";
    }
}
