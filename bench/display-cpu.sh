#!/usr/bin/env bash
# What the open desk display costs as people run it: default settings (the
# burn-in shift on), each program on its own Xvfb at 1920x1080, whole
# minutes, the whole process. The faces run in groups; each group measures
# its members side by side over the same span together with a minimal Qt
# widget that redraws the time once a second, the same widget with a 140-px
# picture in a corner that changes 6 times a second (the fair floor of a
# face with the owl) and xclock, so every ratio compares programs of one
# span. For each it prints the process's CPU
# seconds per minute and share of a core, its ratio to the widget, its X
# server's CPU, the drawing thread's share and the peak resident memory,
# with the load average around each span. Then the time from exec to the
# first frame on screen (an X damage watcher) against the widget's, as
# medians of several rounds. On a busy machine the figures move from run to
# run; compare ratios within one group.
#   bench/display-cpu.sh [--busy] [--night] [--only GROUPS] [seconds] [rounds]
#     (defaults: quiet, by day, every group, 60 s spans and 5 launch rounds;
#     build first)
# --busy keeps about 600 sleeping processes for the whole run, as a
# developer's desktop has; quiet adds none. --only takes a comma list of
# clocks, boards, lyrics, backdrops, covers and launch. The application runs
# in a time zone where it is about noon, or with --night about midnight: the
# owl sleeps with its z's at night, and the backdrops rest. A default run takes
# about 9 minutes: six groups of about 75 s each and 5 launch rounds.
# Spans are whole minutes, so each holds the minute's drift and palette
# turn. Needs Xvfb and dbus-daemon; xclock (x11-apps) is measured when
# installed. The Now Playing faces play a song of velmarch_bench_player.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMARCH_BUILD:-$here/build}
app=${VELMARCH_APP:-$build/stage/bin/velmarch-app}
minimal=$build/bench/velmarch_bench_minimal_clock
watcher=$build/bench/velmarch_bench_first_frame
player=$build/bench/velmarch_bench_player
busy=0
night=0
only=clocks,boards,lyrics,backdrops,covers,launch
while [[ ${1:-} == --* ]]; do
    case $1 in
    --busy) busy=1 ;;
    --quiet) busy=0 ;;
    --night) night=1 ;;
    --only)
        only=${2:?--only takes a comma list of groups}
        shift
        ;;
    *)
        echo "unknown option $1" >&2
        exit 1
        ;;
    esac
    shift
