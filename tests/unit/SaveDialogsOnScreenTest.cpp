// The three Save dialogs as a performer meets them: the PRESET screen clicked, "Save Preset..."
// chosen from its menu, a name typed at once and Return pressed, with no click in the dialog.
// Clicks and keys go through the display as a player's do (xdotool), so the keys land wherever
// the window system and the framework send them, not straight into a field.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

#include "DesktopWindows.h"
#include "EditorPresetScreens.h"
#include "PresetFields.h"
#include "ScreenComparison.h"
#include "ScreenPixels.h"
#include "TemporaryHome.h"
#include "ui/lookandfeel/DesktopPresetDialogs.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "unit/ProcessorFixture.h"

namespace save_dialogs_on_screen
{
using testing_support::PresetKind;

// Windows open and answer on later turns of the message loop, which come late on a busy
// machine: this waits for what it expects, with a cap far beyond any real delay.
bool waitFor (const std::function<bool()>& ready)
{
    for (int turn = 0; turn < 6000 && !ready(); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return ready();
}

// Runs xdotool; its complaint, or nothing when it did what it was asked.
juce::String xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addArray (arguments);
    juce::ChildProcess child;

    if (!child.start (command))
        return "xdotool could not be started (scripts/setup-deps.sh installs it)";

    if (!child.waitForProcessToFinish (120000))
    {
        child.kill();
        return "xdotool " + arguments.joinIntoString (" ") + " did not finish";
    }

    const auto output = child.readAllProcessOutput();
    return child.getExitCode() == 0 ? juce::String() : "xdotool " + arguments.joinIntoString (" ") + ": " + output;
}

// Moves the display's pointer to the middle of `area` (in the framework's screen units) and
// clicks the left button there.
juce::String clickAt (juce::Rectangle<int> area)
{
    const auto point = juce::Desktop::getInstance().getDisplays().logicalToPhysical (area.getCentre());
    return xdotool ({"mousemove", "--sync", juce::String (point.x), juce::String (point.y), "click", "1"});
}

// Returns once everything posted to the message loop before the call has run (false if that
// never happens): the loop runs its messages in the order they were posted.
bool runWhatIsPosted()
{
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return waitFor ([reached] { return *reached; });
}

juce::Component* topModal()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}

juce::FileChooserDialogBox* openDialog()
{
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (topModal());
    return dialog != nullptr && dialog->isShowing() ? dialog : nullptr;
}

// Whether the dialog has gone, asked without a word to the display: a question to the display
// (whether a window is showing, say) reads the keys it has sent meanwhile into a queue that
// the message loop does not look at until the display sends something more.
bool dialogHasClosed()
{
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (topModal());
    return dialog == nullptr || !dialog->isVisible();
}

// The dialog up as a player sees it before typing: on the screen, its window the one the
// display sends the keys to (a window manager makes it so a moment after showing it).
bool dialogIsActive()
{
    auto* dialog = openDialog();
    return dialog != nullptr && dialog->getPeer() != nullptr && dialog->getPeer()->isFocused();
}

