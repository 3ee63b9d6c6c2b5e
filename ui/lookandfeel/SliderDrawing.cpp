/*
 * Paints the look-and-feel's knobs and linear sliders from the values the slider passes in, with
 * no state kept between calls. drawTromvaleKnob checks the size, derives every radius from the
 * smaller side into one Knob, then draws the body, one of three ring styles chosen by component
 * ID, the pointer, the learn pulse and the disabled veil, in that order so each layer covers the
 * last. drawTromvaleLinearSlider chooses a vertical fader or a horizontal slot and ends with the
 * learn pulse. All angles run clockwise from twelve o'clock.
 */
#include "SliderDrawing.h"

#include <optional>

#include "TromvaleColours.h"
#include "ui/lookandfeel/MidiLearnState.h"

namespace
{
using juce::Colour;
using juce::jmax;
using juce::jmin;

constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Point at radius r and angle a (clockwise from twelve o'clock) about (cx, cy).
juce::Point<float> polar (float cx, float cy, float r, float a)
{
    // y grows downwards, hence the minus: a = 0 gives (cx, cy - r), the top; a = pi/2 gives (cx +
    // r, cy), the right.
    return {cx + r * std::sin (a), cy - r * std::cos (a)};
}

// A straight spoke from radius r0 out to r1; drawLine leaves square ends.
void strokeRadial (juce::Graphics& g, float cx, float cy, float a, float r0, float r1, float thickness, Colour colour)
{
    g.setColour (colour);
    g.drawLine ({polar (cx, cy, r0, a), polar (cx, cy, r1, a)}, thickness);
}

// Same spoke built as a path so it can take rounded caps; only the pointer uses it.
void strokeRoundedRadial (juce::Graphics& g, float cx, float cy, float a, float r0, float r1, float thickness,
                          Colour colour)
{
    juce::Path p;
    p.startNewSubPath (polar (cx, cy, r0, a));
    p.lineTo (polar (cx, cy, r1, a));
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float thickness,
                Colour colour)
{
    juce::Path arc;
    // addCentredArc uses the same clockwise-from-twelve angles as polar, so arc ends meet the
    // spokes drawn at the same angles.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void outlineCircle (juce::Graphics& g, float cx, float cy, float r, float thickness, Colour colour)
{
    g.setColour (colour);
    // The stroke is centred on radius r, spreading thickness/2 to each side.
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, thickness);
}

juce::uint8 alphaByte (double proportion)
{
    // Rounds, then clamps, so a proportion above 1 saturates rather than wraps: 0.55 * 1.0 gives
    // 140.25, stored as 140.
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (proportion * 255.0));
}

Colour grey (int level, juce::uint8 alpha = 0xff)
{
    const auto v = (juce::uint8) juce::jlimit (0, 255, level);
    return Colour (v, v, v, alpha);
}

// Each channel moved the given fraction of the way towards white: int(255 - (255 - v) * keep).
Colour towardsWhite (Colour c, float keep)
{
    // keep is the share of the distance from white that remains: keep 0.625 on a channel of 64
    // gives 255 - 191 * 0.625 = 135.6, truncated to 135.
    auto ch = [keep] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) * keep); };
    return Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

bool isBipolar (const juce::Slider& s)
{
    // Both ends must lie strictly on either side of zero: -1..1 counts, 0..1 does not.
    return s.getMinimum() < 0.0 && s.getMaximum() > 0.0;
}

struct Knob
{
    // Filled by drawTromvaleKnob as F = 0.82R, T1 = 1.149R, T2 = 1.255R, T3 = 1.511R; R is the
    // rim, F the brushed face, ticks run from T1 out to T2 (minor) or T3 (major).
    float cx, cy, R, F, T1, T2, T3;
};

