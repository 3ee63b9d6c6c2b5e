#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/MixerState.h"
#include "engine/SirenHoldLatch.h"
#include "engine/SirenSoundName.h"
#include "engine/session/SirenSlot.h"
#include "engine/dsp/SirenVoice.h"
#include "ui/editor/DromaPanel.h"
#include "ui/editor/SelectorCell.h"
#include "ui/editor/SirenDisplay.h"
#include "ui/effects/MiniDelayControls.h"
#include "ui/lookandfeel/KnobComponent.h"
#include "ui/lookandfeel/PresetLibrary.h"
#include "ui/lookandfeel/ShownState.h"
#include "ui/lookandfeel/StepArrowButton.h"
#include "ui/lookandfeel/VUMeter.h"

/**
    The siren section of the editor: the FQ1 / FQ2 engine choice, the FQ2 sound controls
    (stepped and continuous knobs, oscillator and LFO wave buttons, LFO destination,
    re-trigger, manual mode and bend), the play buttons, the send toggles and knobs, the
    output level and the preset screen. Its controls write the siren voice's fields
    directly; the two send levels leave only through onDelaySendChanged and
    onReverbSendChanged, which the editor turns into mixer writes.

    Message thread only: constructor, handlers, timer, mouse and paint. The audio thread
    reads the voice fields written here; atomic ones are written with an exchange.
*/
class SirenPanel : public juce::Component, public juce::Timer
{
public:
    /** The wave-shape icon button of the oscillator and LFO rows; fires on mouse down. */
    class WaveButton : public SelectorCell
    {
    public:
        WaveButton (int shapeToShow, juce::Colour accent);
        explicit WaveButton (int shapeToShow); // an oscillator button in the oscillator green

        void paint (juce::Graphics& g) override;

        int shape = 0; // 0 sine, 1 triangle, 2 saw, 3 pulse, 4 sub

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveButton)
    };

    /** The clickable area over the painted logo: opens the maker's page. */
    class LogoHotspot : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        LogoHotspot();
        void mouseDown (const juce::MouseEvent& e) override;

        static const char* const makerAddress;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoHotspot)
    };

    /** Shows the voice, the mixer's sends, the sound's name and HOLD's latch as they are:
        building the section writes nothing. Without a name record or a latch of the
        processor's, the section keeps one of its own. */
    SirenPanel (SirenVoice& voice, MixerState& mixer, SirenSoundName* soundName = nullptr,
                SirenHoldLatch* holdLatch = nullptr);
    ~SirenPanel() override;

    /** Drives one control by its component ID as if the user had used it. */
    void handleControl (const juce::String& controlId, bool on);

    /** Sets every control from the voice and the mixer, without notifications: the knobs, the
        send toggles (off for a send at 0), the wave buttons, the engine's controls, HOLD and
        the compact echo block. */
    void refreshFromEngine();

    /** Shows the name of the sound on the preset screen, as the name record has it: a factory
        sound of the engine that plays, a preset file, or the screen's own caption. */
    void updatePresetLabel();

    /** Shows the FQ1 or the FQ2 controls, as the voice's engine says. */
    void updateEngineControls();

    void setWave (int shape, bool sub);
    void setLfoWave (int shape);
    /** Lights the wave and LFO buttons the voice plays: one shape, or SUB alone (a sine under
        its strong sub-oscillator, whatever shape the voice holds beside it). */
    void showWaveButtons();
    void updateModDestination();

    /** Stores the siren as it sounds into slot 0..3, flashes the store note and reports the
        store through onSlotStored; other indices do nothing. */
    void storeSlot (int slot);

    /** Puts a stored slot back: voice, SE-1 model, engine, sends and every control. Indices
        outside 0..3 and slots holding nothing do nothing. */
    void recallSlot (int slot);

    /** Fills the four slots with the SE-1 factory sounds named in defaultSirenSlotSounds. */
    void loadDefaultSlots();

    /** Applies SE-1 factory sound `row` (0..26) and switches to FQ1; other rows do nothing. */
    void applyFq1Preset (int row);

    /** Applies FQ2 factory sound `row` (0..62) and switches to FQ2; other rows do nothing.
        The caller decides whether the row becomes fq2PresetIndex. */
    void applyFq2Preset (int row);

    /** The FQ2 factory menu, shown asynchronously under its chooser button. */
    void showFq2PresetMenu();
    juce::PopupMenu createFq2PresetMenu() const; // one item per row, id row + 1, the current row ticked
    void handleFq2PresetMenuResult (int result); // 0 (dismissed) and unknown ids change nothing

    /** The PRESET menu: SAVE, LOAD, INIT, the FQ1 factory sounds and the saved siren presets. */
    void showPresetMenu();
    juce::PopupMenu createFq1PresetMenu() const; // ids 900 + row, the current row ticked
    void handlePresetMenuResult (int id, const juce::Array<juce::File>& files);
    /** A siren preset file, from LOAD or from the menu: the whole sound and both sends. */
    void loadPresetFromFile (const juce::XmlElement& preset, const juce::File& file);

    static constexpr int firstFq1MenuId = 900;

    /** The display-mode menu that the screen's badge opens, the current mode ticked. */
    juce::PopupMenu createDisplayMenu() const;
    /** Applies a display-mode menu result; 0 (dismissed) and unknown ids change nothing. */
    void displayModeChosen (int menuResult);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Step knob value texts. */
    static juce::String pitchStepText (double v);
    static juce::String rateStepText (double v);
    static juce::String depthStepText (double v);

    static constexpr int timerIntervalMs = 50;

    bool expanded = false;
    std::function<void()> onExpandedChanged;
    std::function<void (float)> onDelaySendChanged;
    std::function<void (float)> onReverbSendChanged;
    std::function<void (int)> onSlotStored;

    SirenVoice* voice;
    MixerState* mixer;
    SirenSoundName ownSoundName; // the record of a section built without one
    SirenSoundName* soundName;
    SirenHoldLatch ownHoldLatch; // the latch of a section built without one
    SirenHoldLatch* holdLatch;

    SirenSlotBank slots;
    juce::TextButton setSlotButtons[numSirenSlots];
    int assignedSlot = -1;
    juce::uint32 assignedFlashUntilMs = 0;

    juce::TextButton triggerButton{"TRIGGER"};
    juce::TextButton holdButton{"HOLD"};
    juce::TextButton spinButton{"SPIN"};
    juce::TextButton delaySendButton{"DELAY"};
    juce::TextButton reverbSendButton{"REVERB"};
    double savedDelaySend = 1.0;
    double savedReverbSend = 0.75;
    bool spinActive = false;
    juce::Label outputLabel;

    std::unique_ptr<KnobComponent> pitchKnob, modRateKnob, modDepthKnob, toneKnob, glideKnob, decayKnob, wobRateKnob,
        wobbleKnob;
    std::unique_ptr<KnobComponent> delaySendKnob, reverbSendKnob;
    // The compact echo block behind SPIN and the INF pad; absent when the mixer names no echo.
    std::unique_ptr<MiniDelayControls> miniDelay;
    std::unique_ptr<KnobComponent> outputKnob;

    std::unique_ptr<WaveButton> waveButtons[5];
    std::unique_ptr<WaveButton> lfoWaveButtons[4];
    juce::TextButton modPitchButton{"PITCH"};
    juce::TextButton modAmpButton{"AMP"};
    juce::TextButton retrigButton{"RE-TRIGGER"};
    juce::TextButton manualButton{"MAN"};
    juce::TextButton bendButton{"BEND"};
    int modeBeforeManual = -1;
    juce::TextButton quickButtons[5];
    VUMeter vuMeter;
    juce::TextButton saveButton{"SAVE"}, loadButton{"LOAD"}, initButton{"INIT"}, presetButton{"PRESET"};
    fqt::StepArrowButton presetPrevButton{false}, presetNextButton{true};
    LogoHotspot logoHotspot;
    juce::String presetLabelText;
    juce::TextButton fq2PresetButton{"PRESET: DEEP  v"};
    PresetLibrary presetLibrary;
    juce::TextButton fq1EngineButton{"FQ1"};
    juce::TextButton fq2EngineButton{"FQ2"};
    std::unique_ptr<DromaPanel> dromaPanel; // the FQ1 engine's controls, shown while FQ1 is selected
    int fq2PresetIndex = 0;
    int fq1PresetIndex = 0;
    SirenDisplay display; // the screens' history and painters
    int displayMode = SirenDisplay::split;

    juce::Rectangle<int> displayArea, displayMenuButtonArea, miniDisplayArea, oscillatorBox, lfoBox, sendsBox,
        outputBox, delayBox, spareBoxA, spareBoxB;

