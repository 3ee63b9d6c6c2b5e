// The siren section's factory sounds: both engines' rows applied to the voice and shown on the
// controls, INIT, the quick buttons, the FQ2 menu, the preset arrows and the preset screen.

#include "unit/SirenPanelFixture.h"

#include <cmath>

#include "engine/Fq1FactoryPresets.h"
#include "ui/editor/Fq2FactoryPresets.h"
#include "unit/SirenVoiceProbe.h"

using testing_support::click;
using SirenFactorySounds = testing_support::SirenPanelFixture;

namespace
{
// What an FQ2 row must leave behind, worked out by hand from the row. The voice starts each case
// with decay 4 s, the sub-oscillator on and the saw LFO, so rows that leave them are seen to.
struct Fq2Expectation
{
    int row;
    const char* name;
    float pitch; // snapped to the semitone
    int pitchStep;
    const char* pitchText;
    float modRate;
    int rateStep;
    int depth; // the voice's depth is the knob's step
    float tone, porta;
    int mode, wave;
    float tremRate, tremDepth;
    int destFlags;
    float decay;
    bool subOn;
    int lfoWave;
};

// clang-format off
const Fq2Expectation fq2Cases[] = {
    //  row name                 pitch    step text   rate  step depth tone   porta mode wave trRate trDep flags decay sub    lfo
    {  0, "ROOTS WAIL",          220.0f,   6, "A3",  1.5f,   4,   18, 0.4f,  0.15f, 2, 0,  0.0f, 0.0f,  1, 4.0f,  true,  2 },
    {  2, "LASER",               110.0f,   2, "A2",  12.0f, 10,   24, 1.0f,  0.0f,  4, 2,  0.0f, 0.0f,  1, 4.0f,  true,  2 },
    {  9, "SHARP",               185.0f,   5, "G3",  0.01f,  0,    0, 0.38f, 0.3f,  1, 3,  3.5f, 1.0f,  1, 4.0f,  true,  2 },
    { 10, "GATE",                277.18f,  7, "C#4", 0.01f,  0,    0, 0.38f, 0.28f, 1, 3,  2.5f, 1.0f,  4, 4.0f,  true,  2 },
    { 11, "DUB",                 110.0f,   2, "A2",  0.35f,  0,   19, 0.35f, 0.32f, 2, 3,  3.5f, 0.85f, 5, 4.0f,  true,  2 },
    { 12, "AIR RAID",            185.0f,   5, "G3",  0.2f,   0,    0, 0.95f, 0.15f, 2, 3,  0.0f, 0.0f,  1, 2.5f,  true,  2 },
    { 15, "RIDDIM",              293.66f,  7, "C#4", 3.0f,   6,   12, 0.55f, 0.02f, 6, 3,  0.0f, 0.0f,  1, 0.9f,  false, 2 },
    { 16, "RINGER",              587.33f, 11, "C5",  12.0f, 10,    3, 0.6f,  0.01f, 3, 3,  0.0f, 0.0f,  1, 0.5f,  false, 2 },
    { 20, "ALARM",               277.18f,  7, "C#4", 1.0f,   3,   24, 0.6f,  0.04f, 7, 3,  8.0f, 1.0f,  5, 0.8f,  false, 2 },
    { 21, "GROWLER",              92.5f,   1, "G2",  0.4f,   0,   24, 0.45f, 0.2f,  2, 0,  0.0f, 0.0f,  1, 2.5f,  true,  2 },
    { 23, "DEEP WAIL",           196.0f,   5, "G3",  1.15f,  3,    8, 0.67f, 0.04f, 2, 0,  0.0f, 0.0f,  1, 1.2f,  false, 1 },
    { 24, "DEEP SLOW WAIL",      207.65f,  5, "G3",  0.37f,  0,   10, 0.69f, 0.06f, 2, 0,  0.0f, 0.0f,  1, 1.9f,  false, 2 },
    { 30, "LOW MACHINE GUN",     261.63f,  7, "C#4", 0.3f,   0,   15, 0.69f, 0.05f, 2, 0, 20.0f, 0.72f, 1, 3.0f,  false, 1 },
    { 33, "MID TWO-TONE",        415.3f,   9, "G4",  1.35f,  4,   16, 0.74f, 0.01f, 2, 1,  0.0f, 0.0f,  1, 0.7f,  false, 3 },
    { 37, "MID TONE",            415.3f,   9, "G4",  0.55f,  1,    0, 0.83f, 0.05f, 2, 2,  0.0f, 0.0f,  1, 1.3f,  false, 0 },
    { 42, "SKY DOTTED BEEP",    2217.46f, 11, "C5",  2.18f,  5,    0, 0.91f, 0.01f, 2, 2,  0.0f, 0.0f,  4, 0.4f,  false, 3 },
    { 43, "SCRAMBLE",            246.94f,  6, "A3",  0.42f,  1,   18, 0.5f,  0.05f, 5, 0,  9.0f, 0.55f, 5, 0.6f,  false, 1 },
    { 49, "WARM CHARGE",         130.81f,  3, "C#3", 0.5f,   1,    7, 0.45f, 0.06f, 1, 0,  0.0f, 0.0f,  1, 0.9f,  true,  1 },
    { 60, "Basic Siren",         220.0f,   6, "A3",  1.5f,   4,   18, 0.4f,  0.15f, 2, 0,  0.0f, 0.0f,  1, 4.0f,  true,  2 },
    { 62, "ZULU",                277.18f,  7, "C#4", 2.62f,  6,   16, 0.65f, 0.02f, 2, 2,  0.0f, 0.0f,  1, 0.45f, false, 1 },
};
// clang-format on

// The SE-1 rows, by hand: route, the model's fields and the level.
struct Fq1Expectation
{
    int row;
    const char* name;
    int route;
    float frequency, depth, speed, charge, fall, shape, tone, volume;
};

// clang-format off
const Fq1Expectation fq1Cases[] = {
    {  0, "CLASSIC WAIL",  2, 250.0f, 17.5f, 1.23f,  100.0f,   440.0f, 0.47f, 4000.0f, 0.7f  },
    {  1, "BELLS ONE",     1, 255.0f,  5.9f, 7.2f,    20.0f,    20.0f, 0.47f, 4000.0f, 0.62f },
    {  7, "DEEP PULSER",   1,  92.0f,  0.0f, 3.2f,    10.0f,    10.0f, 0.97f, 3200.0f, 0.72f },
    { 11, "DIVE",          2,  44.0f, 18.7f, 0.05f,  200.0f, 10400.0f, 0.47f, 3400.0f, 0.7f  },
    { 13, "DUB RAY ONE",   0, 183.0f,  0.0f, 0.55f,  100.0f,   300.0f, 0.47f, 3600.0f, 0.7f  },
    { 17, "SKY RISER",     2, 790.0f, 17.1f, 0.05f, 5000.0f,  3000.0f, 0.47f, 4800.0f, 0.55f },
    { 26, "PURE TONE MID", 0, 272.0f,  0.0f, 0.55f,  100.0f,   300.0f, 0.47f, 3900.0f, 0.67f },
};
// clang-format on

int litQuickButton (SirenPanel& panel)
{
    int lit = -1;

    for (int i = 0; i < 5; ++i)
        if (panel.quickButtons[i].getToggleState())
            lit = lit < 0 ? i : 99; // more than one lit is an error of its own

    return lit;
}
} // namespace

