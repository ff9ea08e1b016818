# Sourced by tests/windows/standin_sessions.sh: the real exe against the stand-in's failures as the
# runtime documents them: environment creation refused once (tried again with a fresh environment)
# or for good (ERROR_INVALID_STATE: not tried again), the runtime uninstalled since the start-up
# check, the window closed while its controller was still being made, and a failed process of each
# kind while the page holds its window open. The launcher checks the exe's fate and what every
# session must hold; these say what each of them adds.

# Line number of the first line of the log that starts with `text` (fixed), or nothing.
line_of() { awk -v text="$1" 'index($0, text) == 1 { print NR; exit }' "$S_LOG"; }
environment_creations() { grep -c '^CreateWebViewEnvironmentWithOptionsInternal ' "$S_LOG"; }

# The first environment creation fails with E_ACCESSDENIED: a second, fresh one serves, and the
# session goes on as usual.
drive_environment_retry() {
  wait_for_log_line "$S_LOG" 'Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(2001' "$S_PID" ||
    fail "$S_NAME: the page's calls were not answered ($(session_details))"
  close_main_window "$S_PID"
}
check_environment_retry() {
  [ "$(environment_creations)" -eq 2 ] || fail "$S_NAME: expected two environment creations ($(session_details))"
  grep -q '^Runtime: environment creation fails with 0x80070005$' "$S_LOG" ||
    fail "$S_NAME: the stand-in did not refuse ($(session_details))"
  [ "$(grep -c '^Webview.Navigate ' "$S_LOG")" -eq 1 ] || fail "$S_NAME: expected one navigation ($(session_details))"
  echo "stand-in $S_NAME: tried again with a fresh environment, page answered, exit code 0"
}

# ERROR_INVALID_STATE is not tried again: exit 101 with the reason on standard error, no dialog.
check_environment_invalid_state() {
  [ "$(environment_creations)" -eq 1 ] || fail "$S_NAME: the creation was tried again ($(session_details))"
  echo "stand-in $S_NAME: not tried again, exit code 101, no dialog"
}

# The runtime was uninstalled after the start-up check: the missing-runtime dialog, then 101.
check_runtime_uninstalled() {
  [ "$(environment_creations)" -eq 1 ] || fail "$S_NAME: the creation was tried again ($(session_details))"
  echo "stand-in $S_NAME: the missing-runtime dialog, dismissed, exit code 101"
}

# The user closes the window while its controller is still being made: the process ends as after
# any last window, with 0 and nothing on standard error.
drive_closed_during_creation() {
  wait_for_log_line "$S_LOG" 'Runtime: controller creation waits for its parent window to go' "$S_PID" ||
    fail "$S_NAME: no controller creation ($(session_details))"
  wait_for_main_window || fail "$S_NAME: no window titled VELOMARCH APP"
  close_main_window "$S_PID"
}
check_closed_during_creation() {
  ! grep -q '^Webview.Navigate \|^Controller.put_IsVisible ' "$S_LOG" ||
    fail "$S_NAME: a webview was set up for a closed window ($(session_details))"
  echo "stand-in $S_NAME: no webview, no error, exit code 0"
}

# The page listens for "shell://close-requested" and would prevent the first request; then a
# process fails. Render process exited: one reload, issued after the handler returned. Browser
# process exited: the old controller closed, a fresh environment and controller, the first address
# again and the page's calls answered there. Unresponsive: nothing but the dropped listener. In
# each case one close request from the user closes the window.
drive_process_failed() {
  local scene=${S_NAME#process-}
  wait_for_log_line "$S_LOG" 'Runtime: ProcessFailed handlers returned' "$S_PID" ||
    fail "$S_NAME: no failure was reported ($(session_details))"
  case $scene in
    render-exited)
      wait_for_log_line "$S_LOG" 'Webview.Reload' "$S_PID" || fail "$S_NAME: no reload ($(session_details))"
      [ "$(line_of 'Webview.Reload')" -gt "$(line_of 'Runtime: ProcessFailed handlers returned')" ] ||
        fail "$S_NAME: reloaded inside the runtime's handler ($(session_details))"
      ;;
    browser-exited)
      for _ in $(seq 1 300); do
        [ "$(grep -c '^Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(2001' "$S_LOG")" -ge 2 ] && break
        kill -0 "$S_PID" 2>/dev/null || break
        sleep 0.1
      done
      [ "$(grep -c '^Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(2001' "$S_LOG")" -ge 2 ] ||
        fail "$S_NAME: the recreated webview's page was not answered ($(session_details))"
      ;;
    unresponsive) sleep 1 ;;  # a reload or recreation, if any, would be under way by now
  esac
  close_main_window "$S_PID"
}
check_process_failed() {
  local scene=${S_NAME#process-}
  ! grep -q '^Page: prevented the close request' "$S_LOG" ||
    fail "$S_NAME: the close request still reached the failed page's listener ($(session_details))"
  local environments navigations reloads
  environments=$(environment_creations)
  navigations=$(grep -c '^Webview.Navigate ' "$S_LOG")
  reloads=$(grep -c '^Webview.Reload$' "$S_LOG" || true)
  case $scene in
    render-exited) [ "$environments/$navigations/$reloads" = 1/1/1 ] ;;
    browser-exited) [ "$environments/$navigations/$reloads" = 2/2/0 ] &&
      [ "$(line_of 'Controller.Close')" -lt "$(grep -n '^CreateWebViewEnvironmentWithOptionsInternal ' "$S_LOG" | sed -n 2p | cut -d: -f1)" ] ;;
    unresponsive) [ "$environments/$navigations/$reloads" = 1/1/0 ] ;;
  esac || fail "$S_NAME: environments/navigations/reloads $environments/$navigations/$reloads not as expected ($(session_details))"
  echo "stand-in $S_NAME: environments/navigations/reloads $environments/$navigations/$reloads; one close request closed the window, exit code 0"
}
check_process_render_exited() { check_process_failed; }
check_process_unresponsive() { check_process_failed; }
check_process_browser_exited() { check_process_failed; }
