/*
 * Wraps each of the three panels that carry presets (delay, reverb, siren) together with the
 * engine objects it needs, behind one abstract interface. Preset tests can then run the same
 * checks on every kind. Each wrapper declares its engine members before its panel, so the panel is
 * destroyed first and never outlives what it points at. makePresetPanel chooses the wrapper from a
 * PresetKind.
 */
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "PresetFields.h"
#include "engine/MixerState.h"
#include "engine/TempoState.h"
#include "engine/dsp/SirenVoice.h"
#include "engine/dsp/SpringReverb.h"
#include "engine/dsp/TapeDelay.h"
#include "ui/editor/SirenPanel.h"
#include "ui/effects/DelayPanel.h"
#include "ui/effects/ReverbPanel.h"
#include "ui/lookandfeel/PresetLibrary.h"

namespace testing_support
{
/** One panel with its own engine, as the editor builds it, seen through its preset files. */
struct PresetPanel
{
    // Virtual, so deleting through the std::unique_ptr<PresetPanel> from makePresetPanel runs the
    // derived destructor and frees the panel and its engine.
    virtual ~PresetPanel() = default;

    virtual PresetLibrary& library() = 0;
    virtual juce::Component& component() = 0;
    virtual juce::Button& screen() = 0; // the button that opens the preset menu and shows the name
    virtual juce::PopupMenu factoryMenu() = 0;
    // Forwards a chosen menu id, with the files offered alongside it, to the panel's own handler.
    virtual void menuResult (int id, const juce::Array<juce::File>& files) = 0;
    virtual void showMenu() = 0;
    // After this, every accessor that goes through the panel dereferences a null pointer, so only
    // the engine members may be used.
    virtual void destroy() = 0; // deletes the panel, keeping its engine
    // Each wrapper returns fixed constants: delay 800 with 12 rows, reverb 10 with 5, siren 900
    // with 27.
    virtual int firstFactoryItem() const = 0;
    virtual int numFactoryRows() const = 0;
    virtual const std::vector<PresetField>& fields() const = 0;

    // Goes through library(), so it needs the panel to exist and cannot be used after destroy().
    const PresetFile& kind() { return library().kind; }

    /** The panel's settings as its file would hold them. */
    std::unique_ptr<juce::XmlElement> settings() { return library().createElement(); }
};

struct DelayPresetPanel : PresetPanel
{
    // The delay is prepared before the panel is built, so the panel is handed an engine already
    // set to 48 kHz, 512-sample blocks and two channels.
    TapeDelay delay;
    TempoState tempo;
    std::unique_ptr<DelayPanel> panel;

    DelayPresetPanel()
    {
        // Prepared before the panel is constructed, because the panel receives a pointer to this
        // engine.
        delay.prepare ({48000.0, 512, 2});
        panel = std::make_unique<DelayPanel> (&delay, &tempo);
        panel->setSize (752, 170);
    }

    PresetLibrary& library() override { return panel->presetLibrary; }
    juce::Component& component() override { return *panel; }
    juce::Button& screen() override { return panel->presetScreen; }
    juce::PopupMenu factoryMenu() override { return panel->createFactoryPresetMenu(); }
    void menuResult (int id, const juce::Array<juce::File>& f) override { panel->handlePresetMenuResult (id, f); }
    void showMenu() override { panel->showPresetMenu(); }
    void destroy() override { panel.reset(); }
    int firstFactoryItem() const override { return 800; }
    int numFactoryRows() const override { return 12; }

    const std::vector<PresetField>& fields() const override { return delayPresetFields(); }
};

struct ReverbPresetPanel : PresetPanel
{
    SpringReverb reverb;
    std::unique_ptr<ReverbPanel> panel;

    ReverbPresetPanel()
    {
        // The reverb runs at 44.1 kHz here, unlike the delay's 48 kHz.
        reverb.prepare ({44100.0, 512, 2});
        panel = std::make_unique<ReverbPanel> (&reverb);
        panel->setSize (752, 170);
    }

    PresetLibrary& library() override { return panel->presetLibrary; }
    juce::Component& component() override { return *panel; }
    juce::Button& screen() override { return panel->presetScreen; }
    juce::PopupMenu factoryMenu() override { return panel->createFactoryPresetMenu(); }
    void menuResult (int id, const juce::Array<juce::File>& f) override { panel->handlePresetMenuResult (id, f); }
    void showMenu() override { panel->showPresetMenu(); }
    void destroy() override { panel.reset(); }
    int firstFactoryItem() const override { return 10; }
    int numFactoryRows() const override { return 5; }

    const std::vector<PresetField>& fields() const override { return reverbPresetFields(); }
};

struct SirenPresetPanel : PresetPanel
{
    SirenVoice voice;
    MixerState mixer;
    std::unique_ptr<SirenPanel> panel;

    SirenPresetPanel()
    {
        panel = std::make_unique<SirenPanel> (voice, mixer);
        // These callbacks capture this, so they write the sends into this wrapper's mixer only
        // while the wrapper lives.
        panel->onDelaySendChanged = [this] (float v) { mixer.delaySend = v; };
        panel->onReverbSendChanged = [this] (float v) { mixer.reverbSend = v; };
        // Set before setBounds, so the size change happens with the panel already expanded.
        panel->expanded = true;
        panel->setBounds (0, 0, 1424, 216);
    }

    PresetLibrary& library() override { return panel->presetLibrary; }
    juce::Component& component() override { return *panel; }
    juce::Button& screen() override { return panel->presetButton; }
    juce::PopupMenu factoryMenu() override { return panel->createFq1PresetMenu(); }
    void menuResult (int id, const juce::Array<juce::File>& f) override { panel->handlePresetMenuResult (id, f); }
    void showMenu() override { panel->showPresetMenu(); }
    void destroy() override { panel.reset(); }
    int firstFactoryItem() const override { return 900; }
    int numFactoryRows() const override { return 27; }

    const std::vector<PresetField>& fields() const override { return sirenPresetFields(); }
};

inline std::unique_ptr<PresetPanel> makePresetPanel (PresetKind kind)
{
    switch (kind)
    {
        case PresetKind::delay:
            return std::make_unique<DelayPresetPanel>();
        case PresetKind::reverb:
            return std::make_unique<ReverbPresetPanel>();
        case PresetKind::siren:
            return std::make_unique<SirenPresetPanel>();
    }

    // Reached only for a PresetKind value outside the three cases, and then returns a null
    // pointer.
    return {};
}

} // namespace testing_support
