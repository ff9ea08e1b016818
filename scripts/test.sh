#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test tier (tests/tiers/*.sh, in name order).
source "$(dirname "$0")/lib.sh"
"$ROOT/scripts/setup.sh"
for tier in "$ROOT"/tests/tiers/*.sh; do
  echo "== $(basename "$tier" .sh)"
  bash "$tier"
done
echo "== all tests passed"
