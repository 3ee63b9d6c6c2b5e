// A siren preset file gives back the sound that was saved, on either engine: the FQ2 voice and
// the sends, then the engine and the SE-1 model. A file of the FQ2 sound alone (as it was
// written before the engine came along) leaves the engine and the model as they are; the engine
// and the model are read and kept in range as a stored slot is.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "FakePresetDialogs.h"
#include "PresetPanels.h"
#include "SirenPanelFixture.h"
#include "SirenSounds.h"
#include "TemporaryHome.h"
#include "engine/KlaxtorAudioProcessor.h"
#include "engine/session/SessionState.h"
#include "ui/editor/Fq2StepTables.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/PresetMenuIds.h"

namespace siren_preset_file
{
using namespace testing_support;

struct ShownKnob
{
    juce::String id;
    double value;
    bool shown;

    bool operator== (const ShownKnob& other) const
    {
        return id == other.id && value == other.value && shown == other.shown;
    }
};

std::ostream& operator<< (std::ostream& out, const ShownKnob& k)
{
    return out << k.id << " " << k.value << (k.shown ? "" : " (hidden)");
}

bool shownWithin (const juce::Component& c, const juce::Component& panel)
{
    for (auto* p = &c; p != nullptr && p != &panel; p = p->getParentComponent())
        if (!p->isVisible())
            return false;

    return true;
}

// Every knob of the section, its engine panel's included, as the section shows it.
std::vector<ShownKnob> knobsOf (SirenPanel& panel)
{
    std::vector<ShownKnob> knobs;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* knob = dynamic_cast<KnobComponent*> (&c))
            knobs.push_back ({knob->getComponentID(), knob->slider.getValue(), shownWithin (*knob, panel)});

        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (panel);
    return knobs;
}

// Saves the section's sound under `name` with SAVE, as the chooser would name it.
juce::File saveWithSave (PresetLibrary& library, const TemporaryHome& home, const juce::String& name)
{
    auto dialogs = fakeDialogsFor (library);
    library.showSaveChooser();
    choose (*dialogs, home.presets().getChildFile (name));
    EXPECT_TRUE (dialogs->notices.isEmpty()) << dialogs->notices.joinIntoString ("\n");
    return home.presets().getChildFile (name + ".fqsiren");
}

// Loads `file` into the section with LOAD, or from the PRESET menu.
void loadInto (SirenPanel& panel, const juce::File& file, bool fromMenu)
{
    auto dialogs = fakeDialogsFor (panel.presetLibrary);

    if (fromMenu)
    {
        const auto files = panel.presetLibrary.listFiles();
        ASSERT_GE (files.indexOf (file), 0);
        panel.handlePresetMenuResult (PresetMenuIds::loadItem (files.indexOf (file)), files);
    }
    else
    {
        panel.presetLibrary.showLoadChooser();
        choose (*dialogs, file);
    }

    EXPECT_TRUE (dialogs->notices.isEmpty()) << dialogs->notices.joinIntoString ("\n");
}

// An instrument with its window, ticked by hand.
struct Instrument
{
    std::unique_ptr<KlaxtorAudioProcessor> processor = std::make_unique<KlaxtorAudioProcessor>();
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;

    explicit Instrument (const juce::MemoryBlock* session = nullptr)
    {
        processor->stopTimer();

        if (session != nullptr)
            processor->setStateInformation (session->getData(), (int) session->getSize());

        editor = std::make_unique<KlaxtorAudioProcessorEditor> (*processor);
        editor->stopTimer();
        siren().stopTimer();
    }

    ~Instrument() { editor.reset(); }

    SirenPanel& siren() { return editor->getSirenPanel(); }
    SirenSlot heard() { return SirenSlot::capture (processor->sirenVoice, processor->mixer); }
};
} // namespace siren_preset_file

using namespace siren_preset_file;

