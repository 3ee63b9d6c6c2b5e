#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The instrument's palette: near-black grounds, cream text, brown outlines and
// one amber accent. Values are ARGB; wrap them in juce::Colour where needed.
// Drawing code names these instead of writing literals; plain black and white for shading,
// outlines and fades stay juce::Colours.
namespace TromvaleColours
{
// clang-format off
    // Grounds
    constexpr juce::uint32 panelGround   = 0xff0a0a0a; // panels, popup menus, alert windows, caption tabs
    constexpr juce::uint32 windowGround  = 0xff111111; // window, lists, scroll bars, text editors, foot of the siren section
    constexpr juce::uint32 controlGround = 0xff121212; // buttons, combo boxes, table headers, head of the siren section
    constexpr juce::uint32 slotBlack     = 0xff020604; // slots behind meters and linear sliders, preset screens,
                                                       // the siren's boxes, the master strip's plate, knob typing fields
    constexpr juce::uint32 screenBezel   = 0xff060504; // bezel around the siren's preset screen

    // Text and lines
    constexpr juce::uint32 cream         = 0xffe8dcc8; // all ordinary text; box rims and rules as cream at low alpha
    constexpr juce::uint32 brownOutline  = 0xff3a3028; // outlines of panels and fields, rim of the unlit HOLD lamp
    constexpr juce::uint32 greyGlyph     = 0xffaaaaaa; // expand glyph, idle step arrows and wave icons, caption-tab rims,
                                                       // TAPE CHARACTER face, RE-TRIGGER caption
    constexpr juce::uint32 mutedText     = 0xff7a6b58; // meter letters and scale, header MIDI caption, menu shortcuts,
                                                       // unlit LED captions, off toggles, disabled ticks,
                                                       // the close glyph of a window
    constexpr juce::uint32 inkBlack      = 0xff000000; // captions on the lit HOLD and MAN buttons

    // Accents
    constexpr juce::uint32 amber         = 0xffffb41f; // the one accent of the scheme
    constexpr juce::uint32 ringGreen     = 0xff74cc3e; // knob rings; the oscillator's wave buttons and PITCH toggle
    constexpr juce::uint32 ringDimmed    = 0xff1a2a10; // knob ring drawn dim
    constexpr juce::uint32 screenGreen   = 0xff33dd77; // text and arrows on preset screens, REVERB send, the playing
                                                       // rim, lit toggle dots
    constexpr juce::uint32 learnBlue     = 0xff00aaff; // the MIDI-learn pulse
    constexpr juce::uint32 learnViolet   = 0xffaa44ff; // the same pulse while learn mode is off; MIDI LEARN while on
    constexpr juce::uint32 learnArmedRed = 0xffff3344; // outline of the control armed for learning
    constexpr juce::uint32 learnBadge    = 0xe0103050; // ground of a mapping badge
    constexpr juce::uint32 learnBadgeRim = 0xff66bbff; // rim of a mapping badge
    constexpr juce::uint32 lampOrange    = 0xffff9800; // lit HOLD lamp and RE-TRIGGER caption, lit DELAY switch, typed digits
    constexpr juce::uint32 defaultAccent = 0xffff9800; // a caption's accent where no rule names another
    constexpr juce::uint32 brandOrange   = 0xffef8c20; // "MARQ" and "FQ1" of the siren's brand, the tooltip's accent bar

    // Siren section
    constexpr juce::uint32 sirenRed      = 0xffe5201c; // the siren section's accent bar and glyph
    constexpr juce::uint32 sirenRedDeep  = 0xff7a0e0a; // foot of the siren's accent bar
    constexpr juce::uint32 fireOrange    = 0xffcf4418; // TRIGGER pad, siren trigger and reverb CRASH buttons
    constexpr juce::uint32 emberOrange   = 0xffcf6418; // SPIN pad, captions of the trigger and CRASH buttons, FQ1 VOICE group
    constexpr juce::uint32 signalRed     = 0xffcc2020; // HOLD and INF pads, HOLD button, sub-octave wave, trigger lamp rim
    constexpr juce::uint32 holdText      = 0xffcc4033; // HOLD button caption
    constexpr juce::uint32 lfoTeal       = 0xff3a9aaa; // LFO wave buttons, AMP and MAN toggles, LFO on the screens
    constexpr juce::uint32 lfoBoxTeal    = 0xff4a9080; // rim, captions and rule of the LFO box; the screens' rims
    constexpr juce::uint32 bendViolet    = 0xff9a5fd8; // BEND button

