#include "engine/KlaxtorAudioProcessor.h"
#include "unit/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using testing_support::ProcessorFixture;

namespace
{
/** Set while the host itself moves a parameter on this thread, so that its own change coming
    back through the processor's listeners is not taken for a report from the instrument (the
    VST3 wrapper keeps the same per-thread flag). */
thread_local bool hostIsMovingAParameter = false;

/** What a host knows of the instrument's parameters: per parameter, the last value it set itself
    or was told of, whichever thread either happened on. `onFirstReport` runs once, on the
    instrument's own thread, inside the first change the instrument reports: while that push or
    restore is still in progress. */
class HostView : public juce::AudioProcessorListener
{
public:
    explicit HostView (KlaxtorAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostView() override { processor.removeListener (this); }

    /** The first half of a host's change, as the VST3 wrapper makes it on the audio thread: the
        parameter takes the value; its listeners are told afterwards, by `announce`. */
    void store (const char* id, float plain)
    {
        auto& param = parameter (id);
        const float normalised = param.convertTo0to1 (plain);
        remember (param.getParameterIndex(), normalised);
        param.setValue (normalised);
    }

    void announce (const char* id)
    {
        auto& param = parameter (id);
        hostIsMovingAParameter = true;
        param.sendValueChangedMessageToListeners (param.getValue());
        hostIsMovingAParameter = false;
    }

    /** A whole host change. */
    void automate (const char* id, float plain)
    {
        store (id, plain);
        announce (id);
    }

    std::optional<float> lastValue (const char* id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = values.find (parameter (id).getParameterIndex());
        return found != values.end() ? std::optional<float> (found->second) : std::nullopt;
    }

    int numReports()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return reports;
    }

    std::function<void()> onFirstReport;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (hostIsMovingAParameter)
            return;

        std::function<void()> hook;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            values[index] = value;
            ++reports;
            std::swap (hook, onFirstReport);
        }

        if (hook)
            hook();
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void remember (int index, float value)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        values[index] = value;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    KlaxtorAudioProcessor& processor;
    std::mutex mutex;
    std::map<int, float> values;
    int reports = 0;
};

float normalisedPlain (KlaxtorAudioProcessor& p, const char* id, float plain)
{
    return p.apvts.getParameter (id)->convertTo0to1 (plain);
}

void tick (KlaxtorAudioProcessor& p, int times = 3)
{
    for (int i = 0; i < times; ++i)
        p.timerCallback();
}

/** A processor as its host leaves it once set up: prepared, so that it reports to the host. */
struct PreparedProcessor : ProcessorFixture
{
    PreparedProcessor() { processor->prepareToPlay (48000.0, 512); }
};
} // namespace

//==============================================================================
TEST (HostParameters, AFreshInstanceReportsNothingToItsHost)
{
    PreparedProcessor f;
    HostView host (*f.processor);

    tick (*f.processor, 40); // two seconds of the instrument's timer

    EXPECT_EQ (host.numReports(), 0);
    // The engine starts where the parameters start.
    EXPECT_EQ (f.processor->springReverb.roomSize.load(), 0.5f);
    EXPECT_EQ (f.processor->springReverb.wetLevel.load(), 0.33f);
}

// A host setting an instance up (restoring its project, choosing a program, opening its window)
// may not take an edit yet. What moved the engine meanwhile is reported once the host has
// prepared the instance, and only then.
TEST (HostParameters, NothingIsReportedBeforeTheHostHasPreparedTheInstance)
{
    ProcessorFixture f;
    auto& p = *f.processor;
    HostView host (p);

    p.setCurrentProgram (9);
    p.springReverb.setRoomSize (0.9f); // as the reverb panel does when the window opens
    tick (p, 40);
    EXPECT_EQ (host.numReports(), 0);

    p.prepareToPlay (48000.0, 512);
    tick (p);
    EXPECT_EQ (host.lastValue ("spDecay"), normalisedPlain (p, "spDecay", 0.9f));
    EXPECT_EQ (host.lastValue ("se1Pitch"), p.apvts.getParameter ("se1Pitch")->getValue());
    EXPECT_NEAR (p.apvts.getParameter ("se1Pitch")->convertFrom0to1 (*host.lastValue ("se1Pitch")), 560.0f, 0.5f);

    // Released (its host stopped), it still reports: the host has been ready for edits since.
    p.releaseResources();
    p.springReverb.setRoomSize (0.2f);
    tick (p);
    EXPECT_EQ (host.lastValue ("spDecay"), normalisedPlain (p, "spDecay", 0.2f));
}