void drawKnobBody (juce::Graphics& g, const Knob& k)
{
    const float cx = k.cx, cy = k.cy, R = k.R, F = k.F;

    // Drop shadow that darkens just outside the body's edge and fades out.
    const float S = R + jmax (0.11f * R, 4.0f);
    // Radial gradient, clear at the centre and at radius S, near-black at (R - 2)/S; for R = 50, S
    // = 55.5 and the stop sits at 0.865, so the dark band hugs the rim and fades outwards. The
    // clamp keeps the stop inside the gradient for small R.
    juce::ColourGradient shadow (Colour (0x00000000), cx, cy, Colour (0x00000000), cx + S, cy, true);
    shadow.addColour (juce::jlimit (0.01, 0.99, (double) ((R - 2.0f) / S)), Colour (0xf0000000));
    g.setGradientFill (shadow);
    g.fillEllipse (cx - S, cy - S, 2.0f * S, 2.0f * S);

    // Diagonal fill from the top-left corner, darkest across the middle, so the body reads as lit
    // from above left.
    juce::ColourGradient body (Colour (0xff464646), cx - R, cy - R, Colour (0xff323232), cx + R, cy + R, false);
    body.addColour (0.35, Colour (0xff222222));
    body.addColour (0.65, Colour (0xff181818));
    g.setGradientFill (body);
    g.fillEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R);

    // Knurled edge: the grey of each groove follows the light around the rim.
    const int N = juce::jlimit (48, 160, (int) (1.7f * R));
    // N = 1.7R clamped to 48..160, so R = 50 gives 85 grooves. |sin 5θ| peaks ten times per turn,
    // giving ten light bands with greys from 26 to 44.
    for (int i = 0; i < N; ++i)
    {
        const float theta = twoPi * (float) i / (float) N;
        strokeRadial (g, cx, cy, theta, 0.905f * R, 0.992f * R, 0.6f,
                      grey ((int) (std::abs (std::sin (5.0f * theta)) * 18.0f + 26.0f)));
    }

    // A dark ring with a faint grey hairline on top, parting the knurl from the face.
    outlineCircle (g, cx, cy, 0.882f * R, 2.2f, Colour (0xff020604));
    outlineCircle (g, cx, cy, 0.882f * R, 0.4f, Colour (0x405a5a5a));

    // Brushed face: fine concentric rings under a soft sheen.
    juce::Graphics::ScopedSaveState clipState (g);
    // The save state just above restores the clip when the function returns, so the ring and
    // pointer drawn afterwards are not confined to the face.
    juce::Path face;
    face.addEllipse (cx - F, cy - F, 2.0f * F, 2.0f * F);
    g.reduceClipRegion (face);
    g.setColour (Colour (0xff1e1e1e));
    g.fillPath (face);

    // Ring count is F/2 clamped to 12..38: F = 41 gives 20 rings, each a grey between 24 and 33 at
    // alpha 0x70.
    const int n = juce::jlimit (12, 38, (int) (F / 2.0f));
    for (int i = 1; i <= n; ++i)
        outlineCircle (g, cx, cy, (float) i / (float) n * F, 0.42f,
                       grey ((int) ((std::sin (0.72f * (float) i) * 0.5f + 0.5f) * 9.0f + 8.0f) + 16, 0x70));

    const float sx = cx - 0.3f * F, sy = cy - 0.32f * F;
    // Faint white from a point up and left of centre, already clear at 0.6 of its 1.1F run
    // downwards.
    juce::ColourGradient sheen (Colour (0x0dffffff), sx, sy, Colour (0x00ffffff), sx, sy + 1.1f * F, false);
    sheen.addColour (0.6, Colour (0x00ffffff));
    g.setGradientFill (sheen);
    g.fillPath (face);
}

