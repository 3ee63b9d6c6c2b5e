/*
 * Checks SirenPanel against the fixture's voice, mixer and echo, driving it as a user, a pad or
 * the editor would: knob turns, simulated clicks, mouse presses, handleControl ids,
 * refreshFromEngine and direct timer calls. Most tests call makePanel first and then read back the
 * voice or mixer fields the panel wrote and the state its controls show. Several case tables run
 * in order, each case starting from the state the previous one left, so reordering rows changes
 * what they prove. The last group fixes the expanded, FQ1 and collapsed layouts to exact pixel
 * bounds and paints the panel into images to check the gate ring, the store toast and the wave
 * button glow.
 */
#include "unit/SirenPanelFixture.h"

#include <functional>
#include <limits>

#include "engine/Fq1FactoryPresets.h"
#include "unit/SirenVoiceProbe.h"

using testing_support::click;
using testing_support::pressOn;
using testing_support::turn;
using SirenPanelTest = testing_support::SirenPanelFixture;

namespace
{
// One setting the siren section shows: the engine's field, and what a control shows of it.
struct ShownField
{
    // Printed with a failed expectation so the row can be found.
    const char* name;
    // Reads the engine-side field that the control stands for.
    std::function<double()> engine;
    // Reads what the control displays: a knob's slider value, or 1.0/0.0 for a lit button or a
    // selected shape.
    std::function<double()> shown;
    // What the control must show, which need not equal the engine value: a pitch of 280 Hz shows
    // as knob step 7, and a depth of 30 shows as 24, the knob's end.
    double expected;
};

// Everything the section shows of the voice, the mixer and the echo, read as numbers, and some
// of the voice's render state that no control shows but a write could reset.
std::vector<double> sirenFingerprint (SirenVoice& v, const MixerState& m, const TapeDelay& echo)
{
    // The captured slot covers the stored settings; the voice's render state and the echo fields
    // are read directly after it, so comparing two fingerprints catches a write to any of them,
    // including a reset of the sweep.
    const auto s = SirenSlot::capture (v, m);
    return {s.pitch,
            s.rate,
            s.depth,
            s.tone,
            s.porta,
            s.decayTime,
            s.delaySend,
            s.reverbSend,
            s.volume,
            s.tremRate,
            s.tremDepth,
            (double) s.modFlags,
            (double) s.wave,
            (double) s.lfoWave,
            (double) s.mode,
            (double) s.subOn,
            (double) s.lfo2On,
            s.lfo2Rate,
            s.lfo2Depth,
            (double) s.lfoRetrig,
            s.lfoStartPh,
            (double) s.engine,
            s.shPitch,
            s.shDepth,
            s.shRate,
            s.shCharge,
            s.shFall,
            s.shPW,
            s.shTone,
            s.shDrive,
            (double) s.shRoute,
            (double) v.se1.active.load(),
            (double) v.se1.wailFastHold.load(),
            SirenVoiceProbe::lfoPhase (v).load(),
            SirenVoiceProbe::riseProgress (v).load(),
            (double) echo.enabled.load(),
            (double) echo.freeze.load(),
            echo.delayMs.load(),
            echo.feedback.load()};
}
// The FQ2 side and the sends away from every default, each where no knob step shows it exactly
// (a pitch between the steps, a depth past the knob's end) or where a toggle must follow (a send
// at nothing), as a restored session may leave them.
void leaveTheSirenElsewhere (SirenVoice& voice, MixerState& mixer)
{
    // Between pitch steps: step 7 writes 277 Hz, so the knob must show step 7 without snapping the
    // voice to 277.
    voice.pitch = 280.0f;
    voice.modRate = 2.0f;
    // Beyond the depth knob's top of 24 semitones; the knob shows 24 while the voice keeps 30.
    voice.modDepth = 30.0f;
    voice.tone = 0.66f;
    voice.porta = 0.2f;
    voice.decay = 1.5f;
    // Shown as 20·log10(0.3) = -10.46, printed "-10.5 dB".
    voice.volume = 0.3f;
    voice.lfo2Rate = 9.0f;
    voice.lfo2Depth = 3.0f;
    // Saw under the sub: with subOn set, only the SUB button may light.
    voice.waveform = 2;
    voice.subOn = true;
    voice.lfoWave = 3;
    // Flag 4 is the LFO-to-level destination alone, so the pitch button stays dark and the level
    // button lights.
    voice.modDestFlags = 4;
    // Mode 1 is the mode the manual button writes, so it must show lit.
    voice.mode = 1;
    voice.lfoRetrig = false;
    // A send of exactly zero must show its toggle off; the reverb send at 0.5 must show it on.
    mixer.delaySend = 0.0f;
    mixer.reverbSend = 0.5f;
}
} // namespace

