/*
 * Paints the bezel family of button faces in the button's own pixels. Window::of turns the key
 * size into the inner window. drawBezel paints the dark frame and recess around that window, and
 * each face then paints the window unlit or lit. drawLedFace and drawRewindFace share drawLitLamp
 * and differ only in the colours they pass. drawSirenKeyFace paints its own lit fill and clips to
 * the button, while drawSlotKeyFace draws a raised key with no bezel and reports whether it drew
 * anything.
 */
#include "LampFaces.h"

namespace
{
using juce::Colour;
using juce::jmax;
using juce::jmin;

// Window of a bezel key, (4.5, 4.5, iw, ih) with its centre.
struct Window
{
    float iw, ih, cx, cy;

    // Subtracts 1 px for the half-pixel edge on each side and 8 px for a 4 px bezel on each side,
    // clamped at zero. For example, a 40 x 24 key gives a 31 x 15 window centred at (20, 12). A
    // key under 9 px gives an empty window whose centre sits at 4.5.
    static Window of (float w, float h)
    {
        const float iw = jmax (w - 1.0f - 8.0f, 0.0f), ih = jmax (h - 1.0f - 8.0f, 0.0f);
        return {iw, ih, iw / 2.0f + 4.5f, ih / 2.0f + 4.5f};
    }

    juce::Rectangle<float> area() const { return {4.5f, 4.5f, iw, ih}; }
};

// The dark bezel and its recess, shared by every key of the family.
void drawBezel (juce::Graphics& g, float w, float h, const Window& win)
{
    // The body is inset half a pixel on each side so its edges fall on pixel centres, and it is
    // clamped so tiny keys paint nothing negative.
    const float w1 = jmax (w - 1.0f, 0.0f), h1 = jmax (h - 1.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff1e1c1a), w1 / 2.0f + 0.5f, 0.5f, Colour (0xff141210),
                                             w1 / 2.0f + 0.5f, h1 + 0.5f, false));
    g.fillRoundedRectangle (0.5f, 0.5f, w1, h1, 2.0f);
    g.setColour (Colour (0xcc000000));
    // The recess starts one pixel outside the window on every side, which leaves a one-pixel dark
    // lip around it.
    g.fillRoundedRectangle (3.5f, 3.5f, win.iw + 2.0f, win.ih + 2.0f, 2.5f);
}

// A dark window with the faintest trace of its colour.
void drawUnlitWindow (juce::Graphics& g, const Window& win, Colour trace)
{
    g.setColour (Colour (0xff161412));
    g.fillRoundedRectangle (win.area(), 1.5f);
    // The trace fades from the window's centre to transparent at the window's bottom edge, a
    // radius of half the window height. It is painted over the opaque dark fill.
    g.setGradientFill (radialGradient (trace, win.cx, win.cy, Colour (0x00000000), win.cx, win.ih + 4.5f));
    g.fillRoundedRectangle (win.area(), 1.5f);
}

// A window lit from its centre, with scan lines, a warm sheen and a glow round the key.
void drawLitLamp (juce::Graphics& g, float w, float h, const Window& win, Colour centre, Colour rim, Colour mid,
                  Colour glow)
{
    // The radius is 0.65 of the window width, so the window's corners come close to the rim
    // colour. The mid colour sits at 0.55 of that radius.
    auto gradient = radialGradient (centre, win.cx, win.cy, rim, win.cx + 0.65f * win.iw, win.cy);
    gradient.addColour (0.55, mid);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (win.area(), 1.5f);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Scan-line rows snap to whole pixels, so the last row can reach half a pixel below the
        // window. The clip keeps it inside, and the saved state drops the clip again before the
        // sheen.
        g.reduceClipRegion (win.area().getSmallestIntegerContainer());
        fillScanLines (g, 4.5f, win.iw, 5.5f, win.ih + 4.5f, Colour (0x18000000));
    }

    g.setGradientFill (
        juce::ColourGradient (Colour (0x26ffc864), win.cx, 4.5f, Colour (0x00ffc864), win.cx, win.cy, false));
    g.fillRoundedRectangle (win.area(), 1.5f);

    const float w1 = jmax (w - 1.0f, 0.0f), h1 = jmax (h - 1.0f, 0.0f);
    const float gx = w1 / 2.0f + 0.5f, gy = h1 / 2.0f + 0.5f;
    // The glow is centred on the whole key and fades out over 1.1 key heights downward.
    g.setGradientFill (radialGradient (glow, gx, gy, glow.withAlpha ((juce::uint8) 0), gx, gy + 1.1f * h1));
    // Fills 4 px outside the key on every side. Only a clip set by the caller keeps it within the
    // button.
    g.fillRoundedRectangle (-3.5f, -3.5f, w1 + 8.0f, h1 + 8.0f, 6.0f);
}
} // namespace

