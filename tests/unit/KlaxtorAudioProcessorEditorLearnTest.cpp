// MIDI learn from the window, end to end: MIDI enters through the processor's input as a host
// would send it, the processor's timer hands it to the registry, and the editor arms, flashes,
// toasts, marks and unmaps. No window is needed: in learn mode a press on a control reaches the
// layer that takes learn clicks, as the framework delivers it, and the test's own clock drives
// the flash and the toast.

#include <gtest/gtest.h>

#include <cmath>

#include "ui/editor/Fq2StepTables.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "unit/MouseEvents.h"
#include "unit/PixelChecks.h"
#include "unit/ProcessorFixture.h"

using testing_support::countPixels;

namespace
{
using Editor = KlaxtorAudioProcessorEditor;

// An instrument with its editor, both ticked by hand.
struct LearnRig
{
    explicit LearnRig (KlaxtorAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<Editor> (processor);
        editor->stopTimer();
        editor->learnClockSource = [this] { return nowMs; };
        // Pictures are compared by colour: the pulse stands still at its middle brightness,
        // whose blue no badge shares (at its brightest and darkest an outline's edge does).
        learnPulseClock = [] { return 0.0; };
    }

    ~LearnRig() { learnPulseClock = nullptr; }

    // One block with one message, as the host sends it, then one tick of the processor's timer.
    void send (const juce::MidiMessage& message)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        processor.processBlock (buffer, midi);
        processor.timerCallback();
    }

    void controller (int number, int value, int channel = 1)
    {
        send (juce::MidiMessage::controllerEvent (channel, number, value));
    }

    void pressLearnButton()
    {
        juce::Component& button = editor->getLearnButton();
        const auto e = testing_support::mouseEventAt (button, {5.0f, 5.0f});
        button.mouseDown (e);
        button.mouseUp (e);
    }

    // A learn click: in learn mode the layer over the surface takes the press on the control's
    // middle (whether the layer takes it there at all is the desktop test's business).
    void click (juce::Component& c, bool right = false)
    {
        const juce::ModifierKeys mods (right ? juce::ModifierKeys::rightButtonModifier
                                             : juce::ModifierKeys::leftButtonModifier);

        if (auto* catcher = editor->getLearnClickCatcher())
            catcher->mouseDown (testing_support::mouseEventAt (
                *catcher, catcher->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(), mods));
    }

    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    MidiMapper& mapper() { return processor.midiMapper; }
    DromaPanel& fq1() { return *editor->getSirenPanel().dromaPanel; }
    PadBank::Pad& pad (PadBank::PadId id) { return *editor->getPadBank().getPad (id); }

    KlaxtorAudioProcessor& processor;
    std::unique_ptr<Editor> editor;
    double nowMs = 5000.0;
};

struct LearnTest : ::testing::Test, testing_support::ProcessorFixture
{
    LearnRig rig{*processor};

    void TearDown() override { rig.editor.reset(); }
};

// Pixels of a badge's ground: e0103050 over the window's dark faces, a deep blue that no
// control is drawn in (the learn pulse's blue is far brighter in blue for the same green).
int badgePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area,
                        [] (juce::Colour c) {
                            return std::abs (c.getRed() - 17) <= 10 && std::abs (c.getGreen() - 45) <= 8 &&
                                   std::abs (c.getBlue() - 73) <= 8;
                        });
}

// A badge fills well over a hundred pixels; the antialiased edge of a learn pulse that happens
// to pass through the same blue stays far below.
constexpr int aBadge = 100;
constexpr int noBadge = 20;

// Pixels of the armed outline: a strong red with little green or blue.
int armedRedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area,
                        [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 110; });
}

juce::Rectangle<int> inEditor (Editor& editor, juce::Component& c)
{
    return editor.getLocalArea (&c, c.getLocalBounds());
}
} // namespace

