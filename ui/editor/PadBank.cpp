/*
 * Builds the 14 pads from padTable in table order; each Pad handles its own mouse and painting and
 * reports through onChange, which the bank forwards to onPad. A right press on a slot pad opens an
 * async menu whose item 1 calls onSaveSlot and lights that pad for saveFlashMs, ended by
 * StoreFlashTimer. resized lays the pads left to right in the four padGroups, recording each
 * group's caption area and the separators between groups, which paint then draws. Pads are indexed
 * by position, so the table and padComponentIds must stay in PadId order.
 */
#include "PadBank.h"

#include <cmath>

#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

// clang-format off
const PadBank::PadSpec PadBank::padTable[PadBank::numPads] = {
    { s1, "S1", "1", TromvaleColours::padSlot, false, "Hold to play the siren stored in slot 1 (key 1). Right-click to save the current sound here.", "pad_s1" },
    { s2, "S2", "2", TromvaleColours::padSlot, false, "Hold to play the siren stored in slot 2 (key 2). Right-click to save the current sound here.", "pad_s2" },
    { s3, "S3", "3", TromvaleColours::padSlot, false, "Hold to play the siren stored in slot 3 (key 3). Right-click to save the current sound here.", "pad_s3" },
    { s4, "S4", "4", TromvaleColours::padSlot, false, "Hold to play the siren stored in slot 4 (key 4). Right-click to save the current sound here.", "pad_s4" },
    { trigger, "TRIGGER", "SPACE", TromvaleColours::padTrigger, false, "Hold to play the siren (SPACE)", "pad_trigger" },
    { hold, "HOLD", "H", TromvaleColours::padHold, true, "Latch the siren on / off (H)", "pad_hold" },
    { fast, "FAST", "W", TromvaleColours::padFast, false, "Hold: fast manual wail (W)", "pad_fast" },
    { slow, "SLOW", "S", TromvaleColours::padSlow, false, "Hold: slow manual wail (S)", "pad_slow" },
    { rise, "RISE", "R", TromvaleColours::padRise, false, "Hold: ride the pitch up an octave (R)", "pad_rise" },
    { dive, "DIVE", "D", TromvaleColours::padDive, false, "Hold: dive the pitch down an octave (D)", "pad_dive" },
    { spin, "SPIN", "E", TromvaleColours::padSpin, false, "Hold: spin the echo feedback - the dub throw (E)", "pad_spin" },
    { inf, "INF", "I", TromvaleColours::padInf, true, "Freeze the echo loop - infinite repeats (I)", "pad_inf" },
    { crash, "CRASH", "C", TromvaleColours::padCrash, false, "Kick the spring tank (C)", "pad_crash" },
    { mute, "MUTE", "M", TromvaleColours::padMute, true, "Kill the dry siren - the sends stay live, so only the echo/reverb is heard (M)", "pad_mute" },
};

// The constructor takes identifiers from here, not from the spec's componentId column, so the two
// lists must agree.
const char* const PadBank::padComponentIds[PadBank::numPads] = {
    "pad_s1", "pad_s2", "pad_s3", "pad_s4", "pad_trigger", "pad_hold", "pad_fast",
    "pad_slow", "pad_rise", "pad_dive", "pad_spin", "pad_inf", "pad_crash", "pad_mute",
};
// clang-format on

namespace
{
// The four groups of pads, each with its caption above it.
struct PadGroup
{
    const char* caption;
    // Inclusive PadId bounds of the group.
    int firstPad, lastPad;
};

// Groups must be contiguous and in table order, because resized walks the pads once and closes a
// group at its lastPad.
constexpr PadGroup padGroups[] = {
    {"SLOTS", PadBank::s1, PadBank::s4},
    {"PLAY", PadBank::trigger, PadBank::hold},
    {"SWEEP", PadBank::fast, PadBank::dive},
    {"ECHO / FX", PadBank::spin, PadBank::mute},
};

bool isSlotPad (int index)
{
    return index >= PadBank::s1 && index <= PadBank::s4;
}

// Each channel moved toward white by `share` of its distance.
juce::Colour lightened (juce::Colour c, float keep)
{
    // `keep` is the share of each channel's gap to white that remains: keep 0.5 turns 100 into
    // 178, and keep 0.625 turns 100 into 158.
    const auto channel = [keep] (juce::uint8 v)
    { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - v) * keep); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

juce::Colour withBrightnessScaled (juce::Colour c, float factor)
{
    // Scales HSB brightness, capped at 1, so 1.05 lifts dim colours slightly and leaves full ones
    // unchanged.
    return c.withBrightness (juce::jmin (c.getBrightness() * factor, 1.0f));
}
} // namespace

