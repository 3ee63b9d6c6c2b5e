#include "unit/MouseEvents.h"
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "unit/TestHelpers.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/effects/DelayPresetFile.h"
#include "ui/effects/TempoSync.h"
#include "ui/lookandfeel/PresetMenuIds.h"

// The editor's heartbeat, keys and pads, headless: the timer is ticked by hand and the keyboard
// is read from a key state the tests set, with the window's focus likewise injected.

namespace
{
using Editor = KlaxtorAudioProcessorEditor;
using Pad = PadBank::PadId;

struct TimerFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    bool focused = true;
    std::set<int> keysDown;

    TimerFixture()
    {
        processor.prepareToPlay (44100.0, 512);
        editor = std::make_unique<Editor> (processor);
        editor->stopTimer(); // ticked by hand
        editor->getMasterStrip().stopTimer();
        editor->getSirenPanel().stopTimer();
        editor->keyboardFocusSource = [this] { return focused; };
        editor->keyStateSource = [this] (int keyCode) { return keysDown.count (keyCode) > 0; };
    }

    ~TimerFixture() override { editor.reset(); }

    void tick() { editor->timerCallback(); }

    void keyDown (int keyCode)
    {
        keysDown.insert (keyCode);
        tick();
    }

    void keyUp (int keyCode)
    {
        keysDown.erase (keyCode);
        tick();
    }

    bool padLit (Pad pad) { return editor->getPadBank().getPad (pad)->lit; }

    // One block of audio; returns its peak. The processor takes the holds and crash requests here.
    float renderBlock()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return juce::jmax (buffer.getMagnitude (0, 0, 512), buffer.getMagnitude (1, 0, 512));
    }

    std::array<bool, 4> sweepHolds()
    {
        renderBlock();
        const auto& se1 = processor.sirenVoice.se1;
        return {se1.wailFastHold.load(), se1.wailSlowHold.load(), se1.riseHold.load(), se1.diveHold.load()};
    }
};
} // namespace

//==============================================================================
using KlaxtorAudioProcessorEditorTimer = TimerFixture;

// Each flag is taken with an exchange; a refresh pulls the sections to the engine. When both
// refresh flags are up, the second waits for the next tick and refreshes again.
TEST_F (KlaxtorAudioProcessorEditorTimer, RefreshFlagsAreTakenAndRefreshTheSections)
{
    struct Step
    {
        bool raiseEditorFlag, raiseKnobFlag;
        bool refreshed;
        bool editorFlagAfter, knobFlagAfter;
    };

    // clang-format off
    const Step steps[] = {
        { false, false, false, false, false },
        { true, false, true, false, false },
        { false, true, true, false, false },
        { true, true, true, false, true },    // both: refresh now ...
        { false, false, true, false, false }, // ... and once more on the next tick
        { false, false, false, false, false },
    };
    // clang-format on

    float level = 0.1f;
    for (const auto& step : steps)
    {
        level += 0.1f;
        processor.sirenVoice.volume = level;
        processor.sirenVoice.tone = level;
        if (step.raiseEditorFlag)
            processor.editorRefreshPending = true;
        if (step.raiseKnobFlag)
            processor.knobRefreshPending = true;

        const double stripBefore = editor->getMasterStrip().levelKnob->slider.getValue();
        const double toneBefore = editor->getSirenPanel().toneKnob->slider.getValue();
        tick();

        SCOPED_TRACE (juce::String ("level ") + juce::String (level));
        const double strip = editor->getMasterStrip().levelKnob->slider.getValue();
        const double tone = editor->getSirenPanel().toneKnob->slider.getValue();
        if (step.refreshed)
        {
            EXPECT_NEAR (strip, level, 1.0e-6);
            EXPECT_NEAR (tone, level, 1.0e-6);
        }
        else
        {
            EXPECT_EQ (strip, stripBefore);
            EXPECT_EQ (tone, toneBefore);
        }
        EXPECT_EQ (processor.editorRefreshPending.load(), step.editorFlagAfter);
        EXPECT_EQ (processor.knobRefreshPending.load(), step.knobFlagAfter);
    }
}

TEST_F (KlaxtorAudioProcessorEditorTimer, TempoFlagIsTaken)
{
    processor.tempoChangedPending = true;
    tick();
    EXPECT_FALSE (processor.tempoChangedPending.load());
}

TEST_F (KlaxtorAudioProcessorEditorTimer, MidiLampStaysLitThroughABurstAndFadesEightTicksAfter)
{
    EXPECT_FALSE (editor->isMidiLampLit());

    // A message every 100 ms (every third tick) keeps the lamp on without a gap.
    for (int t = 0; t < 30; ++t)
    {
        if (t % 3 == 0)
            processor.midiActivity = true;
        tick();
        EXPECT_TRUE (editor->isMidiLampLit()) << "tick " << t;
        EXPECT_FALSE (processor.midiActivity.load());
    }

    // The last message came at tick 27: ticks 28 and 29 were lit, so five more stay lit.
    for (int t = 0; t < 5; ++t)
    {
        tick();
        EXPECT_TRUE (editor->isMidiLampLit()) << "after " << t;
    }
    tick();
    EXPECT_FALSE (editor->isMidiLampLit());
}

