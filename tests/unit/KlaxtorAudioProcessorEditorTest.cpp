#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/ButtonCaptions.h"
#include "ui/lookandfeel/MidiLearnState.h"
#include "unit/InstrumentLook.h"

// The editor is built, sized and painted headless: no window is put on the desktop.

using testing_support::instrumentLookIsDefault;

namespace
{
using Editor = KlaxtorAudioProcessorEditor;

juce::TextButton* findButton (juce::Component& parent, const juce::String& caption)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == caption)
                return button;

    return nullptr;
}

// The sections' places in the order the editor stacks them on the design surface.
enum Place
{
    siren,
    echo,
    reverb,
    master,
    pads,
    numPlaces
};

juce::Rectangle<int> placeBounds (Editor& editor, Place place)
{
    return editor.getDesignSurface().getChildComponent ((int) place)->getBounds();
}

juce::Image paintHeader (Editor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
    return image;
}

// Colour channels as ints, for comparisons with a tolerance.
struct Rgb
{
    int r, g, b;
};

Rgb rgbAt (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return {c.getRed(), c.getGreen(), c.getBlue()};
}

::testing::AssertionResult near (Rgb actual, Rgb expected, int tolerance)
{
    if (std::abs (actual.r - expected.r) <= tolerance && std::abs (actual.g - expected.g) <= tolerance &&
        std::abs (actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ") within " << tolerance;
}

// A colour drawn at its own alpha over the window's ground ff111111.
Rgb overGround (juce::uint32 argb)
{
    const auto c = juce::Colour (argb);
    const auto mix = [a = c.getFloatAlpha()] (int channel) { return juce::roundToInt (17 + (channel - 17) * a); };
    return {mix (c.getRed()), mix (c.getGreen()), mix (c.getBlue())};
}

// A screw head shows both its lit upper edge and its black rim and slot, which the ground's
// grain never reaches.
bool hasScrewAround (const juce::Image& image, juce::Point<float> designCentre, float scale)
{
    const auto centre = (designCentre * scale).roundToInt();
    const int reach = juce::roundToInt (4.0f * scale);
    int brightest = 0, darkest = 255;

    for (int y = centre.y - reach; y <= centre.y + reach; ++y)
        for (int x = centre.x - reach; x <= centre.x + reach; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const int level = juce::jmax ((int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
            brightest = juce::jmax (brightest, level);
            darkest = juce::jmin (darkest, level);
        }

    return brightest >= 40 && darkest <= 8;
}

int brightestChannelIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int brightest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            brightest = juce::jmax (brightest, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
        }
    return brightest;
}

struct EditorFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
};
} // namespace

//==============================================================================
using KlaxtorAudioProcessorEditorSize = EditorFixture;

// Every scale of the menu with every combination of the two sections' states; heights are
// 538, 408, 362 and 232 design units, rounded to pixels the framework's way (halves to even).
TEST_F (KlaxtorAudioProcessorEditorSize, EverySizeWithSectionsExpandedAndCollapsed)
{
    struct Case
    {
        int percent;
        int width;
        int bothExpanded, effectsCollapsed, sirenCollapsed, bothCollapsed;
    };

    // clang-format off
    static constexpr Case cases[] = {
        { 75, 1143, 404, 306, 272, 174 },
        { 90, 1372, 484, 367, 326, 209 },
        { 100, 1524, 538, 408, 362, 232 },
        { 110, 1676, 592, 449, 398, 255 },
        { 125, 1905, 672, 510, 452, 290 },
        { 150, 2286, 807, 612, 543, 348 },
    };
    // clang-format on

    Editor editor (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        editor.interfaceSizeChosen (c.percent);
        ASSERT_NE (findButton (editor, juce::String (c.percent) + "%"), nullptr) << "the size button shows the size";

        struct State
        {
            bool siren, effects;
            int height;
        };
        const State states[] = {
            {true, true, c.bothExpanded},
            {true, false, c.effectsCollapsed},
            {false, true, c.sirenCollapsed},
            {false, false, c.bothCollapsed},
        };

        for (const auto& s : states)
        {
            editor.setSirenSectionExpanded (s.siren);
            editor.setEffectsRowExpanded (s.effects);
            EXPECT_EQ (editor.getWidth(), c.width) << "siren " << s.siren << ", effects " << s.effects;
            EXPECT_EQ (editor.getHeight(), s.height) << "siren " << s.siren << ", effects " << s.effects;

            // The design surface keeps design units; only its transform scales it.
            const auto& surface = editor.getDesignSurface();
            EXPECT_EQ (surface.getWidth(), Editor::designWidth);
            EXPECT_EQ (surface.getHeight(), Editor::designHeightFor (s.siren, s.effects));
            EXPECT_EQ (surface.getTransform(), juce::AffineTransform::scale ((float) c.percent / 100.0f));
        }
    }
}

// A new editor shows the siren section expanded and the echo-and-reverb row collapsed, at the
// scale the start rule chose for the main display (a headless run has none and keeps the
// session's). The session keeps the user's own scale: opening the window on a smaller screen
// (the test display's 1920 pixels take 110 % at most) must not lower what the project saves.
TEST_F (KlaxtorAudioProcessorEditorSize, StartsWithEffectsRowCollapsedAtTheFittingScale)
{
    processor.uiScale = 1.5f;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const float expected = display != nullptr ? Editor::pickFittingInterfaceScale (1.5f, display->userArea) : 1.5f;

    Editor editor (processor);

    EXPECT_FLOAT_EQ (processor.uiScale.load(), 1.5f) << "opening the window changed the session's scale";
    EXPECT_TRUE (editor.isSirenSectionExpanded());
    EXPECT_FALSE (editor.isEffectsRowExpanded());
    EXPECT_EQ (editor.getWidth(), juce::roundToInt (1524.0f * expected));
    EXPECT_EQ (editor.getHeight(), juce::roundToInt (408.0f * expected));
}

// A scale that is not a number falls back to 100 %, and one beyond the session's range is
// brought back inside it, rather than producing an empty or enormous window.
TEST_F (KlaxtorAudioProcessorEditorSize, UnusableScaleGivesAUsableWindow)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto fitted = [display] (float scale)
    { return display != nullptr ? Editor::pickFittingInterfaceScale (scale, display->userArea) : scale; };

    const struct
    {
        float restored, shownAs;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), fitted (1.0f)}, {40.0f, fitted (2.0f)}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.restored);
        processor.uiScale = c.restored;
        Editor editor (processor);

        EXPECT_EQ (editor.getWidth(), juce::roundToInt (1524.0f * c.shownAs));
        EXPECT_EQ (editor.getHeight(), juce::roundToInt (408.0f * c.shownAs));
        EXPECT_NE (findButton (editor, juce::String (juce::roundToInt (100.0f * c.shownAs)) + "%"), nullptr);
    }
}