void drawValueRing (juce::Graphics& g, const Knob& k, const juce::String& id, float sliderPos, float startAngle,
                    float endAngle, float a, Colour ring, const juce::Slider& slider)
{
    // The arc radius sits just outside the rim, at least 2 px clear; the dark track covers the
    // whole sweep before any value is drawn on it.
    const float A = k.R + jmax (0.06f * k.R, 2.0f);
    strokeArc (g, k.cx, k.cy, A, startAngle, endAngle, 4.0f, Colour (0xff0a0806));

    // Wide faint stroke first, then the narrow bright one over it, so the glow stays under the
    // core.
    auto strokeValueArc = [&] (float from, float to)
    {
        strokeArc (g, k.cx, k.cy, A, from, to, 6.0f, ring.withAlpha ((juce::uint8) 0x2e));
        strokeArc (g, k.cx, k.cy, A, from, to, 3.0f, ring.withAlpha ((juce::uint8) 0xf2));
    };

    // Low-pass fills from the value to the end, high-pass from the start to the value. Each style
    // has a small dead zone at its rest position where no arc is drawn at all, so a knob at rest
    // shows only the dark track.
    if (id == "filtLP")
    {
        if (sliderPos < 0.99f)
            strokeValueArc (a, endAngle);
    }
    else if (id == "filtHP")
    {
        if (sliderPos > 0.01f)
            strokeValueArc (startAngle, a);
    }
    else if (isBipolar (slider))
    {
        // The arc grows from the angular middle of the sweep towards the value, and stays hidden
        // within 0.015 of the middle.
        const float middle = (startAngle + endAngle) * 0.5f;

        if (std::abs (sliderPos - 0.5f) > 0.015f)
        {
            if (sliderPos < 0.5f)
                strokeValueArc (a, middle);
            else
                strokeValueArc (middle, a);
        }
    }
    else if (sliderPos > 0.012f)
    {
        strokeValueArc (startAngle, a);
    }
}

void drawTickRing (juce::Graphics& g, const Knob& k, float sliderPos, float startAngle, float endAngle, Colour c,
                   bool ringDimmed, const juce::Slider& slider)
{
    const float R = k.R;
    // Tick count comes from the slider's properties, 33 when unset, clamped to 0..1000.
    const int count = juce::jlimit (0, 1000, (int) slider.getProperties().getWithDefault ("numTicks", 33));
    const bool bipolar = isBipolar (slider);
    const double range = slider.getMaximum() - slider.getMinimum();
    // isBipolar guarantees min < 0 < max, so range is never zero here. z is where zero falls on
    // the 0..1 scale: for -12..24 it is 12 / 36 = 0.333.
    const float z = bipolar ? (float) ((0.0 - slider.getMinimum()) / range) : 0.0f;

    Colour glow, body, core = c, highlight, unlit;

    // The default green gets tuned shades; any other colour has its layers derived from it by
    // alpha, lightening and darkening.
    if (c == Colour (TromvaleColours::ringGreen))
    {
        glow = Colour (0x1c328c28);
        body = Colour (0x4c55b437);
        highlight = Colour (0x9ebeeba5);
        unlit = Colour (0xff2c461c);
    }
    else
    {
        glow = c.withAlpha ((juce::uint8) 0x1c);
        body = c.withAlpha ((juce::uint8) 0x4c);
        highlight = towardsWhite (c, 0.625f).withAlpha ((juce::uint8) 0x9e);
        unlit = c.withMultipliedBrightness (0.34f).withMultipliedSaturation (0.9f).withAlpha ((juce::uint8) 0xe6);
    }

    // Bipolar ticks light between zero and the value, whichever side the value is on, with 0.01 of
    // slack at both ends.
    const float litLow = jmin (z, sliderPos) - 0.01f, litHigh = jmax (z, sliderPos) + 0.01f;

    for (int i = 0; i < count; ++i)
    {
        // A single tick sits at the start instead of dividing by zero.
        const float j = count < 2 ? 0.0f : (float) i / (float) (count - 1);
        const float phi = startAngle + j * (endAngle - startAngle);
        // Every fourth tick is major: with 33 ticks that is i = 0, 4, ..., 32, nine in all, both
        // ends included.
        const bool major = i % 4 == 0;
        const float t = major ? jmax (0.0383f * R, 1.6f) : jmax (0.0213f * R, 1.0f);
        const float outer = major ? k.T3 : k.T2;
        // A dimmed ring lights every tick, in the dim colour chosen by the caller.
        const bool lit = ringDimmed || (bipolar ? (j >= litLow && j <= litHigh) : j <= sliderPos + 0.01f);

        if (lit)
        {
            // Four strokes over the same spoke, widest and faintest first, so the narrow highlight
            // ends on top.
            strokeRadial (g, k.cx, k.cy, phi, k.T1, outer, 0.106f * R + t, glow);
            strokeRadial (g, k.cx, k.cy, phi, k.T1, outer, 0.043f * R + t, body);
            strokeRadial (g, k.cx, k.cy, phi, k.T1, outer, t, core);
            strokeRadial (g, k.cx, k.cy, phi, k.T1, outer, 0.36f * t, highlight);
        }
        else
        {
            strokeRadial (g, k.cx, k.cy, phi, k.T1, outer, t, unlit);
        }
    }

    // A longer, heavier spoke marks zero on a bipolar knob, reaching 0.06R past the major ticks.
    if (bipolar)
    {
        const float phi = startAngle + z * (endAngle - startAngle);
        const float m = jmax (0.045f * R, 1.8f);
        const float outer = k.T3 + 0.06f * R;
        strokeRadial (g, k.cx, k.cy, phi, k.T1, outer, 0.05f * R + m, body);
        strokeRadial (g, k.cx, k.cy, phi, k.T1, outer, m, core);
        strokeRadial (g, k.cx, k.cy, phi, k.T1, outer, 0.4f * m, highlight);
    }
}

