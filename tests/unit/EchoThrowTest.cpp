#include "unit/MouseEvents.h"
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/effects/DelayFactoryPresets.h"
#include "ui/effects/DelayPresetFile.h"
#include "ui/effects/TempoSync.h"

// SPIN and INF as a musician plays them, through the editor's pads and keys into the siren
// section's compact echo block, measured from the echo they leave in the rendered audio. Only the
// echo is heard: the dry siren is muted and nothing goes to the spring. A wail fills the echo loop
// for one period, then the send closes, so every later window of the output is the loop alone and
// the ratio of two neighbouring windows is the loop's gain.

namespace
{
constexpr double echoRate = 48000.0;
constexpr int echoBlock = 480;      // 10 ms
constexpr int windowSamples = 4800; // 100 ms: one echo period
constexpr float echoPeriodMs = 100.0f;

struct EchoRig
{
    KlaxtorAudioProcessor processor;
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    std::set<int> keysDown;
    std::vector<double> windows; // RMS of each 100 ms window of the left output

    // The window opens on a fresh instrument, or on one that restored `session` first.
    explicit EchoRig (double echoPanelFeedback, const juce::MemoryBlock* session = nullptr)
    {
        processor.stopTimer();
        if (session != nullptr)
            processor.setStateInformation (session->getData(), (int) session->getSize());

        // Set before the engine is prepared, so no level ramps in from its default.
        processor.mixer.dryMute = true;
        processor.mixer.reverbSend = 0.0f;
        processor.prepareToPlay (echoRate, echoBlock);
        editor = std::make_unique<KlaxtorAudioProcessorEditor> (processor);
        editor->stopTimer(); // ticked by hand
        editor->getMasterStrip().stopTimer();
        editor->getSirenPanel().stopTimer();
        editor->keyboardFocusSource = [] { return true; };
        editor->keyStateSource = [this] (int keyCode) { return keysDown.count (keyCode) > 0; };

        processor.tapeDelay.setDelayMs (echoPeriodMs);

        // The echo panel's FEEDBACK: a setting the compact block's own FDBK knob (0.35) never sees.
        editor->getDelayPanel().feedbackKnob->slider.setValue (echoPanelFeedback, juce::sendNotificationSync);
    }

    ~EchoRig() { editor.reset(); }

    void render (int numWindows)
    {
        juce::AudioBuffer<float> buffer (2, echoBlock);
        juce::MidiBuffer midi;

        for (int w = 0; w < numWindows; ++w)
        {
            double sum = 0.0;

            for (int done = 0; done < windowSamples; done += echoBlock)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                for (int i = 0; i < echoBlock; ++i)
                    sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
            }

            windows.push_back (std::sqrt (sum / windowSamples));
        }
    }

    // One period of wail into the echo, then the send closes: the loop is all that sounds.
    void throwWail()
    {
        editor->handlePadAction (PadBank::trigger, true);
        render (1);
        processor.mixer.delaySend = 0.0f;
        editor->handlePadAction (PadBank::trigger, false);
    }

    double gainAt (size_t window) const { return windows[window + 1] / windows[window]; }

    double meanGain (size_t from, size_t to) const
    {
        double sum = 0.0;
        for (size_t w = from; w < to; ++w)
            sum += gainAt (w);
        return sum / (double) (to - from);
    }

    void tick() { editor->timerCallback(); }

    void pressKey (int keyCode)
    {
        keysDown.insert (keyCode);
        tick();
    }

    void releaseKey (int keyCode)
    {
        keysDown.erase (keyCode);
        tick();
    }

    // One block carrying one message, as the host sends it, then one tick of the processor's
    // timer, which hands it to the MIDI mappings.
    void sendController (int number, int value)
    {
        juce::AudioBuffer<float> buffer (2, echoBlock);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
        processor.processBlock (buffer, midi);
        processor.timerCallback();
    }

    // A press and release of a button, as the mouse gives them.
    static void click (juce::Component& button)
    {
        const auto e = testing_support::mouseEventAt (button, {5.0f, 5.0f});
        button.mouseDown (e);
        button.mouseUp (e);
    }

    void clickPad (PadBank::PadId id)
    {
        auto& pad = *editor->getPadBank().getPad (id);
        const auto press = testing_support::mouseEventAt (pad, {5.0f, 5.0f});
        pad.mouseDown (press);
        pad.mouseUp (press);
    }

    bool padLit (PadBank::PadId id) { return editor->getPadBank().getPad (id)->lit; }
};

struct EchoThrowTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

// How SPIN is held: by its pad or by its key.
struct SpinGesture
{
    const char* name;
    std::function<void (EchoRig&, bool)> hold;
};

