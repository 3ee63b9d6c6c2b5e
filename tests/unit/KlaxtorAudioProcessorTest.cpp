#include "engine/KlaxtorAudioProcessor.h"
#include "unit/PlainInstructions.h"
#include "unit/ProcessorFixture.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using testing_support::allFinite;
using testing_support::peakOf;
using testing_support::ProcessorFixture;

using testing_support::limiterCeiling;

namespace
{

/** A play head that reports a fixed tempo, as a host's transport does. */
struct FixedTempoPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};
} // namespace

//==============================================================================
TEST (KlaxtorAudioProcessor, LatencyIsTheLimiterLookaheadAndTheFirstSoundArrivesThere)
{
    const struct
    {
        double rate;
        int latency;
    } cases[] = {
        {22050.0, 67}, {44100.0, 133}, {48000.0, 144}, {96000.0, 288}, {192000.0, 576},
    };

    for (const auto& c : cases)
    {
        ProcessorFixture f;
        f.processor->prepareToPlay (c.rate, 512);
        EXPECT_EQ (f.processor->getLatencySamples(), c.latency) << c.rate;

        f.set ("gate", 1.0f);
        const auto out = f.renderLeft (4 * c.latency);
        const auto first = std::find_if (out.begin(), out.end(), [] (float v) { return v != 0.0f; });
        ASSERT_NE (first, out.end()) << c.rate;
        EXPECT_EQ (first - out.begin(), c.latency) << c.rate;
    }
}

// Whatever block the host plays, a performer's or a producer's, and whatever block it prepared
// for, the instrument renders the same samples to the bit, and its output meters hold each
// block's own peaks: no stage lets a block's edges into the sound. 36 and 40 lie either side of
// a whole number of spring cells at 48 kHz; one host plays longer blocks than it prepared for.
TEST (KlaxtorAudioProcessor, OutputIsBitIdenticalWhateverTheHostBlockSize)
{
    const struct
    {
        int prepared, played;
    } hostBlocks[] = {{512, 512}, {512, 1},   {7, 7},       {16, 16},   {32, 32},    {36, 36},
                      {40, 40},   {100, 100}, {1024, 1024}, {1024, 32}, {512, 1200}, {4096, 4096}};

    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        std::vector<float> reference;

        for (const auto& host : hostBlocks)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, prepared for " + juce::String (host.prepared) + ", blocks of " +
                          juce::String (host.played));
            ProcessorFixture f;
            auto& p = *f.processor;
            p.prepareToPlay (rate, host.prepared);
            f.set ("gate", 1.0f);
            f.set ("echoTime", 120.0f);
            f.set ("wailFast", 1.0f);
            p.mixer.reverbSend.store (0.9f);
            p.requestUiCrash();

            const int numSamples = (int) (rate * 0.4);
            juce::AudioBuffer<float> buffer (2, host.played);
            juce::MidiBuffer midi;
            std::vector<float> out[2];
            int blocksMetered = 0, blocksMeteredRight = 0;

            for (int pos = 0; pos < numSamples; pos += host.played)
            {
                const int n = std::min (host.played, numSamples - pos);
                buffer.setSize (2, n, false, false, true);
                p.processBlock (buffer, midi);
                blocksMetered += p.mixer.peakLeft.load() == buffer.getMagnitude (0, 0, n) ? 1 : 0;
                blocksMeteredRight += p.mixer.peakRight.load() == buffer.getMagnitude (1, 0, n) ? 1 : 0;

                for (int c = 0; c < 2; ++c)
                    out[c].insert (out[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
            }

            out[0].insert (out[0].end(), out[1].begin(), out[1].end());

            const int numBlocks = (numSamples + host.played - 1) / host.played;
            EXPECT_EQ (blocksMetered, numBlocks);
            EXPECT_EQ (blocksMeteredRight, numBlocks);

            if (reference.empty())
                reference = out[0];
            else
                EXPECT_EQ (testing_support::firstDifference (out[0], reference), -1);
        }

        EXPECT_GT (peakOf (reference), 0.05f);
    }
}

