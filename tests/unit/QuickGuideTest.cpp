#include "unit/MouseEvents.h"
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "PixelChecks.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"

// The quick guide: its texts as the musician reads them, how its three columns sit on every
// height of the design surface, and how "?" and any click show and hide it over the window.

using testing_support::countPixels;

namespace
{
using Editor = KlaxtorAudioProcessorEditor;
using Guide = Editor::HelpOverlay;

constexpr int columnX[3] = {60, 528, 996}; // columns of 468 each on the 1524-wide surface
constexpr int columnWidth = 468;
constexpr juce::uint32 veil = 0xe0080604;
constexpr int columnTop = 70, headerHeight = 18, lineHeight = 20;

bool isCreamInk (juce::Colour c)
{
    return c.getRed() > 110 && c.getGreen() > 100 && c.getBlue() > 80;
}

bool isAmberInk (juce::Colour c)
{
    return c.getRed() > 140 && c.getGreen() > 80 && c.getBlue() < 70;
}

// The leftmost column of `area` holding ink, or -1.
int firstInkX (const juce::Image& image, juce::Rectangle<int> area, bool (*ink) (juce::Colour))
{
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (ink (image.getPixelAt (x, y)))
                return x;

    return -1;
}

struct QuickGuideTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<SharedLookAndFeel> look; // draws the guide's typeface

    juce::Image render (int height)
    {
        Guide guide;
        guide.setLookAndFeel (&look->lnf);
        guide.setBounds (0, 0, Editor::designWidth, height);
        auto image = testing_support::blankImage (Editor::designWidth, height);
        {
            juce::Graphics g (image);
            guide.paintEntireComponent (g, false);
        }
        guide.setLookAndFeel (nullptr);
        return image;
    }
};
} // namespace

// The texts stay word for word, spacing included: the spaces line the descriptions up.
TEST_F (QuickGuideTest, TextsAsTheMusicianReadsThem)
{
    EXPECT_STREQ (Guide::title, "FENMARQ SIREN - QUICK GUIDE");

    const struct
    {
        const char* header;
        std::vector<const char*> lines;
    } expected[] = {
        {"KEYS",
         {"SPACE  hold-to-play (TRIGGER)", "H         latch on/off (HOLD)", "W / S   wail fast / slow",
          "R / D   ride pitch up / dive down", "E         spin the echo feedback", "I          freeze the echo (INF)",
          "C         crash the spring", "M        mute the dry siren (FX keep ringing)",
          "1 - 4    play siren slots S1-S4 (hold)"}},
        {"MIDI",
         {"C1 (36)   trigger, held", "D1 / E1    wail fast / slow", "F1 / G1    rise / dive",
          "A1            spring crash (velocity)", "B1            echo freeze, held", "C2 and up  trigger, held",
          "LEARN (top bar): click it, click any knob or", "pad, then move a control on your MIDI gear.",
          "Right-click a control in learn mode to unmap."}},
        {"TIPS",
         {"Right-click S1-S4 to store the current siren", "SPIN while a wail rings out = the dub throw",
          "DELAY / REVERB strips expand with [+]", "SYNC in DELAY follows your session tempo",
          "LEVEL (in MASTER) is the siren level - pull it", "down live and the echo tail keeps ringing",
          "Click anywhere to close this guide"}},
    };

    ASSERT_EQ (Guide::columns.size(), std::size (expected));
    for (size_t c = 0; c < Guide::columns.size(); ++c)
    {
        SCOPED_TRACE (expected[c].header);
        EXPECT_STREQ (Guide::columns[c].header, expected[c].header);
        ASSERT_EQ ((size_t) Guide::columns[c].lines.size(), expected[c].lines.size());
        for (size_t i = 0; i < expected[c].lines.size(); ++i)
            EXPECT_EQ (Guide::columns[c].lines[(int) i], juce::String (expected[c].lines[i]));
    }
}