const SpinGesture spinGestures[] = {
    {"SPIN pad", [] (EchoRig& rig, bool down) { rig.editor->getPadBank().onPad (PadBank::spin, down); }},
    {"E key",
     [] (EchoRig& rig, bool down)
     {
         if (down)
             rig.pressKey ('E');
         else
             rig.releaseKey ('E');
     }},
};
} // namespace

//==============================================================================
// SPIN swells the loop past unity while held; let go, the gain glides back over 1.6 s to the
// feedback the echo had when the spin started (the echo panel's 0.6 or 0.8), not to the compact
// block's own FDBK knob (0.35), which never follows the echo.
TEST_F (EchoThrowTest, SpinSwellsTheEchoAndGlidesBackToItsFeedbackOverOnePointSixSeconds)
{
    constexpr size_t pressAt = 2, releaseAt = 16; // windows: 1.4 s of spin
    constexpr size_t glideWindows = 16;           // 1.6 s

    for (const double feedback : {0.6, 0.8})
        for (const auto& gesture : spinGestures)
        {
            SCOPED_TRACE (juce::String (gesture.name) + ", echo feedback " + juce::String (feedback));

            EchoRig plain (feedback), spun (feedback);
            for (auto* rig : {&plain, &spun})
                rig->throwWail();

            plain.render ((int) (releaseAt + 30 - 1));
            spun.render ((int) (pressAt - 1));
            gesture.hold (spun, true);
            EXPECT_TRUE (spun.editor->getSirenPanel().spinActive);
            spun.render ((int) (releaseAt - pressAt));
            gesture.hold (spun, false);
            EXPECT_FALSE (spun.editor->getSirenPanel().spinActive);
            spun.render (30);

            // Left alone the echo fades; spun, it swells and holds its level.
            const double plainGain = plain.meanGain (2, 8);
            EXPECT_LT (plainGain, feedback);
            EXPECT_LT (plain.windows[releaseAt], 0.05 * plain.windows[pressAt]);
            EXPECT_GT (spun.meanGain (pressAt + 1, pressAt + 4), 1.02);
            EXPECT_GT (spun.windows[releaseAt], spun.windows[pressAt]);

            // Half a second after letting go the loop still rings far longer than at its
            // feedback: the gain is gliding, not jumping back.
            EXPECT_GT (spun.gainAt (releaseAt + 4), plainGain + 0.12);

            // Once the glide is over, the loop decays exactly as it did before the spin.
            const double after = spun.meanGain (releaseAt + glideWindows + 2, releaseAt + glideWindows + 8);
            EXPECT_NEAR (after, plainGain, 0.03);

            // What the echo's feedback is now, and the block remembers no spin.
            EXPECT_FLOAT_EQ (spun.processor.tapeDelay.feedback.load(), (float) feedback);
        }
}

// A spin released twice (the pad and the key let go one after the other) or released without a
// press leaves the echo's feedback alone.
TEST_F (EchoThrowTest, SpinReleasedTwiceOrWithoutAPressLeavesTheFeedback)
{
    EchoRig rig (0.6);
    auto& siren = rig.editor->getSirenPanel();
    auto& echo = rig.processor.tapeDelay;

    siren.handleControl ("siren_spin", false);
    EXPECT_FLOAT_EQ (echo.feedback.load(), 0.6f);

    rig.editor->getPadBank().onPad (PadBank::spin, true);
    rig.pressKey ('E'); // both held: the second press must not take 1.1 as the feedback to return to
    EXPECT_FLOAT_EQ (echo.feedback.load(), 1.1f);
    rig.releaseKey ('E');
    EXPECT_FLOAT_EQ (echo.feedback.load(), 0.6f);
    EXPECT_FLOAT_EQ (echo.feedbackRampTime.load(), 1.6f);
    rig.editor->getPadBank().onPad (PadBank::spin, false);
    EXPECT_FLOAT_EQ (echo.feedback.load(), 0.6f);
}

// Closing the window while SPIN is held lets the echo glide back rather than howl on.
TEST_F (EchoThrowTest, ClosingTheWindowDuringASpinLetsTheEchoGlideBack)
{
    EchoRig rig (0.6);
    auto& pad = *rig.editor->getPadBank().getPad (PadBank::spin);
    pad.mouseDown (testing_support::mouseEventAt (pad, {5.0f, 5.0f}));
    ASSERT_FLOAT_EQ (rig.processor.tapeDelay.feedback.load(), 1.1f);

    rig.editor.reset();
    EXPECT_FLOAT_EQ (rig.processor.tapeDelay.feedback.load(), 0.6f);
    EXPECT_FLOAT_EQ (rig.processor.tapeDelay.feedbackRampTime.load(), 1.6f);
}

