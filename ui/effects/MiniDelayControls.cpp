/*
 * Drives a TapeDelay it does not own from a small block: an on button, INF, an MS/SYNC switch, and
 * TIME and FDBK knobs. Knob moves write straight into the echo. A timer polls the echo's on and
 * freeze flags back, and refreshFromEngine pulls the feedback and time. In SYNC the TIME knob
 * steps through the nine divisions, and the echo time is 60000 / bpm × beats, clamped to 20..2000
 * ms. SPIN swells the feedback while held and ramps it back on release, unless something else set
 * the feedback meanwhile.
 */
#include "MiniDelayControls.h"

#include <cmath>

#include "DelayTimeKnob.h"
#include "SlideSwitchPainter.h"
#include "TempoSync.h"
#include "ui/lookandfeel/TromvaleColours.h"

// clang-format off
const std::array<MiniSyncDivision, 9> miniSyncDivisions{{
    {"1/1", 4.0},   {"1/2", 2.0},   {"1/2 D", 3.0},  {"1/4", 1.0},    {"1/4 D", 1.5},
    {"1/8", 0.5},   {"1/8 D", 0.75}, {"1/16", 0.25}, {"1/16 D", 0.375},
}};
// clang-format on

namespace
{
// The TIME knob's millisecond range. The 300 ms midpoint sets its skew.
constexpr double timeMinMs = 20.0, timeMaxMs = 2000.0, timeMidMs = 300.0, timeDefaultMs = 300.0;
// FDBK tops out at 0.95 even though the echo itself accepts more.
constexpr double feedbackMax = 0.95, feedbackDefault = 0.35;
// Bounds the feedback that feedbackToReturnTo returns.
constexpr float echoFeedbackCeiling = 1.15f; // the most feedback the echo itself takes
constexpr juce::uint32 divisionBoxGround = 0xff0f0d0b;

juce::String feedbackText (double v)
{
    // Truncates rather than rounds: 0.356 shows as "35%".
    return juce::String ((int) (v * 100.0)) + "%";
}
} // namespace

//==============================================================================
MiniDelayControls::ModeSwitch::~ModeSwitch() = default;

// The state flips before onChange, so the callback sees the new mode.
void MiniDelayControls::ModeSwitch::mouseDown (const juce::MouseEvent&)
{
    isSync = !isSync;

    if (onChange)
        onChange (isSync);

    repaint();
}

void MiniDelayControls::ModeSwitch::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The captions take 30% of the height, capped at 12 px.
    const float c = juce::jmin (0.3f * (float) h, 12.0f);
    const int band = (int) c;

    g.setFont (slideSwitchCaptionFont (c));
    g.setColour (slideSwitchCaptionColour (!isSync));
    g.drawText ("MS", juce::Rectangle<int> (0, 0, w / 2, band), juce::Justification::centred, false);
    g.setColour (slideSwitchCaptionColour (isSync));
    g.drawText ("SYNC", juce::Rectangle<int> (w / 2, 0, w / 2, band), juce::Justification::centred, false);

    // The switch lies flat under its captions, "MS" at the left end.
    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (juce::AffineTransform::translation (0.0f, c));
    // The body keeps at least 12 px of height even in a very short switch.
    drawSlideSwitchBody (g, (float) w, juce::jmax ((float) h - c, 12.0f), isSync);
}

//==============================================================================
MiniDelayControls::MiniDelayControls (TapeDelay* delayToControl, const juce::String& titleText) :
    delay (delayToControl), title (titleText)
{
    jassert (delay != nullptr);

    setUpOnButton();
    setUpDivisionBox();
    setUpKnobs();
    setUpSyncControls();
    setUpInfButton();

    onButton.setTooltip ("Enable this echo.");
    timeKnob->slider.setTooltip ("Echo time in milliseconds (ignored while SYNC is engaged).");
    feedbackKnob->slider.setTooltip ("Echo feedback - amount fed back into itself; higher = more repeats.");
    syncButton.setTooltip ("Lock the echo time to the tempo instead of free-running milliseconds.");
    divisionBox.setTooltip ("Note division used when SYNC is on - sets the echo time as a musical fraction of the "
                            "tempo (1/4, 1/8, dotted, etc.).");

    // Refreshing comes after every control exists, since it reads the knobs and the box; the
    // polling timer starts only after that.
    refreshFromEngine();
    startTimer (timerIntervalMs);
}

