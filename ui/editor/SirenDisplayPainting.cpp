// The siren screens' painters: the display's frame, its modes and idle previews, and the
// collapsed bar's mini display. Every painter draws at most a few paths of one point per pixel
// column (one per history sample for the traces), so a 50 ms repaint stays cheap.

#include "SirenDisplay.h"

#include <algorithm>
#include <cmath>

#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
using namespace TromvaleColours;

// Built once from the palette and shared by every painter below.
const juce::Colour green (screenGreen), teal (displayTeal), sea (lfoBoxTeal), pale (displayPale), grid (displayGrid);

juce::Font displayFont (float height, int style = juce::Font::bold)
{
    return juce::Font (getUiTypefaceName(), height, style);
}

// A history value as it is drawn: within 0..1, whatever was stored.
float unit (float v)
{
    // Applies the finite-and-clamped rule again at draw time, so any stored value maps to a row
    // inside the rectangle.
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

// A polyline built point by point. A stepped point joins the previous level to its own with a
// vertical segment at its own x, so a square LFO is drawn with upright edges.
class Trace
{
public:
    void add (float x, float y, bool stepped = false)
    {
        // The first point only starts the subpath; every later one draws a line from the previous
        // point.
        if (!started)
        {
            path.startNewSubPath (x, y);
            started = true;
        }
        else
        {
            // A stepped point at a new level first runs flat at the old level to its own x, then
            // straight up or down. From (9, 20), a stepped (10, 40) goes to (10, 20) and then to
            // (10, 40).
            if (stepped && y != lastY)
                path.lineTo (x, lastY);

            path.lineTo (x, y);
        }

        lastY = y;
    }

    juce::Path path;

private:
    bool started = false;
    float lastY = 0.0f;
};

void stroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width));
}

// A trace drawn as a soft wide glow under a sharp line.
void strokeGlowing (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float glowWidth,
                    juce::uint8 glowAlpha, float lineWidth, juce::uint8 lineAlpha)
{
    stroke (g, path, colour.withAlpha (glowAlpha), glowWidth);
    stroke (g, path, colour.withAlpha (lineAlpha), lineWidth);
}

// The x of history sample i: the 256 samples span the rectangle, oldest at the left.
float historyX (juce::Rectangle<float> r, int i)
{
    // Sample 0 sits on the left edge and sample 255 on the right; a 255-pixel-wide rectangle puts
    // one sample per pixel.
    return r.getX() + (float) i * r.getWidth() / (float) (SirenDisplay::historyLength - 1);
}

// The history as a line; `y` maps a value 0..1 to a row.
template <typename RowOf>
juce::Path historyPath (const float (&values)[SirenDisplay::historyLength], juce::Rectangle<float> r, RowOf y)
{
    Trace t;

    for (int i = 0; i < SirenDisplay::historyLength; ++i)
        t.add (historyX (r, i), y (unit (values[i])));

    return t.path;
}

// The area under the level history, closed along the bottom edge.
juce::Path levelArea (const float (&values)[SirenDisplay::historyLength], juce::Rectangle<float> r)
{
    juce::Path area;
    // Starts at the bottom-left corner and ends at the bottom-right, so closing the path runs
    // along the bottom edge and the fill covers everything under the line.
    area.startNewSubPath (r.getX(), r.getBottom());

    for (int i = 0; i < SirenDisplay::historyLength; ++i)
        area.lineTo (historyX (r, i), r.getBottom() - unit (values[i]) * r.getHeight());

    area.lineTo (r.getRight(), r.getBottom());
    area.closeSubPath();
    return area;
}

// Where the newest sample sits: a faint column over the whole height and a dot at `vy`.
void paintNowMarker (juce::Graphics& g, float x, float vy, juce::Rectangle<float> r, float halo, float core)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 26));
    // The column is snapped to a whole pixel; the dot keeps the exact x and row, with a teal halo
    // under a pale core.
    g.fillRect ((float) (int) x, r.getY(), 1.0f, r.getHeight());
    g.setColour (teal.withAlpha ((juce::uint8) 102));
    g.fillEllipse (juce::Rectangle<float> (halo, halo).withCentre ({x, vy}));
    g.setColour (pale);
    g.fillEllipse (juce::Rectangle<float> (core, core).withCentre ({x, vy}));
}

