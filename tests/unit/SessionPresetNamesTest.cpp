// What the preset screens name, kept in the session: after a restart (the session saved, then
// restored into a fresh instrument whose window opens) every screen names exactly what it named
// before; a session written before the names were kept restores as it always did; and a name a
// session holds is shown only as a screen may show it.

#include <gtest/gtest.h>

#include <functional>

#include "engine/KlaxtorAudioProcessor.h"
#include "engine/session/SessionPresetNames.h"
#include "engine/session/SessionState.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/PresetMenuIds.h"
#include "unit/ProcessorFixture.h"

namespace session_preset_names_test
{
std::unique_ptr<KlaxtorAudioProcessor> makeInstrument()
{
    auto p = std::make_unique<KlaxtorAudioProcessor>();
    p->stopTimer();
    return p;
}

using testing_support::blockOf;

void restoreSession (KlaxtorAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** The three preset screens' captions. */
struct Screens
{
    juce::String siren, echo, reverb;

    bool operator== (const Screens& other) const
    {
        return siren == other.siren && echo == other.echo && reverb == other.reverb;
    }
};

std::ostream& operator<< (std::ostream& out, const Screens& s)
{
    return out << "siren \"" << s.siren << "\", echo \"" << s.echo << "\", reverb \"" << s.reverb << "\"";
}

Screens screensOf (KlaxtorAudioProcessorEditor& editor)
{
    return {editor.getSirenPanel().presetButton.getButtonText(), editor.getDelayPanel().presetScreen.getButtonText(),
            editor.getReverbPanel().presetScreen.getButtonText()};
}

/** A window opened on `p` as the instrument opens one, its first tick taken (which shows a
    restore that came before it). */
struct Window
{
    explicit Window (KlaxtorAudioProcessor& p) : editor (p)
    {
        editor.stopTimer();
        editor.timerCallback();
    }

    Screens screens() { return screensOf (editor); }

    KlaxtorAudioProcessorEditor editor;
};

// A preset file as each panel's loader takes it: the sound of a fresh instrument.
juce::File presetFile (const char* name, const char* extension)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name).withFileExtension (extension);
}

void loadFiles (KlaxtorAudioProcessorEditor& editor, const char* siren, const char* echo, const char* reverb)
{
    editor.getSirenPanel().loadPresetFromFile (juce::XmlElement ("SirenPreset"), presetFile (siren, "fqsiren"));
    editor.getDelayPanel().loadPresetFromFile (juce::XmlElement ("DelayPreset"), presetFile (echo, "fqdelay"));
    editor.getReverbPanel().quickLoadPreset (juce::XmlElement ("ReverbPreset"), presetFile (reverb, "fqverb"));
}

void chooseFactorySounds (KlaxtorAudioProcessorEditor& editor, int sirenRow, int echoRow, int reverbRow)
{
    editor.getSirenPanel().handlePresetMenuResult (SirenPanel::firstFq1MenuId + sirenRow, {});
    editor.getDelayPanel().handlePresetMenuResult (DelayPanel::firstFactoryMenuId + echoRow, {});
    editor.getReverbPanel().handlePresetMenuResult (ReverbPanel::firstFactoryMenuId + reverbRow, {});
}

/** The same session without the names: as a session saved before they were kept. */
juce::MemoryBlock withoutNames (const juce::MemoryBlock& block)
{
    auto document = SessionState::decode (block.getData(), (int) block.getSize());

    for (auto* element : document->getChildIterator())
        element->removeAttribute (SessionPresetNames::attribute);

    return blockOf (*document);
}
} // namespace session_preset_names_test

using namespace session_preset_names_test;

