#include "unit/SirenPanelFixture.h"
#include "unit/SirenSounds.h"
#include "unit/SirenVoiceProbe.h"
#include "unit/TestHelpers.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "engine/Fq1FactoryPresets.h"
#include "engine/session/SessionAttribute.h"
#include "ui/editor/Fq2FactoryPresets.h"
#include "ui/editor/Fq2StepTables.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"

// The four deck slots: a store keeps the siren as it sounds, a recall gives it back exactly
// (engine included), the pads and keys 1 to 4 recall and play, the editor keeps the section's
// slots and the session's the same, and a stored slot outlives the window and the instance.

using testing_support::click;
using testing_support::notANumber;
using testing_support::peakOf;
using testing_support::renderNote;
using testing_support::sameSlot;
using SirenPanelSlots = testing_support::SirenPanelFixture;

namespace
{
constexpr float infinite = std::numeric_limits<float>::infinity();

// Sounds that no knob can show, each the way a user could reach it: the FQ2 engine between
// the knobs' steps (a pitch off the equal-tempered scale, a depth of half a semitone), the
// FQ1 engine with its own model settings over FQ2 fields that differ from the knobs, and the
// FQ2 engine in manual mode.
struct Sound
{
    const char* name;
    std::function<void (SirenVoice&, MixerState&)> writeOwn; // over the record's defaults

    void write (SirenVoice& v, MixerState& m) const
    {
        SirenSlot{}.applyTo (v);
        writeOwn (v, m);
    }
};

const Sound sounds[] = {
    {"FQ2 between the steps",
     [] (SirenVoice& v, MixerState& m)
     {
         v.engine = 0;
         v.pitch = 139.0f;
         v.modRate = 0.62f;
         v.modDepth = 17.5f;
         v.tone = 0.62f;
         v.porta = 0.12f;
         v.decay = 0.9f;
         v.waveform = 2;
         v.lfoWave = 3;
         v.mode = 2;
         v.subOn = true;
         v.tremRate = 4.0f;
         v.tremDepth = 0.3f;
         v.lfo2On = true;
         v.lfo2Rate = 6.5f;
         v.lfo2Depth = 1.5f;
         v.lfoRetrig = true;
         v.lfoStartPh = 0.5f;
         v.modDestFlags = 5;
         v.volume = 0.6f;
         m.delaySend = 0.4f;
         m.reverbSend = 0.2f;
     }},
    {"FQ1 with its own model",
     [] (SirenVoice& v, MixerState& m)
     {
         v.engine = 1;
         v.pitch = 300.0f;
         v.modDepth = 30.0f;
         v.lfoRetrig = false;
         v.volume = 0.8f;
         v.se1.shPitch = 333.0f;
         v.se1.shDepth = 9.0f;
         v.se1.shRate = 2.2f;
         v.se1.shCharge = 60.0f;
         v.se1.shFall = 250.0f;
         v.se1.shPW = 0.3f;
         v.se1.shTone = 3000.0f;
         v.se1.shDrive = 2.5f;
         v.se1.shRoute = 3;
         m.delaySend = 0.0f;
         m.reverbSend = 0.9f;
     }},
    {"FQ2 in manual mode",
     [] (SirenVoice& v, MixerState& m)
     {
         v.engine = 0;
         v.mode = 1;
         v.pitch = 523.25f;
         v.waveform = 0;
         v.subOn = false;
         v.lfoRetrig = true;
         v.modDestFlags = 4;
         v.tremRate = 0.0f;
         v.tremDepth = 0.0f;
         v.volume = 0.5f;
         m.delaySend = 1.0f;
         m.reverbSend = 0.0f;
     }},
};

// The note of a fresh voice that holds the slot's sound, put there as a recall puts it.
std::vector<float> renderSlot (const SirenSlot& slot)
{
    SirenVoice voice;
    slot.applyTo (voice);
    return renderNote (voice);
}

// The note of a fresh voice written as the sound writes it.
std::vector<float> renderSound (const Sound& sound)
{
    SirenVoice voice;
    MixerState mixer;
    sound.write (voice, mixer);
    return renderNote (voice);
}

// Moves both engines' settings away from every sound above.
void scramble (SirenPanel& panel, SirenVoice& voice)
{
    panel.applyFq1Preset (12);
    panel.applyFq2Preset (30);
    voice.se1.shDrive = 9.0f;
    voice.lfo2Depth = 7.0f;
}
} // namespace

