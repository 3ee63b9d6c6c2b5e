// The three preset menus as a performer meets them with a full preset folder: opened from the
// window on the desktop, scrolled with the mouse wheel and the scroll arrows, their submenus
// opened by pointing, and an item chosen by a click; once they close, the screen shows the window
// as a whole paint does. Pictures of each menu over the window are saved in the build folder for
// a person to look at.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "DesktopWindows.h"
#include "EditorPresetScreens.h"
#include "FakePresetDialogs.h"
#include "PixelChecks.h"
#include "PresetPanels.h"
#include "ScreenComparison.h"
#include "ScreenPixels.h"
#include "TemporaryHome.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/editor/QueuedDisplayEvents.h"
#include "ui/lookandfeel/MenuDrawing.h"
#include "unit/ProcessorFixture.h"

namespace preset_menus_on_screen
{
using testing_support::PresetKind;
using MenuRef = juce::Component::SafePointer<juce::Component>;

// Windows answer on later turns of the message loop; on a busy machine those may come late, so
// this waits for what it expects, with a cap far beyond any real delay.
bool waitFor (const std::function<bool()>& ready)
{
    for (int turn = 0; turn < 3000 && !ready(); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return ready();
}

// The open menu windows, the menu first and then its open submenu: each is a modal window of
// its own on the desktop.
std::vector<juce::Component*> openMenus()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    std::vector<juce::Component*> menus;

    for (int i = modal->getNumModalComponents(); --i >= 0;)
        menus.push_back (modal->getModalComponent (i));

    return menus;
}

// A closed menu hides at once and goes on a later turn of the message loop.
bool isOpen (const MenuRef& menu)
{
    return menu != nullptr && menu->isVisible();
}

struct MenuItem
{
    juce::Component* component;
    juce::String text;
};

// A menu window's items (separators left out), named as the menu names them to a screen reader.
std::vector<MenuItem> itemsOf (juce::Component& menu)
{
    std::vector<MenuItem> items;

    for (auto* c : menu.getChildren())
        if (auto* handler = c->getAccessibilityHandler();
            handler != nullptr && handler->getRole() != juce::AccessibilityRole::ignored)
            items.push_back ({c, handler->getTitle()});

    return items;
}

// The framework's scroll strips: 24 pixels at the top while there is more to see above, and at
// the bottom while there is more below. The mouse over them scrolls instead of pointing.
constexpr int scrollStrip = 24;

// What a menu window shows now: its items, and whether it can scroll either way.
struct MenuView
{
    juce::Component* menu;
    std::vector<MenuItem> items;
    bool moreAbove = false, moreBelow = false;

    explicit MenuView (juce::Component& m) : menu (&m), items (itemsOf (m))
    {
        // Items start inside the menu's border when it shows its top, and end inside it when
        // it shows its bottom.
        const int border = m.getLookAndFeel().getPopupMenuBorderSize();

        for (const auto& item : items)
        {
            moreAbove = moreAbove || item.component->getY() < border;
            moreBelow = moreBelow || item.component->getBottom() > m.getHeight() - border;
        }
    }

    // Whether the mouse can point at `item` here: its middle inside the menu and clear of an
    // active scroll strip (the items never overlap).
    bool canPointAt (const juce::Component& item) const
    {
        const auto middle = item.getBounds().getCentre();
        const int top = moreAbove ? scrollStrip : 0;
        const int bottom = menu->getHeight() - (moreBelow ? scrollStrip : 0);

        return item.isVisible() && middle.y >= top && middle.y < bottom && middle.x >= 0 && middle.x < menu->getWidth();
    }

    const MenuItem* find (const juce::String& text) const
    {
        for (const auto& item : items)
            if (item.text == text)
                return &item;

        return nullptr;
    }

