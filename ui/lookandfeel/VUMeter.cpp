/*
 * Draws a two-channel LED-column level meter with a dB scale between the columns. setLevels stores
 * target levels atomically. A 16 ms timer steps each channel's displayed level, peak and hold time
 * with an instant rise and exponential falls. It repaints only when `shown` reports that the
 * segment picture has changed. paint hands `shown` the picture it is about to draw, then draws
 * both columns, the peak marks and the scale, each through levelToPosition's mapping of linear
 * amplitude onto -48…+6 dB.
 */
#include "VUMeter.h"

#include <cmath>

#include "PanelDrawing.h"
#include "TromvaleColours.h"

namespace
{
//==============================================================================
// Ballistics: an instant rise, a 130 ms fall, and a peak mark that holds half a second
// before it sinks with a 400 ms time constant.
struct Ballistics
{
    // Time constant of the exponential fall: at a 16 ms tick, 1 - exp(-0.016/0.13) ≈ 0.116 of the
    // gap to the target is closed each tick.
    float fallSeconds;
    float peakHoldSeconds;
    // Once the hold has run out, the peak is multiplied by exp(-dt/0.4) each tick, about 0.961 at
    // 16 ms.
    float peakFallSeconds;
    float floor;             // below this a level or peak reads as silence
    // Used as dt only on the first tick, while lastTimerMs is still zero.
    double firstTickSeconds; // no previous tick to measure from
    double shortestTickSeconds;
    double longestTickSeconds; // a stalled message thread must not drop the columns at once
};

// Values follow the field order above.
constexpr Ballistics ballistics{0.13f, 0.5f, 0.4f, 1.0e-4f, 1.0 / 60.0, 0.001, 0.1};

constexpr int tickIntervalMs = 16;

void stepChannel (float& level, float& peak, float& hold, float target, float dt) noexcept
{
    // A rise is taken whole in one tick; only falls are smoothed.
    if (target > level)
        level = target;
    else
        level += (1.0f - std::exp (-dt / ballistics.fallSeconds)) * (target - level);

    // Without this snap, an exponential fall would approach zero forever and never read as
    // silence.
    if (level < ballistics.floor)
        level = 0.0f;

    // Peaks follow the raw target, not the smoothed level. A target equal to the peak restarts the
    // half-second hold, so a steady signal keeps its mark in place.
    if (target >= peak)
    {
        peak = target;
        hold = ballistics.peakHoldSeconds;
    }
    else
    {
        if (hold > 0.0f)
            hold -= dt;

        // hold may go below zero here. Decay starts on the tick that brings it to zero or below
        // and continues on later ticks.
        if (hold <= 0.0f && peak > ballistics.floor)
        {
            peak *= std::exp (-dt / ballistics.peakFallSeconds);

            if (peak < ballistics.floor)
                peak = 0.0f;
        }
    }
}

//==============================================================================
// Displayed span and the level below which nothing lights.
constexpr float spanBottomDb = -48.0f;
constexpr float spanTopDb = 6.0f;
constexpr float spanDb = spanTopDb - spanBottomDb;
// About -88 dB (20·log10(4e-5)). Levels between this and -48 dB still map to position 0 through
// the clamp.
constexpr float silenceLevel = 4.0e-5f;

// Colour zones by height in the column (0 bottom, 1 top): the first rule whose threshold
// the height exceeds wins, else the zone's fallback.
struct Zone
{
    float above;
    juce::uint32 argb;
};

// Thresholds run from high to low so the first match is the highest zone. With 40 segments
// (topSegment 39), j=38 gives 0.974 (red), j=35 gives 0.897 (orange), j=29 gives 0.744 (amber) and
// j=28 gives 0.718 (green).
constexpr Zone segmentZones[] = {
    {0.95f, TromvaleColours::ledRed}, {0.88f, TromvaleColours::ledOrange}, {0.72f, TromvaleColours::ledAmber}};
constexpr juce::uint32 segmentGreen = TromvaleColours::ledGreen;

constexpr Zone peakZones[] = {{0.95f, 0xffcc2020}, {0.72f, 0xffeebb44}};
constexpr juce::uint32 peakGreen = 0xff33dd77;
constexpr juce::uint8 peakAlpha = 0xd9;

// The comparison is strict, so a height exactly on a threshold takes the zone below it.
template <size_t N>
juce::Colour zoneColour (const Zone (&zones)[N], juce::uint32 fallback, float height)
{
    for (const auto& zone : zones)
        if (height > zone.above)
            return juce::Colour (zone.argb);

    return juce::Colour (fallback);
}

constexpr juce::uint32 columnGround = TromvaleColours::slotBlack;
constexpr juce::uint32 unlitSegment = TromvaleColours::ledUnlit;

//==============================================================================
struct ScaleMark
{
    float dB;
    const char* text;
};

constexpr ScaleMark scaleMarks[] = {{0.0f, "0"},     {-6.0f, "-6"},   {-12.0f, "-12"}, {-18.0f, "-18"},
                                    {-24.0f, "-24"}, {-36.0f, "-36"}, {-48.0f, "-48"}};

constexpr juce::uint32 scaleTickArgb = 0x8cbbbbbb;
constexpr juce::uint32 scaleTextArgb = 0xd1aaaaaa;
constexpr float scaleTickLength = 2.5f;
constexpr float scaleFontHeight = 8.0f;

// NaN or infinity is stored as silence, so the ballistics never receive a non-finite target.
float finiteOrSilence (float level) noexcept
{
    return std::isfinite (level) ? level : 0.0f;
}
} // namespace