    // Siren toggles: grounds off and on, and the caption ink on a lit face
    constexpr juce::uint32 delaySendOff  = 0xff2c2c2c;
    constexpr juce::uint32 delaySendOn   = 0xfff2ecdc;
    constexpr juce::uint32 delaySendInk  = 0xff0a0a0a;
    constexpr juce::uint32 reverbSendOff = 0xff143a1e;
    constexpr juce::uint32 greenInk      = 0xff0a140a; // lit REVERB send, PITCH and reverb STEP
    constexpr juce::uint32 pitchOff      = 0xff0f1a0a;
    constexpr juce::uint32 ampOff        = 0xff0a1618;
    constexpr juce::uint32 tealInk       = 0xff08120f; // lit AMP
    constexpr juce::uint32 retrigOn      = 0xff5a4010;
    constexpr juce::uint32 brownButton   = 0xff0f0b05; // step arrows, SET S buttons, FQ2 preset button
    constexpr juce::uint32 brownButtonOn = 0xff1a140a; // lit SET S and FQ2 preset buttons; RE-TRIGGER off

    // Lamps of the siren's play buttons: lit face, its highlight, unlit face, unlit rim
    struct LampColours
    {
        juce::uint32 on, highlight, off, ring;
    };
    constexpr LampColours triggerLamp    { 0xffff6644, 0xffffccaa, 0xff3a1810, signalRed };
    constexpr LampColours holdLamp       { lampOrange, 0xffffe0b0, 0xff2a2010, brownOutline };
    constexpr juce::uint32 playLampWash  = 0xffdd6644; // faint wash behind the two lamps

    // Glows under the siren's knobs while it plays: centre, edge
    struct GlowColours
    {
        juce::uint32 inner, outer;
    };
    constexpr GlowColours soundKnobGlow  { 0x13ff9800, 0x00ff8800 }; // PITCH, MOD RATE, MOD DEPTH, TONE
    constexpr GlowColours levelKnobGlow  { 0x15ff9800, 0x00d49a1e }; // the sends and the output

    // A SET S press: the button's flash and the toast
    constexpr juce::uint32 assignedGreen = 0xff22dd66;
    constexpr juce::uint32 assignedToast = 0xff0e1a0e;

    // Faces of pads and wave buttons, top to bottom
    struct FaceShade
    {
        juce::uint32 top, bottom;
    };
    constexpr FaceShade faceIdle         { 0xff1c1814, 0xff120f0a }; // idle pad, under every wave button and route cell
    constexpr FaceShade faceLit          { 0xff1e1c1a, 0xff141210 }; // lit pad, selected wave button and route cell
    constexpr FaceShade faceRaised       { 0xff221e18, 0xff18140c }; // hovered pad, idle wave button
    constexpr FaceShade faceHover        { 0xff2a261e, 0xff1c180e }; // hovered wave button
    constexpr juce::uint32 waveSheen     = 0x22ffc864; // top sheen of a selected wave button
    constexpr juce::uint32 padLitInk     = 0xff141008; // caption and key hint of a lit pad, mark of a lit route cell

    // Pad colours
    constexpr juce::uint32 padSlot       = 0xffe0a437; // S1 to S4
    constexpr juce::uint32 padTrigger    = fireOrange;
    constexpr juce::uint32 padHold       = signalRed;
    constexpr juce::uint32 padFast       = 0xffe08830;
    constexpr juce::uint32 padSlow       = 0xffcc9020;
    constexpr juce::uint32 padRise       = 0xff5a9e5a;
    constexpr juce::uint32 padDive       = 0xff3c7fb8;
    constexpr juce::uint32 padSpin       = emberOrange;
    constexpr juce::uint32 padInf        = signalRed;
    constexpr juce::uint32 padCrash      = 0xff3cb43c;
    constexpr juce::uint32 padMute       = 0xffb43c30;

    // Level meters: LED zones from the top down, and an unlit LED
    constexpr juce::uint32 ledRed        = 0xffdd3030;
    constexpr juce::uint32 ledOrange     = 0xffd06028;
    constexpr juce::uint32 ledAmber      = 0xffcc9020;
    constexpr juce::uint32 ledGreen      = 0xff3cb43c;
    constexpr juce::uint32 ledUnlit      = 0xff12100b;

