/*
 * Runs the spring reverb's panel: its buttons and knobs write the SpringReverb it is given (atomic
 * stores and its setters) as they are used, while refreshFromEngine and a 66 ms timer read it back
 * with silent sets, so reading never writes. The panel has two faces: collapsed, only the ON
 * toggle keeps a place and paint draws a pulsing level strip and a DECAY / DAMP / WET summary;
 * expanded, resized lays out the header, band row, six sound knobs, the output-filter column and
 * the meter. Factory sounds reach the tank through the preset arrows, the three quick slots and
 * selectFactoryPreset. The output filter's knob is turned into a type and cutoff by
 * OutputFilterSetting and written to the reverb's outFilt.
 */
#include "ReverbPanel.h"

#include "ReverbFactoryPresets.h"
#include "ReverbPresetFile.h"
#include "engine/dsp/SpringReverb.h"
#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
// About 15 ticks a second, for the meter, the strip's pulse and the send toggles.
constexpr int timerIntervalMs = 66;
// Shared by the three quick slots, so lighting one unlights the other two.
constexpr int quickSlotRadioGroup = 42;
// The whole panel's alpha while the reverb is switched off.
constexpr float dimmedAlpha = 0.4f;

// Colours the panel names for itself.
constexpr juce::uint32 crashColour = TromvaleColours::fireOrange;
constexpr juce::uint32 crashTextColour = TromvaleColours::emberOrange;
constexpr juce::uint32 screenGround = TromvaleColours::slotBlack;
constexpr juce::uint32 arrowGround = TromvaleColours::brownButton;
constexpr juce::uint32 stepTextOff = 0xff6ed080;
constexpr juce::uint32 stepTextOn = TromvaleColours::greenInk;
constexpr juce::uint32 captionCream = 0xd9e8dcc8;
constexpr juce::uint32 meterCaptionGrey = 0xcc999999;
constexpr juce::uint32 inputCaptionGrey = 0xbfaaaaaa;
// Transparent: the divider's gradient reaches alpha 0x4c only at its middle and fades to this at
// both ends.
constexpr juce::uint32 dividerColour = 0x00f0e6d0;
constexpr juce::uint32 stripGround = 0xff030403;
constexpr juce::uint32 stripGreen = TromvaleColours::ledGreen;
constexpr juce::uint32 stripAmber = TromvaleColours::ledAmber;
constexpr juce::uint32 stripOrange = TromvaleColours::ledOrange;

juce::Font monoFont (float height, int style)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, style);
}

// Whole percent, truncated toward zero as the summary line shows it.
int truncatedPercent (float value)
{
    // Clamping before the cast keeps the conversion in range, and non-finite values show 0. E.g.
    // 0.456 gives 45.6, shown as 45.
    const float p = value * 100.0f;
    return std::isfinite (p) ? (int) std::clamp (p, -1.0e6f, 1.0e6f) : 0;
}

void showOnKnob (KnobComponent& knob, float value)
{
    // Silent set: the knob's onValueChange, which writes the engine, does not run, so showing a
    // value never writes it back. A non-finite value leaves the knob where it is; the label
    // refreshes either way.
    if (std::isfinite (value))
        knob.slider.setValue (value, juce::dontSendNotification);

    knob.updateValueLabel();
}

// Whether two knob positions ask for the same filter: off, or the same type at the same point.
bool selectSameSetting (const OutputFilterSetting& a, const OutputFilterSetting& b)
{
    // An open setting matches any other open one, whatever type or cutoff either carries: OPEN LP
    // at 20000 Hz matches OPEN HP at 38 Hz.
    if (!a.active || !b.active)
        return a.active == b.active;

    return a.highPass == b.highPass && a.cutoff == b.cutoff;
}

void makeToggle (juce::TextButton& button, bool onAtStart)
{
    button.setClickingTogglesState (true);
    // Silent, so the button's onClick does not run while the panel is being built.
    button.setToggleState (onAtStart, juce::dontSendNotification);
}
} // namespace

