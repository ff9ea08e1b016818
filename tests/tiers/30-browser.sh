#!/usr/bin/env bash
# The page scripts, the real bridge and the development host in headless Chromium (Debian's,
# started with the no-network flags).
source "$(dirname "$0")/../../scripts/lib.sh"
# The benchmarks are built here too, beside the host they share, so they keep compiling; they run
# by hand (README).
build_linux --target velomarch_browser_tests velomarch-devhost velomarch_benchmarks
bounded 900 "$ROOT/build/linux/tests/browser/velomarch_browser_tests" --gtest_brief=1

# The development host program on its demo page: the greeting arrives, a screenshot is saved and
# the host ends with exit code 0.
shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"' EXIT
out=$(bounded 120 "$ROOT/build/linux/src/host/velomarch-devhost" --headless --serve "$ROOT/tools/devhost-demo" \
  --screenshot "$shot" --quit-after 2)
if ! grep -q '^\[console\.log\] greeting: Hello, web developer!' <<<"$out"; then
  printf '%s\n' "$out"
  echo "velomarch-devhost: the demo page received no greeting" >&2
  exit 1
fi
if [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "velomarch-devhost: no PNG screenshot" >&2
  exit 1
fi
echo "velomarch-devhost: demo page greeted, screenshot saved"
