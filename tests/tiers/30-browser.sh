#!/usr/bin/env bash
# The page scripts and the development host in headless Chromium (Debian's, no network).
source "$(dirname "$0")/../../scripts/lib.sh"
build_linux
cmake --build "$ROOT/build/linux" -j "$JOBS" --target velomarch_browser_tests
"$ROOT/build/linux/tests/browser/velomarch_browser_tests" --gtest_brief=1
