# Sourced by the tiers that run Windows programs: one Xvfb display and one fresh Wine prefix per
# run, torn down on exit, the one way to start a session against the runtime stand-in, and the small
# waits the sessions share. The tier sets WINEPREFIX first.

export WINEDEBUG=-all
unset WEBVIEW2_BROWSER_EXECUTABLE_FOLDER WEBVIEW2_RELEASE_CHANNEL_PREFERENCE

fail() {
  echo "FAIL $*" >&2
  exit 1
}

xvfb_pid=""
# A tier with processes of its own to stop extends this by defining stop_tier_processes.
stop_wine_session() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
  if declare -F stop_tier_processes >/dev/null; then stop_tier_processes; fi
}
trap stop_wine_session EXIT

# The first free display in FIRST..LAST; tiers that may run side by side use different ranges.
start_xvfb() {
  local n
  for n in $(seq "$1" "$2"); do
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
  fail "no free X display in :$1..:$2"
}

# A fresh prefix for each run, so nothing registered by an earlier run can leak in; a virtual
# desktop of the screen's size and no crash dialogs. It is a copy of a pristine prefix that wineboot
# made once for this Wine version under build/ (about 20 s, mostly waiting; the copy takes two),
# shared by the tiers and their runs; a lock keeps tiers started side by side from making it twice.
# The desktop settings are in the pristine prefix, before any copy starts its explorer: set after
# that, they never took, and without the virtual desktop every window's hiding waited 2 s for a
# window manager that Xvfb does not have.
PREFIX_TEMPLATE_LAYOUT=desktop
make_prefix() {
  local template
  template="$ROOT/build/wine-prefix-template/$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)-$PREFIX_TEMPLATE_LAYOUT"
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    if [ ! -e "$template/.made" ]; then
      rm -rf "$template"
      mkdir -p "$template"
      export WINEPREFIX="$template"
      wine wineboot -i >/dev/null 2>&1
      wine_reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
      wine_reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f
      wine_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
      wineserver -w
      touch "$template/.made"
    fi
  ) 9>"$template.lock"
  rm -rf "$WINEPREFIX"
  cp -a "$template" "$WINEPREFIX"
  rm "$WINEPREFIX/.made"
  wineserver -p
  # The session's services start now, writing nowhere: started by a later `$(wine …)` they would
  # hold its output open for good.
  wine wineboot >/dev/null 2>&1
}

# The set-up of a run: prefix PREFIX (Wine's Mono and Gecko installers off unless the caller chose
# its own overrides), a display in FIRST..LAST, the prefix made fresh.
start_wine_session() {
  export WINEPREFIX=$1
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  start_xvfb "$2" "$3"
  make_prefix
}

# `wine reg add …` / `wine reg delete KEY /f`, tried three times, and on a lasting failure the tier
# ends saying what reg.exe printed (a quiet one once ended a CI run with no word of why). A delete
# counts as done once the key is gone, so deleting a key that is not there succeeds.
wine_reg() {
  local output="" _
  for _ in 1 2 3; do
    output=$(wine reg "$@" 2>&1) && return 0
    [ "$1" = delete ] && ! wine reg query "$2" >/dev/null 2>&1 && return 0
    sleep 1
  done
  fail "wine reg $*: $(echo "$output" | tr -d '\r')"
}

# The stable channel's client id, under which Microsoft's loader finds an installed runtime.
STABLE='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'

# Registers FOLDER (a Windows path) as the stable runtime VERSION under ROOT, an EdgeUpdate key,
# the way EdgeUpdate does.
register_runtime_at() {
  wine_reg add "$1\\Clients\\$STABLE" /v pv /d "$2" /f
  wine_reg add "$1\\ClientState\\$STABLE" /v EBWebView /d "$3" /f
}

windows_named() { xdotool search --name "$1" 2>/dev/null || true; }

