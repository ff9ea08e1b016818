#!/usr/bin/env bash
# Unit tests of the portable layers, natively: the one test program, run directly (ctest would
# start it once per test). Extra arguments go to the program, e.g. --gtest_filter='Url*'.
source "$(dirname "$0")/../../scripts/lib.sh"
build_linux
"$ROOT/build/linux/tests/velomarch_unit_tests" --gtest_brief=1 "$@"