//==============================================================================
PadBank::Pad::Pad (const PadSpec& spec) :
    id (spec.id), label (spec.label), keyHint (spec.keyHint), colour (spec.colour), latching (spec.latching)
{
}

PadBank::Pad::~Pad() = default;

void PadBank::Pad::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void PadBank::Pad::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

// A right press only reports the click and never changes the light.
void PadBank::Pad::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick (id);
        return;
    }

    // A latching pad flips on each press; a momentary pad lights until mouseUp.
    lit = latching ? !lit : true;
    repaint();

    if (onChange)
        onChange (id, lit);
}

void PadBank::Pad::mouseUp (const juce::MouseEvent& e)
{
    // A latching pad changes only on presses; the release of a right click was no press.
    if (e.mods.isRightButtonDown() || latching)
        return;

    // Only momentary pads reach here; they go dark on release.
    lit = false;
    repaint();

    if (onChange)
        onChange (id, false);
}

void PadBank::Pad::paint (juce::Graphics& g)
{
    // The body is inset 1.5 px on each side.
    const float w = (float) juce::jmax (getWidth() - 3, 0);
    const float h = (float) juce::jmax (getHeight() - 3, 0);
    const juce::Rectangle<float> body (1.5f, 1.5f, w, h);
    constexpr float corner = 4.0f;
    const auto padColour = juce::Colour (colour);
    const bool hovered = showsHoverFace (*this);

    {
        // Lit wins over hover, and hover wins over idle.
        const auto face = lit       ? TromvaleColours::faceLit
                          : hovered ? TromvaleColours::faceRaised
                                    : TromvaleColours::faceIdle;

        g.setGradientFill (juce::ColourGradient (juce::Colour (face.top), 1.5f + w / 2.0f, 1.5f,
                                                 juce::Colour (face.bottom), 1.5f + w / 2.0f, 1.5f + h, false));
        g.fillRoundedRectangle (body, corner);
    }

    if (lit)
    {
        g.setColour (padColour.withAlpha ((juce::uint8) 0x1a));
        // Three translucent rings, 5.4, 3.6 and 1.8 px wide, drawn largest first; their alpha
        // stacks, so the glow is densest next to the body.
        for (int n = 3; n >= 1; --n)
        {
            const float spread = 1.8f * (float) n;
            g.fillRoundedRectangle (1.5f - spread, 1.5f - spread, w + 2.0f * spread, h + 2.0f * spread,
                                    spread + corner);
        }

        const auto centre = body.getCentre();
        // A radial fill out to 0.6 of the width: pale at the centre, 0.8 brightness at 0.55, 0.3
        // at the rim.
        juce::ColourGradient face (lightened (padColour, 0.5f), centre.x, centre.y,
                                   withBrightnessScaled (padColour, 0.3f), centre.x + 0.6f * w, centre.y, true);
        face.addColour (0.55, withBrightnessScaled (padColour, 0.8f));
        g.setGradientFill (face);
        g.fillRoundedRectangle (body, corner);

        {
            // The saved state restores the clip, so later drawing is not confined to the body
            // outline.
            const juce::Graphics::ScopedSaveState saved (g);
            juce::Path outline;
            outline.addRoundedRectangle (body, corner);
            g.reduceClipRegion (outline);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x18));
            // Dark 1 px lines every 2 px, clipped to the rounded body.
            for (float y = 2.5f; y < h + 1.5f; y += 2.0f)
                g.fillRect (1.5f, y, w, 1.0f);
        }

        g.setColour (lightened (padColour, 0.625f).withAlpha ((juce::uint8) 0x8c));
        g.drawLine (3.5f, 2.7f, w - 0.5f, 2.7f, 1.2f);
    }
    else if (hovered)
    {
        g.setColour (padColour.withAlpha (0.25f));
        g.drawRoundedRectangle (body, corner, 1.0f);
    }

    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (2.0f, 2.0f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);

    // Pads 56 px or taller get the larger label.
    g.setFont (juce::Font (getUiTypefaceName(), getHeight() >= 56 ? 13.0f : 11.5f, juce::Font::bold));
    g.setColour (lit ? juce::Colour (TromvaleColours::padLitInk)
                     : withBrightnessScaled (padColour, 1.05f).withAlpha ((juce::uint8) 0xeb));
    // The label is centred above the bottom 12 px, where the key hint sits.
    g.drawText (label, 0, 0, getWidth(), juce::jmax (getHeight() - 12, 0), juce::Justification::centred, true);

    g.setFont (juce::Font (getUiTypefaceName(), 8.5f, juce::Font::plain));
    g.setColour (lit ? juce::Colour (TromvaleColours::padLitInk).withAlpha ((juce::uint8) 0x99)
                     : juce::Colour (TromvaleColours::cream).withAlpha ((juce::uint8) 0x8c));
    g.drawText (keyHint, 0, 0, getWidth(), juce::jmax (getHeight() - 3, 0), juce::Justification::centredBottom, true);

    // In learn mode a pad still free to learn pulses blue; the editor's timer repaints it.
    if (isDimmedForMidiLearn (this, false))
    {
        // The alpha is half the pulse level.
        const float alpha = (float) (learnPulseLevel() * 0.5);
        g.setColour (juce::Colour (TromvaleColours::learnBlue).withAlpha (alpha));
        g.drawRoundedRectangle (body, corner, 2.0f);
    }
}

