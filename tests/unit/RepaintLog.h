#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** The areas a component and everything inside it ask to have repainted, in the component's
    own coordinates: what a window would repaint. Installed as the top component's cached
    image, it sees every request that climbs to the top; it paints nothing itself (a component
    without a parent never paints through its cached image). */
class RepaintLog : public juce::CachedComponentImage
{
public:
    /** Starts logging the requests that reach `top`, which owns the log from then on. The
        requests only climb through visible components, so `top` is made visible. */
    static RepaintLog& attachTo (juce::Component& top)
    {
        auto* log = new RepaintLog (top);
        top.setCachedComponentImage (log);
        top.setVisible (true);
        return *log;
    }

    /** What was asked since the last clear. */
    const juce::RectangleList<int>& area() const noexcept { return asked; }
    bool isEmpty() const noexcept { return asked.isEmpty(); }
    void clear() { asked.clear(); }

    /** Paints what was asked into `picture`, over what it showed, as a window does; then clears. */
    void paintAskedInto (juce::Image& picture)
    {
        if (!asked.isEmpty())
        {
            juce::Graphics g (picture);
            g.reduceClipRegion (asked);
            component.paintEntireComponent (g, true);
        }

        clear();
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        asked.add (r.getIntersection (component.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintLog (juce::Component& top) : component (top) {}

    juce::Component& component;
    juce::RectangleList<int> asked;
};

/** The whole of `c` painted afresh, as a window shows it when it opens. */
inline juce::Image freshPicture (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

} // namespace testing_support
