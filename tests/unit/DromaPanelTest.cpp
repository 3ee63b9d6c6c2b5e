// The FQ1 engine's panel: what each knob, route cell and hold writes into the SE-1 model, what
// a refresh shows, how it is laid out alone and inside the siren section, and how it looks.

#include "unit/MouseEvents.h"
#include "unit/SirenPanelFixture.h"
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/Fq1FactoryPresets.h"
#include "engine/session/SessionAttribute.h"
#include "ui/editor/DromaPanel.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"
#include "ui/lookandfeel/TromvaleLookAndFeel.h"

namespace
{
using testing_support::turn;
using Rect = juce::Rectangle<int>;

struct DromaPanelTest : ::testing::Test
{
    // Declared first so the framework's message machinery exists before the panel is built and
    // outlives it when the members are destroyed in reverse order.
    juce::ScopedJuceInitialiser_GUI gui;
    // The instrument's look as the window installs it: the framework's default look would
    // resolve the text's faces by name to the system's stand-ins, and under Wine that leaves
    // later tests of the same process drawing some text with the wrong letters.
    juce::SharedResourcePointer<SharedLookAndFeel> look;
    // Every fixture draws and lays out with the one look the shared pointer keeps, so the panel
    // below is set up under the same look in every test.
    TromvaleLookAndFeel& lnf = look->lnf;
    SirenVoice voice;
    // Declared after `voice`, so it is destroyed before the model it was built on.
    DromaPanel panel{&voice};

    DromaPanelTest()
    {
        // 864 by 171 is the size the layout test's rectangles are worked for; the look is set
        // before the size is.
        panel.setLookAndFeel (&lnf);
        panel.setBounds (0, 0, 864, 171);
    }

