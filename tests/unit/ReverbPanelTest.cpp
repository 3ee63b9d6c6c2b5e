#include "unit/MouseEvents.h"
#include "unit/ProcessorFixture.h"
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/KlaxtorAudioProcessor.h"
#include "engine/dsp/SpringReverb.h"
#include "engine/session/SessionPresetNames.h"
#include "engine/session/SessionState.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/effects/OutputFilterSetting.h"
#include "ui/effects/ReverbDetailWindow.h"
#include "ui/effects/ReverbFactoryPresets.h"
#include "ui/effects/ReverbPanel.h"
#include "ui/lookandfeel/PresetMenuIds.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"
#include "ui/lookandfeel/TromvaleLookAndFeel.h"

// The reverb panel built headless on a bare spring tank: what each control writes into the
// tank, what opening the panel writes, and what the tank then sounds like.

struct ReverbPanelTest : ::testing::Test
{
    using KnobMember = std::unique_ptr<KnobComponent> ReverbPanel::*;
    using ButtonMember = juce::TextButton ReverbPanel::*;
    using ArrowMember = fqt::StepArrowButton ReverbPanel::*;
    using LabelMember = juce::Label ReverbPanel::*;

    inline static const KnobMember decay = &ReverbPanel::decayKnob, tone = &ReverbPanel::toneKnob,
                                   mix = &ReverbPanel::mixKnob, width = &ReverbPanel::widthKnob,
                                   output = &ReverbPanel::outputKnob, boing = &ReverbPanel::boingKnob,
                                   dwell = &ReverbPanel::dwellKnob, filter = &ReverbPanel::filterKnob,
                                   filterQ = &ReverbPanel::filterQKnob;
    inline static const ButtonMember reverbOn = &ReverbPanel::reverbToggle, freeze = &ReverbPanel::freezeToggle,
                                     send1 = &ReverbPanel::send1Toggle, send2 = &ReverbPanel::send2Toggle,
                                     low = &ReverbPanel::bandLowToggle, mid = &ReverbPanel::bandMidToggle,
                                     high = &ReverbPanel::bandHighToggle, crash = &ReverbPanel::crashButton,
                                     init = &ReverbPanel::initButton, screen = &ReverbPanel::presetScreen,
                                     step = &ReverbPanel::stepToggle, morph = &ReverbPanel::morphToggle,
                                     lowPass = &ReverbPanel::lowPassToggle, highPass = &ReverbPanel::highPassToggle,
                                     settings = &ReverbPanel::settingsButton, save = &ReverbPanel::saveButton,
                                     load = &ReverbPanel::loadButton;
    inline static const ArrowMember prevArrow = &ReverbPanel::prevPresetArrow,
                                    nextArrow = &ReverbPanel::nextPresetArrow;
    inline static const LabelMember filterValue = &ReverbPanel::filterValueLabel,
                                    filterCaption = &ReverbPanel::filterCaptionLabel,
                                    qCaption = &ReverbPanel::qCaptionLabel, qValue = &ReverbPanel::qValueLabel;

    juce::ScopedJuceInitialiser_GUI gui;
    TromvaleLookAndFeel lnf;
    SpringReverb reverb;
    std::unique_ptr<ReverbPanel> panel;

    void SetUp() override
    {
        reverb.prepare ({44100.0, 512, 2});
        panel = std::make_unique<ReverbPanel> (&reverb);
        panel->setLookAndFeel (&lnf);
    }

    void TearDown() override
    {
        if (panel != nullptr)
            panel->setLookAndFeel (nullptr);
        panel.reset();
    }

    KnobComponent& knob (KnobMember m) { return *((*panel).*m); }
    juce::TextButton& button (ButtonMember m) { return (*panel).*m; }
    juce::TextButton& arrow (ArrowMember m) { return (*panel).*m; }
    juce::Label& label (LabelMember m) { return (*panel).*m; }
    // The same on the panel of an instrument's window.
    static KnobComponent& knob (ReverbPanel& p, KnobMember m) { return *(p.*m); }
    static juce::TextButton& button (ReverbPanel& p, ButtonMember m) { return p.*m; }
    static juce::Label& label (ReverbPanel& p, LabelMember m) { return p.*m; }
    static juce::TextButton& quickSlot (ReverbPanel& p, int i) { return p.quickSlots[i]; }

    // The filter knob of `p`, turned to its two ends and to its centre, reaches the darkest
    // low-pass, the brightest high-pass and open: both types, whatever it showed before.
    static void expectBothTypesInReach (ReverbPanel& p, const ReverbOutputFilter& f)
    {
        const struct
        {
            double x;
            const char* text;
            bool active, highPass;
            float cutoff;
        } ends[] = {{-1.0, "50 Hz LP", true, false, 50.0f},
                    {1.0, "8.1k HP", true, true, 8100.0f},
                    {0.0, "OPEN", false, false, 0.0f}};

        for (const auto& end : ends)
        {
            turn (knob (p, filter), end.x);
            EXPECT_EQ (label (p, filterValue).getText(), juce::String (end.text)) << "knob at " << end.x;
            EXPECT_EQ (f.enabled.load(), end.active) << "knob at " << end.x;
            if (end.active)
            {
                EXPECT_EQ (f.highPass.load(), end.highPass) << "knob at " << end.x;
                EXPECT_FLOAT_EQ (f.cutoff.load(), end.cutoff) << "knob at " << end.x;
            }
        }
    }
    juce::TextButton& quickSlot (int i) { return panel->quickSlots[i]; }
    int presetIndex() const { return panel->presetIndex; }
    juce::String summary() const { return panel->collapsedSummaryText(); }
    ReverbDetailWindow* builtDetailWindow() const { return panel->detailWindow.get(); }
    ReverbDetailWindow& showDetailWindow() { return panel->showDetailWindow(); }
    juce::Rectangle<int> meterBounds() const { return panel->vuMeter.getBounds(); }
    juce::Rectangle<int> meterCaption() const { return panel->meterCaptionArea; }
    juce::Rectangle<int> divider() const { return panel->dividerArea; }
    void runTimer() { panel->timerCallback(); }

    static void click (juce::Button& b)
    {
        b.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    static void turn (KnobComponent& k, double value) { k.slider.setValue (value, juce::sendNotificationSync); }

    static void pressAt (juce::Component& c, int x, int y)
    {
        c.mouseDown (testing_support::mouseEventAt (c, {(float) x, (float) y}));
    }

    // Peak of the tank's output over `numSamples` of silent input.
    float renderPeak (int numSamples)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> buffer (2, 512);
        float peak = 0.0f;

        for (int pos = 0; pos < numSamples; pos += 512)
        {
            buffer.clear();
            juce::dsp::AudioBlock<float> block (buffer);
            reverb.process (block);
            peak = std::max (peak, buffer.getMagnitude (0, 512));
        }

        return peak;
    }

    // Noise through the tank's output filter alone, or through any filter: channel 0 back.
    static std::vector<float> runFilter (ReverbOutputFilter& filter)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::Random random (7);
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, random.nextFloat() - 0.5f), buffer.setSample (1, i, buffer.getSample (0, i));

        filter.process (juce::dsp::AudioBlock<float> (buffer));
        return {buffer.getReadPointer (0), buffer.getReadPointer (0) + 512};
    }

    // Whether the output filter, from its next block, sounds exactly as a filter born with the
    // settings it shows: then everything the panel set has been handed over, and the filter
    // starts from an empty memory.
    bool filterSoundsAsBorn()
    {
        auto& shown = reverb.outFilt;
        ReverbOutputFilter born;
        born.stepped = shown.stepped.load();
        born.setHighPass (shown.highPass.load());
        born.setCutoff (shown.cutoff.load());
        born.setResonance (shown.resonance.load());
        born.setEnabled (shown.enabled.load());
        born.prepare (44100.0, 512, 2);
        return runFilter (shown) == runFilter (born);
    }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g (image);
        panel->paintEntireComponent (g, false);
        return image;
    }
};

