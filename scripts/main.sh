#!/usr/bin/env bash
# Sets up the machine, builds velomarch.exe, checks its identity and says where it is.
source "$(dirname "$0")/lib.sh"
"$ROOT/scripts/setup.sh"
build_windows
check_exe
echo "velomarch.exe: $EXE"
