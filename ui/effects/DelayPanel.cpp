/*
 * Builds the tape-echo panel and wires every knob, switch and band toggle to write the TapeDelay
 * directly as soon as it moves. The constructor sets up knobs, buttons, tempo controls and preset
 * files in that order, then calls refreshFromEngine last so that the controls show the echo rather
 * than their own starting values. resized lays out either the full panel or the collapsed row, and
 * paint draws the frame, the meter caption and the collapsed level strip with its summary. A 66 ms
 * timer re-reads the send flags, the meter level and the BPM text, and it asks the motion record
 * to repaint whatever has changed.
 */
#include "DelayPanel.h"
#include "DelayFactoryPresets.h"
#include "DelayPresetFile.h"

#include <cmath>

#include "TapeCharacterCallout.h"
#include "TempoSync.h"
#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/TromvaleColours.h"

namespace
{
constexpr juce::uint32 delayOnColour = TromvaleColours::lampOrange;    // the DELAY switch lit
constexpr juce::uint32 tapeCharacterGrey = TromvaleColours::greyGlyph; // TAPE CHARACTER button face
constexpr juce::uint32 echoAccent = 0xffefa403;                        // the panel's accent bar
constexpr juce::uint32 presetScreenGround = TromvaleColours::slotBlack;
constexpr juce::uint32 presetScreenText = TromvaleColours::screenGreen;
constexpr juce::uint32 arrowGround = TromvaleColours::brownButton;

// About fifteen ticks a second, the rate at which the send toggles, the meter and the BPM label
// are polled.
constexpr int timerIntervalMs = 66;
constexpr float dimmedAlpha = 0.4f; // the whole panel while the echo is off
// The collapsed strip's segment count, shared by litSegmentsForLevel and the strip painter.
constexpr int stripSegments = 12;

// What a display shows of an echo field: its value within the range the echo uses, the
// bottom of that range when the field holds no number.
float shownValue (const std::atomic<float>& field, float lo, float hi)
{
    const float v = field.load();
    // isfinite rejects infinities as well as NaN, so either shows the bottom of the range.
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : lo;
}

juce::Font monoFont (float height, int style)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, style);
}

// Collapsed strip: green up to segment 8, amber 9 and 10, orange at the top.
juce::Colour stripSegmentColour (int i)
{
    if (i <= 8)
        return juce::Colour (TromvaleColours::ledGreen);

    // With twelve segments indexed 0..11, this gives nine green, two amber and one orange.
    return juce::Colour (i <= 10 ? TromvaleColours::ledAmber : TromvaleColours::ledOrange);
}
} // namespace

//==============================================================================
//==============================================================================
DelayPanel::DelayPanel (TapeDelay* delayToControl, TempoState* tempoRecord, PresetScreenName* screenNameToShow) :
    delay (delayToControl), tempo (tempoRecord), presetLibrary (DelayPresetFile::kind),
    screenName (screenNameToShow != nullptr ? screenNameToShow : &ownScreenName)
{
    // Every callback below dereferences both pointers without checking them, so both must be
    // non-null; the assertion fires only in debug builds.
    jassert (delay != nullptr && tempo != nullptr);
    // Timer callbacks run on the message thread, so the first tick cannot arrive until this
    // constructor has returned and every control exists.
    startTimer (timerIntervalMs);

    // The knobs come first because the division box's callback, set up later, writes into
    // timeKnob.
    setUpKnobs();
    setUpButtons();
    setUpTempoControls();

    addAndMakeVisible (vuMeter);

    // SAVE, LOAD and INIT act on mouse press rather than release, like the panel's other buttons.
    for (auto* b : {&saveButton, &loadButton, &initButton})
    {
        b->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*b);
    }

    saveButton.setTooltip ("Save the current delay settings as a preset file.");
    loadButton.setTooltip ("Load a delay preset from a file.");
    initButton.setTooltip ("Reset the delay to its default (init) settings.");
    initButton.onClick = [this] { resetToDefault(); };
    setUpPresetFiles();

    // Every window opens on the echo as it is, not on the knobs' own starting values.
    refreshFromEngine();
}

DelayPanel::~DelayPanel() = default;