namespace
{
// The tank's own sound settings, read back from outside.
struct TankSound
{
    float room, damping, wet, width, dispersion, dwell;
};

TankSound soundOf (const SpringReverb& r)
{
    return {r.roomSize.load(), r.damping.load(),    r.wetLevel.load(),
            r.width.load(),    r.dispersion.load(), r.dwell.load()};
}

void expectSound (const SpringReverb& r, const TankSound& expected, const char* what)
{
    const auto s = soundOf (r);
    EXPECT_NEAR (s.room, expected.room, 1e-6) << what;
    EXPECT_NEAR (s.damping, expected.damping, 1e-6) << what;
    EXPECT_NEAR (s.wet, expected.wet, 1e-6) << what;
    EXPECT_NEAR (s.width, expected.width, 1e-6) << what;
    EXPECT_NEAR (s.dispersion, expected.dispersion, 1e-6) << what;
    EXPECT_NEAR (s.dwell, expected.dwell, 1e-6) << what;
}

TankSound soundOfRow (int row)
{
    const auto& p = reverbFactoryPresets[(size_t) row];
    return {p.room, 1.0f - p.tone, p.wet, p.width, std::min (p.dispersion, 0.9f), p.dwell};
}
} // namespace

//==============================================================================
namespace
{
// A tank as a restored session may leave it: switched off, frozen, every sound setting away
// from its default, and its output filter on as a 1030 Hz high-pass at Q 2.
void leaveAsASessionWould (SpringReverb& r)
{
    r.enabled = false;
    r.setFreeze (true);
    r.setRoomSize (0.3f);
    r.setDamping (0.6f);
    r.setWetLevel (0.2f);
    r.setWidth (0.4f);
    r.setDispersion (0.45f);
    r.dwell = 0.8f;
    r.send2 = true;
    r.bandLow = true;
    r.bandMid = false;
    r.updateBandRouting();
    r.outFilt.setHighPass (true);
    r.outFilt.setCutoff (1030.0f);
    r.outFilt.setResonance (2.0f);
    r.outFilt.setEnabled (true);
}

// Every setting of the tank the panel could write, read as numbers.
std::vector<double> tankFingerprint (const SpringReverb& r)
{
    const auto& f = r.outFilt;
    std::vector<double> values;

    for (const auto* x : {&r.roomSize, &r.damping, &r.wetLevel, &r.width, &r.dispersion, &r.dwell, &r.roomSizeAmount,
                          &r.dampingAmount, &r.dispersionAmount, &f.cutoff, &f.resonance})
        values.push_back (x->load());

    for (const auto* flag : {&r.enabled, &r.freeze, &r.send1, &r.send2, &r.bandLow, &r.bandMid, &r.bandTop, &f.enabled,
                             &f.highPass, &f.stepped})
        values.push_back (flag->load() ? 1.0 : 0.0);

    return values;
}
} // namespace

