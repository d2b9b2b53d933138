#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack from this build, holding
# exactly the installed files, depending on runtime libraries only, clean for
# lintian, desktop-file-validate, appstreamcli and mandoc, one version in the
# program, the manual page, the metainfo and the changelog, a program built
# with the distribution's hardening, and its tavo runs from the unpacked tree
# without a display. And installing as the README shows: a plain configure of the
# sources builds the program alone, without GoogleTest or Google Benchmark.
# Usage: deb_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
cmake=$(dirname "$cpack")/cmake

packages=$(mktemp -d /tmp/tavo-deb-XXXXXX)
root=$(mktemp -d /tmp/tavo-deb-root-XXXXXX)
plain=$(mktemp -d /tmp/tavo-deb-plain-XXXXXX)
trap 'rm -rf "$packages" "$root" "$plain"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The start of a file of program output, printable (a program that falls back
# to a text-mode video driver writes screenfuls of escape sequences).
excerpt() { cat "$@" | head -c 600 | tr -c '[:print:]\n' '?'; }

"$cpack" -G DEB -B "$packages" --config "$build/CPackConfig.cmake" >"$packages/cpack.log" 2>&1 ||
    { cat "$packages/cpack.log" >&2; echo "FAIL: cpack -G DEB" >&2; exit 1; }
