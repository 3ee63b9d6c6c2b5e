/*
 * Builds the siren panel's knobs, route cells and hold buttons from the tables below and ties each
 * one to a field of the voice it drives. Each knob's change goes through its row's `write`
 * function into an atomic field of the voice. `refreshFromEngine` reads those fields back without
 * sending notifications, so building the panel writes nothing. The hold buttons do not toggle: the
 * panel listens to their presses and sets and clears the matching flags. `resized` lays out three
 * captioned groups of three knobs, with the route column on the right.
 */
#include "DromaPanel.h"

#include <algorithm>
#include <cmath>

#include "ui/lookandfeel/TromvaleColours.h"

namespace
{
// The knobs, in the order they are built: how each is made and what it writes.
struct KnobRow
{
    // A pointer to the panel's knob slot for this row, so both constructor loops can reach the
    // knob with `this->*member`.
    std::unique_ptr<KnobComponent> DromaPanel::*member;
    const char* title;
    const char* componentId;
    double minimum, maximum, defaultValue;
    const char* suffix;
    // Any value not above zero leaves the slider linear, because the constructor skips
    // `setSkewFactorFromMidPoint` for it.
    double skewMidPoint; // 0: linear
    juce::uint32 thumbColour;
    // Called with the panel and the slider's new value on every change. The CHARGE and FALL rows
    // ignore the value and resend both knobs.
    void (*write) (DromaPanel&, double);
};

void store (std::atomic<float>& field, double v)
{
    // Narrows the value to float and discards the field's old value.
    field.exchange ((float) v);
}

// clang-format off
const KnobRow knobRows[] = {
    { &DromaPanel::frequencyKnob, "FREQUENCY", "siren_pitch",     40.0,  2200.0, 250.0,  "Hz", 400.0, TromvaleColours::ringGreen,
      [] (DromaPanel& p, double v) { store (p.voice->se1.shPitch, v); } },
    { &DromaPanel::depthKnob,     "DEPTH",     "siren_mod_depth",  0.0,    44.0,  17.5,  "st",   0.0, TromvaleColours::ringGreen,
      [] (DromaPanel& p, double v) { store (p.voice->se1.shDepth, v); } },
    { &DromaPanel::speedKnob,     "SPEED",     "siren_rate",       0.03,   30.0,   1.23, "Hz",   2.0, TromvaleColours::ringGreen,
      [] (DromaPanel& p, double v) { store (p.voice->se1.shRate, v); } },
    { &DromaPanel::toneKnob,      "TONE",      "siren_tone",     500.0,  8000.0, 4000.0, "Hz",   0.0, TromvaleColours::emberOrange,
      [] (DromaPanel& p, double v) { store (p.voice->se1.shTone, v); } },
    { &DromaPanel::volumeKnob,    "VOLUME",    "siren_volume",     0.0,     1.0,   0.7,  "",     0.0, TromvaleColours::ringGreen,
      [] (DromaPanel& p, double v) { store (p.voice->volume, juce::jlimit (0.0, 1.0, v)); } },
    // The circuit's two time constants travel together: moving either resends both.
    { &DromaPanel::chargeKnob,    "CHARGE",    "siren_charge",     5.0, 12000.0, 100.0,  "ms", 300.0, TromvaleColours::contourAmber,
      [] (DromaPanel& p, double) { p.writeChargeAndFall(); } },
    { &DromaPanel::fallKnob,      "FALL",      "siren_fall",       5.0, 12000.0, 440.0,  "ms", 300.0, TromvaleColours::contourAmber,
      [] (DromaPanel& p, double) { p.writeChargeAndFall(); } },
    { &DromaPanel::shapeKnob,     "SHAPE",     "siren_shape",      0.08,    0.97,  0.47, "",     0.0, TromvaleColours::contourAmber,
      [] (DromaPanel& p, double v) { store (p.voice->se1.shPW, v); } },
    { &DromaPanel::decayKnob,     "DECAY",     "siren_decay",      0.01,    5.0,   0.3,  "s",    0.0, TromvaleColours::emberOrange,
      [] (DromaPanel& p, double v) { store (p.voice->decay, v < 0.01 ? 0.01 : std::min (v, 5.0)); } },
    { &DromaPanel::driveKnob,     "DRIVE",     "siren_drive",      1.0,     8.0,   4.0,  "",     0.0, TromvaleColours::emberOrange,
      [] (DromaPanel& p, double v) { store (p.voice->se1.shDrive, v); } },
};
// clang-format on

struct RouteRow
{
    const char* label;
    const char* tooltip;
};

// A row's position in this table is the route number a cell writes to `shRoute`.
// `updateRouteCells` clamps that number to 0..3, one value for each of these four rows.
const RouteRow routeRows[] = {
    {"OFF", "Sweep off"},
    {"SQ", "Square sweep - hard up/down siren"},
    {"TRI", "Triangle sweep - smooth rise and fall"},
    {"BOTH", "Both - square and triangle combined"},
};

struct HoldRow
{
    juce::TextButton DromaPanel::*member;
    const char* componentId;
    const char* tooltip;
};

const HoldRow holdRows[] = {
    {&DromaPanel::wailFastButton, "siren_wailf", "Hold: fast manual wail -- sounds while held"},
    {&DromaPanel::wailSlowButton, "siren_wails", "Hold: slow manual wail -- sounds while held"},
    {&DromaPanel::riseButton, "siren_rise", "Hold: ride the pitch up an octave, release to glide back"},
    {&DromaPanel::diveButton, "siren_dive", "Hold: dive the pitch down an octave, release to glide back"},
};

// Height of each group caption. The knobs sit directly below it, so `resized` subtracts it from
// the knob height.
constexpr int captionHeight = 13;
constexpr int groupGap = 16;

// The knobs of each group, left to right; VOLUME belongs to none (it is never shown).
std::unique_ptr<KnobComponent> DromaPanel::*const groups[3][3] = {
    {&DromaPanel::frequencyKnob, &DromaPanel::depthKnob, &DromaPanel::speedKnob},
    {&DromaPanel::chargeKnob, &DromaPanel::fallKnob, &DromaPanel::shapeKnob},
    {&DromaPanel::toneKnob, &DromaPanel::driveKnob, &DromaPanel::decayKnob},
};

// `n` pixels taken from the top of what is left, never more than there is.
int take (int& rest, int n)
{
    // Clamps the request to what is left, treating a negative `rest` as zero. For example, with
    // rest 30, `take(rest, 24)` returns 24 and leaves 6; a following `take(rest, 24)` then returns
    // only 6.
    const int used = std::clamp (n, 0, std::max (0, rest));
    rest -= used;
    return used;
}
} // namespace