TEST_F (KlaxtorAudioProcessorEditorTimer, PadsFollowTheEngineAndOnlyThoseFive)
{
    auto& siren = editor->getSirenPanel();

    struct Case
    {
        Pad pad;
        std::function<void (bool)> set;
    };

    const Case cases[] = {
        {PadBank::trigger, [&] (bool on) { processor.sirenVoice.gate = on; }},
        {PadBank::hold, [&] (bool on) { siren.holdButton.setToggleState (on, juce::dontSendNotification); }},
        {PadBank::spin, [&] (bool on) { siren.spinActive = on; }},
        {PadBank::inf, [&] (bool on) { processor.tapeDelay.freeze = on; }},
        {PadBank::mute, [&] (bool on) { processor.mixer.dryMute = on; }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (editor->getPadBank().getPad (c.pad)->label);
        c.set (true);
        tick();
        EXPECT_TRUE (padLit (c.pad));
        c.set (false);
        tick();
        EXPECT_FALSE (padLit (c.pad));
    }

    // Pads with no engine state keep whatever the mouse or the keys gave them.
    for (const Pad pad : {PadBank::s1, PadBank::fast, PadBank::dive, PadBank::crash})
    {
        editor->getPadBank().setPadLit (pad, true);
        tick();
        EXPECT_TRUE (padLit (pad)) << pad;
    }
}

TEST_F (KlaxtorAudioProcessorEditorTimer, OptionsButtonOfTheWindowIsHiddenOnceTheEditorSitsInIt)
{
    tick(); // no parent yet: nothing to look for, and the look is repeated later

    juce::Component window;
    juce::TextButton options ("Options"), other ("Other");
    window.addAndMakeVisible (options);
    window.addAndMakeVisible (other);
    window.addAndMakeVisible (*editor);

    tick();
    EXPECT_FALSE (options.isVisible());
    EXPECT_TRUE (other.isVisible());

    // Only once: a button shown again afterwards is left alone.
    options.setVisible (true);
    tick();
    EXPECT_TRUE (options.isVisible());

    window.removeChildComponent (editor.get());
}

//==============================================================================
using KlaxtorAudioProcessorEditorPads = TimerFixture;

// Every pad press and release through the bank's callback, as the mouse delivers it.
TEST_F (KlaxtorAudioProcessorEditorPads, EachPadDrivesItsAction)
{
    auto& bank = editor->getPadBank();
    auto& siren = editor->getSirenPanel();
    ASSERT_TRUE (bank.onPad != nullptr);

    // Sweeps: the processor hands the pad's hold to the SE-1 engine at the next block.
    const Pad sweeps[] = {PadBank::fast, PadBank::slow, PadBank::rise, PadBank::dive};
    for (int i = 0; i < 4; ++i)
    {
        bank.onPad (sweeps[i], true);
        auto holds = sweepHolds();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (holds[(size_t) k], k == i) << "sweep " << i << " hold " << k;

        bank.onPad (sweeps[i], false);
        holds = sweepHolds();
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE (holds[(size_t) k]) << "sweep " << i << " released, hold " << k;
    }

    // TRIGGER and the slot pads open the gate while held.
    for (const Pad pad : {PadBank::trigger, PadBank::s1, PadBank::s2, PadBank::s3, PadBank::s4})
    {
        bank.onPad (pad, true);
        EXPECT_TRUE (processor.sirenVoice.gate.load()) << pad;
        bank.onPad (pad, false);
        EXPECT_FALSE (processor.sirenVoice.gate.load()) << pad;
    }

    // HOLD latches the siren on, and off again.
    bank.onPad (PadBank::hold, true);
    EXPECT_TRUE (processor.sirenVoice.gate.load());
    EXPECT_TRUE (siren.holdButton.getToggleState());
    bank.onPad (PadBank::hold, false);
    EXPECT_FALSE (processor.sirenVoice.gate.load());
    EXPECT_FALSE (siren.holdButton.getToggleState());

    // SPIN is the siren section's echo throw.
    bank.onPad (PadBank::spin, true);
    EXPECT_TRUE (siren.spinActive);
    bank.onPad (PadBank::spin, false);
    EXPECT_FALSE (siren.spinActive);

    // MUTE silences the dry siren only.
    bank.onPad (PadBank::mute, true);
    EXPECT_TRUE (processor.mixer.dryMute.load());
    bank.onPad (PadBank::mute, false);
    EXPECT_FALSE (processor.mixer.dryMute.load());
}

TEST_F (KlaxtorAudioProcessorEditorPads, CrashStrikesTheSpringsOnPressOnly)
{
    auto& bank = editor->getPadBank();
    processor.sirenVoice.gate = false;
    EXPECT_EQ (renderBlock(), 0.0f); // silence: nothing rings yet

    bank.onPad (PadBank::crash, false); // a release requests nothing
    EXPECT_EQ (renderBlock(), 0.0f);

    bank.onPad (PadBank::crash, true);
    float loudest = 0.0f;
    for (int i = 0; i < 8; ++i)
        loudest = juce::jmax (loudest, renderBlock());
    EXPECT_GT (loudest, 1.0e-3f);
}

TEST_F (KlaxtorAudioProcessorEditorPads, MousePressOnAPadReachesTheEngine)
{
    auto& pad = *editor->getPadBank().getPad (PadBank::mute);
    const auto press = testing_support::mouseEventAt (pad, {5.0f, 5.0f});

    pad.mouseDown (press);
    EXPECT_TRUE (processor.mixer.dryMute.load());
    tick();
    EXPECT_TRUE (pad.lit);

    pad.mouseDown (press);
    EXPECT_FALSE (processor.mixer.dryMute.load());
    tick();
    EXPECT_FALSE (pad.lit);
}

//==============================================================================
using KlaxtorAudioProcessorEditorKeyboard = TimerFixture;

// Every momentary key lights its pad while held and acts on press and release.
TEST_F (KlaxtorAudioProcessorEditorKeyboard, MomentaryKeysLightTheirPadsWhileHeld)
{
    struct Case
    {
        int key;
        Pad pad;
        std::function<bool()> actionOn; // the engine state the key holds
    };

    const auto holdIs = [this] (int which) { return [this, which] { return sweepHolds()[(size_t) which]; }; };
    const auto gateOpen = [this] { return processor.sirenVoice.gate.load(); };

    // clang-format off
    const Case cases[] = {
        {' ', PadBank::trigger, gateOpen}, {'W', PadBank::fast, holdIs (0)},
        {'S', PadBank::slow, holdIs (1)},  {'R', PadBank::rise, holdIs (2)},
        {'D', PadBank::dive, holdIs (3)},  {'E', PadBank::spin, [this] { return editor->getSirenPanel().spinActive; }},
        {'1', PadBank::s1, gateOpen},      {'2', PadBank::s2, gateOpen},
        {'3', PadBank::s3, gateOpen},      {'4', PadBank::s4, gateOpen},
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::charToString ((juce::juce_wchar) c.key));
        keyDown (c.key);
        EXPECT_TRUE (padLit (c.pad));
        EXPECT_TRUE (c.actionOn());

        tick(); // held: nothing changes
        EXPECT_TRUE (padLit (c.pad));
        EXPECT_TRUE (c.actionOn());

        keyUp (c.key);
        EXPECT_FALSE (padLit (c.pad));
        EXPECT_FALSE (c.actionOn());
    }
}

