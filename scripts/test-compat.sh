#!/usr/bin/env bash
# Builds Tavo against SDL 1.2's compatibility layer on SDL 2 (sdl12-compat,
# the only SDL 1.2 of newer Debian releases) and runs the unit, component,
# end-to-end, valgrind and package tests with it, on a machine whose
# installed SDL 1.2 is the classic one. Non-zero on any failure.
#
# The machine's SDL 1.2 packages stay as they are: the layer's packages
# (libsdl1.2-compat, -shim, -dev) are downloaded and unpacked into
# build-compat/root, pkg-config is pointed there, and LD_LIBRARY_PATH makes
# libSDL-1.2.so.0 the layer's for the program, the tests and SDL_ttf alike.
# Only SDL 2's library is installed with apt (it conflicts with nothing).
# Sanitizers and fuzzing are left to ./test.sh. Run again, it reuses the
# unpacked layer and the build where nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh --test --compat
jobs=$(nproc)
step() { printf '\n== %s\n' "$*"; }
fail() { echo "test-compat: $*" >&2; exit 1; }

area=$PWD/build-compat
work=$(mktemp -d /tmp/tavo-compat-XXXXXX)
trap 'rm -rf "$work"' EXIT
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
layer=(libsdl1.2-compat libsdl1.2-compat-shim libsdl1.2-compat-dev)

step "SDL 1.2's compatibility layer, unpacked into $area/root"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
download() {
    # As root, apt would fall back from its sandbox user with a warning.
    local as_root=()
    [[ $(id -u) -eq 0 ]] && as_root=(-o APT::Sandbox::User=root)
    (cd "$work" && apt-get download "${as_root[@]}" "${layer[@]}")
}
if download || { "${sudo[@]}" apt-get update && download; }; then
    debs=("$work"/*.deb)
    packages=$(printf '%s\n' "${debs[@]##*/}" | LC_ALL=C sort)
    if [[ $packages != "$(cat "$area/root/.packages" 2>/dev/null)" ]]; then
        mkdir -p "$area"
        rm -rf "$area/root.new"
        for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$area/root.new"; done
        echo "$packages" >"$area/root.new/.packages"
        rm -rf "$area/root"
        mv "$area/root.new" "$area/root"
    fi
else
    [[ -f $area/root/.packages ]] || fail "cannot download ${layer[*]}"
    echo "test-compat: no download; using the layer unpacked before" >&2
fi
cat "$area/root/.packages"

# pkg-config files for the layer and for the system's SDL_ttf (built for SDL
# 1.2, linked to libSDL-1.2.so.0), with include paths that reach the layer's
# headers only: SDL_ttf.h is copied apart from the classic SDL headers, so
# that its "SDL.h" is the layer's. Rewritten only when they change, so that a
# second run rebuilds nothing.
lib=$area/root/usr/lib/$triplet
[[ -e $lib/sdl12-compat/libSDL-1.2.so.0 && -e $lib/pkgconfig/sdl.pc ]] ||
    fail "the unpacked packages lack libSDL-1.2.so.0 or sdl.pc: $area/root"
ttf_pc=$(pkg-config --variable=pcfiledir SDL_ttf)/SDL_ttf.pc
ttf_h=$(pkg-config --variable=includedir SDL_ttf)/SDL/SDL_ttf.h
mkdir -p "$area/pkgconfig" "$area/ttf/SDL"
keep() { cmp -s "$1" "$2" || cp -p "$1" "$2"; }
sed -e "s#^libdir=.*#libdir=$lib#" -e "s#^includedir=.*#includedir=$area/root/usr/include#" \
    "$lib/pkgconfig/sdl.pc" >"$work/sdl.pc"
sed -e "s#^includedir=.*#includedir=$area/ttf#" "$ttf_pc" >"$work/SDL_ttf.pc"
keep "$work/sdl.pc" "$area/pkgconfig/sdl.pc"
keep "$work/SDL_ttf.pc" "$area/pkgconfig/SDL_ttf.pc"
keep "$ttf_h" "$area/ttf/SDL/SDL_ttf.h"
export PKG_CONFIG_PATH=$area/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
flags=$(pkg-config --cflags --libs sdl SDL_ttf)
[[ $flags == *"-I$area/root/usr/include/SDL"* && $flags != *"-I/usr/include/SDL"* ]] ||
    fail "pkg-config does not resolve sdl to the layer: $flags"

step "Release build against the layer, in $area/build"
build=$area/build
configure() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVO_TESTS=ON -DTAVO_E2E=ON -DTAVO_BENCH=OFF
}
configure
# CMake keeps what pkg-config found: a folder configured another way starts anew.
if ! grep -q "^pkgcfg_lib_SDL_SDL:FILEPATH=$lib/" "$build/CMakeCache.txt"; then
    rm -rf "$build"
    configure
    grep -q "^pkgcfg_lib_SDL_SDL:FILEPATH=$lib/" "$build/CMakeCache.txt" ||
        fail "CMake did not link SDL from $lib"
fi
cmake --build "$build" -j"$jobs"

step "libSDL-1.2.so.0 is the layer's for the program, the tests and SDL_ttf"
export LD_LIBRARY_PATH=$lib/sdl12-compat${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
compat=$(readlink -f "$lib/sdl12-compat/libSDL-1.2.so.0")
resolved() { # resolved FILE NAME: the file that the loader takes for NAME
    ldd "$1" | awk -v name="$2" '$1 == name { print $3 }'
}
ttf=$(resolved "$build/app/tavo" libSDL_ttf-2.0.so.0)
[[ -n $ttf ]] || fail "tavo does not load SDL_ttf"
checked=0
for file in "$build/app/tavo" "$ttf" "$build"/tests/*_tests; do
    readelf -d "$file" | grep -q 'NEEDED.*\[libSDL-1\.2\.so\.0\]' || continue
    got=$(resolved "$file" libSDL-1.2.so.0)
    [[ -n $got && $(readlink -f "$got") == "$compat" ]] ||
        fail "$file loads libSDL-1.2.so.0 from '${got:-nowhere}', not $compat"
    checked=$((checked + 1))
done
[[ $checked -ge 3 ]] || fail "only $checked programs and libraries need libSDL-1.2.so.0"
# And at run time (the layer opens SDL 2 itself), without a display.
source=$PWD
(cd "$work" && env -u DISPLAY LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld" \
    "$build/app/tavo" --png chart.png "$source/examples/TAVO.DAT" >/dev/null)
inits=$(cat "$work"/ld.* | sed -n 's/.*calling init: //p')
grep -Fqx "$lib/sdl12-compat/libSDL-1.2.so.0" <<<"$inits" ||
    fail "tavo did not start the layer's libSDL-1.2.so.0: $inits"
[[ $(grep -c 'libSDL-1\.2\.so' <<<"$inits") -eq 1 ]] || fail "two SDL 1.2 libraries: $inits"
grep -q '/libSDL2-2\.0\.so\.0$' <<<"$inits" || fail "the layer did not open SDL 2: $inits"
echo "$compat, on $(grep '/libSDL2-2\.0\.so\.0$' <<<"$inits")"

step "Unit, component, end-to-end, valgrind and package tests"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
step "All tests passed against SDL 1.2's compatibility layer ($SECONDS s)"