//==============================================================================
// A sound on FQ1 (a factory sound with its knobs turned, as a hand leaves them, between round
// numbers), saved, then loaded into a fresh section playing another sound: it plays the same
// samples and shows the same knobs, from LOAD and from the menu.
TEST (SirenPresetRoundTrip, AnFq1SoundComesBackIntoAFreshSectionAsItSoundedAndShowed)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;

    SirenPresetPanel saved;
    auto& droma = *saved.panel->dromaPanel;
    saved.panel->applyFq1Preset (9);
    turn (*droma.frequencyKnob, 333.37152);
    turn (*droma.depthKnob, 9.5);
    turn (*droma.speedKnob, 2.2345678);
    turn (*droma.chargeKnob, 60.0);
    turn (*droma.fallKnob, 250.0);
    turn (*droma.shapeKnob, 0.3);
    turn (*droma.toneKnob, 3000.0);
    turn (*droma.driveKnob, 2.5);
    turn (*saved.panel->reverbSendKnob, 0.4);
    saved.voice.se1.shRoute = 3;
    saved.panel->refreshFromEngine();
    ASSERT_EQ (saved.voice.engine.load(), fq1);

    const auto file = saveWithSave (saved.library(), home, "My Wail 1");
    const auto sound = SirenSlot::capture (saved.voice, saved.mixer);
    const auto knobs = knobsOf (*saved.panel);
    const auto samples = renderNote (saved.voice);

    for (const bool fromMenu : {false, true})
    {
        SCOPED_TRACE (fromMenu ? "from the menu" : "from LOAD");
        SirenPresetPanel loaded;
        ASSERT_FALSE (sameSlot (SirenSlot::capture (loaded.voice, loaded.mixer), sound));

        loadInto (*loaded.panel, file, fromMenu);
        EXPECT_TRUE (sameSlot (SirenSlot::capture (loaded.voice, loaded.mixer), sound));
        EXPECT_EQ (knobsOf (*loaded.panel), knobs);
        EXPECT_EQ (loaded.panel->presetButton.getButtonText(), "My Wail 1");
        EXPECT_EQ (renderNote (loaded.voice), samples);
    }
}

// The window offers no way to FQ2 but a restored session's slot: an FQ2 sound recalled from
// one, saved, and loaded into a fresh instance playing FQ1 comes back on FQ2, sounding and
// showing the same.
TEST (SirenPresetRoundTrip, AnFq2SoundFromARestoredSessionComesBackIntoAFreshInstance)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;

    SirenSlot fq2Sound;
    fq2Sound.valid = true;
    fq2Sound.engine = fq2;
    fq2Sound.pitch = (float) snapToSemitone (272.0); // as FQ2's factory sounds play it
    fq2Sound.rate = 0.62f;
    fq2Sound.depth = 7.0f;
    fq2Sound.tone = 0.62f;
    fq2Sound.decayTime = 0.9f;
    fq2Sound.wave = 0;
    fq2Sound.lfoWave = 3;
    fq2Sound.tremRate = 4.0f;
    fq2Sound.tremDepth = 0.3f;
    fq2Sound.lfo2Depth = 1.5f;
    fq2Sound.volume = 0.6f;
    fq2Sound.delaySend = 0.4f;
    fq2Sound.reverbSend = 0.2f;

    juce::MemoryBlock session;
    {
        KlaxtorAudioProcessor writer;
        writer.stopTimer();
        writer.sirenSlots[0] = fq2Sound;
        writer.slotsValid = true;
        writer.getStateInformation (session);
    }

    Instrument saving (&session);
    saving.editor->getPadBank().onPad (PadBank::s1, true);
    saving.editor->getPadBank().onPad (PadBank::s1, false);
    ASSERT_EQ (saving.processor->sirenVoice.engine.load(), fq2);
    const auto file = saveWithSave (saving.siren().presetLibrary, home, "Pure tone mid");
    const auto sound = saving.heard();
    const auto knobs = knobsOf (saving.siren());
    const auto samples = renderNote (saving.processor->sirenVoice);

    Instrument loading;
    ASSERT_EQ (loading.processor->sirenVoice.engine.load(), fq1);
    loadInto (loading.siren(), file, false);

    EXPECT_TRUE (sameSlot (loading.heard(), sound));
    EXPECT_EQ (knobsOf (loading.siren()), knobs);
    EXPECT_TRUE (loading.siren().fq2EngineButton.getToggleState());
    EXPECT_TRUE (loading.siren().pitchKnob->isVisible());
    EXPECT_FALSE (loading.siren().dromaPanel->isVisible());
    EXPECT_EQ (loading.siren().presetButton.getButtonText(), "Pure tone mid");
    EXPECT_EQ (renderNote (loading.processor->sirenVoice), samples);
}

