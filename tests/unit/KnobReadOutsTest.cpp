// Every knob of every panel takes back its own read-out: the text a knob shows, typed into its
// value box, sets the value that text stands for. The knobs are found by walking the panels, so
// a knob added later without a row here fails the test.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/effects/ReverbDetailWindow.h"
#include "ui/effects/TapeCharacterPanel.h"

namespace
{
// Every panel that builds knobs, on one instrument.
struct EveryPanel
{
    juce::ScopedJuceInitialiser_GUI gui;
    KlaxtorAudioProcessor processor;
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    std::unique_ptr<TapeCharacterPanel> tapeCharacter;
    std::unique_ptr<ReverbDetailWindow::Content> reverbDetail;

    EveryPanel()
    {
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<KlaxtorAudioProcessorEditor> (processor);
        editor->stopTimer();
        tapeCharacter = std::make_unique<TapeCharacterPanel> (&processor.tapeDelay);
        reverbDetail = std::make_unique<ReverbDetailWindow::Content> (&processor.springReverb);
    }

    ~EveryPanel() { editor.reset(); }

    std::vector<juce::Component*> roots() { return {editor.get(), tapeCharacter.get(), reverbDetail.get()}; }
};

template <typename Panel>
bool isA (const juce::Component* c)
{
    return dynamic_cast<const Panel*> (c) != nullptr;
}

// The panels that build knobs, by the names the rows below give them.
const std::pair<bool (*) (const juce::Component*), const char*> panelNames[] = {
    {isA<DromaPanel>, "FQ1"},          {isA<MiniDelayControls>, "compact echo"},
    {isA<SirenPanel>, "siren"},        {isA<MasterStrip>, "master"},
    {isA<DelayPanel>, "echo"},         {isA<ReverbPanel>, "reverb"},
    {isA<TapeCharacterPanel>, "tape"}, {isA<ReverbDetailWindow::Content>, "reverb settings"},
};

// The panel a knob sits in, and its caption.
juce::String knobName (const KnobComponent& knob)
{
    for (auto* p = knob.getParentComponent(); p != nullptr; p = p->getParentComponent())
        for (const auto& [is, name] : panelNames)
            if (is (p))
                return juce::String (name) + " " + knob.titleLabel.getText();

    return "? " + knob.titleLabel.getText();
}

// The knobs whose value box the user can open: those with a read-out.
void collectTypableKnobs (juce::Component& root, std::map<juce::String, KnobComponent*>& knobs)
{
    for (auto* child : root.getChildren())
    {
        if (auto* knob = dynamic_cast<KnobComponent*> (child); knob != nullptr && knob->valueLabel.isVisible())
        {
            const auto name = knobName (*knob);
            EXPECT_EQ (knobs.count (name), 0u) << "two knobs named " << name;
            knobs[name] = knob;
        }

        collectTypableKnobs (*child, knobs);
    }
}

// Typed into the value box and committed, as Return does.
void typeInto (KnobComponent& knob, const juce::String& text)
{
    knob.setBounds (knob.getBounds().withSizeKeepingCentre (juce::jmax (knob.getWidth(), 60), 100));
    knob.valueLabel.showEditor();
    auto* field = knob.valueLabel.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->setText (text, false);
    static_cast<juce::Component&> (knob.valueLabel).inputAttemptWhenModal(); // a click elsewhere keeps it
}

// Three values of each knob, each one that its read-out writes exactly: typed back from another
// place on the travel, the read-out puts the knob back on it.
struct ReadOutRow
{
    const char* knob;
    double values[3];
};

const double minus6dB = std::pow (10.0, -6.0 / 20.0), minus12dB = std::pow (10.0, -12.0 / 20.0);

// clang-format off
const ReadOutRow readOutRows[] = {
    { "FQ1 FREQUENCY",     { 40, 440, 2200 } },
    { "FQ1 DEPTH",         { 0, 17, 44 } },
    { "FQ1 SPEED",         { 0.03, 1.23, 30 } },
    { "FQ1 TONE",          { 500, 4000, 8000 } },
    { "FQ1 VOLUME",        { 0, 0.7, 1 } },
    { "FQ1 CHARGE",        { 5, 100, 12000 } },
    { "FQ1 FALL",          { 5, 440, 1500 } },
    { "FQ1 SHAPE",         { 0.08, 0.47, 0.97 } },
    { "FQ1 DECAY",         { 0.01, 0.3, 5 } },
    { "FQ1 DRIVE",         { 1, 4, 8 } },
    { "siren PITCH",       { 0, 6, 11 } },
    { "siren MOD RATE",    { 0, 5, 11 } },
    { "siren MOD DEPTH",   { 0, 12, 24 } },
    { "siren TONE",        { 0, 0.5, 1 } },
    { "siren GLIDE",       { 0, 0.08, 0.5 } },
    { "siren DECAY",       { 0.01, 0.3, 5 } },
    { "siren WOB RATE",    { 0.1, 5, 30 } },
    { "siren WOBBLE",      { 0, 3.5, 12 } },
    { "siren DELAY",       { 0, 0.6, 1 } },
    { "siren REVERB",      { 0, 0.75, 1 } },
    { "siren OUTPUT",      { 0, minus6dB, 1 } },
    { "master LEVEL",      { 0, minus12dB, 1 } },
    { "compact echo TIME", { 20, 300, 1500 } },
    { "compact echo FDBK", { 0, 0.35, 0.95 } },
    { "echo TIME",         { 1, 375, 1000 } },
    { "echo FEEDBACK",     { 0, 0.31, 1.15 } },
    { "echo WET",          { 0, 0.5, 1 } },
    { "echo TONE",         { 0, 0.25, 1 } },
    { "echo OUTPUT",       { 0, 0.75, 1 } },
    { "reverb DECAY",      { 0, 0.7, 1 } },
    { "reverb TONE",       { 0, 0.82, 1 } },
    { "reverb MIX",        { 0, 0.45, 1 } },
    { "reverb WIDTH",      { 0, 0.5, 1 } },
    { "reverb OUTPUT",     { 0, 0.1, 1 } },
    { "reverb BOING",      { 0, 0.45, 0.9 } },
    { "reverb DWELL",      { 0, 0.3, 1 } },
    { "tape WOW RATE",     { 0, 1.5, 3 } },
    { "tape WOW DEPTH",    { 0, 0.25, 2 } },
    { "tape FLUTTER RATE", { 0, 7.5, 15 } },
    { "tape FLUTTER DEPTH", { 0, 0.05, 0.5 } },
    { "tape DRIVE",        { 0, 1.5, 4 } },
    { "tape HEAD LP",      { 1000, 5000, 20000 } },
    { "tape S+H RATE",     { (double) 0.1f, 2.5, 20 } }, // its range is in floats
    { "tape S+H DEPTH",    { 0, 120, 500 } },
    { "reverb settings ROOM",  { 0, 0.3, 1 } },
    { "reverb settings DAMP",  { 0, 0.6, 1 } },
    { "reverb settings WET",   { 0, 0.2, 1 } },
    { "reverb settings WIDTH", { 0, 0.5, 1 } },
};
// clang-format on

// The knob at `value`, as a panel shows it; its read-out.
juce::String showAt (KnobComponent& knob, double value)
{
    knob.slider.setValue (value, juce::sendNotificationSync);
    knob.updateValueLabel();
    return knob.valueLabel.getText();
}

void expectRoundTrip (KnobComponent& knob, double value, const juce::String& name)
{
    const auto shown = showAt (knob, value);
    SCOPED_TRACE (name + " at " + juce::String (value, 6) + " reading \"" + shown + "\"");
    ASSERT_NEAR (knob.slider.getValue(), value, 1e-12) << "not a value of this knob";

    // Typed from the far end of the travel, so nothing is left where it was by chance.
    const double mid = 0.5 * (knob.slider.getMinimum() + knob.slider.getMaximum());
    showAt (knob, value < mid ? knob.slider.getMaximum() : knob.slider.getMinimum());
    typeInto (knob, shown);

    const double tolerance = 1e-9 * (knob.slider.getMaximum() - knob.slider.getMinimum());
    EXPECT_NEAR (knob.slider.getValue(), value, tolerance);
    EXPECT_EQ (knob.valueLabel.getText(), shown);
}
} // namespace

