#!/usr/bin/env bash
# Builds every module, its tests and the libFuzzer targets in one build
# (clang, AddressSanitizer and UndefinedBehaviorSanitizer, the code compiled
# with the fuzzer's coverage, warnings as errors), then runs the whole test
# suite: the unit and end-to-end tests and a short fixed run of every fuzz
# target over its corpus in the tree.
set -euo pipefail
if [ "$*" = --help ]; then
    echo "usage: $0 [--help]"
    echo "Builds the package, its tests and the fuzz targets in ./build-test and runs"
    echo "every test; the output ends with ctest's summary. See README.md."
    exit 0
elif [ $# -ne 0 ]; then
    echo "usage: $0 [--help]" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

build=${ZERUV_TEST_BUILD:-build-test}
jobs=$(nproc)

# -O1 with line tables only: the sanitizers' reports keep file and line, the
# tests run several times faster than at -O0, and the build stays small.
launcher=()
[ -n "${ZERUV_COMPILER_LAUNCHER:-}" ] && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$ZERUV_COMPILER_LAUNCHER" -DCMAKE_C_COMPILER_LAUNCHER="$ZERUV_COMPILER_LAUNCHER")
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DZERUV_SANITIZE=ON -DZERUV_TESTS=ON -DZERUV_FUZZ=ON -DZERUV_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target all zeruv_fuzzers
cd "$build"
# intercept_tls_get_addr=0: the sanitizer runtime's __tls_get_addr hook guesses the
# C library's TLS layout from alignment and, for some memory layouts, has the leak
# checker scan a bogus range and crash at exit (google/sanitizers issue 1322).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --output-on-failure -j "$jobs" --timeout 600