//==============================================================================
// The start rule as a function of the restored scale and the display's user area: it keeps a
// scale that fits, else takes the first smaller menu size that fits at full height, else 75 %.
TEST (KlaxtorAudioProcessorEditorStartScale, FitsTheFullWindowIntoTheUserArea)
{
    struct Case
    {
        float restored;
        int areaWidth, areaHeight;
        float expected;
        const char* why;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();

    // clang-format off
    const Case cases[] = {
        { 1.0f, 1920, 1080, 1.0f, "fits: kept" },
        { 1.0f, 1400, 800, 0.9f, "1524 > 1384: the first smaller size that fits" },
        { 1.5f, 1920, 1040, 1.1f, "125 % is 1905 wide, one pixel too many" },
        { 1.5f, 1921, 732, 1.25f, "125 % is 1905 x 672 (672.5 rounds to even), an exact fit" },
        { 1.5f, 1921, 731, 1.1f, "one pixel less height and 125 % no longer fits" },
        { 2.0f, 3840, 2160, 2.0f, "largest restored scale on a large display" },
        { 2.0f, 1920, 1080, 1.1f, "the walk starts below the restored scale" },
        { 1.2f, 1800, 1000, 1.1f, "a restored scale between the menu sizes" },
        { 0.75f, 800, 600, 0.75f, "too small for any size: 75 %" },
        { 1.0f, 640, 480, 0.75f, "too small for any size: 75 %" },
        { 0.5f, 800, 600, 0.5f, "the smallest restored scale fits and is kept" },
        { 0.6f, 500, 400, 0.6f, "never raised, even when nothing fits" },
        { 1.0f, 1540, 598, 1.0f, "exactly the window plus the margins" },
        { 1.0f, 1539, 598, 0.9f, "one pixel narrower" },
        { 1.0f, 1540, 597, 0.9f, "one pixel lower" },
        { nan, 1920, 1080, 1.0f, "not a number counts as 100 %" },
        { 9.0f, 3840, 2160, 2.0f, "beyond the session's range: its largest scale" },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (Editor::pickFittingInterfaceScale (c.restored, {0, 0, c.areaWidth, c.areaHeight}), c.expected)
            << c.restored << " on " << c.areaWidth << " x " << c.areaHeight << ": " << c.why;
}

//==============================================================================
using KlaxtorAudioProcessorEditorLayout = EditorFixture;

// Places on the design surface, in design units, for both states of each section.
TEST_F (KlaxtorAudioProcessorEditorLayout, SectionPlacesOnTheDesignSurface)
{
    struct Case
    {
        bool sirenExpanded, effectsExpanded;
        juce::Rectangle<int> places[numPlaces];
    };

    // clang-format off
    const Case cases[] = {
        { true, true, { { 8, 38, 1424, 216 }, { 8, 346, 752, 170 }, { 762, 346, 754, 170 }, { 1436, 38, 80, 216 }, { 8, 258, 1508, 84 } } },
        { true, false, { { 8, 38, 1424, 216 }, { 8, 346, 752, 40 }, { 762, 346, 754, 40 }, { 1436, 38, 80, 216 }, { 8, 258, 1508, 84 } } },
        { false, true, { { 8, 38, 1424, 40 }, { 8, 170, 752, 170 }, { 762, 170, 754, 170 }, { 1436, 38, 80, 40 }, { 8, 82, 1508, 84 } } },
        { false, false, { { 8, 38, 1424, 40 }, { 8, 170, 752, 40 }, { 762, 170, 754, 40 }, { 1436, 38, 80, 40 }, { 8, 82, 1508, 84 } } },
    };
    // clang-format on

    Editor editor (processor);
    editor.interfaceSizeChosen (125); // places are in design units whatever the scale

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("siren ") + (c.sirenExpanded ? "expanded" : "collapsed") + ", effects " +
                      (c.effectsExpanded ? "expanded" : "collapsed"));
        editor.setSirenSectionExpanded (c.sirenExpanded);
        editor.setEffectsRowExpanded (c.effectsExpanded);

        for (int p = 0; p < numPlaces; ++p)
            EXPECT_EQ (placeBounds (editor, (Place) p), c.places[p]) << "place " << p;

        // The lowest row ends 14 design units above the surface's lower edge, 8 of them margin.
        const auto& surface = editor.getDesignSurface();
        EXPECT_EQ (surface.getHeight() - placeBounds (editor, echo).getBottom(), 22);

        // The quick guide's place covers the whole surface, above the sections.
        auto* guide = surface.getChildComponent (numPlaces);
        ASSERT_NE (guide, nullptr);
        EXPECT_EQ (guide->getBounds(), surface.getLocalBounds());
        EXPECT_FALSE (guide->isVisible());
    }
}