//==============================================================================
PadBank::PadBank()
{
    // Bound before any pad exists, so every flash can end.
    storeFlashTimer.onEnd = [this] { endStoreFlash(); };

    for (const auto& row : padTable)
    {
        // pads[i] is the pad whose id is i only because padTable lists the rows in PadId order.
        auto* pad = pads.add (new Pad (row));
        pad->setComponentID (padComponentIds[row.id]);
        pad->setTooltip (row.tooltip);
        // onPad is read at call time, so the editor may bind it after construction.
        pad->onChange = [this] (PadId id, bool lit)
        {
            if (onPad)
                onPad (id, lit);
        };
        pad->onRightClick = [this] (PadId id) { showSaveSlotMenu (id); };
        addAndMakeVisible (pad);
    }
}

PadBank::~PadBank() = default;

void PadBank::setPadLit (int index, bool lit)
{
    // OwnedArray's operator[] returns nullptr out of range. No onChange is sent, so lights set by
    // the engine or keyboard are not reported back as presses.
    if (auto* pad = pads[index]; pad != nullptr && pad->lit != lit)
    {
        pad->lit = lit;
        pad->repaint();
    }
}

juce::PopupMenu PadBank::createSaveSlotMenu (int index)
{
    juce::PopupMenu menu;
    if (isSlotPad (index))
        menu.addItem (1, "Save current siren to S" + juce::String (index + 1), true, false);
    return menu;
}

void PadBank::showSaveSlotMenu (int index)
{
    auto* pad = pads[index];
    if (pad == nullptr || !isSlotPad (index))
        return;

    // The bank may be gone (editor closed) before the menu returns.
    juce::Component::SafePointer<PadBank> bank (this);
    createSaveSlotMenu (index).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (pad),
                                              [bank, index] (int result)
                                              {
                                                  if (bank != nullptr)
                                                      bank->handleSaveSlotMenuResult (index, result);
                                              });
}

