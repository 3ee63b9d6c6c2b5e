/*
 * Turns a button's identifier, caption, alert-window parent and width into a face and a caption
 * style by scanning ordered rule tables, where the first holding test wins and a last always-true
 * row yields the standard choice. ButtonKeys::of gathers those keys once for both choosers, which
 * lean on the siren, slot and LED tests. Siren and slot accents share one identifier table with a
 * fallback row, and drawLearnPulse outlines a button from a per-variant ring table.
 */
#include "ButtonStyleKeys.h"

#include "CaptionAccents.h"
#include "TromvaleColours.h"
#include "ui/lookandfeel/MidiLearnState.h"

namespace
{
// Unlike isPadLetterAToG this also accepts "H"; the caption table then grants the pad-letter
// caption to "H" only with the identifier "preset_screen", while "A" to "G" get it on any button
// reaching that row.
bool isOneLetterAToH (const juce::String& caption)
{
    return caption.length() == 1 && caption[0] >= 'A' && caption[0] <= 'H';
}

using KeyTest = bool (*) (const ButtonKeys&);

// Order matters in the face table: the siren row must sit above the slot row, because isSlotButton
// also holds for every siren identifier.
struct FaceRule
{
    KeyTest holds;
    ButtonFace face;
};

// First matching rule wins. Alert windows come first so their buttons, which also carry
// the header identifier, keep the dialog look.
const FaceRule faceRules[] = {
    {[] (const ButtonKeys& k) { return k.inAlertWindow; }, ButtonFace::alert},
    {[] (const ButtonKeys& k) { return isSirenButton (k.componentId); }, ButtonFace::siren},
    {[] (const ButtonKeys& k) { return isSlotButton (k.componentId, k.caption); }, ButtonFace::slot},
    {[] (const ButtonKeys& k) { return isLedButton (k.componentId, k.caption); }, ButtonFace::led},
    {[] (const ButtonKeys& k) { return k.componentId == "xoverCollapsedKill"; }, ButtonFace::nothing},
    {[] (const ButtonKeys& k) { return k.componentId == "plainDialog"; }, ButtonFace::plainDialog},
    {[] (const ButtonKeys& k) { return k.componentId == "header"; }, ButtonFace::header},
    {[] (const ButtonKeys& k) { return k.componentId == "preset_screen"; }, ButtonFace::presetScreen},
    {[] (const ButtonKeys& k) { return k.componentId == "samplePad" || isPadLetterAToG (k.caption); },
     ButtonFace::samplePad},
    {[] (const ButtonKeys& k) { return k.caption.startsWith ("SIREN") && k.componentId != "dubSiren"; },
     ButtonFace::sirenCaption},
    {[] (const ButtonKeys& k) { return k.caption == "REWIND"; }, ButtonFace::rewind},
    {[] (const ButtonKeys&) { return true; }, ButtonFace::standard},
};

// In the caption table the LED test comes before the siren and slot tests, and
// "xoverCollapsedKill" comes before the alert test, the reverse of the face table's order.
struct CaptionRule
{
    KeyTest holds;
    ButtonCaption caption;
};

const char* const transportIconCaptions[] = {"PLAY", "PAUSE", "STOP", "RESTART", "NEXT"};

// Wide send-toggle captions keep to buttons at least this wide.
struct WideCaption
{
    const char* caption;
    int minWidth;
};

// Example: "DELAY" on a 60-pixel button misses the 66 minimum and falls to the later caption rows;
// at 70 pixels it takes the wide caption.
const WideCaption wideCaptions[] = {{"EQ", 34}, {"DELAY", 66}, {"REVERB", 74}};

// Identifiers starting "d1_" or "d2_", and "cp_eq_on", never get the wide caption at any width.
bool isWideCaption (const ButtonKeys& k)
{
    if (k.componentId.startsWith ("d1_") || k.componentId.startsWith ("d2_") || k.componentId == "cp_eq_on")
        return false;

    for (const auto& wide : wideCaptions)
        if (k.caption == wide.caption)
            return k.width >= wide.minWidth;

    return false;
}

// First matching rule wins.
const CaptionRule captionRules[] = {
    {[] (const ButtonKeys& k) { return k.componentId == "xoverCollapsedKill"; }, ButtonCaption::nothing},
    {[] (const ButtonKeys& k) { return k.inAlertWindow; }, ButtonCaption::alert},
    {[] (const ButtonKeys& k) { return k.componentId == "knobTitleCream"; }, ButtonCaption::cream},
    {[] (const ButtonKeys& k) { return isLedButton (k.componentId, k.caption); }, ButtonCaption::led},
    {[] (const ButtonKeys& k) { return isSirenButton (k.componentId); }, ButtonCaption::siren},
    {[] (const ButtonKeys& k) { return isSlotButton (k.componentId, k.caption); }, ButtonCaption::slot},
    {[] (const ButtonKeys& k) { return k.componentId == "plainDialog"; }, ButtonCaption::plain},
    {[] (const ButtonKeys& k) { return k.componentId == "header"; }, ButtonCaption::header},
    {[] (const ButtonKeys& k) { return isOneOf (k.caption, transportIconCaptions); }, ButtonCaption::transportIcon},
    {[] (const ButtonKeys& k) { return k.caption == "REWIND"; }, ButtonCaption::rewind},
    {isWideCaption, ButtonCaption::wide},
    {[] (const ButtonKeys& k)
     { return isOneLetterAToH (k.caption) && (k.componentId == "preset_screen" || k.caption != "H"); },
     ButtonCaption::padLetter},
    {[] (const ButtonKeys&) { return true; }, ButtonCaption::standard},
};

// Per siren identifier, the accent for siren faces and the one for slot faces; most rows repeat
// one colour, but "siren_trigger" and a few others differ.
struct AccentRow
{
    const char* componentId;
    juce::uint32 siren;
    juce::uint32 slot;
};

// clang-format off
const AccentRow accentRows[] = {
    {"siren_trigger", 0xffff4040, 0xffcf4418}, {"siren_hold", 0xffe08040, 0xffcc3333},
    {"siren_retrig", 0xfff0f0f0, 0xffffd060},  {"siren_manual", 0xff3a9aaa, 0xff3a9aaa},
    {"siren_bend", 0xff9a5fd8, 0xff9a5fd8},    {"siren_engine", 0xfff0f0f0, 0xfff0f0f0},
    {"siren_engine2", 0xfff0f0f0, 0xfff0f0f0}, {"siren_wailf", 0xffcf4418, 0xffcf4418},
    {"siren_wails", 0xffe08040, 0xffe08040},   {"siren_rise", 0xff7fc24a, 0xff7fc24a},
    {"siren_route", 0xffe8dcc8, 0xffb8aa90},   {"siren_dive", 0xff6fa8dc, 0xff6fa8dc},
};
// clang-format on

constexpr AccentRow otherAccent{"", 0xffaaaaaa, 0xff888888};

// Returns a reference into the static rows, never a copy, so isSirenButton can tell a hit from
// otherAccent by address; matching is exact and case-sensitive.
const AccentRow& accentRowFor (const juce::String& id)
{
    for (const auto& row : accentRows)
        if (id == row.componentId)
            return row;

    return otherAccent;
}

// Outline pair of one pulse variant: rectangle offsets and sizes relative to the button.
struct PulseRing
{
    float inset, grow, radius, thickness, alphaScale;
};

struct PulseShape
{
    LearnPulse pulse;
    PulseRing inner, outer;
};

// x = y = inset, size = (w, h) + grow.
const PulseShape pulseShapes[] = {
    {LearnPulse::outer, {0.5f, -1.0f, 5.0f, 2.0f, 0.5f}, {-2.5f, 5.0f, 7.5f, 1.5f, 0.18f}},
    {LearnPulse::pad, {-1.5f, 3.0f, 6.0f, 2.0f, 0.5f}, {-4.0f, 8.0f, 7.5f, 1.5f, 0.15f}},
    {LearnPulse::standard, {1.0f, -2.0f, 2.0f, 2.0f, 0.8f}, {2.5f, -5.0f, 2.0f, 1.5f, 0.35f}},
    {LearnPulse::text, {0.5f, -1.0f, 3.0f, 2.0f, 0.45f}, {-2.0f, 4.0f, 5.0f, 1.5f, 0.15f}},
};
} // namespace