//==============================================================================
DromaPanel::DromaPanel (SirenVoice* voiceToDrive) : voice (voiceToDrive)
{
    // Every knob is built first, because the next loop dereferences every slot.
    for (const auto& row : knobRows)
        addKnob (this->*row.member, row.title, row.minimum, row.maximum, row.defaultValue, row.suffix,
                 [this, write = row.write] (double v) { write (*this, v); });

    for (const auto& row : knobRows)
    {
        auto& knob = *(this->*row.member);

        if (row.skewMidPoint > 0.0)
            knob.slider.setSkewFactorFromMidPoint (row.skewMidPoint);

        knob.slider.setColour (juce::Slider::thumbColourId, juce::Colour (row.thumbColour));
        knob.setComponentID (row.componentId);
    }

    for (int i = 0; i < (int) std::size (routeRows); ++i)
    {
        auto* cell = routeCells.add (std::make_unique<RouteCell>());
        cell->label = routeRows[i].label;
        cell->index = i;
        cell->setTooltip (routeRows[i].tooltip);
        cell->setComponentID ("siren_route");
        addAndMakeVisible (cell);
        // Stores this cell's index as the route, then re-marks all cells from the stored value.
        cell->onClick = [this, i]
        {
            voice->se1.shRoute.exchange (i);
            updateRouteCells();
        };
    }

    // Momentary: the flag follows the press, through this panel's own mouse handlers.
    for (const auto& row : holdRows)
    {
        auto& b = this->*row.member;
        b.setComponentID (row.componentId);
        // The button must not latch. Its flag follows the press through `mouseDown` and `mouseUp`,
        // which find it by `e.originalComponent`.
        b.setClickingTogglesState (false);
        b.setTooltip (row.tooltip);
        b.addMouseListener (this, false);
        addAndMakeVisible (b);
    }

    // The knobs start where the model stands: building the panel writes nothing.
    refreshFromEngine();
}

