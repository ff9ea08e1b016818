# Sourced by tests/tiers/50-windows.sh: the close request against the runtime stand-in, whose page
# listens for "shell://close-requested". With scene "answer" the page lets the close happen (the page
# API answers with destroy) and one Alt+F4 ends the process; with "prevent-once" its handler prevents
# the first request, so the window must still be there, and the second Alt+F4 ends it.
check_standin_close_request() {
  local scene=$1 dir="$ARTIFACTS/standin-close-$1" pid
  local log="$dir/calls.log" stderr_file="$dir/stderr"
  mkdir -p "$dir"
  VELOMARCH_STANDIN_CLOSE=$scene VELOMARCH_STANDIN_LOG="$(winepath -w "$log")" LC_ALL=en_US.UTF-8 \
    timeout 120 wine "$WIN_EXE" 2>"$stderr_file" &
  pid=$!
  wait_for_log_line "$log" 'Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(3001, 0)' "$pid" ||
    fail "close request ($scene): the page's listen was not answered (calls: $(cat "$log"))"
  [ -n "$(windows_named '^VELOMARCH APP$')" ] || fail "close request ($scene): no window titled VELOMARCH APP"

  if [ "$scene" = prevent-once ]; then
    xdotool mousemove 400 300 key alt+F4 2>/dev/null
    wait_for_log_line "$log" 'Page: prevented the close request' "$pid" ||
      fail "close request ($scene): the page was never asked"
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "close request ($scene): the process ended although the page prevented it"
    [ -n "$(windows_named '^VELOMARCH APP$')" ] || fail "close request ($scene): the window closed although prevented"
  fi
  close_main_window "$pid"
  [ "$RC" -eq 0 ] || fail "close request ($scene): exit code $RC, expected 0 (stderr: $(cat "$stderr_file"); calls: $(cat "$log"))"
  grep -q '^Page: posted message destroy main' "$log" || fail "close request ($scene): the page never answered"
  # The answer was honoured, not refused.
  ! grep -q 'runCallback(4002' "$log" || fail "close request ($scene): the page's answer was refused: $(grep 'runCallback(4002' "$log")"
  echo "stand-in close request ($scene): the page listened, the window $([ "$scene" = answer ] && echo closed on its answer || echo stayed open once, then closed), exit code 0"
}
