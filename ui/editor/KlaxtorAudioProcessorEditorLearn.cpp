// The editor's MIDI-learn user interface: the learn button, the clicks that arm and unmap, the
// table from control identifiers to learn targets, the editor's own targets, and the flash,
// toast, badges and armed outline painted over the window.

#include "KlaxtorAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/lookandfeel/MidiLearnState.h"
#include "ui/lookandfeel/TromvaleColours.h"

namespace
{
struct ComponentTarget
{
    const char* componentId;
    const char* targetId;
};

// The knobs of both engines share these identifiers, so a knob of either engine panel learns
// the same target, except the FQ2 knobs below.
// clang-format off
constexpr ComponentTarget componentTargets[] = {
    { "siren_pitch",     "se1Pitch" },
    { "siren_rate",      "se1Speed" },
    { "siren_mod_depth", "se1Depth" },
    { "siren_volume",    "sirenVol" },
    { "siren_charge",    "se1Charge" },
    { "siren_fall",      "se1Fall" },
    { "siren_shape",     "se1Shape" },
    { "siren_tone",      "se1Tone" },
    { "siren_drive",     "se1Drive" },
    { "siren_decay",     "se1Decay" },
    { "siren_dly_send",  "dlySend" },
    { "siren_rvb_send",  "rvbSend" },
    { "pad_trigger",     "gate" },
    { "pad_fast",        "wailFast" },
    { "pad_slow",        "wailSlow" },
    { "pad_rise",        "riseHold" },
    { "pad_dive",        "diveHold" },
    { "pad_crash",       "crash" },
    { "pad_inf",         "inf" },
    { "pad_mute",        "mute" },
    { "pad_hold",        "ui_hold" },
    { "pad_spin",        "ui_spin" },
    { "pad_s1",          "ui_slot1" },
    { "pad_s2",          "ui_slot2" },
    { "pad_s3",          "ui_slot3" },
    { "pad_s4",          "ui_slot4" },
};

// The FQ2 knobs carry the SE-1 knobs' identifiers (their looks and the siren's controls go by
// them), but the SE-1 targets move the SE-1 model, which is silent while FQ2 plays. Each learns
// a target of its own that moves the knob itself, so a controller moves the sound the user
// clicked. FQ2's DECAY writes the voice's release, as the SE-1 target does: it keeps that one.
struct Fq2LearnKnob
{
    std::unique_ptr<KnobComponent> SirenPanel::*knob;
    const char* targetId;
    const char* name;
};

const Fq2LearnKnob fq2LearnKnobs[] = {
    { &SirenPanel::pitchKnob,    "ui_fq2_pitch", "FQ2 Pitch" },
    { &SirenPanel::modRateKnob,  "ui_fq2_rate",  "FQ2 Mod Rate" },
    { &SirenPanel::modDepthKnob, "ui_fq2_depth", "FQ2 Mod Depth" },
    { &SirenPanel::toneKnob,     "ui_fq2_tone",  "FQ2 Tone" },
};
// clang-format on

constexpr double flashLengthMs = 550.0;
constexpr double toastLengthMs = 2200.0;
constexpr double toastFadeMs = 400.0;

// Every open editor of the process. The learn state the painters read is process-wide, so
// each editor asks the others before it takes back what they may still rely on.
std::vector<KlaxtorAudioProcessorEditor*>& openEditors()
{
    static std::vector<KlaxtorAudioProcessorEditor*> editors;
    return editors;
}

bool anyEditorLearning()
{
    for (auto* editor : openEditors())
        if (editor->getLearnButton().getToggleState())
            return true;

    return false;
}

// The mapped test behind learnMappedHook: a control is asked of the editor it sits in, whose
// instrument holds its mappings.
bool isMappedInItsEditor (const juce::Component* c)
{
    for (auto* p = c; p != nullptr; p = p->getParentComponent())
        if (auto* editor = dynamic_cast<const KlaxtorAudioProcessorEditor*> (p))
            return editor->isComponentLearnMapped (c);

    return false;
}

juce::Rectangle<float> outlineBox (juce::Rectangle<float> r)
{
    return {r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
            juce::jmax (r.getHeight() - 1.0f, 0.0f)};
}

// How far beyond a control its flash and its armed outline are drawn: the flash's 3-pixel
// stroke, the outline's outer ring 3 pixels out with its 1.5-pixel stroke.
constexpr int flashReach = 3;
constexpr int armedOutlineReach = 5;

// The controls whose painters pulse while learn mode is on and they are free to learn.
bool pulsesWhileLearning (const juce::Component& c)
{
    return dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::Slider*> (&c) != nullptr ||
           dynamic_cast<const SirenPanel::WaveButton*> (&c) != nullptr ||
           dynamic_cast<const PadBank::Pad*> (&c) != nullptr;
}

juce::Font learnToastFont()
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold);
}
} // namespace

