#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The instrument's palette: near-black grounds, cream text, brown outlines and
// one amber accent. Values are ARGB; wrap them in juce::Colour where needed.
// Drawing code names these instead of repeating literals that several painters share.
namespace TromvaleColours
{
// clang-format off
    // Grounds
    constexpr juce::uint32 panelGround   = 0xff0a0a0a; // panels, popup menus, alert windows
    constexpr juce::uint32 windowGround  = 0xff111111; // window, lists, scroll bars, text editors
    constexpr juce::uint32 controlGround = 0xff121212; // buttons, combo boxes, table headers
    constexpr juce::uint32 slotBlack     = 0xff020604; // slots behind meters and linear sliders

    // Text and lines
    constexpr juce::uint32 cream         = 0xffe8dcc8; // all ordinary text
    constexpr juce::uint32 brownOutline  = 0xff3a3028; // outlines of panels and fields
    constexpr juce::uint32 greyGlyph     = 0xffaaaaaa; // expand glyph, idle step arrows

    // Accents
    constexpr juce::uint32 amber         = 0xffffb41f; // the one accent of the scheme
    constexpr juce::uint32 ringGreen     = 0xff74cc3e; // knob ring when a knob names no colour
    constexpr juce::uint32 ringDimmed    = 0xff1a2a10; // knob ring drawn dim
    constexpr juce::uint32 screenGreen   = 0xff33dd77; // arrows on a preset screen
    constexpr juce::uint32 learnBlue     = 0xff00aaff; // the MIDI-learn pulse

    // One entry of the colour scheme the look-and-feel installs over the framework's dark scheme.
    struct SchemeEntry
    {
        int colourId;
        juce::uint32 argb;
    };

    // In the order the constructor applies them.
    inline const SchemeEntry scheme[] = {
        { juce::ResizableWindow::backgroundColourId,          windowGround },
        { juce::Label::textColourId,                          cream },
        { juce::Label::backgroundColourId,                    0x00000000 },
        { juce::ComboBox::backgroundColourId,                 controlGround },
        { juce::ComboBox::outlineColourId,                    brownOutline },
        { juce::ComboBox::textColourId,                       cream },
        { juce::ComboBox::arrowColourId,                      amber },
        { juce::PopupMenu::backgroundColourId,                panelGround },
        { juce::PopupMenu::textColourId,                      cream },
        { juce::PopupMenu::highlightedBackgroundColourId,     0x4c8a8a8a },
        { juce::ScrollBar::thumbColourId,                     brownOutline },
        { juce::Slider::thumbColourId,                        amber },
        { juce::Slider::trackColourId,                        0x66ffb41f },
        { juce::TextButton::buttonColourId,                   controlGround },
        { juce::TextButton::buttonOnColourId,                 0x40ffb41f },
        { juce::TextButton::textColourOffId,                  cream },
        { juce::TextButton::textColourOnId,                   amber },
        { juce::ListBox::backgroundColourId,                  windowGround },
        { juce::ListBox::outlineColourId,                     brownOutline },
        { juce::TableHeaderComponent::backgroundColourId,     controlGround },
        { juce::TableHeaderComponent::textColourId,           cream },
        { juce::TableHeaderComponent::outlineColourId,        brownOutline },
        { juce::ScrollBar::backgroundColourId,                windowGround },
        { juce::AlertWindow::backgroundColourId,              panelGround },
        { juce::AlertWindow::textColourId,                    cream },
        { juce::AlertWindow::outlineColourId,                 0x8c888888 },
        { juce::TextEditor::backgroundColourId,               windowGround },
        { juce::TextEditor::textColourId,                     amber },
        { juce::TextEditor::highlightColourId,                0x4cffb41f },
        { juce::TextEditor::outlineColourId,                  brownOutline },
        { juce::TextEditor::focusedOutlineColourId,           0xb2ffb41f },
    };
// clang-format on
} // namespace TromvaleColours
