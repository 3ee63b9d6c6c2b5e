#include "KnobComponent.h"

#include <cmath>

#include "PanelDrawing.h"
#include "TromvaleColours.h"
#include "UiFonts.h"

namespace
{
// The read-out's own colours and measures, apart from the scheme's shared ones.
constexpr juce::uint8 captionAlpha = 0xd9;                        // captions sit a shade behind values
constexpr juce::uint32 editorGround = TromvaleColours::slotBlack; // typing field: near-black with green cast
constexpr juce::uint32 editorText = TromvaleColours::lampOrange;  // typed digits in orange
constexpr juce::uint32 editorOutline = 0xff3a2d14;
constexpr juce::uint32 dotsDefaultGreen = TromvaleColours::ringGreen;

constexpr float captionHeight = 10.0f;
constexpr float readOutHeight = 11.0f;
constexpr float editorFontHeight = 12.0f;

juce::Font readOutFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), readOutHeight, juce::Font::bold);
}

// Short enough to fit under a small knob: thousands as "1.5k", tens as whole numbers
// (truncated, so -12.7 reads -12), small values with two decimals.
juce::String formatReadOut (double v, const juce::String& suffix)
{
    juce::String text;

    if (std::abs (v) >= 1000.0)
        text = juce::String (v / 1000.0, 1) + "k";
    else if (std::abs (v) >= 10.0)
        text = juce::String ((juce::int64) v);
    else
        text = juce::String (v, 2);

    if (suffix.isNotEmpty())
        text << " " << suffix;

    return text;
}
} // namespace

KnobComponent::KnobComponent (const juce::String& title, double minimum, double maximum, double defaultValue,
                              const juce::String& suffixToUse) :
    suffix (suffixToUse)
{
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (minimum, maximum, 0.0);
    slider.setValue (defaultValue, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);

    addAndMakeVisible (titleLabel);
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (TromvaleColours::cream).withAlpha (captionAlpha));
    titleLabel.setFont (juce::Font (getUiTypefaceName(), captionHeight, juce::Font::bold));

    addAndMakeVisible (valueLabel);
    valueLabel.setComponentID ("valueLabel");
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (TromvaleColours::cream));
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000u));
    valueLabel.setFont (readOutFont());
    // Typing replaces a drag only on purpose: a single click must not open the field,
    // and clicking away keeps what was typed.
    valueLabel.setEditable (false, true, false);

    valueLabel.onEditorShow = [this] { prepareValueEditor(); };
    valueLabel.onTextChange = [this]
    {
        resized();
        repaint();
    };
    valueLabel.onEditorHide = [this] { commitValueEditor(); };
    slider.onValueChange = [this] { updateValueLabel(); };

    updateValueLabel();
}

KnobComponent::~KnobComponent()
{
    // An open typing field is torn down with the label; none of its callbacks may reach
    // the slider, which is destroyed first.
    valueLabel.onEditorShow = nullptr;
    valueLabel.onEditorHide = nullptr;
    valueLabel.onTextChange = nullptr;
    slider.onValueChange = nullptr;
}

void KnobComponent::updateValueLabel()
{
    valueLabel.setText (readOutFor (slider.getValue()), juce::dontSendNotification);
}

juce::String KnobComponent::readOutFor (double value) const
{
    return textFromValue ? textFromValue (value) : formatReadOut (value, suffix);
}

void KnobComponent::setLabelColours (juce::Colour titleColour, juce::Colour valueColour)
{
    titleLabel.setColour (juce::Label::textColourId, titleColour);
    valueLabel.setColour (juce::Label::textColourId, valueColour);
    repaint();
}

void KnobComponent::setTextFromValueFunction (std::function<juce::String (double)> function)
{
    textFromValue = std::move (function);
    updateValueLabel();
}

void KnobComponent::setDotsStyle (juce::Colour colour)
{
    slider.setComponentID ("dots");
    slider.setColour (juce::Slider::thumbColourId, colour.getARGB() == 0 ? juce::Colour (dotsDefaultGreen) : colour);
    setLabelColours (juce::Colour (TromvaleColours::cream), juce::Colour (TromvaleColours::cream));
}