// Opening the window shows the siren as a restored session left it, in both engines, and
// writes nothing: not the voice, not the sends, not the echo, not the sweep's position.
TEST_F (SirenPanelTest, OpeningShowsTheSirenAsItIsAndWritesNothing)
{
    // Runs once per engine, so each engine's panel is opened against the same odd state.
    for (const int engine : {testing_support::fq2, testing_support::fq1})
    {
        SCOPED_TRACE (engine == testing_support::fq1 ? "FQ1" : "FQ2");
        // Destroys the previous pass's panel before the state is changed, so only the panel built
        // below can see or touch it.
        panel.reset();
        voice.engine = engine;
        leaveTheSirenElsewhere (voice, mixer);
        // SE-1 settings, each away from its default, that the FQ1 block's knobs and route cells
        // must show.
        voice.se1.shPitch = 777.0f;
        voice.se1.shDepth = 9.0f;
        voice.se1.shRate = 7.5f;
        voice.se1.shCharge = 250.0f;
        voice.se1.shFall = 900.0f;
        voice.se1.shPW = 0.8f;
        voice.se1.shTone = 2500.0f;
        voice.se1.shDrive = 6.0f;
        voice.se1.shRoute = 3;
        // Render state that no control shows; opening must not clear it.
        voice.se1.active = true;
        // The probe reaches the LFO phase and rise progress, so an opening that restarted the
        // sweep would change the fingerprint.
        SirenVoiceProbe::lfoPhase (voice) = 0.4;
        SirenVoiceProbe::riseProgress (voice) = 0.6;
        // The echo is off yet frozen, a combination the compact echo block must show as it is
        // rather than normalise.
        echo.enabled = false;
        echo.freeze = true;
        echo.setDelayMs (620.0f);
        echo.setFeedback (0.6f);
        // Taken before the panel exists, as the baseline that opening must leave untouched.
        const auto before = sirenFingerprint (voice, mixer, echo);

        // Builds and sizes the panel under that state.
        makePanel();
        auto& p = *panel;
        auto& droma = *p.dromaPanel;
        auto& mini = *p.miniDelay;
        const auto value = [] (const std::unique_ptr<KnobComponent>& k) { return k->slider.getValue(); };
        const auto lit = [] (const juce::Button& b) { return b.getToggleState() ? 1.0 : 0.0; };
        // Loads an atomic field and widens it to double, so every row compares in one type.
        const auto read = [] (const auto& field) { return (double) field.load(); };
        // 1.0 in the FQ1 pass, 0.0 in FQ2; the FQ2 rows expect its complement.
        const double isFq1 = engine == testing_support::fq1 ? 1.0 : 0.0;

        // One row per shown value; expected values written as float literals are widened the same
        // way the knobs' float fields are, so they agree within the tolerance.
        const ShownField fields[] = {
            {"engine FQ1", [&] { return read (voice.engine); }, [&] { return lit (p.fq1EngineButton); }, isFq1},
            {"engine FQ2", [&] { return read (voice.engine); }, [&] { return lit (p.fq2EngineButton); }, 1.0 - isFq1},
            {"FQ1 panel", [&] { return read (voice.engine); }, [&] { return droma.isVisible() ? 1.0 : 0.0; }, isFq1},
            {"pitch", [&] { return read (voice.pitch); }, [&] { return value (p.pitchKnob); }, 7},
            {"rate", [&] { return read (voice.modRate); }, [&] { return value (p.modRateKnob); }, 5},
            {"depth", [&] { return read (voice.modDepth); }, [&] { return value (p.modDepthKnob); }, 24},
            {"tone", [&] { return read (voice.tone); }, [&] { return value (p.toneKnob); }, 0.66f},
            {"glide", [&] { return read (voice.porta); }, [&] { return value (p.glideKnob); }, 0.2f},
            {"decay", [&] { return read (voice.decay); }, [&] { return value (p.decayKnob); }, 1.5f},
            {"output", [&] { return read (voice.volume); }, [&] { return value (p.outputKnob); }, 0.3f},
            {"wobble rate", [&] { return read (voice.lfo2Rate); }, [&] { return value (p.wobRateKnob); }, 9},
            {"wobble", [&] { return read (voice.lfo2Depth); }, [&] { return value (p.wobbleKnob); }, 3},
            {"saw", [&] { return read (voice.waveform); }, [&] { return p.waveButtons[2]->selected; }, 0},
            {"sub", [&] { return read (voice.subOn); }, [&] { return p.waveButtons[4]->selected; }, 1},
            {"lfo pulse", [&] { return read (voice.lfoWave); }, [&] { return p.lfoWaveButtons[3]->selected; }, 1},
            {"lfo to pitch", [&] { return read (voice.modDestFlags); }, [&] { return lit (p.modPitchButton); }, 0},
            {"lfo to level", [&] { return read (voice.modDestFlags); }, [&] { return lit (p.modAmpButton); }, 1},
            {"manual", [&] { return read (voice.mode); }, [&] { return lit (p.manualButton); }, 1},
            {"re-trigger", [&] { return read (voice.lfoRetrig); }, [&] { return lit (p.retrigButton); }, 0},
            {"delay send", [&] { return read (mixer.delaySend); }, [&] { return value (p.delaySendKnob); }, 0},
            {"delay send on", [&] { return read (mixer.delaySend); }, [&] { return lit (p.delaySendButton); }, 0},
            {"reverb send", [&] { return read (mixer.reverbSend); }, [&] { return value (p.reverbSendKnob); }, 0.5},
            {"reverb send on", [&] { return read (mixer.reverbSend); }, [&] { return lit (p.reverbSendButton); }, 1},
            {"SE-1 frequency", [&] { return read (voice.se1.shPitch); }, [&] { return value (droma.frequencyKnob); },
             777},
            {"SE-1 depth", [&] { return read (voice.se1.shDepth); }, [&] { return value (droma.depthKnob); }, 9},
            {"SE-1 speed", [&] { return read (voice.se1.shRate); }, [&] { return value (droma.speedKnob); }, 7.5},
            {"SE-1 charge", [&] { return read (voice.se1.shCharge); }, [&] { return value (droma.chargeKnob); }, 250},
            {"SE-1 fall", [&] { return read (voice.se1.shFall); }, [&] { return value (droma.fallKnob); }, 900},
            {"SE-1 shape", [&] { return read (voice.se1.shPW); }, [&] { return value (droma.shapeKnob); }, 0.8f},
            {"SE-1 tone", [&] { return read (voice.se1.shTone); }, [&] { return value (droma.toneKnob); }, 2500},
            {"SE-1 drive", [&] { return read (voice.se1.shDrive); }, [&] { return value (droma.driveKnob); }, 6},
            {"SE-1 decay", [&] { return read (voice.decay); }, [&] { return value (droma.decayKnob); }, 1.5f},
            {"SE-1 level", [&] { return read (voice.volume); }, [&] { return value (droma.volumeKnob); }, 0.3f},
            {"SE-1 route", [&] { return read (voice.se1.shRoute); }, [&] { return droma.routeCells[3]->selected; }, 1},
            {"echo on", [&] { return read (echo.enabled); }, [&] { return lit (mini.onButton); }, 0},
            {"echo frozen", [&] { return read (echo.freeze); }, [&] { return lit (mini.infButton); }, 1},
            {"echo time", [&] { return read (echo.delayMs); }, [&] { return value (mini.timeKnob); }, 620},
            {"echo feedback", [&] { return read (echo.feedback); }, [&] { return value (mini.feedbackKnob); }, 0.6f},
        };

        // Checks only the displayed side against the expected value, with a fixed tolerance of
        // 1e-6.
        for (const auto& f : fields)
            EXPECT_NEAR (f.shown(), f.expected, 1.0e-6) << f.name;

        // Only the sub lights among the oscillator shapes: the voice plays a sine under it.
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE (p.waveButtons[i]->selected) << i;

        // The pitch label follows the knob step, not the stored 280 Hz.
        EXPECT_EQ (p.pitchKnob->valueLabel.getText(), "C#4");
        // Worked from the output level of 0.3 set above.
        EXPECT_EQ (p.outputKnob->valueLabel.getText(), "-10.5 dB");
        // Exact equality: any rewrite that changed a value, even snapping it to a knob step, fails
        // here.
        EXPECT_EQ (sirenFingerprint (voice, mixer, echo), before);
    }
}