    // Drops the panel's pointer to the shared look before the panel and the look go.
    ~DromaPanelTest() override { panel.setLookAndFeel (nullptr); }
};

using Knob = std::unique_ptr<KnobComponent> DromaPanel::*;
using Field = std::function<float (const SirenVoice&)>;

// Draws a component and its children into a cleared, transparent image of the component's size, so
// unpainted pixels keep alpha 0.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

//==============================================================================
TEST_F (DromaPanelTest, EachKnobIsMadeAsTheModelNeedsAndWritesItsField)
{
    // One knob's construction and one write through it; DECAY has two cases, one for each end of
    // its range.
    struct Case
    {
        Knob knob;
        const char* title;
        const char* id;
        double minimum, maximum, defaultValue;
        // A value other than the linear midpoint marks a skewed range. For FREQUENCY, linear would
        // give 40 + 0.5 × 2160 = 1120, but the case expects 400.
        double midPoint; // the value at half travel
        // The thumb colour a knob takes from its group; the same three colours mark the group
        // caption rules in the paint test.
        juce::uint32 thumb;
        Field field;
        // The slider value the case turns to, and the float the model must then hold in `field`.
        double turnedTo;
        float stored;
    };

    // clang-format off
    const Case cases[] = {
        { &DromaPanel::frequencyKnob, "FREQUENCY", "siren_pitch",     40,    2200, 250,   400,     0xff74cc3e, [] (const SirenVoice& v) { return v.se1.shPitch.load(); },  1234.5, 1234.5f },
        { &DromaPanel::depthKnob,     "DEPTH",     "siren_mod_depth",  0,      44, 17.5,  22,      0xff74cc3e, [] (const SirenVoice& v) { return v.se1.shDepth.load(); },  30.25,  30.25f  },
        { &DromaPanel::speedKnob,     "SPEED",     "siren_rate",       0.03,   30, 1.23,  2,       0xff74cc3e, [] (const SirenVoice& v) { return v.se1.shRate.load(); },   0.2,    0.2f    },
        { &DromaPanel::toneKnob,      "TONE",      "siren_tone",     500,    8000, 4000,  4250,    0xffcf6418, [] (const SirenVoice& v) { return v.se1.shTone.load(); },   6100,   6100.0f },
        { &DromaPanel::volumeKnob,    "VOLUME",    "siren_volume",     0,       1, 0.7,   0.5,     0xff74cc3e, [] (const SirenVoice& v) { return v.volume.load(); }, 0.33,   0.33f   },
        { &DromaPanel::chargeKnob,    "CHARGE",    "siren_charge",     5,   12000, 100,   300,     0xffcc9020, [] (const SirenVoice& v) { return v.se1.shCharge.load(); }, 2500,   2500.0f },
        { &DromaPanel::fallKnob,      "FALL",      "siren_fall",       5,   12000, 440,   300,     0xffcc9020, [] (const SirenVoice& v) { return v.se1.shFall.load(); },   7000,   7000.0f },
        { &DromaPanel::shapeKnob,     "SHAPE",     "siren_shape",      0.08, 0.97, 0.47,  0.525,   0xffcc9020, [] (const SirenVoice& v) { return v.se1.shPW.load(); },  0.9,    0.9f    },
        { &DromaPanel::decayKnob,     "DECAY",     "siren_decay",      0.01,    5, 0.3,   2.505,   0xffcf6418, [] (const SirenVoice& v) { return v.decay.load(); },  0.01,   0.01f   },
        { &DromaPanel::decayKnob,     "DECAY",     "siren_decay",      0.01,    5, 0.3,   2.505,   0xffcf6418, [] (const SirenVoice& v) { return v.decay.load(); },  5.0,    5.0f    },
        { &DromaPanel::driveKnob,     "DRIVE",     "siren_drive",      1,       8, 4,     4.5,     0xffcf6418, [] (const SirenVoice& v) { return v.se1.shDrive.load(); },  7.5,    7.5f    },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // Names the failing knob in each message, since DECAY appears twice.
        SCOPED_TRACE (c.title);
        // `c.knob` is a member pointer to the panel's owning pointer, so this dereferences twice
        // to reach the knob.
        auto& knob = *(panel.*c.knob);
        EXPECT_EQ (knob.titleLabel.getText(), c.title);
        EXPECT_EQ (knob.getComponentID(), c.id);
        EXPECT_TRUE (knob.titleOnTop);
        EXPECT_EQ (knob.slider.getComponentID(), "dots");
        EXPECT_EQ (knob.slider.findColour (juce::Slider::thumbColourId), juce::Colour (c.thumb));
        EXPECT_DOUBLE_EQ (knob.slider.getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), c.maximum);
        // Tolerance scales with the range's top, e.g. 2.2e-6 for FREQUENCY and 1.2e-5 for CHARGE
        // and FALL.
        EXPECT_NEAR (knob.slider.proportionOfLengthToValue (0.5), c.midPoint, 1e-9 * c.maximum);

        // The knob is first moved to its linear middle, e.g. 2.505 for DECAY, so the turn to
        // `turnedTo` always changes the value, even when that target is the knob's current one.
        turn (knob, c.minimum + 0.5 * (c.maximum - c.minimum)); // from elsewhere, so the value changes
        turn (knob, c.turnedTo);
        // The model stores floats, so the double that was turned to is compared as a float.
        EXPECT_FLOAT_EQ (c.field (voice), c.stored);
        // Any turn must also leave text in the value label.
        EXPECT_NE (knob.valueLabel.getText(), "");
    }

    // A fresh panel opens on the model as the knobs above left it, not on its knobs' defaults.
    DromaPanel fresh (&voice);
    // These three were the last values turned on the shared voice, e.g. FREQUENCY to 1234.5. None
    // is its knob's default (250, 440 and 4).
    EXPECT_DOUBLE_EQ (fresh.frequencyKnob->slider.getValue(), 1234.5);
    EXPECT_DOUBLE_EQ (fresh.fallKnob->slider.getValue(), 7000.0);
    EXPECT_DOUBLE_EQ (fresh.driveKnob->slider.getValue(), 7.5);
}

// Turning either knob writes both model fields from the two knobs' current values, not only the
// turned knob's own field.
TEST_F (DromaPanelTest, ChargeAndFallAlwaysTravelTogether)
{
    turn (*panel.chargeKnob, 250);
    turn (*panel.fallKnob, 900);

    // Something else moved the model's pair (a learned controller, say).
    voice.se1.shCharge = 11.0f;
    // Both fields now differ from what the knobs show.
    voice.se1.shFall = 22.0f;
    // Turning FALL writes CHARGE back from its knob (250) along with FALL's new 1000.
    turn (*panel.fallKnob, 1000);
    EXPECT_FLOAT_EQ (voice.se1.shCharge, 250.0f);
    EXPECT_FLOAT_EQ (voice.se1.shFall, 1000.0f);

    voice.se1.shCharge = 11.0f;
    voice.se1.shFall = 22.0f;
    // Turning CHARGE writes FALL from its knob, which still reads the 1000 set above.
    turn (*panel.chargeKnob, 60);
    EXPECT_FLOAT_EQ (voice.se1.shCharge, 60.0f);
    EXPECT_FLOAT_EQ (voice.se1.shFall, 1000.0f);
}

