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

# The queues, as the installer will add them; a queue already there is kept.
# ERROR_PRINTER_ALREADY_EXISTS is 1802.
add_queue() {
    local queue=$1 driver=$2 data
    data=$(mktemp)
    echo "$queue" >"$data"
    local out rc=0
    out=$("$bin/zeruv-fixture" add-queue --driver "$queue" --queue "$queue" \
        --driver-file "$bin/$driver.so=$driver.dll" --data-file "$data=$driver.dat" \
        --config-file "$bin/$driver.so=${driver}UI.dll" 2>&1) || rc=$?
    rm -f "$data"
    if [ "$rc" -ne 0 ] && ! grep -q "error 1802" <<<"$out"; then
        echo "$out" >&2
        return 1
    fi
}

printer="ZE-RUV Printer"
add_queue "$printer" PrintRender
echo "Printer queue \"$printer\" (PrintRender):"
"$bin/zeruv-print" -p "$printer" --test-page --paper A4