void DelayPanel::setUpKnobs()
{
    timeKnob = std::make_unique<KnobComponent> ("TIME", timeMinMs, timeMaxMs, timeDefaultMs, "ms");
    // Feedback runs past 1.0, up to 1.15. These defaults show only until refreshFromEngine, at the
    // end of the constructor, loads the echo's values.
    feedbackKnob = std::make_unique<KnobComponent> ("FEEDBACK", 0.0, 1.15, 0.31);
    wetKnob = std::make_unique<KnobComponent> ("WET", 0.0, 1.0, 1.0);
    toneKnob = std::make_unique<KnobComponent> ("TONE", 0.0, 1.0, 0.0);
    outputKnob = std::make_unique<KnobComponent> ("OUTPUT", 0.0, 1.0, 1.0);

    for (auto* knob : {timeKnob.get(), feedbackKnob.get(), wetKnob.get(), toneKnob.get(), outputKnob.get()})
    {
        addAndMakeVisible (*knob);
        knob->titleOnTop = true;
        // Called by hand so the title moves to the top at once, before the panel first lays the
        // knob out.
        knob->resized();
        knob->setDotsStyle (juce::Colours::transparentBlack);
    }

    timeKnob->slider.setSkewFactorFromMidPoint (timeMidMs);
    timeKnob->slider.onValueChange = [this] { onTimeKnobChanged(); };

    addAndMakeVisible (modeSwitch);
    modeSwitch.onChange = [this] (bool isSync) { setSyncMode (isSync); };

    // Percent of the float the echo holds, so 0.9 reads 90% rather than 89% through widening.
    feedbackKnob->setTextFromValueFunction ([] (double v) { return juce::String ((int) ((float) v * 100.0f)) + "%"; });
    feedbackKnob->slider.onValueChange = [this]
    {
        const auto v = (float) feedbackKnob->slider.getValue();
        delay->setFeedback (v);
        feedbackKnob->updateValueLabel();

        // Listeners get the float exactly as the echo was given it, before the broader
        // time-or-feedback notice goes out.
        if (onFeedbackChanged)
            onFeedbackChanged (v);

        tellTimeOrFeedbackChanged();
    };

    timeKnob->slider.setTooltip ("Echo time in milliseconds (1-1000 ms). Ignored while SYNC is engaged.");
    feedbackKnob->slider.setTooltip ("Echo feedback. Past 100% = safe self-oscillation (sustained tape howl).");
    wetKnob->slider.setTooltip ("Echo wet level - amount of delayed signal in the output.");
    toneKnob->slider.setTooltip ("Echo tone - darkens the repeats (high-frequency damping in the feedback path). "
                                 "0 = bright, higher = darker.");
    outputKnob->slider.setTooltip ("Echo output level.");

    wetKnob->slider.onValueChange = [this]
    {
        // WET, TONE and OUTPUT store straight into the echo's atomics instead of calling setters,
        // so each value is clamped to 0..1 here.
        delay->mix = juce::jlimit (0.0f, 1.0f, (float) wetKnob->slider.getValue());
        wetKnob->updateValueLabel();
    };

    toneKnob->slider.onValueChange = [this]
    {
        delay->damp = juce::jlimit (0.0f, 1.0f, (float) toneKnob->slider.getValue());
        // The filter is recomputed from damp after damp is stored, so these two lines must stay in
        // this order.
        delay->updateDampingFilter();
        toneKnob->updateValueLabel();
    };

    outputKnob->slider.onValueChange = [this]
    {
        delay->output = juce::jlimit (0.0f, 1.0f, (float) outputKnob->slider.getValue());
        outputKnob->updateValueLabel();
    };
}

