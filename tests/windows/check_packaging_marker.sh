# Sourced by tests/tiers/50-windows.sh: the packaging marker in the real exe. The marker tool writes
# copies naming other installers; each copy, run against the runtime stand-in, answers its own
# bundle type to the played page's "plugin:app|bundle_type", and the original still answers "nsis".

# Runs `exe` with the stand-in until the page has the reply to `call`, closes it, and prints the
# reply line.
reply_of_played_call() {
  local exe=$1 call=$2 name=$3
  start_session "$name" "$exe" "VELOMARCH_STANDIN_CALLS=$call"
  wait_for_log_line "$S_LOG" "Page: reply ${call%% *} " "$S_PID" || true
  wait_for_main_window || true
  close_main_window "$S_PID"
  [ "$RC" -eq 0 ] || fail "packaging marker: $exe exited with $RC (stderr: $(cat "$S_ERR"))"
  grep "^Page: reply ${call%% *} " "$S_LOG" | tr -d '\r'
}

check_packaging_marker() {
  local tool="$ROOT/tools/rewrite_packaging_marker.py" dir="$ARTIFACTS/packaging-marker" reply type body
  mkdir -p "$dir"
  [ "$(grep -c -a '__VELOMARCH_BUNDLE_TYPE_NSS' "$WIN_EXE")" -eq 1 ] || fail "packaging marker: not once in the exe"
  for type in nsis:'"nsis"' msi:'"msi"' deb:'"deb"' code-XYZ:null; do
    body=${type#*:}
    type=${type%%:*}
    local exe="$dir/$type/velomarch.exe"
    mkdir -p "$dir/$type"
    if [ "$type" = code-XYZ ]; then
      python3 "$tool" "$WIN_EXE" "$exe" --code XYZ
    else
      python3 "$tool" "$WIN_EXE" "$exe" "$type"
    fi
    cmp -s "$WIN_EXE" "$exe" && [ "$type" != nsis ] && fail "packaging marker: the $type copy equals the original"
    [ "$(cmp -l "$WIN_EXE" "$exe" | wc -l)" -le 3 ] || fail "packaging marker: the $type copy differs in more than three bytes"
    reply=$(reply_of_played_call "$exe" 'plugin:app|bundle_type {}' "packaging-marker-$type-run")
    echo "$reply" | grep "Shell-Response: ok; .*body=$body\$" >/dev/null ||
      fail "packaging marker: the $type copy answered: $reply"
    echo "packaging marker: the exe rewritten to $type answers bundle type $body"
  done
  # The tool refuses a file without a marker, and one with two.
  if python3 "$tool" "$tool" "$dir/none.bin" nsis 2>/dev/null; then fail "packaging marker: a file with no marker was rewritten"; fi
  cat "$WIN_EXE" "$WIN_EXE" >"$dir/twice.bin"
  if python3 "$tool" "$dir/twice.bin" "$dir/twice-out.bin" msi 2>/dev/null; then fail "packaging marker: a file with two markers was rewritten"; fi
  [ ! -e "$dir/none.bin" ] && [ ! -e "$dir/twice-out.bin" ] || fail "packaging marker: a refused rewrite left a file"
  echo "packaging marker: the tool refuses files with no marker and with two"
}