// The faint top and bottom rows of the trace areas.
void paintTraceEdges (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (grid.withAlpha ((juce::uint8) 26));
    g.fillRect (r.getX(), (float) (int) r.getBottom(), r.getWidth(), 1.0f);
    g.fillRect (r.getX(), (float) (int) r.getY(), r.getWidth(), 1.0f);
}

// How the pitch-over-time traces are drawn: on the screen, or smaller in the collapsed bar.
struct TraceLook
{
    juce::uint8 levelFillAlpha, levelLineAlpha;
    float levelLineWidth;
    float markerInset, markerHalo, markerCore;
};

// Fields in order: level fill and line alphas, line width, the marker's inset from the right edge,
// then halo and core diameters. The collapsed bar's set is fainter, thinner and smaller, and moves
// the marker one pixel in.
const TraceLook screenTraces{46, 230, 1.3f, 0.0f, 10.0f, 6.0f};
const TraceLook miniTraces{31, 217, 1.1f, 1.0f, 8.0f, 5.0f};

// The level history as a filled area when the level moves, the pitch history when the pitch
// does, and the newest sample's dot at the right edge.
void paintHistoryTraces (juce::Graphics& g, const SirenDisplay::Snapshot& s,
                         const float (&pitch)[SirenDisplay::historyLength],
                         const float (&level)[SirenDisplay::historyLength], juce::Rectangle<float> r,
                         const TraceLook& look)
{
    const float bottom = r.getBottom(), h = r.getHeight();
    // Value 0 maps to the bottom row and value 1 to the top row.
    const auto rowOf = [bottom, h] (float v) { return bottom - v * h; };

    // The level area is drawn first, so when both show, the pitch line lies over it.
    if (s.amplitudeModulated)
    {
        g.setColour (green.withAlpha (look.levelFillAlpha));
        g.fillPath (levelArea (level, r));
        stroke (g, historyPath (level, r, rowOf), green.withAlpha (look.levelLineAlpha), look.levelLineWidth);
    }

    if (s.pitchModulated)
        strokeGlowing (g, historyPath (pitch, r, rowOf), green, 3.0f, 38, 1.5f, 242);

    // The marker follows the pitch when the pitch moves, and the level otherwise.
    const float now =
        s.pitchModulated ? pitch[SirenDisplay::historyLength - 1] : level[SirenDisplay::historyLength - 1];
    paintNowMarker (g, r.getRight() - look.markerInset, rowOf (unit (now)), r, look.markerHalo, look.markerCore);
}

// The LFO across n columns, `cycles` half-cycle pairs from phase `start`: x -> 0..1.
float lfoAt (const SirenDisplay::Snapshot& s, double start, double cycles, int i, int n)
{
    // Column i of n sits at phase start + cycles x i / n, doubled into the shape's [0, 2) span.
    // Start 0, cycles 2, n 100 and i 25 give x = 1, the triangle's peak.
    return SirenDisplay::lfoShapeValue (s.lfoShape, (float) std::fmod (2.0 * (start + cycles * i / n), 2.0));
}

// A wave scrolled by `start` cycles, drawn with 4 + 6 x depth cycles over n columns.
juce::Path scrolledWave (const SirenDisplay::Snapshot& s, juce::Rectangle<float> r, double start, float depth)
{
    const int n = (int) r.getWidth();
    // Draws 4 + 6 x depth cycles over the width, so depth 0.5 gives 7. The phase steps before each
    // sample, so the first column already sits one step past `start`.
    const double step = (depth * 12.0 * 0.5 + 4.0) / n;
    double phase = start;
    Trace t;

    for (int j = 0; j < n; ++j)
    {
        phase += step;
        const float value = SirenDisplay::displayWaveValue (s, (float) std::fmod (phase, 1.0));
        // The wave swings 42% of the height above and below the centre row.
        t.add (r.getX() + (float) j, r.getCentreY() - value * r.getHeight() * 0.42f);
    }

    return t.path;
}

