// The reverb's output filter takes what the panels and the session set at the start of the next
// block: a new type or a filter coming back on with fresh coefficients and an empty memory, a
// new cutoff at once. Each hand-over is taken once; after it the filter runs on as one whole.

#include "engine/dsp/ReverbOutputFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr double filterRate = 48000.0;
constexpr int filterBlock = 1024;

std::vector<float> noise (int numSamples, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> v ((size_t) numSamples);
    for (auto& x : v)
        x = dist (gen);
    return v;
}

using Setting = std::function<void (ReverbOutputFilter&)>;

/** A prepared filter fed the same signal on both sides, in blocks of a given size. */
struct Filter
{
    explicit Filter (const Setting& settings)
    {
        settings (filter);
        filter.prepare (filterRate, filterBlock, 2);
    }

    std::vector<float> run (const std::vector<float>& in, int blockSize)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> buffer (2, filterBlock);
        std::vector<float> out;

        for (size_t pos = 0; pos < in.size(); pos += (size_t) blockSize)
        {
            const auto n = std::min ((size_t) blockSize, in.size() - pos);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, in.data() + pos, (int) n);

            filter.process (juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, n));
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (0), buffer.getReadPointer (1), n * sizeof (float)));
        }

        return out;
    }

    ReverbOutputFilter filter;
};

Setting lowPassAt (float hz, bool on = true)
{
    return [=] (ReverbOutputFilter& f)
    {
        f.setCutoff (hz);
        f.setHighPass (false);
        f.setEnabled (on);
    };
}

Setting highPassAt (float hz)
{
    return [=] (ReverbOutputFilter& f)
    {
        f.setCutoff (hz);
        f.setHighPass (true);
        f.setEnabled (true);
    };
}
} // namespace

TEST (ReverbOutputFilter, SettersAreTakenAtTheNextBlockAndOnlyOnce)
{
    // Each case plays a history, then changes the filter between two blocks. From that block on
    // it must sound exactly like a filter born with the new settings; the block after it is cut
    // into small pieces, which would show any hand-over taken again.
    const struct
    {
        const char* name;
        Setting start;
        std::function<void (Filter&)> history;
        Setting change;
        Setting born;
    } cases[] = {
        {"a change of type clears the memory", lowPassAt (1030.0f), [] (Filter& f) { f.run (noise (512, 1), 512); },
         [] (ReverbOutputFilter& f) { f.setHighPass (true); }, highPassAt (1030.0f)},
        {"coming back on clears the memory", lowPassAt (1030.0f),
         [] (Filter& f)
         {
             f.run (noise (512, 1), 512);
             f.filter.setEnabled (false);
             EXPECT_EQ (f.run (noise (512, 2), 512), noise (512, 2)) << "off passes the signal untouched";
         },
         [] (ReverbOutputFilter& f) { f.setEnabled (true); }, lowPassAt (1030.0f)},
        {"a new cutoff is taken at once, not glided to",
         [] (ReverbOutputFilter& f)
         {
             lowPassAt (8100.0f) (f);
             f.stepped = false;
         },
         [] (Filter& f) { f.run (std::vector<float> (512, 0.0f), 512); },
         [] (ReverbOutputFilter& f) { f.setCutoff (330.0f); },
         [] (ReverbOutputFilter& f)
         {
             lowPassAt (330.0f) (f);
             f.stepped = false;
         }},
    };

    for (const auto& c : cases)
    {
        Filter changed (c.start);
        c.history (changed);
        c.change (changed.filter);

        Filter born (c.born);
        const auto next = noise (512, 3), after = noise (1024, 4);
        EXPECT_EQ (changed.run (next, 512), born.run (next, 512)) << c.name;
        EXPECT_EQ (changed.run (after, 16), born.run (after, 1024)) << c.name;
    }
}

TEST (ReverbOutputFilter, TheSameTypeAgainKeepsTheMemory)
{
    Filter once (lowPassAt (1030.0f)), twice (lowPassAt (1030.0f));
    for (auto* f : {&once, &twice})
        f->run (noise (512, 1), 512);

    twice.filter.setHighPass (false);
    twice.filter.setEnabled (true);

    const auto next = noise (512, 2);
    EXPECT_EQ (twice.run (next, 512), once.run (next, 512));
}

TEST (ReverbOutputFilter, ResonanceGlidesWithoutAHandOver)
{
    // The cutoff's hand-over is taken by the first block. Were it taken again, the next block
    // would jump to the new resonance as a hand-over does, instead of gliding to it.
    Filter gliding (lowPassAt (2200.0f)), pieces (lowPassAt (2200.0f)), handedOver (lowPassAt (2200.0f));
    for (auto* f : {&gliding, &pieces, &handedOver})
    {
        f->filter.setCutoff (1030.0f);
        f->run (noise (512, 1), 512);
        f->filter.setResonance (6.0f);
    }
    handedOver.filter.setCutoff (1030.0f);

    const auto next = noise (1024, 2);
    const auto glide = gliding.run (next, 1024);
    EXPECT_EQ (pieces.run (next, 16), glide);
    EXPECT_NE (handedOver.run (next, 1024), glide);
}