//==============================================================================
ReverbPanel::ReverbPanel (SpringReverb* reverbToDrive, PresetScreenName* screenNameToShow) :
    presetLibrary (ReverbPresetFile::kind), reverb (reverbToDrive),
    screenName (screenNameToShow != nullptr ? screenNameToShow : &ownScreenName)
{
    // Every handler and the timer dereference reverb without a check, so it must be set and must
    // outlive the panel; nothing here deletes it.
    jassert (reverb != nullptr);
    // -1 names no factory row; stepFactoryPreset counts it as row 0, and refreshFromEngine at the
    // end of this constructor replaces it.
    presetIndex = -1;
    // Both match the toggles' starting states: MORPH and STEP are built lit.
    morphMode = stepMode = true;

    addAndMakeVisible (vuMeter);
    saveButton.setTriggeredOnMouseDown (true);
    addAndMakeVisible (saveButton);

    presetScreen.setColour (juce::TextButton::buttonColourId, juce::Colour (screenGround));
    presetScreen.setColour (juce::TextButton::textColourOffId, juce::Colour (TromvaleColours::screenGreen));
    presetScreen.setComponentID ("preset_screen");
    // Acts on press, as most of the panel's buttons do.
    presetScreen.setTriggeredOnMouseDown (true);
    presetScreen.setTooltip ("Browse and select a built-in reverb preset.");
    setPresetButtonHandler();
    addAndMakeVisible (presetScreen);

    for (auto* arrow : {&prevPresetArrow, &nextPresetArrow})
    {
        arrow->setColour (juce::TextButton::buttonColourId, juce::Colour (arrowGround));
        arrow->setColour (juce::TextButton::textColourOffId, juce::Colour (TromvaleColours::cream));
        addAndMakeVisible (arrow);
    }
    prevPresetArrow.setTooltip ("Previous preset");
    nextPresetArrow.setTooltip ("Next preset");
    // The arrows wrap: one step back from row 0 lands on row 4.
    prevPresetArrow.onClick = [this] { stepFactoryPreset (-1); };
    nextPresetArrow.onClick = [this] { stepFactoryPreset (+1); };

    saveButton.setTooltip ("Save the current reverb settings as a preset file.");
    loadButton.setTooltip ("Load a reverb preset from a file.");
    initButton.setTooltip ("Reset the reverb to its default (init) settings.");
    initButton.onClick = [this] { resetToDefault(); };
    for (auto* button : {&loadButton, &initButton})
    {
        button->setTriggeredOnMouseDown (true);
        addAndMakeVisible (button);
    }

    // Ticks are delivered by the message loop, so none arrives before this constructor has built
    // every control the callback reads.
    startTimer (timerIntervalMs);

    addAndMakeVisible (reverbToggle);
    reverbToggle.setComponentID ("reverb_on");
    reverbToggle.setTooltip ("Enable/disable the spring reverb effect");
    reverbToggle.setTriggeredOnMouseDown (true);
    makeToggle (reverbToggle, true);
    // ON writes the engine's flag and dims or undims the panel to match.
    reverbToggle.onClick = [this]
    {
        const bool on = reverbToggle.getToggleState();
        reverb->enabled.store (on);
        setEnabledLook (on);
    };

    freezeToggle.setComponentID ("reverb_freeze");
    freezeToggle.setTooltip ("Freeze - hold the current reverb tail indefinitely (infinite sustain).");
    // Freeze goes through the reverb's setter, the sends straight into its atomics; the timer
    // reads the sends back every tick, so changes made elsewhere show too.
    freezeToggle.onClick = [this] { reverb->setFreeze (freezeToggle.getToggleState()); };
    send1Toggle.setTooltip ("Send Deck 1 into the reverb.");
    send1Toggle.onClick = [this] { reverb->send1.store (send1Toggle.getToggleState()); };
    send2Toggle.setTooltip ("Send Deck 2 into the reverb.");
    send2Toggle.onClick = [this] { reverb->send2.store (send2Toggle.getToggleState()); };
    for (auto* button : {&freezeToggle, &send1Toggle, &send2Toggle})
    {
        addAndMakeVisible (button);
        button->setTriggeredOnMouseDown (true);
        makeToggle (*button, false);
    }

    // Offers a window that nothing opens: kept, but never shown and never a child.
    settingsButton.setTooltip ("Open the extended reverb settings window.");
    settingsButton.setVisible (false);

    bandLowToggle.setTooltip ("Send the LOW crossover band into the reverb.");
    bandMidToggle.setTooltip ("Send the MID crossover band into the reverb.");
    bandHighToggle.setTooltip ("Send the HIGH crossover band into the reverb.");
    // Each row: a band toggle, the SpringReverb flag it drives, and its start state, the same LOW
    // off, MID and HIGH on that resetToDefault writes.
    const struct
    {
        juce::TextButton* button;
        std::atomic<bool> SpringReverb::*band;
        bool onAtStart;
    } bands[] = {{&bandLowToggle, &SpringReverb::bandLow, false},
                 {&bandMidToggle, &SpringReverb::bandMid, true},
                 {&bandHighToggle, &SpringReverb::bandTop, true}};
    for (const auto& b : bands)
    {
        addAndMakeVisible (b.button);
        b.button->setTriggeredOnMouseDown (true);
        makeToggle (*b.button, b.onAtStart);
        // Stores the flag first and only then rebuilds the routing, so updateBandRouting sees the
        // new value.
        b.button->onClick = [this, button = b.button, band = b.band]
        {
            (reverb->*band).store (button->getToggleState());
            reverb->updateBandRouting();
        };
    }

    // Built before refreshFromEngine runs at the end, which shows the tank's values on them.
    buildKnobs();

    addAndMakeVisible (crashButton);
    crashButton.getProperties().set ("midiParam", "reverb_crash");
    crashButton.setTooltip ("Strike the tank - the dub reverb crash.");
    crashButton.setTriggeredOnMouseDown (true);
    // Momentary: each press strikes the tank at 1.0 and the button never stays lit.
    crashButton.setClickingTogglesState (false);
    crashButton.setColour (juce::TextButton::buttonColourId, juce::Colour (crashColour));
    crashButton.setColour (juce::TextButton::textColourOffId, juce::Colour (crashTextColour));
    crashButton.onClick = [this] { reverb->strike (1.0f); };

    buildOutputFilterBlock();

    // Slot i recalls factory row i, so only rows 0, 1 and 2 have a slot.
    const char* slotNames[] = {"SHORT SPRING", "DUB SPRING", "DEEP SPRING"};
    for (int i = 0; i < 3; ++i)
    {
        auto& slot = quickSlots[i];
        slot.setButtonText (slotNames[i]);
        slot.setTooltip ("Quick-recall reverb preset slot.");
        slot.setClickingTogglesState (true);
        slot.setRadioGroupId (quickSlotRadioGroup, juce::dontSendNotification);
        addAndMakeVisible (slot);
        // Writes the row into the tank and shows it on the knobs, then sets presetIndex, so the
        // arrows step on from row i.
        slot.onClick = [this, i]
        {
            applyFactoryPresetToEngine (i);
            showFactoryPresetOnKnobs (i);
            presetIndex = i;
            screenName->setArrowRow (i);
            repaint();
        };
    }

    // Opening the window shows the tank, and its name, as the session or the last window left them.
    refreshFromEngine();
}

ReverbPanel::~ReverbPanel()
{
    stopTimer();
}

