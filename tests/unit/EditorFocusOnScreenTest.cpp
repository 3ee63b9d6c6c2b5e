// Where the keyboard goes in the instrument's window: the editor sits in a window of the desktop's
// own, as it does in the standalone application and in a host, and the framework decides which
// component a press reaches, who takes the keyboard and where Tab leads. Presses and keys are
// handed to the window as the system hands them. The keyboard focus is the display's: the suite
// has a screen of its own, so no other window takes it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

#include "DesktopWindows.h"
#include "TemporaryHome.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/PanelDrawing.h"
#include "unit/ProcessorFixture.h"

namespace editor_focus_on_screen
{
using Editor = KlaxtorAudioProcessorEditor;

// Windows open and answer on later turns of the message loop, which come late on a busy
// machine: this waits for what it expects, with a cap far beyond any real delay.
bool waitFor (const std::function<bool()>& ready)
{
    for (int turn = 0; turn < 6000 && !ready(); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return ready();
}

// Lets everything that a press or a key posted run (a button's click, a box's menu), and what
// that posted in turn: the loop takes posted messages in order, so once a message posted after
// them has run, they have too.
void runWhatWasPosted()
{
    for (int round = 0; round < 3; ++round)
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (waitFor ([done] { return *done; }));
    }
}

// The part of `c` that its parents leave on the screen, in the window's coordinates.
juce::Rectangle<int> shownArea (const juce::Component& c, const juce::Component& window)
{
    auto area = window.getLocalArea (&c, c.getLocalBounds());

    for (auto* parent = c.getParentComponent(); parent != nullptr && parent != &window;
         parent = parent->getParentComponent())
        area = area.getIntersection (window.getLocalArea (parent, parent->getLocalBounds()));

    return area.getIntersection (window.getLocalBounds());
}

juce::String describe (const juce::Component* c)
{
    if (c == nullptr)
        return "nothing";

    juce::String text = typeid (*c).name();

    if (auto* button = dynamic_cast<const juce::Button*> (c))
        text << " \"" << button->getButtonText() << "\"";

    return text << " " << c->getBounds().toString();
}

// The label in `parent` that shows `text` on the screen (a knob may keep a hidden read-out of
// the same text).
juce::Label* labelShowing (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child);
            label != nullptr && label->isShowing() && label->getText() == text)
            return label;

        if (auto* found = labelShowing (*child, text))
            return found;
    }

    return nullptr;
}

// The button in `parent` captioned `text`.
juce::Button* buttonCaptioned (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* found = buttonCaptioned (*child, text))
            return found;
    }

    return nullptr;
}

// What Return on a control could change: the session the instrument would save, the freeze of
// the echo loop, and every button's and box's state in the window.
struct WindowState
{
    juce::MemoryBlock session;
    bool echoFrozen = false;
    std::vector<int> controls;

    static WindowState of (KlaxtorAudioProcessor& processor, juce::Component& editor)
    {
        WindowState s;
        processor.getStateInformation (s.session);
        s.echoFrozen = processor.tapeDelay.freeze.load();

        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (auto* button = dynamic_cast<juce::Button*> (&c))
                s.controls.push_back (button->getToggleState() ? 1 : 0);
            else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                s.controls.push_back (box->getSelectedId());

            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (editor);
        return s;
    }

    void expectSameAs (const WindowState& before) const
    {
        EXPECT_TRUE (session == before.session) << "the sound or a setting changed";
        EXPECT_EQ (echoFrozen, before.echoFrozen) << "the echo's freeze changed";
        EXPECT_EQ (controls, before.controls) << "a button or a box changed";
    }
};

//==============================================================================
// The instrument's window at 100 %, in a window of the desktop, as a host's or the standalone
// application's holds it, with a preset folder of its own. The editor starts with the keys.
struct FocusFixture : testing_support::ProcessorFixture
{
    TemporaryHome home;
    juce::Component window;
    std::unique_ptr<Editor> editor;
    juce::int64 clockMs = 1000000; // presses a second apart: none is part of a double-click