//==============================================================================
// A file as the format was written before it carried the engine: the 21 attributes of the FQ2
// sound and the sends, nothing after them. It loads those and leaves the engine and the model
// alone, whichever engine plays.
TEST (SirenPresetFileFormat, AFileOfTheFq2SoundAloneLeavesTheEngineAndTheModelAsTheyAre)
{
    const char* const fixture =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<SirenPreset pitch=\"440\" modRate=\"2.5\" modDepth=\"12\" tone=\"0.25\" porta=\"0.2\"\r\n"
        "             decay=\"1.5\" volume=\"0.6\" modDestFlags=\"5\" mode=\"3\" wave=\"1\" subOn=\"1\"\r\n"
        "             lfoWave=\"2\" tremRate=\"6\" tremDepth=\"0.4\" lfo2On=\"0\" lfo2Rate=\"7.5\"\r\n"
        "             lfo2Depth=\"3\" lfoRetrig=\"0\" lfoStartPh=\"0.5\" dly=\"0.35\" rvb=\"0.65\"/>\r\n";

    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;
    home.presets().createDirectory();
    const auto file = home.presets().getChildFile ("Older.fqsiren");
    file.replaceWithText (fixture, false, false, "\r\n");

    for (const int engine : {fq1, fq2})
        for (const bool fromMenu : {false, true})
        {
            SCOPED_TRACE (juce::String (engine == fq1 ? "FQ1" : "FQ2") + (fromMenu ? " from the menu" : " from LOAD"));
            SirenPresetPanel panel;
            panel.panel->applyFq1Preset (9);
            panel.voice.se1.shDrive = 6.0f;
            panel.panel->handleControl (engine == fq1 ? "siren_engine" : "siren_engine2", true);
            ASSERT_EQ (panel.voice.engine.load(), engine);
            const auto before = SirenSlot::capture (panel.voice, panel.mixer);

            loadInto (*panel.panel, file, fromMenu);
            const auto after = SirenSlot::capture (panel.voice, panel.mixer);

            auto expected = before;
            expected.pitch = 440.0f;
            expected.rate = 2.5f;
            expected.depth = 12.0f;
            expected.tone = 0.25f;
            expected.porta = 0.2f;
            expected.decayTime = 1.5f;
            expected.volume = 0.6f;
            expected.modFlags = 5;
            expected.mode = 3;
            expected.wave = 1;
            expected.subOn = true;
            expected.lfoWave = 2;
            expected.tremRate = 6.0f;
            expected.tremDepth = 0.4f;
            expected.lfo2On = false;
            expected.lfo2Rate = 7.5f;
            expected.lfo2Depth = 3.0f;
            expected.lfoRetrig = false;
            expected.lfoStartPh = 0.5f;
            expected.delaySend = 0.35f;
            expected.reverbSend = 0.65f;
            EXPECT_TRUE (sameSlot (after, expected));
            EXPECT_EQ (panel.panel->dromaPanel->isVisible(), engine == fq1);
        }
}

