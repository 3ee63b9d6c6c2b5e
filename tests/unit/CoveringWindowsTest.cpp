// The window repaints what another window of the program covered once that window has gone,
// hidden, moved or shrunk, without waiting for the display to ask: exactly the part it covered,
// at the editor's next tick, the frame around the editor (a title bar, a border) too; and a tick
// that finds the same windows where they were repaints nothing.

#include <gtest/gtest.h>

#include <functional>

#include "DesktopWindows.h"
#include "RepaintLog.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "unit/ProcessorFixture.h"

namespace covering_windows
{
using testing_support::RepaintLog;

// What happens to the window over the editor between two ticks.
struct Change
{
    const char* what;
    std::function<void (std::unique_ptr<juce::Component>&)> apply;
    bool uncovers;
};

const Change changes[] = {
    {"closes", [] (auto& w) { w.reset(); }, true},
    {"hides", [] (auto& w) { w->setVisible (false); }, true},
    {"moves off the editor", [] (auto& w) { w->setTopLeftPosition (w->getX(), 1000); }, true},
    {"moves a little", [] (auto& w) { w->setTopLeftPosition (w->getX() + 30, w->getY()); }, true},
    {"shrinks", [] (auto& w) { w->setSize (w->getWidth() / 2, w->getHeight()); }, true},
    {"stays", [] (auto&) {}, false},
};

std::string placeNameOf (const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "InAHostWindow" : "OnItsOwn";
}

// The editor in a window of its own (false), or inside a host's window (true).
struct CoveringWindows : ::testing::TestWithParam<bool>, testing_support::ProcessorFixture
{
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    std::unique_ptr<juce::Component> hostWindow; // holds the editor, as the standalone's window does
    RepaintLog* log = nullptr;

    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "windows need a display and a JUCE application";

        editor = std::make_unique<KlaxtorAudioProcessorEditor> (*processor);
        editor->interfaceSizeChosen (100);
        editor->setEffectsRowExpanded (true);
        // Ticked by hand, with the window's focus and the keys its own.
        editor->stopTimer();
        editor->keyboardFocusSource = [] { return true; };
        editor->keyStateSource = [] (int) { return false; };
    }

    void TearDown() override
    {
        editor.reset();
        hostWindow.reset();
    }

    // The editor on the desktop at (40, 40), in a window of its own or inside a host's window
    // whose title bar and border sit around it.
    void showEditor()
    {
        if (GetParam())
        {
            hostWindow = std::make_unique<juce::Component>();
            hostWindow->setBounds (28, 10, editor->getWidth() + 24, editor->getHeight() + 42);
            hostWindow->addAndMakeVisible (*editor);
            editor->setTopLeftPosition (12, 30);
            hostWindow->addToDesktop (0);
            hostWindow->setVisible (true);
        }
        else
        {
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
        }

        log = &RepaintLog::attachTo (*editor);
        settle();
    }

    static std::unique_ptr<juce::Component> windowAt (juce::Rectangle<int> screenArea)
    {
        auto window = std::make_unique<juce::Component>();
        window->setBounds (screenArea);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        return window;
    }

    // Two ticks, so the editor has seen every window there is now and repainted what it meant to.
    void settle()
    {
        editor->timerCallback();
        editor->timerCallback();
        log->clear();
    }

    // The part of the editor, in its own coordinates, under `screenArea`.
    juce::Rectangle<int> editorPartUnder (juce::Rectangle<int> screenArea) const
    {
        return editor->getLocalArea (nullptr, screenArea.getIntersection (editor->getScreenBounds()));
    }
};
} // namespace covering_windows

using covering_windows::CoveringWindows;

INSTANTIATE_TEST_SUITE_P (Windows, CoveringWindows, ::testing::Bool(), covering_windows::placeNameOf);

