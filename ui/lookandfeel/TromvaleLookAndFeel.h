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
    // Buttons: faces and captions chosen by identifier, caption, parent and size (first
    // matching rule wins, see ButtonStyleKeys); the colour the framework passes is ignored.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    //==============================================================================
    // Alert windows: the framework's standard window, 50 px larger about its centre,
    // buttons moved 25 px right and 40 px down and identified "header".
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    // Dark rounded box with a grey rim and cream text; no icon.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    juce::Font getAlertWindowTitleFont() override;   // "Helvetica Neue" 17 bold
    juce::Font getAlertWindowMessageFont() override; // "Helvetica Neue" 13.5 plain
    juce::Font getAlertWindowFont() override;        // same as the message font

    //==============================================================================
    // Popup menus: dark ground, amber highlight bar and ticks.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override; // "Helvetica Neue" 14 plain
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    //==============================================================================
    // Combo boxes ("preset_screen" and "line_screen" take screen looks) and labels
    // ("valueLabel" and a slider's text box are monospaced read-outs).
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override; // "Helvetica Neue" 11 bold
    void drawLabel (juce::Graphics&, juce::Label&) override;

    //==============================================================================
    // Tooltips, call-outs and the framework's own windows.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    //==============================================================================
    // Knobs and linear sliders, styled by the slider's component ID and properties.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TromvaleLookAndFeel)
};