//==============================================================================
bool KlaxtorAudioProcessorEditor::LearnClickCatcher::hitTest (int x, int y)
{
    auto* control = controlAt ({x, y});
    return control != nullptr && editor.findLearnTarget (control).isNotEmpty();
}

void KlaxtorAudioProcessorEditor::LearnClickCatcher::mouseDown (const juce::MouseEvent& e)
{
    editor.handleLearnClick (controlAt (e.getEventRelativeTo (this).getPosition()), e.mods.isRightButtonDown());
}

void KlaxtorAudioProcessorEditor::LearnClickCatcher::parentSizeChanged()
{
    setBounds (getParentComponent()->getLocalBounds());
}

juce::String KlaxtorAudioProcessorEditor::LearnClickCatcher::getTooltip()
{
    for (auto* c = controlAt (getMouseXYRelative()); c != nullptr; c = c->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            return client->getTooltip();

    return {};
}

juce::Component* KlaxtorAudioProcessorEditor::LearnClickCatcher::controlAt (juce::Point<int> p) const
{
    auto* surface = getParentComponent();
    if (surface == nullptr)
        return nullptr;

    // As the framework looks for the component under a press, front to back, passing over
    // this layer.
    const auto& sections = surface->getChildren();
    for (int i = sections.size(); --i >= 0;)
        if (auto* section = sections.getUnchecked (i); section != this)
            if (auto* hit = section->getComponentAt (section->getLocalPoint (surface, p)))
                return hit;

    return nullptr;
}

//==============================================================================
void KlaxtorAudioProcessorEditor::setUpMidiLearn()
{
    openEditors().push_back (this);

    processor.midiMapper.setOnLearned ([this] (const juce::String& id, int number, int channel)
                                       { handleMidiLearned (id, number, channel); });
    registerLearnTargets();
    learnMappedHook = isMappedInItsEditor;
}

void KlaxtorAudioProcessorEditor::registerLearnTargets()
{
    auto& mapper = processor.midiMapper;

    mapper.registerTarget (
        "ui_hold", "Siren Hold", [this] (float v) { pressSirenControl ("siren_hold", v > 0.5f); },
        [this] { return sirenPanel->holdButton.getToggleState() ? 1.0f : 0.0f; }, true, false);

    mapper.registerTarget (
        "ui_spin", "Echo Spin", [this] (float v) { pressSirenControl ("siren_spin", v > 0.5f); },
        [this] { return sirenPanel->spinActive ? 1.0f : 0.0f; }, false, true);

    for (int slot = 0; slot < 4; ++slot)
    {
        const auto pad = (PadBank::PadId) ((int) PadBank::s1 + slot);
        const auto number = juce::String (slot + 1);
        mapper.registerTarget (
            "ui_slot" + number, "Slot S" + number, [this, pad] (float v) { handlePadAction (pad, v > 0.5f); },
            [] { return 0.0f; }, false, true);
    }

    // A controller turns the knob as a hand would: along its travel, in its steps.
    for (const auto& row : fq2LearnKnobs)
    {
        auto& knob = *(sirenPanel.get()->*row.knob);
        mapper.registerTarget (
            row.targetId, row.name,
            [&knob] (float v)
            {
                const double x = juce::jlimit (0.0, 1.0, (double) v);
                knob.slider.setValue (knob.slider.proportionOfLengthToValue (x), juce::sendNotificationSync);
            },
            [&knob] { return (float) knob.slider.valueToProportionOfLength (knob.slider.getValue()); }, false, false);
    }
}

void KlaxtorAudioProcessorEditor::releaseMidiLearn()
{
    showLearnClickCatcher (false);

    // Nothing the instrument keeps may call back into this editor or its sections once it is
    // gone, and learn mode never outlives the editor that could switch it off again.
    auto& mapper = processor.midiMapper;
    mapper.setOnLearned (nullptr);
    mapper.removeTargetsWithPrefix ("ui_");
    mapper.clearArmedTarget();
    mapper.setLearnMode (false);

    // The process-wide state is taken back only as far as it was this editor's: another open
    // editor may still be learning, with a control of its own armed.
    releaseArmedComponent();
    auto& editors = openEditors();
    editors.erase (std::remove (editors.begin(), editors.end(), this), editors.end());
    learnModeActive = anyEditorLearning();

    if (editors.empty())
        learnMappedHook = nullptr;
}

void KlaxtorAudioProcessorEditor::showLearnClickCatcher (bool shouldShow)
{
    if (shouldShow && learnClickCatcher == nullptr)
    {
        learnClickCatcher = std::make_unique<LearnClickCatcher> (*this);
        // Over every section, under the quick guide, which takes every press while it shows.
        content.addChildComponent (*learnClickCatcher, content.getIndexOfChildComponent (&helpOverlay));
        learnClickCatcher->setBounds (content.getLocalBounds());
    }

    if (learnClickCatcher != nullptr)
        learnClickCatcher->setVisible (shouldShow);
}

juce::Component* KlaxtorAudioProcessorEditor::getLearnClickCatcher() const noexcept
{
    return learnClickCatcher != nullptr && learnClickCatcher->isVisible() ? learnClickCatcher.get() : nullptr;
}

//==============================================================================
void KlaxtorAudioProcessorEditor::toggleMidiLearn()
{
    const bool on = learnButton.getToggleState();
    auto& mapper = processor.midiMapper;
    releaseArmedComponent();

    if (on)
    {
        mapper.setLearnMode (true);
        enableAllMidiInputs();
        showLearnClickCatcher (true);
        learnButton.setColour (juce::TextButton::buttonColourId, juce::Colour (TromvaleColours::learnViolet));
    }
    else
    {
        mapper.clearArmedTarget();
        mapper.setLearnMode (false);
        showLearnClickCatcher (false);
        learnButton.removeColour (juce::TextButton::buttonColourId);
    }

    learnModeActive = anyEditorLearning();
    repaint();
}

void KlaxtorAudioProcessorEditor::handleLearnClick (juce::Component* clicked, bool rightButton)
{
    auto& mapper = processor.midiMapper;

    // Only a control of this editor can be armed from it, and never the button that ends
    // learn mode.
    if (clicked == nullptr || clicked == &learnButton || !contains (clicked) || !mapper.isLearnMode())
        return;

    const auto target = findLearnTarget (clicked);
    if (target.isEmpty())
        return;

    if (rightButton)
    {
        mapper.removeFirstMappingFor (target);
        mapper.clearArmedTarget();
        mapper.setLearnMode (true);
        releaseArmedComponent();
        repaint();
        return;
    }

    // A target the instrument does not know cannot be armed; the one armed before must not
    // stay armed behind an outline that now marks this control.
    if (!mapper.armTarget (target))
        mapper.clearArmedTarget();

    // One control is armed in the whole process: an editor whose armed control this one
    // replaces disarms its instrument too.
    for (auto* other : openEditors())
        if (other != this && other->contains (armedLearnComponent.getComponent()))
            other->processor.midiMapper.clearArmedTarget();

    // The outline marks the innermost part of the control that carries an identifier of its
    // own and learns the same target (a knob's dial rather than the whole knob).
    juce::Component* armed = clicked;
    for (auto* p = clicked; p != nullptr; p = p->getParentComponent())
        if (p->getComponentID().isNotEmpty() && findLearnTarget (p) == target)
        {
            armed = p;
            break;
        }

    armedLearnComponent = armed;
    repaint();
}

void KlaxtorAudioProcessorEditor::handleMidiLearned (const juce::String& targetId, int number, int channel)
{
    auto& mapper = processor.midiMapper;
    mapper.setLearnMode (true); // learn mode stays on until the button switches it off

    const double now = learnNow();
    flashTarget = contains (armedLearnComponent.getComponent()) ? armedLearnComponent.getComponent() : nullptr;
    flashUntilMs = now + flashLengthMs;

    const auto binding = number < 128 ? "CC " + juce::String (number) : "NOTE " + juce::String (number - 128);
    auto name = mapper.getTargetName (targetId);
    if (name.isEmpty())
        name = targetId;

    toastText = name + "  ->  " + binding + "  ch " + juce::String (channel + 1);
    toastUntilMs = now + toastLengthMs;
    releaseArmedComponent();
    repaint();
}

//==============================================================================
juce::String KlaxtorAudioProcessorEditor::learnTargetForComponentId (const juce::String& componentId)
{
    for (const auto& row : componentTargets)
        if (componentId == row.componentId)
            return row.targetId;

    return {};
}

juce::String KlaxtorAudioProcessorEditor::learnTargetOf (const juce::Component& c) const
{
    if (sirenPanel != nullptr)
        for (const auto& row : fq2LearnKnobs)
            if (&c == (sirenPanel.get()->*row.knob).get())
                return row.targetId;

    return learnTargetForComponentId (c.getComponentID());
}

juce::String KlaxtorAudioProcessorEditor::findLearnTarget (const juce::Component* c) const
{
    for (auto* p = c; p != nullptr; p = p->getParentComponent())
        if (auto target = learnTargetOf (*p); target.isNotEmpty())
            return target;

    return {};
}

bool KlaxtorAudioProcessorEditor::isComponentLearnMapped (const juce::Component* c) const
{
    const auto target = findLearnTarget (c);
    return target.isNotEmpty() && processor.midiMapper.hasMappingFor (target);
}

bool KlaxtorAudioProcessorEditor::contains (const juce::Component* c) const
{
    return c != nullptr && (c == this || isParentOf (c));
}

bool KlaxtorAudioProcessorEditor::showsInThisEditor (const juce::Component* c) const
{
    if (!contains (c))
        return false;

    for (auto* p = c; p != this; p = p->getParentComponent())
        if (!p->isVisible())
            return false;

    return true;
}

void KlaxtorAudioProcessorEditor::releaseArmedComponent()
{
    if (contains (armedLearnComponent.getComponent()))
        armedLearnComponent = nullptr;
}

//==============================================================================
double KlaxtorAudioProcessorEditor::learnNow() const
{
    return learnClockSource ? learnClockSource() : juce::Time::getMillisecondCounterHiRes();
}

bool KlaxtorAudioProcessorEditor::isLearnOverlayActive() const
{
    return processor.midiMapper.isLearnMode() || flashTarget != nullptr || toastText.isNotEmpty();
}

float KlaxtorAudioProcessorEditor::learnFlashAlpha (double untilMs, double nowMs) noexcept
{
    const double remaining = juce::jlimit (0.0, 1.0, (untilMs - nowMs) / flashLengthMs);
    const double pulse = (std::sin (nowMs * 0.03) * 0.5 + 0.5) * 0.55 + 0.45;
    return (float) (pulse * remaining);
}

float KlaxtorAudioProcessorEditor::learnToastAlpha (double untilMs, double nowMs) noexcept
{
    return (float) juce::jlimit (0.0, 1.0, (untilMs - nowMs) / toastFadeMs);
}

void KlaxtorAudioProcessorEditor::repaintLearnOverlay()
{
    // A mapping made or removed moves badges and starts or stops pulses anywhere.
    if (learnMarksShown.dueAfterTick (learnMarksNow()))
    {
        repaint();
        return;
    }

    if (processor.midiMapper.isLearnMode())
    {
        repaintPulsingControls (*this); // the header's buttons pulse too

        if (auto* armed = armedLearnComponent.getComponent(); showsInThisEditor (armed))
            repaint (getLocalArea (armed, armed->getLocalBounds()).expanded (armedOutlineReach));
    }

    // Each is repainted until a paint finds it over and draws nothing.
    if (auto* target = flashTarget.getComponent(); target != nullptr && showsInThisEditor (target))
        repaint (getLocalArea (target, target->getLocalBounds()).expanded (flashReach));

    if (toastText.isNotEmpty())
        repaint (learnToastBox().expanded (1));
}

void KlaxtorAudioProcessorEditor::repaintPulsingControls (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
    {
        if (!c->isVisible())
            continue;

        // A control's pulse stays inside it, and so does everything inside it.
        if (pulsesWhileLearning (*c) && isDimmedForMidiLearn (c, false))
            c->repaint();
        else
            repaintPulsingControls (*c);
    }
}

juce::String KlaxtorAudioProcessorEditor::learnMarksNow() const
{
    if (!processor.midiMapper.isLearnMode())
        return {};

    juce::String marks;

    for (const auto& m : processor.midiMapper.getMappings())
        marks << m.param << ' ' << m.number << ' ' << m.channel << '\n';

    return marks;
}

void KlaxtorAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    learnMarksShown.painted (learnMarksNow());
    const double now = learnNow();
    paintLearnFlash (g, now);

    if (toastText.isNotEmpty())
    {
        if (now < toastUntilMs)
            paintLearnToast (g, now);
        else
            toastText.clear();
    }

    if (!processor.midiMapper.isLearnMode())
        return;

    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 9.5f, juce::Font::bold));
    if (content.isVisible())
        paintLearnMarks (g, content);
    paintArmedOutline (g);
}

