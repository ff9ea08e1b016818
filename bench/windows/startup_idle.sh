#!/usr/bin/env bash
# Start-up, idle and memory of velomarch.exe beside the floor host (bench/windows/floor_host.cpp),
# both under Wine against the tests' runtime stand-in registered as an installed runtime. Figures
# only; nothing here passes or fails on a time.
#
#   bench/windows/startup_idle.sh              # 15 interleaved start-ups of each, then 30 s idle shown
#                                              # and 30 s minimised of each
#   RUNS=5 IDLE_SECONDS=10 bench/windows/startup_idle.sh
#   VELOMARCH_WINDOWS_BUILD=/path/to/build bench/windows/startup_idle.sh   # an already configured build
#
# Start-up: from the process's creation (GetProcessTimes, read by the stand-in inside the process) to
# the first Navigate the stand-in receives; beside it, from the launch of `wine` by this script.
# Idle: CPU time of all the process's threads (/proc/<pid>/task/*/schedstat, nanoseconds) and their
# voluntary context switches (each one a wake-up) over the idle span, window shown and then
# minimised. Threads and private memory: 2 s after the first navigation, as Linux sees the Wine
# process (/proc: task count, Private_Clean + Private_Dirty of smaps_rollup), which `wine prog.exe`
# runs in the process it starts; beside them what Windows reports to bench/windows/window_probe.exe
# (Toolhelp, GetProcessTimes, GetProcessMemoryInfo: Wine gives 10 ms CPU steps and no PrivateUsage
# for another process, hence /proc). Both programs run in the same Wine, with the same stand-in and
# the same Wine-internal threads, so the differences are theirs; the last table lists the mappings
# whose private memory differs.
source "$(dirname "$0")/../../scripts/lib.sh"
trap - ERR

RUNS=${RUNS:-15}
IDLE_SECONDS=${IDLE_SECONDS:-30}
BUILD=${VELOMARCH_WINDOWS_BUILD:-$ROOT/build/windows}
if [ "$BUILD" = "$ROOT/build/windows" ]; then configure_windows; fi
cmake --build "$BUILD" -j "$JOBS" --target velomarch floor_host window_probe velomarch_runtime_standin >/dev/null

EXE_PATH="$BUILD/src/host/velomarch.exe"
FLOOR_PATH="$BUILD/bench/windows/floor_host.exe"
PROBE="$BUILD/bench/windows/window_probe.exe"
STANDIN="$BUILD/tests/windows/runtime_standin/runtime/143.0.3650.58"
OUT="$BUILD/startup-idle-output"
rm -rf "$OUT" && mkdir -p "$OUT"
# Runs that recorded no navigation, kept across benchmark runs (the output folder is not).
KEPT="$BUILD/startup-idle-no-navigation"

source "$ROOT/tests/windows/wine_session.sh"

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Its own prefix and displays, so it can run beside the Windows tier.
start_wine_session "$BUILD/bench-wine-prefix" 170 199
register_runtime_at 'HKCU\Software\Microsoft\EdgeUpdate' 143.0.3650.58 "$(winepath -w "$STANDIN")"
export VELOMARCH_STANDIN_TIMING=1

path_of() { [ "$1" = exe ] && echo "$EXE_PATH" || echo "$FLOOR_PATH"; }
title_of() { [ "$1" = exe ] && echo "VELOMARCH APP" || echo "VELOMARCH FLOOR"; }

# Starts program $1 with its calls logged to $2; leaves its pid in PID and the launch time (ms since
# 1970) in LAUNCH_MS.
launch() {
  local log=$2
  rm -f "$log"
  LAUNCH_MS=$(date +%s%3N)
  VELOMARCH_STANDIN_LOG="$(winepath -w "$log")" wine "$(path_of "$1")" >"$log.wine" 2>&1 &
  PID=$!
}

