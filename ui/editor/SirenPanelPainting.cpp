// The siren section's layout and painting, with its wave-shape buttons: kept apart from the
// control bindings in SirenPanel.cpp so that each file reads in one sitting.

#include "SirenPanel.h"

#include <algorithm>
#include <cmath>

#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
constexpr int slotFlashMs = 1500;
constexpr int slotToastFadeMs = 350;

juce::Font uiFont (float height, float kerning = 0.0f)
{
    return juce::Font (getUiTypefaceName(), height, juce::Font::bold).withExtraKerningFactor (kerning);
}

int ceilWidth (const juce::Font& f, const juce::String& text)
{
    return (int) std::ceil (f.getStringWidthFloat (text));
}

// The 1-pixel outline of a rounded rectangle, inside its bounds.
void outlineInside (juce::Graphics& g, juce::Rectangle<float> r, float radius, float thickness)
{
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, std::max (0.0f, r.getWidth() - 1.0f),
                            std::max (0.0f, r.getHeight() - 1.0f), radius, thickness);
}

void drawBox (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour outline)
{
    g.setColour (juce::Colour (TromvaleColours::slotBlack));
    g.fillRoundedRectangle (box.toFloat(), 4.0f);
    g.setColour (outline);
    outlineInside (g, box.toFloat(), 4.0f, 1.0f);
}

void drawCaptionTab (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& caption, bool centred)
{
    const auto font = uiFont (10.0f);
    const int tw = (int) font.getStringWidthFloat (caption) + 16;
    const int x = centred ? box.getX() + (box.getWidth() - tw) / 2 : box.getX() + 12;
    const juce::Rectangle<float> tab ((float) x, (float) box.getY() - 7.0f, (float) tw, 14.0f);

    g.setColour (juce::Colour (TromvaleColours::panelGround));
    g.fillRoundedRectangle (tab, 3.5f);
    g.setColour (juce::Colour (TromvaleColours::greyGlyph).withAlpha (0.7f));
    g.drawRoundedRectangle (tab, 3.5f, 0.9f);
    g.setColour (juce::Colour (TromvaleColours::cream));
    g.setFont (font);
    g.drawText (caption, tab, juce::Justification::centred, false);
}

void drawSmallCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour c)
{
    g.setColour (c);
    g.setFont (uiFont (8.5f));
    g.drawText (text, r, juce::Justification::centred, false);
}

// The store note: its text, and its toast centred near the bottom of a width x height section.
juce::String slotNoteText (int slot)
{
    return "S" + juce::String (slot + 1) + "  ASSIGNED";
}

juce::Font slotNoteFont()
{
    return juce::Font (13.0f, juce::Font::bold);
}

juce::Rectangle<float> slotNoteToast (int width, int height, int slot)
{
    const int bw = std::max (ceilWidth (slotNoteFont(), slotNoteText (slot)) + 34, 120);
    return {(float) ((width - bw) / 2), (float) height - 38.0f, (float) bw, 28.0f};
}

// How far the screens' traces reach beyond their area: the newest sample's halo and the
// glow of the lines at the edges.
constexpr int screenTraceReach = 4;

// A width of `n` taken from the left of what is left, never more than there is.
int take (int& rest, int n)
{
    const int used = std::clamp (n, 0, std::max (0, rest));
    rest -= used;
    return used;
}
} // namespace

//==============================================================================
void SirenPanel::resized()
{
    // Width and height are read once here; the two layout helpers read them again themselves.
    const int W = getWidth(), H = getHeight();

    // A section smaller than 20 px either way keeps the bounds it already has, so nothing is laid
    // out in a sliver.
    if (W < 20 || H < 20)
        return;

    // These start with empty bounds in both heights; layoutExpanded gives the two send toggles
    // bounds again afterwards.
    for (juce::Component* c : {(juce::Component*) &spinButton, (juce::Component*) &outputLabel,
                               (juce::Component*) &fq1EngineButton, (juce::Component*) &fq2EngineButton,
                               (juce::Component*) &delaySendButton, (juce::Component*) &reverbSendButton})
        c->setBounds ({});

    // The header is 30 px expanded and 26 px collapsed, but never more than H - 12: a 30 px tall
    // section gets an 18 px header.
    const int header = expanded ? std::min (H - 12, 30) : std::min (H - 12, 26);
    // The hotspot's rectangle starts at the same 12, 6 that paintBrand draws the 30 px tall logo
    // at.
    logoHotspot.setBounds (12, 6, 196, 30);

    // Controls that the siren section builds but never shows in either height.
    for (juce::Component* c :
         {(juce::Component*) &fq2PresetButton, (juce::Component*) &saveButton, (juce::Component*) &loadButton,
          (juce::Component*) &initButton, (juce::Component*) &vuMeter})
        c->setBounds ({});

    // Neither layout helper in this file gives the slot buttons bounds again.
    for (auto& b : setSlotButtons)
        b.setBounds ({});

    for (auto& b : quickButtons)
        b.setBounds ({});

    // The compact echo block gets no bounds from either height; the expanded layout only hides its
    // SPIN button.
    if (miniDelay != nullptr)
        miniDelay->setBounds ({});

    // Each helper lays out what its height shows and gives empty bounds to what it hides.
    if (expanded)
        layoutExpanded (header);
    else
        layoutCollapsed (header);
}