// The LFO swinging around the middle, at least 0.4 deep, as the split and mini displays show it.
juce::Path centredLfo (const SirenDisplay::Snapshot& s, juce::Rectangle<float> r, double cycles, float depth)
{
    const int n = (int) r.getWidth();
    // A sweep shallower than 0.4 still swings 0.4; at full swing the line reaches 40% of the
    // height on each side of the centre.
    const float m = std::max (depth, 0.4f);
    Trace t;

    for (int j = 0; j < n; ++j)
    {
        const float c = (lfoAt (s, s.phase, cycles, j, n) - 0.5f) * 2.0f * m;
        // Only the square LFO (shape 3) is drawn stepped, which gives it upright edges.
        t.add (r.getX() + (float) j, r.getCentreY() - c * r.getHeight() * 0.4f, s.lfoShape == 3);
    }

    return t.path;
}

// Two still LFO cycles standing on the bottom edge, `scale` of the height tall.
juce::Path stillLfo (const SirenDisplay::Snapshot& s, juce::Rectangle<float> r, int n, float scale)
{
    Trace t;

    for (int i = 0; i < n; ++i)
    {
        // 4 x i / n wrapped into [0, 2) runs two whole LFO cycles across the n columns, standing
        // on the bottom edge and at most scale x height tall.
        const float v = SirenDisplay::lfoShapeValue (s.lfoShape, (float) std::fmod (4.0 * i / n, 2.0)) * scale;
        t.add (r.getX() + (float) i, r.getBottom() - v * r.getHeight(), s.lfoShape == 3);
    }

    return t.path;
}

// How tall the still LFO stands: the sweep's depth when the pitch moves, full height for a
// voice that only chops its level.
float stillLfoScale (const SirenDisplay::Snapshot& s, float least)
{
    // When the pitch moves, or nothing moves, the height follows the depth with `least` as its
    // floor; a voice that only chops its level stands at full height.
    return s.pitchModulated || !s.amplitudeModulated ? std::max (s.depth, least) : 1.0f;
}

void fillScreen (juce::Graphics& g, juce::Rectangle<float> r)
{
    // Glass first, then a rim stroked half a pixel in, then a tint inset by one pixel.
    g.setColour (juce::Colour (displayGlass));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (displayRim).withAlpha (0.8f));
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 0.8f);
    g.setColour (juce::Colour (displayTint).withAlpha (0.3f));
    g.fillRoundedRectangle (r.reduced (1.0f), 2.5f);

    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    auto row = [&] (float at, float alpha)
    {
        g.setColour (grid.withAlpha (alpha));
        g.fillRect (x + 2.0f, (float) (int) at, w - 4.0f, 1.0f);
    };

    // The middle row and the middle of the five columns (j = 3, at half the width) are brighter
    // than the quarter rows and the other columns; all stop 2 pixels short of the edges.
    row (y + h / 2.0f, 0.18f);
    row (y + h / 4.0f, 0.08f);
    row (y + 3.0f * h / 4.0f, 0.08f);

    for (int j = 1; j <= 5; ++j)
    {
        g.setColour (grid.withAlpha (j == 3 ? 0.18f : 0.08f));
        g.fillRect ((float) (int) (x + (float) j * w / 6.0f), y + 2.0f, 1.0f, h - 4.0f);
    }
}