# Waits until `log` has a line containing `text` (fixed string); fails fast once `pid` has ended.
wait_for_log_line() {
  local _
  for _ in $(seq 1 300); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Up to ten seconds for the main window to be mapped.
wait_for_main_window() {
  local _
  for _ in $(seq 1 100); do
    [ -n "$(windows_named '^VELOMARCH APP$')" ] && return 0
    sleep 0.1
  done
  return 1
}

# Alt+F4 to the main window (keys go to the window under the pointer; it opens at the desktop's top
# left), then the process's exit code in RC.
close_main_window() {
  xdotool mousemove 400 300 key alt+F4 2>/dev/null
  RC=0
  wait "$1" || RC=$?
}

# The one way a Windows tier starts a program against the runtime stand-in: `exe` in the background
# with the given VAR=value settings of the stand-in, its calls recorded. The session's folder, call
# log, standard error and pid in S_DIR, S_LOG, S_ERR and S_PID; failure texts start with S_NAME.
start_session() {
  local exe=$2
  S_NAME=$1 S_DIR="$ARTIFACTS/$1"
  S_LOG="$S_DIR/calls.log" S_ERR="$S_DIR/stderr"
  shift 2
  rm -rf "$S_DIR"
  mkdir -p "$S_DIR"
  env "$@" VELOMARCH_STANDIN_LOG="$(winepath -w "$S_LOG")" LC_ALL=en_US.UTF-8 \
    timeout 120 wine "$exe" 2>"$S_ERR" &
  S_PID=$!
}

session_details() { echo "stderr: $(tr -d '\r' <"$S_ERR" 2>/dev/null); calls: $(cat "$S_LOG" 2>/dev/null)"; }

# The session's exit code in RC once it has ended by itself.
wait_for_exit() {
  RC=0
  wait "$S_PID" || RC=$?
}

# The exe found no runtime: exactly one "Error" dialog comes up and stays; a key dismisses it and
# the process ends with 101, the reason on standard error, nothing left on the screen.
dismiss_missing_runtime_dialog() {
  local ids="" _
  for _ in $(seq 1 300); do
    ids=$(windows_named '^Error$')
    [ -n "$ids" ] && break
    kill -0 "$S_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$ids" ] || fail "$S_NAME: no dialog titled Error appeared ($(session_details))"
  sleep 1  # a second dialog, if any, would be up by now
  ids=$(windows_named '^Error$')
  [ "$(echo "$ids" | wc -l)" -eq 1 ] || fail "$S_NAME: expected one dialog, found: $ids"
  import -window root "$S_DIR/missing-runtime-dialog.png"
  # The dialog may close on the key's press, before its release reaches a window that is gone.
  xdotool key --window "$ids" Return 2>/dev/null || true
  wait_for_exit
  [ "$RC" -eq 101 ] || fail "$S_NAME: exit code $RC, expected 101 ($(session_details))"
  # Windows text-mode streams end lines with CR LF.
  tr -d '\r' <"$S_ERR" | grep -xF "Failed to setup app: Could not find the webview runtime, make sure it is installed" >/dev/null ||
    fail "$S_NAME: unexpected standard error ($(session_details))"
  [ -z "$(windows_named '^Error$')" ] || fail "$S_NAME: the dialog is still there"
  [ -z "$(windows_named '^VELOMARCH APP$')" ] || fail "$S_NAME: a main window remains"
}

# Compares `actual` (a file) with the expected lines in `expected` (a file under
# tests/windows/expected/, already rendered): line by line, a line starting with `~` matched as an
# extended regular expression, any other exactly. On a difference, a unified diff and the first
# line that differs.
compare_with_expected() {
  local what=$1 expected=$2 actual=$3 want got n=0
  local -a wants gots
  mapfile -t wants <"$expected"
  mapfile -t gots <"$actual"
  local first=""
  for want in "${wants[@]}"; do
    got=${gots[$n]-}
    n=$((n + 1))
    if [ "$n" -gt "${#gots[@]}" ]; then
      first="line $n is missing (expected: $want)"
    elif [ "${want:0:1}" = "~" ]; then
      [[ "$got" =~ ${want:1} ]] || first="line $n reads: $got"
    else
      [ "$got" = "$want" ] || first="line $n reads: $got (expected: $want)"
    fi
    [ -z "$first" ] || break
  done
  [ -n "$first" ] || [ "${#gots[@]}" -eq "${#wants[@]}" ] || first="${#gots[@]} lines, expected ${#wants[@]}"
  if [ -n "$first" ]; then
    diff -u --label "expected ($expected)" --label "recorded ($actual)" "$expected" "$actual" >&2 || true
    fail "$what: $first (above: - expected, + recorded; \`~\` lines are patterns)"
  fi
}