//==============================================================================
// Each screen names after a restart, and in any window opened later, exactly what it named when
// the session was saved: a loaded file (cut short as the screen cuts it), a factory sound, also
// one whose knobs were turned since, or nothing. The arrows then step on from a factory sound
// named.
TEST (PresetScreenNamesAfterARestart, EveryScreenNamesWhatItNamedBefore)
{
    juce::ScopedJuceInitialiser_GUI gui;

    const struct
    {
        const char* what;
        std::function<void (KlaxtorAudioProcessorEditor&)> play;
        Screens shown;
    } cases[] = {
        {"loaded files",
         [] (auto& e) { loadFiles (e, "Night siren", "A very long echo preset", "Tank"); },
         {"Night siren", "A very long ec..", "Tank"}},
        {"factory sounds from the menus, a knob turned since",
         [] (auto& e)
         {
             chooseFactorySounds (e, 2, 5, 3);
             e.getSirenPanel().dromaPanel->frequencyKnob->slider.setValue (500.0, juce::sendNotificationSync);
         },
         {"BELLS TWO", "SPACE DUB", "TIGHT TANK"}},
        {"files, then INIT from the menus",
         [] (auto& e)
         {
             loadFiles (e, "Night siren", "Echo", "Tank");
             e.getSirenPanel().handlePresetMenuResult (PresetMenuIds::init, {});
             e.getDelayPanel().handlePresetMenuResult (PresetMenuIds::init, {});
             e.getReverbPanel().handlePresetMenuResult (PresetMenuIds::init, {});
         },
         {"PRESET", "PRESET", "PRESET"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto before = makeInstrument();
        juce::MemoryBlock session;

        {
            Window window (*before);
            c.play (window.editor);
            ASSERT_EQ (window.screens(), c.shown);
            session = blockOf (*before);
        }

        EXPECT_EQ (Window (*before).screens(), c.shown) << "a window opened again";

        auto after = makeInstrument();
        restoreSession (*after, session);
        Window window (*after);
        EXPECT_EQ (window.screens(), c.shown) << "after the restart";

        // Saved again, the session names the same.
        const auto first = SessionState::decode (session.getData(), (int) session.getSize());
        const auto again = SessionState::createDocument (*after);
        for (const char* tag : {"Siren", "Delay", "Reverb"})
            EXPECT_EQ (again->getChildByName (tag)->getStringAttribute (SessionPresetNames::attribute),
                       first->getChildByName (tag)->getStringAttribute (SessionPresetNames::attribute))
                << tag;
    }

    // The arrows step on from the factory sounds named.
    auto before = makeInstrument();
    juce::MemoryBlock session;
    {
        Window window (*before);
        chooseFactorySounds (window.editor, 2, 5, 3);
        session = blockOf (*before);
    }

    auto after = makeInstrument();
    restoreSession (*after, session);
    Window window (*after);
    window.editor.getSirenPanel().presetNextButton.onClick();
    window.editor.getDelayPanel().nextPresetArrow.onClick();
    window.editor.getReverbPanel().nextPresetArrow.onClick();
    EXPECT_EQ (window.screens(), (Screens{"BELLS THREE", "TAPE SLAP", "CRASH READY"}));
}

// A restore into an open window names at once what the session names.
TEST (PresetScreenNamesAfterARestart, ARestoreIntoAnOpenWindowShowsItsNames)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto other = makeInstrument();
    juce::MemoryBlock session;
    {
        Window window (*other);
        loadFiles (window.editor, "Night siren", "Echo", "Tank");
        session = blockOf (*other);
    }

    auto p = makeInstrument();
    Window window (*p);
    chooseFactorySounds (window.editor, 2, 5, 3);
    restoreSession (*p, session);
    window.editor.timerCallback();
    EXPECT_EQ (window.screens(), (Screens{"Night siren", "Echo", "Tank"}));
}

// A session saved before the names were kept restores as it always did: the echo and the reverb
// keep what they named (nothing, after a start), the siren is named after the SE-1 factory
// sound it plays exactly, if any.
TEST (PresetScreenNamesAfterARestart, ASessionWithoutNamesRestoresAsBefore)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto before = makeInstrument();
    juce::MemoryBlock session;
    {
        Window window (*before);
        loadFiles (window.editor, "Night siren", "Echo", "Tank");
        session = withoutNames (blockOf (*before));
    }

    // The file held no SE-1 sound: the siren still plays the first factory sound.
    auto after = makeInstrument();
    restoreSession (*after, session);
    EXPECT_EQ (Window (*after).screens(), (Screens{"CLASSIC WAIL", "PRESET", "PRESET"}));

    // Into an instrument whose screens name sounds, only the siren's name follows the session.
    auto named = makeInstrument();
    {
        Window window (*named);
        chooseFactorySounds (window.editor, 2, 5, 3);
        loadFiles (window.editor, "Siren file", "Echo file", "Tank file");
    }
    restoreSession (*named, session);
    EXPECT_EQ (Window (*named).screens(), (Screens{"CLASSIC WAIL", "Echo file", "Tank file"}));
}

