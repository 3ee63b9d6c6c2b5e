/*
 * Drives a DelayPanel bound to a prepared TapeDelay and a TempoState through its controls and
 * hooks. It checks what the panel shows and what it writes into the echo's atomic fields. The
 * fixture builds one panel per test with the shared look-and-feel installed, and its helpers
 * reproduce the user's gestures: a click run through the message loop, a mouse press at a point, a
 * knob turned with synchronous notification. Tests cover opening on a restored echo without
 * writing to it, each control, tempo sync and its divisions, the collapsed summary and meter,
 * layout, factory presets, and the tape-character call-out and docked panel. Most tests expand
 * first, because the collapsed panel gives its controls empty bounds.
 */
#include "unit/MouseEvents.h"
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "DesktopWindows.h"
#include "PixelChecks.h"
#include "engine/dsp/TapeDelay.h"
#include "engine/TempoState.h"
#include "ui/effects/DelayPanel.h"
#include "ui/effects/TapeCharacterCallout.h"
#include "ui/effects/TapeCharacterPanel.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"
#include "ui/lookandfeel/TromvaleLookAndFeel.h"

namespace
{
// Written into echo fields to check that the panel neither shows nor passes on a value that is not
// a number.
constexpr float nanF = std::numeric_limits<float>::quiet_NaN();

// A prepared echo and its tempo record under one panel, as the editor builds it.
struct DelayPanelTest : ::testing::Test
{
    // First member, so the GUI framework is up before the panel is built and goes down only after
    // it.
    juce::ScopedJuceInitialiser_GUI gui;
    // The instrument's look as the window installs it: the framework's default look would
    // resolve the text's faces by name to the system's stand-ins, and under Wine that leaves
    // later tests of the same process drawing some text with the wrong letters.
    juce::SharedResourcePointer<SharedLookAndFeel> look;
    // A reference into the shared look; it stays valid for as long as look is held.
    TromvaleLookAndFeel& lnf = look->lnf;
    TapeDelay delay;
    TempoState tempo;
    std::unique_ptr<DelayPanel> panel;

    void SetUp() override
    {
        // 48 kHz makes sample counts easy to derive from milliseconds: 750 ms is 0.75 x 48000 =
        // 36000 samples.
        delay.prepare ({48000.0, 512, 2});
        // The panel is given the addresses of delay and tempo; both are members declared before
        // it, so they outlive it.
        panel = std::make_unique<DelayPanel> (&delay, &tempo);
        panel->setLookAndFeel (&lnf);
        // 40 px is the collapsed height; expand resizes to 170 px.
        panel->setSize (752, 40);
    }

    void TearDown() override
    {
        // The look is detached before the panel is destroyed, so the panel holds no pointer to it
        // when it goes.
        panel->setLookAndFeel (nullptr);
        panel.reset();
    }

    void expand()
    {
        // The press lands 18 px from the right edge at y = (40 - 26) / 2 + 5 = 12. The ASSERT
        // stops the test if the press did not expand the panel, since later checks would be
        // meaningless.
        pressAt (*panel, 752 - 18, (40 - 26) / 2 + 5); // the "+" glyph of the collapsed panel
        ASSERT_TRUE (panel->expanded);
        // Expanding does not resize the panel; the test gives it the expanded height so the
        // controls receive bounds.
        panel->setSize (752, 170);
    }