void SirenPanel::layoutCollapsed (int header)
{
    const int W = getWidth(), H = getHeight();
    // rest is the width still free, starting at x = 6. Up to 28 px are kept back for the expand
    // glyph at the right end. For W = 800, rest starts at 788 - 28 = 760.
    int rest = (W - 12) - std::min (W - 12, 28); // the glyph keeps the right end
    int x = 6;
    // The brand area takes the first 196 px.
    x += take (rest, 196);
    // Everything beyond 270 px is skipped, so the control strip sits at the right end. For W =
    // 800, 564 px remain, 294 are skipped and 270 are left, of which the places below use 262.
    x += take (rest, std::max (0, rest - 270));
    // The strip's controls sit at y = 7 and are 2 px shorter than the header.
    const int hh = std::max (0, header - 2);

    // place takes up to `width` from rest and moves x by all of it, but the control is inset on
    // both sides. Once rest runs out, each later control gets a width of 0.
    auto place = [&] (juce::Component& c, int width, int inset)
    {
        const int w = take (rest, width);
        c.setBounds (x + inset, 7, std::max (0, w - 2 * inset), hh);
        x += w;
    };

    place (presetButton, 92, 1);
    x += take (rest, 2);
    place (presetPrevButton, 16, 1);
    place (presetNextButton, 16, 1);
    x += take (rest, 8);
    place (triggerButton, 72, 0);
    x += take (rest, 4);
    place (holdButton, 52, 0);

    // None of the FQ2 sound controls show in the collapsed height; null entries are skipped.
    for (auto* c : fq2Controls())
        if (c != nullptr)
            c->setBounds ({});

    for (auto* c : {delaySendKnob.get(), reverbSendKnob.get(), outputKnob.get()})
        if (c != nullptr)
            c->setBounds ({});

    // With every box empty, paint draws none of them.
    oscillatorBox = lfoBox = sendsBox = outputBox = delayBox = spareBoxA = spareBoxB = {};

    // c is the left end of the control strip. The mini screen fills the gap between the brand and
    // c, and a preset button at x 0 falls back to 240 px from the right.
    int c = presetButton.getX();

    if (c <= 0)
        c = W - 240;

    // The screen takes 80% of that gap and of the height, centred in both. For c = 600 and H = 40:
    // mw = 318 and mh = 28, placed at x = 196 + 40 = 236 and y = 2 + 4 = 6.
    const int mw = (int) ((c - 202) * 0.8), mh = (int) ((H - 4) * 0.8);
    // A gap that gives 20 px or less leaves no mini screen at all.
    miniDisplayArea = mw > 20 ? juce::Rectangle<int> (196 + (c - 202 - mw) / 2, 2 + (H - 4 - mh) / 2, mw, mh)
                              : juce::Rectangle<int>();
    displayArea = {};

    // The FQ1 engine's controls are hidden in the collapsed height.
    if (dromaPanel != nullptr)
        dromaPanel->setBounds ({});
}