// Whatever sets the echo's feedback while SPIN is held (a restored session, an echo preset, the
// echo panel's knob) is what the echo keeps once SPIN lets go, what the compact block shows as
// the level to return to, and what the session then saves; a change that leaves the feedback
// alone (a program, a slot) lets SPIN glide back to the feedback from before the swell.
TEST_F (EchoThrowTest, AFeedbackSetDuringASpinOutlastsItsRelease)
{
    constexpr float before = 0.6f, loaded = 0.45f;

    KlaxtorAudioProcessor source;
    source.stopTimer();
    source.tapeDelay.setFeedback (loaded);
    juce::MemoryBlock session;
    source.getStateInformation (session);
    const auto preset = DelayPresetFile::createElement ({source.tapeDelay, defaultSyncDivisionId});
    const auto presetFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Throw.fqdelay");
    ASSERT_FLOAT_EQ (delayFactoryPresets[1].feedback, loaded); // "1/8 DUB"

    const struct
    {
        const char* name;
        std::function<void (EchoRig&)> change;
        float kept, rampSeconds; // the echo's feedback once SPIN is let go, and its glide
    } changes[] = {
        {"a restored session",
         [&] (EchoRig& rig) { rig.processor.setStateInformation (session.getData(), (int) session.getSize()); }, loaded,
         0.05f},
        {"the echo panel's LOAD",
         [&] (EchoRig& rig) { rig.editor->getDelayPanel().loadPresetFromFile (*preset, presetFile); }, loaded, 0.05f},
        {"the echo preset menu",
         [&] (EchoRig& rig) { rig.editor->getDelayPanel().quickLoadPreset (*preset, presetFile); }, loaded, 0.05f},
        {"a factory echo", [] (EchoRig& rig) { rig.editor->getDelayPanel().applyFactoryPreset (1); }, loaded, 0.05f},
        {"the echo panel's FEEDBACK",
         [] (EchoRig& rig)
         { rig.editor->getDelayPanel().feedbackKnob->slider.setValue (loaded, juce::sendNotificationSync); },
         loaded, 0.05f},
        {"a program", [] (EchoRig& rig) { rig.processor.setCurrentProgram (6); }, before, 1.6f},
        {"a slot from its pad",
         [] (EchoRig& rig)
         {
             rig.editor->getPadBank().onPad (PadBank::s4, true);
             rig.editor->getPadBank().onPad (PadBank::s4, false);
         },
         before, 1.6f},
        {"nothing", [] (EchoRig&) {}, before, 1.6f},
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        EchoRig rig (before);
        auto& echo = rig.processor.tapeDelay;
        auto& block = *rig.editor->getSirenPanel().miniDelay;

        rig.editor->getPadBank().onPad (PadBank::spin, true);
        ASSERT_FLOAT_EQ (echo.feedback.load(), MiniDelayControls::spinFeedback);
        c.change (rig);
        rig.tick();
        EXPECT_NEAR (block.feedbackKnob->slider.getValue(), c.kept, 1.0e-6);

        rig.editor->getPadBank().onPad (PadBank::spin, false);
        EXPECT_FLOAT_EQ (echo.feedback.load(), c.kept);
        EXPECT_FLOAT_EQ (echo.feedbackRampTime.load(), c.rampSeconds);

        juce::MemoryBlock saved;
        rig.processor.getStateInformation (saved);
        KlaxtorAudioProcessor reopened;
        reopened.stopTimer();
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_FLOAT_EQ (reopened.tapeDelay.feedback.load(), c.kept);
    }
}

//==============================================================================
// INF from its pad or its key: the loop holds its level for as long as it is latched, then
// decays again once it is let go, gliding out over about two seconds.
TEST_F (EchoThrowTest, InfPadAndKeyFreezeAndReleaseTheEcho)
{
    const struct
    {
        const char* name;
        std::function<void (EchoRig&)> toggle;
    } gestures[] = {
        {"INF pad", [] (EchoRig& rig) { rig.clickPad (PadBank::inf); }},
        {"I key",
         [] (EchoRig& rig)
         {
             rig.pressKey ('I');
             rig.releaseKey ('I');
         }},
    };

    constexpr size_t freezeAt = 2, releaseAt = 22;

    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.name);
        EchoRig plain (0.3), frozen (0.3);
        auto& block = *frozen.editor->getSirenPanel().miniDelay;

        for (auto* rig : {&plain, &frozen})
            rig->throwWail();

        plain.render ((int) releaseAt + 40 - 1);
        frozen.render ((int) freezeAt - 1);

        gesture.toggle (frozen);
        frozen.tick();
        EXPECT_TRUE (frozen.processor.tapeDelay.freeze.load());
        EXPECT_TRUE (block.infButton.getToggleState());
        EXPECT_TRUE (frozen.padLit (PadBank::inf));

        frozen.render ((int) (releaseAt - freezeAt));
        gesture.toggle (frozen);
        frozen.tick();
        EXPECT_FALSE (frozen.processor.tapeDelay.freeze.load());
        EXPECT_FALSE (block.infButton.getToggleState());
        EXPECT_FALSE (frozen.padLit (PadBank::inf));
        frozen.render (40);

        // Unfrozen the echo is gone within two seconds; frozen, two seconds later it is as loud
        // as a second after the freeze.
        EXPECT_LT (plain.windows[releaseAt], 1.0e-4 * plain.windows[freezeAt]);
        const double held = frozen.windows[freezeAt + 10];
        EXPECT_GT (held, 0.1 * frozen.windows[freezeAt - 1]);
        EXPECT_NEAR (frozen.windows[releaseAt - 1] / held, 1.0, 0.1);

        // Let go, it fades: slowly at first, gone four seconds later.
        EXPECT_GT (frozen.windows[releaseAt + 5], 0.3 * held);
        EXPECT_LT (frozen.windows[releaseAt + 39], 0.02 * held);
    }
}