// Every knob writes its voice field through its slider callback and labels the value.
TEST_F (SirenPanelTest, EachKnobWritesItsVoiceFieldAndShowsItsValue)
{
    makePanel();

    // Picks a knob by member pointer, the value to turn it to, an accessor for the field it should
    // write, that field's expected value and the expected label, or nullptr to skip the label.
    struct Case
    {
        // Member pointer into SirenPanel, dereferenced on the live panel in the loop.
        std::unique_ptr<KnobComponent> SirenPanel::*knob;
        double value;
        std::function<float (const SirenVoice&)> field;
        float expected;
        const char* text;
    };

    // Worked values: pitch steps 0 and 11 give 82.41 Hz (E2) and 523.25 Hz (C5); output 0.5 gives
    // 20·log10(0.5) = -6.02, shown "-6.0 dB", and 0 gives "-inf"; tone and decay show words at
    // their ends and numbers between.
    const Case cases[] = {
        {&SirenPanel::pitchKnob, 0, [] (auto& v) { return v.pitch.load(); }, 82.41f, "E2"},
        {&SirenPanel::pitchKnob, 11, [] (auto& v) { return v.pitch.load(); }, 523.25f, "C5"},
        {&SirenPanel::pitchKnob, 7, [] (auto& v) { return v.pitch.load(); }, 277.0f, "C#4"},
        {&SirenPanel::modRateKnob, 0, [] (auto& v) { return v.modRate.load(); }, 0.33f, "0.33 Hz"},
        {&SirenPanel::modRateKnob, 11, [] (auto& v) { return v.modRate.load(); }, 16.0f, "16.00 Hz"},
        {&SirenPanel::modDepthKnob, 0, [] (auto& v) { return v.modDepth.load(); }, 0.0f, "OFF"},
        {&SirenPanel::modDepthKnob, 24, [] (auto& v) { return v.modDepth.load(); }, 24.0f, "24 st"},
        {&SirenPanel::toneKnob, 0.05, [] (auto& v) { return v.tone.load(); }, 0.05f, "DARK"},
        {&SirenPanel::toneKnob, 0.42, [] (auto& v) { return v.tone.load(); }, 0.42f, "42%"},
        {&SirenPanel::toneKnob, 0.95, [] (auto& v) { return v.tone.load(); }, 0.95f, "BRIGHT"},
        {&SirenPanel::glideKnob, 0.0, [] (auto& v) { return v.porta.load(); }, 0.0f, "OFF"},
        {&SirenPanel::glideKnob, 0.25, [] (auto& v) { return v.porta.load(); }, 0.25f, "250 ms"},
        {&SirenPanel::decayKnob, 0.01, [] (auto& v) { return v.decay.load(); }, 0.01f, "SHORT"},
        {&SirenPanel::decayKnob, 2.0, [] (auto& v) { return v.decay.load(); }, 2.0f, "2000 ms"},
        {&SirenPanel::decayKnob, 5.0, [] (auto& v) { return v.decay.load(); }, 5.0f, "HOLD"},
        {&SirenPanel::wobRateKnob, 12.0, [] (auto& v) { return v.lfo2Rate.load(); }, 12.0f, nullptr},
        {&SirenPanel::wobbleKnob, 7.0, [] (auto& v) { return v.lfo2Depth.load(); }, 7.0f, nullptr},
        {&SirenPanel::outputKnob, 0.5, [] (auto& v) { return v.volume.load(); }, 0.5f, "-6.0 dB"},
        {&SirenPanel::outputKnob, 0.0, [] (auto& v) { return v.volume.load(); }, 0.0f, "-inf"},
    };

    for (const auto& c : cases)
    {
        // Applies the case's member pointer to the current panel.
        auto& knob = *(panel.get()->*c.knob);
        turn (knob, knob.slider.getMinimum()); // from somewhere else, so the value changes
        // Going through the maximum guarantees the final turn changes the value even when the case
        // value is the minimum, such as pitch step 0, so the callback fires.
        turn (knob, knob.slider.getMaximum());
        turn (knob, c.value);
        // Traced after the turns, so the message names the knob and the value under test.
        SCOPED_TRACE (knob.getComponentID() + " at " + juce::String (c.value));
        // Tolerance covers the float rounding of stepped tables such as 82.41 Hz.
        EXPECT_NEAR (c.field (voice), c.expected, 1e-5f);

        // The wobble knobs' labels are not checked.
        if (c.text != nullptr)
        {
            EXPECT_EQ (knob.valueLabel.getText(), juce::String (c.text));
        }
    }
}

// A send toggle turned off stores the knob's level and zeroes both knob and mixer; on again brings
// back the level stored when it went off.
TEST_F (SirenPanelTest, SendTogglesParkTheKnobAndRestoreTheLevelOfTheMomentTheyWentOff)
{
    makePanel();

    // The mixer field changes only through the send callback installed in makePanel.
    turn (*panel->delaySendKnob, 0.6);
    EXPECT_FLOAT_EQ (mixer.delaySend, 0.6f);
    EXPECT_EQ (panel->delaySendKnob->valueLabel.getText(), "60%");

    // Parks the knob at zero and writes zero to the mixer.
    click (panel->delaySendButton); // off
    EXPECT_FLOAT_EQ (mixer.delaySend, 0.0f);
    EXPECT_EQ (panel->delaySendKnob->slider.getValue(), 0.0);

    // Restores 0.6, the level at the moment the send went off.
    click (panel->delaySendButton); // on again
    EXPECT_FLOAT_EQ (mixer.delaySend, 0.6f);
    EXPECT_EQ (panel->delaySendKnob->slider.getValue(), 0.6);
    EXPECT_TRUE (panel->delaySendButton.getToggleState());

    // The toggle shows whether the siren reaches the echo at all: a knob turned to nothing
    // shows it off, and turned up again from off, on; the level it returns to stays.
    turn (*panel->delaySendKnob, 0.0);
    // Turning the knob to zero unlights the toggle without a click.
    EXPECT_FALSE (panel->delaySendButton.getToggleState());
    // Turning it up from zero relights the toggle and sets 0.3.
    turn (*panel->delaySendKnob, 0.3);
    EXPECT_TRUE (panel->delaySendButton.getToggleState());
    EXPECT_FLOAT_EQ (mixer.delaySend, 0.3f);
    // Off and on again now restore 0.3, the latest level, not the earlier 0.6.
    click (panel->delaySendButton); // off
    click (panel->delaySendButton); // on again
    EXPECT_FLOAT_EQ (mixer.delaySend, 0.3f);

    // The reverb send the way a pad or key would switch it.
    turn (*panel->reverbSendKnob, 0.4);
    // The id form of the reverb toggle, with the target state given explicitly.
    panel->handleControl ("siren_reverbsend", false);
    EXPECT_FALSE (panel->reverbSendButton.getToggleState());
    EXPECT_FLOAT_EQ (mixer.reverbSend, 0.0f);
    // A second off must not store again: storing the parked zero would make the next on restore 0
    // instead of 0.4.
    panel->handleControl ("siren_reverbsend", false); // no change, no second parking
    panel->handleControl ("siren_reverbsend", true);
    // The level stored when the send first went off.
    EXPECT_FLOAT_EQ (mixer.reverbSend, 0.4f);
    // The reverb control leaves the delay send alone.
    EXPECT_FLOAT_EQ (mixer.delaySend, 0.3f);
}

