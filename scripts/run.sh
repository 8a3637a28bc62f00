#!/usr/bin/env bash
# The main job: builds the package, sets up a machine folder (ZERUV_MACHINE,
# or ./machine when unset) with the printer and fax queues, prints the
# built-in test page to the printer queue and a two-page document to the fax
# queue, and reports each job's spool file, pages and bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

build=${ZERUV_RUN_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERUV_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
bin=$PWD/$build/bin

export ZERUV_MACHINE=${ZERUV_MACHINE:-$PWD/machine}
mkdir -p "$ZERUV_MACHINE"
echo "Machine: $ZERUV_MACHINE"


# The queues (as the installer will add them), the test page to the printer
# queue and a two-page document to the fax queue, each job reported.
"$bin/zeruv-run" "$bin"