    // Whether the window could be put on the screen with the keys; the reason when not.
    juce::String openWindow()
    {
        processor->prepareToPlay (48000.0, 512);
        editor = std::make_unique<Editor> (*processor);
        editor->stopTimer(); // ticked by hand
        editor->interfaceSizeChosen (100);

        window.addAndMakeVisible (*editor);
        window.setBounds (40, 40, editor->getWidth(), editor->getHeight());
        window.addToDesktop (0);
        window.setVisible (true);

        // Without a window manager the display gives no window the keys of its own accord: the
        // window takes them, as a player's click on it would with one, and hands them to the
        // editor, as a host does. The window takes none itself: the framework's own word that
        // the window has them may be read late, and then leaves them where they are.
        const bool focused = waitFor (
            [this]
            {
                auto* peer = window.getPeer();
                if (peer == nullptr || !window.isShowing())
                    return false;

                if (!peer->isFocused())
                    peer->grabFocus();
                else
                    editor->grabKeyboardFocus();

                return editor->hasKeyboardFocus (false);
            });

        return focused ? juce::String() : juce::String ("the editor never got the keys");
    }

    void closeWindow()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

        // The window gives the keyboard focus back to the screen before it goes.
        window.setVisible (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        window.removeFromDesktop();
        editor.reset();
    }

    // The window grown or shrunk with the editor, as the standalone application's follows it.
    void fitWindow() { window.setSize (editor->getWidth(), editor->getHeight()); }

    // A press and release at `at` in `c`, handed to the window as the system hands them.
    void press (juce::Component& c, juce::Point<int> at)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);

        const auto point = window.getLocalPoint (&c, at).toFloat();
        for (const auto mods : {juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
        {
            clockMs += 500;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    clockMs);
        }

        runWhatWasPosted();
    }

    // The expand box of a section, pressed as a player opens or closes it.
    void pressExpandBox (SirenPanel& siren) { pressExpandBox (siren, 4); }
    void pressExpandBox (DelayPanel& echo) { pressExpandBox (echo, 6); }
    void pressExpandBox (ReverbPanel& reverb) { pressExpandBox (reverb, 6); }

    template <typename Panel>
    void pressExpandBox (Panel& panel, int expandedTop)
    {
        press (panel, getExpandBoxArea (panel, panel.expanded, expandedTop).getCentre());
        fitWindow();
    }

    void key (const juce::KeyPress& k)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleKeyPress (k);
        runWhatWasPosted();
    }

    // A session restored as a host or the standalone application restores one: it plays the
    // SE-1 model. FQ2 then plays once the player recalls a slot of the session that holds an FQ2
    // sound (S1 here) with its pad. The window shows either at its next tick.
    void restoreSessionPlaying (SirenVoice::EngineKind engine)
    {
        KlaxtorAudioProcessor other;
        other.stopTimer();
        other.sirenSlots[0].valid = true;
        other.sirenSlots[0].engine = (int) SirenVoice::EngineKind::fq2;
        other.slotsValid = true;
        const auto block = testing_support::blockOf (other);
        processor->setStateInformation (block.getData(), (int) block.getSize());
        editor->timerCallback();

        if (engine == SirenVoice::EngineKind::fq2)
        {
            auto& pad = *editor->getPadBank().getPad (PadBank::s1);
            press (pad, pad.getLocalBounds().getCentre());
            editor->timerCallback();
        }

        fitWindow();
        ASSERT_EQ (processor->sirenVoice.engine.load(), (int) engine);
    }

    // The window's state once every section has shown the engine: some controls follow a
    // change made elsewhere only at their section's next tick (the compact echo block's ON
    // follows the DELAY switch), which comes whenever the machine gets round to it. The
    // sections are ticked here; the editor's own tick stays the test's to give.
    WindowState state()
    {
        std::function<void (juce::Component&)> tick = [&] (juce::Component& c)
        {
            if (auto* timer = dynamic_cast<juce::Timer*> (&c); timer != nullptr && &c != editor.get())
                timer->timerCallback();

            for (auto* child : c.getChildren())
                tick (*child);
        };
        tick (*editor);
        return WindowState::of (*processor, *editor);
    }

    // Nothing opened over the window: no menu, no dialog, no window of any kind.
    void expectNothingOpened (int desktopWindowsBefore)
    {
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "a dialog opened";
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindowsBefore) << "a window opened";
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu opened";
    }

    void expectKeysNotOnAHiddenControl()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused != nullptr && editor->isParentOf (focused))
            EXPECT_FALSE (shownArea (*focused, window).isEmpty())
                << "the keys are with a control no one can see: " << describe (focused);
    }
};