    // A click as the user makes it: the button's own click path, run by the message loop.
    static void click (juce::Button& b)
    {
        // triggerClick delivers the click through a posted message, so the dispatch loop is run
        // for 5 ms. That lets the toggle and its callbacks complete before the caller checks the
        // echo.
        b.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    static void pressAt (juce::Component& c, int x, int y)
    {
        // Only mouseDown is sent, with no release, so only behaviour triggered on the press is
        // exercised.
        c.mouseDown (testing_support::mouseEventAt (c, {(float) x, (float) y}));
    }

    // sendNotificationSync runs the slider's listeners, and so the write into the echo, before
    // setValue returns.
    static void turn (KnobComponent& knob, double value) { knob.slider.setValue (value, juce::sendNotificationSync); }

    juce::Image render()
    {
        // A transparent image the size of the panel, so only what the panel paints appears.
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g (image);
        // Paints the panel and its children with the panel's own alpha applied, as it would appear
        // on screen.
        panel->paintEntireComponent (g, false);
        return image;
    }
};

//==============================================================================
// Opening the window never changes the sound and shows the echo as a restored session left it,
// on every opening: an echo switched off stays off, and every knob and toggle shows the echo.
TEST_F (DelayPanelTest, OpeningShowsTheEchoAsItIsAndWritesNothing)
{
    // A second echo at another sample rate with most values away from their defaults. Any field
    // the panel showed from a default instead of reading it, or wrote back, would show up.
    TapeDelay other;
    other.prepare ({44100.0, 256, 2});
    other.enabled = false;
    other.setDelayMs (500.0f);
    other.setFeedback (0.6f);
    other.mix = 0.45f;
    other.damp = 0.3f;
    other.updateDampingFilter();
    other.output = 0.8f;
    other.send1 = true;
    other.bandLow = true;
    other.bandTop = false;
    other.updateBandRouting();
    other.setSampleAndHold (true);
    other.setFreeze (true);

    // Snapshot of every value the panel could write, converted to doubles so the whole state
    // compares with one EXPECT_EQ.
    const auto fingerprint = [&other]
    {
        std::vector<double> values;

        for (const auto* x :
             {&other.delayMs, &other.feedback, &other.mix, &other.damp, &other.output, &other.feedbackRampTime})
            values.push_back (x->load());

        for (const auto* flag : {&other.enabled, &other.send1, &other.send2, &other.bandLow, &other.bandMid,
                                 &other.bandTop, &other.sandHOn, &other.freeze})
            values.push_back (flag->load() ? 1.0 : 0.0);

        return values;
    };
    const auto before = fingerprint();

    // Two openings, so anything the first panel wrote would show in the second panel's values or
    // in the fingerprint.
    for (int opening = 0; opening < 2; ++opening)
    {
        DelayPanel fresh (&other, &tempo);
        const auto value = [] (const std::unique_ptr<KnobComponent>& k) { return k->slider.getValue(); };
        const auto lit = [] (const juce::Button& b) { return b.getToggleState() ? 1.0 : 0.0; };

        const struct
        {
            const char* name;
            double shown, expected;
        } fields[] = {
            {"DELAY", lit (fresh.delayToggle), 0},
            {"TIME", value (fresh.timeKnob), 500},
            {"FEEDBACK", value (fresh.feedbackKnob), 0.6f},
            {"WET", value (fresh.wetKnob), 0.45f},
            {"TONE", value (fresh.toneKnob), 0.3f},
            {"OUTPUT", value (fresh.outputKnob), 0.8f},
            {"SEND 1", lit (fresh.send1Toggle), 1},
            {"SEND 2", lit (fresh.send2Toggle), 0},
            {"LOW", lit (fresh.bandLowToggle), 1},
            {"MID", lit (fresh.bandMidToggle), 1},
            {"HIGH", lit (fresh.bandHighToggle), 0},
            {"S+H", lit (fresh.sampleHoldToggle), 1},
            {"INF", lit (fresh.infToggle), 1},
        };

        for (const auto& f : fields)
            EXPECT_NEAR (f.shown, f.expected, 1.0e-6) << f.name << ", opening " << opening;

        // An echo that is switched off draws its panel at 0.4 alpha.
        EXPECT_FLOAT_EQ (fresh.getAlpha(), 0.4f);
        EXPECT_EQ (fresh.timeKnob->valueLabel.getText(), "500 ms");
        EXPECT_EQ (fresh.feedbackKnob->valueLabel.getText(), "60%");
        EXPECT_EQ (fresh.divisionBox.getText(), "1/8 D");
        // No tempo has been set, so the BPM label shows dashes.
        EXPECT_EQ (fresh.bpmLabel.getText(), "-- BPM");
        // Compared after each opening, so a write made by the constructor or by the first panel's
        // destruction is caught.
        EXPECT_EQ (fingerprint(), before) << "opening " << opening;
    }
}

TEST_F (DelayPanelTest, EachControlDrivesTheEcho)
{
    expand();
    std::vector<float> fedBack;
    std::vector<std::array<bool, 3>> bands;
    // The hooks record each call, so the cases can check how often the panel notified and with
    // what values.
    panel->onFeedbackChanged = [&] (float v) { fedBack.push_back (v); };
    panel->onBandsChanged = [&] (bool l, bool m, bool h) { bands.push_back ({l, m, h}); };

    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };

    // Cases run in order on the same panel and echo, and each starts from the state the previous
    // one left. The second DELAY click turns the echo back on, and "INF off after a freeze" relies
    // on "INF on" before it.
    const Case cases[] = {
        {"TIME 750 ms", [&] { turn (*panel->timeKnob, 750.0); },
         [&]
         {
             EXPECT_FLOAT_EQ (delay.delayMs.load(), 750.0f);
             // 750 ms at 48 kHz is 36000 samples.
             EXPECT_EQ (delay.delaySamples.load(), 36000);
             EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "750 ms");
         }},
        {"FEEDBACK 0.8", [&] { turn (*panel->feedbackKnob, 0.8); },
         [&]
         {
             EXPECT_FLOAT_EQ (delay.feedback.load(), 0.8f);
             // Exactly one notification, from this knob turn alone.
             ASSERT_EQ (fedBack.size(), 1u);
             EXPECT_FLOAT_EQ (fedBack.back(), 0.8f);
             EXPECT_EQ (panel->feedbackKnob->valueLabel.getText(), "80%");
         }},
        {"FEEDBACK past unity", [&] { turn (*panel->feedbackKnob, 1.15); },
         [&] { EXPECT_FLOAT_EQ (delay.feedback.load(), 1.15f); }},
        {"WET 0.25", [&] { turn (*panel->wetKnob, 0.25); }, [&] { EXPECT_FLOAT_EQ (delay.mix.load(), 0.25f); }},
        {"TONE 0.6", [&] { turn (*panel->toneKnob, 0.6); }, [&] { EXPECT_FLOAT_EQ (delay.damp.load(), 0.6f); }},
        {"OUTPUT 0.5", [&] { turn (*panel->outputKnob, 0.5); }, [&] { EXPECT_FLOAT_EQ (delay.output.load(), 0.5f); }},
        {"DELAY off", [&] { click (panel->delayToggle); },
         [&]
         {
             EXPECT_FALSE (delay.enabled.load());
             EXPECT_FLOAT_EQ (panel->getAlpha(), 0.4f);
         }},
        {"DELAY on", [&] { click (panel->delayToggle); },
         [&]
         {
             EXPECT_TRUE (delay.enabled.load());
             EXPECT_FLOAT_EQ (panel->getAlpha(), 1.0f);
         }},
        {"INF on", [&] { click (panel->infToggle); },
         [&]
         {
             EXPECT_TRUE (delay.freeze.load());
             // Freezing sets a 0.05 s feedback ramp; leaving a freeze sets 2.2 s.
             EXPECT_FLOAT_EQ (delay.feedbackRampTime.load(), 0.05f);
         }},
        {"INF off after a freeze", [&] { click (panel->infToggle); },
         [&]
         {
             EXPECT_FALSE (delay.freeze.load());
             EXPECT_FLOAT_EQ (delay.feedbackRampTime.load(), 2.2f);
         }},
        {"INF off when not frozen",
         [&]
         {
             // The ramp is set to 0.7 and the toggle lit without notification, so the click turns
             // INF off on an echo that was never frozen. The ramp must then stay at 0.7.
             delay.feedbackRampTime = 0.7f;
             panel->infToggle.setToggleState (true, juce::dontSendNotification);
             click (panel->infToggle);
         },
         [&]
         {
             EXPECT_FALSE (delay.freeze.load());
             EXPECT_FLOAT_EQ (delay.feedbackRampTime.load(), 0.7f);
         }},
        {"S+H on", [&] { click (panel->sampleHoldToggle); }, [&] { EXPECT_TRUE (delay.sandHOn.load()); }},
        {"S+H off",
         [&]
         {
             // Moves the head away from its target; turning S+H off must snap currentDelaySamples
             // back to delaySamples.
             delay.currentDelaySamples = 123;
             click (panel->sampleHoldToggle);
         },
         [&]
         {
             EXPECT_FALSE (delay.sandHOn.load());
             EXPECT_EQ (delay.currentDelaySamples.load(), delay.delaySamples.load());
         }},
        {"SEND 1", [&] { click (panel->send1Toggle); }, [&] { EXPECT_TRUE (delay.send1.load()); }},
        {"SEND 2", [&] { click (panel->send2Toggle); }, [&] { EXPECT_TRUE (delay.send2.load()); }},
        {"LOW band on", [&] { click (panel->bandLowToggle); },
         [&]
         {
             EXPECT_TRUE (delay.bandLow.load());
             EXPECT_FALSE (delay.hpOn.load()); // all three bands: nothing filtered
             EXPECT_FALSE (delay.lpOn.load());
             // This is the first band change of the run, so onBandsChanged has fired exactly once,
             // with all three bands on.
             ASSERT_EQ (bands.size(), 1u);
             EXPECT_EQ (bands.back(), (std::array<bool, 3>{true, true, true}));
         }},
        {"LOW and MID off leave HIGH alone",
         [&]
         {
             click (panel->bandLowToggle);
             click (panel->bandMidToggle);
         },
         [&]
         {
             EXPECT_FALSE (delay.bandMid.load());
             // With only HIGH left, the high-pass is switched on at the upper crossover frequency.
             EXPECT_TRUE (delay.hpOn.load());
             EXPECT_FLOAT_EQ (delay.hpFreq.load(), delay.crossoverHigh.load());
             EXPECT_EQ (bands.back(), (std::array<bool, 3>{false, false, true}));
         }},
        {"HIGH off", [&] { click (panel->bandHighToggle); }, [&] { EXPECT_FALSE (delay.bandTop.load()); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        c.check();
    }
}

TEST_F (DelayPanelTest, TimeKnobSetsTheRepeatSpacingHeard)
{
    expand();
    turn (*panel->timeKnob, 250.0);
    delay.reset(); // the head starts at the new time instead of gliding to it
    // With no feedback only one repeat sounds, so the loudest wet sample marks the first echo of
    // the impulse.
    delay.setFeedback (0.0f);

    // Half a second of 256-sample blocks, 24000 samples, which covers a 250 ms repeat at sample
    // 12000.
    const int block = 256, total = 48000 / 2;
    juce::AudioBuffer<float> buffer (2, block);
    std::vector<float> wet;

    for (int pos = 0; pos < total; pos += block)
    {
        buffer.clear();
        if (pos == 0)
        {
            // A unit impulse on both channels is written into the echo in the first block only.
            // The buffer is cleared again, so process sees silence and its output is the wet
            // signal alone.
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, 1.0f);
            delay.writeInput (juce::dsp::AudioBlock<const float> (buffer), 1.0f);
            buffer.clear();
        }
        juce::dsp::AudioBlock<float> blockView (buffer);
        delay.process (blockView);
        for (int i = 0; i < block; ++i)
            wet.push_back (buffer.getSample (0, i));
    }

    // Index of the sample with the largest magnitude, so a negative peak counts too.
    const auto peakAt =
        std::distance (wet.begin(), std::max_element (wet.begin(), wet.end(),
                                                      [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    // 0.25 x 48000 = 12000 samples; the 48-sample tolerance is 1 ms.
    EXPECT_NEAR ((double) peakAt, 0.25 * 48000.0, 48.0); // within wow and flutter's reach
}

TEST_F (DelayPanelTest, ModeSwitchTurnsTheTimeKnobIntoADivisionSelector)
{
    expand();
    turn (*panel->timeKnob, 600.0);

    // No tempo yet: the knob shows the division, the echo keeps its time.
    pressAt (panel->modeSwitch, 10, 40);
    EXPECT_TRUE (panel->syncEnabled);
    EXPECT_TRUE (panel->modeSwitch.isSync);
    EXPECT_TRUE (panel->syncButton.getToggleState());
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "1/8 D");
    // In SYNC the knob runs over division positions up to 19; in milliseconds it runs up to 1000.
    EXPECT_DOUBLE_EQ (panel->timeKnob->slider.getMaximum(), 19.0);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 600.0f);

    // The second tap of a series brings a tempo and the time follows it.
    panel->tapTempoAt (10000.0);
    // A single tap gives no interval, so no tempo and no change of time.
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 600.0f);
    panel->tapTempoAt (10500.0);
    EXPECT_EQ (panel->bpmLabel.getText(), "120.0 BPM");
    // Taps 500 ms apart make 120 BPM. The default 1/8 D is three quarters of a 500 ms beat, 375
    // ms.
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);

