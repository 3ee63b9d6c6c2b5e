#include "KlaxtorAudioProcessorEditor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <BinaryData.h>

#include <cmath>

#include "ui/editor/MidiLearnState.h"
#include "ui/lookandfeel/UiFonts.h"

namespace
{
// Both editors of one process and the siren section share one decoded copy of each logo,
// released when the process ends.
const juce::Image& getHeaderLogoImage()
{
    static const juce::Image image = juce::ImageFileFormat::loadFrom (
        FenmarqBinary::FenmarqHeaderLogo_png, (size_t) FenmarqBinary::FenmarqHeaderLogo_pngSize);
    return image;
}

// The session keeps the scale within this range; a window outside it would be unusable.
constexpr float minimumScale = 0.5f;
constexpr float maximumScale = 2.0f;

// The window needs this much of the display's user area besides its own size: room for the
// host's or the desktop's window frame and title bar.
constexpr int displayMarginWidth = 16;
constexpr int displayMarginHeight = 60;

bool fitsOnDisplay (float scale, int availableWidth, int availableHeight)
{
    return juce::roundToInt ((float) KlaxtorAudioProcessorEditor::designWidth * scale) <= availableWidth &&
           juce::roundToInt ((float) KlaxtorAudioProcessorEditor::designHeightExpanded * scale) <= availableHeight;
}

float sanitisedScale (float scale)
{
    if (!std::isfinite (scale))
        return 1.0f;

    return juce::jlimit (minimumScale, maximumScale, scale);
}

// The header buttons, placed in editor pixels from their design positions.
struct HeaderButtonPlace
{
    juce::TextButton KlaxtorAudioProcessorEditor::*button;
    int x, width;
};
} // namespace

//==============================================================================
KlaxtorAudioProcessorEditor::KlaxtorAudioProcessorEditor (KlaxtorAudioProcessor& p) :
    juce::AudioProcessorEditor (p), processor (p)
{
    setLookAndFeel (&lookAndFeel->lnf);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (content);

    // Places of the sections that are not built yet, stacked in their final order.
    for (auto* place : {&sirenPanel, &delayPanel, &reverbPanel, &masterStrip, &padBank})
    {
        *place = std::make_unique<juce::Component>();
        content.addAndMakeVisible (place->get());
    }

    sirenExpanded = true;

    scaleButton.setTooltip ("Interface size");
    scaleButton.onClick = [this] { showInterfaceSizeMenu(); };

    helpButton.setTooltip ("Keys, MIDI map and quick tips");
    helpButton.onClick = [this]
    {
        helpOverlay.setVisible (!helpOverlay.isVisible());
        helpOverlay.toFront (false);
    };

    learnButton.setTriggeredOnMouseDown (true);
    learnButton.setClickingTogglesState (true);
    learnButton.setTooltip ("MIDI Learn: press, then click any knob or pad to arm it (it pulses red), then move a "
                            "control on your MIDI gear. Stays on until you toggle it off. Right-click a control "
                            "to clear its mapping.");

    for (auto* button : {&scaleButton, &helpButton, &learnButton})
    {
        button->setComponentID ("header");
        addAndMakeVisible (button);
    }

    enableAllMidiInputs();

    if (juce::StandalonePluginHolder::getInstance() != nullptr)
    {
        settingsButton.setComponentID ("header");
        settingsButton.setTooltip ("Audio and MIDI device settings");
        settingsButton.onClick = []
        {
            if (auto* holder = juce::StandalonePluginHolder::getInstance())
                holder->showAudioSettingsDialog();
        };
        addAndMakeVisible (settingsButton);
    }

    // The quick guide's place: above the sections, hidden, and never in the way of a click
    // while it has nothing to show.
    helpOverlay.setInterceptsMouseClicks (false, false);
    content.addChildComponent (helpOverlay);

    startTimer (33);

    pickFittingInterfaceScale();
    applyInterfaceScale();
}

KlaxtorAudioProcessorEditor::~KlaxtorAudioProcessorEditor()
{
    // Learn mode never outlives the editor that could switch it off again, and nothing the
    // instrument keeps may call back into this editor or its sections once it is gone.
    auto& mapper = processor.midiMapper;
    mapper.setOnLearned (nullptr);
    mapper.removeTargetsWithPrefix ("ui_");
    mapper.clearArmedTarget();
    mapper.setLearnMode (false);

    learnModeActive = false;
    armedLearnComponent = nullptr;
    learnMappedHook = nullptr;

    setLookAndFeel (nullptr);
}

//==============================================================================
float KlaxtorAudioProcessorEditor::currentScale() const noexcept
{
    return sanitisedScale (processor.uiScale.load());
}

int KlaxtorAudioProcessorEditor::designHeightFor (bool sirenExpandedState, bool effectsExpandedState)
{
    return designHeightExpanded - (sirenExpandedState ? 0 : sirenCollapsedSaving) -
           (effectsExpandedState ? 0 : effectsCollapsedSaving);
}

