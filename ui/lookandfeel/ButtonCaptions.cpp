/*
 * Paints a button's caption in one of several styles. drawButtonCaption checks the button's size,
 * reads its text, size, toggle state and held-down flag once into a CaptionState, asks
 * chooseButtonCaption for a style from the button's keys, and hands the snapshot to that style's
 * painter. Every painter sets its font through makeCaptionFont, mostly at a fraction of the
 * button's height kept within fixed limits. Lamp-like styles draw in black while on or held, and
 * otherwise in their accent through drawGlowText's stacked translucent passes. Nothing is kept
 * between calls.
 */
#include "ButtonCaptions.h"

#include <optional>

#include "ButtonStyleKeys.h"
#include "CaptionAccents.h"
#include "TromvaleColours.h"
#include "UiFonts.h"

namespace
{
using juce::Colour;
using juce::jlimit;
using juce::jmax;

// What a caption reads from the button besides its keys.
struct CaptionState
{
    juce::String text;
    // The button's integer size as floats; every painter lays out from the origin, in the button's
    // own coordinates.
    float w, h;
    bool on, down;
    juce::Rectangle<float> bounds() const { return {0.0f, 0.0f, w, h}; }
};

const auto centred = juce::Justification::centred;

// When ellipsis is true, text too wide for the area is shortened with an ellipsis instead of being
// drawn over its edge.
void drawCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, Colour colour,
                  bool ellipsis = false)
{
    g.setColour (colour);
    g.drawText (text, area, centred, ellipsis);
}

// Soft light round a lamp caption: wide faint passes, narrower stronger ones, then the text.
void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, Colour wideAlpha,
                   Colour narrowAlpha, Colour final)
{
    // The expanded areas share the centre of `area`, so every pass lands on the same glyphs and
    // their alpha compounds: four passes at 0x33 (about 20%) cover about 59%, and three at 0x6b
    // (about 42%) cover about 80%, before the final pass.
    for (int i = 0; i < 4; ++i)
        drawCentred (g, text, area.expanded (2.0f), wideAlpha);
    for (int i = 0; i < 3; ++i)
        drawCentred (g, text, area.expanded (1.0f), narrowAlpha);
    drawCentred (g, text, area, final);
}

void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, Colour glow, Colour final)
{
    // Both pass colours keep the RGB of `glow` and get fixed alphas 0x33 and 0x6b.
    drawGlowText (g, text, area, glow.withAlpha ((juce::uint8) 0x33), glow.withAlpha ((juce::uint8) 0x6b), final);
}

// The button's own text colour, when it names one apart from the scheme's.
std::optional<Colour> ownTextColour (const juce::Button& button, int colourId)
{
    // Button::findColour falls back to the look-and-feel when the button has no colour of its own,
    // so a colour equal to the scheme's counts as not set.
    const auto own = button.findColour (colourId);
    if (own.isTransparent() || own == button.getLookAndFeel().findColour (colourId))
        return std::nullopt;
    return own;
}

void drawAlertCaption (juce::Graphics& g, const CaptionState& s)
{
    // Save and OK, in any case, sit on the amber primary face and are drawn near-black; other
    // alert captions are drawn in cream. Held-down text drops 1 px. Height 0.4·h kept within
    // 12..15: h = 30 gives 12, h = 35 gives 14.
    const bool primary = s.text.equalsIgnoreCase ("Save") || s.text.equalsIgnoreCase ("OK");
    g.setFont (makeCaptionFont (jlimit (12.0f, 15.0f, 0.4f * s.h), 0.02f));
    drawCentred (g, s.text, s.bounds().withY (s.down ? 1.0f : 0.0f),
                 primary ? Colour (0xff1c1206) : Colour (TromvaleColours::cream).withAlpha ((juce::uint8) 0xeb));
}

void drawLedCaption (juce::Graphics& g, const juce::TextButton& button, const CaptionState& s)
{
    g.setFont (makeCaptionFont (jlimit (9.0f, 13.0f, 0.4f * s.h), 0.06f));
    // On or held, the lamp face is lit, so the caption is plain black; idle, it glows in the
    // lamp's own colour.
    if (s.on || s.down)
        return drawCentred (g, s.text, s.bounds(), Colour (0xff000000));

    const auto lamp = getLedButtonColour (button);
    drawGlowText (g, s.text, s.bounds(), lamp, lamp);
}

