/*
 * Drives a narrow meter strip: a 33 ms timer pulls the knob toward the engine level, decays the
 * displayed left and right peaks, and repaints only the meter columns whose lit-segment count
 * changed. resized splits the strip into meterArea and, on tall strips, the knob's bounds.
 * segmentArea, segmentCountFor and meterNormFor turn meterArea and a peak into segments, and the
 * timer and paint share them, so a change test and a drawing never disagree. displayPeakLeft and
 * displayPeakRight are the state carried between the timer and paint.
 */
#include "MasterStrip.h"

#include <cmath>

#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
// About 30 ticks a second.
constexpr int tickIntervalMs = 33;
// Multiplied into the shown peak each tick: 20·log10(0.82) ≈ −1.72 dB a tick, roughly 52 dB a
// second.
constexpr float peakFallPerTick = 0.82f;
// The meter spans 54 dB from floor to ceiling; scaleMarks repeats this span as +48 and 54, so a
// change here must be made there too.
constexpr float meterFloorDb = -48.0f;
constexpr float meterCeilingDb = 6.0f;
// The L/R label row at the top of meterArea, which segmentArea removes.
constexpr int labelRowHeight = 11;

// LED colours from the top of the column down: the first rule whose share is passed wins.
struct SegmentColourRule
{
    // A segment takes this rule's colour when its share (index / segment count) is strictly
    // greater.
    float aboveShare;
    juce::uint32 colour;
};

// Thresholds must stay in descending order, because the lookup stops at the first match; the −1
// entry catches every share from 0 up.
constexpr SegmentColourRule segmentColours[] = {
    {0.95f, TromvaleColours::ledRed},
    {0.88f, TromvaleColours::ledOrange},
    {0.72f, TromvaleColours::ledAmber},
    {-1.0f, TromvaleColours::ledGreen},
};

// With 40 segments, segment 39 (share 0.975) is red, segment 36 (0.9) is orange and segment 30
// (0.75) is amber.
juce::Colour segmentColourFor (float share)
{
    for (const auto& rule : segmentColours)
        if (share > rule.aboveShare)
            return juce::Colour (rule.colour);

    // Reached only when no comparison holds, such as a NaN share; index 3 is the last, green,
    // entry.
    return juce::Colour (segmentColours[3].colour);
}

// A peak the audio thread reported as not a number (or infinite) must not freeze the meter.
float decayedPeak (float displayed, float reported)
{
    // The meter rises at once to a louder report and otherwise falls by the fixed factor: shown
    // 0.5 with a report of 0.2 gives 0.41, and a report of 0.7 gives 0.7.
    const float fallen = displayed * peakFallPerTick;
    if (!std::isfinite (reported))
        return fallen;

    // A negative report counts by its magnitude.
    return juce::jmax (fallen, std::abs (reported));
}

juce::Font boldFont (float height)
{
    return juce::Font (getUiTypefaceName(), height, juce::Font::bold);
}
} // namespace

// The knob runs 0..1 and starts at 0.75, which reads as "-2.5 dB".
MasterStrip::MasterStrip (MixerState* mixerToShow) : mixer (mixerToShow)
{
    setComponentID ("siren");

    levelKnob = std::make_unique<KnobComponent> ("LEVEL", 0.0, 1.0, 0.75);
    levelKnob->setTextFromValueFunction ([] (double v) { return levelText (v); });
    levelKnob->slider.setTooltip ("Siren level (pre-echo) - pull it down live and the echo tail keeps ringing");
    levelKnob->titleOnTop = true;
    // Called after titleOnTop is set so the knob's layout is redone with that setting.
    levelKnob->resized();
    levelKnob->slider.setComponentID ("dots");
    levelKnob->setComponentID ("siren_volume");
    levelKnob->slider.setColour (juce::Slider::thumbColourId, juce::Colour (TromvaleColours::ringGreen));
    levelKnob->setLabelColours (juce::Colour (TromvaleColours::cream), juce::Colour (TromvaleColours::cream));
    // Engine-driven updates use dontSendNotification, so only user changes reach here and go out
    // through setLevel.
    levelKnob->slider.onValueChange = [this]
    {
        if (setLevel)
            setLevel ((float) levelKnob->slider.getValue());
        levelKnob->updateValueLabel();
    };
    addAndMakeVisible (*levelKnob);

    // Started last because the callback uses levelKnob.
    startTimer (tickIntervalMs);
}

MasterStrip::~MasterStrip() = default;

// The negated test also catches NaN. 1.0 gives "0.0 dB", 0.5 gives "-6.0 dB", and anything under
// 0.001 (−60 dB) gives "-inf".
juce::String MasterStrip::levelText (double value)
{
    if (!(value >= 0.001))
        return "-inf";

    return juce::String (20.0 * std::log10 (value), 1) + " dB";
}