    bool canPointAt (const juce::String& text) const
    {
        const auto* item = find (text);
        return item != nullptr && canPointAt (*item->component);
    }
};

// Where the pointer is in a menu's peer, for an event the peer would get from the display.
juce::Point<float> inPeer (juce::Component& menu, juce::Point<int> local)
{
    return menu.getPeer()->globalToLocal (menu.localPointToGlobal (local).toFloat());
}

// 200 characters, in capitals as the factory sounds are named: as wide as a name gets.
juce::String longName()
{
    return juce::String::repeatedString ("SOUND SYSTEM SPECIAL ", 10).substring (0, 200);
}

// Items the mouse never reached, or why they were not looked for.
juce::String describeUnreached (const std::optional<juce::StringArray>& items)
{
    return items.has_value() ? items->joinIntoString ("|") : "(not scrolled)";
}

std::string kindNameOf (const ::testing::TestParamInfo<PresetKind>& info)
{
    return testing_support::nameOf (info.param);
}

//==============================================================================
// The window on the desktop at 100 %, every section open, with a preset folder of its own.
//
// A menu also closes when another window takes the keyboard focus, and on a display shared
// with other tests one may at any moment. The steps below notice a menu closed under them
// (`disturbed`), and a look at the menus cut short that way is taken again from the start.
struct PresetMenusOnScreen : ::testing::TestWithParam<PresetKind>, testing_support::ProcessorFixture
{
    TemporaryHome home;
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> titledWindow;
    std::shared_ptr<FakePresetDialogs::Record> dialogs;
    bool disturbed = false;

    // The editor as the window itself (false), or inside a window with a title bar as the
    // standalone application shows it (true).
    virtual bool inATitledWindow() const { return false; }

    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "no display";

        editor = std::make_unique<KlaxtorAudioProcessorEditor> (*processor);
        editor->interfaceSizeChosen (100);
        editor->setEffectsRowExpanded (true);

        if (inATitledWindow())
        {
            titledWindow = testing_support::showInATitledWindow (*editor, {40, 40});
        }
        else
        {
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        dialogs = fakeDialogsFor (library());
        ASSERT_TRUE (waitFor ([this] { return editor->isShowing(); }));
    }

    void TearDown() override
    {
        closeMenus();

        // The window gives the keyboard focus back to the screen before it goes: a program
        // asking the display about the focused window must not find it gone meanwhile.
        if (editor != nullptr)
            shownWindow().setVisible (false);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        editor.reset();
        titledWindow.reset();
    }

    // The instrument's window on the desktop: the editor, or the titled window around it.
    juce::Component& shownWindow() const { return *editor->getTopLevelComponent(); }

    // A menu closes as soon as it finds its program in the background. Without a window manager
    // the display gives no window the keyboard focus of its own accord, so the instrument's
    // window takes it, as a player's click on it would. (Only the window takes it: it outlives
    // every menu.)
    void takeFocus()
    {
        if (auto* peer = editor->getPeer())
            peer->grabFocus();
    }

    // Before each move of the mouse over an open menu: focus lost to another window since the
    // last move may have closed a menu or stopped one from opening, so the look is disturbed.
    void keepInFront()
    {
        if (!juce::Process::isForegroundProcess())
        {
            disturbed = true;
            takeFocus();
        }
    }

    // The mouse to `local` in `menu`: the display's pointer goes there too, so whatever else asks
    // the display where the mouse is (the menu's own timer does) hears the same.
    void moveMouse (juce::Component& menu, juce::Point<int> local, juce::ModifierKeys buttons = {})
    {
        keepInFront();
        // The display's events set the buttons held before they are handed on; the menu reads
        // them.
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
        juce::Desktop::setMousePosition (menu.localPointToGlobal (local));
        menu.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer (menu, local), buttons,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    // The display reports each move of its pointer as an event of its own, which the window
    // handles by its next tick at the latest. The wheel turns below run for seconds with no turn
    // of the message loop; a move reported before them must not be handled after them, or the
    // menu, scrolled meanwhile, would take the old place of the pointer for a new one (near its
    // top edge, a place that scrolls it back). So before each turn the display is asked a
    // question, whose answer brings its reports so far along, and they are handled. False when
    // that closed the menu (then the look is disturbed).
    bool catchUpWithTheDisplay (juce::Component& menu)
    {
        if (auto* peer = editor->getPeer())
            peer->isFocused();

        QueuedDisplayEvents::handleNow();

        disturbed = disturbed || menu.getPeer() == nullptr || !menu.isVisible();
        return !disturbed;
    }

    // A turn of the mouse wheel down by five notches at once (as the display reports a notch),
    // with the mouse resting over the menu's middle. Five notches move the menu less than it
    // shows, so no item slips past unseen; a slower wheel only stops at more places on the way.
    // (Each step moves every item of the menu, which costs the framework a question to the
    // display per item: a notch at a time, the test would take five times as long.)
    void turnWheel (juce::Component& menu)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = -5.0f * 50.0f / 256.0f;
        keepInFront();

        if (!catchUpWithTheDisplay (menu))
            return;

        menu.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                          inPeer (menu, menu.getLocalBounds().getCentre()),
                                          juce::Time::currentTimeMillis(), wheel);
    }