void SirenPanel::layoutExpanded (int header)
{
    const int W = getWidth(), H = getHeight();
    // A centres the preset screen group, the 218 px button and two 22 px arrows, which spans
    // 7..279 from A. For W = 800, A = 257 and the button starts at x = 264.
    const int A = (W - 12 - 274) / 2, hh = std::max (0, header - 8);
    presetButton.setBounds (A + 7, 9, 218, hh);
    presetPrevButton.setBounds (A + 233, 9, 22, hh);
    presetNextButton.setBounds (A + 257, 9, 22, hh);

    // The play buttons never show expanded. RE-TRIGGER, MAN and BEND come back in the FQ2 branch
    // below.
    for (auto* c : {&triggerButton, &holdButton, &retrigButton, &manualButton, &bendButton})
        c->setBounds ({});

    miniDisplayArea = {};
    // The body is what the header leaves, less a gap of up to 10 px. For H = 200 and header 30:
    // restH = 158, gap = 10, BH = 148 and Y0 = 46.
    int restH = (H - 12) - header;
    const int gap = take (restH, 10);
    const int Y0 = 6 + header + gap, BH = restH;
    const int U = W - 12;
    int rest = U; // width still free, from x = 6

    // The screen takes the right 20% of the usable width and is inset 2 px on every side. Each
    // later take carves a column off the right of what is left.
    const int dw = take (rest, (int) (U * 0.2));
    displayArea = {6 + U - dw + 2, Y0 + 2, std::max (0, dw - 4), std::max (0, BH - 4)};
    take (rest, 6);

    // Only FQ2 gets the 96 px column of RE-TRIGGER, MAN and BEND. cx = 6 + rest, taken after the
    // take, is the column's left edge.
    if (voice->engine.load() != (int) SirenVoice::EngineKind::fq1)
    {
        const int cw = take (rest, 96);
        const int cx = 6 + rest;
        take (rest, 6);
        // MAN and BEND split the column with a 4 px gap between them.
        const int half = std::max (0, (cw - 4) / 2);
        retrigButton.setBounds (cx, Y0 + 4, cw, 26);
        manualButton.setBounds (cx, Y0 + 34, half, 22);
        bendButton.setBounds (cx + half + 4, Y0 + 34, half, 22);
    }

    // No output box is drawn expanded, and the output knob gets empty bounds below.
    outputBox = {};
    // The 152 px sends box sits left of the FQ2 column, or left of the screen under FQ1.
    const int sw = take (rest, 152);
    const int sx = 6 + rest;
    take (rest, 6);
    sendsBox = {sx, Y0, sw, BH};

    {
        // Inside an 8 px inset, a is the height under a 26 px caption strip. The knobs get at most
        // 84 px and leave 24 px for the toggle row, and ty centres toggles plus knobs. For BH =
        // 148: a = 114, kh = 84 and ty = Y0 + 29.
        const int ix = sx + 8, iw = std::max (0, sw - 16);
        const int ib = Y0 + 8 + std::max (0, BH - 16);
        const int a = std::max (0, ib - (Y0 + 26));
        const int kh = std::max (0, std::min (a - 24, 84));
        const int half = std::max (0, (iw - 4) / 2);
        const int ty = std::max (0, (a - kh - 24) / 2) + Y0 + 26;

        auto placeToggle = [&] (juce::TextButton& b, int left)
        {
            // Each toggle is as wide as its text needs, but never wider than its half less 2 px,
            // and it is centred in its half.
            const int bw = std::max (0, std::min (getButtonWidthForText (b.getButtonText()), half - 2));
            b.setBounds (left + (half - bw) / 2, ty, bw, 20);
        };

        placeToggle (delaySendButton, ix);
        placeToggle (reverbSendButton, ix + half + 4);
        // Each knob sits 4 px under its 20 px toggle, in the same half.
        delaySendKnob->setBounds (ix, ty + 24, half, kh);
        reverbSendKnob->setBounds (ix + half + 4, ty + 24, half, kh);
        outputKnob->setBounds ({});
    }

    // W2 is the width left for the oscillator and LFO boxes.
    const int W2 = rest;
    // The oscillator box gets 52% of W2 less the gap, and the LFO box the rest. For W2 = 500: ow =
    // 254, boxGap = 10 and lw = 236, which fill exactly 500. The min and max keep both boxes
    // inside W2 when it is tiny.
    const int share = (int) ((W2 - 10) * 0.52);
    const int ow = std::max (0, std::min (W2, share));
    const int boxGap = std::max (0, std::min (W2 - ow, 10));
    const int lw = std::max (0, std::min (W2 - ow - boxGap, W2 - share - 10));
    oscillatorBox = {6, Y0, ow, BH};
    lfoBox = {6 + ow + boxGap, Y0, lw, BH};
    delayBox = {};
    spareBoxA = spareBoxB = {};

    // SPIN's own button stays hidden in the expanded layout.
    if (miniDelay != nullptr)
        miniDelay->onButton.setVisible (false);

    // Oscillator box: wave row, then the knob row centred under it.
    const int wy = Y0 + 36;
    // a is the height from the wave row down to the box's inner bottom. It holds a 26 px row, a
    // gap of up to 4 px and knobs of up to 90 px, and ky centres what is left over. For BH = 148:
    // a = 104, kh = 74 and ky = wy + 30.
    const int a = std::max (0, Y0 + 8 + std::max (0, BH - 16) - wy);
    const int rh = std::min (a, 26);
    const int g = std::max (0, std::min (a - rh, 4));
    const int kh = std::max (0, std::min (a - rh - g, 90));
    const int ky = (a - rh - g - kh) / 2 + g + wy + rh;

    {
        const int iw = std::max (0, ow - 16);

        // Five 28 px buttons on a 31 px pitch span 152 px, centred in the inner width. The 14 is
        // the box's x of 6 plus its 8 px inset.
        for (int i = 0; i < 5; ++i)
            if (waveButtons[i] != nullptr)
                waveButtons[i]->setBounds (14 + std::max (0, (iw - 152) / 2) + 31 * i, wy, 28, 26);

        // Four knobs of up to 88 px each are centred in the inner width.
        const int kw = std::min (iw / 4, 88), kx = (iw - 4 * kw) / 2 + 14;
        KnobComponent* row[] = {pitchKnob.get(), glideKnob.get(), toneKnob.get(), decayKnob.get()};

        for (int i = 0; i < 4; ++i)
            if (row[i] != nullptr)
                row[i]->setBounds (kx + kw * i, ky, kw, kh);
    }

    {
        // The LFO row is four wave buttons (x up to 121), then PITCH at 131 and AMP at 176, ending
        // at 218. The group is centred when the box is wider.
        const int iw = std::max (0, lw - 16), x0 = lfoBox.getX() + 8;
        const int lx = std::max (0, (iw - 218) / 2) + x0;

        for (int i = 0; i < 4; ++i)
            if (lfoWaveButtons[i] != nullptr)
                lfoWaveButtons[i]->setBounds (lx + 31 * i, wy, 28, 26);

        modPitchButton.setBounds (lx + 131, wy, 42, 26);
        modAmpButton.setBounds (lx + 176, wy, 42, 26);

        const int kw = std::min (iw / 4, 88), kx = (iw - 4 * kw) / 2 + x0;
        KnobComponent* row[] = {modRateKnob.get(), modDepthKnob.get(), wobRateKnob.get(), wobbleKnob.get()};

        for (int i = 0; i < 4; ++i)
            if (row[i] != nullptr)
                row[i]->setBounds (kx + kw * i, ky, kw, kh);
    }

    if (dromaPanel != nullptr)
    {
        // The FQ1 panel covers both boxes, or either one alone when the other is empty. It is
        // raised 7 px to cover the caption tabs and brought to the front over the FQ2 controls.
        auto area = oscillatorBox.isEmpty() ? lfoBox
                    : lfoBox.isEmpty()      ? oscillatorBox
                                            : oscillatorBox.getUnion (lfoBox);
        dromaPanel->setBounds (area.getX(), area.getY() - 7, area.getWidth(), area.getHeight() + 7);
        dromaPanel->toFront (false);
    }
}