TEST_F (DromaPanelTest, RouteCellsStoreTheirRouteAndLightOnlyTheModelsOne)
{
    const char* const labels[4] = {"OFF", "SQ", "TRI", "BOTH"};
    const char* const tooltips[4] = {"Sweep off", "Square sweep - hard up/down siren",
                                     "Triangle sweep - smooth rise and fall", "Both - square and triangle combined"};
    // Exactly four cells, one per route 0 to 3; the loops below index them directly.
    ASSERT_EQ (panel.routeCells.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        auto* cell = panel.routeCells[i];
        EXPECT_EQ (cell->label, labels[i]);
        EXPECT_EQ (cell->index, i);
        EXPECT_EQ (cell->getTooltip(), tooltips[i]);
        EXPECT_EQ (cell->getComponentID(), "siren_route");
    }

    // Renders the lit state as one character per cell, e.g. "..x." when only route 2 is lit.
    auto lit = [this]
    {
        juce::String s;

        for (auto* cell : panel.routeCells)
            s << (cell->selected ? "x" : ".");

        return s;
    };

    EXPECT_EQ (lit(), "..x."); // the model starts on the triangle

    // A press inside the cell sets the model's route to the cell's index and moves the light to
    // it.
    panel.routeCells[1]->mouseDown (testing_support::mouseEventAt (*panel.routeCells[1], {3, 3}));
    EXPECT_EQ (voice.se1.shRoute.load(), 1);
    EXPECT_EQ (lit(), ".x..");

    panel.routeCells[2]->mouseDown (testing_support::mouseEventAt (*panel.routeCells[2], {3, 3}));
    EXPECT_EQ (voice.se1.shRoute.load(), 2);
    EXPECT_EQ (lit(), "..x.");

    // Routes a session or a slot may carry beyond the four light the nearest end.
    struct Stored
    {
        int route;
        const char* shown;
    };

    // Out-of-range routes light the nearest end: 7 lights cell 3 and -3 lights cell 0. 3 and 0
    // check that the ends themselves map to their own cells.
    for (const auto& s : {Stored{7, "...x"}, Stored{-3, "x..."}, Stored{3, "...x"}, Stored{0, "x..."}})
    {
        voice.se1.shRoute = s.route;
        panel.refreshFromEngine();
        EXPECT_EQ (lit(), s.shown) << "route " << s.route;
        EXPECT_EQ (voice.se1.shRoute.load(), s.route); // shown, not rewritten
    }

    // A cell with no handler ignores a press.
    DromaPanel::RouteCell loose;
    // Gives the cell a size so the press at (3, 3) lands inside it.
    loose.setBounds (0, 0, 38, 20);
    // No expectation follows; the test only needs the press to return without a handler.
    loose.mouseDown (testing_support::mouseEventAt (loose, {3, 3}));
}

