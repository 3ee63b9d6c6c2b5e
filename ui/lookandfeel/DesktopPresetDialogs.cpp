#include "DesktopPresetDialogs.h"

#include <functional>

#if JUCE_LINUX || JUCE_BSD
namespace
{
// The first component of `Type` below `parent`, depth first, that `matches` accepts (any, without it).
template <typename Type>
Type* findDescendant (juce::Component& parent, const std::function<bool (Type&)>& matches = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && (!matches || matches (*found)))
            return found;

        if (auto* found = findDescendant<Type> (*child, matches))
            return found;
    }

    return nullptr;
}

// Without a desktop's own file dialog the framework shows its dialog, which takes the keyboard
// focus as a whole window: a name typed before the name field is clicked goes nowhere. Here the
// window hands its focus on to the name field: at once when it holds the focus already (as it
// does on a bare display), and from the framework's own focus handling whenever the window
// system gives the window the focus later (a window manager does so once it has shown it). No
// wait and no retry: the field has the keys from the first one the window receives.
void giveTheKeysToTheNameField()
{
    auto* dialog =
        dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

    if (dialog == nullptr)
        return; // a desktop's own dialog, which sees to its focus itself

    auto* browser = findDescendant<juce::FileBrowserComponent> (*dialog);
    juce::TextEditor* nameField = nullptr;

    if (browser != nullptr)
        for (auto* child : browser->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && !editor->isReadOnly())
                nameField = editor;

    if (nameField == nullptr)
        return;

    // The window no longer takes the focus itself but passes it to the first of its fields,
    // which the name field now is.
    dialog->setWantsKeyboardFocus (false);
    nameField->setExplicitFocusOrder (1);

    // The field keeps Escape to itself, and the window's Cancel answers Escape only when the
    // window has the keys, which it no longer takes: the field passes Escape on to Cancel.
    nameField->onEscapeKey = [dialog = juce::Component::SafePointer<juce::Component> (dialog)]
    {
        const juce::KeyPress escape (juce::KeyPress::escapeKey);
        const auto cancel = [&escape] (juce::Button& button) { return button.isRegisteredForShortcut (escape); };

        if (dialog != nullptr)
            if (auto* button = findDescendant<juce::Button> (*dialog, cancel))
                button->triggerClick();
    };

    if (dialog->hasKeyboardFocus (false))
        nameField->grabKeyboardFocus();
}
} // namespace
#endif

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

#if JUCE_LINUX || JUCE_BSD
    // Launching the framework's own dialog has made it modal, so it is found at once.
    if (forSaving)
        giveTheKeysToTheNameField();
#endif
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