//==============================================================================
// What a session holds for a name is shown only as a screen may show it: without control
// characters or line breaks, at most 255 characters; an empty name is none; the attribute of an
// element under another name counts for nothing.
TEST (SessionPresetNames, NamesAreReadSafely)
{
    juce::ScopedJuceInitialiser_GUI gui;

    const juce::String longName = juce::String::repeatedString ("x", 100000);
    const juce::String longAccented = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 300);

    const struct
    {
        const char* what;
        juce::String stored;
        juce::String kept;
    } cases[] = {
        {"plain", "Night dub", "Night dub"},
        {"control characters", juce::String ("Dub") + juce::String::charToString (1) + "\x1f\x7f plate", "Dub plate"},
        {"line breaks and tabs", "line\nbreak\r\ttab", "linebreaktab"},
        {"C1 controls and separators",
         juce::String (juce::CharPointer_UTF8 ("a\xc2\x85"
                                               "b\xe2\x80\xa8"
                                               "c\xe2\x80\xa9"
                                               "d")),
         "abcd"},
        {"only control characters", "\x01\x02\n", ""},
        {"very long", longName, longName.substring (0, 255)},
        {"long, two bytes a character", longAccented, longAccented.substring (0, 255)},
        {"a number", "1e999", "1e999"},
        {"markup", "<Tank & \"Co\">", "<Tank & \"Co\">"},
        {"empty", "", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = makeInstrument();
        auto document = SessionState::createDocument (*p);

        for (const char* tag : {"Siren", "Delay", "Reverb"})
            document->getChildByName (tag)->setAttribute (SessionPresetNames::attribute, c.stored);

        restoreSession (*p, blockOf (*document));

        EXPECT_EQ (p->delayPresetName.name(), c.kept);
        EXPECT_EQ (p->reverbPresetName.name(), c.kept);

        const auto kind = p->sirenSoundName.kind();
        if (c.kept.isEmpty())
        {
            EXPECT_EQ (kind, SirenSoundName::Kind::none);
        }
        else
        {
            EXPECT_EQ (kind, SirenSoundName::Kind::file);
            EXPECT_EQ (p->sirenSoundName.fileName(), c.kept);
        }

        // A save writes what was kept, which restores to itself.
        const auto saved = SessionState::createDocument (*p);
        for (const char* tag : {"Siren", "Delay", "Reverb"})
            EXPECT_EQ (saved->getChildByName (tag)->getStringAttribute (SessionPresetNames::attribute), c.kept) << tag;
    }

    // Only the elements' exact names carry a name.
    auto p = makeInstrument();
    p->reverbPresetName.nameFile ("Kept");
    auto document = SessionState::createDocument (*p);
    auto* stray = document->createNewChildElement ("reverb");
    stray->setAttribute (SessionPresetNames::attribute, "Stray");
    document->getChildByName ("Reverb")->removeAttribute (SessionPresetNames::attribute);
    restoreSession (*p, blockOf (*document));
    EXPECT_EQ (p->reverbPresetName.name(), "Kept");
}

// The siren's name comes back as what it was: an SE-1 factory sound by its name (the arrows step
// on from it), a file by its name; an FQ2 factory sound's name is not kept, since a restored
// session plays the SE-1 model, which is then named as a restore always named it.
TEST (SessionPresetNames, TheSirensNameComesBackAsWhatItWas)
{
    juce::ScopedJuceInitialiser_GUI gui;
    using Kind = SirenSoundName::Kind;

    auto p = makeInstrument();
    p->sirenSoundName.nameFq1Row (4);
    auto document = SessionState::createDocument (*p);
    EXPECT_EQ (document->getChildByName ("Siren")->getStringAttribute (SessionPresetNames::attribute), "SIREN ALARM");

    auto restored = makeInstrument();
    restoreSession (*restored, blockOf (*document));
    EXPECT_EQ (restored->sirenSoundName.kind(), Kind::fq1Row);
    EXPECT_EQ (restored->sirenSoundName.row(), 4);
    EXPECT_EQ (restored->sirenSoundName.fq1ArrowRow(), 4);

    p->sirenSoundName.nameFq2Row (7);
    document = SessionState::createDocument (*p);
    EXPECT_FALSE (document->getChildByName ("Siren")->hasAttribute (SessionPresetNames::attribute));
    restored->sirenSoundName.nameFile ("Before");
    restoreSession (*restored, blockOf (*document));
    EXPECT_EQ (restored->sirenSoundName.kind(), Kind::fq1Row); // the SE-1 sound it plays, as before
    EXPECT_EQ (restored->sirenSoundName.row(), 0);
}