TEST_F (SirenFactorySounds, EachFq2RowReachesTheVoiceAndTheControls)
{
    makePanel();

    for (const auto& c : fq2Cases)
    {
        SCOPED_TRACE (c.name);
        panel->handleControl ("siren_engine2", true);
        voice.decay = 4.0f;
        voice.subOn = true;
        voice.lfo2Depth = 3.0f;
        voice.lfo2Rate = 20.0f;
        voice.lfoRetrig = false;
        panel->handleControl ("siren_lfo_saw", true); // shows all of the above
        voice.lfoStartPh = 1.5f;
        SirenVoiceProbe::lfoPhase (voice) = 1.2;
        SirenVoiceProbe::riseDone (voice) = true;

        panel->applyFq2Preset (c.row);

        EXPECT_EQ (voice.engine.load(), 0);
        EXPECT_NEAR (voice.pitch, c.pitch, 0.01f);
        EXPECT_FLOAT_EQ (voice.modRate, c.modRate);
        EXPECT_FLOAT_EQ (voice.modDepth, (float) c.depth);
        EXPECT_FLOAT_EQ (voice.tone, c.tone);
        EXPECT_FLOAT_EQ (voice.porta, c.porta);
        EXPECT_EQ (voice.mode.load(), c.mode);
        EXPECT_EQ (voice.waveform.load(), c.wave);
        EXPECT_FLOAT_EQ (voice.tremRate, c.tremRate);
        EXPECT_FLOAT_EQ (voice.tremDepth, c.tremDepth);
        EXPECT_EQ (voice.modDestFlags.load(), c.destFlags);
        EXPECT_FLOAT_EQ (voice.decay, c.decay);
        EXPECT_EQ (voice.subOn.load(), c.subOn);
        EXPECT_EQ (voice.lfoWave.load(), c.lfoWave);

        // Every row starts its sweep from the top, without wobble.
        EXPECT_EQ (SirenVoiceProbe::lfoPhase (voice).load(), 0.0);
        EXPECT_FALSE (SirenVoiceProbe::riseDone (voice).load());
        EXPECT_TRUE (voice.lfo2On.load());
        EXPECT_FLOAT_EQ (voice.lfo2Rate, 5.0f);
        EXPECT_FLOAT_EQ (voice.lfo2Depth, 0.0f);
        EXPECT_TRUE (voice.lfoRetrig.load());
        EXPECT_FLOAT_EQ (voice.lfoStartPh, 0.0f);

        EXPECT_EQ (panel->pitchKnob->slider.getValue(), c.pitchStep);
        EXPECT_EQ (panel->pitchKnob->valueLabel.getText(), c.pitchText);
        EXPECT_EQ (panel->modRateKnob->slider.getValue(), c.rateStep);
        EXPECT_EQ (panel->modDepthKnob->slider.getValue(), c.depth);
        EXPECT_NEAR (panel->toneKnob->slider.getValue(), c.tone, 1e-6);
        EXPECT_NEAR (panel->glideKnob->slider.getValue(), c.porta, 1e-6);
        EXPECT_NEAR (panel->decayKnob->slider.getValue(), c.decay, 1e-6);
        EXPECT_NEAR (panel->wobRateKnob->slider.getValue(), 5.0, 1e-9);
        EXPECT_EQ (panel->wobbleKnob->slider.getValue(), 0.0);
        EXPECT_TRUE (panel->retrigButton.getToggleState());
        EXPECT_EQ (panel->manualButton.getToggleState(), c.mode == 1);
        // The two destination buttons are one radio group: with both bits set, AMP shows.
        EXPECT_EQ (panel->modPitchButton.getToggleState(), c.destFlags == 1);
        EXPECT_EQ (panel->modAmpButton.getToggleState(), (c.destFlags & 4) != 0);

        // One wave button lights: the row's shape, or SUB alone where the sub-oscillator sounds
        // (also where the row leaves it on), the shape playing beneath it.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (panel->waveButtons[i]->selected, i == c.wave && !c.subOn) << "wave button " << i;
            EXPECT_EQ (panel->lfoWaveButtons[i]->selected, i == c.lfoWave) << "LFO button " << i;
        }

        EXPECT_EQ (panel->waveButtons[4]->selected, c.subOn);

        EXPECT_EQ (panel->presetButton.getButtonText(), c.name);

        // Only the quick button that carries the row's name lights.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (panel->quickButtons[i].getToggleState(), panel->quickButtons[i].getButtonText() == c.name)
                << "quick button " << i;
    }
}

