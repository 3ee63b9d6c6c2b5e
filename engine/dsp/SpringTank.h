#pragma once

#include "engine/dsp/InstructionSet.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/**
    One spring of the reverb: a dispersive chain of short allpass cells inside a damped,
    slightly wandering feedback loop, excited by the reverb input and by the CRASH strike.

    The allpass chain keeps one history row per cell boundary: what a cell put out d samples
    ago is exactly what the next cell took in d samples ago, so row c is cell c's input
    history and row c + 1 its output history. All cells of a spring share one length and
    advance together, so one phase index serves the whole chain.

    Threads:
    - prepare, reset: message thread while audio is stopped (prepare allocates the loop line,
      and asks once whether the pair path may take its wide loops).
    - process, processPair, strike: audio thread only; no allocation, no lock. The reverb
      hands strikes requested elsewhere to the audio thread before calling strike.
*/
class SpringTank
{
public:
    static constexpr int maxCells = 128;
    static constexpr int maxCellLength = 24;

    /** Per-sample loop controls for the pair path, one value per sample of the run. */
    struct Controls
    {
        const float* drive;
        const float* tanhDrive;
        const float* loopGain;
        const float* allpassCoeff;
        const float* lowPassCoeff;
    };

    SpringTank();

    void prepare (double rate, double delaySeconds, int numCells, int cellLength, std::uint32_t noiseSeed);
    void reset() noexcept;

    /** One sample through the whole spring; returns the loop output. */
    float process (float x, float drive, float loopGain, float allpassCoeff, float dampHz) noexcept;

    /** Both springs over numSamples, fed the same input: the same arithmetic per sample as
        process, with the two chains interleaved and each cell taking short runs of samples.
        Springs that do not share a layout fall back to process sample by sample. Where both
        springs were prepared with the wide loops allowed, the pair runs on AVX2 with FMA (the
        cells eight samples to a register), which rounds differently from process. The pair
        holds back up to a cell length and a run of samples inside the loop (never its output)
        from one call to the next, so a spring runs either by process or by processPair
        between two resets. */
    static void processPair (SpringTank& left, SpringTank& right, const float* input, const Controls& controls,
                             float* outLeft, float* outRight, int numSamples) noexcept;

    /** Sets both envelopes to full at the given amplitude. */
    void strike (float strikeAmplitude) noexcept;

    /** Whether the spring holds nothing: its loop, its cells and its exciter are all silent,
        so silence in gives silence out. Reads a few fields and, only when those are silent and
        the spring has run since the cells were last found empty, the cells. */
    bool holdsNothing() noexcept;

    /** The slow random drift of the loop delay, which a resting reverb holds where it is. */
    struct Drift
    {
        float wander;
        std::uint32_t seed;
    };

    Drift getDrift() const noexcept { return {wander, wanderSeed}; }
    void setDrift (const Drift& d) noexcept
    {
        wander = d.wander;
        wanderSeed = d.seed;
    }

    static float loopLowPassCoefficient (float dampHz, double rate) noexcept;

    /** The allpass chain: one history row per cell boundary (see above), the cells' shared
        length and phase. */
    struct CellChain
    {
        /** A row holds its cell length rounded up to whole eight-lane registers, the most any
            path writes into it. Rows no longer than that keep the chain in as few cache lines
            as it can take (at 48 kHz one line a row rather than one and a half), and a short
            block, which finds the chain pushed out of the cache by the rest of the chain,
            fetches it again from fewer lines. */
        static constexpr int strideFor (int cellLength) noexcept { return (cellLength + 7) / 8 * 8; }

        float* row (int boundary) noexcept { return values + boundary * stride; }

        /** The same row, for loops built for one cell length: a stride known when the loop is
            compiled keeps their addressing to one step per row. */
        template <int Stride>
        float* row (int boundary) noexcept
        {
            jassert (stride == Stride);
            return values + boundary * Stride;
        }

        int count = 64;
        int length = 1;
        int phase = 0;
        int stride = strideFor (1);
        alignas (64) float values[(maxCells + 1) * maxCellLength]{};
    };

private:
    /** Longest run of samples the pair path handles between two passes of its loop. */
    static constexpr int maxRun = 128;

    /** The pair path's runs, two by turns: each run's samples into and out of the cells (the
        unfinished cell length of the run before at its front), and, kept by the left spring for
        the pair, their allpass and loop low-pass coefficients. Of the latest run, the first
        `unwritten` samples have left the cells and wait to be written into the loop; the
        `waiting` after them wait for their cell length to fill. */
    struct RunBuffers
    {
        // A run and the unfinished cell length before it, and room to copy a whole cell
        // length from anywhere in that (which also takes a register's stores past the run).
        static constexpr int size = maxRun + 2 * maxCellLength;
        alignas (64) float samples[2][size]{};
        alignas (64) float allpass[2][size]{};
        alignas (64) float lowPass[2][size]{};
        int latest = 0;
        int unwritten = 0;
        int waiting = 0;
    };

