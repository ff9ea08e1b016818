# Sourced by tests/windows/standin_sessions.sh: the close request against the runtime stand-in,
# whose page listens for "shell://close-requested". With scene "answer" the page lets the close
# happen (the page API answers with destroy) and one Alt+F4 ends the process; with "prevent-once"
# its handler prevents the first request, so the window must still be there, and the second Alt+F4
# ends it.
drive_close_request() {
  local scene=${S_NAME#close-}
  wait_for_log_line "$S_LOG" 'Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(3001, 0)' "$S_PID" ||
    fail "close request ($scene): the page's listen was not answered (calls: $(cat "$S_LOG"))"
  [ -n "$(windows_named '^VELOMARCH APP$')" ] || fail "close request ($scene): no window titled VELOMARCH APP"

  if [ "$scene" = prevent-once ]; then
    xdotool mousemove 400 300 key alt+F4 2>/dev/null
    wait_for_log_line "$S_LOG" 'Page: prevented the close request' "$S_PID" ||
      fail "close request ($scene): the page was never asked"
    sleep 2
    kill -0 "$S_PID" 2>/dev/null || fail "close request ($scene): the process ended although the page prevented it"
    [ -n "$(windows_named '^VELOMARCH APP$')" ] || fail "close request ($scene): the window closed although prevented"
  fi
  close_main_window "$S_PID"
}

check_close_request() {
  local scene=${S_NAME#close-}
  grep -q '^Page: posted message destroy main' "$S_LOG" || fail "close request ($scene): the page never answered"
  # The answer was honoured, not refused.
  ! grep -q 'runCallback(4002' "$S_LOG" || fail "close request ($scene): the page's answer was refused: $(grep 'runCallback(4002' "$S_LOG")"
  echo "stand-in close request ($scene): the page listened, the window $([ "$scene" = answer ] && echo closed on its answer || echo stayed open once, then closed), exit code 0"
}
check_close_answer() { check_close_request; }
check_close_prevent_once() { check_close_request; }
