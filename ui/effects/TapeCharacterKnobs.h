#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "engine/dsp/TapeDelay.h"
#include "ui/lookandfeel/KnobComponent.h"

// The eight knobs that reach the echo's tape character: wow and flutter (rate and depth),
// drive, the head's low-pass and the sample-and-hold rate and depth, in that order. Both the
// call-out and the docked panel build theirs from this table. Message thread only.

struct TapeCharacterKnob
{
    const char* title;
    float minimum, maximum;
    float skewMidPoint; // 0 = linear
    std::atomic<float> TapeDelay::*field;
    bool rebuildsHeadFilter; // the head low-pass needs its filter redesigned
};

extern const std::array<TapeCharacterKnob, 8> tapeCharacterKnobs;

inline constexpr int numTapeCharacterKnobs = (int) std::tuple_size<decltype (tapeCharacterKnobs)>::value;

// Knob `index` of the table, starting at the echo's current value (the bottom of its range
// when the field holds no number), styled as the echo's knobs are.
std::unique_ptr<KnobComponent> makeTapeCharacterKnob (const TapeDelay& delay, int index);

// Writes knob `index`'s value into the echo, within the knob's range, and refreshes its read-out.
void writeTapeCharacterKnob (TapeDelay& delay, int index, KnobComponent& knob);
