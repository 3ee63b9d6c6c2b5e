/*
 * Maps button captions and identifiers to accent colours, lamp membership, lamp colours and
 * transport or icon status, each by scanning a constant table top to bottom and stopping at the
 * first row that holds. Accent rows are compared by the Match kind each carries, lamp rows by
 * their LedKey kind, and the two lamp tables share ledRuleHolds. drawLetterSpacedText, apart from
 * the tables, lays out a caption one character at a time with extra gaps.
 */
#include "CaptionAccents.h"

#include "TromvaleColours.h"

namespace
{
enum class Match
{
    exact,        // the whole caption, case-sensitive
    prefix,       // the caption starts with the text, case-sensitive
    contains,     // the text anywhere in the caption, case ignored
    oneLetterAToG // a single character from "A" to "G"
};

// A caption test with the colour it selects as an ARGB word; text is not read for oneLetterAToG
// rows.
struct AccentRule
{
    Match match;
    const char* text;
    juce::uint32 argb;
};

// First matching row wins. Rows that share a colour and sit together form one rule of the
// style sheet; their order among themselves does not matter.
const AccentRule accentRules[] = {
    {Match::exact, "Bluetooth MIDI", 0xffaaaaaa},
    {Match::prefix, "Show advanced", 0xffaaaaaa},
    {Match::prefix, "Hide advanced", 0xffaaaaaa},

    {Match::exact, "TIME", 0xffe8dcc8},
    {Match::exact, "VOLUME", 0xffe8dcc8},
    {Match::exact, "FEEDBACK", 0xffe8dcc8},
    {Match::exact, "DELAY", 0xffe8dcc8},
    {Match::exact, "ADD FILES", 0xffe8dcc8},
    {Match::exact, "CLEAR", 0xffe8dcc8},
    {Match::exact, "SAVE", 0xffe8dcc8},
    {Match::exact, "LOAD", 0xffe8dcc8},
    {Match::exact, "AUDIO SETTINGS", 0xffe8dcc8},
    {Match::exact, "INF", 0xffe8dcc8},
    {Match::exact, "HPF", 0xffe8dcc8},
    {Match::exact, "GATE", 0xffe8dcc8},
    {Match::exact, "FB KILL", 0xffe8dcc8},
    {Match::exact, "SETTINGS", 0xffe8dcc8},
    {Match::exact, "FILE v", 0xffe8dcc8},
    {Match::exact, "AUTO", 0xffe8dcc8},
    {Match::exact, "LOAD 1", 0xffe8dcc8},
    {Match::exact, "LOAD 2", 0xffe8dcc8},
    {Match::exact, "NEXT TUNE", 0xffe8dcc8},

    {Match::exact, "KILL", 0xffcc2020},
    {Match::exact, "SOLO", 0xffffb41f},
    {Match::contains, "RADIO", 0xff33dd77},
    {Match::contains, "REC", 0xffff4040},
    {Match::exact, "LOOP", 0xff33dd77},
    {Match::exact, "MUTE", 0xffff4040},

    {Match::exact, "PLAY", 0xff33dd77},
    {Match::exact, "PAUSE", 0xff33dd77},
    {Match::exact, "STOP", 0xff33dd77},
    {Match::exact, "RESTART", 0xffe08040},
    {Match::exact, "REWIND", 0xffe08040},
    {Match::exact, "NEXT", 0xffaaaaaa},
    {Match::exact, "CUE", 0xff3c7fb8},
    {Match::exact, "CUE STOP", 0xffff9800},

    {Match::exact, "DUB", 0xffbb1010},
    {Match::exact, "DUB IT", 0xffbb1010},
    {Match::exact, "DROP", 0xff33dd77},
    {Match::exact, "THROW", 0xff33dd77},
    {Match::exact, "SPIN", 0xffe08040},
    {Match::exact, "SIREN", 0xff9a5fd8},
    {Match::prefix, "KILL", 0xffcc3838},
    {Match::exact, "CROSSOVER & PADS", 0xff999aaa},
    {Match::exact, "STEP", 0xff33dd77},

    {Match::exact, "ON", 0xffaaaaaa},
    {Match::exact, "LOW", 0xffaaaaaa},
    {Match::exact, "MID", 0xffaaaaaa},
    {Match::exact, "HIGH", 0xffaaaaaa},
    {Match::exact, "TAP", 0xffaaaaaa},
    {Match::exact, "SYNC", 0xffaaaaaa},
    {Match::exact, "TAPE CHARACTER", 0xffaaaaaa},
    {Match::exact, "PARAMETRIC", 0xffaaaaaa},
    {Match::exact, "GRAPHIC", 0xffaaaaaa},

    {Match::exact, "PHASER", 0xffff9800},
    {Match::exact, "PHASE", 0xffff9800},
    {Match::exact, "MIC ON", 0xff33dd77},
    {Match::exact, "MIC SET", 0xff44aacc},
    {Match::exact, "MIC", 0xff44aacc},
    {Match::exact, "LINE SET", 0xff44aacc},
    {Match::exact, "LINE", 0xff44aacc},
    {Match::exact, "LINE ON", 0xffb4a788},
    {Match::exact, "LINE 2 ON", 0xffb4a788},
    {Match::contains, "PLAYLIST", 0xff33dd77},
    {Match::contains, "SESSION", 0xffff9800},
    {Match::contains, "DECK", 0xffff9800},

    {Match::exact, "Srn1", 0xff888888},
    {Match::exact, "Srn2", 0xff888888},
    {Match::exact, "S1", 0xff888888},
    {Match::exact, "S2", 0xff888888},
    {Match::exact, "S3", 0xff888888},
    {Match::exact, "S4", 0xff888888},
    {Match::exact, "L", 0xffcfa235},
    {Match::exact, "M", 0xffcfa235},
    {Match::exact, "H", 0xffcfa235},
    {Match::oneLetterAToG, "", 0xff33dd77},
    {Match::exact, "LIST", 0xff33dd77},
    {Match::exact, "LP", 0xffff9800},
    {Match::exact, "HP", 0xffff9800},

    {Match::exact, "TRIGGER", 0xffcf4418},
    {Match::exact, "HOLD", 0xffcc3333},
    {Match::exact, "MAN", 0xff3a9aaa},
    {Match::exact, "BEND", 0xff9a5fd8},
    {Match::exact, "+", 0xff888888},
    {Match::exact, "-", 0xff888888},
    {Match::exact, "SOFT", 0xffbb8820},
    {Match::exact, "MEDIUM", 0xffbb8820},
    {Match::exact, "HARD", 0xffbb8820},
    {Match::exact, "RESET", 0xffddddd0},
    {Match::exact, "OFF", 0xff33dd77},
    {Match::exact, "Test", 0xffe8dcc8},
};

using TromvaleColours::defaultAccent;

} // namespace

