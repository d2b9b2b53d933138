#!/usr/bin/env bash
# Installs the Debian packages Tavo needs to build, run, test and benchmark.
# Idempotent: asks apt only for what is missing, and updates the package
# lists at most once per machine.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-ttf2.0-dev libfontconfig-dev fonts-dejavu-core
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick libx11-dev
  clang libclang-rt-14-dev valgrind time
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi

stamp=/var/lib/apt/periodic/tavo-setup-updated
if [[ ! -e $stamp ]]; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" mkdir -p "$(dirname "$stamp")"
  "${sudo[@]}" touch "$stamp"
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