float KlaxtorAudioProcessorEditor::pickFittingInterfaceScale (float restoredScale, juce::Rectangle<int> userArea)
{
    const float scale = sanitisedScale (restoredScale);
    const int availableWidth = userArea.getWidth() - displayMarginWidth;
    const int availableHeight = userArea.getHeight() - displayMarginHeight;

    // Always tested at the full height, so expanding a section later never pushes the
    // window off the display.
    if (fitsOnDisplay (scale, availableWidth, availableHeight))
        return scale;

    for (const float candidate : interfaceScales)
        if (candidate < scale && fitsOnDisplay (candidate, availableWidth, availableHeight))
            return candidate;

    // Nothing fits: the smallest menu size, unless the window is smaller than that already.
    return juce::jmin (scale, interfaceScales.back());
}

void KlaxtorAudioProcessorEditor::pickFittingInterfaceScale()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        processor.uiScale.store (pickFittingInterfaceScale (processor.uiScale.load(), display->userArea));
}

void KlaxtorAudioProcessorEditor::applyInterfaceScale()
{
    const float scale = currentScale();
    const int height = designHeightFor (sirenExpanded, fxExpanded);

    content.setBounds (0, 0, designWidth, height);
    content.setTransform (juce::AffineTransform::scale (scale));

    setSize (juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) height * scale));
    scaleButton.setButtonText (juce::String (juce::roundToInt (100.0f * scale)) + "%");

    layoutContent();
    repaint();
}

void KlaxtorAudioProcessorEditor::setSirenSectionExpanded (bool shouldBeExpanded)
{
    sirenExpanded = shouldBeExpanded;
    applyInterfaceScale();
}

void KlaxtorAudioProcessorEditor::setEffectsRowExpanded (bool shouldBeExpanded)
{
    fxExpanded = shouldBeExpanded;
    applyInterfaceScale();
}

//==============================================================================
void KlaxtorAudioProcessorEditor::layoutContent()
{
    const int surfaceWidth = content.getWidth();
    const int surfaceHeight = content.getHeight();

    juce::Rectangle<int> area (8, 8, juce::jmax (0, surfaceWidth - 16), juce::jmax (0, surfaceHeight - 16));

    area.removeFromTop (26); // header band, painted by the editor
    area.removeFromTop (4);

    auto sirenRow = area.removeFromTop (sirenExpanded ? 216 : 40);
    sirenPanel->setBounds (sirenRow.removeFromLeft (1424));
    sirenRow.removeFromLeft (4);
    masterStrip->setBounds (sirenRow.removeFromLeft (80));

    area.removeFromTop (4);
    padBank->setBounds (area.removeFromTop (84));

    area.removeFromTop (4);
    const auto effectsRow = area.removeFromTop (fxExpanded ? 170 : 40);
    const int half = effectsRow.getWidth() / 2;
    delayPanel->setBounds (effectsRow.getX(), effectsRow.getY(), juce::jmax (0, half - 2), effectsRow.getHeight());
    reverbPanel->setBounds (effectsRow.getX() + half, effectsRow.getY(), effectsRow.getWidth() - half,
                            effectsRow.getHeight());

    helpOverlay.setBounds (0, 0, surfaceWidth, surfaceHeight);

    resized();
}

void KlaxtorAudioProcessorEditor::resized()
{
    // clang-format off
    static const HeaderButtonPlace places[] = {
        { &KlaxtorAudioProcessorEditor::settingsButton, 1256, 72 },
        { &KlaxtorAudioProcessorEditor::learnButton, 1166, 84 },
        { &KlaxtorAudioProcessorEditor::scaleButton, 1334, 56 },
        { &KlaxtorAudioProcessorEditor::helpButton, 1396, 24 },
    };
    // clang-format on

    const float scale = currentScale();
    const auto px = [scale] (int designUnits) { return juce::roundToInt ((float) designUnits * scale); };

    for (const auto& place : places)
        (this->*place.button).setBounds (px (place.x), px (9), px (place.width), px (20));
}

//==============================================================================
juce::PopupMenu KlaxtorAudioProcessorEditor::createInterfaceSizeMenu() const
{
    const int current = juce::roundToInt (100.0f * currentScale());

    juce::PopupMenu menu;
    for (const int percent : interfaceScalePercents)
        menu.addItem (percent, juce::String (percent) + "%", true, percent == current);

    return menu;
}

void KlaxtorAudioProcessorEditor::showInterfaceSizeMenu()
{
    // The window may close while the menu is open; the choice then has nothing to resize.
    juce::Component::SafePointer<KlaxtorAudioProcessorEditor> editor (this);

    createInterfaceSizeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&scaleButton),
                                             [editor] (int result)
                                             {
                                                 if (editor != nullptr)
                                                     editor->interfaceSizeChosen (result);
                                             });
}

