#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "EffectPanelMotion.h"
#include "OutputFilterSetting.h"
#include "ReverbDetailWindow.h"
#include "ui/lookandfeel/KnobComponent.h"
#include "ui/lookandfeel/PresetLibrary.h"
#include "ui/lookandfeel/StepArrowButton.h"
#include "ui/lookandfeel/VUMeter.h"

class SpringReverb;

// The editor's spring-reverb section: REVERB on/off, the crossover bands feeding the tank,
// CRASH, six sound knobs, a stepped output filter with its Q, a return meter and a preset
// screen with arrows. Collapsed, it shows one line: a level strip and the tank's settings.
// Every control writes the reverb directly (setters, or atomic stores) as it moves; opening
// the editor (constructing the panel) writes nothing: the panel shows the tank as it is, and
// its preset screen what `screenName` records.
// Message thread only.
class ReverbPanel : public juce::Component, public juce::Timer
{
public:
    // `reverb` is the processor's tank; `screenName` what the preset screen names, kept by the
    // processor for every window (null: the panel keeps its own). Both must outlive the panel.
    explicit ReverbPanel (SpringReverb* reverb, PresetScreenName* screenName = nullptr);
    ~ReverbPanel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Shows what the reverb now holds (after a session, program or automation changed it) and
    // the name recorded for it, writing nothing back.
    void refreshFromEngine();

    std::function<float()> getMeterLevel;    // the reverb's return level
    std::function<void()> onExpandedChanged; // the expand box was clicked
    bool expanded = false;

    // Preset files: the preset screen's menu, SAVE and LOAD (see PresetLibrary).
    void showPresetMenu();
    juce::PopupMenu createFactoryPresetMenu() const; // ids 10 + row, the current row ticked
    void handlePresetMenuResult (int id, const juce::Array<juce::File>& files);
    void loadPresetFromFile (const juce::XmlElement& preset, const juce::File& file); // LOAD: every setting
    void quickLoadPreset (const juce::XmlElement& preset, const juce::File& file);    // the menu: the sound only

    static constexpr int firstFactoryMenuId = 10;

    // The preset controls are public so that tests can reach them.
    juce::TextButton saveButton{"SAVE"}, loadButton{"LOAD"}, initButton{"INIT"};
    juce::TextButton presetScreen{"PRESET"};
    fqt::StepArrowButton prevPresetArrow{false}, nextPresetArrow{true};
    juce::String presetName;
    int presetIndex = -1;
    PresetLibrary presetLibrary;

private:
    friend struct ReverbPanelTest;

    void buildKnobs();
    void buildOutputFilterBlock();
    void layOutOutputFilterBlock (int cx, int S, int y0, int rowH, int knobY, int V);

    // The settings window is a desktop window of its own: it is built the first time it is
    // shown, never while the editor opens, since a host on a display without a window
    // manager can be ended by the first request a new top-level window makes. Nothing in the
    // instrument shows it yet.
    ReverbDetailWindow& showDetailWindow();

    void setEnabledLook (bool on);
    juce::String collapsedSummaryText() const;
    bool isSending() const;
    /** The collapsed strip as a paint now would draw it. */
    EffectPanelMotion::Strip stripNow() const;
    juce::Rectangle<int> summaryArea() const;

    // Factory sounds
    void applyFactoryPresetToEngine (int index);
    void showFactoryPresetOnKnobs (int index);
    /** The arrows' and the menu's factory sound: applied, shown, named on the screen. */
    void selectFactoryPreset (int index);
    void stepFactoryPreset (int delta);
    void showRecordedName();
    void resetToDefault();
    void setPresetButtonHandler();
    void showSoundOnKnobs();

    // Output filter
    OutputFilterSetting computeOutputFilterSetting (double x) const;
    void applyOutputFilter();
    juce::String outputFilterText (double x) const;
    void updateFilterKnobInterval();
    void styleFilterModeButton (juce::TextButton& button);
    void refreshOutputFilterFromEngine();

    SpringReverb* reverb = nullptr; // not owned
    PresetScreenName ownScreenName; // the record of a panel built without one
    PresetScreenName* screenName;   // not owned

    juce::TextButton reverbToggle{"REVERB"};
    juce::TextButton freezeToggle{"FREEZE"};
    juce::TextButton send1Toggle{"SEND 1"}, send2Toggle{"SEND 2"};
    juce::TextButton settingsButton{"SETTINGS [+]"};
    juce::TextButton bandLowToggle{"LOW"}, bandMidToggle{"MID"}, bandHighToggle{"HIGH"};
    juce::TextButton quickSlots[3];
    std::unique_ptr<KnobComponent> decayKnob, toneKnob, mixKnob, widthKnob, outputKnob, boingKnob, dwellKnob;
    juce::TextButton crashButton{"CRASH"};
    std::unique_ptr<KnobComponent> filterKnob, filterQKnob;
    juce::TextButton morphToggle{"MORPH"}, lowPassToggle{"LP"}, highPassToggle{"HP"}, stepToggle{"STEP"};
    juce::Label filterValueLabel, filterCaptionLabel, qCaptionLabel, qValueLabel;
    bool morphMode = true, stepMode = true;
    std::unique_ptr<ReverbDetailWindow> detailWindow; // built when first shown
    VUMeter vuMeter;
    juce::Rectangle<int> meterCaptionArea;
    juce::Rectangle<int> dividerArea;
    EffectPanelMotion motion; // what the last paint and tick saw of the parts that move

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbPanel)
};
