#pragma once

#include <array>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/MixerState.h"
#include "ui/lookandfeel/KnobComponent.h"

/**
    The narrow strip beside the siren section: a pair of LED peak meters for the instrument's
    left and right output and, when the strip is tall enough, the siren's LEVEL knob.

    The knob's level comes and goes through getLevel and setLevel, which the editor binds to
    the siren voice; the meters read the output peaks the audio thread stores in the mixer.

    Message thread only (the peaks it reads are atomics written by the audio thread).
*/
class MasterStrip : public juce::Component, public juce::Timer
{
public:
    explicit MasterStrip (MixerState* mixerToShow);
    ~MasterStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** 33 ms: follows the engine level, lets the meters rise at once and fall by 0.82 a tick;
        repaints a column only when its lit segments change. */
    void timerCallback() override;

    /** Pulls the knob to the engine level, unless the user is holding the knob. */
    void syncLevelFromProcessor();

    /** The strip's plate; a title tab is drawn only for a non-empty title. */
    static void paintPlate (juce::Graphics&, juce::Component&, const juce::String& title);

    /** One LED column (0 left, 1 right) lit up to `norm` (0..1) of its height. */
    void paintMeterColumn (juce::Graphics&, int column, float norm) const;

    /** The read-out of the LEVEL knob: "-inf" for silence, else decibels with one decimal. */
    static juce::String levelText (double value);

    /** The share of the meter height (0..1) that a peak lights: -48 dB to +6 dB. */
    static float meterNormFor (float peak) noexcept;

    /** One mark of the dB scale over the meters: its tick's row and the box its number is
        drawn in, which is empty where the number would have no room to be read. */
    struct ScaleMark
    {
        int decibels;
        int tickY;
        juce::Rectangle<int> numberBox;
    };

    /** The marks 0, -12, -24 and -36 dB, from the top, as paint draws them: every mark has its
        tick; a number is drawn only where its box lies inside the meter area, clear of every
        number above it and of every other mark's tick (so a short strip shows fewer numbers,
        never a clump). */
    std::array<ScaleMark, 4> scaleMarks() const;

    /** The font of the scale's numbers. */
    static juce::Font scaleFont();

    std::function<float()> getLevel;
    std::function<void (float)> setLevel;

    MixerState* mixer = nullptr;
    std::unique_ptr<KnobComponent> levelKnob;
    juce::Rectangle<int> meterArea;
    float displayPeakLeft = 0.0f;
    float displayPeakRight = 0.0f;

private:
    /** The segment area (the meter area below its label row) and its segment count. */
    juce::Rectangle<int> segmentArea() const noexcept;
    static int segmentCountFor (int segmentHeight) noexcept;
    /** How many segments of a column a peak lights. */
    int litSegmentsFor (float peak) const noexcept;
    /** What to repaint for a column: its segments, the scale over them, on to the right edge. */
    juce::Rectangle<int> columnArea (int column) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterStrip)
};
