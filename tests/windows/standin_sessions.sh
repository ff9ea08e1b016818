# Sourced by tests/tiers/50-windows.sh: the real exe's sessions against the runtime stand-in, one
# launcher over the table below. Each row names the session, the stand-in's settings (see
# tests/windows/runtime_standin/standin_modes.hpp), the function that drives it to its end, the
# exit code it must end with, what its standard error must say, and the file under
# tests/windows/expected/ its whole call log must equal. Afterwards every session must show what all
# must hold (the first navigation after the document scripts' completions, the controller closed
# while its window existed, no dialog while a runtime is registered), then what its own
# check_<session> function adds.
#
# Standard error: empty (nothing may be written), =LINE (a line equal to it), ~PATTERN (a line
# matching it), or nothing (not checked).

source "$ROOT/tests/windows/menu_session.sh"
source "$ROOT/tests/windows/window_session.sh"
source "$ROOT/tests/windows/close_request_session.sh"
source "$ROOT/tests/windows/integration_session.sh"
source "$ROOT/tests/windows/lifecycle_session.sh"

# Asked of Wine once per prefix (a `wine cmd` costs a second or more on a busy machine): the tier
# sets LOCAL_APP_DATA after making its prefix.
local_app_data() {
  if [ -n "${LOCAL_APP_DATA:-}" ]; then echo "$LOCAL_APP_DATA"; else wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r'; fi
}

# An expected call log with this prefix's data folder in place of @LOCAL_APP_DATA@ and one
# document-script line for each of the `scripts` the session recorded in place of
# @DOCUMENT_SCRIPTS@.
render_expected() {
  local file=$1 scripts=${2:-0} folder
  folder=$(local_app_data)
  while IFS= read -r line; do
    if [ "$line" = @DOCUMENT_SCRIPTS@ ]; then
      for n in $(seq 1 "$scripts"); do printf 'Webview.AddScriptToExecuteOnDocumentCreated script-%02d.js\n' "$n"; done
    else
      printf '%s\n' "${line//@LOCAL_APP_DATA@/$folder}"
    fi
  done <"$file"
}

# What the exe must hand the runtime when it creates the environment for this user: the first
# call of the plain session.
expected_environment_line() { render_expected "$ROOT/tests/windows/expected/greeting.calls" | sed -n 1p; }

# The plain session: the exe creates the environment, the controller and the webview as this build
# must, the played page's two calls get their replies, and closing the window with Alt+F4 ends the
# process with 0.
drive_greeting() {
  # The recorded calls say what went wrong if the reply never comes.
  wait_for_log_line "$S_LOG" 'Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(2001' "$S_PID" || true
  wait_for_main_window || fail "stand-in session: no window titled VELOMARCH APP"
  # Wine draws the frame inside its virtual desktop; the stand-in's page window fills the host area in white.
  import -window root "$S_DIR/window.png"
  echo "stand-in session window: $(xdotool getwindowgeometry "$(windows_named '^VELOMARCH APP$' | sed -n 1p)" | tr '\n' ' ')"
  echo "stand-in session screenshot: $S_DIR/window.png"
  close_main_window "$S_PID"
}

check_greeting() {
  # Every document script runs in the top-level document only; the `ipc` global comes first; the
  # invoke key is in exactly one of them.
  local file scripts
  scripts=$(grep -c '^Webview.AddScriptToExecuteOnDocumentCreated ' "$S_LOG")
  [ "$scripts" -ge 2 ] || fail "stand-in session: only $scripts document scripts"
  for file in "$S_DIR"/script-*.js; do
    [ "$(head -n 1 "$file")" = "if (window.top === window.self) {" ] && [ "$(tail -c 3 "$file")" = $'\n}' ] ||
      fail "stand-in session: $(basename "$file") is not limited to the top-level document"
  done
  cmp -s "$S_DIR/script-01.js" <(printf 'if (window.top === window.self) {\n'; cat "$ROOT/src/page/webview_ipc.js"; printf '\n}\n') ||
    fail "stand-in session: the first document script is not the page's ipc global"
  local key
  key=$(grep -ho "invokeKey = JSON.parse('\"[^\"]*\"')" "$S_DIR"/script-*.js | sed "s/.*('\"//; s/\"')//")
  [ "$(echo "$key" | wc -l)" -eq 1 ] && [ "${#key}" -ge 20 ] || fail "stand-in session: no single invoke key in the scripts"
  [ "$(grep -lF -- "$key" "$S_DIR"/script-*.js | wc -l)" -eq 1 ] || fail "stand-in session: the invoke key is in more than one script"
  echo "stand-in runtime: environment, controller, settings, $scripts document scripts, shell/ipc filters and navigation as expected; ipc and message calls answered; closed with exit code 0"
}

check_controller_failure() { echo "stand-in runtime without controllers: $(tr -d '\r' <"$S_ERR"), exit code 101"; }

