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
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --output-on-failure -j "$jobs" --timeout 600
