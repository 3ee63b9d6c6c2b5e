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

struct Render
{
    std::function<void()> setup;
    std::function<void (int)> processBlock;
};

/** Median CPU seconds of `runs` renders of `totalSamples` each, in blocks; setup is not timed.
    The renders take turns, run by run, so that a machine whose load drifts weighs on each alike
    and their ratios hold even where the absolute figures do not. */
std::vector<double> timeInTurn (const std::vector<Render>& renders)
{
    std::vector<std::vector<double>> times (renders.size());
    for (int r = 0; r < runs; ++r)
    {
        for (size_t k = 0; k < renders.size(); ++k)
        {
            renders[k].setup();
            const double start = cpuSeconds();
            for (int pos = 0; pos < totalSamples; pos += blockSize)
                renders[k].processBlock (std::min (blockSize, totalSamples - pos));
            times[k].push_back (cpuSeconds() - start);
        }
    }

    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back (median (t));
    return medians;
}

double timeRender (const std::function<void()>& setup, const std::function<void (int)>& processBlock)
{
    return timeInTurn ({{setup, processBlock}})[0];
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

    // MIDI: the sounding chain with the gate held by note 36, each block carrying nothing, then a
    // chord of 64 gate notes on 64 different samples (struck in one block, let go in the next) and
    // 64 controllers between them, which change nothing audible; then a note struck and let go 64
    // times a block, which moves the gate every 4 samples. Timed in turn, so that the ratios show
    // the cost of the events themselves.
    juce::MidiBuffer holdGate, chord[2], flutter;
    holdGate.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    for (int i = 0; i < 64; ++i)
    {
        const int at = i * blockSize / 64;
        chord[0].addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8) 100), at);
        chord[1].addEvent (juce::MidiMessage::noteOff (1, 48 + i), at);
        for (auto& events : chord)
            events.addEvent (juce::MidiMessage::controllerEvent (1, 1, i * 2), at + 1);
        flutter.addEvent (
            i % 2 == 0 ? juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, 60), at);
    }

    int blockIndex = 0;
    const auto startWithGateNote = [&]
    {
        processor->releaseResources(); // lets go of the keys of the previous run
        processor->prepareToPlay (sampleRate, blockSize);
        setParameter (*processor, "gate", 0.0f);
        processor->processBlock (buffer, holdGate);
        blockIndex = 0;
    };
    const auto playing = [&] (juce::MidiBuffer* blocks, int numBlocks)
    {
        return [&, blocks, numBlocks] (int n)
        {
            buffer.setSize (2, n, false, false, true);
            processor->processBlock (buffer, blocks[blockIndex++ % numBlocks]);
        };
    };
    const auto midiTimes = timeInTurn ({
        {startWithGateNote, playing (&midi, 1)},
        {startWithGateNote, playing (chord, 2)},
        {[&]
         {
             processor->releaseResources();
             processor->prepareToPlay (sampleRate, blockSize);
             setParameter (*processor, "gate", 0.0f);
             blockIndex = 0;
         },
         playing (&flutter, 1)},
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
    std::printf ("Whole chain, gate held by a note, timed in turn:\n");
    report ("no other MIDI", midiTimes[0], whole);
    report ("chord + controllers", midiTimes[1], whole);
    report ("gate moved every 4 samples", midiTimes[2], whole);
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
    std::printf ("MIDI relative to none: chord + controllers %.3f, gate moved every 4 samples %.3f\n",
                 midiTimes[1] / midiTimes[0], midiTimes[2] / midiTimes[0]);
    return 0;
}