TEST_F (DromaPanelTest, HoldButtonsAreMomentaryAndSetOnlyTheirOwnHold)
{
    struct Case
    {
        // Member pointers let one loop check each button against its own hold field in the model.
        juce::TextButton DromaPanel::*button;
        const char* caption;
        const char* id;
        std::atomic<bool> SE1Model::*hold;
    };

    const Case cases[] = {
        {&DromaPanel::wailFastButton, "FAST", "siren_wailf", &SE1Model::wailFastHold},
        {&DromaPanel::wailSlowButton, "SLOW", "siren_wails", &SE1Model::wailSlowHold},
        {&DromaPanel::riseButton, "RISE", "siren_rise", &SE1Model::riseHold},
        {&DromaPanel::diveButton, "DIVE", "siren_dive", &SE1Model::diveHold},
    };
    // All four holds, so each press can check that the other three stay false.
    std::atomic<bool> SE1Model::*const all[4] = {&SE1Model::wailFastHold, &SE1Model::wailSlowHold, &SE1Model::riseHold,
                                                 &SE1Model::diveHold};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        auto& b = panel.*c.button;
        EXPECT_EQ (b.getButtonText(), c.caption);
        EXPECT_EQ (b.getComponentID(), c.id);
        // A button that does not toggle stays momentary; the hold lasts only from press to
        // release.
        EXPECT_FALSE (b.getClickingTogglesState());
        EXPECT_TRUE (b.getTooltip().startsWith ("Hold: "));

        const auto e = testing_support::mouseEventAt (b, {2, 2});
        // The panel's own handler gets an event made at the button, and the hold it sets follows
        // from that.
        panel.mouseDown (e);

        for (auto hold : all)
            EXPECT_EQ ((voice.se1.*hold).load(), hold == c.hold);

        panel.mouseUp (e);

        for (auto hold : all)
            EXPECT_FALSE ((voice.se1.*hold).load());
    }

    // A press anywhere else is not a hold.
    panel.mouseDown (testing_support::mouseEventAt (*panel.frequencyKnob, {5, 5}));
    // Neither a press on a knob nor one on the panel's background may start any hold.
    panel.mouseDown (testing_support::mouseEventAt (panel, {5, 5}));

    for (auto hold : all)
        EXPECT_FALSE ((voice.se1.*hold).load());
}

// Refreshed, or opened on a model a session left elsewhere: every knob and the route show the
// model, and the model keeps every value (no knob's range or step is written back).
TEST_F (DromaPanelTest, RefreshAndOpeningShowTheModelWithoutWritingBack)
{
    auto& se1 = voice.se1;
    se1.shPitch = 790.0f;
    se1.shDepth = 43.5f;
    se1.shRate = 0.05f;
    se1.shCharge = 5000.0f;
    se1.shFall = 3000.0f;
    se1.shPW = 0.95f;
    se1.shTone = 4800.0f;
    se1.shDrive = 6.0f;
    voice.decay = 1.25f;
    voice.volume = 0.55f;
    se1.shRoute = 3;
    // A snapshot of every slot value, compared after the refresh to prove nothing was written
    // back.
    const auto before = SirenSlot::capture (voice, MixerState{});

    DromaPanel opened (&voice);
    panel.refreshFromEngine();

    // The same checks cover a panel refreshed in place and one freshly built on the changed model.
    for (auto* shownBy : {&panel, &opened})
    {
        const std::pair<KnobComponent*, double> shown[] = {
            {shownBy->frequencyKnob.get(), 790.0}, {shownBy->depthKnob.get(), 43.5},  {shownBy->speedKnob.get(), 0.05},
            {shownBy->chargeKnob.get(), 5000.0},   {shownBy->fallKnob.get(), 3000.0}, {shownBy->shapeKnob.get(), 0.95},
            {shownBy->toneKnob.get(), 4800.0},     {shownBy->driveKnob.get(), 6.0},   {shownBy->decayKnob.get(), 1.25},
            {shownBy->volumeKnob.get(), 0.55},
        };

        for (const auto& [knob, value] : shown)
            EXPECT_NEAR (knob->slider.getValue(), value, 1e-4 * value) << knob->getComponentID();

        EXPECT_EQ (shownBy->frequencyKnob->valueLabel.getText(), "790 Hz");
        // 5000 ms is shown in thousands with one decimal, as "5.0k ms".
        EXPECT_EQ (shownBy->chargeKnob->valueLabel.getText(), "5.0k ms");
        EXPECT_TRUE (shownBy->routeCells[3]->selected);
    }

    const auto after = SirenSlot::capture (voice, MixerState{});
    // Goes over every numeric slot attribute by member pointer; entries with no number member are
    // skipped.
    for (const auto& a : slotAttributes)
        if (a.number != nullptr)
        {
            EXPECT_EQ (after.*a.number, before.*a.number) << a.name;
        }
    EXPECT_EQ (after.shRoute, before.shRoute);

    // A field holding no number leaves its knob where it was.
    se1.shTone = std::numeric_limits<float>::quiet_NaN();
    se1.shPitch = std::numeric_limits<float>::infinity();
    panel.refreshFromEngine();
    // The tone knob keeps 4800 from the refresh above rather than taking NaN, and FREQUENCY keeps
    // 790 rather than going to infinity.
    EXPECT_NEAR (panel.toneKnob->slider.getValue(), 4800.0, 1e-3);
    EXPECT_NEAR (panel.frequencyKnob->slider.getValue(), 790.0, 1e-3);
    EXPECT_TRUE (std::isnan (se1.shTone.load()));
}