// A block without MIDI renders exactly as it did before MIDI events were placed on their own
// samples; the fingerprint was taken from that processor. The scene moves, between host blocks of
// several sizes (one larger than announced), every control that is read once per block: the gate,
// holds from the parameters and from the pads, crash from both, and the dry mute. A deliberate
// change of the sound changes the fingerprint too, and the new value becomes the reference.
TEST (KlaxtorAudioProcessor, BlocksWithoutMidiRenderAsTheyAlwaysHave)
{
    // The pin holds the plain loops, which render the same bits on every x86-64; the wide ones
    // round differently and are held to the plain ones within a tolerance by their own tests.
    const testing_support::ScopedPlainInstructions plain;

    ProcessorFixture f;
    auto& p = *f.processor;
    // The pinned performance plays the SE-1 model at its own construction values, not at the
    // first factory sound a fresh instrument starts on.
    p.sirenVoice.se1.shPW = 0.5f;
    p.sirenVoice.se1.shDrive = 0.5f;
    p.prepareToPlay (48000.0, 512);
    f.set ("echoTime", 120.0f);
    p.mixer.reverbSend.store (0.9f);

    const int blockSizes[] = {512, 1, 7, 1200, 64, 333};
    juce::AudioBuffer<float> buffer (2, 1200);
    juce::MidiBuffer noMidi;
    std::vector<float> out;

    for (int i = 0; i < 140; ++i)
    {
        switch (i)
        {
            case 0:
                f.set ("gate", 1.0f);
                break;
            case 10:
                f.set ("wailFast", 1.0f);
                break;
            case 20:
                p.setUiHold (2, true);
                break;
            case 30:
                f.set ("crash", 1.0f);
                break;
            case 31:
                f.set ("crash", 0.0f);
                break;
            case 40:
                p.requestUiCrash();
                break;
            case 50:
                p.mixer.dryMute.store (true);
                break;
            case 60:
                p.mixer.dryMute.store (false);
                break;
            case 70:
                f.set ("gate", 0.0f);
                break;
            case 80:
                f.set ("wailFast", 0.0f);
                p.setUiHold (2, false);
                break;
            case 90:
                p.setUiHold (0, true);
                break;
            case 100:
                p.setUiHold (0, false);
                break;
            case 110:
                f.set ("gate", 1.0f);
                break;
            case 120: // the hold's edge comes after the gate's, so the hold keeps the siren sounding
                f.set ("gate", 0.0f);
                p.setUiHold (3, true);
                break;
            case 130:
                p.setUiHold (3, false);
                break;
            default:
                break;
        }

        const int n = blockSizes[i % 6];
        buffer.setSize (2, n, false, false, true);
        p.processBlock (buffer, noMidi);
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
    }

    std::uint64_t fingerprint = 14695981039346656037ull; // FNV-1a over the samples' bits
    for (const float x : out)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        fingerprint = (fingerprint ^ bits) * 1099511628211ull;
    }

    EXPECT_GT (peakOf (out), 0.05f);
    EXPECT_EQ (fingerprint, 0xa915f45702177167ull) << std::hex << fingerprint;
}

TEST (KlaxtorAudioProcessor, ProcessBlockNeverAllocates)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        ProcessorFixture f;
        f.processor->prepareToPlay (rate, 256);
        f.set ("gate", 1.0f);
        f.set ("riseHold", 1.0f);
        f.set ("crash", 1.0f);

        juce::AudioBuffer<float> buffer (2, 1000); // larger than announced: chunked
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 3);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 9);

        testing_support::ScopedAllocationCount count;
        for (int i = 0; i < 50; ++i)
            f.processor->processBlock (buffer, midi);
        EXPECT_EQ (count.take(), 0) << rate;
    }
}

TEST (KlaxtorAudioProcessor, NeverExceedsTheCeilingAtFullVolumeWithEveryHold)
{
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0})
    {
        ProcessorFixture f;
        f.processor->prepareToPlay (rate, 512);
        f.set ("sirenVol", 1.0f);
        f.set ("echoFb", 1.15f);
        f.set ("spMix", 1.0f);
        f.set ("spDecay", 1.0f);
        for (auto* id : {"gate", "wailFast", "wailSlow", "riseHold", "diveHold", "crash"})
            f.set (id, 1.0f);

        std::vector<float> l, r;
        f.render ((int) rate * 6, 512, l, r);
        EXPECT_TRUE (allFinite (l) && allFinite (r)) << rate;
        EXPECT_LE (peakOf (l), limiterCeiling) << rate;
        EXPECT_LE (peakOf (r), limiterCeiling) << rate;
        EXPECT_GT (peakOf (l), 0.3f) << rate;
    }
}

TEST (KlaxtorAudioProcessor, ClosedGateEndsInExactDigitalSilence)
{
    ProcessorFixture f;
    f.processor->prepareToPlay (44100.0, 512);
    f.set ("gate", 1.0f);
    EXPECT_GT (peakOf (f.renderLeft (44100)), 0.05f);
    f.set ("gate", 0.0f);

    // Release, echo repeats and the spring ring out; then every sample is exactly zero.
    int silentRun = 0;
    for (int second = 0; second < 90 && silentRun < 44100; ++second)
    {
        const auto out = f.renderLeft (44100);
        silentRun = peakOf (out) == 0.0f ? silentRun + 44100 : 0;
    }
    EXPECT_GE (silentRun, 44100);
    EXPECT_EQ (f.processor->mixer.peakLeft.load(), 0.0f);
}

TEST (KlaxtorAudioProcessor, BlocksBeforePrepareAndEmptyBlocksAreHarmless)
{
    ProcessorFixture f;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.applyGain (0.0f);
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    f.processor->processBlock (buffer, midi); // before any prepare: silence, no crash
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    f.processor->prepareToPlay (48000.0, 8);
    juce::AudioBuffer<float> empty (2, 0);
    f.processor->processBlock (empty, midi);
    f.set ("gate", 1.0f);
    EXPECT_GT (peakOf (f.renderLeft (4800, 8)), 0.0f); // prepared at 8: chunks of 16 still cover it
}