DromaPanel::~DromaPanel()
{
    // Detaches the panel from each button it listened to in the constructor.
    for (const auto& row : holdRows)
        (this->*row.member).removeMouseListener (this);
}

void DromaPanel::addKnob (std::unique_ptr<KnobComponent>& slot, const juce::String& title, double minimum,
                          double maximum, double defaultValue, const juce::String& suffix,
                          std::function<void (double)> onChange)
{
    slot = std::make_unique<KnobComponent> (title, minimum, maximum, defaultValue, suffix);
    auto* knob = slot.get();
    knob->setDotsStyle (juce::Colours::transparentBlack);
    knob->titleOnTop = true;
    // Laid out again after `titleOnTop` is set, so the title's position is taken into account.
    knob->resized();
    addAndMakeVisible (*knob);

    // The row's write happens before the label update, so the label shows the value just sent.
    knob->slider.onValueChange = [knob, onChange = std::move (onChange)]
    {
        if (onChange)
            onChange (knob->slider.getValue());

        knob->updateValueLabel();
    };
}

void DromaPanel::writeChargeAndFall()
{
    // CHARGE is built before FALL, so this returns until both knobs exist.
    if (chargeKnob == nullptr || fallKnob == nullptr)
        return;

    // Both values are always sent. Moving one knob resends the other's current value along with
    // it.
    voice->se1.shCharge.exchange ((float) chargeKnob->slider.getValue());
    voice->se1.shFall.exchange ((float) fallKnob->slider.getValue());
}

//==============================================================================
void DromaPanel::refreshFromEngine()
{
    const auto& se1 = voice->se1;
    const std::pair<KnobComponent*, float> shown[] = {
        {frequencyKnob.get(), se1.shPitch.load()}, {depthKnob.get(), se1.shDepth.load()},
        {speedKnob.get(), se1.shRate.load()},      {chargeKnob.get(), se1.shCharge.load()},
        {fallKnob.get(), se1.shFall.load()},       {shapeKnob.get(), se1.shPW.load()},
        {toneKnob.get(), se1.shTone.load()},       {decayKnob.get(), voice->decay.load()},
        {volumeKnob.get(), voice->volume.load()},  {driveKnob.get(), se1.shDrive.load()},
    };

    for (const auto& [knob, value] : shown)
    {
        if (knob == nullptr)
            continue;

        // A field holding no number leaves its knob where it is.
        if (std::isfinite (value))
            knob->slider.setValue (value, juce::dontSendNotification);

        knob->updateValueLabel();
    }

    updateRouteCells();
}

void DromaPanel::updateRouteCells()
{
    // An out-of-range route still marks a cell: 7 marks BOTH and -1 marks OFF.
    const int route = juce::jlimit (0, 3, voice->se1.shRoute.load());

    for (auto* cell : routeCells)
    {
        cell->selected = cell->index == route;
        cell->repaint();
    }
}

//==============================================================================
std::atomic<bool>* DromaPanel::holdFor (const juce::Component* c)
{
    auto& se1 = voice->se1;

    if (c == &wailFastButton)
        return &se1.wailFastHold;

    if (c == &wailSlowButton)
        return &se1.wailSlowHold;

    if (c == &riseButton)
        return &se1.riseHold;

    if (c == &diveButton)
        return &se1.diveHold;

    // Mouse events from any other component, such as the panel itself, touch no flag.
    return nullptr;
}