// On each height of the surface: the veil everywhere, the title, then three columns of 468 at
// x 60, 528 and 996, each an amber header and a cream line every 20 units, as many lines as fit.
TEST_F (QuickGuideTest, ColumnsOnEverySurfaceHeight)
{
    const struct
    {
        int height;
        int linesShown; // per column, at most; the last may sit in a shortened row
    } surfaces[] = {
        {538, 9}, // every section open
        {408, 9}, // as the window opens
        {232, 6}, // everything collapsed: a 132-unit column holds the header and six rows
    };

    for (const auto& surface : surfaces)
    {
        SCOPED_TRACE (surface.height);
        const auto image = render (surface.height);

        EXPECT_TRUE (testing_support::pixelNear (image, 5, 5, juce::Colour (veil)));
        EXPECT_TRUE (testing_support::pixelNear (image, 1518, surface.height - 5, juce::Colour (veil)));

        const juce::Rectangle<int> titleRow (60, 30, 1404, 34);
        EXPECT_GT (countPixels (image, titleRow, isCreamInk), 200);
        EXPECT_NEAR (firstInkX (image, titleRow, isCreamInk), 60, 3);

        const int columnBottom = surface.height - 30;

        for (int c = 0; c < 3; ++c)
        {
            SCOPED_TRACE (Guide::columns[(size_t) c].header);
            const juce::Rectangle<int> headerRow (columnX[c], columnTop, columnWidth, headerHeight);
            EXPECT_GT (countPixels (image, headerRow, isAmberInk), 20);
            EXPECT_NEAR (firstInkX (image, headerRow, isAmberInk), columnX[c], 3);

            const int lines = Guide::columns[(size_t) c].lines.size();
            for (int i = 0; i < lines; ++i)
            {
                const int top = columnTop + headerHeight + lineHeight * i;
                const juce::Rectangle<int> row (columnX[c], top, columnWidth, lineHeight);
                const int ink = countPixels (image, row, isCreamInk);

                if (i < surface.linesShown)
                {
                    EXPECT_GT (ink, 40) << "line " << i;
                    EXPECT_NEAR (firstInkX (image, row, isCreamInk), columnX[c], 3) << "line " << i;
                    EXPECT_EQ (countPixels (image, row, isAmberInk), 0) << "line " << i;
                }
                else
                {
                    EXPECT_EQ (ink, 0) << "line " << i;
                }
            }

            // Nothing spills past the column's bottom margin.
            EXPECT_EQ (countPixels (image, {columnX[c], columnBottom + 4, columnWidth, 30}, isCreamInk), 0);
        }
    }
}

//==============================================================================
namespace
{
struct QuickGuideInEditorTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    std::unique_ptr<Editor> editor;

    QuickGuideInEditorTest()
    {
        processor.stopTimer();
        editor = std::make_unique<Editor> (processor);
        editor->stopTimer();
        editor->interfaceSizeChosen (100);
        editor->setVisible (true); // as in its window, so clicks can find their way in
    }

    ~QuickGuideInEditorTest() override { editor.reset(); }

    juce::TextButton& helpButton()
    {
        for (auto* child : editor->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "?")
                return *b;

        throw std::runtime_error ("no ? button");
    }

    // What a click at a point of the design surface lands on.
    juce::Component* clickTarget (juce::Point<int> onSurface)
    {
        return editor->getDesignSurface().getComponentAt (onSurface);
    }
};
} // namespace

// "?" shows the guide above every section and hides it again; shown, it takes every click on the
// surface (and any click, either button, hides it), while the header buttons stay reachable.
TEST_F (QuickGuideInEditorTest, QuestionMarkTogglesItAndAnyClickHidesIt)
{
    auto& guide = editor->getQuickGuide();
    auto& surface = editor->getDesignSurface();
    auto& help = helpButton();
    ASSERT_TRUE (help.onClick != nullptr);

    EXPECT_FALSE (guide.isVisible());
    EXPECT_EQ (guide.getParentComponent(), &surface);
    EXPECT_EQ (guide.getBounds(), surface.getLocalBounds());

    // Hidden, clicks reach the sections.
    const auto overSiren = editor->getSirenPanel().getBounds().getCentre();
    const auto overPads = editor->getPadBank().getBounds().getCentre();
    EXPECT_NE (clickTarget (overSiren), &guide);

    const juce::ModifierKeys buttons[] = {juce::ModifierKeys::leftButtonModifier,
                                          juce::ModifierKeys::rightButtonModifier};
    for (const auto mods : buttons)
    {
        help.onClick();
        ASSERT_TRUE (guide.isVisible());
        EXPECT_EQ (surface.getChildren().getLast(), &guide);
        EXPECT_EQ (clickTarget (overSiren), &guide);
        EXPECT_EQ (clickTarget (overPads), &guide);
        EXPECT_EQ (editor->getComponentAt (help.getBounds().getCentre()), &help);

        guide.mouseDown (testing_support::mouseEventAt (guide, overPads.toFloat(), juce::ModifierKeys (mods)));
        EXPECT_FALSE (guide.isVisible());
        EXPECT_NE (clickTarget (overSiren), &guide);
    }

    // "?" again while it is shown hides it.
    help.onClick();
    ASSERT_TRUE (guide.isVisible());
    help.onClick();
    EXPECT_FALSE (guide.isVisible());

    // It follows the surface when a section opens.
    editor->setEffectsRowExpanded (true);
    EXPECT_EQ (guide.getBounds(), juce::Rectangle<int> (0, 0, Editor::designWidth, Editor::designHeightExpanded));
}
