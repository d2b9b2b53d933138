#!/usr/bin/env bash
# Installs the Debian packages Tavo needs.
#   scripts/setup.sh          what building and running need
#   scripts/setup.sh --test   that, and what the tests, benchmarks and the
#                             Debian package add (and the package's checkers:
#                             lintian, desktop-file-validate, appstreamcli for
#                             the metainfo, mandoc for the manual page)
#   --compat (with either)    also SDL 2's library, which SDL 1.2's
#                             compatibility layer runs on (scripts/test-compat.sh
#                             unpacks the layer itself into its build folder)
# Idempotent: asks apt only for what is missing, and updates the package
# lists at most once per machine. Works as root or through sudo.
set -euo pipefail

with_tests=false
with_sdl2=false
for option in "$@"; do
    case "$option" in
    --test) with_tests=true ;;
    --compat) with_sdl2=true ;;
    *)
        echo "usage: scripts/setup.sh [--test] [--compat]" >&2
        exit 2
        ;;
    esac
done

installed() { [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true) == "install ok installed" ]]; }
# Has apt a version of the package to install (not merely a name another provides)?
available() {
    local candidate
    candidate=$(LC_ALL=C apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p')
    [[ -n $candidate && $candidate != "(none)" ]]
}

# as_root WHAT: root runs apt itself, anyone else through sudo.
sudo=()
as_root() {
    if [[ $(id -u) -ne 0 && ${#sudo[@]} -eq 0 ]]; then
        command -v sudo >/dev/null || { echo "setup: need root or sudo to $1" >&2; exit 1; }
        sudo=(sudo)
    fi
}

stamp=/var/lib/apt/periodic/tavo-setup-updated
update_once() {
    [[ -e $stamp ]] && return
    as_root "update the package lists"
    "${sudo[@]}" apt-get update
    "${sudo[@]}" mkdir -p "$(dirname "$stamp")"
    "${sudo[@]}" touch "$stamp"
}

# SDL 1.2: newer Debian releases ship it only as the compatibility layer on
# SDL 2, libsdl1.2-compat-dev. The two conflict: keep whichever is installed,
# and choose the compatibility layer only where the original is gone.
sdl=libsdl1.2-dev
if installed libsdl1.2-compat-dev; then
    sdl=libsdl1.2-compat-dev
elif ! installed libsdl1.2-dev; then
    update_once
    if ! available libsdl1.2-dev && available libsdl1.2-compat-dev; then
        sdl=libsdl1.2-compat-dev
    fi
fi

packages=(
    build-essential cmake pkg-config
    "$sdl" libsdl-ttf2.0-dev libfontconfig-dev fonts-dejavu-core libpng-dev
    # Sound files (WAV, AIFF, FLAC, ...) and biosignal recordings (EDF, BDF);
    # each brings its runtime library.
    libsndfile1-dev libedf-dev
)
if $with_tests; then
    packages+=(
        googletest libgtest-dev libbenchmark-dev
        xvfb xdotool x11-utils imagemagick libx11-dev libxtst-dev libxdamage-dev
        clang libclang-rt-14-dev valgrind time
        dpkg-dev file lintian desktop-file-utils appstream mandoc
    )
fi
$with_sdl2 && packages+=(libsdl2-2.0-0)

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root "install: ${missing[*]}"
update_once
echo "setup: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