void DromaPanel::mouseDown (const juce::MouseEvent& e)
{
    if (auto* hold = holdFor (e.originalComponent))
        hold->exchange (true);
}

void DromaPanel::mouseUp (const juce::MouseEvent& e)
{
    if (auto* hold = holdFor (e.originalComponent))
        hold->exchange (false);
}

//==============================================================================
void DromaPanel::resized()
{
    // With H = 150, y0 = 16 + 4 = 20 and the work height h0 = 150 - 16 - 8 = 126.
    const int W = getWidth(), H = getHeight();
    const int y0 = std::min (H, 16) + 4;
    const int h0 = std::max (0, H - std::min (H, 16) - 8);
    const int workWidth = std::max (0, W - 20);

    // The route column on the right, after a 6-pixel gap; the knobs take the rest.
    const int column = std::min (workWidth, 58);
    // With W = 600, workWidth = 580 and column = 58. The knobs get V = 522, and the route column
    // starts at routeX = 538 with width 52.
    const int V = workWidth - column;
    const int routeX = 10 + V + std::min (column, 6);
    const int routeWidth = std::max (0, column - 6);

    // Knobs are at most 110 tall. With h0 = 126, kh = 110 and l = (126 - 110 - 13) / 2 = 1, so the
    // caption is at yc = 21 and the knobs at yk = 34.
    const int kh = std::min (std::max (h0 - captionHeight, 1), 110);
    const int l = std::max (0, (h0 - kh - captionHeight) / 2);
    const int yc = y0 + l, yk = yc + captionHeight;

    int heightLeft = h0;
    // The route column starts level with the knob tops: with the numbers above, routeY = 34 and
    // 112 of the height is left, capped at 108.
    const int routeY = y0 + take (heightLeft, yk - y0);
    routeArea = {routeX, routeY, routeWidth, std::min (heightLeft, 108)};

    int cellsLeft = routeArea.getHeight();
    int cellY = routeArea.getY();

    for (auto* cell : routeCells)
    {
        // Each cell gets 24 pixels and each gap 4. Four cells need 24 × 4 + 4 × 3 = 108, exactly
        // the cap, so a shorter column cuts the last cells first.
        const int slice = take (cellsLeft, 24);
        cell->setBounds (juce::Rectangle<int> (routeArea.getX(), cellY, routeArea.getWidth(), slice).reduced (7, 2));
        cellY += slice + take (cellsLeft, 4);
    }

    // The spare area, the hold buttons and the volume knob get no space in this layout.
    spareArea = {};

    for (const auto& row : holdRows)
        (this->*row.member).setBounds ({});

    volumeKnob->setVisible (false);
    volumeKnob->setBounds ({});

    // Three groups of three knobs, centred; what does not fit gets nothing.
    const juce::Rectangle<int> knobArea (10, y0, V, h0);
    // With V = 522, kw = (522 - 32) / 9 = 54. The nine knobs and two gaps then take 518, so x
    // starts at 10 + 4 / 2 = 12.
    const int kw = juce::jlimit (1, 122, (V - 2 * groupGap) / 9);
    int x = 10 + (V - 9 * kw - 2 * groupGap) / 2;

    for (int g = 0; g < 3; ++g)
    {
        // Caption and knob bounds are clipped to the knob area, so when V is too small the
        // rightmost knobs shrink or get empty bounds.
        groupCaptionAreas[g] = juce::Rectangle<int> (x, yc, 3 * kw, captionHeight).getIntersection (knobArea);

        for (int i = 0; i < 3; ++i)
            if (auto* knob = (this->*groups[g][i]).get())
                knob->setBounds (juce::Rectangle<int> (x + kw * i, yk, kw, kh).getIntersection (knobArea));

        x += 3 * kw + groupGap;
    }
}

//==============================================================================
DromaPanel::RouteCell::RouteCell() : SelectorCell (juce::Colour (TromvaleColours::ringGreen)) {}