TEST_F (DromaPanelTest, LaysOutTheWorkedRectanglesAtFullSize)
{
    // The route column ends 10 px from the panel's right edge: 802 + 52 = 854 = 864 − 10.
    EXPECT_EQ (panel.routeArea, Rect (802, 45, 52, 108));

    // Cells are 20 high with 8 px between them, so they step down by 28.
    const int cellY[4] = {47, 75, 103, 131};

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (panel.routeCells[i]->getBounds(), Rect (809, cellY[i], 38, 20)) << "cell " << i;

    // Each caption spans its group's three knobs (3 × 83 = 249), and the groups start 265 apart.
    const Rect captions[3] = {{13, 32, 249, 13}, {278, 32, 249, 13}, {543, 32, 249, 13}};

    for (int g = 0; g < 3; ++g)
        EXPECT_EQ (panel.groupCaptionAreas[g], captions[g]) << "group " << g;

    // Inside a group the knobs step by their own width, 83, e.g. 13, 96, 179.
    const std::pair<KnobComponent*, int> knobs[] = {
        {panel.frequencyKnob.get(), 13}, {panel.depthKnob.get(), 96},  {panel.speedKnob.get(), 179},
        {panel.chargeKnob.get(), 278},   {panel.fallKnob.get(), 361},  {panel.shapeKnob.get(), 444},
        {panel.toneKnob.get(), 543},     {panel.driveKnob.get(), 626}, {panel.decayKnob.get(), 709},
    };

    for (const auto& [knob, x] : knobs)
    {
        EXPECT_EQ (knob->getBounds(), Rect (x, 45, 83, 110)) << knob->getComponentID();
        EXPECT_TRUE (knob->isVisible());
    }

    // Built, wired and learnable, but never on screen.
    EXPECT_FALSE (panel.volumeKnob->isVisible());
    // An empty rectangle rather than a hidden one at some size: it takes no space.
    EXPECT_TRUE (panel.volumeKnob->getBounds().isEmpty());

    // The hold buttons get no room either; they act only through the panel's mouse handling.
    for (auto* b : {&panel.wailFastButton, &panel.wailSlowButton, &panel.riseButton, &panel.diveButton})
        EXPECT_TRUE (b->getBounds().isEmpty()) << b->getButtonText();

    // The hidden VOLUME knob still sets the level when it moves (a learned controller, say).
    turn (*panel.volumeKnob, 0.2);
    EXPECT_FLOAT_EQ (voice.volume, 0.2f);
}

TEST_F (DromaPanelTest, SmallSizesTakeWhatIsLeftAndNeverGoNegative)
{
    // An empty panel, one far too small, a small one, and one narrow but full height.
    for (auto size : {Rect (0, 0, 0, 0), Rect (0, 0, 30, 12), Rect (0, 0, 120, 60), Rect (0, 0, 70, 171)})
    {
        panel.setBounds (size);
        SCOPED_TRACE (size.toString());

        for (auto* child : panel.getChildren())
        {
            const auto b = child->getBounds();
            EXPECT_GE (b.getWidth(), 0);
            EXPECT_GE (b.getHeight(), 0);

            if (!b.isEmpty())
            {
                // A child given any room must lie inside the panel; empty children are let
                // through.
                EXPECT_TRUE (panel.getLocalBounds().contains (b)) << child->getComponentID() << " " << b.toString();
            }
        }

        // Painting must also cope with each size; the image itself is discarded.
        paintOf (panel);
    }
}