void DelayPanel::setUpButtons()
{
    delayToggle.setButtonText ("DELAY");
    delayToggle.setComponentID ("delay_on");
    delayToggle.setColour (juce::TextButton::buttonOnColourId, juce::Colour (delayOnColour));
    delayToggle.setTooltip ("Enable/disable the tape delay effect");
    // The switch shows the echo as it is: opening the window must not bring back an echo that
    // the restored session had switched off.
    showEchoSwitch();
    delayToggle.onClick = [this]
    {
        // The toggle's state goes into the echo first; showEchoSwitch then reads it back, so the
        // switch and the panel's dimming follow what the echo holds.
        delay->enabled = delayToggle.getToggleState();
        showEchoSwitch();
    };

    infToggle.setToggleState (delay->freeze.load(), juce::dontSendNotification);
    infToggle.setTooltip ("Infinite repeat - freeze the current delay loop into an endless cycle");
    infToggle.onClick = [this] { delay->setFreeze (infToggle.getToggleState()); };

    sampleHoldToggle.setTooltip (
        "Sample & Hold modulation - randomly re-pitches the echo for a glitchy, stepped dub effect.");
    sampleHoldToggle.onClick = [this] { delay->setSampleAndHold (sampleHoldToggle.getToggleState()); };

    tapeCharacterButton.setColour (juce::TextButton::buttonColourId, juce::Colour (tapeCharacterGrey));
    tapeCharacterButton.setTooltip ("Open the Tape Character window (wow, flutter, drive, head response and S+H).");
    tapeCharacterButton.onClick = [this] { showTapeCharacter(); };

    send1Toggle.setTooltip ("Send Deck 1 into the delay.");
    send1Toggle.onClick = [this]
    {
        delay->send1 = send1Toggle.getToggleState();
        // The repaint is needed because the frame's active accent comes from isSending, which
        // reads these two toggles.
        repaint();
    };
    send2Toggle.setTooltip ("Send Deck 2 into the delay.");
    send2Toggle.onClick = [this]
    {
        delay->send2 = send2Toggle.getToggleState();
        repaint();
    };

    // The band toggles start with LOW off and MID and HIGH on, without writing the echo.
    // refreshFromEngine, at the end of construction, then shows the echo's own band flags.
    const struct
    {
        juce::TextButton* toggle;
        std::atomic<bool>* band;
        bool initiallyOn;
        const char* tooltip;
    } bands[] = {
        {&bandLowToggle, &delay->bandLow, false, "Send the LOW crossover band into the delay."},
        {&bandMidToggle, &delay->bandMid, true, "Send the MID crossover band into the delay."},
        {&bandHighToggle, &delay->bandTop, true, "Send the HIGH crossover band into the delay."},
    };

    for (const auto& b : bands)
    {
        b.toggle->setToggleState (b.initiallyOn, juce::dontSendNotification);
        b.toggle->setTooltip (b.tooltip);
        b.toggle->onClick = [this, toggle = b.toggle, band = b.band] { onBandToggleClicked (*toggle, *band); };
    }

    juce::Button* const inOrder[] = {&delayToggle,         &infToggle,     &sampleHoldToggle,
                                     &tapeCharacterButton, &send1Toggle,   &send2Toggle,
                                     &bandLowToggle,       &bandMidToggle, &bandHighToggle};
    for (auto* b : inOrder)
    {
        b->setTriggeredOnMouseDown (true);
        // Every button here latches its state on click except TAPE CHARACTER, which opens a
        // call-out instead.
        b->setClickingTogglesState (b != &tapeCharacterButton);
        addAndMakeVisible (*b);
    }
}

void DelayPanel::setUpTempoControls()
{
    tapButton.setComponentID ("delay_tap");
    tapButton.setTooltip ("Tap tempo - tap repeatedly to set the echo time by ear.");
    tapButton.onClick = [this] { tapTempo(); };

    syncButton.setClickingTogglesState (true);
    syncButton.setTooltip ("Lock the echo time to the tempo instead of free-running milliseconds.");
    syncButton.onClick = [this] { handleSyncButton(); };
    syncEnabled = false;

    bpmLabel.setFont (monoFont (11.0f, juce::Font::bold));
    bpmLabel.setColour (juce::Label::textColourId, juce::Colour (TromvaleColours::cream));
    bpmLabel.setJustificationType (juce::Justification::centred);

    // Item ids start at 1 and follow table order; in SYNC, onTimeKnobChanged treats the TIME
    // knob's value as one of these ids.
    for (const auto& division : syncDivisions)
        divisionBox.addItem (division.text, divisionBox.getNumItems() + 1);

    divisionBox.setSelectedId (defaultSyncDivisionId, juce::dontSendNotification);
    divisionBox.setTooltip ("Note division used when SYNC is on - sets the echo time as a musical fraction of the "
                            "tempo (1/4, 1/8, dotted, etc.).");
    divisionBox.onChange = [this]
    {
        if (!syncEnabled)
            return;

        // The knob follows the box silently, so onTimeKnobChanged does not run again and reselect
        // the box; the echo time is then recomputed once.
        timeKnob->slider.setValue (selectedDivisionId(), juce::dontSendNotification);
        timeKnob->updateValueLabel();
        updateSyncedDelayTime();
    };

    dotToggle.setTooltip ("Dotted note - lengthens the synced echo division by half (e.g. 1/8 becomes a dotted 1/8).");
    dotToggle.onStateChange = [this]
    {
        // DOT matters only in SYNC; outside it, the echo keeps its free-running time.
        if (syncEnabled)
            updateSyncedDelayTime();
    };

    for (auto* b : std::initializer_list<juce::Button*>{&tapButton, &syncButton})
    {
        b->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*b);
    }

    addAndMakeVisible (bpmLabel);
    addAndMakeVisible (divisionBox);
    dotToggle.setTriggeredOnMouseDown (true);
    addAndMakeVisible (dotToggle);
}

