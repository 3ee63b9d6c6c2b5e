// The hover face of the pads and the siren section's selector cells, in a window on the desktop,
// as the pointer moves over them while a menu or a dialog of the program holds the mouse and
// after it has gone. The framework tells a control that a menu blocks nothing of the mouse
// entering or leaving it, and a control repaints only when told; so whenever its face changes, it
// must have asked to be repainted, or the screen keeps the old face. The display's pointer is
// placed where each event says it is, as the framework reads it back while a control paints.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DesktopWindows.h"
#include "RepaintLog.h"
#include "ui/editor/DromaPanel.h"
#include "ui/editor/PadBank.h"
#include "ui/editor/SirenPanel.h"

namespace hover_faces_on_screen
{
bool waitFor (const std::function<bool()>& ready)
{
    for (int turn = 0; turn < 3000 && !ready(); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return ready();
}

struct Control
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
};

const Control controls[] = {
    {"SpinPad", [] { return std::make_unique<PadBank::Pad> (PadBank::padTable[PadBank::spin]); }},
    {"WaveButton", [] { return std::make_unique<SirenPanel::WaveButton> (1); }},
    {"RouteCell",
     []
     {
         auto cell = std::make_unique<DromaPanel::RouteCell>();
         cell->label = "TRI";
         return cell;
     }},
};

std::string nameOf (const ::testing::TestParamInfo<Control>& info)
{
    return info.param.name;
}

// The control in a window of its own on the desktop, and a second window standing for a menu or
// a dialog, which holds the mouse while it is open, as those do.
struct HoverFacesOnScreen : ::testing::TestWithParam<Control>
{
    juce::Component window, menu;
    std::unique_ptr<juce::Component> control;
    testing_support::RepaintLog* repaints = nullptr;
    juce::int64 clockMs = 1000000;

    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "no display";

        control = GetParam().make();
        window.setBounds (60, 60, 300, 120);
        control->setBounds (30, 30, 94, 59);
        window.addAndMakeVisible (*control);
        window.addToDesktop (0);
        repaints = &testing_support::RepaintLog::attachTo (window);
        menu.setBounds (600, 400, 200, 200);

        ASSERT_TRUE (waitFor ([this] { return window.isShowing() && window.getPeer() != nullptr; }));
        pointAt (offControl());
    }

    void TearDown() override
    {
        closeMenu();
        window.removeFromDesktop();
        window.setCachedComponentImage (nullptr);
        control.reset();
    }

    juce::Point<int> onControl() const { return control->getBounds().getCentre(); }
    juce::Point<int> offControl() const { return {250, 60}; }

    // The pointer to `local` in the window: the display's pointer goes there, and the window
    // hears of it as it hears of the display's events.
    void pointAt (juce::Point<int> local)
    {
        juce::Desktop::setMousePosition (window.localPointToGlobal (local));
        clockMs += 100;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local.toFloat(), {},
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, clockMs);
    }

    void openMenu()
    {
        menu.addToDesktop (0);
        menu.setVisible (true);
        menu.enterModalState (false);
    }

    void closeMenu()
    {
        if (menu.isCurrentlyModal())
            menu.exitModalState (0);

        menu.removeFromDesktop();
    }

    juce::Image face() { return control->createComponentSnapshot (control->getLocalBounds(), true, 1.0f); }

    static bool same (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
};
} // namespace hover_faces_on_screen

using hover_faces_on_screen::HoverFacesOnScreen;

INSTANTIATE_TEST_SUITE_P (Controls, HoverFacesOnScreen, ::testing::ValuesIn (hover_faces_on_screen::controls),
                          hover_faces_on_screen::nameOf);

// The control shows its hover face while the pointer rests on it and nothing holds the mouse;
// with a menu open it shows none, wherever the pointer goes, and once the menu has closed it
// shows where the pointer rests. Each change of face comes with a request to repaint it.
TEST_P (HoverFacesOnScreen, TheFaceFollowsThePointerAndEveryChangeIsRepainted)
{
    using Fixture = HoverFacesOnScreen;

    const struct
    {
        const char* what;
        std::function<void (Fixture&)> act;
        bool hoverShown;
    } steps[] = {
        {"the pointer rests on it", [] (Fixture& f) { f.pointAt (f.onControl()); }, true},
        {"a menu opens", [] (Fixture& f) { f.openMenu(); }, false},
        {"the pointer leaves it under the menu", [] (Fixture& f) { f.pointAt (f.offControl()); }, false},
        {"the pointer comes back under the menu", [] (Fixture& f) { f.pointAt (f.onControl()); }, false},
        {"the menu closes with the pointer on it", [] (Fixture& f) { f.closeMenu(); }, true},
        {"a menu opens again", [] (Fixture& f) { f.openMenu(); }, false},
        {"the pointer leaves it under the menu", [] (Fixture& f) { f.pointAt (f.offControl()); }, false},
        {"the menu closes with the pointer elsewhere", [] (Fixture& f) { f.closeMenu(); }, false},
        {"the pointer rests on it again", [] (Fixture& f) { f.pointAt (f.onControl()); }, true},
        {"the pointer leaves it", [] (Fixture& f) { f.pointAt (f.offControl()); }, false},
    };

    const auto idle = face();
    juce::Image hover;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto before = face();
        repaints->clear();

        step.act (*this);
        const auto after = face();

        if (!hover.isValid() && step.hoverShown)
        {
            hover = after;
            ASSERT_FALSE (same (hover, idle)) << "the control has no hover face to look for";
        }

        EXPECT_TRUE (same (after, step.hoverShown ? hover : idle))
            << (step.hoverShown ? "no hover face" : "a hover face");

        if (!same (after, before))
            EXPECT_TRUE (repaints->area().intersects (control->getBounds()))
                << "the face changed with no repaint asked, so the screen keeps the old one";
    }
}