MiniDelayControls::~MiniDelayControls()
{
    // A spin still held when the window closes would never see its release, and the echo would
    // howl on at 1.1 with nothing left to stop it.
    setSpin (false);
}

void MiniDelayControls::setUpOnButton()
{
    addAndMakeVisible (onButton);
    onButton.setColour (juce::TextButton::buttonColourId, juce::Colour (TromvaleColours::lampOrange));
    onButton.setClickingTogglesState (true);
    onButton.setTriggeredOnMouseDown (true);
    // The button shows the echo as it is: building the block never switches the echo.
    onButton.setToggleState (delay->enabled.load(), juce::dontSendNotification);
    onButton.onClick = [this]
    {
        // The engine is switched before listeners are told.
        delay->enabled = onButton.getToggleState();
        tellEchoSwitched();
    };
}

void MiniDelayControls::setUpDivisionBox()
{
    addAndMakeVisible (divisionBox);

    // Item i gets id i + 1, and syncedEchoMs indexes by id - 1, so ids start at 1.
    for (size_t i = 0; i < miniSyncDivisions.size(); ++i)
        divisionBox.addItem (miniSyncDivisions[i].text, (int) i + 1);

    // No notification, so building the block does not re-time the echo.
    divisionBox.setSelectedId (defaultDivisionId, juce::dontSendNotification);
    divisionBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (divisionBoxGround));
    divisionBox.setColour (juce::ComboBox::textColourId, juce::Colour (TromvaleColours::cream));
    divisionBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (TromvaleColours::brownOutline));
    divisionBox.onChange = [this] { onDivisionChanged(); };
}

void MiniDelayControls::setUpKnobs()
{
    timeKnob = std::make_unique<KnobComponent> ("TIME", timeMinMs, timeMaxMs, timeDefaultMs);
    timeKnob->setTextFromValueFunction (delayTimeText);
    addAndMakeVisible (*timeKnob);
    timeKnob->setDotsStyle (juce::Colour (TromvaleColours::ringGreen));
    timeKnob->slider.setSkewFactorFromMidPoint (timeMidMs);
    timeKnob->slider.onValueChange = [this] { onTimeKnobChanged(); };

    feedbackKnob = std::make_unique<KnobComponent> ("FDBK", 0.0, feedbackMax, feedbackDefault);
    feedbackKnob->setTextFromValueFunction (feedbackText);
    addAndMakeVisible (*feedbackKnob);
    feedbackKnob->setDotsStyle (juce::Colour (TromvaleColours::ringGreen));
    feedbackKnob->slider.onValueChange = [this]
    {
        // Writes the knob's value directly; the knob's own range keeps it at or below 0.95.
        delay->setFeedback ((float) feedbackKnob->slider.getValue());
        feedbackKnob->updateValueLabel();
        feedbackKnob->repaint();
    };
}

void MiniDelayControls::setUpSyncControls()
{
    addAndMakeVisible (syncButton);
    syncButton.setColour (juce::TextButton::buttonColourId, juce::Colour (TromvaleColours::screenGreen));
    syncButton.setClickingTogglesState (true);
    syncButton.setTriggeredOnMouseDown (true);
    syncButton.setToggleState (false, juce::dontSendNotification);
    // The button and the switch both route to setSyncMode, which sets the other one without
    // notifying, so they stay in step without calling each other back.
    syncButton.onClick = [this] { setSyncMode (syncButton.getToggleState()); };

    addAndMakeVisible (modeSwitch);
    modeSwitch.onChange = [this] (bool isSync) { setSyncMode (isSync); };
}

void MiniDelayControls::setUpInfButton()
{
    addAndMakeVisible (infButton);
    infButton.setColour (juce::TextButton::buttonColourId, juce::Colour (TromvaleColours::signalRed));
    infButton.setClickingTogglesState (true);
    infButton.setTriggeredOnMouseDown (true);
    infButton.setTooltip ("Infinite repeat - freeze the current echo loop into an endless cycle");
    infButton.setToggleState (delay->freeze.load(), juce::dontSendNotification);
    infButton.onClick = [this] { delay->setFreeze (infButton.getToggleState()); };
}

//==============================================================================
void MiniDelayControls::paint (juce::Graphics&)
{
    // Nothing of its own: the siren section paints behind the block.
}

