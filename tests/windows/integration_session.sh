# Sourced by tests/windows/standin_sessions.sh: the real exe against the stand-in playing its integration page,
# with the switches that make the stand-in behave as Microsoft documents the runtime (focus and move
# notices recorded, only accelerator keys offered, request-source filters, CORS preflights; see
# tests/windows/runtime_standin/standin_modes.hpp). The exe must filter with request-source kinds,
# answer the preflight and a frame of another origin (nothing goes to the network), hide the
# webview while minimised (no empty bounds), pass moves on, move the keyboard focus into the
# webview when the window is activated, decide keys inside the key event but choose the menu item
# after it (once per held key), and hand the system key menu's keys to the frame.

# Pipes end in `grep … >/dev/null`, not `grep -q`: under pipefail a grep that leaves at its first
# match can end its writer with SIGPIPE (exit 141), which turned a match into a failure once.

# Line numbers in `log` of the lines equal to `text` (fixed string, whole line).
lines_of() { tr -d '\r' <"$1" | grep -nxF -- "$2" | cut -d: -f1 || true; }

drive_integration() {
  wait_for_log_line "$S_LOG" "Page: integration page done" "$S_PID" ||
    fail "integration session: the page did not finish ($(session_details))"

  # A real key, with no click before it: the activation put the keyboard focus into the webview.
  xdotool key ctrl+s
  wait_for_log_line "$S_LOG" 'runCallback(3001, { message: "save", index: 1 })' "$S_PID" ||
    fail "integration session: Ctrl+S typed after the activation did not reach the webview's menu key (calls: $(cat "$S_LOG"))"
  close_main_window "$S_PID"
}