TEST_F (KlaxtorAudioProcessorEditorKeyboard, LatchingKeysFlipOncePerPress)
{
    struct Case
    {
        int key;
        Pad pad;
        std::function<bool()> latched;
    };

    const Case cases[] = {
        {'H', PadBank::hold, [this] { return editor->getSirenPanel().holdButton.getToggleState(); }},
        {'M', PadBank::mute, [this] { return processor.mixer.dryMute.load(); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::charToString ((juce::juce_wchar) c.key));

        // Held for about a second: one latch.
        keyDown (c.key);
        for (int i = 0; i < 30; ++i)
            tick();
        EXPECT_TRUE (padLit (c.pad));
        EXPECT_TRUE (c.latched());

        keyUp (c.key);
        EXPECT_TRUE (padLit (c.pad));
        EXPECT_TRUE (c.latched());

        keyDown (c.key);
        EXPECT_FALSE (padLit (c.pad));
        EXPECT_FALSE (c.latched());
        keyUp (c.key);
        EXPECT_FALSE (c.latched());
    }

    // HOLD's latch opens the siren's gate.
    keyDown ('H');
    EXPECT_TRUE (processor.sirenVoice.gate.load());
    keyUp ('H');
    keyDown ('H');
    EXPECT_FALSE (processor.sirenVoice.gate.load());
}

TEST (KlaxtorAudioProcessorEditorCrashKey, HeldCrashKeyStrikesOnce)
{
    // Two instruments that differ only in how long C is held render the same: holding asks
    // for no second strike.
    const auto run = [] (int ticksHeld)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        KlaxtorAudioProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        Editor editor (processor);
        editor.stopTimer();
        bool cDown = true;
        editor.keyboardFocusSource = [] { return true; };
        editor.keyStateSource = [&cDown] (int keyCode) { return keyCode == 'C' && cDown; };

        std::vector<float> peaks;
        for (int i = 0; i < 12; ++i)
        {
            cDown = i < ticksHeld;
            editor.timerCallback();
            EXPECT_EQ (editor.getPadBank().getPad (PadBank::crash)->lit, cDown) << "tick " << i;

            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            peaks.push_back (juce::jmax (buffer.getMagnitude (0, 0, 512), buffer.getMagnitude (1, 0, 512)));
        }
        return peaks;
    };

    const auto heldLong = run (10);
    const auto tapped = run (1);

    EXPECT_GT (*std::max_element (heldLong.begin(), heldLong.end()), 1.0e-3f);
    EXPECT_EQ (heldLong, tapped);
}

TEST_F (KlaxtorAudioProcessorEditorKeyboard, LosingFocusReleasesHeldKeys)
{
    keyDown (' ');
    keysDown.insert ('W');
    tick();
    EXPECT_TRUE (processor.sirenVoice.gate.load());
    EXPECT_TRUE (padLit (PadBank::trigger));
    EXPECT_TRUE (padLit (PadBank::fast));

    // Another window takes focus while the keys are still physically held.
    focused = false;
    tick();
    EXPECT_FALSE (processor.sirenVoice.gate.load());
    EXPECT_FALSE (padLit (PadBank::trigger));
    EXPECT_FALSE (padLit (PadBank::fast));
    EXPECT_FALSE (sweepHolds()[0]);

    // Keys pressed without focus do nothing, latching ones included.
    keyDown ('M');
    keyDown ('2');
    EXPECT_FALSE (processor.mixer.dryMute.load());
    EXPECT_FALSE (padLit (PadBank::s2));

    // Focus back with keys held: they act on the first tick, as keys held at opening do.
    focused = true;
    tick();
    EXPECT_TRUE (processor.mixer.dryMute.load());
    EXPECT_TRUE (padLit (PadBank::s2));
    EXPECT_TRUE (processor.sirenVoice.gate.load());
}

TEST_F (KlaxtorAudioProcessorEditorKeyboard, WithoutAWindowNoKeyIsRead)
{
    // The real focus test: an editor on no desktop window has no focus.
    editor->keyboardFocusSource = nullptr;
    keyDown (' ');
    EXPECT_FALSE (processor.sirenVoice.gate.load());
    EXPECT_FALSE (padLit (PadBank::trigger));
}

