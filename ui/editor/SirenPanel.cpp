/*
 * Builds the siren section's editor and keeps it in step with the siren voice, the mixer sends, a
 * sound-name record and a hold latch. Knobs and text buttons are made from static rows in
 * buildKnobs and buildButtons, reached through pointers to members. Moving a knob runs its row's
 * apply function, which writes one atomic field of the voice or calls a send callback.
 * refreshFromEngine reads everything back into the controls without notifications, so building or
 * refreshing the panel writes nothing. Held buttons act through mouse press and release,
 * handleControl drives the same actions by component id, and a timer polls the gate for the meter,
 * the display and the hold latch.
 */
#include "SirenPanel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/Fq1FactoryPresets.h"
#include "ui/editor/Fq2FactoryPresets.h"
#include "ui/editor/Fq2StepTables.h"
#include "ui/editor/SirenPresetFile.h"
#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
// applyColours skips any entry equal to this, so a colour stored as this value can never be set
// through the tables below.
constexpr juce::uint32 unset = 0; // a colour id the button leaves to the look-and-feel

// Limits in double precision, then narrows to the float the voice fields hold; for example clampF
// (4000, 30, 3000) gives 3000.0f.
float clampF (double v, double lo, double hi)
{
    return (float) juce::jlimit (lo, hi, v);
}

// Rounds a knob position to the nearest whole step and clamps it into 0..count-1, so a table
// lookup stays in range even when the slider range is wider than the table; for example v = 30
// with count 25 gives index 24.
int stepIndex (double v, int count)
{
    return juce::jlimit (0, count - 1, (int) std::lround (v));
}

// The shared knob text for levels 0..1.
juce::String percentText (double v)
{
    // Truncates rather than rounds: 0.756 reads "75%".
    return juce::String ((int) (v * 100.0)) + "%";
}

//==============================================================================
// The knobs: how each is made, what it writes and how its value reads.
struct KnobRow
{
    // The panel member the knob is created into; build() in buildKnobs assigns through this
    // pointer.
    std::unique_ptr<KnobComponent> SirenPanel::*member;
    const char* title;
    double minimum, maximum, defaultValue;
    const char* suffix;
    const char* componentId;
    const char* tooltip;
    juce::String (*valueText) (double); // null: the knob's own formatting
    // Called with the panel and the slider's new value on every value change.
    void (*apply) (SirenPanel&, double);
};

// A send turned to nothing shows its toggle off; the level it returns to stays as it was.
void sendDelay (SirenPanel& p, double v)
{
    // Set without notification so the toggle's own onClick (toggleSend) does not run and move the
    // knob again.
    p.delaySendButton.setToggleState (v > 0.0, juce::dontSendNotification);

    // The send level reaches the mixer only through this callback; with none set the knob and
    // toggle still move.
    if (p.onDelaySendChanged)
        p.onDelaySendChanged ((float) v);
}

// Same as sendDelay, for the reverb toggle and callback.
void sendReverb (SirenPanel& p, double v)
{
    p.reverbSendButton.setToggleState (v > 0.0, juce::dontSendNotification);

    if (p.onReverbSendChanged)
        p.onReverbSendChanged ((float) v);
}

// Pitch, rate and depth knobs hold table indexes, not values: apply looks the entry up through
// stepIndex and clamps it, so pitch index 6 writes fq2PitchSteps[6] limited to 30..3000 Hz. Their
// ranges are set again to whole steps in buildKnobs.
const KnobRow fq2KnobRows[] = {
    {&SirenPanel::pitchKnob, "PITCH", 0, 11, 6, "", "siren_pitch", "Siren fundamental frequency (30 Hz - 3 kHz)",
     &SirenPanel::pitchStepText,
     [] (SirenPanel& p, double v)
     { p.voice->pitch.exchange (clampF (fq2PitchSteps[stepIndex (v, fq2NumPitchSteps)], 30, 3000)); }},
    {&SirenPanel::modRateKnob, "MOD RATE", 0, 11, 5, "", "siren_rate", "Speed of the modulation LFO",
     &SirenPanel::rateStepText,
     [] (SirenPanel& p, double v)
     { p.voice->modRate.exchange (clampF (fq2RateSteps[stepIndex (v, fq2NumRateSteps)], 0.01, 30)); }},
    {&SirenPanel::modDepthKnob, "MOD DEPTH", 0, 48, 24, "st", "siren_mod_depth",
     "How much the LFO affects the modulation target (in semitones)", &SirenPanel::depthStepText,
     [] (SirenPanel& p, double v)
     { p.voice->modDepth.exchange (clampF (fq2DepthSteps[stepIndex (v, fq2NumDepthSteps)], 0, 48)); }},
    {&SirenPanel::toneKnob, "TONE", 0, 1, 0.5, "", "siren_tone",
     "Filter brightness: low = dark/muffled, high = bright/cutting",
     [] (double v) -> juce::String { return v < 0.1   ? "DARK"
                                            : v > 0.9 ? "BRIGHT"
                                                      : percentText (v); },
     [] (SirenPanel& p, double v) { p.voice->tone.exchange (clampF (v, 0, 1)); }},
    {&SirenPanel::glideKnob, "GLIDE", 0, 0.5, 0.08, "", "siren_glide",
     "Portamento: smooths pitch changes for classic siren sweep",
     [] (double v) -> juce::String { return v < 0.005 ? "OFF" : juce::String ((int) (v * 1000.0)) + " ms"; },
     [] (SirenPanel& p, double v) { p.voice->porta.exchange ((float) v); }},
    {&SirenPanel::decayKnob, "DECAY", 0.01, 5, 0.3, "", "siren_decay",
     "How long the siren rings after releasing the trigger",
     [] (double v) -> juce::String {
         // Below 0.02 s reads SHORT, 4.9 s and above reads HOLD, otherwise milliseconds,
         // truncated: 0.3 reads "300 ms".
         return v < 0.02 ? "SHORT" : v >= 4.9 ? "HOLD" : juce::String ((int) (v * 1000.0)) + " ms";
     },
     [] (SirenPanel& p, double v) { p.voice->decay.exchange (clampF (v, 0.01, 5)); }},
    {&SirenPanel::wobRateKnob, "WOB RATE", 0.1, 30, 5, "Hz", "siren_wob_rate",
     "Second LFO speed: fast vibrato / wobble on the pitch", nullptr,
     [] (SirenPanel& p, double v) { p.voice->lfo2Rate.exchange (clampF (v, 0.1, 30)); }},
    {&SirenPanel::wobbleKnob, "WOBBLE", 0, 12, 0, "st", "siren_wobble", "Wobble amount in semitones (0 = off)", nullptr,
     [] (SirenPanel& p, double v) { p.voice->lfo2Depth.exchange (clampF (v, 0, 12)); }},
};