//==============================================================================
void SirenPanel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();

    // Below 8 px in either direction nothing is painted, not even the recorded looks.
    if (W < 8 || H < 8)
        return;

    // The look painted is recorded, so the next timer tick compares the voice against what is on
    // screen.
    const auto look = sectionLookNow();
    const bool gate = look.gate;
    sectionShown.painted (look);
    const auto bounds = getLocalBounds().toFloat();

    // The display's plate covers every pixel of its area: nothing is drawn beneath it.
    g.saveState();

    // The ground is not drawn under the screen's plate; the matching restoreState comes after the
    // boxes.
    if (expanded && !displayArea.isEmpty())
        g.excludeClipRegion (displayArea);

    // A vertical gradient runs from controlGround at the top to windowGround at the bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (TromvaleColours::controlGround), (float) W / 2.0f, 0.0f,
                                             juce::Colour (TromvaleColours::windowGround), (float) W / 2.0f, (float) H,
                                             false));
    g.fillRoundedRectangle (bounds, 5.0f);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (getLocalBounds());
        // Faint scanlines are drawn on every other pixel row at 2.8% black.
        g.setColour (juce::Colours::black.withAlpha (0.028f));

        for (int y = 0; y < H; y += 2)
            g.fillRect (0, y, W, 1);
    }

    g.setColour (juce::Colour (TromvaleColours::brownOutline));
    outlineInside (g, bounds, 5.0f, 1.0f);

    // While the gate is open, a green ring sits just inside the outline.
    if (gate)
    {
        g.setColour (juce::Colour (TromvaleColours::screenGreen).withAlpha (0.25f));
        g.drawRoundedRectangle (1.0f, 1.0f, (float) W - 2.0f, (float) H - 2.0f, 5.0f, 1.5f);
    }

    // The left accent bar is brighter while the gate is open, at alpha 0.85 against 0.3, and fades
    // to 40% of that at its bottom.
    const float k = gate ? 0.85f : 0.3f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (TromvaleColours::sirenRed).withAlpha (k), 2.0f, 6.0f,
                                             juce::Colour (TromvaleColours::sirenRedDeep).withAlpha (0.4f * k), 2.0f,
                                             (float) H - 6.0f, false));
    g.fillRoundedRectangle (2.0f, 6.0f, 4.0f, (float) std::max (0, H - 12), 2.0f);

    paintBrand (g);

    // The bezel spans the preset button through the next arrow, grown by 3 px, with a 1 px
    // highlight line just under it.
    if (expanded && presetButton.getWidth() > 0)
    {
        auto screen = presetButton.getBounds();

        if (presetNextButton.getWidth() > 0)
            screen = screen.getUnion (presetNextButton.getBounds());

        const auto grown = screen.expanded (3).toFloat();
        g.setColour (juce::Colour (TromvaleColours::screenBezel));
        g.fillRoundedRectangle (grown, 4.0f);
        g.setColour (juce::Colours::black);
        outlineInside (g, grown, 4.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (screen.getX(), (int) grown.getBottom(), screen.getWidth(), 1);
    }

    // The engine comes from the recorded look, so the boxes drawn match what sectionShown stores.
    const bool fq2 = look.engine != (int) SirenVoice::EngineKind::fq1;

    if (expanded && fq2)
        paintFq2Boxes (g);

    if (expanded)
    {
        if (!delayBox.isEmpty())
        {
            drawBox (g, delayBox, juce::Colour (TromvaleColours::cream).withAlpha (0.28f));
            drawCaptionTab (g, delayBox, "DELAY", false);
        }

        if (!sendsBox.isEmpty())
            drawBox (g, sendsBox, juce::Colour (TromvaleColours::cream).withAlpha (0.28f));

        if (!outputBox.isEmpty())
        {
            drawBox (g, outputBox, juce::Colour (TromvaleColours::cream).withAlpha (0.28f));
            drawCaptionTab (g, outputBox, "OUTPUT", true);
        }
    }

    g.restoreState();

    // The display reads the voice once per paint.
    const auto snapshot = display.readVoice (*voice);
    screenShown.painted (screenLook (snapshot));

    // The badge area is empty whenever no full screen is painted; otherwise paintDisplay returns
    // it below.
    if (expanded && !displayArea.isEmpty())
        SirenDisplay::paintPlate (g, displayArea);
    else
        displayMenuButtonArea = {};

    PanelFrameStyle style;
    style.expanded = expanded;
    style.active = false;
    style.accent = juce::Colour (TromvaleColours::sirenRed);
    style.showAccentBar = true;
    drawExpandGlyph (g, *this, style);

    // The collapsed section paints only the mini screen on top of the ground: no lamps or glows.
    if (!expanded)
    {
        display.paintMiniDisplay (g, miniDisplayArea, snapshot, displayMode);
        return;
    }

    if (!displayArea.isEmpty())
        displayMenuButtonArea = display.paintDisplay (g, displayArea, snapshot, displayMode);

    // Lamps and glows are drawn in paint, so the child buttons and knobs draw over them.
    paintPlayLamps (g, gate);

    if (gate)
        paintKnobGlows (g);
}