void MiniDelayControls::resized()
{
    auto area = getLocalBounds().reduced (3);
    const int innerWidth = area.getWidth();
    // Splits the width into two columns with a 3 px gap: an inner width of 100 gives 48 | 3 | 49.
    const int half = juce::jmax (0, juce::jmin (innerWidth, (innerWidth - 3) / 2));
    // A very narrow block shrinks the gap rather than going negative.
    const int gap = juce::jmin (3, innerWidth - half);

    auto topRow = area.removeFromTop (20);
    onButton.setBounds (topRow.getX(), topRow.getY(), half, topRow.getHeight());
    infButton.setBounds (topRow.getX() + half + gap, topRow.getY(), innerWidth - half - gap, topRow.getHeight());

    // The SYNC button and the division box get no space; the mode switch and the TIME knob do
    // their work here.
    syncButton.setBounds ({});
    divisionBox.setBounds ({});

    // The switch keeps its full height and at least 64 px of width, even where the block is
    // smaller: it may reach past the block's edges.
    area.removeFromTop (3);
    const auto switchBand = area.removeFromTop (32);
    // The switch is never narrower than 64 px and never wider than 80. At an inner width of 50 it
    // is 64 px wide at x = (50 - 64) / 2 + 3 = -4.
    const int switchWidth = innerWidth < 64 ? 64 : juce::jmin (innerWidth, 80);
    modeSwitch.setBounds ((innerWidth - switchWidth) / 2 + 3, switchBand.getY(), switchWidth, 32);

    area.removeFromTop (3);
    const auto knobRow = area.removeFromTop (75);
    timeKnob->setBounds (knobRow.getX(), knobRow.getY(), half, knobRow.getHeight());
    feedbackKnob->setBounds (knobRow.getX() + half + gap, knobRow.getY(), innerWidth - half - gap, knobRow.getHeight());
}

// Polls only the on and INF states. The knobs follow the engine through refreshFromEngine instead.
void MiniDelayControls::timerCallback()
{
    // The echo panel, MIDI, the keys and presets change the echo behind the block's back.
    const bool enabled = delay->enabled.load();
    if (onButton.getToggleState() != enabled)
        onButton.setToggleState (enabled, juce::dontSendNotification);

    const bool frozen = delay->freeze.load();
    if (infButton.getToggleState() != frozen)
        infButton.setToggleState (frozen, juce::dontSendNotification);
}

void MiniDelayControls::refreshFromEngine()
{
    // Brings the two toggles in line first.
    timerCallback();

    // While a swell holds, the knob shows the feedback from before SPIN rather than the swell.
    feedbackKnob->slider.setValue (feedbackToReturnTo(), juce::dontSendNotification);

    feedbackKnob->updateValueLabel();

    if (!syncEnabled)
    {
        const float ms = delay->delayMs.load();
        if (std::isfinite (ms))
            timeKnob->slider.setValue (ms, juce::dontSendNotification);

        timeKnob->updateValueLabel();
        return;
    }

    // In SYNC, a time that no division gives was set elsewhere, so the block falls back to
    // milliseconds.
    if (!showDivisionPlaying (*timeKnob, divisionBox, *delay, [this] (int d) { return syncedEchoMs (d); }))
        setSyncMode (false);
}

//==============================================================================
void MiniDelayControls::switchEchoOn()
{
    // The toggle changes without notifying, so onClick does not fire again; the echo is switched
    // here and listeners hear once.
    onButton.setToggleState (true, juce::dontSendNotification);
    delay->enabled = true;
    tellEchoSwitched();
}

void MiniDelayControls::tellEchoSwitched()
{
    if (onEchoSwitched)
        onEchoSwitched();
}

void MiniDelayControls::setInfinite (bool on)
{
    // The button changes without notifying, so its onClick does not call setFreeze a second time.
    infButton.setToggleState (on, juce::dontSendNotification);
    delay->setFreeze (on);
}

bool MiniDelayControls::swellHolds() const
{
    // Anything that set the feedback while SPIN was held (a session, a preset, a knob, the host)
    // took the echo over: its feedback, not the one from before the swell, is what stays.
    return spinning && delay->feedback.load() == spinFeedback;
}

// While the swell holds, this is the feedback stored on the press. Otherwise it is the echo's
// current feedback clamped to 0..1.15, or the knob's value if that feedback is not a finite
// number.
float MiniDelayControls::feedbackToReturnTo() const
{
    if (swellHolds())
        return feedbackBeforeSpin;

    const float current = delay->feedback.load();
    return std::isfinite (current) ? juce::jlimit (0.0f, echoFeedbackCeiling, current)
                                   : (float) feedbackKnob->slider.getValue();
}

