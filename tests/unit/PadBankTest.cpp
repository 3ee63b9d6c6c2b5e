/*
 * Tests the pad bank headless: its pads against the pad table, their layout at the editor's width
 * and at degenerate sizes, mouse handling for momentary and latching pads, the right-click
 * save-slot menu with its flash, and painting. The fixture records every onPad callback into
 * reports, so each test compares what presses and releases reported with an expected list. Mouse
 * events are built at a pad's centre and handed straight to mouseDown and mouseUp, with no window.
 * The fixture's destructor resets the learn-mode globals that the paint test sets, so tests that
 * run after it start out of learn mode.
 */
#include "unit/MouseEvents.h"
#include <gtest/gtest.h>

#include <vector>

#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/editor/PadBank.h"

// The bank is built, laid out and painted headless; mouse presses are delivered by hand.

namespace
{
// One onPad callback; the equality operator lets whole vectors of reports be checked with a single
// EXPECT_EQ.
struct Report
{
    PadBank::PadId id;
    bool down;
    bool operator== (const Report& o) const { return id == o.id && down == o.down; }
};

// Aims at the middle of the component, so a 94 x 59 pad gets the point (47, 29.5).
juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys mods)
{
    return testing_support::mouseEventAt (c, {c.getWidth() / 2.0f, c.getHeight() / 2.0f}, mods);
}

// Left is the default button for press and release; the right button is used only for the
// slot-menu checks.
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

struct PadBankFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    PadBank bank;
    std::vector<Report> reports;

    PadBankFixture()
    {
        // The expected pad positions in LayoutAtTheEditorsWidth hold only at this 1508 x 84 size.
        bank.setSize (1508, 84);
        bank.onPad = [this] (PadBank::PadId id, bool down) { reports.push_back ({id, down}); };
    }

    ~PadBankFixture() override
    {
        // These are globals rather than fixture members, so without this reset a learn mode
        // switched on by one test would outlive it.
        learnModeActive = false;
        learnMappedHook = nullptr;
    }

    // getPad is dereferenced unchecked, so callers must pass an index from 0 to numPads - 1.
    void press (int index, juce::ModifierKeys mods = leftButton)
    {
        auto& pad = *bank.getPad (index);
        pad.mouseDown (mouseEventOn (pad, mods));
    }

    void release (int index, juce::ModifierKeys mods = leftButton)
    {
        auto& pad = *bank.getPad (index);
        pad.mouseUp (mouseEventOn (pad, mods));
    }

    // Paints one pad alone into a transparent image of its own size, so its pixels can be read
    // back.
    juce::Image paintPad (int index)
    {
        auto& pad = *bank.getPad (index);
        juce::Image image (juce::Image::ARGB, pad.getWidth(), pad.getHeight(), true);
        juce::Graphics g (image);
        pad.paint (g);
        return image;
    }
};
} // namespace

//==============================================================================
using PadBankConstruction = PadBankFixture;

TEST_F (PadBankConstruction, FourteenPadsInTableOrderWithTheirIdentities)
{
    struct Expected
    {
        const char* label;
        const char* keyHint;
        bool latching;
        const char* componentId;
    };

    // clang-format off
    const Expected expected[] = {
        { "S1", "1", false, "pad_s1" }, { "S2", "2", false, "pad_s2" }, { "S3", "3", false, "pad_s3" },
        { "S4", "4", false, "pad_s4" }, { "TRIGGER", "SPACE", false, "pad_trigger" }, { "HOLD", "H", true, "pad_hold" },
        { "FAST", "W", false, "pad_fast" }, { "SLOW", "S", false, "pad_slow" }, { "RISE", "R", false, "pad_rise" },
        { "DIVE", "D", false, "pad_dive" }, { "SPIN", "E", false, "pad_spin" }, { "INF", "I", true, "pad_inf" },
        { "CRASH", "C", false, "pad_crash" }, { "MUTE", "M", true, "pad_mute" },
    };
    // clang-format on

    ASSERT_EQ (bank.pads.size(), PadBank::numPads);
    for (int i = 0; i < PadBank::numPads; ++i)
    {
        auto* pad = bank.getPad (i);
        SCOPED_TRACE (expected[i].label);
        // A pad's id equals its index, which is why tests can pass either an index or a PadId.
        EXPECT_EQ ((int) pad->id, i);
        EXPECT_EQ (pad->label, expected[i].label);
        EXPECT_EQ (pad->keyHint, expected[i].keyHint);
        EXPECT_EQ (pad->latching, expected[i].latching);
        EXPECT_EQ (pad->getComponentID(), expected[i].componentId);
        EXPECT_EQ (juce::String (PadBank::padComponentIds[i]), expected[i].componentId);
        EXPECT_FALSE (pad->lit);
        EXPECT_TRUE (pad->isVisible());
        EXPECT_EQ (pad->getParentComponent(), &bank);
        EXPECT_EQ (pad->getTooltip(), PadBank::padTable[i].tooltip);
    }

    EXPECT_EQ (bank.getPad (4)->getTooltip(), "Hold to play the siren (SPACE)");
    EXPECT_EQ (bank.getPad (2)->getTooltip(),
               "Hold to play the siren stored in slot 3 (key 3). Right-click to save the current sound here.");
    // Indices outside 0..13 give null instead of failing.
    EXPECT_EQ (bank.getPad (-1), nullptr);
    EXPECT_EQ (bank.getPad (14), nullptr);
}