// A menu item's place on the screen, found by the name it gives a screen reader.
juce::Rectangle<int> itemOnScreen (juce::Component& menu, const juce::String& text)
{
    for (auto* c : menu.getChildren())
        if (auto* handler = c->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return c->getScreenBounds();

    return {};
}

// What became of the keys, for the failure message: the dialog's fields and which one holds
// the keyboard focus.
juce::String describe (juce::FileChooserDialogBox* dialog)
{
    if (dialog == nullptr)
        return "the dialog has closed";

    juce::String text = "the dialog is still open";
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
            text << "; a field holds \"" << editor->getText() << "\"";

        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (*dialog);

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    text << "; the keyboard focus is on "
         << (focused == nullptr                                     ? juce::String ("nothing")
             : focused == dialog                                    ? juce::String ("the dialog's window itself")
             : dynamic_cast<juce::TextEditor*> (focused) != nullptr ? juce::String ("a text field")
                                                                    : "a " + juce::String (typeid (*focused).name()));
    return text;
}

std::string kindNameOf (const ::testing::TestParamInfo<PresetKind>& info)
{
    return testing_support::nameOf (info.param);
}

//==============================================================================
// The window on the desktop at 100 %, every section open, with a preset folder of its own and
// the preset dialogs the instrument shows on the desktop.
struct SaveDialogsOnScreen : ::testing::TestWithParam<PresetKind>, testing_support::ProcessorFixture
{
    TemporaryHome home;
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> titledWindow;

    // The editor as the window itself (false), or inside a window with a title bar as the
    // standalone application shows it (true).
    virtual bool inATitledWindow() const { return false; }

    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "no display";

#if !(JUCE_LINUX || JUCE_BSD)
        GTEST_SKIP() << "the system's own file dialog: the framework's is shown only on Linux";
#endif

        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the desktop's own file dialog (zenity or kdialog) is installed";

        editor = std::make_unique<KlaxtorAudioProcessorEditor> (*processor);
        editor->interfaceSizeChosen (100);

        if (inATitledWindow())
        {
            // As the standalone application opens, echo and reverb collapsed: a window lower
            // than the dialog, which opens centred on it.
            titledWindow = testing_support::showInATitledWindow (*editor, {40, 100});
        }
        else
        {
            editor->setEffectsRowExpanded (true);
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        ASSERT_TRUE (waitFor ([this] { return editor->isShowing(); }));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();

        // The window gives the keyboard focus back to the screen before it goes: a program
        // asking the display about the focused window must not find it gone meanwhile.
        if (editor != nullptr)
            shownWindow().setVisible (false);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        editor.reset(); // closes a dialog left open with its panel
        titledWindow.reset();
    }

    // The instrument's window on the desktop: the editor, or the titled window around it.
    juce::Component& shownWindow() const
    {
        return *editor->getTopLevelComponent();
    }

    // No window but the instrument's is left on the screen.
    bool onlyTheWindowShows() const
    {
        return testing_support::onlyThisWindowShows (shownWindow());
    }

    juce::Button& presetScreen()
    {
        return testing_support::presetScreenOf (*editor, GetParam());
    }

    PresetLibrary& library()
    {
        return testing_support::presetLibraryOf (*editor, GetParam());
    }

    // The PRESET screen clicked and "Save Preset..." chosen, as a player does; the Save dialog
    // then on the screen, or a description of where that went wrong.
    juce::String openSaveDialog()
    {
        // Without a window manager the display gives no window the keyboard focus of its own
        // accord, so the instrument's window takes it, as a player's click on it would with one
        // (a menu closes at once when its program has none).
        if (auto* peer = editor->getPeer())
            peer->grabFocus();

        if (auto problem = clickAt (presetScreen().getScreenBounds()); problem.isNotEmpty())
            return problem;

        const auto menuIsUp = [] {
            return topModal() != nullptr && topModal()->isShowing() &&
                   !itemOnScreen (*topModal(), "Save Preset...").isEmpty();
        };

        if (!waitFor (menuIsUp))
            return "the preset menu did not open";

        juce::Component::SafePointer<juce::Component> menu (topModal());
        const auto item = itemOnScreen (*menu, "Save Preset...");

        // A menu takes no click in its first quarter second, so that the click that opened it
        // cannot also choose from it.
        const auto opened = juce::Time::getMillisecondCounter();
        waitFor ([opened] { return juce::Time::getMillisecondCounter() > opened + 300; });

        if (auto problem = clickAt (item); problem.isNotEmpty())
            return problem;

        if (!waitFor ([] { return openDialog() != nullptr; }))
            return menu != nullptr ? "the menu took no click" : "no Save dialog opened";

        if (!waitFor (dialogIsActive))
            return "the Save dialog's window never got the keys";

        return {};
    }
};
} // namespace save_dialogs_on_screen

using save_dialogs_on_screen::SaveDialogsOnScreen;

INSTANTIATE_TEST_SUITE_P (Kinds, SaveDialogsOnScreen,
                          ::testing::Values (testing_support::PresetKind::delay, testing_support::PresetKind::reverb,
                                             testing_support::PresetKind::siren),
                          save_dialogs_on_screen::kindNameOf);