TEST_F (SirenFactorySounds, EveryFq2RowAppliesWithinTheVoicesRanges)
{
    makePanel();
    EXPECT_EQ (fq2FactoryPresets.size(), 63u);

    for (int row = 0; row < (int) fq2FactoryPresets.size(); ++row)
    {
        const auto& r = fq2FactoryPresets[(size_t) row];
        SCOPED_TRACE (r.name);
        panel->applyFq2Preset (row);

        // The pitch is the row's own, to the nearest semitone.
        EXPECT_LT (std::abs (12.0 * std::log2 (voice.pitch / r.pitch)), 0.5 + 1e-4);
        EXPECT_NEAR (std::remainder (12.0 * std::log2 (voice.pitch / 440.0), 1.0), 0.0, 1e-4);
        EXPECT_GE (voice.modRate, 0.01f);
        EXPECT_LE (voice.modRate, 30.0f);
        EXPECT_EQ ((double) voice.modDepth, panel->modDepthKnob->slider.getValue());
        EXPECT_LE (voice.modDepth, 24.0f);
        EXPECT_GE (voice.mode.load(), 0);
        EXPECT_LE (voice.mode.load(), 7);
        EXPECT_GE (voice.waveform.load(), 0);
        EXPECT_LE (voice.waveform.load(), 3);
        EXPECT_GE (voice.lfoWave.load(), 0);
        EXPECT_LE (voice.lfoWave.load(), 3);
        EXPECT_GE (r.lfoWave, -1);
        EXPECT_EQ (voice.modDestFlags.load() & ~7, 0);
        EXPECT_EQ (panel->presetButton.getButtonText(), r.name);
        EXPECT_EQ (voice.engine.load(), 0);
    }

    // Rows outside the table change nothing.
    voice.pitch = 333.0f;
    panel->applyFq2Preset (-1);
    panel->applyFq2Preset (63);
    EXPECT_FLOAT_EQ (voice.pitch, 333.0f);
}