TEST_F (PadBankConstruction, LayoutAtTheEditorsWidth)
{
    // Pads are 94 wide with 6 px gaps, except for 22 px gaps between groups: S4 ends at 402 and
    // TRIGGER starts at 424, and the separator sits halfway at 413.
    const int xs[] = {8, 108, 208, 308, 424, 564, 680, 780, 880, 980, 1096, 1196, 1296, 1396};
    for (int i = 0; i < PadBank::numPads; ++i)
    {
        // TRIGGER is 40 px wider, so it ends at 558 and HOLD follows at 564.
        const int width = i == PadBank::trigger ? 134 : 94;
        EXPECT_EQ (bank.getPad (i)->getBounds(), juce::Rectangle<int> (xs[i], 19, width, 59)) << "pad " << i;
    }

    EXPECT_EQ (bank.separatorX[0], 413);
    EXPECT_EQ (bank.separatorX[1], 669);
    EXPECT_EQ (bank.separatorX[2], 1085);

    // Each caption spans its group exactly: the slots run from 8 to 402 (394 wide) and the
    // performance group from 424 to 658 (234 wide).
    EXPECT_EQ (bank.groupCaptionAreas[0], juce::Rectangle<int> (8, 6, 394, 11));
    EXPECT_EQ (bank.groupCaptionAreas[1], juce::Rectangle<int> (424, 6, 234, 11));
    EXPECT_EQ (bank.groupCaptionAreas[2], juce::Rectangle<int> (680, 6, 394, 11));
    EXPECT_EQ (bank.groupCaptionAreas[3], juce::Rectangle<int> (1096, 6, 394, 11));

    // Ten pixels stay free on the right.
    EXPECT_EQ (bank.getPad (PadBank::mute)->getRight(), 1490);
}

TEST_F (PadBankConstruction, NarrowOrLowBankNeverGivesNegativeSizes)
{
    // Each size is checked in turn, including zero by zero and a height below the pads' own.
    for (const auto size : {juce::Point<int> (100, 20), juce::Point<int> (0, 0), juce::Point<int> (300, 84)})
    {
        bank.setSize (size.x, size.y);
        for (auto* pad : bank.pads)
        {
            EXPECT_GE (pad->getWidth(), 0);
            EXPECT_GE (pad->getHeight(), 0);
            // Pads keep an 8 px right margin, or end by x = 8 when the bank is narrower than 16
            // px.
            EXPECT_LE (pad->getRight(), juce::jmax (8, size.x - 8));
        }
    }

    // Painting a degenerate bank and its pads must be harmless.
    juce::Image image (juce::Image::ARGB, 300, 84, true);
    juce::Graphics g (image);
    bank.paint (g);
    for (auto* pad : bank.pads)
        pad->paint (g);
}

//==============================================================================
using PadBankMouse = PadBankFixture;