    // Resetting the knob by double-click picks the default division.
    EXPECT_DOUBLE_EQ (panel->timeKnob->slider.getDoubleClickReturnValue(), 12.0);

    // Leaving sync keeps the synced time and shows it in milliseconds again.
    pressAt (panel->modeSwitch, 10, 10);
    EXPECT_FALSE (panel->syncEnabled);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "375 ms");
    EXPECT_DOUBLE_EQ (panel->timeKnob->slider.getMaximum(), 1000.0);
    // The double-click value follows the time just synced, 375 ms, rather than a fixed default.
    EXPECT_DOUBLE_EQ (panel->timeKnob->slider.getDoubleClickReturnValue(), 375.0);

    // Out of sync a tap sets only the tempo.
    panel->tapTempoAt (11000.0);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);

    turn (*panel->timeKnob, 1000.0);
    // One second and longer shows in seconds with two decimals.
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "1.00 s");
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 1000.0f);
}

TEST_F (DelayPanelTest, SyncedTimePerDivisionAndTempo)
{
    expand();
    // Sync is set directly here, without a press on the switch.
    panel->setSyncMode (true);

    // Expected times scale a beat of 60000 / bpm ms by the division. At 120 BPM: 1/4 is 500 ms and
    // 1/8 D 375 ms; DOT multiplies by 1.5, so 1/8 dotted is 375 and 1/4 dotted 750. At 90 BPM 1/4
    // T is 666.67 x 2/3 = 444.44 ms; at 140 BPM 1/16 is 428.57 / 4 = 107.14 ms. The result is kept
    // between 1 and 1000 ms.
    struct Case
    {
        double bpm;
        int division; // TIME knob position
        bool dotted;
        float expectedMs;
        const char* shown;
    };

    // clang-format off
    const Case cases[] = {
        {120.0, 12, false, 375.0f, "1/8 D"},      {120.0, 8, false, 500.0f, "1/4"},
        {120.0, 5, false, 1000.0f, "1/2"},        {120.0, 1, false, 1000.0f, "1/1"}, // a bar: one second at most
        {120.0, 2, false, 1000.0f, "1/1 D"},      {120.0, 4, false, 1000.0f, "3/4"},
        {120.0, 19, false, 41.666668f, "1/32 T"}, {120.0, 11, true, 375.0f, "1/8"},
        {120.0, 8, true, 750.0f, "1/4"},          {90.0, 10, false, 444.44446f, "1/4 T"},
        {140.0, 14, false, 107.14286f, "1/16"},   {60000.0, 19, false, 1.0f, "1/32 T"}, // at least 1 ms
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " BPM, division " + juce::String (c.division));
        // Set without notification, so the dot state takes effect through the knob turn below
        // instead of recomputing the time on its own.
        panel->dotToggle.setToggleState (c.dotted, juce::dontSendNotification);
        tempo.bpm = c.bpm;
        // The panel takes in the new tempo before the knob is turned.
        panel->updateTempoDisplay();
        turn (*panel->timeKnob, c.division);

        EXPECT_NEAR (delay.delayMs.load(), c.expectedMs, 1.0e-3f);
        // The division box follows the knob's position.
        EXPECT_EQ (panel->divisionBox.getSelectedId(), c.division);
        EXPECT_EQ (panel->timeKnob->valueLabel.getText(), c.shown);
    }

    // DOT follows at once while synced.
    tempo.bpm = 120.0;
    turn (*panel->timeKnob, 11);
    panel->dotToggle.setToggleState (false, juce::sendNotificationSync);
    // At 120 BPM, 1/8 is 250 ms without the dot and 375 ms with it; synchronous notification makes
    // the toggle recompute at once.
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 250.0f);
    panel->dotToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);
}

TEST_F (DelayPanelTest, TempoChangesReachTheEchoOnlyWhileSynced)
{
    expand();

    // A host tempo arriving between editor refreshes: the panel's own tick picks it up.
    tempo.bpm = 100.0;
    // The panel's own timer reads the tempo. Out of SYNC only the label follows, and the time
    // stays at the 375 ms default.
    panel->timerCallback();
    EXPECT_EQ (panel->bpmLabel.getText(), "100.0 BPM");
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);

    panel->setSyncMode (true); // 1/8 D at 100 BPM
    // 1/8 D at 100 BPM is 0.75 x 600 = 450 ms.
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 450.0f);

    tempo.bpm = 150.0;
    panel->timerCallback();
    // At 150 BPM: 0.75 x 400 = 300 ms.
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 300.0f);

    tempo.bpm = 75.0;
    panel->updateTempoDisplay();
    // At 75 BPM: 0.75 x 800 = 600 ms.
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 600.0f);

    // The division box moves the knob and the time with it.
    panel->divisionBox.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "1/4");
    // 1/4 at 75 BPM is one beat, 800 ms.
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 800.0f);

    // A refresh shows the division the echo plays; nothing moves.
    panel->refreshFromEngine();
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "1/4");
    EXPECT_EQ (panel->divisionBox.getSelectedId(), 8);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 800.0f);
    EXPECT_TRUE (panel->syncEnabled);

    // An echo time set elsewhere that is another division at this tempo: the knob names it.
    delay.setDelayMs (400.0f);
    panel->refreshFromEngine();
    // 400 ms at 75 BPM is half of an 800 ms beat, 1/8, at position 11.
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "1/8");
    EXPECT_EQ (panel->divisionBox.getSelectedId(), 11);
    EXPECT_TRUE (panel->modeSwitch.isSync);

    // One that no division gives takes the panel out of SYNC, showing the time the echo plays.
    delay.setDelayMs (620.0f);
    panel->refreshFromEngine();
    EXPECT_FALSE (panel->syncEnabled);
    EXPECT_FALSE (panel->modeSwitch.isSync);
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "620 ms");
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 620.0f);
}