TEST_F (SirenFactorySounds, EachFq1RowReachesTheModelAndTheScreen)
{
    makePanel();

    for (const auto& c : fq1Cases)
    {
        SCOPED_TRACE (c.name);
        panel->handleControl ("siren_engine2", true);
        voice.se1.shDrive = 0.5f;
        voice.se1.active = true;
        voice.se1.wailFastHold = true;

        panel->applyFq1Preset (c.row);

        EXPECT_EQ (voice.engine.load(), 1);
        EXPECT_FALSE (voice.se1.active.load());
        EXPECT_FALSE (voice.se1.wailFastHold.load());
        EXPECT_EQ (voice.se1.shRoute.load(), c.route);
        EXPECT_FLOAT_EQ (voice.se1.shPitch, c.frequency);
        EXPECT_FLOAT_EQ (voice.se1.shDepth, c.depth);
        EXPECT_FLOAT_EQ (voice.se1.shRate, c.speed);
        EXPECT_FLOAT_EQ (voice.se1.shCharge, c.charge);
        EXPECT_FLOAT_EQ (voice.se1.shFall, c.fall);
        EXPECT_FLOAT_EQ (voice.se1.shPW, c.shape);
        EXPECT_FLOAT_EQ (voice.se1.shTone, c.tone);
        EXPECT_FLOAT_EQ (voice.se1.shDrive, 4.0f);
        EXPECT_FLOAT_EQ (voice.volume, c.volume);
        EXPECT_EQ (panel->fq1PresetIndex, c.row);
        EXPECT_EQ (panel->presetLabelText, c.name);
        EXPECT_EQ (panel->presetButton.getButtonText(), c.name);
    }

    for (int row = 0; row < (int) fq1FactoryPresets.size(); ++row)
    {
        panel->applyFq1Preset (row);
        EXPECT_EQ (panel->presetLabelText, fq1FactoryPresets[(size_t) row].name);
    }

    // Rows outside the table change nothing, on the screen either.
    panel->applyFq1Preset (4);
    voice.se1.shPitch = 123.0f;

    for (int row : {-1, 27, 1000})
        panel->applyFq1Preset (row);

    EXPECT_FLOAT_EQ (voice.se1.shPitch, 123.0f);
    EXPECT_EQ (panel->fq1PresetIndex, 4);
    EXPECT_EQ (panel->presetLabelText, "SIREN ALARM");
}

TEST_F (SirenFactorySounds, Fq1ScreenNamesOnlyASoundThatWasApplied)
{
    makePanel();
    panel->applyFq1Preset (3);
    const float pitchBefore = voice.se1.shPitch;

    // Without the engine panel no SE-1 sound is written, so the screen keeps its name.
    panel->dromaPanel.reset();
    panel->applyFq1Preset (8);

    EXPECT_FLOAT_EQ (voice.se1.shPitch, pitchBefore);
    EXPECT_EQ (panel->fq1PresetIndex, 3);
    EXPECT_EQ (panel->presetLabelText, "BELLS THREE");
    EXPECT_EQ (panel->presetButton.getButtonText(), "BELLS THREE");
}