void KlaxtorAudioProcessorEditor::paintLearnFlash (juce::Graphics& g, double now)
{
    auto* target = flashTarget.getComponent();
    if (target == nullptr)
        return;

    if (now >= flashUntilMs)
    {
        flashTarget = nullptr;
        return;
    }

    if (!showsInThisEditor (target))
        return;

    const auto box = outlineBox (getLocalArea (target, target->getLocalBounds()).toFloat());
    const float a = learnFlashAlpha (flashUntilMs, now);
    const juce::Colour green (TromvaleColours::assignedGreen);
    g.setColour (green.withAlpha (a * 0.2f));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (green.withAlpha (a));
    g.drawRoundedRectangle (box, 5.0f, 3.0f);
}

void KlaxtorAudioProcessorEditor::paintLearnToast (juce::Graphics& g, double now)
{
    const float a = learnToastAlpha (toastUntilMs, now);
    const auto font = learnToastFont();
    const auto box = learnToastBox();

    g.setColour (juce::Colour (TromvaleColours::assignedToast).withAlpha (a * 0.92f));
    g.fillRoundedRectangle (box.toFloat(), 8.0f);
    g.setColour (juce::Colour (TromvaleColours::assignedGreen).withAlpha (a * 0.9f));
    g.drawRoundedRectangle (box.toFloat(), 8.0f, 1.5f);
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha (a));
    g.drawText (toastText, box, juce::Justification::centred, false);
}

