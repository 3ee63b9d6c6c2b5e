#include "engine/dsp/SpringTank.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/SilenceFloor.h"

#include <juce_dsp/juce_dsp.h>

#if FENMARQ_HAS_WIDE_PATH
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

float onePoleCoefficient (double hz, double rate) noexcept
{
    return (float) (1.0 - std::exp (-twoPi * hz / rate));
}

// xorshift32, scaled to -1..1
float nextNoise (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float) (state & 0xFFFFFFu) / 8388607.5f - 1.0f;
}

/*
    The allpass chain over one whole cell length, from phase 0, four samples to a register: every
    cell's own history (d samples back) lies before the piece, so each cell takes the whole piece
    before the next cell takes it, and the two springs go side by side so their dependency
    chains overlap. The rows are padded to whole registers; padding lanes have a zero
    coefficient and stay silent. Each cell reads its input row before it overwrites it, so only
    the running samples stay in registers and the chain from cell to cell is one multiply, add
    and subtract long (per sample the same operations in the same order as the one-sample path).
*/
template <int D>
void runCellsFull (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                   const float* coeff) noexcept
{
    // The framework's native register operations, on values, so the running samples can
    // live in registers rather than in memory.
    using Ops = juce::dsp::SIMDNativeOps<float>;
    using Lanes = Ops::vSIMDType;
    constexpr int width = (int) (sizeof (Lanes) / sizeof (float));
    constexpr int numRegisters = (D + width - 1) / width;
    constexpr int stride = SpringTank::CellChain::strideFor (D);
    static_assert (numRegisters * width <= stride, "rows must hold the padding lanes");

    constexpr auto padded = (size_t) (numRegisters * width);
    alignas (16) float gIn[padded]{};
    alignas (16) float aIn[padded]{};
    alignas (16) float bIn[padded]{};

    for (int i = 0; i < D; ++i)
    {
        gIn[i] = coeff[i];
        aIn[i] = va[i];
        bIn[i] = vb[i];
    }

    constexpr auto count = (size_t) numRegisters;
    Lanes xA[count], xB[count];

    for (int r = 0; r < numRegisters; ++r)
    {
        xA[r] = Ops::load (aIn + r * width);
        xB[r] = Ops::load (bIn + r * width);
    }

    const int cells = a.count;

    for (int c = 0; c < cells; ++c)
    {
        float* inA = a.row<stride> (c);
        float* inB = b.row<stride> (c);
        const float* outA = a.row<stride> (c + 1);
        const float* outB = b.row<stride> (c + 1);

        for (int r = 0; r < numRegisters; ++r)
        {
            const int k = r * width;
            const Lanes g = Ops::load (gIn + k);
            const Lanes yA =
                Ops::sub (Ops::add (Ops::mul (g, xA[r]), Ops::load (inA + k)), Ops::mul (g, Ops::load (outA + k)));
            Ops::store (xA[r], inA + k);
            xA[r] = yA;

            const Lanes yB =
                Ops::sub (Ops::add (Ops::mul (g, xB[r]), Ops::load (inB + k)), Ops::mul (g, Ops::load (outB + k)));
            Ops::store (xB[r], inB + k);
            xB[r] = yB;
        }
    }

    for (int r = 0; r < numRegisters; ++r)
    {
        Ops::store (xA[r], a.row<stride> (cells) + r * width);
        Ops::store (xB[r], b.row<stride> (cells) + r * width);
        Ops::store (xA[r], aIn + r * width);
        Ops::store (xB[r], bIn + r * width);
    }

    for (int i = 0; i < D; ++i)
    {
        va[i] = aIn[i];
        vb[i] = bIn[i];
    }
}

using FullRunFunction = void (*) (SpringTank::CellChain&, SpringTank::CellChain&, float*, float*,
                                  const float*) noexcept;

template <std::size_t... I>
constexpr std::array<FullRunFunction, sizeof...(I)> makeFullRunTable (std::index_sequence<I...>)
{
    return {{&runCellsFull<(int) I + 1>...}};
}

constexpr auto fullRunTable = makeFullRunTable (std::make_index_sequence<SpringTank::maxCellLength>{});
static_assert (SpringTank::CellChain::strideFor (SpringTank::maxCellLength) == SpringTank::maxCellLength,
               "the longest rows fill the chain's room");