void SirenPanel::paintOverChildren (juce::Graphics& g)
{
    // The store's toast sits over the controls, or the FQ1 panel's plate would hide it.
    if (expanded && getWidth() >= 8 && getHeight() >= 8)
        paintSlotAssignedFlash (g);
}

void SirenPanel::paintBrand (juce::Graphics& g)
{
    int tx = 12;
    const auto& logo = getLogoImage();

    if (logo.isValid())
    {
        // The logo is scaled to 30 px tall, keeping its aspect, and the text starts 8 px past it.
        // A 60 x 40 image gives lw = 45 and tx = 65.
        const int lw = juce::roundToInt (logo.getWidth() * 30.0 / logo.getHeight());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (logo, juce::Rectangle<float> (12.0f, 6.0f, (float) lw, 30.0f), juce::RectanglePlacement::centred);
        tx = lw + 20;
    }

    // "FEN" in cream, "MARQ" in orange.
    const auto brandFont = uiFont (16.0f, 0.05f);
    // The brand word is drawn in two colours, the second half starting where the first half's
    // width ends.
    const int w1 = ceilWidth (brandFont, "FEN"), w2 = ceilWidth (brandFont, "MARQ");
    g.setFont (brandFont);
    g.setColour (juce::Colour (TromvaleColours::cream));
    g.drawText ("FEN", tx, 7, w1 + 4, 15, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (TromvaleColours::brandOrange));
    g.drawText ("MARQ", tx + w1, 7, w2 + 4, 15, juce::Justification::centredLeft, true);

    const auto lineFont = uiFont (13.0f, 0.06f);
    const int ws = ceilWidth (lineFont, "SIREN "), wf = ceilWidth (lineFont, "FQ1");
    // The second line is centred under the brand word when it is narrower. m is half the
    // difference, and an m below 1 left-aligns the line instead.
    const int m = (w1 + w2 - wf - ws) / 2;
    const int x2 = m >= 1 ? tx + m : tx;
    g.setFont (lineFont);
    g.setColour (juce::Colour (TromvaleColours::cream));
    g.drawText ("SIREN ", x2, 23, ws + 4, 12, juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (TromvaleColours::brandOrange));
    g.drawText ("FQ1", x2 + ws, 23, wf + 4, 12, juce::Justification::centredLeft, false);
}

