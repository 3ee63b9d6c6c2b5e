#include "KlaxtorAudioProcessorEditor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <BinaryData.h>

#include <cmath>

#include "ui/editor/QueuedDisplayEvents.h"
#include "ui/lookandfeel/PanelDrawing.h"
#include "ui/lookandfeel/TromvaleColours.h"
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

// Always tested at the full height, so expanding a section later never pushes the window off
// the display.
bool fitsOnDisplay (float scale, juce::Rectangle<int> userArea)
{
    return juce::roundToInt ((float) KlaxtorAudioProcessorEditor::designWidth * scale) <=
               userArea.getWidth() - displayMarginWidth &&
           juce::roundToInt ((float) KlaxtorAudioProcessorEditor::designHeightExpanded * scale) <=
               userArea.getHeight() - displayMarginHeight;
}

float sanitisedScale (float scale)
{
    if (!std::isfinite (scale))
        return 1.0f;

    return juce::jlimit (minimumScale, maximumScale, scale);
}

// What a polled key does besides lighting its pad.
enum class KeyRole
{
    sirenControl, // presses and releases a control of the siren section
    sweepHold,    // holds one of the four sweeps of the SE-1 engine
    latch,        // flips its pad on each press
    crash,        // one strike of the springs per press
    slot          // recalls and plays a stored siren while held
};

struct PolledKey
{
    int keyCode;
    PadBank::PadId pad;
    KeyRole role;
    const char* sirenControl; // for sirenControl keys
    int sweep;                // for sweepHold keys: 0 fast wail, 1 slow wail, 2 rise, 3 dive
};

// In the order the keys are handled at each tick.
// clang-format off
constexpr PolledKey polledKeys[] = {
    { ' ', PadBank::trigger, KeyRole::sirenControl, "siren_trigger", -1 },
    { 'W', PadBank::fast, KeyRole::sweepHold, nullptr, 0 },
    { 'S', PadBank::slow, KeyRole::sweepHold, nullptr, 1 },
    { 'R', PadBank::rise, KeyRole::sweepHold, nullptr, 2 },
    { 'D', PadBank::dive, KeyRole::sweepHold, nullptr, 3 },
    { 'E', PadBank::spin, KeyRole::sirenControl, "siren_spin", -1 },
    { 'H', PadBank::hold, KeyRole::latch, nullptr, -1 },
    { 'I', PadBank::inf, KeyRole::latch, nullptr, -1 },
    { 'M', PadBank::mute, KeyRole::latch, nullptr, -1 },
    { 'C', PadBank::crash, KeyRole::crash, nullptr, -1 },
    { '1', PadBank::s1, KeyRole::slot, nullptr, -1 },
    { '2', PadBank::s2, KeyRole::slot, nullptr, -1 },
    { '3', PadBank::s3, KeyRole::slot, nullptr, -1 },
    { '4', PadBank::s4, KeyRole::slot, nullptr, -1 },
};
// clang-format on

static_assert (std::size (polledKeys) == KlaxtorAudioProcessorEditor::numPolledKeys);

constexpr int midiLampTicks = 8; // about 264 ms of afterglow at 33 ms a tick