//==============================================================================
// Learn on, a click on the FQ1 engine's FREQUENCY knob, a controller: the first event with a
// value of at least 1 becomes the mapping, the knob flashes, the toast names the binding, and
// learn mode stays on with nothing armed. The controller then plays the knob.
TEST_F (LearnTest, KnobOfTheFq1PanelLearnedThenPlayedFromAController)
{
    auto& mapper = rig.mapper();
    auto& dial = rig.fq1().frequencyKnob->slider;

    rig.click (dial); // learn mode is off: nobody listens
    EXPECT_FALSE (mapper.isArmed());

    rig.pressLearnButton();
    ASSERT_TRUE (rig.editor->getLearnButton().getToggleState());
    EXPECT_TRUE (mapper.isLearnMode());
    EXPECT_TRUE (learnModeActive);
    ASSERT_NE (rig.editor->getLearnClickCatcher(), nullptr);

    // The dial carries an identifier of its own, so it is the part outlined.
    rig.click (dial);
    EXPECT_EQ (mapper.getArmedTargetId(), "se1Pitch");
    EXPECT_EQ (armedLearnComponent.getComponent(), &dial);

    rig.controller (21, 0); // a fader at the bottom never learns
    EXPECT_TRUE (mapper.isArmed());
    EXPECT_TRUE (mapper.getMappings().empty());

    rig.controller (21, 5);
    const auto mappings = mapper.getMappings();
    ASSERT_EQ (mappings.size(), 1u);
    EXPECT_EQ (mappings[0].number, 21);
    EXPECT_EQ (mappings[0].channel, 0);
    EXPECT_EQ (mappings[0].param, "se1Pitch");

    EXPECT_EQ (rig.editor->getLearnToastText(), "Frequency  ->  CC 21  ch 1");
    EXPECT_EQ (rig.editor->getLearnFlashTarget(), &dial);
    EXPECT_TRUE (mapper.isLearnMode()) << "learn mode stays on after a learn";
    EXPECT_FALSE (mapper.isArmed());
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);
    EXPECT_TRUE (rig.editor->isComponentLearnMapped (&dial));
    EXPECT_FALSE (isDimmedForMidiLearn (&dial, true)) << "a mapped knob no longer pulses";

    // Played: the controller moves the engine and, at the editor's next tick, the knob.
    rig.controller (21, 127);
    EXPECT_FLOAT_EQ (processor->sirenVoice.se1.shPitch.load(), 2200.0f);
    rig.editor->timerCallback();
    EXPECT_DOUBLE_EQ (dial.getValue(), 2200.0);

    // Switching learn off disarms the instrument and takes the layer away.
    rig.click (*rig.fq1().toneKnob);
    ASSERT_TRUE (mapper.isArmed());
    rig.pressLearnButton();
    EXPECT_FALSE (mapper.isLearnMode());
    EXPECT_FALSE (mapper.isArmed());
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);
    EXPECT_FALSE (learnModeActive);
    EXPECT_EQ (rig.editor->getLearnClickCatcher(), nullptr);
}

// A note learned for the CRASH pad: the toast names the note and its channel, a badge sits at
// the pad's top right while learn mode is on, and a right click on the pad removes the mapping
// and the badge.
TEST_F (LearnTest, BadgeMarksAMappedPadAndARightClickUnmapsIt)
{
    auto& crash = rig.pad (PadBank::crash);
    auto& mute = rig.pad (PadBank::mute);
    const auto crashCorner = inEditor (*rig.editor, crash).removeFromTop (16).removeFromRight (40);
    const auto muteCorner = inEditor (*rig.editor, mute).removeFromTop (16).removeFromRight (40);

    rig.pressLearnButton();
    EXPECT_LT (badgePixels (rig.snapshot(), crashCorner), noBadge);

    rig.click (crash);
    rig.send (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 90));
    EXPECT_EQ (rig.editor->getLearnToastText(), "Crash  ->  NOTE 36  ch 10");
    EXPECT_EQ (rig.mapper().getMappingLabel ("crash"), "N36");

    const auto marked = rig.snapshot();
    EXPECT_GT (badgePixels (marked, crashCorner), aBadge);
    EXPECT_LT (badgePixels (marked, muteCorner), noBadge) << "an unmapped pad has no badge";

    // Badges show only in learn mode.
    rig.pressLearnButton();
    EXPECT_LT (badgePixels (rig.snapshot(), crashCorner), noBadge);
    rig.pressLearnButton();

    rig.click (mute); // armed, then unmapped by the right click on another control
    rig.click (crash, true);
    EXPECT_TRUE (rig.mapper().getMappings().empty());
    EXPECT_FALSE (rig.mapper().isArmed());
    EXPECT_TRUE (rig.mapper().isLearnMode());
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);
    EXPECT_LT (badgePixels (rig.snapshot(), crashCorner), noBadge);
}