void SirenPanel::paintFq2Boxes (juce::Graphics& g)
{
    const auto creamLine = juce::Colour (TromvaleColours::cream);
    drawBox (g, oscillatorBox, creamLine.withAlpha (0.28f));
    drawCaptionTab (g, oscillatorBox, "OSCILLATOR", false);

    // The caption and the divider are drawn only once the sine button has been laid out with a
    // width.
    if (auto* sine = waveButtons[0].get(); sine != nullptr && sine->getWidth() > 0)
    {
        const auto s = sine->getBounds();
        // Without the last button, the caption runs 120 px past the sine button.
        const int r = waveButtons[4] != nullptr ? waveButtons[4]->getRight() : s.getRight() + 120;
        drawSmallCaption (g, "WAVE SHAPE", {s.getX(), s.getY() - 13, r - s.getX(), 12}, creamLine.withAlpha (0.3f));
        g.setColour (creamLine.withAlpha (0.1f));
        g.fillRect (oscillatorBox.getX() + 8, s.getBottom() + 3, std::max (0, oscillatorBox.getWidth() - 16), 1);
    }

    // The LFO box is outlined in teal at 0.6 alpha, brighter than the oscillator box's cream at
    // 0.28.
    const juce::Colour teal (TromvaleColours::lfoBoxTeal);
    drawBox (g, lfoBox, teal.withAlpha (0.6f));
    drawCaptionTab (g, lfoBox, "LFO", false);

    if (auto* sine = lfoWaveButtons[0].get(); sine != nullptr && sine->getWidth() > 0)
    {
        const auto s = sine->getBounds();
        const int r = lfoWaveButtons[3] != nullptr ? lfoWaveButtons[3]->getRight() : s.getRight();
        drawSmallCaption (g, "WAVE", {s.getX(), s.getY() - 13, r - s.getX(), 12}, teal.withAlpha (0.7f));
        const auto p = modPitchButton.getBounds();
        drawSmallCaption (g, "MODULATES", {p.getX(), p.getY() - 13, modAmpButton.getRight() - p.getX(), 12},
                          teal.withAlpha (0.7f));
        g.setColour (teal.withAlpha (0.15f));
        g.fillRect (lfoBox.getX() + 8, s.getBottom() + 3, std::max (0, lfoBox.getWidth() - 16), 1);
    }
}

void SirenPanel::paintPlayLamps (juce::Graphics& g, bool gate)
{
    const auto t = triggerButton.getBounds(), h = holdButton.getBounds();

    // A faint wash is drawn 1 px around the TRIGGER and HOLD pair, and only when both have a
    // width.
    if (t.getWidth() > 0 && h.getWidth() > 0)
    {
        g.setColour (juce::Colour (TromvaleColours::playLampWash).withAlpha (0.05f));
        g.fillRoundedRectangle (juce::Rectangle<int> (t.getTopLeft() - juce::Point<int> (1, 1),
                                                      h.getBottomRight() + juce::Point<int> (1, 1))
                                    .toFloat(),
                                2.0f);
    }

    // The lamp is a 9 px dot, 10 px in from the button's right edge and 8 px down. Lit, it gets a
    // 3.6 px highlight raised 0.9 px; unlit, it gets a faint ring.
    auto lamp = [&g] (juce::Rectangle<int> b, bool lit, const TromvaleColours::LampColours& colours)
    {
        const juce::Colour on (colours.on), highlight (colours.highlight), off (colours.off), ring (colours.ring);
        const juce::Point<float> c ((float) b.getRight() - 10.0f, (float) b.getY() + 8.0f);
        const auto r = juce::Rectangle<float> (9.0f, 9.0f).withCentre (c);

        if (lit)
        {
            g.setColour (on);
            g.fillEllipse (r);
            g.setColour (highlight.withAlpha (0.9f));
            g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre (c.translated (0.0f, -0.9f)));
        }
        else
        {
            g.setColour (off);
            g.fillEllipse (r);
            g.setColour (ring.withAlpha (0.4f));
            g.drawEllipse (r, 0.7f);
        }
    };

    if (t.getWidth() > 0)
        lamp (t, gate, TromvaleColours::triggerLamp);

    if (h.getWidth() > 0)
    {
        // HOLD gets an outline at alpha 0x80, and its lamp shows the latch, whereas the TRIGGER
        // lamp shows the gate.
        g.setColour (juce::Colour (TromvaleColours::brownOutline).withAlpha ((juce::uint8) 0x80));
        outlineInside (g, h.toFloat(), 4.0f, 1.0f);
        lamp (h, holdLatch->isLatched(), TromvaleColours::holdLamp);
    }
}

void SirenPanel::paintKnobGlows (juce::Graphics& g)
{
    auto glow = [&g] (const KnobComponent* knob, const TromvaleColours::GlowColours& colours)
    {
        // A knob of the other engine is hidden, and nothing glows where nothing is shown.
        if (knob == nullptr || !knob->isVisible() || knob->getWidth() <= 9)
            return;

        const auto b = knob->getBounds().toFloat();
        const float w = b.getWidth(), h = b.getHeight(), cx = b.getCentreX();
        // The glow is a radial gradient from the knob's centre out to its bottom, filling an
        // ellipse 1.1 times the knob's width and 0.9 times its height.
        g.setGradientFill (juce::ColourGradient (juce::Colour (colours.inner), cx, b.getCentreY(),
                                                 juce::Colour (colours.outer), cx, b.getBottom(), true));
        g.fillEllipse (cx - 0.55f * w, b.getY(), 1.1f * w, 0.9f * h);
    };

    // The sound knobs and the level knobs glow in two different colour sets.
    for (auto* knob : {pitchKnob.get(), modRateKnob.get(), modDepthKnob.get(), toneKnob.get()})
        glow (knob, TromvaleColours::soundKnobGlow);

    for (auto* knob : {delaySendKnob.get(), reverbSendKnob.get(), outputKnob.get()})
        glow (knob, TromvaleColours::levelKnobGlow);
}