// The MIDI lamp's glow in the header, in design units; the lamp itself sits inside it.
const juce::Rectangle<float> midiLampGlow (1139.0f, 7.0f, 13.0f, 13.0f);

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
    setOpaque (true); // paint covers every pixel, so the window paints nothing beneath
    setWantsKeyboardFocus (true);
    addAndMakeVisible (content);

    // The sections hold pointers into the instrument's engine.
    // Each shows the engine as it is: opening the window changes no sound.
    sirenPanel = std::make_unique<SirenPanel> (processor.sirenVoice, processor.mixer, &processor.sirenSoundName,
                                               &processor.sirenHoldLatch);
    delayPanel = std::make_unique<DelayPanel> (&processor.tapeDelay, &processor.tempo, &processor.delayPresetName);
    reverbPanel = std::make_unique<ReverbPanel> (&processor.springReverb, &processor.reverbPresetName);
    masterStrip = std::make_unique<MasterStrip> (&processor.mixer);
    padBank = std::make_unique<PadBank>();

    for (auto* section : std::initializer_list<juce::Component*>{sirenPanel.get(), delayPanel.get(), reverbPanel.get(),
                                                                 masterStrip.get(), padBank.get()})
        content.addAndMakeVisible (section);

    // A send level that is not a number never reaches the audio thread.
    sirenPanel->onDelaySendChanged = [this] (float v)
    {
        if (std::isfinite (v))
            processor.mixer.delaySend.store (v);
    };
    sirenPanel->onReverbSendChanged = [this] (float v)
    {
        if (std::isfinite (v))
            processor.mixer.reverbSend.store (v);
    };
    masterStrip->getLevel = [this] { return processor.sirenVoice.volume.load(); };
    masterStrip->setLevel = [this] (float v)
    {
        if (std::isfinite (v))
            processor.sirenVoice.volume.store (juce::jlimit (0.0f, 1.0f, v));
    };
    masterStrip->syncLevelFromProcessor();
    delayPanel->getMeterLevel = [this] { return processor.tapeDelay.outputLevel.load(); };
    // The compact echo block behind SPIN shows the echo panel's time and feedback as they move,
    delayPanel->onTimeOrFeedbackChanged = [this]
    {
        if (sirenPanel->miniDelay != nullptr)
            sirenPanel->miniDelay->refreshFromEngine();
    };
    // and the echo panel's DELAY switch shows the echo that SPIN switched on.
    if (sirenPanel->miniDelay != nullptr)
        sirenPanel->miniDelay->onEchoSwitched = [this] { delayPanel->showEchoSwitch(); };
    reverbPanel->getMeterLevel = [this] { return processor.springReverb.outputLevel.load(); };
    sirenPanel->onExpandedChanged = [this] { applyInterfaceScale(); };
    // The echo and the reverb always open and close together.
    delayPanel->onExpandedChanged = [this] { setEffectsRowExpanded (delayPanel->expanded); };
    reverbPanel->onExpandedChanged = [this] { setEffectsRowExpanded (reverbPanel->expanded); };

    sirenPanel->expanded = true;

    padBank->onPad = [this] (PadBank::PadId id, bool down) { handlePadAction (id, down); };
    // From the first paint, before any tick: a latch left on in an earlier window shows lit,
    // and the pad's next press lets go of it.
    lightPadsFromEngine();
    padBank->onSaveSlot = [this] (int slot) { sirenPanel->storeSlot (slot); };
    // Every store, from a pad's menu or a SET button, reaches the session at once: a sound the
    // user kept must survive closing the window and saving the project.
    sirenPanel->onSlotStored = [this] (int)
    {
        processor.sirenSlots = sirenPanel->slots;
        processor.slotsValid = true;
    };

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
    learnButton.onClick = [this] { toggleMidiLearn(); };

    for (auto* button : {&scaleButton, &helpButton, &learnButton})
    {
        button->setComponentID ("header");
        addAndMakeVisible (button);
    }

    setUpMidiLearn();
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

    // Above the sections and hidden: shown, it takes every click on the surface (and hides).
    content.addChildComponent (helpOverlay);

    // The section plays the session's slots (the default sounds while the user has stored
    // none); only a store hands them back.
    sirenPanel->slots = processor.sirenSlots;

    startTimer (33);

    pickFittingInterfaceScale();
    applyInterfaceScale();
}

KlaxtorAudioProcessorEditor::~KlaxtorAudioProcessorEditor()
{
    releaseHeldControls();
    releaseMidiLearn();
    setLookAndFeel (nullptr);
}

//==============================================================================
int KlaxtorAudioProcessorEditor::designHeightFor (bool sirenExpandedState, bool effectsExpandedState)
{
    return designHeightExpanded - (sirenExpandedState ? 0 : sirenCollapsedSaving) -
           (effectsExpandedState ? 0 : effectsCollapsedSaving);
}

