#include "engine/dsp/SpringTank.h"
#include "engine/dsp/FastTanh.h"
#include "engine/dsp/SilenceFloor.h"

#include <juce_dsp/juce_dsp.h>

#if FENMARQ_HAS_WIDE_PATH
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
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
    The allpass chain over one run of samples that starts at a given cell phase and stays
    inside one cell length, so every cell's own history (d samples back) lies before the run.
    Each cell takes the whole run before the next cell takes it; per sample the arithmetic
    and its order are those of the one-sample path. The two springs go side by side so their
    dependency chains overlap.
*/
void runCellsPartial (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb, const float* coeff,
                      int k0, int len) noexcept
{
    float carriedA[SpringTank::maxCellLength], carriedB[SpringTank::maxCellLength];

    for (int i = 0; i < len; ++i)
    {
        carriedA[i] = a.rows[0][k0 + i];
        a.rows[0][k0 + i] = va[i];
        carriedB[i] = b.rows[0][k0 + i];
        b.rows[0][k0 + i] = vb[i];
    }

    for (int c = 1; c <= a.count; ++c)
    {
        float* rowA = a.rows[c] + k0;
        float* rowB = b.rows[c] + k0;

        for (int i = 0; i < len; ++i)
        {
            const float g = coeff[i];
            const float oldA = rowA[i];
            const float yA = g * va[i] + carriedA[i] - g * oldA;
            rowA[i] = yA;
            carriedA[i] = oldA;
            va[i] = yA;

            const float oldB = rowB[i];
            const float yB = g * vb[i] + carriedB[i] - g * oldB;
            rowB[i] = yB;
            carriedB[i] = oldB;
            vb[i] = yB;
        }
    }
}

// The same for a whole cell length from phase 0, four samples to a register. The rows are
// padded to whole registers; padding lanes have a zero coefficient and stay silent. Each
// cell reads its input row before it overwrites it, so only the running samples stay in
// registers and the chain from cell to cell is one multiply, add and subtract long (the
// same operations in the same order as the one-sample path).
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
    static_assert (numRegisters * width <= SpringTank::maxCellLength, "rows must hold the padding lanes");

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
        float* inA = a.rows[c];
        float* inB = b.rows[c];
        const float* outA = a.rows[c + 1];
        const float* outB = b.rows[c + 1];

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
        Ops::store (xA[r], a.rows[cells] + r * width);
        Ops::store (xB[r], b.rows[cells] + r * width);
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

/** Walks a run through the cells in pieces that each stay inside one cell length, calling
    piece (position in the run, phase, length) for each, and moves both chains' phase on. */
template <typename Piece>
forcedinline void inCellPieces (SpringTank::CellChain& a, SpringTank::CellChain& b, int numSamples,
                                Piece&& piece) noexcept
{
    const int d = a.length;
    int phase = a.phase;
    int pos = 0;

    while (pos < numSamples)
    {
        const int len = std::min (d - phase, numSamples - pos);
        piece (pos, phase, len);
        pos += len;
        phase += len;

        if (phase == d)
            phase = 0;
    }

    a.phase = phase;
    b.phase = phase;
}

void runCellsPair (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb, const float* coeff,
                   int numSamples) noexcept
{
    inCellPieces (a, b, numSamples,
                  [&] (int pos, int phase, int len)
                  {
                      if (phase == 0 && len == a.length)
                          fullRunTable[(size_t) len - 1](a, b, va + pos, vb + pos, coeff + pos);
                      else
                          runCellsPartial (a, b, va + pos, vb + pos, coeff + pos, phase, len);
                  });
}

struct PlainLoops
{
    static forcedinline void cells (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                                    const float* coeff, int numSamples) noexcept
    {
        runCellsPair (a, b, va, vb, coeff, numSamples);
    }

    template <typename Reader>
    static forcedinline void read (Reader& reader, float* wanders, const float* loopGain, float* out, float* fedBack,
                                   int numSamples) noexcept
    {
        reader.readRun (wanders, loopGain, out, fedBack, numSamples);
    }
};