// The keys typed as soon as the Save dialog is up go to its name field: Return then saves the
// preset under that name, in the preset folder, and the dialog closes.
TEST_P (SaveDialogsOnScreen, ANameTypedAtOnceIsSavedWithReturn)
{
    using namespace save_dialogs_on_screen;
    const juce::String name = "Dub Siren 7";

    const auto problem = openSaveDialog();
    ASSERT_TRUE (problem.isEmpty()) << problem;

    ASSERT_EQ (xdotool ({"type", "--delay", "20", name}), "");
    ASSERT_EQ (xdotool ({"key", "Return"}), "");

    const auto saved = home.presets().getChildFile (name + "." + library().kind.extension);
    const bool done = waitFor ([&saved] { return saved.existsAsFile() && openDialog() == nullptr; });
    EXPECT_TRUE (done) << describe (openDialog());

    juce::Array<juce::File> files;
    home.presets().findChildFiles (files, juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (files.size(), 1) << "the preset folder holds " << files.size() << " entries";
    EXPECT_EQ (files.getFirst().getFileName(), saved.getFileName());
    EXPECT_NE (library().kind.read (saved).element, nullptr) << saved.loadFileAsString();
}

// Escape, with the keys in the name field, closes the Save dialog as its Cancel button does:
// the name typed is not saved and nothing is said.
TEST_P (SaveDialogsOnScreen, EscapeCancelsItWithTheNameFieldHoldingTheKeys)
{
    using namespace save_dialogs_on_screen;

    const auto problem = openSaveDialog();
    ASSERT_TRUE (problem.isEmpty()) << problem;

    ASSERT_EQ (xdotool ({"type", "--delay", "20", "Not Kept"}), "");
    ASSERT_EQ (xdotool ({"key", "Escape"}), "");

    EXPECT_TRUE (waitFor (dialogHasClosed)) << describe (openDialog());

    // The dialog's answer comes on a turn of the message loop already asked for when it closed.
    ASSERT_TRUE (runWhatIsPosted());

    juce::Array<juce::File> files;
    home.presets().findChildFiles (files, juce::File::findFilesAndDirectories, false);
    EXPECT_TRUE (files.isEmpty()) << files.getFirst().getFileName() << " was written";

    auto* dialogs = dynamic_cast<DesktopPresetDialogs*> (&library().getDialogs());
    ASSERT_NE (dialogs, nullptr);
    EXPECT_EQ (dialogs->getNoticeWindow(), nullptr);
    EXPECT_EQ (dialogs->getQuestionWindow(), nullptr);
}

//==============================================================================
// The window as the standalone application shows it: the editor inside a window with a title
// bar and a border. The dialog is the same for every kind, so the siren's stands for them.
struct SaveDialogsInATitledWindowOnScreen : SaveDialogsOnScreen
{
    bool inATitledWindow() const override { return true; }
};

INSTANTIATE_TEST_SUITE_P (Siren, SaveDialogsInATitledWindowOnScreen,
                          ::testing::Values (testing_support::PresetKind::siren), save_dialogs_on_screen::kindNameOf);

// The dialog over the window's title bar, closed with Return: once it has gone, the screen
// shows the whole window, the title bar too, as a whole paint of it does, though nothing moves
// the mouse. The dialog opens centred on the window; the window is then moved down, as a player
// may drag it, until only its title bar lies under the dialog's lower edge, so the title bar is
// all that the closing dialog uncovers.
TEST_P (SaveDialogsInATitledWindowOnScreen, ReturnLeavesNoPictureOfTheDialogOnTheTitleBar)
{
    using namespace save_dialogs_on_screen;

    if (!testing_support::readScreenPixels (shownWindow().getScreenBounds()).has_value())
        GTEST_SKIP() << "the screen cannot be read back here";

    const auto problem = openSaveDialog();
    ASSERT_TRUE (problem.isEmpty()) << problem;

    const auto dialog = openDialog()->getScreenBounds();
    titledWindow->setTopLeftPosition (titledWindow->getX(), dialog.getBottom() - titledWindow->getTitleBarHeight() / 2);

    const auto titleBar = titledWindow->getTitleBarArea() + titledWindow->getScreenPosition();
    ASSERT_TRUE (dialog.intersects (titleBar)) << dialog.toString() << " over " << titleBar.toString();
    ASSERT_FALSE (dialog.intersects (editor->getScreenBounds())) << dialog.toString() << " over the editor";
    ASSERT_TRUE (
        juce::Desktop::getInstance().getDisplays().getTotalBounds (true).contains (shownWindow().getScreenBounds()));

    const juce::String name = "Dub Siren 8";
    ASSERT_EQ (xdotool ({"type", "--delay", "20", name}), "");

    // The finger stays on Return while the window is looked at: its release would be one more
    // event from the display, which would hide a window waiting for one.
    struct HeldReturn
    {
        ~HeldReturn() { xdotool ({"keyup", "Return"}); }
    } heldReturn;
    ASSERT_EQ (xdotool ({"keydown", "Return"}), "");

    const auto saved = home.presets().getChildFile (name + "." + library().kind.extension);
    ASSERT_TRUE (waitFor ([&saved] { return saved.existsAsFile() && openDialog() == nullptr; }))
        << describe (openDialog());
    ASSERT_TRUE (waitFor ([this] { return onlyTheWindowShows(); }));

    const auto seen = testing_support::waitForTheScreenToShowAWholePaint (shownWindow());

    if (seen.unlike != 0)
        testing_support::saveComparison (seen,
                                         "SaveDialogClosed-" + juce::String (testing_support::nameOf (GetParam())));

    EXPECT_EQ (seen.unlike, 0) << "pixels of the screen unlike a whole paint of the window";
}