check_standard_error() {
  local want=$1 text
  text=$(tr -d '\r' <"$S_ERR")
  case $want in
    "") ;;
    empty) [ -z "$text" ] ;;
    =*) grep -qxF -- "${want#=}" <<<"$text" ;;
    \~*) grep -q -- "${want#\~}" <<<"$text" ;;
    *) fail "$S_NAME: unknown standard-error expectation: $want" ;;
  esac || fail "$S_NAME: unexpected standard error ($(session_details))"
}

# What every session must hold, whatever its fate.
check_every_session() {
  ! grep -q '^Runtime: .* document scripts had no completion yet' "$S_LOG" ||
    fail "$S_NAME: a navigation came before the document scripts' completions ($(session_details))"
  ! grep -q '^Runtime: Controller.Close came after its parent window was destroyed' "$S_LOG" ||
    fail "$S_NAME: the controller was closed after its window was gone ($(session_details))"
  [ -z "$(windows_named '^Error$')" ] || fail "$S_NAME: a dialog is up although a runtime is registered"
}

run_standin_sessions() {
  local name settings drive exit_code stderr expected
  local -a variables
  while IFS='|' read -r -u 3 name settings drive exit_code stderr expected; do
    name=$(echo $name)
    [ -n "$name" ] && [ "${name:0:1}" != "#" ] || continue
    read -r -a variables <<<"$settings"
    drive=$(echo $drive) exit_code=$(echo $exit_code) expected=$(echo $expected)
    stderr=$(sed 's/^ *//; s/ *$//' <<<"$stderr")
    start_session "$name" "$WIN_EXE" "${variables[@]}"
    "$drive"
    [ "$RC" -eq "$exit_code" ] || fail "$name: exit code $RC, expected $exit_code ($(session_details))"
    check_standard_error "$stderr"
    if [ -n "$expected" ]; then
      render_expected "$ROOT/tests/windows/expected/$expected" "$(grep -c '^Webview.AddScriptToExecuteOnDocumentCreated ' "$S_LOG")" \
        >"$S_DIR/expected.calls"
      compare_with_expected "$name: the recorded calls" "$S_DIR/expected.calls" "$S_LOG"
    fi
    check_every_session
    if declare -F "check_${name//-/_}" >/dev/null; then "check_${name//-/_}"; fi
  done 3<<'SESSIONS'
# session                  | stand-in settings                                     | drive                          | exit | standard error | expected calls
controller-failure         | VELOMARCH_STANDIN_CONTROLLER=fail                     | wait_for_exit                  | 101  | ~^Failed to setup app: failed to create webview: .*CreateCoreWebView2Controller |
greeting                   |                                                       | drive_greeting                 | 0    |                | greeting.calls
menu                       | VELOMARCH_STANDIN_PAGE=menu                           | drive_menu                     | 0    |                |
window                     | VELOMARCH_STANDIN_PAGE=window                         | drive_window                   | 0    |                |
close-answer               | VELOMARCH_STANDIN_CLOSE=answer                        | drive_close_request            | 0    |                |
close-prevent-once         | VELOMARCH_STANDIN_CLOSE=prevent-once                  | drive_close_request            | 0    |                |
integration                | VELOMARCH_STANDIN_PAGE=integration VELOMARCH_STANDIN_FOCUS=record VELOMARCH_STANDIN_KEYS=accelerators VELOMARCH_STANDIN_FILTERS=source-kinds VELOMARCH_STANDIN_PREFLIGHT=cors | drive_integration | 0 | |
environment-retry          | VELOMARCH_STANDIN_ENVIRONMENT=access-denied-once      | drive_environment_retry        | 0    | empty          |
environment-invalid-state  | VELOMARCH_STANDIN_ENVIRONMENT=invalid-state           | wait_for_exit                  | 101  | ~^Failed to setup app: failed to create webview: CreateCoreWebView2EnvironmentWithOptions failed: 0x8007139F |
runtime-uninstalled        | VELOMARCH_STANDIN_ENVIRONMENT=uninstalled             | dismiss_missing_runtime_dialog | 101  |                |
closed-during-creation     | VELOMARCH_STANDIN_CONTROLLER=abort-when-closed        | drive_closed_during_creation   | 0    | empty          |
process-render-exited      | VELOMARCH_STANDIN_CLOSE=prevent-once VELOMARCH_STANDIN_PROCESS_FAILED=render-exited  | drive_process_failed | 0 | empty |
process-unresponsive       | VELOMARCH_STANDIN_CLOSE=prevent-once VELOMARCH_STANDIN_PROCESS_FAILED=unresponsive   | drive_process_failed | 0 | empty |
process-browser-exited     | VELOMARCH_STANDIN_CLOSE=prevent-once VELOMARCH_STANDIN_PROCESS_FAILED=browser-exited | drive_process_failed | 0 | empty |
SESSIONS
}