// Built after the FQ2 rows. The output text converts the linear level to decibels: 0.75 reads
// "-2.5 dB"; below 0.001 it reads "-inf", which also avoids log10 of zero.
const KnobRow levelKnobRows[] = {
    {&SirenPanel::delaySendKnob, "DELAY", 0, 1, 1, "", "siren_dly_send", "How much siren is sent to the delay effect",
     &percentText, &sendDelay},
    {&SirenPanel::reverbSendKnob, "REVERB", 0, 1, 0.75, "", "siren_rvb_send",
     "How much siren is sent to the reverb effect", &percentText, &sendReverb},
    {&SirenPanel::outputKnob, "OUTPUT", 0, 1, 0.75, "", "siren_volume", "Siren output level (in decibels)",
     [] (double v) -> juce::String { return v < 0.001 ? "-inf" : juce::String (20.0 * std::log10 (v), 1) + " dB"; },
     [] (SirenPanel& p, double v) { p.voice->volume.exchange (clampF (v, 0, 1)); }},
};

//==============================================================================
// The text buttons: identity, behaviour and colours (button, button on, text off, text on).
struct ButtonRow
{
    // The button this row configures; buildButtons reaches it as this->*member.
    juce::TextButton SirenPanel::*member;
    const char* componentId;
    // True makes the button latch: each click flips its toggle state before onClick runs.
    bool togglesOnClick;
    // True makes onClick fire on press instead of on release.
    bool firesOnMouseDown;
    // In the order button, button on, text off, text on, matching the id table in applyColours.
    juce::uint32 colours[4];
    const char* tooltip;
};

// Each row is applied in order by buildButtons. Component ids need not be unique: four
// preset-screen buttons share one id and the preset chooser has an empty one. The trigger, spin
// and bend rows fire on press and also get the panel as mouse listener.
const ButtonRow buttonRows[] = {
    {&SirenPanel::triggerButton,
     "siren_trigger",
     false,
     true,
     {TromvaleColours::fireOrange, unset, TromvaleColours::emberOrange, unset},
     "Hold-to-play: siren sounds while button is pressed"},
    {&SirenPanel::holdButton,
     "siren_hold",
     true,
     true,
     {TromvaleColours::signalRed, TromvaleColours::signalRed, TromvaleColours::holdText, TromvaleColours::inkBlack},
     "Latch: click once to start, click again to stop"},
    {&SirenPanel::spinButton,
     "siren_spin",
     false,
     true,
     {unset, unset, unset, unset},
     "Hold: spin the echo feedback for a dub throw; release to pull back"},
    {&SirenPanel::delaySendButton,
     "siren_delaysend",
     true,
     false,
     {TromvaleColours::delaySendOff, TromvaleColours::delaySendOn, TromvaleColours::cream,
      TromvaleColours::delaySendInk},
     "Send the siren to the delay (echo)."},
    {&SirenPanel::reverbSendButton,
     "siren_reverbsend",
     true,
     false,
     {TromvaleColours::reverbSendOff, TromvaleColours::screenGreen, TromvaleColours::screenGreen,
      TromvaleColours::greenInk},
     "Send the siren to the reverb."},
    {&SirenPanel::fq1EngineButton,
     "siren_engine",
     false,
     false,
     {unset, unset, unset, unset},
     "FQ1 -- the SE-1 transistor dub-siren model."},
    {&SirenPanel::fq2EngineButton,
     "siren_engine2",
     false,
     false,
     {unset, unset, unset, unset},
     "FQ2 -- the original Fenmarq siren engine."},
    {&SirenPanel::modPitchButton,
     "siren_mod_pitch",
     true,
     false,
     {TromvaleColours::pitchOff, TromvaleColours::ringGreen, TromvaleColours::ringGreen, TromvaleColours::greenInk},
     "LFO modulates pitch (vibrato / siren sweep)"},
    {&SirenPanel::modAmpButton,
     "siren_mod_amp",
     true,
     false,
     {TromvaleColours::ampOff, TromvaleColours::lfoTeal, TromvaleColours::lfoTeal, TromvaleColours::tealInk},
     "LFO modulates amplitude (tremolo / gating)"},
    {&SirenPanel::retrigButton,
     "siren_retrig",
     true,
     false,
     {TromvaleColours::brownButtonOn, TromvaleColours::retrigOn, TromvaleColours::greyGlyph,
      TromvaleColours::lampOrange},
     "Restart the LFO sweep from the same point on every trigger (tight, rhythmic)"},
    {&SirenPanel::manualButton,
     "siren_manual",
     true,
     false,
     {TromvaleColours::lfoTeal, TromvaleColours::lfoTeal, TromvaleColours::lfoTeal, TromvaleColours::inkBlack},
     "Manual mode: stops the LFO; pitch knob sets a steady tone, BEND bends it up"},
    {&SirenPanel::bendButton,
     "siren_bend",
     false,
     true,
     {TromvaleColours::bendViolet, unset, TromvaleColours::bendViolet, unset},
     "Hold to bend the pitch up (manual mode)"},
    {&SirenPanel::saveButton,
     "preset_screen",
     false,
     true,
     {TromvaleColours::slotBlack, unset, TromvaleColours::screenGreen, unset},
     "Save current siren settings to a file"},
    {&SirenPanel::loadButton,
     "preset_screen",
     false,
     true,
     {TromvaleColours::slotBlack, unset, TromvaleColours::screenGreen, unset},
     "Load siren settings from a file"},
    {&SirenPanel::initButton,
     "preset_screen",
     false,
     true,
     {TromvaleColours::slotBlack, unset, TromvaleColours::screenGreen, unset},
     "Reset all siren parameters to defaults"},
    {&SirenPanel::presetButton,
     "preset_screen",
     false,
     true,
     {TromvaleColours::slotBlack, TromvaleColours::slotBlack, TromvaleColours::screenGreen, unset},
     "Save, load or reset siren presets"},
    {&SirenPanel::fq2PresetButton,
     "",
     false,
     true,
     {TromvaleColours::brownButton, TromvaleColours::brownButtonOn, TromvaleColours::cream, unset},
     "Choose a siren preset"},
};