//==============================================================================
using KlaxtorAudioProcessorEditorWiring = TimerFixture;

TEST_F (KlaxtorAudioProcessorEditorWiring, SectionsSitInTheirPlacesAndDriveTheEngine)
{
    auto& surface = editor->getDesignSurface();
    EXPECT_EQ (surface.getChildComponent (0), &editor->getSirenPanel());
    EXPECT_EQ (surface.getChildComponent (3), &editor->getMasterStrip());
    EXPECT_EQ (surface.getChildComponent (4), &editor->getPadBank());
    EXPECT_EQ (editor->getMasterStrip().getBounds(), juce::Rectangle<int> (1436, 38, 80, 216));
    EXPECT_EQ (editor->getPadBank().getBounds(), juce::Rectangle<int> (8, 258, 1508, 84));
    EXPECT_EQ (editor->getMasterStrip().mixer, &processor.mixer);

    // The LEVEL knob writes the siren's volume, clamped; a level that is not a number is dropped.
    auto& strip = editor->getMasterStrip();
    strip.levelKnob->slider.setValue (0.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.sirenVoice.volume.load(), 0.4f);
    strip.setLevel (1.7f);
    EXPECT_FLOAT_EQ (processor.sirenVoice.volume.load(), 1.0f);
    strip.setLevel (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (processor.sirenVoice.volume.load(), 1.0f);
    processor.sirenVoice.volume = 0.25f;
    EXPECT_FLOAT_EQ (strip.getLevel(), 0.25f);

    // The siren section's sends land in the mixer.
    auto& siren = editor->getSirenPanel();
    siren.onDelaySendChanged (0.3f);
    siren.onReverbSendChanged (0.6f);
    EXPECT_FLOAT_EQ (processor.mixer.delaySend.load(), 0.3f);
    EXPECT_FLOAT_EQ (processor.mixer.reverbSend.load(), 0.6f);
    siren.onDelaySendChanged (std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ (processor.mixer.delaySend.load(), 0.3f);

    // Collapsing the siren section from its own glyph shrinks the window by 176 design units.
    const int before = editor->getHeight();
    siren.expanded = false;
    siren.onExpandedChanged();
    EXPECT_EQ (before - editor->getHeight(), juce::roundToInt (176.0f * processor.uiScale.load()));
    EXPECT_FALSE (editor->isSirenSectionExpanded());
}

TEST (KlaxtorAudioProcessorEditorSlots, OpeningTakesTheSessionsSlotsWithoutMarkingThemValid)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    processor.slotsValid = true;
    processor.sirenSlots[2].valid = true;
    processor.sirenSlots[2].pitch = 612.0f;

    {
        Editor editor (processor);
        EXPECT_FLOAT_EQ (editor.getSirenPanel().slots[2].pitch, 612.0f);
        EXPECT_TRUE (editor.getSirenPanel().slots[2].valid);
    }

    KlaxtorAudioProcessor fresh;
    {
        Editor editor (fresh);
        EXPECT_FALSE (fresh.slotsValid);
        for (size_t i = 0; i < fresh.sirenSlots.size(); ++i)
            EXPECT_FLOAT_EQ (fresh.sirenSlots[i].pitch, editor.getSirenPanel().slots[i].pitch);
    }
}

TEST_F (KlaxtorAudioProcessorEditorWiring, EchoAndReverbShareOneExpandedStateAndFollowTheEngine)
{
    auto& echo = editor->getDelayPanel();
    auto& reverb = editor->getReverbPanel();
    EXPECT_EQ (editor->getDesignSurface().getChildComponent (1), &echo);
    EXPECT_EQ (editor->getDesignSurface().getChildComponent (2), &reverb);
    EXPECT_FALSE (echo.expanded);
    EXPECT_FALSE (reverb.expanded);

    // Expanding either expands both and grows the window by 130 design units; collapsing
    // either collapses both.
    const int collapsedHeight = editor->getHeight();
    echo.expanded = true;
    echo.onExpandedChanged();
    EXPECT_TRUE (reverb.expanded);
    EXPECT_TRUE (editor->isEffectsRowExpanded());
    EXPECT_EQ (editor->getHeight() - collapsedHeight, juce::roundToInt (130.0f * processor.uiScale.load()));
    EXPECT_EQ (echo.getHeight(), 170);
    EXPECT_EQ (reverb.getHeight(), 170);

    reverb.expanded = false;
    reverb.onExpandedChanged();
    EXPECT_FALSE (echo.expanded);
    EXPECT_EQ (editor->getHeight(), collapsedHeight);

    // The meters read the engine's return levels.
    processor.tapeDelay.outputLevel = 0.375f;
    processor.springReverb.outputLevel = 0.625f;
    EXPECT_FLOAT_EQ (echo.getMeterLevel(), 0.375f);
    EXPECT_FLOAT_EQ (reverb.getMeterLevel(), 0.625f);

    // A refresh pulls the echo's controls to the engine; a tempo change reaches its display.
    processor.tapeDelay.feedback = 0.33f;
    processor.knobRefreshPending = true;
    tick();
    EXPECT_NEAR (echo.feedbackKnob->slider.getValue(), 0.33, 1.0e-6);

    processor.tempo.bpm = 128.0;
    tick();
    EXPECT_NE (echo.bpmLabel.getText(), "128.0 BPM"); // no flag, no update
    processor.tempoChangedPending = true;
    tick();
    EXPECT_EQ (echo.bpmLabel.getText(), "128.0 BPM");
}

// The compact echo block in the siren section shows every time and feedback the echo panel sets,
// at once, and writes nothing back: settings beyond its own knobs' reach (below 20 ms, above 95 %)
// stay in the echo, and in the session, as the echo panel set them.
TEST_F (KlaxtorAudioProcessorEditorWiring, TheCompactEchoBlockFollowsTheEchoPanel)
{
    auto& echo = editor->getDelayPanel();
    auto& block = *editor->getSirenPanel().miniDelay;
    const auto presetFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Echo.fqdelay");
    const auto presetOf = [] (float ms, float feedback)
    {
        TapeDelay source;
        source.prepare ({48000.0, 512, 2});
        source.setDelayMs (ms);
        source.setFeedback (feedback);
        return DelayPresetFile::createElement ({source, defaultSyncDivisionId});
    };
    const auto loaded = presetOf (12.0f, 1.05f), quick = presetOf (1500.0f, 0.2f);
    const auto turn = [] (KnobComponent& knob, double v) { knob.slider.setValue (v, juce::sendNotificationSync); };

    // In this order, each changes what the one before left.
    const struct
    {
        const char* name;
        std::function<void()> change;
        float timeMs, feedback; // what the echo holds after it
    } changes[] = {
        {"FEEDBACK past unity", [&] { turn (*echo.feedbackKnob, 1.12); }, 375.0f, 1.12f},
        {"TIME 5 ms", [&] { turn (*echo.timeKnob, 5.0); }, 5.0f, 1.12f},
        {"a factory echo", [&] { echo.applyFactoryPreset (8); }, 600.0f, 0.95f}, // "STEPPERS THROW"
        {"LOAD", [&] { echo.loadPresetFromFile (*loaded, presetFile); }, 12.0f, 1.05f},
        {"the preset menu", [&] { echo.quickLoadPreset (*quick, presetFile); }, 1500.0f, 0.2f},
        {"INIT", [&] { echo.resetToDefault(); }, 375.0f, 0.31f},
        {"SYNC at 100 BPM",
         [&]
         {
             processor.tempo.bpm = 100.0;
             echo.setSyncMode (true); // "1/8 D"
         },
         450.0f, 0.31f},
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        c.change();

        EXPECT_NEAR (block.timeKnob->slider.getValue(), juce::jlimit (20.0f, 2000.0f, c.timeMs), 1.0e-3);
        EXPECT_NEAR (block.feedbackKnob->slider.getValue(), juce::jlimit (0.0f, 0.95f, c.feedback), 1.0e-6);

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        KlaxtorAudioProcessor reopened;
        reopened.stopTimer();
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());

        for (const auto* delay : {&processor.tapeDelay, &reopened.tapeDelay})
        {
            EXPECT_FLOAT_EQ (delay->delayMs.load(), c.timeMs);
            EXPECT_FLOAT_EQ (delay->feedback.load(), c.feedback);
        }
    }
}

