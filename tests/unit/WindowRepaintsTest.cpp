// What the window's timers repaint. A tick that finds nothing new asks for nothing, and what a
// tick asks for, painted over the picture the window showed, gives exactly the picture a whole
// paint gives: at any interface scale, with the siren sounding, in learn mode.

#include <gtest/gtest.h>

#include <cstring>

#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/lookandfeel/ShownState.h"
#include "unit/MouseEvents.h"
#include "unit/PixelChecks.h"
#include "unit/ProcessorFixture.h"
#include "unit/RepaintLog.h"

namespace
{
using testing_support::freshPicture;
using testing_support::RepaintLog;

void tickTimersIn (juce::Component& c)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&c))
        timer->timerCallback();

    for (auto* child : c.getChildren())
        tickTimersIn (*child);
}

struct WindowRepaints : ::testing::Test, testing_support::ProcessorFixture
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int tickSamples = 2400; // one 50 ms tick of the siren section

    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    RepaintLog* log = nullptr;
    juce::Image shown; // what the window shows: the first whole paint, then each tick's repaints
    double clockMs = 1000.0;

    WindowRepaints()
    {
        processor->prepareToPlay (sampleRate, tickSamples);
        editor = std::make_unique<KlaxtorAudioProcessorEditor> (*processor);
        // The pulses of learn mode follow these clocks, so two paints of one moment agree.
        learnPulseClock = [this] { return clockMs; };
        editor->learnClockSource = [this] { return clockMs; };
        log = &RepaintLog::attachTo (*editor);
    }

    ~WindowRepaints() override
    {
        editor.reset();
        learnPulseClock = nullptr;
    }

    void open (int percent, bool sirenExpanded, bool effectsExpanded)
    {
        editor->interfaceSizeChosen (percent);
        editor->setSirenSectionExpanded (sirenExpanded);
        editor->setEffectsRowExpanded (effectsExpanded);
        showEverything();
    }

    // The window shows a whole paint; each timer's first tick compares with what that drew.
    void showEverything()
    {
        tickTimersIn (*editor);
        shown = freshPicture (*editor);
        log->clear();
    }

    // One tick of every timer in the window, the audio rendering before it as it would.
    void tick (bool render = true, double ms = 50.0)
    {
        if (render)
            renderLeft (tickSamples, tickSamples);

        clockMs += ms;
        tickTimersIn (*editor);
    }

    // Paints what the tick asked for over what the window showed, as the window would, and
    // counts the pixels in which that differs from a whole paint of the window now.
    //
    // The framework's renderer rounds a fill that runs on past the edge of a clip region a
    // little differently in the region's edge pixels (the last column gets 255/256 of it; at a
    // fractional scale a control's own clip meets the region's edge), so a repaint of part of
    // the window can leave its edge pixels a level or two off a whole paint: every partial
    // repaint the framework makes does. Those pixels do not count; any other does.
    int pixelsAWholePaintWouldChange()
    {
        const auto asked = log->area();
        log->paintAskedInto (shown);
        const auto whole = freshPicture (*editor);
        int changed = 0;

        {
            const juce::Image::BitmapData was (shown, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData is (whole, juce::Image::BitmapData::readOnly);
            const auto rowBytes = (size_t) (is.width * is.pixelStride);

            for (int y = 0; y < is.height; ++y)
            {
                if (std::memcmp (was.getLinePointer (y), is.getLinePointer (y), rowBytes) == 0)
                    continue;

                for (int x = 0; x < is.width; ++x)
                {
                    const auto a = was.getPixelColour (x, y), b = is.getPixelColour (x, y);

                    if (a == b)
                        continue;

                    const bool clipEdge = asked.containsPoint ({x, y}) &&
                                          !(asked.containsPoint ({x + 1, y}) && asked.containsPoint ({x - 1, y}) &&
                                            asked.containsPoint ({x, y + 1}) && asked.containsPoint ({x, y - 1}));

                    if (!clipEdge || testing_support::channelDistance (a, b) > edgeRounding)
                        ++changed;
                }
            }
        }

        shown = whole;
        return changed;
    }

    static constexpr int edgeRounding = 4; // levels: one or so for each fill the edge cuts

    void playDisplayMode (int mode)
    {
        editor->getSirenPanel().displayMode = mode;
        editor->getSirenPanel().repaint();
    }
};

