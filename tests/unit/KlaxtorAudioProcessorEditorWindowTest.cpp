// The editor in a window of its own on the desktop, pressed and typed into as a player does: the
// framework, not the test, decides which component a press reaches and who has the keyboard.
// The keys themselves are injected (an X server without a keyboard sends none). Needs a display.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/MidiLearnState.h"
#include "unit/DesktopWindows.h"

namespace
{
using Editor = KlaxtorAudioProcessorEditor;

// The four sweeps of the SE-1 engine as the voice holds them, after one block has taken the
// editor's holds.
std::array<bool, 4> sweepsHeld (KlaxtorAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    const auto& se1 = processor.sirenVoice.se1;
    return {se1.wailFastHold.load(), se1.wailSlowHold.load(), se1.riseHold.load(), se1.diveHold.load()};
}

// What a stray key or press could change: the sound and the slots (the session the instrument
// would save), the gestures in progress and the lights of the pads (CRASH's light comes with
// its strike).
struct PlayedState
{
    juce::MemoryBlock session;
    bool gate, hold, spin, freeze, dryMute;
    std::array<bool, 4> sweeps;
    std::array<bool, PadBank::numPads> padsLit;

    static PlayedState of (KlaxtorAudioProcessor& processor, Editor& editor)
    {
        PlayedState s;
        processor.getStateInformation (s.session);
        s.gate = processor.sirenVoice.gate.load();
        s.hold = editor.getSirenPanel().holdButton.getToggleState();
        s.spin = editor.getSirenPanel().spinActive;
        s.freeze = processor.tapeDelay.freeze.load();
        s.dryMute = processor.mixer.dryMute.load();
        s.sweeps = sweepsHeld (processor);

        for (int i = 0; i < PadBank::numPads; ++i)
            s.padsLit[(size_t) i] = editor.getPadBank().getPad (i)->lit;

        return s;
    }

    void expectSameAs (const PlayedState& before) const
    {
        EXPECT_TRUE (session == before.session) << "the sound or the slots changed";
        EXPECT_EQ (gate, before.gate);
        EXPECT_EQ (hold, before.hold);
        EXPECT_EQ (spin, before.spin);
        EXPECT_EQ (freeze, before.freeze);
        EXPECT_EQ (dryMute, before.dryMute);
        EXPECT_EQ (sweeps, before.sweeps);
        EXPECT_EQ (padsLit, before.padsLit);
    }
};

struct EditorWindow : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::set<int> keysDown;
    juce::int64 clockMs = 1000000; // presses a second apart: none is part of a double-click

    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "the editor's window needs a display and a JUCE application";

        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<Editor> (processor);
        editor->stopTimer(); // ticked by hand
        editor->getMasterStrip().stopTimer();
        editor->getSirenPanel().stopTimer();
        editor->keyboardFocusSource = [] { return true; };
        editor->keyStateSource = [this] (int keyCode) { return keysDown.count (keyCode) > 0; };
        editor->addToDesktop (0);
        editor->setVisible (true);
        settle();
    }

    void TearDown() override { editor.reset(); }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    // The X server answers in its own time: `attempt` is repeated until it succeeds, with a cap
    // far beyond any real delay.
    static bool eventually (const std::function<bool()>& attempt)
    {
        for (int turn = 0; turn < 500; ++turn)
        {
            if (attempt())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return false;
    }

    static bool focusIsIn (juce::TextEditor* field)
    {
        if (field != nullptr && !field->hasKeyboardFocus (false))
            field->grabKeyboardFocus();

        return field != nullptr && juce::Component::getCurrentlyFocusedComponent() == field;
    }

    void tick() { editor->timerCallback(); }

    PlayedState played() { return PlayedState::of (processor, *editor); }

    // A press and release at the middle of `c`, handed to the window as the system hands it.
    void press (juce::Component& c, bool rightButton = false)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);

        const auto at = editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        const juce::ModifierKeys down (rightButton ? juce::ModifierKeys::rightButtonModifier
                                                   : juce::ModifierKeys::leftButtonModifier);
        const auto send = [&] (juce::ModifierKeys mods)
        {
            clockMs += 500;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    clockMs);
        };

        send (down);
        send (juce::ModifierKeys());
        settle();
    }
};
} // namespace