//==============================================================================
TEST_F (SirenPanelSlots, StoreThenRecallGivesBackTheSoundExactly)
{
    makePanel();
    int slot = 0;

    for (const auto& sound : sounds)
    {
        SCOPED_TRACE (sound.name);
        sound.write (voice, mixer);
        const auto heard = SirenSlot::capture (voice, mixer);
        const auto reference = renderSound (sound);
        ASSERT_GT (peakOf (reference), 0.01f);

        panel->storeSlot (slot);
        EXPECT_TRUE (panel->slots[(size_t) slot].valid);
        EXPECT_TRUE (sameSlot (panel->slots[(size_t) slot], heard));

        scramble (*panel, voice);
        ASSERT_FALSE (sameSlot (SirenSlot::capture (voice, mixer), heard));

        panel->recallSlot (slot);
        EXPECT_TRUE (sameSlot (SirenSlot::capture (voice, mixer), heard));
        EXPECT_EQ (renderSlot (SirenSlot::capture (voice, mixer)), reference);

        // The controls show the recalled sound and its engine.
        const bool onFq1 = heard.engine == 1;
        EXPECT_EQ (panel->fq1EngineButton.getToggleState(), onFq1);
        EXPECT_EQ (panel->dromaPanel->isVisible(), onFq1);
        EXPECT_EQ (panel->pitchKnob->isVisible(), !onFq1);
        EXPECT_EQ (panel->pitchKnob->slider.getValue(),
                   nearestIndexInTable (fq2PitchSteps, fq2NumPitchSteps, heard.pitch));
        EXPECT_FLOAT_EQ ((float) panel->outputKnob->slider.getValue(), heard.volume);
        EXPECT_FLOAT_EQ ((float) panel->delaySendKnob->slider.getValue(), heard.delaySend);
        EXPECT_FLOAT_EQ ((float) panel->reverbSendKnob->slider.getValue(), heard.reverbSend);
        EXPECT_EQ (panel->manualButton.getToggleState(), heard.mode == 1);
        EXPECT_EQ (panel->retrigButton.getToggleState(), heard.lfoRetrig);

        slot = (slot + 1) % numSirenSlots;
    }
}

// SET S1 to SET S4 store into their own slot, start the store note and report the store.
TEST_F (SirenPanelSlots, SetButtonsStoreAndReportTheirSlot)
{
    makePanel();
    std::vector<int> reported;
    panel->onSlotStored = [&] (int slot) { reported.push_back (slot); };

    for (int i = 0; i < numSirenSlots; ++i)
    {
        voice.pitch = 200.0f + 10.0f * (float) i;
        const auto before = juce::Time::getMillisecondCounter();
        click (panel->setSlotButtons[i]);

        EXPECT_FLOAT_EQ (panel->slots[(size_t) i].pitch, 200.0f + 10.0f * (float) i);
        EXPECT_EQ (panel->assignedSlot, i);
        EXPECT_GE (panel->assignedFlashUntilMs, before + 1500);
        EXPECT_LE (panel->assignedFlashUntilMs, juce::Time::getMillisecondCounter() + 1500);
    }

    EXPECT_EQ (reported, (std::vector<int>{0, 1, 2, 3}));

    // No slot beyond S4, none before S1.
    const auto kept = panel->slots;
    for (int outside : {-1, 4})
        panel->storeSlot (outside);
    EXPECT_EQ (reported.size(), 4u);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_TRUE (sameSlot (panel->slots[i], kept[i])) << i;
}

TEST_F (SirenPanelSlots, RecallOfNoSlotOrAnEmptyOneChangesNothing)
{
    makePanel();
    panel->slots[1].valid = false;
    panel->slots[1].pitch = 999.0f;
    const auto before = SirenSlot::capture (voice, mixer);
    const double pitchStep = panel->pitchKnob->slider.getValue();

    for (int slot : {-1, 1, 4})
    {
        panel->recallSlot (slot);
        EXPECT_TRUE (sameSlot (SirenSlot::capture (voice, mixer), before)) << slot;
        EXPECT_EQ (panel->pitchKnob->slider.getValue(), pitchStep) << slot;
    }
}