struct Scene
{
    int percent;
    bool sirenExpanded, effectsExpanded;
    int displayMode;
};

// Fractional scales and both heights of each section; each scene shows another screen mode.
const Scene scenes[] = {
    {100, true, true, SirenDisplay::pitchOverTime}, {110, true, false, SirenDisplay::noteLadder},
    {75, false, false, SirenDisplay::split},        {125, false, true, SirenDisplay::scrollingWaveform},
    {150, true, false, SirenDisplay::split},
};
} // namespace

TEST_F (WindowRepaints, TicksThatFindNothingNewAskForNothing)
{
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.percent);
        open (scene.percent, scene.sirenExpanded, scene.effectsExpanded);

        for (int i = 0; i < 3; ++i)
        {
            tick (false);
            EXPECT_TRUE (log->isEmpty()) << "tick " << i << " asked for " << log->area().getBounds().toString();
            log->clear();
        }
    }
}

TEST_F (WindowRepaints, WhatATickRepaintsIsWhatAWholePaintShows)
{
    // The echo and the spring stay silent: their collapsed strips pulse with the real clock.
    processor->mixer.delaySend.store (0.0f);
    processor->mixer.reverbSend.store (0.0f);

    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.percent);
        open (scene.percent, scene.sirenExpanded, scene.effectsExpanded);
        playDisplayMode (scene.displayMode);
        EXPECT_EQ (pixelsAWholePaintWouldChange(), 0) << "the screen's mode";

        editor->getSirenPanel().handleControl ("siren_trigger", true);

        for (int i = 0; i < 12; ++i)
        {
            tick();
            ASSERT_EQ (pixelsAWholePaintWouldChange(), 0) << "sounding, tick " << i;
        }

        editor->getSirenPanel().handleControl ("siren_trigger", false);

        for (int i = 0; i < 4; ++i)
        {
            tick();
            ASSERT_EQ (pixelsAWholePaintWouldChange(), 0) << "released, tick " << i;
        }
    }
}

// The quick guide lies over the whole surface, and the sections may change under it (here the
// echo takes another sound); the click that hides it leaves the window as a whole paint shows
// it, at every size.
TEST_F (WindowRepaints, TheQuickGuideLeavesWhatAWholePaintShows)
{
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.percent);
        open (scene.percent, scene.sirenExpanded, scene.effectsExpanded);
        auto& guide = editor->getQuickGuide();

        guide.setVisible (true);
        guide.toFront (false);
        EXPECT_EQ (pixelsAWholePaintWouldChange(), 0) << "shown";

        editor->getDelayPanel().applyFactoryPreset (2);
        tick (false);
        EXPECT_EQ (pixelsAWholePaintWouldChange(), 0) << "changed under it";

        guide.mouseDown (testing_support::mouseEventAt (guide, guide.getLocalBounds().getCentre().toFloat()));
        ASSERT_FALSE (guide.isVisible());
        EXPECT_EQ (pixelsAWholePaintWouldChange(), 0) << "hidden";
    }
}

TEST_F (WindowRepaints, SoundingRepaintsTheScreenAndMetersNotTheSection)
{
    open (100, true, true);
    editor->getSirenPanel().handleControl ("siren_trigger", true);
    tick();
    log->paintAskedInto (shown);
    juce::RectangleList<int> asked;

    for (int i = 0; i < 5; ++i)
    {
        tick();
        asked.add (log->area());
        log->paintAskedInto (shown);
    }

    // The screen moves; the brand, the boxes and the knobs around it stay as they are.
    const auto& siren = editor->getSirenPanel();
    const auto origin = siren.getBoundsInParent().getPosition();
    EXPECT_TRUE (asked.containsPoint (origin + siren.displayArea.getCentre()));
    EXPECT_FALSE (asked.containsPoint (origin + juce::Point<int> (60, 20))) << "the brand";
    EXPECT_FALSE (asked.containsPoint (origin + siren.sendsBox.getCentre().translated (0, 20))) << "a send knob";
}