// Presses on shape buttons select one oscillator shape and one LFO shape at a time.
TEST_F (SirenPanelTest, WaveAndLfoButtonsSelectExactlyOneShape)
{
    makePanel();

    struct Case
    {
        int button; // 0..4 oscillator (4 SUB), 5..8 LFO
        int waveform, lfoWave;
        bool subOn;
        int selectedWave; // -1: none of the four shapes
    };

    // Applied in order: SUB sets the waveform to 0 with nothing among the four shapes lit, the
    // triangle press after it clears the sub, and the LFO presses leave the oscillator waveform as
    // it was.
    const Case cases[] = {
        {2, 2, 0, false, 2}, {4, 0, 0, true, -1}, {1, 1, 0, false, 1},
        {8, 1, 3, false, 1}, {6, 1, 1, false, 1}, {0, 0, 1, false, 0},
    };

    for (const auto& c : cases)
    {
        // Indices 0 to 4 are oscillator buttons, 5 to 8 the four LFO buttons.
        auto& b = c.button < 5 ? *panel->waveButtons[c.button] : *panel->lfoWaveButtons[c.button - 5];
        // Selection happens on the press itself, so no release is sent.
        b.mouseDown (pressOn (b));
        SCOPED_TRACE (b.getComponentID());
        EXPECT_EQ (voice.waveform.load(), c.waveform);
        EXPECT_EQ (voice.lfoWave.load(), c.lfoWave);
        EXPECT_EQ (voice.subOn.load(), c.subOn);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (panel->waveButtons[i]->selected, i == c.selectedWave) << i;

        // The SUB button's selection follows subOn, independently of the four shapes.
        EXPECT_EQ (panel->waveButtons[4]->selected, c.subOn);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (panel->lfoWaveButtons[i]->selected, i == c.lfoWave) << i;
    }
}

// Manual mode stores the sweep mode it replaces and brings it back when switched off.
TEST_F (SirenPanelTest, ManualModeKeepsTheModeToReturnTo)
{
    makePanel();
    // Mode 5 and a finished rise are written directly, as the state manual mode must displace.
    voice.mode = 5;
    SirenVoiceProbe::riseDone (voice) = true;

    // Switches to mode 1 and clears the finished-rise flag, storing mode 5.
    click (panel->manualButton);
    EXPECT_EQ (voice.mode.load(), 1);
    EXPECT_FALSE (SirenVoiceProbe::riseDone (voice).load());

    // Switching manual on again through its control id must not forget mode 5.
    panel->handleControl ("siren_manual", true);
    // Off restores 5, so the repeated on by id must not have overwritten the stored mode with 1.
    click (panel->manualButton);
    EXPECT_FALSE (panel->manualButton.getToggleState());
    EXPECT_EQ (voice.mode.load(), 5);

    // A new panel on the same voice has stored nothing yet.
    auto fresh = std::make_unique<SirenPanel> (voice, mixer); // nothing saved yet
    voice.mode = 4;
    // With nothing stored, off gives mode 2 whatever the voice held, here 4.
    fresh->handleControl ("siren_manual", false);
    EXPECT_EQ (voice.mode.load(), 2);

    // Each click flips lfoRetrig.
    click (panel->retrigButton);
    EXPECT_FALSE (voice.lfoRetrig.load());
    click (panel->retrigButton);
    EXPECT_TRUE (voice.lfoRetrig.load());
}

// Choosing LFO destinations cannot leave a sweep that neither moves nor sounds.
TEST_F (SirenPanelTest, LfoDestinationButtonsNeverLeaveTheSweepSilent)
{
    makePanel();

    // Level alone: flags become 4 and the pitch button goes dark.
    click (panel->modAmpButton);
    EXPECT_EQ (voice.modDestFlags.load(), 4);
    EXPECT_FALSE (panel->modPitchButton.getToggleState());

    // Back to pitch from manual mode with a stopped, flat LFO: the sweep comes back audible.
    click (panel->manualButton);
    // Depth and rate are set to values that give no audible sweep; the rate is written directly,
    // so no knob shows it.
    turn (*panel->modDepthKnob, 0);
    voice.modRate = 0.01f;
    // Going back to pitch also leaves manual mode for mode 2 and raises a flat, stopped LFO to 0.5
    // Hz (rate knob step 1) and 12 semitones.
    click (panel->modPitchButton);
    EXPECT_EQ (voice.modDestFlags.load(), 1);
    EXPECT_EQ (voice.mode.load(), 2);
    EXPECT_FALSE (panel->manualButton.getToggleState());
    EXPECT_FLOAT_EQ (voice.modRate, 0.5f);
    EXPECT_EQ (panel->modRateKnob->slider.getValue(), 1.0);
    EXPECT_FLOAT_EQ (voice.modDepth, 12.0f);
    EXPECT_EQ (panel->modDepthKnob->slider.getValue(), 12.0);

    // Both off by control id gives no destination; a click restores pitch.
    panel->handleControl ("siren_mod_pitch", false);
    // Pitch off by id while level is already off leaves no destination, flags 0.
    EXPECT_EQ (voice.modDestFlags.load(), 0);
    panel->handleControl ("siren_mod_amp", true);
    EXPECT_EQ (voice.modDestFlags.load(), 4);
    // Unlights the level button without notification, so the click below turns it on and writes
    // flags 4.
    panel->modAmpButton.setToggleState (false, juce::dontSendNotification);
    click (panel->modAmpButton);
    EXPECT_EQ (voice.modDestFlags.load(), 4);
    // With both buttons dark and no notification sent, recomputing the destination from the
    // buttons falls back to pitch, flags 1.
    panel->modAmpButton.setToggleState (false, juce::dontSendNotification);
    panel->updateModDestination();
    EXPECT_EQ (voice.modDestFlags.load(), 1);
}

