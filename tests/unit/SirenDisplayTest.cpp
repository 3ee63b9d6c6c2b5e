#include "unit/MouseEvents.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/editor/SirenDisplay.h"
#include "ui/editor/SirenPanel.h"
#include "ui/lookandfeel/TromvaleLookAndFeel.h"
#include "unit/PixelChecks.h"
#include "unit/SirenVoiceProbe.h"
#include "unit/TestHelpers.h"

using testing_support::countPixels;
using testing_support::fq1;
using testing_support::fq2;
using testing_support::inf;
using testing_support::notANumber;

namespace
{

// A trace pixel: the screen's green drawn strongly. The LFO curves, the grid, the dimmed
// read-out and the white and pale markers are all dimmer or paler than this.
bool isTrace (juce::Colour c)
{
    return c.getGreen() > 120 && c.getGreen() > c.getRed() + 60;
}

// Any visible drawing in the screen's green or teal family, however faint.
bool isInk (juce::Colour c)
{
    return c.getGreen() > 70 && c.getGreen() > c.getRed() + 25;
}

// The share of the columns from x0 to x1 that have trace within one row of y.
float traceCoverage (const juce::Image& image, int x0, int x1, int y)
{
    int hits = 0;

    for (int x = x0; x < x1; ++x)
        for (int dy = -1; dy <= 1; ++dy)
            if (isTrace (image.getPixelAt (x, y + dy)))
            {
                ++hits;
                break;
            }

    return (float) hits / (float) (x1 - x0);
}

// The first and last rows of `area` that hold trace, or {-1, -1}.
std::pair<int, int> traceRows (const juce::Image& image, juce::Rectangle<int> area)
{
    int first = -1, last = -1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isTrace (image.getPixelAt (x, y)))
            {
                if (first < 0)
                    first = y;

                last = y;
                break;
            }

    return {first, last};
}

struct SirenDisplayTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    SirenVoice voice;
    SirenDisplay display;

    // The screen of the expanded 1424-wide section: 278 x 160, inside a 4-pixel margin.
    const juce::Rectangle<int> screen{4, 4, 278, 160};

    // Both engines sweep half their range with a triangle LFO; the FQ2 oscillator is a pulse.
    void setUpEngine (int engine, bool sounding)
    {
        voice.engine = (int) engine;
        voice.gate = sounding;
        voice.envelope = sounding ? 1.0f : 0.0f;
        voice.pitch = 220.0f;
        voice.modDepth = 24.0f;
        voice.modRate = 0.5f;
        voice.lfoWave = 1;
        voice.waveform = 3;
        voice.modDestFlags = 1;
        voice.se1.shPitch = 220.0f;
        voice.se1.shDepth = 22.0f;
        voice.se1.shRate = 1.0f;
        voice.se1.shRoute = 2;
        voice.se1.shPW = 0.47f;
    }

    void fillHistory (float pitchPlace, float level)
    {
        std::fill (std::begin (display.pitchHistory), std::end (display.pitchHistory), pitchPlace);
        std::fill (std::begin (display.levelHistory), std::end (display.levelHistory), level);
    }

    // A wave centred on row 84 whose swing either way is at most `swing` rows, and at least
    // three quarters of it.
    static void expectSwing (std::pair<int, int> rows, int swing)
    {
        EXPECT_GE (rows.first, 84 - swing - 3);
        EXPECT_LE (rows.first, 84 - swing * 3 / 4);
        EXPECT_LE (rows.second, 84 + swing + 3);
        EXPECT_GE (rows.second, 84 + swing * 3 / 4);
    }

    juce::Image paintScreen (int mode)
    {
        auto image = juce::Image (juce::Image::ARGB, screen.getRight() + 4, screen.getBottom() + 4, true);
        juce::Graphics g (image);
        SirenDisplay::paintPlate (g, screen);
        display.paintDisplay (g, screen, display.readVoice (voice), mode);
        return image;
    }
};
} // namespace