TEST_F (DelayPanelTest, NoUsableTempoLeavesTheEchoTimeAlone)
{
    expand();
    turn (*panel->timeKnob, 420.0);
    panel->setSyncMode (true);

    // Zero, negative, infinite and NaN tempos must all count as no tempo.
    for (double bpm : {0.0, -120.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE (bpm);
        tempo.bpm = bpm;
        panel->updateTempoDisplay();
        panel->timerCallback();
        // Position 5 is 1/2; without a usable tempo the echo keeps its 420 ms.
        turn (*panel->timeKnob, 5);
        EXPECT_FLOAT_EQ (delay.delayMs.load(), 420.0f);
        EXPECT_EQ (panel->bpmLabel.getText(), "-- BPM");

        // Awaiting a tempo, a refresh keeps SYNC and the division the first tempo will play.
        panel->refreshFromEngine();
        EXPECT_TRUE (panel->syncEnabled);
        EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "1/2");
    }
}

TEST_F (DelayPanelTest, DivisionOutsideTheTableFallsBackWhenSyncStarts)
{
    expand();
    panel->divisionBox.setSelectedId (0, juce::dontSendNotification); // as a preset with a bad division leaves it
    tempo.bpm = 120.0;

    panel->setSyncMode (true);
    // Sync falls back to position 12, 1/8 D, which is 375 ms at 120 BPM.
    EXPECT_EQ (panel->divisionBox.getSelectedId(), 12);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);
}

TEST_F (DelayPanelTest, TempoRequestIsAskedWhenSyncStartsWithoutATempo)
{
    int requests = 0;
    panel->onTempoRequest = [&] { ++requests; };

    panel->setSyncMode (true);
    EXPECT_EQ (requests, 1);
    // Without a tempo, exactly one request is made and the label shows that the panel is waiting.
    EXPECT_EQ (panel->bpmLabel.getText(), "...detecting");

    panel->setSyncMode (false);
    tempo.bpm = 120.0;
    panel->setSyncMode (true);
    // With a tempo already known, entering SYNC asks for nothing more and applies 1/8 D at once.
    EXPECT_EQ (requests, 1);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);
}

TEST_F (DelayPanelTest, TapButtonTapsTheSharedTempoRecord)
{
    expand();
    click (panel->tapButton);
    // One tap records its time but no interval; an interval needs a second tap.
    EXPECT_GT (tempo.lastTapMs, 0.0);
    EXPECT_EQ (tempo.tapIntervals.size(), 0);
}

//==============================================================================
TEST_F (DelayPanelTest, CollapsedPanelShowsOnlyDelayAndASummary)
{
    // Collapsed, every child except the DELAY toggle has empty bounds, so nothing else can be seen
    // or clicked.
    for (auto* c : panel->getChildren())
    {
        if (c == &panel->delayToggle)
            EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (6, 7, 70, 24));
        else
            EXPECT_TRUE (c->getBounds().isEmpty()) << c->getComponentID() << " " << c->getName();
    }

    // Shows the echo's defaults: 375 ms, feedback 0.31 as 31% and wet 1.0 as 100%, each field set
    // apart by the same separator.
    EXPECT_EQ (panel->getSummaryText(),
               juce::String::fromUTF8 ("TIME 375ms  \xe2\x80\xa2  FB 31%  \xe2\x80\xa2  WET 100%"));

    // 1234.9 ms shows as 1234, so the milliseconds are truncated; 0.333 shows as 33%.
    delay.setDelayMs (1234.9f);
    delay.setFeedback (0.5f);
    delay.mix = 0.333f;
    EXPECT_EQ (panel->getSummaryText(),
               juce::String::fromUTF8 ("TIME 1234ms  \xe2\x80\xa2  FB 50%  \xe2\x80\xa2  WET 33%"));

    // Fields that hold no number still give a readable line.
    delay.delayMs = nanF;
    delay.feedback = std::numeric_limits<float>::infinity();
    delay.mix = nanF;
    // A NaN time shows as 1 ms, and infinite feedback or a NaN mix shows as 0%.
    EXPECT_EQ (panel->getSummaryText(), juce::String::fromUTF8 ("TIME 1ms  \xe2\x80\xa2  FB 0%  \xe2\x80\xa2  WET 0%"));
}

