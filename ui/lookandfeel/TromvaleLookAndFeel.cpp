#include "TromvaleLookAndFeel.h"

#include "SliderDrawing.h"

TromvaleLookAndFeel::TromvaleLookAndFeel()
{
    for (const auto& entry : TromvaleColours::scheme)
        setColour (entry.colourId, juce::Colour (entry.argb));
}

juce::Typeface::Ptr TromvaleLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = resolveEmbeddedTypeface (font))
        return face;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
juce::AlertWindow* TromvaleLookAndFeel::createAlertWindow (const juce::String& title,
                                                          const juce::String& message,
                                                          const juce::String& button1,
                                                          const juce::String& button2,
                                                          const juce::String& button3,
                                                          juce::MessageBoxIconType iconType,
                                                          int numButtons,
                                                          juce::Component* associatedComponent)
{
    // The base grows the window by 50 px and moves its buttons 25 px right and 40 px down.
    auto* window = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3,
                                                            iconType, numButtons, associatedComponent);

    // Dialog buttons wear the header-button identity; their face still follows the alert
    // window they sit in.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setComponentID ("header");

    return window;
}

juce::Font TromvaleLookAndFeel::getAlertWindowTitleFont()
{
    return juce::Font ("Helvetica Neue", 17.0f, juce::Font::bold);
}

juce::Font TromvaleLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font ("Helvetica Neue", 13.5f, juce::Font::plain);
}

juce::Font TromvaleLookAndFeel::getAlertWindowFont()
{
    return getAlertWindowMessageFont();
}

juce::Font TromvaleLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font ("Helvetica Neue", 11.0f, juce::Font::bold);
}

//==============================================================================
void TromvaleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider& slider)
{
    drawTromvaleKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

void TromvaleLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    drawTromvaleLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}