// Scan lines, a darkening towards the top and bottom edges and a faint teal glow in the middle.
void paintGlassOverlay (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The saved state confines the scan lines and shades to `area` and restores the clip on
    // return.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    const auto r = area.toFloat();

    g.setColour (juce::Colours::black.withAlpha (0.1f));

    // A dark row on every third pixel row, starting at the area's top.
    for (int k = 0; area.getY() + 3 * k < area.getBottom(); ++k)
        g.fillRect (area.getX(), area.getY() + 3 * k, area.getWidth(), 1);

    const auto shade = juce::Colours::black.withAlpha ((juce::uint8) 85);
    // Each edge shade fades from its edge to transparent over 35% of the height.
    const float reach = 0.35f * r.getHeight();
    // Past its reach a shade is wholly transparent and would leave every pixel as it is, so it
    // is laid over its reach alone (and a little more, for the last partly covered rows).
    const float laid = std::min (r.getHeight(), reach + 2.0f);
    g.setGradientFill (
        juce::ColourGradient (shade, 0.0f, r.getY(), juce::Colours::transparentBlack, 0.0f, r.getY() + reach, false));
    g.fillRect (r.withHeight (laid));
    g.setGradientFill (juce::ColourGradient (shade, 0.0f, r.getBottom(), juce::Colours::transparentBlack, 0.0f,
                                             r.getBottom() - reach, false));
    g.fillRect (r.withTrimmedTop (r.getHeight() - laid));
    // A faint teal radial glow from the centre, reaching zero at the top-left corner and so at
    // every corner.
    g.setGradientFill (juce::ColourGradient (teal.withAlpha ((juce::uint8) 0x18), r.getCentreX(), r.getCentreY(),
                                             teal.withAlpha ((juce::uint8) 0), r.getX(), r.getY(), true));
    g.fillRect (r);
}

// The small round-cornered badge with a down-pointing triangle that opens the mode menu.
juce::Rectangle<int> paintModeBadge (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The badge's right edge sits 4 pixels inside the area's right edge, and its top 3 pixels
    // below the area's top. An area at x 10 and 200 wide gives bx 186 and a right edge at 206.
    const int bx = (int) ((float) area.getX() - 2.0f + (float) area.getWidth() + 4.0f) - 26;
    const int by = (int) ((float) area.getY() - 2.0f) + 5;
    const juce::Rectangle<int> badge (bx, by, 20, 13);
    const float x = (float) bx, y = (float) by;

    g.setColour (juce::Colour (panelGround).withAlpha ((juce::uint8) 0xd9));
    g.fillRoundedRectangle (badge.toFloat(), 3.5f);
    g.setColour (sea.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (badge.toFloat(), 3.5f, 0.9f);

    juce::Path arrow;
    // The downward triangle is 7 pixels wide and 5 tall, centred at x + 10 in the 20-pixel badge.
    arrow.addTriangle (x + 6.5f, y + 4.5f, x + 13.5f, y + 4.5f, x + 10.0f, y + 9.5f);
    g.setColour (green);
    g.fillPath (arrow);
    return badge;
}
} // namespace

//==============================================================================
void SirenDisplay::paintPlate (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    // The plate reaches 2 pixels beyond `area` on each side, with 4-pixel corners and a faint rim
    // half a pixel inside.
    const auto plate = area.expanded (2).toFloat();
    g.setColour (juce::Colour (slotBlack));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (sea.withAlpha (0.4f));
    g.drawRoundedRectangle (plate.reduced (0.5f), 4.0f, 1.0f);
}

