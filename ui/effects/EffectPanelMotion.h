#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/lookandfeel/ShownState.h"

/**
    What moves on a collapsible effect panel (the echo's, the reverb's) without the panel being
    told: the accent bar, lit while a send is on, and, while the panel is collapsed, the level
    strip's lit cells with their pulse and the one-line summary of the engine's settings. The
    panel's paint reports what it drew each part from; its timer hands over what it would draw
    now and only the parts that would change are repainted.

    Message thread only.
*/
class EffectPanelMotion
{
public:
    /** The collapsed level strip: how many of its cells are lit and, while any is, how bright. */
    struct Strip
    {
        int lit = 0;
        float pulse = 0.0f; // 0 while nothing is lit: the unlit cells never pulse

        bool operator== (const Strip& o) const { return lit == o.lit && pulse == o.pulse; }
    };

    /** The strip for `lit` cells lit, at brightness `pulseNow` (ignored while none is). */
    static Strip stripFor (int lit, float pulseNow) noexcept { return {lit, lit > 0 ? pulseNow : 0.0f}; }

    /** Where a collapsed panel of that size draws its level strip. */
    static juce::Rectangle<float> stripBounds (float width, float height) noexcept;

    void paintedAccent (bool sending) { accent.painted (sending); }
    void paintedStrip (const Strip& strip) { levels.painted (strip); }
    void paintedSummary (const juce::String& text) { summary.painted (text); }

    /** A tick of `panel`: repaints the accent bar, the strip and the summary (in `summaryArea`)
        where what they would show now differs from what is shown. */
    void repaintWhatMoved (juce::Component& panel, bool expanded, bool sending, const Strip& strip,
                           const juce::String& summaryText, juce::Rectangle<int> summaryArea);

private:
    ShownState<bool> accent;
    ShownState<Strip> levels;
    ShownState<juce::String> summary;
};