TEST_F (DelayPanelTest, CollapsedStripLightsSegmentsFromTheEchoLevel)
{
    struct Case
    {
        float level;
        int lit;
    };
    // Twelve segments: 0.02 lights one, 0.2 six and 0.4 all twelve. Larger levels stay at twelve,
    // and negative, NaN and infinite levels light none.
    const Case cases[] = {{0.0f, 0},  {0.02f, 1}, {0.2f, 6}, {0.4f, 12},
                          {3.0f, 12}, {-1.0f, 0}, {nanF, 0}, {std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ (DelayPanel::litSegmentsForLevel (c.level), c.lit) << c.level;

    float level = 0.0f;
    panel->getMeterLevel = [&] { return level; };
    const int y = 20;
    // Centre of segment i: the strip starts 167 px from the right edge, with segments 9 px apart,
    // sampled 3 px in.
    auto segmentX = [&] (int i) { return 752 - 167 + 9 * i + 3; };

    const auto dark = render();
    level = 0.4f;
    const auto lit = render();

    // Segments 0 to 8 must light green and 9 and up redder; each lit segment must be at least 30%
    // brighter than when dark.
    for (int i : {0, 8, 9, 11})
    {
        SCOPED_TRACE (i);
        const auto off = dark.getPixelAt (segmentX (i), y);
        const auto on = lit.getPixelAt (segmentX (i), y);
        EXPECT_GT (on.getBrightness(), off.getBrightness() * 1.3f);

        if (i <= 8)
            EXPECT_GT (on.getGreen(), on.getRed()); // green
        else
            EXPECT_GT (on.getRed(), on.getGreen() * 1.2f); // amber and orange
    }
    // Segment 9 has more green than segment 11, which tells the middle colour from the last.
    EXPECT_GT (lit.getPixelAt (segmentX (9), y).getGreen(),
               lit.getPixelAt (segmentX (11), y).getGreen()); // amber vs orange
}

TEST_F (DelayPanelTest, ExpandedLayoutAtSevenHundredBySeventy)
{
    bool seenExpanded = false;
    // The hook reads the flag itself, so it shows that expanded is already set when the hook
    // fires.
    panel->onExpandedChanged = [&] { seenExpanded = panel->expanded; };
    panel->setSize (700, 40);
    // At 700 px wide the glyph lies 20 px from the right edge.
    pressAt (*panel, 700 - 20, 10);
    EXPECT_TRUE (panel->expanded);
    EXPECT_TRUE (seenExpanded); // the hook sees the new state
    panel->setSize (700, 170);

    EXPECT_EQ (panel->timeKnob->getBounds(), juce::Rectangle<int> (70, 64, 66, 98));
    // Knob columns are 114 px apart from x 70, so OUTPUT, the fifth, sits at 70 + 4 x 114 = 526.
    EXPECT_EQ (panel->outputKnob->getX(), 70 + 4 * 114);
    EXPECT_EQ (panel->modeSwitch.getBounds(), juce::Rectangle<int> (32, 64, 29, 86));
    EXPECT_EQ (panel->vuMeter.getBounds(), juce::Rectangle<int> (628, 78, 52, 84));
    EXPECT_EQ (panel->meterCaptionArea, juce::Rectangle<int> (628, 64, 52, 14));
    EXPECT_EQ (panel->presetScreen.getBounds(), juce::Rectangle<int> (86, 7, 120, 24));
    EXPECT_EQ (panel->prevPresetArrow.getX(), 212);
    EXPECT_EQ (panel->nextPresetArrow.getX(), 230);
    EXPECT_EQ (panel->tapButton.getBounds(), juce::Rectangle<int> (12, 35, 34, 20));
    // The expanded layout hides the division box and INF: both keep empty bounds.
    EXPECT_TRUE (panel->divisionBox.getBounds().isEmpty());
    EXPECT_TRUE (panel->infToggle.getBounds().isEmpty());

    // A click beside the glyph does nothing; on it the panel folds up again.
    pressAt (*panel, 700 - 31, 10);
    EXPECT_TRUE (panel->expanded);
    pressAt (*panel, 700 - 7, 6);
    EXPECT_FALSE (panel->expanded);
    EXPECT_TRUE (panel->timeKnob->getBounds().isEmpty());
    EXPECT_EQ (panel->modeSwitch.getBounds(), juce::Rectangle<int> (32, 64, 29, 86)); // clipped away below 40 px

    // Too small to lay out: children keep their places.
    panel->setSize (15, 15);
    EXPECT_EQ (panel->delayToggle.getBounds(), juce::Rectangle<int> (6, 7, 70, 24));
}

TEST_F (DelayPanelTest, RefreshIgnoresFieldsThatHoldNoNumber)
{
    expand();
    delay.delayMs = nanF;
    delay.feedback = std::numeric_limits<float>::infinity();
    delay.enabled = false;

    panel->refreshFromEngine();
    // The NaN time and the infinite feedback are skipped, so the knobs keep 375 and 0.31. The
    // valid enabled flag is still taken and dims the panel.
    EXPECT_DOUBLE_EQ (panel->timeKnob->slider.getValue(), 375.0);
    EXPECT_DOUBLE_EQ (panel->feedbackKnob->slider.getValue(), 0.31f);
    EXPECT_FALSE (panel->delayToggle.getToggleState());
    EXPECT_FLOAT_EQ (panel->getAlpha(), 0.4f);

    panel->getMeterLevel = [] { return nanF; };
    panel->timerCallback(); // must not pass the bad level on
    // Painting must still produce an image after the bad level.
    EXPECT_FALSE (render().isNull());
}

TEST_F (DelayPanelTest, PaintsAtEverySizeWithoutTrouble)
{
    for (auto size : {juce::Point<int> (752, 40), juce::Point<int> (752, 170), juce::Point<int> (300, 170),
                      juce::Point<int> (8, 8), juce::Point<int> (7, 7)})
    {
        // The expanded flag is set directly, so each size is laid out in the state its height
        // suggests; the 8 and 7 px sizes probe the smallest cases.
        panel->expanded = size.y > 40;
        panel->setSize (size.x, size.y);
        panel->resized();
        const auto image = render();
        EXPECT_EQ (image.getWidth(), size.x);
    }
}

//==============================================================================
TEST_F (DelayPanelTest, ArrowsStepThroughTheFactoryEchoes)
{
    expand();

    struct Step
    {
        fqt::StepArrowButton* arrow;
        const char* shown;
        float delayMs, feedback, mix, damp, output;
    };
    const Step steps[] = {
        {&panel->nextPresetArrow, "1/8 DUB", 214.0f, 0.45f, 0.5f, 0.4f, 1.0f}, // nothing chosen yet: row 1
        {&panel->prevPresetArrow, "SLAPBACK", 110.0f, 0.18f, 0.45f, 0.15f, 1.0f},
        {&panel->prevPresetArrow, "SIREN TAIL", 333.0f, 0.66f, 0.58f, 0.6f, 1.0f}, // wraps to the last
        {&panel->prevPresetArrow, "WASH (LONG)", 750.0f, 0.7f, 0.5f, 0.8f, 0.9f},
        {&panel->nextPresetArrow, "SIREN TAIL", 333.0f, 0.66f, 0.58f, 0.6f, 1.0f},
        {&panel->nextPresetArrow, "SLAPBACK", 110.0f, 0.18f, 0.45f, 0.15f, 1.0f}, // and back to the first
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.shown);
        click (*s.arrow);
        EXPECT_EQ (panel->presetScreen.getButtonText(), s.shown);
        EXPECT_FLOAT_EQ (delay.delayMs.load(), s.delayMs);
        EXPECT_FLOAT_EQ (delay.feedback.load(), s.feedback);
        EXPECT_FLOAT_EQ (delay.mix.load(), s.mix);
        EXPECT_FLOAT_EQ (delay.damp.load(), s.damp);
        EXPECT_FLOAT_EQ (delay.output.load(), s.output);
        // The feedback knob moves with the echo, so the panel shows the row it applied.
        EXPECT_FLOAT_EQ ((float) panel->feedbackKnob->slider.getValue(), s.feedback);
    }

    const auto before = delay.delayMs.load();
    // Indices 12 and -1 lie outside the table and change neither the echo nor the index left by
    // the last step.
    panel->applyFactoryPreset (12);
    panel->applyFactoryPreset (-1);
    EXPECT_FLOAT_EQ (delay.delayMs.load(), before);
    EXPECT_EQ (panel->presetIndex, 0);

    // Only the five echo values move: bands, freeze and the on switch stay.
    delay.bandLow = true;
    panel->applyFactoryPreset (4);
    EXPECT_TRUE (delay.bandLow.load());
    // Row 4 sets 440 ms and 90% feedback, both shown on the knobs.
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "440 ms");
    EXPECT_EQ (panel->feedbackKnob->valueLabel.getText(), "90%");
}

