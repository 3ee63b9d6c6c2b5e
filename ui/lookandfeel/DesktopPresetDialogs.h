#pragma once

#include <memory>

#include "PresetDialogs.h"

/**
    The preset dialogs as desktop windows: the framework's file chooser and alert windows. Each
    window belongs to this object: a new one of a kind replaces the last, and all of them close,
    their answers unheard, when the object (and so the panel that owns it) goes.

    Message thread only.
*/
class DesktopPresetDialogs : public PresetDialogs
{
public:
    DesktopPresetDialogs() = default;
    ~DesktopPresetDialogs() override;

    void chooseFile (const juce::String& title, const juce::File& folder, const juce::String& wildcard, bool forSaving,
                     std::function<void (const juce::File&)> onChosen) override;
    void ask (const Question& question, std::function<void()> onConfirmed) override;
    void tell (const juce::String& title, const juce::String& message) override;

    /** The open question or notice, or null (the tests click its buttons). */
    juce::AlertWindow* getQuestionWindow() const noexcept { return questionWindow.get(); }
    juce::AlertWindow* getNoticeWindow() const noexcept { return noticeWindow.get(); }

private:
    void showModal (std::unique_ptr<juce::AlertWindow>& slot, std::function<void (int)> onResult);

    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> questionWindow, noticeWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DesktopPresetDialogs)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopPresetDialogs)
};
