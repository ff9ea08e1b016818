#!/usr/bin/env bash
# The setup program under Wine + Xvfb: its resources; a silent upgrade over an older build with the
# runtime stand-in registered; the installed velomarch.exe against the stand-in, and setup refusing
# to replace it while it runs; silent uninstall; then, with no runtime, the WebView2 bootstrapper
# fetched over HTTPS from a loopback server, its signature checked and run, or failing.
source "$(dirname "$0")/../../scripts/lib.sh"

BUILD=$ROOT/build/windows
configure_windows
cmake --build "$BUILD" -j "$JOBS" --target velomarch velomarch_runtime_standin velomarch_bootstrapper_standin
build_setup
check_setup

ARTIFACTS="$BUILD/installer-test-output"
rm -rf "$ARTIFACTS" && mkdir -p "$ARTIFACTS"
PACKED_EXE="$BUILD/installer/package/velomarch.exe"
STANDIN="$BUILD/tests/windows/runtime_standin/runtime/143.0.3650.58"
BOOTSTRAPPER="$BUILD/tests/windows/bootstrapper_standin/MicrosoftEdgeWebview2Setup.exe"
SIGNER="VELOMARCH Test Bootstrapper"
STABLE='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\velomarch.com.app-windows'

export WINEPREFIX="$BUILD/installer-wine-prefix"
# No desktop entries for the Start-menu shortcut on this machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
source "$ROOT/tests/windows/wine_session.sh"
server_pid=""
stop_tier_processes() { [ -n "$server_pid" ] && kill "$server_pid" >/dev/null 2>&1 || true; }

# A test root, a server certificate for localhost and a code-signing certificate for the stand-in
# bootstrapper, all made for this run only.
make_test_pki() {
  local pki="$ARTIFACTS/pki"
  mkdir -p "$pki"
  cat >"$pki/ext.cnf" <<'EOF'
[root]
basicConstraints=critical,CA:true
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
[server]
basicConstraints=CA:false
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost
authorityKeyIdentifier=keyid
[signer]
basicConstraints=CA:false
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
authorityKeyIdentifier=keyid
EOF
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=VELOMARCH Test Root" -keyout "$pki/root.key" \
    -out "$pki/root.pem" -config <(cat /etc/ssl/openssl.cnf "$pki/ext.cnf") -extensions root 2>/dev/null
  local name subject
  for name in server signer; do
    subject=$([ "$name" = server ] && echo localhost || echo "$SIGNER")
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$subject" -keyout "$pki/$name.key" -out "$pki/$name.csr" 2>/dev/null
    openssl x509 -req -days 2 -in "$pki/$name.csr" -CA "$pki/root.pem" -CAkey "$pki/root.key" -CAcreateserial \
      -extfile "$pki/ext.cnf" -extensions "$name" -out "$pki/$name.pem" 2>/dev/null
  done
  cat "$pki/server.pem" "$pki/root.pem" >"$pki/server-chain.pem"
}

# The download site serves one of three bootstrappers, swapped in by each case: the stand-in
# signed with the test signer, an unsigned copy, and a signed one changed after signing.
start_server() {
  local variants="$ARTIFACTS/bootstrappers" www="$ARTIFACTS/www" pki="$ARTIFACTS/pki"
  mkdir -p "$variants" "$www"
  osslsigncode sign -certs "$pki/signer.pem" -key "$pki/signer.key" -n "WebView2 bootstrapper stand-in" \
    -in "$BOOTSTRAPPER" -out "$variants/signed.exe" >/dev/null
  cp "$BOOTSTRAPPER" "$variants/unsigned.exe"
  # One byte of code changed: the signature no longer matches the image.
  python3 - "$variants/signed.exe" "$variants/tampered.exe" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[0x1000] ^= 0xFF
open(sys.argv[2], "wb").write(data)
EOF
  python3 "$ROOT/tests/installer/https_server.py" "$www" "$pki/server-chain.pem" "$pki/server.key" \
    "$ARTIFACTS/port" "$ARTIFACTS/requests.log" &
  server_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$ARTIFACTS/port" ] && break
    sleep 0.1
  done
  [ -s "$ARTIFACTS/port" ] || fail "the loopback HTTPS server did not start"
  touch "$ARTIFACTS/requests.log"
  PORT=$(cat "$ARTIFACTS/port")
}

