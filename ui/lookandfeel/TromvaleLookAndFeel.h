#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "TromvaleColours.h"
#include "UiFonts.h"

// The instrument's one look-and-feel: the framework's dark scheme recoloured in near-black,
// cream and amber, with its own knobs, sliders and alert-window layout. One instance per
// process, held by SharedLookAndFeel and installed as the framework's default while any
// editor is open, so menus, dialogs and the standalone window share the look.
// Message thread only.
class TromvaleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The framework's dark scheme, then the scheme of TromvaleColours in table order.
    TromvaleLookAndFeel();
    ~TromvaleLookAndFeel() override = default;

    // Fonts naming the UI typeface or the default monospaced one are drawn with the embedded
    // faces when the machine lacks them; every other font as the framework does.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    //==============================================================================
    // Alert windows: the framework's standard window, 50 px larger about its centre,
    // buttons moved 25 px right and 40 px down and identified "header".
    juce::AlertWindow* createAlertWindow (const juce::String& title,
                                          const juce::String& message,
                                          const juce::String& button1,
                                          const juce::String& button2,
                                          const juce::String& button3,
                                          juce::MessageBoxIconType iconType,
                                          int numButtons,
                                          juce::Component* associatedComponent) override;

    juce::Font getAlertWindowTitleFont() override;   // "Helvetica Neue" 17 bold
    juce::Font getAlertWindowMessageFont() override; // "Helvetica Neue" 13.5 plain
    juce::Font getAlertWindowFont() override;        // same as the message font

    //==============================================================================
    juce::Font getComboBoxFont (juce::ComboBox&) override; // "Helvetica Neue" 11 bold

    //==============================================================================
    // Knobs and linear sliders, styled by the slider's component ID and properties.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TromvaleLookAndFeel)
};
