#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "engine/KlaxtorAudioProcessor.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"

/**
    The instrument's window content: a fixed design surface of 1524 design units wide, shown at
    one of six interface scales, with the header (screws, logo, MIDI lamp and four buttons)
    painted and placed by the editor and the sections placed on the surface below it.

    The sections' places are laid out already; a place whose section is not built yet holds an
    empty component, so the window keeps its final proportions while the sections arrive.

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

    explicit KlaxtorAudioProcessorEditor (KlaxtorAudioProcessor&);
    ~KlaxtorAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Lays out the section places on the design surface, then the header buttons. */
    void layoutContent();

    /** Sizes the design surface and the editor from the processor's scale and the sections'
        expanded states, then lays everything out again. */
    void applyInterfaceScale();

    /** Lowers the processor's scale, if needed, so the full window fits the main display. */
    void pickFittingInterfaceScale();

    /** The start-scale rule on its own: the scale to start at, given the scale restored with
        the session and the user area of the main display. It never raises the scale. */
    static float pickFittingInterfaceScale (float restoredScale, juce::Rectangle<int> userArea);

    /** The design height for the sections' expanded states: 538, 362, 408 or 232. */
    static int designHeightFor (bool sirenExpanded, bool effectsExpanded);

    /** The interface size menu: one item per size, the current one ticked. */
    juce::PopupMenu createInterfaceSizeMenu() const;
    /** Shows the interface size menu under its header button. */
    void showInterfaceSizeMenu();
    /** What a choice from the interface size menu does (0: dismissed, nothing changes). */
    void interfaceSizeChosen (int menuResult);

    /** What the siren section's expand glyph does: the window grows or shrinks with it. */
    void setSirenSectionExpanded (bool shouldBeExpanded);
    /** What the echo's or the reverb's expand glyph does: the two always share one state. */
    void setEffectsRowExpanded (bool shouldBeExpanded);
    bool isSirenSectionExpanded() const noexcept { return sirenExpanded; }
    bool isEffectsRowExpanded() const noexcept { return fxExpanded; }

    /** The design surface that holds the sections, scaled as a whole. */
    juce::Component& getDesignSurface() noexcept { return content; }

    void timerCallback() override;

private:
    static void drawScrew (juce::Graphics&, float centreX, float centreY, float radius, float angle);

    /** The restored scale, read defensively: a value that is not finite counts as 100 %, and
        anything outside the session's range is brought inside it. */
    float currentScale() const noexcept;

    KlaxtorAudioProcessor& processor;
    juce::SharedResourcePointer<SharedLookAndFeel> lookAndFeel;
    juce::TooltipWindow tooltipWindow{this, 600};
    juce::Component content;

    // The sections' places, in the order they are stacked on the design surface. Each stays an
    // empty component until its section exists: siren section, echo, reverb, master strip, pads.
    std::unique_ptr<juce::Component> sirenPanel;
    std::unique_ptr<juce::Component> delayPanel;
    std::unique_ptr<juce::Component> reverbPanel;
    std::unique_ptr<juce::Component> masterStrip;
    std::unique_ptr<juce::Component> padBank;

    bool sirenExpanded = true; // stands for the siren section's own expanded state
    bool fxExpanded = false;   // the echo-and-reverb row; it starts collapsed

    juce::TextButton scaleButton{"100%"};
    juce::TextButton helpButton{"?"};
    juce::TextButton learnButton{"MIDI LEARN"};
    juce::TextButton settingsButton{"SETTINGS"};

    juce::Component helpOverlay; // place of the quick guide, covering the design surface

    bool midiLedLit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlaxtorAudioProcessorEditor)
};

/** The 128 x 128 logo that the siren section draws; decoded once, on first use. */
const juce::Image& getLogoImage();

/** In the standalone application, enables every MIDI input device; elsewhere does nothing. */
void enableAllMidiInputs();