// The header buttons sit on the editor itself, in pixels, so they are placed at each scale
// from their design positions; the plug-in has no settings button.
TEST_F (KlaxtorAudioProcessorEditorLayout, HeaderButtonsFollowTheScale)
{
    struct Case
    {
        int percent;
        juce::Rectangle<int> learn, size, help;
    };

    // clang-format off
    const Case cases[] = {
        { 100, { 1166, 9, 84, 20 }, { 1334, 9, 56, 20 }, { 1396, 9, 24, 20 } },
        { 125, { 1458, 11, 105, 25 }, { 1668, 11, 70, 25 }, { 1745, 11, 30, 25 } },
        { 75, { 874, 7, 63, 15 }, { 1000, 7, 42, 15 }, { 1047, 7, 18, 15 } },
    };
    // clang-format on

    Editor editor (processor);
    EXPECT_EQ (findButton (editor, "SETTINGS"), nullptr) << "only the standalone application has device settings";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        editor.interfaceSizeChosen (c.percent);
        auto* learn = findButton (editor, "MIDI LEARN");
        auto* size = findButton (editor, juce::String (c.percent) + "%");
        auto* help = findButton (editor, "?");
        ASSERT_TRUE (learn != nullptr && size != nullptr && help != nullptr);

        EXPECT_EQ (learn->getBounds(), c.learn);
        EXPECT_EQ (size->getBounds(), c.size);
        EXPECT_EQ (help->getBounds(), c.help);
        for (auto* button : {learn, size, help})
            EXPECT_EQ (button->getComponentID(), "header");
    }
}