// Non-finite peaks, infinity included, read as silence. The 0.00004 floor (about −88 dB) keeps
// log10 away from zero, then the clamp to −48..+6 dB maps linearly to 0..1: a peak of 1.0 gives
// 48/54 ≈ 0.889, and 0.5 (−6.02 dB) gives ≈ 0.777.
float MasterStrip::meterNormFor (float peak) noexcept
{
    const float level = juce::jmax (std::isfinite (peak) ? peak : 0.0f, 0.00004f);
    const float db = juce::jlimit (meterFloorDb, meterCeilingDb, juce::jmax (20.0f * std::log10 (level), -100.0f));
    return (db - meterFloorDb) / (meterCeilingDb - meterFloorDb);
}

//==============================================================================
void MasterStrip::timerCallback()
{
    // The knob sync does not depend on the mixer, so it runs even when there is none.
    syncLevelFromProcessor();

    if (mixer == nullptr)
        return;

    // Counts taken before and after the decay decide the repaint, so a column that only falls
    // within one segment costs no redraw.
    const int litBefore[] = {litSegmentsFor (displayPeakLeft), litSegmentsFor (displayPeakRight)};
    displayPeakLeft = decayedPeak (displayPeakLeft, mixer->peakLeft.load());
    displayPeakRight = decayedPeak (displayPeakRight, mixer->peakRight.load());
    const int litNow[] = {litSegmentsFor (displayPeakLeft), litSegmentsFor (displayPeakRight)};

    for (int column = 0; column < 2; ++column)
        if (litNow[column] != litBefore[column])
            repaint (columnArea (column));
}

// A NaN or infinite engine level is ignored. Differences of 0.001 or less leave the knob alone,
// and dontSendNotification keeps this update from reaching setLevel.
void MasterStrip::syncLevelFromProcessor()
{
    // While the user drags the knob, the engine follows the knob, not the other way round.
    if (!getLevel || levelKnob->slider.isMouseButtonDown())
        return;

    const float level = getLevel();
    if (!std::isfinite (level))
        return;

    if (std::abs (levelKnob->slider.getValue() - (double) level) > 0.001)
    {
        levelKnob->slider.setValue (level, juce::dontSendNotification);
        levelKnob->updateValueLabel();
    }
}

//==============================================================================
void MasterStrip::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // In this branch h − 18 is over 121, so the knob height is always 96. At h = 200 the knob
    // spans y 100..196 and spare is 86, giving a meter of 80 px from y 16 to 96, 4 px above the
    // knob.
    if (h > 139)
    {
        const int kh = juce::jmin (juce::jmax (h - 18, 0), 96);
        levelKnob->setBounds (7, h - 4 - kh, juce::jmax (w - 14, 0), kh);
        const int spare = h - 18 - kh;
        const int m = spare - juce::jmin (spare, 4) - 2;
        meterArea = {7, 16, juce::jmax (w - 14, 0), juce::jmax (m, 0)};
    }
    else
    {
        // Too low for the knob: the meters take the whole strip.
        levelKnob->setBounds (0, 0, 0, 0);
        // At h = 100 the meters run from y 15 to y 97.
        meterArea = {8, 15, juce::jmax (w - 16, 0), juce::jmax (h - 18, 0)};
    }
}

juce::Rectangle<int> MasterStrip::segmentArea() const noexcept
{
    auto area = meterArea;
    // Clamped so a meter area shorter than the label row yields zero height, not a negative one.
    area.removeFromTop (juce::jmin (labelRowHeight, area.getHeight()));
    return area;
}

int MasterStrip::segmentCountFor (int segmentHeight) noexcept
{
    // One segment per 5 px, never fewer than 8: a 30 px column gets 8 segments of 3.75 px, and 100
    // px gets 20.
    const int n = segmentHeight / 5;
    return n < 9 ? 8 : n;
}

int MasterStrip::litSegmentsFor (float peak) const noexcept
{
    // The same rounding paintMeterColumn uses for its lit count.
    return juce::roundToInt ((float) segmentCountFor (segmentArea().getHeight()) * meterNormFor (peak));
}

juce::Rectangle<int> MasterStrip::columnArea (int column) const noexcept
{
    const auto area = segmentArea();
    // Column 1 starts one half-width to the right of column 0; with an odd width the last pixel
    // belongs to neither column.
    const int columnWidth = meterArea.getWidth() / 2;
    return widenedToRightEdge (*this, {area.getX() + column * columnWidth, area.getY(), columnWidth, area.getHeight()});
}