// Maps the four-entry colour row onto the text button's colour ids by position, leaving any unset
// entry to the look-and-feel.
void applyColours (juce::TextButton& b, const juce::uint32 (&colours)[4])
{
    const int ids[4] = {juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                        juce::TextButton::textColourOffId, juce::TextButton::textColourOnId};

    for (int i = 0; i < 4; ++i)
        if (colours[i] != unset)
            b.setColour (ids[i], juce::Colour (colours[i]));
}

// shape is the slot in waveButtons or lfoWaveButtons, chosen by lfo; an oscillator row with shape
// 4 is the sub button.
struct WaveRow
{
    int shape;
    bool lfo;
    juce::uint32 colour;
    const char* componentId;
};

// clang-format off
const WaveRow waveRows[] = {
    {0, false, TromvaleColours::ringGreen, "siren_wave_sine"},
    {1, false, TromvaleColours::ringGreen, "siren_wave_tri"},
    {2, false, TromvaleColours::ringGreen, "siren_wave_saw"},
    {3, false, TromvaleColours::ringGreen, "siren_wave_pulse"},
    {4, false, TromvaleColours::signalRed, "siren_sub"},
    {0, true,  TromvaleColours::lfoTeal,   "siren_lfo_sine"},
    {1, true,  TromvaleColours::lfoTeal,   "siren_lfo_tri"},
    {2, true,  TromvaleColours::lfoTeal,   "siren_lfo_saw"},
    {3, true,  TromvaleColours::lfoTeal,   "siren_lfo_pulse"},
};
// clang-format on

// Each quick button carries its factory row's name as its caption.
const char* const quickTooltips[5] = {"DEEP - long slow wail, deep and heavy", "MID - classic siren sweep",
                                      "SHARP - fast, cutting, aggressive", "GATE - gated rhythm, staccato",
                                      "DUB - deep dub siren with tremolo"};
} // namespace

//==============================================================================
SirenPanel::SirenPanel (SirenVoice& voiceToDrive, MixerState& mixerToDrive, SirenSoundName* soundNameToShow,
                        SirenHoldLatch* holdLatchToShow) :
    voice (&voiceToDrive),
    mixer (&mixerToDrive), soundName (soundNameToShow != nullptr ? soundNameToShow : &ownSoundName),
    holdLatch (holdLatchToShow != nullptr ? holdLatchToShow : &ownHoldLatch), presetLibrary (SirenPresetFile::kind)
{
    // The compact echo block shows the echo as it is: opening the window leaves the echo's
    // on/off state, restored with the session, alone.
    if (mixer->delay != nullptr)
    {
        // The compact echo block exists only when the mixer has a delay; spinEcho and
        // refreshFromEngine check for null before using it.
        miniDelay = std::make_unique<MiniDelayControls> (mixer->delay, "DELAY");
        addAndMakeVisible (*miniDelay);
    }

    // Child control ids are used by handleControl and the buttons' look; this id names the panel
    // itself.
    setComponentID ("siren");

    // Captions run from "SET S1" up to the number of slots.
    for (int i = 0; i < numSirenSlots; ++i)
        setSlotButtons[i].setButtonText ("SET S" + juce::String (i + 1));

    // The output knob's caption is this label rather than the knob's own title, which buildKnobs
    // makes transparent.
    outputLabel.setText ("OUTPUT", juce::dontSendNotification);
    outputLabel.setJustificationType (juce::Justification::centred);
    outputLabel.setFont (makeUiFont());
    outputLabel.setColour (juce::Label::textColourId, juce::Colour (TromvaleColours::cream));
    // Clicks pass through the label to whatever lies beneath it.
    outputLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (outputLabel);

    // Added hidden; updateEngineControls shows it only while the FQ1 engine is active.
    dromaPanel = std::make_unique<DromaPanel> (voice);
    addChildComponent (*dromaPanel);

    // Buttons are built before knobs, and both before refreshFromEngine, which reads every
    // control.
    buildButtons();
    buildKnobs();

    logoHotspot.setTooltip ("Fenmarq Siren  v" + juce::String ("1.0.0"));
    addAndMakeVisible (logoHotspot);

    // Opening the window shows the siren as the session or the last window left it: the
    // section writes nothing into the voice or the mixer while it is built.
    refreshFromEngine();
    updatePresetLabel();
    // The timer starts only once the controls show the current state, so its first tick works on a
    // filled panel.
    startTimer (timerIntervalMs);
}