ButtonKeys ButtonKeys::of (const juce::Button& button)
{
    ButtonKeys keys;
    keys.componentId = button.getComponentID();
    keys.caption = button.getButtonText();
    // Holds for a button anywhere beneath an AlertWindow, not only a direct child.
    keys.inAlertWindow = button.findParentComponentOfClass<juce::AlertWindow>() != nullptr;
    keys.width = button.getWidth();
    return keys;
}

// Example: "siren_hold" inside an alert window gets the alert face, as the alert row is checked
// first.
ButtonFace chooseButtonFace (const ButtonKeys& keys)
{
    for (const auto& rule : faceRules)
        if (rule.holds (keys))
            return rule.face;

    return ButtonFace::standard;
}

ButtonCaption chooseButtonCaption (const ButtonKeys& keys)
{
    for (const auto& rule : captionRules)
        if (rule.holds (keys))
            return rule.caption;

    return ButtonCaption::standard;
}

bool isSirenButton (const juce::String& componentId)
{
    // An identifier outside accentRows, such as "siren_slot1", resolves to otherAccent and is not
    // a siren button, though isSlotButton still accepts it by prefix.
    return &accentRowFor (componentId) != &otherAccent;
}

bool isSlotButton (const juce::String& componentId, const juce::String& caption)
{
    return isSirenButton (componentId) || componentId.startsWith ("siren_slot") || caption.startsWith ("SET S");
}