void drawPointer (juce::Graphics& g, const Knob& k, float a)
{
    // The tip stops just inside the face's edge.
    const float R = k.R, tip = 0.99f * k.F;
    strokeRoundedRadial (g, k.cx, k.cy, a, 0.0f, tip, jmax (0.128f * R, 3.0f), Colour (0x17fff8b9));
    strokeRoundedRadial (g, k.cx, k.cy, a, 0.0f, tip, jmax (0.064f * R, 2.0f), Colour (0x33faeeb9));
    strokeRoundedRadial (g, k.cx, k.cy, a, 0.0f, tip, jmax (0.04f * R, 1.6f), Colour (0xf7f4ecc8));
    // The bright core is inset 1 px at both ends so the layers beneath frame it.
    strokeRoundedRadial (g, k.cx, k.cy, a, 1.0f, tip - 1.0f, jmax (0.0138f * R, 1.0f), Colour (0x7afffff0));
}

// The pulsing outline round a learnable slider, in the slider's own coordinates.
void drawLinearLearnPulse (juce::Graphics& g, const juce::Slider& slider)
{
    if (!isDimmedForMidiLearn (&slider, true))
        return;

    // learnPulseLevel scales both outlines' alpha.
    const double p = learnPulseLevel();
    const float w = (float) slider.getWidth(), h = (float) slider.getHeight();
    const Colour blue (TromvaleColours::learnBlue);
    g.setColour (blue.withAlpha (alphaByte (0.55 * p)));
    // The inner outline sits half a pixel in so its stroke lands on whole pixels; the outer one
    // lies 2.5 px outside the slider's bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, jmax (w - 1.0f, 0.0f), jmax (h - 1.0f, 0.0f), 3.0f, 2.5f);
    g.setColour (blue.withAlpha (alphaByte (0.2 * p)));
    g.drawRoundedRectangle (-2.5f, -2.5f, jmax (w + 5.0f, 0.0f), jmax (h + 5.0f, 0.0f), 5.0f, 1.5f);
}