//==============================================================================
void ReverbPanel::buildKnobs()
{
    // The six sound knobs and OUTPUT, which only shows its own value.
    const struct
    {
        std::unique_ptr<KnobComponent> ReverbPanel::*knob;
        const char* title;
        double maximum, defaultValue;
        // The capture-less lambdas in the rows convert to this plain function pointer; OUTPUT's is
        // null, so its knob writes nothing.
        void (*write) (SpringReverb&, float);
        const char* tooltip;
    } knobs[] = {
        {&ReverbPanel::decayKnob, "DECAY", 1.0, 0.75, [] (SpringReverb& r, float v) { r.setRoomSize (v); },
         "Decay - how long the tank rings, from a short splash to a long wash."},
        // TONE is the brightness: the inverse of the tank's damping, wherever the panel shows it.
        {&ReverbPanel::toneKnob, "TONE", 1.0, 0.7, [] (SpringReverb& r, float v) { r.setDamping (1.0f - v); },
         "Tone - low is the dark, gooey valve tank; high is a brighter modern spring."},
        {&ReverbPanel::mixKnob, "MIX", 1.0, 0.45, [] (SpringReverb& r, float v) { r.setWetLevel (v); },
         "Mix - the wet return level from the spring tank."},
        {&ReverbPanel::widthKnob, "WIDTH", 1.0, 0.9, [] (SpringReverb& r, float v) { r.setWidth (v); },
         "Stereo width of the reverb tail - low = narrow/mono, high = wide."},
        {&ReverbPanel::outputKnob, "OUTPUT", 1.0, 1.0, nullptr, "Reverb output level."},
        {&ReverbPanel::boingKnob, "BOING", 0.9, (double) reverb->dispersion.load(),
         [] (SpringReverb& r, float v) { r.setDispersion (v); },
         "Spring dispersion - the metallic chirp / 'boing' of the Vessop spring tank"},
        {&ReverbPanel::dwellKnob, "DWELL", 1.0, 0.35,
         [] (SpringReverb& r, float v) { r.dwell.store (std::clamp (v, 0.0f, 1.0f)); },
         "Drive into the tank - clean through to filthy. The dub knob."},
    };

    // BOING's row stops at 0.9 and takes the tank's current dispersion as its default; the other
    // knobs run 0..1.
    for (const auto& row : knobs)
    {
        auto& knob = this->*row.knob;
        knob = std::make_unique<KnobComponent> (row.title, 0.0, row.maximum, row.defaultValue);
        addAndMakeVisible (knob.get());
        knob->titleOnTop = true;
        // Lays the knob out again now that its title sits on top.
        knob->resized();
        knob->setDotsStyle (juce::Colour());

        auto* k = knob.get();
        const auto write = row.write;
        // Runs on a notified value change, so showOnKnob's silent sets skip it; writes through the
        // row's function, then refreshes the label.
        k->slider.onValueChange = [this, k, write]
        {
            if (write != nullptr)
                write (*reverb, (float) k->slider.getValue());

            k->updateValueLabel();
        };
        k->slider.setTooltip (row.tooltip);
    }

    // BOING turns up to 0.9 of the tank's dispersion but reads as a share of its travel.
    boingKnob->setTextFromValueFunction ([] (double v) { return juce::String (v / 0.9, 2); });
}

//==============================================================================
void ReverbPanel::mouseDown (const juce::MouseEvent& e)
{
    toggleOnExpandBoxClick (*this, e.getPosition(), 6);
}

