# Sourced by tests/tiers/50-windows.sh: the real exe against the stand-in playing its window page.
# The page's window calls go through the real bridge one after another; their replies must match
# the window as Windows itself reports it (read by the stand-in inside the process with IsZoomed
# and GetClientRect), the maximise toggle must really maximise and restore the window, a refused
# call must change nothing, and an unknown label must fail with "window not found".

check_standin_window_session() {
  local dir="$ARTIFACTS/standin-window" pid
  local log="$dir/calls.log" stderr_file="$dir/stderr"
  mkdir -p "$dir"
  VELOMARCH_STANDIN_PAGE=window VELOMARCH_STANDIN_LOG="$(winepath -w "$log")" LC_ALL=en_US.UTF-8 \
    timeout 120 wine "$WIN_EXE" 2>"$stderr_file" &
  pid=$!
  wait_for_log_line "$log" "Page: window page done" "$pid" ||
    fail "window session: the page did not finish (stderr: $(cat "$stderr_file"); calls: $(cat "$log"))"
  close_main_window "$pid"
  [ "$RC" -eq 0 ] || fail "window session: exit code $RC, expected 0 (stderr: $(cat "$stderr_file"))"

  local played
  played=$(grep '^Page: window plugin:\|^Page: native ' "$log" | tr -d '\r')
  # Each line as recorded, in order; `~` marks a line matched as an extended regular expression.
  local main='{"label":"main"}' size='\{"width":[0-9]+,"height":[0-9]+\}' number='[0-9.]+(E[0-9+-]+)?'
  local expected=(
    "Page: window plugin:window|title $main -> ok \"VELOMARCH APP\""
    "Page: window plugin:window|set_title {\"label\":\"main\",\"value\":\"Renamed\"} -> error \"Command plugin:window|set_title not allowed by ACL\""
    "Page: window plugin:window|title $main -> ok \"VELOMARCH APP\""
    "Page: window plugin:window|inner_size $main -> ok {\"width\":1024,\"height\":768}"
    "~^Page: window plugin:window\\|outer_size \\{\"label\":\"main\"\\} -> ok $size\$"
    "~^Page: window plugin:window\\|inner_position \\{\"label\":\"main\"\\} -> ok \\{\"x\":-?[0-9]+,\"y\":-?[0-9]+\\}\$"
    "~^Page: window plugin:window\\|scale_factor \\{\"label\":\"main\"\\} -> ok $number\$"
    "~^Page: window plugin:window\\|current_monitor \\{\\} -> ok \\{\"name\":\"[^\"]+\",\"scaleFactor\":$number,\"position\":\\{\"x\":-?[0-9]+,\"y\":-?[0-9]+\\},\"size\":$size,\"workArea\":\\{\"position\":\\{\"x\":-?[0-9]+,\"y\":-?[0-9]+\\},\"size\":$size\\}\\}\$"
    "Page: window plugin:window|is_maximized $main -> ok false"
    "Page: native zoomed=0 client=1024x768"
    "Page: window plugin:window|internal_toggle_maximize $main -> ok null"
    "Page: window plugin:window|is_maximized $main -> ok true"
    "~^Page: window plugin:window\\|inner_size \\{\"label\":\"main\"\\} -> ok $size\$"
    "~^Page: native zoomed=1 client=[0-9]+x[0-9]+\$"
    "Page: window plugin:window|internal_toggle_maximize $main -> ok null"
    "Page: window plugin:window|is_maximized $main -> ok false"
    "Page: window plugin:window|inner_size $main -> ok {\"width\":1024,\"height\":768}"
    "Page: native zoomed=0 client=1024x768"
    "Page: window plugin:window|title {\"label\":\"nowhere\"} -> error \"window not found\""
    "Page: window plugin:window|internal_toggle_maximize {\"label\":\"nowhere\"} -> error \"window not found\""
  )
  local lines=() n=0 line want
  mapfile -t lines <<<"$played"
  [ "${#lines[@]}" -eq "${#expected[@]}" ] ||
    fail "window session: ${#lines[@]} page lines, expected ${#expected[@]}: $played"
  for want in "${expected[@]}"; do
    line=${lines[$n]}
    n=$((n + 1))
    if [ "${want:0:1}" = "~" ]; then
      [[ "$line" =~ ${want:1} ]] || fail "window session: line $n reads: $line"
    else
      [ "$line" = "$want" ] || fail "window session: line $n reads: $line (expected: $want)"
    fi
  done

  # While maximised, the reply is the size Windows gives the client, and larger than at rest.
  local maximized_reply native
  maximized_reply=$(echo "$played" | sed -n '13s/.*-> ok {"width":\([0-9]*\),"height":\([0-9]*\)}$/\1x\2/p')
  native=$(echo "$played" | sed -n '14s/^Page: native zoomed=1 client=//p')
  [ -n "$native" ] && [ "$maximized_reply" = "$native" ] ||
    fail "window session: maximised inner size $maximized_reply, Windows says $native"
  [ "${native%x*}" -gt 1024 ] && [ "${native#*x}" -gt 768 ] ||
    fail "window session: the maximised client $native is not larger than 1024x768"
  echo "window session: title, refused set_title, sizes, position, scale, monitor and the labels answered;" \
    "the toggle maximised the window to $native (IsZoomed 1) and restored it to 1024x768"
}
