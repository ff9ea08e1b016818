# Shared by the two top-level commands: configure-and-build helpers.
set -Eeuo pipefail
# A command that stops a script under `set -e` says which one it was; without this a tier whose
# quiet `wine reg …` or helper fails would end with only its exit code.
trap 'rc=$?; echo "FAIL ${BASH_SOURCE[0]#"$ROOT/"}:$LINENO: $BASH_COMMAND (exit $rc)" >&2' ERR
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

# Our own code builds with warnings as errors (the compilers are Debian's, so the set of warnings is
# known); VELOMARCH_WERROR=OFF in the environment turns that off, e.g. to try another compiler.
WERROR="-DVELOMARCH_WERROR=${VELOMARCH_WERROR:-ON}"

# ccache, when present, keeps compiled objects between build folders and checkouts (paths are taken
# relative to the checkout, so a second clone or worktree hits the same entries). CI starts empty and
# gains nothing, but loses nothing either.
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

build_linux() {
  configure_linux
  cmake --build "$ROOT/build/linux" -j "$JOBS" "$@"
}

# One configuration of build/linux for every script, so none rebuilds another's work.
configure_linux() {
  cmake -S "$ROOT" -B "$ROOT/build/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release "$WERROR" "${LAUNCHER[@]}" >/dev/null
}

configure_windows() {
  cmake -S "$ROOT" -B "$ROOT/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DVELOMARCH_TESTS=ON "$WERROR" "${LAUNCHER[@]}" >/dev/null
}

build_windows() {
  configure_windows
  # Only the exe and the Windows test program: the portable unit tests run natively.
  cmake --build "$ROOT/build/windows" -j "$JOBS" --target velomarch velomarch_windows_tests
}

EXE="$ROOT/build/windows/src/host/velomarch.exe"

# Runs a test program with a bound on its time, far above a normal run, so a hang fails the tier
# with a word of what hung instead of stalling it: `bounded SECONDS PROGRAM ARGS...`.
bounded() {
  local limit=$1 rc=0
  shift
  timeout --kill-after=30 "$limit" "$@" || rc=$?
  [ "$rc" -ne 124 ] || echo "FAIL $(basename "$1"): still running after $limit s, stopped" >&2
  return "$rc"
}

# The setup program, packed from the exe build_windows made.
build_setup() {
  cmake --build "$ROOT/build/windows" -j "$JOBS" --target velomarch_setup
  local version
  version=$(sed -n 's/^VELOMARCH_VERSION_TEXT:STRING=//p' "$ROOT/build/windows/CMakeCache.txt")
  SETUP="$ROOT/build/windows/installer/velomarch-$version-setup.exe"
}

check_exe() {
  bounded 120 python3 "$ROOT/tests/exe/check_exe.py" "$EXE" "$ROOT/resources/icons/window-icon-32x32.rgba"
}

check_setup() {
  bounded 120 python3 "$ROOT/tests/installer/check_setup.py" "$SETUP" "$ROOT/resources/icons/velomarch.ico"
}

# Clang with AddressSanitizer and UndefinedBehaviorSanitizer, every object also instrumented for
# libFuzzer; assertions on (no NDEBUG). Builds only the targets named. As in the ThreadSanitizer
# build, the build type's -g does not override -g1 (line tables are all a report needs) and the
# test code itself is built at -O0: a unit test file 23.9 s CPU before, 12.6 s so.
SAN_BUILD="$ROOT/build/asan"
build_sanitized() {
  local flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  flags+=" -fsanitize=fuzzer-no-link -O1 -g1"
  cmake -S "$ROOT" -B "$SAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS_DEBUG= -DCMAKE_C_FLAGS_DEBUG= \
    -DVELOMARCH_TEST_CODE_O0=ON \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DVELOMARCH_FUZZERS=ON "$WERROR" "${LAUNCHER[@]}" >/dev/null
  cmake --build "$SAN_BUILD" -j "$JOBS" --target "$@"
}
# Any finding ends the program with a report; leaks are findings too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1 ${UBSAN_OPTIONS:-}"