done
span=${1:-60}
rounds=${2:-5}
wanted() { [[ ,$only, == *,$1,* ]]; }
# A POSIX zone whose local hour is about noon (or midnight) now.
hour=$((10#$(date -u +%H)))
offset=$((((night == 1 ? 0 : 12) - hour + 36) % 24 - 12))
# POSIX counts the offset west of Greenwich: VMT-3 is three hours east.
if ((offset > 0)); then app_zone=VMT-$offset; else app_zone=VMT+$((-offset)); fi
if ! [[ $span =~ ^[0-9]+$ ]] || ((span < 60 || span % 60 != 0)); then
    echo "the span is whole minutes: 60, 120, ... seconds (not $span)" >&2
    exit 1
fi
for tool in Xvfb dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
for program in "$app" "$minimal" "$player"; do
    [[ -x $program ]] || { echo "build first: $program is missing" >&2; exit 1; }
done
has_xclock=1
command -v xclock >/dev/null || has_xclock=0
[[ $has_xclock == 1 ]] || echo "xclock is not installed (apt-get install x11-apps): skipped" >&2

work=$(mktemp -d)
pids=()
sleepers=()
cleanup() {
    for pid in "${pids[@]}" "${sleepers[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

process_count() {
    local all=(/proc/[0-9]*)
    echo "${#all[@]}"
}
# A busy desktop: about 600 processes that sleep through the run.
if [[ $busy == 1 ]]; then
    for ((i = $(process_count); i < 600; i++)); do
        sleep 100000 &
        sleepers+=("$!")
    done
fi
echo "mode: $([[ $busy == 1 ]] && echo busy || echo quiet), the application's local time" \
    "$(TZ=$app_zone date +%H:%M) ($app_zone), $(process_count) processes," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

# Starts an Xvfb on a free display number and prints the number.
next_display=140
start_server() {
    local n i
    # Numbers 140 to 399, from the one after the last taken: the servers of
    # a finished group have let theirs go by the time the search wraps.
    for ((i = 0; i < 260; i++)); do
        n=$((140 + (next_display - 140 + i) % 260))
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
# (JSON members); with a third argument "player", a song plays on its bus
# and the lyrics come from the player's service. Sets $launched.
start_app() {
    local name=$1 settings=$2 dir=$work/$1 lyrics=
    mkdir -p "$dir/config" "$dir/data/applications"
    start_server
    start_bus "$dir"
    if [[ ${3:-} == player ]]; then
        # Lyrics are looked up only for players that say they play music.
        printf '[Desktop Entry]\nType=Application\nName=Bench Player\nCategories=AudioVideo;Audio;Player;\n' \
            >"$dir/data/applications/benchplayer.desktop"
        DBUS_SESSION_BUS_ADDRESS=$(head -1 "$dir/bus") "$player" "$dir/cover.png" "$dir/lyrics-port" \
            "${cover_side:-600}" >"$dir/player.log" 2>&1 &
        pids+=($!)
        for _ in $(seq 50); do [[ -s $dir/lyrics-port ]] && break; sleep 0.1; done
        lyrics=http://127.0.0.1:$(<"$dir/lyrics-port")
    fi
    echo '{"idleMinutes": 1, "welcomeSeen": true, '"$settings"'}' >"$dir/config/defaults.json"
    TZ=$app_zone DISPLAY=:$server QT_QPA_PLATFORM=xcb VELMARCH_CONFIG_DIR=$dir/config \
        XDG_DATA_HOME=$dir/data VELMARCH_LYRICS_BASE_FOR_TESTS=$lyrics \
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

# --- CPU and memory, group by group ---------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "inf"}'; }
percent() { awk -v c="$1" 'BEGIN {printf "%.2f", c / 60 * 100}'; }
goal() { # label value op limit
    if awk -v v="$2" -v l="$4" "BEGIN {exit !(v $3 l)}"; then
        echo "  met:    $1 ($2 $3 $4)"
    else
        echo "  missed: $1 ($2, goal $3 $4)"
    fi
}

# The group being measured: one row per program, and what each must meet.
names=() labels=() procs=() xservers=() goals=() opens=()
# Where the group's processes begin in $pids.
group_start=0
# A program of the group; its server is the one started last.
add() {
    names+=("$1") labels+=("$2") procs+=("$3") xservers+=("$server_pid") goals+=("$4")
}
# The application on face $3 with settings $4 (and "player" as $6), held to
# goal $5: "x LIMIT" (× the widget), "xp LIMIT" (× the widget with the
# picture), "core LIMIT" (% of a core), "core+x LIMIT" (% of a core with its
# X server) or "mib" (peak memory alone).
face() {
    local settings=$4
    # Faces that are off by default are switched on beside those that are on.
    case $3 in
    away | digitalClock | analogClock | worldClocks | timers | deck1) ;;
    *) settings+=', "facesOn": ["away", "digitalClock", "analogClock", "worldClocks", "timers", "deck1", "'"$3"'"]' ;;
    esac
    start_app "$1" "$settings" "${6:-}"
    add "$1" "$2" "$launched" "$5"
    opens+=("$1:$3")
}

measure() { # title
    start_server
    DISPLAY=:$server "$minimal" -platform xcb >/dev/null 2>&1 &
    pids+=($!)
    add minimal "minimal Qt widget (anchor)" "$!" ""
    start_server
    DISPLAY=:$server "$minimal" --picture -platform xcb >/dev/null 2>&1 &
    pids+=($!)
    add picture "minimal widget + 6 fps corner picture" "$!" ""
    if [[ $has_xclock == 1 ]]; then
        start_server
        DISPLAY=:$server xclock -digital -update 1 -geometry 1920x1080+0+0 >/dev/null 2>&1 &
        pids+=($!)
        add xclock "xclock -digital -update 1" "$!" ""
    fi
    for open in "${opens[@]}"; do wait_open "${open%%:*}" "${open#*:}"; done
    # The faces settle: fonts, covers and lyrics arrive.
    sleep 5
    local load_before load_after i n
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    local before=() after=() main_before=() main_after=() x_before=() x_after=()
    for i in "${!names[@]}"; do
        before+=("$(cpu "${procs[$i]}")") main_before+=("$(main_cpu "${procs[$i]}")")
        x_before+=("$(cpu "${xservers[$i]}")")
    done
    sleep "$span"
    for i in "${!names[@]}"; do
        after+=("$(cpu "${procs[$i]}")") main_after+=("$(main_cpu "${procs[$i]}")")
        x_after+=("$(cpu "${xservers[$i]}")")
    done
    load_after=$(cut -d' ' -f1-3 /proc/loadavg)

    local -A per_minute main_per_minute x_per_minute peak
    for i in "${!names[@]}"; do
        n=${names[$i]}
        per_minute[$n]=$(awk -v c="$(used "${before[$i]}" "${after[$i]}")" -v s="$span" \
            'BEGIN {printf "%.4f", c * 60 / s}')
        x_per_minute[$n]=$(awk -v c="$(used "${x_before[$i]}" "${x_after[$i]}")" -v s="$span" \
            'BEGIN {printf "%.4f", c * 60 / s}')
        main_per_minute[$n]=$(awk -v a="${main_after[$i]}" -v b="${main_before[$i]}" -v s="$span" \
            'BEGIN {printf "%.4f", (a - b) * 60 / s}')
        peak[$n]=$(peak_mib "${procs[$i]}")
    done
    for ((i = group_start; i < ${#pids[@]}; i++)); do kill "${pids[$i]}" 2>/dev/null || true; done
    group_start=${#pids[@]}

    local anchor=${per_minute[minimal]} x_anchor=${x_per_minute[minimal]}
    local picture_anchor=${per_minute[picture]}
    echo
    echo "$1: CPU over ${span} s, each at 1920x1080 on its own Xvfb, same span"
    echo "  load average: $load_before before, $load_after after;" \
        "$(process_count) processes"
    printf "  %-46s %9s %7s %8s %9s %8s %9s %9s\n" "" "CPU s/min" "% core" "× widget" \
        "X s/min" "X × wdg" "main s/min" "peak MiB"
    for i in "${!names[@]}"; do
        n=${names[$i]}
        printf "  %-46s %9.4f %7.2f %8s %9.4f %8s %9.4f %9s\n" "${labels[$i]}" "${per_minute[$n]}" \
            "$(percent "${per_minute[$n]}")" "$(ratio "${per_minute[$n]}" "$anchor")" \
            "${x_per_minute[$n]}" "$(ratio "${x_per_minute[$n]}" "$x_anchor")" \
            "${main_per_minute[$n]}" "${peak[$n]}"
    done
    if [[ $has_xclock == 1 ]]; then
        echo "  the minimal widget against xclock: $(ratio "$anchor" "${per_minute[xclock]}")×"
    fi
    echo "  goals:"
    for i in "${!names[@]}"; do
        n=${names[$i]}
        [[ -n ${goals[$i]} ]] || continue
        read -r kind limit <<<"${goals[$i]}"
        case $kind in
        x) goal "${labels[$i]}, × widget" "$(ratio "${per_minute[$n]}" "$anchor")" "<=" "$limit" ;;
        xp)
            goal "${labels[$i]}, × widget with picture" \
                "$(ratio "${per_minute[$n]}" "$picture_anchor")" "<=" "$limit"
            ;;
        core) goal "${labels[$i]}, % of a core" "$(percent "${per_minute[$n]}")" "<" "$limit" ;;
        core+x)
            goal "${labels[$i]}, % of a core with its X server" \
                "$(percent "$(awk -v a="${per_minute[$n]}" -v b="${x_per_minute[$n]}" 'BEGIN {print a + b}')")" \
                "<" "$limit"
            ;;
        esac
        goal "${labels[$i]}, peak MiB" "${peak[$n]}" "<" 80
    done
    names=() labels=() procs=() xservers=() goals=() opens=()
}

# A countdown of 25 minutes that started a moment ago, as the timers face
# stores it (seconds since the start of 2001).
since=$(awk -v now="$(date +%s.%N)" 'BEGIN {printf "%.3f", now - 978307200 - 5}')
timer=$(printf '{"mode":"timer","minutes":25,"banked":0,"since":%s}' "$since" | base64 -w0)

# The faces as the issue's table has them: the owl in its corner (the
# default) unless said.
clock='"clockSeconds": true, "currentFace": "digitalClock"'
if wanted clocks; then
    face owl "Clock face, seconds, owl (the default)" digitalClock "$clock" "xp 1.0"
    face noowl "Clock face, seconds, owl off" digitalClock "$clock, \"mascot\": \"off\"" "x 0.8"
    face analog "Analog Clock" analogClock '"clockSeconds": true, "currentFace": "analogClock"' "xp 1.0"
    face world "World Clocks" worldClocks '"currentFace": "worldClocks"' "xp 1.0"
    face calendar "Calendar" calendar '"currentFace": "calendar"' "xp 1.0"
    face weather "Weather" weather '"currentFace": "weather"' "xp 1.0"
    measure "Clock faces"
fi

if wanted boards; then
    face board "Widgets (board 1, standard)" deck1 '"currentFace": "deck1"' "x 2.0"
    face timers "Timers, a countdown running" timers \
        '"currentFace": "timers", "timer": {"$data": "'"$timer"'"}' "xp 1.0"
    face cover "Now Playing, Album Cover" nowPlaying \
        '"currentFace": "nowPlaying", "style.nowPlaying": "cover"' "core 5" player
    face disc "Now Playing, Compact Disc" nowPlaying \
        '"currentFace": "nowPlaying", "style.nowPlaying": "disc"' "core 10" player
    measure "Boards, timers and Now Playing"
fi

if wanted lyrics; then
    for look in captions spotlight stardust; do
        face "$look" "Now Playing, lyrics: $look" nowPlaying \
            '"currentFace": "nowPlaying", "style.nowPlaying": "'"$look"'"' "core+x 25" player
    done
    measure "Lyric looks"
fi

if wanted backdrops; then
    for kind in aurora mesh bokeh grain rain; do
        face "$kind" "Clock face over $kind" digitalClock "$clock, \"backdrop\": \"$kind\"" "core 5"
    done
    measure "Backdrops"
fi

# A real player's cover: the memory of every Now Playing look.
if wanted covers; then
    for cover_side in 1200 3000; do
        for look in cover disc vinyl captions spotlight stardust; do
            face "$look$cover_side" "Now Playing $look, ${cover_side}-px cover" nowPlaying \
                '"currentFace": "nowPlaying", "style.nowPlaying": "'"$look"'"' "mib" player
        done
        measure "Now Playing with a ${cover_side}-px cover"
    done
    unset cover_side
fi

# --- Launch to the first frame ---------------------------------------------
wanted launch || exit 0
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