// At every size each header caption fits its button, clear of the face's rims, in the font
// the header draws it with: none is cut short ("MIDI LEA..." at 75 %).
TEST_F (KlaxtorAudioProcessorEditorLayout, HeaderCaptionsFitAtEverySize)
{
    Editor editor (processor); // its look-and-feel gives the captions their typeface

    for (const int percent : Editor::interfaceScalePercents)
    {
        SCOPED_TRACE (percent);
        editor.interfaceSizeChosen (percent);
        const float scale = (float) percent / 100.0f;
        const auto px = [scale] (int designUnits) { return juce::roundToInt ((float) designUnits * scale); };

        struct Caption
        {
            juce::String text;
            juce::Rectangle<int> bounds;
        };
        std::vector<Caption> captions{{"SETTINGS", {px (1256), px (9), px (72), px (20)}}}; // standalone only
        for (const auto* text : {"MIDI LEARN", "?"})
            if (auto* button = findButton (editor, text))
                captions.push_back ({text, button->getBounds()});
        const auto sizeCaption = juce::String (percent) + "%";
        if (auto* button = findButton (editor, sizeCaption))
            captions.push_back ({sizeCaption, button->getBounds()});
        ASSERT_EQ (captions.size(), 4u);

        for (const auto& caption : captions)
        {
            const auto w = (float) caption.bounds.getWidth(), h = (float) caption.bounds.getHeight();
            const auto font = makeHeaderCaptionFont (caption.text, w, h);
            EXPECT_LE (font.getStringWidthFloat (caption.text), w - 8.0f + 0.01f) << caption.text << " in " << w;
            EXPECT_GE (font.getHeight(), 6.5f) << caption.text;
        }
    }
}

// The quick-guide button shows and hides the guide's place.
TEST_F (KlaxtorAudioProcessorEditorLayout, HelpButtonTogglesTheGuide)
{
    Editor editor (processor);
    auto* guide = editor.getDesignSurface().getChildComponent (numPlaces);
    auto* help = findButton (editor, "?");
    ASSERT_TRUE (guide != nullptr && help != nullptr);

    help->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (guide->isVisible());

    help->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (guide->isVisible());
}

//==============================================================================
using KlaxtorAudioProcessorEditorScaleMenu = EditorFixture;