    void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        waitFor ([] { return openMenus().empty(); });
    }

    // Runs `look` until it is not disturbed, a few times at most; false if it never got through.
    bool lookUndisturbed (const std::function<void()>& look)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            disturbed = false;
            *dialogs = FakePresetDialogs::Record();
            look();

            if (!disturbed)
                return true;

            closeMenus();
        }

        return false;
    }

    // Notes a menu closed under a step.
    bool stillOpen (const MenuRef& menu)
    {
        disturbed = disturbed || !isOpen (menu);
        return !disturbed;
    }

    PresetLibrary& library() { return testing_support::presetLibraryOf (*editor, GetParam()); }

    juce::Button& presetScreen() { return testing_support::presetScreenOf (*editor, GetParam()); }

    juce::PopupMenu factoryMenu()
    {
        switch (GetParam())
        {
            case PresetKind::delay:
                return editor->getDelayPanel().createFactoryPresetMenu();
            case PresetKind::reverb:
                return editor->getReverbPanel().createFactoryPresetMenu();
            case PresetKind::siren:
                break;
        }

        return editor->getSirenPanel().createFq1PresetMenu();
    }

    void writePresets (const juce::StringArray& names)
    {
        home.presets().createDirectory();

        for (const auto& name : names)
            home.presets().getChildFile (name + "." + library().kind.extension).replaceWithText ("<x/>");
    }

    int windowWidth() const { return editor->getScreenBounds().getWidth(); }

    // Clicks the preset screen and waits for its menu.
    MenuRef openPresetMenu()
    {
        takeFocus();
        presetScreen().triggerClick();
        const bool opened = waitFor ([] { return openMenus().size() == 1; });
        disturbed = disturbed || !opened;
        return opened ? MenuRef (openMenus().front()) : MenuRef();
    }

    // Points at the submenu item `text` of `menu` until its submenu opens; none when the item
    // is not where the mouse can point at it.
    MenuRef openSubmenu (const MenuRef& menu, const juce::String& text)
    {
        if (!stillOpen (menu))
            return {};

        const MenuView view (*menu);
        const auto* item = view.find (text);

        if (item == nullptr || !view.canPointAt (*item->component))
            return {};

        // The submenu opens once the mouse has rested on its item for a moment; a hand on the
        // mouse is never quite still.
        const auto middle = item->component->getBounds().getCentre();
        int turn = 0;
        const bool opened = waitFor (
            [&]
            {
                if (!isOpen (menu))
                    return true;

                moveMouse (*menu, middle.translated ((turn++ % 2) * 4, 0));
                return openMenus().size() == 2;
            });

        return opened && stillOpen (menu) ? MenuRef (openMenus().back()) : MenuRef();
    }

    // Points at the menu's first item until its open submenu closes.
    void closeSubmenu (const MenuRef& menu)
    {
        if (!stillOpen (menu))
            return;

        const auto first = MenuView (*menu).items.front().component->getBounds().getCentre();
        waitFor (
            [&]
            {
                if (!isOpen (menu))
                    return true;

                moveMouse (*menu, first);
                return openMenus().size() == 1;
            });
        stillOpen (menu);
    }

    // Scrolls `menu` from where it stands to its bottom with the wheel; the texts of the items
    // the mouse never could point at on the way (nothing when the menu closed under it).
    std::optional<juce::StringArray> unreachedByTheWheel (const MenuRef& menu)
    {
        if (!stillOpen (menu))
            return {};

        std::set<juce::String> reached;
        moveMouse (*menu, menu->getLocalBounds().getCentre());

        for (int turn = 0; turn < 20000 && stillOpen (menu); ++turn)
        {
            const MenuView view (*menu);

            for (const auto& item : view.items)
                if (view.canPointAt (*item.component))
                    reached.insert (item.text);

            if (!view.moreBelow)
                break;

            turnWheel (*menu);
        }

        if (disturbed)
            return {};

        juce::StringArray unreached;

        for (const auto& item : itemsOf (*menu))
            if (reached.count (item.text) == 0)
                unreached.add (item.text);

        return unreached;
    }

    // Rests the mouse on the menu's scroll arrow at the bottom or the top until it has nothing
    // more to show that way; false when it never got there.
    bool scrollWithTheArrow (const MenuRef& menu, bool down)
    {
        if (!stillOpen (menu))
            return false;

        const juce::Point<int> arrow (menu->getWidth() / 2,
                                      down ? menu->getHeight() - scrollStrip / 2 : scrollStrip / 2);
        const bool arrived = waitFor (
            [&]
            {
                if (!isOpen (menu))
                    return true;

                moveMouse (*menu, arrow);
                const MenuView view (*menu);
                return down ? !view.moreBelow : !view.moreAbove;
            });

        return stillOpen (menu) && arrived;
    }

    // Clicks the item `text` of `menu`, which the mouse can point at, and waits for the menu to
    // close; false when the item was not there to click.
    bool click (const MenuRef& menu, const juce::String& text)
    {
        if (!stillOpen (menu))
            return false;

        const MenuView view (*menu);
        const auto* item = view.find (text);

        if (item == nullptr || !view.canPointAt (*item->component))
            return false;

        // A menu takes no click in its first quarter second, so a click that opened it cannot
        // also choose from it.
        const auto since = juce::Time::getMillisecondCounter();
        waitFor ([since] { return juce::Time::getMillisecondCounter() > since + 300; });

        if (!stillOpen (menu))
            return false;

        const auto middle = item->component->getBounds().getCentre();
        moveMouse (*menu, middle);
        moveMouse (*menu, middle, juce::ModifierKeys::leftButtonModifier);
        moveMouse (*menu, middle);
        return waitFor ([] { return openMenus().empty(); });
    }

    // The window with the menus over it, as the screen shows them, saved in the build folder.
    void savePicture (const juce::String& name)
    {
        auto area = editor->getScreenBounds();

        for (auto* menu : openMenus())
            area = area.getUnion (menu->getScreenBounds());

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::darkgrey);

            auto windows = openMenus();
            windows.insert (windows.begin(), editor.get());

            for (auto* c : windows)
                g.drawImageAt (c->createComponentSnapshot (c->getLocalBounds(), true, 1.0f),
                               c->getScreenX() - area.getX(), c->getScreenY() - area.getY());
        }

        const auto file = juce::File (FENMARQ_BUILD_DIR).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, out));
    }

    juce::String kindName() const { return testing_support::nameOf (GetParam()); }

    // A factory sound near the top of the section's factory submenu, unlike the one it starts
    // with, so choosing it moves knobs.
    juce::String factorySoundToChoose() const
    {
        switch (GetParam())
        {
            case PresetKind::delay:
                return "SPACE DUB";
            case PresetKind::reverb:
                return "BLACK ARK SPLASH";
            case PresetKind::siren:
                break;
        }

        return "BELLS TWO";
    }

    // No window but the instrument's is left on the screen.
    bool onlyTheWindowShows() const { return testing_support::onlyThisWindowShows (shownWindow()); }
};
} // namespace preset_menus_on_screen