//==============================================================================
VUMeter::VUMeter()
{
    startTimer (tickIntervalMs);
}

VUMeter::~VUMeter()
{
    stopTimer();
}

void VUMeter::setLevels (float left, float right)
{
    targetLevels[0].store (finiteOrSilence (left));
    targetLevels[1].store (finiteOrSilence (right));
}

// Returns a fractional count of lit segments. With count 40, level 0.5 gives -6.02 dB, and
// (−6.02+48)/54·40 ≈ 31.1. Level 1.0 gives 0 dB, about 35.6. Anything at or above +6 dB (level ≈
// 2) clamps to 40.
float VUMeter::levelToPosition (int count, float level) noexcept
{
    if (!std::isfinite (level) || level < silenceLevel)
        return 0.0f;

    const float dB = juce::jlimit (spanBottomDb, spanTopDb, juce::jmax (20.0f * std::log10 (level), -100.0f));
    return juce::jmax (0.0f, (float) count * (dB - spanBottomDb) / spanDb);
}

double VUMeter::currentTimeMs() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

float VUMeter::getDisplayedLevel (int channel) const noexcept
{
    // Any channel index is clamped, so values below 0 read the left channel and values above 1
    // read the right.
    return levels[juce::jlimit (0, 1, channel)];
}

float VUMeter::getPeakLevel (int channel) const noexcept
{
    return peaks[juce::jlimit (0, 1, channel)];
}

void VUMeter::timerCallback()
{
    const double now = currentTimeMs();
    // The real interval is clamped to 1–100 ms. After a 250 ms stall, the fall closes 1 -
    // exp(-0.1/0.13) ≈ 0.54 of the gap instead of about 0.85.
    const double elapsed = lastTimerMs > 0.0 ? (now - lastTimerMs) / 1000.0 : ballistics.firstTickSeconds;
    lastTimerMs = now;
    const auto dt = (float) juce::jlimit (ballistics.shortestTickSeconds, ballistics.longestTickSeconds, elapsed);

    for (int ch = 0; ch < 2; ++ch)
        stepChannel (levels[ch], peaks[ch], peakHoldSeconds[ch], targetLevels[ch].load(), dt);

    // The columns fall smoothly, but the picture only moves a whole segment at a time.
    if (shown.dueAfterTick (pictureNow()))
        repaint();
}

void VUMeter::resized() {}

int VUMeter::segmentCount() const noexcept
{
    // Four pixels of the height are margin. For example, height 204 with segmentPitch 5 gives 40
    // segments, and height 104 gives 20. A pitch of 0.5 or less falls back to 40.
    const auto H = (float) juce::jmax (getHeight() - 4, 0);
    return segmentPitch > 0.5f ? juce::jlimit (4, 40, (int) (H / segmentPitch)) : 40;
}

VUMeter::Picture VUMeter::pictureNow() const noexcept
{
    const int n = segmentCount();
    Picture picture;

    for (int ch = 0; ch < 2; ++ch)
    {
        const float lit = levelToPosition (n, levels[ch]);

        // Counts segments up to the ceiling of the fractional position, capped at n. Position 31.1
        // yields 32, the same set paint lights with its `lit > j` test.
        while (picture.lit[ch] < n && lit > (float) picture.lit[ch])
            ++picture.lit[ch];

        // peakAt keeps its default when the peak is at or below the floor, matching paint, which
        // then draws no mark.
        if (peaks[ch] > ballistics.floor)
            picture.peakAt[ch] = juce::jlimit (0, n - 1, (int) levelToPosition (n, peaks[ch]));
    }

    return picture;
}

