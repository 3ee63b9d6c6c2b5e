#!/usr/bin/env bash
# Runs the on-screen test suites as a busy machine runs them: several processes of the test
# program at once, each on a virtual screen and in a HOME of its own, all sharing two cores, round
# after round, until every suite has passed the number of times in a row asked for, or one fails.
# Not a stage of the test command: a tool to show that the suites hold under load.
#
# Usage: on-screen-under-load.sh <test program> [passes in a row] [processes] [cores] [suites...]
#   passes in a row  how many times running each suite must pass without a failure (20)
#   processes        how many run at once (3)
#   cores            the cores they share, as taskset takes them (the last two of the machine)
#   suites           the suites (every suite named ...OnScreen), or a test filter with a dot
# A failed run's output is kept in the folder printed at the end; the exit status is 1 when any
# run failed.
set -uo pipefail

program="$(realpath "${1:?usage: on-screen-under-load.sh <test program> [passes] [processes] [cores] [suites...]}")"
wanted="${2:-20}"
processes="${3:-3}"
last=$(($(nproc) - 1))
cores="${4:-$((last > 0 ? last - 1 : 0)),$last}"
shift $(($# < 4 ? $# : 4))

suites=("$@")
if [ ${#suites[@]} -eq 0 ]; then
    mapfile -t suites < <("$program" --gtest_list_tests | sed -n 's/^\([A-Za-z0-9_/]*OnScreen\)\..*/\1/p' | sort -u)
fi

logs="$(mktemp -d)"
declare -A passes
for suite in "${suites[@]}"; do passes[$suite]=0; done

# One run of a suite, on its own screen, in its own HOME; its output kept in the log folder.
run_one() {
    local suite="$1" log="$2" home filter
    # A suite's name alone runs all of it; a name with a test's part runs what it names.
    case "$suite" in *.*) filter="$suite" ;; *) filter="$suite.*" ;; esac
    home="$(mktemp -d)"
    HOME="$home" taskset -c "$cores" xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$program" --gtest_filter="$filter" >"$log" 2>&1
    local status=$?
    # A filter that names no test runs nothing, and that is no pass.
    grep -q '^\[  PASSED  \] [1-9]' "$log" || status=1
    rm -rf "$home"
    return $status
}

failures=0
round=0
echo "each of ${#suites[@]} suites to pass $wanted times in a row; $processes at once on cores $cores"

while :; do
    pending=()
    for suite in "${suites[@]}"; do
        [ "${passes[$suite]}" -lt "$wanted" ] && pending+=("$suite")
    done
    [ ${#pending[@]} -eq 0 ] && break
    round=$((round + 1))

    # The suites still short of their count, each several times over, run so many at once.
    queue=()
    for suite in "${pending[@]}"; do
        for ((i = 0; i < processes; ++i)); do queue+=("$suite"); done
    done

    started=$SECONDS
    for ((first = 0; first < ${#queue[@]}; first += processes)); do
        pids=()
        names=()
        for ((i = first; i < first + processes && i < ${#queue[@]}; ++i)); do
            suite="${queue[$i]}"
            log="$logs/$(echo "$suite" | tr '/' '-')-round$round-$i.log"
            run_one "$suite" "$log" &
            pids+=($!)
            names+=("$suite|$log")
        done
        for j in "${!pids[@]}"; do
            suite="${names[$j]%%|*}"
            log="${names[$j]#*|}"
            if wait "${pids[$j]}"; then
                passes[$suite]=$((passes[$suite] + 1))
                rm -f "$log"
            else
                failures=$((failures + 1))
                echo "FAILED: $suite (after ${passes[$suite]} passes in a row), output in $log"
                grep -E '^\[  FAILED  \]|Failure|unlike' "$log" | head -5 | sed 's/^/    /'
                passes[$suite]=0
            fi
        done
    done

    echo "round $round ($((SECONDS - started)) s):"
    for suite in "${suites[@]}"; do echo "  $suite: ${passes[$suite]} in a row"; done
    [ "$failures" -gt 0 ] && break
done

echo "failed runs: $failures; logs of failed runs in $logs"
[ "$failures" -eq 0 ]
