// What the open window costs its message thread, measured off screen and on a clock of its own:
// the editor on a prepared processor, every timer of the window fired at its own period, the
// audio rendered between the ticks, and whatever the ticks ask to repaint painted into a picture
// of the window every 16 ms, as the window does at each frame. Prints, per scene (at rest,
// sounding, MIDI learn), the message thread's CPU time per second of window time and the pixels
// repainted per second.
//
// Not a test. Pin it to one core (taskset -c N). Under callgrind, with the collection toggled
// on windowWork, the instruction counts repeat from run to run (one command line):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*windowWork*'
//       build/bench/FenmarqWindowBench sounding

#include "engine/KlaxtorAudioProcessor.h"
#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/MidiLearnState.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int samplesPerMs = 48;
constexpr int frameMs = 16; // the window paints what was asked once a frame
constexpr int seconds = 10;
constexpr int runs = 3;

double cpuSeconds()
{
    timespec ts{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

// Sees every repaint the window's components ask for, as the top component's cached image;
// a component without a parent never paints through it.
class AskedArea : public juce::CachedComponentImage
{
public:
    explicit AskedArea (juce::Component& c) : top (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (top.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        area.add (r.getIntersection (top.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

    juce::Component& top;
    juce::RectangleList<int> area;
};

struct Ticker
{
    juce::Timer* timer;
    int periodMs;
};

void collectTimers (juce::Component& c, std::vector<Ticker>& tickers)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&c); timer != nullptr && timer->isTimerRunning())
        tickers.push_back ({timer, timer->getTimerInterval()});

    for (auto* child : c.getChildren())
        collectTimers (*child, tickers);
}

struct Window
{
    KlaxtorAudioProcessor processor;
    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;
    AskedArea* asked = nullptr;
    std::vector<Ticker> tickers;
    juce::Image picture;
    juce::AudioBuffer<float> buffer{2, samplesPerMs};
    juce::MidiBuffer midi;
    int nowMs = 0;
    double pixels = 0.0;

    Window()
    {
        processor.prepareToPlay (sampleRate, samplesPerMs);
        editor = std::make_unique<KlaxtorAudioProcessorEditor> (processor);
        editor->interfaceSizeChosen (100);
        asked = new AskedArea (*editor);
        editor->setCachedComponentImage (asked);
        editor->setVisible (true);

        // The timers run on this clock instead of the framework's.
        tickers.push_back ({&processor, processor.getTimerInterval()});
        collectTimers (*editor, tickers);

        for (auto& t : tickers)
            t.timer->stopTimer();

        learnPulseClock = [this] { return (double) nowMs; };
        editor->learnClockSource = [this] { return (double) nowMs; };

        picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        asked->area.clear();
    }

    ~Window()
    {
        editor.reset();
        learnPulseClock = nullptr;
    }

    void renderMs() { processor.processBlock (buffer, midi); }

    // One millisecond of the message thread's work: the timers due now and, at a frame, the paint.
    __attribute__ ((noinline)) void windowWork()
    {
        for (auto& t : tickers)
            if (t.periodMs > 0 && nowMs % t.periodMs == 0)
                t.timer->timerCallback();

        if (nowMs % frameMs == 0 && !asked->area.isEmpty())
        {
            for (const auto& r : asked->area)
                pixels += (double) r.getWidth() * r.getHeight();

            juce::Graphics g (picture);
            g.reduceClipRegion (asked->area);
            editor->paintEntireComponent (g, true);
            asked->area.clear();
        }
    }

    // CPU seconds of the window's work over `ms` milliseconds (the audio is not counted).
    double run (int ms)
    {
        double cpu = 0.0;

        for (int i = 0; i < ms; ++i, ++nowMs)
        {
            renderMs();
            const double start = cpuSeconds();
            windowWork();
            cpu += cpuSeconds() - start;
        }

        return cpu;
    }
};

struct Scene
{
    const char* name;
    std::function<void (KlaxtorAudioProcessorEditor&)> start;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::ScopedNoDenormals noDenormals;

    // An optional argument picks the scenes whose names contain it (for a profiler).
    const juce::String only = argc > 1 ? juce::String (argv[1]) : juce::String();

    const Scene scenes[] = {
        {"at rest", [] (KlaxtorAudioProcessorEditor&) {}},
        {"sounding", [] (KlaxtorAudioProcessorEditor& e) { e.getSirenPanel().handleControl ("siren_trigger", true); }},
        {"learn mode",
         [] (KlaxtorAudioProcessorEditor& e)
         {
             e.getLearnButton().setToggleState (true, juce::dontSendNotification);
             e.toggleMidiLearn();
         }},
    };

    std::printf ("The window off screen at 100 %%, %d s a scene, median of %d runs\n", seconds, runs);

    for (const auto& scene : scenes)
    {
        if (only.isNotEmpty() && !juce::String (scene.name).contains (only))
            continue;

        std::vector<double> cpu;
        double pixels = 0.0;

        for (int r = 0; r < runs; ++r)
        {
            Window window;
            scene.start (*window.editor);
            window.run (1000); // the first second settles what the scene starts
            window.pixels = 0.0;
            cpu.push_back (window.run (seconds * 1000) / seconds);
            pixels = window.pixels / seconds;
        }

        std::sort (cpu.begin(), cpu.end());
        std::printf ("  %-11s %7.2f ms of CPU a second (%5.2f %% of a core), %9.0f pixels repainted a second\n",
                     scene.name, 1000.0 * cpu[cpu.size() / 2], 100.0 * cpu[cpu.size() / 2], pixels);
    }

    return 0;
}