TEST_F (DelayPanelTest, InitReturnsTheEchoToItsDefaults)
{
    expand();
    click (panel->nextPresetArrow);
    click (panel->nextPresetArrow); // row 2
    click (panel->infToggle);
    click (panel->bandLowToggle);
    click (panel->delayToggle);
    ASSERT_FALSE (delay.enabled.load());

    // INIT resets time, feedback, freeze and bands, switches the echo back on and clears the
    // preset name.
    click (panel->initButton);

    EXPECT_FLOAT_EQ (delay.delayMs.load(), 375.0f);
    EXPECT_FLOAT_EQ (delay.feedback.load(), 0.31f);
    EXPECT_FALSE (delay.freeze.load());
    EXPECT_FALSE (delay.bandLow.load());
    EXPECT_TRUE (delay.enabled.load());
    EXPECT_FLOAT_EQ (panel->getAlpha(), 1.0f);
    EXPECT_TRUE (panel->delayToggle.getToggleState());
    EXPECT_FALSE (panel->bandLowToggle.getToggleState());
    EXPECT_FALSE (panel->infToggle.getToggleState());
    EXPECT_EQ (panel->presetScreen.getButtonText(), "PRESET");
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "375 ms");

    // The arrows carry on from the last factory row.
    click (panel->nextPresetArrow);
    // Row 2 was chosen last, so the next arrow gives row 3.
    EXPECT_EQ (panel->presetScreen.getButtonText(), "1/4 ECHO");

    // In SYNC awaiting a tempo, a row's milliseconds are no division: the panel leaves SYNC
    // and shows them.
    panel->setSyncMode (true);
    panel->applyFactoryPreset (7);
    // Row 7 is 500 ms, which SYNC without a tempo cannot name as a division.
    EXPECT_FLOAT_EQ (delay.delayMs.load(), 500.0f);
    EXPECT_FALSE (panel->syncEnabled);
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "500 ms");

    // At a tempo where the row's time is a division, SYNC stays and names it.
    tempo.bpm = 120.0;
    panel->setSyncMode (true);
    panel->applyFactoryPreset (7);
    EXPECT_TRUE (panel->syncEnabled);
    // At 120 BPM, 500 ms is one beat, 1/4.
    EXPECT_EQ (panel->timeKnob->valueLabel.getText(), "1/4");
}

