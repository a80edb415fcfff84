#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz and runs each one for a
# bounded time on its seed corpus (a scratch copy, so the repo's seeds stay small).
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
# The normal set-up installs clang and its fuzzer runtime too.
TESSALY_EXTRA_PACKAGES="clang libclang-rt-dev" scripts/setup.sh
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S . -B build-fuzz -G Ninja -DTESSALY_FUZZ=ON -DTESSALY_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TESSALY_CMAKE_ARGS:-} \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >&2
fi
targets=()
for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build build-fuzz --target "${targets[@]}" >&2
status=0
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  target=${name%_fuzz}
  work="build-fuzz/corpus-run/$target"
  rm -rf "$work" && mkdir -p "$work"
  [ -d "fuzz/corpus/$target" ] && cp -r "fuzz/corpus/$target/." "$work/"
  echo "== fuzz $target for ${seconds}s ==" >&2
  if ! "build-fuzz/$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
       -artifact_prefix="build-fuzz/$target-" "$work" 2> "build-fuzz/$target.log"; then
    tail -n 40 "build-fuzz/$target.log" >&2
    status=1
  else
    grep -E '^Done|#[0-9]+.*DONE' "build-fuzz/$target.log" | tail -n 1 >&2 || true
  fi
done
exit $status
