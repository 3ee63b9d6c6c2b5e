#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The row of 14 performance pads under the siren section: four slot pads, TRIGGER and HOLD,
    four sweep pads and four echo and effect pads. The bank only reports presses and releases
    (onPad); the editor turns them into engine actions and lights some pads from the engine.
    A right click on a slot pad offers to store the current siren in that slot (onSaveSlot).

    Message thread only.
*/
class PadBank : public juce::Component
{
public:
    /** The pads in table order. */
    enum PadId : int
    {
        s1,
        s2,
        s3,
        s4,
        trigger,
        hold,
        fast,
        slow,
        rise,
        dive,
        spin,
        inf,
        crash,
        mute,
        numPads
    };

    /** One row of the pad table. Latching pads flip on each press; the others are lit while held. */
    struct PadSpec
    {
        PadId id;
        const char* label;
        const char* keyHint;
        juce::uint32 colour;
        bool latching;
        const char* tooltip;
        const char* componentId;
    };

    static const PadSpec padTable[numPads];
    /** The pads' component identifiers, indexed by PadId; MIDI learn knows the pads by them. */
    static const char* const padComponentIds[numPads];

    /** One pad: a lit face in its own colour with its label and key hint. */
    class Pad : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit Pad (const PadSpec& spec);
        ~Pad() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        PadId id;
        juce::String label;
        juce::String keyHint;
        juce::uint32 colour;
        bool latching;
        bool lit = false;

        /** (id, lit) after every change made by the mouse. */
        std::function<void (PadId, bool)> onChange;
        /** A right-button press. */
        std::function<void (PadId)> onRightClick;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pad)
    };

    PadBank();
    ~PadBank() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Lights or darkens a pad (the keyboard's and the editor's lights); repaints only on change. */
    void setPadLit (int index, bool lit);

    /** The pad with this index, or nullptr when there is none. */
    Pad* getPad (int index) const noexcept { return pads[index]; }

    /** The right-click menu of a slot pad; empty for every other pad. */
    static juce::PopupMenu createSaveSlotMenu (int index);
    /** Shows a slot pad's right-click menu; other pads have none. */
    void showSaveSlotMenu (int index);
    /** Item 1 stores the slot and flashes its pad for 280 ms; anything else does nothing. */
    void handleSaveSlotMenuResult (int index, int result);

    /** Press (true) and release (false) of any pad; for a latching pad, its new latch state. */
    std::function<void (PadId, bool)> onPad;
    /** Store the current siren in slot n (0-3). */
    std::function<void (int)> onSaveSlot;

    int separatorX[3] = {0, 0, 0};
    juce::Rectangle<int> groupCaptionAreas[4];
    juce::OwnedArray<Pad> pads;

    static constexpr int saveFlashMs = 280;

private:
    void endStoreFlash();

    // Ends the store flash. Owned by the bank, so a flash still pending when the bank goes
    // ends with it rather than outliving it in the framework's timer list.
    struct StoreFlashTimer : juce::Timer
    {
        std::function<void()> onEnd;
        void timerCallback() override
        {
            stopTimer();
            onEnd();
        }
    };

    StoreFlashTimer storeFlashTimer;
    int flashedPad = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadBank)
};
