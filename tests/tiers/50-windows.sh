#!/usr/bin/env bash
# Windows tests under Wine + Xvfb: the cross-compiled GoogleTest program, the real velomarch.exe as
# a user starts it on a machine without a WebView2 runtime, then with our runtime stand-in registered.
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
export WINEDLLOVERRIDES="mscoree,mshtml="
source "$ROOT/tests/windows/wine_session.sh"

# The real exe with no runtime: one "Error" dialog, dismissed by a key, then 101 and the message.
missing_runtime_runs=0
check_missing_runtime() {
  missing_runtime_runs=$((missing_runtime_runs + 1))
  start_session "${LANE:+$LANE-}missing-runtime-$missing_runtime_runs" "$WIN_EXE"
  dismiss_missing_runtime_dialog
  echo "missing-runtime start-up: one dialog ($S_DIR/missing-runtime-dialog.png), dismissed, exit code 101"
}

source "$ROOT/tests/windows/check_packaging_marker.sh"
source "$ROOT/tests/windows/standin_sessions.sh"

STANDIN="$BUILD/tests/windows/runtime_standin/runtime/143.0.3650.58"

# Registers the stand-in the way EdgeUpdate registers a runtime, under `root` (HKCU or the 32-bit
# view of HKLM), then runs the loader tests against it.
loader_scenario() {
  local scenario=$1 root=$2
  [ -z "$root" ] || register_runtime_at "$root" 143.0.3650.58 "$STANDIN_WIN"
  VELOMARCH_RUNTIME_SCENARIO=$scenario VELOMARCH_STANDIN_FOLDER="$STANDIN_WIN" \
    timeout 120 wine "$WIN_TESTS" --gtest_brief=1 --gtest_filter='Loader.*'
  if [ "$scenario" = per-user ]; then
    run_standin_sessions
    check_packaging_marker
  fi
  [ -z "$root" ] || wine_reg delete "$root" /f
}

# A runtime registered per machine and an older one per user: Microsoft's loader takes the
# machine's; the loader tests see its version and find its library loaded, not the user's copy.
both_scopes_scenario() {
  local machine='HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate' user='HKCU\Software\Microsoft\EdgeUpdate'
  local user_copy="$BUILD/tests/windows/runtime_standin/runtime-per-user/142.0.3595.94"
  rm -rf "$user_copy"
  mkdir -p "$user_copy"
  cp -r "$STANDIN/." "$user_copy/"
  register_runtime_at "$machine" 143.0.3650.58 "$STANDIN_WIN"
  register_runtime_at "$user" 142.0.3595.94 "$(winepath -w "$user_copy")"
  VELOMARCH_RUNTIME_SCENARIO=both VELOMARCH_STANDIN_FOLDER="$STANDIN_WIN" \
    timeout 120 wine "$WIN_TESTS" --gtest_brief=1 --gtest_filter='Loader.*'
  wine_reg delete "$machine" /f
  wine_reg delete "$user" /f
}

# The loader's overrides (variables, policies, release channels) and the folders that are no runtime.
source "$ROOT/tests/windows/loader_overrides_session.sh"
overrides_lane() {
  register_runtime_at 'HKCU\Software\Microsoft\EdgeUpdate' 143.0.3650.58 "$STANDIN_WIN"
  check_loader_overrides
  wine_reg delete 'HKCU\Software\Microsoft\EdgeUpdate' /f
  check_loader_folders
}

# A display of its own (taken one side after the other, so they cannot pick the same), a fresh
# prefix, and the paths every session needs.
start_lane() {
  [ -n "$xvfb_pid" ] || start_xvfb 90 160
  make_prefix
  LOCAL_APP_DATA=$(local_app_data)
  [ -n "$LOCAL_APP_DATA" ] || fail "the prefix names no %LOCALAPPDATA%"
  STANDIN_WIN=$(winepath -w "$STANDIN")
}

# The overrides run beside the rest: a prefix (so a wineserver and registry) and an X display of
# their own, so neither side sees the other's keys, windows or key presses. Their output is shown
# when they end, or with the failure.
OVERRIDES_PREFIX="$BUILD/wine-prefix-overrides"
OVERRIDES_LOG="$ARTIFACTS/overrides-lane.log"
overrides_pid=""
stop_tier_processes() {
  [ -z "$overrides_pid" ] || kill "$overrides_pid" >/dev/null 2>&1 || true
  WINEPREFIX="$OVERRIDES_PREFIX" wineserver -k >/dev/null 2>&1 || true
  [ ! -s "$ARTIFACTS/overrides-lane.xvfb" ] || kill "$(cat "$ARTIFACTS/overrides-lane.xvfb")" >/dev/null 2>&1 || true
}
start_lane
VELOMARCH_RUNTIME_SCENARIO=none VELOMARCH_STANDIN_FOLDER="$STANDIN_WIN" timeout 300 wine "$WIN_TESTS" --gtest_brief=1
# The user's language as Windows names it, under known locales (Wine takes it from LC_ALL; no
# locale needs to be installed for that).
for pair in en_US.UTF-8:en-US de_DE.UTF-8:de-DE ja_JP.UTF-8:ja-JP; do
  out=$(LC_ALL=${pair%%:*} VELOMARCH_EXPECTED_UI_LANGUAGE=${pair#*:} \
    timeout 120 wine "$WIN_TESTS" --gtest_filter='UserLanguage.WindowsNamesTheUsersLanguage' 2>&1) &&
    grep -q '^\[  PASSED  \] 1 test\.' <<<"$out" || { echo "$out" >&2; fail "user language under LC_ALL=${pair%%:*}"; }
  echo "user language under LC_ALL=${pair%%:*}: ${pair#*:}"
done
# Started once the Windows test program has run: its cursor check was seen to fail once while a
# second prefix was being made beside it on a busy machine.
(
  export WINEPREFIX="$OVERRIDES_PREFIX" LANE=overrides
  xvfb_pid=""
  trap stop_wine_session EXIT
  start_lane
  echo "$xvfb_pid" >"$ARTIFACTS/overrides-lane.xvfb"
  overrides_lane
) >"$OVERRIDES_LOG" 2>&1 &
overrides_pid=$!
check_missing_runtime
loader_scenario per-user 'HKCU\Software\Microsoft\EdgeUpdate'
loader_scenario per-machine 'HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate'
both_scopes_scenario
WEBVIEW2_BROWSER_EXECUTABLE_FOLDER="$STANDIN_WIN" loader_scenario fixed ''

rc=0
wait "$overrides_pid" || rc=$?
overrides_pid=""
rm -f "$ARTIFACTS/overrides-lane.xvfb"
if [ "$rc" -ne 0 ]; then
  cat "$OVERRIDES_LOG" >&2
  fail "the loader overrides' sessions, in their own prefix (their log, above: $OVERRIDES_LOG), exit code $rc"
fi
cat "$OVERRIDES_LOG"