SirenPanel::~SirenPanel()
{
    // Stopped first so no timer callback can run while members are being destroyed.
    stopTimer();

    // Removes the listeners added in buildButtons, which point back at this panel.
    for (auto* b : {&triggerButton, &spinButton, &bendButton})
        b->removeMouseListener (this);
}

// Applies every button row, then wires the handlers that need panel state, makes the wave,
// quick-preset, arrow and slot buttons, and calls wirePresetScreen.
void SirenPanel::buildButtons()
{
    for (const auto& row : buttonRows)
    {
        auto& b = this->*row.member;
        b.setComponentID (row.componentId);
        b.setClickingTogglesState (row.togglesOnClick);
        b.setTriggeredOnMouseDown (row.firesOnMouseDown);
        b.setTooltip (row.tooltip);
        applyColours (b, row.colours);
        addAndMakeVisible (b);
    }

    // Held controls act on press and release, which a click handler cannot see.
    for (auto* b : {&triggerButton, &spinButton, &bendButton})
        b->addMouseListener (this, false);

    // The toggle state is already flipped when onClick runs, so it is the new latch state.
    holdButton.onClick = [this] { latchHold (holdButton.getToggleState()); };

    // Each send remembers its own level in a panel field, so turning a send off and on again
    // restores it.
    delaySendButton.onClick = [this] { toggleSend (delaySendButton, *delaySendKnob, savedDelaySend); };
    reverbSendButton.onClick = [this] { toggleSend (reverbSendButton, *reverbSendKnob, savedReverbSend); };

    // Both engine buttons keep their toggle off on click; updateEngineControls sets them from the
    // voice after the switch.
    fq1EngineButton.onClick = [this] { switchEngine (SirenVoice::EngineKind::fq1); };
    fq2EngineButton.onClick = [this] { switchEngine (SirenVoice::EngineKind::fq2); };

    // Both buttons toggle on click and share radio group 66, so clicking one clears the other.
    modPitchButton.setRadioGroupId (66);
    modAmpButton.setRadioGroupId (66);
    modPitchButton.onClick = [this] { updateModDestination(); };
    modAmpButton.onClick = [this] { updateModDestination(); };

    // Retrigger is written straight to the voice; no other control depends on it.
    retrigButton.onClick = [this] { voice->lfoRetrig.exchange (retrigButton.getToggleState()); };
    manualButton.onClick = [this] { applyManual (manualButton.getToggleState()); };

    // Makes one button per wave row, hooks its click and stores it in the array and slot named by
    // its row.
    for (int i = 0; i < (int) std::size (waveRows); ++i)
    {
        const auto& row = waveRows[i];
        auto button = std::make_unique<WaveButton> (row.shape, juce::Colour (row.colour));
        button->setComponentID (row.componentId);
        addAndMakeVisible (*button);

        // LFO rows set the LFO shape. The sub button selects waveform 0 with the sub flag set, and
        // plain shapes clear that flag.
        if (row.lfo)
            button->onClick = [this, shape = row.shape] { setLfoWave (shape); };
        else if (row.shape == 4)
            button->onClick = [this] { setWave (0, true); };
        else
            button->onClick = [this, shape = row.shape] { setWave (shape, false); };

        (row.lfo ? lfoWaveButtons[row.shape] : waveButtons[row.shape]) = std::move (button);
    }

    // Five quick preset buttons take their captions from the factory rows listed in fq2QuickRows;
    // radio group 77 keeps only one lit at a time.
    for (int i = 0; i < 5; ++i)
    {
        auto& b = quickButtons[i];
        b.setButtonText (fq2FactoryPresets[(size_t) fq2QuickRows[i]].name);
        b.setTooltip (quickTooltips[i]);
        b.setClickingTogglesState (true);
        b.setRadioGroupId (77);
        b.setComponentID ("preset_screen");
        applyColours (b, {TromvaleColours::slotBlack, unset, TromvaleColours::screenGreen, unset});
        addAndMakeVisible (b);
    }

    wirePresetScreen();

    const juce::uint32 arrowColours[4] = {TromvaleColours::brownButton, unset, TromvaleColours::cream, unset};
    presetPrevButton.setComponentID ("siren_preset_prev");
    presetNextButton.setComponentID ("siren_preset_next");
    presetPrevButton.setTooltip ("Previous preset");
    presetNextButton.setTooltip ("Next preset");

    // Each arrow carries its own component id as a "midiParam" property.
    for (auto* arrow : {&presetPrevButton, &presetNextButton})
    {
        applyColours (*arrow, arrowColours);
        arrow->getProperties().set ("midiParam", arrow->getComponentID());
        addAndMakeVisible (*arrow);
    }

    // Each slot button fires on press and stores the current settings into slot i.
    for (int i = 0; i < numSirenSlots; ++i)
    {
        auto& b = setSlotButtons[i];
        b.setTooltip ("Assign current siren settings to S" + juce::String (i + 1) + " deck button");
        applyColours (b, {TromvaleColours::brownButton, TromvaleColours::brownButtonOn, TromvaleColours::cream, unset});
        b.setTriggeredOnMouseDown (true);
        b.onClick = [this, i] { storeSlot (i); };
        addAndMakeVisible (b);
    }
}