TEST (KlaxtorAudioProcessor, MonoOutputCarriesTheSirenAndMirrorsThePeak)
{
    ProcessorFixture f;
    f.processor->prepareToPlay (48000.0, 512);
    f.set ("gate", 1.0f);
    std::vector<float> l, r;
    f.render (24000, 512, l, r, 1);
    EXPECT_GT (peakOf (l), 0.05f);
    EXPECT_EQ (f.processor->mixer.peakLeft.load(), f.processor->mixer.peakRight.load());
}

TEST (KlaxtorAudioProcessor, DryMuteFadesTheDrySirenButKeepsTheSends)
{
    ProcessorFixture f;
    f.processor->prepareToPlay (44100.0, 512);
    f.set ("echoWet", 0.0f);
    f.set ("spMix", 0.0f);
    f.set ("gate", 1.0f);
    f.renderLeft (44100);
    f.processor->mixer.dryMute.store (true);
    const auto out = f.renderLeft (44100);

    // The 12 ms fade (529 samples) plus the limiter's look-ahead, then nothing dry remains.
    const int fadeEnd = 529 + 133 + 512;
    EXPECT_GT (peakOf ({out.begin(), out.begin() + 200}), 0.05f);
    EXPECT_LT (peakOf ({out.begin() + fadeEnd, out.end()}), 1.0e-6f);
}

//==============================================================================
TEST (KlaxtorAudioProcessor, HostTempoIsClampedIgnoredOutsideItsRangeAndWrittenOnce)
{
    const struct
    {
        double hostBpm;
        double expected;
        bool changed;
    } cases[] = {
        {120.0, 120.0, true},
        {500.0, 300.0, true},
        {10.0, 0.0, false},
        {999.0, 0.0, false},
    };

    for (const auto& c : cases)
    {
        ProcessorFixture f;
        FixedTempoPlayHead head;
        head.bpm = c.hostBpm;
        f.processor->setPlayHead (&head);
        f.processor->prepareToPlay (48000.0, 256);
        f.renderLeft (256, 256);
        f.processor->timerCallback();
        EXPECT_DOUBLE_EQ (f.processor->tempo.bpm, c.expected) << c.hostBpm;
        EXPECT_EQ (f.processor->tempoChangedPending.exchange (false), c.changed) << c.hostBpm;

        // The same tempo again is not news; a tapped tempo stays until the host moves.
        f.processor->tempo.bpm = 90.0;
        f.renderLeft (256, 256);
        f.processor->timerCallback();
        EXPECT_DOUBLE_EQ (f.processor->tempo.bpm, 90.0) << c.hostBpm;
        EXPECT_FALSE (f.processor->tempoChangedPending.load()) << c.hostBpm;
        f.processor->setPlayHead (nullptr);
    }
}

TEST (KlaxtorAudioProcessor, HostChangesReachTheEngineAndAreNotEchoed)
{
    ProcessorFixture f;
    f.set ("echoTime", 1000.0f);
    EXPECT_NEAR (f.processor->tapeDelay.delayMs.load(), 1000.0f, 0.5f);
    EXPECT_TRUE (f.processor->knobRefreshPending.exchange (false));

    const float before = f.normalised ("echoTime");
    f.processor->timerCallback();
    EXPECT_EQ (f.normalised ("echoTime"), before);

    f.set ("dlySend", 0.3f);
    EXPECT_NEAR (f.processor->mixer.delaySend.load(), 0.3f, 1.0e-6f);

    // A host may send garbage: the engine keeps its last good value.
    f.processor->parameterChanged ("echoFb", std::numeric_limits<float>::quiet_NaN());
    f.processor->parameterChanged ("sirenVol", std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isfinite (f.processor->tapeDelay.feedback.load()));
    EXPECT_NEAR (f.processor->sirenVoice.volume.load(), 0.7f, 1.0e-6f);
}

TEST (KlaxtorAudioProcessor, EngineChangesArePushedToTheHostWithinOneTick)
{
    ProcessorFixture f;
    f.processor->prepareToPlay (48000.0, 512); // the push waits for the host to prepare the instance
    f.processor->tapeDelay.delayMs.store (500.0f);
    f.processor->timerCallback();
    EXPECT_NEAR (f.normalised ("echoTime"), std::pow ((500.0 - 10.0) / 1990.0, 0.408697), 1.0e-3);
    EXPECT_NEAR (f.processor->tapeDelay.delayMs.load(), 500.0f, 1.0e-4f); // the push is not echoed back

    // Out of the parameter's range: the host sees the clamp, the engine keeps its own value.
    f.processor->sirenVoice.se1.shPitch.store (30.0f);
    f.processor->timerCallback();
    EXPECT_EQ (f.normalised ("se1Pitch"), 0.0f);
    EXPECT_EQ (f.processor->sirenVoice.se1.shPitch.load(), 30.0f);

    // Smaller than 0.4 % of the range: not pushed.
    const float echoBefore = f.normalised ("echoWet");
    f.processor->tapeDelay.mix.store (0.998f);
    f.processor->timerCallback();
    EXPECT_EQ (f.normalised ("echoWet"), echoBefore);
}
