#!/usr/bin/env bash
# Builds and runs every test: the Release suite (unit tests, host test, window test under Xvfb),
# the Windows build's tests under Wine, the audio tests again under AddressSanitizer +
# UndefinedBehaviorSanitizer, the threading tests under ThreadSanitizer, and the fuzzers of the
# session and the preset files for a bounded time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh" --windows

jobs="$(nproc)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# The compiler cache may reuse files compiled against the precompiled framework headers.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
fuzz_seconds="${FENMARQ_FUZZ_SECONDS:-60}"
status=0
passed=0
failed=0

# Each stage's heading is preceded by the time the one before it took: wall clock, and the
# processor time its commands spent (what a machine with fewer cores would wait for).
stage_name=
stage_start=$SECONDS
stage_cpu=0
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
# The processor time of the commands run so far, into cpu_now ("times" in this shell: a
# subshell's counts none).
cpu_seconds() {
    times >"$times_file"
    cpu_now="$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$times_file")"
}
stage_time() {
    [ -n "$stage_name" ] || return 0
    cpu_seconds
    echo "--- $stage_name: $((SECONDS - stage_start)) s, $((cpu_now - stage_cpu)) s of processor time"
    stage_cpu="$cpu_now"
}
stage() { stage_time; stage_name="$*"; stage_start=$SECONDS; echo; echo "=== $*"; }
# Runs one test stage, counting it; a failed stage fails the whole run but the others still run.
run_stage() {
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
}

stage "Formatting"
# Every tracked source file is as the project's .clang-format writes it (tables may opt out).
run_stage bash -c 'cd "$1" && git ls-files "*.cpp" "*.h" | xargs clang-format --dry-run --Werror' _ "$root"

stage "Release build"
# Every target, the sound stages' boundary check (engine/dsp/CMakeLists.txt) among them. Each
# suite's tests share a process, as they do under the sanitizers below.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DFENMARQ_TESTS_BY_SUITE=ON "${launcher[@]}" >/dev/null
cmake --build "$root/build" -j"$jobs"

stage "Release tests"
# Window tests need a display: the whole suite runs under one virtual screen of a fixed size.
run_stage xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

stage "Windows build (MinGW-w64)"
# Both deliverables, the host test and the unit tests cross-built for 64-bit Windows, on libpng
# and libjpeg built for it from Debian's source packages (scripts/windows-libraries.sh).
"$root/scripts/windows-libraries.sh" "$root/build-windows/windows-libraries" "$jobs"
cmake -S "$root" -B "$root/build-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DFENMARQ_LINUX_HOST_TEST="$root/build/tests/host/FenmarqHostTest_artefacts/Release/FenmarqHostTest" >/dev/null
cmake --build "$root/build-windows" --target FenmarqSiren_Standalone FenmarqSiren_VST3 FenmarqHostTest FenmarqTests \
    -j"$jobs"

stage "Windows tests under Wine"
# The unit tests, the host test against the Windows plug-in, the standalone application played
# in its window, sessions carried between the Linux and the Windows plug-in, and what the
# deliverables import and hold; each program under Wine on one virtual screen.
run_stage xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$root/build-windows" --output-on-failure -j"$jobs"
# Each program's own tally, from the run's log.
awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 }
     /^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ tests?,|^[0-9]+ passed, [0-9]+ failed$|^PASS$/ { print "  " test ": " $0 }' \
    "$root/build-windows/Testing/Temporary/LastTest.log" || true

stage "AddressSanitizer + UndefinedBehaviorSanitizer build"
# Each suite's tests share a process: a start under the sanitizers costs more than most tests.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENMARQ_SANITIZE=address,undefined -DFENMARQ_TESTS_BY_SUITE=ON "${launcher[@]}" >/dev/null
cmake --build "$root/build-asan" --target FenmarqTests -j"$jobs"

stage "Tests under AddressSanitizer + UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Headless: the few tests that need a window skip themselves here (they ran above); the host
# test and the standalone's own tests need the plug-in and the application, not built here.
run_stage ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -E '^(HostTest|StandaloneWindow|StandaloneRestart)$'
unset ASAN_OPTIONS UBSAN_OPTIONS

stage "ThreadSanitizer build"
# The engine alone, on the framework modules it uses, with the test files that hold threads.
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENMARQ_SANITIZE=thread -DFENMARQ_ENGINE_ONLY=ON "${launcher[@]}" >/dev/null
cmake --build "$root/build-tsan" --target FenmarqThreadedTests -j"$jobs"

stage "Threading tests under ThreadSanitizer"
# The tests labelled "threads": every suite named "...Concurrency", checked by the Release tests.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
run_stage ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" -L '^threads$' --no-tests=error
unset TSAN_OPTIONS

if [ -f "$root/tests/fuzz/CMakeLists.txt" ]; then
    # Each fuzzer with the folder of its seeds, and an equal share of the time.
    fuzzers=(FenmarqStateFuzzer FenmarqDelayPresetFuzzer FenmarqReverbPresetFuzzer FenmarqSirenPresetFuzzer)
    seeds=(session delay reverb siren)
    stage "Fuzzers: the session and the three preset files (${fuzz_seconds} s in all)"
    # The readers need the engine and the preset files' own code only: no plug-in or window is
    # compiled for them.
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DFENMARQ_FUZZ=ON -DFENMARQ_ENGINE_ONLY=ON -DFENMARQ_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
    cmake --build "$root/build-fuzz" --target "${fuzzers[@]}" FenmarqPresetSeeds -j"$jobs"
    # The session fuzzer starts from small sessions, each preset fuzzer from its writer's files.
    corpus="$(mktemp -d)"
    mkdir -p "$corpus/session"
    cp "$root"/tests/fuzz/corpus/* "$corpus/session"/
    "$root/build-fuzz/tests/fuzz/FenmarqPresetSeeds" "$corpus"
    # An input that runs for seconds is a hang and fails the stage as a crash does; the input
    # that did either is kept for replaying.
    artifacts="$root/build-fuzz/artifacts"
    mkdir -p "$artifacts"
    run_fuzzers() {
        local failures=0
        for i in "${!fuzzers[@]}"; do
            "$root/build-fuzz/tests/fuzz/${fuzzers[$i]}" -max_total_time="$((fuzz_seconds / ${#fuzzers[@]}))" \
                -timeout=5 -rss_limit_mb=4096 -max_len=65536 -dict="$root/tests/fuzz/xml.dict" \
                -artifact_prefix="$artifacts/${fuzzers[$i]}-" "$corpus/${seeds[$i]}" || failures=$((failures + 1))
        done
        [ "$failures" -eq 0 ]
    }
    run_stage run_fuzzers
    rm -rf "$corpus"
fi

stage_time
echo
echo "stages: $passed passed, $failed failed"
exit "$status"
