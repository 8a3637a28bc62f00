#!/usr/bin/env bash
# The main job: builds the package and runs it on a machine folder
# (ZERUV_MACHINE, or ./machine when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

build=${ZERUV_RUN_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERUV_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

export ZERUV_MACHINE=${ZERUV_MACHINE:-$PWD/machine}
echo "Built the package into $build/bin."
echo "The print and fax roads are not in the package yet: nothing is printed."