// Dark cap body shared by both thumb looks; `tint` colours the pad-volume caps.
void fillCap (juce::Graphics& g, juce::Rectangle<float> cap, float corner, bool horizontalGrip,
              std::optional<Colour> tint)
{
    g.setColour (Colour (0x80000000));
    // Shadow is shifted 4 px down and inset 2 px each side; the width floor of 1 keeps a narrow
    // cap from giving a negative size.
    g.fillRoundedRectangle (cap.getX() + 2.0f, cap.getY() + 4.0f, jmax (cap.getWidth() - 4.0f, 1.0f), cap.getHeight(),
                            corner + 1.0f);

    juce::ColourGradient body (Colour (0xff2e2e2e), cap.getCentreX(), cap.getY(), Colour (0xff282828), cap.getCentreX(),
                               cap.getBottom(), false);
    body.addColour (0.12, Colour (0xff1e1e1e));
    body.addColour (0.5, Colour (0xff181818));
    body.addColour (0.88, Colour (0xff1c1c1c));

    // A tint replaces the neutral gradient entirely with its own brighter-to-darker run.
    if (tint.has_value())
        body = juce::ColourGradient (tint->brighter (0.25f), cap.getCentreX(), cap.getY(), tint->darker (0.6f),
                                     cap.getCentreX(), cap.getBottom(), false);

    g.setGradientFill (body);
    g.fillRoundedRectangle (cap, corner);

    // Bevels: light catches the top-left edge, the bottom-right falls into shadow.
    g.setColour (Colour (0x26ffffff));
    // Bevel lines stop one corner radius short of each end so they do not cross the rounded
    // corners.
    g.drawLine (cap.getX() + corner, cap.getY() + 0.5f, cap.getRight() - corner, cap.getY() + 0.5f, 0.8f);
    g.drawLine (cap.getX() + 0.5f, cap.getY() + corner, cap.getX() + 0.5f, cap.getBottom() - corner, 0.8f);
    g.setColour (Colour (0x66000000));
    g.drawLine (cap.getRight() - 0.5f, cap.getY() + corner, cap.getRight() - 0.5f, cap.getBottom() - corner, 0.8f);
    g.drawLine (cap.getX() + corner, cap.getBottom() - 0.5f, cap.getRight() - corner, cap.getBottom() - 0.5f, 0.8f);

    // Grip grooves across the cap and a cream index line through its centre.
    const auto centre = cap.getCentre();
    // Grooves at 3 and 6 px on each side of the centre, leaving the centre clear for the index
    // line.
    for (int i : {-2, -1, 1, 2})
    {
        const float offset = 3.0f * (float) i;
        g.setColour (Colour (0x99000000));

        if (horizontalGrip)
            g.drawLine (cap.getX() + 3.0f, centre.y + offset, cap.getRight() - 3.0f, centre.y + offset, 1.0f);
        else
            g.drawLine (centre.x + offset, cap.getY() + 3.0f, centre.x + offset, cap.getBottom() - 3.0f, 1.0f);
    }

    g.setColour (Colour (TromvaleColours::cream).withAlpha ((juce::uint8) 0xcc));
    if (horizontalGrip)
        g.drawLine (cap.getX() + 2.0f, centre.y, cap.getRight() - 2.0f, centre.y, 1.2f);
    else
        g.drawLine (centre.x, cap.getY() + 2.0f, centre.x, cap.getBottom() - 2.0f, 1.2f);
}

void drawHorizontalSlider (juce::Graphics& g, float x, float y, float w, float h, float sliderPos,
                           const juce::Slider& slider)
{
    // k is the track's thickness, L its length with 6 px kept clear at each end. For h = 20 and w
    // = 200, k = 3.2 and L = 188.
    const float k = jmax (0.16f * h, 2.0f);
    const float L = jmax (w - 12.0f, 1.0f);
    const float left = x + 6.0f, centre = y + h * 0.5f;

    g.setColour (Colour (TromvaleColours::slotBlack));
    g.fillRoundedRectangle (x, y, w, h, 3.0f);
    g.setColour (Colour (0x18000000));
    g.drawLine (x + 3.0f, y + 1.0f, x + w - 3.0f, y + 1.0f, 0.5f);

    g.setColour (Colour (0xff0c0b09));
    g.fillRoundedRectangle (left, centre - k * 0.5f, L, k, k * 0.5f);
    g.setColour (Colour (0xff030201));
    g.fillRoundedRectangle (left + 0.5f, centre - k * 0.5f + 0.5f, L - 1.0f, k - 0.5f, 0.4f * k);

    // sliderPos is the thumb's x in pixels; less than 2 px of fill draws nothing.
    const float filled = sliderPos - left;
    if (filled > 2.0f)
    {
        const auto fill = juce::Rectangle<float> (left, centre - k * 0.5f, jmin (filled, L), k);
        const Colour amber (TromvaleColours::amber);
        g.setColour (amber.withAlpha ((juce::uint8) 0x22));
        g.fillRoundedRectangle (fill.expanded (1.5f), k * 0.5f + 1.5f);
        g.setGradientFill (
            juce::ColourGradient (amber.darker (0.45f), fill.getX(), centre, amber, fill.getRight(), centre, false));
        g.fillRoundedRectangle (fill, k * 0.5f);
    }

    // Five ticks above and below the track at the quarters; the middle one is longer and brighter.
    for (float f : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        const bool middle = f == 0.5f;
        const float tx = left + f * L, len = middle ? 4.0f : 2.5f;
        g.setColour (Colour (TromvaleColours::cream).withAlpha ((juce::uint8) (middle ? 0x73 : 0x38)));
        g.drawLine (tx, centre - k * 0.5f - 1.5f - len, tx, centre - k * 0.5f - 1.5f, 0.6f);
        g.drawLine (tx, centre + k * 0.5f + 1.5f, tx, centre + k * 0.5f + 1.5f + len, 0.6f);
    }

    const float base = jmax (0.65f * h, 12.0f);
    // Thumb width: base is 0.65h, at least 12; the crossover fader is wider. Height T is at least
    // 18 even when h - 4 is less, so for h = 20, N = 13 and T = 18.
    const float N = slider.getComponentID() == "xoverFader" ? juce::jlimit (20.0f, 32.0f, 1.5f * base)
                                                            : juce::jlimit (10.0f, 22.0f, base);
    const float T = jmax (jmin (1.75f * N, h - 4.0f), 18.0f);
    // The thumb centres on sliderPos but stays inside the slider; the inner jmax keeps jlimit's
    // bounds ordered when w < N.
    const float thumbX = juce::jlimit (x, jmax (x, x + w - N), sliderPos - N * 0.5f);
    fillCap (g, {thumbX, y + (h - T) * 0.5f, N, T}, jmin (0.18f * N, 4.0f), false, std::nullopt);
}

