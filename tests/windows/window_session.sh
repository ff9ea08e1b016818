# Sourced by tests/windows/standin_sessions.sh: the real exe against the stand-in playing its window
# page. The page's window calls go through the real bridge one after another; their replies must
# match the window as Windows itself reports it (read by the stand-in inside the process with
# IsZoomed and GetClientRect), the maximise toggle must really maximise and restore the window, a
# refused call must change nothing, and an unknown label must fail with "window not found".

drive_window() {
  wait_for_log_line "$S_LOG" "Page: window page done" "$S_PID" ||
    fail "window session: the page did not finish ($(session_details))"
  close_main_window "$S_PID"
}

check_window() {
  local played="$S_DIR/played.lines"
  grep '^Page: window plugin:\|^Page: native ' "$S_LOG" | tr -d '\r' >"$played"
  # Each line as recorded, in order.
  compare_with_expected "window session" "$ROOT/tests/windows/expected/window-page.lines" "$played"

  # While maximised, the reply is the size Windows gives the client, and larger than at rest.
  local maximized_reply native
  maximized_reply=$(sed -n '13s/.*-> ok {"width":\([0-9]*\),"height":\([0-9]*\)}$/\1x\2/p' "$played")
  native=$(sed -n '14s/^Page: native zoomed=1 client=//p' "$played")
  [ -n "$native" ] && [ "$maximized_reply" = "$native" ] ||
    fail "window session: maximised inner size $maximized_reply, Windows says $native"
  [ "${native%x*}" -gt 1024 ] && [ "${native#*x}" -gt 768 ] ||
    fail "window session: the maximised client $native is not larger than 1024x768"
  echo "window session: title, refused set_title, sizes, position, scale, monitor and the labels answered;" \
    "the toggle maximised the window to $native (IsZoomed 1) and restored it to 1024x768"
}