using preset_menus_on_screen::PresetMenusOnScreen;

INSTANTIATE_TEST_SUITE_P (Kinds, PresetMenusOnScreen,
                          ::testing::Values (testing_support::PresetKind::delay, testing_support::PresetKind::reverb,
                                             testing_support::PresetKind::siren),
                          preset_menus_on_screen::kindNameOf);

// Every item of a menu listing 1 500 files, one of them named at full length, comes under the
// mouse as the wheel turns: the factory sounds, every file, "Delete Preset" and each file's
// delete item. Neither the menu nor its delete submenu grows wider than the window, and a click
// on the last delete item chooses it.
TEST_P (PresetMenusOnScreen, AFullFolderIsReachedByTheWheel)
{
    using namespace preset_menus_on_screen;
    constexpr int numFiles = 1500;
    juce::StringArray names{longName()};

    for (int i = 1; i < numFiles; ++i)
        names.add ("Dub plate " + juce::String (i).paddedLeft ('0', 4));

    writePresets (names);

    struct
    {
        int menuWidth = 0, deletesWidth = 0, items = 0, factoryItems = 0, deleteItems = 0;
        std::optional<juce::StringArray> unreachedFactory, unreachedInMenu, unreachedDeletes;
        bool chosen = false;
    } seen;

    const bool undisturbed = lookUndisturbed (
        [&]
        {
            seen = {};
            const auto menu = openPresetMenu();

            if (!stillOpen (menu))
                return;

            seen.menuWidth = menu->getScreenBounds().getWidth();
            seen.items = (int) MenuView (*menu).items.size();
            savePicture ("PresetMenuFull-" + kindName());

            // The factory sounds, first thing in the menu.
            if (const auto factory = openSubmenu (menu, "Factory Presets"))
            {
                seen.factoryItems = (int) MenuView (*factory).items.size();
                seen.unreachedFactory = unreachedByTheWheel (factory);
            }

            // Back over the menu, which closes the submenu; down to the last file and "Delete
            // Preset", and down its submenu to the last file's delete item.
            closeSubmenu (menu);
            seen.unreachedInMenu = unreachedByTheWheel (menu);

            if (const auto deletes = openSubmenu (menu, "Delete Preset"))
            {
                seen.deletesWidth = deletes->getScreenBounds().getWidth();
                seen.deleteItems = (int) MenuView (*deletes).items.size();
                seen.unreachedDeletes = unreachedByTheWheel (deletes);
                savePicture ("PresetMenuFullDelete-" + kindName());
                seen.chosen = click (deletes, "Dub plate 1499");
            }
        });
    ASSERT_TRUE (undisturbed) << "the menus kept closing under the test";

    EXPECT_LE (seen.menuWidth, windowWidth());
    EXPECT_EQ (seen.items, 4 + 1 + numFiles + 1);
    EXPECT_EQ (seen.factoryItems, factoryMenu().getNumItems());
    EXPECT_EQ (describeUnreached (seen.unreachedFactory), "");
    EXPECT_EQ (describeUnreached (seen.unreachedInMenu), "");
    EXPECT_LE (seen.deletesWidth, windowWidth());
    EXPECT_EQ (seen.deleteItems, numFiles);
    EXPECT_EQ (describeUnreached (seen.unreachedDeletes), "");
    ASSERT_TRUE (seen.chosen);
    ASSERT_TRUE (waitFor ([this] { return dialogs->questionsAsked == 1; }));
    EXPECT_EQ (dialogs->question.message, "Delete \"Dub plate 1499\"?");
}