//==============================================================================
// A press on something in the window that takes no keys itself, then Return; before it, what
// the player clicked first, which took the keys.
struct PressThenReturn
{
    const char* name;
    bool sirenExpanded, effectsExpanded;
    std::function<void (FocusFixture&)> first;
    // The component pressed and where, in its own coordinates.
    std::function<std::pair<juce::Component*, juce::Point<int>> (Editor&)> target;
};

using PressTarget = std::pair<juce::Component*, juce::Point<int>>;

PressTarget labelAt (juce::Component& parent, const juce::String& text)
{
    auto* label = labelShowing (parent, text);
    return {label, label != nullptr ? label->getLocalBounds().getCentre() : juce::Point<int>()};
}

// The middle of a collapsed echo or reverb section: its strip's summary of the sound.
PressTarget stripTextOf (juce::Component& section)
{
    return {&section, section.getLocalBounds().getCentre()};
}

// A place on a section's own plate, clear of its controls, its expand box and what else a press
// on the plate itself opens (the siren's display menu), a little inside its frame.
PressTarget plateOf (SirenPanel& section)
{
    for (int y = 12; y < section.getHeight() - 12; y += 4)
        for (int x = 12; x < section.getWidth() - 40; x += 4)
            if (const juce::Point<int> p (x, y);
                section.getComponentAt (p) == &section && !section.displayMenuButtonArea.contains (p))
                return {&section, p};

    return {nullptr, {}};
}

// Clicks each of `buttons` in turn, as the player does.
std::function<void (FocusFixture&)> clicking (std::function<std::vector<juce::Component*> (Editor&)> buttons)
{
    return [buttons] (FocusFixture& f)
    {
        for (auto* b : buttons (*f.editor))
        {
            ASSERT_NE (b, nullptr);
            f.press (*b, b->getLocalBounds().getCentre());
        }
    };
}