// Each row sends one id and state, then checks what the voice and panel hold; rows depend on the
// earlier ones.
TEST_F (SirenPanelTest, HandleControlDrivesEachControlById)
{
    makePanel();

    struct Case
    {
        const char* id;
        bool on;
        // Receives the voice and panel after the row's call and returns whether the expected state
        // holds.
        std::function<bool (const SirenVoice&, const SirenPanel&)> holds;
    };

    // The trigger off while hold is latched leaves the gate open; "siren_engine2" off changes
    // nothing, so the engine stays at 1; the unknown id in the last row must leave the rise hold
    // and the engine as earlier rows set them.
    const Case cases[] = {
        {"siren_hold", true,
         [] (auto& v, auto& p) { return v.gate && p.holdLatch->isLatched() && p.holdButton.getToggleState(); }},
        {"siren_trigger", false, [] (auto& v, auto&) { return v.gate.load(); }}, // the latch keeps it
        {"siren_hold", false, [] (auto& v, auto& p) { return !v.gate && !p.holdLatch->isLatched(); }},
        {"siren_trigger", true, [] (auto& v, auto& p) { return v.gate && p.triggerButton.getToggleState(); }},
        {"siren_trigger", false, [] (auto& v, auto&) { return !v.gate; }},
        {"siren_retrig", false, [] (auto& v, auto& p) { return !v.lfoRetrig && !p.retrigButton.getToggleState(); }},
        {"siren_manual", true, [] (auto& v, auto& p) { return v.mode == 1 && p.manualButton.getToggleState(); }},
        {"siren_manual", false, [] (auto& v, auto&) { return v.mode == 2; }},
        {"siren_bend", true, [] (auto& v, auto& p) { return v.bend && p.bendButton.getToggleState(); }},
        {"siren_bend", false, [] (auto& v, auto&) { return !v.bend; }},
        {"siren_sub", true, [] (auto& v, auto& p) { return v.subOn && p.waveButtons[4]->selected; }},
        // Under the sub the shape plays beneath it, and SUB alone lights.
        {"siren_wave_saw", false,
         [] (auto& v, auto& p)
         { return v.waveform == 2 && !p.waveButtons[2]->selected && p.waveButtons[4]->selected; }},
        {"siren_sub", false,
         [] (auto& v, auto& p) { return !v.subOn && p.waveButtons[2]->selected && !p.waveButtons[4]->selected; }},
        {"siren_wave_tri", true, [] (auto& v, auto&) { return v.waveform == 1; }},
        {"siren_lfo_pulse", false, [] (auto& v, auto& p) { return v.lfoWave == 3 && p.lfoWaveButtons[3]->selected; }},
        {"siren_spin", true, [] (auto&, auto& p) { return p.spinActive && p.spinButton.getToggleState(); }},
        {"siren_spin", false, [] (auto&, auto& p) { return !p.spinActive; }},
        {"siren_engine2", false, [] (auto& v, auto&) { return v.engine == 1; }}, // only "on" switches
        {"siren_engine2", true, [] (auto& v, auto&) { return v.engine == 0; }},
        {"siren_engine", false, [] (auto& v, auto&) { return v.engine == 0; }},
        {"siren_engine", true, [] (auto& v, auto&) { return v.engine == 1; }},
        {"siren_wailf", true, [] (auto& v, auto&) { return v.se1.wailFastHold.load(); }},
        {"siren_wails", true, [] (auto& v, auto&) { return v.se1.wailSlowHold.load(); }},
        {"siren_rise", true, [] (auto& v, auto&) { return v.se1.riseHold.load(); }},
        {"siren_dive", true, [] (auto& v, auto&) { return v.se1.diveHold.load(); }},
        {"siren_dive", false, [] (auto& v, auto&) { return !v.se1.diveHold; }},
        {"no_such_control", true, [] (auto& v, auto&) { return v.se1.riseHold && v.engine == 1; }},
    };

    for (const auto& c : cases)
    {
        // Each id is sent with its state, exactly as a pad or key mapping would send it.
        panel->handleControl (c.id, c.on);
        EXPECT_TRUE (c.holds (voice, *panel)) << c.id << (c.on ? " on" : " off");
    }
}

// A trigger always starts the note from rest, and every press counts as a new rising edge even
// while a latch holds the gate.
TEST_F (SirenPanelTest, TriggerStartsEveryNoteFromRestAndEveryPressIsARisingEdge)
{
    makePanel();
    // Mid-note envelope and oscillator phase, which the trigger must clear.
    voice.envelope = 0.6f;
    SirenVoiceProbe::oscPhase (voice) = 0.4;

    // Opens the gate and zeroes the envelope and oscillator phase.
    panel->handleControl ("siren_trigger", true);
    EXPECT_TRUE (voice.gate.load());
    EXPECT_EQ (voice.envelope.load(), 0.0f);
    EXPECT_EQ (SirenVoiceProbe::oscPhase (voice).load(), 0.0);

    // A latched note pressed again restarts its LFO from the start phase.
    panel->handleControl ("siren_trigger", false);
    panel->handleControl ("siren_hold", true);
    // A start phase of 0.5 and a running phase of 1.7; a new press must put the LFO back at 0.5.
    voice.lfoStartPh = 0.5f;
    SirenVoiceProbe::lfoPhase (voice) = 1.7;
    // The panel's own mouseDown receives an event on the trigger button.
    panel->mouseDown (pressOn (panel->triggerButton));
    EXPECT_TRUE (voice.gate.load());
    EXPECT_DOUBLE_EQ (SirenVoiceProbe::lfoPhase (voice).load(), 0.5);
    panel->mouseUp (pressOn (panel->triggerButton));
    // The release does not close a latched gate.
    EXPECT_TRUE (voice.gate.load()); // the latch holds it

    panel->handleControl ("siren_hold", false);
    // Unlatched, a press and release leave the gate closed.
    panel->mouseDown (pressOn (panel->triggerButton));
    panel->mouseUp (pressOn (panel->triggerButton));
    EXPECT_FALSE (voice.gate.load());

    // Bend is momentary: on while pressed, off on release.
    panel->mouseDown (pressOn (panel->bendButton));
    EXPECT_TRUE (voice.bend.load());
    panel->mouseUp (pressOn (panel->bendButton));
    EXPECT_FALSE (voice.bend.load());
}

// SPIN by its button or by id throws the echo: switches it on when it was off, swells the
// feedback to 1.1, and lets it glide back over 1.6 s to what it was. Without an echo to drive,
// the section still lights SPIN.
TEST_F (SirenPanelTest, SpinThrowsTheEchoAndLetsItGlideBack)
{
    makePanel();
    // The gestures below dereference the echo block, so the test stops here without it.
    ASSERT_TRUE (panel->miniDelay != nullptr);
    // The fixture's echo starts enabled, and opening did not switch it off.
    EXPECT_TRUE (echo.enabled.load()); // opening left the echo as it was

    // The two ways of holding SPIN; each is called with true to press and false to release.
    const struct
    {
        const char* how;
        std::function<void (bool)> hold;
    } gestures[] = {
        {"button",
         [this] (bool down)
         {
             if (down)
                 panel->mouseDown (pressOn (panel->spinButton));
             else
                 panel->mouseUp (pressOn (panel->spinButton));
         }},
        {"id", [this] (bool down) { panel->handleControl ("siren_spin", down); }},
    };

    for (const auto& g : gestures)
    {
        SCOPED_TRACE (g.how);
        // Reset before each gesture, so both start from an echo that is off at feedback 0.5.
        echo.enabled = false;
        echo.setFeedback (0.5f);

        g.hold (true);
        EXPECT_TRUE (echo.enabled.load());
        EXPECT_TRUE (panel->miniDelay->onButton.getToggleState());
        // Pressing swells feedback to 1.1 over a 0.05 s ramp.
        EXPECT_FLOAT_EQ (echo.feedback.load(), 1.1f);
        EXPECT_FLOAT_EQ (echo.feedbackRampTime.load(), 0.05f);

        g.hold (false);
        // Releasing returns to the 0.5 held before the press, over 1.6 s, and leaves the echo on.
        EXPECT_FLOAT_EQ (echo.feedback.load(), 0.5f);
        EXPECT_FLOAT_EQ (echo.feedbackRampTime.load(), 1.6f);
        EXPECT_TRUE (echo.enabled.load());
    }

    // Without an echo the panel builds no echo block.
    mixer.delay = nullptr;
    SirenPanel bare (voice, mixer);
    EXPECT_TRUE (bare.miniDelay == nullptr);
    // SPIN still lights and unlights, and the presses in between reach no echo.
    bare.handleControl ("siren_spin", true);
    EXPECT_TRUE (bare.spinActive);
    bare.mouseDown (pressOn (bare.spinButton));
    bare.mouseUp (pressOn (bare.spinButton));
    bare.handleControl ("siren_spin", false);
    EXPECT_FALSE (bare.spinActive);
}

