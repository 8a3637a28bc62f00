#!/usr/bin/env bash
# Builds every module and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

build=${ZERUV_TEST_BUILD:-build-test}
jobs=$(nproc)

# Every libFuzzer target, built with clang and the code under test
# instrumented, runs a short fixed number of inputs over its corpus in the
# tree (ZERUV_FUZZ_RUNS each); a crash fails the run once the test suite
# below has run too.
fuzz_status=0
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  fuzz_build=${ZERUV_FUZZ_BUILD:-build-fuzz}
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZERUV_SANITIZE=ON -DZERUV_TESTS=OFF -DZERUV_FUZZ=ON >/dev/null
  cmake --build "$fuzz_build" -j "$jobs" --target zeruv_fuzzers
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$fuzz_build" -L fuzz --output-on-failure -j "$jobs" ||
    fuzz_status=$?
else
  echo "clang not found: the fuzz targets are not run"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZERUV_SANITIZE=ON -DZERUV_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
# intercept_tls_get_addr=0: the sanitizer runtime's __tls_get_addr hook guesses the
# C library's TLS layout from alignment and, for some memory layouts, has the leak
# checker scan a bogus range and crash at exit (google/sanitizers issue 1322).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --output-on-failure -j "$jobs" --timeout 600
if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzz targets failed (see above)"
  exit "$fuzz_status"
fi