# Waits for the stand-in's timing line in $1 (up to 60 s); prints it.
navigation_line() {
  local _ line
  for _ in $(seq 1 6000); do
    line=$(grep -m1 '^Timing.Navigate ' "$1" 2>/dev/null) && { echo "$line" | tr -d '\r'; return 0; }
    kill -0 "$PID" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# Keeps the stand-in's log $1 and Wine's output beside it, of a run that recorded no navigation;
# prints where.
keep_failed_run() {
  local to
  to="$KEPT/$(date +%Y%m%d-%H%M%S)-$(basename "$1" .log)"
  mkdir -p "$to"
  cp "$1" "$1.wine" "$to/" 2>/dev/null || true
  echo "$to"
}

# Closes the window of program $1 and waits for the process we started.
finish() {
  local _
  wine "$PROBE" close "$(title_of "$1")" >/dev/null 2>&1 || true
  for _ in $(seq 1 100); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  kill "$PID" 2>/dev/null || true
  wait "$PID" 2>/dev/null || true
}

# Milliseconds from the process's creation to the stand-in's call `moment` in log $1.
moment_ms() { tr -d '\r' <"$1" | sed -n "s/^Timing.$2 since_creation_ms=\([0-9.]*\).*/\1/p" | head -n 1; }

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(load)  (cores: $(nproc))"

# One start-up of each first: Wine's own first-run work is no program's.
for program in exe floor; do
  launch "$program" "$OUT/warm-$program.log"
  navigation_line "$OUT/warm-$program.log" >/dev/null ||
    fail "$program: no navigation recorded (kept: $(keep_failed_run "$OUT/warm-$program.log"))"
  finish "$program"
done

# Start-ups, interleaved, the order swapped every round.
: >"$OUT/startup.tsv"
for round in $(seq 1 "$RUNS"); do
  order="exe floor"
  [ $((round % 2)) -eq 0 ] && order="floor exe"
  for program in $order; do
    log="$OUT/startup-$program-$round.log"
    launch "$program" "$log"
    if ! line=$(navigation_line "$log"); then
      # One lost run does not spoil the others; its figures are left out, its logs kept.
      echo "note: $program run $round recorded no navigation; kept: $(keep_failed_run "$log")" >&2
      finish "$program"
      continue
    fi
    unix_ms=$(echo "$line" | sed 's/.*unix_ms=\([0-9.]*\).*/\1/')
    printf '%s\t%s\t%s\t%s\t%s\n' "$program" "$(moment_ms "$log" Environment)" "$(moment_ms "$log" Controller)" \
      "$(moment_ms "$log" Navigate)" "$(awk -v a="$unix_ms" -v b="$LAUNCH_MS" 'BEGIN { printf "%.1f", a - b }')" \
      >>"$OUT/startup.tsv"
    finish "$program"
  done
done

# CPU nanoseconds and voluntary context switches of all threads of process $1.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'; }
private_kb() { awk '/^Private_(Clean|Dirty):/ { s += $2 } END { print s + 0 }' /proc/"$1"/smaps_rollup; }

# Idle and memory of program $1: one tab-separated line of figures.
idle_figures() {
  local program=$1 log="$OUT/idle-$1.log" title
  title=$(title_of "$program")
  launch "$program" "$log"
  navigation_line "$log" >/dev/null || fail "$program idle: no navigation recorded (kept: $(keep_failed_run "$log"))"
  sleep 2
  local probe_stats threads private c0 w0 c1 w1 c2 w2 c3 w3
  probe_stats=$(wine "$PROBE" stats "$title" 2>/dev/null | tr -d '\r' || true)
  threads=$(ls /proc/"$PID"/task | wc -l)
  private=$(private_kb "$PID")
  # Where the private memory and the threads are, for the report.
  cat /proc/"$PID"/task/*/comm >"$OUT/threads-$program.txt"
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 == "" ? "[anonymous]" : $6 }
       /^Private_(Clean|Dirty):/ { kb[name] += $2 }
       END { for (n in kb) if (kb[n] > 0) printf "%8d kB  %s\n", kb[n], n }' /proc/"$PID"/smaps |
    sort -rn >"$OUT/private-$program.txt"
  c0=$(cpu_ns "$PID") w0=$(wakeups "$PID")
  sleep "$IDLE_SECONDS"
  c1=$(cpu_ns "$PID") w1=$(wakeups "$PID")
  wine "$PROBE" minimize "$title" >/dev/null 2>&1 || echo "note: $program: the window did not report minimised" >&2
  sleep 1
  c2=$(cpu_ns "$PID") w2=$(wakeups "$PID")
  sleep "$IDLE_SECONDS"
  c3=$(cpu_ns "$PID") w3=$(wakeups "$PID")
  finish "$program"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$program" "$((c1 - c0))" "$((w1 - w0))" "$((c3 - c2))" "$((w3 - w2))" \
    "$threads" "$private" "$probe_stats" "$c0 $w0 $c3 $w3"
}

echo "start-ups done (load: $(load)); idle spans of $IDLE_SECONDS s next"
: >"$OUT/idle.tsv"
idle_figures exe >>"$OUT/idle.tsv"
idle_figures floor >>"$OUT/idle.tsv"
echo "load after: $(load)"
echo

# Figure `expression` (awk, over startup.tsv's columns) of program $1, one line per run.
figures() { awk -v p="$1" -F'\t' '$1 == p { print '"$2"' }' "$OUT/startup.tsv"; }
lower_quartile() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 3) / 4)] }'; }
# The other builds on this machine delay some runs a lot and none much less, so the lower quartile
# (the quieter runs) is printed beside the median.
row() {
  local e f eq fq
  e=$(figures exe "$2" | median) f=$(figures floor "$2" | median)
  eq=$(figures exe "$2" | lower_quartile) fq=$(figures floor "$2" | lower_quartile)
  awk -v label="$1" -v e="$e" -v f="$f" -v eq="$eq" -v fq="$fq" \
    'BEGIN { printf "  %-42s %9.1f %9.1f %7.3f | %9.1f %9.1f %7.3f\n", label, e, f, e / f, eq, fq, eq / fq }'
}
echo "start-up, $RUNS interleaved runs each (ms; recorded: velomarch $(figures exe 1 | wc -l), floor $(figures floor 1 | wc -l)): medians | lower quartiles"
printf '  %-42s %9s %9s %7s | %9s %9s %7s\n' "" velomarch floor ratio velomarch floor ratio
row "process creation to the first Navigate" '$4'
row "launch of wine to the first Navigate" '$5'
row "process creation to the environment call" '$2'
row "environment call to the controller call" '$3 - $2'
row "controller call to the first Navigate" '$4 - $3'
echo
echo "idle over $IDLE_SECONDS s, threads and private bytes 2 s after the first navigation"
awk -F'\t' '{
  printf "  %-9s shown: %8.2f ms CPU, %5d wake-ups | minimised: %8.2f ms CPU, %5d wake-ups | Linux: %d threads, %.2f MB private | Windows: %s\n",
    ($1 == "exe" ? "velomarch" : "floor"), $2 / 1e6, $3, $4 / 1e6, $5, $6, $7 / 1024, $8
}' "$OUT/idle.tsv"
echo
echo "private memory by mapping, velomarch minus floor (64 kB or more either way)"
awk '{ kb = $1; $1 = $2 = ""; sub(/^ +/, ""); d[$0] += (FILENAME ~ /-exe.txt$/ ? kb : -kb) }
     END { for (n in d) if (d[n] >= 64 || d[n] <= -64) printf "  %+8d kB  %s\n", d[n], n }' \
  "$OUT/private-exe.txt" "$OUT/private-floor.txt" | sort -gr
echo
echo "raw figures: $OUT/startup.tsv (program; ms from creation to the environment, the controller,
the navigation; ms from launch to the navigation), $OUT/idle.tsv"