// Opening the window shows the tank as the session left it and writes nothing: it sounds as a
// tank that never had a panel.
TEST_F (ReverbPanelTest, OpeningShowsTheTankAsItIsAndWritesNothing)
{
    panel.reset();
    leaveAsASessionWould (reverb);
    const auto before = tankFingerprint (reverb);

    panel = std::make_unique<ReverbPanel> (&reverb);

    const auto value = [this] (KnobMember m) { return knob (m).slider.getValue(); };
    const auto lit = [this] (ButtonMember m) { return button (m).getToggleState() ? 1.0 : 0.0; };
    const struct
    {
        const char* name;
        std::function<double()> shown;
        double expected;
    } fields[] = {
        {"REVERB", [&] { return lit (reverbOn); }, 0},
        {"FREEZE", [&] { return lit (freeze); }, 1},
        {"SEND 1", [&] { return lit (send1); }, 0},
        {"SEND 2", [&] { return lit (send2); }, 1},
        {"LOW", [&] { return lit (low); }, 1},
        {"MID", [&] { return lit (mid); }, 0},
        {"HIGH", [&] { return lit (high); }, 1},
        {"DECAY", [&] { return value (decay); }, 0.3f},
        {"TONE", [&] { return value (tone); }, 1.0f - 0.6f},
        {"MIX", [&] { return value (mix); }, 0.2f},
        {"WIDTH", [&] { return value (width); }, 0.4f},
        {"BOING", [&] { return value (boing); }, 0.45f},
        {"DWELL", [&] { return value (dwell); }, 0.8f},
        {"HP", [&] { return lit (highPass); }, 0},
        {"LP", [&] { return lit (lowPass); }, 0},
        {"MORPH", [&] { return lit (morph); }, 1},
        {"filter", [&] { return value (filter); }, 0.5}, // 1030 Hz HP: four detents right of the centre
        {"Q", [&] { return value (filterQ); }, 2},
    };

    for (const auto& f : fields)
        EXPECT_NEAR (f.shown(), f.expected, 1.0e-6) << f.name;

    EXPECT_EQ (label (filterValue).getText(), "1.0k HP");
    EXPECT_EQ (label (qValue).getText(), "2.00");
    EXPECT_FLOAT_EQ (panel->getAlpha(), 0.4f);
    EXPECT_EQ (button (screen).getButtonText(), "PRESET");
    EXPECT_EQ (presetIndex(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (quickSlot (i).getToggleState()) << i;

    EXPECT_EQ (tankFingerprint (reverb), before);

    // A tank that never had a panel, struck and rung out alike, sounds the same to the sample.
    SpringReverb untouched;
    untouched.prepare ({44100.0, 512, 2});
    leaveAsASessionWould (untouched);
    reverb.enabled = untouched.enabled = true;
    reverb.setFreeze (false);
    untouched.setFreeze (false);

    for (auto* r : {&reverb, &untouched})
        r->strike (1.0f);

    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    for (int block = 0; block < 40; ++block)
    {
        a.clear();
        b.clear();
        reverb.process (juce::dsp::AudioBlock<float> (a));
        untouched.process (juce::dsp::AudioBlock<float> (b));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block;
    }
    EXPECT_GT (reverb.outputLevel.load() + a.getMagnitude (0, 512), 0.0f);
}

TEST_F (ReverbPanelTest, EachKnobWritesItsTankSetting)
{
    struct Case
    {
        const char* name;
        KnobMember knob;
        double value;
        std::function<float (const SpringReverb&)> read;
        float expected;
        const char* label;
    };

    const Case cases[] = {
        {"DECAY room", decay, 0.4, [] (auto& r) { return r.roomSize.load(); }, 0.4f, "0.40"},
        {"DECAY loop", decay, 0.4, [] (auto& r) { return r.roomSizeAmount.load(); }, 0.4f, "0.40"},
        {"TONE damping", tone, 0.7, [] (auto& r) { return r.damping.load(); }, 0.3f, "0.70"},
        {"TONE brightness", tone, 0.7, [] (auto& r) { return r.dampingAmount.load(); }, 0.7f, "0.70"},
        {"TONE dark", tone, 0.0, [] (auto& r) { return r.damping.load(); }, 1.0f, "0.00"},
        {"MIX", mix, 0.9, [] (auto& r) { return r.wetLevel.load(); }, 0.9f, "0.90"},
        {"WIDTH", width, 0.3, [] (auto& r) { return r.width.load(); }, 0.3f, "0.30"},
        {"WIDTH spread", width, 0.3, [] (auto& r) { return (float) r.tankSpread.load(); }, 0.026f, "0.30"},
        {"BOING full", boing, 0.9, [] (auto& r) { return r.dispersion.load(); }, 0.9f, "1.00"},
        {"BOING amount", boing, 0.9, [] (auto& r) { return r.dispersionAmount.load(); }, 1.0f, "1.00"},
        {"BOING half", boing, 0.45, [] (auto& r) { return r.dispersion.load(); }, 0.45f, "0.50"},
        {"DWELL", dwell, 0.8, [] (auto& r) { return r.dwell.load(); }, 0.8f, "0.80"},
        {"DWELL off", dwell, 0.0, [] (auto& r) { return r.dwell.load(); }, 0.0f, "0.00"},
    };

    for (const auto& c : cases)
    {
        turn (knob (c.knob), c.value);
        EXPECT_NEAR (c.read (reverb), c.expected, 1e-6) << c.name;
        EXPECT_EQ (knob (c.knob).valueLabel.getText(), juce::String (c.label)) << c.name;
    }
}

TEST_F (ReverbPanelTest, OutputKnobChangesNoSound)
{
    const auto before = soundOf (reverb);
    turn (knob (output), 0.1);
    expectSound (reverb, before, "OUTPUT");
    EXPECT_TRUE (reverb.enabled.load());
    EXPECT_EQ (knob (output).valueLabel.getText(), "0.10");
}

TEST_F (ReverbPanelTest, EachToggleWritesItsTankFlag)
{
    struct Case
    {
        const char* name;
        ButtonMember button;
        std::function<bool (const SpringReverb&)> read;
        bool afterFirstClick;
    };

    const Case cases[] = {
        {"REVERB", reverbOn, [] (auto& r) { return r.enabled.load(); }, false},
        {"FREEZE", freeze, [] (auto& r) { return r.freeze.load(); }, true},
        {"SEND 1", send1, [] (auto& r) { return r.send1.load(); }, true},
        {"SEND 2", send2, [] (auto& r) { return r.send2.load(); }, true},
        {"LOW", low, [] (auto& r) { return r.bandLow.load(); }, true},
        {"MID", mid, [] (auto& r) { return r.bandMid.load(); }, false},
        {"HIGH", high, [] (auto& r) { return r.bandTop.load(); }, false},
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (button (c.button).getTriggeredOnMouseDown()) << c.name;
        click (button (c.button));
        EXPECT_EQ (c.read (reverb), c.afterFirstClick) << c.name;
        EXPECT_EQ (button (c.button).getToggleState(), c.afterFirstClick) << c.name;
        click (button (c.button));
        EXPECT_EQ (c.read (reverb), !c.afterFirstClick) << c.name;
    }
}

TEST_F (ReverbPanelTest, BandTogglesRouteTheCrossover)
{
    // Start: mid and top in, lows cut at 200 Hz.
    EXPECT_TRUE (reverb.inputHighPassOn.load());

    click (button (low)); // all three: unfiltered
    EXPECT_FALSE (reverb.inputHighPassOn.load());
    EXPECT_FALSE (reverb.inputLowPassOn.load());
    EXPECT_FALSE (reverb.inputMuted.load());

    click (button (mid));
    click (button (high)); // low alone: below 200 Hz
    EXPECT_TRUE (reverb.inputLowPassOn.load());
    EXPECT_FLOAT_EQ (reverb.inputLowPassFreq.load(), 200.0f);

    click (button (low)); // nothing selected: the springs hear silence
    EXPECT_TRUE (reverb.inputMuted.load());
}

TEST_F (ReverbPanelTest, ReverbToggleDimsTheWholePanel)
{
    click (button (reverbOn));
    EXPECT_FLOAT_EQ (panel->getAlpha(), 0.4f);
    click (button (reverbOn));
    EXPECT_FLOAT_EQ (panel->getAlpha(), 1.0f);

    // Switched off, the tank leaves the block untouched.
    click (button (reverbOn));
    click (button (crash));
    EXPECT_EQ (renderPeak (4096), 0.0f);
}

TEST_F (ReverbPanelTest, CrashStrikesTheTankEachTime)
{
    EXPECT_EQ (renderPeak (2048), 0.0f); // nothing in, nothing out

    click (button (crash));
    EXPECT_FALSE (button (crash).getToggleState()); // momentary
    EXPECT_GT (renderPeak (4096), 0.01f);

    // Let it ring out, then strike again.
    renderPeak (44100 * 8);
    const float quiet = renderPeak (512);
    click (button (crash));
    EXPECT_GT (renderPeak (4096), 10.0f * quiet + 0.01f);

    EXPECT_EQ (button (crash).getProperties()["midiParam"].toString(), "reverb_crash");
}

TEST_F (ReverbPanelTest, ArrowsStepThroughTheFactoryRowsAndWrap)
{
    // From no row: 1 (as from row 0), 2, 3, 4, then round to 0.
    const int expectedRows[] = {1, 2, 3, 4, 0};

    for (int row : expectedRows)
    {
        click (arrow (nextArrow));
        EXPECT_EQ (presetIndex(), row);
        expectSound (reverb, soundOfRow (row), reverbFactoryPresets[(size_t) row].name);
        EXPECT_EQ (button (screen).getButtonText(), reverbFactoryPresets[(size_t) row].name);
        EXPECT_DOUBLE_EQ (knob (decay).slider.getValue(), reverbFactoryPresets[(size_t) row].room);
        EXPECT_DOUBLE_EQ (knob (tone).slider.getValue(), reverbFactoryPresets[(size_t) row].tone);
        EXPECT_DOUBLE_EQ (knob (dwell).slider.getValue(), reverbFactoryPresets[(size_t) row].dwell);
    }

    click (arrow (prevArrow));
    EXPECT_EQ (presetIndex(), 4); // 0 -> 4
    EXPECT_EQ (button (screen).getButtonText(), "CRASH READY");
}

TEST_F (ReverbPanelTest, QuickSlotsRecallTheFirstThreeRowsWithoutRenamingTheScreen)
{
    for (int slot : {2, 0, 1})
    {
        click (quickSlot (slot));
        EXPECT_EQ (presetIndex(), slot);
        expectSound (reverb, soundOfRow (slot), quickSlot (slot).getButtonText().toRawUTF8());
        EXPECT_TRUE (quickSlot (slot).getToggleState());
        EXPECT_EQ (button (screen).getButtonText(), "PRESET");
    }
}

TEST_F (ReverbPanelTest, InitResetsTheSoundButKeepsBoingAndDwell)
{
    click (button (send1));
    click (button (low));
    click (button (reverbOn)); // off
    click (button (init));

    expectSound (reverb, {0.75f, 0.3f, 0.45f, 0.9f, 0.62f, 0.25f}, "INIT on the tank as built");
    EXPECT_FALSE (reverb.send1.load());
    EXPECT_FALSE (reverb.bandLow.load());
    EXPECT_TRUE (reverb.bandMid.load() && reverb.bandTop.load());
    EXPECT_TRUE (reverb.inputHighPassOn.load()); // routing follows the bands
    EXPECT_TRUE (reverb.enabled.load());
    EXPECT_TRUE (button (reverbOn).getToggleState());
    EXPECT_FLOAT_EQ (panel->getAlpha(), 1.0f);
    EXPECT_NEAR (knob (tone).slider.getValue(), 0.7, 1e-6);
    EXPECT_DOUBLE_EQ (knob (boing).slider.getValue(), 0.62f); // still what the tank holds
    EXPECT_EQ (presetIndex(), -1);
}

//==============================================================================
TEST_F (ReverbPanelTest, FilterKnobStepsThroughSeventeenDetents)
{
    // With MORPH and STEP lit: low-pass points left of centre, open at it, high-pass right.
    struct Detent
    {
        bool active, highPass;
        float cutoff;
        const char* text;
    };

    // clang-format off
    const Detent detents[17] = {
        {true, false, 50, "50 Hz LP"},  {true, false, 120, "120 Hz LP"}, {true, false, 330, "330 Hz LP"},
        {true, false, 1030, "1.0k LP"}, {true, false, 2200, "2.2k LP"},  {true, false, 3300, "3.3k LP"},
        {true, false, 4700, "4.7k LP"}, {true, false, 8100, "8.1k LP"},  {false, false, 0, "OPEN"},
        {true, true, 50, "50 Hz HP"},   {true, true, 120, "120 Hz HP"},  {true, true, 330, "330 Hz HP"},
        {true, true, 1030, "1.0k HP"},  {true, true, 2200, "2.2k HP"},   {true, true, 3300, "3.3k HP"},
        {true, true, 4700, "4.7k HP"},  {true, true, 8100, "8.1k HP"},
    };
    // clang-format on

    for (int k = 0; k < 17; ++k)
    {
        const auto& d = detents[k];
        turn (knob (filter), -1.0 + k / 8.0);
        EXPECT_EQ (reverb.outFilt.enabled.load(), d.active) << "detent " << k;
        EXPECT_EQ (label (filterValue).getText(), juce::String (d.text)) << "detent " << k;

        if (d.active)
        {
            EXPECT_EQ (reverb.outFilt.highPass.load(), d.highPass) << "detent " << k;
            EXPECT_FLOAT_EQ (reverb.outFilt.cutoff.load(), d.cutoff) << "detent " << k;
            EXPECT_TRUE (reverb.outFilt.stepped.load()) << "detent " << k;
            reverb.outFilt.reset(); // the memory of the detent before
            EXPECT_TRUE (filterSoundsAsBorn()) << "detent " << k << ": the point is taken at the next block";
        }
    }

    // Between detents the knob snaps to the 1/8 grid.
    turn (knob (filter), 0.3);
    EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), 0.25);
}