namespace
{
// What the window shows of the engine against what the engine holds: the siren's sends, level,
// SE-1 knobs and route, the echo's knobs and switch, the master level, and the preset screen.
void expectTheWindowShowsTheEngine (KlaxtorAudioProcessorEditor& editor, KlaxtorAudioProcessor& processor,
                                    const juce::String& screen)
{
    auto& siren = editor.getSirenPanel();
    auto& droma = *siren.dromaPanel;
    auto& echo = editor.getDelayPanel();
    auto& voice = processor.sirenVoice;
    const auto& se1 = voice.se1;
    const auto& delay = processor.tapeDelay;
    const auto value = [] (const std::unique_ptr<KnobComponent>& k) { return k->slider.getValue(); };

    const struct
    {
        const char* name;
        double shown, engine;
    } shown[] = {
        {"delay send", value (siren.delaySendKnob), processor.mixer.delaySend.load()},
        {"delay send on", siren.delaySendButton.getToggleState() ? 1.0 : 0.0,
         processor.mixer.delaySend.load() > 0.0f ? 1.0 : 0.0},
        {"reverb send", value (siren.reverbSendKnob), processor.mixer.reverbSend.load()},
        {"reverb send on", siren.reverbSendButton.getToggleState() ? 1.0 : 0.0,
         processor.mixer.reverbSend.load() > 0.0f ? 1.0 : 0.0},
        {"output", value (siren.outputKnob), voice.volume.load()},
        {"master level", value (editor.getMasterStrip().levelKnob), voice.volume.load()},
        {"frequency", value (droma.frequencyKnob), se1.shPitch.load()},
        {"speed", value (droma.speedKnob), se1.shRate.load()},
        {"depth", value (droma.depthKnob), se1.shDepth.load()},
        {"charge", value (droma.chargeKnob), se1.shCharge.load()},
        {"route", droma.routeCells[juce::jlimit (0, 3, se1.shRoute.load())]->selected ? 1.0 : 0.0, 1.0},
        {"echo time", value (echo.timeKnob), delay.delayMs.load()},
        {"echo feedback", value (echo.feedbackKnob), delay.feedback.load()},
        {"echo on", echo.delayToggle.getToggleState() ? 1.0 : 0.0, delay.enabled.load() ? 1.0 : 0.0},
    };

    for (const auto& s : shown)
        EXPECT_NEAR (s.shown, s.engine, 1.0e-4 * std::max (1.0, std::abs (s.engine))) << s.name;

    EXPECT_EQ (siren.presetButton.getButtonText(), screen);
}
} // namespace