//==============================================================================
TEST_F (SirenDisplayTest, SnapshotReadsTheFieldsOfTheEngineInUse)
{
    setUpEngine (fq2, true);
    voice.currentFrequency = 444.0f;
    voice.se1.currentPitch = 333.0f;

    auto s = SirenDisplay::readVoice (voice, 0.25f);
    EXPECT_FALSE (s.fq1);
    EXPECT_FLOAT_EQ (s.depth, 0.5f); // 24 of FQ2's 48 semitones
    EXPECT_FLOAT_EQ (s.rate, 0.5f);
    EXPECT_EQ (s.lfoShape, 1);
    EXPECT_FLOAT_EQ (s.baseHz, 220.0f);
    EXPECT_FLOAT_EQ (s.frequency, 444.0f);
    EXPECT_FLOAT_EQ (s.phase, 0.25f);
    EXPECT_TRUE (s.pitchModulated);
    EXPECT_FALSE (s.amplitudeModulated);

    voice.engine = fq1;
    s = SirenDisplay::readVoice (voice, 0.25f);
    EXPECT_TRUE (s.fq1);
    EXPECT_FLOAT_EQ (s.depth, 0.5f); // 22 of the SE-1's 44 semitones
    EXPECT_FLOAT_EQ (s.rate, 1.0f);
    EXPECT_EQ (s.lfoShape, 1) << "the TRI route draws the charge curve";
    EXPECT_FLOAT_EQ (s.baseHz, 220.0f);
    EXPECT_FLOAT_EQ (s.frequency, 333.0f) << "the read-out shows the model's pitch";
    EXPECT_TRUE (s.pitchModulated);
    EXPECT_FALSE (s.amplitudeModulated);

    for (const int route : {0, 1, 3})
    {
        voice.se1.shRoute = route;
        EXPECT_EQ (SirenDisplay::readVoice (voice, 0.0f).lfoShape, 3) << "route " << route << " draws a square";
    }

    // FQ2's destinations: the LFO on the level, a tremolo, or nothing at all (which sweeps).
    voice.engine = fq2;
    struct Case
    {
        int flags;
        float tremRate, tremDepth;
        bool pitch, amplitude;
    };

    const Case cases[] = {
        {1, 0, 0, true, false},    {4, 0, 0, false, true},      {5, 0, 0, true, true},
        {0, 5, 0.5f, false, true}, {0, 5, 0.005f, true, false}, {0, 0, 0, true, false},
    };

    for (const auto& c : cases)
    {
        voice.modDestFlags = c.flags;
        voice.tremRate = c.tremRate;
        voice.tremDepth = c.tremDepth;
        s = SirenDisplay::readVoice (voice, 0.0f);
        EXPECT_EQ (s.pitchModulated, c.pitch) << c.flags << " " << c.tremDepth;
        EXPECT_EQ (s.amplitudeModulated, c.amplitude) << c.flags << " " << c.tremDepth;
    }
}

//==============================================================================
TEST_F (SirenDisplayTest, FrequencyTextAtItsBoundaries)
{
    const std::pair<double, const char*> cases[] = {
        {999.4, "999 Hz"},
        {999.6, "1000 Hz"}, // still the Hz form
        {1000.0, "1.0 kHz"},
        {2360.0, "2.4 kHz"},
        {440.0, "440 Hz"},
        {82.5, "82 Hz"}, // halves to even
        {83.5, "84 Hz"},
        {0.0, "0 Hz"},
        {0.5, "0 Hz"},
        {16000.0, "16.0 kHz"},
        {-999.6, "-1000 Hz"},
        {-1000.0, "-1.0 kHz"},
        {std::nan (""), "-- Hz"},
        {std::numeric_limits<double>::infinity(), "-- Hz"},
    };

    for (const auto& [hz, text] : cases)
        EXPECT_EQ (SirenDisplay::frequencyText (hz), juce::String (text)) << hz;
}

TEST_F (SirenDisplayTest, NoteNamesStayInTheTable)
{
    const std::pair<double, const char*> clamped[] = {
        {69.0, "A4"},   {60.4, "C4"},  {60.5, "C#4"}, {0.0, "C-1"},
        {-40.0, "C-1"}, {127.0, "G9"}, {1.0e9, "G9"}, {std::nan (""), "--"},
    };

    for (const auto& [note, text] : clamped)
        EXPECT_EQ (SirenDisplay::noteText (note), juce::String (text)) << note;

    EXPECT_EQ (SirenDisplay::noteName (132), "C10");
    EXPECT_EQ (SirenDisplay::noteName (-1), "B-2");
}

