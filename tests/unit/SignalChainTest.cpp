// The whole chain (siren, sends, echo, spring, ramps, limiter) under the settings that push it
// hardest, across the sample rates and host block sizes it must serve.

#include "engine/KlaxtorAudioProcessor.h"
#include "unit/PlainInstructions.h"
#include "unit/ProcessorFixture.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using testing_support::limiterCeiling;

namespace
{

struct Chain : testing_support::ProcessorFixture
{
    void pushHard()
    {
        set ("sirenVol", 1.0f);
        set ("echoFb", 1.15f);
        set ("spDecay", 1.0f);
        set ("spMix", 1.0f);
        for (auto* id : {"gate", "wailFast", "wailSlow", "riseHold", "diveHold", "crash"})
            set (id, 1.0f);
        processor->tapeDelay.freeze.store (true);
        processor->springReverb.setRoomSize (1.0f);
    }
};

struct BlockStats
{
    float peak = 0.0f;
    bool finite = true;
    long allocations = 0;
};

BlockStats renderBlocks (KlaxtorAudioProcessor& p, int numSamples, int block)
{
    BlockStats stats;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int pos = 0; pos < numSamples; pos += block)
    {
        testing_support::ScopedAllocationCount count;
        p.processBlock (buffer, midi);
        stats.allocations += count.take();

        for (int c = 0; c < 2; ++c)
        {
            const float* x = buffer.getReadPointer (c);
            for (int i = 0; i < block; ++i)
            {
                stats.finite = stats.finite && std::isfinite (x[i]);
                stats.peak = std::max (stats.peak, std::abs (x[i]));
            }
        }
    }
    return stats;
}
} // namespace

TEST (SignalChain, WorstSettingsStayFiniteUnderTheCeilingAndAllocateNothing)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        for (int block : {1, 7, 16, 512, 4096})
        {
            Chain chain;
            chain.processor->prepareToPlay (rate, 512);
            chain.pushHard();

            // Half a second sounding, then the freeze lets go and the tails run on.
            auto stats = renderBlocks (*chain.processor, (int) (rate * 0.5), block);
            chain.processor->tapeDelay.freeze.store (false);
            const auto tail = renderBlocks (*chain.processor, (int) (rate * 0.5), block);

            const auto where = "rate " + std::to_string ((int) rate) + ", block " + std::to_string (block);
            EXPECT_TRUE (stats.finite && tail.finite) << where;
            EXPECT_LE (std::max (stats.peak, tail.peak), limiterCeiling) << where;
            EXPECT_GT (stats.peak, 0.1f) << where;
            EXPECT_EQ (stats.allocations + tail.allocations, 0) << where;
        }
    }
}

TEST (SignalChain, AMinuteOfHeldGateStaysFinite)
{
    // Long runs reach states short ones never do (a reverb that turned to NaN after 10 s once).
    for (const bool hard : {false, true})
    {
        Chain chain;
        chain.processor->prepareToPlay (48000.0, 128);
        chain.set ("gate", 1.0f);
        if (hard)
            chain.pushHard();

        const auto stats = renderBlocks (*chain.processor, 48000 * 60, 128);
        EXPECT_TRUE (stats.finite) << (hard ? "worst settings" : "defaults");
        EXPECT_LE (stats.peak, limiterCeiling);
    }
}

