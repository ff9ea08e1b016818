#!/usr/bin/env bash
# Sets up the machine, then runs the test tiers (tests/tiers/*.sh, in name order), each building
# what it needs: every tier, or only those named, by file name with or without its number
# ("./scripts/test.sh unit fuzz", "./scripts/test.sh 30-browser"). Prints each tier's wall time.
source "$(dirname "$0")/lib.sh"
"$ROOT/scripts/setup.sh"

all_tiers=("$ROOT"/tests/tiers/*.sh)
tiers=()
if (($#)); then
  for want in "$@"; do
    found=""
    for tier in "${all_tiers[@]}"; do
      name=$(basename "$tier" .sh)
      if [ "$name" = "$want" ] || [ "${name#*-}" = "$want" ]; then
        tiers+=("$tier")
        found=1
      fi
    done
    if [ -z "$found" ]; then
      echo "test.sh: no tier named $want; the tiers are: $(for t in "${all_tiers[@]}"; do basename "$t" .sh; done | tr '\n' ' ')" >&2
      exit 2
    fi
  done
else
  tiers=("${all_tiers[@]}")
fi

passed=0
failed=0
summary=()
for tier in "${tiers[@]}"; do
  name=$(basename "$tier" .sh)
  echo "== $name"
  start=$(date +%s.%N)
  rc=0
  bash "$tier" || rc=$?
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
    summary+=("$(printf '%-14s %8s s  passed' "$name" "$seconds")")
  else
    failed=$((failed + 1))
    summary+=("$(printf '%-14s %8s s  FAILED (exit %d)' "$name" "$seconds" "$rc")")
  fi
  echo "== $name: ${seconds} s"
done

echo "== tier times"
printf '%s\n' "${summary[@]}"
echo "tiers: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || exit 1
