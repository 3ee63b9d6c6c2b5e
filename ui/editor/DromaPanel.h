#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/dsp/SirenVoice.h"
#include "ui/editor/SelectorCell.h"
#include "ui/lookandfeel/KnobComponent.h"

/**
    The control surface of the FQ1 engine, the SE-1 circuit model: nine knobs in three groups
    (OSCILLATOR, CONTOUR, VOICE), the SWEEP route cells and the momentary wail, rise and dive
    holds. The siren section lays it over its oscillator and LFO boxes and shows it while FQ1
    is selected. Its controls write the model's fields (and the voice's level and decay)
    directly; the knobs show the engine's values after refreshFromEngine.

    The VOLUME knob and the four hold buttons are built, wired and learnable but never shown.

    Message thread only. Every write is an atomic store the audio thread reads.
*/
class DromaPanel : public juce::Component
{
public:
    /** One cell of the SWEEP route selector: OFF, SQ, TRI or BOTH; fires on mouse down. */
    class RouteCell : public SelectorCell, public juce::SettableTooltipClient
    {
    public:
        RouteCell();

        void paint (juce::Graphics& g) override;

        juce::String label;
        int index = -1; // the route it selects, 0..3

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RouteCell)
    };

    explicit DromaPanel (SirenVoice* voiceToDrive);
    ~DromaPanel() override;

    /** Shows the engine's values on the knobs and the route cells, without writing back. */
    void refreshFromEngine();

    /** Lights the cell of the model's route; routes out of 0..3 light the nearest end. */
    void updateRouteCells();

    /** Stores both the CHARGE and the FALL knob into the model: the circuit's two time
        constants always travel together. */
    void writeChargeAndFall();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    SirenVoice* voice;

    std::unique_ptr<KnobComponent> frequencyKnob, depthKnob, speedKnob, toneKnob, volumeKnob, chargeKnob, fallKnob,
        shapeKnob, decayKnob, driveKnob;
    juce::OwnedArray<RouteCell> routeCells;
    juce::Rectangle<int> routeArea; // the route cells' column and the SWEEP caption
    juce::Rectangle<int> spareArea; // cleared by the layout, read by nothing
    juce::Rectangle<int> groupCaptionAreas[3];
    juce::TextButton wailFastButton{"FAST"}, wailSlowButton{"SLOW"}, riseButton{"RISE"}, diveButton{"DIVE"};

private:
    void addKnob (std::unique_ptr<KnobComponent>& slot, const juce::String& title, double minimum, double maximum,
                  double defaultValue, const juce::String& suffix, std::function<void (double)> onChange);
    std::atomic<bool>* holdFor (const juce::Component* c);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DromaPanel)
};
