#!/usr/bin/env bash
# Windows tests under Wine + Xvfb: the cross-compiled GoogleTest program, then the real
# velomarch.exe as a user starts it on a machine without a WebView2 runtime.
source "$(dirname "$0")/../../scripts/lib.sh"

BUILD=${VELOMARCH_WINDOWS_BUILD:-$ROOT/build/windows}
if [ "$BUILD" = "$ROOT/build/windows" ]; then
  build_windows
else
  cmake --build "$BUILD" -j "$JOBS" --target velomarch velomarch_windows_tests
fi
WIN_EXE="$BUILD/src/host/velomarch.exe"
WIN_TESTS="$BUILD/tests/windows/velomarch_windows_tests.exe"
ARTIFACTS="$BUILD/windows-test-output"
rm -rf "$ARTIFACTS" && mkdir -p "$ARTIFACTS"

export WINEPREFIX="$BUILD/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WEBVIEW2_BROWSER_EXECUTABLE_FOLDER WEBVIEW2_RELEASE_CHANNEL_PREFERENCE

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap cleanup EXIT

start_xvfb() {
  local n
  for n in $(seq 90 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" >/dev/null 2>&1 || true
    xvfb_pid=""
  done
  echo "50-windows: no free X display" >&2
  return 1
}

# A fresh prefix for each run, so nothing registered by an earlier run can leak in.
make_prefix() {
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wine wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

windows_named() { xdotool search --name "$1" 2>/dev/null || true; }

fail() {
  echo "FAIL $*" >&2
  exit 1
}

# The real exe with no runtime: one "Error" dialog, dismissed by a key, then 101 and the message.
check_missing_runtime() {
  local stderr_file="$ARTIFACTS/missing-runtime.stderr" ids="" rc
  timeout 120 wine "$WIN_EXE" 2>"$stderr_file" &
  local pid=$!
  for _ in $(seq 1 300); do
    ids=$(windows_named '^Error$')
    [ -n "$ids" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$ids" ] || fail "missing runtime: no dialog titled Error appeared"
  sleep 1  # a second dialog, if any, would be up by now
  ids=$(windows_named '^Error$')
  [ "$(echo "$ids" | wc -l)" -eq 1 ] || fail "missing runtime: expected one dialog, found: $ids"
  import -window root "$ARTIFACTS/missing-runtime-dialog.png"
  echo "missing-runtime dialog screenshot: $ARTIFACTS/missing-runtime-dialog.png"
  xdotool key --window "$ids" Return
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 101 ] || fail "missing runtime: exit code $rc, expected 101 (stderr: $(cat "$stderr_file"))"
  # Windows text-mode streams end lines with CR LF.
  tr -d '\r' <"$stderr_file" | grep -qxF "Failed to setup app: Could not find the webview runtime, make sure it is installed" ||
    fail "missing runtime: unexpected standard error: $(cat "$stderr_file")"
  [ -z "$(windows_named '^Error$')" ] || fail "missing runtime: the dialog is still there"
  [ -z "$(windows_named '^VELOMARCH APP$')" ] || fail "missing runtime: a main window remains"
  echo "missing-runtime start-up: one dialog, dismissed, exit code 101"
}

# The real exe with the stand-in registered: it must find it and create the environment with this
# user's data folder, this build's arguments and options. The stand-in has no controller, so the
# start-up then fails the documented way, without a dialog.
check_standin_creation() {
  local log="$ARTIFACTS/standin-calls.log" stderr_file="$ARTIFACTS/standin-exe.stderr" rc=0 local_app_data
  local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
  rm -f "$log"
  VELOMARCH_STANDIN_LOG="$(winepath -w "$log")" LC_ALL=en_US.UTF-8 timeout 120 wine "$WIN_EXE" 2>"$stderr_file" || rc=$?
  [ "$rc" -eq 101 ] || fail "stand-in: exit code $rc, expected 101 (stderr: $(cat "$stderr_file"))"
  tr -d '\r' <"$stderr_file" | grep -q '^Failed to setup app: failed to create webview: ' ||
    fail "stand-in: unexpected standard error: $(cat "$stderr_file")"
  local expected="CreateWebViewEnvironmentWithOptionsInternal checkRunningInstance=1 runtimeKind=0"
  expected+=" userDataFolder=$local_app_data\\velomarch.com.app-windows"
  expected+=" additionalBrowserArguments=--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
  expected+=" --autoplay-policy=no-user-gesture-required language=en-US targetCompatibleBrowserVersion=143.0.3650.58"
  expected+=" allowSingleSignOn=0 exclusiveUserDataFolderAccess=0 customCrashReporting=0 customSchemes=0"
  expected+=" trackingPrevention=1 browserExtensions=0"
  [ "$(head -n 1 "$log")" = "$expected" ] || fail "stand-in: the exe created the environment with
  $(head -n 1 "$log")
expected
  $expected"
  [ "$(grep -c '^CreateWebViewEnvironmentWithOptionsInternal' "$log")" -eq 1 ] || fail "stand-in: more than one environment"
  [ -z "$(windows_named '^Error$')" ] || fail "stand-in: a dialog was shown although a runtime is registered"
  echo "stand-in runtime: found by the exe, environment created with the expected folder, arguments and options"
}

STANDIN="$BUILD/tests/windows/runtime_standin/runtime/143.0.3650.58"
STABLE='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'

# Registers the stand-in the way EdgeUpdate registers a runtime, under `root` (HKCU or the 32-bit
# view of HKLM), then runs the loader tests against it.
loader_scenario() {
  local scenario=$1 root=$2
  if [ -n "$root" ]; then
    wine reg add "$root\\Clients\\$STABLE" /v pv /d 143.0.3650.58 /f >/dev/null 2>&1
    wine reg add "$root\\ClientState\\$STABLE" /v EBWebView /d "$STANDIN_WIN" /f >/dev/null 2>&1
  fi
  VELOMARCH_RUNTIME_SCENARIO=$scenario VELOMARCH_STANDIN_FOLDER="$STANDIN_WIN" \
    timeout 120 wine "$WIN_TESTS" --gtest_brief=1 --gtest_filter='Loader.*'
  [ "$scenario" != per-user ] || check_standin_creation
  [ -z "$root" ] || wine reg delete "$root" /f >/dev/null 2>&1
}

start_xvfb
make_prefix
STANDIN_WIN=$(winepath -w "$STANDIN")
VELOMARCH_RUNTIME_SCENARIO=none VELOMARCH_STANDIN_FOLDER="$STANDIN_WIN" timeout 300 wine "$WIN_TESTS" --gtest_brief=1
check_missing_runtime
loader_scenario per-user 'HKCU\Software\Microsoft\EdgeUpdate'
loader_scenario per-machine 'HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate'
WEBVIEW2_BROWSER_EXECUTABLE_FOLDER="$STANDIN_WIN" loader_scenario fixed ''
