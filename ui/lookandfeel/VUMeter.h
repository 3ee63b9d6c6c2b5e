#pragma once

#include <atomic>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ShownState.h"

// Two columns of LED segments (left, right) with a dB scale between them and a peak mark
// above each. The owning panel's timer pushes linear peak levels; the meter's own 16 ms
// timer lets the columns fall back smoothly, holds each peak for half a second and then
// lets it sink. The span shown is -48..+6 dB.
// Message thread only.
class VUMeter : public juce::Component, public juce::Timer
{
public:
    VUMeter();
    ~VUMeter() override;

    // Latest linear peak levels. A level that is not a finite number counts as silence.
    void setLevels (float left, float right);

    // How many of `count` segments a linear `level` lights, fractionally: nothing below
    // -88 dB (4e-5), the bottom at -48 dB, 48/54 of the column at 0 dB, all at +6 dB.
    static float levelToPosition (int count, float level) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Applies the ballistics since the previous tick; repaints when a segment or a peak mark
    // comes or goes.
    void timerCallback() override;

    // Desired segment height in px; 0.5 or less gives a fixed 40 segments.
    float segmentPitch = 0.0f;

protected:
    // The high-resolution millisecond clock the ballistics run on; replaced by tests that
    // step time by hand.
    virtual double currentTimeMs() const;

    // What the columns and peak marks show now (channel 0 left, 1 right).
    float getDisplayedLevel (int channel) const noexcept;
    float getPeakLevel (int channel) const noexcept;

private:
    // What the columns show: per channel the lit segments and the peak mark's segment (-1: none).
    struct Picture
    {
        int lit[2]{};
        int peakAt[2]{-1, -1};

        bool operator== (const Picture& o) const
        {
            return lit[0] == o.lit[0] && lit[1] == o.lit[1] && peakAt[0] == o.peakAt[0] && peakAt[1] == o.peakAt[1];
        }
    };

    int segmentCount() const noexcept;
    Picture pictureNow() const noexcept;

    std::atomic<float> targetLevels[2]{{0.0f}, {0.0f}};
    float levels[2]{};
    float peaks[2]{};
    float peakHoldSeconds[2]{};
    double lastTimerMs = 0.0;
    ShownState<Picture> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
