#!/usr/bin/env bash
# Builds every module and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

build=${ZERUV_TEST_BUILD:-build-test}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZERUV_SANITIZE=ON -DZERUV_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
# intercept_tls_get_addr=0: the sanitizer runtime's __tls_get_addr hook guesses the
# C library's TLS layout from alignment and, for some memory layouts, has the leak
# checker scan a bogus range and crash at exit (google/sanitizers issue 1322).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --output-on-failure -j "$jobs" --timeout 600
