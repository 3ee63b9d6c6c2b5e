#include "CoveringWindowWatch.h"

#include <algorithm>
#include <utility>

CoveringWindowWatch::CoveringWindowWatch (juce::Component& c) : component (c) {}

void CoveringWindowWatch::look()
{
    std::swap (covers, coversBefore);
    findCovers();

    for (const auto& before : coversBefore)
        if (!coversNow (before))
            repaintUncovered (before);

    coversBefore.clear();
}

void CoveringWindowWatch::findCovers()
{
    covers.clear();

    // Off the screen the window is covered by nothing.
    auto* ownWindow = component.getTopLevelComponent();
    if (ownWindow == nullptr || ownWindow->getPeer() == nullptr)
        return;

    auto& desktop = juce::Desktop::getInstance();
    juce::Rectangle<int> onScreen; // asked only when another window is there

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);

        if (window == ownWindow || !window->isVisible())
            continue;

        if (onScreen.isEmpty())
            onScreen = ownWindow->getScreenBounds();

        // A dialog's title bar and border are the desktop's, drawn around it.
        auto windowOnScreen = window->getScreenBounds();
        if (auto* peer = window->getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                windowOnScreen = frame->addedTo (windowOnScreen);

        const auto covered = windowOnScreen.getIntersection (onScreen);

        if (!covered.isEmpty())
            covers.push_back ({window, ownWindow, ownWindow->getLocalArea (nullptr, covered)});
    }
}

bool CoveringWindowWatch::coversNow (const Cover& before) const
{
    // A window that has gone covers nothing, whatever may since have taken its place in memory.
    if (before.window == nullptr)
        return false;

    return std::any_of (covers.begin(), covers.end(),
                        [&before] (const Cover& now)
                        {
                            return now.window.getComponent() == before.window.getComponent() &&
                                   now.under.getComponent() == before.under.getComponent() && now.area == before.area;
                        });
}

void CoveringWindowWatch::repaintUncovered (const Cover& before)
{
    auto* window = before.under.getComponent();

    // The component's window has gone: nothing of it is left to show.
    if (window == nullptr)
        return;

    // At a fractional scale the covered part may round a pixel short on either side.
    const auto inComponent = component.getLocalArea (window, before.area).getIntersection (component.getLocalBounds());

    if (!inComponent.isEmpty())
        component.repaint (inComponent.expanded (1));

    if (window == &component)
        return;

    // The frame around the component is the window's to paint.
    juce::RectangleList<int> frame (before.area.expanded (1).getIntersection (window->getLocalBounds()));
    frame.subtract (window->getLocalArea (&component, component.getLocalBounds()));

    for (const auto& part : frame)
        window->repaint (part);
}
