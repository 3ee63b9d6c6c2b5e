#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "engine/KlaxtorAudioProcessor.h"
#include "ui/editor/CoveringWindowWatch.h"
#include "ui/editor/EditorFocusTraverser.h"
#include "ui/editor/MasterStrip.h"
#include "ui/editor/PadBank.h"
#include "ui/editor/PressTakesKeys.h"
#include "ui/editor/SirenPanel.h"
#include "ui/effects/DelayPanel.h"
#include "ui/effects/ReverbPanel.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"
#include "ui/lookandfeel/ShownState.h"

/**
    The instrument's window content: a fixed design surface of 1524 design units wide, shown at
    one of six interface scales, with the header (screws, logo, MIDI lamp and four buttons)
    painted and placed by the editor and the sections placed on the surface below it.

    Every 33 ms the editor takes the processor's flags, refreshes the sections, drives the MIDI
    lamp, lights the pads from the engine, repaints what a closed menu, call-out or dialog of
    the program uncovered, takes the keys back from a control that no longer shows, polls the
    computer keyboard and has the display's events that were read while the program waited on
    the display handled; pads and keys meet in one dispatcher, handlePadAction.

    MIDI learn: with MIDI LEARN on, a click on a control of this editor arms its learn target
    and the first MIDI event with a value of at least 1 binds to it; a right click unmaps it.
    Such a click does nothing else: the pad does not play, the knob does not move.
    Every mapped control shows its binding in a badge, a learned one flashes green and a toast
    names the binding.

    Message thread only.
*/
class KlaxtorAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int designWidth = 1524;
    static constexpr int designHeightExpanded = 538; // every section expanded
    static constexpr int sirenCollapsedSaving = 176;
    static constexpr int effectsCollapsedSaving = 130;

    /** The fit search order of the start-scale rule. */
    static constexpr std::array<float, 6> interfaceScales{1.5f, 1.25f, 1.1f, 1.0f, 0.9f, 0.75f};
    /** The items of the interface size menu. */
    static constexpr std::array<int, 6> interfaceScalePercents{75, 90, 100, 110, 125, 150};

    /** The quick guide: the computer keys, the fixed MIDI note map and a few playing tips on a
        translucent page over the whole design surface. It scales with the surface; any click
        on it hides it. Its texts and layout live in HelpOverlay.cpp. */
    class HelpOverlay : public juce::Component
    {
    public:
        HelpOverlay() = default;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

        /** One column: its header, then a line every 20 units, taken from the top of `area`. */
        static void paintColumn (juce::Graphics&, juce::Rectangle<int>& area, const juce::String& header,
                                 const juce::StringArray& lines);

        struct Column
        {
            const char* header;
            juce::StringArray lines;
        };

        static const char* const title;
        static const std::array<Column, 3> columns; // KEYS, MIDI, TIPS

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpOverlay)
    };

    explicit KlaxtorAudioProcessorEditor (KlaxtorAudioProcessor&);
    ~KlaxtorAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Lays out the section places on the design surface, then the header buttons. */
    void layoutContent();

    /** Sizes the design surface and the editor from the processor's scale and the sections'
        expanded states, then lays everything out again. A standalone window that has changed
        size and would fit its display is moved, if need be, to lie wholly on it. */
    void applyInterfaceScale();

    /** Lowers the scale the window is shown at, if needed, so the full window fits the main
        display. The session's scale stays the user's choice: a project saved at 150 % and
        opened on a smaller screen still says 150 % when it is saved again. */
    void pickFittingInterfaceScale();

    /** The start-scale rule on its own: the scale to start at, given the scale restored with
        the session and the user area of the main display. It never raises the scale. */
    static float pickFittingInterfaceScale (float restoredScale, juce::Rectangle<int> userArea);

    /** The design height for the sections' expanded states: 538, 362, 408 or 232. */
    static int designHeightFor (bool sirenExpanded, bool effectsExpanded);

    /** The interface size menu: one item per size, the current one ticked, and the sizes whose
        full window does not fit the user area of the display that shows the editor (or of the
        main display) greyed out. */
    juce::PopupMenu createInterfaceSizeMenu() const;

    /** The same menu for the size in use and a display's user area; with no display known,
        every size is offered. */
    static juce::PopupMenu createInterfaceSizeMenu (int currentPercent, std::optional<juce::Rectangle<int>> userArea);
    /** Shows the interface size menu under its header button. */
    void showInterfaceSizeMenu();
    /** What a choice from the interface size menu does (0: dismissed, nothing changes). */
    void interfaceSizeChosen (int menuResult);

    /** What the siren section's expand glyph does: the window grows or shrinks with it. */
    void setSirenSectionExpanded (bool shouldBeExpanded);
    /** What the echo's or the reverb's expand glyph does: the two always share one state. */
    void setEffectsRowExpanded (bool shouldBeExpanded);
    bool isSirenSectionExpanded() const noexcept { return sirenPanel->expanded; }
    bool isEffectsRowExpanded() const noexcept { return fxExpanded; }

    /** The design surface that holds the sections, scaled as a whole. */
    juce::Component& getDesignSurface() noexcept { return content; }
    /** The quick guide, hidden until "?" shows it. */
    HelpOverlay& getQuickGuide() noexcept { return helpOverlay; }

    /** The heartbeat: flags, refresh, MIDI lamp, pad lights, learn animation, what closed
        windows uncovered, keyboard, the display's events read early. */
    void timerCallback() override;

    /** The window's focus order: Tab and presses reach only controls on the screen, and a press
        on anything that takes no keys itself gives them to the editor (EditorFocusTraverser,
        PressTakesKeys). */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Takes the keys back from a control that no longer shows: a section collapsed under it,
        or its section laid it out with no area. */
    void takeKeysFromHiddenControl();

    /** Reads every polled key once and acts on the keys whose state changed since the last tick.
        While a text field has the keyboard focus the keys are typing, not playing: each reads
        as released until it has been let go with no field focused. */
    void pollKeyboard();

    /** A latching key, read as `down` at this tick: each press flips its pad once, however long
        the key is held. */
    void pollLatchingKey (bool down, bool& keyDownFlag, PadBank::PadId pad);

    /** A pad press (down) or release; for HOLD, INF and MUTE `down` is the new latch state. */
    void handlePadAction (PadBank::PadId pad, bool down);

    /** Whether the keyboard poll may read keys: the window holding the editor has focus.
        Empty: asks the window. Tests put their own focus here. */
    std::function<bool()> keyboardFocusSource;
    /** Whether a key (by key code) is held. Empty: asks the framework. Tests put their own keys here. */
    std::function<bool (int keyCode)> keyStateSource;

    /** How many keys the editor polls: SPACE, W, S, R, D, E, H, I, M, C and 1 to 4. */
    static constexpr size_t numPolledKeys = 14;

    //==============================================================================
    // MIDI learn

    /** What the MIDI LEARN button does: switches learn mode on or off as the button now stands. */
    void toggleMidiLearn();

    /** A press on a control of this editor while learn mode is on: a left click arms its
        target, a right click removes the target's first mapping. */
    void handleLearnClick (juce::Component* clicked, bool rightButton);

    /** The mapper's learned callback: flash, toast, and learn mode stays on. */
    void handleMidiLearned (const juce::String& targetId, int number, int channel);

    /** The learn target of a control: the first one found from it up through its parents;
        empty when it cannot be learned. */
    juce::String findLearnTarget (const juce::Component* c) const;

    /** The learn target named by a component identifier; empty for any other identifier. */
    static juce::String learnTargetForComponentId (const juce::String& componentId);

    /** The control can be learned and some mapping drives its target. */
    bool isComponentLearnMapped (const juce::Component* c) const;

    /** Flash, toast, mapping badges and the armed outline, over everything else. */
    void paintOverChildren (juce::Graphics&) override;

    /** Strength 0..1 of a learn flash ending at `untilMs`, at `nowMs` (pulse included). */
    static float learnFlashAlpha (double untilMs, double nowMs) noexcept;
    /** Strength 0..1 of a learn toast ending at `untilMs`: full, then a fade over its last 400 ms. */
    static float learnToastAlpha (double untilMs, double nowMs) noexcept;

    /** The toast's text while it shows; empty otherwise. */
    const juce::String& getLearnToastText() const noexcept { return toastText; }
    /** The control flashing after a learn, while the flash lasts. */
    juce::Component* getLearnFlashTarget() const noexcept { return flashTarget.getComponent(); }
    /** The layer that takes learn clicks over the design surface; null while learn mode is off. */
    juce::Component* getLearnClickCatcher() const noexcept;
    juce::TextButton& getLearnButton() noexcept { return learnButton; }

    /** Milliseconds now, for the flash and the toast. Empty: the framework's high-resolution
        counter. Tests put their own clock here. */
    std::function<double()> learnClockSource;

    SirenPanel& getSirenPanel() noexcept { return *sirenPanel; }
    DelayPanel& getDelayPanel() noexcept { return *delayPanel; }
    ReverbPanel& getReverbPanel() noexcept { return *reverbPanel; }
    MasterStrip& getMasterStrip() noexcept { return *masterStrip; }
    PadBank& getPadBank() noexcept { return *padBank; }
    bool isMidiLampLit() const noexcept { return midiLedLit; }