void KnobComponent::prepareValueEditor()
{
    auto* editor = valueLabel.getCurrentTextEditor();

    if (editor == nullptr)
        return;

    const juce::Font font (juce::Font::getDefaultMonospacedFontName(), editorFontHeight, juce::Font::plain);
    editor->setFont (font);
    editor->applyFontToAllText (font);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (editorGround));
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (editorText));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (editorOutline));
    editorOpeningText = fullReadOutFor (slider.getValue());
    editor->setText (editorOpeningText, false);
    editor->selectAll();
}

void KnobComponent::commitValueEditor()
{
    const auto text = valueLabel.getText();

    if (valueLabel.isCommittingEntry() && text != editorOpeningText)
        if (const auto typed = valueForText (text))
            slider.setValue (*typed, juce::sendNotificationSync);

    updateValueLabel();
}

void KnobComponent::ValueReadOut::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // The label takes the field's text and then closes it, which runs commitValueEditor.
    const juce::ScopedValueSetter<bool> committingEntry (committing, true);
    juce::Label::textEditorReturnKeyPressed (editor);
}

// The window's order, with the open field standing for the read-out: Tab steps on from the
// read-out itself, as it does from the framework's own label.
class KnobComponent::ValueReadOut::FocusOrder : public juce::ComponentTraverser
{
public:
    FocusOrder (ValueReadOut& r, std::unique_ptr<juce::ComponentTraverser> w) : readOut (r), window (std::move (w)) {}

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        return window->getDefaultComponent (orderHolding (parent));
    }

    juce::Component* getNextComponent (juce::Component* current) override
    {
        return window->getNextComponent (stopFor (current));
    }

    juce::Component* getPreviousComponent (juce::Component* current) override
    {
        return window->getPreviousComponent (stopFor (current));
    }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        return window->getAllComponents (orderHolding (parent));
    }

private:
    bool fieldIsOpen() const { return readOut.getCurrentTextEditor() != nullptr; }

    juce::Component* stopFor (juce::Component* c) const
    {
        return fieldIsOpen() && c == readOut.getCurrentTextEditor() ? &readOut : c;
    }

    // With the field open the read-out holds it alone; Tab past the window's last stop starts
    // again at the window's first, not in the field.
    juce::Component* orderHolding (juce::Component* parent) const
    {
        if (parent == &readOut && fieldIsOpen())
            if (auto* container = readOut.findKeyboardFocusContainer())
                return container;

        return parent;
    }

    ValueReadOut& readOut;
    std::unique_ptr<juce::ComponentTraverser> window;
};

std::unique_ptr<juce::ComponentTraverser> KnobComponent::ValueReadOut::createKeyboardFocusTraverser()
{
    auto* parent = getParentComponent();
    auto window = parent != nullptr ? parent->createKeyboardFocusTraverser() : nullptr;

    if (window == nullptr)
        return juce::Label::createKeyboardFocusTraverser();

    return std::make_unique<FocusOrder> (*this, std::move (window));
}

void KnobComponent::paint (juce::Graphics& g)
{
    if (!valueLabel.isVisible() || valueLabel.getWidth() < 1)
        return;

    const auto well = valueLabel.getBounds().toFloat();
    drawRecessedWell (g, well, 0.08f * well.getWidth(), 1.5f);
}

void KnobComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (w < 8 || h < 8)
        return;

    const int captionH = juce::jmin (h, 13);
    const int rest = h - captionH;
    titleLabel.setBounds (0, titleOnTop ? 0 : rest, w, captionH);

    int areaTop = 0;
    int areaH = rest;

    if (titleOnTop)
    {
        const int gap = juce::jmin (rest, 4);
        areaTop = captionH + gap;
        areaH = rest - gap;
    }

    // The read-out hugs its text, so short values leave the well narrow under the knob.
    const auto text = valueLabel.getText();
    const int measured = (int) std::ceil (readOutFont().getStringWidthFloat (text));
    const int valueW = text.isEmpty() ? juce::jmin (w, 50) : (measured >= 2 ? juce::jmin (w, measured + 18) : 20);
    const int valueH = juce::jmin (areaH, 15);
    valueLabel.setBounds ((w - valueW) / 2, areaTop + areaH - valueH, valueW, 15);

    int knobRoom = areaH - valueH;
    knobRoom -= juce::jmin (knobRoom, 2); // keep the knob off the well
    const int side = juce::jlimit (8, 72, juce::jmin (knobRoom, w));
    slider.setBounds ((w - side) / 2, areaTop + (knobRoom - side) / 2, side, side);
}