// Every change that does not come from the window's own controls shows on it at the next tick:
// a program, a restored session, a slot recalled from its pad, a learned MIDI control and host
// automation.
TEST_F (KlaxtorAudioProcessorEditorWiring, EveryOutsideChangeShowsOnTheWindow)
{
    expectTheWindowShowsTheEngine (*editor, processor, "CLASSIC WAIL");

    processor.setCurrentProgram (6); // ALARM FAST
    tick();
    expectTheWindowShowsTheEngine (*editor, processor, "ALARM FAST");

    // A session with a sound of its own, the echo off at 500 ms and no echo send, and a siren
    // screen that names nothing (as after INIT): the session names what its screen named.
    KlaxtorAudioProcessor other;
    other.stopTimer();
    other.sirenVoice.se1.shPitch = 777.0f;
    other.sirenVoice.se1.shRoute = 3;
    other.sirenVoice.se1.shRate = 7.5f;
    other.sirenVoice.volume = 0.3f;
    other.mixer.delaySend = 0.0f;
    other.mixer.reverbSend = 0.4f;
    other.tapeDelay.enabled = false;
    other.tapeDelay.setDelayMs (500.0f);
    other.tapeDelay.setFeedback (0.6f);
    other.sirenSoundName.forget();
    juce::MemoryBlock custom;
    other.getStateInformation (custom);
    processor.setStateInformation (custom.getData(), (int) custom.getSize());
    tick();
    expectTheWindowShowsTheEngine (*editor, processor, "PRESET"); // a sound of no name

    // A session that holds a factory sound as it was applied names it.
    other.setCurrentProgram (3); // BELLS TWO
    juce::MemoryBlock factory;
    other.getStateInformation (factory);
    processor.setStateInformation (factory.getData(), (int) factory.getSize());
    tick();
    expectTheWindowShowsTheEngine (*editor, processor, "BELLS TWO");

    // A slot recalled from its pad brings its sends and level; the default S4 is DEEP ALARM.
    processor.sirenSlots[1].reverbSend = 0.0f;
    processor.sirenSlots[1].delaySend = 0.35f;
    processor.sirenSlots[1].shPitch = 610.0f;
    processor.editorRefreshPending = true; // as a restored session hands its slots over
    tick();
    // (The master strip follows the level on a tick of its own.)
    editor->getPadBank().onPad (Pad::s2, true);
    editor->getPadBank().onPad (Pad::s2, false);
    editor->getMasterStrip().timerCallback();
    expectTheWindowShowsTheEngine (*editor, processor, "PRESET");
    EXPECT_FLOAT_EQ (processor.mixer.delaySend.load(), 0.35f);
    editor->getPadBank().onPad (Pad::s4, true);
    editor->getPadBank().onPad (Pad::s4, false);
    editor->getMasterStrip().timerCallback();
    expectTheWindowShowsTheEngine (*editor, processor, "DEEP ALARM");

    // Host automation of the delay send, then a learned controller turning it down to nothing:
    // its toggle goes off.
    auto* send = processor.apvts.getParameter ("dlySend");
    send->setValueNotifyingHost (0.8f);
    tick();
    expectTheWindowShowsTheEngine (*editor, processor, "DEEP ALARM");
    ASSERT_FLOAT_EQ (processor.mixer.delaySend.load(), 0.8f);

    const auto maps = juce::parseXML (
        R"(<KlaxtorSession><MidiMappings><Map cc="20" ch="0" param="dlySend"/></MidiMappings></KlaxtorSession>)");
    processor.midiMapper.readXml (*maps);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 0);
    processor.processBlock (buffer, midi);
    processor.timerCallback();
    ASSERT_FLOAT_EQ (processor.mixer.delaySend.load(), 0.0f);
    tick();
    expectTheWindowShowsTheEngine (*editor, processor, "DEEP ALARM");
    EXPECT_FALSE (editor->getSirenPanel().delaySendButton.getToggleState());
}

// The same changes reach controls the user has put in modes of their own (both echo times in
// SYNC, HOLD latched), where a refresh reshapes a knob whose listener writes: each refresh only
// reads. The session saved after the change is the one saved after the window's next ticks, and
// the host hears of nothing the window did.
TEST_F (KlaxtorAudioProcessorEditorWiring, RefreshesInTheControlsOwnModesWriteNothingBack)
{
    struct HeardByHost : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;

    const auto saved = [this]
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    };

    // Sessions whose echo time a division gives at 120 BPM (1/4 in both echo controls), and one
    // no division gives.
    const auto sessionWithEchoAt = [] (float ms, float shPitch)
    {
        KlaxtorAudioProcessor other;
        other.stopTimer();
        other.sirenVoice.se1.shPitch = shPitch;
        other.sirenVoice.se1.shRoute = 2;
        other.mixer.reverbSend = 0.4f;
        other.tapeDelay.setDelayMs (ms);
        other.tapeDelay.setFeedback (0.7f);
        other.springReverb.outFilt.setEnabled (true);
        other.springReverb.outFilt.setHighPass (true);
        other.springReverb.outFilt.setCutoff (1234.0f);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        return state;
    };
    const auto onADivision = sessionWithEchoAt (500.0f, 640.0f);
    const auto offTheDivisions = sessionWithEchoAt (437.0f, 555.0f);

    auto& siren = editor->getSirenPanel();
    processor.tempo.bpm = 120.0;
    editor->getDelayPanel().setSyncMode (true);
    siren.miniDelay->setSyncMode (true);
    editor->getPadBank().onPad (Pad::hold, true);
    processor.addListener (&host);

    const auto restore = [this] (const juce::MemoryBlock& state)
    { processor.setStateInformation (state.getData(), (int) state.getSize()); };

    const struct
    {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"program change", [&] { processor.setCurrentProgram (6); }},
        {"session whose echo time is a division", [&] { restore (onADivision); }},
        {"session whose echo time is no division", [&] { restore (offTheDivisions); }},
        {"slot recalled from its pad",
         [&]
         {
             editor->getPadBank().onPad (Pad::s3, true);
             editor->getPadBank().onPad (Pad::s3, false);
         }},
        {"host automation", [&] { processor.apvts.getParameter ("dlySend")->setValueNotifyingHost (0.3f); }},
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        change.make();
        processor.timerCallback(); // the instrument reports what the change itself moved
        const auto before = saved();
        host.changes = 0;

        for (int i = 0; i < 3; ++i)
        {
            tick();
            for (juce::Timer* timer :
                 std::initializer_list<juce::Timer*>{&siren, siren.miniDelay.get(), &editor->getDelayPanel(),
                                                     &editor->getReverbPanel(), &editor->getMasterStrip()})
                timer->timerCallback();
        }

        processor.timerCallback();
        EXPECT_TRUE (saved() == before);
        EXPECT_EQ (host.changes, 0);
    }

    processor.removeListener (&host);
}

