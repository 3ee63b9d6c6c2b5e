#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

#include "engine/dsp/TapeDelay.h"
#include "ui/lookandfeel/KnobComponent.h"

// One note division of the compact echo block's sync mode.
struct MiniSyncDivision
{
    const char* text; // as the division box and the TIME knob show it
    double beats;     // its length in quarter notes
};

// The block's nine divisions, in the box's order; item id = index + 1.
extern const std::array<MiniSyncDivision, 9> miniSyncDivisions;

/**
    The compact echo block inside the siren section: echo on/off, INF (freeze), TIME, FDBK and
    an ms / SYNC switch on the same tape echo as the echo panel, and the feedback swell behind
    the siren's SPIN. The siren section lays it out with empty bounds, so a musician never sees
    it; the INF pad, the I key and SPIN drive it all the same.

    Its sync mode runs at a fixed 120 BPM with nine divisions of its own: it does not follow the
    host's or the tapped tempo.

    Message thread only: constructor, timer, control callbacks and setSpin. Echo fields are
    written as the echo panel writes them (atomic stores and the echo's own setters).
*/
class MiniDelayControls : public juce::Component, public juce::Timer
{
public:
    /** The horizontal ms / SYNC slide switch, "MS" at the left. A press anywhere throws it. */
    class ModeSwitch : public juce::Component
    {
    public:
        ModeSwitch() = default;
        ~ModeSwitch() override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool isSync = false;
        std::function<void (bool)> onChange;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSwitch)
    };

    static constexpr int defaultDivisionId = 7; // "1/8 D"
    static constexpr int timerIntervalMs = 100;
    static constexpr float spinFeedback = 1.1f;      // the swell SPIN throws the echo into
    static constexpr float spinReturnSeconds = 1.6f; // the glide back once SPIN lets go

    /** The echo is not owned and must outlive the block. */
    MiniDelayControls (TapeDelay* delayToControl, const juce::String& titleText);
    ~MiniDelayControls() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Shows changes made elsewhere (the echo panel, MIDI, keys, presets) on ON and INF. */
    void timerCallback() override;

    /** Shows the echo on every control, writing nothing: ON, INF, FDBK (the level the echo
        settles at once a held spin lets go) and TIME, which in SYNC names the division the echo
        plays at the block's tempo, or leaves SYNC for the milliseconds no division gives. */
    void refreshFromEngine();

    /** SPIN pressed (true) or let go (false). Pressed swells the feedback to 1.1 at once; let
        go glides it back over 1.6 s to what it was when the spin started, unless something set
        the feedback meanwhile: that setting stays. Freeze is left alone. */
    void setSpin (bool spinning);
    bool isSpinning() const noexcept { return spinning; }

    /** Switches the echo on and shows it so, whatever the button showed a moment ago (it
        follows changes made elsewhere only at the next tick). */
    void switchEchoOn();
    /** INF from outside the block (its pad, its key): freezes the echo loop or lets it go, and
        shows it so, whatever the button showed a moment ago. */
    void setInfinite (bool on);

    void setSyncMode (bool on);
    /** In sync mode, sets the echo time from the selected division at the block's tempo. */
    void updateSyncedDelayTime();

    /** Told once the block has switched the echo on or off, so that other views of the echo
        show it at once. */
    std::function<void()> onEchoSwitched;

    TapeDelay* delay = nullptr;
    juce::String title; // the siren section passes "DELAY"; the block does not draw it

    // Public so that the editor's pads and MIDI learn, and tests, can reach them.
    juce::TextButton onButton{"ON"};
    juce::ComboBox divisionBox;
    std::unique_ptr<KnobComponent> timeKnob;
    std::unique_ptr<KnobComponent> feedbackKnob;
    juce::TextButton syncButton{"SYNC"};
    juce::TextButton infButton{"INF"};
    ModeSwitch modeSwitch;
    double tempoBpm = 120.0; // nothing changes it
    bool syncEnabled = false;

private:
    void setUpOnButton();
    void setUpDivisionBox();
    void setUpKnobs();
    void setUpSyncControls();
    void setUpInfButton();
    void tellEchoSwitched();
    void onTimeKnobChanged();
    void onDivisionChanged();
    double syncedEchoMs (int id) const;
    /** SPIN is held and the echo still plays the swell it set. */
    bool swellHolds() const;
    /** The feedback the echo settles at once SPIN lets go: the one from before the swell while
        that holds, else the echo's own. */
    float feedbackToReturnTo() const;

    bool spinning = false;
    float feedbackBeforeSpin = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniDelayControls)
};
