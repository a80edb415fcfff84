#!/usr/bin/env bash
# The manual page renders with groff's warnings on and says nothing.
set -euo pipefail
page=${1:?usage: check_manpage.sh PAGE}
command -v groff >/dev/null || { echo "groff is not installed" >&2; exit 1; }
out=$(groff -man -ww -z "$page" 2>&1)
[ -z "$out" ] || { printf '%s\n' "$out" >&2; exit 1; }
