#!/usr/bin/env bash
# Unit tests of the portable layers, natively.
source "$(dirname "$0")/../../scripts/lib.sh"
build_linux
ctest --test-dir "$ROOT/build/linux" --output-on-failure -j "$JOBS"