void VUMeter::paint (juce::Graphics& g)
{
    // The picture is recorded before the size checks, so a meter too small to draw still reports
    // what it would show.
    shown.painted (pictureNow());

    if (getWidth() <= 3 || getHeight() <= 19)
        return;

    const auto H = (float) juce::jmax (getHeight() - 4, 0);
    const auto W = (float) juce::jmax (getWidth() - 4, 0);

    // Together the two checks require a width of at least 6 and a height of at least 24.
    if (W < 2.0f || H < 20.0f)
        return;

    // For W = 60, scaleW becomes 24 (22.8 clamped), columnW becomes 9 (17 clamped), the columns
    // sit at x 2 and 53, and the scale starts at 12.
    const float scaleW = juce::jlimit (24.0f, 30.0f, 0.38f * W);
    const float columnW = juce::jlimit (3.0f, 9.0f, (W - scaleW) * 0.5f - 1.0f);
    const float columnX[2] = {2.0f, W + 2.0f - columnW};
    const float scaleX = columnW + 3.0f;

    const int n = segmentCount();
    // n pixels are reserved for 1 px gaps between segments. With H = 200 and n = 40, each segment
    // is 4 px high on a 5 px pitch.
    const float segH = juce::jmax ((H - (float) n) / (float) n, 1.0f);
    const float topSegment = (float) (n - 1);

    // Segment 0 is at the bottom: with H = 200 and segH = 4 it spans y 197 to 201, inset 1 px from
    // each side of the column.
    const auto segmentRect = [&] (float x, int j)
    { return juce::Rectangle<float> (x + 1.0f, H + 2.0f - (float) (j + 1) * (segH + 1.0f), columnW - 2.0f, segH); };

    for (int ch = 0; ch < 2; ++ch)
    {
        const float x = columnX[ch];

        g.setColour (juce::Colour (columnGround));
        g.fillRoundedRectangle (x, 2.0f, columnW, H, 2.0f);

        const float lit = levelToPosition (n, levels[ch]);

        for (int j = 0; j < n; ++j)
        {
            const auto cell = segmentRect (x, j);

            if (lit > (float) j)
            {
                // n is at least 4, so topSegment is never zero and the height ratio runs from 0 to
                // 1.
                drawLedSegment (g, cell, zoneColour (segmentZones, segmentGreen, (float) j / topSegment));
            }
            else
            {
                g.setColour (juce::Colour (unlitSegment));
                g.fillRect (cell);
            }
        }

        if (peaks[ch] > ballistics.floor)
        {
            // Same truncation and clamp as pictureNow, so the drawn peak segment matches the
            // recorded picture.
            const int k = juce::jlimit (0, n - 1, (int) levelToPosition (n, peaks[ch]));
            g.setColour (zoneColour (peakZones, peakGreen, (float) k / topSegment).withAlpha (peakAlpha));
            g.fillRect (segmentRect (x, k));
        }
    }

    // The default monospaced name is resolved to the embedded Nimbus Mono PS bold face by the
    // look-and-feel's font lookup.
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), scaleFontHeight, juce::Font::bold));

    for (const auto& mark : scaleMarks)
    {
        // Places each mark at the vertical centre of the segment its dB value maps to. For 0 dB
        // with n = 40, H = 200 and segH = 4: 202 − 5·35.56 − 2 ≈ 22.2.
        const float y = H + 2.0f - (segH + 1.0f) * ((float) n * (mark.dB - spanBottomDb) / spanDb) - segH * 0.5f;

        g.setColour (juce::Colour (scaleTickArgb));
        g.fillRect (scaleX, y, scaleTickLength, 1.0f);
        g.fillRect (scaleX + scaleW - scaleTickLength, y, scaleTickLength, 1.0f);

        g.setColour (juce::Colour (scaleTextArgb));
        // The label box is 11 px high, starts 5 px above the truncated tick y, and is centred on
        // the scale.
        g.drawText (mark.text, juce::Rectangle<float> (columnW, (float) ((int) y - 5), scaleW + 6.0f, 11.0f),
                    juce::Justification::centred, false);
    }
}