// The learn button is no learn click, even a press that reaches the layer over the surface.
TEST_F (LearnTest, PressOnTheLearnButtonIsNoLearnClick)
{
    rig.pressLearnButton();
    ASSERT_TRUE (rig.mapper().isLearnMode());

    rig.click (rig.editor->getLearnButton());
    rig.click (rig.editor->getLearnButton(), true);
    EXPECT_FALSE (rig.mapper().isArmed());
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);

    // Controls without a target are no learn clicks either.
    rig.click (*rig.editor->getSirenPanel().dromaPanel->routeCells[0]);
    EXPECT_FALSE (rig.mapper().isArmed());
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);
}

// The editor's own targets exist while it is open and drive its controls; closing it removes
// them and nothing else.
TEST_F (LearnTest, EditorTargetsComeAndGoWithTheEditor)
{
    auto& mapper = rig.mapper();
    const juce::StringArray uiTargets{"ui_fq2_depth", "ui_fq2_pitch", "ui_fq2_rate", "ui_fq2_tone", "ui_hold",
                                      "ui_slot1",     "ui_slot2",     "ui_slot3",    "ui_slot4",    "ui_spin"};

    juce::StringArray registered;
    for (const auto& id : mapper.getTargetIds())
        if (id.startsWith ("ui_"))
            registered.add (id);

    EXPECT_EQ (registered, uiTargets);
    EXPECT_EQ (mapper.getTargetName ("ui_hold"), "Siren Hold");
    EXPECT_EQ (mapper.getTargetName ("ui_spin"), "Echo Spin");
    EXPECT_EQ (mapper.getTargetName ("ui_slot3"), "Slot S3");

    // Learned from the HOLD pad, a controller latches and releases the siren's hold.
    rig.pressLearnButton();
    rig.click (rig.pad (PadBank::hold));
    rig.controller (64, 127);
    auto& hold = rig.editor->getSirenPanel().holdButton;
    ASSERT_FALSE (hold.getToggleState());
    rig.controller (64, 0);
    rig.controller (64, 127);
    EXPECT_TRUE (hold.getToggleState());
    rig.controller (64, 0);
    rig.controller (64, 127);
    EXPECT_FALSE (hold.getToggleState());

    const auto instrumentTargets = mapper.getTargetIds().size() - uiTargets.size();
    rig.editor.reset();

    EXPECT_EQ (mapper.getTargetIds().size(), instrumentTargets);
    for (const auto& id : mapper.getTargetIds())
        EXPECT_FALSE (id.startsWith ("ui_")) << id;

    EXPECT_EQ (mapper.getMappingLabel ("ui_hold"), "CC64") << "the mapping waits for the next editor";
    EXPECT_FALSE ((bool) learnMappedHook);
}