/** Whole cell lengths, one after another, through both chains. */
template <typename Piece>
forcedinline void inWholePieces (const SpringTank::CellChain& a, int numSamples, Piece&& piece) noexcept
{
    for (int pos = 0; pos < numSamples; pos += a.length)
        piece (pos);
}

void runCellsPair (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb, const float* coeff,
                   int numSamples) noexcept
{
    const auto full = fullRunTable[(size_t) a.length - 1];
    inWholePieces (a, numSamples, [&] (int pos) { full (a, b, va + pos, vb + pos, coeff + pos); });
}

struct PlainLoops
{
    static forcedinline void cells (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                                    const float* coeff, int numSamples) noexcept
    {
        runCellsPair (a, b, va, vb, coeff, numSamples);
    }

    template <typename Reader>
    static forcedinline void read (Reader& reader, const float* wanders, const float* loopGain, float* out,
                                   float* fedBack, int numSamples) noexcept
    {
        reader.readRun (wanders, loopGain, out, fedBack, numSamples);
    }
};

#if FENMARQ_HAS_WIDE_PATH
/*
    The allpass chain over whole cell lengths from phase 0, eight samples to a register and R
    registers to a row, with FMA: y = g * x + (in - g * out), so the chain from cell to cell is
    a single fused multiply-add. Each piece is loaded and stored through lane masks: its padding
    lanes take a zero coefficient and a zero input, so each cell passes on the zeros its row
    holds and the padding stays silent without a blend.
*/
template <int R>
FENMARQ_WIDE_TARGET void runCellsWide (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                                       const float* coeff, int numSamples) noexcept
{
    constexpr int width = 8;
    static_assert (R * width <= SpringTank::maxCellLength, "rows must hold the padding lanes");

    constexpr auto count = (size_t) R;
    const int d = a.length;
    constexpr int stride = R * width; // a row is its registers, padding lanes and all
    const int cells = a.count;
    __m256i inPiece[count];

    for (int r = 0; r < R; ++r)
        inPiece[r] = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (d - r * width), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));

    for (int pos = 0; pos < numSamples; pos += d)
    {
        __m256 g[count], xA[count], xB[count], heldA[count], heldB[count];

        for (int r = 0; r < R; ++r)
        {
            const int k = pos + r * width;
            g[r] = _mm256_maskload_ps (coeff + k, inPiece[r]);
            xA[r] = _mm256_maskload_ps (va + k, inPiece[r]);
            xB[r] = _mm256_maskload_ps (vb + k, inPiece[r]);
            heldA[r] = _mm256_loadu_ps (a.row<stride> (0) + r * width);
            heldB[r] = _mm256_loadu_ps (b.row<stride> (0) + r * width);
        }

        // Each row is read once: as a cell's output history, then kept as the next cell's input.
        for (int c = 0; c < cells; ++c)
        {
            float* inA = a.row<stride> (c);
            float* inB = b.row<stride> (c);
            const float* outA = a.row<stride> (c + 1);
            const float* outB = b.row<stride> (c + 1);

            for (int r = 0; r < R; ++r)
            {
                const int k = r * width;
                const __m256 nextA = _mm256_loadu_ps (outA + k);
                const __m256 nextB = _mm256_loadu_ps (outB + k);
                const __m256 restA = _mm256_fnmadd_ps (g[r], nextA, heldA[r]);
                const __m256 restB = _mm256_fnmadd_ps (g[r], nextB, heldB[r]);
                _mm256_storeu_ps (inA + k, xA[r]);
                _mm256_storeu_ps (inB + k, xB[r]);
                xA[r] = _mm256_fmadd_ps (g[r], xA[r], restA);
                xB[r] = _mm256_fmadd_ps (g[r], xB[r], restB);
                heldA[r] = nextA;
                heldB[r] = nextB;
            }
        }

        for (int r = 0; r < R; ++r)
        {
            const int k = pos + r * width;
            _mm256_storeu_ps (a.row<stride> (cells) + r * width, xA[r]);
            _mm256_storeu_ps (b.row<stride> (cells) + r * width, xB[r]);
            _mm256_maskstore_ps (va + k, inPiece[r], xA[r]);
            _mm256_maskstore_ps (vb + k, inPiece[r], xB[r]);
        }
    }
}