void drawVerticalFader (juce::Graphics& g, float x, float y, float w, float h, float sliderPos,
                        const juce::Slider& slider)
{
    const auto id = slider.getComponentID();
    std::optional<Colour> tint;
    // Only these two IDs tint the fader; the tint colours both the fill and the cap.
    if (id == "padVolSlider")
        tint = Colour (0xffcc3333);
    else if (id == "padVolSliderPlaying")
        tint = Colour (0xff236131);

    const float k = jmax (0.16f * w, 2.0f);
    const float centre = x + w * 0.5f, top = y + 6.0f, L = jmax (h - 12.0f, 1.0f);

    g.setColour (Colour (TromvaleColours::slotBlack));
    g.fillRoundedRectangle (x, y, w, h, 3.0f);
    g.setColour (Colour (0xff0c0b09));
    g.fillRoundedRectangle (centre - k * 0.5f, top, k, L, k * 0.5f);

    // sliderPos is a y in pixels and the fill runs from it down to the track's foot; none is drawn
    // under 2 px.
    const float filled = top + L - sliderPos;
    if (filled > 2.0f)
    {
        const Colour accent = tint.value_or (Colour (TromvaleColours::amber));
        g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
        g.fillRoundedRectangle (centre - k * 0.5f, jmax (top, sliderPos), k, jmin (filled, L), k * 0.5f);
    }

    // Cap width is 0.8w, at least 12 but never wider than w; height is half the width, clamped to
    // 10..22. For w = 30: 24 by 12.
    const float capW = jmin (jmax (0.8f * w, 12.0f), w);
    const float capH = juce::jlimit (10.0f, 22.0f, 0.5f * capW);
    // Same clamp as the horizontal thumb, along y.
    const float capY = juce::jlimit (y, jmax (y, y + h - capH), sliderPos - capH * 0.5f);
    fillCap (g, {centre - capW * 0.5f, capY, capW, capH}, jmin (0.18f * capH, 4.0f), true, tint);
}
} // namespace

void drawTromvaleKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                       float endAngle, juce::Slider& slider)
{
    // Nothing is drawn if either side is 2 px or less, or over 4000.
    if (width <= 2 || width > 4000 || height <= 2 || height > 4000)
        return;

    // A non-finite position draws the knob at its start rather than skipping it.
    if (!std::isfinite (sliderPos))
        sliderPos = 0.0f;

    const auto id = slider.getComponentID();
    const bool noRing = id == "noring" || id.startsWith ("xover_trim_");

    // The size check uses the unscaled half-side. The scale 0.63 keeps the tick ring inside: width
    // 80 gives R = 25.2 and T3 = 38.1, within the 40 px half-side; a ringless knob grows to 0.86.
    float R = (float) jmin (width, height) * 0.5f;
    if (R <= 4.0f)
        return;

    R *= noRing ? 0.86f : 0.63f;
    const Knob k{(float) x + (float) width * 0.5f,
                 (float) y + (float) height * 0.5f,
                 R,
                 0.82f * R,
                 1.149f * R,
                 1.255f * R,
                 1.511f * R};
    // The pointer's angle: sliderPos 0.5 on a sweep from -2.4 to 2.4 gives 0, straight up.
    const float a = startAngle + sliderPos * (endAngle - startAngle);

    const bool ringDimmed = (bool) slider.getProperties().getWithDefault ("ringDimmed", false);
    Colour ring = slider.findColour (juce::Slider::thumbColourId);
    // A thumb colour of fully transparent black falls back to green; ringDimmed overrides either.
    if (ring.getARGB() == 0)
        ring = Colour (TromvaleColours::ringGreen);
    if (ringDimmed)
        ring = Colour (TromvaleColours::ringDimmed);

    drawKnobBody (g, k);

    // Ringless knobs get only a faint outline and two short brass marks at the ends of the sweep.
    if (noRing)
    {
        const float W = 1.06f * R;
        outlineCircle (g, k.cx, k.cy, W, 1.0f, Colour (0x1affffff));
        for (float end : {startAngle, endAngle})
            strokeRadial (g, k.cx, k.cy, end, W + 1.5f, W + jmax (0.16f * R, 3.0f), 1.2f, Colour (0x66b08830));
    }
    else if (id == "dots")
    {
        drawTickRing (g, k, sliderPos, startAngle, endAngle, ring, ringDimmed, slider);
    }
    else
    {
        drawValueRing (g, k, id, sliderPos, startAngle, endAngle, a, ring, slider);
    }

    // Drawn after the ring so the pointer lies above it.
    drawPointer (g, k, a);

    if (isDimmedForMidiLearn (&slider, true))
    {
        const double p = learnPulseLevel();
        const Colour blue (TromvaleColours::learnBlue);

        // A ringless knob has one ring just past its rim; others get two outside the major ticks.
        if (noRing)
        {
            outlineCircle (g, k.cx, k.cy, R + 1.5f, 2.0f, blue.withAlpha (alphaByte (0.8 * p)));
        }
        else
        {
            outlineCircle (g, k.cx, k.cy, k.T3 + 4.0f, 2.5f, blue.withAlpha (alphaByte (0.55 * p)));
            outlineCircle (g, k.cx, k.cy, k.T3 + 7.0f, 1.5f, blue.withAlpha (alphaByte (0.18 * p)));
        }
    }

    if (!slider.isEnabled())
    {
        // The veil reaches past the ticks and covers everything drawn before it.
        const float veil = k.T3 + 0.1f * R;
        g.setColour (Colour (0x8c111111));
        g.fillEllipse (k.cx - veil, k.cy - veil, 2.0f * veil, 2.0f * veil);
    }
}

void drawTromvaleLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider)
{
    juce::ignoreUnused (minSliderPos, maxSliderPos);

    // Besides sizes out of range, origins far off to the left or top are refused.
    if (width < 3 || width > 4000 || height < 3 || height > 4000 || x < -2000 || y < -2000)
        return;

    // Unlike the knob, a non-finite position draws nothing at all.
    if (!std::isfinite (sliderPos))
        return;

    // Any style other than LinearVertical takes the horizontal path.
    if (style == juce::Slider::LinearVertical)
    {
        drawVerticalFader (g, (float) x, (float) y, (float) width, (float) height, sliderPos, slider);
    }
    else
    {
        // The horizontal slot needs at least 8 by 4 px.
        if (width < 8 || height < 4)
            return;

        drawHorizontalSlider (g, (float) x, (float) y, (float) width, (float) height, sliderPos, slider);
    }

    // Drawn last, over either slider.
    drawLinearLearnPulse (g, slider);
}
