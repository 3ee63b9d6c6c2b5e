// Every FQ2 factory sound played through the whole chain (voice, sends, echo, spring, ramps,
// limiter) as the siren section applies it: finite, under the limiter's ceiling, audible while
// held, and silent once released and rung out.

#include "unit/ProcessorFixture.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/editor/Fq2FactoryPresets.h"
#include "ui/editor/SirenPanel.h"

using testing_support::silence;

namespace
{
constexpr float ceilingLevel = 0.977f; // the limiter's default ceiling
constexpr float audibleRms = 0.01f;    // -40 dBFS over the held second
constexpr double heldSeconds = 1.0;
constexpr double longestRingSeconds = 20.0;

struct Level
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    long samples = 0;
    bool finite = true;

    float rms() const { return samples > 0 ? (float) std::sqrt (sumSquares / (double) samples) : 0.0f; }
};

Level render (testing_support::ProcessorFixture& f, double seconds, double rate)
{
    std::vector<float> left, right;
    f.render ((int) (seconds * rate), 512, left, right);
    Level run;

    for (const auto* channel : {&left, &right})
    {
        run.finite = run.finite && testing_support::allFinite (*channel);
        run.peak = std::max (run.peak, testing_support::peakOf (*channel));

        for (float x : *channel)
            run.sumSquares += (double) x * x;

        run.samples += (long) channel->size();
    }

    return run;
}
} // namespace

struct Fq2FactorySoundsThroughTheChain : ::testing::TestWithParam<double>
{
};

TEST_P (Fq2FactorySoundsThroughTheChain, EveryRowIsFiniteUnderTheCeilingAudibleAndEndsInSilence)
{
    const double rate = GetParam();
    testing_support::ProcessorFixture f;
    f.processor->prepareToPlay (rate, 512);
    auto& voice = f.processor->sirenVoice;
    SirenPanel panel (voice, f.processor->mixer);

    for (int row = 0; row < (int) fq2FactoryPresets.size(); ++row)
    {
        const auto& preset = fq2FactoryPresets[(size_t) row];
        SCOPED_TRACE (juce::String (preset.name) + " at " + juce::String (rate) + " Hz");
        panel.applyFq2Preset (row);

        f.set ("gate", 1.0f);
        const auto held = render (f, heldSeconds, rate);
        f.set ("gate", 0.0f);

        EXPECT_TRUE (held.finite);
        EXPECT_LE (held.peak, ceilingLevel);
        EXPECT_GT (held.rms(), audibleRms);

        // The voice itself stops within its release time...
        const auto release = render (f, voice.decay.load() + 0.05, rate);
        EXPECT_TRUE (release.finite);
        EXPECT_LE (release.peak, ceilingLevel);
        EXPECT_EQ (voice.envelope.load(), 0.0f);

        // ...and the echo and the spring ring out.
        double rung = 0.0;
        Level tail;

        do
        {
            tail = render (f, 0.25, rate);
            rung += 0.25;
            ASSERT_TRUE (tail.finite);
        } while (tail.peak > silence && rung < longestRingSeconds);

        EXPECT_LE (tail.peak, silence) << "still ringing after " << rung << " s";
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, Fq2FactorySoundsThroughTheChain, ::testing::Values (44100.0, 96000.0));
