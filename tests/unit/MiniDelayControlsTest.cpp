#include "unit/MouseEvents.h"
#include <gtest/gtest.h>

#include "engine/dsp/TapeDelay.h"
#include "ui/effects/MiniDelayControls.h"
#include "ui/lookandfeel/TromvaleLookAndFeel.h"

// The compact echo block on its own echo: its sync divisions at the fixed tempo, its layout, and
// how its ON and INF follow the echo.

namespace
{
struct MiniDelayControlsTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    TromvaleLookAndFeel lnf;
    TapeDelay delay;
    std::unique_ptr<MiniDelayControls> block;

    void SetUp() override
    {
        delay.prepare ({48000.0, 512, 2});
        block = std::make_unique<MiniDelayControls> (&delay, "DELAY");
        block->stopTimer(); // ticked by hand
        block->setLookAndFeel (&lnf);
        block->setSize (180, 140);
    }

    void TearDown() override
    {
        block->setLookAndFeel (nullptr);
        block.reset();
    }

    void throwSwitch()
    {
        block->modeSwitch.mouseDown (testing_support::mouseEventAt (block->modeSwitch, {5.0f, 5.0f}));
    }

    void turnTime (double v) { block->timeKnob->slider.setValue (v, juce::sendNotificationSync); }

    juce::String timeText() const { return block->timeKnob->valueLabel.getText(); }
};
} // namespace

// In sync the TIME knob steps through the block's nine divisions; at its fixed 120 BPM each sets
// the echo time below.
TEST_F (MiniDelayControlsTest, SyncDivisionsAtTheFixedTempo)
{
    // clang-format off
    const struct
    {
        int id;
        const char* text;
        float ms;
    } divisions[] = {
        { 1, "1/1",    2000.0f },
        { 2, "1/2",    1000.0f },
        { 3, "1/2 D",  1500.0f },
        { 4, "1/4",     500.0f },
        { 5, "1/4 D",   750.0f },
        { 6, "1/8",     250.0f },
        { 7, "1/8 D",   375.0f },
        { 8, "1/16",    125.0f },
        { 9, "1/16 D",  187.5f },
    };
    // clang-format on

    delay.setDelayMs (900.0f);
    throwSwitch();
    ASSERT_TRUE (block->syncEnabled);
    EXPECT_TRUE (block->syncButton.getToggleState());
    EXPECT_EQ (timeText(), "1/8 D"); // the default division, set at once
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);
    EXPECT_EQ (block->divisionBox.getNumItems(), 9);

    for (const auto& d : divisions)
    {
        SCOPED_TRACE (d.text);
        turnTime (d.id == 1 ? 2.0 : 1.0); // from elsewhere, so the value changes
        turnTime (d.id);
        EXPECT_FLOAT_EQ (delay.delayMs.load(), d.ms);
        EXPECT_EQ (timeText(), d.text);
        EXPECT_EQ (block->divisionBox.getSelectedId(), d.id);
        EXPECT_EQ (block->divisionBox.getItemText (d.id - 1), d.text);

        // The box chooses the same division, and the knob follows it.
        block->divisionBox.setSelectedId (d.id == 1 ? 2 : 1, juce::sendNotificationSync);
        block->divisionBox.setSelectedId (d.id, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (delay.delayMs.load(), d.ms);
        EXPECT_DOUBLE_EQ (block->timeKnob->slider.getValue(), d.id);
    }

    // Fully clockwise is the last division.
    turnTime (block->timeKnob->slider.getMaximum());
    EXPECT_EQ (timeText(), "1/16 D");
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 187.5f);

    // Leaving sync keeps the synced time, shown in milliseconds; the knob sets ms again.
    throwSwitch();
    EXPECT_FALSE (block->syncEnabled);
    EXPECT_FALSE (block->syncButton.getToggleState());
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 187.5f);
    EXPECT_EQ (timeText(), "187 ms");
    turnTime (1250.0);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 1250.0f);
    EXPECT_EQ (timeText(), "1.25 s");

    // Outside sync the division box moves nothing.
    block->divisionBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 1250.0f);
}

// The knobs start where the echo stands, and only moving one changes it.
TEST_F (MiniDelayControlsTest, KnobsStartWhereTheEchoIsAndOnlyAMoveWritesIt)
{
    EXPECT_EQ (timeText(), "375 ms");
    EXPECT_EQ (block->feedbackKnob->valueLabel.getText(), "31%");
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);
    EXPECT_FLOAT_EQ (delay.feedback.load(), 0.31f);

    block->feedbackKnob->slider.setValue (1.0, juce::sendNotificationSync); // past its 0.95 stop
    EXPECT_FLOAT_EQ (delay.feedback.load(), 0.95f);
    EXPECT_EQ (block->feedbackKnob->valueLabel.getText(), "95%");
}

// The echo changed elsewhere (the echo panel, MIDI, keys, presets) shows on ON and INF at the
// next tick; the block's own buttons switch the echo and freeze it.
TEST_F (MiniDelayControlsTest, OnAndInfFollowTheEchoAndDriveIt)
{
    EXPECT_TRUE (block->onButton.getToggleState());
    EXPECT_FALSE (block->infButton.getToggleState());

    delay.enabled = false;
    delay.freeze = true;
    block->timerCallback();
    EXPECT_FALSE (block->onButton.getToggleState());
    EXPECT_TRUE (block->infButton.getToggleState());

    block->onButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (delay.enabled.load());

    // Letting go of a freeze glides the loop gain back over 2.2 s; freezing takes 50 ms.
    block->infButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (delay.freeze.load());
    EXPECT_FLOAT_EQ (delay.feedbackRampTime.load(), 2.2f);
    block->infButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (delay.freeze.load());
    EXPECT_FLOAT_EQ (delay.feedbackRampTime.load(), 0.05f);
}