TEST_F (DromaPanelTest, PaintsItsPlateCaptionsAndTheLitRoute)
{
    // Route 1 lights the SQ cell, whose glow is checked at the end.
    voice.se1.shRoute = 1;
    panel.refreshFromEngine();
    const auto image = paintOf (panel);

    // The top 7 pixels stay clear for the section's caption tabs; the plate is near-black.
    EXPECT_EQ (image.getPixelAt (400, 3).getAlpha(), 0);
    // The pixel at y 12 lies below the 7 clear rows, on the plate.
    EXPECT_EQ (image.getPixelAt (400, 12), juce::Colour (0xff020604));

    // The group captions' rules are drawn in each group's colour.
    auto hasColourNear = [&image] (Rect area, juce::Colour c)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if (std::abs (p.getHue() - c.getHue()) < 0.03f && p.getSaturation() > 0.5f && p.getBrightness() > 0.2f)
                    return true;
            }

        return false;
    };

    for (int g = 0; g < 3; ++g)
    {
        const auto area = panel.groupCaptionAreas[g];
        const juce::Colour colours[3] = {juce::Colour (0xff74cc3e), juce::Colour (0xffcc9020),
                                         juce::Colour (0xffcf6418)};
        // Only the caption's first 30 px are searched. The colours are the thumb colours of the
        // group's knobs, in the order FREQUENCY, CHARGE, TONE.
        EXPECT_TRUE (hasColourNear (area.withWidth (30), colours[g])) << "group " << g;
    }

    // The lit SQ cell glows green; the OFF cell above it does not.
    const auto sq = panel.routeCells[1]->getBounds(), off = panel.routeCells[0]->getBounds();
    // Shrunk by 3 px so the search stays inside each cell.
    EXPECT_TRUE (hasColourNear (sq.reduced (3), juce::Colour (0xff74cc3e)));
    EXPECT_FALSE (hasColourNear (off.reduced (3), juce::Colour (0xff74cc3e)));
}

//==============================================================================
// Inside the siren section: where it sits, when it shows, and what it shows after the
// processor's refresh flags.

using DromaPanelInSection = testing_support::SirenPanelFixture;

TEST_F (DromaPanelInSection, CoversTheOscillatorAndLfoBoxesOnlyWhileFq1IsSelected)
{
    makePanel();
    auto& droma = *panel->dromaPanel;
    // Engine 1 is FQ1 here; every check of the panel's FQ1 layout rests on it.
    ASSERT_EQ (voice.engine.load(), 1);
    EXPECT_TRUE (droma.isVisible());

    // FQ1 gives the FQ2 column to the boxes, so the panel is wider than in FQ2.
    EXPECT_EQ (droma.getBounds(), Rect (6, 39, 966, 171));
    // The union equals the panel's bounds only if the panel fully covers each box.
    EXPECT_EQ (droma.getBounds().getUnion (panel->oscillatorBox), droma.getBounds());
    EXPECT_EQ (droma.getBounds().getUnion (panel->lfoBox), droma.getBounds());
    // Same 62 px from the right edge as in the bare panel: 966 − 62 = 904, as 864 − 62 = 802.
    EXPECT_EQ (droma.routeArea, Rect (904, 45, 52, 108));
    // In the wider panel the knobs widen too, 95 instead of 83.
    EXPECT_EQ (droma.frequencyKnob->getBounds(), Rect (10, 45, 95, 110));

    // FQ2: the boxes go back to 864, and the panel with them, hidden.
    panel->handleControl ("siren_engine2", true);
    EXPECT_FALSE (droma.isVisible());
    EXPECT_EQ (droma.getBounds(), Rect (6, 39, 864, 171));
    // At 864 wide the knob falls back to the bare panel's 83 px rectangle at x 13.
    EXPECT_EQ (droma.frequencyKnob->getBounds(), Rect (13, 45, 83, 110));

    // Collapsed: no room at all.
    panel->handleControl ("siren_engine", true);
    panel->expanded = false;
    // A 40 px tall collapsed section.
    panel->setSize (1424, 40);
    EXPECT_TRUE (droma.getBounds().isEmpty());
}