void ReverbPanel::resized()
{
    const int w = getWidth(), h = getHeight();

    // Below 20 px a side every child keeps its last bounds.
    if (w < 20 || h < 20)
        return;

    // W and H are the inner size, 6 px in from each edge; the header row is at most 26 px tall.
    const int W = w - 12, H = h - 12;
    const int hh = juce::jmin (26, H);

    // Header: the rightmost 28 px belong to the expand box.
    auto header = juce::Rectangle<int> (6, 7, juce::jmax (0, W - 28), juce::jmax (0, hh - 2));
    // The ON toggle is placed in both faces; every other child is placed only when expanded.
    reverbToggle.setBounds (header.removeFromLeft (80));
    header.removeFromLeft (4 + 6);

    juce::Component* const collapsedHidden[] = {
        &presetScreen,   &prevPresetArrow,  &nextPresetArrow,    &settingsButton,  &saveButton,     &loadButton,
        &initButton,     &freezeToggle,     &send1Toggle,        &send2Toggle,     &bandLowToggle,  &bandMidToggle,
        &bandHighToggle, &crashButton,      &quickSlots[0],      &quickSlots[1],   &quickSlots[2],  decayKnob.get(),
        toneKnob.get(),  mixKnob.get(),     widthKnob.get(),     outputKnob.get(), boingKnob.get(), dwellKnob.get(),
        &vuMeter,        filterKnob.get(),  filterQKnob.get(),   &morphToggle,     &lowPassToggle,  &highPassToggle,
        &stepToggle,     &filterValueLabel, &filterCaptionLabel, &qCaptionLabel,   &qValueLabel,
    };

    // Empty bounds hide a child without removing it; the expanded layout below gives each its
    // place again.
    for (auto* c : collapsedHidden)
        c->setBounds ({});

    // Cleared too, so paint draws no meter caption or divider until an expanded layout sets them.
    meterCaptionArea = {};
    dividerArea = {};

    if (!expanded)
        return;

    presetScreen.setBounds (header.removeFromLeft (120));
    header.removeFromLeft (6);
    prevPresetArrow.setBounds (header.removeFromLeft (18));
    nextPresetArrow.setBounds (header.removeFromLeft (18));

    // The body starts up to 2 px under the header, and B is the height left for it. E.g. h 160: H
    // 148, y0 34, B 120.
    const int y0 = 6 + hh + juce::jmin (2, H - hh);
    const int B = H - hh - juce::jmin (2, H - hh);

    for (auto* knob :
         {decayKnob.get(), toneKnob.get(), mixKnob.get(), widthKnob.get(), boingKnob.get(), dwellKnob.get()})
        knob->slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    // The meter column takes 52 px, 14 px in from the right edge of the inner area.
    const int meterX = w - 72;
    // A is the knob area's width: the inner width less the 14 px margin, the 52 px meter and a 6
    // px gap. With w 700: W 688, A 616, meterX 628.
    const int A = W - 14 - 52 - 6;

    const int rowH = juce::jmin (22, B);
    // The three band toggles (38 px each with 2 px gaps, 118 px in all) are centred in A, and
    // CRASH follows 12 px after them. With A 616, x0 is 255.
    const int x0 = 6 + (A - 118) / 2;
    const int rowY = y0 + (rowH - 18) / 2;
    bandLowToggle.setBounds (x0, rowY, 38, 18);
    bandMidToggle.setBounds (x0 + 40, rowY, 38, 18);
    bandHighToggle.setBounds (x0 + 80, rowY, 38, 18);
    crashButton.setBounds (x0 + 130, rowY, 58, 18);

    const int g = juce::jmin (4, B - rowH);
    // Seven columns share A less 40 px: six sound knobs and the output-filter column. With A 616,
    // S is 82.
    const int S = (A - 40) / 7;
    // The knob side is the least of 66, the body left after the row, gap and 32 px, and the column
    // less 12, but never under 20. With B 120 and S 82: min (66, 62, 70) = 62.
    const int V = juce::jmax (20, juce::jmin (66, B - rowH - g - 32, S - 12));
    const int knobY = y0 + rowH + 4 + g;

    KnobComponent* const row[] = {decayKnob.get(), toneKnob.get(),  mixKnob.get(),
                                  widthKnob.get(), boingKnob.get(), dwellKnob.get()};
    // Each knob is centred in its column and is 32 px taller than wide; with S 82 and V 62 they
    // start at x 16, 98, 180 and so on.
    for (int i = 0; i < 6; ++i)
        row[i]->setBounds (6 + i * S + (S - V) / 2, knobY, V, V + 32);

    // The output-filter column follows the sixth knob column; the 1 px divider sits 3 px left of
    // it.
    const int cx = 6 + 6 * S;
    layOutOutputFilterBlock (cx, S, y0, rowH, knobY, V);

    meterCaptionArea = {meterX, knobY, 52, 14};
    // The meter sits under its 14 px caption.
    vuMeter.setBounds (meterX, knobY + 14, 52, V + 18);
    vuMeter.segmentPitch = 5.0f;
    vuMeter.repaint();
    dividerArea = {cx - 3, knobY, 1, V + 32};
}

void ReverbPanel::layOutOutputFilterBlock (int cx, int S, int y0, int rowH, int knobY, int V)
{
    // The bottom of the sound knobs, which the filter column's read-outs line up with. With knobY
    // 64 and V 62: 158.
    const int bottom = knobY + V + 32;

    // The caption sits in the band row, wider than the column and starting 15 px left of it.
    filterCaptionLabel.setBounds (cx - 15, y0 + (rowH - 20) / 2, S + 70, 20);

    const int tw = getButtonWidthForText ("STEP") + 16;
    stepToggle.setBounds (cx + (S - tw) / 2, knobY - 3, tw, 20);
    stepToggle.toFront (false);

    // The filter knob's square fits between the STEP area (to knobY + 22) and the read-out (from
    // bottom - 17), and at most the column less 4. With bottom 158, knobY 64, S 82: min (55, 78) =
    // 55.
    const int K = juce::jmax (20, juce::jmin (bottom - 17 - (knobY + 22), S - 4));
    const int knobX = cx + (S - K) / 2;
    // Centred in that height: here (141 - 55 - 86) / 2 = 0, so the knob starts at y 86; knobX is
    // 498 + 13 = 511.
    filterKnob->setBounds (knobX, knobY + 22 + ((bottom - 17 - K) - (knobY + 22)) / 2, K, K);
    // The slider fills the knob's whole square, its title and value labels being hidden.
    filterKnob->slider.setBounds (0, 0, K, K);

    // The cutoff read-out lies under the filter knob, the Q column beside both: no read-out runs
    // under another or under a knob, and each is wide enough for its longest text ("120 Hz HP",
    // "10.00") in the read-out face. There is room to the meter column, which is at least 46 px
    // beyond this column.
    constexpr int qWidth = 44, gap = 2;
    const int cutoffRight = knobX + K;
    // Runs from the column's left edge to the knob's right edge: 498 to 566 in the example, 68 px.
    filterValueLabel.setBounds (cx, bottom - 15, cutoffRight - cx, 15);

    const int qX = cutoffRight + gap;
    // Q's 28 px knob is centred in its 44 px column, between its caption (from bottom - 67) and
    // its read-out.
    filterQKnob->setBounds (qX + (qWidth - 28) / 2, bottom - 47, 28, 28);
    filterQKnob->slider.setBounds (0, 0, 28, 28);
    qCaptionLabel.setBounds (qX, bottom - 67, qWidth, 20);
    qValueLabel.setBounds (qX, bottom - 15, qWidth, 15);
}

