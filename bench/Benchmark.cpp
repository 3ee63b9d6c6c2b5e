// Offline render through the whole chain, timed on the CPU clock of this thread.
// Prints the real-time factor (audio seconds per CPU second), the cost per sample, and each
// stage's share, measured by running the stages alone on the same signal. Run it in a Release
// build on an idle machine; the figures are medians of several runs.

#include "engine/KlaxtorAudioProcessor.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double seconds = 60.0;
constexpr int runs = 5;
const int totalSamples = (int) (sampleRate * seconds);

double cpuSeconds()
{
    timespec ts{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

/** Median CPU seconds of `runs` renders of `totalSamples`, in blocks; setup is not timed. */
double timeRender (const std::function<void()>& setup, const std::function<void (int)>& processBlock)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
    {
        setup();
        const double start = cpuSeconds();
        for (int pos = 0; pos < totalSamples; pos += blockSize)
            processBlock (std::min (blockSize, totalSamples - pos));
        times.push_back (cpuSeconds() - start);
    }
    return median (times);
}

void setParameter (KlaxtorAudioProcessor& p, const char* id, float plain)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

void report (const char* name, double cpu, double whole)
{
    std::printf ("  %-28s %8.1f x real time  %7.1f ns/sample  %5.1f %% of the chain\n", name, seconds / cpu,
                 1.0e9 * cpu / totalSamples, 100.0 * cpu / whole);
}
} // namespace

int main()
{
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    std::printf ("Fenmarq Siren benchmark: %.0f s at %.0f Hz, block %d, median of %d runs\n", seconds, sampleRate,
                 blockSize, runs);

    // The whole chain with the gate open: siren, sends, echo, spring, ramps, limiter.
    auto processor = std::make_unique<KlaxtorAudioProcessor>();
    processor->stopTimer();
    const double whole = timeRender (
        [&]
        {
            processor->prepareToPlay (sampleRate, blockSize);
            setParameter (*processor, "gate", 1.0f);
        },
        [&] (int n)
        {
            buffer.setSize (2, n, false, false, true);
            processor->processBlock (buffer, midi);
        });

    // The chain with the gate closed after a sounding second: the echo and spring tails ring out.
    const double tail = timeRender (
        [&]
        {
            processor->prepareToPlay (sampleRate, blockSize);
            setParameter (*processor, "gate", 1.0f);
            for (int i = 0; i < (int) sampleRate; i += blockSize)
                processor->processBlock (buffer, midi);
            setParameter (*processor, "gate", 0.0f);
        },
        [&] (int n)
        {
            buffer.setSize (2, n, false, false, true);
            processor->processBlock (buffer, midi);
        });

    // The dry chain alone: siren, dry ramp, master ramp and limiter, with the echo and spring off.
    const double dry = timeRender (
        [&]
        {
            processor->prepareToPlay (sampleRate, blockSize);
            processor->tapeDelay.enabled.store (false);
            processor->springReverb.enabled.store (false);
            setParameter (*processor, "gate", 1.0f);
        },
        [&] (int n)
        {
            buffer.setSize (2, n, false, false, true);
            processor->processBlock (buffer, midi);
        });
    processor->tapeDelay.enabled.store (true);
    processor->springReverb.enabled.store (true);

    // Stages alone, each fed what it sees in the chain.
    juce::AudioBuffer<float> siren (2, blockSize);
    juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32) blockSize, 2};
    auto& p = *processor;

    const double voice = timeRender (
        [&]
        {
            p.sirenVoice.prepare (spec);
            p.sirenVoice.setGate (true);
        },
        [&] (int n)
        {
            siren.clear();
            juce::dsp::AudioBlock<float> block (siren.getArrayOfWritePointers(), 2, (size_t) n);
            p.sirenVoice.render (block);
        });

    const double echo =
        timeRender ([&] { p.tapeDelay.prepare (spec); },
                    [&] (int n)
                    {
                        juce::dsp::AudioBlock<float> block (siren.getArrayOfWritePointers(), 2, (size_t) n);
                        p.tapeDelay.writeInput (block, 1.0f);
                        p.tapeDelay.process (block);
                    });

    const double spring =
        timeRender ([&] { p.springReverb.prepare (spec); },
                    [&] (int n)
                    {
                        p.springReverb.writeInput (
                            juce::dsp::AudioBlock<const float> (siren.getArrayOfReadPointers(), 2, (size_t) n), 1.0f);
                        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) n);
                        p.springReverb.process (block);
                    });

    const double limiter =
        timeRender ([&] { p.limiter.prepare (sampleRate); },
                    [&] (int n)
                    {
                        buffer.copyFrom (0, 0, siren, 0, 0, n);
                        buffer.copyFrom (1, 0, siren, 1, 0, n);
                        p.limiter.process (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
                    });

    std::printf ("Whole chain, gate open:\n");
    report ("siren + echo + spring + ...", whole, whole);
    std::printf ("Whole chain, tails ringing out (gate closed):\n");
    report ("echo + spring tails", tail, whole);
    std::printf ("Dry chain (siren, ramps, limiter; echo and spring off):\n");
    report ("siren + ramps + limiter", dry, whole);
    std::printf ("Stages alone:\n");
    report ("siren voice", voice, whole);
    report ("tape echo", echo, whole);
    report ("spring reverb", spring, whole);
    report ("limiter", limiter, whole);
    std::printf ("Tail cost relative to the sounding chain: %.2f\n", tail / whole);
    return 0;
}
