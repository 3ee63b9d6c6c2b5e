/*
 * Implements a LookAndFeel_V4 subclass whose overrides mostly forward the framework's draw, layout
 * and font requests to free drawing functions. The class keeps no state of its own beyond the
 * colours its constructor writes. Arguments the framework passes but the helpers never receive are
 * dropped here: the background colour, some highlight flags, menu icons and text colours, the
 * call-out image, the window icon, and the minimise and maximise buttons. Font lookups first try
 * the embedded faces and otherwise fall back to the base class.
 */
#include "TromvaleLookAndFeel.h"

#include "ButtonCaptions.h"
#include "ButtonFaces.h"
#include "MenuDrawing.h"
#include "SliderDrawing.h"
#include "WindowDrawing.h"

TromvaleLookAndFeel::TromvaleLookAndFeel()
{
    // Entries are applied in table order, so a later entry with the same colourId wins; ids absent
    // from the table keep the values the LookAndFeel_V4 constructor set.
    for (const auto& entry : TromvaleColours::scheme)
        setColour (entry.colourId, juce::Colour (entry.argb));
}

juce::Typeface::Ptr TromvaleLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // resolveEmbeddedTypeface returns nullptr for fonts it does not replace, and a null pointer
    // tests false here.
    if (auto face = resolveEmbeddedTypeface (font))
        return face;

    // Every font the embedded faces do not cover, such as a named face the machine has, is
    // resolved as the base class does.
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
void TromvaleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The colour argument is dropped, so the face depends only on the button and the two state
    // flags.
    drawButtonFace (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void TromvaleLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                          bool shouldDrawButtonAsDown)
{
    // Only the down state reaches the caption; the highlight flag is dropped.
    drawButtonCaption (g, button, shouldDrawButtonAsDown);
}

void TromvaleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Both state flags are dropped, so the helper must read any hover or down state from the
    // button itself.
    drawToggleButtonFace (g, button);
}

void TromvaleLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                       bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted, bool)
{
    // The component and the down flag are not passed on, so a tick box looks the same pressed or
    // released.
    drawTickBoxFace (g, x, y, w, h, ticked, isEnabled, shouldDrawButtonAsHighlighted);
}

//==============================================================================
juce::AlertWindow* TromvaleLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                           const juce::String& button1, const juce::String& button2,
                                                           const juce::String& button3,
                                                           juce::MessageBoxIconType iconType, int numButtons,
                                                           juce::Component* associatedComponent)
{
    // The base grows the window by 50 px and moves its buttons 25 px right and 40 px down.
    auto* window = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, associatedComponent);

    // Dialog buttons wear the header-button identity; their face still follows the alert
    // window they sit in.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setComponentID ("header");

    return window;
}

void TromvaleLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                        const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    // The alert itself is passed, so the face can read the alert's own state and properties.
    drawAlertBoxFace (g, alert, textArea, textLayout);
}

juce::Font TromvaleLookAndFeel::getAlertWindowTitleFont()
{
    // This name matches getUiTypefaceName, so getTypefaceForFont draws the title with the embedded
    // sans face when the machine lacks Helvetica Neue.
    return juce::Font ("Helvetica Neue", 17.0f, juce::Font::bold);
}

juce::Font TromvaleLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font ("Helvetica Neue", 13.5f, juce::Font::plain);
}

juce::Font TromvaleLookAndFeel::getAlertWindowFont()
{
    // Any text the framework draws with the general alert font matches the message text.
    return getAlertWindowMessageFont();
}

//==============================================================================
void TromvaleLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Width and height are forwarded unchanged; the helper paints the whole menu area itself.
    drawMenuBackground (g, width, height);
}

void TromvaleLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable*, const juce::Colour*)
{
    // The icon and per-item text colour pointers are not forwarded, so menu items are drawn
    // without icons and never in a caller-chosen colour.
    drawMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText);
}

juce::Font TromvaleLookAndFeel::getPopupMenuFont()
{
    return getMenuFont();
}

void TromvaleLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                     int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // Sizes are written through the two reference arguments by the helper; this override only
    // passes them along.
    getIdealMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

//==============================================================================
void TromvaleLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                        juce::ComboBox& box)
{
    // The arrow-button rectangle the framework computes is dropped; the helper has only the box's
    // width and height to lay out from.
    drawComboBoxFace (g, width, height, isButtonDown, box);
}

juce::Font TromvaleLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font ("Helvetica Neue", 11.0f, juce::Font::bold);
}

void TromvaleLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The font and border come through this object's own getters, so an override of getLabelFont
    // or getLabelBorderSize still reaches the drawing.
    drawLabelFace (g, label, getLabelFont (label), getLabelBorderSize (label));
}

//==============================================================================
juce::Rectangle<int> TromvaleLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int> parentArea)
{
    return getTooltipArea (tipText, screenPos, parentArea);
}

void TromvaleLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawTooltipFace (g, text, width, height);
}

void TromvaleLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                                    juce::Image&)
{
    // Only the outline path is used; the call-out box and the cached background image are ignored.
    drawCallOutFace (g, path);
}

void TromvaleLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                      int titleSpaceX, int titleSpaceW, const juce::Image*,
                                                      bool drawTitleTextOnLeft)
{
    // The title text is the window's name; the icon pointer is not passed on, so no icon is drawn.
    drawTitleBarFace (g, window.getName(), w, h, titleSpaceX, titleSpaceW, drawTitleTextOnLeft);
}

juce::Button* TromvaleLookAndFeel::createDocumentWindowButton (int buttonType)
{
    return makeTitleBarButton (buttonType);
}

void TromvaleLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                         int titleBarW, int titleBarH, juce::Button*, juce::Button*,
                                                         juce::Button* closeButton, bool positionTitleBarButtonsOnLeft)
{
    // Only the close button is handed to the helper; the minimise and maximise buttons are left
    // where they are.
    placeTitleBarButtons (titleBarX, titleBarY, titleBarW, titleBarH, closeButton, positionTitleBarButtonsOnLeft);
}

//==============================================================================
void TromvaleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The slider is passed whole so the knob drawing can read its component ID and properties.
    drawTromvaleKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

void TromvaleLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    drawTromvaleLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}