juce::ColourGradient radialGradient (Colour inner, float cx, float cy, Colour outer, float ex, float ey)
{
    return juce::ColourGradient (inner, cx, cy, outer, ex, ey, true);
}

void fillScanLines (juce::Graphics& g, float x, float width, float firstY, float limitY, Colour colour)
{
    // Returns before setColour, so the context's colour is left as it was.
    if (width <= 0.0f)
        return;

    g.setColour (colour);
    // For example, firstY 5.5 and limitY 20.5 draw rows at y 5, 7, … 19, which is eight rows.
    for (float y = firstY; y < limitY; y += 2.0f)
        g.fillRect (juce::Rectangle<float> (x, (float) (int) y, width, 1.0f));
}

void drawSirenKeyFace (juce::Graphics& g, float w, float h, Colour accent, bool lit)
{
    // The saved state also restores the clip on the early unlit return.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, 0, (int) w, (int) h);

    const auto win = Window::of (w, h);
    drawBezel (g, w, h, win);

    if (!lit)
    {
        drawUnlitWindow (g, win, accent.withAlpha ((juce::uint8) 0x08));
        return;
    }

    // The lit window starts from a slightly darkened accent. A brighter radial bloom, a top-down
    // sheen and a thin dark inner outline follow.
    g.setColour (accent.withMultipliedBrightness (0.92f));
    g.fillRoundedRectangle (win.area(), 1.5f);

    g.setGradientFill (radialGradient (accent.brighter (0.4f).withAlpha ((juce::uint8) 0x5c), win.cx, win.cy,
                                       accent.withAlpha ((juce::uint8) 0), win.cx + 0.62f * win.iw, win.cy));
    g.fillRoundedRectangle (win.area(), 1.5f);

    g.setGradientFill (
        juce::ColourGradient (Colour (0x20ffc864), win.cx, 4.5f, Colour (0x00ffc864), win.cx, win.cy, false));
    g.fillRoundedRectangle (win.area(), 1.5f);

    g.setColour (Colour (0x50000000));
    // The outline is inset half a pixel inside the window and clamped so a tiny window draws no
    // negative size.
    g.drawRoundedRectangle (5.0f, 5.0f, jmax (win.iw - 1.0f, 0.0f), jmax (win.ih - 1.0f, 0.0f), 1.5f, 1.0f);
}