TEST_F (KlaxtorAudioProcessorEditorScaleMenu, OffersSixSizesWithTheCurrentOneTicked)
{
    Editor editor (processor);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto userArea = display != nullptr ? std::optional (display->userArea) : std::nullopt;

    for (const int current : {75, 110, 150})
    {
        editor.interfaceSizeChosen (current);
        const auto menu = editor.createInterfaceSizeMenu();
        const auto onThisDisplay = Editor::createInterfaceSizeMenu (current, userArea);
        juce::PopupMenu::MenuItemIterator expected (onThisDisplay);

        juce::StringArray texts;
        juce::Array<int> ticked;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.text);
            EXPECT_EQ (item.text, juce::String (item.itemID) + "%") << "the item's result is its percentage";
            ASSERT_TRUE (expected.next());
            EXPECT_EQ (item.isEnabled, expected.getItem().isEnabled) << "offered as the main display allows";
            if (item.isTicked)
                ticked.add (item.itemID);
        }

        EXPECT_EQ (texts.joinIntoString (" "), "75% 90% 100% 110% 125% 150%");
        EXPECT_EQ (ticked, juce::Array<int>{current});
    }
}

// The sizes offered, as a function of the user area of the display: those whose whole window
// (every section expanded) fits with the margins the start size keeps; the others are greyed.
TEST (KlaxtorAudioProcessorEditorSizeMenu, OffersTheSizesThatFitTheDisplay)
{
    struct Case
    {
        std::optional<juce::Rectangle<int>> userArea;
        const char* offered;
        const char* why;
    };

    // clang-format off
    const Case cases[] = {
        { juce::Rectangle<int> (0, 0, 1920, 1080), "75 90 100 110", "125 % is 1905 wide, one pixel too many" },
        { juce::Rectangle<int> (0, 0, 1920, 1040), "75 90 100 110", "a taskbar takes height, not width" },
        { juce::Rectangle<int> (0, 0, 1921, 732), "75 90 100 110 125", "125 % is 1905 x 672, an exact fit" },
        { juce::Rectangle<int> (0, 0, 1921, 731), "75 90 100 110", "one pixel lower" },
        { juce::Rectangle<int> (0, 0, 2560, 1440), "75 90 100 110 125 150", "every size" },
        { juce::Rectangle<int> (1920, 0, 2560, 1400), "75 90 100 110 125 150", "a second display: only its size counts" },
        { juce::Rectangle<int> (0, 0, 1400, 800), "75 90", "100 % is 1524 wide" },
        { juce::Rectangle<int> (0, 0, 1366, 728), "75", "90 % is 1372 wide" },
        { juce::Rectangle<int> (0, 0, 2400, 700), "75 90 100 110", "wide but low: 125 % is 672 high" },
        { juce::Rectangle<int> (0, 0, 1000, 600), "", "too small for any size" },
        { std::nullopt, "75 90 100 110 125 150", "no display known: every size" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        juce::StringArray offered;
        int ticked = 0;
        const auto menu = Editor::createInterfaceSizeMenu (150, c.userArea);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (it.getItem().isEnabled)
                offered.add (juce::String (it.getItem().itemID));
            if (it.getItem().isTicked)
                ticked = it.getItem().itemID;
        }

        EXPECT_EQ (offered.joinIntoString (" "), c.offered);
        EXPECT_EQ (ticked, 150) << "the size in use stays ticked, offered or not";
    }
}

TEST_F (KlaxtorAudioProcessorEditorScaleMenu, ChoosingASizeResizesAndStoresIt)
{
    Editor editor (processor);
    editor.interfaceSizeChosen (100);

    editor.interfaceSizeChosen (125);
    EXPECT_FLOAT_EQ (processor.uiScale.load(), 1.25f);
    EXPECT_EQ (editor.getWidth(), 1905);
    EXPECT_EQ (editor.getHeight(), 510);
    EXPECT_NE (findButton (editor, "125%"), nullptr);

    editor.interfaceSizeChosen (0); // dismissed
    EXPECT_FLOAT_EQ (processor.uiScale.load(), 1.25f);
    EXPECT_EQ (editor.getWidth(), 1905);
}