//==============================================================================
void DelayPanel::onTimeKnobChanged()
{
    const double v = timeKnob->slider.getValue();

    if (syncEnabled)
    {
        // In SYNC the knob steps through the note divisions.
        const int d = (int) juce::jlimit (1.0, (double) numSyncDivisions, v);

        // The box is changed silently and only when it differs, so its onChange does not fire and
        // set the knob back.
        if (d != divisionBox.getSelectedId())
            divisionBox.setSelectedId (d, juce::dontSendNotification);

        updateSyncedDelayTime();
    }
    else
    {
        // When free-running, the value goes to the echo clamped to 1..2000 ms, the same range the
        // collapsed summary shows.
        delay->setDelayMs ((float) juce::jlimit (1.0, 2000.0, v));
        tellTimeOrFeedbackChanged();
    }

    timeKnob->updateValueLabel();
}

void DelayPanel::tellTimeOrFeedbackChanged()
{
    if (onTimeOrFeedbackChanged)
        onTimeOrFeedbackChanged();
}

void DelayPanel::onBandToggleClicked (juce::Button& toggle, std::atomic<bool>& band)
{
    // The flag is stored before the routing is recomputed, and listeners then hear all three flags
    // as the echo holds them, not just the one that changed.
    band = toggle.getToggleState();
    delay->updateBandRouting();

    if (onBandsChanged)
        onBandsChanged (delay->bandLow.load(), delay->bandMid.load(), delay->bandTop.load());
}

void DelayPanel::showEchoSwitch()
{
    const bool on = delay->enabled.load();
    delayToggle.setToggleState (on, juce::dontSendNotification);
    // The alpha dims the whole panel, children included, to 40% while the echo is off.
    setAlpha (on ? 1.0f : dimmedAlpha);
}

int DelayPanel::selectedDivisionId() const
{
    return juce::jmax (0, divisionBox.getSelectedId());
}

float DelayPanel::currentMeterLevel() const
{
    const float level = getMeterLevel ? getMeterLevel() : 0.0f;
    // A missing level source, or a NaN or infinite reading, counts as silence, so the meter and
    // strip get only finite levels from here.
    return std::isfinite (level) ? level : 0.0f;
}

