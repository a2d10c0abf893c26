#!/usr/bin/env bash
# What the open desk display costs, side by side in one run: each program on
# its own Xvfb at 1920x1080, all measured over the same span. Prints each
# one's CPU seconds per minute and peak resident memory with its ratio to a
# minimal Qt widget that redraws the time once a second, then the time from
# exec to the first frame on screen (an X damage watcher) against that
# widget's, as medians of several rounds. The main thread's share is shown
# apart: it draws, while pooled threads poll the job sources. On a busy
# machine the figures move from run to run; compare ratios within one run.
#   bench/display-cpu.sh [seconds] [rounds]   (defaults 60 and 5; build first)
# Needs Xvfb and dbus-daemon; xclock (x11-apps) is measured when installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMARCH_BUILD:-$here/build}
app=${VELMARCH_APP:-$build/stage/bin/velmarch-app}
minimal=$build/bench/velmarch_bench_minimal_clock
watcher=$build/bench/velmarch_bench_first_frame
span=${1:-60}
rounds=${2:-5}
for tool in Xvfb dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
for program in "$app" "$minimal"; do
    [[ -x $program ]] || { echo "build first: $program is missing" >&2; exit 1; }
done
has_xclock=1
command -v xclock >/dev/null || has_xclock=0
[[ $has_xclock == 1 ]] || echo "xclock is not installed (apt-get install x11-apps): skipped" >&2

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts an Xvfb on a free display number and prints the number.
next_display=140
start_server() {
    local n
    for ((n = next_display; n < 200; n++)); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        server_pid=$!
        pids+=($server_pid)
        next_display=$((n + 1))
        for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
        server=$n
        return 0
    done
    echo "no free X display number" >&2
    exit 1
}

# A private session bus in $1, so instances never hand over to each other.
start_bus() {
    dbus-daemon --session --nofork --print-address=1 >"$1/bus" 2>/dev/null &
    bus_pid=$!
    pids+=($bus_pid)
    for _ in $(seq 50); do [[ -s $1/bus ]] && break; sleep 0.1; done
}