const PressThenReturn pressesThenReturn[] = {
    {"SirenStripCollapsed", false, false, nullptr,
     [] (Editor& e) -> PressTarget {
         return {&e.getSirenPanel(), e.getSirenPanel().miniDisplayArea.getCentre()};
     }},
    {"ReverbQReadOut", true, true, nullptr, [] (Editor& e) { return labelAt (e.getReverbPanel(), "0.71"); }},
    {"ReverbFilterReadOut", true, true, nullptr, [] (Editor& e) { return labelAt (e.getReverbPanel(), "OPEN"); }},
    {"EchoBpmReadOut", true, true, nullptr, [] (Editor& e) { return labelAt (e.getDelayPanel(), "-- BPM"); }},
    // After a control of the same section took the keys: the framework leaves them with a
    // control that lies inside what was pressed, and with any control of a plain label's section.
    {"EchoStripAfterDelaySwitch", true, false,
     clicking (
         [] (Editor& e) -> std::vector<juce::Component*> {
             return {&e.getDelayPanel().delayToggle, &e.getDelayPanel().delayToggle};
         }),
     [] (Editor& e) { return stripTextOf (e.getDelayPanel()); }},
    {"ReverbStripAfterReverbSwitch", true, false,
     clicking (
         [] (Editor& e) -> std::vector<juce::Component*>
         {
             auto* reverbSwitch = buttonCaptioned (e.getReverbPanel(), "REVERB");
             return {reverbSwitch, reverbSwitch};
         }),
     [] (Editor& e) { return stripTextOf (e.getReverbPanel()); }},
    {"ReverbQReadOutAfterMid", true, true,
     clicking ([] (Editor& e) -> std::vector<juce::Component*>
               { return {buttonCaptioned (e.getReverbPanel(), "MID")}; }),
     [] (Editor& e) { return labelAt (e.getReverbPanel(), "0.71"); }},
    {"ReverbFilterReadOutAfterMid", true, true,
     clicking ([] (Editor& e) -> std::vector<juce::Component*>
               { return {buttonCaptioned (e.getReverbPanel(), "MID")}; }),
     [] (Editor& e) { return labelAt (e.getReverbPanel(), "OPEN"); }},
    {"EchoBpmReadOutAfterPresetMenu", true, true,
     [] (FocusFixture& f)
     {
         auto& screen = f.editor->getDelayPanel().presetScreen;
         f.press (screen, screen.getLocalBounds().getCentre());
         ASSERT_TRUE (waitFor ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }))
             << "the echo's preset menu never opened";
         f.key (juce::KeyPress (juce::KeyPress::escapeKey));
         ASSERT_TRUE (waitFor ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }))
             << "Escape left the menu open";
     },
     [] (Editor& e) { return labelAt (e.getDelayPanel(), "-- BPM"); }},
    {"SirenPlateAfterDelaySend", true, false,
     clicking ([] (Editor& e) -> std::vector<juce::Component*> { return {&e.getSirenPanel().delaySendButton}; }),
     [] (Editor& e) { return plateOf (e.getSirenPanel()); }},
};

struct EditorFocusPressOnScreen : ::testing::TestWithParam<PressThenReturn>, FocusFixture
{
    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "the window needs a display and a JUCE application";

        const auto problem = openWindow();
        ASSERT_TRUE (problem.isEmpty()) << problem;
    }

    void TearDown() override
    {
        if (editor != nullptr)
            closeWindow();
    }
};

std::string pressNameOf (const ::testing::TestParamInfo<PressThenReturn>& info)
{
    return info.param.name;
}

//==============================================================================
// The three sections of the window in every state they take, with a control that shows in it.
struct FocusOnScreenState
{
    bool sirenExpanded, effectsExpanded;
    SirenVoice::EngineKind engine;
};

struct EditorFocusOnScreen : ::testing::Test, FocusFixture
{
    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "the window needs a display and a JUCE application";

        const auto problem = openWindow();
        ASSERT_TRUE (problem.isEmpty()) << problem;
    }

    void TearDown() override
    {
        if (editor != nullptr)
            closeWindow();
    }

    void setState (const FocusOnScreenState& s)
    {
        if (editor->isSirenSectionExpanded() != s.sirenExpanded)
            pressExpandBox (editor->getSirenPanel());

        if (editor->isEffectsRowExpanded() != s.effectsExpanded)
            pressExpandBox (editor->getDelayPanel());

        restoreSessionPlaying (s.engine);
        ASSERT_EQ (editor->isSirenSectionExpanded(), s.sirenExpanded);
        ASSERT_EQ (editor->isEffectsRowExpanded(), s.effectsExpanded);
    }

    // The controls Tab reaches from the window's own focus, in order, until it comes back.
    std::vector<juce::Component*> walkWithTab (bool forwards)
    {
        std::vector<juce::Component*> reached;
        editor->grabKeyboardFocus();
        EXPECT_TRUE (editor->hasKeyboardFocus (false));

        for (int step = 0; step < 1000; ++step)
        {
            // Tab moves the keys at once: nothing posted to wait for.
            window.getPeer()->handleKeyPress (juce::KeyPress (
                juce::KeyPress::tabKey,
                forwards ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0));
            auto* focused = juce::Component::getCurrentlyFocusedComponent();

            if (focused == nullptr || focused == editor.get() || !editor->isParentOf (focused))
                return reached;

            if (std::find (reached.begin(), reached.end(), focused) != reached.end())
            {
                ADD_FAILURE() << "Tab came back to " << describe (focused) << " before the window";
                return reached;
            }

            reached.push_back (focused);
        }

        ADD_FAILURE() << "Tab never came back to the window";
        return reached;
    }
};
} // namespace editor_focus_on_screen