// Only uppercase letters and only one-character captions count: "a", "AB" and "H" all give false.
bool isPadLetterAToG (const juce::String& caption)
{
    return caption.length() == 1 && caption[0] >= 'A' && caption[0] <= 'G';
}

namespace
{

// Only contains ignores case, so "Radio" matches the "RADIO" row while "Play" misses the exact
// "PLAY" row. The closing return covers a value outside the enum.
bool matches (Match match, const juce::String& caption, const char* text)
{
    switch (match)
    {
        case Match::exact:
            return caption == text;
        case Match::prefix:
            return caption.startsWith (text);
        case Match::contains:
            return caption.containsIgnoreCase (text);
        case Match::oneLetterAToG:
            return isPadLetterAToG (caption);
    }
    return false;
}

// How an LedRule's text is compared: against the identifier as a prefix or as a whole, against the
// caption as a whole, or not at all.
enum class LedKey
{
    idPrefix,
    idExact,
    caption,
    anything
};

// In ledMembers only key and text decide; argb is read from ledColours rows alone.
struct LedRule
{
    LedKey key;
    const char* text;
    juce::uint32 argb;
};

// Membership of the LED family, by identifier or caption.
// clang-format off
const LedRule ledMembers[] = {
    {LedKey::idPrefix, "xover_kill_", 0}, {LedKey::idPrefix, "xover_solo_", 0}, {LedKey::idPrefix, "xover_dlg", 0},
    {LedKey::idExact, "lim_soft", 0},     {LedKey::idExact, "lim_medium", 0},   {LedKey::idExact, "lim_hard", 0},
    {LedKey::idExact, "lim_enable", 0},   {LedKey::idExact, "dubSiren", 0},     {LedKey::idExact, "cp_drawer_tab", 0},
    {LedKey::caption, "DUB IT", 0},       {LedKey::caption, "DUB", 0},          {LedKey::caption, "PHASE", 0},
    {LedKey::caption, "THROW", 0},        {LedKey::caption, "SPIN", 0},
};
// clang-format on

// Lamp colours, first matching row wins; the last row catches every other lamp.
const LedRule ledColours[] = {
    {LedKey::idPrefix, "xover_kill_", 0xffff3b3b},
    {LedKey::idPrefix, "xover_solo_", 0xffffb41f},
    {LedKey::caption, "DUB IT", 0xffff3b3b},
    {LedKey::caption, "DUB", 0xffff3b3b},
    {LedKey::caption, "PHASE", 0xffffb41f},
    {LedKey::caption, "THROW", 0xff33dd77},
    {LedKey::caption, "SPIN", 0xffe08040},
    {LedKey::idExact, "dubSiren", 0xffcf4418},
    {LedKey::idExact, "cp_drawer_tab", 0xffa06e16},
    {LedKey::idExact, "lim_soft", 0xff33dd77},
    {LedKey::idExact, "lim_medium", 0xffffb41f},
    {LedKey::idExact, "lim_hard", 0xffff4040},
    {LedKey::idExact, "lim_enable", 0xff33dd77},
    {LedKey::idExact, "xover_dlg_solo", 0xffffb41f},
    {LedKey::idExact, "xover_dlg_link", 0xff33dd77},
    {LedKey::idExact, "xover_dlg_fir", 0xff3a9aaa},
    {LedKey::idExact, "xover_dlg_iir", 0xffaaaaaa},
    {LedKey::idPrefix, "xover_dlg", 0xff33dd77},
    {LedKey::anything, "", 0xffe08040},
};

// Every comparison here is case-sensitive, unlike the contains rows of the accent table.
bool ledRuleHolds (const LedRule& rule, const juce::String& id, const juce::String& caption)
{
    switch (rule.key)
    {
        case LedKey::idPrefix:
            return id.startsWith (rule.text);
        case LedKey::idExact:
            return id == rule.text;
        case LedKey::caption:
            return caption == rule.text;
        case LedKey::anything:
            return true;
    }
    return false;
}

// "REWIND" and "SPIN" also sit in iconCaptions, so those captions answer true to both
// isTransportCaption and isIconCaption.
const char* const transportCaptions[] = {"PLAY", "PAUSE",    "STOP", "RESTART", "REWIND",
                                         "LOAD", "CUE STOP", "NEXT", "SPIN"};

const char* const iconCaptions[] = {"REWIND",     "THROW",      "PHASE",    "SPIN",         "Srn1",    "Srn2",
                                    "S1",         "S2",         "S3",       "S4",           "TRIGGER", "BEND",
                                    "CRASH",      "MIC SET",    "LINE SET", "MIC",          "LINE",    "AUDIO SETUP",
                                    "MIDI LEARN", "KEY ASSIGN", "THEME",    "FULL CONTROL", "DROP"};

} // namespace

