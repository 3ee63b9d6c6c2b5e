#pragma once

#include <cstddef>

// The fixed steps of the FQ2 engine's PITCH, MOD RATE and MOD DEPTH knobs, shared by the
// siren panel, the deck slots and the factory sounds. Any thread.

// Siren pitches in Hz, shown as E2 G2 A2 C#3 E3 G3 A3 C#4 E4 G4 A4 C5. Some are rounded
// rather than exactly equal-tempered; they are used as they stand.
inline constexpr double fq2PitchSteps[] = {82.41, 98.0,  110.0, 139.0, 165.0, 196.0,
                                           220.0, 277.0, 330.0, 392.0, 440.0, 523.25};

// Modulation rates in Hz.
inline constexpr double fq2RateSteps[] = {0.33, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0};

// Modulation depths in semitones: entry i is i.
inline constexpr double fq2DepthSteps[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                           13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

inline constexpr int fq2NumPitchSteps = (int) (sizeof (fq2PitchSteps) / sizeof (double));
inline constexpr int fq2NumRateSteps = (int) (sizeof (fq2RateSteps) / sizeof (double));
inline constexpr int fq2NumDepthSteps = (int) (sizeof (fq2DepthSteps) / sizeof (double));

// The nearest equal-tempered pitch (A4 = 440 Hz) to `hz`. Inputs below 1 Hz count as 1 Hz;
// non-finite inputs (nothing to snap) count as 1 Hz too.
double snapToSemitone (double hz) noexcept;

// Index of the entry of `table` (`count` entries) nearest to `x`; a tie keeps the lower
// index. 0 when the table has fewer than two entries or `x` is not a number.
int nearestIndexInTable (const double* table, int count, double x) noexcept;
