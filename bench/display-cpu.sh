#!/usr/bin/env bash
# CPU time of the desk display on the clock face with seconds, full screen at
# 1920x1080 under Xvfb, next to `xclock -digital -update 1` at the same size
# in the same run. Needs Xvfb, dbus-daemon and xclock (x11-apps).
#   bench/display-cpu.sh [seconds]     (default 60; build first)
# VELMARCH_BENCH_MASCOT=off measures without the owl in its corner.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
app=${VELMARCH_APP:-$here/build/stage/bin/velmarch-app}
span=${1:-60}
for tool in Xvfb dbus-daemon xclock; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
[[ -x $app ]] || { echo "build first: $app is missing" >&2; exit 1; }

display=""
for n in $(seq 140 170); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
[[ -n $display ]] || { echo "no free X display number" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done

dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -s $work/bus ]] && break; sleep 0.1; done

# CPU seconds (user + system) of a process, or of one thread as PID/task/TID,
# so far; fields after the command name.
cpu() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    echo "${f[11]} ${f[12]}" | awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f", ($1 + $2) / hz}'
}

# Prints the CPU seconds each given process or thread used over the span.
measure() {
    local before=() after=() i
    for i in "$@"; do before+=("$(cpu "$i")"); done
    sleep "$span"
    for i in "$@"; do after+=("$(cpu "$i")"); done
    for i in "${!before[@]}"; do
        awk -v a="${after[$i]}" -v b="${before[$i]}" 'BEGIN {printf "%.2f ", a - b}'
    done
    echo
}

mkdir -p "$work/config"
mascot=${VELMARCH_BENCH_MASCOT:-bottomTrailing}
echo '{"idleMinutes": 1, "welcomeSeen": true, "clockSeconds": true, "currentFace": "digitalClock", "mascot": "'"$mascot"'"}' >"$work/config/defaults.json"
DISPLAY=$display QT_QPA_PLATFORM=xcb VELMARCH_CONFIG_DIR=$work/config \
    VELMARCH_IDLE_SECONDS_FOR_TESTS=20 DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus") \
    QT_FORCE_STDERR_LOGGING=1 "$app" >"$work/app.log" 2>&1 &
velmarch=$!
pids+=($velmarch)
for _ in $(seq 600); do grep -qs "display opened" "$work/app.log" && break; sleep 0.1; done
grep -q "display opened on digitalClock" "$work/app.log" || {
    echo "the display did not open on the clock:" >&2
    cat "$work/app.log" >&2
    exit 1
}
sleep 2
# The main thread draws; the pooled threads poll the system's job sources.
read -r app_cpu main_cpu < <(measure "$velmarch" "$velmarch/task/$velmarch")
kill "$velmarch"

DISPLAY=$display xclock -digital -update 1 -geometry 1920x1080+0+0 >/dev/null 2>&1 &
xclock=$!
pids+=($xclock)
sleep 2
read -r xclock_cpu < <(measure "$xclock")

echo "CPU seconds over ${span} s at 1920x1080:"
echo "  velmarch display (clock face, seconds, owl $mascot): $app_cpu"
echo "    of which the main thread (drawing):   $main_cpu"
echo "  xclock -digital -update 1:              $xclock_cpu"
awk -v a="$app_cpu" -v x="$xclock_cpu" 'BEGIN {exit !(a <= x)}' \
    && echo "goal met: no more CPU than xclock" \
    || echo "goal missed: more CPU than xclock"