// The preset screen names the sound last applied in every window opened later, and the arrows
// step on from it; opening a window names nothing of its own.
TEST (KlaxtorAudioProcessorEditorPresetScreen, ALaterWindowNamesTheSoundTheLastOneApplied)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    processor.stopTimer();

    {
        Editor editor (processor);
        auto& siren = editor.getSirenPanel();
        EXPECT_EQ (siren.presetButton.getButtonText(), "CLASSIC WAIL");
        siren.presetNextButton.onClick();
        siren.presetNextButton.onClick();
        EXPECT_EQ (siren.presetButton.getButtonText(), "BELLS TWO");
    }

    {
        Editor editor (processor);
        auto& siren = editor.getSirenPanel();
        EXPECT_EQ (siren.presetButton.getButtonText(), "BELLS TWO");
        siren.presetNextButton.onClick();
        EXPECT_EQ (siren.presetButton.getButtonText(), "BELLS THREE");

        // A knob turned leaves the name of the sound it started from.
        siren.dromaPanel->frequencyKnob->slider.setValue (500.0, juce::sendNotificationSync);
        siren.handlePresetMenuResult (PresetMenuIds::init, {});
        EXPECT_EQ (siren.presetButton.getButtonText(), "PRESET");
    }

    Editor editor (processor);
    EXPECT_EQ (editor.getSirenPanel().presetButton.getButtonText(), "PRESET");
}

namespace
{
struct HeardSiren
{
    double pitchHz;
    float peak;
    std::vector<float> samples;
};

// One second of the siren held on, at 48 kHz: its pitch over the last half and its peak.
HeardSiren hearSiren (KlaxtorAudioProcessor& p)
{
    p.prepareToPlay (48000.0, 512);
    auto* gate = p.apvts.getParameter ("gate");
    gate->setValueNotifyingHost (1.0f);

    HeardSiren heard;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 94; ++block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        heard.samples.insert (heard.samples.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }

    gate->setValueNotifyingHost (0.0f);
    p.releaseResources();
    heard.pitchHz = testing_support::pitchAt (heard.samples, 0.75, 48000.0, 0.4);
    heard.peak = testing_support::peakOf (heard.samples, heard.samples.size() / 2);
    return heard;
}
} // namespace

// The standalone application keeps its last state as the framework's holder does (the session
// block, in base64, saved on quitting and restored before the window opens): a sound the player
// made in the window plays again after a restart, at the same pitch and level, and the window
// shows it, named as before the restart.
TEST (KlaxtorAudioProcessorEditorStandalone, ASoundMadeInTheWindowComesBackAfterARestart)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::String kept;
    HeardSiren before;

    {
        KlaxtorAudioProcessor processor;
        processor.stopTimer();
        Editor editor (processor);
        editor.stopTimer();
        auto& siren = editor.getSirenPanel();
        siren.presetNextButton.onClick();
        siren.presetNextButton.onClick();           // BELLS TWO
        siren.dromaPanel->routeCells[0]->onClick(); // a steady tone
        siren.dromaPanel->frequencyKnob->slider.setValue (612.0, juce::sendNotificationSync);
        siren.outputKnob->slider.setValue (0.45, juce::sendNotificationSync);

        before = hearSiren (processor);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        kept = state.toBase64Encoding();
    }

    KlaxtorAudioProcessor processor;
    processor.stopTimer();
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (kept));
    processor.setStateInformation (state.getData(), (int) state.getSize());
    Editor editor (processor);
    editor.stopTimer();
    editor.timerCallback(); // the restore's refresh

    const auto after = hearSiren (processor);
    EXPECT_NEAR (before.pitchHz, 612.0, 612.0 * 0.03);
    EXPECT_GT (before.peak, 0.05f);
    EXPECT_NEAR (after.pitchHz, before.pitchHz, 1.0e-6 * before.pitchHz);
    EXPECT_FLOAT_EQ (after.peak, before.peak);
    EXPECT_EQ (testing_support::firstDifference (after.samples, before.samples), -1);

    auto& siren = editor.getSirenPanel();
    EXPECT_NEAR (siren.dromaPanel->frequencyKnob->slider.getValue(), 612.0, 1.0e-3);
    EXPECT_TRUE (siren.dromaPanel->routeCells[0]->selected);
    EXPECT_NEAR (siren.outputKnob->slider.getValue(), 0.45, 1.0e-6);
    EXPECT_EQ (siren.presetButton.getButtonText(), "BELLS TWO"); // the knobs turned since kept its name
}