// A slot from a damaged session: a value that is no number counts as missing, every value
// keeps to its range, and the engine and the sweep route to the ones there are.
TEST_F (SirenPanelSlots, RecallKeepsEveryValueWithinItsRange)
{
    makePanel();
    const SirenSlot defaults;

    struct Case
    {
        const char* what;
        std::function<void (SirenSlot&)> damage;
        std::function<bool (const SirenVoice&, const MixerState&)> heard;
    };

    const Case cases[] = {
        {"pitch NaN", [] (SirenSlot& s) { s.pitch = notANumber; },
         [&] (auto& v, auto&) { return v.pitch == defaults.pitch; }},
        {"volume infinite", [] (SirenSlot& s) { s.volume = infinite; },
         [&] (auto& v, auto&) { return v.volume == defaults.volume; }},
        {"depth -infinite", [] (SirenSlot& s) { s.depth = -infinite; },
         [&] (auto& v, auto&) { return v.modDepth == defaults.depth; }},
        {"model pitch NaN", [] (SirenSlot& s) { s.shPitch = notANumber; },
         [&] (auto& v, auto&) { return v.se1.shPitch == defaults.shPitch; }},
        {"echo send NaN", [] (SirenSlot& s) { s.delaySend = notANumber; },
         [&] (auto&, auto& m) { return m.delaySend == defaults.delaySend; }},
        {"pitch too high", [] (SirenSlot& s) { s.pitch = 9000.0f; },
         [] (auto& v, auto&) { return v.pitch == 3000.0f; }},
        {"decay too short", [] (SirenSlot& s) { s.decayTime = 0.0f; },
         [] (auto& v, auto&) { return v.decay == 0.01f; }},
        {"reverb send near the float range", [] (SirenSlot& s) { s.reverbSend = 1.0e30f; },
         [] (auto&, auto& m) { return m.reverbSend == 1.0e6f; }},
        {"wobble too deep", [] (SirenSlot& s) { s.lfo2Depth = 40.0f; },
         [] (auto& v, auto&) { return v.lfo2Depth == 12.0f; }},
        {"sweep route 7", [] (SirenSlot& s) { s.shRoute = 7; }, [] (auto& v, auto&) { return v.se1.shRoute == 3; }},
        {"sweep route -2", [] (SirenSlot& s) { s.shRoute = -2; }, [] (auto& v, auto&) { return v.se1.shRoute == 0; }},
        {"engine 5", [] (SirenSlot& s) { s.engine = 5; }, [] (auto& v, auto&) { return v.engine == 1; }},
        {"engine -1", [] (SirenSlot& s) { s.engine = -1; }, [] (auto& v, auto&) { return v.engine == 0; }},
    };

    for (const auto& c : cases)
    {
        SirenSlot s;
        s.valid = true;
        c.damage (s);
        panel->slots[2] = s;
        panel->recallSlot (2);
        EXPECT_TRUE (c.heard (voice, mixer)) << c.what;

        const auto all = SirenSlot::capture (voice, mixer);
        for (const auto& a : slotAttributes)
            if (a.number != nullptr)
            {
                EXPECT_TRUE (std::isfinite (all.*a.number)) << c.what << ": " << a.name;
            }
    }
}

// A slot stored in manual mode holds no mode to return to: MAN off sweeps again.
TEST_F (SirenPanelSlots, ManualSlotReturnsToTheSweepWhenManualGoesOff)
{
    makePanel();
    ASSERT_LT (panel->modeBeforeManual, 0);
    sounds[2].write (voice, mixer);
    panel->storeSlot (3);
    scramble (*panel, voice);

    panel->recallSlot (3);
    EXPECT_EQ (voice.mode.load(), 1);
    EXPECT_TRUE (panel->manualButton.getToggleState());
    EXPECT_EQ (panel->modeBeforeManual, 2);

    click (panel->manualButton);
    EXPECT_EQ (voice.mode.load(), 2);
}

// A slot recalled under FQ2 shows on every control: one wave button (SUB alone for a slot that
// plays the sub), the send toggles and knobs and the level; the preset arrows step on from the
// factory sound applied last, not from the first row.
TEST_F (SirenPanelSlots, RecallUnderFq2ShowsTheSlotAndKeepsTheArrowsWhereTheyWere)
{
    makePanel();
    panel->handleFq2PresetMenuResult (21); // row 20
    ASSERT_EQ (voice.engine.load(), testing_support::fq2);

    SirenSlot slot;
    slot.valid = true;
    slot.engine = testing_support::fq2;
    slot.wave = 3;
    slot.subOn = true;
    slot.delaySend = 0.0f;
    slot.reverbSend = 0.5f;
    slot.volume = 0.4f;
    panel->slots[2] = slot;
    panel->recallSlot (2);
    panel->updatePresetLabel();

    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (panel->waveButtons[i]->selected) << i;
    EXPECT_TRUE (panel->waveButtons[4]->selected);
    EXPECT_FALSE (panel->delaySendButton.getToggleState());
    EXPECT_EQ (panel->delaySendKnob->slider.getValue(), 0.0);
    EXPECT_TRUE (panel->reverbSendButton.getToggleState());
    EXPECT_DOUBLE_EQ (panel->reverbSendKnob->slider.getValue(), 0.5);
    EXPECT_DOUBLE_EQ (panel->outputKnob->slider.getValue(), 0.4f);
    EXPECT_EQ (panel->presetButton.getButtonText(), "PRESET");
    for (auto& quick : panel->quickButtons)
        EXPECT_FALSE (quick.getToggleState());

    EXPECT_EQ (panel->fq2PresetIndex, 20);
    click (panel->presetNextButton);
    EXPECT_EQ (panel->fq2PresetIndex, 21);
    EXPECT_EQ (panel->presetButton.getButtonText(), juce::String (fq2FactoryPresets[21].name));
}