//==============================================================================
void MasterStrip::paintPlate (juce::Graphics& g, juce::Component& c, const juce::String& title)
{
    // Static so other components can share the plate. The plate starts at y 7 while the 14 px
    // title tab starts at 0, so the tab straddles the plate's top edge; half-pixel offsets put the
    // 1 px outline on pixel centres.
    const int w = c.getWidth();
    const int h = c.getHeight();

    g.setColour (juce::Colour (TromvaleColours::slotBlack));
    g.fillRoundedRectangle (0.0f, 7.0f, (float) w, (float) juce::jmax (h - 7, 0), 4.0f);
    g.setColour (juce::Colour (TromvaleColours::cream).withAlpha ((juce::uint8) 0x47));
    g.drawRoundedRectangle (0.5f, 7.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 8, 0), 4.0f, 1.0f);

    if (title.isEmpty())
        return;

    const auto font = boldFont (10.0f);
    // Text width cut to whole pixels, plus 8 px padding on each side.
    const float tabWidth = (float) (int) font.getStringWidthFloat (title) + 16.0f;
    const juce::Rectangle<float> tab (12.0f, 0.0f, tabWidth, 14.0f);
    g.setColour (juce::Colour (TromvaleColours::panelGround));
    g.fillRoundedRectangle (tab, 3.5f);
    g.setColour (juce::Colour (TromvaleColours::greyGlyph).withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (tab, 3.5f, 0.9f);
    g.setFont (font);
    g.setColour (juce::Colour (TromvaleColours::cream));
    g.drawText (title, tab, juce::Justification::centred, true);
}

void MasterStrip::paint (juce::Graphics& g)
{
    paintPlate (g, *this, {});

    if (meterArea.isEmpty())
        return;

    // The L and R labels sit in the label row that segmentArea drops from the columns.
    const int columnWidth = meterArea.getWidth() / 2;

    g.setFont (boldFont (8.5f));
    g.setColour (juce::Colour (TromvaleColours::mutedText));
    for (int i = 0; i < 2; ++i)
        g.drawText (i == 0 ? "L" : "R", meterArea.getX() + i * columnWidth, meterArea.getY(), columnWidth,
                    labelRowHeight, juce::Justification::centred, true);

    paintMeterColumn (g, 0, meterNormFor (displayPeakLeft));
    paintMeterColumn (g, 1, meterNormFor (displayPeakRight));

    // The dB scale over the columns.
    const auto area = segmentArea();
    g.setFont (scaleFont());
    // Every tick is drawn; a number only where scaleMarks found room for it.
    for (const auto& mark : scaleMarks())
    {
        g.setColour (juce::Colour (TromvaleColours::cream).withAlpha ((juce::uint8) 0x30));
        g.fillRect (area.getX(), mark.tickY, area.getWidth(), 1);

        if (mark.numberBox.isEmpty())
            continue;

        g.setColour (juce::Colour (TromvaleColours::mutedText).withAlpha ((juce::uint8) 0x8c));
        g.drawText (juce::String (mark.decibels), mark.numberBox, juce::Justification::centredRight, true);
    }
}

juce::Font MasterStrip::scaleFont()
{
    return juce::Font (getUiTypefaceName(), 6.5f, juce::Font::plain);
}

std::array<MasterStrip::ScaleMark, 4> MasterStrip::scaleMarks() const
{
    const auto area = segmentArea();
    const int h = area.getHeight();
    std::array<ScaleMark, 4> marks{{{0, 0, {}}, {-12, 0, {}}, {-24, 0, {}}, {-36, 0, {}}}};

    for (auto& mark : marks)
        mark.tickY = area.getY() + h - juce::roundToInt ((float) h * (float) (mark.decibels + 48) / 54.0f);

    // On a short strip the marks crowd together: a number that would run into the one above it,
    // or have another mark's tick struck through it, is left out; every tick stays.
    int clearFrom = meterArea.getY(); // the top of the room left for the next number

    for (auto& mark : marks)
    {
        // An 8 px box whose bottom is the mark's own tick, so the mark's own tick never counts as
        // striking it.
        const juce::Rectangle<int> box (area.getRight() - 13, mark.tickY - 8, 13, 8);
        bool struckThrough = false;

        for (const auto& other : marks)
            struckThrough = struckThrough || (other.tickY >= box.getY() && other.tickY < box.getBottom());

        // With h = 27 the ticks are 6 px apart, so each lower box holds the tick above it and only
        // 0 dB gets a number.
        if (box.getY() >= clearFrom && box.getBottom() <= meterArea.getBottom() && !struckThrough)
        {
            mark.numberBox = box;
            clearFrom = box.getBottom();
        }
    }

    return marks;
}

// Segments stack up from the bottom at a fractional pitch, each 1 px shorter than the pitch and
// inset 2 px per side. A 0 dB peak over 20 segments lights 18 (round of 20 × 0.889), and the top
// lit one has share 0.85, so it is amber.
void MasterStrip::paintMeterColumn (juce::Graphics& g, int column, float norm) const
{
    const auto area = segmentArea();
    const int h = area.getHeight();
    const int n = segmentCountFor (h);
    const int columnWidth = meterArea.getWidth() / 2;
    const float pitch = (float) h / (float) n;
    const float x = (float) (area.getX() + column * columnWidth + 2);
    const int lit = juce::roundToInt ((float) n * norm);

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> segment (x, (float) (area.getY() + h) - (float) (i + 1) * pitch,
                                              (float) (columnWidth - 4), pitch - 1.0f);
        if (i < lit)
        {
            drawLedSegment (g, segment, segmentColourFor ((float) i / (float) n));
        }
        else
        {
            g.setColour (juce::Colour (TromvaleColours::ledUnlit));
            g.fillRect (segment);
        }
    }
}