juce::Rectangle<int> SirenDisplay::paintDisplay (juce::Graphics& g, juce::Rectangle<int> area, const Snapshot& s,
                                                 int mode) const
{
    // An empty area paints nothing and returns an empty badge, so the section's mouse test has no
    // badge to hit.
    if (area.isEmpty())
        return {};

    const auto r = area.toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    g.setFont (displayFont (9.0f));
    g.setColour (green.withAlpha (0.9f));
    g.drawText ("PITCH", juce::Rectangle<float> (x + 6.0f, y + 3.0f, 40.0f, 12.0f), juce::Justification::centredLeft,
                false);
    g.setColour (teal.withAlpha (0.9f));
    g.drawText ("LFO", juce::Rectangle<float> (x + 48.0f, y + 3.0f, 30.0f, 12.0f), juce::Justification::centredLeft,
                false);

    // Screens 20 pixels wide or narrower get no grid and no content, only the overlay, the badge
    // and the read-out below.
    if (w > 20.0f)
    {
        fillScreen (g, r);

        if (s.sounding)
        {
            // The content area sits 2 pixels in from the sides and 4 from the top and bottom.
            const juce::Rectangle<float> inner (x + 2.0f, y + 4.0f, w - 4.0f, h - 8.0f);

            switch (mode)
            {
                case pitchOverTime:
                    paintPitchTrace (g, s, inner, true);
                    break;
                case scrollingWaveform:
                    paintScrollingWaveform (g, s, inner);
                    break;
                case noteLadder:
                    paintNoteLadder (g, s, inner);
                    break;

                case split:
                {
                    // The wave snapshot takes 30% of the content height less 2, and the pitch
                    // trace takes the rest below a 4-pixel gap that holds a divider row. With h =
                    // 108, the content is 100 tall, t = 28, and the trace starts at y + 36 and is
                    // 68 tall, with the divider at y + 34.
                    const float t = std::max (0.0f, (h - 8.0f) * 0.3f - 2.0f);
                    paintWaveSnapshot (g, s, {x + 2.0f, y + 4.0f, w - 4.0f, t});
                    paintPitchTrace (g, s, {x + 2.0f, y + 8.0f + t, w - 4.0f, std::max (0.0f, h - 12.0f - t)}, false);
                    g.setColour (sea.withAlpha (0.25f));
                    g.fillRect (x + 2.0f, (float) (int) (y + 6.0f + t), w - 4.0f, 1.0f);
                    g.setColour (pale.withAlpha (0.16f));
                    // A faint column one pixel left of the content's right edge.
                    g.fillRect ((float) ((int) (x + w - 2.0f) - 1), y + 4.0f, 1.0f, h - 8.0f);
                    break;
                }

                default:
                    paintClassicDisplay (g, s, inner);
                    break;
            }
        }
        else
        {
            const juce::Rectangle<float> inner (x + 6.0f, y + 5.0f, w - 12.0f, h - 10.0f);

            // While silent, the scrolling and classic modes preview the wave and split previews it
            // in its top share only; pitch-over-time, note ladder and any other value preview the
            // still LFO.
            if (mode == scrollingWaveform || mode == classic)
                paintIdleWaveform (g, s, inner);
            else if (mode == split)
                paintIdleWaveform (g, s, inner.withHeight (std::min (h - 10.0f, (h - 10.0f) * 0.3f - 2.0f)));
            else
                paintIdleLfo (g, s, inner);
        }
    }

    // The overlay, the badge and the read-out are painted whether or not the screen was, over
    // everything else.
    paintGlassOverlay (g, area);
    const auto badge = paintModeBadge (g, area);

    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::bold));
    g.setColour (green.withAlpha (s.sounding ? 0.95f : 0.45f));
    // The read-out's 88-by-14 box ends 10 pixels in from the screen's right edge and 6 above its
    // bottom; it dims to 45% while silent.
    g.drawText (frequencyText (s.frequency),
                juce::Rectangle<int> ((int) (x + w + 2.0f) - 100, (int) (y + h + 2.0f) - 22, 88, 14),
                juce::Justification::centredRight, false);
    return badge;
}