TEST_F (SirenFactorySounds, InitButtonPlaysTheFirstFq2RowFromEitherEngine)
{
    makePanel();
    panel->applyFq1Preset (5);
    ASSERT_EQ (voice.engine.load(), 1);
    panel->fq2PresetIndex = 20;

    click (panel->initButton);

    EXPECT_EQ (voice.engine.load(), 0);
    EXPECT_TRUE (panel->pitchKnob->isVisible());
    EXPECT_FALSE (panel->dromaPanel->isVisible());
    EXPECT_FLOAT_EQ (voice.pitch, 220.0f);
    EXPECT_FLOAT_EQ (voice.modDepth, 18.0f);
    EXPECT_EQ (panel->presetButton.getButtonText(), "ROOTS WAIL");
    EXPECT_EQ (panel->fq2PresetIndex, 20); // INIT leaves the menu's row where it was
    EXPECT_EQ (litQuickButton (*panel), -1);

    click (panel->initButton);
    EXPECT_EQ (voice.engine.load(), 0);
    EXPECT_FLOAT_EQ (voice.pitch, 220.0f);
}

TEST_F (SirenFactorySounds, QuickButtonsPlayTheSoundsTheyAreNamedAfter)
{
    makePanel();
    const char* const captions[5] = {"DEEP", "MID", "SHARP", "GATE", "DUB"};
    const float pitches[5] = {146.83f, 277.18f, 185.0f, 277.18f, 110.0f};
    const int modes[5] = {2, 2, 1, 1, 2};
    const float trem[5] = {0.0f, 0.0f, 3.5f, 2.5f, 3.5f};

    panel->applyFq1Preset (2);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (captions[i]);
        EXPECT_EQ (panel->quickButtons[i].getButtonText(), captions[i]);

        click (panel->quickButtons[i]);

        EXPECT_EQ (voice.engine.load(), 0);
        EXPECT_NEAR (voice.pitch, pitches[i], 0.01f);
        EXPECT_EQ (voice.mode.load(), modes[i]);
        EXPECT_FLOAT_EQ (voice.tremRate, trem[i]);
        EXPECT_EQ (panel->presetButton.getButtonText(), captions[i]);
        EXPECT_STREQ (fq2FactoryPresets[(size_t) panel->fq2PresetIndex].name, captions[i]);
        EXPECT_EQ (litQuickButton (*panel), i);
    }

    // A row that belongs to no button leaves them all dark.
    panel->applyFq2Preset (30);
    EXPECT_EQ (litQuickButton (*panel), -1);
}

// Opening the section applies no FQ2 sound, so no quick button claims one; the button lights
// once its sound is applied, and a new section on the same name record lights it again.
TEST_F (SirenFactorySounds, AQuickButtonLightsOnlyForTheSoundItApplied)
{
    makePanel();
    EXPECT_EQ (litQuickButton (*panel), -1);
    EXPECT_EQ (panel->fq2PresetIndex, -1);
    EXPECT_NEAR (voice.pitch, 280.0f, 1.0e-3f); // the voice as it was

    click (panel->quickButtons[0]);
    EXPECT_EQ (litQuickButton (*panel), 0);
    EXPECT_STREQ (fq2FactoryPresets[(size_t) panel->fq2PresetIndex].name, "DEEP");

    SirenPanel again (voice, mixer, panel->soundName);
    EXPECT_EQ (litQuickButton (again), 0);
    EXPECT_EQ (again.presetButton.getButtonText(), "DEEP");
    EXPECT_EQ (again.fq2PresetIndex, panel->fq2PresetIndex);

    // Under FQ1 no FQ2 sound is named, and no quick button lights.
    again.handleControl ("siren_engine", true);
    EXPECT_EQ (litQuickButton (again), -1);
    EXPECT_EQ (again.presetButton.getButtonText(), "PRESET");
}