using WideRunFunction = void (*) (SpringTank::CellChain&, SpringTank::CellChain&, float*, float*, const float*,
                                  int) noexcept;

constexpr WideRunFunction wideRuns[] = {&runCellsWide<1>, &runCellsWide<2>, &runCellsWide<3>};
static_assert (std::size (wideRuns) * 8 >= SpringTank::maxCellLength, "every cell length needs a routine");

FENMARQ_WIDE_TARGET void runCellsPairWide (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                                           const float* coeff, int numSamples) noexcept
{
    wideRuns[(size_t) (a.length + 7) / 8 - 1](a, b, va, vb, coeff, numSamples);
}

struct WideLoops
{
    static forcedinline void cells (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                                    const float* coeff, int numSamples) noexcept
    {
        runCellsPairWide (a, b, va, vb, coeff, numSamples);
    }

    template <typename Reader>
    static forcedinline void read (Reader& reader, const float* wanders, const float* loopGain, float* out,
                                   float* fedBack, int numSamples) noexcept
    {
        reader.readRunWide (wanders, loopGain, out, fedBack, numSamples);
    }
};
#endif

/*
    The loop's two halves, on plain values so that a run can keep a spring's state in
    registers; the one-sample path passes the spring's own fields.
*/
forcedinline void writeLoopStep (float* line, int lineSize, int& head, float v, float lowPassCoeff, float& lowPass,
                                 float& dc, float& dcPrevious, float dcCoeff) noexcept
{
    lowPass = onePoleStep (lowPass, v, lowPassCoeff);
    // The blocker's slow pole would carry a dying loop down to the smallest floats for
    // seconds after anyone could hear it.
    dc = snapToSilence (dcCoeff * dc + (lowPass - dcPrevious));
    dcPrevious = lowPass;
    line[head] = dc;

    if (++head == lineSize)
        head = 0;
}

forcedinline float wanderStep (float wanderCoeff, float& wander, std::uint32_t& wanderSeed) noexcept
{
    const float n = nextNoise (wanderSeed);
    wander += (n - wander) * wanderCoeff;
    return wander;
}

forcedinline float readLoopStep (const float* line, int lineSize, int head, float baseDelay, float modDepth,
                                 float wander) noexcept
{
    const float delay = juce::jlimit (1.0f, (float) (lineSize - 2), baseDelay + wander * modDepth);

    // head - delay, split into whole and fraction so that long lines keep a fine fraction
    // (the delay is at least 1, so truncation is the floor).
    const int whole = (int) delay;
    const float fraction = delay - (float) whole;
    int i0 = head - whole;
    float t = 0.0f;

    if (fraction > 0.0f)
    {
        --i0;
        t = 1.0f - fraction;
    }

    if (i0 < 0)
        i0 += lineSize;

    const int i1 = i0 + 1 == lineSize ? 0 : i0 + 1;
    const float a = line[i0];
    return a + t * (line[i1] - a);
}
} // namespace

//==============================================================================
void SpringTank::Exciter::prepare (double rate) noexcept
{
    highPassCoeff = onePoleCoefficient (105.0, rate);

    const double w = twoPi * 240.0 / rate;
    const double alpha = std::sin (w) / 2.2;
    b0 = (float) (alpha / (1.0 + alpha));
    b2 = (float) (-alpha / (1.0 + alpha));
    a1 = (float) (-2.0 * std::cos (w) / (1.0 + alpha));
    a2 = (float) ((1.0 - alpha) / (1.0 + alpha));

    toneDecay = (float) std::exp (-1.0 / (0.07 * rate));
    noiseDecay = (float) std::exp (-1.0 / (0.02 * rate));
    noiseLowPassCoeff = onePoleCoefficient (2400.0, rate);
    noiseBodyCoeff = onePoleCoefficient (180.0, rate);
}

bool SpringTank::Exciter::isQuiet() const noexcept
{
    return highPassState == 0.0f && toneEnvelope < 1.0e-6f && noiseEnvelope < 1.0e-6f;
}

void SpringTank::Exciter::reset() noexcept
{
    highPassState = 0.0f;
    toneEnvelope = noiseEnvelope = amplitude = 0.0f;
    seed = 22222u;
    bandIn1 = bandIn2 = bandOut1 = bandOut2 = 0.0f;
    noiseLowPass = noiseBody = 0.0f;
}