private:
    void buildKnobs();
    void buildButtons();
    void showSendToggles();
    void switchEngine (SirenVoice::EngineKind newEngine);
    void writeFq2Row (int row);
    void wirePresetScreen();
    void stepPreset (int delta);
    void applyManual (bool on);
    /** HOLD on opens the gate and keeps it open; off closes it. */
    void latchHold (bool on);
    void spinEcho (bool on);
    void toggleSend (juce::TextButton& button, KnobComponent& knob, double& saved);
    void setKnob (KnobComponent* knob, double value);
    void showDisplayMenu();
    void layoutCollapsed (int header);
    void layoutExpanded (int header);
    void paintSlotAssignedFlash (juce::Graphics& g);
    void paintBrand (juce::Graphics& g);
    void paintFq2Boxes (juce::Graphics& g);
    void paintPlayLamps (juce::Graphics& g, bool gate);
    void paintKnobGlows (juce::Graphics& g);
    std::vector<juce::Component*> fq2Controls();

    /** What the whole section's look hangs on: the gate's ring, accent bar and knob glows, the
        engine's boxes and the HOLD lamp. */
    struct SectionLook
    {
        bool gate = false;
        int engine = 0;
        bool holdLatched = false;

        bool operator== (const SectionLook& o) const
        {
            return gate == o.gate && engine == o.engine && holdLatched == o.holdLatched;
        }
    };

    /** What the screens show: the voice as read, the mode and the recorded history. */
    struct ScreenLook
    {
        SirenDisplay::Snapshot voice;
        int mode = 0;
        juce::uint32 historyVersion = 0;

        bool operator== (const ScreenLook& o) const
        {
            return voice == o.voice && mode == o.mode && historyVersion == o.historyVersion;
        }
    };

    SectionLook sectionLookNow() const;
    ScreenLook screenLook (const SirenDisplay::Snapshot& voiceNow) const;
    /** A tick's repaint: the whole section when its look changed, else the screen when it
        moved and the store note while it fades; nothing when nothing moved. */
    void repaintWhatMoved();
    /** Where the screen in use draws (its plate and what its traces reach beyond it). */
    juce::Rectangle<int> screenPaintArea() const;
    /** The store note's toast at the bottom of the section. */
    juce::Rectangle<int> slotNoteArea() const;

    ShownState<SectionLook> sectionShown;
    ShownState<ScreenLook> screenShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SirenPanel)
};
