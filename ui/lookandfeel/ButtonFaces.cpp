/*
 * Paints the backgrounds of text buttons, plus the toggle button and tick box. drawButtonFace
 * checks the size, reads the button's keys and state into a FaceState, and lets chooseButtonFace
 * pick one painter; lamp-like faces (siren, slot, LED, rewind) come from shared helpers given an
 * accent and a lit flag. After most faces a learn pulse is drawn, of a kind per face, but only
 * when the face was drawn: the slot and standard painters return whether they painted. Every face
 * takes its colours from the button, the look-and-feel or the accent lookups, not from the
 * framework's background colour.
 */
#include "ButtonFaces.h"

#include "ButtonStyleKeys.h"
#include "CaptionAccents.h"
#include "LampFaces.h"
#include "TromvaleColours.h"

namespace
{
using juce::Colour;
using juce::jmax;
using juce::jmin;

using TromvaleColours::defaultAccent;

// What a face reads from the button besides its keys.
struct FaceState
{
    float w, h;
    // toggleable lets the slot face count the toggle state as active only for toggle buttons.
    bool on, toggleable, highlighted, down;
};

void drawAlertFace (juce::Graphics& g, const juce::Button& button, const FaceState& s)
{
    // The body is inset 2 px on every side, and its radius is 0.32 of the body height, capped at
    // 7: h = 28 gives bh = 24 and r = 7. A copy 1.2 px lower, at 25% black, serves as its shadow.
    const float bw = jmax (s.w - 4.0f, 0.0f), bh = jmax (s.h - 4.0f, 0.0f);
    const float r = jmin (0.32f * bh, 7.0f);
    const auto caption = button.getButtonText();
    const bool primary = caption.equalsIgnoreCase ("Save") || caption.equalsIgnoreCase ("OK");

    g.setColour (Colour (0x40000000));
    g.fillRoundedRectangle (2.0f, 3.2f, bw, bh, r);

    // Half a pixel inside the body, so the 1 px stroke stays within it.
    const juce::Rectangle<float> outline (2.5f, 2.5f, jmax (bw - 1.0f, 0.0f), jmax (bh - 1.0f, 0.0f));

    if (primary)
    {
        // The primary body is amber, darker while held and lighter while hovered, shaded top to
        // bottom, with a faint highlight line near its top edge.
        const Colour base (s.down ? 0xffcb800d : (s.highlighted ? 0xffea9c24 : 0xffe8930f));
        g.setGradientFill (juce::ColourGradient (base.brighter (0.08f), bw / 2.0f + 2.0f, 2.0f, base.darker (0.24f),
                                                 bw / 2.0f + 2.0f, bh + 2.0f, false));
        g.fillRoundedRectangle (2.0f, 2.0f, bw, bh, r);
        g.setColour (Colour (0x38ffffff));
        g.drawLine (5.0f, 3.3f, bw - 1.0f, 3.3f, 0.9f);
        g.setColour (Colour (0x66000000));
        g.drawRoundedRectangle (outline, r, 1.0f);
        return;
    }

    // Secondary buttons are a translucent fill: dark while held, lighter while hovered.
    g.setColour (Colour (s.down ? 0x33000000 : (s.highlighted ? 0x1affffff : 0x0bffffff)));
    g.fillRoundedRectangle (2.0f, 2.0f, bw, bh, r);
    g.setColour (Colour (TromvaleColours::cream).withAlpha (s.highlighted ? 0.6f : 0.34f));
    g.drawRoundedRectangle (outline, r, 1.0f);
}

void drawPlainDialogFace (juce::Graphics& g, const juce::Button& button, const FaceState& s)
{
    const juce::Rectangle<float> r (1.0f, 1.0f, jmax (s.w - 2.0f, 0.0f), jmax (s.h - 2.0f, 0.0f));
    // The fill comes from the button's own colours; a second fill darkens it while held or
    // lightens it while hovered.
    g.setColour (button.findColour (s.on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillRoundedRectangle (r, 4.0f);

    if (s.down || s.highlighted)
    {
        g.setColour (Colour (s.down ? 0x30000000 : 0x14ffffff));
        g.fillRoundedRectangle (r, 4.0f);
    }

    g.setColour (Colour (s.on ? 0x80ffcc44 : 0x40888877));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void drawScreenFace (juce::Graphics& g, const FaceState& s)
{
    // The screen leaves 11% of the height clear above and below: h = 30 gives y0 = 3.3 and a
    // screen 23.4 tall.
    const float y0 = 0.11f * s.h, sh = s.h - 0.22f * s.h;
    g.setColour (Colour (TromvaleColours::slotBlack));
    g.fillRoundedRectangle (0.0f, y0, s.w, sh, 3.0f);
    fillScanLines (g, 1.0f, s.w - 2.0f, y0 + 1.5f, y0 + sh, Colour (0x12000000));

    const juce::Rectangle<float> rim (0.5f, y0 + 0.5f, jmax (s.w - 1.0f, 0.0f), jmax (sh - 1.0f, 0.0f));
    g.setColour (Colour (0xff00aa22).withAlpha (s.down ? 0.4f : 0.22f));
    g.drawRoundedRectangle (rim, 3.0f, 0.8f);
    g.setColour (Colour (0x0d00ff44));
    g.drawRoundedRectangle (rim, 3.0f, 1.0f);
}

// The key's accent: its own button colour when it has one, else its caption's accent.
struct StandardAccent
{
    Colour accent;
    bool custom;
};

StandardAccent standardAccentOf (const juce::Button& button, bool on)
{
    const auto& lnf = button.getLookAndFeel();
    const auto own = button.findColour (juce::TextButton::buttonColourId);
    // A button colour that differs from the look-and-feel's marks a custom accent; otherwise the
    // caption's accent is used.
    const bool custom = own != lnf.findColour (juce::TextButton::buttonColourId);
    auto accent = custom ? own : getCaptionAccentColour (button.getButtonText());

    const auto onColour = button.findColour (juce::TextButton::buttonOnColourId);
    // While on, a set, non-transparent on colour replaces the accent.
    if (on && !onColour.isTransparent() && onColour != lnf.findColour (juce::TextButton::buttonOnColourId))
        accent = onColour;

    // Dark custom accents (brightness under 0.35) are lifted while off, so the idle window's rim
    // is drawn in the lighter colour.
    if (custom && !on && accent.getBrightness() < 0.35f)
        accent = accent.brighter (1.8f);

    return {accent, custom};
}

// Captions whose pressed window keeps its light inside the key.
const char* const noGlowCaptions[] = {"KILL", "SOLO", "RADIO", "TRIGGER", "HOLD", "MAN", "BEND"};

// Captions whose idle window has no accent rim.
const char* const noRimCaptions[] = {"SOLO", "RADIO", "DELAY", "PHASER", "PHASE"};

// The hardware key: bevelled body, recessed window lit in the accent while pressed.
bool drawStandardFace (juce::Graphics& g, const juce::Button& button, const FaceState& s)
{
    // A transparent button colour means no face at all; the false result stops the caller from
    // drawing the learn pulse.
    if (button.findColour (juce::TextButton::buttonColourId).isTransparent())
        return false;

    const auto caption = button.getButtonText();
    const auto standardAccent = standardAccentOf (button, s.on);
    const Colour A = standardAccent.accent;
    const bool custom = standardAccent.custom;
    const bool transport = isTransportCaption (caption);
    // Icon captions look pressed while held as well as while on.
    const bool pressed = s.on || (isIconCaption (caption) && s.down);
    const float w = s.w, h = s.h;

    g.setGradientFill (juce::ColourGradient (Colour (pressed ? 0xff1e1c1a : 0xff161412), w / 2.0f, 0.0f,
                                             Colour (pressed ? 0xff141210 : 0xff0e0c0a), w / 2.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);

    auto row = [&] (float y, juce::uint32 argb)
    {
        g.setColour (Colour (argb));
        g.fillRect (juce::Rectangle<float> (2.0f, y, jmax (w - 4.0f, 0.0f), 1.0f));
    };
    auto column = [&] (float x, juce::uint32 argb)
    {
        g.setColour (Colour (argb));
        g.fillRect (juce::Rectangle<float> (x, 2.0f, 1.0f, jmax (h - 4.0f, 0.0f)));
    };

    // The bevel swaps with the state: pressed keys are dark at top and left with a faint light
    // line at the bottom; idle keys are light at top and left and dark at bottom and right.
    if (pressed)
    {
        row (1.0f, 0xb2000000);
        column (1.0f, 0x80000000);
        row (h - 1.0f, 0x0affffff);
    }
    else
    {
        row (1.0f, 0x0dffffff);
        column (1.0f, 0x08ffffff);
        row (h - 1.0f, 0xb2000000);
        column (w - 1.0f, 0x99000000);
    }

    // The window is inset 4 px on every side: 40×24 gives a 32×16 window centred at (20, 12). The
    // dark fill beneath it is 1 px larger all round.
    const float iw = jmax (w - 8.0f, 0.0f), ih = jmax (h - 8.0f, 0.0f);
    const float cx = iw / 2.0f + 4.0f, cy = ih / 2.0f + 4.0f;
    const juce::Rectangle<float> window (4.0f, 4.0f, iw, ih);
    g.setColour (Colour (0xcc000000));
    g.fillRoundedRectangle (3.0f, 3.0f, iw + 2.0f, ih + 2.0f, 2.5f);

    auto scanLines = [&] (juce::uint32 argb)
    {
        // The clip keeps the scan lines inside the window, and the saved state removes it once the
        // lines are drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (window.getSmallestIntegerContainer());
        fillScanLines (g, 4.0f, iw, 5.0f, ih + 4.0f, Colour (argb));
    };
    auto glow = [&] (juce::Rectangle<float> area, float radius, juce::uint8 alpha)
    {
        // The glow fades from `alpha` at the key's centre to transparent 1.1 key heights below it.
        g.setGradientFill (radialGradient (A.withAlpha (alpha), w / 2.0f, h / 2.0f, A.withAlpha ((juce::uint8) 0),
                                           w / 2.0f, h / 2.0f + 1.1f * h));
        g.fillRoundedRectangle (area, radius);
    };

    if (pressed && !transport)
    {
        // KILL… and SOLO get a darker centre and brighter edges than other lit keys, and a fainter
        // warm sheen across the top half. The outer glow reaches 4 px past the key unless the
        // caption is in noGlowCaptions.
        const bool k = caption.startsWith ("KILL") || caption == "SOLO";
        auto light = radialGradient (k ? A.brighter (0.35f) : A.brighter (1.1f), cx, cy,
                                     A.withMultipliedBrightness (k ? 0.45f : 0.28f), cx + 0.65f * iw, cy);
        light.addColour (0.55, A.withMultipliedBrightness (k ? 0.72f : 0.8f));
        g.setGradientFill (light);
        g.fillRoundedRectangle (window, 1.5f);
        scanLines (0x18000000);
        g.setGradientFill (
            juce::ColourGradient (Colour (k ? 0x08ffc864 : 0x14ffc864), cx, 4.0f, Colour (0x00ffc864), cx, cy, false));
        g.fillRoundedRectangle (window, 1.5f);

        if (!isOneOf (caption, noGlowCaptions))
            glow ({-4.0f, -4.0f, w + 8.0f, h + 8.0f}, 6.0f, 0x29);
    }
    else if (pressed)
    {
        // Pressed transport keys keep a dark window with only a faint accent, heavier scan lines
        // and a glow inside the key.
        g.setColour (Colour (0xff161412));
        g.fillRoundedRectangle (window, 1.5f);
        g.setGradientFill (
            radialGradient (A.withAlpha ((juce::uint8) 0x24), cx, cy, Colour (0x00000000), cx, ih + 4.0f));
        g.fillRoundedRectangle (window, 1.5f);
        scanLines (0x38000000);
        glow ({0.0f, 0.0f, w, h}, 2.0f, 0x47);
    }
    else
    {
        g.setGradientFill (
            juce::ColourGradient (Colour (0xff221e18), cx, 4.0f, Colour (0xff181410), cx, ih + 4.0f, false));
        g.fillRoundedRectangle (window, 1.5f);

        // The idle rim shows only for a custom or non-default accent, and never on KILL… or
        // noRimCaptions keys.
        if ((custom || A != Colour (defaultAccent)) && !caption.startsWith ("KILL") &&
            !isOneOf (caption, noRimCaptions))
        {
            g.setColour (A.withAlpha ((juce::uint8) 0x2e));
            g.drawRoundedRectangle (window, 1.5f, 0.8f);
        }

        scanLines (0x22000000);
    }

    // The hover tint applies only to an idle key that is not held.
    if (s.highlighted && !s.down && !pressed)
    {
        g.setColour (Colour (0x0cffffff));
        g.fillRoundedRectangle (window, 1.5f);
    }

    g.setColour (Colour (0xff000000));
    g.drawRoundedRectangle (0.5f, 0.5f, jmax (w - 1.0f, 0.0f), jmax (h - 1.0f, 0.0f), 2.0f, 1.0f);
    return true;
}

void drawSamplePadFace (juce::Graphics& g, const FaceState& s)
{
    const float w1 = jmax (s.w - 1.0f, 0.0f), h1 = jmax (s.h - 1.0f, 0.0f);
    auto base = Colour (TromvaleColours::controlGround).brighter (s.down ? 0.15f : 0.2f);
    if (s.highlighted)
        base = base.brighter (0.08f);

    g.setColour (Colour (0x30000000));
    g.fillRoundedRectangle (1.0f, 2.0f, w1, h1, 5.0f);
    g.setGradientFill (juce::ColourGradient (base.brighter (0.08f), w1 / 2.0f + 0.5f, 0.5f, base.darker (0.1f),
                                             w1 / 2.0f + 0.5f, h1 + 0.5f, false));
    g.fillRoundedRectangle (0.5f, 0.5f, w1, h1, 5.0f);
    g.setColour (Colour (0x08ffffff));
    g.fillRoundedRectangle (1.5f, 1.5f, jmax (w1 - 2.0f, 0.0f), jmax (jmin (h1 - 2.0f, 0.4f * h1), 0.0f), 4.0f);
    g.setColour (Colour (TromvaleColours::brownOutline).withAlpha (s.down ? 0.9f : 0.5f));
    g.drawRoundedRectangle (0.5f, 0.5f, w1, h1, 5.0f, 0.8f);

    // The LED radius is 4.5% of the pad height, at least 1.4 px: h1 = 40 gives r = 1.8, centred
    // 5.8 px in from the right edge. A larger dot at 40% of the LED's alpha rings it.
    const float r = jmax (0.045f * h1, 1.4f);
    const float ledX = w1 + 0.5f - r - 4.0f, ledY = r + 4.5f;
    const auto dot = Colour (0xffaaaaaa).withAlpha (s.down ? 0.85f : 0.3f);
    g.setColour (dot.withMultipliedAlpha (0.4f));
    g.fillEllipse (ledX - 1.6f * r, ledY - 1.6f * r, 3.2f * r, 3.2f * r);
    g.setColour (dot);
    g.fillEllipse (ledX - r, ledY - r, 2.0f * r, 2.0f * r);
}

void drawSirenCaptionFace (juce::Graphics& g, const FaceState& s)
{
    // The siren-caption face is brown, lighter while held or hovered, with an amber rim that
    // strengthens while held.
    auto base = s.down ? Colour (0xff8b4513).brighter (0.2f) : Colour (0xff5a3a1a);
    if (s.highlighted)
        base = base.brighter (0.1f);

    const juce::Rectangle<float> r (0.5f, 0.5f, jmax (s.w - 1.0f, 0.0f), jmax (s.h - 1.0f, 0.0f));
    g.setColour (base);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (Colour (TromvaleColours::amber).withAlpha (s.down ? 0.7f : 0.3f));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
}
} // namespace

void drawButtonFace (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    if (!isDrawableButtonSize (button.getWidth(), button.getHeight()))
        return;

    const auto keys = ButtonKeys::of (button);
    const FaceState s{(float) button.getWidth(),
                      (float) button.getHeight(),
                      button.getToggleState(),
                      button.isToggleable(),
                      highlighted,
                      down};
    // The lamp helpers light while on or held; slots use their own rule instead (held, or on for
    // toggle buttons only).
    const bool lit = s.on || s.down;

    switch (chooseButtonFace (keys))
    {
        case ButtonFace::alert:
            drawAlertFace (g, button, s);
            break;

        case ButtonFace::siren:
            drawSirenKeyFace (g, s.w, s.h, getSirenButtonAccentColour (keys.componentId), lit);
            drawLearnPulse (g, button, LearnPulse::outer);
            break;

        case ButtonFace::slot:
            if (drawSlotKeyFace (g, s.w, s.h, getSlotAccentColour (keys.componentId), s.down || (s.toggleable && s.on),
                                 s.on, highlighted))
                drawLearnPulse (g, button, LearnPulse::outer);
            break;

        case ButtonFace::led:
            drawLedFace (g, s.w, s.h, getLedButtonColour (keys.componentId, keys.caption), lit);
            drawLearnPulse (g, button, LearnPulse::outer);
            break;

        case ButtonFace::nothing:
            break;

        case ButtonFace::plainDialog:
            drawPlainDialogFace (g, button, s);
            break;

        case ButtonFace::presetScreen:
            drawScreenFace (g, s);
            break;

        case ButtonFace::samplePad:
            drawSamplePadFace (g, s);
            drawLearnPulse (g, button, LearnPulse::pad);
            break;

        case ButtonFace::sirenCaption:
            drawSirenCaptionFace (g, s);
            break;

        case ButtonFace::rewind:
            drawRewindFace (g, s.w, s.h, getCaptionAccentColour ("REWIND"), lit);
            drawLearnPulse (g, button, LearnPulse::outer);
            break;

        case ButtonFace::header:
        // Header buttons share the standard face and its learn pulse.
        case ButtonFace::standard:
            if (drawStandardFace (g, button, s))
                drawLearnPulse (g, button, LearnPulse::standard);
            break;
    }
}

void drawToggleButtonFace (juce::Graphics& g, juce::ToggleButton& button)
{
    const int w = button.getWidth(), h = button.getHeight();
    if (!isDrawableButtonSize (w, h))
        return;

    const bool on = button.getToggleState();
    g.setColour (Colour (on ? TromvaleColours::screenGreen : TromvaleColours::mutedText));
    // An 8 px lamp 4 px in from the left, centred vertically; the caption starts at x = 16 and is
    // w − 18 px wide, at least 1.
    g.fillEllipse (4.0f, ((float) h - 8.0f) / 2.0f, 8.0f, 8.0f);

    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.setColour (Colour (on ? TromvaleColours::cream : TromvaleColours::mutedText));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (16.0f, 0.0f, (float) jmax (w - 18, 1), (float) h),
                juce::Justification::centredLeft, true);
}

void drawTickBoxFace (juce::Graphics& g, float x, float y, float w, float h, bool ticked, bool enabled,
                      bool highlighted)
{
    const juce::Rectangle<float> box (x + 1.0f, y + 1.0f, jmax (w - 2.0f, 0.0f), jmax (h - 2.0f, 0.0f));
    g.setColour (Colour (0xff0d0d0d));
    g.fillRoundedRectangle (box, 3.0f);

    // An unticked box gets a brown outline, fully opaque only while hovered, and returns before
    // any tick is drawn.
    if (ticked)
    {
        g.setColour (Colour (TromvaleColours::amber));
        g.drawRoundedRectangle (box, 3.0f, 1.5f);
    }
    else
    {
        g.setColour (Colour (TromvaleColours::brownOutline).withAlpha ((juce::uint8) (highlighted ? 0xff : 0xbf)));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        return;
    }

    auto at = [&box] (float fx, float fy)
    { return juce::Point<float> (box.getX() + fx * box.getWidth(), box.getY() + fy * box.getHeight()); };
    juce::Path tick;
    // Tick points sit at fixed fractions of the box, so the tick scales with it. The stroke is 12%
    // of the box width, at least 1.7: a 16 px box gives 1.92.
    tick.startNewSubPath (at (0.24f, 0.53f));
    tick.lineTo (at (0.43f, 0.72f));
    tick.lineTo (at (0.78f, 0.28f));
    g.setColour (Colour (enabled ? TromvaleColours::amber : TromvaleColours::mutedText));
    g.strokePath (tick, juce::PathStrokeType (jmax (0.12f * box.getWidth(), 1.7f), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}