void drawSirenCaption (juce::Graphics& g, const juce::TextButton& button, const CaptionState& s)
{
    auto font = makeCaptionFont (jlimit (8.0f, 12.0f, 0.38f * s.h), 0.06f);
    // Room leaves 8 px on each side. A caption wider than that is rebuilt at a proportionally
    // smaller height, no smaller than 6.5: w = 60 gives room 44, and text 55 px wide at height 11
    // becomes 11 · 44 / 55 = 8.8. When room is zero or less, no shrinking is done.
    const float room = s.w - 16.0f, textWidth = font.getStringWidthFloat (s.text);
    if (room > 0.0f && textWidth > room)
        font = makeCaptionFont (jmax (font.getHeight() * room / textWidth, 6.5f), 0.06f);
    g.setFont (font);

    if (s.on || s.down)
        return drawCentred (g, s.text, s.bounds(), Colour (0xff000000));

    // The clip keeps the glow passes, which draw into an area 2 px larger than the button, inside
    // it; the saved state drops the clip again when the function returns.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, 0, (int) s.w, (int) s.h);
    const auto accent = getSirenButtonAccentColour (button.getComponentID());
    drawGlowText (g, s.text, s.bounds(), accent, accent);
}

const char* const slotNumberCaptions[] = {"S1", "S2", "S3", "S4"};

void drawSlotCaption (juce::Graphics& g, const juce::TextButton& button, const CaptionState& s)
{
    const auto id = button.getComponentID();
    // The toggle state makes a slot active only on toggleable buttons; a held-down press makes any
    // slot active.
    const bool active = s.down || (button.isToggleable() && s.on);
    const auto accent = getSlotAccentColour (id);

    Colour colour;
    // Three colour rules, first match wins: slot-number and "SET S…" captions in grey, the
    // retrigger key amber when on, and every other caption in its slot accent, brightest while
    // active.
    if (s.text.startsWith ("SET S") || isOneOf (s.text, slotNumberCaptions))
        colour = Colour (0xffb8b4ac).withAlpha (active ? 1.0f : 0.8f);
    else if (id == "siren_retrig")
        colour = s.on ? Colour (0xffffd060) : Colour (0xff8a8680).withAlpha (0.85f);
    else
        colour = active ? accent.brighter (0.5f) : (s.on ? accent.brighter (0.3f) : accent.withAlpha (0.8f));

    g.setFont (makeCaptionFont (jlimit (8.0f, 12.5f, 0.35f * s.h), 0.05f));
    const auto area = s.bounds().withY (active ? 1.5f : 0.0f);
    // A dark copy 1 px lower acts as a drop shadow; both copies drop 1.5 px further while active.
    drawCentred (g, s.text, area.translated (0.0f, 1.0f), Colour (0x55000000), true);
    drawCentred (g, s.text, area, colour, true);
}

void drawPlainCaption (juce::Graphics& g, const juce::TextButton& button, const CaptionState& s)
{
    g.setColour (button.findColour (s.on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));

    // PLAY is drawn as a triangle, with margins of 22% of each side but at least 6 px across and 4
    // px down: 40×20 gives mx = 8.8, my = 4.4, and a tip at (31.2, 10).
    if (s.text == "PLAY")
    {
        const float mx = jmax (0.22f * s.w, 6.0f), my = jmax (0.22f * s.h, 4.0f);
        juce::Path play;
        play.addTriangle (mx, my, mx, s.h - my, s.w - mx, s.h / 2.0f);
        g.fillPath (play);
        return;
    }

    g.setFont (makeCaptionFont (jlimit (10.0f, 13.0f, 0.38f * s.h), 0.0f));
    // Other captions get a 4 px inset on every side, clamped to zero for tiny buttons.
    g.drawText (s.text, juce::Rectangle<float> (4.0f, 4.0f, jmax (s.w - 8.0f, 0.0f), jmax (s.h - 8.0f, 0.0f)), centred,
                true);
}

struct HeaderTint
{
    const char* contains;
    juce::uint32 argb;
};

// Off-state colours of header captions, first matching row wins (case ignored).
const HeaderTint headerTints[] = {
    {"RADIO", 0xff55dd55},
    {"REC", 0xffff4040},
    {"PLAYLIST", 0xff33dd77},
    {"DECK", 0xffffb41f},
};

// While on, only RADIO ON, KILL and MUTE captions differ from near-black. While off, the first
// headerTints row whose text the caption contains gives the colour, so a caption holding both
// RADIO and REC takes the RADIO green. withAlpha replaces the row's full alpha with 0.85.
Colour headerCaptionColour (const CaptionState& s)
{
    if (s.on)
    {
        if (s.text.containsIgnoreCase ("RADIO ON"))
            return Colour (0xff000000);
        if (s.text.containsIgnoreCase ("KILL") || s.text.containsIgnoreCase ("MUTE"))
            return Colour (TromvaleColours::cream);
        return Colour (0xff111111);
    }

    for (const auto& tint : headerTints)
        if (s.text.containsIgnoreCase (tint.contains))
            return Colour (tint.argb).withAlpha (0.85f);

    return Colour (0xfff0e6d0).withAlpha (0.85f);
}