void SirenPanel::paintSlotAssignedFlash (juce::Graphics& g)
{
    if (assignedSlot < 0)
        return;

    const auto now = juce::Time::getMillisecondCounter();

    // Paint clears an expired or out-of-range note. Once cleared, repaintWhatMoved stops asking
    // for the note's area.
    if (now >= assignedFlashUntilMs || assignedSlot > 3)
    {
        assignedSlot = -1;
        return;
    }

    // left is positive here, since now is below assignedFlashUntilMs.
    const auto left = (double) (assignedFlashUntilMs - now);
    // d falls from 1 to 0 over slotFlashMs. For 750 ms left, d = 0.5.
    const float d = (float) juce::jlimit (0.0, 1.0, left / slotFlashMs);
    const auto& button = setSlotButtons[assignedSlot];

    if (button.getWidth() > 4)
    {
        // p pulses with a period of about 349 ms (2π / 0.018) between 0.45 and 1, scaled by d.
        // With d = 1, a sine of -1 gives p = 0.45.
        const float p = (float) (((std::sin (now * 0.018) * 0.5 + 0.5) * 0.55 + 0.45) * d);
        const auto r =
            button.getBounds().toFloat().withSizeKeepingCentre (button.getWidth() - 1.0f, button.getHeight() - 1.0f);
        g.setColour (juce::Colour (TromvaleColours::assignedGreen).withAlpha (0.25f * p));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (juce::Colour (TromvaleColours::assignedGreen).withAlpha (p));
        g.drawRoundedRectangle (r, 4.0f, 2.5f);
    }

    const auto text = slotNoteText (assignedSlot);
    const auto font = slotNoteFont();
    const auto toast = slotNoteToast (getWidth(), getHeight(), assignedSlot);
    // The toast stays fully opaque until the last 350 ms. With 175 ms left, f = 0.5.
    const float f = (float) juce::jlimit (0.0, 1.0, left / slotToastFadeMs);

    g.setColour (juce::Colour (TromvaleColours::assignedToast).withAlpha (0.92f * f));
    g.fillRoundedRectangle (toast, 7.0f);
    g.setColour (juce::Colour (TromvaleColours::assignedGreen).withAlpha (0.9f * f));
    g.drawRoundedRectangle (toast, 7.0f, 1.5f);
    g.setColour (juce::Colours::white.withAlpha (f));
    g.setFont (font);
    g.drawText (text, toast, juce::Justification::centred, false);
}

//==============================================================================
SirenPanel::SectionLook SirenPanel::sectionLookNow() const
{
    // This reads both atomics and the latch freshly on each call.
    return {voice->gate.load(), voice->engine.load(), holdLatch->isLatched()};
}

SirenPanel::ScreenLook SirenPanel::screenLook (const SirenDisplay::Snapshot& voiceNow) const
{
    // A change of historyVersion alone is enough to make the screen due for a repaint.
    return {voiceNow, displayMode, display.historyVersion};
}

void SirenPanel::repaintWhatMoved()
{
    // Both are asked on every tick, so each knows what this tick saw.
    const bool sectionDue = sectionShown.dueAfterTick (sectionLookNow());
    const bool screenDue = screenShown.dueAfterTick (screenLook (display.readVoice (*voice)));

    if (sectionDue)
    {
        // A whole repaint already covers the screen and the note, so nothing else is asked for.
        repaint();
        return;
    }

    if (screenDue)
        repaint (screenPaintArea());

    // The note fades until a paint finds it over (only the expanded section paints it).
    if (expanded && assignedSlot >= 0)
        repaint (slotNoteArea());
}

juce::Rectangle<int> SirenPanel::screenPaintArea() const
{
    const auto& screen = expanded ? displayArea : miniDisplayArea;

    if (screen.isEmpty())
        return {};

    // The area is grown by the traces' 4 px reach, then passed through widenedToRightEdge.
    return widenedToRightEdge (*this, screen.expanded (screenTraceReach));
}

juce::Rectangle<int> SirenPanel::slotNoteArea() const
{
    // A slot outside 0..3 gives an empty area, matching the check in paintSlotAssignedFlash.
    if (assignedSlot < 0 || assignedSlot > 3)
        return {};

    // The toast is rounded outward and grown 1 px for its anti-aliased outline. The button's ring,
    // a 2.5 px stroke, is covered by the button's bounds grown by 2 px.
    auto area = slotNoteToast (getWidth(), getHeight(), assignedSlot).getSmallestIntegerContainer().expanded (1);
    const auto& button = setSlotButtons[assignedSlot];

    if (button.getWidth() > 4)
        area = area.getUnion (button.getBounds().expanded (2));

    return widenedToRightEdge (*this, area);
}

