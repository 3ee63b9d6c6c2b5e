// The quick guide: its texts and how it lays them out on the design surface.

#include "KlaxtorAudioProcessorEditor.h"

#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

using HelpOverlay = KlaxtorAudioProcessorEditor::HelpOverlay;

// The spacing inside each line lines up the descriptions in the guide's own font.
const char* const HelpOverlay::title = "FENMARQ SIREN - QUICK GUIDE";

const std::array<HelpOverlay::Column, 3> HelpOverlay::columns{{
    {"KEYS",
     {"SPACE  hold-to-play (TRIGGER)", "H         latch on/off (HOLD)", "W / S   wail fast / slow",
      "R / D   ride pitch up / dive down", "E         spin the echo feedback", "I          freeze the echo (INF)",
      "C         crash the spring", "M        mute the dry siren (FX keep ringing)",
      "1 - 4    play siren slots S1-S4 (hold)"}},
    {"MIDI",
     {"C1 (36)   trigger, held", "D1 / E1    wail fast / slow", "F1 / G1    rise / dive",
      "A1            spring crash (velocity)", "B1            echo freeze, held", "C2 and up  trigger, held",
      "LEARN (top bar): click it, click any knob or", "pad, then move a control on your MIDI gear.",
      "Right-click a control in learn mode to unmap."}},
    {"TIPS",
     {"Right-click S1-S4 to store the current siren", "SPIN while a wail rings out = the dub throw",
      "DELAY / REVERB strips expand with [+]", "SYNC in DELAY follows your session tempo",
      "LEVEL (in MASTER) is the siren level - pull it", "down live and the echo tail keeps ringing",
      "Click anywhere to close this guide"}},
}};

namespace
{
constexpr int marginX = 60, marginY = 30;
constexpr int titleRow = 34, titleGap = 6;
constexpr int headerRow = 18, lineRow = 20, columnGap = 12;
constexpr juce::uint8 lineAlpha = 0xe6;
constexpr juce::uint32 veil = 0xe0080604; // the translucent page over the whole window
} // namespace

void HelpOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (veil));

    juce::Rectangle<int> area (marginX, marginY, juce::jmax (getWidth() - 2 * marginX, 0),
                               juce::jmax (getHeight() - 2 * marginY, 0));

    g.setColour (juce::Colour (TromvaleColours::cream));
    g.setFont (juce::Font (getUiTypefaceName(), 18.0f, juce::Font::bold).withExtraKerningFactor (0.06f));
    g.drawText (title, area.removeFromTop (titleRow), juce::Justification::centredLeft, true);
    area.removeFromTop (titleGap);

    // A third, half of the rest, the rest: three columns side by side from one top line.
    const int width = area.getWidth();
    juce::Rectangle<int> places[3];
    places[0] = area.removeFromLeft (width / 3);
    places[1] = area.removeFromLeft (area.getWidth() / 2);
    places[2] = area;

    for (size_t i = 0; i < columns.size(); ++i)
        paintColumn (g, places[i], columns[i].header, columns[i].lines);
}

void HelpOverlay::paintColumn (juce::Graphics& g, juce::Rectangle<int>& area, const juce::String& header,
                               const juce::StringArray& lines)
{
    g.setColour (juce::Colour (TromvaleColours::amber));
    g.setFont (juce::Font (getUiTypefaceName(), 9.0f, juce::Font::bold).withExtraKerningFactor (0.1f));
    g.drawText (header, area.removeFromTop (headerRow), juce::Justification::topLeft, true);

    // On a short surface the lower lines get empty rows, and an empty row draws nothing.
    g.setColour (juce::Colour (TromvaleColours::cream).withAlpha (lineAlpha));
    g.setFont (juce::Font (getUiTypefaceName(), 12.5f, juce::Font::plain));
    for (const auto& line : lines)
        g.drawText (line, area.removeFromTop (lineRow), juce::Justification::topLeft, true);

    area.removeFromTop (columnGap);
}

void HelpOverlay::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}