//==============================================================================
TEST_F (SirenDisplayTest, ShapeFunctionsSpanTheirRanges)
{
    // lfoShapeValue over [0, 2): 0..1; waveShapeValue and the charge-and-fall curve over [0, 1): -1..1.
    for (int shape = -1; shape <= 4; ++shape)
        for (float x = 0.0f; x < 2.0f; x += 0.01f)
        {
            const float v = SirenDisplay::lfoShapeValue (shape, x);
            EXPECT_GE (v, 0.0f);
            EXPECT_LE (v, 1.0f);
        }

    EXPECT_FLOAT_EQ (SirenDisplay::lfoShapeValue (1, 1.5f), 0.5f);
    EXPECT_FLOAT_EQ (SirenDisplay::lfoShapeValue (2, 1.5f), 0.75f);
    EXPECT_FLOAT_EQ (SirenDisplay::lfoShapeValue (3, 0.99f), 1.0f);
    EXPECT_FLOAT_EQ (SirenDisplay::lfoShapeValue (3, 1.0f), 0.0f);
    EXPECT_NEAR (SirenDisplay::lfoShapeValue (7, 0.5f), 1.0f, 1e-6f) << "any other shape is a sine";

    EXPECT_NEAR (SirenDisplay::waveShapeValue (0, 0.25f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ (SirenDisplay::waveShapeValue (1, 0.25f), 0.0f);
    EXPECT_FLOAT_EQ (SirenDisplay::waveShapeValue (1, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (SirenDisplay::waveShapeValue (2, 0.75f), 0.5f);
    EXPECT_FLOAT_EQ (SirenDisplay::waveShapeValue (9, 0.75f), -1.0f) << "3 and above are a pulse";

    EXPECT_FLOAT_EQ (SirenDisplay::chargeFallCurveValue (0.47f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (SirenDisplay::chargeFallCurveValue (0.47f, 0.47f), -1.0f);
    EXPECT_NEAR (SirenDisplay::chargeFallCurveValue (0.5f, 0.25f), std::exp (-2.25f), 1e-6f);
    EXPECT_TRUE (std::isfinite (SirenDisplay::chargeFallCurveValue (0.0f, 0.5f)));
    EXPECT_TRUE (std::isfinite (SirenDisplay::chargeFallCurveValue (1.0f, 0.5f)));
}

//==============================================================================
// Each mode, each engine, sounding and silent, with a history that holds the pitch three
// quarters up its sweep. The screen (4, 4, 278, 160) draws its sounding modes in
// (6, 8, 274, 152), whose bottom row is 160, and its silent previews in (10, 9, 266, 150).
TEST_F (SirenDisplayTest, EachModePaintsWhatTheSirenDoesForEachEngine)
{
    const int left = 12, right = 270; // columns clear of the now marker and the rounded edges
    const int traceRow = 160 - (int) (0.75f * 152.0f);
    const juce::Rectangle<int> waveColumns (left, 4, 170, 160); // clear of the badge and the read-out

    for (const int engine : {fq1, fq2})
    {
        SCOPED_TRACE (engine == fq1 ? "FQ1" : "FQ2");
        fillHistory (0.75f, 0.5f);

        // Mode 0: the pitch history lies where the pitch was, across the whole screen.
        setUpEngine (engine, true);
        auto image = paintScreen (SirenDisplay::pitchOverTime);
        EXPECT_GT (traceCoverage (image, left, right, traceRow), 0.97f);
        EXPECT_LT (traceCoverage (image, left, right, 120), 0.1f);

        setUpEngine (engine, false);
        image = paintScreen (SirenDisplay::pitchOverTime);
        EXPECT_LT (traceCoverage (image, left, right, traceRow), 0.05f) << "a silent siren shows no trace";
        EXPECT_GT (countPixels (image, screen, isInk), 300) << "but its LFO, standing still";

        // Mode 1: the wave swings up to 0.42 of the height either side of the middle (row 84).
        // The SE-1's charge-and-fall spikes reach their tips only where a column meets them.
        setUpEngine (engine, true);
        image = paintScreen (SirenDisplay::scrollingWaveform);
        expectSwing (traceRows (image, waveColumns), 64);
        EXPECT_LT (traceCoverage (image, left, right, traceRow), 0.3f) << "no pitch history in this mode";

        // Mode 4: the classic wave is as tall as the sweep is deep (half here); mode 3 paints alike.
        image = paintScreen (SirenDisplay::classic);
        expectSwing (traceRows (image, waveColumns), 32);
        const auto three = paintScreen (3);
        EXPECT_EQ (countPixels (three, screen, isTrace), countPixels (image, screen, isTrace));
        EXPECT_EQ (three.getPixelAt (100, 60), image.getPixelAt (100, 60));

        // Silent, modes 1 and 4 preview three cycles of the wave, 0.4 of the height either side.
        setUpEngine (engine, false);

        for (const int mode : {1, 4})
            expectSwing (traceRows (paintScreen (mode), waveColumns), 60);

        // Mode 2: the wave in the top 30 %, the pitch history below the separator.
        setUpEngine (engine, true);
        image = paintScreen (SirenDisplay::split);
        const float top = (160.0f - 8.0f) * 0.3f - 2.0f; // 43.6
        const int splitRow = 160 - (int) (0.75f * (160.0f - 12.0f - top));
        EXPECT_GT (traceCoverage (image, left, right, splitRow), 0.97f);
        EXPECT_GT (countPixels (image, {left, 8, right - left, (int) top}, isTrace), 100);

        setUpEngine (engine, false);
        image = paintScreen (SirenDisplay::split);
        EXPECT_GT (countPixels (image, {left, 8, right - left, (int) top}, isTrace), 100);
        EXPECT_EQ (countPixels (image, {left, 60, right - left, 95}, isTrace), 0) << "the idle wave keeps to the top";

        // Mode 5: A3 (note 57) to 24 or 22 semitones up; the history three quarters up that.
        setUpEngine (engine, true);
        image = paintScreen (SirenDisplay::noteLadder);
        const auto s = display.readVoice (voice);
        const auto ladder = SirenDisplay::noteLadderRange (s.baseHz, s.depthSemitones);
        EXPECT_EQ (ladder.lo, 56);
        EXPECT_EQ (ladder.hi, engine == fq1 ? 80 : 82);
        const double note = 57.0 + 0.75 * s.depthSemitones;
        const int ladderRow = (int) (160.0 - (note - ladder.lo) / (ladder.hi - ladder.lo) * 152.0);
        EXPECT_GT (traceCoverage (image, left, right - 40, ladderRow), 0.97f);

        setUpEngine (engine, false);
        image = paintScreen (SirenDisplay::noteLadder);
        EXPECT_LT (traceCoverage (image, left, right, ladderRow), 0.05f);
    }
}

TEST_F (SirenDisplayTest, Fq1RouteChoosesTheLfoShapeOfTheIdlePreview)
{
    // Silent, mode 0: two still LFO cycles, 0.68 of the preview's height (150) tall.
    setUpEngine (fq1, false);
    voice.se1.shDepth = 30.0f;
    const int topRow = 159 - (int) (30.0f / 44.0f * 150.0f);

    auto inkAt = [this] (const juce::Image& image, int y)
    {
        int hits = 0;

        for (int x = 12; x < 270; ++x)
            hits += isInk (image.getPixelAt (x, y)) || isInk (image.getPixelAt (x, y + 1)) ? 1 : 0;

        return hits / 258.0f;
    };

    voice.se1.shRoute = 1; // square: flat tops for half of every cycle
    EXPECT_GT (inkAt (paintScreen (SirenDisplay::pitchOverTime), topRow), 0.4f);

    voice.se1.shRoute = 2; // the charge curve only touches its peaks
    EXPECT_LT (inkAt (paintScreen (SirenDisplay::pitchOverTime), topRow), 0.1f);
}

TEST_F (SirenDisplayTest, FrequencyReadOutDimsWhenSilent)
{
    const juce::Rectangle<int> readOut (282 + 2 - 100, 164 + 2 - 22, 88, 14);
    setUpEngine (fq2, true);
    voice.currentFrequency = 1234.0f;
    const auto loud = countPixels (paintScreen (SirenDisplay::split), readOut, isTrace);
    setUpEngine (fq2, false);
    const auto quiet = countPixels (paintScreen (SirenDisplay::split), readOut, isTrace);

    EXPECT_GT (loud, 20);
    EXPECT_EQ (quiet, 0);
}

//==============================================================================
TEST_F (SirenDisplayTest, MiniDisplayShowsTheSweepOnlyWhileSounding)
{
    const juce::Rectangle<int> mini (4, 4, 300, 28);

    auto paintMini = [&] (int mode)
    {
        auto image = juce::Image (juce::Image::ARGB, 308, 36, true);
        juce::Graphics g (image);
        display.paintMiniDisplay (g, mini, display.readVoice (voice), mode);
        return image;
    };

    for (const int engine : {fq1, fq2})
    {
        fillHistory (0.5f, 1.0f);
        setUpEngine (engine, true);

        for (const int mode : {0, 1, 2, 4, 5})
            EXPECT_GT (countPixels (paintMini (mode), mini, isTrace), 100) << engine << " " << mode;

        // The trace modes show the pitch history halfway up the inner area (6, 6, 296, 24).
        EXPECT_GT (traceCoverage (paintMini (SirenDisplay::pitchOverTime), 10, 290, 6 + 12), 0.95f);

        setUpEngine (engine, false);

        for (const int mode : {0, 1, 2, 4, 5})
            EXPECT_EQ (countPixels (paintMini (mode), mini, isInk), 0) << engine << " " << mode;
    }

    // With no sweep the FQ2 tremolo beats as a square; with nothing at all a faint line remains.
    setUpEngine (fq2, true);
    voice.modDepth = 0.0f;
    voice.tremRate = 8.0f;
    voice.tremDepth = 0.8f;
    EXPECT_GT (countPixels (paintMini (0), mini, isInk), 100);

    voice.tremDepth = 0.0f;
    const auto flat = paintMini (0);
    EXPECT_EQ (countPixels (flat, mini, isTrace), 0);
    EXPECT_GT (countPixels (flat, {10, 4 + 14, 280, 1}, [] (juce::Colour c) { return c.getGreen() > c.getRed() + 20; }),
               250);
}

//==============================================================================
TEST_F (SirenDisplayTest, HostileInputsPaintWithoutHangingOrIndexingOutside)
{
    // Fields as a damaged session or a careless host may leave them.
    const float hostile[] = {notANumber, inf, -inf, -5.0f, 1.0e30f, 0.0f};

    for (const int engine : {fq1, fq2})
        for (const float bad : hostile)
        {
            SCOPED_TRACE (::testing::Message() << (engine == fq1 ? "FQ1 " : "FQ2 ") << bad);
            setUpEngine (engine, true);
            voice.pitch = bad;
            voice.modDepth = bad;
            voice.modRate = bad;
            voice.tremRate = bad;
            voice.tremDepth = bad;
            voice.lfoWave = (int) -7;
            voice.waveform = 99;
            voice.modDestFlags = -1;
            voice.currentFrequency = bad;
            voice.currentLevel = bad;
            voice.se1.shPitch = bad;
            voice.se1.shDepth = bad;
            voice.se1.shRate = bad;
            voice.se1.shPW = bad;
            voice.se1.shRoute = -3;
            voice.se1.currentPitch = bad;

            const auto s = display.readVoice (voice);

            for (const float v : {s.depth, s.waveDepth, s.depthSemitones, s.rate, s.pulseShape, s.tremRate, s.tremDepth,
                                  s.baseHz, s.phase})
                EXPECT_TRUE (std::isfinite (v));

            EXPECT_LE (s.depthSemitones, SirenDisplay::maxDepthSemitones);
            EXPECT_GE (s.baseHz, 20.0f);

            for (int tick = 0; tick < 300; ++tick)
                display.captureDisplayHistory (voice);

            for (int i = 0; i < SirenDisplay::historyLength; ++i)
            {
                EXPECT_TRUE (display.pitchHistory[i] >= 0.0f && display.pitchHistory[i] <= 1.0f);
                EXPECT_TRUE (display.levelHistory[i] >= 0.0f && display.levelHistory[i] <= 1.0f);
            }

            EXPECT_TRUE (display.displayPhase >= 0.0f && display.displayPhase < 1.0f);

            // A history damaged in place is drawn clamped.
            display.pitchHistory[255] = bad;
            display.levelHistory[0] = bad;

            for (const bool sounding : {true, false})
            {
                voice.gate = sounding;
                voice.envelope = sounding ? 1.0f : 0.0f;

                for (const int mode : {-1, 0, 1, 2, 3, 4, 5, 1000})
                {
                    paintScreen (mode);
                    auto image = juce::Image (juce::Image::ARGB, 64, 40, true);
                    juce::Graphics g (image);
                    display.paintMiniDisplay (g, {2, 2, 60, 36}, display.readVoice (voice), mode);

                    // Screens too small to hold their content, down to nothing.
                    for (const int w : {0, 1, 3, 19, 21, 25})
                        display.paintDisplay (g, {2, 2, w, w / 2}, display.readVoice (voice), mode);
                }
            }
        }

    // The ladder never spans more than FQ2's deepest sweep and a note either side.
    for (const float base : {notANumber, inf, -inf, -5.0f, 0.0f, 1.0e30f, 3000.0f})
        for (const float depth : {notANumber, inf, -inf, -5.0f, 0.0f, 1.0e30f, 48.0f})
        {
            const auto ladder = SirenDisplay::noteLadderRange (base, depth);
            EXPECT_GE (ladder.hi - ladder.lo, 2) << base << " " << depth;
            EXPECT_LE (ladder.hi - ladder.lo, (int) SirenDisplay::maxDepthSemitones + 4) << base << " " << depth;
            EXPECT_GE (ladder.lo, 0) << base << " " << depth;
            EXPECT_TRUE (std::isfinite (ladder.note) && std::isfinite (ladder.span));
        }
}

//==============================================================================
// The display in the siren section: its timer records the history, its paint shows the screen
// or the collapsed bar's mini display, and its badge opens the mode menu.
namespace
{
struct SirenPanelDisplayTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    TromvaleLookAndFeel lnf;
    SirenVoice voice;
    MixerState mixer;
    std::unique_ptr<SirenPanel> panel;

    SirenPanelDisplayTest()
    {
        panel = std::make_unique<SirenPanel> (voice, mixer);
        panel->stopTimer(); // the test is the timer
        panel->setLookAndFeel (&lnf);
        panel->expanded = true;
        panel->setBounds (0, 0, 1424, 216);
    }

    ~SirenPanelDisplayTest() override
    {
        if (panel != nullptr)
            panel->setLookAndFeel (nullptr);
    }

    juce::Image paintPanel (bool withChildren = true)
    {
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g (image);

        if (withChildren)
            panel->paintEntireComponent (g, false);
        else
            panel->paint (g);

        return image;
    }

    void sound (float frequency, float level)
    {
        voice.gate = true;
        voice.currentFrequency = frequency;
        voice.currentLevel = level;
    }

    const SirenDisplay& display() const { return panel->display; }
};
} // namespace

TEST_F (SirenPanelDisplayTest, TimerRecordsTheSweepOfTheEngineInUse)
{
    // FQ2 from 200 Hz over an octave: 300 Hz is halfway, in FQ2's terms only.
    voice.engine = fq2;
    voice.pitch = 200.0f;
    voice.modDepth = 12.0f;
    voice.modRate = 2.0f;
    voice.se1.shPitch = 1000.0f;
    voice.se1.shDepth = 40.0f;

    sound (300.0f, 0.8f);
    panel->timerCallback();
    EXPECT_FLOAT_EQ (display().pitchHistory[255], 0.5f);
    EXPECT_FLOAT_EQ (display().levelHistory[255], 0.8f);
    EXPECT_FLOAT_EQ (display().pitchHistory[254], 0.0f) << "a new gate clears the trace to the bottom";
    EXPECT_FLOAT_EQ (display().levelHistory[254], 1.0f) << "and the level to the top";
    EXPECT_EQ (display().historyCount, 1);
    EXPECT_FLOAT_EQ (display().displayPhase, (2.0f * 0.05f + 0.6f) / 20.0f);

    sound (500.0f, 0.4f); // above the sweep's top: at the top
    panel->timerCallback();
    EXPECT_FLOAT_EQ (display().pitchHistory[255], 1.0f);
    EXPECT_FLOAT_EQ (display().pitchHistory[254], 0.5f) << "the history moves one place per tick";
    EXPECT_FLOAT_EQ (display().levelHistory[254], 0.8f);

    // The release tail still sounds and still records; then silence stops the history and phase.
    voice.gate = false;
    voice.envelope = 0.3f;
    voice.currentFrequency = 200.0f;
    panel->timerCallback();
    EXPECT_FLOAT_EQ (display().pitchHistory[255], 0.0f);
    EXPECT_EQ (display().historyCount, 3);

    voice.envelope = 0.0f;
    const float phase = display().displayPhase;
    panel->timerCallback();
    EXPECT_FLOAT_EQ (display().pitchHistory[255], 0.0f);
    EXPECT_FLOAT_EQ (display().pitchHistory[254], 1.0f);
    EXPECT_EQ (display().historyCount, 3);
    EXPECT_FLOAT_EQ (display().displayPhase, phase);

    // Under FQ1 the SE-1's own pitch and depth scale it: 1000 Hz over 40 semitones.
    voice.engine = fq1;
    voice.se1.shDepth = 12.0f;
    sound (1500.0f, 1.0f);
    panel->timerCallback();
    EXPECT_FLOAT_EQ (display().pitchHistory[255], 0.5f);
    EXPECT_EQ (display().historyCount, 1) << "a new gate restarts the count";

    // FQ1 with no depth has no sweep to place the pitch in.
    voice.se1.shDepth = 0.0f;
    panel->timerCallback();
    EXPECT_FLOAT_EQ (display().pitchHistory[255], 0.0f);

    // A long note keeps 256 samples and a phase that wraps within 0..1.
    voice.se1.shRate = 30.0f;

    for (int tick = 0; tick < 400; ++tick)
        panel->timerCallback();

    EXPECT_EQ (display().historyCount, 256);
    EXPECT_GE (display().displayPhase, 0.0f);
    EXPECT_LT (display().displayPhase, 1.0f);
}

TEST_F (SirenPanelDisplayTest, PanelPaintsTheScreenExpandedAndTheMiniDisplayCollapsed)
{
    voice.engine = fq2;
    voice.pitch = 200.0f;
    voice.modDepth = 12.0f;
    sound (300.0f, 1.0f);

    for (int tick = 0; tick < 20; ++tick)
        panel->timerCallback();

    // The screen (1138, 48, 278, 160): the history halfway up its trace area (1140, 52, 274, 152).
    EXPECT_EQ (panel->displayArea, juce::Rectangle<int> (1138, 48, 278, 160));
    panel->displayMode = SirenDisplay::pitchOverTime;
    auto image = paintPanel();
    EXPECT_GT (traceCoverage (image, 1396, 1410, 204 - 76), 0.95f);
    EXPECT_EQ (countPixels (paintPanel (false), {6, 46, 1120, 164}, isTrace), 0) << "nothing of it outside the screen";

    // Collapsed, the bar's mini display shows it instead; the screen and its badge are gone.
    panel->expanded = false;
    panel->setBounds (0, 0, 1424, 40);
    const auto mini = panel->miniDisplayArea;
    ASSERT_FALSE (mini.isEmpty());
    image = paintPanel (false);
    EXPECT_GT (countPixels (image, mini, isTrace), 100);
    EXPECT_TRUE (panel->displayMenuButtonArea.isEmpty());

    voice.gate = false;
    voice.envelope = 0.0f;
    EXPECT_EQ (countPixels (paintPanel (false), mini, isTrace), 0);
}

TEST_F (SirenPanelDisplayTest, KnobsGlowOnlyWhereTheyAreShown)
{
    // The FQ2 knobs keep their places while FQ1 hides them; the gate must not light those places.
    auto glowAtPitchKnob = [this] (int engine)
    {
        panel->handleControl (engine == fq1 ? "siren_engine" : "siren_engine2", true);
        const auto centre = panel->pitchKnob->getBounds().getCentre();
        voice.gate = false;
        const auto quiet = paintPanel (false).getPixelAt (centre.x, centre.y);
        voice.gate = true;
        const auto playing = paintPanel (false).getPixelAt (centre.x, centre.y);
        return (int) playing.getRed() - (int) quiet.getRed();
    };

    EXPECT_GT (glowAtPitchKnob (fq2), 0);
    EXPECT_EQ (glowAtPitchKnob (fq1), 0);
    EXPECT_FALSE (panel->pitchKnob->isVisible());
}

TEST_F (SirenPanelDisplayTest, BadgeOpensTheModeMenuAndItsChoiceSetsTheMode)
{
    // Painting records the badge at the screen's top right.
    paintPanel();
    EXPECT_EQ (panel->displayMenuButtonArea, juce::Rectangle<int> (1138 + 278 - 24, 48 + 3, 20, 13));

    // The menu: its items, ids and the current mode ticked.
    struct Item
    {
        int id;
        const char* text;
        int mode;
    };

    const Item items[] = {{1, "Pitch over time", 0},
                          {2, "Scrolling waveform", 1},
                          {3, "Split: wave + pitch", 2},
                          {5, "Note ladder", 5},
                          {0, "", -1},
                          {4, "Classic (original)", 4}};

    for (const int current : {0, 1, 2, 4, 5, 3})
    {
        panel->displayMode = current;
        const auto menu = panel->createDisplayMenu();
        int i = 0;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
        {
            ASSERT_LT (i, 6);
            const auto& item = it.getItem();
            EXPECT_EQ (item.isSeparator, items[i].text[0] == 0);
            EXPECT_EQ (item.itemID, items[i].id);
            EXPECT_EQ (item.text, juce::String (items[i].text));
            EXPECT_EQ (item.isTicked, items[i].mode == current) << current << " " << item.text;
        }

        EXPECT_EQ (i, 6);
    }

    // Choosing an item sets its mode; a dismissed menu or an unknown id changes nothing.
    for (const auto& item : items)
    {
        if (item.id == 0)
            continue;

        panel->displayMode = 2;
        panel->displayModeChosen (item.id);
        EXPECT_EQ (panel->displayMode, item.mode) << item.text;
    }

    for (const int other : {0, 6, -1})
    {
        panel->displayMode = 5;
        panel->displayModeChosen (other);
        EXPECT_EQ (panel->displayMode, 5) << other;
    }

    // The badge's mouse test: corners in, just outside out. Opening a menu needs a display.
    if (!juce::JUCEApplicationBase::isStandaloneApp() ||
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "the menu itself needs a display and a JUCE application around the tests";

    const auto badge = panel->displayMenuButtonArea;
    auto pressOpensMenu = [this] (juce::Point<int> at)
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        const int before = modal.getNumModalComponents();
        panel->mouseDown (testing_support::mouseEventAt (*panel, at.toFloat()));
        const bool opened = modal.getNumModalComponents() > before;
        juce::PopupMenu::dismissAllActiveMenus();
        return opened;
    };

    EXPECT_TRUE (pressOpensMenu (badge.getTopLeft()));
    EXPECT_TRUE (pressOpensMenu (badge.getBottomRight() - juce::Point<int> (1, 1)));
    EXPECT_FALSE (pressOpensMenu (badge.getTopLeft() - juce::Point<int> (1, 0)));
    EXPECT_FALSE (pressOpensMenu (badge.getTopRight()));
    EXPECT_FALSE (pressOpensMenu (badge.getBottomLeft()));

    // A panel closed while its menu is open is not called back.
    panel->mouseDown (testing_support::mouseEventAt (*panel, badge.getCentre().toFloat()));
    panel->setLookAndFeel (nullptr);
    panel.reset();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the dismissed menus call back
}