//==============================================================================
// A text field with the keyboard focus takes the keys as text: no performance key and no slot
// key plays while it is open. Keys held as it opens let go at once, and a key still held as it
// closes plays nothing until it is pressed again.
TEST_F (EditorWindow, KeysTypedIntoATextFieldPlayNothing)
{
    auto& valueBox = editor->getSirenPanel().dromaPanel->frequencyKnob->valueLabel;
    juce::TextEditor dialogField;
    dialogField.setBounds (0, 0, 200, 24);

    struct Field
    {
        const char* name;
        std::function<bool()> open; // true once the field has the keyboard
        std::function<void()> close;
    };

    const Field fields[] = {
        {"a knob's value box",
         [&]
         {
             valueBox.showEditor();
             return eventually ([&] { return focusIsIn (valueBox.getCurrentTextEditor()); });
         },
         [&] { valueBox.hideEditor (true); }},
        {"a dialog's field",
         [&]
         {
             dialogField.addToDesktop (0);
             dialogField.setVisible (true);
             return eventually ([&] { return focusIsIn (&dialogField); });
         },
         [&]
         {
             dialogField.setVisible (false);
             dialogField.removeFromDesktop();
         }},
    };

    const int performanceKeys[] = {' ', 'W', 'S', 'R', 'D', 'E', 'H', 'I', 'C', 'M', '1', '2', '3', '4'};

    for (const auto& field : fields)
    {
        SCOPED_TRACE (field.name);

        keysDown = {' ', 'W'};
        tick();
        ASSERT_TRUE (processor.sirenVoice.gate.load());
        ASSERT_TRUE (sweepsHeld (processor)[0]);

        ASSERT_TRUE (field.open()) << "the field did not take the keyboard";

        tick();
        EXPECT_FALSE (processor.sirenVoice.gate.load()) << "the trigger held as the field opened is stuck";
        EXPECT_FALSE (sweepsHeld (processor)[0]) << "the wail held as the field opened is stuck";
        keysDown.clear();
        tick();

        const auto before = played();
        EXPECT_FALSE (before.gate);
        EXPECT_EQ (before.padsLit, decltype (before.padsLit){});

        for (const int key : performanceKeys)
        {
            SCOPED_TRACE (juce::String::charToString ((juce::juce_wchar) key));
            keysDown = {key};
            tick();
            tick();
            played().expectSameAs (before);
            keysDown.clear();
            tick();
            played().expectSameAs (before);
        }

        keysDown = {'4', 'H'};
        tick();
        field.close();
        ASSERT_EQ (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()), nullptr);
        tick();
        tick();
        played().expectSameAs (before);

        // Let go and pressed again, a key plays as ever.
        keysDown.clear();
        tick();
        keysDown = {'4'};
        tick();
        EXPECT_TRUE (processor.sirenVoice.gate.load());
        keysDown.clear();
        tick();
        EXPECT_FALSE (processor.sirenVoice.gate.load());
    }
}

//==============================================================================
// In learn mode a press on a pad arms the pad and a right press unmaps it, and that is all: the
// pad does not play, latch, light or offer its slot menu. Switched off, the pads play again.
TEST_F (EditorWindow, InLearnModeAPressOnAPadArmsItAndPlaysNothing)
{
    auto& mapper = processor.midiMapper;
    press (editor->getLearnButton());
    ASSERT_TRUE (mapper.isLearnMode());
    tick();
    const auto before = played();

    for (int id = 0; id < PadBank::numPads; ++id)
    {
        auto& pad = *editor->getPadBank().getPad (id);
        SCOPED_TRACE (pad.getComponentID());

        press (pad);
        EXPECT_EQ (mapper.getArmedTargetId(), editor->findLearnTarget (&pad));
        EXPECT_EQ (armedLearnComponent.getComponent(), &pad);
        tick(); // the pads that follow the engine take its state
        played().expectSameAs (before);

        mapper.handleEvent (20 + id, 0, 100); // a controller learned for it
        ASSERT_TRUE (mapper.hasMappingFor (editor->findLearnTarget (&pad)));
        press (pad, true);
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu opened";
        EXPECT_FALSE (mapper.hasMappingFor (editor->findLearnTarget (&pad)));
        tick();
        played().expectSameAs (before);
    }

    press (editor->getLearnButton());
    ASSERT_FALSE (mapper.isLearnMode());
    press (*editor->getPadBank().getPad (PadBank::hold));
    EXPECT_TRUE (processor.sirenVoice.gate.load()) << "out of learn mode HOLD latches the siren";
}