//==============================================================================
void ReverbPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    // Too small to draw into: nothing is painted.
    if (w <= 3 || h <= 3)
        return;

    PanelFrameStyle frame;
    frame.expanded = expanded;
    // The frame lights while either deck sends into the tank.
    frame.active = isSending();
    // Each painted* call hands motion what is drawn; timerCallback passes the same inputs to
    // repaintWhatMoved each tick.
    motion.paintedAccent (frame.active);
    frame.accent = juce::Colour (TromvaleColours::amber);
    frame.showAccentBar = true;
    drawPanelFrame (g, *this, frame);

    auto glyph = frame;
    // The expand glyph is drawn unlit, whatever the sends do.
    glyph.active = false;
    drawExpandGlyph (g, *this, glyph);

    if (expanded)
    {
        // The caption only once the meter has been given room.
        if (vuMeter.getWidth() > 4 && vuMeter.getHeight() > 8)
        {
            g.setColour (juce::Colour (meterCaptionGrey));
            g.setFont (monoFont (7.5f, juce::Font::bold).withExtraKerningFactor (0.14f));
            g.drawText ("OUTPUT", meterCaptionArea, juce::Justification::centred, false);
        }

        if (!dividerArea.isEmpty())
        {
            const auto area = dividerArea.toFloat();
            juce::ColourGradient fade (juce::Colour (dividerColour), area.getX(), area.getY(),
                                       juce::Colour (dividerColour), area.getX(), area.getBottom(), false);
            // Transparent at both ends and alpha 0x4c at the middle, so the divider fades in and
            // out.
            fade.addColour (0.5, juce::Colour (dividerColour).withAlpha ((juce::uint8) 0x4c));
            g.setGradientFill (fade);
            g.fillRect (area);
        }

        for (auto* label : {&filterValueLabel, &qValueLabel})
            if (label->getWidth() > 0)
            {
                const auto r = label->getBounds().toFloat();
                // A recessed well behind each read-out that has been laid out.
                drawRecessedWell (g, r, r.getWidth() * 0.08f, 1.5f);
            }

        if (bandLowToggle.getWidth() > 0)
        {
            const auto low = bandLowToggle.getBounds();
            g.setColour (juce::Colour (inputCaptionGrey));
            g.setFont (monoFont (10.0f, juce::Font::bold));
            // Right-aligned in 88 px that end 4 px left of LOW, so the caption leads into the band
            // row.
            g.drawText ("INPUT FILTER", low.getX() - 92, low.getY(), 88, low.getHeight(),
                        juce::Justification::centredRight, true);
        }

        return;
    }

    // Collapsed: a pulsing level strip and the tank's settings on one line.
    const auto strip = stripNow();
    motion.paintedStrip (strip);

    const float fw = (float) w, midY = (float) h / 2.0f;
    g.setColour (juce::Colour (stripGround));
    g.fillRoundedRectangle (EffectPanelMotion::stripBounds (fw, (float) h), 2.0f);

    for (int i = 0; i < 12; ++i)
    {
        const float share = (float) i / 12.0f;
        // Colour by share of the 12 segments: i 0..8 green, 9 and 10 amber (0.75, 0.83), 11 orange
        // (0.92).
        const auto colour = share > 0.88f ? stripOrange : share > 0.72f ? stripAmber : stripGreen;
        // Lit segments take the pulse's alpha, the rest a dim 0.25.
        g.setColour (juce::Colour (colour).withAlpha (i < strip.lit ? strip.pulse : 0.25f));
        // Segments every 9 px, 7 px wide, from 167 px left of the right edge; the last one ends 61
        // px from it.
        g.fillRoundedRectangle (fw - 167.0f + 9.0f * (float) i, midY - 1.5f, 7.0f, 3.0f, 0.8f);
    }

    const auto summary = collapsedSummaryText();
    motion.paintedSummary (summary);
    g.setColour (juce::Colour (captionCream));
    g.setFont (monoFont (12.0f, juce::Font::plain));
    g.drawText (summary, summaryArea(), juce::Justification::centred, true);
}

bool ReverbPanel::isSending() const
{
    return send1Toggle.getToggleState() || send2Toggle.getToggleState();
}

EffectPanelMotion::Strip ReverbPanel::stripNow() const
{
    // No meter callback reads as silence, and so does a non-finite level.
    float level = getMeterLevel ? getMeterLevel() : 0.0f;
    if (!std::isfinite (level))
        level = 0.0f;

    // Alpha swings between 0.4 and 1.0, one cycle every 2π / 0.008, about 785 ms.
    const float pulse = 0.7f + 0.3f * (float) std::sin (0.008 * juce::Time::getMillisecondCounterHiRes());
    // The level times 2.5, capped at 1, in twelfths: 0.2 gives 6 and 0.4 or more gives 12.
    return EffectPanelMotion::stripFor (juce::roundToInt (juce::jlimit (0.0f, 1.0f, level * 2.5f) * 12.0f), pulse);
}

juce::Rectangle<int> ReverbPanel::summaryArea() const
{
    // From x 110 to 30 px short of the right edge, at full height.
    return {110, 0, getWidth() - 140, getHeight()};
}

juce::String ReverbPanel::collapsedSummaryText() const
{
    // Every value but the last is followed by "%", two spaces, a separator character and two
    // spaces; DAMP shows the tank's damping itself, the inverse of TONE.
    const juce::String separator = juce::String ("%  ") + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")) + "  ";
    return "DECAY " + juce::String (truncatedPercent (reverb->roomSize.load())) + separator + "DAMP " +
           juce::String (truncatedPercent (reverb->damping.load())) + separator + "WET " +
           juce::String (truncatedPercent (reverb->wetLevel.load())) + "%";
}

//==============================================================================
void ReverbPanel::timerCallback()
{
    // Sends are re-read every tick, silently, so a change made elsewhere shows within 66 ms.
    send1Toggle.setToggleState (reverb->send1.load(), juce::dontSendNotification);
    send2Toggle.setToggleState (reverb->send2.load(), juce::dontSendNotification);

    const float level = getMeterLevel ? getMeterLevel() : 0.0f;
    // One level feeds both meter channels.
    vuMeter.setLevels (level, level);
    motion.repaintWhatMoved (*this, expanded, isSending(), stripNow(), collapsedSummaryText(), summaryArea());
}