juce::Rectangle<int> KlaxtorAudioProcessorEditor::learnToastBox() const
{
    const int boxWidth = juce::jmax ((int) std::ceil (learnToastFont().getStringWidthFloat (toastText)) + 44, 200);
    return {(getWidth() - boxWidth) / 2, getHeight() - 72, boxWidth, 34};
}

void KlaxtorAudioProcessorEditor::paintLearnMarks (juce::Graphics& g, const juce::Component& parent)
{
    // Hidden controls and everything inside them are not shown, so they get no badge.
    for (auto* c : parent.getChildren())
    {
        if (!c->isVisible())
            continue;

        if (c->getComponentID().isNotEmpty() && c->getWidth() > 0)
        {
            // Only the outermost part of a control is marked.
            const auto target = findLearnTarget (c);

            if (target.isNotEmpty() && target != findLearnTarget (c->getParentComponent()))
            {
                const auto label = processor.midiMapper.getMappingLabel (target);

                if (label.isNotEmpty())
                {
                    const auto r = getLocalArea (c, c->getLocalBounds()).toFloat();
                    const float width =
                        juce::jmax (std::ceil (g.getCurrentFont().getStringWidthFloat (label)) + 8.0f, 18.0f);
                    const juce::Rectangle<float> badge (juce::jmax (r.getRight() - width - 1.0f, r.getX()),
                                                        r.getY() + 1.0f, width, 13.0f);

                    g.setColour (juce::Colour (TromvaleColours::learnBadge));
                    g.fillRoundedRectangle (badge, 3.0f);
                    g.setColour (juce::Colour (TromvaleColours::learnBadgeRim));
                    g.drawRoundedRectangle (badge, 3.0f, 1.0f);
                    g.setColour (juce::Colours::white);
                    g.drawText (label, badge, juce::Justification::centred, false);
                }
            }
        }

        paintLearnMarks (g, *c);
    }
}

void KlaxtorAudioProcessorEditor::paintArmedOutline (juce::Graphics& g)
{
    auto* armed = armedLearnComponent.getComponent();
    if (!showsInThisEditor (armed))
        return;

    const auto r = getLocalArea (armed, armed->getLocalBounds()).toFloat();
    const float p = (float) (std::sin (learnNow() * 0.006) * 0.35 + 0.5);
    const juce::Colour red (TromvaleColours::learnArmedRed);

    g.setColour (red.withAlpha (p * 0.85f));
    g.drawRoundedRectangle (outlineBox (r), 5.0f, 2.5f);
    g.setColour (red.withAlpha (p * 0.25f));
    g.drawRoundedRectangle (r.expanded (3.0f), 7.5f, 1.5f);
}