// Values of the engine and the model that no slot could hold, one at a time: what is no value
// of the field's kind counts as missing (the field keeps what it had), the engine and the sweep
// route keep to the choices there are, and other numbers are taken as a stored slot takes them
// (the model bounds its own pitch, time and tone). Each is read as the session's slot reader
// reads the same text, and the siren still sounds finite afterwards.
TEST (SirenPresetFileFormat, EngineAndModelValuesAreReadAsAStoredSlotReadsThem)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;
    home.presets().createDirectory();
    const auto file = home.presets().getChildFile ("Damaged.fqsiren");
    const SirenSlot defaults;
    constexpr double unchanged = std::numeric_limits<double>::quiet_NaN();

    const struct
    {
        const char* attribute;
        const char* text;
        double expected; // NaN: the field keeps its value
    } cases[] = {
        {"engine", "7", 1.0},
        {"engine", "-1000000000", 0.0},
        {"engine", "1", 1.0},
        {"engine", "NaN", unchanged},
        {"engine", "1e999", unchanged},
        {"engine", "-1e9", unchanged},
        {"engine", "FQ1", unchanged},
        {"engine", "0.5", unchanged},
        {"shPitch", "NaN", unchanged},
        {"shPitch", "nan", unchanged},
        {"shPitch", "1e999", unchanged},
        {"shPitch", "-1e999", unchanged},
        {"shPitch", "-1e9", -1.0e9},
        {"shPitch", "5e38", unchanged},
        {"shDepth", "inf", unchanged},
        {"shRate", "-1e9", -1.0e9},
        {"shCharge", "-1e9", -1.0e9},
        {"shFall", "1e9", 1.0e9},
        {"shPW", "-1e9", -1.0e9},
        {"shTone", "1e999", unchanged},
        {"shDrive", "-1e9", -1.0e9},
        {"shDrive", "3.4e38", 3.4e38},
        {"shRoute", "7", 3.0},
        {"shRoute", "-1000000000", 0.0},
        {"shRoute", "1e999", unchanged},
        {"shRoute", "2.5", unchanged},
        {"shRoute", "both", unchanged},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.attribute) + "=\"" + c.text + "\"");
        juce::XmlElement e ("SirenPreset");
        e.setAttribute (c.attribute, c.text);
        ASSERT_TRUE (file.replaceWithText (e.toString(), false, false, "\r\n"));

        // The section holds the record's defaults, so "keeps its value" and the session's
        // "missing" agree.
        SirenPresetPanel panel;
        defaults.applyModelTo (panel.voice);
        loadInto (*panel.panel, file, false);
        const auto loaded = SirenSlot::capture (panel.voice, panel.mixer);

        const auto field = std::find_if (slotAttributes.begin(), slotAttributes.end(),
                                         [&] (const SlotAttribute& a) { return juce::String (a.name) == c.attribute; });
        ASSERT_NE (field, slotAttributes.end());
        const auto valueOf = [&field] (const SirenSlot& s)
        { return field->number != nullptr ? (double) (s.*field->number) : (double) (s.*field->integer); };

        const double expected = std::isnan (c.expected) ? valueOf (defaults) : c.expected;
        EXPECT_EQ (valueOf (loaded), (double) (float) expected);

        // The session's slot reader, given the same text, recalls the same.
        KlaxtorAudioProcessor processor;
        processor.stopTimer();
        juce::XmlElement session (SessionState::rootTag);
        auto* slot = session.createNewChildElement ("Slots")->createNewChildElement ("Slot");
        slot->setAttribute ("i", 0);
        slot->setAttribute ("valid", 1);
        slot->setAttribute (c.attribute, c.text);
        ASSERT_TRUE (SessionState::restore (processor, session));
        EXPECT_EQ (valueOf (processor.sirenSlots[0].withinRanges()), valueOf (loaded));

        const auto note = renderNote (panel.voice);
        EXPECT_TRUE (std::all_of (note.begin(), note.end(), [] (float x) { return std::isfinite (x); }));
    }
}