TEST_F (ReverbPanelTest, FilterSelectionAtEdgePositions)
{
    struct Case
    {
        double x;
        bool lowPassLit, highPassLit;
        bool active, highPass;
        float cutoff;
    };

    // clang-format off
    const Case cases[] = {
        {0.02, false, false, false, false, 20000},    {-0.02, false, false, false, false, 20000},
        {0.05, false, false, false, true, 38},        {0.0625, false, false, false, true, 38}, // half to even
        {-0.0625, false, false, false, false, 20000}, {0.1875, false, false, true, true, 120}, // 1.5 -> 2
        {0.125, false, false, true, true, 50},        {-1.0, false, false, true, false, 50},
        {1.0, false, false, true, true, 8100},        {1.0, true, false, false, false, 20000},
        {0.8, true, false, true, false, 8100},        {-1.0, true, false, true, false, 50},
        {-1.0, false, true, false, true, 38},         {1.0, false, true, true, true, 8100},
        {-0.75, false, true, true, true, 50},         {std::nan (""), false, false, false, false, 20000},
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto s = OutputFilterSetting::select (c.x, c.lowPassLit, c.highPassLit);
        EXPECT_EQ (s.active, c.active) << "x " << c.x << " lp " << c.lowPassLit << " hp " << c.highPassLit;
        EXPECT_EQ (s.highPass, c.highPass) << "x " << c.x;
        EXPECT_FLOAT_EQ (s.cutoff, c.cutoff) << "x " << c.x;
    }
}

TEST_F (ReverbPanelTest, StepToggleChangesTheDetentsNotTheCutoffPoints)
{
    click (button (step)); // off: continuous travel
    EXPECT_FALSE (button (step).getToggleState());
    EXPECT_FALSE (reverb.outFilt.stepped.load()); // the filter was open: stays unstepped
    turn (knob (filter), 0.3);
    EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), 0.3);
    EXPECT_FLOAT_EQ (reverb.outFilt.cutoff.load(), 120.0f); // round(2.4) = 2nd high-pass point
    EXPECT_TRUE (reverb.outFilt.highPass.load());
    EXPECT_TRUE (reverb.outFilt.stepped.load()); // an active setting always jumps

    click (button (step)); // off while active: still stepped
    click (button (step));
    EXPECT_FALSE (button (step).getToggleState());
    EXPECT_TRUE (reverb.outFilt.stepped.load());

    click (button (step)); // on again: back on the 1/8 grid
    EXPECT_DOUBLE_EQ (knob (filter).slider.getInterval(), 0.125);
    EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), 0.25);
}

TEST_F (ReverbPanelTest, FilterSwitchedOnStartsFromCleanStateAndTypeChangeResets)
{
    // Each step plays through the filter first, so a memory not cleared would be heard.
    turn (knob (filter), -0.75);
    runFilter (reverb.outFilt);
    turn (knob (filter), 0.0);
    runFilter (reverb.outFilt);
    turn (knob (filter), -0.5); // open -> low-pass: fresh start
    EXPECT_TRUE (reverb.outFilt.enabled.load());
    EXPECT_TRUE (filterSoundsAsBorn());

    turn (knob (filter), -0.25); // same type, new point: no reset
    EXPECT_FALSE (filterSoundsAsBorn());

    turn (knob (filter), 0.5); // low-pass -> high-pass
    EXPECT_TRUE (filterSoundsAsBorn());
    EXPECT_TRUE (reverb.outFilt.highPass.load());

    turn (knob (filter), 0.0); // open: off, the type and point stay
    EXPECT_FALSE (reverb.outFilt.enabled.load());
    EXPECT_TRUE (reverb.outFilt.highPass.load());
    EXPECT_FLOAT_EQ (reverb.outFilt.cutoff.load(), 1030.0f);
}

TEST_F (ReverbPanelTest, QKnobWritesResonanceWithinBounds)
{
    const struct
    {
        double value;
        float resonance;
        const char* text;
    } cases[] = {{0.707, 0.707f, "0.71"}, {10.0, 10.0f, "10.00"}, {0.1, 0.1f, "0.10"}, {2.5, 2.5f, "2.50"}};

    for (const auto& c : cases)
    {
        turn (knob (filterQ), c.value);
        EXPECT_FLOAT_EQ (reverb.outFilt.resonance.load(), c.resonance);

        // The filter glides to a new Q by itself; at the next hand-over it is there at once.
        reverb.outFilt.enabled = true;
        reverb.outFilt.setCutoff (reverb.outFilt.cutoff.load());
        reverb.outFilt.reset();
        EXPECT_TRUE (filterSoundsAsBorn()) << c.value;
        EXPECT_EQ (label (qValue).getText(), juce::String (c.text));
    }
}

TEST_F (ReverbPanelTest, HiddenModeButtonsSwitchTheKnobsMeaning)
{
    click (button (lowPass));
    EXPECT_FALSE (button (morph).getToggleState());
    EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), 1.0); // open end of low-pass
    EXPECT_DOUBLE_EQ (knob (filter).slider.getInterval(), 0.25);
    EXPECT_FALSE (reverb.outFilt.enabled.load());
    turn (knob (filter), 0.5); // 2 of 8 from open
    EXPECT_FLOAT_EQ (reverb.outFilt.cutoff.load(), 4700.0f);
    EXPECT_FALSE (reverb.outFilt.highPass.load());

    runFilter (reverb.outFilt);
    click (button (highPass));
    EXPECT_FALSE (button (lowPass).getToggleState());
    EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), -1.0);
    EXPECT_TRUE (reverb.outFilt.highPass.load());
    // The low-pass memory is cleared before the high-pass can meet it, even if the filter is
    // switched on behind the panel's back.
    reverb.outFilt.enabled = true;
    EXPECT_TRUE (filterSoundsAsBorn());
    reverb.outFilt.setEnabled (false);

    click (button (highPass)); // unlit: back to MORPH at the centre, filter off
    EXPECT_TRUE (button (morph).getToggleState());
    EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), 0.0);
    EXPECT_DOUBLE_EQ (knob (filter).slider.getInterval(), 0.125);
    EXPECT_FALSE (reverb.outFilt.enabled.load());
}

//==============================================================================
TEST_F (ReverbPanelTest, RefreshShowsTheTank)
{
    reverb.setRoomSize (0.3f);
    reverb.setDamping (0.18f);
    reverb.setWetLevel (0.6f);
    reverb.setWidth (0.2f);
    reverb.setDispersion (0.45f);
    reverb.dwell = 0.55f;
    reverb.send2 = true;
    reverb.bandLow = true;
    reverb.bandTop = false;
    reverb.enabled = false;
    const auto before = soundOf (reverb);

    panel->refreshFromEngine();

    EXPECT_DOUBLE_EQ (knob (decay).slider.getValue(), 0.3f);
    EXPECT_NEAR (knob (tone).slider.getValue(), 0.82, 1e-6);
    EXPECT_EQ (knob (tone).valueLabel.getText(), "0.82");
    EXPECT_EQ (knob (boing).valueLabel.getText(), "0.50");
    EXPECT_DOUBLE_EQ (knob (dwell).slider.getValue(), 0.55f);
    EXPECT_TRUE (button (send2).getToggleState());
    EXPECT_TRUE (button (low).getToggleState());
    EXPECT_FALSE (button (high).getToggleState());
    EXPECT_FALSE (button (reverbOn).getToggleState());
    EXPECT_FLOAT_EQ (panel->getAlpha(), 0.4f);
    expectSound (reverb, before, "refresh writes no sound");
    EXPECT_FALSE (reverb.enabled.load());
}