//==============================================================================
void SirenPanel::WaveButton::paint (juce::Graphics& g)
{
    // The body is inset 1.5 px on every side, and its centre is the icon's origin.
    const float w = (float) std::max (0, getWidth() - 3), h = (float) std::max (0, getHeight() - 3);
    const juce::Rectangle<float> body (1.5f, 1.5f, w, h);
    const float cx = w * 0.5f + 1.5f, cy = h * 0.5f + 1.5f;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    fillGround (g, body, selected);

    // Unselected, the button shows a raised face, or the hover face while hovered, outlined in its
    // accent colour at alpha 56.
    if (!selected)
    {
        const auto& face = showsHoverFace (*this) ? TromvaleColours::faceHover : TromvaleColours::faceRaised;
        g.setGradientFill (juce::ColourGradient (juce::Colour (face.top), 0.0f, body.getY(), juce::Colour (face.bottom),
                                                 0.0f, body.getBottom(), false));
        g.fillRoundedRectangle (body, 2.5f);
        g.setColour (colour.withAlpha ((juce::uint8) 56));
        g.drawRoundedRectangle (body, 2.5f, 0.8f);
    }
    else
    {
        // Selected, it shows the lit glow plus a sheen that fades to transparent at mid-height.
        fillLitGlow (g, body);
        g.setGradientFill (juce::ColourGradient (juce::Colour (TromvaleColours::waveSheen), 0.0f, body.getY(),
                                                 juce::Colours::transparentBlack, 0.0f, cy, false));
        g.fillRoundedRectangle (body, 2.5f);
    }

    outlineEdge (g, body);

    // The icon spans 64% of the body's width and 56% of its height.
    const float a = w * 0.32f, b = h * 0.28f;
    juce::Path icon;

    // Sine and SUB are one 96-segment cycle. SUB's wave is drawn at 55% amplitude and a quarter of
    // b lower, and it also gets a "-1" label.
    if (shape == 0 || shape == 4)
    {
        const float centre = shape == 4 ? cy + 0.25f * b : cy;
        const float amp = shape == 4 ? 0.55f * b : b;

        for (int i = 0; i <= 96; ++i)
        {
            const juce::Point<float> p (cx - a + 2.0f * a * (float) i / 96.0f,
                                        centre -
                                            std::sin (juce::MathConstants<float>::twoPi * (float) i / 96.0f) * amp);
            if (i == 0)
                icon.startNewSubPath (p);
            else
                icon.lineTo (p);
        }
    }
    else if (shape == 1)
    {
        // The triangle peaks at the quarter point and dips at the three-quarter point of the icon.
        icon.startNewSubPath (cx - a, cy);
        icon.lineTo (cx - a + 0.5f * a, cy - b);
        icon.lineTo (cx - a + 1.5f * a, cy + b);
        icon.lineTo (cx + a, cy);
    }
    else if (shape == 2)
    {
        // The saw is two rising ramps with a vertical drop at the centre.
        icon.startNewSubPath (cx - a, cy + b);
        icon.lineTo (cx, cy - b);
        icon.lineTo (cx, cy + b);
        icon.lineTo (cx + a, cy - b);
    }
    else
    {
        // Shape 3, or any other value, draws a pulse that is high for 0.75a of the 2a width
        // (37.5%).
        const float q = 0.75f * a;
        icon.startNewSubPath (cx - a, cy + b);
        icon.lineTo (cx - a, cy - b);
        icon.lineTo (cx - a + q, cy - b);
        icon.lineTo (cx - a + q, cy + b);
        icon.lineTo (cx + a, cy + b);
        icon.lineTo (cx + a, cy - b);
    }

    // Selected, the icon is thicker and black over a wider halo in the accent colour at alpha 89;
    // unselected, it is grey.
    const float stroke = selected ? 1.7f : 1.1f;
    const auto iconColour = selected ? juce::Colours::black : juce::Colour (TromvaleColours::greyGlyph);

    if (selected)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 89));
        g.strokePath (
            icon, juce::PathStrokeType (stroke + 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (iconColour);
    g.strokePath (icon, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (shape == 4)
    {
        g.setFont (uiFont (8.0f));
        g.drawText ("-1", (int) (w + 1.5f - 14.0f), (int) (h + 1.5f - 10.0f), 12, 9, juce::Justification::centredRight,
                    false);
    }

    // While dimmed for MIDI learn, two outlines pulse with learnPulseLevel, in blue or violet as
    // learnModeActive says.
    if (isDimmedForMidiLearn (this, false))
    {
        const float p = (float) learnPulseLevel();
        const juce::Colour pulse (learnModeActive ? TromvaleColours::learnBlue : TromvaleColours::learnViolet);
        g.setColour (pulse.withAlpha (0.5f * p));
        g.drawRoundedRectangle (body, 2.5f, 2.0f);
        g.setColour (pulse.withAlpha (0.18f * p));
        g.drawRoundedRectangle (-1.0f, -1.0f, w + 5.0f, h + 5.0f, 5.0f, 1.5f);
    }
}
