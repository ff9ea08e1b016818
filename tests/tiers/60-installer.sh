#!/usr/bin/env bash
# The setup program under Wine + Xvfb: its resources; a silent upgrade over an older build with the
# runtime stand-in registered, a refused and an explicit downgrade, a read-only earlier exe replaced;
# the installed velomarch.exe against the stand-in, and setup and the uninstaller refusing to touch
# it while it runs; the registered quiet uninstall done when it returns; a copy of the uninstaller
# elsewhere refused; a reinstall elsewhere moving the install; then, with no runtime, the WebView2
# bootstrapper fetched over HTTPS from a loopback server, accepted only from the expected signer
# under the pinned root and run, or failing, slow or stuck, each ending as "no runtime".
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
SIGNER="CN=VELOMARCH Test Bootstrapper, O=VELOMARCH Test"
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\velomarch.com.app-windows'

export WINEPREFIX="$BUILD/installer-wine-prefix"
# No desktop entries for the Start-menu shortcut on this machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
source "$ROOT/tests/windows/wine_session.sh"
tier_pids=()
stop_tier_processes() { ((${#tier_pids[@]} == 0)) || kill "${tier_pids[@]}" >/dev/null 2>&1 || true; }

# Made for this run only: the pinned test root, with a server certificate for localhost, the
# expected signer and a signer whose subject lacks the organisation; and a second root, trusted by
# the prefix but not pinned, with a signer of exactly the expected subject.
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
  local root
  for root in root other-root; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=VELOMARCH Test $root" -keyout "$pki/$root.key" \
      -out "$pki/$root.pem" -config <(cat /etc/ssl/openssl.cnf "$pki/ext.cnf") -extensions root 2>/dev/null
  done
  local name subject extensions
  while IFS='|' read -r name root extensions subject; do
    openssl req -newkey rsa:2048 -nodes -subj "$subject" -keyout "$pki/$name.key" -out "$pki/$name.csr" 2>/dev/null
    openssl x509 -req -days 2 -in "$pki/$name.csr" -CA "$pki/$root.pem" -CAkey "$pki/$root.key" -CAcreateserial \
      -extfile "$pki/ext.cnf" -extensions "$extensions" -out "$pki/$name.pem" 2>/dev/null
  done <<'CERTS'
server|root|server|/CN=localhost
signer|root|signer|/O=VELOMARCH Test/CN=VELOMARCH Test Bootstrapper
other-root-signer|other-root|signer|/O=VELOMARCH Test/CN=VELOMARCH Test Bootstrapper
cn-only-signer|root|signer|/CN=VELOMARCH Test Bootstrapper
CERTS
  cat "$pki/server.pem" "$pki/root.pem" >"$pki/server-chain.pem"
  PINNED_ROOT=$(openssl x509 -in "$pki/root.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
}

# The download site serves one of the bootstrappers, swapped in by each case: the stand-in signed
# by each test signer, an unsigned copy, and a signed one changed after signing.
make_bootstrappers() {
  local variants="$ARTIFACTS/bootstrappers" pki="$ARTIFACTS/pki"
  mkdir -p "$variants"
  local signer
  for signer in signer other-root-signer cn-only-signer; do
    osslsigncode sign -certs "$pki/$signer.pem" -key "$pki/$signer.key" -n "WebView2 bootstrapper stand-in" \
      -in "$BOOTSTRAPPER" -out "$variants/$signer.exe" >/dev/null
  done
  mv "$variants/signer.exe" "$variants/signed.exe"
  cp "$BOOTSTRAPPER" "$variants/unsigned.exe"
  # One byte of code changed: the signature no longer matches the image.
  python3 - "$variants/signed.exe" "$variants/tampered.exe" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[0x1000] ^= 0xFF
open(sys.argv[2], "wb").write(data)
EOF
}

# start_server SITE: a loopback HTTPS server for $ARTIFACTS/SITE/www, its requests logged in
# $ARTIFACTS/SITE/requests.log; its port in PORT.
start_server() {
  local site="$ARTIFACTS/$1" pki="$ARTIFACTS/pki"
  mkdir -p "$site/www"
  python3 "$ROOT/tests/installer/https_server.py" "$site/www" "$pki/server-chain.pem" "$pki/server.key" \
    "$site/port" "$site/requests.log" &
  tier_pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$site/port" ] && break
    sleep 0.1
  done
  [ -s "$site/port" ] || fail "the loopback HTTPS server for $1 did not start"
  touch "$site/requests.log"
  PORT=$(cat "$site/port")
}

# serve_bootstrapper VARIANT [MODE [SITE]]: MODE trickle or stall slows the download (https_server.py);
# SITE is the setups' (setup-site) unless named.
serve_bootstrapper() {
  local www="$ARTIFACTS/${3:-setup-site}/www"
  cp "$ARTIFACTS/bootstrappers/$1.exe" "$www/MicrosoftEdgeWebview2Setup.exe"
  echo "${2:-}" >"$www/mode"
}

# The product's script with the test settings: the bootstrapper's address on loopback, the test
# signer and the pinned test root in place of Microsoft's, and short limits for the download (a
# small file on loopback, though Wine's first TLS connection may take seconds on a busy machine)
# and for the bootstrapper (the stand-in's run is short). LIMITS, when set, replaces those limits.
make_test_setup() {
  local out=$1 limits
  shift
  read -r -a limits <<<"${LIMITS:--DDOWNLOAD_SECONDS=40 -DSTALL_SECONDS=20 -DINSTALL_SECONDS=30}"
  makensis -V1 "$@" -DSETTINGS="$BUILD/installer/setup_settings.nsh" -DOUTFILE="$out" \
    -DBOOTSTRAPPER_URL="https://localhost:$PORT/MicrosoftEdgeWebview2Setup.exe" \
    -DBOOTSTRAPPER_SIGNER="$SIGNER" -DBOOTSTRAPPER_ROOTS="$PINNED_ROOT" \
    "${limits[@]}" "$ROOT/installer/velomarch.nsi" >/dev/null
}

# The shared fresh prefix, trusting this run's two test roots.
make_installer_prefix() {
  make_prefix
  local root
  for root in root other-root; do
    python3 "$ROOT/tests/installer/root_cert_reg.py" "$ARTIFACTS/pki/$root.pem" >"$ARTIFACTS/$root.reg"
    wine regedit /S "$(winepath -w "$ARTIFACTS/$root.reg")" >/dev/null 2>&1
  done
}

# Wine keeps the read-only attribute as the file's missing write permission (the tier runs as root,
# for whom `test -w` is always true).
read_only() { [ "$(stat -c %A "$1" | cut -c3)" = "-" ]; }
unix_folder() { winepath -u "$(wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
reg_value() { { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

register_runtime() {
  register_runtime_at 'HKCU\Software\Microsoft\EdgeUpdate' 143.0.3650.58 "$STANDIN_WIN"
}
unregister_runtime() { wine_reg delete 'HKCU\Software\Microsoft\EdgeUpdate' /f; }

# Runs a setup silently; leaves its exit code in RC. A /D= must come last, so it is not passed here.
run_setup() {
  RC=0
  timeout 180 wine "$@" /S || RC=$?
}

# Runs the registered quiet uninstall command, as deployment tools do; leaves its exit code in RC.
# It must be done when it returns: the checks after it do not wait.
quiet_uninstall() {
  local command exe arguments
  command=$(reg_value "$UNINSTALL_KEY" QuietUninstallString)
  [ -n "$command" ] || fail "no QuietUninstallString registered"
  exe=${command#\"}
  exe=${exe%%\"*}
  arguments=${command#\"*\" }
  RC=0
  timeout 120 wine "$exe" "${arguments%% *}" "${arguments#* }" || RC=$?
}

# Everything a finished install leaves: program, uninstaller, shortcut and every Uninstall value.
check_installed() {
  local what=$1 version=$2 name expected actual
  cmp -s "$PACKED_EXE" "$INSTDIR/velomarch.exe" || fail "$what: $INSTDIR/velomarch.exe is not the packed exe"
  [ -f "$INSTDIR/uninstall.exe" ] || fail "$what: no uninstaller in $INSTDIR"
  [ -f "$SHORTCUT" ] || fail "$what: no Start-menu shortcut $SHORTCUT"
  # (Its AppUserModelID is not checked: Wine's shell-link property store keeps nothing.)
  python3 - "$SHORTCUT" "$(winepath -w "$INSTDIR")\\velomarch.exe" <<'EOF' || fail "$what: the shortcut does not point at velomarch.exe"
import sys
data = open(sys.argv[1], "rb").read()
target = sys.argv[2]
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
URLInfoAbout|https://app.velomarch.com/
HelpLink|https://app.velomarch.com/
DisplayIcon|$instdir_win\\velomarch.exe,0
InstallLocation|$instdir_win
UninstallString|"$instdir_win\\uninstall.exe" _?=$instdir_win
QuietUninstallString|"$instdir_win\\uninstall.exe" /S _?=$instdir_win
NoModify|0x1
NoRepair|0x1
EOF
  local size
  size=$(($(sed -n "s/^ *EstimatedSize *REG_DWORD *//p" <<<"$values")))
  local kib=$((($(stat -c %s "$INSTDIR/velomarch.exe") + $(stat -c %s "$INSTDIR/uninstall.exe")) / 1024))
  [ "$size" -ge $((kib - 2)) ] && [ "$size" -le $((kib + 8)) ] || fail "$what: EstimatedSize $size KiB, the files take $kib KiB"
}

# The program, shortcut and key are gone when the uninstall returns; the uninstaller, which cannot
# delete itself while it runs, is removed with the folder by its copy right after.
check_uninstalled() {
  local what=$1
  [ ! -e "$INSTDIR/velomarch.exe" ] || fail "$what: velomarch.exe is still there"
  [ ! -e "$SHORTCUT" ] || fail "$what: the shortcut is still there"
  ! wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 || fail "$what: the Uninstall key is still there"
  for _ in $(seq 1 300); do
    [ -e "$INSTDIR" ] || break
    sleep 0.2
  done
  [ ! -e "$INSTDIR" ] || fail "$what: $INSTDIR is still there: $(ls "$INSTDIR")"
}

# The installed exe against the stand-in: its window, the played page's calls answered; while it
# runs, neither setup nor the uninstaller touches it; Alt+F4 ends it with 0.
check_installed_exe_runs() {
  start_session installed-session "$INSTDIR/velomarch.exe" 'VELOMARCH_STANDIN_CALLS=plugin:app|bundle_type {}'
  local log=$S_LOG pid=$S_PID
  # The checks below say which reply is missing.
  wait_for_log_line "$log" 'Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(2001' "$pid" || true
  wait_for_log_line "$log" 'Page: reply plugin:app|bundle_type ' "$pid" || true
  wait_for_main_window || true
  grep -q '^Webview.ExecuteScript window.__SHELL_INTERNALS__.runCallback(2001, "Hello, Grace Hopper' "$log" ||
    fail "installed exe: the page's message call got no reply (calls: $(cat "$log" 2>/dev/null))"
  grep -q '^Page: ipc response status=200 .*Hello, Ada Lovelace' "$log" ||
    fail "installed exe: the page's ipc call got no reply"
  [ -n "$(windows_named '^VELOMARCH APP$')" ] || fail "installed exe: no window titled VELOMARCH APP"
  grep '^Page: reply plugin:app|bundle_type ' "$log" | tr -d '\r' | grep 'Shell-Response: ok; .*body="nsis"$' >/dev/null ||
    fail "installed exe: bundle_type answered $(grep '^Page: reply plugin:app|bundle_type ' "$log")"
  python3 - "$INSTDIR/velomarch.exe" <<'EOF' || fail "installed exe: its packaging marker does not name NSIS"
import re, sys
markers = re.findall(rb"__VELOMARCH_BUNDLE_TYPE_[\x21-\x7e]{3}\x00", open(sys.argv[1], "rb").read())
sys.exit(0 if markers == [b"__VELOMARCH_BUNDLE_TYPE_NSS\x00"] else 1)
EOF

  run_setup "$ARTIFACTS/test-setup.exe"
  [ "$RC" -eq 2 ] || fail "setup while the program runs: exit code $RC, expected 2"
  cmp -s "$PACKED_EXE" "$INSTDIR/velomarch.exe" || fail "setup while the program runs: the exe was changed"
  # Running and read-only: still "running", and the attribute is left as it was.
  wine cmd /c attrib +r "$(winepath -w "$INSTDIR/velomarch.exe")" >/dev/null 2>&1
  run_setup "$ARTIFACTS/test-setup.exe"
  [ "$RC" -eq 2 ] || fail "setup while the read-only program runs: exit code $RC, expected 2"
  read_only "$INSTDIR/velomarch.exe" || fail "setup while the read-only program runs: the exe is no longer read-only"
  wine cmd /c attrib -r "$(winepath -w "$INSTDIR/velomarch.exe")" >/dev/null 2>&1
  quiet_uninstall
  [ "$RC" -eq 2 ] || fail "quiet uninstall while the program runs: exit code $RC, expected 2"
  check_installed "uninstall while the program runs" 0.1.2
  echo "setup (also with the exe read-only) and the registered quiet uninstall while the program runs: exit code 2, nothing changed"

  close_main_window "$pid"
  [ "$RC" -eq 0 ] || fail "installed exe: exit code $RC, expected 0 (stderr: $(cat "$S_ERR"))"
  echo "installed velomarch.exe: marker names NSIS and bundle_type answers \"nsis\", window shown, ipc and message calls answered, closed with exit code 0"
}

start_xvfb 161 230
make_test_pki
make_bootstrappers
start_server helper-site
HELPER_PORT=$PORT
start_server setup-site
REQUESTS="$ARTIFACTS/setup-site/requests.log"
make_test_setup "$ARTIFACTS/test-setup.exe"
# Only its version matters, so it is packed the quick way.
make_test_setup "$ARTIFACTS/test-setup-0.1.1.exe" -DVERSION=0.1.1 '-XSetCompressor /FINAL zlib'
# For the downloads that must fail by the clock: a slow or stalled download ends as "no runtime"
# whichever limit ends it, so these need not wait for the usual ones.
LIMITS='-DDOWNLOAD_SECONDS=12 -DSTALL_SECONDS=6 -DINSTALL_SECONDS=30' \
  make_test_setup "$ARTIFACTS/test-setup-short-limits.exe" '-XSetCompressor /FINAL zlib'
# For the bootstrapper that never ends: only the wait for it is cut; its download keeps the usual limits.
LIMITS='-DDOWNLOAD_SECONDS=40 -DSTALL_SECONDS=20 -DINSTALL_SECONDS=10' \
  make_test_setup "$ARTIFACTS/test-setup-short-wait.exe" '-XSetCompressor /FINAL zlib'
if makensis -V1 -DSETTINGS="$BUILD/installer/setup_settings.nsh" -DOUTFILE="$ARTIFACTS/http-setup.exe" \
  -DBOOTSTRAPPER_URL="http://localhost:$PORT/MicrosoftEdgeWebview2Setup.exe" "$ROOT/installer/velomarch.nsi" \
  >"$ARTIFACTS/http-setup.log" 2>&1; then
  fail "a setup fetching its bootstrapper over plain HTTP was built"
fi
grep -q 'must be an https:// address' "$ARTIFACTS/http-setup.log" || fail "plain HTTP refused without saying why"
echo "a plain-HTTP bootstrapper address does not build"

make_installer_prefix

# Why each refusal of the setup's cases below happens, in the words the setup shows: the packed
# helper run by itself with the test setup's settings. It is told its address, so it has a server
# of its own and runs beside the setup's cases (and a bootstrapper it wrongly ran logs elsewhere).
# Its codes by their names in the one definition (installer/exit_codes.hpp), as the build wrote
# them out for the setup script.
HELPER="$BUILD/installer/helper/runtime_fetch.exe"
exit_code_named() {
  local code
  code=$(sed -n "s/^!define $1 \([0-9]*\)$/\1/p" "$BUILD/installer/exit_codes.nsh")
  [ -n "$code" ] || fail "no exit code named $1 in $BUILD/installer/exit_codes.nsh"
  echo "$code"
}
# Each run with limits (total, stall, bootstrapper) that the expected ending cannot miss: a
# trickle's total ends before its stall limit could, a stall's stall limit long before the total.
helper_cases() {
  local what bootstrapper mode limits expected_name expected_text expected_code code output
  export VELOMARCH_BOOTSTRAPPER_LOG
  VELOMARCH_BOOTSTRAPPER_LOG="$(winepath -w "$ARTIFACTS/helper-bootstrapper.log")"
  while IFS='|' read -r what bootstrapper mode limits expected_name expected_text; do
    serve_bootstrapper "$bootstrapper" "$mode" helper-site
    expected_code=$(exit_code_named "$expected_name")
    read -r -a limits <<<"$limits"
    code=0
    output=$(timeout 120 wine "$HELPER" "https://localhost:$HELPER_PORT/MicrosoftEdgeWebview2Setup.exe" \
      'C:\users\Public\fetched.exe' "${limits[@]}" "$SIGNER" "$PINNED_ROOT" 2>/dev/null) || code=$?
    [ "$code" -eq "$expected_code" ] && [[ "$output" == *"$expected_text"* ]] ||
      fail "runtime helper, $what: exit code $code, said '$output'; expected $expected_code ($expected_name), '$expected_text'"
    echo "runtime helper, $what: exit code $code ($expected_name), '$output'"
  done <<'EOF'
unsigned bootstrapper|unsigned||40 20 30|FETCH_REJECTED|its signature is not valid
expected subject under another trusted root|other-root-signer||40 20 30|FETCH_REJECTED|its certificate chain ends in a root that is not accepted
pinned root, subject without the organisation|cn-only-signer||40 20 30|FETCH_REJECTED|it is signed by "CN=VELOMARCH Test Bootstrapper", not by "CN=VELOMARCH Test Bootstrapper, O=VELOMARCH Test"
trickling download|signed|trickle|12 20 30|FETCH_DOWNLOAD_TIMED_OUT|the download did not finish in time
stalled download|signed|stall|40 6 30|FETCH_DOWNLOAD_STALLED|the download received nothing for 6 seconds
EOF
}

helper_cases >"$ARTIFACTS/helper-cases.log" 2>&1 &
helper_cases_pid=$!
tier_pids+=("$helper_cases_pid")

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
[ ! -s "$REQUESTS" ] && [ ! -e "$ARTIFACTS/bootstrapper.log" ] ||
  fail "runtime registered: the bootstrapper was fetched or run ($(cat "$REQUESTS"))"
echo "silent install over 0.1.1 with a runtime registered: files, shortcut, Uninstall values; data kept; no bootstrapper"

# Back to 0.1.1 only when asked for.
run_setup "$ARTIFACTS/test-setup-0.1.1.exe"
[ "$RC" -eq 4 ] || fail "silent downgrade: exit code $RC, expected 4"
check_installed "refused downgrade" 0.1.2
run_setup "$ARTIFACTS/test-setup-0.1.1.exe" /ALLOWDOWNGRADE
[ "$RC" -eq 0 ] || fail "downgrade with /ALLOWDOWNGRADE: exit code $RC"
check_installed "downgrade with /ALLOWDOWNGRADE" 0.1.1
echo "silent downgrade refused with exit code 4, nothing changed; done with /ALLOWDOWNGRADE"

# A read-only velomarch.exe left by an earlier install is not "running": it is replaced.
printf 'changed' >>"$INSTDIR/velomarch.exe"
wine cmd /c attrib +r "$(winepath -w "$INSTDIR/velomarch.exe")" >/dev/null 2>&1
read_only "$INSTDIR/velomarch.exe" || fail "attrib +r did not make the exe read-only"
run_setup "$ARTIFACTS/test-setup.exe"
[ "$RC" -eq 0 ] || fail "setup over a read-only exe: exit code $RC, expected 0"
check_installed "setup over a read-only exe" 0.1.2
echo "a read-only earlier velomarch.exe replaced: exit code 0"

check_installed_exe_runs

# A copy of the uninstaller, beside a copy of the program, is not the installed one.
ELSEWHERE="$(unix_folder LOCALAPPDATA)/Elsewhere"
mkdir -p "$ELSEWHERE"
cp "$INSTDIR/uninstall.exe" "$INSTDIR/velomarch.exe" "$ELSEWHERE/"
RC=0
timeout 120 wine "$ELSEWHERE/uninstall.exe" /S "_?=$(winepath -w "$ELSEWHERE")" || RC=$?
[ "$RC" -eq 6 ] || fail "a copy of the uninstaller elsewhere: exit code $RC, expected 6"
[ -f "$ELSEWHERE/velomarch.exe" ] || fail "a copy of the uninstaller elsewhere removed its folder's program"
check_installed "a copy of the uninstaller elsewhere" 0.1.2
rm -rf "$ELSEWHERE"
echo "a copy of the uninstaller elsewhere: exit code 6, nothing removed or unregistered"

# Reinstalled into another folder: the install moves there, nothing is left in the old one.
OLD_INSTDIR=$INSTDIR
INSTDIR="$(unix_folder LOCALAPPDATA)/Moved/VELOMARCH"
RC=0
timeout 180 wine "$ARTIFACTS/test-setup.exe" /S "/D=$(winepath -w "$INSTDIR")" || RC=$?
[ "$RC" -eq 0 ] || fail "reinstall elsewhere: exit code $RC"
check_installed "reinstall elsewhere" 0.1.2
[ ! -e "$OLD_INSTDIR" ] || fail "reinstall elsewhere: the old folder is still there: $(ls "$OLD_INSTDIR")"
echo "reinstall elsewhere: the install moved, the old folder removed"

quiet_uninstall
[ "$RC" -eq 0 ] || fail "quiet uninstall: exit code $RC"
check_uninstalled "quiet uninstall"
[ "$(cat "$DATA/kept.txt" 2>/dev/null)" = "signed in" ] || fail "quiet uninstall: the data folder was not kept"
INSTDIR=$OLD_INSTDIR
echo "registered quiet uninstall: exit code 0 once program, shortcut and Uninstall key are gone, then the folder; data kept"

# Without a runtime: each case installs the program; only a bootstrapper that is signed by the
# expected signer under the pinned root is run, with its silent arguments; a download or a
# bootstrapper that takes too long ends as no runtime.
bootstrap_case() {
  local what=$1 bootstrapper=$2 mode=$3 expected_rc=$4 expected_runs=$5 expected_pv=$6 setup=$7
  unregister_runtime
  serve_bootstrapper "$bootstrapper" "$mode"
  rm -f "$ARTIFACTS/bootstrapper.log" && : >"$REQUESTS"
  run_setup "$ARTIFACTS/${setup:-test-setup}.exe"
  local setup_rc=$RC
  [ "$RC" -eq "$expected_rc" ] || fail "$what: exit code $RC, expected $expected_rc"
  check_installed "$what" 0.1.2
  grep -qx "GET /MicrosoftEdgeWebview2Setup.exe 200" "$REQUESTS" ||
    fail "$what: the bootstrapper was not downloaded ($(cat "$REQUESTS"))"
  [ "$(cat "$ARTIFACTS/bootstrapper.log" 2>/dev/null)" = "$expected_runs" ] ||
    fail "$what: bootstrapper runs '$(cat "$ARTIFACTS/bootstrapper.log" 2>/dev/null)', expected '$expected_runs'"
  local pv
  pv=$(reg_value "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\$STABLE" pv)
  [ "$pv" = "$expected_pv" ] || fail "$what: runtime version after setup '$pv', expected '$expected_pv'"
  quiet_uninstall
  [ "$RC" -eq 0 ] || fail "$what: uninstall exit code $RC"
  check_uninstalled "$what"
  echo "$what: exit code $setup_rc, bootstrapper runs: '${expected_runs}', runtime afterwards: '${expected_pv}'"
}
while IFS='|' read -r what bootstrapper mode expected_rc expected_runs expected_pv setup environment; do
  (
    [ -z "$environment" ] || export "$environment=1"
    bootstrap_case "no runtime, $what" "$bootstrapper" "$mode" "$expected_rc" "$expected_runs" "$expected_pv" "$setup"
  ) || exit 1
done <<'EOF'
signed bootstrapper|signed||0|/silent /install|143.0.3650.58||
failing bootstrapper|signed||3|/silent /install|||VELOMARCH_BOOTSTRAPPER_FAIL
bootstrapper that never ends|signed||3|/silent /install||test-setup-short-wait|VELOMARCH_BOOTSTRAPPER_HANG
unsigned bootstrapper|unsigned||3||||
tampered bootstrapper|tampered||3||||
expected subject under another trusted root|other-root-signer||3||||
pinned root, subject without the organisation|cn-only-signer||3||||
download trickling one byte a second|signed|trickle|3|||test-setup-short-limits|
download stalled after the headers|signed|stall|3|||test-setup-short-limits|
EOF

# The runtime helper's cases, started beside the setup's, end here.
wait "$helper_cases_pid" && cat "$ARTIFACTS/helper-cases.log" || {
  cat "$ARTIFACTS/helper-cases.log" >&2
  fail "the runtime helper's cases (their log: $ARTIFACTS/helper-cases.log, above)"
}

# Installed by hand from the program's folder, the uninstaller runs from a temporary copy, which
# is left to finish after the first returns.
unregister_runtime
serve_bootstrapper signed
run_setup "$ARTIFACTS/test-setup.exe"
[ "$RC" -eq 0 ] || fail "install for the plain uninstall: exit code $RC"
timeout 120 wine "$INSTDIR/uninstall.exe" /S || fail "plain uninstall failed"
for _ in $(seq 1 300); do
  [ ! -e "$INSTDIR" ] && ! wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && break
  sleep 0.2
done
check_uninstalled "plain uninstall from the program's folder"
echo "plain uninstall from the program's folder: everything removed"