TEST_F (ReverbPanelTest, RefreshingAFilterPointLeavesItWhereItIs)
{
    // The knob can only hold the eight points: reading one back (which every automation
    // refresh does) must give that same point, however often it happens, on the knob's own
    // detent in MORPH (low-pass points left of the centre, high-pass points right of it).
    for (bool isHighPass : {false, true})
        for (int k = 0; k < (int) OutputFilterSetting::stepFrequencies.size(); ++k)
        {
            const float cutoff = OutputFilterSetting::stepFrequencies[(size_t) k];
            reverb.outFilt.enabled = true;
            reverb.outFilt.highPass = isHighPass;
            reverb.outFilt.cutoff = cutoff;

            for (int refresh = 0; refresh < 3; ++refresh)
                panel->refreshFromEngine();

            const auto what = juce::String (cutoff) + (isHighPass ? " HP" : " LP");
            EXPECT_TRUE (reverb.outFilt.enabled.load()) << what;
            EXPECT_EQ (reverb.outFilt.highPass.load(), isHighPass) << what;
            EXPECT_FLOAT_EQ (reverb.outFilt.cutoff.load(), cutoff) << what;
            EXPECT_TRUE (button (morph).getToggleState()) << what;
            EXPECT_FALSE (button (lowPass).getToggleState() || button (highPass).getToggleState()) << what;
            EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), isHighPass ? (k + 1) / 8.0 : -1.0 + k / 8.0) << what;
            EXPECT_EQ (label (filterValue).getText(), (OutputFilterSetting{cutoff, isHighPass, true}).toText()) << what;
        }
}

// A cutoff between the knob's points (a session's, a preset's) stays as it is: the knob goes
// to the nearest point of its type or to the open centre, and the read-out names the cutoff
// the tank plays.
TEST_F (ReverbPanelTest, RefreshShowsOtherCutoffsAtTheNearestPointWithoutMovingThem)
{
    const struct
    {
        bool highPass;
        float engineCutoff;
        double knobAt;
        const char* text;
        // clang-format off
    } cases[] = {
        {false, 5000.0f, -0.25, "5.0k LP"},   {false, 12000.0f, -0.125, "12.0k LP"}, {false, 19000.0f, 0.0, "19.0k LP"},
        {true, 40.0f, 0.0, "40 Hz HP"},       {true, 900.0f, 0.5, "900 Hz HP"},      {true, 1500.0f, 0.5, "1.5k HP"},
        {false, std::nanf (""), 0.0, "OPEN"},
    };
    // clang-format on

    for (const auto& c : cases)
    {
        reverb.outFilt.setHighPass (c.highPass);
        reverb.outFilt.cutoff = c.engineCutoff; // as a damaged document could leave it
        reverb.outFilt.setEnabled (true);

        for (int refresh = 0; refresh < 3; ++refresh)
            panel->refreshFromEngine();

        EXPECT_TRUE (reverb.outFilt.enabled.load()) << c.engineCutoff;
        EXPECT_EQ (reverb.outFilt.highPass.load(), c.highPass) << c.engineCutoff;
        EXPECT_EQ (std::isfinite (reverb.outFilt.cutoff.load()), std::isfinite (c.engineCutoff)) << c.engineCutoff;
        if (std::isfinite (c.engineCutoff))
        {
            EXPECT_FLOAT_EQ (reverb.outFilt.cutoff.load(), c.engineCutoff) << c.engineCutoff;
        }
        EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), c.knobAt) << c.engineCutoff;
        EXPECT_EQ (label (filterValue).getText(), c.text) << c.engineCutoff;
    }
}

TEST_F (ReverbPanelTest, RefreshOfAnOpenFilterReturnsToMorph)
{
    click (button (lowPass)); // a hidden mode, lit by its own action
    ASSERT_TRUE (button (lowPass).getToggleState());

    reverb.outFilt.enabled = false;
    reverb.outFilt.resonance = 10.0f;
    panel->refreshFromEngine();
    EXPECT_TRUE (button (morph).getToggleState());
    EXPECT_FALSE (button (lowPass).getToggleState());
    EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), 0.0);
    EXPECT_EQ (label (filterValue).getText(), "OPEN");
    EXPECT_EQ (label (qValue).getText(), "10.00");
    EXPECT_FALSE (reverb.outFilt.enabled.load());
}

// A tank read back while a hidden mode is lit is shown in MORPH on MORPH's detents: the knob
// reaches both types and open again.
TEST_F (ReverbPanelTest, RefreshLeavesAHiddenModeForMorphAndItsDetents)
{
    click (button (highPass));
    ASSERT_DOUBLE_EQ (knob (filter).slider.getInterval(), 0.25);

    reverb.outFilt.setHighPass (false);
    reverb.outFilt.setCutoff (120.0f);
    reverb.outFilt.setEnabled (true);
    const auto before = tankFingerprint (reverb);
    panel->refreshFromEngine();

    EXPECT_TRUE (button (morph).getToggleState());
    EXPECT_FALSE (button (lowPass).getToggleState() || button (highPass).getToggleState());
    EXPECT_DOUBLE_EQ (knob (filter).slider.getInterval(), 0.125);
    EXPECT_DOUBLE_EQ (knob (filter).slider.getValue(), -0.875);
    EXPECT_EQ (label (filterValue).getText(), "120 Hz LP");
    EXPECT_EQ (tankFingerprint (reverb), before);
    expectBothTypesInReach (*panel, reverb.outFilt);
}

//==============================================================================
namespace reverb_filter_restore
{
std::unique_ptr<KlaxtorAudioProcessor> makeInstrument()
{
    auto p = std::make_unique<KlaxtorAudioProcessor>();
    p->stopTimer();
    return p;
}

void restore (KlaxtorAudioProcessor& p, const juce::MemoryBlock& session)
{
    p.setStateInformation (session.getData(), (int) session.getSize());
}

/** The same session as an earlier version wrote it: without the names the screens show. */
juce::MemoryBlock asAnEarlierVersionWroteIt (const juce::MemoryBlock& session)
{
    auto document = SessionState::decode (session.getData(), (int) session.getSize());

    for (auto* element : document->getChildIterator())
        element->removeAttribute (SessionPresetNames::attribute);

    return testing_support::blockOf (*document);
}

/** A window opened on an instrument as the instrument opens one, its timer left to the test. */
struct Window
{
    explicit Window (KlaxtorAudioProcessor& p) : editor (p)
    {
        editor.stopTimer();
        tick();
    }

    void tick() { editor.timerCallback(); }
    ReverbPanel& reverbPanel() { return editor.getReverbPanel(); }

    KlaxtorAudioProcessorEditor editor;
};

/** What the tank's output filter plays. */
struct FilterState
{
    bool enabled, highPass;
    float cutoff, resonance;

    bool operator== (const FilterState& o) const
    {
        return enabled == o.enabled && highPass == o.highPass && cutoff == o.cutoff && resonance == o.resonance;
    }
};

std::ostream& operator<< (std::ostream& out, const FilterState& s)
{
    return out << (s.enabled ? "on " : "off ") << (s.highPass ? "HP " : "LP ") << s.cutoff << " Hz Q " << s.resonance;
}

FilterState filterOf (const KlaxtorAudioProcessor& p)
{
    const auto& f = p.springReverb.outFilt;
    return {f.enabled.load(), f.highPass.load(), f.cutoff.load(), f.resonance.load()};
}
} // namespace reverb_filter_restore