check_integration() {
  local text
  text=$(tr -d '\r' <"$S_LOG")
  # Both hosts filtered for every request source; the deprecated call is not used.
  local filters
  filters=$(echo "$text" | grep 'AddWebResourceRequestedFilter' || true)
  [ "$filters" = "Webview22.AddWebResourceRequestedFilterWithRequestSourceKinds http://shell.localhost/* context=0 kinds=4294967295
Webview22.AddWebResourceRequestedFilterWithRequestSourceKinds http://ipc.localhost/* context=0 kinds=4294967295" ] ||
    fail "integration session: resource filters: $filters"
  ! echo "$text" | grep '^Network: ' >/dev/null || fail "integration session: requests went to the network: $(echo "$text" | grep '^Network: ')"

  # The preflight is answered and the POST follows; a frame of another origin gets the bridge's error.
  echo "$text" | grep -xF 'Page: preflight passed, POST http://ipc.localhost/greet' >/dev/null ||
    fail "integration session: no preflight passed (calls: $text)"
  ! echo "$text" | grep '^Page: preflight of .* failed' >/dev/null || fail "integration session: $(echo "$text" | grep 'preflight of')"
  echo "$text" | grep '^Page: integration greet -> status=200 .*Shell-Response: ok; .*Hello, Ada Lovelace!' >/dev/null ||
    fail "integration session: the greeting after the preflight: $(echo "$text" | grep '^Page: integration greet')"
  echo "$text" | grep -xF 'Page: frame POST http://ipc.localhost/greet -> status=500 reason=Internal Server Error headers=access-control-allow-origin: *; access-control-expose-headers: Shell-Response; Content-Type: text/plain;  body=missing Shell-Invoke-Key header' >/dev/null ||
    fail "integration session: the frame's bridge request: $(echo "$text" | grep '^Page: frame POST')"
  echo "$text" | grep '^Page: frame GET http://shell.localhost/index.html -> status=[45][0-9][0-9] ' >/dev/null ||
    fail "integration session: the frame's app-content request: $(echo "$text" | grep '^Page: frame GET')"

  # Created in an active window: the focus went into the webview before the first navigation.
  local first_focus navigate
  first_focus=$(lines_of "$S_LOG" 'Controller.MoveFocus 0' | sed -n 1p)
  navigate=$(lines_of "$S_LOG" 'Webview.Navigate https://app.velomarch.com/' | sed -n 1p)
  [ -n "$first_focus" ] && [ -n "$navigate" ] && [ "$first_focus" -lt "$navigate" ] ||
    fail "integration session: no MoveFocus after creation (calls: $text)"

  # Minimised: hidden, no empty bounds; restored: shown with its size back.
  local between
  between=$(echo "$text" | sed -n '/^Page: minimising the window /,/^Page: restored iconic/p')
  echo "$between" | grep -xF 'Controller.put_IsVisible 0' >/dev/null || fail "integration session: not hidden when minimised: $between"
  echo "$between" | grep -xF 'Controller.put_IsVisible 1' >/dev/null || fail "integration session: not shown when restored: $between"
  echo "$between" | grep -x 'Page: minimised iconic=1; restoring the window' >/dev/null || fail "integration session: never minimised: $between"
  local client
  client=$(echo "$between" | sed -n 's/^Page: minimising the window client=//p')
  echo "$between" | grep -xF "Page: restored iconic=0 client=$client" >/dev/null || fail "integration session: restored to: $between"
  ! echo "$text" | grep '^Controller.put_Bounds .*,0,0$\|^Controller.put_Bounds 0,0,0,' >/dev/null ||
    fail "integration session: empty bounds: $(echo "$text" | grep '^Controller.put_Bounds')"
  echo "$text" | sed -n '/^Page: moving the window$/,/^Page: another window/p' | grep -xF 'Controller.NotifyParentWindowPositionChanged' >/dev/null ||
    fail "integration session: the move was not passed on (calls: $text)"
  echo "$text" | sed -n '/^Page: activating the window again$/,/^Page: the window is active/p' | grep -xF 'Controller.MoveFocus 0' >/dev/null ||
    fail "integration session: no MoveFocus on activation (calls: $text)"
  echo "$text" | grep -xF 'Page: the window is active: 1; the webview has the focus: 1' >/dev/null ||
    fail "integration session: after the activation: $(echo "$text" | grep '^Page: the window is active')"

  # Ctrl+S held: kept from the page three times, chosen once, after the key event.
  local keys handled chosen
  keys=$(echo "$text" | sed -n '/^Page: pressing Ctrl+S/,/^Page: pressing Alt+Space$/p')
  handled=$(echo "$keys" | grep -c '^Page: key 83 handled by the program$' || true)
  [ "$handled" -eq 3 ] || fail "integration session: Ctrl+S and its repeats kept $handled times: $keys"
  chosen=$(echo "$text" | grep -c 'runCallback(3001, { message: "save"' || true)
  [ "$chosen" -eq 2 ] || fail "integration session: Save chosen $chosen times (once for the held key, once typed)"
  local first_kept first_save
  first_kept=$(echo "$text" | grep -n '^Page: key 83 handled by the program$' | sed -n 1p | cut -d: -f1)
  first_save=$(echo "$text" | grep -n 'runCallback(3001, { message: "save"' | sed -n 1p | cut -d: -f1)
  [ "$first_save" -gt "$first_kept" ] || fail "integration session: Save ran before the key event had returned: $keys"
  ! echo "$text" | grep '^Page: a script was evaluated inside the key event' >/dev/null ||
    fail "integration session: the program ran a script while the browser waited for the key event"

  # The system key menu's keys reach the frame; Alt+Z (no mnemonic) and Shift+S stay with the page.
  local section want
  for want in "Alt+Space|Frame: system key menu space" "Alt+F|Frame: system key menu f" "F10|Frame: system key menu 0" \
    "Alt alone|Frame: system key menu 0"; do
    section=$(echo "$text" | sed -n "/^Page: pressing ${want%%|*}\$/,/^Page: pressing /p")
    echo "$section" | grep -xF "${want#*|}" >/dev/null || fail "integration session: ${want%%|*}: $section"
  done
  section=$(echo "$text" | sed -n '/^Page: pressing Alt+Z$/,/^Page: pressing F10$/p')
  echo "$section" | grep -xF 'Page: key 90 left to the page' >/dev/null && ! echo "$section" | grep '^Frame: ' >/dev/null ||
    fail "integration session: Alt+Z: $section"
  section=$(echo "$text" | sed -n '/^Page: pressing Shift+S$/,/^Page: integration page done$/p')
  echo "$section" | grep -xF 'Page: key 83 typed into the page' >/dev/null && ! echo "$section" | grep 'key 83 handled' >/dev/null ||
    fail "integration session: Shift+S: $section"
  echo "integration session: request-source filters, preflight and frame answered (nothing to the network);" \
    "hidden while minimised, moves passed on, focus moved in on creation and activation; Ctrl+S chosen once" \
    "after its key event, Alt+Space, Alt+F, F10 and Alt handed to the frame; exit code 0"
}