TEST_F (PadBankMouse, MomentaryPadsLightWhileHeldAndLatchingPadsFlipOnPresses)
{
    struct Step
    {
        int pad;
        bool isPress;
        bool litAfter;
        std::vector<Report> reported;
    };

    using P = PadBank;
    // clang-format off
    const Step steps[] = {
        { P::trigger, true, true, { { P::trigger, true } } },
        { P::trigger, false, false, { { P::trigger, false } } },
        { P::hold, true, true, { { P::hold, true } } },
        { P::hold, false, true, {} },                            // release of a latch: nothing
        { P::hold, true, false, { { P::hold, false } } },
        { P::hold, false, false, {} },
        { P::s2, true, true, { { P::s2, true } } },
        { P::s2, false, false, { { P::s2, false } } },
        { P::mute, true, true, { { P::mute, true } } },
        { P::inf, true, true, { { P::inf, true } } },
        { P::crash, true, true, { { P::crash, true } } },
        { P::crash, false, false, { { P::crash, false } } },
    };
    // clang-format on

    for (const auto& step : steps)
    {
        reports.clear();
        // Latching pads flip on each press and report nothing on release; momentary pads light on
        // press and go dark on release.
        step.isPress ? press (step.pad) : release (step.pad);
        SCOPED_TRACE (juce::String (bank.getPad (step.pad)->label) + (step.isPress ? " press" : " release"));
        EXPECT_EQ (bank.getPad (step.pad)->lit, step.litAfter);
        // The comparison is exact, so a step that expects no report fails on any callback at all.
        EXPECT_EQ (reports, step.reported);
    }
}

TEST_F (PadBankMouse, RightClickOnlyAsksForTheSlotMenu)
{
    std::vector<PadBank::PadId> rightClicks;
    // Each pad gets the receiver, so a report from a non-slot pad would show up too.
    for (auto* pad : bank.pads)
        pad->onRightClick = [&] (PadBank::PadId id) { rightClicks.push_back (id); };

    press (PadBank::s3, rightButton);
    release (PadBank::s3, rightButton);
    press (PadBank::hold, rightButton);
    release (PadBank::hold, rightButton);

    // Slot and non-slot pads both ask for the menu, and a right click neither reports a press nor
    // lights the pad.
    EXPECT_EQ (rightClicks, (std::vector<PadBank::PadId>{PadBank::s3, PadBank::hold}));
    EXPECT_TRUE (reports.empty());
    EXPECT_FALSE (bank.getPad (PadBank::s3)->lit);
    EXPECT_FALSE (bank.getPad (PadBank::hold)->lit);

    // A right-button release after a left press (both buttons in play) leaves the pad alone.
    press (PadBank::trigger);
    // The left press lit TRIGGER; the right-button release must not be taken as its end.
    release (PadBank::trigger, rightButton);
    EXPECT_TRUE (bank.getPad (PadBank::trigger)->lit);
}

TEST_F (PadBankMouse, PadWithoutCallbacksOnlyChangesItsLight)
{
    // A separate bank with no onPad set, to show a press then only lights the pad.
    PadBank quiet;
    quiet.setSize (1508, 84);
    auto& pad = *quiet.getPad (PadBank::mute);
    pad.mouseDown (mouseEventOn (pad, leftButton));
    EXPECT_TRUE (pad.lit);
}

TEST_F (PadBankMouse, SetPadLitIgnoresPadsThatDoNotExist)
{
    bank.setPadLit (PadBank::spin, true);
    EXPECT_TRUE (bank.getPad (PadBank::spin)->lit);
    bank.setPadLit (PadBank::spin, false);
    EXPECT_FALSE (bank.getPad (PadBank::spin)->lit);

    // Both values fall outside 0..numPads - 1 and must change nothing.
    bank.setPadLit (-1, true);
    bank.setPadLit (PadBank::numPads, true);
    for (auto* pad : bank.pads)
        EXPECT_FALSE (pad->lit);
    EXPECT_TRUE (reports.empty()); // lights set from outside are not presses
}

//==============================================================================
using PadBankSlotMenu = PadBankFixture;