//==============================================================================
// Opening the window never changes the sound: an echo that the restored session had switched off
// stays off (both its switches show it off), until a SPIN throws it on again.
TEST_F (EchoThrowTest, OpeningTheWindowLeavesAnEchoThatWasOffSilent)
{
    juce::MemoryBlock session;
    {
        KlaxtorAudioProcessor saved;
        saved.stopTimer();
        saved.tapeDelay.enabled = false;
        saved.getStateInformation (session);
    }

    EchoRig rig (0.6, &session);

    EXPECT_FALSE (rig.processor.tapeDelay.enabled.load());
    EXPECT_FALSE (rig.editor->getSirenPanel().miniDelay->onButton.getToggleState());
    EXPECT_FALSE (rig.editor->getDelayPanel().delayToggle.getToggleState());

    rig.editor->handlePadAction (PadBank::trigger, true);
    rig.render (4);
    EXPECT_EQ (*std::max_element (rig.windows.begin(), rig.windows.end()), 0.0);

    // SPIN throws the echo: it switches it on.
    rig.editor->handlePadAction (PadBank::spin, true);
    EXPECT_TRUE (rig.processor.tapeDelay.enabled.load());
    rig.render (3);
    EXPECT_GT (rig.windows.back(), 1.0e-3);
    rig.editor->handlePadAction (PadBank::spin, false);
    rig.editor->handlePadAction (PadBank::trigger, false);
}

//==============================================================================
// SPIN throws the echo on even when its DELAY switch had it off, and from that moment the echo
// panel shows it playing: the switch is lit and the section no longer dimmed, through the
// release and the ticks after it, so the next click on DELAY switches the echo off, whether SPIN
// came from its pad, its key or a controller learned for it.
TEST_F (EchoThrowTest, TheDelaySwitchShowsTheEchoSpinSwitchedOn)
{
    constexpr int spinController = 20;
    const SpinGesture gestures[] = {
        spinGestures[0],
        spinGestures[1],
        {"learned controller", [] (EchoRig& rig, bool down) { rig.sendController (spinController, down ? 127 : 0); }},
    };

    for (const bool echoOn : {false, true})
        for (const auto& gesture : gestures)
        {
            SCOPED_TRACE (juce::String (gesture.name) + (echoOn ? ", echo on" : ", echo switched off"));
            EchoRig rig (0.6);
            auto& echo = rig.processor.tapeDelay;
            auto& panel = rig.editor->getDelayPanel();

            auto& mapper = rig.processor.midiMapper;
            mapper.setLearnMode (true);
            ASSERT_TRUE (mapper.armTarget ("ui_spin"));
            rig.sendController (spinController, 64);
            ASSERT_EQ (mapper.getMappingLabel ("ui_spin"), "CC" + juce::String (spinController));
            rig.sendController (spinController, 0);

            ASSERT_TRUE (echo.enabled.load());
            if (!echoOn)
                EchoRig::click (panel.delayToggle);

            ASSERT_EQ (echo.enabled.load(), echoOn);
            ASSERT_EQ (panel.delayToggle.getToggleState(), echoOn);

            gesture.hold (rig, true);
            ASSERT_TRUE (rig.editor->getSirenPanel().spinActive);
            EXPECT_TRUE (echo.enabled.load());
            EXPECT_TRUE (panel.delayToggle.getToggleState()) << "the switch missed the echo SPIN switched on";
            EXPECT_EQ (panel.getAlpha(), 1.0f) << "the section stayed dimmed";

            gesture.hold (rig, false);
            rig.tick();
            panel.timerCallback();
            EXPECT_TRUE (echo.enabled.load());
            EXPECT_TRUE (panel.delayToggle.getToggleState());

            EchoRig::click (panel.delayToggle);
            EXPECT_FALSE (echo.enabled.load()) << "one click did not switch the echo off";
            EXPECT_FALSE (panel.delayToggle.getToggleState());
            EXPECT_LT (panel.getAlpha(), 1.0f);
        }
}