// Creates the FQ2 knobs, narrows the stepped ones to whole table steps, then adds the send and
// output knobs.
void SirenPanel::buildKnobs()
{
    auto build = [this] (const KnobRow& row)
    {
        auto& knob = this->*row.member;
        // Constructed with the row's range, default and suffix; the stepped knobs' ranges are
        // replaced further down.
        knob = std::make_unique<KnobComponent> (row.title, row.minimum, row.maximum, row.defaultValue, row.suffix);

        if (row.valueText != nullptr)
            knob->setTextFromValueFunction (row.valueText);

        knob->slider.setTooltip (row.tooltip);
        // Captures a reference to the panel's own unique_ptr member, not a copy, so the handler
        // follows the knob for as long as the panel exists.
        knob->slider.onValueChange = [this, &knob, apply = row.apply]
        {
            // apply writes the voice or the send callback; updateValueLabel then redraws the
            // knob's text.
            apply (*this, knob->slider.getValue());
            knob->updateValueLabel();
        };
        knob->titleOnTop = true;
        // Lays the knob out again so the title-on-top placement takes effect.
        knob->resized();
        knob->slider.setComponentID ("dots");
        knob->slider.setColour (juce::Slider::thumbColourId, juce::Colour (TromvaleColours::ringGreen));
        knob->setLabelColours (juce::Colour (TromvaleColours::cream), juce::Colour (TromvaleColours::cream));
        knob->setComponentID (row.componentId);
        addAndMakeVisible (*knob);
    };

    for (const auto& row : fq2KnobRows)
        build (row);

    // The stepped knobs move through table entries.
    pitchKnob->slider.setRange (0, 11, 1);
    // Twelve steps, 0..11, each an index into the rate table.
    modRateKnob->slider.setRange (0, 11, 1);
    // Twenty-five steps, 0..24, narrower than the row's 0..48; each is an index into the depth
    // table.
    modDepthKnob->slider.setRange (0, 24, 1);
    // Puts 0.5 s at the middle of travel across the 0.01..5 s range, so short decays get more of
    // the knob.
    decayKnob->slider.setSkewFactorFromMidPoint (0.5);

    // Built after the stepped ranges are set; these knobs keep the continuous ranges from their
    // rows.
    for (const auto& row : levelKnobRows)
        build (row);

    // The send and output knobs sit under captions of their own.
    for (auto* knob : {delaySendKnob.get(), reverbSendKnob.get(), outputKnob.get()})
        knob->setLabelColours (juce::Colours::transparentBlack, juce::Colour (TromvaleColours::cream));

    // The value labels are redrawn after setRange so the stepped knobs show table text from the
    // start.
    for (auto& knob : {&pitchKnob, &modRateKnob, &modDepthKnob})
        (*knob)->updateValueLabel();
}

//==============================================================================
void SirenPanel::toggleSend (juce::TextButton& button, KnobComponent& knob, double& saved)
{
    if (button.getToggleState())
    {
        // Restores the remembered level. sendNotificationSync runs the knob's apply, which calls
        // the mixer callback and sets the toggle from the level, so a remembered level of 0 turns
        // the toggle off again.
        knob.slider.setValue (saved, juce::sendNotificationSync);
    }
    else
    {
        // The level is remembered before zeroing so the next switch-on can bring it back.
        saved = knob.slider.getValue();
        knob.slider.setValue (0.0, juce::sendNotificationSync);
    }

    // Redraws the knob text after either branch.
    knob.updateValueLabel();
}

// The gate is closed and the hold released before the engine changes, so no note carries over into
// the new engine.
void SirenPanel::switchEngine (SirenVoice::EngineKind newEngine)
{
    voice->gate.exchange (false);
    // Set without notification so latchHold does not run; the latch is cleared directly on the
    // next line.
    holdButton.setToggleState (false, juce::dontSendNotification);
    holdLatch->set (false);

    voice->switchEngine (newEngine);
    updateEngineControls();
    updatePresetLabel();
}

// The latch records the state first; the trigger release in mouseUp and handleControl then keeps
// the gate open while it is set.
void SirenPanel::latchHold (bool on)
{
    holdLatch->set (on);

    // Opening goes through setGate; closing only clears the atomic gate flag.
    if (on)
        voice->setGate (true);
    else
        voice->gate.exchange (false);
}

// Mode 1 is manual. Its previous mode is kept in modeBeforeManual and restored when manual is
// switched off, with 2 when none was saved. The sweep restarts in both cases.
void SirenPanel::applyManual (bool on)
{
    if (on)
    {
        // Switching manual on again must not save manual itself as the mode to return to,
        // or switching it off would leave the LFO stopped.
        if (voice->mode.load() != 1)
            modeBeforeManual = voice->mode.load();

        voice->mode.exchange (1);
    }
    else
    {
        voice->mode.exchange (modeBeforeManual < 0 ? 2 : modeBeforeManual);
    }

    voice->restartSweep();
}

// Moves a knob without notification, so its apply does not run and nothing is written back to the
// voice or mixer.
void SirenPanel::setKnob (KnobComponent* knob, double value)
{
    // A field holding no number (a damaged session) leaves the knob where it is.
    if (knob == nullptr || !std::isfinite (value))
        return;

    knob->slider.setValue (value, juce::dontSendNotification);
    knob->updateValueLabel();
}

// Writes the shape and the sub flag, then redraws the selection from the voice so the buttons
// match what was stored.
void SirenPanel::setWave (int shape, bool sub)
{
    voice->waveform.exchange (shape);
    voice->subOn.exchange (sub);
    showWaveButtons();
}

void SirenPanel::setLfoWave (int shape)
{
    voice->lfoWave.exchange (shape);
    showWaveButtons();
}