void drawHeaderCaption (juce::Graphics& g, const CaptionState& s)
{
    g.setFont (makeHeaderCaptionFont (s.text, s.w, s.h));
    drawCentred (g, s.text, s.bounds(), headerCaptionColour (s), true);
}

void drawTransportIcon (juce::Graphics& g, const CaptionState& s)
{
    // Margins are 18% of the width (at least 4) and 20% of the height (at least 3): 30×20 gives mx
    // = 5.4, my = 4, and an icon area 19.2 × 12. Below 2 px either way nothing is drawn.
    const float mx = jmax (0.18f * s.w, 4.0f), my = jmax (0.2f * s.h, 3.0f);
    const float iw = s.w - 2.0f * mx, ih = s.h - 2.0f * my;
    if (iw < 2.0f || ih < 2.0f)
        return;

    Colour colour (0xffaaaaaa);
    // Grey while off; on, each known caption has its own colour and any other caption is amber.
    if (s.on)
        colour = Colour (s.text == "PLAY"      ? 0xff33dd77
                         : s.text == "STOP"    ? 0xffff3b5c
                         : s.text == "RESTART" ? 0xffe08040
                                               : 0xffffb41f);
    g.setColour (colour);

    juce::Path icon;
    if (s.text == "PLAY")
    {
        icon.addTriangle (mx, my, mx, my + ih, mx + iw, my + ih / 2.0f);
    }
    else if (s.text == "RESTART")
    {
        // RESTART: a 2 px bar at the left and a triangle pointing left towards it; NEXT mirrors
        // it.
        icon.addRectangle (mx, my, 2.0f, ih);
        icon.addTriangle (mx + iw, my, mx + iw, my + ih, mx + 4.0f, my + ih / 2.0f);
    }
    else if (s.text == "NEXT")
    {
        icon.addTriangle (mx, my, mx, my + ih, mx + iw - 4.0f, my + ih / 2.0f);
        icon.addRectangle (mx + iw - 2.0f, my, 2.0f, ih);
    }
    else if (s.text == "PAUSE")
    {
        // Two bars of 30% of the width each, with 40% between them.
        icon.addRectangle (mx, my, 0.3f * iw, ih);
        icon.addRectangle (mx + 0.7f * iw, my, 0.3f * iw, ih);
    }
    else
    {
        // Any other caption, STOP among them, is a block inset 1 px on each side.
        icon.addRectangle (mx + 1.0f, my, iw - 2.0f, ih);
    }
    g.fillPath (icon);
}

void drawRewindCaption (juce::Graphics& g, const CaptionState& s)
{
    g.setFont (makeCaptionFont (jlimit (9.0f, 13.0f, 0.4f * s.h), 0.06f));
    if (s.on || s.down)
        return drawCentred (g, s.text, s.bounds(), Colour (0xff000000));

    const auto accent = getCaptionAccentColour ("REWIND");
    // Unlike drawGlowText's two-colour overload, both passes are faint copies of the REWIND
    // accent, and the final text is a fixed warm tone.
    drawGlowText (g, s.text, s.bounds(), accent.withAlpha (0.2f), accent.withAlpha (0.42f),
                  Colour (0xfff4b077).withAlpha (0.95f));
}

void drawWideCaption (juce::Graphics& g, const CaptionState& s)
{
    // A fixed 13 px font, whatever the height, with ellipsis for long captions.
    g.setFont (makeCaptionFont (13.0f, 0.06f));
    drawCentred (g, s.text, s.bounds(), Colour (s.on ? 0xff000000 : TromvaleColours::cream), true);
}

void drawPadLetter (juce::Graphics& g, const juce::TextButton& button, const CaptionState& s)
{
    g.setFont (makeCaptionFont (jlimit (9.0f, 13.0f, 0.45f * s.h), 0.0f));
    Colour colour (TromvaleColours::cream);
    // Only the preset screen's letter is green, brighter when on; all other pads use cream.
    if (button.getComponentID() == "preset_screen")
        colour = s.on ? Colour (0xff88ffaa) : Colour (0xff3cb43c).withAlpha (0.85f);
    drawCentred (g, s.text, s.bounds(), colour);
}

const char* const strongIdleCaptions[] = {"TRIGGER", "HOLD", "MAN", "BEND"};

