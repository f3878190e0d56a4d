#!/usr/bin/env bash
# The stored screens come from tools/screens/make_screens.py: run into a directory of its own,
# it must write every BIN file of src/app/screens/ byte for byte, and no other.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$root/tools/screens/make_screens.py" "$out"
diff -r "$root/src/app/screens" "$out"
echo "all $(ls "$out" | wc -l) screens reproduced"