// The output filter as it was left comes back wherever the sound comes back: a window opened
// again, a restart, a session restored into an open window (a fresh one, or the one it was left
// in), a session an earlier version saved. The tank plays the same filter, untouched by the
// window; the knob stands where it was left (at the point it selected, where a new window's
// detents no longer hold a place between two), and still reaches both types and open.
TEST_F (ReverbPanelTest, TheOutputFilterComesBackAsItWasLeft)
{
    using namespace reverb_filter_restore;

    // The knob turned to x with STEP lit, or off (a smooth turn may rest between detents).
    const struct
    {
        const char* what;
        bool stepLit;
        double x, q;
    } leftSettings[] = {
        {"open", true, 0.0, 0.707},
        {"3.3k LP", true, -0.375, 0.707},
        {"50 Hz LP, resonant", true, -1.0, 4.0},
        {"8.1k LP", true, -0.125, 0.707},
        {"50 Hz HP", true, 0.125, 0.707},
        {"2.2k HP, flat", true, 0.625, 0.1},
        {"8.1k HP", true, 1.0, 0.707},
        {"3.3k LP, smooth", false, -0.41, 0.707},
        {"3.3k HP, smooth", false, 0.7, 1.5},
        {"open, smooth", false, 0.05, 0.707},
    };

    enum class Way
    {
        windowOpenedAgain,
        restart,
        restoredIntoAFreshWindow,
        restoredIntoTheSameWindow,
        earlierVersionsSession
    };
    const std::pair<Way, const char*> ways[] = {
        {Way::windowOpenedAgain, "a window opened again"},
        {Way::restart, "after a restart"},
        {Way::restoredIntoAFreshWindow, "restored into a fresh instrument's open window"},
        {Way::restoredIntoTheSameWindow, "restored into the window it was left in"},
        {Way::earlierVersionsSession, "a session an earlier version saved"},
    };

    for (const auto& s : leftSettings)
        for (const auto& [way, wayName] : ways)
        {
            SCOPED_TRACE (juce::String (s.what) + ", " + wayName);

            auto left = makeInstrument();
            auto leftWindow = std::make_unique<Window> (*left);
            auto& leftPanel = leftWindow->reverbPanel();
            if (!s.stepLit)
                button (leftPanel, step).setToggleState (false, juce::sendNotificationSync);
            turn (knob (leftPanel, filterQ), s.q);
            turn (knob (leftPanel, filter), s.x);
            ASSERT_DOUBLE_EQ (knob (leftPanel, filter).slider.getValue(), s.x);

            const auto leftFilter = filterOf (*left);
            const auto leftText = label (leftPanel, filterValue).getText();
            const auto leftQText = label (leftPanel, qValue).getText();
            const auto session = testing_support::blockOf (*left);

            std::unique_ptr<KlaxtorAudioProcessor> other;
            std::unique_ptr<Window> window;
            KlaxtorAudioProcessor* instrument = left.get();
            std::vector<double> tankBeforeWindow;

            switch (way)
            {
                case Way::windowOpenedAgain:
                    leftWindow.reset();
                    tankBeforeWindow = tankFingerprint (left->springReverb);
                    window = std::make_unique<Window> (*left);
                    break;
                case Way::restart:
                case Way::earlierVersionsSession:
                    leftWindow.reset();
                    other = makeInstrument();
                    instrument = other.get();
                    restore (*other, way == Way::restart ? session : asAnEarlierVersionWroteIt (session));
                    tankBeforeWindow = tankFingerprint (other->springReverb);
                    window = std::make_unique<Window> (*other);
                    break;
                case Way::restoredIntoAFreshWindow:
                    leftWindow.reset();
                    other = makeInstrument();
                    instrument = other.get();
                    window = std::make_unique<Window> (*other);
                    restore (*other, session);
                    tankBeforeWindow = tankFingerprint (other->springReverb);
                    window->tick();
                    break;
                case Way::restoredIntoTheSameWindow:
                    restore (*left, session);
                    tankBeforeWindow = tankFingerprint (left->springReverb);
                    leftWindow->tick();
                    window = std::move (leftWindow);
                    break;
            }

            auto& shown = window->reverbPanel();
            EXPECT_EQ (filterOf (*instrument), leftFilter) << "the same filter";
            EXPECT_EQ (tankFingerprint (instrument->springReverb), tankBeforeWindow) << "the window wrote nothing";

            // The window the filter was left in holds the knob where the hand left it; a new
            // window's STEP is lit, and its knob stands on the detent of the point selected.
            const double where = way == Way::restoredIntoTheSameWindow ? s.x : std::round (s.x * 8.0) / 8.0;
            EXPECT_DOUBLE_EQ (knob (shown, filter).slider.getValue(), where) << "the same knob position";
            EXPECT_EQ (label (shown, filterValue).getText(), leftText);
            EXPECT_EQ (label (shown, qValue).getText(), leftQText);

            expectBothTypesInReach (shown, instrument->springReverb.outFilt);
        }
}

// After a restart on a low-pass, neither INIT, a factory sound (from the menu, the arrows or a
// quick slot) nor a preset file takes the knob's reach: it stands on the point the tank plays
// and still reaches both types and open. Each change leaves the output filter as INIT, the
// factory sounds and a quick load leave it, or plays what LOAD read.
TEST_F (ReverbPanelTest, PresetsAndInitKeepTheFilterKnobsReach)
{
    using namespace reverb_filter_restore;

    juce::MemoryBlock session;
    {
        auto left = makeInstrument();
        Window window (*left);
        turn (knob (window.reverbPanel(), filter), -0.375);
        session = testing_support::blockOf (*left);
    }

    const auto presetFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Tank.fqverb");
    const auto filePreset = [] (bool isHighPass, double cutoff, double q)
    {
        juce::XmlElement preset ("ReverbPreset");
        preset.setAttribute ("outFiltEnabled", 1);
        preset.setAttribute ("outFiltHighPass", isHighPass ? 1 : 0);
        preset.setAttribute ("outFiltCutoff", cutoff);
        preset.setAttribute ("outFiltResonance", q);
        return preset;
    };

    const FilterState leftFilter{true, false, 3300.0f, 0.707f};
    const struct
    {
        const char* what;
        std::function<void (ReverbPanel&)> change;
        FilterState filter;
        double knobAt;
        const char* text;
    } changes[] = {
        {"INIT", [] (ReverbPanel& p) { p.initButton.onClick(); }, leftFilter, -0.375, "3.3k LP"},
        {"INIT from the menu", [] (ReverbPanel& p) { p.handlePresetMenuResult (PresetMenuIds::init, {}); }, leftFilter,
         -0.375, "3.3k LP"},
        {"a factory sound from the menu",
         [] (ReverbPanel& p) { p.handlePresetMenuResult (ReverbPanel::firstFactoryMenuId + 3, {}); }, leftFilter,
         -0.375, "3.3k LP"},
        {"the arrows", [] (ReverbPanel& p) { p.nextPresetArrow.onClick(); }, leftFilter, -0.375, "3.3k LP"},
        {"a quick slot", [] (ReverbPanel& p) { quickSlot (p, 2).onClick(); }, leftFilter, -0.375, "3.3k LP"},
        {"a quick load", [&] (ReverbPanel& p) { p.quickLoadPreset (filePreset (true, 120.0, 2.0), presetFile); },
         leftFilter, -0.375, "3.3k LP"},
        {"LOAD of a high-pass",
         [&] (ReverbPanel& p) { p.loadPresetFromFile (filePreset (true, 120.0, 2.0), presetFile); },
         {true, true, 120.0f, 2.0f},
         0.25,
         "120 Hz HP"},
        {"LOAD of a cutoff between the points",
         [&] (ReverbPanel& p) { p.loadPresetFromFile (filePreset (false, 5000.0, 0.707), presetFile); },
         {true, false, 5000.0f, 0.707f},
         -0.25,
         "5.0k LP"},
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        auto instrument = makeInstrument();
        restore (*instrument, session);
        Window window (*instrument);
        auto& shown = window.reverbPanel();
        ASSERT_EQ (filterOf (*instrument), leftFilter);

        c.change (shown);
        window.tick();

        EXPECT_EQ (filterOf (*instrument), c.filter);
        EXPECT_DOUBLE_EQ (knob (shown, filter).slider.getValue(), c.knobAt);
        EXPECT_EQ (label (shown, filterValue).getText(), juce::String (c.text));
        expectBothTypesInReach (shown, instrument->springReverb.outFilt);
    }
}

