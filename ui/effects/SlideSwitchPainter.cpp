/*
 * Paints the echo's slide switch, sizing it from the thickness: the slot height, LED radius, LED
 * gap and end margin are fractions of it, and the lever radius follows from the slot.
 * drawSlideSwitchBody paints from back to front. First come the shadow, the slot ground, the inner
 * shade and warm cast clipped to the slot, the rim and a highlight line. Then it draws the lever
 * at the chosen end and an LED beyond each end, lighting only the one on the chosen side. drawLed
 * and drawLever each paint a whole part around a centre point. The caption helpers give the end
 * labels their font and colour.
 */
#include "SlideSwitchPainter.h"

namespace
{
void drawLed (juce::Graphics& g, juce::Point<float> c, float r, bool lit)
{
    if (lit)
    {
        // Two soft glows, the wider one fainter, so the lamp seems to bleed onto the panel.
        const struct
        {
            float radius;
            juce::uint32 colour;
        } glows[] = {{2.6f * r, 0x3ddc5005}, {1.7f * r, 0x85ff6408}};

        // The wider, fainter glow is drawn first, and the lamp body is drawn afterwards so it
        // covers the centre of both glows.
        for (const auto& glow : glows)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (glow.colour), c,
                                                     juce::Colour (glow.colour).withAlpha ((juce::uint8) 0),
                                                     c.translated (glow.radius, 0.0f), true));
            g.fillEllipse (c.x - glow.radius, c.y - glow.radius, 2.0f * glow.radius, 2.0f * glow.radius);
        }
    }

    const juce::Point<float> from (c.x - 0.3f * r, c.y - 0.3f * r);
    const juce::Point<float> to (c.x + 0.95f * r, c.y + 0.95f * r);
    // The radial body gradient is centred up and to the left of the lamp's centre, so the lamp
    // looks lit from the top left.
    juce::ColourGradient body (juce::Colour (lit ? 0xffffa032u : 0xff1e1c18u), from,
                               juce::Colour (lit ? 0xff5a1600u : 0xff0a0908u), to, true);
    body.addColour (0.5, juce::Colour (lit ? 0xffdc5005u : 0xff141210u));
    g.setGradientFill (body);
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colour (0xd9000000));
    g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 0.5f);

    // The small highlight spot is drawn only on a lit lamp.
    if (lit)
    {
        g.setColour (juce::Colour (0x61ffd278));
        g.fillEllipse (c.x - 0.58f * r, c.y - 0.6f * r, 0.6f * r, 0.6f * r);
    }
}

void drawLever (juce::Graphics& g, juce::Point<float> c, float q)
{
    g.setColour (juce::Colour (0x66000000));
    // The shadow is one pixel wider than the lever and sits 1.5 pixels lower.
    g.fillEllipse (c.x - (q + 1.0f), c.y + 1.5f - (q + 1.0f), 2.0f * (q + 1.0f), 2.0f * (q + 1.0f));

    juce::ColourGradient metal (juce::Colour (0xfff0eeea), c.translated (-0.25f * q, -0.28f * q),
                                juce::Colour (0xffaeacaa), c, true);
    metal.addColour (0.45, juce::Colour (0xffdddbd6));
    metal.addColour (0.78, juce::Colour (0xffc8c6c0));
    g.setGradientFill (metal);
    const juce::Rectangle<float> disc (c.x - q, c.y - q, 2.0f * q, 2.0f * q);
    g.fillEllipse (disc);

    {
        // The clip keeps the shine and the lower shade inside the disc. Restoring it after the
        // block lets the outline stroke that follows reach across the disc's edge.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path outline;
        outline.addEllipse (disc);
        g.reduceClipRegion (outline);

        juce::ColourGradient shine (juce::Colour (0x8cffffff), c.translated (-0.3f * q, -0.32f * q),
                                    juce::Colours::white.withAlpha ((juce::uint8) 0),
                                    c.translated (-0.1f * q, -0.1f * q), true);
        shine.addColour (0.4, juce::Colour (0x1effffff));
        g.setGradientFill (shine);
        g.fillRect (disc);

        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, c.y + 0.4f * q,
                                                 juce::Colour (0x24000000), 0.0f, c.y + q, false));
        // The darkening covers only the lower half, fading in from 0.4 q below the centre down to
        // the rim.
        g.fillRect (disc.withTop (c.y));
    }

    g.setColour (juce::Colour (0x59000000));
    g.drawEllipse (disc, 1.0f);

    juce::Path arc;
    // JUCE arc angles run clockwise from twelve o'clock, so 198 to 342 degrees traces the left
    // side of the rim, from just left of the bottom to just left of the top.
    arc.addCentredArc (c.x, c.y, q - 0.5f, q - 0.5f, 0.0f, juce::degreesToRadians (198.0f),
                       juce::degreesToRadians (342.0f), true);
    g.setColour (juce::Colour (0x4dffffff));
    g.strokePath (arc, juce::PathStrokeType (0.6f));
}
} // namespace