    // The editor's header band
    constexpr juce::uint32 headerStripes[] = { 0x6bb43c30, 0x6bcc9020, 0x6b3c8c3c }; // red, amber, green, top down
    constexpr juce::uint32 midiLampLit   = 0xff46d24a; // lit MIDI lamp; its halo at low alpha
    constexpr juce::uint32 midiLampDark  = 0xff13220f;
    constexpr juce::uint32 screwLight    = 0xff3e3a32; // a screw head, lit side to shaded side
    constexpr juce::uint32 screwShade    = 0xff15120d;

    // The siren section's FQ1 panel
    constexpr juce::uint32 contourAmber  = 0xffcc9020; // CONTOUR group: charge, fall, shape
    constexpr juce::uint32 triangleLit   = 0xff5a3608; // triangle half of the BOTH route icon, lit
    constexpr juce::uint32 triangleIdle  = 0xffe0a437; // the same, idle

    // The siren section's screens: traces in screenGreen on slotBlack plates, rims and ladder rows
    // in lfoBoxTeal, the LFO of the split and mini displays in lfoTeal
    constexpr juce::uint32 displayTeal   = 0xff6fc7b0; // LFO curves, halo of the now marker
    constexpr juce::uint32 displayPale   = 0xffbff0e0; // core of the now marker
    constexpr juce::uint32 displayGrid   = 0xff00aa44; // grid lines of the screen
    constexpr juce::uint32 displayGlass  = 0xff050805; // the screen itself
    constexpr juce::uint32 displayRim    = 0xff1a1208; // the screen's edge
    constexpr juce::uint32 displayTint   = 0xff001a00; // the green cast inside the edge
    constexpr juce::uint32 displayGhost  = 0xff8fe0c8; // the still LFO behind the pitch trace

    // One entry of the colour scheme the look-and-feel installs over the framework's dark scheme.
    struct SchemeEntry
    {
        int colourId;
        juce::uint32 argb;
    };

    // In the order the constructor applies them.
    inline const SchemeEntry scheme[] = {
        { juce::ResizableWindow::backgroundColourId,          windowGround },
        { juce::Label::textColourId,                          cream },
        { juce::Label::backgroundColourId,                    0x00000000 },
        { juce::ComboBox::backgroundColourId,                 controlGround },
        { juce::ComboBox::outlineColourId,                    brownOutline },
        { juce::ComboBox::textColourId,                       cream },
        { juce::ComboBox::arrowColourId,                      amber },
        { juce::PopupMenu::backgroundColourId,                panelGround },
        { juce::PopupMenu::textColourId,                      cream },
        { juce::PopupMenu::highlightedBackgroundColourId,     0x4c8a8a8a },
        { juce::ScrollBar::thumbColourId,                     brownOutline },
        { juce::Slider::thumbColourId,                        amber },
        { juce::Slider::trackColourId,                        0x66ffb41f },
        { juce::TextButton::buttonColourId,                   controlGround },
        { juce::TextButton::buttonOnColourId,                 0x40ffb41f },
        { juce::TextButton::textColourOffId,                  cream },
        { juce::TextButton::textColourOnId,                   amber },
        { juce::ListBox::backgroundColourId,                  windowGround },
        { juce::ListBox::outlineColourId,                     brownOutline },
        { juce::TableHeaderComponent::backgroundColourId,     controlGround },
        { juce::TableHeaderComponent::textColourId,           cream },
        { juce::TableHeaderComponent::outlineColourId,        brownOutline },
        { juce::ScrollBar::backgroundColourId,                windowGround },
        { juce::AlertWindow::backgroundColourId,              panelGround },
        { juce::AlertWindow::textColourId,                    cream },
        { juce::AlertWindow::outlineColourId,                 0x8c888888 },
        { juce::TextEditor::backgroundColourId,               windowGround },
        { juce::TextEditor::textColourId,                     amber },
        { juce::TextEditor::highlightColourId,                0x4cffb41f },
        { juce::TextEditor::outlineColourId,                  brownOutline },
        { juce::TextEditor::focusedOutlineColourId,           0xb2ffb41f },
    };
// clang-format on
} // namespace TromvaleColours