//==============================================================================
void DelayPanel::resized()
{
    const int w = getWidth(), h = getHeight();

    // Below 20 px in either direction the layout is skipped and every child keeps its previous
    // bounds.
    if (w < 20 || h < 20)
        return;

    // The preset screen and its arrows are styled, wired and made visible on every layout pass;
    // repeating these setters leaves the same state each time.
    presetScreen.setColour (juce::TextButton::buttonColourId, juce::Colour (presetScreenGround));
    presetScreen.setColour (juce::TextButton::textColourOffId, juce::Colour (presetScreenText));
    presetScreen.setComponentID ("preset_screen");
    presetScreen.setTooltip ("Save, load or reset delay presets");
    presetScreen.setTriggeredOnMouseDown (true);

    const struct
    {
        fqt::StepArrowButton* arrow;
        const char* tooltip;
        const char* midiParam;
    } arrows[] = {{&prevPresetArrow, "Previous preset", "delay_preset_prev"},
                  {&nextPresetArrow, "Next preset", "delay_preset_next"}};

    prevPresetArrow.onClick = [this] { stepFactoryPreset (-1); };
    nextPresetArrow.onClick = [this] { stepFactoryPreset (1); };

    for (const auto& a : arrows)
    {
        a.arrow->setColour (juce::TextButton::buttonColourId, juce::Colour (arrowGround));
        a.arrow->setColour (juce::TextButton::textColourOffId, juce::Colour (TromvaleColours::cream));
        a.arrow->setTooltip (a.tooltip);
        a.arrow->getProperties().set ("midiParam", a.midiParam);
    }

    addAndMakeVisible (presetScreen);
    addAndMakeVisible (prevPresetArrow);
    addAndMakeVisible (nextPresetArrow);

    auto area = getLocalBounds().reduced (6);
    // The top row is at most 26 px tall and leaves 12 px below it; for example, a 30 px panel gets
    // an 18 px top row.
    auto top = area.removeFromTop (juce::jmin (26, h - 12));

    // INF gets no space in either layout, yet its state is still set from the echo.
    infToggle.setBounds ({});

    top.removeFromRight (28); // the expand glyph
    delayToggle.setBounds (top.removeFromLeft (70).reduced (0, 1));
    top.removeFromLeft (4);

    if (expanded)
    {
        top.removeFromLeft (6);
        presetScreen.setBounds (top.removeFromLeft (120).reduced (0, 1));
        top.removeFromLeft (6);
        prevPresetArrow.setBounds (top.removeFromLeft (18).reduced (0, 1));
        nextPresetArrow.setBounds (top.removeFromLeft (18).reduced (0, 1));
    }
    else
    {
        for (auto* c : std::initializer_list<juce::Component*>{&presetScreen, &prevPresetArrow, &nextPresetArrow,
                                                               &tapeCharacterButton})
            c->setBounds ({});
    }

    // SAVE, LOAD and INIT take no space in either layout.
    for (auto* b : {&saveButton, &loadButton, &initButton})
        b->setBounds ({});

    if (!expanded)
    {
        // The lever keeps its last place; the collapsed panel is too low to show it.
        for (auto* c : std::initializer_list<juce::Component*>{
                 timeKnob.get(), feedbackKnob.get(), wetKnob.get(), toneKnob.get(), outputKnob.get(), &sampleHoldToggle,
                 &send1Toggle, &send2Toggle, &bandLowToggle, &bandMidToggle, &bandHighToggle, &tapButton, &syncButton,
                 &bpmLabel, &divisionBox, &dotToggle, &vuMeter})
            c->setBounds ({});
        return;
    }

    area.removeFromTop (2);
    const auto row2 = area.removeFromTop (22);
    const int y2 = row2.getY(), r2 = row2.getHeight();

    tapButton.setBounds (12, y2 + 1, 34, r2 - 2);
    bpmLabel.setBounds (52, y2, 56, r2);
    divisionBox.setBounds ({});
    syncButton.setBounds ({});
    modeSwitch.setBounds ({});

    // Places the band toggles from the panel's centre. For example, w = 600 gives 588 / 2 − 112 =
    // 182, so LOW, MID and HIGH start at 268, 308 and 348. A narrow panel (w = 300 gives 32) is
    // held at 110.
    const int bx = juce::jmax (110, (w - 12) / 2 - 112);
    bandLowToggle.setBounds (bx + 86, y2 + 1, 38, r2 - 2);
    bandMidToggle.setBounds (bx + 126, y2 + 1, 38, r2 - 2);
    bandHighToggle.setBounds (bx + 166, y2 + 1, 38, r2 - 2);

    const int tx = bandHighToggle.getRight() + 12;
    // TAPE CHARACTER is 120 px wide when that fits 10 px short of the edge, otherwise whatever
    // remains, but never under 80 px. For example, tx = 400 and w = 500 give 90.
    const int tw = tx + 120 <= w - 10 ? 120 : juce::jmax (80, w - 10 - tx);
    tapeCharacterButton.setBounds (tx, y2 + 1, tw, r2 - 2);

    area.removeFromTop (4);
    const int y3 = area.getY(), h3 = area.getHeight();

    for (auto* knob : {timeKnob.get(), feedbackKnob.get(), wetKnob.get(), toneKnob.get(), outputKnob.get()})
        knob->slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    for (auto* c : std::initializer_list<juce::Component*>{&send1Toggle, &send2Toggle, &dotToggle, &sampleHoldToggle})
        c->setBounds ({});

    area.removeFromRight (14);
    const int vx = area.removeFromRight (52).getX();
    area.removeFromRight (4);
    const int a = area.getWidth();

    const int colW = a / 5;
    // Worked through for a = 500 and h3 = 100: colW = 100 and min(68, 88) = 68, clamped to k = 66.
    // Since 5 × 114 = 570 exceeds 500, p falls back to colW = 100, and total = 500.
    const int k = juce::jlimit (20, 66, juce::jmin (h3 - 32, colW - 12));
    const int p = 5 * (k + 48) <= a ? k + 48 : colW;
    const int total = 5 * p;

    meterCaptionArea = {vx, y3 + 4, 52, 14};
    // The meter sits under its 14 px caption and is 18 px taller than a knob's dial.
    vuMeter.setBounds (vx, y3 + 18, 52, k + 18);
    vuMeter.segmentPitch = 5.0f;
    vuMeter.repaint();

    // Centres the row of five knobs in the free width. In the example above, x0 = 22 + 0 + 17 =
    // 39, so the knobs start at 39, 139, 239 and so on.
    const int x0 = 22 + (a - total) / 2 + (p - k) / 2;
    int i = 0;
    for (auto* knob : {timeKnob.get(), feedbackKnob.get(), wetKnob.get(), toneKnob.get(), outputKnob.get()})
        knob->setBounds (x0 + (i++) * p, y3 + 4, k, k + 32);

    // The lever is as tall as a knob with its title (k + 32), held to 62..86; k = 66 gives 98, cut
    // to 86.
    modeSwitch.setBounds (32, y3 + 4, 29, juce::jlimit (62, 86, k + 32));
}