float SpringTank::Exciter::condition (float x, float drive) noexcept
{
    highPassState = onePoleStep (highPassState, x, highPassCoeff);
    return (x - highPassState) * drive;
}

float SpringTank::Exciter::hit() noexcept
{
    if (toneEnvelope < 1.0e-6f && noiseEnvelope < 1.0e-6f)
        return 0.0f;

    const float n1 = nextNoise (seed);
    const float n2 = nextNoise (seed);

    const float band = b0 * n1 + b2 * bandIn2 - a1 * bandOut1 - a2 * bandOut2;
    bandIn2 = bandIn1;
    bandIn1 = n1;
    bandOut2 = bandOut1;
    bandOut1 = band;

    noiseLowPass += (n2 - noiseLowPass) * noiseLowPassCoeff;
    noiseBody += (noiseLowPass - noiseBody) * noiseBodyCoeff;

    const float sample = ((noiseLowPass - noiseBody) * noiseEnvelope * 0.6f + toneEnvelope * band * 2.4f) * amplitude;
    toneEnvelope *= toneDecay;
    noiseEnvelope *= noiseDecay;
    return sample;
}

float SpringTank::Exciter::process (float x, float drive, float tanhDrive) noexcept
{
    const float u = fastTanh (condition (x, drive)) / tanhDrive;
    return hit() + u;
}

forcedinline void SpringTank::Exciter::finishRun (float* conditioned, const float* tanhDrive, float* intoLeft,
                                                  float* intoRight, int numSamples) noexcept
{
    // In the same pass as the saturator, so the run is walked once.
    const auto addInto = [&] (int k, float excitation)
    {
        intoLeft[k] = excitation + intoLeft[k];
        intoRight[k] = excitation + intoRight[k];
    };

    // Envelopes only fall between strikes, so a strike that has died stays silent for the run.
    if (toneEnvelope < 1.0e-6f && noiseEnvelope < 1.0e-6f)
    {
        for (int k = 0; k < numSamples; ++k)
            addInto (k, 0.0f + fastTanh (conditioned[k]) / tanhDrive[k]);

        return;
    }

    fastTanhInPlace (conditioned, numSamples);

    for (int k = 0; k < numSamples; ++k)
    {
        const float u = conditioned[k] / tanhDrive[k];
        addInto (k, hit() + u);
    }
}

//==============================================================================
SpringTank::SpringTank()
{
    reset();
}

void SpringTank::prepare (double rate, double delaySeconds, int numCells, int newCellLength, std::uint32_t noiseSeed)
{
    sampleRate = rate;
    wide = InstructionSet::wideAllowed();
    cells.count = juce::jlimit (1, maxCells, numCells);
    cells.length = juce::jlimit (1, maxCellLength, newCellLength);
    cells.stride = CellChain::strideFor (cells.length);
    baseDelay = (float) (rate * delaySeconds);
    delayModDepth = (float) (0.0003 * rate);
    lineSize = std::max ((int) std::ceil (4.0f * delayModDepth + baseDelay) + 8, 4);
    delayLine.assign ((size_t) lineSize, 0.0f);
    runLimit = std::min ((int) std::floor (baseDelay - delayModDepth) - 3 - (cells.length - 1), maxRun);

    exciter.prepare (rate);
    dcCoeff = (float) std::exp (-twoPi * 8.0 / rate);
    initialWanderSeed = noiseSeed != 0 ? noiseSeed : 1u;
    wanderCoeff = onePoleCoefficient (2.0, rate);

    reset();
}

void SpringTank::reset() noexcept
{
    std::fill (std::begin (cells.values), std::end (cells.values), 0.0f);

    cells.phase = 0;
    cellsKnownEmpty = true;
    runs.unwritten = runs.waiting = 0;
    std::fill (delayLine.begin(), delayLine.end(), 0.0f);
    quietWrites = lineSize;
    writeIndex = 0;
    loopLowPass = 0.0f;
    dcState = dcPreviousInput = 0.0f;
    wanderSeed = initialWanderSeed;
    wander = 0.0f;
    feedbackSample = 0.0f;
    exciter.reset();
}