    /** Input conditioning and the CRASH excitation. Both springs hear the same input and
        the same strike, so the reverb runs one exciter for the pair. */
    struct Exciter
    {
        float highPassState = 0.0f;
        float highPassCoeff = 0.5f;

        float toneEnvelope = 0.0f, noiseEnvelope = 0.0f, amplitude = 0.0f;
        float toneDecay = 0.0f, noiseDecay = 0.0f;
        std::uint32_t seed = 22222u;
        float b0 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float bandIn1 = 0.0f, bandIn2 = 0.0f, bandOut1 = 0.0f, bandOut2 = 0.0f;
        float noiseLowPass = 0.0f, noiseLowPassCoeff = 0.0f;
        float noiseBody = 0.0f, noiseBodyCoeff = 0.0f;

        void prepare (double rate) noexcept;
        void reset() noexcept;
        /** Conditioned input plus strike for one sample; tanhDrive is tanh (drive). */
        float process (float x, float drive, float tanhDrive) noexcept;
        /** The rest of process over a run whose conditioned input (see condition) is given:
            the saturator and the strike, added into both springs' run samples (conditioned is
            overwritten). */
        void finishRun (float* conditioned, const float* tanhDrive, float* intoLeft, float* intoRight,
                        int numSamples) noexcept;

        /** High-passed input times drive, ready for the saturator. */
        float condition (float x, float drive) noexcept;
        /** The strike's next sample (0 once it has died away). */
        float hit() noexcept;
        /** Silence in gives silence out: an empty high-pass and a strike that has died away. */
        bool isQuiet() const noexcept;
    };

    struct LoopReader;
    struct LoopWriter;

    // The pair's other ways, each a function of its own so that the way a block takes is all
    // that processPair's own code holds.
    [[gnu::noinline]] static void processRunsPlain (SpringTank& left, SpringTank& right, const float* input,
                                                    const Controls& controls, float* outLeft, float* outRight,
                                                    int numSamples) noexcept;
    [[gnu::noinline]] static void processEachSample (SpringTank& left, SpringTank& right, const float* input,
                                                     const Controls& controls, float* outLeft, float* outRight,
                                                     int numSamples) noexcept;

    template <typename Loops>
    static void processRuns (SpringTank& left, SpringTank& right, const float* input, const Controls& controls,
                             float* outLeft, float* outRight, int numSamples) noexcept;
#if FENMARQ_HAS_WIDE_PATH
    FENMARQ_WIDE_TARGET static void processRunsWide (SpringTank& left, SpringTank& right, const float* input,
                                                     const Controls& controls, float* outLeft, float* outRight,
                                                     int numSamples) noexcept;
#endif

    float stepSample (float excitation, float loopGain, float allpassCoeff, float lowPassCoeff) noexcept;
    float readLoopAt (int headIndex) noexcept;
    void writeLoop (float v, float lowPassCoeff) noexcept;
    /** After numWritten writes into the loop, the last loud one at lastLoud (-1: none). */
    void countQuietWrites (int lastLoud, int numWritten) noexcept;
    bool sharesLayoutWith (const SpringTank& other) const noexcept;

    Exciter exciter;
    CellChain cells;
    RunBuffers runs;

    std::vector<float> delayLine;
    int writeIndex = 0;
    int lineSize = 0;
    float baseDelay = 2469.0f;
    float delayModDepth = 13.0f;
    double sampleRate = 44100.0;
    bool wide = false;

    // Longest run the pair path may take: every loop read of a run must land on samples
    // written before it, and a cell length's worth may still wait outside the loop.
    int runLimit = 0;

    float loopLowPass = 0.0f;
    float dcState = 0.0f, dcPreviousInput = 0.0f, dcCoeff = 0.995f;

    std::uint32_t initialWanderSeed = 1u;
    std::uint32_t wanderSeed = 1u;
    float wander = 0.0f, wanderCoeff = 1.0e-4f;

    float feedbackSample = 0.0f;

    // How many of the latest writes into the loop were zero: all of it once this reaches
    // lineSize. Kept as the loop runs, so nobody has to search the line for sound.
    int quietWrites = 0;

    // The cells were found empty and have not run since.
    bool cellsKnownEmpty = true;

    JUCE_LEAK_DETECTOR (SpringTank)
};