// Hold latches the gate, and the timer unlatches it when the gate is closed by something else.
TEST_F (SirenPanelTest, HoldButtonLatchesUntilTheGateIsTakenAway)
{
    makePanel();

    // One click opens the gate and latches it.
    click (panel->holdButton);
    EXPECT_TRUE (voice.gate.load());
    EXPECT_TRUE (panel->holdLatch->isLatched());

    // Called directly in place of the running timer; the gate is still open, so the button stays
    // lit.
    panel->timerCallback();
    EXPECT_TRUE (panel->holdButton.getToggleState());

    voice.gate = false; // e.g. a MIDI note-off elsewhere
    // With the gate closed elsewhere, the timer tick drops the latch and unlights the button.
    panel->timerCallback();
    EXPECT_FALSE (panel->holdLatch->isLatched());
    EXPECT_FALSE (panel->holdButton.getToggleState());

    // On then off again closes the gate.
    click (panel->holdButton);
    click (panel->holdButton);
    EXPECT_FALSE (voice.gate.load());
}

// Changing engines stops the note and shows only the chosen engine's controls.
TEST_F (SirenPanelTest, EngineSwitchStopsTheNoteAndShowsTheEnginesControls)
{
    makePanel();
    // A latched note with SE-1 state running.
    panel->handleControl ("siren_hold", true);
    voice.se1.active = true;
    voice.se1.wailFastHold = true;
    voice.se1.riseHold = true;

    // Clears the gate, the latch, SE-1's active flag and its fast-wail hold, but leaves the rise
    // hold to its own block control.
    click (panel->fq2EngineButton);
    EXPECT_EQ (voice.engine.load(), 0);
    EXPECT_FALSE (voice.gate.load());
    EXPECT_FALSE (panel->holdLatch->isLatched());
    EXPECT_FALSE (panel->holdButton.getToggleState());
    EXPECT_FALSE (voice.se1.active.load());
    EXPECT_FALSE (voice.se1.wailFastHold.load());
    EXPECT_TRUE (voice.se1.riseHold.load()); // the block controls own the other holds
    EXPECT_TRUE (panel->fq2EngineButton.getToggleState());
    EXPECT_FALSE (panel->fq1EngineButton.getToggleState());
    EXPECT_TRUE (panel->pitchKnob->isVisible());
    EXPECT_TRUE (panel->waveButtons[4]->isVisible());
    EXPECT_TRUE (panel->bendButton.isVisible());
    EXPECT_FALSE (panel->dromaPanel->isVisible());

    // FQ1 hides the FQ2 knobs, shows the SE-1 panel and names the first FQ1 factory preset.
    click (panel->fq1EngineButton);
    EXPECT_EQ (voice.engine.load(), 1);
    EXPECT_FALSE (panel->pitchKnob->isVisible());
    EXPECT_TRUE (panel->dromaPanel->isVisible());
    EXPECT_EQ (panel->presetLabelText, juce::String (fq1FactoryPresets[0].name));

    // FQ1 again while FQ1 plays: the note stops, the SE-1 holds stay.
    panel->handleControl ("siren_hold", true);
    voice.se1.wailFastHold = true;
    // Pressing the engine already chosen still stops the note while the fast-wail hold stays.
    click (panel->fq1EngineButton);
    EXPECT_FALSE (voice.gate.load());
    EXPECT_FALSE (panel->holdLatch->isLatched());
    EXPECT_TRUE (voice.se1.wailFastHold.load());
}

// refreshFromEngine updates every control from the voice and mixer without writing any value back.
TEST_F (SirenPanelTest, RefreshShowsTheEngineWithoutWritingBack)
{
    makePanel();
    // Switches to FQ2 first so the FQ2 controls are the ones refreshed.
    panel->handleControl ("siren_engine2", true);
    leaveTheSirenElsewhere (voice, mixer);

    // Runs after the state changed behind the panel, so each control must catch up from it.
    panel->refreshFromEngine();

    EXPECT_EQ (panel->pitchKnob->slider.getValue(), 7.0);
    EXPECT_EQ (panel->pitchKnob->valueLabel.getText(), "C#4");
    EXPECT_EQ (panel->modRateKnob->slider.getValue(), 5.0);
    EXPECT_EQ (panel->modDepthKnob->slider.getValue(), 24.0);
    EXPECT_EQ (panel->modDepthKnob->valueLabel.getText(), "24 st");
    EXPECT_NEAR (panel->toneKnob->slider.getValue(), 0.66, 1e-6);
    EXPECT_NEAR (panel->glideKnob->slider.getValue(), 0.2, 1e-6);
    EXPECT_NEAR (panel->decayKnob->slider.getValue(), 1.5, 1e-6);
    EXPECT_NEAR (panel->outputKnob->slider.getValue(), 0.3, 1e-6);
    EXPECT_NEAR (panel->wobRateKnob->slider.getValue(), 9.0, 1e-6);
    EXPECT_NEAR (panel->wobbleKnob->slider.getValue(), 3.0, 1e-6);
    EXPECT_EQ (panel->delaySendKnob->slider.getValue(), 0.0);
    EXPECT_FALSE (panel->delaySendButton.getToggleState());
    EXPECT_NEAR (panel->reverbSendKnob->slider.getValue(), 0.5, 1e-6);
    EXPECT_TRUE (panel->reverbSendButton.getToggleState());
    EXPECT_EQ (panel->reverbSendKnob->valueLabel.getText(), "50%");

    // The sub lights alone: the saw plays beneath it.
    EXPECT_FALSE (panel->waveButtons[2]->selected);
    EXPECT_TRUE (panel->waveButtons[4]->selected);
    EXPECT_FALSE (panel->waveButtons[3]->selected);
    EXPECT_TRUE (panel->lfoWaveButtons[3]->selected);
    EXPECT_FALSE (panel->lfoWaveButtons[0]->selected);
    EXPECT_TRUE (panel->modAmpButton.getToggleState());
    EXPECT_FALSE (panel->modPitchButton.getToggleState());
    EXPECT_TRUE (panel->manualButton.getToggleState());
    EXPECT_FALSE (panel->retrigButton.getToggleState());
    // Refresh does not imply a preset was applied.
    EXPECT_EQ (panel->fq2PresetIndex, -1); // no FQ2 factory sound applied yet

    for (auto& b : panel->quickButtons)
        EXPECT_FALSE (b.getToggleState());

    // Nothing echoed back: the voice keeps values no step shows exactly.
    EXPECT_FLOAT_EQ (voice.pitch, 280.0f);
    EXPECT_FLOAT_EQ (voice.modDepth, 30.0f);
    EXPECT_FLOAT_EQ (mixer.delaySend, 0.0f);
    EXPECT_EQ (voice.mode.load(), 1);
}