float KlaxtorAudioProcessorEditor::pickFittingInterfaceScale (float restoredScale, juce::Rectangle<int> userArea)
{
    const float scale = sanitisedScale (restoredScale);

    if (fitsOnDisplay (scale, userArea))
        return scale;

    for (const float candidate : interfaceScales)
        if (candidate < scale && fitsOnDisplay (candidate, userArea))
            return candidate;

    // Nothing fits: the smallest menu size, unless the window is smaller than that already.
    return juce::jmin (scale, interfaceScales.back());
}

void KlaxtorAudioProcessorEditor::pickFittingInterfaceScale()
{
    // A value that is not finite counts as 100 %; anything outside the session's range is
    // brought inside it.
    const float restored = processor.uiScale.load();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    shownScale =
        display != nullptr ? pickFittingInterfaceScale (restored, display->userArea) : sanitisedScale (restored);
}

void KlaxtorAudioProcessorEditor::applyInterfaceScale()
{
    const float scale = currentScale();
    const int height = designHeightFor (sirenPanel->expanded, fxExpanded);

    content.setBounds (0, 0, designWidth, height);
    content.setTransform (juce::AffineTransform::scale (scale));

    const auto sizeBefore = getLocalBounds();
    setSize (juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) height * scale));
    scaleButton.setButtonText (juce::String (juce::roundToInt (100.0f * scale)) + "%");

    layoutContent();
    repaint();

    if (getLocalBounds() != sizeBefore)
        keepWindowOnDisplay();
}

void KlaxtorAudioProcessorEditor::keepWindowOnDisplay()
{
    // The standalone application's own window has grown from its top left corner with the
    // editor; a plug-in's window is its host's to place.
    auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());

    if (window == nullptr || !window->isOnDesktop())
        return;

    auto outline = window->getBounds();

    if (auto* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            outline = frame->addedTo (outline);

    // Lying across two displays is the player's choice; reaching past every display is not.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (outline);

    if (display == nullptr || displays.getRectangleList (true).containsRectangle (outline))
        return;

    // A window larger than the display's user area has no place where all of it shows.
    const auto area = display->userArea;

    if (outline.getWidth() > area.getWidth() || outline.getHeight() > area.getHeight())
        return;

    window->setTopLeftPosition (window->getPosition() + outline.constrainedWithin (area).getPosition() -
                                outline.getPosition());
}

void KlaxtorAudioProcessorEditor::setSirenSectionExpanded (bool shouldBeExpanded)
{
    sirenPanel->expanded = shouldBeExpanded;
    applyInterfaceScale();
}

void KlaxtorAudioProcessorEditor::setEffectsRowExpanded (bool shouldBeExpanded)
{
    fxExpanded = shouldBeExpanded;
    delayPanel->expanded = shouldBeExpanded;
    reverbPanel->expanded = shouldBeExpanded;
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

    auto sirenRow = area.removeFromTop (sirenPanel->expanded ? 216 : 40);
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
    takeKeysFromHiddenControl(); // a section that closed may have held them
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
    // The window is measured against the display it is on; before it is shown, the main one.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();

    return createInterfaceSizeMenu (juce::roundToInt (100.0f * currentScale()),
                                    display != nullptr ? std::optional (display->userArea) : std::nullopt);
}

juce::PopupMenu KlaxtorAudioProcessorEditor::createInterfaceSizeMenu (int currentPercent,
                                                                      std::optional<juce::Rectangle<int>> userArea)
{
    juce::PopupMenu menu;
    for (const int percent : interfaceScalePercents)
    {
        // Offered where the start size could be: the whole window fits, every section expanded.
        const bool fits = !userArea.has_value() || fitsOnDisplay ((float) percent / 100.0f, *userArea);
        menu.addItem (percent, juce::String (percent) + "%", fits, percent == currentPercent);
    }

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

    shownScale = sanitisedScale ((float) menuResult / 100.0f);
    processor.uiScale.store (shownScale);
    applyInterfaceScale();
}