void SpringTank::strike (float strikeAmplitude) noexcept
{
    exciter.toneEnvelope = 1.0f;
    exciter.noiseEnvelope = 1.0f;
    exciter.amplitude = strikeAmplitude;
}

bool SpringTank::holdsNothing() noexcept
{
    if (quietWrites < lineSize || feedbackSample != 0.0f || loopLowPass != 0.0f || dcState != 0.0f ||
        dcPreviousInput != 0.0f || !exciter.isQuiet())
        return false;

    if (cellsKnownEmpty)
        return true;

    bool loud = false;

    for (int c = 0; c <= cells.count; ++c)
        for (int k = 0; k < cells.length; ++k)
            loud |= cells.row (c)[k] != 0.0f;

    // What the pair path holds back, in the cells' reach or on its way into the loop.
    for (int k = 0; k < runs.unwritten + runs.waiting; ++k)
        loud |= runs.samples[runs.latest][k] != 0.0f;

    cellsKnownEmpty = !loud;
    return !loud;
}

float SpringTank::loopLowPassCoefficient (float dampHz, double rate) noexcept
{
    return onePoleCoefficient ((double) dampHz, rate);
}

void SpringTank::writeLoop (float v, float lowPassCoeff) noexcept
{
    writeLoopStep (delayLine.data(), lineSize, writeIndex, v, lowPassCoeff, loopLowPass, dcState, dcPreviousInput,
                   dcCoeff);
}

float SpringTank::readLoopAt (int headIndex) noexcept
{
    return readLoopStep (delayLine.data(), lineSize, headIndex, baseDelay, delayModDepth,
                         wanderStep (wanderCoeff, wander, wanderSeed));
}

float SpringTank::process (float x, float drive, float loopGain, float allpassCoeff, float dampHz) noexcept
{
    const float excitation = exciter.process (x, drive, std::tanh (drive));
    return stepSample (excitation, loopGain, allpassCoeff, loopLowPassCoefficient (dampHz, sampleRate));
}

float SpringTank::stepSample (float excitation, float loopGain, float allpassCoeff, float lowPassCoeff) noexcept
{
    jassert (runs.unwritten == 0 && runs.waiting == 0); // the pair path's samples would be skipped
    float v = excitation + feedbackSample;
    cellsKnownEmpty = false;

    const int k = cells.phase;
    float carried = cells.row (0)[k];
    cells.row (0)[k] = v;

    for (int c = 1; c <= cells.count; ++c)
    {
        const float old = cells.row (c)[k];
        const float y = allpassCoeff * v + carried - allpassCoeff * old;
        cells.row (c)[k] = y;
        carried = old;
        v = y;
    }

    if (++cells.phase == cells.length)
        cells.phase = 0;

    writeLoop (v, lowPassCoeff);
    countQuietWrites (dcState != 0.0f ? 0 : -1, 1);
    const float out = readLoopAt (writeIndex);
    feedbackSample = out * loopGain;
    return out;
}

void SpringTank::countQuietWrites (int lastLoud, int numWritten) noexcept
{
    quietWrites = lastLoud < 0 ? std::min (quietWrites + numWritten, lineSize) : numWritten - 1 - lastLoud;
}

bool SpringTank::sharesLayoutWith (const SpringTank& other) const noexcept
{
    return cells.count == other.cells.count && cells.length == other.cells.length && cells.phase == other.cells.phase &&
           sampleRate == other.sampleRate;
}

/*
    The loop's two halves for one spring over a run, on copies of its state: a store into the
    line could otherwise be a store into the state, and the state would leave its registers.
*/
struct SpringTank::LoopReader
{
    const float* line;
    int size, head;
    float baseDelay, modDepth, wanderCoeff, wander;
    std::uint32_t seed;
    float feedback;

    LoopReader (const SpringTank& t, int startHead) noexcept :
        line (t.delayLine.data()), size (t.lineSize), head (startHead), baseDelay (t.baseDelay),
        modDepth (t.delayModDepth), wanderCoeff (t.wanderCoeff), wander (t.wander), seed (t.wanderSeed),
        feedback (t.feedbackSample)
    {
    }

    /** The slow random drift of the delay for the next sample. */
    forcedinline float nextWander() noexcept { return wanderStep (wanderCoeff, wander, seed); }