#if FENMARQ_HAS_WIDE_PATH
/*
    The allpass chain over one run within one cell length, eight samples to a register and
    R registers to a row, with FMA: y = g * x + (in - g * out), so the chain from cell to cell
    is a single fused multiply-add. A partial run's lanes outside the run (before its phase,
    past its end) compute freely but are never stored: each row takes the run's lanes and keeps
    the others. A whole run stores whole registers: its padding lanes have a zero coefficient
    and a zero input, so each cell passes on the zeros its row holds and the padding stays
    silent without a blend.
*/
template <int R, bool partial>
FENMARQ_WIDE_TARGET void runCellsWide (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                                       const float* coeff, int k0, int len) noexcept
{
    constexpr int width = 8;
    constexpr auto lanes = (size_t) (R * width);
    static_assert (lanes <= SpringTank::maxCellLength, "rows must hold the padding lanes");

    alignas (32) float gIn[lanes]{};
    alignas (32) float aIn[lanes]{};
    alignas (32) float bIn[lanes]{};
    alignas (32) std::int32_t inRun[lanes]{};

    for (int i = 0; i < len; ++i)
    {
        gIn[k0 + i] = coeff[i];
        aIn[k0 + i] = va[i];
        bIn[k0 + i] = vb[i];
        inRun[k0 + i] = -1;
    }

    constexpr auto count = (size_t) R;
    __m256 g[count], mask[count], xA[count], xB[count], heldA[count], heldB[count];

    for (int r = 0; r < R; ++r)
    {
        g[r] = _mm256_load_ps (gIn + r * width);
        mask[r] = _mm256_castsi256_ps (_mm256_load_si256 (reinterpret_cast<const __m256i*> (inRun + r * width)));
        xA[r] = _mm256_load_ps (aIn + r * width);
        xB[r] = _mm256_load_ps (bIn + r * width);
        heldA[r] = _mm256_loadu_ps (a.rows[0] + r * width);
        heldB[r] = _mm256_loadu_ps (b.rows[0] + r * width);
    }

    const int cells = a.count;

    // Each row is read once: as a cell's output history, then kept as the next cell's input.
    for (int c = 0; c < cells; ++c)
    {
        float* inA = a.rows[c];
        float* inB = b.rows[c];
        const float* outA = a.rows[c + 1];
        const float* outB = b.rows[c + 1];

        for (int r = 0; r < R; ++r)
        {
            const int k = r * width;
            const __m256 nextA = _mm256_loadu_ps (outA + k);
            const __m256 nextB = _mm256_loadu_ps (outB + k);
            const __m256 restA = _mm256_fnmadd_ps (g[r], nextA, heldA[r]);
            const __m256 restB = _mm256_fnmadd_ps (g[r], nextB, heldB[r]);
            _mm256_storeu_ps (inA + k, partial ? _mm256_blendv_ps (heldA[r], xA[r], mask[r]) : xA[r]);
            _mm256_storeu_ps (inB + k, partial ? _mm256_blendv_ps (heldB[r], xB[r], mask[r]) : xB[r]);
            xA[r] = _mm256_fmadd_ps (g[r], xA[r], restA);
            xB[r] = _mm256_fmadd_ps (g[r], xB[r], restB);
            heldA[r] = nextA;
            heldB[r] = nextB;
        }
    }

    for (int r = 0; r < R; ++r)
    {
        _mm256_storeu_ps (a.rows[cells] + r * width, partial ? _mm256_blendv_ps (heldA[r], xA[r], mask[r]) : xA[r]);
        _mm256_storeu_ps (b.rows[cells] + r * width, partial ? _mm256_blendv_ps (heldB[r], xB[r], mask[r]) : xB[r]);
        _mm256_store_ps (aIn + r * width, xA[r]);
        _mm256_store_ps (bIn + r * width, xB[r]);
    }

    for (int i = 0; i < len; ++i)
    {
        va[i] = aIn[k0 + i];
        vb[i] = bIn[k0 + i];
    }
}

using WideRunFunction = void (*) (SpringTank::CellChain&, SpringTank::CellChain&, float*, float*, const float*, int,
                                  int) noexcept;

constexpr WideRunFunction wideWholeRuns[] = {&runCellsWide<1, false>, &runCellsWide<2, false>, &runCellsWide<3, false>};
constexpr WideRunFunction widePartialRuns[] = {&runCellsWide<1, true>, &runCellsWide<2, true>, &runCellsWide<3, true>};
static_assert (std::size (wideWholeRuns) * 8 >= SpringTank::maxCellLength, "every cell length needs a routine");

FENMARQ_WIDE_TARGET void runCellsPairWide (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                                           const float* coeff, int numSamples) noexcept
{
    const auto registers = (size_t) (a.length + 7) / 8;
    const auto wholeRun = wideWholeRuns[registers - 1];
    const auto partialRun = widePartialRuns[registers - 1];

    inCellPieces (a, b, numSamples,
                  [&] (int pos, int phase, int len)
                  { (len == a.length ? wholeRun : partialRun) (a, b, va + pos, vb + pos, coeff + pos, phase, len); });
}