TEST_F (PadBankSlotMenu, OnlySlotPadsOfferToSave)
{
    for (int i = 0; i < PadBank::numPads; ++i)
    {
        // Static, so the menu is built from the pad index alone, with no bank.
        const auto menu = PadBank::createSaveSlotMenu (i);
        std::vector<std::pair<int, juce::String>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({item.itemID, item.text});
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
        }

        // Only indices 0 to 3 offer the item; its id is 1 and it names the slot one above the
        // index, so index 2 reads S3.
        if (i <= PadBank::s4)
            EXPECT_EQ (items, (std::vector<std::pair<int, juce::String>>{
                                  {1, "Save current siren to S" + juce::String (i + 1)}}));
        else
            EXPECT_TRUE (items.empty()) << "pad " << i;
    }
}

TEST_F (PadBankSlotMenu, ChoosingTheItemStoresTheSlotAndFlashesThePad)
{
    std::vector<int> stored;
    bank.onSaveSlot = [&] (int n) { stored.push_back (n); };

    // A result of 0 means the menu was closed without a choice.
    bank.handleSaveSlotMenuResult (2, 0); // dismissed
    EXPECT_TRUE (stored.empty());
    EXPECT_FALSE (bank.getPad (2)->lit);

    bank.handleSaveSlotMenuResult (PadBank::trigger, 1); // no menu there, so no store either
    EXPECT_TRUE (stored.empty());

    // The receiver gets the pad index, here 2 for S3, and the pad lights as its flash.
    bank.handleSaveSlotMenuResult (2, 1);
    EXPECT_EQ (stored, std::vector<int>{2});
    EXPECT_TRUE (bank.getPad (2)->lit);
    EXPECT_TRUE (reports.empty()); // the flash is no press

    // The flash goes out by itself. (How early the framework's timer thread fires a fresh timer
    // depends on how long it slept before, so only the end of the flash is checked.)
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    EXPECT_FALSE (bank.getPad (2)->lit);
}

// Its own test and initialiser, so the bank can be destroyed while two flashes are still pending.
TEST (PadBankSlotMenuLifetime, FlashEndingAfterTheBankIsGoneIsHarmless)
{
    juce::ScopedJuceInitialiser_GUI gui;
    {
        PadBank bank;
        bank.onSaveSlot = [] (int) {};
        bank.handleSaveSlotMenuResult (0, 1);
        bank.handleSaveSlotMenuResult (3, 1);
    }
    // The pending flashes end after the bank is gone; this must not crash.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    SUCCEED();
}

// Without an onSaveSlot receiver nothing is stored, so there is no flash either.
TEST_F (PadBankSlotMenu, NoStoreWithoutAReceiver)
{
    bank.handleSaveSlotMenuResult (1, 1);
    EXPECT_FALSE (bank.getPad (1)->lit);
}

//==============================================================================
using PadBankPaint = PadBankFixture;

TEST_F (PadBankPaint, LitPadGlowsInItsColourAndDarkPadDoesNot)
{
    const auto dark = paintPad (PadBank::rise);
    bank.setPadLit (PadBank::rise, true);
    const auto lit = paintPad (PadBank::rise);

    // The face centre: a lit RISE pad is a bright green; a dark one is near black.
    const auto litCentre = lit.getPixelAt (47, 20);
    const auto darkCentre = dark.getPixelAt (47, 20);
    EXPECT_GT (litCentre.getGreen(), 150);
    EXPECT_GT (litCentre.getGreen(), litCentre.getRed() + 30);
    EXPECT_LT (darkCentre.getBrightness(), 0.15f);
}

TEST_F (PadBankPaint, LearnModeOutlinesOnlyUnmappedPads)
{
    // The strongest blue-over-red value in the four leftmost columns at mid-height, where a
    // learn-mode outline would be drawn.
    const auto blueOnTheEdge = [this] (int index)
    {
        const auto image = paintPad (index);
        const int y = image.getHeight() / 2;
        int blue = 0;
        for (int x = 0; x < 4; ++x)
            blue = juce::jmax (blue, image.getPixelAt (x, y).getBlue() - image.getPixelAt (x, y).getRed());
        return blue;
    };

    EXPECT_LT (blueOnTheEdge (PadBank::fast), 10);

    learnModeActive = true;
    // Only SLOW counts as mapped, so FAST alone should get the outline.
    learnMappedHook = [this] (const juce::Component* c) { return c == bank.getPad (PadBank::slow); };

    EXPECT_GT (blueOnTheEdge (PadBank::fast), 20);
    EXPECT_LT (blueOnTheEdge (PadBank::slow), 10);
}