using editor_focus_on_screen::EditorFocusOnScreen;
using editor_focus_on_screen::EditorFocusPressOnScreen;

INSTANTIATE_TEST_SUITE_P (Steps, EditorFocusPressOnScreen,
                          ::testing::ValuesIn (editor_focus_on_screen::pressesThenReturn),
                          editor_focus_on_screen::pressNameOf);

// A press on a read-out, on a section's empty strip or on its plate leaves the keys with no
// control, whether one the player cannot see or one the player clicked before: Return then
// clicks nothing and opens no menu or dialog. The section is opened or closed with its own box
// first, as a player does.
TEST_P (EditorFocusPressOnScreen, ReturnAfterAPressOnWhatTakesNoKeysDoesNothing)
{
    using namespace editor_focus_on_screen;
    const auto& step = GetParam();

    if (!step.sirenExpanded)
        pressExpandBox (editor->getSirenPanel());

    if (step.effectsExpanded)
        pressExpandBox (editor->getReverbPanel());

    ASSERT_EQ (editor->isSirenSectionExpanded(), step.sirenExpanded);
    ASSERT_EQ (editor->isEffectsRowExpanded(), step.effectsExpanded);

    if (step.first)
    {
        step.first (*this);

        if (HasFatalFailure())
            return;

        ASSERT_NE (juce::Component::getCurrentlyFocusedComponent(), editor.get()) << "the first clicks took no keys";
    }

    const auto [pressed, at] = step.target (*editor);
    ASSERT_NE (pressed, nullptr);
    ASSERT_FALSE (shownArea (*pressed, window).isEmpty()) << "the press would land on nothing seen";
    const auto* receiver = window.getComponentAt (window.getLocalPoint (pressed, at));
    ASSERT_NE (receiver, nullptr);
    ASSERT_FALSE (receiver->getWantsKeyboardFocus()) << "the press would land on " << describe (receiver);

    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    const auto before = state();

    press (*pressed, at);
    expectKeysNotOnAHiddenControl();

    key (juce::KeyPress (juce::KeyPress::returnKey));
    expectNothingOpened (windowsBefore);
    state().expectSameAs (before);
}

// Tab from the window's own focus reaches only controls on the screen, each once, and comes
// back to the window, forwards and backwards, with the siren section and the echo-and-reverb
// row open or closed and either engine restored from a session.
TEST_F (EditorFocusOnScreen, TabReachesOnlyControlsOnTheScreen)
{
    using namespace editor_focus_on_screen;
    using Engine = SirenVoice::EngineKind;

    for (const auto engine : {Engine::fq1, Engine::fq2})
        for (const bool sirenExpanded : {true, false})
            for (const bool effectsExpanded : {false, true})
            {
                const FocusOnScreenState s{sirenExpanded, effectsExpanded, engine};
                SCOPED_TRACE (juce::String (engine == Engine::fq1 ? "FQ1" : "FQ2") +
                              (sirenExpanded ? ", siren open" : ", siren closed") +
                              (effectsExpanded ? ", echo and reverb open" : ", echo and reverb closed"));
                setState (s);

                // The order the framework asks for, from deep inside a section.
                auto traverser = editor->getDelayPanel().createKeyboardFocusTraverser();
                ASSERT_NE (traverser, nullptr);
                const auto order = traverser->getAllComponents (editor.get());

                for (auto* c : order)
                    EXPECT_FALSE (shownArea (*c, window).isEmpty())
                        << "in the order with no area on the screen: " << describe (c);

                for (const bool forwards : {true, false})
                {
                    SCOPED_TRACE (forwards ? "Tab" : "Shift-Tab");
                    const auto reached = walkWithTab (forwards);

                    for (auto* c : reached)
                        EXPECT_FALSE (shownArea (*c, window).isEmpty())
                            << "Tab reached a control with no area on the screen: " << describe (c);

                    // The header's buttons and each section's switch show in every state.
                    const std::set<juce::Component*> seen (reached.begin(), reached.end());
                    EXPECT_EQ (seen.count (&editor->getLearnButton()), 1u) << "Tab missed MIDI LEARN";
                    EXPECT_EQ (seen.size(), order.size()) << "Tab and the order disagree";
                }
            }
}