void ReverbPanel::showSoundOnKnobs()
{
    showOnKnob (*decayKnob, reverb->roomSize.load());
    // TONE is shown as 1 - damping, the inverse its knob writes.
    showOnKnob (*toneKnob, 1.0f - reverb->damping.load());
    showOnKnob (*mixKnob, reverb->wetLevel.load());
    showOnKnob (*widthKnob, reverb->width.load());
    showOnKnob (*boingKnob, reverb->dispersion.load());
    showOnKnob (*dwellKnob, reverb->dwell.load());
}

void ReverbPanel::refreshFromEngine()
{
    showSoundOnKnobs();

    send1Toggle.setToggleState (reverb->send1.load(), juce::dontSendNotification);
    send2Toggle.setToggleState (reverb->send2.load(), juce::dontSendNotification);
    freezeToggle.setToggleState (reverb->freeze.load(), juce::dontSendNotification);
    bandLowToggle.setToggleState (reverb->bandLow.load(), juce::dontSendNotification);
    bandMidToggle.setToggleState (reverb->bandMid.load(), juce::dontSendNotification);
    bandHighToggle.setToggleState (reverb->bandTop.load(), juce::dontSendNotification);

    const bool on = reverb->enabled.load();
    reverbToggle.setToggleState (on, juce::dontSendNotification);
    setEnabledLook (on);

    refreshOutputFilterFromEngine();
    showRecordedName();
    repaint();
}

void ReverbPanel::showRecordedName()
{
    // presetIndex takes the value this returns; stepFactoryPreset counts a negative one as row 0.
    presetIndex = PresetLibrary::showRecordedName (*screenName, reverbFactoryPresets, presetName, presetScreen);
}

ReverbDetailWindow& ReverbPanel::showDetailWindow()
{
    // Built on first use and kept: closing it only hides it, so later calls show the same window.
    if (detailWindow == nullptr)
        detailWindow = std::make_unique<ReverbDetailWindow> (reverb);

    detailWindow->setVisible (true);
    return *detailWindow;
}

void ReverbPanel::setEnabledLook (bool on)
{
    setAlpha (on ? 1.0f : dimmedAlpha);
}

//==============================================================================
void ReverbPanel::applyFactoryPresetToEngine (int index)
{
    // Out-of-range rows are ignored; there are five.
    if (index < 0 || index >= (int) reverbFactoryPresets.size())
        return;

    reverbFactoryPresets[(size_t) index].applyTo (*reverb);
}

void ReverbPanel::showFactoryPresetOnKnobs (int index)
{
    if (index < 0 || index >= (int) reverbFactoryPresets.size())
        return;

    const auto& row = reverbFactoryPresets[(size_t) index];
    showOnKnob (*decayKnob, row.room);
    showOnKnob (*toneKnob, row.tone);
    showOnKnob (*mixKnob, row.wet);
    showOnKnob (*widthKnob, row.width);
    showOnKnob (*boingKnob, row.dispersion);
    showOnKnob (*dwellKnob, row.dwell);
}

void ReverbPanel::selectFactoryPreset (int index)
{
    if (index < 0 || index >= (int) reverbFactoryPresets.size())
        return;

    // presetIndex moves first, so the arrows step on from this row; the name goes to both the
    // screen button and the shared screen name.
    presetIndex = index;
    applyFactoryPresetToEngine (index);
    showFactoryPresetOnKnobs (index);

    presetName = reverbFactoryPresets[(size_t) index].name;
    presetScreen.setButtonText (presetName);
    screenName->nameRow (index, presetName);
}

void ReverbPanel::stepFactoryPreset (int delta)
{
    const int count = (int) reverbFactoryPresets.size();
    // Adding count keeps the dividend non-negative for a step of -1, and no row selected counts as
    // row 0. E.g. row 0, delta -1: (-1 + 0 + 5) % 5 = 4; row 4, delta +1: 10 % 5 = 0.
    selectFactoryPreset ((delta + juce::jmax (presetIndex, 0) + count) % count);
}

void ReverbPanel::resetToDefault()
{
    // The panel's init sound: DECAY 0.75, damping 0.3 (TONE 0.7), MIX 0.45, WIDTH 0.9, both sends
    // off. Freeze, dispersion, drive, the output filter and presetIndex are left as they are.
    reverb->setRoomSize (0.75f);
    reverb->setDamping (0.3f);
    reverb->setWetLevel (0.45f);
    reverb->setWidth (0.9f);
    // The send toggles are not set here; the next tick reads the sends back and unlights them.
    reverb->send1.store (false);
    reverb->send2.store (false);

    using Band = std::atomic<bool> SpringReverb::*;
    const std::pair<Band, bool> defaultBands[] = {
        {&SpringReverb::bandLow, false}, {&SpringReverb::bandMid, true}, {&SpringReverb::bandTop, true}};
    // Store, then rebuild the routing, for each band, as the band toggles do.
    for (const auto& [band, on] : defaultBands)
    {
        (reverb->*band).store (on);
        reverb->updateBandRouting();
    }

    // BOING and DWELL keep the tank's dispersion and drive, so their knobs stay where they are.
    showOnKnob (*decayKnob, 0.75f);
    showOnKnob (*toneKnob, 0.7f);
    showOnKnob (*mixKnob, 0.45f);
    showOnKnob (*widthKnob, 0.9f);

    // Lights ON silently and stores the flag itself, doing what ON's onClick would.
    reverbToggle.setToggleState (true, juce::dontSendNotification);
    reverb->enabled.store (true);
    setEnabledLook (true);
}

//==============================================================================
// Output filter: one knob picks low-pass, open or high-pass at one of eight points.