//==============================================================================
void SirenDisplay::paintPitchTrace (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r, bool legend) const
{
    if (r.getWidth() < 1.0f)
        return;

    // The faint edge rows go beneath everything else.
    paintTraceEdges (g, r);

    if (legend)
        stroke (g, stillLfo (s, r, (int) r.getWidth(), stillLfoScale (s, 0.25f)),
                juce::Colour (displayGhost).withAlpha ((juce::uint8) 140), 1.4f);

    paintHistoryTraces (g, s, pitchHistory, levelHistory, r, screenTraces);

    if (legend)
    {
        // Uses the same test as stillLfoScale: the labels name pitch unless only the level moves,
        // in which case they read LOUD and QUIET.
        const bool pitchWise = s.pitchModulated || !s.amplitudeModulated;
        g.setFont (displayFont (8.0f));
        g.setColour (green.withAlpha ((juce::uint8) 115));
        g.drawText (pitchWise ? "HIGH" : "LOUD", (int) r.getX() + 2, (int) r.getY() - 1, 44, 10,
                    juce::Justification::centredLeft, false);
        g.setColour (green.withAlpha ((juce::uint8) 89));
        g.drawText (pitchWise ? "LOW" : "QUIET", (int) r.getX() + 2, (int) r.getBottom() - 9, 44, 10,
                    juce::Justification::centredLeft, false);
    }
}