//==============================================================================
using KlaxtorAudioProcessorEditorLifecycle = EditorFixture;

// Two editors (two instrument instances in one host) open and close in either order: the
// instrument's look is the default, and each editor's, while either is open, and is removed
// once both are closed. Closing an editor clears a learn mode that no open editor holds.
TEST_F (KlaxtorAudioProcessorEditorLifecycle, LookInstalledWhileAnyEditorIsOpen)
{
    KlaxtorAudioProcessor secondProcessor;

    for (const bool firstClosesFirst : {true, false})
    {
        SCOPED_TRACE (firstClosesFirst ? "first closes first" : "second closes first");
        ASSERT_FALSE (instrumentLookIsDefault());

        auto first = std::make_unique<Editor> (processor);
        auto* const look = &juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_TRUE (instrumentLookIsDefault());
        EXPECT_EQ (&first->getLookAndFeel(), look);

        auto second = std::make_unique<Editor> (secondProcessor);
        EXPECT_EQ (&second->getLookAndFeel(), look) << "one look for the whole process";

        learnModeActive = true;
        (firstClosesFirst ? first : second).reset();
        EXPECT_FALSE (learnModeActive);

        auto& remaining = firstClosesFirst ? second : first;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), look);
        EXPECT_EQ (&remaining->getLookAndFeel(), look);
        EXPECT_NE (remaining->createComponentSnapshot (remaining->getLocalBounds()).getWidth(), 0);

        remaining.reset();
        EXPECT_FALSE (instrumentLookIsDefault()) << "the last editor to close removes the look";
    }
}

// Closing the editor ends learn mode in the instrument too, and takes away the learn targets
// that drive the editor's own controls; the instrument's own targets and mappings stay.
TEST_F (KlaxtorAudioProcessorEditorLifecycle, ClosingEndsLearnModeAndDropsTheEditorsTargets)
{
    auto& mapper = processor.midiMapper;
    const auto instrumentTargets = mapper.getTargetIds();
    ASSERT_FALSE (instrumentTargets.isEmpty());

    auto editor = std::make_unique<Editor> (processor);
    int editorCalls = 0;
    mapper.registerTarget (
        "ui_probe", "Probe", [&editorCalls] (float) { ++editorCalls; }, nullptr, false, false);
    mapper.setLearnMode (true);
    ASSERT_TRUE (mapper.armTarget ("ui_probe"));
    mapper.handleEvent (21, 0, 127); // learned: controller 21 now drives the probe
    mapper.setLearnMode (true);
    ASSERT_TRUE (mapper.armTarget (instrumentTargets[0]));
    learnModeActive = true;

    editor.reset();

    EXPECT_FALSE (mapper.isLearnMode());
    EXPECT_FALSE (mapper.isArmed());
    EXPECT_TRUE (mapper.getArmedTargetId().isEmpty());
    EXPECT_FALSE (mapper.hasTarget ("ui_probe"));
    EXPECT_EQ (mapper.getTargetIds(), instrumentTargets);
    EXPECT_FALSE (learnModeActive);
    EXPECT_EQ (armedLearnComponent.getComponent(), nullptr);
    EXPECT_FALSE ((bool) learnMappedHook);

    // The controller that drove the closed editor's control now reaches nothing.
    editorCalls = 0;
    mapper.handleEvent (21, 0, 100);
    mapper.handlePendingEvents();
    EXPECT_EQ (editorCalls, 0);
}

//==============================================================================
using KlaxtorAudioProcessorEditorPaint = EditorFixture;