// Shows the voice's state: with the sub flag set, only the sub button is lit; otherwise the button
// matching waveform is. For example waveform 2 with the sub flag clear lights saw.
void SirenPanel::showWaveButtons()
{
    const int shape = voice->waveform.load();
    const bool sub = voice->subOn.load();
    const int lfoShape = voice->lfoWave.load();

    for (int i = 0; i < 4; ++i)
    {
        waveButtons[i]->selected = i == shape && !sub;
        lfoWaveButtons[i]->selected = i == lfoShape;
    }

    // Slot 4 of waveButtons is the sub button made in buildButtons.
    waveButtons[4]->selected = sub;

    for (auto& b : waveButtons)
        b->repaint();

    for (auto& b : lfoWaveButtons)
        b->repaint();
}

void SirenPanel::showSendToggles()
{
    // The toggles say whether the siren reaches each effect at all.
    delaySendButton.setToggleState (delaySendKnob->slider.getValue() > 0.0, juce::dontSendNotification);
    // Same test for reverb: any level above zero shows the toggle on.
    reverbSendButton.setToggleState (reverbSendKnob->slider.getValue() > 0.0, juce::dontSendNotification);
}

// Writes destination flags, bit 1 for pitch and bit 4 for amplitude, falling back to pitch alone
// when neither is lit. When pitch is a target it also leaves manual mode and raises a rate or
// depth too small to hear.
void SirenPanel::updateModDestination()
{
    const bool p = modPitchButton.getToggleState();
    const bool a = modAmpButton.getToggleState();

    if (p || a)
    {
        voice->modDestFlags.exchange ((p ? 1 : 0) | (a ? 4 : 0));

        // Amplitude alone needs none of the pitch-sweep adjustments below.
        if (!p)
            return;
    }
    else
    {
        voice->modDestFlags.exchange (1);
    }

    // The LFO sweeps the pitch again: leave manual mode and make the sweep audible.
    if (voice->mode.load() == 1)
    {
        // Mode 2 is the value applyManual falls back to when no previous mode was saved.
        voice->mode.exchange (2);
        voice->restartSweep();
        manualButton.setToggleState (false, juce::dontSendNotification);
    }

    // Any rate under 0.05 Hz is raised to 0.5 Hz, and the knob moves to the table step nearest 0.5
    // without writing back.
    if (voice->modRate.load() < 0.05f)
    {
        voice->modRate.exchange (0.5f);
        setKnob (modRateKnob.get(), nearestIndexInTable (fq2RateSteps, fq2NumRateSteps, 0.5));
    }

    // Any depth under one semitone becomes 12; the knob is moved without notification so its apply
    // does not rewrite the depth.
    if (voice->modDepth.load() < 1.0f)
    {
        voice->modDepth.exchange (12.0f);
        setKnob (modDepthKnob.get(), 12.0);
    }
}

// Lists the components that belong only to the FQ2 engine, hidden while FQ1 is active. Knob
// entries are null until buildKnobs has run.
std::vector<juce::Component*> SirenPanel::fq2Controls()
{
    std::vector<juce::Component*> list{pitchKnob.get(), modRateKnob.get(), modDepthKnob.get(), toneKnob.get(),
                                       glideKnob.get(), decayKnob.get(),   wobRateKnob.get(),  wobbleKnob.get()};

    for (auto& b : waveButtons)
        list.push_back (b.get());

    for (auto& b : lfoWaveButtons)
        list.push_back (b.get());

    for (auto* b : {&modPitchButton, &modAmpButton, &retrigButton, &manualButton, &bendButton})
        list.push_back (b);

    return list;
}

// Reads the engine from the voice and shows either the FQ2 controls or the droma panel. Null
// entries are skipped, and the layout is redone because visibility changed.
void SirenPanel::updateEngineControls()
{
    const bool isFq1 = voice->engine.load() == (int) SirenVoice::EngineKind::fq1;

    fq1EngineButton.setToggleState (isFq1, juce::dontSendNotification);
    fq2EngineButton.setToggleState (!isFq1, juce::dontSendNotification);

    for (auto* c : fq2Controls())
        if (c != nullptr)
            c->setVisible (!isFq1);

    if (dromaPanel != nullptr)
    {
        dromaPanel->setVisible (isFq1);

        // The droma panel is refreshed only when it becomes the visible editor.
        if (isFq1)
            dromaPanel->refreshFromEngine();
    }

    resized();
    repaint();
}

// Reads every setting back into the controls without notifications. Pitch and rate are stored as
// frequencies, so they map to the nearest table index.
void SirenPanel::refreshFromEngine()
{
    updateEngineControls();

    // A non-finite stored value becomes NaN, which setKnob ignores, so the knob stays where it
    // was.
    auto stepOf = [] (const double* table, int count, float x)
    { return std::isfinite (x) ? (double) nearestIndexInTable (table, count, x) : std::nan (""); };

    setKnob (pitchKnob.get(), stepOf (fq2PitchSteps, fq2NumPitchSteps, voice->pitch.load()));
    setKnob (modRateKnob.get(), stepOf (fq2RateSteps, fq2NumRateSteps, voice->modRate.load()));
    setKnob (modDepthKnob.get(), voice->modDepth.load());
    setKnob (toneKnob.get(), voice->tone.load());
    setKnob (glideKnob.get(), voice->porta.load());
    setKnob (decayKnob.get(), voice->decay.load());
    setKnob (outputKnob.get(), voice->volume.load());
    setKnob (wobRateKnob.get(), voice->lfo2Rate.load());
    setKnob (wobbleKnob.get(), voice->lfo2Depth.load());
    setKnob (delaySendKnob.get(), mixer->delaySend.load());
    setKnob (reverbSendKnob.get(), mixer->reverbSend.load());
    // Runs after the send knobs are set, because the toggles are derived from their values.
    showSendToggles();
    showWaveButtons();

    const int destFlags = voice->modDestFlags.load();
    modPitchButton.setToggleState ((destFlags & 1) != 0, juce::dontSendNotification);
    modAmpButton.setToggleState ((destFlags & 4) != 0, juce::dontSendNotification);
    manualButton.setToggleState (voice->mode.load() == 1, juce::dontSendNotification);
    retrigButton.setToggleState (voice->lfoRetrig.load(), juce::dontSendNotification);
    // The hold button shows the shared latch, which may have been set while this window was
    // closed.
    holdButton.setToggleState (holdLatch->isLatched(), juce::dontSendNotification);

    // The arrows step on from the rows last applied, whatever changed the sound since.
    fq1PresetIndex = soundName->fq1ArrowRow();
    fq2PresetIndex = soundName->fq2ArrowRow();

    // Refreshes the compact echo block only when the mixer has a delay.
    if (miniDelay != nullptr)
        miniDelay->refreshFromEngine();

    repaint();
}