// One fixed performance through the whole chain, pinned to the bit: the sends, the echo, the
// spring, the ramps and the limiter may be reorganised, but what leaves the instrument may not
// change by a single bit. Sends at, below and just above the point where the reverb stops
// listening; a host block that the processor cuts into chunks; stereo and mono outputs.
TEST (SignalChain, AFixedPerformanceRendersBitForBitAsPinned)
{
    // The pin holds the plain loops, which render the same bits on every x86-64; the wide ones
    // round differently and are held to the plain ones within a tolerance by their own tests.
    const testing_support::ScopedPlainInstructions plain;

    const struct
    {
        int channels;
        juce::uint64 fingerprint;
    } cases[] = {{2, 0xbf8cc961b5f234a0ull}, {1, 0x31e2899b7c9a13fdull}};

    for (const auto& c : cases)
    {
        Chain chain;
        auto& p = *chain.processor;
        // The pinned performance plays the SE-1 model at its own construction values, not at the
        // first factory sound a fresh instrument starts on.
        p.sirenVoice.se1.shPW = 0.5f;
        p.sirenVoice.se1.shDrive = 0.5f;
        p.prepareToPlay (48000.0, 256);
        p.mixer.delaySend = 0.6f;
        chain.set ("gate", 1.0f);

        std::vector<float> left, right;
        const auto play = [&] (float reverbSend, double seconds)
        {
            p.mixer.reverbSend = reverbSend;
            chain.render ((int) (48000.0 * seconds), 300, left, right, c.channels);
        };

        play (0.75f, 0.5);
        play (0.01f, 0.25);
        play (0.02f, 0.25);
        chain.set ("gate", 0.0f);
        play (0.75f, 1.0);

        // FNV-1a over the samples' bit patterns.
        juce::uint64 fingerprint = 0xcbf29ce484222325ull;
        float peak = 0.0f;
        for (const auto* side : {&left, &right})
            for (float x : *side)
            {
                juce::uint32 bits;
                std::memcpy (&bits, &x, sizeof bits);
                for (int b = 0; b < 4; ++b)
                    fingerprint = (fingerprint ^ ((bits >> (8 * b)) & 0xffu)) * 0x100000001b3ull;
                peak = std::max (peak, std::abs (x));
            }

        EXPECT_GT (peak, 0.1f) << c.channels << " channels";
        EXPECT_EQ (fingerprint, c.fingerprint)
            << c.channels << " channels: 0x" << juce::String::toHexString ((juce::int64) fingerprint);
    }
}

// Every control the message thread, the host or a session may touch, moved from another thread
// while audio renders: no torn coefficients, no data race, nothing that is not a number.
TEST (SignalChainConcurrency, SettersHammeredWhileAudioRenders)
{
    Chain chain;
    auto& p = *chain.processor;
    p.prepareToPlay (48000.0, 256);
    chain.set ("gate", 1.0f);

    std::atomic<bool> running{true};
    std::atomic<bool> allFinite{true};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                p.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite (buffer.getSample (c, i)))
                            allFinite.store (false);
            }
        });

    juce::Random random (7);
    const auto until = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < until; ++round)
    {
        const float u = random.nextFloat();

        p.tapeDelay.setDelayMs (10.0f + 1990.0f * u);
        p.tapeDelay.setFeedback (1.15f * u);
        p.tapeDelay.setFeedbackAndRamp (u, 0.2f);
        p.tapeDelay.setMix (u);
        p.tapeDelay.setDamp (u);
        p.tapeDelay.setHighPassFrequency (20.0f + 8000.0f * u);
        p.tapeDelay.setSandHRate (0.1f + 10.0f * u);
        p.tapeDelay.setSandHDepth (200.0f * u);
        p.tapeDelay.setSampleAndHold (round % 3 == 0);
        p.tapeDelay.freeze.store (round % 5 == 0);

        p.springReverb.setRoomSize (u);
        p.springReverb.setDamping (u);
        p.springReverb.setWidth (u);
        p.springReverb.setDispersion (u);
        p.springReverb.setWetLevel (u);
        p.springReverb.setFreeze (round % 7 == 0);
        if (round % 11 == 0)
            p.springReverb.strike (1.0f);

        p.sirenVoice.engine.store (round % 2);
        p.sirenVoice.tone.store (u);
        p.sirenVoice.pitch.store (30.0f + 2000.0f * u);
        p.sirenVoice.se1.shPitch.store (40.0f + 2000.0f * u);
        p.mixer.delaySend.store (u);
        p.mixer.reverbSend.store (u);

        // Host automation arriving on its own thread reaches the engine through the bindings.
        chain.set ("echoTime", 10.0f + 1990.0f * u);
        chain.set ("spDecay", u);
        chain.set ("wailFast", round % 2 == 0 ? 1.0f : 0.0f);

        if (round % 4 == 0)
            p.tapeDelay.setDelayMs (std::numeric_limits<float>::quiet_NaN());
    }

    running.store (false);
    audio.join();
    EXPECT_TRUE (allFinite.load());
}
