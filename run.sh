#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the editor with the arguments given.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
exec "$here/build/tessaly" "$@"
