#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fqt
{
// The small triangle buttons beside a preset screen that step to the previous (up) or
// next (down) preset. No caption; the panels set its tooltip and component ID.
// Message thread only.
class StepArrowButton : public juce::TextButton
{
public:
    explicit StepArrowButton (bool pointsDownwards);
    ~StepArrowButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool pointsDown = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepArrowButton)
};
} // namespace fqt