TEST_F (SirenFactorySounds, ArrowsStepAndWrapBothWaysOnEitherEngine)
{
    struct Case
    {
        bool fq1;
        int from; // -1: before any FQ2 factory sound
        bool next;
        int to;
        const char* name;
    };

    const Case cases[] = {
        {false, 5, true, 6, "BRIGHT"},         {false, 5, false, 4, "UK WAIL"},    {false, 62, true, 0, "ROOTS WAIL"},
        {false, 0, false, 62, "ZULU"},         {false, -1, true, 0, "ROOTS WAIL"}, {false, -1, false, 61, "SINE WAIL"},
        {true, 3, true, 4, "SIREN ALARM"},     {true, 3, false, 2, "BELLS TWO"},   {true, 26, true, 0, "CLASSIC WAIL"},
        {true, 0, false, 26, "PURE TONE MID"},
    };

    makePanel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fq1 ? "FQ1 " : "FQ2 ") + juce::String (c.from) + (c.next ? " next" : " prev"));

        if (c.fq1)
        {
            panel->applyFq1Preset (c.from);
        }
        else if (c.from < 0)
        {
            makePanel();
            panel->handleControl ("siren_engine2", true);
            ASSERT_EQ (panel->fq2PresetIndex, -1);
        }
        else
        {
            panel->applyFq2Preset (c.from);
            panel->fq2PresetIndex = c.from;
        }

        click (c.next ? (juce::Button&) panel->presetNextButton : (juce::Button&) panel->presetPrevButton);

        EXPECT_EQ (voice.engine.load(), c.fq1 ? 1 : 0);
        EXPECT_EQ (c.fq1 ? panel->fq1PresetIndex : panel->fq2PresetIndex, c.to);
        EXPECT_EQ (panel->presetButton.getButtonText(), c.name);
    }
}

// The screen names the factory sound last applied while its own engine plays; under the other
// engine it shows its plain caption, and a refresh (whatever changed the sound) keeps the name.
TEST_F (SirenFactorySounds, ScreenNamesTheSoundLastAppliedWhileItsEnginePlays)
{
    makePanel();
    panel->applyFq1Preset (12);
    EXPECT_EQ (panel->presetButton.getButtonText(), "DIP N RISE");

    panel->handleControl ("siren_engine2", true);
    EXPECT_EQ (panel->presetLabelText, "");
    EXPECT_EQ (panel->presetButton.getButtonText(), "PRESET");

    panel->handleControl ("siren_engine", true);
    EXPECT_EQ (panel->presetLabelText, "DIP N RISE");
    EXPECT_EQ (panel->presetButton.getButtonText(), "DIP N RISE");

    panel->handleFq2PresetMenuResult (34); // row 33
    EXPECT_EQ (panel->presetButton.getButtonText(), "MID TWO-TONE");
    voice.pitch = 999.0f;
    panel->refreshFromEngine();
    panel->updatePresetLabel();
    EXPECT_EQ (panel->presetLabelText, "MID TWO-TONE");
    EXPECT_EQ (panel->fq2PresetIndex, 33);

    // A row outside the tables names nothing.
    panel->soundName->nameFq2Row (99);
    panel->updatePresetLabel();
    EXPECT_EQ (panel->presetButton.getButtonText(), "PRESET");
}

TEST_F (SirenFactorySounds, Fq2MenuListsEveryRowTicksTheCurrentOneAndAppliesTheChoice)
{
    makePanel();
    panel->fq2PresetIndex = 42;
    const auto menu = panel->createFq2PresetMenu();

    int count = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const int row = item.itemID - 1;
        ASSERT_GE (row, 0);
        ASSERT_LT (row, 63);
        EXPECT_EQ (item.text, fq2FactoryPresets[(size_t) row].name);
        EXPECT_EQ (item.isTicked, row == 42);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_EQ (row, count);
        ++count;
    }

    EXPECT_EQ (count, 63);

    panel->handleFq2PresetMenuResult (17); // id 17 is row 16
    EXPECT_EQ (panel->fq2PresetIndex, 16);
    EXPECT_EQ (panel->presetButton.getButtonText(), "RINGER");
    EXPECT_EQ (voice.engine.load(), 0);
    EXPECT_EQ (panel->fq2PresetButton.getButtonText(), "PRESET: DEEP  v");

    // Dismissed, or an id no row has: nothing changes.
    for (int result : {0, 64, -5})
    {
        panel->handleFq2PresetMenuResult (result);
        EXPECT_EQ (panel->fq2PresetIndex, 16);
        EXPECT_EQ (panel->presetButton.getButtonText(), "RINGER");
    }
}