void MiniDelayControls::setSpin (bool shouldSpin)
{
    if (shouldSpin)
    {
        // A second press while the swell holds (pad and key together) must not take the swell
        // itself as the feedback to return to.
        feedbackBeforeSpin = feedbackToReturnTo();
        spinning = true;
        // The swell value is also what swellHolds compares against to tell whether anything has
        // taken over since.
        delay->setFeedback (spinFeedback);
        return;
    }

    // A release with no press before it has no swell to undo, and one after the feedback was
    // set elsewhere leaves that setting and its glide alone.
    const bool returnFromSwell = swellHolds();
    spinning = false;

    // Glides back over spinReturnSeconds instead of jumping.
    if (returnFromSwell)
        delay->setFeedbackAndRamp (feedbackBeforeSpin, spinReturnSeconds);
}

//==============================================================================
void MiniDelayControls::setSyncMode (bool on)
{
    // Switches the TIME knob between milliseconds and the box's divisions, and keeps the button
    // and switch in step without notifying either.
    syncEnabled = on;
    syncButton.setToggleState (on, juce::dontSendNotification);
    modeSwitch.isSync = on;
    modeSwitch.repaint();

    auto& slider = timeKnob->slider;

    if (on)
    {
        const int items = divisionBox.getNumItems();
        slider.setSkewFactor (1.0);
        // At least 1, so an empty box still leaves a valid range of 1..1.
        slider.setRange (1.0, (double) juce::jmax (1, items), 1.0);
        // A double-click returns to the default division, not to 300 clamped onto the last one.
        slider.setDoubleClickReturnValue (true, defaultDivisionId, juce::ModifierKeys::altModifier);
        // Maps a 1-based knob value to a 0-based item: 4 reads item 3, "1/4", clamped into the
        // list.
        timeKnob->textFromValue = [this] (double v)
        {
            const int last = juce::jmax (0, divisionBox.getNumItems() - 1);
            return divisionBox.getItemText ((int) juce::jlimit (0.0, (double) last, v - 1.0));
        };
        slider.setValue (divisionBox.getSelectedId(), juce::dontSendNotification);
        timeKnob->updateValueLabel();
        updateSyncedDelayTime();
        return;
    }

    // Leaving sync keeps the synced time; the knob shows it in milliseconds again.
    showDelayTimeInMilliseconds (*timeKnob, *delay, {timeMinMs, timeMaxMs, timeMidMs, timeDefaultMs});
}

// Does nothing outside SYNC or for an id with no division.
void MiniDelayControls::updateSyncedDelayTime()
{
    const int id = divisionBox.getSelectedId();

    if (!syncEnabled || id < 1 || id > (int) miniSyncDivisions.size())
        return;

    delay->setDelayMs ((float) syncedEchoMs (id));
}

double MiniDelayControls::syncedEchoMs (int id) const
{
    // At 120 bpm, "1/8" (0.5 beats) gives 60000 / 120 × 0.5 = 250 ms. At 60 bpm, "1/1" gives 4000
    // ms and is clamped to 2000. A tempo below 1 bpm counts as 1.
    const double ms = 60000.0 / juce::jmax (tempoBpm, 1.0) * miniSyncDivisions[(size_t) id - 1].beats;
    return juce::jlimit (timeMinMs, timeMaxMs, ms);
}

void MiniDelayControls::onTimeKnobChanged()
{
    const double v = timeKnob->slider.getValue();

    if (syncEnabled)
    {
        const int items = divisionBox.getNumItems();
        // The knob value is clamped to the box's ids and truncated to a whole division.
        const int id = (int) juce::jlimit (1.0, (double) juce::jmax (1, items), v);

        if (id != divisionBox.getSelectedId())
            divisionBox.setSelectedId (id, juce::dontSendNotification);

        updateSyncedDelayTime();
    }
    else
    {
        // In milliseconds the echo time is clamped to 1..2000.
        delay->setDelayMs ((float) juce::jlimit (1.0, timeMaxMs, v));
    }

    timeKnob->updateValueLabel();
    timeKnob->repaint();
}

// A division picked in the box moves the TIME knob in SYNC. The echo is re-timed only while SYNC
// is on, since updateSyncedDelayTime checks that itself.
void MiniDelayControls::onDivisionChanged()
{
    if (syncEnabled)
    {
        timeKnob->slider.setValue (divisionBox.getSelectedId(), juce::dontSendNotification);
        timeKnob->updateValueLabel();
    }

    updateSyncedDelayTime();
}