//==============================================================================
TEST_F (ReverbPanelTest, ExpandedLayoutOfTheEditorsPanel)
{
    panel->expanded = true;
    panel->setSize (754, 170);

    struct Place
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    const Place places[] = {
        {"REVERB", &button (reverbOn), {6, 7, 80, 24}},
        {"screen", &button (screen), {96, 7, 120, 24}},
        {"up", &arrow (prevArrow), {222, 7, 18, 24}},
        {"down", &arrow (nextArrow), {240, 7, 18, 24}},
        {"LOW", &button (low), {282, 36, 38, 18}},
        {"MID", &button (mid), {322, 36, 38, 18}},
        {"HIGH", &button (high), {362, 36, 38, 18}},
        {"CRASH", &button (crash), {412, 36, 58, 18}},
        {"DECAY", &knob (decay), {18, 64, 66, 98}},
        {"TONE", &knob (tone), {108, 64, 66, 98}},
        {"MIX", &knob (mix), {198, 64, 66, 98}},
        {"WIDTH", &knob (width), {288, 64, 66, 98}},
        {"BOING", &knob (boing), {378, 64, 66, 98}},
        {"DWELL", &knob (dwell), {468, 64, 66, 98}},
        {"filter caption", &label (filterCaption), {531, 35, 160, 20}},
        {"filter knob", &knob (filter), {561, 86, 59, 59}},
        // The cutoff read-out under the filter knob, the Q column beside both.
        {"filter value", &label (filterValue), {546, 147, 74, 15}},
        {"Q knob", &knob (filterQ), {630, 115, 28, 28}},
        {"Q caption", &label (qCaption), {622, 95, 44, 20}},
        {"Q value", &label (qValue), {622, 147, 44, 15}},
        // Built, but never shown.
        {"FREEZE", &button (freeze), {}},
        {"SEND 1", &button (send1), {}},
        {"SAVE", &button (save), {}},
        {"LOAD", &button (load), {}},
        {"INIT", &button (init), {}},
        {"MORPH", &button (morph), {}},
        {"LP", &button (lowPass), {}},
        {"OUTPUT", &knob (output), {}},
        {"slot", &quickSlot (0), {}},
    };

    for (const auto& p : places)
        EXPECT_EQ (p.component->getBounds(), p.bounds) << p.name;

    EXPECT_EQ (button (step).getY(), 61);
    EXPECT_EQ (meterCaption(), juce::Rectangle<int> (682, 64, 52, 14));
    EXPECT_EQ (meterBounds(), juce::Rectangle<int> (682, 78, 52, 84));
    EXPECT_EQ (divider(), juce::Rectangle<int> (543, 64, 1, 98));
    EXPECT_EQ (knob (filter).slider.getBounds(), juce::Rectangle<int> (0, 0, 59, 59));
    EXPECT_FALSE (button (settings).isVisible());
    EXPECT_EQ (button (settings).getParentComponent(), nullptr);
}

namespace reverb_panel_test
{
// A read-out's box as painted: its label and the well behind it (inset from the sides, grown
// 1.5 above and below).
juce::Rectangle<float> readOutBox (const juce::Label& label)
{
    return label.getBounds()
        .toFloat()
        .withTop ((float) label.getY() - 1.5f)
        .withBottom ((float) label.getBottom() + 1.5f);
}

// The read-outs' face (the look draws every "valueLabel" in it) and the room inside a label's border.
juce::Font readOutFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::bold);
}

float textRoom (const juce::Label& label)
{
    return (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
}

// Columns of the picture where a read-out's text leaves ink, in the rows of `band`.
std::vector<int> inkColumns (const juce::Image& image, juce::Rectangle<int> band)
{
    std::vector<int> columns;

    for (int x = band.getX(); x < band.getRight(); ++x)
        for (int y = band.getY(); y < band.getBottom(); ++y)
            if (const auto c = image.getPixelAt (x, y); c.getRed() > 110 && c.getGreen() > 100)
            {
                columns.push_back (x);
                break;
            }

    return columns;
}
} // namespace reverb_panel_test