//==============================================================================
void DelayPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (w <= 7 || h <= 7)
        return;

    PanelFrameStyle style;
    style.expanded = expanded;
    style.active = isSending();
    // motion records the accent this paint drew, which the timer's repaintWhatMoved compares
    // against the next time it runs.
    motion.paintedAccent (style.active);
    style.accent = juce::Colour (echoAccent);
    style.showAccentBar = true;
    drawPanelFrame (g, *this, style);

    // active is cleared before the expand glyph is drawn, so the glyph is drawn the same whether
    // or not the echo is sending.
    style.active = false;
    drawExpandGlyph (g, *this, style);

    if (!expanded)
    {
        paintCollapsedStrip (g);
        return;
    }

    // The caption is drawn only when the meter has real size, which happens only in the expanded
    // layout.
    if (vuMeter.getWidth() > 4 && vuMeter.getHeight() > 8)
    {
        g.setFont (monoFont (7.5f, juce::Font::bold).withExtraKerningFactor (0.14f));
        g.setColour (juce::Colour (0xccaaaaaa));
        g.drawText ("OUTPUT", meterCaptionArea, juce::Justification::centred, false);
    }

    if (bandLowToggle.getWidth() > 0)
    {
        // The label takes the 80 px ending 6 px to the left of LOW, on the same row as the bands.
        const auto b = bandLowToggle.getBounds();
        g.setFont (monoFont (10.0f, juce::Font::bold));
        g.setColour (juce::Colour (0xbfaaaaaa));
        g.drawText ("INPUT FILTER", juce::Rectangle<int> (b.getX() - 86, b.getY(), 80, b.getHeight()),
                    juce::Justification::centredRight, true);
    }
}

int DelayPanel::litSegmentsForLevel (float level) noexcept
{
    if (!std::isfinite (level))
        return 0;

    // The full strip is reached at level 0.4 (2.5 × 0.4 = 1). For example, 0.2 lights round(0.5 ×
    // 12) = 6 segments, and 0.03 lights round(0.9) = 1.
    return juce::roundToInt (juce::jlimit (0.0f, 1.0f, 2.5f * level) * (float) stripSegments);
}

juce::String DelayPanel::getSummaryText() const
{
    const auto bullet = juce::String::fromUTF8 ("  \xe2\x80\xa2  ");
    // With the echo at 375 ms, feedback 0.5 and mix 1.0, this reads "TIME 375ms", "FB 50%" and
    // "WET 100%" separated by bullets. Out-of-range or non-numeric fields show clamped values.
    return "TIME " + juce::String ((int) shownValue (delay->delayMs, 1.0f, 2000.0f)) + "ms" + bullet + "FB " +
           juce::String ((int) (shownValue (delay->feedback, 0.0f, 1.15f) * 100.0f)) + "%" + bullet + "WET " +
           juce::String ((int) (shownValue (delay->mix, 0.0f, 1.0f) * 100.0f)) + "%";
}