serve_bootstrapper() { cp "$ARTIFACTS/bootstrappers/$1.exe" "$ARTIFACTS/www/MicrosoftEdgeWebview2Setup.exe"; }

# The product's script with the two test settings: the bootstrapper's address on loopback and the
# test signer in place of Microsoft.
make_test_setup() {
  local out=$1
  shift
  makensis -V1 "$@" -DSETTINGS="$BUILD/installer/setup_settings.nsh" -DOUTFILE="$out" \
    -DBOOTSTRAPPER_URL="https://localhost:$PORT/MicrosoftEdgeWebview2Setup.exe" \
    -DBOOTSTRAPPER_SIGNER="$SIGNER" "$ROOT/installer/velomarch.nsi" >/dev/null
}

# The shared fresh prefix, trusting this run's test root.
make_installer_prefix() {
  make_prefix
  python3 "$ROOT/tests/installer/root_cert_reg.py" "$ARTIFACTS/pki/root.pem" >"$ARTIFACTS/test-root.reg"
  wine regedit /S "$(winepath -w "$ARTIFACTS/test-root.reg")" >/dev/null 2>&1
}

unix_folder() { winepath -u "$(wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
reg_value() { { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

register_runtime() {
  wine_reg add "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\$STABLE" /v pv /d 143.0.3650.58 /f
  wine_reg add "HKCU\\Software\\Microsoft\\EdgeUpdate\\ClientState\\$STABLE" /v EBWebView /d "$STANDIN_WIN" /f
}
unregister_runtime() { wine_reg delete 'HKCU\Software\Microsoft\EdgeUpdate' /f; }

# Runs a setup silently; leaves its exit code in RC.
run_setup() {
  RC=0
  timeout 180 wine "$@" /S || RC=$?
}

# Everything a finished install leaves: program, uninstaller, shortcut and every Uninstall value.
check_installed() {
  local what=$1 version=$2 name expected actual
  cmp -s "$PACKED_EXE" "$INSTDIR/velomarch.exe" || fail "$what: $INSTDIR/velomarch.exe is not the packed exe"
  [ -f "$INSTDIR/uninstall.exe" ] || fail "$what: no uninstaller in $INSTDIR"
  [ -f "$SHORTCUT" ] || fail "$what: no Start-menu shortcut $SHORTCUT"
  python3 - "$SHORTCUT" <<'EOF' || fail "$what: the shortcut does not point at velomarch.exe"
import sys
data = open(sys.argv[1], "rb").read()
target = "Programs\\VELOMARCH\\velomarch.exe"
sys.exit(0 if target.encode() in data or target.encode("utf-16-le") in data else 1)
EOF
  local instdir_win values
  instdir_win=$(winepath -w "$INSTDIR")
  values=$(wine reg query "$UNINSTALL_KEY" 2>/dev/null | tr -d '\r' || true)
  while IFS='|' read -r name expected; do
    actual=$(sed -n "s/^ *$name *REG_[A-Z_]* *//p" <<<"$values")
    [ "$actual" = "$expected" ] || fail "$what: Uninstall value $name is '$actual', expected '$expected'"
  done <<EOF
DisplayName|VELOMARCH
DisplayVersion|$version
Publisher|VELOMARCH APP
DisplayIcon|$instdir_win\\velomarch.exe,0
InstallLocation|$instdir_win
UninstallString|"$instdir_win\\uninstall.exe"
QuietUninstallString|"$instdir_win\\uninstall.exe" /S
NoModify|0x1
NoRepair|0x1
EOF
  local size
  size=$(($(sed -n "s/^ *EstimatedSize *REG_DWORD *//p" <<<"$values")))
  local kib=$((($(stat -c %s "$INSTDIR/velomarch.exe") + $(stat -c %s "$INSTDIR/uninstall.exe")) / 1024))
  [ "$size" -ge $((kib - 2)) ] && [ "$size" -le $((kib + 8)) ] || fail "$what: EstimatedSize $size KiB, the files take $kib KiB"
}

check_uninstalled() {
  local what=$1
  for _ in $(seq 1 300); do
    [ ! -e "$INSTDIR" ] && ! wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && break
    sleep 0.2
  done
  [ ! -e "$INSTDIR" ] || fail "$what: $INSTDIR is still there: $(ls "$INSTDIR")"
  [ ! -e "$SHORTCUT" ] || fail "$what: the shortcut is still there"
  ! wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 || fail "$what: the Uninstall key is still there"
}

# The installed exe against the stand-in: its window, the played page's calls answered; while it
# runs, neither setup nor the uninstaller touches it; Alt+F4 ends it with 0.
check_installed_exe_runs() {
  local dir="$ARTIFACTS/installed-session" pid
  local log="$dir/calls.log"
  mkdir -p "$dir"
  VELOMARCH_STANDIN_CALLS='plugin:app|bundle_type {}' VELOMARCH_STANDIN_LOG="$(winepath -w "$log")" LC_ALL=en_US.UTF-8 \
    timeout 120 wine "$INSTDIR/velomarch.exe" 2>"$dir/stderr" &
  pid=$!
  # The checks below say which reply is missing.
  wait_for_log_line "$log" 'Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(2001' "$pid" || true
  wait_for_log_line "$log" 'Page: reply plugin:app|bundle_type ' "$pid" || true
  wait_for_main_window || true
  grep -q '^Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(2001, "Hello, Grace Hopper' "$log" ||
    fail "installed exe: the page's message call got no reply (calls: $(cat "$log" 2>/dev/null))"
  grep -q '^Page: ipc response status=200 .*Hello, Ada Lovelace' "$log" ||
    fail "installed exe: the page's ipc call got no reply"
  [ -n "$(windows_named '^VELOMARCH APP$')" ] || fail "installed exe: no window titled VELOMARCH APP"
  grep '^Page: reply plugin:app|bundle_type ' "$log" | tr -d '\r' | grep -q 'Shell-Response: ok; .*body="nsis"$' ||
    fail "installed exe: bundle_type answered $(grep '^Page: reply plugin:app|bundle_type ' "$log")"
  python3 - "$INSTDIR/velomarch.exe" <<'EOF' || fail "installed exe: its packaging marker does not name NSIS"
import re, sys
markers = re.findall(rb"__VELOMARCH_BUNDLE_TYPE_[\x21-\x7e]{3}\x00", open(sys.argv[1], "rb").read())
sys.exit(0 if markers == [b"__VELOMARCH_BUNDLE_TYPE_NSS\x00"] else 1)
EOF

  run_setup "$ARTIFACTS/test-setup.exe"
  [ "$RC" -eq 2 ] || fail "setup while the program runs: exit code $RC, expected 2"
  cmp -s "$PACKED_EXE" "$INSTDIR/velomarch.exe" || fail "setup while the program runs: the exe was changed"
  # In place (_?=), so the exit code is the uninstaller's own rather than its temporary copy's.
  RC=0
  timeout 120 wine "$INSTDIR/uninstall.exe" /S "_?=$(winepath -w "$INSTDIR")" || RC=$?
  [ "$RC" -eq 2 ] || fail "uninstall while the program runs: exit code $RC, expected 2"
  check_installed "uninstall while the program runs" 0.1.2
  echo "setup and uninstall while the program runs: exit code 2, nothing changed"

  close_main_window "$pid"
  [ "$RC" -eq 0 ] || fail "installed exe: exit code $RC, expected 0 (stderr: $(cat "$dir/stderr"))"
  echo "installed velomarch.exe: marker names NSIS and bundle_type answers \"nsis\", window shown, ipc and message calls answered, closed with exit code 0"
}

start_xvfb 161 230
make_test_pki
start_server
make_test_setup "$ARTIFACTS/test-setup.exe"
# Only its version matters, so it is packed the quick way.
make_test_setup "$ARTIFACTS/test-setup-0.1.1.exe" -DVERSION=0.1.1 '-XSetCompressor /FINAL zlib'
if makensis -V1 -DSETTINGS="$BUILD/installer/setup_settings.nsh" -DOUTFILE="$ARTIFACTS/http-setup.exe" \
  -DBOOTSTRAPPER_URL="http://localhost:$PORT/MicrosoftEdgeWebview2Setup.exe" "$ROOT/installer/velomarch.nsi" \
  >"$ARTIFACTS/http-setup.log" 2>&1; then
  fail "a setup fetching its bootstrapper over plain HTTP was built"
fi
grep -q 'must be an https:// address' "$ARTIFACTS/http-setup.log" || fail "plain HTTP refused without saying why"
echo "a plain-HTTP bootstrapper address does not build"

make_installer_prefix
STANDIN_WIN=$(winepath -w "$STANDIN")
INSTDIR="$(unix_folder LOCALAPPDATA)/Programs/VELOMARCH"
SHORTCUT="$(unix_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/VELOMARCH.lnk"
DATA="$(unix_folder LOCALAPPDATA)/velomarch.com.app-windows"
export VELOMARCH_BOOTSTRAPPER_LOG VELOMARCH_STANDIN_FOLDER="$STANDIN_WIN"
VELOMARCH_BOOTSTRAPPER_LOG="$(winepath -w "$ARTIFACTS/bootstrapper.log")"

# With a runtime registered: an older build, then this one over it; the user's data stays.
register_runtime
run_setup "$ARTIFACTS/test-setup-0.1.1.exe"
[ "$RC" -eq 0 ] || fail "older build: exit code $RC"
check_installed "older build" 0.1.1
mkdir -p "$DATA" && echo "signed in" >"$DATA/kept.txt"
run_setup "$ARTIFACTS/test-setup.exe"
[ "$RC" -eq 0 ] || fail "upgrade: exit code $RC"
check_installed "upgrade" 0.1.2
[ "$(cat "$DATA/kept.txt" 2>/dev/null)" = "signed in" ] || fail "upgrade: the data folder was not kept"
[ ! -s "$ARTIFACTS/requests.log" ] && [ ! -e "$ARTIFACTS/bootstrapper.log" ] ||
  fail "runtime registered: the bootstrapper was fetched or run ($(cat "$ARTIFACTS/requests.log"))"
echo "silent install over 0.1.1 with a runtime registered: files, shortcut, Uninstall values; data kept; no bootstrapper"

check_installed_exe_runs

RC=0
timeout 120 wine "$INSTDIR/uninstall.exe" /S || RC=$?
[ "$RC" -eq 0 ] || fail "silent uninstall: exit code $RC"
check_uninstalled "silent uninstall"
[ "$(cat "$DATA/kept.txt" 2>/dev/null)" = "signed in" ] || fail "silent uninstall: the data folder was not kept"
echo "silent uninstall: program, shortcut and Uninstall key removed, data kept"

# Without a runtime: each case installs the program; only a bootstrapper that is signed by the
# expected signer is run, with its silent arguments.
bootstrap_case() {
  local what=$1 bootstrapper=$2 expected_rc=$3 expected_runs=$4 expected_pv=$5
  unregister_runtime
  serve_bootstrapper "$bootstrapper"
  rm -f "$ARTIFACTS/bootstrapper.log" && : >"$ARTIFACTS/requests.log"
  run_setup "$ARTIFACTS/test-setup.exe"
  [ "$RC" -eq "$expected_rc" ] || fail "$what: exit code $RC, expected $expected_rc"
  check_installed "$what" 0.1.2
  grep -qx "GET /MicrosoftEdgeWebview2Setup.exe 200" "$ARTIFACTS/requests.log" ||
    fail "$what: the bootstrapper was not downloaded ($(cat "$ARTIFACTS/requests.log"))"
  [ "$(cat "$ARTIFACTS/bootstrapper.log" 2>/dev/null)" = "$expected_runs" ] ||
    fail "$what: bootstrapper runs '$(cat "$ARTIFACTS/bootstrapper.log" 2>/dev/null)', expected '$expected_runs'"
  local pv
  pv=$(reg_value "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\$STABLE" pv)
  [ "$pv" = "$expected_pv" ] || fail "$what: runtime version after setup '$pv', expected '$expected_pv'"
  timeout 120 wine "$INSTDIR/uninstall.exe" /S || fail "$what: uninstall failed"
  check_uninstalled "$what"
  echo "$what: exit code $RC, bootstrapper runs: '${expected_runs}', runtime afterwards: '${expected_pv}'"
}
bootstrap_case "no runtime, signed bootstrapper" signed 0 "/silent /install" 143.0.3650.58
export VELOMARCH_BOOTSTRAPPER_FAIL=1
bootstrap_case "no runtime, failing bootstrapper" signed 3 "/silent /install" ""
unset VELOMARCH_BOOTSTRAPPER_FAIL
bootstrap_case "no runtime, unsigned bootstrapper" unsigned 3 "" ""
bootstrap_case "no runtime, tampered bootstrapper" tampered 3 "" ""