//==============================================================================
TEST (KnobReadOuts, EveryKnobTakesBackItsOwnReadOut)
{
    EveryPanel panels;
    std::map<juce::String, KnobComponent*> knobs;
    for (auto* root : panels.roots())
        collectTypableKnobs (*root, knobs);

    std::map<juce::String, const ReadOutRow*> byName;
    for (const auto& row : readOutRows)
        byName[row.knob] = &row;

    for (const auto& [name, knob] : knobs)
    {
        const auto row = byName.find (name);
        if (row == byName.end())
        {
            ADD_FAILURE() << "no row for the knob " << name << " (" << knob->slider.getMinimum() << " to "
                          << knob->slider.getMaximum() << ", reading \"" << knob->valueLabel.getText() << "\")";
            continue;
        }

        for (const double value : row->second->values)
            expectRoundTrip (*knob, value, name);
    }

    EXPECT_EQ (knobs.size(), std::size (readOutRows)) << "a row names no knob";
}

// The echo's time knobs in SYNC show divisions: each division's name takes the knob to it.
TEST (KnobReadOuts, SyncedEchoTimesTakeBackTheirDivisions)
{
    EveryPanel panels;
    auto& siren = panels.editor->getSirenPanel();
    ASSERT_NE (siren.miniDelay, nullptr);
    siren.miniDelay->setSyncMode (true);
    auto& echo = panels.editor->getDelayPanel();
    echo.setSyncMode (true);

    for (auto* knob : {echo.timeKnob.get(), siren.miniDelay->timeKnob.get()})
    {
        ASSERT_GT (knob->slider.getInterval(), 0.0);
        for (const double division : {knob->slider.getMinimum(), 4.0, knob->slider.getMaximum()})
            expectRoundTrip (*knob, division, "synced " + knobName (*knob));
    }
}