    /** The loop's outputs over a run whose drift is given; fedBack gets what the loop feeds
        back into each sample. */
    forcedinline void readRun (const float* wanders, const float* loopGain, float* out, float* fedBack,
                               int numSamples) noexcept
    {
        for (int k = 0; k < numSamples; ++k)
        {
            if (++head == size)
                head = 0;

            out[k] = readLoopStep (line, size, head, baseDelay, modDepth, wanders[k]);
        }

        feedBack (out, loopGain, fedBack, numSamples);
    }

    forcedinline void feedBack (const float* out, const float* loopGain, float* fedBack, int numSamples) noexcept
    {
        for (int k = 0; k < numSamples; ++k)
        {
            fedBack[k] = feedback;
            feedback = out[k] * loopGain[k];
        }
    }

#if FENMARQ_HAS_WIDE_PATH
    FENMARQ_WIDE_TARGET void readRunWide (const float* wanders, const float* loopGain, float* out, float* fedBack,
                                          int numSamples) noexcept;
#endif

    void keep (SpringTank& t) const noexcept
    {
        t.wander = wander;
        t.wanderSeed = seed;
        t.feedbackSample = feedback;
    }
};

struct SpringTank::LoopWriter
{
    float* line;
    int size, head;
    float lowPass, dc, previous, dcCoeff;
    int lastLoud = -1;

    explicit LoopWriter (SpringTank& t) noexcept :
        line (t.delayLine.data()), size (t.lineSize), head (t.writeIndex), lowPass (t.loopLowPass), dc (t.dcState),
        previous (t.dcPreviousInput), dcCoeff (t.dcCoeff)
    {
    }

    /** Where the loop's head stands once numSamples more are written. */
    int headAfter (int numSamples) const noexcept { return (head + numSamples) % size; }

    forcedinline void next (float v, float lowPassCoeff, int k) noexcept
    {
        writeLoopStep (line, size, head, v, lowPassCoeff, lowPass, dc, previous, dcCoeff);
        lastLoud = dc != 0.0f ? k : lastLoud;
    }

    void keep (SpringTank& t, int numWritten) const noexcept
    {
        t.countQuietWrites (lastLoud, numWritten);
        t.writeIndex = head;
        t.loopLowPass = lowPass;
        t.dcState = dc;
        t.dcPreviousInput = previous;
    }
};

#if FENMARQ_HAS_WIDE_PATH
/*
    readRun eight samples to a register, with the fused multiply-add. The last register of a run
    computes past its end on zero drift and keeps only the run's lanes, so every sample takes
    the same instructions wherever the runs and blocks fall. fedBack needs room for a register
    past the run.
*/
void SpringTank::LoopReader::readRunWide (const float* wanders, const float* loopGain, float* out, float* fedBack,
                                          int numSamples) noexcept
{
    constexpr int width = 8;

    const __m256 base = _mm256_set1_ps (baseDelay);
    const __m256 depth = _mm256_set1_ps (modDepth);
    const __m256 shortest = _mm256_set1_ps (1.0f);
    const __m256 longest = _mm256_set1_ps ((float) (size - 2));
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256i lineSize = _mm256_set1_epi32 (size);
    const __m256i last = _mm256_set1_epi32 (size - 1);
    const __m256i firstLanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lanes = _mm256_add_epi32 (firstLanes, _mm256_set1_epi32 (1));

    fedBack[0] = feedback;

    for (int k = 0; k < numSamples; k += width)
    {
        const __m256i inRun = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (numSamples - k), firstLanes);
        const __m256 delay = _mm256_min_ps (
            _mm256_max_ps (_mm256_fmadd_ps (_mm256_maskload_ps (wanders + k, inRun), depth, base), shortest), longest);
        const __m256i whole = _mm256_cvttps_epi32 (delay);
        const __m256 fraction = _mm256_sub_ps (delay, _mm256_cvtepi32_ps (whole));
        const __m256 hasFraction = _mm256_cmp_ps (fraction, _mm256_setzero_ps(), _CMP_NEQ_OQ);

        // The head moves on before each read, and wraps at most once within a run.
        __m256i h = _mm256_add_epi32 (_mm256_set1_epi32 (head + k), lanes);
        h = _mm256_sub_epi32 (h, _mm256_andnot_si256 (_mm256_cmpgt_epi32 (lineSize, h), lineSize));

        __m256i i0 = _mm256_add_epi32 (_mm256_sub_epi32 (h, whole), _mm256_castps_si256 (hasFraction));
        i0 = _mm256_add_epi32 (i0, _mm256_and_si256 (_mm256_cmpgt_epi32 (_mm256_setzero_si256(), i0), lineSize));
        const __m256i i1 =
            _mm256_andnot_si256 (_mm256_cmpeq_epi32 (i0, last), _mm256_add_epi32 (i0, _mm256_set1_epi32 (1)));

        const __m256 t = _mm256_and_ps (hasFraction, _mm256_sub_ps (one, fraction));
        const __m256 a = _mm256_i32gather_ps (line, i0, 4);
        const __m256 b = _mm256_i32gather_ps (line, i1, 4);
        const __m256 y = _mm256_fmadd_ps (t, _mm256_sub_ps (b, a), a);
        // What the loop feeds back into each sample is the output before it times its gain; the
        // lanes past the run land in the room after it, the last of them the next run's.
        _mm256_storeu_ps (fedBack + k + 1, _mm256_mul_ps (y, _mm256_maskload_ps (loopGain + k, inRun)));

        if (k + width <= numSamples)
            _mm256_storeu_ps (out + k, y);
        else
            _mm256_maskstore_ps (out + k, inRun, y);
    }

    head = (head + numSamples) % size;
    feedback = fedBack[numSamples];
}
#endif

