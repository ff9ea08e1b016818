#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test tier.
source "$(dirname "$0")/lib.sh"
"$ROOT/scripts/setup.sh"

echo "== unit tests (native)"
build_linux
ctest --test-dir "$ROOT/build/linux" --output-on-failure -j "$JOBS"

echo "== executable checks"
build_windows
check_exe
python3 "$ROOT/tools/make_icons.py" --check
VELOMARCH_EXE="$EXE" python3 -m unittest discover -s "$ROOT/tests/exe" -p 'test_*.py'

echo "== all tests passed"