//==============================================================================
void KlaxtorAudioProcessorEditor::timerCallback()
{
    hideWrapperOptionsButton();

    // A restored session or a new program replaces everything, the slots too; a host or MIDI
    // change moves controls. Either refreshes every section; the second flag, if both were
    // raised, waits for the next tick and refreshes once more.
    if (processor.editorRefreshPending.exchange (false))
    {
        sirenPanel->slots = processor.sirenSlots;
        refreshSections();
    }
    else if (processor.knobRefreshPending.exchange (false))
    {
        refreshSections();
    }

    if (processor.tempoChangedPending.exchange (false))
        delayPanel->updateTempoDisplay();

    updateMidiLamp();
    lightPadsFromEngine();

    // The learn marks pulse and the flash and toast fade.
    if (isLearnOverlayActive())
        repaintLearnOverlay();

    coveringWindows.look();
    // A section may have laid the control with the keys out of sight since the last tick.
    takeKeysFromHiddenControl();
    pollKeyboard();

    // Last: handling them does whatever they ask, which may even close the window. The keyboard
    // poll has just waited on the display, and so may anything since the last tick.
    QueuedDisplayEvents::handleNow();
}

void KlaxtorAudioProcessorEditor::hideWrapperOptionsButton()
{
    // The standalone window's own "Options" button would duplicate SETTINGS; it is looked for
    // once, as soon as the editor sits in a window.
    if (optionsButtonHidden || getParentComponent() == nullptr)
        return;

    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        for (auto* child : top->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->getButtonText() == "Options")
                button->setVisible (false);

    optionsButtonHidden = true;
}

void KlaxtorAudioProcessorEditor::refreshSections()
{
    sirenPanel->refreshFromEngine();
    sirenPanel->updatePresetLabel();
    delayPanel->refreshFromEngine();
    reverbPanel->refreshFromEngine();
    masterStrip->syncLevelFromProcessor();
}

void KlaxtorAudioProcessorEditor::updateMidiLamp()
{
    if (processor.midiActivity.exchange (false))
        midiLedCountdown = midiLampTicks;
    else if (midiLedCountdown > 0)
        --midiLedCountdown;

    const bool lit = midiLedCountdown > 0;
    if (lit != midiLedLit)
    {
        midiLedLit = lit;
        repaint (widenedToRightEdge (*this, midiLampGlow.transformedBy (juce::AffineTransform::scale (currentScale()))
                                                .getSmallestIntegerContainer()
                                                .expanded (1)));
    }
}

void KlaxtorAudioProcessorEditor::lightPadsFromEngine()
{
    // The pads whose state lives in the engine; the others are lit by mouse and keys alone.
    padBank->setPadLit (PadBank::trigger, processor.sirenVoice.gate.load());
    padBank->setPadLit (PadBank::hold, sirenPanel->holdButton.getToggleState());
    padBank->setPadLit (PadBank::spin, sirenPanel->spinActive);
    padBank->setPadLit (PadBank::inf, processor.tapeDelay.freeze.load());
    padBank->setPadLit (PadBank::mute, processor.mixer.dryMute.load());
}

//==============================================================================
std::unique_ptr<juce::ComponentTraverser> KlaxtorAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<EditorFocusTraverser> (*this);
}

void KlaxtorAudioProcessorEditor::takeKeysFromHiddenControl()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || !isParentOf (focused) || EditorFocusTraverser::hasVisibleArea (*focused))
        return;

    // Return would click it or open its menu where no one can see it. The editor plays the keys;
    // while its window is not the focused one it takes nothing from another program's window,
    // and nothing here keeps the keys.
    const juce::Component::SafePointer<juce::Component> hidden (focused);

    if (auto* peer = getPeer(); peer != nullptr && isShowing() && peer->isFocused())
        grabKeyboardFocus();

    if (hidden != nullptr && hidden->hasKeyboardFocus (false))
        hidden->giveAwayKeyboardFocus();
}

//==============================================================================
bool KlaxtorAudioProcessorEditor::windowHasKeyboardFocus() const
{
    if (focusDuringPoll.has_value())
        return *focusDuringPoll;

    if (keyboardFocusSource)
        return keyboardFocusSource();

    auto* peer = getPeer(); // the editor's own window, or the one it sits in
    return peer != nullptr && peer->isFocused();
}