//==============================================================================
// A host's automation arrives on its own thread (its audio thread in the VST3 wrapper) while the
// instrument's timer pushes engine values on another. Each test forces one interleaving with a
// latch; afterwards every host change is in the engine and the host's last value is the engine's.

TEST (HostParameterPushConcurrency, HostChangesArrivingWhileAPushIsReportedReachTheEngine)
{
    PreparedProcessor f;
    auto& p = *f.processor;
    HostView host (p);

    // The window moves the echo time; while the next tick reports it, the host moves a parameter
    // that comes before it in the push order and one that comes after.
    p.tapeDelay.setDelayMs (500.0f);
    host.onFirstReport = [&]
    {
        std::thread automation (
            [&]
            {
                host.automate ("dlySend", 0.3f);
                host.automate ("echoFb", 0.9f);
            });
        automation.join();
    };

    tick (p);

    EXPECT_NEAR (p.mixer.delaySend.load(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (p.tapeDelay.feedback.load(), 0.9f, 1.0e-5f);
    EXPECT_EQ (p.tapeDelay.delayMs.load(), 500.0f);

    EXPECT_EQ (host.lastValue ("dlySend"), normalisedPlain (p, "dlySend", 0.3f));
    EXPECT_EQ (host.lastValue ("echoFb"), normalisedPlain (p, "echoFb", 0.9f));
    EXPECT_EQ (host.lastValue ("echoTime"), normalisedPlain (p, "echoTime", 500.0f));
}

TEST (HostParameterPushConcurrency, ATickNeverPushesOverAValueTheHostHasJustMoved)
{
    PreparedProcessor f;
    auto& p = *f.processor;
    HostView host (p);

    // The host's audio thread has stored a new echo mix and not yet told the listeners when the
    // timer ticks.
    juce::WaitableEvent stored, ticked;
    std::thread automation (
        [&]
        {
            host.store ("echoWet", 0.25f);
            stored.signal();
            ticked.wait();
            host.announce ("echoWet");
        });

    stored.wait();
    p.timerCallback();
    ticked.signal();
    automation.join();
    tick (p);

    EXPECT_FLOAT_EQ (p.tapeDelay.mix.load(), 0.25f);
    EXPECT_EQ (host.lastValue ("echoWet"), normalisedPlain (p, "echoWet", 0.25f));
}

TEST (HostParameterPushConcurrency, HostChangesArrivingWhileASessionIsRestoredReachTheEngine)
{
    PreparedProcessor f;
    auto& p = *f.processor;

    // A session with another echo time, saved by an instance whose host already holds it.
    juce::MemoryBlock session;
    {
        KlaxtorAudioProcessor source;
        source.stopTimer();
        source.tapeDelay.setDelayMs (800.0f);
        source.timerCallback();
        source.getStateInformation (session);
    }

    // While the restore reports the new echo time, the host turns the siren down.
    HostView host (p);
    host.onFirstReport = [&]
    {
        std::thread automation ([&] { host.automate ("sirenVol", 0.2f); });
        automation.join();
    };

    p.setStateInformation (session.getData(), (int) session.getSize());
    tick (p);

    EXPECT_EQ (p.tapeDelay.delayMs.load(), 800.0f);
    EXPECT_NEAR (p.sirenVoice.volume.load(), 0.2f, 1.0e-6f);
    EXPECT_EQ (host.lastValue ("sirenVol"), normalisedPlain (p, "sirenVol", 0.2f));
    EXPECT_EQ (host.lastValue ("echoTime"), p.apvts.getParameter ("echoTime")->getValue());
}
