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
# as German or Simplified_Chinese; English when not given), a new machine
# being a Windows of that language. With --uninstall
# it uninstalls the package from the same machine as a user does and prints
# what the machine still holds of it.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: $0 [--language WORD | --uninstall | --help]"
language=English
uninstall=no
if [ $# -ge 1 ] && [[ " $* " == *" --help "* ]]; then
    echo "$usage"
    echo "Builds the package in ./build, installs it on the machine in the folder"
    echo "ZERUV_MACHINE names (./machine when unset) and walks through it as its user"
    echo "does, in the installer's language WORD (English when not given) on a new"
    echo "machine that is a Windows of that language; with"
    echo "--uninstall takes it off the same machine instead. The last line names the"
    echo "report page. See README.md."
    exit 0
elif [ $# -eq 2 ] && [ "$1" = --language ]; then
    language=$2
elif [ $# -eq 1 ] && [ "$1" = --uninstall ]; then
    uninstall=yes
elif [ $# -ne 0 ]; then
    echo "$usage" >&2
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
    if findmnt -rno OPTIONS -T "$ZERUV_MACHINE" 2>/dev/null | tr , '\n' | grep -qx ro; then
        echo "zeruv-run: the machine folder $ZERUV_MACHINE is read-only" >&2
    else
        echo "zeruv-run: the machine folder $ZERUV_MACHINE is not writable" >&2
    fi
    exit 1
fi
# Nor is a machine another run is using built for (the main job says the
# same, and is the one that keeps the machine to one run).
lock=$ZERUV_MACHINE/main-job.lock
if [ -f "$lock" ] && ! flock -n "$lock" true; then
    echo "zeruv-run: the machine $ZERUV_MACHINE is in use by another run of the main command" \
         "(process $(cat "$lock")); wait for it to end, or name another machine folder with ZERUV_MACHINE" >&2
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