void SirenDisplay::paintScrollingWaveform (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const
{
    const int n = (int) r.getWidth();

    if (n < 1)
        return;

    // Rate 0 gives 1, rate 5 gives 2.5, and rate 8.75 or more reaches the cap of 4. The factor
    // sets both the LFO cycles on screen and how far one step of the phase scrolls them.
    const double f = juce::jlimit (1.0, 4.0, s.rate * 0.4 + 0.5);
    Trace lfo;

    for (int i = 0; i < n; ++i)
        lfo.add (r.getX() + (float) i,
                 r.getBottom() - lfoAt (s, f * s.phase, f, i, n) * s.depth * r.getHeight() * 0.95f);

    stroke (g, lfo.path, teal.withAlpha ((juce::uint8) 76), 1.1f);
    strokeGlowing (g, scrolledWave (s, r, f * s.phase, s.waveDepth), green, 3.0f, 38, 1.3f, 230);
}

void SirenDisplay::paintWaveSnapshot (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const
{
    if (r.getWidth() < 1.0f)
        return;

    strokeGlowing (g, scrolledWave (s, r, s.phase, s.waveDepth), green, 3.0f, 36, 1.2f, 224);
    strokeGlowing (g, centredLfo (s, r, 2.0, s.depth), juce::Colour (lfoTeal), 3.0f, 41, 1.5f, 242);
}

void SirenDisplay::paintClassicDisplay (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const
{
    // Two pixels of margin on each side: n columns starting at x0 = left + 2.
    const int n = (int) r.getWidth() - 4;

    if (n < 1)
        return;

    const float x0 = r.getX() + 2.0f, h = r.getHeight();
    // Rate 0 gives 3 wave cycles and 1 LFO cycle; the wave reaches its cap of 8 from rate 15, and
    // the LFO its cap of 3 from about rate 8.3.
    const double waveCycles = juce::jlimit (3.0, 8.0, s.rate * 0.4 + 2.0);
    const double lfoCycles = juce::jlimit (1.0, 3.0, s.rate * 0.3 + 0.5);
    const float lfoDepth = std::max (s.depth, 0.15f);
    Trace lfo, wave;

    for (int i = 0; i < n; ++i)
    {
        const float v = lfoAt (s, lfoCycles * s.phase, lfoCycles, i, n) * lfoDepth;
        lfo.add (x0 + (float) i, (r.getBottom() - 3.0f) - 0.85f * h * v, s.lfoShape == 3);

        // The wave's place in its cycle at column i, offset by phase x cycles so the wave scrolls
        // as displayPhase moves.
        const float u = (float) std::fmod (waveCycles * i / n + waveCycles * s.phase, 1.0);
        float a = displayWaveValue (s, u);

        // FQ2's amplitude LFO shows as a wave whose second half is almost silent.
        if (!s.fq1 && s.amplitudeFromLfo && u >= 0.5f)
            a *= 0.2f;

        // The swing scales with the sweep's depth, so at depth 0 the wave lies flat on the centre
        // row.
        wave.add (x0 + (float) i, r.getCentreY() - a * s.depth * h * 0.42f);
    }

    stroke (g, lfo.path, teal.withAlpha ((juce::uint8) 76), 1.2f);
    strokeGlowing (g, wave.path, green, 3.5f, 31, 1.2f, 191);
}

void SirenDisplay::paintNoteLadder (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const
{
    if (r.getWidth() < 1.0f)
        return;

    const auto ladder = noteLadderRange (s.baseHz, s.depthSemitones);
    // Note lo sits on the bottom edge and lo + range on the top edge; range is at least 2.
    const double range = std::max (ladder.hi - ladder.lo, 2);
    const float bottom = r.getBottom(), h = r.getHeight();
    const auto ny = [&] (double note) { return (float) (bottom - (note - ladder.lo) / range * h); };
    // Maps a recorded place of 0..1 back to a note between the sweep's bottom and top. Base 440 Hz
    // and 12 semitones give a ladder of 68..82, and place 0.5 becomes note 75, "D#5".
    const auto noteOf = [&] (float place) { return unit (place) * ladder.span + ladder.note; };

    g.setFont (displayFont (7.5f, juce::Font::plain));

    for (int t = ladder.lo; t <= ladder.hi; ++t)
    {
        // The double remainder keeps the pitch class in 0..11, even for a negative note.
        const int pitchClass = ((t % 12) + 12) % 12;
        const int row = (int) ny (t);
        g.setColour (sea.withAlpha (pitchClass == 0 ? 0.28f : 0.1f));
        g.fillRect (r.getX(), (float) row, r.getWidth(), 1.0f);

        // C rows are brighter, and the C and A rows carry their names.
        if (pitchClass == 0 || pitchClass == 9)
        {
            g.setColour (teal.withAlpha ((juce::uint8) 140));
            g.drawText (noteName (t), (int) r.getX() + 2, row - 5, 30, 10, juce::Justification::centredLeft, false);
        }
    }

    g.setColour (green.withAlpha ((juce::uint8) 76));
    // Lines at the sweep's bottom note and its top note.
    g.fillRect (r.getX(), (float) (int) ny (ladder.note), r.getWidth(), 1.0f);
    g.fillRect (r.getX(), (float) (int) ny (ladder.note + ladder.span), r.getWidth(), 1.0f);

    strokeGlowing (g, historyPath (pitchHistory, r, [&] (float v) { return ny (noteOf (v)); }), green, 3.0f, 38, 1.6f,
                   242);

    const double now = noteOf (pitchHistory[historyLength - 1]);
    const float vy = ny (now);
    paintNowMarker (g, r.getRight(), vy, r, 10.0f, 6.0f);
    g.setFont (displayFont (9.0f));
    g.setColour (green.withAlpha ((juce::uint8) 230));
    // The current note's name sits just above the dot, right-aligned 2 pixels from the edge.
    g.drawText (noteText (now), (int) r.getRight() - 34, (int) vy - 12, 32, 10, juce::Justification::centredRight,
                false);
}

void SirenDisplay::paintIdleWaveform (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const
{
    if (r.getWidth() < 1.0f)
        return;

    // Uses at least 8 columns, even in a narrower rectangle.
    const int n = std::max ((int) r.getWidth(), 8);
    Trace lfo, wave;

    for (int i = 0; i < n; ++i)
    {
        // Two LFO cycles stand on the bottom edge, at least 0.15 deep and 90% of the height tall
        // at full depth.
        const float v = lfoShapeValue (s.lfoShape, (float) std::fmod (4.0 * i / n, 2.0));
        lfo.add (r.getX() + (float) i, r.getBottom() - v * std::max (s.depth, 0.15f) * r.getHeight() * 0.9f);
    }

    for (int j = 0; j <= n; ++j)
    {
        // n + 1 points carry three wave cycles from edge to edge, swinging 40% of the height on
        // each side of the centre, not scaled by depth.
        const float u = (float) std::fmod (3.0 * j / n, 1.0);
        wave.add (r.getX() + (float) j, r.getCentreY() - 0.4f * displayWaveValue (s, u) * r.getHeight());
    }

    stroke (g, lfo.path, teal.withAlpha ((juce::uint8) 64), 1.0f);
    strokeGlowing (g, wave.path, green, 3.0f, 38, 1.4f, 230);
}

void SirenDisplay::paintIdleLfo (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const
{
    if (r.getWidth() < 1.0f)
        return;

    // The same two still cycles as the pitch legend, at least 0.3 tall, stroked twice: a wider
    // teal under a brighter green.
    const auto lfo = stillLfo (s, r, std::max ((int) r.getWidth(), 8), stillLfoScale (s, 0.3f));
    stroke (g, lfo, teal.withAlpha ((juce::uint8) 76), 1.1f);
    stroke (g, lfo, green.withAlpha ((juce::uint8) 140), 1.5f);
}

//==============================================================================
void SirenDisplay::paintMiniDisplay (juce::Graphics& g, juce::Rectangle<int> area, const Snapshot& s, int mode) const
{
    if (area.isEmpty())
        return;

    const auto r = area.toFloat();
    // The mini display's plate is drawn on the area itself, not expanded around it.
    g.setColour (juce::Colour (slotBlack));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (sea.withAlpha (0.4f));
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);

    // A silent siren leaves the mini plate empty.
    if (!s.sounding)
        return;

    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // A sweep deeper than 0.01 shows as the wave or the trace; failing that, an active tremolo
    // shows as its square, and otherwise a faint line lies on the centre row.
    if (s.depth > 0.01f)
    {
        const auto inner = r.reduced (2.0f);

        if (mode == scrollingWaveform || mode == classic)
            paintMiniWaveform (g, s, inner);
        else
            paintMiniTrace (g, s, inner);
    }
    else if (s.tremoloActive)
    {
        // A voice that only chops its level: the tremolo's square, as fast as it beats.
        const int k = (int) w - 4;
        // Tremolo rate 5 gives 3 beats (the floor), and about 16.7 Hz or more gives the cap of 10.
        const double beats = juce::jlimit (3.0, 10.0, s.tremRate * 0.6);
        Trace t;

        for (int i = 0; i < k; ++i)
        {
            const double ph = std::fmod ((double) i / k * beats + s.phase, 1.0);
            // The high half sits 12% of the height below the top; the low half drops below the
            // centre by tremDepth x half the height, so depth 1 reaches the bottom edge.
            t.add (x + 2.0f + (float) i, ph < 0.5 ? y + 0.12f * h : r.getCentreY() + (h / 2.0f) * s.tremDepth, true);
        }

        stroke (g, t.path, green.withAlpha (0.1f), 2.5f);
        stroke (g, t.path, green.withAlpha (0.7f), 1.0f);
    }
    else
    {
        // The flat line's alpha moves between 0.20 and 0.24 with sin(phase x 31) as the phase
        // advances.
        g.setColour (green.withAlpha (std::sin (s.phase * 31.0f) * 0.02f + 0.22f));
        g.fillRect (x + 2.0f, (float) (int) (y + h / 2.0f), w - 4.0f, 1.0f);
    }
}

void SirenDisplay::paintMiniWaveform (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const
{
    if (r.getWidth() < 1.0f)
        return;

    // Uses the same factor as the scrolling waveform, here only as the LFO's cycle count; the wave
    // scrolls by the plain phase.
    const double f = juce::jlimit (1.0, 4.0, s.rate * 0.4 + 0.5);
    stroke (g, centredLfo (s, r, f, s.depth), juce::Colour (lfoTeal).withAlpha ((juce::uint8) 242), 1.2f);
    strokeGlowing (g, scrolledWave (s, r, s.phase, s.depth), green, 2.5f, 36, 1.2f, 230);
}

void SirenDisplay::paintMiniTrace (juce::Graphics& g, const Snapshot& s, juce::Rectangle<float> r) const
{
    if (r.getWidth() < 1.0f)
        return;

    paintTraceEdges (g, r);
    // Draws the same traces as the full screen, in the smaller look.
    paintHistoryTraces (g, s, pitchHistory, levelHistory, r, miniTraces);
}