// Each FQ2 knob that shares its identifier with an SE-1 knob learns a target of its own, so the
// controller moves FQ2's sound and leaves the SE-1 model alone. FQ2's DECAY is the voice's
// release, the same field the SE-1 decay target moves.
TEST_F (LearnTest, Fq2KnobLearnedMovesFq2)
{
    auto& siren = rig.editor->getSirenPanel();
    auto& voice = processor->sirenVoice;
    siren.handleControl ("siren_engine2", true);
    ASSERT_TRUE (siren.pitchKnob->isVisible());

    struct Case
    {
        KnobComponent* knob;
        const char* target;
        std::atomic<float>* field;
        float atTop;
    };

    const Case cases[] = {
        {siren.pitchKnob.get(), "ui_fq2_pitch", &voice.pitch, (float) fq2PitchSteps[fq2NumPitchSteps - 1]},
        {siren.modRateKnob.get(), "ui_fq2_rate", &voice.modRate, (float) fq2RateSteps[fq2NumRateSteps - 1]},
        {siren.modDepthKnob.get(), "ui_fq2_depth", &voice.modDepth, (float) fq2DepthSteps[24]},
        {siren.toneKnob.get(), "ui_fq2_tone", &voice.tone, 1.0f},
        {siren.decayKnob.get(), "se1Decay", &voice.decay, 5.0f},
    };

    const auto& se1 = voice.se1;
    const float se1Before[] = {se1.shPitch.load(), se1.shRate.load(), se1.shDepth.load(), se1.shTone.load()};

    rig.pressLearnButton();
    int number = 30;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        rig.click (c.knob->slider);
        EXPECT_EQ (rig.mapper().getArmedTargetId(), c.target);

        rig.controller (number, 5);
        EXPECT_EQ (rig.mapper().getMappingLabel (c.target), "CC" + juce::String (number));

        rig.controller (number, 127);
        EXPECT_FLOAT_EQ (c.field->load(), c.atTop);
        rig.editor->timerCallback();
        EXPECT_NEAR (c.knob->slider.getValue(), c.knob->slider.getMaximum(), 1e-5 * c.knob->slider.getMaximum());
        ++number;
    }

    EXPECT_EQ (rig.editor->getLearnToastText(), "Decay  ->  CC 34  ch 1");
    EXPECT_EQ (se1.shPitch.load(), se1Before[0]);
    EXPECT_EQ (se1.shRate.load(), se1Before[1]);
    EXPECT_EQ (se1.shDepth.load(), se1Before[2]);
    EXPECT_EQ (se1.shTone.load(), se1Before[3]);

    // The FQ1 panel's knobs with the same identifiers keep the SE-1 targets.
    EXPECT_EQ (rig.editor->findLearnTarget (rig.fq1().frequencyKnob.get()), "se1Pitch");
    EXPECT_EQ (rig.editor->findLearnTarget (rig.fq1().toneKnob.get()), "se1Tone");
}

//==============================================================================
// The flash fades over 550 ms and the toast over its last 400 ms of 2200, on the clock's own
// fractions of a millisecond: integer time would jump from full to nothing.
TEST (LearnFades, FlashAndToastFadeOnFloatingPointTime)
{
    struct Case
    {
        double remaining;
        float toast;
        float flashBound; // the flash at most this strong, pulse included
    };

    const Case cases[] = {
        {2200.0, 1.0f, 1.0f},     {400.0, 1.0f, 1.0f}, {300.0, 0.75f, 0.546f}, {200.0, 0.5f, 0.364f},
        {0.5, 0.00125f, 0.0011f}, {0.0, 0.0f, 0.0f},   {-50.0, 0.0f, 0.0f},
    };

    const double until = 1.0e6;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.remaining);
        EXPECT_NEAR (Editor::learnToastAlpha (until, until - c.remaining), c.toast, 1e-5);
        EXPECT_LE (Editor::learnFlashAlpha (until, until - c.remaining), c.flashBound + 1e-5f);
    }

    // The flash's own strength falls with the time left: at a pulse peak, half the time left
    // gives half the strength.
    const double peak = std::acos (-1.0) / 2.0 / 0.03 + 2.0 * std::acos (-1.0) / 0.03 * 1000.0;
    EXPECT_NEAR (Editor::learnFlashAlpha (peak + 275.0, peak), 0.5f, 1e-4);
    EXPECT_NEAR (Editor::learnFlashAlpha (peak + 550.0, peak), 1.0f, 1e-4);
    EXPECT_GT (Editor::learnFlashAlpha (peak + 0.25, peak), 0.0f);
}

