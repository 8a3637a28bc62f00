#!/usr/bin/env bash
# The main job: builds the package, sets up a machine folder (ZERUV_MACHINE,
# or ./machine when unset), installs the package there with the installer
# engine (printer and fax queues for a network printer), prints the
# built-in test page to the printer queue and a two-page document to the fax
# queue, and reports each job's spool file, pages and bytes, with pictures of
# every page in the machine's "report" folder.
#
#   ./scripts/run.sh [--language WORD]
#   ./scripts/run.sh --uninstall
#
# installs in the language WORD (one of the installer's language words, such
# as German or Simplified_Chinese; English when not given). With --uninstall
# it uninstalls the package from the same machine as a user does and prints
# what the machine still holds of it.
set -euo pipefail
cd "$(dirname "$0")/.."

language=English
uninstall=no
if [ $# -eq 2 ] && [ "$1" = --language ]; then
    language=$2
elif [ $# -eq 1 ] && [ "$1" = --uninstall ]; then
    uninstall=yes
elif [ $# -ne 0 ]; then
    echo "usage: $0 [--language WORD | --uninstall]" >&2
    exit 2
fi

export ZERUV_MACHINE=${ZERUV_MACHINE:-$PWD/machine}
# A machine folder that cannot be used ends the run before the build (the
# main job checks the same again).
if [ -e "$ZERUV_MACHINE" ] && [ ! -d "$ZERUV_MACHINE" ]; then
    echo "zeruv-run: the machine folder $ZERUV_MACHINE is a file, not a folder" >&2
    exit 1
fi
if [ -d "$ZERUV_MACHINE" ] && [ ! -w "$ZERUV_MACHINE" ]; then
    echo "zeruv-run: the machine folder $ZERUV_MACHINE is not writable" >&2
    exit 1
fi

./scripts/install-deps.sh

build=${ZERUV_RUN_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZERUV_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
bin=$PWD/$build/bin

# The install, the test page to the printer queue and a two-page document to
# the fax queue, each job reported; with --uninstall the package taken off
# the same machine from its uninstall entry, and what the machine still
# holds of it against the fresh machine.
if [ "$uninstall" = yes ]; then
    "$bin/zeruv-run" "$bin" --uninstall
else
    "$bin/zeruv-run" --language "$language" "$bin"
fi
