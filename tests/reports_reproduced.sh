#!/usr/bin/env bash
# The expected KSL.APP of the five-forms run comes from tests/e2e/expected/forms_all_five.py: it
# must write forms_all_five.app byte for byte, so that a change to either shows in the other.
set -euo pipefail
expected="$(cd "$(dirname "$0")/e2e/expected" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$expected/forms_all_five.py" "$out/forms_all_five.app"
cmp "$expected/forms_all_five.app" "$out/forms_all_five.app"
echo "forms_all_five.app reproduced"