// The toast lasts its 2200 ms wherever the clock stands, also where a 32-bit millisecond
// counter would wrap, and the flash ends after 550 ms.
TEST_F (LearnTest, ToastAndFlashLastTheirTimeWhereverTheClockStands)
{
    for (const double start : {5000.0, 4294967296.0 - 1000.0})
    {
        SCOPED_TRACE (start);
        rig.nowMs = start;
        rig.pressLearnButton();
        rig.click (rig.pad (PadBank::trigger));
        rig.controller (10, 100);
        ASSERT_EQ (rig.editor->getLearnToastText(), "Trigger  ->  CC 10  ch 1");
        ASSERT_NE (rig.editor->getLearnFlashTarget(), nullptr);

        rig.nowMs = start + 549.0;
        rig.snapshot();
        EXPECT_NE (rig.editor->getLearnFlashTarget(), nullptr);
        rig.nowMs = start + 550.0;
        rig.snapshot();
        EXPECT_EQ (rig.editor->getLearnFlashTarget(), nullptr);

        rig.nowMs = start + 2199.5;
        rig.snapshot();
        EXPECT_FALSE (rig.editor->getLearnToastText().isEmpty());
        rig.nowMs = start + 2200.0;
        rig.snapshot();
        EXPECT_TRUE (rig.editor->getLearnToastText().isEmpty());

        rig.pressLearnButton();
    }
}

//==============================================================================
// A control deleted while armed is never painted or asked through the process-wide pointer,
// and a learn that follows has nothing to flash but still shows its toast.
TEST_F (LearnTest, ArmedControlDeletedWhileArmed)
{
    auto probe = std::make_unique<juce::Component>();
    probe->setComponentID ("pad_crash");
    rig.editor->getDesignSurface().addAndMakeVisible (*probe);
    probe->setBounds (100, 100, 60, 40);

    rig.pressLearnButton();
    rig.click (*probe);
    ASSERT_EQ (armedLearnComponent.getComponent(), probe.get());

    probe.reset();
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);
    EXPECT_TRUE (isDimmedForMidiLearn (&rig.pad (PadBank::mute), false));
    rig.snapshot();

    rig.controller (11, 90);
    EXPECT_EQ (rig.mapper().getMappingLabel ("crash"), "CC11");
    EXPECT_EQ (rig.editor->getLearnFlashTarget(), nullptr);
    EXPECT_EQ (rig.editor->getLearnToastText(), "Crash  ->  CC 11  ch 1");
    rig.snapshot();
}

// A click on a control whose target the instrument does not know outlines that control and
// leaves nothing armed: the control armed before must not learn behind its back.
TEST_F (LearnTest, ArmingAnUnknownTargetClearsThePreviousArming)
{
    auto& mapper = rig.mapper();
    rig.pressLearnButton();
    rig.click (rig.fq1().frequencyKnob->slider);
    ASSERT_EQ (mapper.getArmedTargetId(), "se1Pitch");

    mapper.removeTargetsWithPrefix ("crash");
    auto& crash = rig.pad (PadBank::crash);
    rig.click (crash);
    EXPECT_FALSE (mapper.isArmed());
    EXPECT_TRUE (mapper.getArmedTargetId().isEmpty());
    EXPECT_EQ (armedLearnComponent.getComponent(), &crash);

    rig.controller (21, 100);
    EXPECT_TRUE (mapper.getMappings().empty());
    EXPECT_TRUE (rig.editor->getLearnToastText().isEmpty());
}