bool drawSlotKeyFace (juce::Graphics& g, float w, float h, Colour accent, bool active, bool on, bool highlighted)
{
    // Leaves 5 px for the drop shadow and the face's 2.5 px offset. For example, a 40 x 30 key
    // gives a 35 x 25 face with corner radius 4.
    const float bw = w - 5.0f, bh = h - 5.0f;
    if (bw < 4.0f || bh < 4.0f)
        return false;

    const float r = jmin (0.16f * jmin (bw, bh), 5.0f);

    // An active key's shadow sits 0.5 px right and 1.5 px below the face, so the key reads as
    // pressed in. An inactive key's shadow sits 1.5 px right and 4.5 px down and is darker, so the
    // key reads as raised.
    if (active)
    {
        g.setColour (Colour (0x30000000));
        g.fillRoundedRectangle (3.0f, 4.0f, bw - 1.0f, bh, r);
    }
    else
    {
        g.setColour (Colour (0x58000000));
        g.fillRoundedRectangle (4.0f, 7.0f, bw - 3.0f, bh, r);
    }

    const juce::Rectangle<float> faceArea (2.5f, 2.5f, bw, bh);
    juce::Path face;
    face.addRoundedRectangle (faceArea, r);

    // The active body darkens toward the bottom and is tinted 13% toward the accent. The inactive
    // body gets a third stop at 0.48.
    juce::ColourGradient body (active ? Colour (0xff1c1c1a) : Colour (0xff343432), 0.0f, 2.5f,
                               active ? Colour (0xff141412).interpolatedWith (accent, 0.13f) : Colour (0xff1e1e1c),
                               0.0f, bh + 2.5f, false);
    if (!active)
        body.addColour (0.48, Colour (0xff2c2c2a));
    g.setGradientFill (body);
    g.fillPath (face);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to the face path lets the plain rectangle fills below follow the rounded
        // corners.
        g.reduceClipRegion (face);

        const float cx = bw / 2.0f + 2.5f, cy = 0.52f * bh + 2.5f, ex = cx + 0.64f * bw;
        auto shade = radialGradient (Colour (0x44000000), cx, cy, Colour (0x00000000), ex, cy);
        shade.addColour (0.55, Colour (0x1a000000));
        g.setGradientFill (shade);
        g.fillRect (faceArea);

        // The accent tint is 0.26 when on and active, 0.18 when on and inactive, and 0.07 when
        // only highlighted. With none of these it is skipped.
        const float tint = on ? (active ? 0.26f : 0.18f) : (highlighted ? 0.07f : 0.0f);
        if (tint > 0.0f)
        {
            g.setGradientFill (radialGradient (accent.withAlpha (tint), cx, cy, accent.withAlpha (0.0f), ex, cy));
            g.fillRect (faceArea);
        }

        // The bevel lines stop r short of each end so they do not cross the rounded corners. When
        // active, the top edge turns dark and the bottom line thickens.
        const float x0 = r + 2.5f, x1 = bw + 2.5f - r, y0 = r + 2.5f, y1 = bh + 2.5f - r;
        g.setColour (active ? Colour (0x16000000) : Colour (0x16ffffff));
        g.drawLine (x0, 4.5f, x1, 4.5f, active ? 0.8f : 2.2f);
        g.setColour (active ? Colour (0x0c000000) : Colour (0x08ffffff));
        g.drawLine (5.0f, y0, 5.0f, y1, 1.5f);
        g.setColour (Colour (active ? 0xa4000000 : 0x88000000));
        g.drawLine (x0, bh + 0.5f, x1, bh + 0.5f, active ? 2.2f : 1.5f);
        g.setColour (Colour (0x70000000));
        g.drawLine (bw, y0, bw, y1, 1.5f);

        if (active)
        {
            g.setGradientFill (juce::ColourGradient (Colour (0x46000000), 2.5f, 2.5f, Colour (0x00000000), 2.5f,
                                                     bh / 2.0f + 2.5f, false));
            g.fillRect (2.5f, 2.5f, bw, bh / 2.0f);
        }
    }

    // The outline is stroked after the clip is restored, so the half of the stroke outside the
    // face is not cut off.
    g.setColour (Colour (0xff080806));
    g.strokePath (face, juce::PathStrokeType (0.9f));
    g.setColour (active ? Colour (0x10000000) : Colour (0x08ffffff));
    g.drawLine (r + 2.5f, 3.0f, bw + 2.5f - r, 3.0f, 0.7f);
    return true;
}

// Unlike the siren key, this sets no clip of its own, so the lit glow can paint past the button.
void drawLedFace (juce::Graphics& g, float w, float h, Colour lamp, bool lit)
{
    const auto win = Window::of (w, h);
    drawBezel (g, w, h, win);

    if (lit)
        drawLitLamp (g, w, h, win, lamp.brighter (0.45f), lamp.withMultipliedBrightness (0.28f),
                     lamp.withMultipliedBrightness (0.7f), lamp.withAlpha ((juce::uint8) 0x4c));
    else
        drawUnlitWindow (g, win, lamp.withAlpha ((juce::uint8) 0x0f));
}

// The lit centre is a fixed colour whatever the accent. The rim, mid tone and glow come from the
// accent.
void drawRewindFace (juce::Graphics& g, float w, float h, Colour accent, bool lit)
{
    const auto win = Window::of (w, h);
    drawBezel (g, w, h, win);

    if (lit)
        drawLitLamp (g, w, h, win, Colour (0xffff7a00), accent.withMultipliedBrightness (0.28f),
                     accent.withMultipliedBrightness (0.8f), accent.withAlpha (0.3f));
    else
        drawUnlitWindow (g, win, accent.withAlpha (0.06f));
}
