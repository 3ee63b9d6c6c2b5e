#pragma once

#include <functional>
#include <memory>

#include "ui/lookandfeel/PresetDialogs.h"

/** Preset dialogs answered by the test: every request is recorded and waits until the test
    answers it (choose a file, confirm or cancel). The record outlives the fake, so a test can
    see what was asked after the panel (and the fake with it) is gone. */
struct FakePresetDialogs : PresetDialogs
{
    struct Record
    {
        int choosersOpened = 0;
        juce::String chooserTitle, chooserWildcard;
        juce::File chooserFolder;
        bool chooserForSaving = false;
        bool folderExistedWhenChooserOpened = false;
        std::function<void (const juce::File&)> pendingChoice;

        int questionsAsked = 0;
        Question question;
        std::function<void()> pendingConfirm;

        juce::StringArray notices;
    };

    explicit FakePresetDialogs (std::shared_ptr<Record> r) : record (std::move (r)) {}

    void chooseFile (const juce::String& title, const juce::File& folder, const juce::String& wildcard, bool forSaving,
                     std::function<void (const juce::File&)> onChosen) override
    {
        ++record->choosersOpened;
        record->chooserTitle = title;
        record->chooserFolder = folder;
        record->chooserWildcard = wildcard;
        record->chooserForSaving = forSaving;
        record->folderExistedWhenChooserOpened = folder.isDirectory();
        record->pendingChoice = std::move (onChosen);
    }

    void ask (const Question& q, std::function<void()> onConfirmed) override
    {
        ++record->questionsAsked;
        record->question = q;
        record->pendingConfirm = std::move (onConfirmed);
    }

    void tell (const juce::String& title, const juce::String& message) override
    {
        record->notices.add (title + ": " + message);
    }

    std::shared_ptr<Record> record;
};

/** Installs a fake on `library` and returns its record. */
template <typename Library>
std::shared_ptr<FakePresetDialogs::Record> fakeDialogsFor (Library& library)
{
    auto record = std::make_shared<FakePresetDialogs::Record>();
    library.setDialogs (std::make_unique<FakePresetDialogs> (record));
    return record;
}

/** Answers the open chooser with `file` (File() cancels). */
inline void choose (FakePresetDialogs::Record& r, const juce::File& file)
{
    auto answer = std::move (r.pendingChoice);
    r.pendingChoice = nullptr;
    if (answer)
        answer (file);
}

/** Answers the open question with its confirm button. */
inline void confirm (FakePresetDialogs::Record& r)
{
    auto answer = std::move (r.pendingConfirm);
    r.pendingConfirm = nullptr;
    if (answer)
        answer();
}
