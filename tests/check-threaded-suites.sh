#!/usr/bin/env bash
# The ThreadSanitizer stage runs the tests labelled "threads": the suites whose name ends in
# "Concurrency". A test that starts a thread in any other suite would never run under it, so
# this check fails on every line that starts a thread outside such a suite, helpers included.
set -euo pipefail
[ "$#" -gt 0 ] || { echo "usage: check-threaded-suites.sh <test source folder>..." >&2; exit 2; }
status=0
for dir in "$@"; do
    for file in "$dir"/*.cpp "$dir"/*.h; do
        [ -e "$file" ] || continue
        awk '
            FNR == 1 { suite = "" }
            match ($0, /^[ \t]*TEST(_F|_P)?[ \t]*\([ \t]*[A-Za-z0-9_]+/) {
                suite = substr ($0, RSTART, RLENGTH)
                sub (/^[^(]*\([ \t]*/, "", suite)
            }
            {
                code = $0
                sub (/\/\/.*/, "", code)
            }
            code !~ /^[ \t]*#/ && code ~ /std::(j?thread|async)([^A-Za-z0-9_:]|$)|juce::Thread([^A-Za-z0-9_]|$)|ThreadPool/ {
                if (suite !~ /Concurrency$/) {
                    printf "%s:%d: starts a thread outside a ...Concurrency suite (%s)\n", FILENAME, FNR, (suite == "" ? "no test" : suite)
                    bad = 1
                }
            }
            END { exit bad }
        ' "$file" || status=1
    done
done
exit "$status"