//==============================================================================
// Two instruments in one process, each with its editor: the learn state the painters read is
// shared, but a click in one editor never arms the other, and closing one leaves the other's
// learn mode, armed control and mapped test in place.
TEST (LearnTwoEditors, EachEditorArmsAndReleasesOnlyItsOwn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processorA, processorB;
    auto a = std::make_unique<LearnRig> (processorA);
    auto b = std::make_unique<LearnRig> (processorB);

    a->pressLearnButton();
    ASSERT_TRUE (processorA.midiMapper.isLearnMode());

    // A press on B's knob is none of A's business, even handed to A.
    auto& knobB = b->fq1().speedKnob->slider;
    a->editor->handleLearnClick (&knobB, false);
    EXPECT_FALSE (processorA.midiMapper.isArmed());
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);

    // Both learning; B's click arms B only.
    b->pressLearnButton();
    b->click (knobB);
    EXPECT_FALSE (processorA.midiMapper.isArmed());
    EXPECT_EQ (processorB.midiMapper.getArmedTargetId(), "se1Speed");
    EXPECT_EQ (armedLearnComponent.getComponent(), &knobB);

    // A arms a control of its own: the one outline in the process moves there, and B, no
    // longer outlined, is disarmed.
    a->click (a->fq1().speedKnob->slider);
    EXPECT_EQ (processorA.midiMapper.getArmedTargetId(), "se1Speed");
    EXPECT_FALSE (processorB.midiMapper.isArmed());
    b->click (knobB);
    EXPECT_FALSE (processorA.midiMapper.isArmed());

    // A switches learn off and closes: B still learns with its control armed.
    a->pressLearnButton();
    EXPECT_TRUE (learnModeActive) << "B still learns";
    EXPECT_EQ (armedLearnComponent.getComponent(), &knobB);
    a.reset();
    EXPECT_TRUE (learnModeActive);
    EXPECT_EQ (armedLearnComponent.getComponent(), &knobB);
    ASSERT_TRUE ((bool) learnMappedHook);

    b->controller (22, 64);
    EXPECT_EQ (processorB.midiMapper.getMappingLabel ("se1Speed"), "CC22");
    EXPECT_TRUE (learnMappedHook (&knobB));
    EXPECT_FALSE (learnMappedHook (&b->fq1().toneKnob->slider));

    b.reset();
    EXPECT_FALSE (learnModeActive);
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);
    EXPECT_FALSE ((bool) learnMappedHook);
}

//==============================================================================
// The window in learn mode as a musician sees it: SPEED learned (its badge), FREQUENCY armed
// (the red outline), and the toast of the learn just made. Saved in the build folder.
TEST_F (LearnTest, PictureOfLearnModeWithOneControlArmedAndOneMapped)
{
    rig.editor->interfaceSizeChosen (100);
    auto& speed = *rig.fq1().speedKnob;
    auto& frequency = rig.fq1().frequencyKnob->slider;

    rig.pressLearnButton();
    rig.click (speed.slider);
    rig.controller (21, 100);
    rig.click (frequency);

    // The flash is over, the toast still shows, and the armed outline's pulse is at its peak.
    const double pi = std::acos (-1.0);
    rig.nowMs = (pi / 2.0 + 12.0 * pi) / 0.006;
    ASSERT_GT (rig.nowMs, 5550.0);
    ASSERT_LT (rig.nowMs, 7200.0);

    const auto image = rig.snapshot();
    const auto file = juce::File (FENMARQ_BUILD_DIR).getChildFile ("MidiLearn.png");
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    EXPECT_GT (badgePixels (image, inEditor (*rig.editor, speed).removeFromTop (16)), aBadge);
    EXPECT_LT (badgePixels (image, inEditor (*rig.editor, *rig.fq1().frequencyKnob).removeFromTop (16)), noBadge);
    EXPECT_GT (armedRedPixels (image, inEditor (*rig.editor, frequency).expanded (4)), 40);
    EXPECT_EQ (armedRedPixels (image, inEditor (*rig.editor, speed.slider).expanded (4)), 0);
}
