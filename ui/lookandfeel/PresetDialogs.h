#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The windows a preset menu opens: a file chooser, a question and a notice. The panels reach
    them only through this interface, so the steps around them (where a file goes, what is asked
    before it is replaced or deleted, what is said when a file is refused) run the same with the
    desktop's windows (DesktopPresetDialogs) as with answers given in their place.

    Message thread only. An implementation never calls back once it is destroyed.
*/
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    struct Question
    {
        juce::String title, message, confirmText;
    };

    /** Offers the files of `folder` that match `wildcard`, for saving or for loading; `onChosen`
        gets the chosen file, or File() when the chooser is cancelled. */
    virtual void chooseFile (const juce::String& title, const juce::File& folder, const juce::String& wildcard,
                             bool forSaving, std::function<void (const juce::File&)> onChosen) = 0;

    /** Asks, with the confirm button and "Cancel"; `onConfirmed` runs only on the confirm button. */
    virtual void ask (const Question& question, std::function<void()> onConfirmed) = 0;

    /** Says why something was not done. */
    virtual void tell (const juce::String& title, const juce::String& message) = 0;
};
