#!/usr/bin/env bash
# Installs the Debian packages the package needs to build, test and run.
# Idempotent and quiet when everything is already there.
#
#   ./scripts/install-deps.sh [--help]
set -euo pipefail

usage="usage: $0 [--help]"
if [ $# -eq 1 ] && [ "$1" = --help ]; then
    echo "$usage"
    echo "Installs the Debian packages the package needs to build, test and run"
    echo "(with sudo when not run as root); says nothing when all are there."
    exit 0
elif [ $# -ne 0 ]; then
    echo "$usage" >&2
    exit 2
fi

packages=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libjbig-dev jbigkit-bin
  libtiff-dev libtiff-tools
  libpng-dev zlib1g-dev
  libcairo2-dev libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev libicu-dev libphonenumber-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation
  fonts-wqy-zenhei
  libpugixml-dev libxml2-utils
  binutils-mingw-w64-x86-64 cpp
  liblnk-utils
  python3-vobject
  snmpd
  clang libclang-rt-dev
  chromium-headless-shell
  # The road benchmark's other programs (with jbigkit-bin and libtiff-tools).
  ghostscript
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
