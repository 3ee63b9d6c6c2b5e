// The standalone application's window when the editor changes size in it: a document window on
// the desktop holding the editor, grown and shrunk with it from its top left corner, as the
// framework's standalone wrapper does. Needs a display; the displays the window is measured
// against are the test's own, so that any screen size can be tried on the one virtual screen.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "unit/DesktopWindows.h"

namespace
{
using Editor = KlaxtorAudioProcessorEditor;

// For its life, the framework knows the displays given (user areas, the first one the main
// display) in place of the real ones. Windows still go where they are told on the real screen;
// only what the instrument learns about the displays changes.
class PretendDisplays
{
public:
    explicit PretendDisplays (const std::vector<juce::Rectangle<int>>& userAreas) :
        displays (const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays())), real (displays.displays)
    {
        displays.displays.clearQuick();

        for (const auto& area : userAreas)
        {
            auto display = real.getFirst();
            display.isMain = displays.displays.isEmpty();
            display.totalArea = area;
            display.userArea = area;
            display.topLeftPhysical = area.getTopLeft();
            display.scale = 1.0;
            displays.displays.add (display);
        }
    }

    ~PretendDisplays() { displays.displays = real; }

private:
    juce::Displays& displays;
    const juce::Array<juce::Displays::Display> real;

    JUCE_DECLARE_NON_COPYABLE (PretendDisplays)
};

struct StandaloneWindowPlacement : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;

    void SetUp() override
    {
        if (!testing_support::canOpenDesktopWindows())
            GTEST_SKIP() << "the window needs a display and a JUCE application";
    }
};

// Where the window starts, at 100 % with the echo and reverb row collapsed, on the main display.
enum class Start
{
    centred,      // where the standalone application first shows it
    nearTopLeft,  // 100 pixels in from the display's top left corner
    onBottomEdge, // centred across, its foot on the display's foot
};

// Where it is expected after the change.
enum class End
{
    whereItWas,
    againstRightEdge, // moved left only, its right edge on the display's
    againstBottom,    // moved up only, its foot on the display's foot
};

struct Case
{
    const char* what;
    std::vector<juce::Rectangle<int>> displays;
    Start start;
    int percent;     // the size chosen, or 0 for the echo row opened instead
    bool standalone; // false: the editor stands alone on the desktop, as in a host's window
    End end;
};

juce::Point<int> startOf (Start start, juce::Rectangle<int> area, juce::Rectangle<int> window)
{
    switch (start)
    {
        case Start::centred:
            return {area.getCentreX() - window.getWidth() / 2, area.getCentreY() - window.getHeight() / 2};
        case Start::nearTopLeft:
            return area.getTopLeft() + juce::Point<int> (100, 100);
        case Start::onBottomEdge:
            return {area.getCentreX() - window.getWidth() / 2, area.getBottom() - window.getHeight()};
    }

    return {};
}
} // namespace

TEST_F (StandaloneWindowPlacement, AfterASizeChangeAWindowThatFitsTheDisplayLiesWhollyOnIt)
{
    const juce::Rectangle<int> wide (0, 0, 2560, 1440), fullHd (0, 0, 1920, 1080);
    const juce::Rectangle<int> wideOnTheRight (2560, 0, 2560, 1440);

    // clang-format off
    const Case cases[] = {
        { "150 % from the centre of a 2560 x 1440 display", { wide }, Start::centred, 150, true, End::againstRightEdge },
        { "150 % where the window still fits", { wide }, Start::nearTopLeft, 150, true, End::whereItWas },
        { "the echo row opened on the display's foot", { wide }, Start::onBottomEdge, 0, true, End::againstBottom },
        { "150 % on a display too narrow for it", { fullHd }, Start::centred, 150, true, End::whereItWas },
        { "150 % reaching onto a second display", { wide, wideOnTheRight }, Start::centred, 150, true, End::whereItWas },
        { "150 % in a host's window, the host's to place", { wide }, Start::centred, 150, false, End::whereItWas },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const PretendDisplays pretend (c.displays);
        const auto area = c.displays.front();

        Editor editor (processor);
        editor.interfaceSizeChosen (100);
        editor.setEffectsRowExpanded (false);

        juce::DocumentWindow window ("Fenmarq Siren", juce::Colours::black, juce::DocumentWindow::closeButton);
        juce::Component& placed = c.standalone ? static_cast<juce::Component&> (window) : editor;

        if (c.standalone)
        {
            window.setUsingNativeTitleBar (false);
            window.setContentNonOwned (&editor, true);
        }

        placed.setTopLeftPosition (startOf (c.start, area, placed.getBounds()));
        placed.addToDesktop (c.standalone ? window.getDesktopWindowStyleFlags() : 0);
        placed.setVisible (true);
        const auto before = placed.getBounds();

        if (c.percent > 0)
            editor.interfaceSizeChosen (c.percent);
        else
            editor.setEffectsRowExpanded (true);

        const auto after = placed.getBounds();
        ASSERT_GT (after.getWidth() * after.getHeight(), before.getWidth() * before.getHeight()) << "it has grown";

        switch (c.end)
        {
            case End::whereItWas:
                EXPECT_EQ (after.getPosition().toString(), before.getPosition().toString());
                break;
            case End::againstRightEdge:
                EXPECT_EQ (after.getPosition().toString(),
                           juce::Point<int> (area.getRight() - after.getWidth(), before.getY()).toString());
                EXPECT_TRUE (area.contains (after)) << after.toString();
                break;
            case End::againstBottom:
                EXPECT_EQ (after.getPosition().toString(),
                           juce::Point<int> (before.getX(), area.getBottom() - after.getHeight()).toString());
                EXPECT_TRUE (area.contains (after)) << after.toString();
                break;
        }

        placed.setVisible (false);
        window.clearContentComponent();
    }
}