# CPU seconds of a process so far: its user + system ticks, which keep the
# time of threads that ended, and the scheduler's nanoseconds of its live
# threads, which tell the small amounts apart; a span takes the larger rise.
cpu() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    awk -v hz="$(getconf CLK_TCK)" -v u="${f[11]}" -v s="${f[12]}" \
        '{ns += $1} END {printf "%.6f %.6f", (u + s) / hz, ns / 1e9}' /proc/"$1"/task/*/schedstat
}

# CPU seconds of a process's main thread so far: the display draws there,
# while pooled threads poll the job sources.
main_cpu() {
    awk '{printf "%.6f", $1 / 1e9}' "/proc/$1/task/$1/schedstat"
}

# CPU seconds between two readings of cpu().
used() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        split(a, x, " "); split(b, y, " ")
        ticks = y[1] - x[1]; ns = y[2] - x[2]
        printf "%.6f", (ns > ticks ? ns : ticks)
    }'
}

peak_mib() {
    awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"
}

# Starts the application on its own server and bus with the given settings
# (JSON members) and waits until its display opened. Sets $launched.
start_app() {
    local name=$1 settings=$2 dir=$work/$1
    mkdir -p "$dir/config"
    start_server
    start_bus "$dir"
    echo '{"idleMinutes": 1, "welcomeSeen": true, '"$settings"'}' >"$dir/config/defaults.json"
    DISPLAY=:$server QT_QPA_PLATFORM=xcb VELMARCH_CONFIG_DIR=$dir/config \
        VELMARCH_IDLE_SECONDS_FOR_TESTS=${idle_seconds:-20} \
        DBUS_SESSION_BUS_ADDRESS=$(head -1 "$dir/bus") \
        QT_FORCE_STDERR_LOGGING=1 "$app" >"$dir/app.log" 2>&1 &
    launched=$!
    pids+=($launched)
}

# Waits until the display of instance $1 opened on face $2.
wait_open() {
    local dir=$work/$1
    for _ in $(seq 900); do grep -qs "display opened" "$dir/app.log" && break; sleep 0.1; done
    grep -qs "display opened on $2" "$dir/app.log" && return 0
    echo "$1: the display did not open on $2:" >&2
    cat "$dir/app.log" >&2
    exit 1
}

# --- CPU and memory, all at once -------------------------------------------
names=() labels=() procs=()
add() { names+=("$1"); labels+=("$2"); procs+=("$3"); }

clock='"clockSeconds": true, "currentFace": "digitalClock"'
start_app owl "$clock, \"mascot\": \"bottomTrailing\""
add owl "display: Clock face, seconds, owl" "$launched"
start_app noowl "$clock, \"mascot\": \"off\""
add noowl "display: Clock face, seconds, owl off" "$launched"
start_app analog '"clockSeconds": true, "currentFace": "analogClock", "mascot": "off"'
add analog "display: Analog Clock, owl off" "$launched"
start_app world '"currentFace": "worldClocks", "mascot": "off"'
add world "display: World Clocks, owl off" "$launched"
start_app ambient "$clock, \"mascot\": \"off\", \"backdrop\": \"aurora\""
add ambient "display: Clock face over aurora, owl off" "$launched"

start_server
DISPLAY=:$server "$minimal" -platform xcb >/dev/null 2>&1 &
pids+=($!)
add minimal "minimal Qt widget (anchor)" "$!"
if [[ $has_xclock == 1 ]]; then
    start_server
    DISPLAY=:$server xclock -digital -update 1 -geometry 1920x1080+0+0 >/dev/null 2>&1 &
    pids+=($!)
    add xclock "xclock -digital -update 1" "$!"
fi

wait_open owl digitalClock
wait_open noowl digitalClock
wait_open analog analogClock
wait_open world worldClocks
wait_open ambient digitalClock
sleep 3
before=() mainBefore=()
for pid in "${procs[@]}"; do before+=("$(cpu "$pid")") mainBefore+=("$(main_cpu "$pid")"); done
sleep "$span"
after=() mainAfter=()
for pid in "${procs[@]}"; do after+=("$(cpu "$pid")") mainAfter+=("$(main_cpu "$pid")"); done

declare -A perMinute mainPerMinute peak
for i in "${!names[@]}"; do
    mainPerMinute[${names[$i]}]=$(awk -v a="${mainAfter[$i]}" -v b="${mainBefore[$i]}" -v s="$span" \
        'BEGIN {printf "%.4f", (a - b) * 60 / s}')
    perMinute[${names[$i]}]=$(awk -v c="$(used "${before[$i]}" "${after[$i]}")" -v s="$span" \
        'BEGIN {printf "%.4f", c * 60 / s}')
    peak[${names[$i]}]=$(peak_mib "${procs[$i]}")
done
for pid in "${procs[@]}"; do kill "$pid" 2>/dev/null || true; done

anchor=${perMinute[minimal]}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "inf"}'; }
echo "CPU over ${span} s, each at 1920x1080 on its own Xvfb, same span (main: the drawing thread):"
printf "  %-44s %10s %8s %8s %10s %10s %8s\n" "" "CPU s/min" "% core" "× widget" "peak MiB" \
    "main s/min" "× widget"
for i in "${!names[@]}"; do
    n=${names[$i]}
    printf "  %-44s %10.4f %8.3f %8s %10s %10.4f %8s\n" "${labels[$i]}" "${perMinute[$n]}" \
        "$(awk -v c="${perMinute[$n]}" 'BEGIN {print c / 60 * 100}')" \
        "$(ratio "${perMinute[$n]}" "$anchor")" "${peak[$n]}" "${mainPerMinute[$n]}" \
        "$(ratio "${mainPerMinute[$n]}" "$anchor")"
done
if [[ $has_xclock == 1 ]]; then
    echo "  display with the owl against xclock: $(ratio "${perMinute[owl]}" "${perMinute[xclock]}")×"
fi

goal() { # label value op limit
    if awk -v v="$2" -v l="$4" "BEGIN {exit !(v $3 l)}"; then
        echo "  met:    $1 ($2 $3 $4)"
    else
        echo "  missed: $1 ($2, goal $3 $4)"
    fi
}
echo "Goals:"
goal "Clock face with the owl, × widget" "$(ratio "${perMinute[owl]}" "$anchor")" "<=" 1.0
goal "owl off, × widget" "$(ratio "${perMinute[noowl]}" "$anchor")" "<=" 0.8
goal "Analog Clock, × widget" "$(ratio "${perMinute[analog]}" "$anchor")" "<=" 0.8
goal "World Clocks, × widget" "$(ratio "${perMinute[world]}" "$anchor")" "<=" 0.8
for n in owl noowl analog world; do
    goal "$n: the drawing thread, × widget" "$(ratio "${mainPerMinute[$n]}" "$anchor")" "<=" \
        "$([[ $n == owl ]] && echo 1.0 || echo 0.8)"
done
goal "ambient backdrop, % of a core" \
    "$(awk -v c="${perMinute[ambient]}" 'BEGIN {printf "%.2f", c / 60 * 100}')" "<=" 5
for n in owl noowl analog world ambient; do goal "$n: peak resident MiB" "${peak[$n]}" "<" 80; done
[[ $has_xclock == 1 ]] && goal "stretch: with the owl, × xclock" \
    "$(ratio "${perMinute[owl]}" "${perMinute[xclock]}")" "<=" 3

# --- Launch to the first frame ---------------------------------------------
if [[ ! -x $watcher ]]; then
    echo "launch: $watcher is missing (libxcb-damage0-dev): skipped"
    exit 0
fi
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# The display opens at the first idle check: the idle threshold is one
# second, and each server has been idle for longer.
idle_seconds=1
: >"$work/launch-app" && : >"$work/launch-minimal"
for round in $(seq "$rounds"); do
    start_server
    sleep 1.5
    DISPLAY=:$server "$watcher" 0.5 "$minimal" -platform xcb >>"$work/launch-minimal"
    kill "$server_pid"

    dir=$work/launch$round
    mkdir -p "$dir/config"
    start_server
    start_bus "$dir"
    echo '{"idleMinutes": 1, "welcomeSeen": true, "clockSeconds": true, "mascot": "bottomTrailing", "currentFace": "digitalClock"}' \
        >"$dir/config/defaults.json"
    sleep 1.5
    DISPLAY=:$server QT_QPA_PLATFORM=xcb VELMARCH_CONFIG_DIR=$dir/config \
        VELMARCH_IDLE_SECONDS_FOR_TESTS=$idle_seconds DBUS_SESSION_BUS_ADDRESS=$(head -1 "$dir/bus") \
        "$watcher" 0.5 "$app" >>"$work/launch-app" 2>/dev/null
    kill "$server_pid" "$bus_pid"
done
app_ms=$(median <"$work/launch-app")
minimal_ms=$(median <"$work/launch-minimal")
echo "Launch to the first frame, median of $rounds rounds:"
echo "  display (Clock face, owl): $app_ms ms   [$(paste -sd' ' "$work/launch-app")]"
echo "  minimal Qt widget:         $minimal_ms ms   [$(paste -sd' ' "$work/launch-minimal")]"
echo "  (the command-line tool against dbus-send: not measured here yet)"
echo "Goals:"
goal "launch, × widget" "$(ratio "$app_ms" "$minimal_ms")" "<=" 1.2