// From outside (SPIN, the INF pad and key) the block acts on the echo even in the moment before
// its buttons have caught up with a change made elsewhere.
TEST_F (MiniDelayControlsTest, OutsideCallsActOnTheEchoEvenBeforeTheButtonsCatchUp)
{
    delay.enabled = false; // switched off elsewhere; ON still shows it on
    block->switchEchoOn();
    EXPECT_TRUE (delay.enabled.load());
    EXPECT_TRUE (block->onButton.getToggleState());

    delay.setFreeze (true); // frozen elsewhere; INF still shows it free
    block->setInfinite (false);
    EXPECT_FALSE (delay.freeze.load());
    EXPECT_FLOAT_EQ (delay.feedbackRampTime.load(), 2.2f);
    EXPECT_FALSE (block->infButton.getToggleState());

    block->setInfinite (true);
    EXPECT_TRUE (delay.freeze.load());
    EXPECT_TRUE (block->infButton.getToggleState());
}

// A block built on an echo that a session left off, frozen, at 1.2 s and 80 % shows every
// setting as it is and changes none.
TEST_F (MiniDelayControlsTest, BuildingTheBlockShowsTheEchoAndLeavesItAsItIs)
{
    delay.enabled = false;
    delay.freeze = true;
    delay.setDelayMs (1200.0f);
    delay.setFeedback (0.8f);
    MiniDelayControls other (&delay, "DELAY");

    // What the session left, what the echo holds now, and what the block shows.
    const struct
    {
        const char* name;
        double left, engine, shown;
    } fields[] = {
        {"ON", 0, (double) delay.enabled.load(), other.onButton.getToggleState() ? 1.0 : 0.0},
        {"INF", 1, (double) delay.freeze.load(), other.infButton.getToggleState() ? 1.0 : 0.0},
        {"TIME", 1200, delay.delayMs.load(), other.timeKnob->slider.getValue()},
        {"FDBK", 0.8f, delay.feedback.load(), other.feedbackKnob->slider.getValue()},
    };

    for (const auto& f : fields)
    {
        EXPECT_NEAR (f.shown, f.left, 1.0e-6) << f.name;
        EXPECT_NEAR (f.engine, f.left, 1.0e-6) << f.name;
    }

    EXPECT_EQ (other.timeKnob->valueLabel.getText(), "1.20 s");
}

// In sync, a refresh shows the division the echo plays at the block's 120 BPM; a time that no
// division gives takes the block out of sync, showing the milliseconds.
TEST_F (MiniDelayControlsTest, RefreshInSyncShowsTheDivisionTheEchoPlays)
{
    throwSwitch(); // SYNC on "1/8 D": 375 ms
    ASSERT_TRUE (block->syncEnabled);

    delay.setDelayMs (250.0f); // "1/8" at 120 BPM, set elsewhere
    block->refreshFromEngine();
    EXPECT_TRUE (block->syncEnabled);
    EXPECT_EQ (block->divisionBox.getSelectedId(), 6);
    EXPECT_EQ (timeText(), "1/8");
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 250.0f);

    delay.setDelayMs (620.0f);
    block->refreshFromEngine();
    EXPECT_FALSE (block->syncEnabled);
    EXPECT_FALSE (block->modeSwitch.isSync);
    EXPECT_EQ (timeText(), "620 ms");
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 620.0f);
}

TEST_F (MiniDelayControlsTest, Layout)
{
    using R = juce::Rectangle<int>;

    // clang-format off
    const struct
    {
        int width, height;
        R on, inf, modeSwitch, time, feedback;
    } cases[] = {
        { 180, 140, { 3, 3, 85, 20 }, { 91, 3, 86, 20 }, { 50, 26, 80, 32 }, { 3, 61, 85, 75 }, { 91, 61, 86, 75 } },
        // Narrow: the switch keeps 64 px and reaches 2 px past each side.
        {  60, 140, { 3, 3, 25, 20 }, { 31, 3, 26, 20 }, { -2, 26, 64, 32 }, { 3, 61, 25, 75 }, { 31, 61, 26, 75 } },
        // Short: the knobs get what is left; the switch stays 32 high.
        { 180,  60, { 3, 3, 85, 20 }, { 91, 3, 86, 20 }, { 50, 26, 80, 32 }, { 3, 57, 85, 0 },  { 91, 57, 86, 0 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        block->setSize (c.width, c.height);
        EXPECT_EQ (block->onButton.getBounds(), c.on);
        EXPECT_EQ (block->infButton.getBounds(), c.inf);
        EXPECT_EQ (block->modeSwitch.getBounds(), c.modeSwitch);
        EXPECT_EQ (block->timeKnob->getBounds(), c.time);
        EXPECT_EQ (block->feedbackKnob->getBounds(), c.feedback);
        EXPECT_TRUE (block->syncButton.getBounds().isEmpty());
        EXPECT_TRUE (block->divisionBox.getBounds().isEmpty());
    }
}