// The default slots are four SE-1 factory sounds: each recalls exactly as its factory row
// applies, over the record's plain FQ2 sweep.
TEST_F (SirenPanelSlots, DefaultSlotsAreFourSe1FactorySounds)
{
    makePanel();
    panel->loadDefaultSlots();
    const int rows[numSirenSlots] = {0, 1, 4, 6};

    for (int i = 0; i < numSirenSlots; ++i)
    {
        SCOPED_TRACE (defaultSirenSlotSounds[i]);
        const auto& row = fq1FactoryPresets[(size_t) rows[i]];
        EXPECT_STREQ (row.name, defaultSirenSlotSounds[i]);

        SirenSlot expected;
        expected.valid = true;
        expected.engine = 1;
        expected.volume = row.volume;
        expected.shPitch = row.frequency;
        expected.shDepth = row.depth;
        expected.shRate = row.speed;
        expected.shCharge = row.charge;
        expected.shFall = row.fall;
        expected.shPW = row.shape;
        expected.shTone = row.tone;
        expected.shDrive = 4.0f;
        expected.shRoute = row.route;
        EXPECT_TRUE (sameSlot (panel->slots[(size_t) i], expected));

        scramble (*panel, voice);
        panel->recallSlot (i);
        const auto recalled = SirenSlot::capture (voice, mixer);
        EXPECT_EQ (voice.engine.load(), 1);

        panel->applyFq1Preset (rows[i]);
        const auto factory = SirenSlot::capture (voice, mixer);
        for (const auto& a : slotAttributes)
            if (a.number != nullptr && juce::String (a.name).startsWith ("sh"))
            {
                EXPECT_EQ (recalled.*a.number, factory.*a.number) << a.name;
            }
        EXPECT_EQ (recalled.shRoute, factory.shRoute);
        EXPECT_EQ (recalled.volume, factory.volume);
    }
}

//==============================================================================
namespace
{
// An instrument with its editor, ticked by hand, with the keyboard and focus the test sets.
struct EditorSlotsFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<KlaxtorAudioProcessor> processor = std::make_unique<KlaxtorAudioProcessor>();
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    std::set<int> keysDown;

    EditorSlotsFixture() { processor->stopTimer(); }
    ~EditorSlotsFixture() override { editor.reset(); }

    void openEditor()
    {
        editor = std::make_unique<KlaxtorAudioProcessorEditor> (*processor);
        editor->stopTimer();
        editor->getSirenPanel().stopTimer();
        editor->getMasterStrip().stopTimer();
        editor->keyboardFocusSource = [] { return true; };
        editor->keyStateSource = [this] (int keyCode) { return keysDown.count (keyCode) > 0; };
    }

    void closeEditor() { editor.reset(); }

    SirenPanel& siren() { return editor->getSirenPanel(); }
    SirenSlot heard() { return SirenSlot::capture (processor->sirenVoice, processor->mixer); }

    // Four different sounds stored with the SET buttons, S1 to S4.
    std::array<SirenSlot, numSirenSlots> storeFourSounds()
    {
        std::array<SirenSlot, numSirenSlots> stored;
        for (int i = 0; i < numSirenSlots; ++i)
        {
            sounds[i % 3].write (processor->sirenVoice, processor->mixer);
            processor->sirenVoice.se1.shPitch = 100.0f + 50.0f * (float) i;
            stored[(size_t) i] = heard();
            click (siren().setSlotButtons[i]);
        }
        return stored;
    }
};
} // namespace

using EditorSlots = EditorSlotsFixture;