//==============================================================================
TEST_F (DelayPanelTest, TapeCharacterShowsAndWritesTheEchosCharacter)
{
    // The call-out sizes itself to 600 x 220 on construction.
    TapeCharacterCallout content (delay);
    EXPECT_EQ (content.getWidth(), 600);
    EXPECT_EQ (content.getHeight(), 220);

    // Each case points at the TapeDelay member its knob writes, so one loop checks all eight knobs
    // against their own fields.
    struct Case
    {
        int knob;
        float shownAtOpen;
        double turnTo;
        std::atomic<float> TapeDelay::*field;
        float expected;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0.5f, 2.5, &TapeDelay::wowRate, 2.5f},       {1, 0.4f, 1.0, &TapeDelay::wowDepth, 1.0f},
        {2, 6.0f, 12.0, &TapeDelay::flutterRate, 12.0f}, {3, 0.08f, 0.3, &TapeDelay::flutterDepth, 0.3f},
        {4, 1.5f, 3.0, &TapeDelay::saturation, 3.0f},    {5, 4500.0f, 8000.0, &TapeDelay::tapeLPFreq, 8000.0f},
        {6, 2.0f, 10.0, &TapeDelay::sandHRate, 10.0f},   {7, 100.0f, 400.0, &TapeDelay::sandHDepth, 400.0f},
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        auto& knob = content.getKnob (c.knob);
        EXPECT_NEAR (knob.slider.getValue(), c.shownAtOpen, 1.0e-6);
        EXPECT_EQ (knob.getParentComponent(), &content);
        knob.slider.setValue (c.turnTo, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ ((delay.*c.field).load(), c.expected);
    }

    // HEAD LP has 5000 Hz at its centre; reopening shows what was last written.
    auto& head = content.getKnob (5);
    // The HEAD LP knob has 5000 Hz at mid-travel, while the echo opened at 4500 Hz.
    EXPECT_NEAR (head.slider.proportionOfLengthToValue (0.5), 5000.0, 1.0e-6);

    delay.wowRate = nanF; // a bad field opens at the bottom of its range
    TapeCharacterCallout reopened (delay);
    // Reopening shows the 8000 Hz and 400 that the loop above wrote.
    EXPECT_NEAR (reopened.getKnob (5).slider.getValue(), 8000.0, 1.0e-3);
    EXPECT_NEAR (reopened.getKnob (7).slider.getValue(), 400.0, 1.0e-3);
    // The NaN wow rate opens at 0.
    EXPECT_DOUBLE_EQ (reopened.getKnob (0).slider.getValue(), 0.0);
}

// A host deletes the editor and then the instrument. The call-out writes the echo while it is
// open, so none may be left on the desktop once the panel is gone.
TEST_F (DelayPanelTest, TapeCharacterCallOutClosesWithThePanel)
{
    if (!testing_support::canOpenDesktopWindows())
        GTEST_SKIP() << "the call-out is a desktop window: it needs a display and a JUCE application";

    // Searches the desktop's top-level components for a call-out box and returns the first one
    // found.
    const auto findCallOut = []() -> juce::CallOutBox*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return box;
        return nullptr;
    };

    auto echo = std::make_unique<TapeDelay>();
    echo->prepare ({48000.0, 512, 2});
    auto owner = std::make_unique<DelayPanel> (echo.get(), &tempo);
    // click runs the message loop, so the call-out is on the desktop before the search.
    click (owner->tapeCharacterButton);

    auto* box = findCallOut();
    ASSERT_NE (box, nullptr);
    TapeCharacterCallout* content = nullptr;
    for (auto* child : box->getChildren())
        if (auto* callOut = dynamic_cast<TapeCharacterCallout*> (child))
            content = callOut;
    ASSERT_NE (content, nullptr);

    // A SafePointer goes null when the knob is deleted, so it shows whether the call-out's content
    // went with the panel.
    juce::Component::SafePointer<KnobComponent> wowRate (&content->getKnob (0));
    turn (*wowRate, 2.5);
    EXPECT_FLOAT_EQ (echo->wowRate.load(), 2.5f);

    // The panel first and then the echo, in the order a host deletes editor and instrument.
    owner.reset();
    echo.reset();
    EXPECT_EQ (findCallOut(), nullptr);
    EXPECT_EQ (wowRate, nullptr);

    if (wowRate != nullptr)
        turn (*wowRate, 1.0); // what the user could still do: a write into the freed echo
}

TEST_F (DelayPanelTest, DockedTapeCharacterWritesTheSameFieldsInTwoRows)
{
    TapeCharacterPanel docked (&delay);
    docked.setLookAndFeel (&lnf);
    docked.setSize (600, 228);

    // Area 572 x 200 from (14, 14); header 32; rows of 80 and (168 - 88 - 4) = 76; columns of 143.
    EXPECT_EQ (docked.getKnob (0).getBounds(), juce::Rectangle<int> (18, 48, 135, 76));
    EXPECT_EQ (docked.getKnob (3).getBounds(), juce::Rectangle<int> (14 + 3 * 143 + 4, 48, 143 - 8, 76));
    EXPECT_EQ (docked.getKnob (4).getBounds(), juce::Rectangle<int> (18, 48 + 80 + 8 - 2 + 2, 135, 72));

    docked.getKnob (5).slider.setValue (25000.0, juce::sendNotificationSync); // beyond the knob: its top
    // The echo receives the knob's top value, 20000 Hz.
    EXPECT_FLOAT_EQ (delay.tapeLPFreq.load(), 20000.0f);
    docked.getKnob (1).slider.setValue (1.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (delay.wowDepth.load(), 1.5f);

    // Too small to lay out: the knobs stay where they were.
    const auto before = docked.getKnob (7).getBounds();
    docked.setSize (39, 300);
    EXPECT_EQ (docked.getKnob (7).getBounds(), before);

    juce::Image image (juce::Image::ARGB, 600, 228, true);
    juce::Graphics g (image);
    docked.setSize (600, 228);
    docked.paintEntireComponent (g, false);
    // The panel's background fill reaches the pixel at (1, 1).
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff111111));
    docked.setLookAndFeel (nullptr);
}
} // namespace