// Row order settles overlaps: "KILL" meets the exact row first and gets 0xffcc2020, while "KILL
// LOW" skips it and falls to the later prefix row's 0xffcc3838; "RADIO REC" is caught by the
// earlier RADIO row, not REC. A caption no row matches gets defaultAccent.
juce::Colour getCaptionAccentColour (const juce::String& caption)
{
    for (const auto& rule : accentRules)
        if (matches (rule.match, caption, rule.text))
            return juce::Colour (rule.argb);

    return juce::Colour (defaultAccent);
}

// True when any membership row holds, by identifier or by caption; a button captioned "SPIN" is a
// lamp whatever its identifier.
bool isLedButton (const juce::String& componentId, const juce::String& caption)
{
    for (const auto& rule : ledMembers)
        if (ledRuleHolds (rule, componentId, caption))
            return true;

    return false;
}

// Reads the identifier and caption at call time, so a caption changed later changes the answer.
bool isLedButton (const juce::Button& button)
{
    return isLedButton (button.getComponentID(), button.getButtonText());
}

// Specific rows precede broad ones: "xover_dlg_fir" hits its exact row and gets 0xff3a9aaa, while
// "xover_dlg_other", with a caption no earlier row names, takes the "xover_dlg" prefix row's
// 0xff33dd77. Identifier prefixes come before caption rows, so an "xover_solo_" button captioned
// "DUB" still gets 0xffffb41f.
juce::Colour getLedButtonColour (const juce::String& componentId, const juce::String& caption)
{
    for (const auto& rule : ledColours)
        if (ledRuleHolds (rule, componentId, caption))
            return juce::Colour (rule.argb);

    jassertfalse; // the table ends with a row that always holds
    return juce::Colour (0xffe08040);
}

juce::Colour getLedButtonColour (const juce::Button& button)
{
    return getLedButtonColour (button.getComponentID(), button.getButtonText());
}

bool isTransportCaption (const juce::String& caption)
{
    return isOneOf (caption, transportCaptions);
}

bool isIconCaption (const juce::String& caption)
{
    return isOneOf (caption, iconCaptions);
}

// Two passes over the same characters: the first measures each one alone and sums width plus
// spacing, the second draws each in its own box, so widths[i] lines up only because both loops
// step identically.
void drawLetterSpacedText (juce::Graphics& g, const juce::String& text, float centreX, float centreY,
                           float extraSpacing)
{
    if (text.isEmpty())
        return;

    const auto font = g.getCurrentFont();
    juce::Array<float> widths;
    float total = 0.0f;

    // Steps by character through the string's pointer, so a multi-byte UTF-8 letter is measured
    // and drawn as one character.
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto w = font.getStringWidthFloat (juce::String::charToString (*p));
        widths.add (w);
        total += w + extraSpacing;
    }

    const float h = font.getHeight();
    // total counts one gap too many, after the last letter, hence the subtraction. Example: widths
    // 6 and 7 with spacing 2 give total 17 and a run of 15, so the first letter starts at centreX
    // - 7.5 and the second at centreX + 0.5.
    float x = centreX - (total - extraSpacing) / 2.0f;
    int i = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p, ++i)
    {
        g.drawText (juce::String::charToString (*p), juce::Rectangle<float> (x, centreY - h / 2.0f, widths[i], h),
                    juce::Justification::centred, true);
        x += widths[i] + extraSpacing;
    }
}