void ReverbPanel::buildOutputFilterBlock()
{
    const struct
    {
        juce::TextButton* button;
        bool onAtStart;
        const char* tooltip;
    } modes[] = {
        {&morphToggle, true, "Output filter MORPH mode - one knob sweeps from low-pass through to high-pass."},
        {&lowPassToggle, false, "Output filter low-pass mode."},
        {&highPassToggle, false, "Output filter high-pass mode."},
    };
    for (const auto& m : modes)
    {
        m.button->setTriggeredOnMouseDown (true);
        makeToggle (*m.button, m.onAtStart);
        styleFilterModeButton (*m.button);
        m.button->setTooltip (m.tooltip);
        addAndMakeVisible (m.button);
    }

    morphToggle.onClick = [this]
    {
        // Unlighting MORPH leaves no mode lit; select still reads the knob as MORPH then, since
        // neither LP nor HP is lit.
        morphMode = morphToggle.getToggleState();

        if (morphMode)
        {
            lowPassToggle.setToggleState (false, juce::dontSendNotification);
            highPassToggle.setToggleState (false, juce::dontSendNotification);
            // The filter is switched off and the knob centred silently, so it stays open until the
            // knob is next moved.
            reverb->outFilt.setEnabled (false);
            filterKnob->slider.setValue (0.0, juce::dontSendNotification);
        }

        updateFilterKnobInterval();
    };

    // LP and HP mirror each other: lighting one selects its type and parks the knob at its
    // open end; unlighting it returns to MORPH at the centre. The filter stays off either way.
    auto modeAction = [this] (juce::TextButton& self, juce::TextButton& other, bool highPass)
    {
        auto& f = reverb->outFilt;

        if (self.getToggleState())
        {
            other.setToggleState (false, juce::dontSendNotification);
            morphToggle.setToggleState (false, juce::dontSendNotification);
            morphMode = false;

            // The type is set now, though the filter stays off until the knob moves.
            f.setHighPass (highPass);
            f.setEnabled (false);
            // Parks the knob at its type's open end: for LP x 1 gives (1 - 1) / 2 = 0 eighths, for
            // HP x -1 gives (-1 + 1) / 2 = 0.
            filterKnob->slider.setValue (highPass ? -1.0 : 1.0, juce::dontSendNotification);
        }
        else
        {
            morphToggle.setToggleState (true, juce::dontSendNotification);
            morphMode = true;
            f.setEnabled (false);
            filterKnob->slider.setValue (0.0, juce::dontSendNotification);
        }

        updateFilterKnobInterval();
    };
    // The same action with the roles swapped; modeAction is copied into each handler.
    lowPassToggle.onClick = [this, modeAction] { modeAction (lowPassToggle, highPassToggle, false); };
    highPassToggle.onClick = [this, modeAction] { modeAction (highPassToggle, lowPassToggle, true); };

    makeToggle (stepToggle, true);
    stepToggle.setColour (juce::TextButton::textColourOffId, juce::Colour (stepTextOff));
    stepToggle.setColour (juce::TextButton::textColourOnId, juce::Colour (stepTextOn));
    stepToggle.setTooltip ("Stepped filter - jump between fixed filter points instead of a smooth sweep.");
    addAndMakeVisible (stepToggle);
    stepToggle.onClick = [this]
    {
        stepMode = stepToggle.getToggleState();
        reverb->outFilt.stepped.store (stepMode);
        updateFilterKnobInterval();

        // Re-runs the knob's handler, so the cutoff at the value the new interval snapped to
        // reaches the tank.
        if (filterKnob->slider.onValueChange)
            filterKnob->slider.onValueChange();
    };

    // Runs -1..1 with the centre open; its own labels are hidden, and filterValueLabel shows the
    // setting instead.
    filterKnob = std::make_unique<KnobComponent> ("", -1.0, 1.0, 0.0);
    filterKnob->titleOnTop = true;
    filterKnob->setDotsStyle (juce::Colour());
    filterKnob->setTextFromValueFunction ([this] (double x) { return outputFilterText (x); });
    filterKnob->titleLabel.setVisible (false);
    filterKnob->valueLabel.setVisible (false);
    filterKnob->slider.setTooltip ("Output filter frequency - sweeps the reverb tone filter (low-pass on the left, "
                                   "high-pass on the right in MORPH mode).");
    addAndMakeVisible (filterKnob.get());
    filterKnob->slider.onValueChange = [this] { applyOutputFilter(); };
    // Gives the knob STEP's interval from the start: 0.125, with MORPH lit.
    updateFilterKnobInterval();

    filterQKnob = std::make_unique<KnobComponent> ("", 0.1, 10.0, 0.707);
    filterQKnob->setDotsStyle (juce::Colour());
    // Q 1.5 sits at the middle of the knob's travel, so the half below it covers 0.1..1.5.
    filterQKnob->slider.setSkewFactorFromMidPoint (1.5);
    filterQKnob->setTextFromValueFunction ([] (double v) { return juce::String (v, 2); });
    filterQKnob->titleLabel.setVisible (false);
    filterQKnob->valueLabel.setVisible (false);
    filterQKnob->slider.setTooltip ("Output filter Q: 0.1=flat, 0.707=Butterworth, 10=resonant");
    addAndMakeVisible (filterQKnob.get());
    filterQKnob->slider.onValueChange = [this]
    {
        const double v = filterQKnob->slider.getValue();
        const float q = juce::jlimit (0.1f, 10.0f, (float) v);
        reverb->outFilt.setResonance (q);
        // Two decimals: 0.707 reads 0.71, the read-out's starting text.
        qValueLabel.setText (juce::String (v, 2), juce::dontSendNotification);
        filterQKnob->updateValueLabel();
    };

    const struct
    {
        juce::Label* label;
        const char* text;
        juce::Font font;
        const char* componentId;
        juce::uint32 colour;
    } labels[] = {
        {&filterValueLabel, "OPEN", monoFont (10.0f, juce::Font::plain), "valueLabel", 0},
        {&filterCaptionLabel, "OUTPUT FILTER", juce::Font (getUiTypefaceName(), 10.0f, juce::Font::bold), "",
         captionCream},
        {&qCaptionLabel, "Q", monoFont (10.0f, juce::Font::bold), "", TromvaleColours::cream},
        {&qValueLabel, "0.71", monoFont (10.0f, juce::Font::plain), "valueLabel", 0},
    };
    for (const auto& l : labels)
    {
        l.label->setText (l.text, juce::dontSendNotification);
        l.label->setJustificationType (juce::Justification::centred);
        l.label->setFont (l.font);
        l.label->setComponentID (l.componentId);
        // A colour of 0 leaves the label's default text colour.
        if (l.colour != 0)
            l.label->setColour (juce::Label::textColourId, juce::Colour (l.colour));
        // Read-outs only: clicks fall through to the knobs beneath.
        l.label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (l.label);
    }
}

