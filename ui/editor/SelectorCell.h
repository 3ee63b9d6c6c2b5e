#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A small lit-or-dark selector of the siren section (its wave buttons, the FQ1 panel's route
    cells): fires on mouse down, repaints as the mouse comes and goes, and draws the face every
    such cell shares. The panel that owns it sets `selected` and repaints it.

    Message thread only.
*/
class SelectorCell : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent& e) override; // calls onClick when set
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    bool selected = false;
    std::function<void()> onClick;
    juce::Colour colour; // the accent it lights in

protected:
    explicit SelectorCell (juce::Colour accent);

    // The face, on `body`: the cell inset by 1.5 pixels and 3 pixels smaller.
    static void fillGround (juce::Graphics& g, juce::Rectangle<float> body, bool lit);
    void fillLitGlow (juce::Graphics& g, juce::Rectangle<float> body) const;  // radial accent and scan rows
    static void outlineEdge (juce::Graphics& g, juce::Rectangle<float> body); // black, just inside

    // Each channel moved toward white, keeping `keep` of its distance from it.
    static juce::Colour brightenedTowardWhite (juce::Colour c, float keep);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectorCell)
};