void PadBank::handleSaveSlotMenuResult (int index, int result)
{
    auto* pad = pads[index];
    // A dismissed menu reports 0 and falls out here.
    if (result != 1 || !onSaveSlot || pad == nullptr || !isSlotPad (index))
        return;

    onSaveSlot (index);

    // A short flash confirms the store.
    if (flashedPad != index)
        endStoreFlash();

    // The flash sets the light directly, whatever state the pad had.
    pad->lit = true;
    pad->repaint();
    flashedPad = index;
    storeFlashTimer.startTimer (saveFlashMs);
}

void PadBank::endStoreFlash()
{
    // With no flash pending, flashedPad is −1, pads[−1] is nullptr, and only the reset runs.
    if (auto* pad = pads[flashedPad])
    {
        pad->lit = false;
        pad->repaint();
    }

    flashedPad = -1;
}

//==============================================================================
void PadBank::resized()
{
    const auto area = getLocalBounds().reduced (8, 6);
    auto padRow = area;
    // The first 13 px of the reduced area hold the captions; the pads fill the rest.
    padRow.removeFromTop (11 + 2); // caption row and its gap

    // At a bank width of 400 the reduced width is 384, giving a unit of (384 − 166) / 14 = 15 px.
    const int unit = juce::jmax (0, (area.getWidth() - 166) / 14);
    int x = area.getX();
    // Clamps each width to what is left before the right edge, so pads past it get width 0 instead
    // of overlapping.
    const auto take = [&x, right = area.getRight()] (int wanted)
    {
        const int width = juce::jmax (0, juce::jmin (right - x, wanted));
        x += width;
        return width;
    };

    int group = 0;
    for (auto* pad : pads)
    {
        const int padX = x;
        // TRIGGER is 40 px wider than the others.
        const int padWidth = take (pad->id == trigger ? unit + 40 : unit);
        pad->setBounds (padX, padRow.getY(), padWidth, padRow.getHeight());
        take (6);

        if (pad->id == padGroups[group].lastPad)
        {
            const auto* first = pads[padGroups[group].firstPad];
            // Spans the group's pads at y 6 and 11 px high, inside the caption row.
            groupCaptionAreas[group] = {first->getX(), 6, pad->getRight() - first->getX(), 11};

            // The last group has no separator after it.
            if (group < 3)
            {
                // Each pad is followed by 6 px, and a group end by another 16 px, so the next
                // group starts 22 px after the pad and the separator at +11 sits in the middle of
                // the gap.
                separatorX[group] = pad->getRight() + 11;
                take (16);
            }
            ++group;
        }
    }
}

void PadBank::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (TromvaleColours::cream).withAlpha ((juce::uint8) 0x1a));
    // Zero means resized has not placed a separator yet.
    for (const int x : separatorX)
        if (x > 0)
            g.drawLine ((float) x, 10.0f, (float) x, (float) (getHeight() - 10), 1.0f);

    const auto font = juce::Font (getUiTypefaceName(), 8.5f, juce::Font::bold).withExtraKerningFactor (0.12f);
    g.setFont (font);

    for (int i = 0; i < 4; ++i)
    {
        const auto& area = groupCaptionAreas[i];
        // Skipped before layout or when the pads got no width.
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;

        const juce::String caption (padGroups[i].caption);
        const int tw = (int) font.getStringWidthFloat (caption);
        const int cy = area.getY() + area.getHeight() / 2;
        const int cx = area.getX() + area.getWidth() / 2;
        // Half the caption width plus 6 px padding, so the side rules stop short of the text; each
        // rule is drawn only when its length is positive.
        const int half = (tw + 12) / 2;

        // Rules either side of the caption.
        g.setColour (juce::Colour (TromvaleColours::cream).withAlpha ((juce::uint8) 0x24));
        if (area.getX() + 4 < cx - half)
            g.fillRect (area.getX() + 4, cy, cx - half - (area.getX() + 4), 1);
        if (area.getRight() - 4 > cx + half)
            g.fillRect (cx + half, cy, area.getRight() - 4 - (cx + half), 1);

        g.setColour (juce::Colour (TromvaleColours::cream).withAlpha ((juce::uint8) 0x80));
        g.drawText (caption, area, juce::Justification::centred, true);
    }
}