TEST_F (WindowRepaints, LearnModeRepaintsThePulsingControlsAndShowsWhatAWholePaintShows)
{
    for (const int percent : {100, 110})
    {
        SCOPED_TRACE (percent);
        open (percent, true, true);

        auto& learn = editor->getLearnButton();
        learn.setToggleState (true, juce::dontSendNotification);
        editor->toggleMidiLearn();
        tick (false);
        EXPECT_EQ (pixelsAWholePaintWouldChange(), 0) << "learn mode on";

        for (int i = 0; i < 4; ++i)
        {
            tick (false);
            ASSERT_EQ (pixelsAWholePaintWouldChange(), 0) << "pulsing, tick " << i;
        }

        // Arm a knob, learn a controller for it: the armed outline, then the badge, the flash
        // and the toast.
        auto& knob = *editor->getSirenPanel().delaySendKnob;
        editor->handleLearnClick (&knob.slider, false);

        for (int i = 0; i < 3; ++i)
        {
            tick (false);
            ASSERT_EQ (pixelsAWholePaintWouldChange(), 0) << "armed, tick " << i;
        }

        processor->midiMapper.handleEvent (21, 0, 100);
        ASSERT_EQ (processor->midiMapper.getMappingLabel ("dlySend"), "CC21");

        for (int i = 0; i < 15; ++i)
        {
            tick (false, 200.0);
            ASSERT_EQ (pixelsAWholePaintWouldChange(), 0) << "learned, tick " << i;
        }

        EXPECT_TRUE (editor->getLearnToastText().isEmpty()) << "the toast is over";

        // A mapping that goes without the window being told: its badge goes, the knob pulses.
        ASSERT_TRUE (processor->midiMapper.removeFirstMappingFor ("dlySend"));
        tick (false);
        EXPECT_EQ (pixelsAWholePaintWouldChange(), 0) << "unmapped";

        // The pulse does not repaint the window's ground between the sections.
        tick (false);
        EXPECT_FALSE (log->area().isEmpty());
        EXPECT_FALSE (log->area().containsPoint ({editor->getWidth() / 2, 4}));
        log->clear();

        learn.setToggleState (false, juce::dontSendNotification);
        editor->toggleMidiLearn();
        tick (false);
        EXPECT_EQ (pixelsAWholePaintWouldChange(), 0) << "learn mode off";
    }
}

TEST_F (WindowRepaints, StoreNoteRepaintsWhileItFadesAndOnceWhenItIsOver)
{
    open (100, true, false);
    auto& siren = editor->getSirenPanel();
    const auto origin = siren.getBoundsInParent().getPosition();
    const auto note = origin + juce::Point<int> (siren.getWidth() / 2, siren.getHeight() - 24);

    siren.storeSlot (2);
    log->paintAskedInto (shown);

    for (int i = 0; i < 2; ++i)
    {
        tick (false);
        EXPECT_TRUE (log->area().containsPoint (note)) << "fading, tick " << i;
        EXPECT_FALSE (log->area().containsPoint (origin + juce::Point<int> (60, 20))) << "the brand";
        log->paintAskedInto (shown);
    }

    // Over: the next paint of the note finds it so and draws the section without it.
    siren.assignedFlashUntilMs = juce::Time::getMillisecondCounter();
    tick (false);
    EXPECT_EQ (pixelsAWholePaintWouldChange(), 0);
    EXPECT_EQ (siren.assignedSlot, -1);

    tick (false);
    EXPECT_TRUE (log->isEmpty());
}

TEST_F (WindowRepaints, MidiLampRepaintsItselfOnly)
{
    open (110, true, false);
    processor->midiActivity.store (true);
    tick (false);

    const auto asked = log->area().getBounds();
    EXPECT_FALSE (asked.isEmpty());
    EXPECT_LT (asked.getHeight(), 24);
    EXPECT_EQ (pixelsAWholePaintWouldChange(), 0);

    for (int i = 0; i < 10; ++i)
        tick (false);

    EXPECT_FALSE (editor->isMidiLampLit());
    EXPECT_EQ (pixelsAWholePaintWouldChange(), 0);
}