// A field holding NaN or infinity leaves its knob at the value it already showed.
TEST_F (SirenPanelTest, RefreshLeavesKnobsAloneWhereTheVoiceHoldsNoNumber)
{
    makePanel();
    // Step 9, labelled G4, and tone 0.7 are the values that must survive the refresh.
    turn (*panel->pitchKnob, 9);
    turn (*panel->toneKnob, 0.7);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    voice.pitch = nan;
    voice.tone = std::numeric_limits<float>::infinity();
    mixer.delaySend = nan;

    panel->refreshFromEngine();

    EXPECT_EQ (panel->pitchKnob->slider.getValue(), 9.0);
    EXPECT_EQ (panel->pitchKnob->valueLabel.getText(), "G4");
    EXPECT_NEAR (panel->toneKnob->slider.getValue(), 0.7, 1e-9);
    // Keeps the value it showed before the refresh, 1.0 here, instead of taking NaN.
    EXPECT_EQ (panel->delaySendKnob->slider.getValue(), 1.0);
}

// A press on the expand glyph flips the expanded state and calls onExpandedChanged once.
TEST_F (SirenPanelTest, ExpandGlyphTogglesTheSectionAndTellsTheEditor)
{
    makePanel();
    int calls = 0;
    panel->onExpandedChanged = [&] { ++calls; };

    // Near the top right of the expanded 216-high panel; collapses it.
    panel->mouseDown (pressOn (*panel, {1424.0f - 20.0f, 10.0f}));
    EXPECT_FALSE (panel->expanded);
    EXPECT_EQ (calls, 1);

    // Collapsed, the glyph sits at the vertical centre of the bar.
    panel->setSize (1424, 40);
    // In the 40-high bar the glyph is centred vertically, so a press at y 7 near the right edge
    // expands it.
    panel->mouseDown (pressOn (*panel, {1424.0f - 7.0f, 7.0f}));
    EXPECT_TRUE (panel->expanded);
    EXPECT_EQ (calls, 2);

    // A press outside the glyph leaves the state unchanged.
    panel->mouseDown (pressOn (*panel, {1424.0f - 5.0f, 20.0f})); // right of the glyph
    EXPECT_TRUE (panel->expanded);
}