// A name far longer than the window is wide is cut short in the menu and in its delete
// submenu, at every size of the window, and neither menu grows wider than the window; the cut
// item still chooses its own file.
TEST_P (PresetMenusOnScreen, ALongNameIsCutAndNoMenuGrowsWiderThanTheWindow)
{
    using namespace preset_menus_on_screen;
    writePresets ({longName(), "A short one", "Zulu"});
    const int itemAtMost = maximumMenuItemWidth + 2 * editor->getLookAndFeel().getPopupMenuBorderSize();

    for (const int size : {75, 150, 100})
    {
        SCOPED_TRACE (juce::String (size) + " %");
        editor->interfaceSizeChosen (size);

        struct
        {
            int menuWidth = 0, deletesWidth = 0, deletesOwnWidth = 0;
            bool chosen = false;
        } seen;

        const bool undisturbed = lookUndisturbed (
            [&]
            {
                seen = {};
                const auto menu = openPresetMenu();

                if (!stillOpen (menu))
                    return;

                seen.menuWidth = menu->getScreenBounds().getWidth();

                if (const auto deletes = openSubmenu (menu, "Delete Preset"))
                {
                    seen.deletesWidth = deletes->getScreenBounds().getWidth();
                    seen.deletesOwnWidth = deletes->getWidth();

                    if (size == 100)
                    {
                        savePicture ("PresetMenuLongName-" + kindName());
                        seen.chosen = click (deletes, longName());
                    }
                }
            });
        ASSERT_TRUE (undisturbed) << "the menus kept closing under the test";

        EXPECT_LE (seen.menuWidth, windowWidth());
        EXPECT_GT (seen.deletesWidth, 0);
        EXPECT_LE (seen.deletesWidth, windowWidth());
        EXPECT_LE (seen.deletesOwnWidth, itemAtMost);

        if (size == 100)
        {
            ASSERT_TRUE (seen.chosen);
            ASSERT_TRUE (waitFor ([this] { return dialogs->questionsAsked == 1; }));
            EXPECT_EQ (dialogs->question.message, "Delete \"" + longName() + "\"?");
        }

        closeMenus();
    }
}

