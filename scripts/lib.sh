# Shared by the two top-level commands: configure-and-build helpers.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

build_linux() {
  cmake -S "$ROOT" -B "$ROOT/build/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$ROOT/build/linux" -j "$JOBS"
}

configure_windows() {
  cmake -S "$ROOT" -B "$ROOT/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DVELOMARCH_TESTS=ON >/dev/null
}

build_windows() {
  configure_windows
  # Only the exe and the Windows test program: the portable unit tests run natively.
  cmake --build "$ROOT/build/windows" -j "$JOBS" --target velomarch velomarch_windows_tests
}

EXE="$ROOT/build/windows/src/host/velomarch.exe"

# The setup program, packed from the exe build_windows made.
build_setup() {
  cmake --build "$ROOT/build/windows" -j "$JOBS" --target velomarch_setup
  local version
  version=$(sed -n 's/^VELOMARCH_VERSION_TEXT:STRING=//p' "$ROOT/build/windows/CMakeCache.txt")
  SETUP="$ROOT/build/windows/installer/velomarch-$version-setup.exe"
}

check_exe() {
  python3 "$ROOT/tests/exe/check_exe.py" "$EXE" "$ROOT/resources/icons/window-icon-32x32.rgba"
}

check_setup() {
  python3 "$ROOT/tests/installer/check_setup.py" "$SETUP" "$ROOT/resources/icons/velomarch.ico"
}