/*
    Per run: the loop outputs (each read needs only what was written before the run), the
    exciter, the cells, and the writes of the cells' outputs into the loop. The writes of one
    run go in the same pass as the next run's drift of the delay and the exciter's high-pass,
    so that their chains of dependent steps overlap; the reads follow, over the whole run. The
    cells take whole cell lengths only: the samples of an unfinished one wait at the front of
    the next run, and the last run's outputs wait for the next run's writes, in the next block
    if need be. So a block's edges cost the cells and the loop nothing, and the loop reads,
    which lag the writes by far more than a run, see the same samples. Per sample the arithmetic
    and its order are those of stepSample.
*/
template <typename Loops>
forcedinline void SpringTank::processRuns (SpringTank& left, SpringTank& right, const float* input,
                                           const Controls& controls, float* outLeft, float* outRight,
                                           int numSamples) noexcept
{
    const int runLimit = std::min (left.runLimit, right.runLimit);
    const int length = left.cells.length;
    alignas (64) float excitation[maxRun];
    alignas (64) float wanderL[maxRun];
    alignas (64) float wanderR[maxRun];
    left.cellsKnownEmpty = right.cellsKnownEmpty = false;

    const float highPassCoeff = left.exciter.highPassCoeff;
    RunBuffers& shared = left.runs;

    for (int start = 0; start < numSamples;)
    {
        const int run = std::min (runLimit, numSamples - start);
        const int last = shared.latest;
        const int next = last ^ 1;
        const int unwritten = shared.unwritten;
        const int waiting = shared.waiting;

        // The unfinished cell length moves to the front of this run (a whole cell length's room
        // of it: a fixed count copies in a few register moves, where a move that allows overlap
        // calls the library), and the run's own coefficients follow it.
        float* va = left.runs.samples[next];
        float* vb = right.runs.samples[next];
        float* allpass = shared.allpass[next];
        float* lowPass = shared.lowPass[next];
        constexpr auto cellBytes = sizeof (float) * maxCellLength;
        std::memcpy (va, left.runs.samples[last] + unwritten, cellBytes);
        std::memcpy (vb, right.runs.samples[last] + unwritten, cellBytes);
        std::memcpy (allpass, shared.allpass[last] + unwritten, cellBytes);
        std::memcpy (lowPass, shared.lowPass[last] + unwritten, cellBytes);

        std::copy (controls.allpassCoeff + start, controls.allpassCoeff + start + run, allpass + waiting);
        std::copy (controls.lowPassCoeff + start, controls.lowPassCoeff + start + run, lowPass + waiting);

        const float* x = input + start;
        const float* drive = controls.drive + start;
        const float* loopGain = controls.loopGain + start;
        const float* writeL = left.runs.samples[last];
        const float* writeR = right.runs.samples[last];
        const float* writeLowPass = shared.lowPass[last];
        float* outL = outLeft + start;
        float* outR = outRight + start;

        LoopWriter writerL (left), writerR (right);
        LoopReader readerL (left, writerL.headAfter (unwritten + waiting));
        LoopReader readerR (right, writerR.headAfter (unwritten + waiting));
        float highPass = left.exciter.highPassState;

        const auto writeStep = [&] (int k)
        {
            writerL.next (writeL[k], writeLowPass[k], k);
            writerR.next (writeR[k], writeLowPass[k], k);
        };

        const auto driftStep = [&] (int k)
        {
            highPass = onePoleStep (highPass, x[k], highPassCoeff);
            excitation[k] = (x[k] - highPass) * drive[k];
            wanderL[k] = readerL.nextWander();
            wanderR[k] = readerR.nextWander();
        };

        // One loop for both, each to its own bound: a loop for their overlap and one for each
        // remainder would lay the same steps down three times over.
        for (int k = 0, steps = std::max (unwritten, run); k < steps; ++k)
        {
            if (k < unwritten)
                writeStep (k);

            if (k < run)
                driftStep (k);
        }

        static_assert (RunBuffers::size >= maxCellLength - 1 + maxRun + 8, "the wide reads need room past a run");
        float* fedL = va + waiting;
        float* fedR = vb + waiting;
        Loops::read (readerL, wanderL, loopGain, outL, fedL, run);
        Loops::read (readerR, wanderR, loopGain, outR, fedR, run);

        writerL.keep (left, unwritten);
        writerR.keep (right, unwritten);
        readerL.keep (left);
        readerR.keep (right);
        left.exciter.highPassState = highPass;

        left.exciter.finishRun (excitation, controls.tanhDrive + start, fedL, fedR, run);

        const int total = waiting + run;
        const int whole = total - total % length;
        Loops::cells (left.cells, right.cells, va, vb, allpass, whole);

        for (auto* runs : {&left.runs, &right.runs})
        {
            runs->latest = next;
            runs->unwritten = whole;
            runs->waiting = total - whole;
        }

        start += run;
    }

    right.exciter = left.exciter;
}

