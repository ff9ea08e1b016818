# The loader's documented overrides and refusals, against the loader tests and the real exe: the
# WEBVIEW2_* variables and the WebView2 policies (per machine and per user, by app user model id,
# exe name or "*"), release channels, and folders that are no runtime (an Edge browser's, one
# without the library, a library without the entry point), which end in the missing-runtime dialog.
# Sourced by tests/tiers/50-windows.sh, which defines WIN_EXE, WIN_TESTS, ARTIFACTS, STANDIN,
# STANDIN_WIN, STABLE and check_missing_runtime (expected_environment_line comes from
# tests/windows/standin_sessions.sh).

POLICIES='Software\Policies\Microsoft\Edge\WebView2'
APP_ID=velomarch.com.app-windows

loader_tests() {
  VELOMARCH_RUNTIME_SCENARIO=$1 VELOMARCH_STANDIN_FOLDER="$STANDIN_WIN" \
    timeout 120 wine "$WIN_TESTS" --gtest_brief=1 --gtest_filter='Loader.*' || fail "loader tests, scenario $1"
}

# Runs the exe against a stand-in that makes no controller, so it ends with 101 right after creating
# the environment, and prints the environment-creation call it made.
environment_call() {
  start_session "overrides-$1" "$WIN_EXE" VELOMARCH_STANDIN_CONTROLLER=fail
  wait_for_exit
  [ "$RC" -eq 101 ] || fail "overrides $1: exit code $RC, expected 101 (stderr: $(cat "$S_ERR"))"
  grep -m1 '^CreateWebViewEnvironmentWithOptionsInternal ' "$S_LOG" | tr -d '\r'
}

# The call the exe makes without overrides, with the data folder `folder`, `extra` arguments added
# and the runtime kind `kind`.
expected_call() {
  local folder=$1 extra=$2 kind=${3:-0} line
  line=$(expected_environment_line)
  [ -z "$folder" ] || line=${line/"userDataFolder=$(local_app_data)\\velomarch.com.app-windows"/"userDataFolder=$folder"}
  [ -z "$extra" ] || line=${line/" language="/" $extra language="}
  echo "${line/runtimeKind=0/runtimeKind=$kind}"
}

check_call() {
  local name=$1 expected=$2 recorded
  recorded=$(environment_call "$name")
  if [ "$recorded" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$recorded") >&2 || true
    fail "overrides $name: the environment was created with other values (above: - expected, + recorded)"
  fi
  echo "loader overrides, $name: $recorded"
}

# With the stand-in registered per user.
check_loader_overrides() {
  check_call plain "$(expected_call '' '')"
  WEBVIEW2_USER_DATA_FOLDER='C:\override-data' WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS='--lang=fr' \
    check_call environment "$(expected_call 'C:\override-data' '--lang=fr')"

  # Policies: ours by app user model id (so the exe has set it before looking) beats "*"; a data
  # folder under "*" or another app's name is not ours; machine before user.
  wine_reg add "HKLM\\$POLICIES\\AdditionalBrowserArguments" /v '*' /d '--lang=de' /f
  wine_reg add "HKLM\\$POLICIES\\AdditionalBrowserArguments" /v "$APP_ID" /d '--lang=it' /f
  wine_reg add "HKCU\\$POLICIES\\AdditionalBrowserArguments" /v "$APP_ID" /d '--lang=nl' /f
  wine_reg add "HKCU\\$POLICIES\\UserDataFolder" /v velomarch.exe /d 'C:\policy-data' /f
  wine_reg add "HKLM\\$POLICIES\\UserDataFolder" /v '*' /d 'C:\everyone-data' /f
  wine_reg add "HKLM\\$POLICIES\\UserDataFolder" /v other.exe /d 'C:\other-data' /f
  check_call policy "$(expected_call 'C:\policy-data' '--lang=it')"
  # The variables come before the policies.
  WEBVIEW2_USER_DATA_FOLDER='C:\override-data' WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS='--lang=fr' \
    check_call environment-over-policy "$(expected_call 'C:\override-data' '--lang=fr')"
  wine_reg delete "HKLM\\$POLICIES" /f
  wine_reg delete "HKCU\\$POLICIES" /f

  # Only the Beta and Canary channels are asked for: the Stable stand-in is no runtime.
  WEBVIEW2_RELEASE_CHANNELS='1,3' check_missing_runtime
  wine_reg add "HKCU\\$POLICIES\\ReleaseChannels" /v velomarch.exe /d '2' /f
  check_missing_runtime
  wine_reg delete "HKCU\\$POLICIES" /f
  echo "loader overrides: release channels without the installed one end in the missing-runtime dialog"
}

# With nothing registered: a fixed-version folder named by policy, then folders that are no runtime.
check_loader_folders() {
  wine_reg add "HKCU\\$POLICIES\\BrowserExecutableFolder" /v '*' /d "$STANDIN_WIN" /f
  loader_tests policy-fixed
  wine_reg add "HKCU\\$POLICIES\\BrowserExecutableFolder" /v '*' /d 'C:\nowhere' /f
  wine_reg add "HKCU\\$POLICIES\\BrowserExecutableFolder" /v velomarch.exe /d "$STANDIN_WIN" /f
  check_call policy-fixed "$(expected_call '' '' 1)"
  wine_reg delete "HKCU\\$POLICIES" /f

  local base="$BUILD/tests/windows/runtime_standin" edge empty
  edge="$base/edge/Microsoft/Edge/Application/143.0.3650.58"
  empty="$base/empty/143.0.3650.58"
  rm -rf "$base/edge" "$base/empty"
  mkdir -p "$edge" "$empty/EBWebView/x64"
  cp -r "$STANDIN/." "$edge/"
  local scenario folder
  for scenario in edge-folder no-library no-entry; do
    case $scenario in
      edge-folder) folder=$edge ;;
      no-library) folder=$empty ;;
      no-entry) folder="$base/runtime-no-entry/143.0.3650.58" ;;
    esac
    WEBVIEW2_BROWSER_EXECUTABLE_FOLDER="$(winepath -w "$folder")" loader_tests "$scenario"
    WEBVIEW2_BROWSER_EXECUTABLE_FOLDER="$(winepath -w "$folder")" check_missing_runtime
    echo "loader folders, $scenario: no runtime, the missing-runtime dialog, exit code 101"
  done
}
