#!/usr/bin/env bash
# What reaches the application while its main thread is busy. The main
# thread is stopped for 2 s at a time (VELMARCH_HOLD_MS), with half a second between (a ptrace
# stop of that thread alone: the application's other threads run on, as
# they do while a face change holds the main thread on a loaded machine).
# Meanwhile:
#   1. workers run `velmarch run -- true` back to back for the soak's span;
#      every run sends a job's start and its end, and the application's log
#      shows which ends it took;
#   2. then callers launch `velmarch-app --toggle-display` all at once; the
#      log shows which toggles it passed on, and each launch's time is taken.
#   bench/command-soak.sh [seconds] [callers] [workers]   (defaults 60, 200, 4)
# Build with tests (the holder is velmarch_hold_thread); needs Xvfb,
# dbus-daemon and the right to trace. VELMARCH_BUILD picks another build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMARCH_BUILD:-$here/build}
app=${VELMARCH_APP:-$build/stage/bin/velmarch-app}
tool=${VELMARCH_TOOL:-$build/stage/libexec/velmarch/velmarch}
holder=${VELMARCH_HOLDER:-$here/build/tests/Support/velmarch_hold_thread}
hold_ms=${VELMARCH_HOLD_MS:-2000}
span=${1:-60}
callers=${2:-200}
workers=${3:-4}
for program in "$app" "$tool" "$holder"; do
    [[ -x $program ]] || { echo "build first: $program is missing" >&2; exit 1; }
done
for program in Xvfb dbus-daemon; do
    command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for ((n = 140; n < 200; n++)); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -s $work/bus ]] && break; sleep 0.1; done

mkdir -p "$work/config"
echo '{"welcomeSeen": true, "autoStart": false, "currentFace": "digitalClock"}' >"$work/config/defaults.json"
export DISPLAY=:$n QT_QPA_PLATFORM=xcb VELMARCH_CONFIG_DIR=$work/config QT_FORCE_STDERR_LOGGING=1
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
QT_LOGGING_RULES='velmarch.command.debug=true' "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
for _ in $(seq 300); do
    "$tool" status up 2>/dev/null && grep -qs 'update "cmd:' "$work/app.log" && break
    sleep 0.1
done
grep -qs 'update "cmd:' "$work/app.log" || { echo "the application did not listen" >&2; exit 1; }

# Holds the main thread again and again until the file "stop" appears.
hold_loop() {
    local held=0
    while [[ ! -e $work/stop ]]; do
        "$holder" "$app_pid" "$hold_ms" >/dev/null || { echo "cannot hold the main thread" >&2; exit 1; }
        held=$((held + 1))
        sleep 0.5
    done
    echo "$held" >"$work/holds"
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "load before: $(load)"
hold_loop &
holding=$!
pids+=($holding)

soak_worker() {
    local end=$((SECONDS + span)) runs=0
    while ((SECONDS < end)); do
        "$tool" run -- true 2>>"$work/tool-$1.err" || true
        runs=$((runs + 1))
    done
    echo "$runs" >"$work/runs-$1"
}
busy=()
for ((w = 0; w < workers; w++)); do
    soak_worker "$w" &
    busy+=($!)
done
wait "${busy[@]}"
sleep $((hold_ms / 1000 + 2)) # the last held stretch ends
runs=$(cat "$work"/runs-* | awk '{s += $1} END {print s}')
ends=$(grep -c 'update "cmd:[0-9]*:[0-9]*" done' "$work/app.log" || true)
# Not the status that told the application was listening.
starts=$(grep 'update "cmd:[0-9]*:[0-9]*" running' "$work/app.log" | grep -vc "cmd:$$:" || true)
unanswered=$(cat "$work"/tool-*.err | grep -c "did not answer" || true)
dropped=$(grep -c "dropped a call" "$work/app.log" || true)
dropped_before=$dropped
echo "soak: ${span}s, $workers workers: $runs runs, $starts starts and $ends ends taken," \
    "$((2 * runs - starts - ends)) of $((2 * runs)) updates lost;" \
    "$unanswered ends the tool saw unanswered; $dropped calls dropped by the application"
echo "load after the soak: $(load)"

toggles_before=$(grep -c "toggle display" "$work/app.log" || true)
start_ns=$(date +%s%N)
busy=()
for ((c = 0; c < callers; c++)); do
    (
        s=$(date +%s%N)
        "$app" --toggle-display >"$work/caller-$c.log" 2>&1 || true
        echo $((($(date +%s%N) - s) / 1000000)) >"$work/caller-$c.ms"
    ) &
    busy+=($!)
done
wait "${busy[@]}"
all_ms=$((($(date +%s%N) - start_ns) / 1000000))
sleep $((hold_ms / 1000 + 2))
touch "$work/stop"
wait "$holding" 2>/dev/null || true
toggles=$(($(grep -c "toggle display" "$work/app.log" || true) - toggles_before))
unanswered=$(cat "$work"/caller-*.log | grep -c "did not answer" || true)
dropped=$(($(grep -c "dropped a call" "$work/app.log" || true) - dropped_before))
read -r fastest median slowest < <(cat "$work"/caller-*.ms | sort -n |
    awk '{v[NR] = $1} END {print v[1], v[int((NR + 1) / 2)], v[NR]}')
echo "toggles: $callers callers, $toggles honoured, $((callers - toggles)) lost;" \
    "$unanswered callers unanswered, $dropped calls dropped by the application; each took ${fastest}/${median}/${slowest} ms" \
    "(fastest/median/slowest), all ended after ${all_ms} ms"
echo "main thread held $(cat "$work/holds" 2>/dev/null || echo '?') times for $hold_ms ms; load after: $(load)"