// The header at 100 %: ground with grain, the three stripes, screws in the corners of the
// current height, the logo and maker's line, and the dark MIDI lamp.
TEST_F (KlaxtorAudioProcessorEditorPaint, HeaderAtFullScale)
{
    Editor editor (processor);
    editor.interfaceSizeChosen (100);
    const auto image = paintHeader (editor);

    // Odd rows carry no grain; even rows differ from the ground by at most 2.2 % of the way to
    // white or black.
    EXPECT_TRUE (near (rgbAt (image, 700, 201), {17, 17, 17}, 0));
    for (int y = 40; y < 400; y += 2)
        ASSERT_TRUE (near (rgbAt (image, 700, y), {17, 17, 17}, 6)) << "row " << y;

    // Stripes over the width between the margins, not beyond them.
    EXPECT_TRUE (near (rgbAt (image, 700, 35), overGround (0x6bcc9020), 2));
    EXPECT_TRUE (near (rgbAt (image, 1515, 35), overGround (0x6bcc9020), 2));
    EXPECT_TRUE (near (rgbAt (image, 4, 35), {17, 17, 17}, 0));
    EXPECT_TRUE (near (rgbAt (image, 1520, 35), {17, 17, 17}, 0));

    // Screws in the four corners of the 408-unit surface, none in the middle of the ground.
    for (auto centre : {juce::Point<float>{14, 17}, {1510, 17}, {14, 397}, {1510, 397}})
        EXPECT_TRUE (hasScrewAround (image, centre, 1.0f)) << centre.toString();
    EXPECT_FALSE (hasScrewAround (image, {700, 200}, 1.0f));

    // The MIDI lamp, dark.
    EXPECT_TRUE (near (rgbAt (image, 1145, 13), {0x13, 0x22, 0x0f}, 1));

    // The logo and the maker's line are drawn light on the ground.
    EXPECT_GT (brightestChannelIn (image, {1451, 7, 39, 13}), 120);
    EXPECT_GT (brightestChannelIn (image, {1430, 22, 82, 8}), 40);
    // The "MIDI" caption to the lamp's left.
    EXPECT_GT (brightestChannelIn (image, {1110, 7, 28, 12}), 40);

    // The grain is the same at every paint.
    const auto again = paintHeader (editor);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 13)
            ASSERT_EQ (image.getPixelAt (x, y), again.getPixelAt (x, y)) << x << ", " << y;
}

// The painted header scales with the window, and the lower screws follow its height.
TEST_F (KlaxtorAudioProcessorEditorPaint, HeaderFollowsScaleAndHeight)
{
    Editor editor (processor);
    editor.interfaceSizeChosen (150);
    editor.setEffectsRowExpanded (true);
    const auto image = paintHeader (editor);
    ASSERT_EQ (image.getHeight(), 807);

    EXPECT_TRUE (near (rgbAt (image, juce::roundToInt (1145.5f * 1.5f), juce::roundToInt (13.5f * 1.5f)),
                       {0x13, 0x22, 0x0f}, 1));
    // Design row 35 covers pixel rows 52.5 to 54: row 53 is all stripe.
    EXPECT_TRUE (near (rgbAt (image, 1000, 53), overGround (0x6bcc9020), 2));

    for (auto centre : {juce::Point<float>{14, 17}, {1510, 17}, {14, 527}, {1510, 527}})
        EXPECT_TRUE (hasScrewAround (image, centre, 1.5f)) << centre.toString();
    EXPECT_FALSE (hasScrewAround (image, {14, 397}, 1.5f)) << "the lower screws moved down with the window";
}

TEST (KlaxtorAudioProcessorEditorLogo, SectionLogoIsASquareImageDecodedOnce)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto& logo = getLogoImage();
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 128);
    EXPECT_EQ (logo.getHeight(), 128);
    EXPECT_EQ (&getLogoImage(), &logo);
    EXPECT_TRUE (logo.hasAlphaChannel()) << "drawn over the section's own ground";
}