void drawSlideSwitchBody (juce::Graphics& g, float length, float thickness, bool atSyncEnd)
{
    // Worked example: a thickness of 20 gives s = 14.4, r = max(1.728, 2) = 2, e = 4.896 and m =
    // 11.896. The slot then starts at xs = 13.396, and the left LED's centre lands at xs - e - r =
    // 6.5.
    const float s = 0.72f * thickness;
    const float r = juce::jmax (0.12f * s, 2.0f);
    const float e = 0.34f * s;
    const float m = 2.0f * r + e + 3.0f;

    const float xs = m + 1.5f;
    // The slot is never narrower than 14. A length shorter than about 2m + 17 therefore gives a
    // switch that runs past the length it was given.
    const float ls = juce::jmax (length - 2.0f * m - 3.0f, 14.0f);
    const float ys = (thickness - s) / 2.0f;
    const float yc = ys + s / 2.0f;
    const float xe = xs + ls;
    const juce::Rectangle<float> slot (xs, ys, ls, s);

    g.setColour (juce::Colour (0x8c000000));
    g.fillRoundedRectangle (xs - 1.0f, ys + 2.0f, ls + 2.0f, s, s / 2.0f + 1.0f);

    juce::ColourGradient slotGround (juce::Colour (0xff141210), 0.0f, ys, juce::Colour (0xff181614), 0.0f, ys + s,
                                     false);
    slotGround.addColour (0.45, juce::Colour (0xff0c0b09));
    g.setGradientFill (slotGround);
    g.fillRoundedRectangle (slot, s / 2.0f);

    {
        juce::Graphics::ScopedSaveState save (g);
        juce::Path outline;
        outline.addRoundedRectangle (slot, s / 2.0f);
        g.reduceClipRegion (outline);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xb3000000), 0.0f, ys, juce::Colours::transparentBlack,
                                                 0.0f, ys + 0.45f * s, false));
        g.fillRect (slot);

        // A faint warm cast on the half the lever sits in.
        const float middle = xs + ls / 2.0f;
        // The warm cast fades from the chosen end of the slot to its middle, and it is filled only
        // on that half.
        const float end = atSyncEnd ? xe : xs;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x2e782803), end, yc, juce::Colours::transparentBlack,
                                                 middle, yc, false));
        g.fillRect (atSyncEnd ? slot.withLeft (middle) : slot.withRight (middle));
    }

    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (xs + 0.5f, ys + 0.5f, ls - 1.0f, s - 1.0f, s / 2.0f - 0.5f, 1.0f);

    g.setColour (juce::Colour (0x09ffffff));
    g.drawLine (xs + s / 2.0f, ys + 0.75f, xe - s / 2.0f, ys + 0.75f, 0.6f);

    // The lever radius is at least 3. A thickness of 20 gives 7.2 - 2.5 = 4.7, and the lever's
    // centre sits q + 3 in from the chosen end of the slot.
    const float q = juce::jmax (s / 2.0f - 2.5f, 3.0f);
    drawLever (g, {atSyncEnd ? xe - q - 3.0f : xs + q + 3.0f, yc}, q);

    // The left LED lights for the MS end and the right one for SYNC.
    drawLed (g, {xs - e - r, yc}, r, !atSyncEnd);
    drawLed (g, {xe + e + r, yc}, r, atSyncEnd);
}

juce::Font slideSwitchCaptionFont (float bandHeight)
{
    // The caption size follows the band height but never falls below 7.
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), juce::jmax (0.82f * bandHeight, 7.0f),
                       juce::Font::bold);
}

juce::Colour slideSwitchCaptionColour (bool chosen)
{
    // The dim colour for the end not chosen is also mostly transparent.
    return juce::Colour (chosen ? 0xffffffffu : 0x59a09682u);
}
