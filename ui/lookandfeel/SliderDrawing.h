#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The knob and linear-slider painters behind TromvaleLookAndFeel's slider overrides, kept
// apart so the look-and-feel's core stays readable. Message thread only.
//
// Style keys read from the slider: component IDs "dots" (ring of LED ticks), "filtLP" and
// "filtHP" (arc from the value to the end / from the start), "noring" and the prefix
// "xover_trim_" (larger knob, no ring), "padVolSlider", "padVolSliderPlaying" and
// "xoverFader" (linear variants); properties "ringDimmed" (bool) and "numTicks" (int, 33).

// A machined knob: shadow, knurled body, brushed face, value arc or tick ring, pointer,
// then the learn pulse and the disabled veil. Nothing outside 2 < size <= 4000.
void drawTromvaleKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                       float endAngle, juce::Slider& slider);

// A horizontal slot with an amber fill and a dark thumb, or a vertical fader; both end
// with the learn pulse.
void drawTromvaleLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider);