//==============================================================================
void SirenPanel::handleControl (const juce::String& id, bool on)
{
    // Index i in each table is the shape number written to the voice.
    static const char* const waveIds[4] = {"siren_wave_sine", "siren_wave_tri", "siren_wave_saw", "siren_wave_pulse"};
    static const char* const lfoIds[4] = {"siren_lfo_sine", "siren_lfo_tri", "siren_lfo_saw", "siren_lfo_pulse"};

    // The trigger closes the gate on release unless the hold latch is set.
    if (id == "siren_trigger")
    {
        triggerButton.setToggleState (on, juce::dontSendNotification);
        repaint();

        if (on)
        {
            // Every trigger starts the note from rest.
            voice->reset();
            voice->setGate (true);
        }
        else if (!holdLatch->isLatched())
        {
            voice->gate.exchange (false);
        }
    }
    else if (id == "siren_spin")
    {
        // The echo is spun before the button state is shown; spinActive records the last commanded
        // state.
        spinEcho (on);
        spinButton.setToggleState (on, juce::dontSendNotification);
        repaint();
        spinActive = on;
    }
    else if (id == "siren_delaysend")
    {
        // Unlike the other toggles here, this one notifies, so the send button's listeners run as
        // they would for a click.
        delaySendButton.setToggleState (on, juce::sendNotificationSync);
    }
    else if (id == "siren_reverbsend")
    {
        reverbSendButton.setToggleState (on, juce::sendNotificationSync);
    }
    else if (id == "siren_hold")
    {
        // Shows the latch state and then applies it through latchHold, as the hold button's own
        // click does.
        holdButton.setToggleState (on, juce::dontSendNotification);
        repaint();
        latchHold (on);
    }
    else if (id == "siren_retrig")
    {
        retrigButton.setToggleState (on, juce::dontSendNotification);
        repaint();
        voice->lfoRetrig.exchange (on);
    }
    else if (id == "siren_manual")
    {
        manualButton.setToggleState (on, juce::dontSendNotification);
        repaint();
        applyManual (on);
    }
    else if (id == "siren_mod_pitch" || id == "siren_mod_amp")
    {
        (id == "siren_mod_pitch" ? modPitchButton : modAmpButton).setToggleState (on, juce::dontSendNotification);
        repaint();
        voice->modDestFlags.exchange ((modAmpButton.getToggleState() ? 4 : 0) |
                                      (modPitchButton.getToggleState() ? 1 : 0));
    }
    else if (id == "siren_bend")
    {
        bendButton.setToggleState (on, juce::dontSendNotification);
        repaint();
        voice->bend.exchange (on);
    }
    else if (id == "siren_sub")
    {
        // Only the sub flag changes; the oscillator shape stays as it was, and the refresh redraws
        // the wave buttons.
        voice->subOn.exchange (on);
        refreshFromEngine();
    }
    else if (id == "siren_engine" || id == "siren_engine2")
    {
        // Only an "on" switches the engine; an "off" for either id does nothing.
        if (on)
            switchEngine (id == "siren_engine" ? SirenVoice::EngineKind::fq1 : SirenVoice::EngineKind::fq2);
    }
    else if (id == "siren_wailf")
    {
        // The four hold flags below are written straight into the se1 fields of the voice.
        voice->se1.wailFastHold.exchange (on);
    }
    else if (id == "siren_wails")
    {
        voice->se1.wailSlowHold.exchange (on);
    }
    else if (id == "siren_rise")
    {
        voice->se1.riseHold.exchange (on);
    }
    else if (id == "siren_dive")
    {
        voice->se1.diveHold.exchange (on);
    }
    else
    {
        // Matches the remaining ids against the wave and LFO tables and stops at the first match.
        // The sub flag is left unchanged, and unknown ids do nothing.
        for (int i = 0; i < 4; ++i)
        {
            if (id == waveIds[i] || id == lfoIds[i])
            {
                (id == waveIds[i] ? voice->waveform : voice->lfoWave).exchange (i);
                refreshFromEngine();
                return;
            }
        }
    }
}

//==============================================================================
void SirenPanel::timerCallback()
{
    const bool gate = voice->gate.load();
    // The meter shows the output knob's setting scaled by 0.8 while the gate is open, not a
    // measured signal: a knob at 0.75 shows 0.6.
    const float level = gate ? (float) outputKnob->slider.getValue() * 0.8f : 0.0f;
    vuMeter.setLevels (level, level);
    display.captureDisplayHistory (*voice);

    // A latch ends once anything else has taken the gate away; the instrument's own tick may
    // have ended it already, with this window shut or open.
    holdLatch->followGate (*voice);

    // The button is only updated when it differs from the latch, which avoids a state change on
    // every tick.
    if (holdButton.getToggleState() != holdLatch->isLatched())
        holdButton.setToggleState (holdLatch->isLatched(), juce::dontSendNotification);

    repaintWhatMoved();
}

