# Shared by the two top-level commands: configure-and-build helpers.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

build_linux() {
  cmake -S "$ROOT" -B "$ROOT/build/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$ROOT/build/linux" -j "$JOBS"
}

build_windows() {
  cmake -S "$ROOT" -B "$ROOT/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DVELOMARCH_TESTS=ON >/dev/null
  # Only the exe and the Windows test program: the portable unit tests run natively.
  cmake --build "$ROOT/build/windows" -j "$JOBS" --target velomarch velomarch_windows_tests
}

EXE="$ROOT/build/windows/src/host/velomarch.exe"

check_exe() {
  python3 "$ROOT/tests/exe/check_exe.py" "$EXE" "$ROOT/resources/icons/window-icon-32x32.rgba"
}