// A factory sound chosen from the submenu that opens over the section: once the menus have
// gone, the screen shows the window as a whole paint of it does, with no picture of either menu
// left behind, though nothing moves the mouse over the places they covered.
TEST_P (PresetMenusOnScreen, AChosenFactorySoundLeavesNoMenuOnTheWindow)
{
    using namespace preset_menus_on_screen;

    if (!testing_support::readScreenPixels (editor->getScreenBounds()).has_value())
        GTEST_SKIP() << "the screen cannot be read back here";

    bool chosen = false;
    const bool undisturbed = lookUndisturbed (
        [&]
        {
            chosen = false;
            const auto menu = openPresetMenu();

            if (const auto factory = openSubmenu (menu, "Factory Presets"))
            {
                savePicture ("FactoryMenuOver-" + kindName());
                chosen = click (factory, factorySoundToChoose());
            }
        });
    ASSERT_TRUE (undisturbed) << "the menus kept closing under the test";
    ASSERT_TRUE (chosen);
    ASSERT_TRUE (waitFor ([this] { return onlyTheWindowShows(); }));

    const auto seen = testing_support::waitForTheScreenToShowAWholePaint (shownWindow());

    if (seen.unlike != 0)
        testing_support::saveComparison (seen, "FactoryMenuClosed-" + kindName());

    EXPECT_EQ (seen.unlike, 0) << "pixels of the screen unlike a whole paint of the window";
}

//==============================================================================
// The window as the standalone application shows it: the editor inside a window with a title
// bar and a border. Saved presets make the echo's and the reverb's menus reach below it.
struct PresetMenusInATitledWindowOnScreen : PresetMenusOnScreen
{
    bool inATitledWindow() const override { return true; }
};

INSTANTIATE_TEST_SUITE_P (Kinds, PresetMenusInATitledWindowOnScreen,
                          ::testing::Values (testing_support::PresetKind::delay, testing_support::PresetKind::reverb),
                          preset_menus_on_screen::kindNameOf);