bool KlaxtorAudioProcessorEditor::isPolledKeyDown (int keyCode) const
{
    // Without focus every key reads as released, so keys held when focus leaves let go.
    if (closing || !windowHasKeyboardFocus())
        return false;

    return keyStateSource ? keyStateSource (keyCode) : juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

bool KlaxtorAudioProcessorEditor::isTextFieldFocused()
{
    // A knob's value box, a dialog's name field: whatever takes typed text has the keys.
    return dynamic_cast<juce::TextInputTarget*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

bool KlaxtorAudioProcessorEditor::readPolledKey (size_t index, bool typing)
{
    const bool held = isPolledKeyDown (polledKeys[index].keyCode);

    // A key that is down while a text field has the keys is the text's until it is let go: it
    // reads as released while the field is open (so one held when it opened lets go at once)
    // and stays so after the field closes, rather than playing when the typing ends.
    bool& heldForText = keysHeldForText[index];

    if (typing)
        heldForText = held;
    else if (!held)
        heldForText = false;

    return held && !heldForText;
}

void KlaxtorAudioProcessorEditor::pollKeyboard()
{
    const bool typing = isTextFieldFocused();

    // Asking the window is a round trip to the display server: once for all the keys.
    const juce::ScopedValueSetter<std::optional<bool>> focus (focusDuringPoll, windowHasKeyboardFocus());

    for (size_t k = 0; k < std::size (polledKeys); ++k)
    {
        const auto& key = polledKeys[k];
        const bool down = readPolledKey (k, typing);
        bool& wasDown = keyDownFlags[k];

        if (key.role == KeyRole::latch)
        {
            pollLatchingKey (down, wasDown, key.pad);
            continue;
        }

        if (down == wasDown)
            continue;

        wasDown = down;

        switch (key.role)
        {
            case KeyRole::sirenControl:
                padBank->setPadLit (key.pad, down);
                pressSirenControl (key.sirenControl, down);
                break;

            case KeyRole::sweepHold:
                padBank->setPadLit (key.pad, down);
                processor.setUiHold (key.sweep, down);
                break;

            case KeyRole::crash:
                // One strike per press: holding the key does not strike again.
                padBank->setPadLit (key.pad, down);
                if (down)
                    processor.requestUiCrash();
                break;

            case KeyRole::slot:
                padBank->setPadLit (key.pad, down);
                handlePadAction (key.pad, down);
                break;

            case KeyRole::latch:
                break;
        }
    }
}

void KlaxtorAudioProcessorEditor::pollLatchingKey (bool down, bool& keyDownFlag, PadBank::PadId pad)
{
    if (down && !keyDownFlag)
    {
        auto* padComponent = padBank->getPad (pad);
        const bool latched = padComponent == nullptr || !padComponent->lit;
        padBank->setPadLit (pad, latched);
        handlePadAction (pad, latched);
    }

    keyDownFlag = down;
}

void KlaxtorAudioProcessorEditor::releaseHeldControls()
{
    // A key or pad held while the window closes would never see its release: the siren would
    // keep sounding or sweeping with no window left to stop it.
    closing = true;
    pollKeyboard();

    // A slot pad is lit only while the mouse holds it (or while its store flash lasts).
    for (const auto pad : {PadBank::s1, PadBank::s2, PadBank::s3, PadBank::s4})
        if (padBank->getPad (pad)->lit)
        {
            pressSirenControl ("siren_trigger", false);
            break;
        }

    for (int sweep = 0; sweep < 4; ++sweep)
        processor.setUiHold (sweep, false);
}

void KlaxtorAudioProcessorEditor::pressSirenControl (const char* controlId, bool down)
{
    if (sirenPanel != nullptr)
        sirenPanel->handleControl (controlId, down);
}

void KlaxtorAudioProcessorEditor::freezeEcho (bool on)
{
    // The freeze belongs to the siren section's compact echo block, whose INF button shows it.
    if (sirenPanel != nullptr && sirenPanel->miniDelay != nullptr)
        sirenPanel->miniDelay->setInfinite (on);
}

void KlaxtorAudioProcessorEditor::handlePadAction (PadBank::PadId pad, bool down)
{
    switch (pad)
    {
        case PadBank::s1:
        case PadBank::s2:
        case PadBank::s3:
        case PadBank::s4:
            // A slot pad puts its sound back on the press and plays it while held.
            if (down && sirenPanel != nullptr)
            {
                sirenPanel->recallSlot ((int) pad - (int) PadBank::s1);
                sirenPanel->updatePresetLabel();
            }

            pressSirenControl ("siren_trigger", down);
            break;

        case PadBank::trigger:
            pressSirenControl ("siren_trigger", down);
            break;

        case PadBank::hold:
            pressSirenControl ("siren_hold", down);
            break;

        case PadBank::fast:
        case PadBank::slow:
        case PadBank::rise:
        case PadBank::dive:
            processor.setUiHold ((int) pad - (int) PadBank::fast, down);
            break;

        case PadBank::spin:
            pressSirenControl ("siren_spin", down);
            break;

        case PadBank::inf:
            freezeEcho (down);
            break;

        case PadBank::crash:
            if (down)
                processor.requestUiCrash();
            break;

        case PadBank::mute:
            processor.mixer.dryMute.store (down);
            break;

        case PadBank::numPads:
        default:
            break;
    }
}

//==============================================================================
void KlaxtorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (TromvaleColours::windowGround));

    const float scale = currentScale();
    g.addTransform (juce::AffineTransform::scale (scale));

    int height = content.getHeight();
    if (height <= 0)
        height = juce::roundToInt ((float) getHeight() / scale);

    // A faint grain of alternating light and dark rows, the same at every paint: every row
    // takes its shade, and the rows a repaint does not reach are not drawn.
    const auto reached = g.getClipBounds().expanded (0, 1);
    juce::Random grain (5358151);
    for (int y = 0; y < height; y += 2)
    {
        const float alpha = grain.nextFloat() * 0.016f + 0.006f;
        const auto colour = grain.nextBool() ? juce::Colours::white : juce::Colours::black;

        if (y < reached.getY() || y >= reached.getBottom())
            continue;

        g.setColour (colour.withAlpha (alpha));
        g.fillRect (0, y, designWidth, 1);
    }

    // Three coloured stripes under the header band.
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (juce::Colour (TromvaleColours::headerStripes[i]));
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
    g.setColour (juce::Colour (TromvaleColours::mutedText).withAlpha ((juce::uint8) 0xbf));
    g.drawText ("MIDI", juce::Rectangle<int> (1110, 7, 28, 12), juce::Justification::centredRight, false);

    if (midiLedLit)
    {
        g.setColour (juce::Colour (TromvaleColours::midiLampLit).withAlpha ((juce::uint8) 0x59));
        g.fillEllipse (midiLampGlow);
    }

    g.setColour (juce::Colours::black);
    g.fillEllipse (1141.0f, 9.0f, 9.0f, 9.0f);
    g.setColour (juce::Colour (midiLedLit ? TromvaleColours::midiLampLit : TromvaleColours::midiLampDark));
    g.fillEllipse (1142.0f, 10.0f, 7.0f, 7.0f);
}

void KlaxtorAudioProcessorEditor::drawScrew (juce::Graphics& g, float x, float y, float r, float angle)
{
    const juce::Rectangle<float> head (x - r, y - r, 2.0f * r, 2.0f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (TromvaleColours::screwLight), x - 0.5f * r, y - 0.6f * r,
                                             juce::Colour (TromvaleColours::screwShade), x + 0.6f * r, y + 0.8f * r,
                                             true));
    g.fillEllipse (head);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xd9));
    g.drawEllipse (head, 1.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.drawEllipse (head.reduced (0.7f), 0.7f);

    const float dx = 0.62f * r * std::cos (angle);
    const float dy = 0.62f * r * std::sin (angle);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xd9));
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

//==============================================================================
// Defined beside the editor so that the engine never reaches into the window code.
juce::AudioProcessorEditor* KlaxtorAudioProcessor::createEditor()
{
    return new KlaxtorAudioProcessorEditor (*this);
}
