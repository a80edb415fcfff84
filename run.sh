#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the editor with the arguments given. The build
# says nothing unless it fails, so that the editor's screen is what the user sees.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
log="$(mktemp)"
if ! TESSALY_EDITOR_ONLY=1 "$here/scripts/setup.sh" >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "run.sh: the build failed (see above)" >&2
  exit 1
fi
rm -f "$log"
exec "$here/build/tessaly" "$@"