TEST_P (CoveringWindows, WhatAWindowNoLongerCoversIsRepaintedAtTheNextTick)
{
    using namespace covering_windows;
    showEditor();

    // A menu over the middle of the editor, and a dialog over its right edge.
    for (const auto overEditorAt : {juce::Point<int> (400, 200), juce::Point<int> (1300, 120)})
        for (const auto& change : changes)
        {
            SCOPED_TRACE (juce::String (change.what) + " at " + overEditorAt.toString());
            const auto screenArea = juce::Rectangle<int> (340, 220) + editor->getScreenPosition() + overEditorAt;
            auto window = windowAt (screenArea);
            const auto covered = editorPartUnder (screenArea);
            ASSERT_FALSE (covered.isEmpty());

            editor->timerCallback();
            EXPECT_TRUE (log->isEmpty()) << "a window that came asked for " << log->area().getBounds().toString();
            settle();

            change.apply (window);
            editor->timerCallback();

            if (change.uncovers)
            {
                EXPECT_TRUE (log->area().containsRectangle (covered))
                    << "asked for " << log->area().getBounds().toString() << ", covered " << covered.toString();
                EXPECT_TRUE (covered.expanded (1).contains (log->area().getBounds()))
                    << "asked for " << log->area().getBounds().toString() << ", covered " << covered.toString();
            }
            else
            {
                EXPECT_TRUE (log->isEmpty()) << "asked for " << log->area().getBounds().toString();
            }

            log->clear();
            editor->timerCallback();
            EXPECT_TRUE (log->isEmpty()) << "the tick after asked for " << log->area().getBounds().toString();
            window.reset();
            settle();
        }
}

TEST_P (CoveringWindows, WindowsBesideTheEditorAndTicksAtRestRepaintNothing)
{
    using namespace covering_windows;
    showEditor();

    const auto editorOnScreen = editor->getScreenBounds();
    auto beside = windowAt (juce::Rectangle<int> (300, 200).withPosition (editorOnScreen.getRight() + 10, 60));
    auto below = windowAt (juce::Rectangle<int> (300, 200).withPosition (100, editorOnScreen.getBottom()));
    const auto over =
        windowAt (juce::Rectangle<int> (300, 200) + editorOnScreen.getPosition() + juce::Point (200, 100));

    for (int i = 0; i < 5; ++i)
    {
        editor->timerCallback();
        EXPECT_TRUE (log->isEmpty()) << "tick " << i << " asked for " << log->area().getBounds().toString();
    }

    beside.reset();
    below->setTopLeftPosition (below->getX() + 50, below->getY());
    editor->timerCallback();
    EXPECT_TRUE (log->isEmpty()) << "asked for " << log->area().getBounds().toString();
}

//==============================================================================
// The frame a host's window (or the standalone application's) draws around the editor.
struct CoveringTheFrame : covering_windows::CoveringWindows
{
};

INSTANTIATE_TEST_SUITE_P (Windows, CoveringTheFrame, ::testing::Values (true), covering_windows::placeNameOf);

// A window over the title bar above the editor, or over the border beside it: what it covered
// is repainted through the window around the editor, exactly that, and the editor is asked for
// nothing.
TEST_P (CoveringTheFrame, WhatAWindowNoLongerCoversOfTheFrameIsRepaintedThroughTheWindow)
{
    using namespace covering_windows;
    showEditor();
    auto& frameLog = RepaintLog::attachTo (*hostWindow);
    const auto host = hostWindow->getScreenBounds();

    for (const auto& screenArea : {juce::Rectangle<int> (host.getX() + 300, host.getY() - 10, 200, 40),
                                   juce::Rectangle<int> (host.getRight() - 6, host.getY() + 100, 100, 80)})
    {
        SCOPED_TRACE (screenArea.toString());
        auto window = windowAt (screenArea);
        const auto covered = hostWindow->getLocalArea (nullptr, screenArea.getIntersection (host));
        ASSERT_FALSE (covered.isEmpty());
        ASSERT_TRUE (editorPartUnder (screenArea).isEmpty());

        settle();
        frameLog.clear();
        window.reset();
        editor->timerCallback();

        EXPECT_TRUE (frameLog.area().containsRectangle (covered))
            << "asked for " << frameLog.area().getBounds().toString() << ", covered " << covered.toString();
        EXPECT_TRUE (covered.expanded (1).contains (frameLog.area().getBounds()))
            << "asked for " << frameLog.area().getBounds().toString() << ", covered " << covered.toString();
        EXPECT_TRUE (log->isEmpty()) << "the editor was asked for " << log->area().getBounds().toString();

        frameLog.clear();
        editor->timerCallback();
        EXPECT_TRUE (frameLog.isEmpty()) << "the tick after asked for " << frameLog.area().getBounds().toString();
    }
}
