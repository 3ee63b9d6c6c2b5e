#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace testing_support
{
/** Whether tests may put windows on the desktop: a display is there, and the tests run inside a
    JUCE application, whose X error handlers the framework's windows rely on. */
inline bool canOpenDesktopWindows()
{
    return juce::JUCEApplicationBase::isStandaloneApp() &&
           juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** A window as the standalone application shows the instrument: the framework's document
    window, with the title bar, buttons and border the look-and-feel draws around `content`
    (which it does not own), its top left corner at `topLeft` on the screen. */
inline std::unique_ptr<juce::DocumentWindow> showInATitledWindow (juce::Component& content, juce::Point<int> topLeft)
{
    auto window = std::make_unique<juce::DocumentWindow> ("Fenmarq Siren", juce::Colours::black,
                                                          juce::DocumentWindow::minimiseButton |
                                                              juce::DocumentWindow::closeButton);
    window->setContentNonOwned (&content, true);
    window->setTopLeftPosition (topLeft);
    window->setVisible (true);
    return window;
}

/** No window of the program but `window` is left showing on the desktop. */
inline bool onlyThisWindowShows (const juce::Component& window)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* other = desktop.getComponent (i); other != &window && other->isVisible())
            return false;

    return true;
}
} // namespace testing_support
