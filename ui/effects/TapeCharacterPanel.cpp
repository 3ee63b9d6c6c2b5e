/*
 * Lays out the same eight table knobs as the call-out, fitted to whatever size the panel is given.
 * resized splits the area below a header into two rows of four. paint draws the frame, the title
 * and the two captions at positions worked out from the same height, so the captions line up with
 * the rows. Each knob writes the echo as it moves.
 */
#include "TapeCharacterPanel.h"

#include "TapeCharacterKnobs.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
constexpr int headerHeight = 32;
constexpr int rowGap = 8;

// The height of the first knob row inside a panel `h` high (the captions follow it).
int firstRowHeight (int restHeight)
{
    return juce::jmax (4, (restHeight - rowGap) / 2);
}
} // namespace

TapeCharacterPanel::TapeCharacterPanel (TapeDelay* delayToControl) : delay (delayToControl)
{
    jassert (delay != nullptr);

    for (int i = 0; i < numKnobs; ++i)
    {
        auto knob = makeTapeCharacterKnob (*delay, i);
        knob->slider.onValueChange = [this, i] { writeTapeCharacterKnob (*delay, i, *knobs[(size_t) i]); };
        addAndMakeVisible (*knob);
        knobs[(size_t) i] = std::move (knob);
    }
}

TapeCharacterPanel::~TapeCharacterPanel() = default;

void TapeCharacterPanel::resized()
{
    // Under 40 pixels in either direction the layout is skipped, and the knobs keep their previous
    // bounds.
    if (getWidth() < 40 || getHeight() < 40)
        return;

    auto area = getLocalBounds().reduced (14);
    area.removeFromTop (headerHeight);

    const auto firstRow = area.removeFromTop (firstRowHeight (area.getHeight()));
    area.removeFromTop (rowGap);
    const auto secondRow = area.withTrimmedBottom (4);

    for (int row = 0; row < 2; ++row)
    {
        auto cells = row == 0 ? firstRow : secondRow;
        const int cellWidth = cells.getWidth() / 4;

        for (int column = 0; column < 4; ++column)
        {
            // The last column takes whatever remains, so the leftover pixels from the integer
            // division go to it; a width of 301 gives three cells of 75 and a last one of 76.
            const auto cell = column < 3 ? cells.removeFromLeft (cellWidth) : cells;
            // row * 4 + column follows the table's order: the first row holds wow and flutter, the
            // second drive, HEAD LP and S+H.
            knobs[(size_t) (row * 4 + column)]->setBounds (cell.reduced (4, 2));
        }
    }
}

void TapeCharacterPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (w < 20 || h < 20)
        return;

    const float fw = (float) w, fh = (float) h;
    g.fillAll (juce::Colour (TromvaleColours::windowGround));
    g.setColour (juce::Colour (TromvaleColours::panelGround));
    g.fillRoundedRectangle (4.0f, 4.0f, fw - 8.0f, fh - 8.0f, 8.0f);
    g.setColour (juce::Colour (0x4ce8dcc8));
    g.drawRoundedRectangle (4.5f, 4.5f, fw - 9.0f, fh - 9.0f, 8.0f, 1.0f);
    g.setColour (juce::Colour (0x80e8dcc8));
    g.fillRoundedRectangle (6.0f, 10.0f, 3.0f, fh - 20.0f, 1.5f);

    g.setColour (juce::Colour (TromvaleColours::cream));
    g.setFont (juce::Font (getUiTypefaceName(), 14.0f, juce::Font::bold));
    g.drawText ("TAPE CHARACTER", juce::Rectangle<int> (14, 8, w - 28, 24), juce::Justification::centredLeft, true);

    // A panel under 60 high shows only the frame and the title.
    if (h < 60)
        return;

    // This repeats resized's first-row height: the height minus 28 for the two 14-pixel margins,
    // minus the header and the gap, halved. The first row ends at 46 + r, so the divider at 49 + r
    // and the caption at 50 + r fall in the gap after it.
    const int r = juce::jmax (4, (h - 28 - headerHeight - rowGap) / 2);
    g.setColour (juce::Colour (0x807a6b58));
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 7.0f, juce::Font::bold));
    g.drawText ("MODULATION", juce::Rectangle<int> (14, 34, w - 28, 10), juce::Justification::centredLeft, true);
    g.drawText ("SATURATION / FILTER", juce::Rectangle<int> (14, 50 + r, w - 28, 10), juce::Justification::centredLeft,
                true);

    if (w > 36)
    {
        g.setColour (juce::Colour (0x333a3028));
        g.fillRect (18, 49 + r, w - 36, 1);
    }
}
