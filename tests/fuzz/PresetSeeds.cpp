// Writes the preset fuzzers' seed files into the folder it is given (see PresetFuzzing.h).

#include "PresetFuzzing.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2 || !writePresetSeeds (argv[1]))
    {
        std::fprintf (stderr, "usage: %s <folder>: writes <folder>/delay, reverb and siren\n", argv[0]);
        return 1;
    }

    return 0;
}