juce::Colour getSirenButtonAccentColour (const juce::String& componentId)
{
    return juce::Colour (accentRowFor (componentId).siren);
}

juce::Colour getSlotAccentColour (const juce::String& componentId)
{
    return juce::Colour (accentRowFor (componentId).slot);
}

bool isDrawableButtonSize (int width, int height)
{
    // Example: 3 by 3 passes; 2 by 100 fails, as the lower bound is strict and 4000 itself is
    // allowed.
    return width > 2 && width <= 4000 && height > 2 && height <= 4000;
}

void drawLearnPulse (juce::Graphics& g, const juce::Component& button, LearnPulse pulse)
{
    if (pulse == LearnPulse::none || !isDimmedForMidiLearn (&button, false))
        return;

    // The learn clock stays in double precision: a float of the boot-relative millisecond
    // count would step the pulse in visible stairs after a few days of uptime.
    const double a = learnPulseLevel();
    const juce::Colour c (learnModeActive ? TromvaleColours::learnBlue : TromvaleColours::learnViolet);
    const float w = (float) button.getWidth(), h = (float) button.getHeight();

    // Each variant except none has exactly one row, so one inner ring and then one outer ring are
    // drawn.
    for (const auto& shape : pulseShapes)
    {
        if (shape.pulse != pulse)
            continue;

        for (const auto& ring : {shape.inner, shape.outer})
        {
            g.setColour (c.withAlpha ((float) (a * ring.alphaScale)));
            // For LearnPulse::standard on a 40 by 20 button the inner ring sits at (1, 1), 38 by
            // 18, at alpha a times 0.8, and the outer at (2.5, 2.5), 35 by 15, at a times 0.35.
            // jmax keeps a small button from a negative size: width 3 with grow -5 gives 0.
            g.drawRoundedRectangle (ring.inset, ring.inset, juce::jmax (w + ring.grow, 0.0f),
                                    juce::jmax (h + ring.grow, 0.0f), ring.radius, ring.thickness);
        }
    }
}