// The collapsed echo and reverb: a strip pulses while its effect sounds and the summary line
// follows the engine; nothing else of the panel is repainted, and nothing while all is still.
TEST_F (WindowRepaints, CollapsedEffectsRepaintTheirStripAndSummaryOnly)
{
    open (100, true, false);

    struct Case
    {
        const char* name;
        juce::Component& panel;
        std::atomic<float>& level;
        std::function<void()> changeSummary;
    };

    const Case cases[] = {
        {"echo", editor->getDelayPanel(), processor->tapeDelay.outputLevel,
         [this] { processor->tapeDelay.feedback.store (0.5f); }},
        {"reverb", editor->getReverbPanel(), processor->springReverb.outputLevel,
         [this] { processor->springReverb.wetLevel.store (0.2f); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bounds = c.panel.getBoundsInParent();
        const auto inEditor = [&] (juce::Point<int> p) { return bounds.getPosition() + p; };
        const auto strip = inEditor ({bounds.getWidth() - 112, bounds.getHeight() / 2});
        const auto summary = inEditor ({bounds.getWidth() / 2 - 100, bounds.getHeight() / 2});
        const auto ground = inEditor ({30, 4});

        c.level.store (0.2f);
        tick (false);
        EXPECT_TRUE (log->area().containsPoint (strip));
        EXPECT_FALSE (log->area().containsPoint (summary));
        EXPECT_FALSE (log->area().containsPoint (ground));
        log->clear();

        c.changeSummary();
        c.level.store (0.0f);
        tick (false);
        EXPECT_TRUE (log->area().containsPoint (summary));
        EXPECT_FALSE (log->area().containsPoint (ground));
        log->paintAskedInto (shown);

        tick (false);
        EXPECT_TRUE (log->isEmpty());
    }
}

TEST_F (WindowRepaints, OpaqueComponentsPaintEveryPixel)
{
    for (const int percent : {75, 110})
    {
        open (percent, true, true);
        int opaque = 0;

        std::function<void (juce::Component&)> check = [&] (juce::Component& c)
        {
            if (c.isOpaque() && !c.getLocalBounds().isEmpty())
            {
                ++opaque;
                juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
                {
                    juce::Graphics g (image);
                    c.paintEntireComponent (g, true);
                }

                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255)
                            << c.getName() << " " << c.getComponentID() << " at " << x << ", " << y;
            }

            for (auto* child : c.getChildren())
                check (*child);
        };

        check (*editor);
        EXPECT_GE (opaque, 1) << "the editor itself";
    }
}

//==============================================================================
TEST (ShownState, APartIsDueUntilAPaintAndATickHaveBothSeenWhatItShows)
{
    struct Step
    {
        const char* what;
        int painted; // the state a paint drew from before the tick, or -1 for no paint
        int now;     // the state at the tick
        bool due;
    };

    // clang-format off
    const Step steps[] = {
        { "the first paint showed it",                    1, 1, false },
        { "nothing happened",                            -1, 1, false },
        { "the state moved",                             -1, 2, true  },
        { "the tick's repaint drew it",                   2, 2, false },
        { "a paint of part drew a state the tick missed", 3, 2, true  },
        { "the tick's repaint drew the state again",      2, 2, false },
        { "a paint of part drew a newer state",           3, 3, true  },
        { "the tick's repaint drew all of it",            3, 3, false },
    };
    // clang-format on

    ShownState<int> part;

    for (const auto& step : steps)
    {
        if (step.painted >= 0)
            part.painted (step.painted);

        EXPECT_EQ (part.dueAfterTick (step.now), step.due) << step.what;
    }

    ShownState<int> neverPainted;
    EXPECT_TRUE (neverPainted.dueAfterTick (0)) << "a part no paint has shown yet";
    EXPECT_TRUE (neverPainted.dueAfterTick (0)) << "and still none";
}
