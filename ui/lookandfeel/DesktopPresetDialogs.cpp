#include "DesktopPresetDialogs.h"

DesktopPresetDialogs::~DesktopPresetDialogs()
{
    // Closing a modal window answers it with 0 later on the message loop; the weak reference
    // has already gone by then, so nothing reaches the panel that owned us.
    masterReference.clear();
    questionWindow.reset();
    noticeWindow.reset();
    chooser.reset();
}

void DesktopPresetDialogs::chooseFile (const juce::String& title, const juce::File& folder,
                                       const juce::String& wildcard, bool forSaving,
                                       std::function<void (const juce::File&)> onChosen)
{
    // The chooser replaced here closes its dialog without an answer.
    chooser = std::make_unique<juce::FileChooser> (title, folder, wildcard, true);

    const int flags = (forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
                      juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
                          { onChosen (finished.getResult()); });
}

void DesktopPresetDialogs::ask (const Question& question, std::function<void()> onConfirmed)
{
    questionWindow =
        std::make_unique<juce::AlertWindow> (question.title, question.message, juce::MessageBoxIconType::WarningIcon);
    questionWindow->addButton (question.confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    questionWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    showModal (questionWindow,
               [onConfirmed = std::move (onConfirmed)] (int result)
               {
                   if (result == 1)
                       onConfirmed();
               });
}

void DesktopPresetDialogs::tell (const juce::String& title, const juce::String& message)
{
    noticeWindow = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon);
    noticeWindow->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
    showModal (noticeWindow, [] (int) {});
}

void DesktopPresetDialogs::showModal (std::unique_ptr<juce::AlertWindow>& slot, std::function<void (int)> onResult)
{
    auto* window = slot.get();
    juce::WeakReference<DesktopPresetDialogs> self (this);

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [self, window, &slot, onResult = std::move (onResult)] (int result)
                                 {
                                     // A window replaced or closed with its owner answers nobody.
                                     if (self == nullptr || slot.get() != window)
                                         return;

                                     slot->setVisible (false);
                                     onResult (result);
                                 }),
                             false);
}
