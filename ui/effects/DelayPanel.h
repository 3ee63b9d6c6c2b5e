#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "engine/dsp/TapeDelay.h"
#include "engine/TempoState.h"
#include "EffectPanelMotion.h"
#include "OwnedCallOut.h"
#include "ui/lookandfeel/KnobComponent.h"
#include "ui/lookandfeel/PresetLibrary.h"
#include "ui/lookandfeel/StepArrowButton.h"
#include "ui/lookandfeel/VUMeter.h"

/**
    The tape-echo section of the effects row: TIME, FEEDBACK, WET, TONE and OUTPUT knobs, the
    echo's return meter, the DELAY switch, a preset screen with step arrows, TAP with its BPM
    read-out, the LOW / MID / HIGH input bands, TAPE CHARACTER and the ms / SYNC lever.
    Collapsed it shows only DELAY, a level strip and a one-line summary of the echo.

    Every control writes the echo directly (fields by atomic store, recomputed values through
    the echo's own setters) as soon as it moves; no host parameter is involved. In SYNC mode
    the TIME knob chooses a note division and the echo time follows the tempo record (the
    host's tempo or one tapped in).

    Message thread only: constructor, timer, mouse and control callbacks.
*/
class DelayPanel : public juce::Component, public juce::Timer
{
public:
    /** The two-position lever beside TIME: "MS" at the top, "SYNC" at the bottom. A press
        anywhere on it throws the lever. */
    class DelayTimeModeSwitch : public juce::Component
    {
    public:
        DelayTimeModeSwitch() = default;
        ~DelayTimeModeSwitch() override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool isSync = false;
        std::function<void (bool)> onChange;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayTimeModeSwitch)
    };

    // The TIME knob's free-running range in ms.
    static constexpr double timeMinMs = 1.0, timeMaxMs = 1000.0, timeMidMs = 500.0, timeDefaultMs = 375.0;

    /** No pointer is owned; each must outlive the panel. `screenName` is what the preset screen
        names, kept by the processor for every window (null: the panel keeps its own). */
    DelayPanel (TapeDelay* delayToControl, TempoState* tempoRecord, PresetScreenName* screenName = nullptr);
    ~DelayPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Pulls the echo's settings into the controls, and the name recorded for them onto the
        preset screen (after a session, program or preset). */
    void refreshFromEngine();
    /** The DELAY switch lit, and the section bright, while the echo plays; both dim while it is
        off, whoever switched it (SPIN switches it on from the siren section). */
    void showEchoSwitch();

    // Tempo sync and tap tempo.
    void updateTempoDisplay();
    void setSyncMode (bool on);
    void handleSyncButton();
    void tapTempo();
    /** TAP at a given reading of the high-resolution millisecond clock. */
    void tapTempoAt (double nowMs);
    void updateSyncedDelayTime();
    /** In SYNC: the TIME knob names the division the echo plays at the tempo; an echo time that
        no division gives (a preset, a session, automation set it) takes the panel out of SYNC,
        showing that time. Without a tempo the knob keeps its division while the echo keeps the
        time it had when SYNC last set or awaited it. Writes nothing into the echo. */
    void showSyncedDivision();

    void showTapeCharacter();

    // Factory echoes and INIT.
    void applyFactoryPreset (int row);
    void stepFactoryPreset (int delta);
    void resetToDefault();

    // Preset files: the preset screen's menu, SAVE and LOAD (see PresetLibrary).
    void showPresetMenu();
    juce::PopupMenu createFactoryPresetMenu() const; // ids 800 + row
    void handlePresetMenuResult (int id, const juce::Array<juce::File>& files);
    void loadPresetFromFile (const juce::XmlElement& preset, const juce::File& file); // LOAD: every setting
    void quickLoadPreset (const juce::XmlElement& preset, const juce::File& file);    // the menu: the sound only

    static constexpr int firstFactoryMenuId = 800;

    /** The collapsed panel's one-line summary of the echo. */
    juce::String getSummaryText() const;
    /** How many of the collapsed strip's twelve segments a meter level lights. */
    static int litSegmentsForLevel (float level) noexcept;

    std::function<float()> getMeterLevel;
    std::function<void()> onExpandedChanged;
    std::function<void (float)> onFeedbackChanged;
    /** Told once the panel itself has set the echo's time or feedback (a knob, a preset, INIT,
        SYNC or the tempo), so that other views of the echo show it at once. */
    std::function<void()> onTimeOrFeedbackChanged;
    std::function<void()> onTempoRequest;
    std::function<void (bool low, bool mid, bool high)> onBandsChanged;
    bool expanded = false;

    // The controls are public so that the editor's MIDI learn and tests can reach them.
    TapeDelay* delay = nullptr;
    TempoState* tempo = nullptr;

    std::unique_ptr<KnobComponent> timeKnob, feedbackKnob, wetKnob, toneKnob, outputKnob;
    VUMeter vuMeter;
    juce::Rectangle<int> meterCaptionArea;

    juce::ToggleButton delayToggle{"ON"};
    juce::ToggleButton infToggle{"INF"};
    juce::TextButton sampleHoldToggle{"S+H"};
    juce::TextButton send1Toggle{"SEND 1"}, send2Toggle{"SEND 2"};
    juce::TextButton tapeCharacterButton{"TAPE CHARACTER"};
    juce::TextButton saveButton{"SAVE"}, loadButton{"LOAD"}, initButton{"INIT"};
    juce::TextButton presetScreen{"PRESET"};
    fqt::StepArrowButton prevPresetArrow{false}, nextPresetArrow{true};
    int presetIndex = -1;
    juce::String presetName;
    juce::TextButton bandLowToggle{"LOW"}, bandMidToggle{"MID"}, bandHighToggle{"HIGH"};
    juce::TextButton tapButton{"TAP"};
    juce::TextButton syncButton{"SYNC"};
    DelayTimeModeSwitch modeSwitch;
    juce::Label bpmLabel{"bpml", "-- BPM"};
    juce::ComboBox divisionBox;
    juce::ToggleButton dotToggle{"DOT"};
    bool syncEnabled = false;
    float echoMsInSync = 0.0f; // the echo's time when SYNC last set it, or was entered without a tempo
    PresetLibrary presetLibrary;
    // The TAPE CHARACTER call-out writes the echo while it is open: it closes with the panel
    // at the latest, before the echo can go.
    OwnedCallOut tapeCharacterCallOut;

private:
    PresetScreenName ownScreenName; // the record of a panel built without one
    PresetScreenName* screenName;   // not owned

    void showRecordedName();
    void setUpKnobs();
    void setUpButtons();
    void setUpTempoControls();
    void setUpPresetFiles();
    void onTimeKnobChanged();
    void onBandToggleClicked (juce::Button& toggle, std::atomic<bool>& band);
    void tellTimeOrFeedbackChanged();
    /** The five knobs show these values (the echo's); a value that is not a number leaves its
        knob, and in SYNC the TIME knob shows the division the echo plays instead. */
    void setKnobsShown (float timeMs, float feedback, float mix, float damp, float output);
    void paintCollapsedStrip (juce::Graphics&);
    bool isSending() const;
    /** The collapsed strip as a paint now would draw it. */
    EffectPanelMotion::Strip stripNow() const;
    juce::Rectangle<int> summaryArea() const;

    /** The division selected in the box (0 when none is). */
    int selectedDivisionId() const;
    float currentMeterLevel() const;

    EffectPanelMotion motion; // what the last paint and tick saw of the parts that move

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayPanel)
};
