#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Painters behind TromvaleLookAndFeel's alert boxes, tooltips, call-out boxes and window
// title bars: near-black grounds with grey rims, cream text and an amber accent.
// Message thread only.

void drawAlertBoxFace (juce::Graphics& g, const juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout);

// Where a tooltip for `tipText` opens: away from the parent area's centre, kept inside it.
juce::Rectangle<int> getTooltipArea (const juce::String& tipText, juce::Point<int> screenPos,
                                     juce::Rectangle<int> parentArea);

void drawTooltipFace (juce::Graphics& g, const juce::String& text, int width, int height);

void drawCallOutFace (juce::Graphics& g, const juce::Path& outline);

// The window's name in capitals, letter-spaced when centred.
void drawTitleBarFace (juce::Graphics& g, const juce::String& title, int w, int h, int titleSpaceX, int titleSpaceW,
                       bool drawTitleTextOnLeft);

// A new shape button for a title bar (owned by the caller); `buttonType` is the window's
// minimise (1), maximise (2) or close (4) button.
juce::Button* makeTitleBarButton (int buttonType);

// Gives the close button its place; minimise and maximise get none and stay unseen.
void placeTitleBarButtons (int titleBarX, int titleBarY, int titleBarW, int titleBarH, juce::Button* closeButton,
                           bool positionTitleBarButtonsOnLeft);