// The output filter column at each of the window's sizes, showing its longest read-outs: no box
// covers another (the wells behind the read-outs count as theirs), every cutoff and Q read-out
// fits its box whole, and in the picture the two texts stand apart, each inside its own box.
// The pictures go to the build folder as ReverbOutputFilter.png.
TEST_F (ReverbPanelTest, OutputFilterBoxesLieClearOfEachOtherAtEverySize)
{
    using namespace reverb_panel_test;
    juce::SharedResourcePointer<SharedLookAndFeel> look; // the instrument's typefaces
    panel->setLookAndFeel (nullptr);
    panel->expanded = true;
    panel->setSize (754, 170);

    const struct
    {
        const char* name;
        juce::Rectangle<float> box;
    } boxes[] = {
        {"filter knob", knob (filter).getBounds().toFloat()},
        {"Q knob", knob (filterQ).getBounds().toFloat()},
        {"STEP", button (step).getBounds().toFloat()},
        {"OUTPUT FILTER", label (filterCaption).getBounds().toFloat()},
        {"Q", label (qCaption).getBounds().toFloat()},
        {"cutoff read-out", readOutBox (label (filterValue))},
        {"Q read-out", readOutBox (label (qValue))},
        {"DWELL", knob (dwell).getBounds().toFloat()},
        {"meter caption", meterCaption().toFloat()},
        {"meter", meterBounds().toFloat()},
    };

    for (const auto& a : boxes)
    {
        for (const auto& b : boxes)
        {
            if (&a < &b)
            {
                EXPECT_FALSE (a.box.intersects (b.box)) << a.name << " and " << b.name;
            }
        }
    }

    // Every text either read-out shows fits whole; the longest cutoff is shown below.
    const auto font = readOutFont();
    juce::String longest;
    for (int k = 0; k <= 16; ++k)
    {
        const auto text = OutputFilterSetting::select (-1.0 + k / 8.0, false, false).toText();
        EXPECT_LE (font.getStringWidthFloat (text), textRoom (label (filterValue))) << text;
        longest = font.getStringWidthFloat (text) > font.getStringWidthFloat (longest) ? text : longest;
    }
    for (const char* q : {"0.10", "0.71", "9.99", "10.00"})
        EXPECT_LE (font.getStringWidthFloat (q), textRoom (label (qValue))) << q;

    // The high-pass points read longest ("120 Hz HP"); Q at 10 reads "10.00".
    turn (knob (filter), 0.25);
    turn (knob (filterQ), 10.0);
    ASSERT_EQ (label (filterValue).getText().length(), longest.length());
    ASSERT_EQ (label (qValue).getText(), "10.00");

    const auto column = juce::Rectangle<int> (label (filterCaption).getX(), label (filterCaption).getY(),
                                              meterBounds().getRight() - label (filterCaption).getX(),
                                              label (qValue).getBottom() + 4 - label (filterCaption).getY());
    const float scales[] = {0.75f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f};
    juce::Image sheet (juce::Image::ARGB, juce::roundToInt ((float) column.getWidth() * 1.5f),
                       juce::roundToInt ((float) column.getHeight() * (0.75f + 0.9f + 1.0f + 1.1f + 1.25f + 1.5f)) + 30,
                       true);
    int sheetY = 0;

    for (const float scale : scales)
    {
        SCOPED_TRACE (scale);
        juce::Image image (juce::Image::ARGB, juce::roundToInt (754 * scale), juce::roundToInt (170 * scale), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            panel->paintEntireComponent (g, false);
        }

        const auto scaledBox = [scale] (const juce::Label& l)
        { return l.getBounds().toFloat().transformedBy (juce::AffineTransform::scale (scale)); };
        const auto cutoffBox = scaledBox (label (filterValue)), qBox = scaledBox (label (qValue));
        const auto band = cutoffBox.getUnion (qBox).getSmallestIntegerContainer();
        const auto ink = inkColumns (image, band);
        ASSERT_FALSE (ink.empty());

        // Two runs of ink with clear columns between: the cutoff's, then the Q's.
        std::vector<std::pair<int, int>> runs;
        for (int x : ink)
        {
            if (runs.empty() || x > runs.back().second + 1)
                runs.emplace_back (x, x);
            else
                runs.back().second = x;
        }

        const auto within = [] (std::pair<int, int> run, juce::Rectangle<float> box)
        { return (float) run.first >= box.getX() && (float) run.second + 1.0f <= box.getRight(); };
        const auto firstQ =
            std::find_if (runs.begin(), runs.end(), [&] (auto r) { return (float) r.first >= qBox.getX(); });
        ASSERT_NE (firstQ, runs.begin()) << "no cutoff text before the Q box";
        for (auto r = runs.begin(); r != firstQ; ++r)
            EXPECT_TRUE (within (*r, cutoffBox)) << r->first << ".." << r->second;
        for (auto r = firstQ; r != runs.end(); ++r)
            EXPECT_TRUE (within (*r, qBox)) << r->first << ".." << r->second;

        juce::Graphics g (sheet);
        g.drawImage (image, 0, sheetY, juce::roundToInt ((float) column.getWidth() * scale),
                     juce::roundToInt ((float) column.getHeight() * scale),
                     juce::roundToInt ((float) column.getX() * scale), juce::roundToInt ((float) column.getY() * scale),
                     juce::roundToInt ((float) column.getWidth() * scale),
                     juce::roundToInt ((float) column.getHeight() * scale));
        sheetY += juce::roundToInt ((float) column.getHeight() * scale) + 5;
    }

    const auto file = juce::File (FENMARQ_BUILD_DIR).getChildFile ("ReverbOutputFilter.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (sheet, out));
}

TEST_F (ReverbPanelTest, CollapsedShowsOnlyTheReverbToggle)
{
    panel->setSize (754, 40);
    EXPECT_EQ (button (reverbOn).getBounds(), juce::Rectangle<int> (6, 7, 80, 24));

    for (auto* child : panel->getChildren())
    {
        if (child != &button (reverbOn))
        {
            EXPECT_TRUE (child->getBounds().isEmpty()) << child->getName() << " " << child->getComponentID();
        }
    }
}

TEST_F (ReverbPanelTest, ExpandBoxTogglesOnlyInsideItsSquare)
{
    panel->setSize (754, 40);
    int calls = 0;
    panel->onExpandedChanged = [&] { ++calls; };

    const int top = (40 - 26) / 2;
    pressAt (*panel, 754 - 31, top + 5);
    pressAt (*panel, 754 - 6, top + 5);
    pressAt (*panel, 754 - 20, top - 1);
    EXPECT_FALSE (panel->expanded);
    EXPECT_EQ (calls, 0);

    pressAt (*panel, 754 - 30, top + 5);
    EXPECT_TRUE (panel->expanded);
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (knob (decay).getBounds().isEmpty()); // laid out again at once

    pressAt (*panel, 754 - 10, 6); // expanded, the box sits at the top
    EXPECT_FALSE (panel->expanded);

    panel->onExpandedChanged = nullptr; // unset: still toggles
    pressAt (*panel, 754 - 10, top);
    EXPECT_TRUE (panel->expanded);
}

TEST_F (ReverbPanelTest, CollapsedSummaryTruncatesPercentages)
{
    reverb.setRoomSize (0.755f);
    reverb.setDamping (0.18f);
    reverb.setWetLevel (0.45f);
    EXPECT_EQ (summary(),
               juce::String (juce::CharPointer_UTF8 ("DECAY 75%  \xe2\x80\xa2  DAMP 18%  \xe2\x80\xa2  WET 45%")));
}

TEST_F (ReverbPanelTest, CollapsedLevelStripLightsByLevel)
{
    panel->setSize (754, 40);
    const int y = 20;
    auto segmentX = [] (int i) { return 754 - 167 + 9 * i + 3; };

    float level = 0.2f;
    panel->getMeterLevel = [&] { return level; };
    auto image = render();

    // 0.2 lights six of twelve segments; the seventh is dim.
    for (int i = 0; i < 6; ++i)
        EXPECT_GT (image.getPixelAt (segmentX (i), y).getGreen(), image.getPixelAt (segmentX (6), y).getGreen() + 25)
            << "segment " << i;

    level = 0.4f;
    image = render();
    const auto last = image.getPixelAt (segmentX (11), y);
    const auto amber = image.getPixelAt (segmentX (9), y);
    const auto green = image.getPixelAt (segmentX (8), y);
    EXPECT_GT (last.getRed(), last.getGreen() + 30);   // orange
    EXPECT_GT (amber.getRed(), amber.getBlue() + 40);  // amber
    EXPECT_GT (green.getGreen(), green.getRed() + 30); // green

    level = std::nanf (""); // a broken level shows nothing lit
    image = render();
    EXPECT_LT (image.getPixelAt (segmentX (0), y).getGreen(), green.getGreen());
}

TEST_F (ReverbPanelTest, TimerFollowsTheSendsAndPaintsExpanded)
{
    reverb.send1 = true;
    runTimer();
    EXPECT_TRUE (button (send1).getToggleState());
    reverb.send1 = false;
    runTimer();
    EXPECT_FALSE (button (send1).getToggleState());

    panel->expanded = true;
    panel->setSize (754, 170);
    panel->getMeterLevel = [] { return 0.5f; };
    runTimer();
    const auto image = render();
    EXPECT_GT (image.getPixelAt (10, 100).getAlpha(), 0); // the frame is drawn
}

//==============================================================================
// A desktop window built while the editor opens can end a host on a display without a window
// manager: the settings window waits until it is first shown.
TEST_F (ReverbPanelTest, DetailWindowIsBuiltWhenFirstShown)
{
    auto& desktop = juce::Desktop::getInstance();
    const int desktopWindowsBefore = desktop.getNumComponents();
    ReverbPanel another (&reverb);
    EXPECT_EQ (desktop.getNumComponents(), desktopWindowsBefore);
    EXPECT_EQ (builtDetailWindow(), nullptr);

    auto& window = showDetailWindow();
    EXPECT_EQ (builtDetailWindow(), &window);
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getName(), "Reverb Settings");
    EXPECT_EQ (window.getWidth(), 320);

    window.closeButtonPressed(); // only hides it: the next showing finds the same window
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (&showDetailWindow(), &window);
    window.closeButtonPressed();
}

TEST_F (ReverbPanelTest, DetailWindowKnobsWriteTheTank)
{
    auto& window = showDetailWindow();
    window.closeButtonPressed();

    auto* content = dynamic_cast<ReverbDetailWindow::Content*> (window.getContentComponent());
    ASSERT_NE (content, nullptr);

    const struct
    {
        std::unique_ptr<KnobComponent> ReverbDetailWindow::Content::*knob;
        double startsAt, value;
        std::function<float (const SpringReverb&)> read;
    } cases[] = {
        {&ReverbDetailWindow::Content::roomKnob, 0.5, 0.3, [] (auto& r) { return r.roomSize.load(); }},
        {&ReverbDetailWindow::Content::dampKnob, 0.5, 0.2, [] (auto& r) { return r.damping.load(); }},
        {&ReverbDetailWindow::Content::wetKnob, 0.33, 0.6, [] (auto& r) { return r.wetLevel.load(); }},
        {&ReverbDetailWindow::Content::widthKnob, 1.0, 0.4, [] (auto& r) { return r.width.load(); }},
    };

    for (const auto& c : cases)
    {
        auto& k = *((*content).*c.knob);
        EXPECT_DOUBLE_EQ (k.slider.getValue(), c.startsAt);
        turn (k, c.value);
        EXPECT_FLOAT_EQ (c.read (reverb), (float) c.value);
    }

    // DAMP is the damping itself: TONE reads its inverse after a refresh.
    panel->refreshFromEngine();
    EXPECT_NEAR (knob (tone).slider.getValue(), 0.8, 1e-6);
}

TEST_F (ReverbPanelTest, DetailWindowContentLayout)
{
    ReverbDetailWindow::Content content (&reverb);
    content.setSize (318, 152);

    EXPECT_EQ (content.roomKnob->getBounds(), juce::Rectangle<int> (16, 14, 65, 124));
    EXPECT_EQ (content.dampKnob->getBounds(), juce::Rectangle<int> (89, 14, 65, 124));
    EXPECT_EQ (content.wetKnob->getBounds(), juce::Rectangle<int> (162, 14, 65, 124));
    EXPECT_EQ (content.widthKnob->getBounds(), juce::Rectangle<int> (235, 14, 67, 124));
}

TEST_F (ReverbPanelTest, FactoryRowsRingForDifferentLengths)
{
    // The same crash through TIGHT TANK and CRASH READY: the long tank still rings a second
    // later, well above the short one.
    auto tailAfterCrash = [this] (int row)
    {
        while (presetIndex() != row)
            click (arrow (nextArrow));

        renderPeak (44100 * 10); // let whatever rang before die away
        click (button (crash));
        renderPeak (44100);
        return renderPeak (22050);
    };

    const float tight = tailAfterCrash (3);
    const float crashReady = tailAfterCrash (4);
    EXPECT_GT (crashReady, 0.001f);
    EXPECT_GT (crashReady, 10.0f * tight) << "tight " << tight << " crash ready " << crashReady;
}