void drawDefaultCaption (juce::Graphics& g, const juce::TextButton& button, const CaptionState& s)
{
    // The fontScale property multiplies the height after the 9..13 limit, so it can go past 13: 13
    // · 1.2 = 15.6.
    const double fontScale = button.getProperties().getWithDefault ("fontScale", 1.0);
    g.setFont (makeCaptionFont ((float) (jlimit (9.0f, 13.0f, 0.4f * s.h) * fontScale), 0.06f));

    const auto accent = getCaptionAccentColour (s.text);
    // Icon captions light while the mouse button is down; this reads the button itself, not the
    // `down` flag.
    const bool lit = s.on || (isIconCaption (s.text) && button.isMouseButtonDown());

    if (lit)
    {
        if (isTransportCaption (s.text))
            drawGlowText (g, s.text, s.bounds(), accent, accent.brighter (0.5f).withAlpha ((juce::uint8) 0xf2));
        else
            drawCentred (g, s.text, s.bounds(), Colour (0xeb000000));
        return;
    }

    // Idle captions use the button's own off colour when it has one, else the caption's accent.
    // The strong captions are drawn at 0.9 alpha, all others at 0.58.
    const float k = isOneOf (s.text, strongIdleCaptions) ? 0.9f : 0.58f;
    const auto own = ownTextColour (button, juce::TextButton::textColourOffId);
    drawCentred (g, s.text, s.bounds(), own.value_or (accent).withAlpha (k));
}
} // namespace

juce::Font makeCaptionFont (float height, float kerning)
{
    // The limit keeps the height positive for callers that pass zero or negative heights.
    return juce::Font (getUiTypefaceName(), jlimit (0.1f, 10000.0f, height), juce::Font::bold)
        .withExtraKerningFactor (kerning);
}

juce::Font makeHeaderCaptionFont (const juce::String& text, float width, float height)
{
    // Clear of the face's two rims on either side.
    constexpr float sideClearance = 4.0f, kerning = 0.06f, smallest = 6.5f;

    // h = 30 gives 0.4 · 30 = 12, inside 10..13. On a 40 px wide button the room is 32, so text
    // measuring 40 px is rebuilt at 12 · 32 / 40 = 9.6.
    const auto font = makeCaptionFont (jlimit (10.0f, 13.0f, 0.4f * height), kerning);
    const float room = width - 2.0f * sideClearance, textWidth = font.getStringWidthFloat (text);

    // The kerning grows with the height, so the width is in proportion to it.
    if (room > 0.0f && textWidth > room)
        return makeCaptionFont (jmax (font.getHeight() * room / textWidth, smallest), kerning);

    return font;
}

void drawButtonCaption (juce::Graphics& g, juce::TextButton& button, bool down)
{
    // Buttons too small to draw on get no caption; the size check is the same one drawButtonFace
    // uses.
    if (!isDrawableButtonSize (button.getWidth(), button.getHeight()))
        return;

    const CaptionState s{button.getButtonText(), (float) button.getWidth(), (float) button.getHeight(),
                         button.getToggleState(), down};

    switch (chooseButtonCaption (ButtonKeys::of (button)))
    {
        case ButtonCaption::nothing:
            break;
        case ButtonCaption::alert:
            drawAlertCaption (g, s);
            break;
        // The cream style uses the button's own off text colour, with the standard font.
        case ButtonCaption::cream:
            g.setFont (makeCaptionFont (jlimit (9.0f, 13.0f, 0.4f * s.h), 0.06f));
            drawCentred (g, s.text, s.bounds(), button.findColour (juce::TextButton::textColourOffId));
            break;
        case ButtonCaption::led:
            drawLedCaption (g, button, s);
            break;
        case ButtonCaption::siren:
            drawSirenCaption (g, button, s);
            break;
        case ButtonCaption::slot:
            drawSlotCaption (g, button, s);
            break;
        case ButtonCaption::plain:
            drawPlainCaption (g, button, s);
            break;
        case ButtonCaption::header:
            drawHeaderCaption (g, s);
            break;
        case ButtonCaption::transportIcon:
            drawTransportIcon (g, s);
            break;
        case ButtonCaption::rewind:
            drawRewindCaption (g, s);
            break;
        case ButtonCaption::wide:
            drawWideCaption (g, s);
            break;
        case ButtonCaption::padLetter:
            drawPadLetter (g, button, s);
            break;
        case ButtonCaption::standard:
            drawDefaultCaption (g, button, s);
            // The learn pulse is drawn only for the standard style, after its text.
            drawLearnPulse (g, button, LearnPulse::text);
            break;
    }
}
