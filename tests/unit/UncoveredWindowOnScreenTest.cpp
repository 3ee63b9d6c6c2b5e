// A window of another program over the instrument's window closes, and the program asks the
// display something before it looks for events again: the display's request to repaint what the
// window covered arrives with the answer and is read into the X client library's queue, where
// the framework, which reads events when the display sends something new, does not look. The
// window is still repainted within a tick, though nothing moves the mouse and nothing else comes
// from the display. (A window of the program's own is healed by the window itself as well; what
// another program's covered is healed only by handling the display's request.)

#include <gtest/gtest.h>

#include <functional>

#include "DesktopWindows.h"
#include "ScreenComparison.h"
#include "ScreenPixels.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "unit/ProcessorFixture.h"

namespace uncovered_window_on_screen
{
bool waitFor (const std::function<bool()>& ready)
{
    for (int turn = 0; turn < 3000 && !ready(); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return ready();
}

// The window as the standalone application shows it, at 100 %, its timers running.
struct UncoveredWindowOnScreen : ::testing::Test, testing_support::ProcessorFixture
{
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;

    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "no display";

        editor = std::make_unique<KlaxtorAudioProcessorEditor> (*processor);
        editor->interfaceSizeChosen (100);
        window = testing_support::showInATitledWindow (*editor, {40, 100});
        ASSERT_TRUE (waitFor ([this] { return editor->isShowing(); }));
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->setVisible (false);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        editor.reset();
        window.reset();
    }
};
} // namespace uncovered_window_on_screen

using uncovered_window_on_screen::UncoveredWindowOnScreen;

TEST_F (UncoveredWindowOnScreen, WhatAnotherProgramCoveredIsRepaintedWithNoFurtherEvent)
{
    using namespace uncovered_window_on_screen;

    if (!testing_support::readScreenPixels (window->getScreenBounds()).has_value())
        GTEST_SKIP() << "the screen cannot be read back here";

    // At rest first: the window painted, and nothing of it still on its way to the screen.
    ASSERT_EQ (testing_support::waitForTheScreenToShowAWholePaint (*window).unlike, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    // Over the middle of the title bar and the header below it.
    const auto covered = juce::Rectangle<int> (300, 120) + window->getScreenPosition() + juce::Point (400, -20);
    ASSERT_TRUE (
        testing_support::coverForAMoment (juce::Desktop::getInstance().getDisplays().logicalToPhysical (covered)));

    // The question the keyboard poll asks the display at each tick; its answer comes after the
    // request to repaint, which is read together with it.
    window->getPeer()->isFocused();

    const auto seen = testing_support::waitForTheScreenToShowAWholePaint (*window);

    if (seen.unlike != 0)
        testing_support::saveComparison (seen, "UncoveredWindow");

    EXPECT_EQ (seen.unlike, 0) << "pixels of the screen unlike a whole paint of the window";
}
