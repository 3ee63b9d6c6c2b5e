// Every factory sound the instrument ships, played through the whole chain as a musician would:
// the 27 programs as the host loads them, the echo's 12 rows and the spring's 5 as their panels
// apply them, each at 44.1 and 96 kHz. Each must stay finite and under the limiter's ceiling,
// be heard, and fall silent once the gate closes.

#include "engine/Fq1FactoryPresets.h"
#include "ui/effects/DelayFactoryPresets.h"
#include "ui/effects/ReverbFactoryPresets.h"
#include "unit/ProcessorFixture.h"
#include "unit/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using testing_support::silence;

namespace
{
enum class Table
{
    program,
    echo,
    reverb
};

struct FactoryRow
{
    Table table;
    int row; // index into the table (a program's row is its program number minus one)
    double rate;
};

const char* nameOf (const FactoryRow& r)
{
    switch (r.table)
    {
        case Table::program:
            return fq1FactoryPresets[(size_t) r.row].name;
        case Table::echo:
            return delayFactoryPresets[(size_t) r.row].name;
        case Table::reverb:
            return reverbFactoryPresets[(size_t) r.row].name;
    }
    return "";
}

std::vector<FactoryRow> everyFactoryRow()
{
    std::vector<FactoryRow> rows;
    for (const double rate : {44100.0, 96000.0})
    {
        for (int i = 0; i < (int) fq1FactoryPresets.size(); ++i)
            rows.push_back ({Table::program, i, rate});
        for (int i = 0; i < (int) delayFactoryPresets.size(); ++i)
            rows.push_back ({Table::echo, i, rate});
        for (int i = 0; i < (int) reverbFactoryPresets.size(); ++i)
            rows.push_back ({Table::reverb, i, rate});
    }
    return rows;
}

// Names each case in the test list, e.g. "echo row 4 DUB THROW at 96000 Hz".
void PrintTo (const FactoryRow& r, std::ostream* os)
{
    const char* tables[] = {"program", "echo row", "reverb row"};
    *os << tables[(int) r.table] << " " << (r.table == Table::program ? r.row + 1 : r.row) << " " << nameOf (r)
        << " at " << (int) r.rate << " Hz";
}

/** What a stretch of the chain's output did, both channels together. */
struct Stretch
{
    bool finite = true;
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    long samples = 0;

    void take (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* x = buffer.getReadPointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                finite = finite && std::isfinite (x[i]);
                peak = std::max (peak, std::abs (x[i]));
                sumOfSquares += (double) x[i] * x[i];
            }
        }
        samples += buffer.getNumSamples() * buffer.getNumChannels();
    }

    double rms() const { return samples > 0 ? std::sqrt (sumOfSquares / (double) samples) : 0.0; }
};

// Silence is the voice's own rest threshold (testing_support::silence). Exact digital zero
// comes much later, and the longest throws hold a residue far below it.
// Held silence must outlast the longest repeat of any factory echo before the tail counts as over.
constexpr double heldSilenceSeconds = 1.0;
// The longest factory throw (feedback 0.95) needs about 80 s to fall to silence.
constexpr double longestTailSeconds = 150.0;

class FactorySounds : public ::testing::TestWithParam<FactoryRow>
{
protected:
    testing_support::ProcessorFixture fixture;
    KlaxtorAudioProcessor& processor = *fixture.processor;
    static constexpr int block = 256;
    juce::AudioBuffer<float> buffer{2, block};
    juce::MidiBuffer midi;

    /** Prepares the chain and loads the row the way its user does: a host program, or the
        panel's factory apply. An echo or a spring row plays with the other effect off and the dry
        siren muted (the MUTE pad), so what is heard is the row's own effect. */
    void prepareAndLoad (const FactoryRow& r)
    {
        processor.mixer.dryMute.store (r.table != Table::program); // before prepare: no dry ramp
        processor.prepareToPlay (r.rate, block);

        switch (r.table)
        {
            case Table::program:
                processor.setCurrentProgram (r.row + 1);
                break;
            case Table::echo:
                delayFactoryPresets[(size_t) r.row].applyTo (processor.tapeDelay);
                processor.springReverb.enabled.store (false);
                break;
            case Table::reverb:
                reverbFactoryPresets[(size_t) r.row].applyTo (processor.springReverb);
                processor.tapeDelay.enabled.store (false);
                break;
        }
    }

    Stretch render (double seconds)
    {
        Stretch s;
        for (long done = 0; done < (long) (seconds * GetParam().rate); done += block)
        {
            processor.processBlock (buffer, midi);
            s.take (buffer);
        }
        return s;
    }

    /** Renders until the output has stayed at or under `silence` for heldSilenceSeconds, giving
        the seconds that took (from the release), or -1 when it has not after longestTailSeconds. */
    double secondsUntilSilent (Stretch& tail)
    {
        const double rate = GetParam().rate;
        const long held = (long) (heldSilenceSeconds * rate);
        long quietFor = 0;
        for (long done = 0; done < (long) (longestTailSeconds * rate); done += block)
        {
            processor.processBlock (buffer, midi);
            tail.take (buffer);
            const float blockPeak = std::max (buffer.getMagnitude (0, 0, block), buffer.getMagnitude (1, 0, block));
            quietFor = blockPeak <= silence ? quietFor + block : 0;
            if (quietFor >= held)
                return (double) (done + block - quietFor) / rate;
        }
        return -1.0;
    }
};
} // namespace

TEST_P (FactorySounds, PlaysUnderTheCeilingIsHeardAndFallsSilentAfterRelease)
{
    const auto& r = GetParam();
    prepareAndLoad (r);
    const float ceiling = processor.limiter.ceiling.load();

    fixture.set ("gate", 1.0f);
    const auto sounding = render (1.0);
    fixture.set ("gate", 0.0f);
    Stretch tail;
    const double seconds = secondsUntilSilent (tail);

    EXPECT_TRUE (sounding.finite && tail.finite);
    EXPECT_LE (std::max (sounding.peak, tail.peak), ceiling);
    EXPECT_GT (sounding.rms(), 0.01) << "plays no louder than -40 dBFS";
    EXPECT_GE (seconds, 0.0) << "still sounding " << longestTailSeconds << " s after release";
}

INSTANTIATE_TEST_SUITE_P (EveryRow, FactorySounds, ::testing::ValuesIn (everyFactoryRow()));
