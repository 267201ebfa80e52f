#!/usr/bin/env bash
# Idle cost of the tool: CPU and wake-ups per second of each program at rest under a virtual
# display, beside a bare JUCE window built the same way (what JUCE itself costs at rest).
#
#   idle-bench.sh BUILD_DIR [SECONDS] [WARM_UP_SECONDS]
#
# Wake-ups are the voluntary and involuntary context switches of all the program's threads, read
# from /proc before and after the measured interval; CPU is user + system time of those threads.
# For the demo, the threads of the in-process simulated product and web service are counted apart
# from the program's: the program runs on the main thread and on threads JUCE names (its timer
# thread, the online checks), the simulation on plain threads that keep the process's name.
set -euo pipefail

build=${1:?usage: idle-bench.sh BUILD_DIR [SECONDS] [WARM_UP_SECONDS]}
seconds=${2:-30}
warmup=${3:-10}
hz=$(getconf CLK_TCK)

for program in bench/qz-idle-baseline qzmidi-tools qzmidi-demo; do
    [ -x "$build/$program" ] || { echo "idle-bench: $build/$program is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "idle-bench: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# One virtual display for all three programs, so they are measured alike.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "idle-bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
# Each program gets a scratch home, so no saved settings change what it does.
export HOME="$work/home"
mkdir -p "$HOME"

# One line per thread: id group ticks switches. Group "sim" is the simulation inside the demo.
snapshot() {
    local pid=$1 task tid comm group
    for task in /proc/"$pid"/task/*; do
        tid=${task##*/}
        comm=$(cat "$task/comm" 2>/dev/null) || continue
        group=program
        if [ "$2" = demo ] && [ "$tid" != "$pid" ] && [ "$comm" = "$3" ]; then
            group=sim
        fi
        awk -v g="$group" -v t="$tid" '
            FILENAME ~ /stat$/ { sub(/^.*\) /, ""); ticks = $12 + $13 }
            /^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ { cs += $2 }
            END { print t, g, ticks, cs }' "$task/stat" "$task/status" 2>/dev/null || true
    done
}

# Prints: ticks switches for a group, from two snapshots (threads present in both).
delta() {
    awk -v g="$3" '
        NR == FNR { if ($2 == g) { t0[$1] = $3; c0[$1] = $4 } next }
        $2 == g && ($1 in t0) { ticks += $3 - t0[$1]; cs += $4 - c0[$1] }
        END { print ticks + 0, cs + 0 }' "$1" "$2"
}

declare -A cpu wakes
measure() {
    local name=$1 program=$2 kind=$3
    "$build/$program" >"$work/$name.out" 2>"$work/$name.err" &
    program_pid=$!
    sleep "$warmup"
    kill -0 "$program_pid" 2>/dev/null || { echo "idle-bench: $program ended early" >&2; exit 1; }
    local comm
    comm=$(cat /proc/"$program_pid"/comm)
    snapshot "$program_pid" "$kind" "$comm" >"$work/before"
    sleep "$seconds"
    snapshot "$program_pid" "$kind" "$comm" >"$work/after"
    for group in program sim; do
        read -r ticks cs < <(delta "$work/before" "$work/after" "$group")
        cpu[$name.$group]=$(awk -v t="$ticks" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
        wakes[$name.$group]=$(awk -v c="$cs" -v s="$seconds" 'BEGIN { printf "%.0f", c / s }')
    done
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

echo "Idle cost under a virtual display: ${seconds} s measured after ${warmup} s of start-up"
measure baseline bench/qz-idle-baseline plain
measure tools qzmidi-tools plain
measure demo qzmidi-demo demo

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else printf "-" }'; }
row() { printf '%-48s %7s %12s %10s %10s\n' "$@"; }
base_cpu=${cpu[baseline.program]}
base_wakes=${wakes[baseline.program]}
row "" "CPU %" "wake-ups/s" "CPU x" "wake-ups x"
row "minimal JUCE window (the reference)" "$base_cpu" "$base_wakes" "1.00x" "1.00x"
row "qzmidi-tools, no product" "${cpu[tools.program]}" "${wakes[tools.program]}" \
    "$(ratio "${cpu[tools.program]}" "$base_cpu")" "$(ratio "${wakes[tools.program]}" "$base_wakes")"
row "qzmidi-demo, product connected, the program" "${cpu[demo.program]}" "${wakes[demo.program]}" \
    "$(ratio "${cpu[demo.program]}" "$base_cpu")" "$(ratio "${wakes[demo.program]}" "$base_wakes")"
row "  its simulated product and web service" "${cpu[demo.sim]}" "${wakes[demo.sim]}" "" ""
echo "qzmidi-tools wrote $(wc -l <"$work/tools.err") line(s) to standard error in $((warmup + seconds)) s"
if [ -s "$work/tools.err" ]; then
    sort "$work/tools.err" | uniq -c | sort -rn | head -3 | sed 's/^/   /'
fi