struct WideLoops
{
    static forcedinline void cells (SpringTank::CellChain& a, SpringTank::CellChain& b, float* va, float* vb,
                                    const float* coeff, int numSamples) noexcept
    {
        runCellsPairWide (a, b, va, vb, coeff, numSamples);
    }

    template <typename Reader>
    static forcedinline void read (Reader& reader, float* wanders, const float* loopGain, float* out, float* fedBack,
                                   int numSamples) noexcept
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

forcedinline void SpringTank::Exciter::finishRun (float* conditioned, const float* tanhDrive, int numSamples) noexcept
{
    fastTanhInPlace (conditioned, numSamples);

    // Envelopes only fall between strikes, so a strike that has died stays silent for the run.
    if (toneEnvelope < 1.0e-6f && noiseEnvelope < 1.0e-6f)
    {
        for (int k = 0; k < numSamples; ++k)
            conditioned[k] = 0.0f + conditioned[k] / tanhDrive[k];

        return;
    }

    for (int k = 0; k < numSamples; ++k)
    {
        const float u = conditioned[k] / tanhDrive[k];
        conditioned[k] = hit() + u;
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
    baseDelay = (float) (rate * delaySeconds);
    delayModDepth = (float) (0.0003 * rate);
    lineSize = std::max ((int) std::ceil (4.0f * delayModDepth + baseDelay) + 8, 4);
    delayLine.assign ((size_t) lineSize, 0.0f);

    exciter.prepare (rate);
    dcCoeff = (float) std::exp (-twoPi * 8.0 / rate);
    initialWanderSeed = noiseSeed != 0 ? noiseSeed : 1u;
    wanderCoeff = onePoleCoefficient (2.0, rate);

    reset();
}

void SpringTank::reset() noexcept
{
    for (auto& row : cells.rows)
        std::fill (std::begin (row), std::end (row), 0.0f);

    cells.phase = 0;
    cellsKnownEmpty = true;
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
            loud |= cells.rows[c][k] != 0.0f;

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
    float v = excitation + feedbackSample;
    cellsKnownEmpty = false;

    const int k = cells.phase;
    float carried = cells.rows[0][k];
    cells.rows[0][k] = v;

    for (int c = 1; c <= cells.count; ++c)
    {
        const float old = cells.rows[c][k];
        const float y = allpassCoeff * v + carried - allpassCoeff * old;
        cells.rows[c][k] = y;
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

int SpringTank::safeRunLength() const noexcept
{
    // Within a run every loop read must land on samples written before the run.
    const int shortest = (int) std::floor (baseDelay - delayModDepth) - 3;
    return std::min (shortest, maxRun);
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
    FENMARQ_WIDE_TARGET void readRunWide (float* wanders, const float* loopGain, float* out, float* fedBack,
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
    the same instructions wherever the runs and blocks fall.
*/
void SpringTank::LoopReader::readRunWide (float* wanders, const float* loopGain, float* out, float* fedBack,
                                          int numSamples) noexcept
{
    constexpr int width = 8;
    const int padded = (numSamples + width - 1) / width * width;
    std::fill (wanders + numSamples, wanders + padded, 0.0f);

    const __m256 base = _mm256_set1_ps (baseDelay);
    const __m256 depth = _mm256_set1_ps (modDepth);
    const __m256 shortest = _mm256_set1_ps (1.0f);
    const __m256 longest = _mm256_set1_ps ((float) (size - 2));
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256i lineSize = _mm256_set1_epi32 (size);
    const __m256i last = _mm256_set1_epi32 (size - 1);
    const __m256i lanes = _mm256_setr_epi32 (1, 2, 3, 4, 5, 6, 7, 8);
    alignas (32) float spare[width];

    for (int k = 0; k < padded; k += width)
    {
        const __m256 delay = _mm256_min_ps (
            _mm256_max_ps (_mm256_fmadd_ps (_mm256_loadu_ps (wanders + k), depth, base), shortest), longest);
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

        if (k + width <= numSamples)
        {
            _mm256_storeu_ps (out + k, y);
        }
        else
        {
            _mm256_store_ps (spare, y);
            std::copy (spare, spare + (numSamples - k), out + k);
        }
    }

    head = (head + numSamples) % size;
    feedBack (out, loopGain, fedBack, numSamples);
}
#endif

/*
    Per run: the loop outputs (each read needs only what was written before the run), the
    exciter, the cells, and the writes of the cells' outputs into the loop. The writes of one
    run go in the same pass as the next run's drift of the delay and the exciter's high-pass,
    so that their chains of dependent steps overlap; the reads follow, over the whole run. Per
    sample the arithmetic and its order are those of stepSample.
*/
template <typename Loops>
forcedinline void SpringTank::processRuns (SpringTank& left, SpringTank& right, const float* input,
                                           const Controls& controls, float* outLeft, float* outRight,
                                           int numSamples) noexcept
{
    const int runLimit = std::min (left.safeRunLength(), right.safeRunLength());
    alignas (64) float excitation[maxRun];
    alignas (64) float wanderL[maxRun + 8];
    alignas (64) float wanderR[maxRun + 8];
    alignas (64) float springL[2][maxRun];
    alignas (64) float springR[2][maxRun];
    left.cellsKnownEmpty = right.cellsKnownEmpty = false;

    // The run before, through the cells and waiting to be written into the loop.
    int pending = 0;
    const float* pendingLowPass = controls.lowPassCoeff;
    const float highPassCoeff = left.exciter.highPassCoeff;

    for (int start = 0, buffer = 0; start < numSamples; buffer ^= 1)
    {
        int run = std::min (runLimit, numSamples - start);

        // A run that another follows ends where the cells' phase wraps, so the cells take as
        // few partial lengths as the block allows.
        if (run < numSamples - start)
        {
            const int past = (left.cells.phase + run) % left.cells.length;
            run = run > past ? run - past : run;
        }

        const float* x = input + start;
        const float* drive = controls.drive + start;
        const float* loopGain = controls.loopGain + start;
        const float* writeL = springL[buffer ^ 1];
        const float* writeR = springR[buffer ^ 1];
        float* va = springL[buffer];
        float* vb = springR[buffer];
        float* outL = outLeft + start;
        float* outR = outRight + start;

        LoopWriter writerL (left), writerR (right);
        LoopReader readerL (left, writerL.headAfter (pending)), readerR (right, writerR.headAfter (pending));
        float highPass = left.exciter.highPassState;

        const auto writeStep = [&] (int k)
        {
            writerL.next (writeL[k], pendingLowPass[k], k);
            writerR.next (writeR[k], pendingLowPass[k], k);
        };

        const auto driftStep = [&] (int k)
        {
            highPass = onePoleStep (highPass, x[k], highPassCoeff);
            excitation[k] = (x[k] - highPass) * drive[k];
            wanderL[k] = readerL.nextWander();
            wanderR[k] = readerR.nextWander();
        };

        const int both = std::min (pending, run);
        int k = 0;

        for (; k < both; ++k)
        {
            writeStep (k);
            driftStep (k);
        }

        for (int w = k; w < pending; ++w)
            writeStep (w);

        for (; k < run; ++k)
            driftStep (k);

        Loops::read (readerL, wanderL, loopGain, outL, va, run);
        Loops::read (readerR, wanderR, loopGain, outR, vb, run);

        writerL.keep (left, pending);
        writerR.keep (right, pending);
        readerL.keep (left);
        readerR.keep (right);
        left.exciter.highPassState = highPass;

        left.exciter.finishRun (excitation, controls.tanhDrive + start, run);

        for (int i = 0; i < run; ++i)
        {
            va[i] = excitation[i] + va[i];
            vb[i] = excitation[i] + vb[i];
        }

        Loops::cells (left.cells, right.cells, va, vb, controls.allpassCoeff + start, run);

        pending = run;
        pendingLowPass = controls.lowPassCoeff + start;
        start += run;

        if (start == numSamples)
        {
            LoopWriter lastL (left), lastR (right);
            for (int w = 0; w < pending; ++w)
            {
                lastL.next (va[w], pendingLowPass[w], w);
                lastR.next (vb[w], pendingLowPass[w], w);
            }
            lastL.keep (left, pending);
            lastR.keep (right, pending);
        }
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
    const int runLimit = std::min (left.safeRunLength(), right.safeRunLength());

    if (!left.sharesLayoutWith (right) || runLimit < 1)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float eL = left.exciter.process (input[i], controls.drive[i], controls.tanhDrive[i]);
            const float eR = right.exciter.process (input[i], controls.drive[i], controls.tanhDrive[i]);
            outLeft[i] = left.stepSample (eL, controls.loopGain[i], controls.allpassCoeff[i], controls.lowPassCoeff[i]);
            outRight[i] =
                right.stepSample (eR, controls.loopGain[i], controls.allpassCoeff[i], controls.lowPassCoeff[i]);
        }
        return;
    }

#if FENMARQ_HAS_WIDE_PATH
    if (left.wide && right.wide)
    {
        processRunsWide (left, right, input, controls, outLeft, outRight, numSamples);
        return;
    }
#endif

    processRuns<PlainLoops> (left, right, input, controls, outLeft, outRight, numSamples);
}