void DelayPanel::paintCollapsedStrip (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto strip = stripNow();
    // The strip about to be drawn is recorded so that the timer can tell whether it has changed
    // since.
    motion.paintedStrip (strip);

    g.setColour (juce::Colour (0xff030403));
    g.fillRoundedRectangle (EffectPanelMotion::stripBounds (w, h), 2.0f);

    for (int i = 0; i < stripSegments; ++i)
    {
        g.setColour (stripSegmentColour (i).withAlpha (i < strip.lit ? strip.pulse : 0.25f));
        // Segments sit 9 px apart and are 7 px wide, so the twelve of them span 106 px, from w −
        // 167 to w − 61.
        g.fillRoundedRectangle (w - 167.0f + 9.0f * (float) i, h / 2.0f - 1.5f, 7.0f, 3.0f, 0.8f);
    }

    const auto summary = getSummaryText();
    motion.paintedSummary (summary);
    g.setFont (monoFont (12.0f, juce::Font::plain));
    g.setColour (juce::Colour (0xd9e8dcc8));
    g.drawText (summary, summaryArea(), juce::Justification::centred, true);
}

bool DelayPanel::isSending() const
{
    return send1Toggle.getToggleState() || send2Toggle.getToggleState();
}

EffectPanelMotion::Strip DelayPanel::stripNow() const
{
    // Lit segments breathe slowly so a quiet echo still shows it is alive.
    const auto pulse = (float) (0.7 + 0.3 * std::sin (0.008 * juce::Time::getMillisecondCounterHiRes()));
    return EffectPanelMotion::stripFor (litSegmentsForLevel (currentMeterLevel()), pulse);
}

juce::Rectangle<int> DelayPanel::summaryArea() const
{
    return {110, 0, getWidth() - 180, getHeight()};
}

//==============================================================================
void DelayPanel::timerCallback()
{
    // The send flags are re-read every tick, so changes made to the echo outside this panel show
    // within one tick.
    send1Toggle.setToggleState (delay->send1.load(), juce::dontSendNotification);
    send2Toggle.setToggleState (delay->send2.load(), juce::dontSendNotification);

    const float level = currentMeterLevel();
    vuMeter.setLevels (level, level);

    const auto text = bpmText (tempo->bpm);

    if (text != bpmLabel.getText())
    {
        bpmLabel.setText (text, juce::dontSendNotification);

        // The synced echo time is recomputed only when the BPM text changes, not on every tick,
        // and only with a positive tempo.
        if (syncEnabled && tempo->bpm > 0.0)
            updateSyncedDelayTime();
    }

    // Handing over the current accent, strip and summary lets motion compare them with what the
    // last paint recorded.
    motion.repaintWhatMoved (*this, expanded, isSending(), stripNow(), getSummaryText(), summaryArea());
}

void DelayPanel::refreshFromEngine()
{
    setKnobsShown (delay->delayMs.load(), delay->feedback.load(), delay->mix.load(), delay->damp.load(),
                   delay->output.load());

    // Each toggle is set silently, so no onClick runs and nothing is written back into the echo
    // while its state is being read.
    const struct
    {
        juce::Button* button;
        const std::atomic<bool>* flag;
    } toggles[] = {{&send1Toggle, &delay->send1},       {&send2Toggle, &delay->send2},
                   {&bandLowToggle, &delay->bandLow},   {&bandMidToggle, &delay->bandMid},
                   {&bandHighToggle, &delay->bandTop},  {&infToggle, &delay->freeze},
                   {&sampleHoldToggle, &delay->sandHOn}};

    for (const auto& t : toggles)
        t.button->setToggleState (t.flag->load(), juce::dontSendNotification);

    showEchoSwitch();
    showRecordedName();
    repaint();
}

void DelayPanel::showRecordedName()
{
    presetIndex = PresetLibrary::showRecordedName (*screenName, delayFactoryPresets, presetName, presetScreen);
}

void DelayPanel::mouseDown (const juce::MouseEvent& e)
{
    toggleOnExpandBoxClick (*this, e.getPosition(), 6);
}

//==============================================================================
void DelayPanel::showTapeCharacter()
{
    // The call-out edits the same echo this panel controls and is placed against the button's
    // position on screen.
    tapeCharacterCallOut.launch (std::make_unique<TapeCharacterCallout> (*delay),
                                 tapeCharacterButton.getScreenBounds());
}
