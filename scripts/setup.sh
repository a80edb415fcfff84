#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), then builds.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config libncurses-dev googletest libgtest-dev
          libbenchmark-dev tmux ncurses-term groff dpkg-dev libvterm-dev libgif-dev
          libchafa-dev libglib2.0-dev libadplug-dev libsndfile1-dev ${TESSALY_EXTRA_PACKAGES:-})
# The tests run a DOS player of their own in DOSBox, built by nasm. The editor needs neither:
# run.sh leaves them out (F10 wants dosbox only for a DOS player).
[ -n "${TESSALY_EDITOR_ONLY:-}" ] || packages+=(dosbox nasm)
# The pictures journey shows sixels in xterm -ti vt340 on a virtual X display, typing with
# xdotool and looking with xwd.
[ -n "${TESSALY_EDITOR_ONLY:-}" ] || packages+=(xterm xvfb xdotool x11-apps)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
fi

build_dir=${TESSALY_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja ${TESSALY_CMAKE_ARGS:-} >&2
fi
cmake --build "$build_dir" >&2