// Pads S1 to S4 and keys 1 to 4 each put their slot back on the press (engine included) and
// play it while held.
TEST_F (EditorSlots, PadsAndKeysRecallTheirSlotAndPlayIt)
{
    openEditor();
    const auto stored = storeFourSounds();
    auto& bank = editor->getPadBank();

    struct Case
    {
        const char* how;
        std::function<void (int slot, bool down)> press;
    };

    const Case cases[] = {
        {"pad", [&] (int slot, bool down) { bank.onPad ((PadBank::PadId) (PadBank::s1 + slot), down); }},
        {"key",
         [&] (int slot, bool down)
         {
             const int key = '1' + slot;
             if (down)
                 keysDown.insert (key);
             else
                 keysDown.erase (key);
             editor->timerCallback();
         }},
    };

    for (const auto& c : cases)
        for (int slot = 0; slot < numSirenSlots; ++slot)
        {
            SCOPED_TRACE (juce::String (c.how) + " S" + juce::String (slot + 1));
            scramble (siren(), processor->sirenVoice);

            c.press (slot, true);
            EXPECT_TRUE (sameSlot (heard(), stored[(size_t) slot]));
            EXPECT_TRUE (processor->sirenVoice.gate.load());

            c.press (slot, false);
            EXPECT_FALSE (processor->sirenVoice.gate.load());
            EXPECT_FALSE (bank.getPad (PadBank::s1 + slot)->lit);
        }
}

// Opening with no stored slots: the section holds the default sounds and hands them to the
// processor, which still counts none as the user's, so the session carries none.
TEST_F (EditorSlots, OpeningWithoutStoredSlotsGivesTheDefaultSounds)
{
    openEditor();
    EXPECT_FALSE (processor->slotsValid);

    for (int i = 0; i < numSirenSlots; ++i)
    {
        EXPECT_TRUE (siren().slots[(size_t) i].valid);
        EXPECT_TRUE (sameSlot (processor->sirenSlots[(size_t) i], siren().slots[(size_t) i])) << i;
    }

    editor->getPadBank().onPad (PadBank::s4, true);
    EXPECT_EQ (processor->sirenVoice.engine.load(), 1);
    EXPECT_EQ (processor->sirenVoice.se1.shPitch.load(), 75.0f); // DEEP ALARM
    editor->getPadBank().onPad (PadBank::s4, false);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildByName ("Slots"), nullptr);
}

// "Save current siren to S3" from the pad's menu and SET S2 both reach the processor at once;
// a new window opens on the same slots.
TEST_F (EditorSlots, AStoreReachesTheProcessorAndOutlivesTheWindow)
{
    openEditor();
    auto& bank = editor->getPadBank();
    const auto menu = PadBank::createSaveSlotMenu (2);
    juce::PopupMenu::MenuItemIterator item (menu);
    ASSERT_TRUE (item.next());
    EXPECT_EQ (item.getItem().text, "Save current siren to S3");

    sounds[0].write (processor->sirenVoice, processor->mixer);
    const auto third = heard();
    bank.handleSaveSlotMenuResult (2, item.getItem().itemID);
    EXPECT_TRUE (processor->slotsValid);
    EXPECT_TRUE (sameSlot (processor->sirenSlots[2], third));
    EXPECT_TRUE (bank.getPad (PadBank::s3)->lit); // the store flash

    sounds[1].write (processor->sirenVoice, processor->mixer);
    const auto second = heard();
    click (siren().setSlotButtons[1]);
    EXPECT_TRUE (sameSlot (processor->sirenSlots[1], second));
    EXPECT_TRUE (sameSlot (processor->sirenSlots[2], third));

    closeEditor();
    sounds[2].write (processor->sirenVoice, processor->mixer);
    openEditor();
    EXPECT_TRUE (sameSlot (siren().slots[1], second));
    EXPECT_TRUE (sameSlot (siren().slots[2], third));

    editor->getPadBank().onPad (PadBank::s3, true);
    EXPECT_TRUE (sameSlot (heard(), third));
    editor->getPadBank().onPad (PadBank::s3, false);
}

// A slot stored in one instance is in its session; a fresh instance restored from it plays
// the same sound from the same pad.
TEST_F (EditorSlots, AStoredSlotSurvivesTheSessionIntoAFreshInstance)
{
    openEditor();
    sounds[0].write (processor->sirenVoice, processor->mixer);
    const auto stored = heard();
    const auto reference = renderSound (sounds[0]);
    editor->getPadBank().handleSaveSlotMenuResult (2, 1);
    closeEditor();

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processor = std::make_unique<KlaxtorAudioProcessor>();
    processor->stopTimer();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (processor->slotsValid);
    EXPECT_TRUE (sameSlot (processor->sirenSlots[2], stored));

    openEditor();
    keysDown.insert ('3');
    editor->timerCallback();
    EXPECT_TRUE (sameSlot (heard(), stored));
    EXPECT_EQ (renderSlot (heard()), reference);
}
