#pragma once

#include <cstddef>
#include <cstdint>

#include "unit/PresetFields.h"

/*  The three kinds of preset file under libFuzzer. Every input is a file a user might pick
    with a panel's LOAD or from its preset menu: it goes to disk, through the reader the panels
    use and, when the reader takes it, into the stage the panel drives, by each way the panel
    loads. One stage takes every input in turn, as a panel takes file after file. After every
    input the fuzzer checks that
    - a file the reader refuses changes nothing, and the refusal says why;
    - after a file it takes, every setting the panel would save is a finite number within its
      control's range (the ranges the unit tests hold the files to), and the stage plays it:
      a short block through it comes out finite.
    The readers need the engine and the preset files' own code only: no window module. */

/** One input, as libFuzzer hands it over. */
int fuzzPresetFile (testing_support::PresetKind kind, const std::uint8_t* data, std::size_t size);

/** The seed files: what each kind's writer writes for a fresh stage and for stages set to
    distinct values, to every minimum and to every maximum, and a file that once hung the reader,
    in folder/delay, folder/reverb and folder/siren. False when a file could not be written. */
bool writePresetSeeds (const char* folder);