// A saved preset chosen from a menu that reached past the window's bottom edge: once the menu
// has gone, the screen shows the whole window, its border too, as a whole paint of it does,
// though nothing moves the mouse over the places it covered.
TEST_P (PresetMenusInATitledWindowOnScreen, AMenuPastTheBottomEdgeLeavesNoPictureOnTheWindow)
{
    using namespace preset_menus_on_screen;

    if (!testing_support::readScreenPixels (shownWindow().getScreenBounds()).has_value())
        GTEST_SKIP() << "the screen cannot be read back here";

    writePresets ({"Dub plate 1", "Dub plate 2", "Dub plate 3", "Dub plate 4", "Dub plate 5", "Dub plate 6"});

    bool reachedBelow = false, chosen = false;
    const bool undisturbed = lookUndisturbed (
        [&]
        {
            reachedBelow = chosen = false;
            const auto menu = openPresetMenu();

            if (!stillOpen (menu))
                return;

            reachedBelow = menu->getScreenBounds().getBottom() > shownWindow().getScreenBounds().getBottom();
            savePicture ("PresetMenuPastTheWindow-" + kindName());
            chosen = click (menu, "Dub plate 6");
        });
    ASSERT_TRUE (undisturbed) << "the menus kept closing under the test";
    ASSERT_TRUE (reachedBelow) << "the menu ended inside the window";
    ASSERT_TRUE (chosen);
    ASSERT_TRUE (waitFor ([this] { return onlyTheWindowShows(); }));

    const auto seen = testing_support::waitForTheScreenToShowAWholePaint (shownWindow());

    if (seen.unlike != 0)
        testing_support::saveComparison (seen, "PresetMenuPastTheWindowClosed-" + kindName());

    EXPECT_EQ (seen.unlike, 0) << "pixels of the screen unlike a whole paint of the window";
}

//==============================================================================
// The scroll arrows take the mouse from one end of a menu too long for the screen to the other
// and back. The three preset menus are built and scroll alike, so the siren's stands for them;
// and the arrows scroll at a pace of their own, so the folder is long enough to need them and
// no longer.
struct PresetMenuArrowsOnScreen : PresetMenusOnScreen
{
};

INSTANTIATE_TEST_SUITE_P (Siren, PresetMenuArrowsOnScreen, ::testing::Values (testing_support::PresetKind::siren),
                          preset_menus_on_screen::kindNameOf);

TEST_P (PresetMenuArrowsOnScreen, ReachBothEndsOfTheMenu)
{
    using namespace preset_menus_on_screen;
    juce::StringArray names;

    for (int i = 0; i < 400; ++i)
        names.add ("Version " + juce::String (i).paddedLeft ('0', 4));

    writePresets (names);

    struct
    {
        bool scrolls = false, lastHiddenAtFirst = false, downArrived = false, lastReached = false,
             firstHiddenAtTheEnd = false, upArrived = false, firstReached = false;
    } seen;

    const bool undisturbed = lookUndisturbed (
        [&]
        {
            seen = {};
            const auto menu = openPresetMenu();

            if (!stillOpen (menu))
                return;

            seen.scrolls = MenuView (*menu).moreBelow;
            seen.lastHiddenAtFirst = !MenuView (*menu).canPointAt ("Delete Preset");

            // Resting on an arrow scrolls on, faster the longer it rests.
            seen.downArrived = scrollWithTheArrow (menu, true);

            if (!stillOpen (menu))
                return;

            seen.lastReached = MenuView (*menu).canPointAt ("Delete Preset");
            seen.firstHiddenAtTheEnd = !MenuView (*menu).canPointAt ("Save Preset...");
            seen.upArrived = scrollWithTheArrow (menu, false);

            if (stillOpen (menu))
                seen.firstReached = MenuView (*menu).canPointAt ("Save Preset...");
        });
    ASSERT_TRUE (undisturbed) << "the menus kept closing under the test";

    EXPECT_TRUE (seen.scrolls);
    EXPECT_TRUE (seen.lastHiddenAtFirst);
    EXPECT_TRUE (seen.downArrived);
    EXPECT_TRUE (seen.lastReached);
    EXPECT_TRUE (seen.firstHiddenAtTheEnd);
    EXPECT_TRUE (seen.upArrived);
    EXPECT_TRUE (seen.firstReached);
}
