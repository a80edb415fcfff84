#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) in build-pkg/, checks its control fields and file
# list in a scratch root, then installs it on this machine, runs it, and removes it again.
# CI runs it; it needs root for the install step (skipped with --no-install).
set -euo pipefail
# Under pipefail a reader that stops early (grep -q, head, awk's exit) can fail the pipeline with
# SIGPIPE when the writer is still writing: every reader here reads its input to the end.
cd "$(dirname "$0")/.."
install=1
[ "${1:-}" = --no-install ] && install=0

build_dir=build-pkg
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTESSALY_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build_dir" --target tessaly
rm -f "$build_dir"/tessaly_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^project(tessaly VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$build_dir/tessaly_${version}_amd64.deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not built" >&2; ls "$build_dir"/*.deb >&2 || true; exit 1; }
echo "package.sh: built $deb" >&2

fail() { echo "package.sh: $*" >&2; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tessaly ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
depends=$(field Depends)
# Computed from the libraries the programs link (dpkg-shlibdeps), so each one they need is named.
# A library's package may list it under /lib or under /usr/lib (the merged /usr).
for lib in $(objdump -p "$build_dir/tessaly" "$build_dir/tessaly-render" | awk '/NEEDED/ {print $2}'); do
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !seen {print $NF; seen = 1}')
  pkg=$({ dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || true; } |
        awk -F: 'NR == 1 {print $1}')
  [ -z "$pkg" ] || grep -q "$pkg" <<<"$depends" || fail "Depends lacks $pkg ($lib): $depends"
done
# The renderer links AdPlug; the editor does not.
grep -q 'libadplug' <<<"$depends" || fail "Depends lacks libadplug: $depends"
grep -q 'libc6 (>=' <<<"$depends" || fail "Depends lacks a computed libc6: $depends"
# libchafa is loaded only when a picture is first shown, so the package names it itself.
grep -q 'libchafa0' <<<"$depends" || fail "Depends lacks libchafa0: $depends"
[ "$(field Suggests)" = "dosbox, alsa-utils" ] || fail "Suggests is '$(field Suggests)', not dosbox, alsa-utils"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
expected="./usr/bin/tessaly
./usr/libexec/tessaly/tessaly-render
./usr/share/doc/tessaly/README.md
./usr/share/man/man1/tessaly.1
./usr/share/tessaly/TS4.HLP"
actual=$(cd "$scratch" && find . -type f | sort)
[ "$actual" = "$expected" ] || fail "file list differs:
$actual"
"$scratch/usr/bin/tessaly" --version | grep "^Tessaly IV $version" >/dev/null ||
  fail "--version from the scratch root"
echo "package.sh: control fields and file list hold" >&2

[ "$install" = 1 ] || exit 0
# The installed page is read with man, as a user would.
if ! command -v man >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq man-db >&2
fi
if dpkg-query -W -f='${Status}' tessaly 2>/dev/null | grep 'ok installed' >/dev/null; then
  fail "a tessaly package is already installed here; not touching it"
fi
dpkg -i "$deb" >/dev/null
trap 'dpkg -r tessaly >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
[ "$(command -v tessaly)" = /usr/bin/tessaly ] || fail "tessaly is not on PATH after dpkg -i"
tessaly --version | grep "^Tessaly IV $version" >/dev/null || fail "tessaly --version after dpkg -i"
MANWIDTH=80 man tessaly 2>/dev/null | grep "^NAME" >/dev/null || fail "man tessaly shows no page"
dpkg -r tessaly >/dev/null
trap 'rm -rf "$scratch"' EXIT
for f in $expected; do
  [ ! -e "/${f#./}" ] || fail "/${f#./} is still there after dpkg -r"
done
echo "package.sh: installed, ran and removed cleanly" >&2