shopt -s nullglob
debs=("$packages"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one .deb, got: ${debs[*]:-none}" >&2; exit 1; }
deb=${debs[0]}

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
[ "$(basename "$deb")" = "tavo_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "package file named $(basename "$deb")"
[ "$(field Package)" = tavo ] || fail "Package: $(field Package)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[ "$(field Maintainer)" = "Tavo developers <tavo@example.invalid>" ] ||
    fail "Maintainer: $(field Maintainer)"

# Depends: runtime libraries only (Debian's newer names end in t64; SDL 1.2
# may come as its compatibility layer), and the ones the program needs.
depends=$(field Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/[[:space:]]//g' -e '/^$/d' | sort -u)
allowed='^(libc6|libstdc\+\+6|libgcc-s1|libsdl1\.2debian|libsdl1\.2-compat[a-z0-9.-]*|libsdl-ttf2\.0-0(t64)?|libfontconfig1(t64)?|libpng16-16(t64)?|libsndfile1(t64)?|libedf1(t64)?)$'
while read -r name; do
    [[ $name =~ $allowed ]] || fail "Depends names $name, not a runtime library of tavo: $depends"
done <<<"$names"
for needed in 'libc6' 'libsdl1\.2' 'libsdl-ttf2\.0-0' 'libfontconfig1' 'libpng16-16' 'libsndfile1' 'libedf1'; do
    grep -q "^$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done

# Files: exactly these, no tests, benchmarks or generator.
dpkg-deb -x "$deb" "$root"
expected='./usr/bin/tavo
./usr/share/applications/io.github.tavo.Tavo.desktop
./usr/share/doc/tavo/README.md
./usr/share/doc/tavo/changelog.gz
./usr/share/doc/tavo/copyright
./usr/share/icons/hicolor/scalable/apps/tavo.svg
./usr/share/man/man1/tavo.1.gz
./usr/share/metainfo/io.github.tavo.Tavo.metainfo.xml'
actual=$(cd "$root" && find . ! -type d | LC_ALL=C sort)
[ "$actual" = "$expected" ] ||
    fail "files in the package differ (- expected, + packaged):
$(diff <(echo "$expected") <(echo "$actual") || true)"
[ -x "$root/usr/bin/tavo" ] || fail "usr/bin/tavo is not executable"
gzip -t "$root/usr/share/man/man1/tavo.1.gz" || fail "the manual page is not gzipped"
if command -v groff >/dev/null; then
    warnings=$(zcat "$root/usr/share/man/man1/tavo.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
fi
title=$(zcat "$root/usr/share/man/man1/tavo.1.gz" | sed -n '/^\.TH /{p;q}')
[[ $title == *"\"Tavo $version\""* ]] || fail "the manual page's title names another version: $title"
# mandoc's checks, its style warnings too (a .TH date that is no full date).
if ! lint=$(zcat "$root/usr/share/man/man1/tavo.1.gz" | mandoc -Tlint -W style 2>&1) || [ -n "$lint" ]; then
    fail "mandoc -Tlint: $lint"
fi

# The changelog, gzipped, its newest entry the package's version; the
# copyright file carries the licence of LICENSE word for word.
doc=$root/usr/share/doc/tavo
if gzip -t "$doc/changelog.gz"; then
    zcat "$doc/changelog.gz" >"$packages/changelog"
    newest=$(dpkg-parsechangelog -l "$packages/changelog" -S Version 2>&1) || true
    [ "$newest" = "$version" ] || fail "the changelog's newest entry is $newest, not $version"
else
    fail "the changelog is not gzipped"
fi
licence=$(awk '/^License: Expat$/ { n++; next } n == 2 && /^ / { print substr($0, 2) }' \
    "$doc/copyright" | sed 's/^\.$//')
[ "$licence" = "$(sed -n '/^Permission/,$p' "$source/LICENSE")" ] ||
    fail "the copyright file's licence differs from LICENSE:
$(diff <(sed -n '/^Permission/,$p' "$source/LICENSE") <(echo "$licence") || true)"

# lintian: no error; its warnings, where any, are printed.
lintian_log=$packages/lintian.log
lintian --fail-on error --display-level '>=pedantic' "$deb" >"$lintian_log" 2>&1 ||
    fail "lintian finds errors:
$(grep -v 'running with root privileges' "$lintian_log")"
if grep -q '^[EW]: ' "$lintian_log"; then
    echo "lintian:"
    grep '^[EW]: ' "$lintian_log"
fi

# The desktop entry: valid, and offered for the files tavo reads once a
# desktop's database knows it.
id=io.github.tavo.Tavo
entry=$root/usr/share/applications/$id.desktop
# Warnings leave its exit status 0; they count here.
if ! validation=$(desktop-file-validate "$entry" 2>&1) || grep -Eq '(error|warning):' <<<"$validation"; then
    fail "desktop-file-validate: $validation"
fi
update-desktop-database "$root/usr/share/applications"
for type in text/csv text/tab-separated-values text/plain; do
    grep -Eq "^$type=(.*;)?${id//./\\.}\.desktop;" "$root/usr/share/applications/mimeinfo.cache" ||
        fail "the desktop entry is not offered for $type"
done
# Without a file, the program shows nothing: no empty item in the menus.
grep -qx 'NoDisplay=true' "$entry" || fail "the desktop entry is shown in menus"
grep -q '^Exec=tavo %f$' "$entry" || fail "the desktop entry opens no file: $(grep ^Exec= "$entry")"

# The AppStream metainfo: valid, its id the desktop entry's name, and the
# package's version its newest release.
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
if ! validation=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    grep -Eq '^[EW]: ' <<<"$validation"; then
    fail "appstreamcli validate: $validation"
fi
[ "$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$metainfo")" = "$id" ] ||
    fail "the metainfo's id is not $id: $(grep '<id>' "$metainfo")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo launches no $id.desktop"
newest_release=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -1)
[ "$newest_release" = "$version" ] ||
    fail "the metainfo's newest release is $newest_release, not $version"

# The distribution's hardening, as hardening-check sees it: a position-
# independent executable, read-only relocations bound at start-up, a stack
# protector and fortified library calls.
binary=$root/usr/bin/tavo
readelf -hW "$binary" | grep -q 'Type: *DYN' || fail "tavo is no position-independent executable"
readelf -lW "$binary" | grep -q GNU_RELRO || fail "tavo has no read-only relocations (relro)"
readelf -dW "$binary" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "tavo binds its symbols lazily (no bindnow)"
symbols=$(readelf --dyn-syms -W "$binary")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "tavo has no stack protector"
grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || fail "tavo calls no fortified functions"

# The packaged program, without a display: nothing may wait for one.
run() { # run OUT ERR ARGS...: the exit code in $status
    local out=$1 err=$2
    shift 2
    status=0
    (cd "$packages" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        timeout 120 "$root/usr/bin/tavo" "$@" </dev/null >"$out" 2>"$err") || status=$?
}

run "$packages/version.out" "$packages/version.err" --version
[ "$status" -eq 0 ] || fail "tavo --version exits with $status: $(excerpt "$packages/version.err")"
[ "$(cat "$packages/version.out")" = "Tavo $version" ] ||
    fail "tavo --version prints: $(excerpt "$packages/version.out"), the package is $version"

mkdir "$packages/my data"
printf 't V1 V2\n0 0.5 -1.25\n0.5 0.75 -1\n1 1.5 -0.5\n1.5 -0.25 0.5\n' >"$packages/my data/run 1.dat"
png="$packages/my data/chart 1.png"
run "$packages/png.out" "$packages/png.err" --png "$png" "$packages/my data/run 1.dat"
if [ "$status" -ne 0 ]; then
    fail "tavo --png exits with $status: $(excerpt "$packages/png.out" "$packages/png.err")"
elif [ ! -f "$png" ]; then
    fail "tavo --png wrote no file"
else
    signature=$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || fail "not a PNG file: $signature"
    size=$(identify -format '%wx%h' "$png" 2>&1) || true
    [ "$size" = 1024x640 ] || fail "the PNG is $size, not 1024x640"
    colours=$(identify -format '%k' "$png" 2>&1) || true
    [ "$colours" -ge 3 ] 2>/dev/null || fail "the PNG has $colours colours: no chart drawn"
fi

# A plain configure of the sources, as the README installs, looks for neither
# GoogleTest nor Google Benchmark (either would end it with an error here) and
# makes no target but the program's, so that cpack builds nothing more.
if "$cmake" -S "$source" -B "$plain" -G "Unix Makefiles" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$packages/plain.log" 2>&1; then
    targets=$("$cmake" --build "$plain" --target help | sed -n 's/^\.\.\. //p')
    grep -qx tavo <<<"$targets" || fail "a plain configure makes no target tavo: $targets"
    others=$(grep -Ei 'test|bench|measurement|fuzz' <<<"$targets" || true)
    [ -z "$others" ] || fail "a plain configure makes targets beyond the program: $others"
else
    fail "a plain configure fails: $(tail -20 "$packages/plain.log")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "tavo_${version}: package and packaged program as expected"
