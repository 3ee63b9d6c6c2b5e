/*
 * Builds the reverb settings window and the four knobs in it from one table, so each knob's title,
 * default, tooltip and SpringReverb setter sit together in one row. The window takes over the
 * content it builds and only hides on close. Each knob's value change calls its row's setter on
 * the reverb, when there is one, and then refreshes the knob's label.
 */
#include "ReverbDetailWindow.h"

#include "engine/dsp/SpringReverb.h"
#include "ui/lookandfeel/KnobComponent.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
constexpr int windowWidth = 320;
constexpr int windowHeight = 180;

// One knob of the window: what it is and what it drives.
struct DetailKnob
{
    // Member pointer to the Content field this row fills, so one loop can build all four knobs.
    std::unique_ptr<KnobComponent> ReverbDetailWindow::Content::*knob;
    const char* title;
    double defaultValue;
    // The reverb setter this knob drives, called through ->* with the knob's value as a float.
    void (SpringReverb::*setter) (float) noexcept;
    const char* tooltip;
};

// DAMP writes the damping itself (the panel's TONE is its inverse).
const DetailKnob detailKnobs[] = {
    {&ReverbDetailWindow::Content::roomKnob, "ROOM", 0.5, &SpringReverb::setRoomSize,
     "Reverb room size / decay length."},
    {&ReverbDetailWindow::Content::dampKnob, "DAMP", 0.5, &SpringReverb::setDamping,
     "High-frequency damping of the reverb tail."},
    {&ReverbDetailWindow::Content::wetKnob, "WET", 0.33, &SpringReverb::setWetLevel,
     "Reverb wet level (amount mixed in)."},
    {&ReverbDetailWindow::Content::widthKnob, "WIDTH", 1.0, &SpringReverb::setWidth,
     "Stereo width of the reverb tail."},
};
} // namespace

//==============================================================================
ReverbDetailWindow::ReverbDetailWindow (SpringReverb* reverbToDrive) :
    juce::DocumentWindow ("Reverb Settings", juce::Colour (TromvaleColours::windowGround),
                          juce::DocumentWindow::closeButton, true)
{
    // setContentOwned takes over the pointer, so this member is null from the next line on.
    content = std::make_unique<Content> (reverbToDrive);
    setContentOwned (content.release(), true);
    setUsingNativeTitleBar (false);
    setResizable (false, false);

    // Centring needs a screen; with none (a test without a display) the size alone is kept.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        centreWithSize (windowWidth, windowHeight);
    else
        setSize (windowWidth, windowHeight);

    // Built hidden; a caller shows it, as ReverbPanel::showDetailWindow does.
    setVisible (false);
}

ReverbDetailWindow::~ReverbDetailWindow() = default;

void ReverbDetailWindow::closeButtonPressed()
{
    // Hides rather than deletes, so the owner's pointer stays usable and reopening keeps the knob
    // positions.
    setVisible (false);
}

//==============================================================================
ReverbDetailWindow::Content::Content (SpringReverb* reverbToDrive) : reverb (reverbToDrive)
{
    for (const auto& row : detailKnobs)
    {
        // Selects the member this row names: roomKnob for the first row, widthKnob for the last.
        auto& knob = this->*row.knob;
        knob = std::make_unique<KnobComponent> (row.title, 0.0, 1.0, row.defaultValue);
        knob->setVisible (true);
        addAndMakeVisible (knob.get());
        knob->titleOnTop = true;
        knob->resized();
        knob->setDotsStyle (juce::Colour());

        auto* k = knob.get();
        const auto setter = row.setter;
        // Runs when the knob's value changes; with a null reverb only the label updates.
        k->slider.onValueChange = [this, k, setter]
        {
            if (reverb != nullptr)
                (reverb->*setter) ((float) k->slider.getValue());

            k->updateValueLabel();
        };
        k->slider.setTooltip (row.tooltip);
    }

    setSize (windowWidth, windowHeight);
}

ReverbDetailWindow::Content::~Content() = default;

void ReverbDetailWindow::Content::paint (juce::Graphics& g)
{
    // Too small to draw into: nothing is painted.
    if (getWidth() < 20 || getHeight() < 20)
        return;

    g.fillAll (juce::Colour (TromvaleColours::panelGround));
    g.setColour (juce::Colour (TromvaleColours::amber));
    g.setFont (juce::Font (getUiTypefaceName(), 12.0f, juce::Font::bold));
    // The title takes the top 28 px, or the whole height on a shorter content.
    g.drawText ("REVERB SETTINGS", 0, 0, getWidth(), juce::jmin (getHeight(), 28), juce::Justification::centred, true);
}

void ReverbDetailWindow::Content::resized()
{
    const int w = getWidth(), h = getHeight();

    // Below 40 px a side the knobs keep their last bounds.
    if (w < 40 || h < 40)
        return;

    // Four equal columns inside a 12 px margin at the sides and 14 px above and below; the
    // last column takes what the integer division leaves over.
    const int a = w - 24, c = a / 4, top = 14, height = h - 28;
    // With w 320: a = 296 and c = 74, so the knobs start at x 16, 90, 164 and 238, each 66 px wide
    // (the last gets 296 - 222 - 8).
    roomKnob->setBounds (16, top, juce::jmax (0, c - 8), height);
    dampKnob->setBounds (c + 16, top, juce::jmax (0, c - 8), height);
    wetKnob->setBounds (2 * c + 16, top, juce::jmax (0, c - 8), height);
    widthKnob->setBounds (3 * c + 16, top, juce::jmax (0, a - 3 * c - 8), height);
}