//==============================================================================
namespace
{
// Renders a component and its children into a transparent ARGB image of its own size, respecting
// its alpha, for pixel checks.
juce::Image paintPanel (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

using Rect = juce::Rectangle<int>;
} // namespace

// Fixes every FQ2 control and box to exact bounds at the full 1424 by 216 size.
TEST_F (SirenPanelTest, ExpandedFq2LayoutPlacesEveryControl)
{
    makePanel();
    // FQ2 is selected before checking its layout.
    panel->handleControl ("siren_engine2", true);
    auto& p = *panel;

    const std::pair<juce::Component*, Rect> placed[] = {
        {&p.retrigButton, {1034, 50, 96, 26}},
        {&p.manualButton, {1034, 80, 46, 22}},
        {&p.bendButton, {1084, 80, 46, 22}},
        {p.delaySendKnob.get(), {884, 107, 66, 84}},
        {p.reverbSendKnob.get(), {954, 107, 66, 84}},
        {p.waveButtons[0].get(), {152, 82, 28, 26}},
        {p.waveButtons[4].get(), {276, 82, 28, 26}},
        {p.pitchKnob.get(), {52, 112, 88, 90}},
        {p.glideKnob.get(), {140, 112, 88, 90}},
        {p.toneKnob.get(), {228, 112, 88, 90}},
        {p.decayKnob.get(), {316, 112, 88, 90}},
        {p.lfoWaveButtons[0].get(), {556, 82, 28, 26}},
        {p.lfoWaveButtons[3].get(), {649, 82, 28, 26}},
        {&p.modPitchButton, {687, 82, 42, 26}},
        {&p.modAmpButton, {732, 82, 42, 26}},
        {p.modRateKnob.get(), {489, 112, 88, 90}},
        {p.wobbleKnob.get(), {753, 112, 88, 90}},
        {p.dromaPanel.get(), {6, 39, 864, 171}},
        {&p.presetButton, {576, 9, 218, 22}},
        {&p.presetNextButton, {826, 9, 22, 22}},
        {&p.logoHotspot, {12, 6, 196, 30}},
    };

    // Prints the component id and its actual bounds when a position differs.
    for (const auto& [c, r] : placed)
        EXPECT_EQ (c->getBounds(), r) << c->getComponentID() << " " << c->getBounds().toString();

    EXPECT_EQ (p.displayArea, Rect (1138, 48, 278, 160));
    EXPECT_EQ (p.sendsBox, Rect (876, 46, 152, 164));
    EXPECT_EQ (p.oscillatorBox, Rect (6, 46, 444, 164));
    EXPECT_EQ (p.lfoBox, Rect (460, 46, 410, 164));
    EXPECT_EQ (p.delaySendButton.getY(), 83);
    EXPECT_GT (p.delaySendButton.getWidth(), 0);
    // The compact display area is used only when collapsed.
    EXPECT_TRUE (p.miniDisplayArea.isEmpty());
}

// In FQ1 the space of the FQ2-only column goes to the sends.
TEST_F (SirenPanelTest, Fq1LayoutGivesTheFq2ColumnToTheSends)
{
    // No engine switch: the layout checked is the one the panel has right after construction.
    makePanel(); // FQ1 after construction
    auto& p = *panel;

    // FQ2-only buttons get empty bounds rather than being left in place.
    EXPECT_TRUE (p.retrigButton.getBounds().isEmpty());
    EXPECT_TRUE (p.bendButton.getBounds().isEmpty());
    // The sends box moves right from x 876 to 978, against the display.
    EXPECT_EQ (p.sendsBox, Rect (978, 46, 152, 164)); // against the display gap
    EXPECT_GT (p.oscillatorBox.getWidth(), 444);
    // The SE-1 panel spans both the oscillator and LFO boxes, starting at y 39.
    EXPECT_EQ (p.dromaPanel->getBounds(), p.oscillatorBox.getUnion (p.lfoBox).withTop (39));
}

// Collapsed, only the preset screen, its arrows, the play buttons and the logo take space.
TEST_F (SirenPanelTest, CollapsedBarShowsOnlyThePresetScreenAndPlayButtons)
{
    makePanel();
    panel->handleControl ("siren_engine2", true);
    panel->expanded = false;
    // The size changes from 216 to 40, so the layout reruns for the collapsed bar.
    panel->setSize (1424, 40);
    auto& p = *panel;

    EXPECT_EQ (p.presetButton.getBounds(), Rect (1121, 7, 90, 24));
    EXPECT_EQ (p.presetPrevButton.getBounds(), Rect (1215, 7, 14, 24));
    EXPECT_EQ (p.presetNextButton.getBounds(), Rect (1231, 7, 14, 24));
    EXPECT_EQ (p.triggerButton.getBounds(), Rect (1254, 7, 72, 24));
    EXPECT_EQ (p.holdButton.getBounds(), Rect (1330, 7, 52, 24));
    EXPECT_EQ (p.miniDisplayArea, Rect (288, 6, 735, 28));
    EXPECT_TRUE (p.displayArea.isEmpty());
    EXPECT_TRUE (p.oscillatorBox.isEmpty());

    const juce::Component* shown[] = {&p.presetButton,  &p.presetPrevButton, &p.presetNextButton,
                                      &p.triggerButton, &p.holdButton,       &p.logoHotspot};

    // Every other child must have empty bounds or be hidden.
    for (auto* child : p.getChildren())
        if (std::find (std::begin (shown), std::end (shown), child) == std::end (shown))
        {
            EXPECT_TRUE (child->getBounds().isEmpty() || !child->isVisible())
                << child->getComponentID() << " " << child->getBounds().toString();
        }
}

// Controls the panel builds but never shows get empty bounds both expanded and collapsed.
TEST_F (SirenPanelTest, ControlsThatAreBuiltButNeverShownHaveNoSpaceInEitherHeight)
{
    makePanel();
    panel->handleControl ("siren_engine2", true);
    auto& p = *panel;

    for (bool expanded : {true, false})
    {
        p.expanded = expanded;
        // The first pass sets the size the panel already has, which runs no layout, so resized is
        // called explicitly.
        p.setSize (1424, expanded ? 216 : 40);
        p.resized();

        std::vector<const juce::Component*> hidden = {&p.saveButton,      &p.loadButton,      &p.initButton,
                                                      &p.fq2PresetButton, &p.fq1EngineButton, &p.fq2EngineButton,
                                                      &p.spinButton,      p.outputKnob.get(), &p.outputLabel,
                                                      &p.vuMeter,         p.miniDelay.get()};

        // Every slot button and quick button is added to the list to check.
        for (auto& b : p.setSlotButtons)
            hidden.push_back (&b);

        for (auto& b : p.quickButtons)
            hidden.push_back (&b);

        for (auto* c : hidden)
            EXPECT_TRUE (c->getBounds().isEmpty()) << c->getName() << c->getComponentID() << expanded;
    }
}

// The painted panel shows an open gate in the ring and a fresh store as a toast.
TEST_F (SirenPanelTest, PaintShowsTheGateRingAndTheStoreToast)
{
    makePanel();
    // Reference image with the gate closed and no toast.
    const auto quiet = paintPanel (*panel);

    voice.gate = true;
    const auto playing = paintPanel (*panel);
    // Pixel at the left edge, where the ring is drawn; an open gate must raise its green by more
    // than 10.
    const auto ringQuiet = quiet.getPixelAt (1, 120), ringPlaying = playing.getPixelAt (1, 120);
    EXPECT_GT (ringPlaying.getGreen(), ringQuiet.getGreen() + 10);
    voice.gate = false;

    // A fresh store shows its toast near the bottom centre; a stale one ends at the next paint.
    // (The toast lasts far longer here than a store's, so that no slow paint outlives it.)
    panel->assignedSlot = 2;
    // Ten minutes ahead, far beyond a real store's flash.
    panel->assignedFlashUntilMs = juce::Time::getMillisecondCounter() + 600000;
    const auto toast = paintPanel (*panel);
    // (1424 - 120) / 2 = 652, the toast's left edge if it is 120 wide and centred; the scan covers
    // x 642 to 661 at y 192.
    const int toastLeft = (1424 - 120) / 2;
    int greenEdge = 0;

    for (int x = toastLeft - 10; x < toastLeft + 10; ++x)
        greenEdge = std::max (greenEdge, (int) toast.getPixelAt (x, 216 - 24).getGreen());

    EXPECT_GT (greenEdge, 120);
    // A live toast keeps its slot number.
    EXPECT_EQ (panel->assignedSlot, 2);

    // Expired: the next paint clears the slot to -1 and the toast's pixels match the quiet image.
    panel->assignedFlashUntilMs = juce::Time::getMillisecondCounter() - 1;
    const auto after = paintPanel (*panel);
    EXPECT_EQ (panel->assignedSlot, -1);
    EXPECT_EQ (after.getPixelAt (toastLeft, 216 - 24), quiet.getPixelAt (toastLeft, 216 - 24));

    // Tiny sizes paint and lay out nothing, and do not fail.
    panel->setSize (6, 6);
    // Only checks that painting at 6 by 6 completes.
    paintPanel (*panel);
}

// A selected wave button fills with its accent colour and draws its icon in black.
TEST_F (SirenPanelTest, SelectedWaveButtonGlowsInItsAccentAndDrawsItsIconInBlack)
{
    // The SUB button, given an explicit accent colour.
    SirenPanel::WaveButton sub (4, juce::Colour (0xffcc2020));
    sub.setSize (28, 26);

    // Highest red channel value across the whole image.
    auto brightest = [] (const juce::Image& im)
    {
        float best = 0.0f;

        for (int y = 0; y < im.getHeight(); ++y)
            for (int x = 0; x < im.getWidth(); ++x)
                best = std::max (best, im.getPixelAt (x, y).getFloatRed());

        return best;
    };

    const auto off = paintPanel (sub);
    sub.selected = true;
    const auto on = paintPanel (sub);

    // Unselected, the button stays below 0.75 red; selected, its fill exceeds 0.85.
    EXPECT_LT (brightest (off), 0.75f);
    EXPECT_GT (brightest (on), 0.85f);

    // The lowered small sine crosses the centre line below the middle, in black.
    const auto centre = on.getPixelAt (14, 14);
    // Dark at the centre pixel, where the icon's line crosses.
    EXPECT_LT (centre.getBrightness(), 0.3f);

    // Without a colour argument the button takes the colour checked below.
    SirenPanel::WaveButton oscillator (2);
    EXPECT_EQ (oscillator.colour, juce::Colour (0xff74cc3e));
}