// Receives presses on the panel and, through the listeners added in buildButtons, on the trigger,
// spin and bend buttons. e.originalComponent tells them apart.
void SirenPanel::mouseDown (const juce::MouseEvent& e)
{
    if (toggleOnExpandBoxClick (*this, e.getPosition(), 4))
        return;

    // The display menu area is tested only when it has a size.
    if (displayMenuButtonArea.getWidth() > 0 && displayMenuButtonArea.getHeight() > 0 &&
        displayMenuButtonArea.contains (e.x, e.y))
    {
        showDisplayMenu();
        return;
    }

    if (e.originalComponent == &triggerButton)
    {
        // Every press is a rising edge, so a latched note restarts its sweep too.
        voice->setGate (false);
        // Closing and reopening gives setGate a rising edge even when a latched gate is already
        // open.
        voice->setGate (true);
    }
    else if (e.originalComponent == &bendButton)
    {
        voice->bend.exchange (true);
    }
    else if (e.originalComponent == &spinButton)
    {
        spinEcho (true);
    }
}

// Ends the held actions begun in mouseDown.
void SirenPanel::mouseUp (const juce::MouseEvent& e)
{
    if (e.originalComponent == &triggerButton)
    {
        // A latched note keeps sounding after the trigger is released.
        if (!holdLatch->isLatched())
            voice->gate.exchange (false);
    }
    else if (e.originalComponent == &bendButton)
    {
        voice->bend.exchange (false);
    }
    else if (e.originalComponent == &spinButton)
    {
        spinEcho (false);
    }
}

// Does nothing when the mixer has no delay.
void SirenPanel::spinEcho (bool on)
{
    if (miniDelay == nullptr)
        return;

    // A spin throws the echo even when it was switched off.
    if (on)
        miniDelay->switchEchoOn();

    // Spin is set for both press and release, so release pulls the echo back.
    miniDelay->setSpin (on);
}

namespace
{
// The display-mode menu: item id, caption and the mode it chooses; a null caption is a separator.
struct DisplayMenuItem
{
    int id;
    const char* text;
    int mode;
};

// Ids need not follow row order. The separator row is skipped by displayModeChosen, so a dismissed
// menu, which reports 0, changes nothing.
const DisplayMenuItem displayMenuItems[] = {
    {1, "Pitch over time", SirenDisplay::pitchOverTime},
    {2, "Scrolling waveform", SirenDisplay::scrollingWaveform},
    {3, "Split: wave + pitch", SirenDisplay::split},
    {5, "Note ladder", SirenDisplay::noteLadder},
    {0, nullptr, -1},
    {4, "Classic (original)", SirenDisplay::classic},
};
} // namespace

// Ticks the item whose mode equals the current display mode.
juce::PopupMenu SirenPanel::createDisplayMenu() const
{
    juce::PopupMenu menu;

    for (const auto& item : displayMenuItems)
    {
        if (item.text == nullptr)
            menu.addSeparator();
        else
            menu.addItem (item.id, item.text, true, displayMode == item.mode);
    }

    return menu;
}

// Looks up the chosen id among the captioned items; an id with no match leaves the mode unchanged.
void SirenPanel::displayModeChosen (int menuResult)
{
    for (const auto& item : displayMenuItems)
    {
        if (item.text != nullptr && item.id == menuResult)
        {
            displayMode = item.mode;
            repaint();
        }
    }
}

// Shows the menu beside the display's menu button without blocking and applies the choice when it
// returns.
void SirenPanel::showDisplayMenu()
{
    // A panel closed while its menu is open is not told the result.
    juce::Component::SafePointer<SirenPanel> safe (this);
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
        localAreaToGlobal (displayMenuButtonArea));

    createDisplayMenu().showMenuAsync (options,
                                       [safe] (int result)
                                       {
                                           // The result is ignored if the panel was destroyed
                                           // while the menu was open.
                                           if (safe != nullptr)
                                               safe->displayModeChosen (result);
                                       });
}

// Converts the step's frequency to a note number with A = 440 Hz as 69: 440 Hz gives 69 and 220 Hz
// gives 57. max with 1 keeps the logarithm finite.
juce::String SirenPanel::pitchStepText (double v)
{
    const double f = fq2PitchSteps[stepIndex (v, fq2NumPitchSteps)];
    return SirenDisplay::noteText (12.0 * std::log2 (std::max (f, 1.0) / 440.0) + 69.0);
}

juce::String SirenPanel::rateStepText (double v)
{
    // Two decimal places, e.g. "0.50 Hz".
    return juce::String (fq2RateSteps[stepIndex (v, fq2NumRateSteps)], 2) + " Hz";
}

// Truncates the table value to whole semitones; 0 reads "OFF".
juce::String SirenPanel::depthStepText (double v)
{
    const int c = (int) fq2DepthSteps[stepIndex (v, fq2NumDepthSteps)];
    return c == 0 ? juce::String ("OFF") : juce::String (c) + " st";
}

//==============================================================================
SirenPanel::WaveButton::WaveButton (int shapeToShow, juce::Colour accent) : SelectorCell (accent), shape (shapeToShow)
{
}

// Delegates with the same accent colour the oscillator rows use.
SirenPanel::WaveButton::WaveButton (int shapeToShow) :
    WaveButton (shapeToShow, juce::Colour (TromvaleColours::ringGreen))
{
}

// The address the logo opens.
const char* const SirenPanel::LogoHotspot::makerAddress = "https://fenmarq.example/siren";

SirenPanel::LogoHotspot::LogoHotspot()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Any press on the logo opens the address in the default browser.
void SirenPanel::LogoHotspot::mouseDown (const juce::MouseEvent&)
{
    juce::URL (makerAddress).launchInDefaultBrowser();
}
