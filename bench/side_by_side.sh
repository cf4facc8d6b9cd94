#!/bin/sh
# Runs the frame, physics, interface and start-up benchmarks of two Release builds
# in one run, alternating between them on one pinned core, and prints the medians
# of each: bench/side_by_side.sh OLD_BUILD NEW_BUILD [CPU]   (CPU 0 unless told)
set -eu
old=$1 new=$2 cpu=${3:-0}
reps=9
median() {  # BUILD PROGRAM FILTER
  taskset -c "$cpu" "$1/bench/$2" --benchmark_filter="$3" --benchmark_repetitions=$reps \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep _median || true
}
for round in 1 2; do
  for build in "$old" "$new"; do
    echo "== $build (round $round)"
    median "$build" game_frame_bench 'Aiming|StageSwitch'
    median "$build" physics_bench 'RagdollStep|PhysicsWorldRaycast$|PhysicsWorldSync'
    median "$build" ui_bench '.'
  done
done
for build in "$old" "$new"; do
  echo "== $build"
  taskset -c "$cpu" "$build/bench/bot_allocations_bench" 5000 7
done
taskset -c "$cpu" python3 "$(dirname "$0")/startup_timing.py" "$old/longshot,$new/longshot" 20