#if FENMARQ_HAS_WIDE_PATH
void SpringTank::processRunsWide (SpringTank& left, SpringTank& right, const float* input, const Controls& controls,
                                  float* outLeft, float* outRight, int numSamples) noexcept
{
    processRuns<WideLoops> (left, right, input, controls, outLeft, outRight, numSamples);
}
#endif

void SpringTank::processPair (SpringTank& left, SpringTank& right, const float* input, const Controls& controls,
                              float* outLeft, float* outRight, int numSamples) noexcept
{
    if (!left.sharesLayoutWith (right) || left.cells.phase != 0 || std::min (left.runLimit, right.runLimit) < 1)
    {
        processEachSample (left, right, input, controls, outLeft, outRight, numSamples);
        return;
    }

#if FENMARQ_HAS_WIDE_PATH
    if (left.wide && right.wide)
    {
        processRunsWide (left, right, input, controls, outLeft, outRight, numSamples);
        return;
    }
#endif

    processRunsPlain (left, right, input, controls, outLeft, outRight, numSamples);
}

void SpringTank::processRunsPlain (SpringTank& left, SpringTank& right, const float* input, const Controls& controls,
                                   float* outLeft, float* outRight, int numSamples) noexcept
{
    processRuns<PlainLoops> (left, right, input, controls, outLeft, outRight, numSamples);
}

void SpringTank::processEachSample (SpringTank& left, SpringTank& right, const float* input, const Controls& controls,
                                    float* outLeft, float* outRight, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float eL = left.exciter.process (input[i], controls.drive[i], controls.tanhDrive[i]);
        const float eR = right.exciter.process (input[i], controls.drive[i], controls.tanhDrive[i]);
        outLeft[i] = left.stepSample (eL, controls.loopGain[i], controls.allpassCoeff[i], controls.lowPassCoeff[i]);
        outRight[i] = right.stepSample (eR, controls.loopGain[i], controls.allpassCoeff[i], controls.lowPassCoeff[i]);
    }
}
