/*
 * Paints popup menus, combo boxes and labels for the look-and-feel. Menu items are drawn and
 * measured with the same getMenuFont, so an ideal width matches the text as drawn, up to the width
 * cap. A combo box whose component ID matches a row of comboScreens gets that screen look; any
 * other gets the plain dark body with the box's own arrow colour. Labels pick a read-out font and
 * colour when isReadoutLabel says so, and use the framework's colours otherwise.
 */
#include "MenuDrawing.h"

#include "LampFaces.h"
#include "TromvaleColours.h"
#include "UiFonts.h"

namespace
{
using juce::Colour;
using juce::jmax;
using juce::jmin;

// The text colour of items that are not active.
constexpr juce::uint32 dimText = 0x997a6b58;
constexpr juce::uint32 shortcutText = TromvaleColours::mutedText;

// Leaves the stroke colour set on the context afterwards.
void strokeOpenPath (juce::Graphics& g, const juce::Path& p, Colour colour, float thickness,
                     juce::PathStrokeType::JointStyle joint, juce::PathStrokeType::EndCapStyle cap)
{
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (thickness, joint, cap));
}

// Green or dark screen looks share the slot, scan lines and arrow; they differ in colours.
struct ComboScreen
{
    // Compared with the combo's component ID; the first row that matches draws the box.
    const char* componentId;
    juce::uint32 ground;
    juce::uint32 rim;
    // The rim's alpha while the box is pressed, and while it is not.
    float rimAlphaDown, rimAlphaUp;
    juce::uint32 glow; // second, faint rim; 0 for none
    juce::uint32 arrow;
};

const ComboScreen comboScreens[] = {
    {"preset_screen", TromvaleColours::slotBlack, 0xff00aa22, 0.4f, 0.22f, 0x0d00ff44, 0xb233dd77},
    {"line_screen", 0xff050505, TromvaleColours::brownOutline, 0.85f, 0.55f, 0, 0xbfaaaaaa},
};
} // namespace

juce::Font getMenuFont()
{
    return juce::Font (getUiTypefaceName(), 14.0f, juce::Font::plain);
}

void drawMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width, h = (float) height;
    g.setGradientFill (juce::ColourGradient (Colour (0xff131313), 0.0f, 0.0f, Colour (0xff111111), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (Colour (0xe63a3028));
    // An outer one-pixel border, then a second line one pixel inside it. The inner size is clamped
    // so menus narrower than 2 px draw nothing negative.
    g.drawRect (0, 0, width, height, 1);
    g.setColour (Colour (0x1affb41f));
    g.drawRect (1, 1, jmax (width - 2, 0), jmax (height - 2, 0), 1);
}

void drawMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                   bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                   const juce::String& shortcutKeyText)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // A separator is a single one-pixel line across the middle, 10 px in from each side.
    if (isSeparator)
    {
        g.setColour (Colour (0xcc3a3028));
        g.fillRect (
            juce::Rectangle<float> ((float) x + 10.0f, (float) y + (float) h / 2.0f, (float) jmax (w - 20, 0), 1.0f));
        return;
    }

    // The highlight box is inset 4 px on the left and right and 1 px at the top and bottom. The
    // text and tick are placed within the same box.
    const int innerW = jmax (w - 8, 0), innerH = jmax (h - 2, 0);
    Colour textColour (isActive ? TromvaleColours::cream : dimText);

    // Only active items highlight; a highlighted inactive item keeps its dim text and no box.
    if (isHighlighted && isActive)
    {
        g.setColour (Colour (0x2effb41f));
        g.fillRoundedRectangle ((float) x + 4.0f, (float) y + 1.0f, (float) innerW, (float) innerH, 4.0f);
        g.setColour (Colour (TromvaleColours::amber));
        g.fillRect (x + 4, y + 1, 3, innerH);
        textColour = Colour (0xffeadfcd);
    }

    const auto font = getMenuFont();
    g.setFont (font);

    if (isTicked)
    {
        // Centred in the inner box using integer division, so odd heights round the tick upward.
        const float ym = (float) (y + 1 + innerH / 2);
        juce::Path tick;
        tick.startNewSubPath ((float) x + 16.0f, ym);
        tick.lineTo ((float) x + 20.0f, ym + 4.0f);
        tick.lineTo ((float) x + 27.0f, ym - 5.0f);
        strokeOpenPath (g, tick, Colour (TromvaleColours::amber), 1.8f, juce::PathStrokeType::curved,
                        juce::PathStrokeType::rounded);
    }

    // The text column narrows its indent on very narrow menus rather than vanish at once.
    const int a = jmax (innerW - 24, 0);
    // Both branches come to min(a, 20) + 12. For example, a = 18 gives 30 either way, and a = 176
    // gives 32.
    const int indent = isTicked ? jmin (a, 16) + 12 + jmin (a - jmin (a, 16), 4) : jmin (a, 20) + 12;
    g.setColour (textColour);
    // The text is clipped with an ellipsis. Its width runs 20 px short of a, leaving room for the
    // submenu arrow.
    g.drawText (text, x + 4 + indent, y + 1, jmax (a - 20, 0), innerH, juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        const int a2 = jmax (w - 24, 0);
        // For example, with w = 200 the arrow starts at x + 178 and its tip is at x + 183. On
        // items 34 px wide or narrower, a2 - min(a2, 10) is zero, so the arrow stays at x + 12.
        const float px = (float) (x + a2 - jmin (a2, 10) + 12), py = (float) y + (float) h / 2.0f;
        juce::Path arrow;
        arrow.startNewSubPath (px, py - 4.0f);
        arrow.lineTo (px + 5.0f, py);
        arrow.lineTo (px, py + 4.0f);
        strokeOpenPath (g, arrow, textColour, 1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    }

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (12.0f));
        g.setColour (Colour (shortcutText));
        // The shortcut is right-aligned in 12 px type across the item, 16 px in from each side,
        // over any long item text.
        g.drawText (shortcutKeyText, x + 16, y, jmax (w - 32, 0), h, juce::Justification::centredRight, true);
    }
}

void getIdealMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                           int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator takes half the standard height, or 10 when the standard height is zero or
        // negative.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    const auto font = getMenuFont();
    // With no standard height the item is 1.3 font heights tall; 14 gives 18.2, rounded to 18. The
    // 72 px added to the text width covers the tick column, indent and arrow, and the width is
    // capped at maximumMenuItemWidth.
    idealHeight = standardMenuItemHeight >= 1 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = jmin ((int) std::ceil (font.getStringWidthFloat (text)) + 72, maximumMenuItemWidth);
}

void drawComboBoxFace (juce::Graphics& g, int width, int height, bool isButtonDown, const juce::ComboBox& box)
{
    if (width <= 4 || width > 4000 || height <= 4 || height > 4000)
        return;

    const float w = (float) width, h = (float) height, t = w - 1.0f, u = h - 1.0f;
    juce::Path arrow;
    // The arrow is a 7 x 6 triangle pointing down, 7 to 14 px from the right edge and vertically
    // centred.
    arrow.addTriangle (w - 14.0f, h / 2.0f - 3.0f, w - 7.0f, h / 2.0f - 3.0f, w - 10.5f, h / 2.0f + 3.0f);

    for (const auto& screen : comboScreens)
    {
        if (box.getComponentID() != screen.componentId)
            continue;

        g.setColour (Colour (screen.ground));
        g.fillRoundedRectangle (0.5f, 0.5f, t, u, 3.0f);
        if (t - 0.5f > 1.5f)
            fillScanLines (g, 1.5f, t - 2.0f, 2.0f, u + 0.5f, Colour (0x12000000));

        // The rim lies half a pixel inside the body's edge.
        const juce::Rectangle<float> rim (1.0f, 1.0f, t - 1.0f, u - 1.0f);
        g.setColour (Colour (screen.rim).withAlpha (isButtonDown ? screen.rimAlphaDown : screen.rimAlphaUp));
        g.drawRoundedRectangle (rim, 3.0f, 0.8f);
        // A glow of 0 means this look has no second rim.
        if (screen.glow != 0)
        {
            g.setColour (Colour (screen.glow));
            g.drawRoundedRectangle (rim, 3.0f, 1.0f);
        }

        g.setColour (Colour (screen.arrow));
        g.fillPath (arrow);
        return;
    }

    const juce::Rectangle<float> body (0.5f, 0.5f, t, u);
    g.setGradientFill (juce::ColourGradient (Colour (isButtonDown ? 0xff1c1c1c : 0xff1f1f1f), t / 2.0f + 0.5f, 0.5f,
                                             Colour (isButtonDown ? 0xff0e0e0e : 0xff101010), t / 2.0f + 0.5f, u + 0.5f,
                                             false));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (Colour (0x993a3028));
    g.drawRoundedRectangle (body, 4.0f, 0.8f);
    // Only the plain look takes its arrow colour from the box; screen looks use the table's
    // colour.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

bool isReadoutLabel (const juce::Label& label)
{
    // The second test catches a slider's own text box, whatever its ID.
    return label.getComponentID() == "valueLabel" ||
           dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr;
}

void drawLabelFace (juce::Graphics& g, juce::Label& label, const juce::Font& labelFont, juce::BorderSize<int> border)
{
    // The background is filled first so the text and outline paint over it.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (!label.isBeingEdited())
    {
        const bool readout = isReadoutLabel (label);
        // A disabled label halves the alpha of its text and of its outline.
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font =
            readout ? juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::bold) : labelFont;
        const auto colour = readout ? Colour (TromvaleColours::cream) : label.findColour (juce::Label::textColourId);

        g.setColour (colour.withMultipliedAlpha (alpha));
        g.setFont (font);
        const auto textArea = border.subtractedFrom (label.getLocalBounds());
        // The line count is how many font heights fit in the text area, and never less than one.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // Drawn in whichever colour the branches above left set.
    g.drawRect (label.getLocalBounds());
}