void KlaxtorAudioProcessorEditor::interfaceSizeChosen (int menuResult)
{
    if (menuResult <= 0)
        return;

    processor.uiScale.store (sanitisedScale ((float) menuResult / 100.0f));
    applyInterfaceScale();
}

//==============================================================================
void KlaxtorAudioProcessorEditor::timerCallback()
{
    // The heartbeat's work (refresh flags, MIDI lamp, pad lights, keyboard) arrives with the
    // sections it drives.
}

//==============================================================================
void KlaxtorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));

    const float scale = currentScale();
    g.addTransform (juce::AffineTransform::scale (scale));

    int height = content.getHeight();
    if (height <= 0)
        height = juce::roundToInt ((float) getHeight() / scale);

    // A faint grain of alternating light and dark rows, the same at every paint.
    juce::Random grain (5358151);
    for (int y = 0; y < height; y += 2)
    {
        const float alpha = grain.nextFloat() * 0.016f + 0.006f;
        const auto colour = grain.nextBool() ? juce::Colours::white : juce::Colours::black;
        g.setColour (colour.withAlpha (alpha));
        g.fillRect (0, y, designWidth, 1);
    }

    // Three coloured stripes under the header band.
    static constexpr juce::uint32 stripeColours[] = {0x6bb43c30, 0x6bcc9020, 0x6b3c8c3c};
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (juce::Colour (stripeColours[i]));
        g.fillRect (8, 34 + i, 1508, 1);
    }

    const auto bottom = (float) height - 11.0f;
    drawScrew (g, 14.0f, 17.0f, 4.5f, 0.5f);
    drawScrew (g, 1510.0f, 17.0f, 4.5f, 1.9f);
    drawScrew (g, 14.0f, bottom, 4.5f, 2.7f);
    drawScrew (g, 1510.0f, bottom, 4.5f, 1.1f);

    const auto& logo = getHeaderLogoImage();
    if (!logo.isValid())
        return;

    {
        const juce::Graphics::ScopedSaveState saved (g);
        const int logoWidth = juce::roundToInt ((float) logo.getWidth() * 13.0f / (float) logo.getHeight());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (0.68f);
        g.drawImage (logo, juce::Rectangle<int> (1440 + (62 - logoWidth) / 2, 7, logoWidth, 13).toFloat(),
                     juce::RectanglePlacement::centred);
    }

    g.setFont (juce::Font (getUiTypefaceName(), 5.5f, juce::Font::bold).withExtraKerningFactor (0.3f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7a));
    g.drawText ("BY QUELLANT", juce::Rectangle<int> (1430, 22, 82, 8), juce::Justification::centred, true);

    g.setFont (juce::Font (getUiTypefaceName(), 8.0f, juce::Font::bold).withExtraKerningFactor (0.1f));
    g.setColour (juce::Colour (0xbf7a6b58));
    g.drawText ("MIDI", juce::Rectangle<int> (1110, 7, 28, 12), juce::Justification::centredRight, false);

    if (midiLedLit)
    {
        g.setColour (juce::Colour (0x5946d24a));
        g.fillEllipse (1139.0f, 7.0f, 13.0f, 13.0f);
    }

    g.setColour (juce::Colours::black);
    g.fillEllipse (1141.0f, 9.0f, 9.0f, 9.0f);
    g.setColour (juce::Colour (midiLedLit ? 0xff46d24a : 0xff13220f));
    g.fillEllipse (1142.0f, 10.0f, 7.0f, 7.0f);
}

void KlaxtorAudioProcessorEditor::drawScrew (juce::Graphics& g, float x, float y, float r, float angle)
{
    const juce::Rectangle<float> head (x - r, y - r, 2.0f * r, 2.0f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3e3a32), x - 0.5f * r, y - 0.6f * r,
                                             juce::Colour (0xff15120d), x + 0.6f * r, y + 0.8f * r, true));
    g.fillEllipse (head);

    g.setColour (juce::Colour (0xd9000000));
    g.drawEllipse (head, 1.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.drawEllipse (head.reduced (0.7f), 0.7f);

    const float dx = 0.62f * r * std::cos (angle);
    const float dy = 0.62f * r * std::sin (angle);
    g.setColour (juce::Colour (0xd9000000));
    g.drawLine (x - dx, y - dy, x + dx, y + dy, 1.2f);
}

//==============================================================================
const juce::Image& getLogoImage()
{
    static const juce::Image image =
        juce::ImageFileFormat::loadFrom (FenmarqBinary::FenmarqMark_png, (size_t) FenmarqBinary::FenmarqMark_pngSize);
    return image;
}

void enableAllMidiInputs()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return;

    for (const auto& device : juce::MidiInput::getAvailableDevices())
        holder->deviceManager.setMidiInputDeviceEnabled (device.identifier, true);
}
