// Offline renders through the whole chain and through each stage alone, timed on the CPU clock
// of this thread. Prints the real-time factor (audio seconds per CPU second) and the cost per
// stereo frame of each row, and the whole chain's cost per frame across host block sizes. Run it
// in a Release build; on a shared machine pin it to one core (taskset -c N) and run it several
// times: each row prints the best and the median of its runs.

#include "engine/KlaxtorAudioProcessor.h"

#include "bench/BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace bench;

namespace
{
constexpr int blockSize = 256;
constexpr int longestBlock = 1024;

Timing timeRender (double seconds, const std::function<void()>& setup, const std::function<void (int)>& processBlock)
{
    return timeInTurn (seconds, {{setup, processBlock, blockSize}})[0];
}

void setParameter (KlaxtorAudioProcessor& p, const char* id, float plain)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

} // namespace

int main (int argc, char** argv)
{
    // An optional argument picks the rows whose names contain it (for a profiler).
    const juce::String only = argc > 1 ? juce::String (argv[1]) : juce::String();
    const auto wanted = [&] (const char* name) { return only.isEmpty() || juce::String (name).contains (only); };

    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (2, longestBlock);
    juce::MidiBuffer midi;

    std::printf ("Fenmarq Siren benchmark: %.0f Hz, block %d, best and median of %d runs\n", sampleRate, blockSize,
                 runs);

    const auto row = [&] (const char* name, double seconds, const std::function<void()>& setup,
                          const std::function<void (int)>& processBlock)
    {
        if (wanted (name))
            report (name, timeRender (seconds, setup, processBlock));
    };

    auto processor = std::make_unique<KlaxtorAudioProcessor>();
    processor->stopTimer();
    auto& p = *processor;

    const auto renderBlock = [&] (int n)
    {
        buffer.setSize (2, n, false, false, true);
        p.processBlock (buffer, midi);
    };

    const auto renderSeconds = [&] (double seconds)
    {
        for (int pos = 0; pos < (int) (seconds * sampleRate); pos += blockSize)
            renderBlock (blockSize);
    };

    std::printf ("Whole chain:\n");

    // The whole chain with the gate open: siren, sends, echo, spring, ramps, limiter.
    row (
        "gate open", 20.0,
        [&]
        {
            p.prepareToPlay (sampleRate, blockSize);
            setParameter (p, "gate", 1.0f);
        },
        renderBlock);

    // A sounding second, then the first four seconds after the gate closed: the siren's release
    // and the echo and spring tails ring.
    row (
        "tails ringing (4 s after release)", 4.0,
        [&]
        {
            p.prepareToPlay (sampleRate, blockSize);
            setParameter (p, "gate", 1.0f);
            renderSeconds (1.0);
            setParameter (p, "gate", 0.0f);
        },
        renderBlock);

    // The same, then a minute after the gate closed, when every tail has died to silence.
    row (
        "silent (a minute after release)", 20.0,
        [&]
        {
            p.prepareToPlay (sampleRate, blockSize);
            setParameter (p, "gate", 1.0f);
            renderSeconds (1.0);
            setParameter (p, "gate", 0.0f);
            renderSeconds (60.0);
        },
        renderBlock);

    // An instance that was never played.
    row (
        "silent (never played)", 20.0, [&] { p.prepareToPlay (sampleRate, blockSize); }, renderBlock);

    // The same silence with every stage computing its blocks in full, as before the stages
    // learnt to rest: what resting saves.
    row (
        "silent, computed in full", 20.0,
        [&]
        {
            p.setSilenceSkipping (false);
            p.prepareToPlay (sampleRate, blockSize);
        },
        renderBlock);
    p.setSilenceSkipping (true);

    // MIDI: the sounding chain with the gate held by note 36, each block carrying nothing, then a
    // chord of 64 gate notes on 64 different samples (struck in one block, let go in the next) and
    // 64 controllers between them, which change nothing audible; then a note struck and let go 64
    // times a block, which moves the gate every 4 samples. Timed in turn, so that the ratios show
    // the cost of the events themselves.
    const char* const midiRows[] = {"gate held by a note, no other MIDI", "gate held by a note, chord + controllers",
                                    "gate moved every 4 samples"};

    if (std::any_of (std::begin (midiRows), std::end (midiRows), wanted))
    {
        juce::MidiBuffer holdGate, chord[2], flutter;
        holdGate.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);

        for (int i = 0; i < 64; ++i)
        {
            const int at = i * blockSize / 64;
            chord[0].addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8) 100), at);
            chord[1].addEvent (juce::MidiMessage::noteOff (1, 48 + i), at);
            for (auto& events : chord)
                events.addEvent (juce::MidiMessage::controllerEvent (1, 1, i * 2), at + 1);
            flutter.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)
                                         : juce::MidiMessage::noteOff (1, 60),
                              at);
        }

        int blockIndex = 0;
        const auto startWithGateNote = [&]
        {
            p.releaseResources(); // lets go of the keys of the previous run
            p.prepareToPlay (sampleRate, blockSize);
            setParameter (p, "gate", 0.0f);
            p.processBlock (buffer, holdGate);
            blockIndex = 0;
        };
        const auto playing = [&] (juce::MidiBuffer* blocks, int numBlocks)
        {
            return [&, blocks, numBlocks] (int n)
            {
                buffer.setSize (2, n, false, false, true);
                p.processBlock (buffer, blocks[blockIndex++ % numBlocks]);
            };
        };
        const auto midiTimes = timeInTurn (20.0,
                                           {
                                               {startWithGateNote, playing (&midi, 1), blockSize},
                                               {startWithGateNote, playing (chord, 2), blockSize},
                                               {[&]
                                                {
                                                    p.releaseResources();
                                                    p.prepareToPlay (sampleRate, blockSize);
                                                    setParameter (p, "gate", 0.0f);
                                                    blockIndex = 0;
                                                },
                                                playing (&flutter, 1), blockSize},
                                           });

        for (size_t k = 0; k < midiTimes.size(); ++k)
            report (midiRows[k], midiTimes[k]);

        std::printf ("  MIDI relative to none (medians): chord + controllers %.3f, gate moved every 4 samples %.3f\n",
                     midiTimes[1].median / midiTimes[0].median, midiTimes[2].median / midiTimes[0].median);
    }

    // The dry chain alone: siren, dry ramp, master ramp and limiter, with the echo and spring off.
    row (
        "dry (echo and spring off)", 20.0,
        [&]
        {
            p.prepareToPlay (sampleRate, blockSize);
            p.tapeDelay.enabled.store (false);
            p.springReverb.enabled.store (false);
            setParameter (p, "gate", 1.0f);
        },
        renderBlock);
    p.tapeDelay.enabled.store (true);
    p.springReverb.enabled.store (true);

    // The whole chain sounding in the host blocks of a performer (16 to 128), of a producer (256
    // to 1024) and an odd size between, each prepared for its own block, and a host that prepares
    // for 1024 and plays 32; 36 and 40 sit on either side of a whole number of spring cells at
    // 48 kHz. Timed in turn, so that each row's ratio to the 1024-sample block holds on a busy
    // machine too: what every sounding block costs beyond its samples.
    struct BlockRow
    {
        const char* name;
        int block, prepared;
    };

    const BlockRow blockRows[] = {
        {"block 16", 16, 16},       {"block 32", 32, 32},
        {"block 36", 36, 36},       {"block 40", 40, 40},
        {"block 64", 64, 64},       {"block 100", 100, 100},
        {"block 128", 128, 128},    {"block 256", 256, 256},
        {"block 1024", 1024, 1024}, {"block 32, prepared for 1024", 32, 1024},
    };

    std::vector<Render> blockRenders;
    std::vector<const BlockRow*> blockTimed;

    for (const auto& r : blockRows)
    {
        if (!wanted (r.name))
            continue;

        blockTimed.push_back (&r);
        blockRenders.push_back ({[&, r]
                                 {
                                     p.prepareToPlay (sampleRate, r.prepared);
                                     setParameter (p, "gate", 1.0f);
                                 },
                                 renderBlock, r.block});
    }

    if (!blockRenders.empty())
    {
        std::printf ("Whole chain, gate open, by host block (prepared for it unless named):\n");
        const auto times = timeInTurn (10.0, blockRenders);
        const auto reference = std::find_if (blockTimed.begin(), blockTimed.end(),
                                             [] (const BlockRow* r) { return r->block == longestBlock; });

        for (size_t k = 0; k < times.size(); ++k)
        {
            report (blockTimed[k]->name, times[k]);

            // What a sounding block costs beyond its samples, as the ratio of the cost per frame.
            if (reference != blockTimed.end())
                reportRatio (times[k], times[(size_t) (reference - blockTimed.begin())], longestBlock);
        }
    }

    std::printf ("Stages alone:\n");

    // Stages alone, each fed what it sees in the chain.
    juce::AudioBuffer<float> siren (2, blockSize);
    juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32) blockSize, 2};

    row (
        "siren voice", 20.0,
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

    row (
        "tape echo", 20.0, [&] { p.tapeDelay.prepare (spec); },
        [&] (int n)
        {
            juce::dsp::AudioBlock<float> block (siren.getArrayOfWritePointers(), 2, (size_t) n);
            p.tapeDelay.writeInput (block, 1.0f);
            p.tapeDelay.process (block);
        });

    row (
        "spring reverb", 20.0, [&] { p.springReverb.prepare (spec); },
        [&] (int n)
        {
            p.springReverb.writeInput (
                juce::dsp::AudioBlock<const float> (siren.getArrayOfReadPointers(), 2, (size_t) n), 1.0f);
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) n);
            p.springReverb.process (block);
        });

    row (
        "limiter", 20.0, [&] { p.limiter.prepare (sampleRate); },
        [&] (int n)
        {
            buffer.copyFrom (0, 0, siren, 0, 0, n);
            buffer.copyFrom (1, 0, siren, 1, 0, n);
            p.limiter.process (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
        });

    return 0;
}
