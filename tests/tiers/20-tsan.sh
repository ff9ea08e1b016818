#!/usr/bin/env bash
# The unit tests again under ThreadSanitizer, which watches the bridge's replies, channels, events
# and task runtime for data races. GoogleTest is built from source with the same flags; the test
# code itself at -O0 (the races it watches for are in the code under test, built at -O1).
source "$(dirname "$0")/../../scripts/lib.sh"
TSAN_BUILD="$ROOT/build/tsan"
TSAN_FLAGS="-fsanitize=thread -O1 -g1"
# Debug for its assertions, without the build type's full -g: the line tables of -g1 are all a
# report's stacks need, at a tenth to a sixth less compile time per file.
cmake -S "$ROOT" -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$TSAN_FLAGS" -DCMAKE_C_FLAGS="$TSAN_FLAGS" -DCMAKE_CXX_FLAGS_DEBUG= -DCMAKE_C_FLAGS_DEBUG= \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DVELOMARCH_BENCHMARKS=OFF -DVELOMARCH_TEST_CODE_O0=ON \
  "$WERROR" "${LAUNCHER[@]}" >/dev/null
cmake --build "$TSAN_BUILD" -j "$JOBS" --target velomarch_unit_tests
# halt_on_error: the first race fails the tier, with its report.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  bounded 1800 "$TSAN_BUILD/tests/velomarch_unit_tests" --gtest_brief=1
