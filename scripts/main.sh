#!/usr/bin/env bash
# Sets up the machine, builds velomarch.exe and its setup program, checks their identity and says
# where they are.
source "$(dirname "$0")/lib.sh"
"$ROOT/scripts/setup.sh"
build_windows
check_exe
echo "velomarch.exe: $EXE"
build_setup
check_setup
echo "setup program: $SETUP"

# The development host on its demo page (headless without a display): a screenshot, and the
# greeting the page received through the bridge.
build_linux --target velomarch-devhost
demo_out=$("$ROOT/build/linux/src/host/velomarch-devhost" --serve "$ROOT/tools/devhost-demo" \
  --screenshot "$ROOT/build/devhost-demo.png" --quit-after 2)
greeting=$(printf '%s\n' "$demo_out" | sed -n 's/^\[console\.log\] greeting: //p')
if [ -z "$greeting" ]; then
  printf '%s\n' "$demo_out" >&2
  echo "velomarch-devhost: the demo page received no greeting" >&2
  exit 1
fi
echo "devhost greeting: $greeting"
echo "devhost screenshot: $ROOT/build/devhost-demo.png"