OutputFilterSetting ReverbPanel::computeOutputFilterSetting (double x) const
{
    // Reads the lit mode from the LP and HP toggles themselves, not from morphMode.
    return OutputFilterSetting::select (x, lowPassToggle.getToggleState(), highPassToggle.getToggleState());
}

juce::String ReverbPanel::outputFilterText (double x) const
{
    return computeOutputFilterSetting (x).toText();
}

void ReverbPanel::applyOutputFilter()
{
    // Nothing to read before the filter knob exists.
    if (filterKnob == nullptr)
        return;

    // E.g. MORPH, knob at -0.5: 0.5 × 8 = 4 eighths, and lowPassAt (4) gives stepFrequencies[4],
    // 2200 Hz, read out as 2.2k LP.
    auto s = computeOutputFilterSetting (filterKnob->slider.getValue());
    auto& f = reverb->outFilt;

    if (s.active)
    {
        s.cutoff = juce::jlimit (38.0f, 20000.0f, s.cutoff);
        // Cutoff, then type, then enable: the filter is switched on only once its settings are
        // written.
        f.setCutoff (s.cutoff);
        f.stepped.store (true);
        f.setHighPass (s.highPass);
        f.setEnabled (true);
    }
    else
    {
        // An open setting switches the filter off; the cutoff and type it last had stay in the
        // filter.
        f.setEnabled (false);
    }

    filterKnob->updateValueLabel();
    filterValueLabel.setText (s.toText(), juce::dontSendNotification);
}

void ReverbPanel::updateFilterKnobInterval()
{
    if (filterKnob == nullptr)
        return;

    const bool stepLit = stepToggle.getToggleState();
    const bool typeLit = lowPassToggle.getToggleState() || highPassToggle.getToggleState();
    // STEP lit: LP or HP spread eight points over the whole knob (2 / 8 = 0.25 apart), MORPH eight
    // on each half (1 / 8 = 0.125). STEP dark: continuous.
    const double interval = !stepLit ? 0.0 : typeLit ? 0.25 : 0.125;

    const double v = filterKnob->slider.getValue();
    filterKnob->slider.setRange (-1.0, 1.0, interval);
    // Set back silently; with an interval it snaps to the nearest step, e.g. -0.3 to -0.25 in
    // MORPH.
    filterKnob->slider.setValue (v, juce::dontSendNotification);
}

void ReverbPanel::styleFilterModeButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (arrowGround));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (TromvaleColours::amber));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (TromvaleColours::amber));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
}

void ReverbPanel::refreshOutputFilterFromEngine()
{
    auto& f = reverb->outFilt;

    if (filterQKnob != nullptr)
    {
        const float q = f.resonance.load();
        showOnKnob (*filterQKnob, q);
        // Two decimals, as the Q knob's handler writes it.
        qValueLabel.setText (juce::String (q, 2), juce::dontSendNotification);
    }

    if (filterKnob == nullptr)
        return;

    // The tank is read back in MORPH, whatever type it plays: LP and HP are never on screen, so a
    // type lit here could not be unlit, and the knob would be held to that type's half.
    morphMode = true;
    morphToggle.setToggleState (true, juce::dontSendNotification);
    lowPassToggle.setToggleState (false, juce::dontSendNotification);
    highPassToggle.setToggleState (false, juce::dontSendNotification);
    // MORPH's 0.125 interval, since the type toggles are now dark.
    updateFilterKnobInterval();

    const bool on = f.enabled.load();
    const bool highPass = f.highPass.load();
    const float cutoff = f.cutoff.load();

    // The knob goes to the point nearest the tank's cutoff, or the centre when the filter is off;
    // a knob that already selects that setting stays where the hand left it, between detents too.
    const double x = on ? juce::jlimit (-1.0, 1.0, OutputFilterSetting::knobPositionFor (cutoff, highPass)) : 0.0;
    // E.g. tank LP at 1030 Hz gives -5/8 = -0.625; a knob left at -0.6 also rounds to 5 eighths,
    // 1030 Hz LP, so it stays where it is.
    if (!selectSameSetting (computeOutputFilterSetting (filterKnob->slider.getValue()), computeOutputFilterSetting (x)))
        filterKnob->slider.setValue (x, juce::dontSendNotification);

    filterKnob->updateValueLabel();

    // The read-out names the cutoff the tank filters at, which reading it back never moves; a
    // cutoff that holds no number is not the tank's to show: the knob's point is.
    const auto shown = !on                      ? OutputFilterSetting{}
                       : std::isfinite (cutoff) ? OutputFilterSetting{cutoff, highPass, true}
                                                : computeOutputFilterSetting (filterKnob->slider.getValue());
    // E.g. a tank cutoff of 1500 Hz reads 1.5k LP, though the knob rests on a fixed point.
    filterValueLabel.setText (shown.toText(), juce::dontSendNotification);
}