TEST (KlaxtorAudioProcessorEditorClosing, KeysHeldWhileTheWindowClosesLetGo)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    const auto renderBlock = [&processor]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    };

    {
        Editor editor (processor);
        editor.stopTimer();
        editor.keyboardFocusSource = [] { return true; };
        editor.keyStateSource = [] (int keyCode) { return keyCode == ' ' || keyCode == 'R'; };
        editor.timerCallback();
        renderBlock();
        ASSERT_TRUE (processor.sirenVoice.gate.load());
        ASSERT_TRUE (processor.sirenVoice.se1.riseHold.load());

        // The mouse holds FAST when the window closes.
        editor.getPadBank().onPad (PadBank::fast, true);
    } // closed with SPACE and R still down

    renderBlock();
    EXPECT_FALSE (processor.sirenVoice.gate.load());
    EXPECT_FALSE (processor.sirenVoice.se1.riseHold.load());
    EXPECT_FALSE (processor.sirenVoice.se1.wailFastHold.load());

    // A latched HOLD is a setting, not a held key: it stays.
    {
        Editor editor (processor);
        editor.stopTimer();
        editor.getPadBank().onPad (PadBank::hold, true);
    }
    EXPECT_TRUE (processor.sirenVoice.gate.load());
}

namespace
{
// One block of audio with these MIDI messages on its first sample.
void playBlock (KlaxtorAudioProcessor& processor, std::initializer_list<juce::MidiMessage> messages = {})
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (const auto& m : messages)
        midi.addEvent (m, 0);
    processor.processBlock (buffer, midi);
}

void pressPad (Editor& editor, Pad pad)
{
    auto& p = *editor.getPadBank().getPad (pad);
    p.mouseDown (testing_support::mouseEventAt (p, {5.0f, 5.0f}));
    p.mouseUp (testing_support::mouseEventAt (p, {5.0f, 5.0f}));
}
} // namespace

// A latch is the instrument's, not the window's: closing and opening the window is routine in a
// host. What one window latched shows lit in the next from its first paint while it still
// sounds, and the next press of its pad there lets go of it.
TEST (KlaxtorAudioProcessorEditorReopened, ALatchLeftOnShowsLitAndItsNextPressLetsGo)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    processor.stopTimer(); // ticked by hand
    processor.prepareToPlay (44100.0, 512);

    const struct
    {
        Pad pad;
        std::function<bool()> sounding;
        std::function<bool (Editor&)> buttonLit; // the siren section's own button for it
    } latches[] = {
        {PadBank::hold, [&] { return processor.sirenVoice.gate.load(); },
         [] (Editor& e) { return e.getSirenPanel().holdButton.getToggleState(); }},
        {PadBank::inf, [&] { return processor.tapeDelay.freeze.load(); },
         [] (Editor& e) { return e.getSirenPanel().miniDelay->infButton.getToggleState(); }},
        {PadBank::mute, [&] { return processor.mixer.dryMute.load(); }, nullptr},
    };

    const auto expectShown = [] (Editor& editor, const auto& latch, bool on)
    {
        EXPECT_EQ (editor.getPadBank().getPad (latch.pad)->lit, on);
        if (latch.buttonLit)
        {
            EXPECT_EQ (latch.buttonLit (editor), on);
        }
        EXPECT_EQ (latch.sounding(), on);
    };

    for (const auto& latch : latches)
    {
        SCOPED_TRACE (PadBank::padTable[latch.pad].label);

        {
            Editor first (processor);
            first.stopTimer();
            pressPad (first, latch.pad);
            expectShown (first, latch, true);
        }

        playBlock (processor);
        processor.timerCallback();

        Editor second (processor);
        second.stopTimer();
        auto& siren = second.getSirenPanel();
        siren.stopTimer();
        expectShown (second, latch, true);

        second.timerCallback();
        siren.timerCallback();
        expectShown (second, latch, true);

        pressPad (second, latch.pad);
        expectShown (second, latch, false);
        second.timerCallback();
        siren.timerCallback();
        expectShown (second, latch, false);
    }
}

// A latch whose gate a note took away while no window was open is over: a later note sounds
// unlatched in the next window, and HOLD there latches it.
TEST (KlaxtorAudioProcessorEditorReopened, ALatchTheGateLostWithNoWindowOpenStaysOver)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    processor.stopTimer(); // ticked by hand
    processor.prepareToPlay (44100.0, 512);

    {
        Editor first (processor);
        first.stopTimer();
        pressPad (first, PadBank::hold);
    }

    playBlock (processor, {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});
    playBlock (processor, {juce::MidiMessage::noteOff (1, 60)});
    ASSERT_FALSE (processor.sirenVoice.gate.load());
    processor.timerCallback();
    playBlock (processor, {juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});
    ASSERT_TRUE (processor.sirenVoice.gate.load());

    Editor second (processor);
    second.stopTimer();
    second.getSirenPanel().stopTimer();
    second.timerCallback();
    EXPECT_FALSE (second.getSirenPanel().holdButton.getToggleState());
    EXPECT_FALSE (second.getPadBank().getPad (PadBank::hold)->lit);

    pressPad (second, PadBank::hold);
    playBlock (processor);
    processor.timerCallback();
    second.getSirenPanel().timerCallback();
    second.timerCallback();
    EXPECT_TRUE (processor.sirenVoice.gate.load());
    EXPECT_TRUE (second.getSirenPanel().holdButton.getToggleState());
    EXPECT_TRUE (second.getPadBank().getPad (PadBank::hold)->lit);
}