TEST_F (DromaPanelInSection, ShowsTheSoundTheSectionApplies)
{
    makePanel();
    // A value the preset must overwrite, so the 158 below can only come from the preset.
    voice.se1.shPitch = 999.0f;
    panel->applyFq1Preset (16); // SPECTRE LOW

    EXPECT_DOUBLE_EQ (panel->dromaPanel->frequencyKnob->slider.getValue(), 158.0);
    EXPECT_NEAR (panel->dromaPanel->fallKnob->slider.getValue(), 300.0, 1e-3);
    EXPECT_TRUE (panel->dromaPanel->routeCells[2]->selected);

    // Switching back to FQ1 shows what FQ2's time left in the model.
    panel->handleControl ("siren_engine2", true);
    // Written while FQ2 is shown and the panel hidden; switching back must refresh it into view.
    voice.se1.shTone = 1234.0f;
    panel->handleControl ("siren_engine", true);
    EXPECT_NEAR (panel->dromaPanel->toneKnob->slider.getValue(), 1234.0, 1e-3);
}

namespace
{
struct EditorRefresh : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;

    EditorRefresh()
    {
        // Both timers are stopped so each refresh happens only where a test calls a tick.
        processor.stopTimer(); // ticked by hand
        processor.prepareToPlay (44100.0, 512);
        editor = std::make_unique<KlaxtorAudioProcessorEditor> (processor);
        editor->stopTimer();
        // The section's own timer is stopped too, so the editor tick is the only path that
        // refreshes the knobs.
        editor->getSirenPanel().stopTimer();
    }

    // Drops the editor in the destructor body, before any member is destroyed, so it goes before
    // the processor it was built on.
    ~EditorRefresh() override { editor.reset(); }

    DromaPanel& droma() { return *editor->getSirenPanel().dromaPanel; }

    void processMidi (const juce::MidiMessage& m)
    {
        // A short stereo block whose only MIDI event sits at sample 0.
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (m, 0);
        processor.processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (EditorRefresh, ProgramsSessionsAndMidiShowOnTheFq1KnobsAfterTheRefresh)
{
    // A program from the host.
    processor.setCurrentProgram (12); // DIVE
    // A program change alone does not move the knob; only the editor's tick below shows it.
    EXPECT_NE (droma().fallKnob->slider.getValue(), 10400.0);
    editor->timerCallback();
    EXPECT_NEAR (droma().fallKnob->slider.getValue(), 10400.0, 1e-2);
    EXPECT_NEAR (droma().frequencyKnob->slider.getValue(), 44.0, 1e-4);

    // A session restored by the host.
    {
        // A second processor supplies a saved state with three changed values, restored into the
        // one under test.
        KlaxtorAudioProcessor other;
        other.stopTimer();
        other.sirenVoice.se1.shTone = 2222.0f;
        other.sirenVoice.se1.shRoute = 0;
        other.sirenVoice.se1.shDrive = 6.5f;
        juce::MemoryBlock state;
        other.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    // The restored values reach the knobs only after this tick.
    editor->timerCallback();
    EXPECT_NEAR (droma().toneKnob->slider.getValue(), 2222.0, 1e-2);
    EXPECT_NEAR (droma().driveKnob->slider.getValue(), 6.5, 1e-4);
    EXPECT_TRUE (droma().routeCells[0]->selected);

    // A learned controller, drained by the processor's timer.
    const auto maps = juce::parseXML (
        R"(<KlaxtorSession><MidiMappings><Map cc="20" ch="0" param="se1Charge"/></MidiMappings></KlaxtorSession>)");
    // Maps controller 20 to the SE-1 charge parameter.
    processor.midiMapper.readXml (*maps);
    // Value 127 is the controller's top, which should drive CHARGE to its range maximum of 12000.
    processMidi (juce::MidiMessage::controllerEvent (1, 20, 127));
    // The processor's tick drains the learned controller's value into the model before the
    // editor's tick shows it.
    processor.timerCallback();
    ASSERT_NEAR (processor.sirenVoice.se1.shCharge.load(), 12000.0f, 1.0f);
    editor->timerCallback();
    EXPECT_NEAR (droma().chargeKnob->slider.getValue(), 12000.0, 1.0);

    // Host automation of an SE-1 parameter.
    auto* speed = processor.apvts.getParameter ("se1Speed");
    // Sets the parameter in its normalised form, converted from 9 in the parameter's own range.
    speed->setValueNotifyingHost (speed->convertTo0to1 (9.0f));
    // The editor's tick must carry host automation onto the SPEED knob as it carries program
    // changes, sessions and controllers.
    editor->timerCallback();
    EXPECT_NEAR (droma().speedKnob->slider.getValue(), 9.0, 1e-3);
}