// A control that had the keys while it showed gives them back to the window once its section
// lays it out of sight: Return then does nothing.
TEST_F (EditorFocusOnScreen, AControlThatStopsShowingLosesTheKeys)
{
    using namespace editor_focus_on_screen;
    using Engine = SirenVoice::EngineKind;

    struct Case
    {
        const char* name;
        std::function<juce::Component&()> control; // shows before `hide`, not after
        std::function<void()> show, hide;
    };

    const Case cases[] = {
        {"the echo's TAP, the row closed with its box",
         [this]() -> juce::Component& { return editor->getDelayPanel().tapButton; },
         [this] { pressExpandBox (editor->getDelayPanel()); }, [this] { pressExpandBox (editor->getDelayPanel()); }},
        {"FQ2's RE-TRIGGER, a session playing FQ1 restored",
         [this]() -> juce::Component& { return editor->getSirenPanel().retrigButton; },
         [this] { restoreSessionPlaying (Engine::fq2); }, [this] { restoreSessionPlaying (Engine::fq1); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.show();
        auto& control = c.control();
        ASSERT_FALSE (shownArea (control, window).isEmpty());
        control.grabKeyboardFocus();
        ASSERT_TRUE (control.hasKeyboardFocus (false));

        c.hide();
        editor->timerCallback();
        ASSERT_TRUE (shownArea (control, window).isEmpty());
        EXPECT_FALSE (control.hasKeyboardFocus (false));
        expectKeysNotOnAHiddenControl();

        const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
        const auto before = state();
        key (juce::KeyPress (juce::KeyPress::returnKey));
        expectNothingOpened (windowsBefore);
        state().expectSameAs (before);
    }
}

// Tab from a knob's open value box closes it and steps on, forwards or backwards, to a control
// on the screen, as Tab from the read-out itself does; the value box still opens and takes the
// keys.
TEST_F (EditorFocusOnScreen, TabFromAValueBoxReachesOnlyControlsOnTheScreen)
{
    using namespace editor_focus_on_screen;
    using Engine = SirenVoice::EngineKind;

    for (const auto engine : {Engine::fq1, Engine::fq2})
    {
        SCOPED_TRACE (engine == Engine::fq1 ? "FQ1" : "FQ2");
        setState ({true, true, engine});

        auto traverser = editor->createKeyboardFocusTraverser();
        int readOuts = 0;

        for (auto* c : traverser->getAllComponents (editor.get()))
        {
            auto* readOut = dynamic_cast<KnobComponent::ValueReadOut*> (c);
            if (readOut == nullptr)
                continue;

            ++readOuts;

            for (const bool forwards : {true, false})
            {
                readOut->showEditor();
                auto* field = readOut->getCurrentTextEditor();
                ASSERT_NE (field, nullptr);
                ASSERT_TRUE (field->hasKeyboardFocus (false)) << "the value box did not take the keys";

                window.getPeer()->handleKeyPress (juce::KeyPress (
                    juce::KeyPress::tabKey,
                    forwards ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0));

                EXPECT_EQ (readOut->getCurrentTextEditor(), nullptr) << "the value box stayed open";
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                ASSERT_NE (focused, nullptr);
                EXPECT_NE (focused, readOut) << "Tab stayed on the read-out";
                EXPECT_FALSE (shownArea (*focused, window).isEmpty())
                    << (forwards ? "Tab" : "Shift-Tab") << " from the value box under "
                    << describe (readOut->getParentComponent())
                    << " reached a control with no area on the screen: " << describe (focused);
            }
        }

        EXPECT_GT (readOuts, 10) << "too few knobs on the screen to try";
    }
}