private:
    bool windowHasKeyboardFocus() const;
    bool isPolledKeyDown (int keyCode) const;
    /** Whether a polled key plays at this tick; `typing`: a text field has the keys. */
    bool readPolledKey (size_t index, bool typing);
    static bool isTextFieldFocused();
    void refreshSections();
    void updateMidiLamp();
    void lightPadsFromEngine();
    void hideWrapperOptionsButton();
    /** Moves the standalone application's window, when it reaches past the displays, wholly
        onto the display it is mostly on, if it fits there. */
    void keepWindowOnDisplay();
    /** Lets go of everything the keys and the pads hold, so nothing sounds on once the window is gone. */
    void releaseHeldControls();
    /** Presses or releases one of the siren section's controls by its identifier. */
    void pressSirenControl (const char* controlId, bool down);
    /** INF, from its pad or the I key: freezes the echo loop (on) or lets it go. */
    void freezeEcho (bool on);

    static void drawScrew (juce::Graphics&, float centreX, float centreY, float radius, float angle);

    // MIDI learn (KlaxtorAudioProcessorEditorLearn.cpp)
    /** Learn mode's clear layer over the design surface. It takes the presses that land on a
        control that can be learned, so they arm or unmap it and never reach the control; every
        other press falls through to the control under it. */
    class LearnClickCatcher : public juce::Component, public juce::TooltipClient
    {
    public:
        explicit LearnClickCatcher (KlaxtorAudioProcessorEditor& e) : editor (e) {}

        bool hitTest (int x, int y) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void parentSizeChanged() override;
        /** The tooltip of the control under the pointer, which the layer covers. */
        juce::String getTooltip() override;

    private:
        /** The control a press at `p` (in the surface's, and the layer's, coordinates) would
            reach without the layer. */
        juce::Component* controlAt (juce::Point<int> p) const;

        KlaxtorAudioProcessorEditor& editor;
    };

    /** Constructor step: the learned callback, the editor's own learn targets, the mapped test. */
    void setUpMidiLearn();
    /** Destructor step: takes back what this editor put into the mapper and the process-wide state. */
    void releaseMidiLearn();
    void registerLearnTargets();
    void showLearnClickCatcher (bool shouldShow);
    /** The target of one component by itself, without looking at its parents. */
    juce::String learnTargetOf (const juce::Component& c) const;
    bool contains (const juce::Component* c) const;
    /** The control is in this editor and neither it nor a parent up to the editor is hidden. */
    bool showsInThisEditor (const juce::Component* c) const;
    /** Clears the process-wide armed control when it is one of this editor's. */
    void releaseArmedComponent();
    bool isLearnOverlayActive() const;
    double learnNow() const;
    void paintLearnFlash (juce::Graphics&, double now);
    void paintLearnToast (juce::Graphics&, double now);
    void paintLearnMarks (juce::Graphics&, const juce::Component& parent);
    void paintArmedOutline (juce::Graphics&);
    /** A tick of the learn overlay: the controls that pulse, the armed outline, the flash and
        the toast, each where it is drawn; the whole editor when the mappings shown changed. */
    void repaintLearnOverlay();
    void repaintPulsingControls (juce::Component& parent);
    juce::Rectangle<int> learnToastBox() const;
    /** The mappings as learn mode shows them (badges, and which controls still pulse); empty
        while learn mode is off. */
    juce::String learnMarksNow() const;

    /** The scale the window is shown at: the session's, fitted to the display the window
        opened on, or the size last chosen from the menu. */
    float currentScale() const noexcept { return shownScale; }

    KlaxtorAudioProcessor& processor;
    float shownScale = 1.0f;
    juce::SharedResourcePointer<SharedLookAndFeel> lookAndFeel;
    juce::TooltipWindow tooltipWindow{this, 600};
    juce::Component content;

    // The sections, in the order they are stacked on the design surface.
    std::unique_ptr<SirenPanel> sirenPanel;
    std::unique_ptr<DelayPanel> delayPanel;
    std::unique_ptr<ReverbPanel> reverbPanel;
    std::unique_ptr<MasterStrip> masterStrip;
    std::unique_ptr<PadBank> padBank;

    bool fxExpanded = false; // the echo-and-reverb row, shared by both panels; it starts collapsed

    juce::TextButton scaleButton{"100%"};
    juce::TextButton helpButton{"?"};
    juce::TextButton learnButton{"MIDI LEARN"};
    juce::TextButton settingsButton{"SETTINGS"};

    HelpOverlay helpOverlay; // the quick guide, covering the design surface

    // Menus, call-outs and dialogs open as windows of their own over this one; what one covered
    // is repainted when it goes, rather than when the display gets round to asking.
    CoveringWindowWatch coveringWindows{*this};

    // A press on a plate, a caption or a read-out leaves no control inside it with the keys.
    PressTakesKeys pressTakesKeys{*this};

    bool optionsButtonHidden = false;
    int midiLedCountdown = 0;
    bool midiLedLit = false;
    std::array<bool, numPolledKeys> keyDownFlags{};    // one per polled key, in table order
    std::array<bool, numPolledKeys> keysHeldForText{}; // down while a text field had the keys
    bool closing = false;                              // every key reads as released from now on
    std::optional<bool> focusDuringPoll;               // the window's focus, asked once per poll

    std::unique_ptr<LearnClickCatcher> learnClickCatcher;      // made when learn mode first goes on
    juce::Component::SafePointer<juce::Component> flashTarget; // the control flashed after a learn
    double flashUntilMs = 0.0;
    juce::String toastText;
    double toastUntilMs = 0.0;
    ShownState<juce::String> learnMarksShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlaxtorAudioProcessorEditor)
};

/** The 128 x 128 logo that the siren section draws; decoded once, on first use. */
const juce::Image& getLogoImage();

/** In the standalone application, enables every MIDI input device; elsewhere does nothing. */
void enableAllMidiInputs();
