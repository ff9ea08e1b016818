# Sourced by tests/windows/standin_sessions.sh: the real exe against the stand-in playing its menu
# page. The page's menu bar must be on the window with its texts and states, the pop-up it opens is
# clicked, and a key combination of the bar chooses its item, with the window focused and with the
# webview focused; each activation must reach the page on the item's channel with the item's id.

drive_menu() {
  wait_for_log_line "$S_LOG" "Page: pop-up at " "$S_PID" ||
    fail "menu session: the pop-up never opened ($(session_details))"

  local bar
  bar=$(grep '^Page: menu bar ' "$S_LOG")
  [ "$bar" = 'Page: menu bar &File[&Save\tCtrl+S | Wrap (checked) | Off (disabled)] | &Go Now\tF5' ] ||
    fail "menu session: the window's menu bar reads back as: $bar"
  local failed_calls
  failed_calls=$(grep '^Page: plugin:menu|' "$S_LOG" | grep -v 'status=200' || true)
  [ -z "$failed_calls" ] || fail "menu session: menu calls failed: $failed_calls"

  local at
  at=$(grep -o 'second item at [0-9-]*,[0-9-]*' "$S_LOG" | sed 's/second item at //')
  xdotool mousemove "${at%,*}" "${at#*,}" click 1
  wait_for_log_line "$S_LOG" 'runCallback(3002, { message: "second", index: 0 })' "$S_PID" ||
    fail "menu session: clicking the pop-up's second item at $at did not reach the page (calls: $(cat "$S_LOG"))"
  echo "menu session: pop-up item clicked at $at, its activation reached the page's channel"

  sleep 0.5
  import -window root "$S_DIR/window-with-menu-bar.png"
  echo "menu session screenshot: $S_DIR/window-with-menu-bar.png"

  xdotool mousemove 400 300 key ctrl+s
  wait_for_log_line "$S_LOG" 'runCallback(3001, { message: "save", index: 0 })' "$S_PID" ||
    fail "menu session: Ctrl+S did not choose Save (calls: $(cat "$S_LOG"))"
  xdotool key F5
  wait_for_log_line "$S_LOG" 'runCallback(3001, { message: "go", index: 1 })' "$S_PID" ||
    fail "menu session: F5 did not choose Go (calls: $(cat "$S_LOG"))"
  echo "menu session: Ctrl+S and F5 chose their items"

  # With the webview focused, keys go to the browser instead of the program's loop: the runtime
  # offers them to the program, whose menu must take its own combinations and leave the others.
  xdotool mousemove 400 300 click 1
  wait_for_log_line "$S_LOG" "Page: clicked, the webview has focus" "$S_PID" ||
    fail "menu session: the webview never took the focus (calls: $(cat "$S_LOG"))"
  xdotool key ctrl+s
  wait_for_log_line "$S_LOG" 'runCallback(3001, { message: "save", index: 2 })' "$S_PID" ||
    fail "menu session: Ctrl+S in the focused webview did not choose Save (calls: $(cat "$S_LOG"))"
  grep -qxF "Page: key 83 handled by the program" <(tr -d '\r' <"$S_LOG") ||
    fail "menu session: Ctrl+S did not come through the webview's accelerator key event (calls: $(cat "$S_LOG"))"
  xdotool key F5
  wait_for_log_line "$S_LOG" 'runCallback(3001, { message: "go", index: 3 })' "$S_PID" ||
    fail "menu session: F5 in the focused webview did not choose Go (calls: $(cat "$S_LOG"))"
  xdotool key shift+s
  wait_for_log_line "$S_LOG" "Page: key 83 left to the page" "$S_PID" ||
    fail "menu session: Shift+S, no combination of the menu, was not left to the page (calls: $(cat "$S_LOG"))"
  [ "$(grep -c '^Webview.ExecuteScript .*runCallback(3001' "$S_LOG")" -eq 4 ] ||
    fail "menu session: a key left to the page still chose an item (calls: $(cat "$S_LOG"))"
  echo "menu session: with the webview focused, Ctrl+S and F5 chose their items through the accelerator key event; Shift+S was left to the page"
  echo "menu session: $bar"
  close_main_window "$S_PID"
}
