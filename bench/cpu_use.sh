#!/usr/bin/env bash
# CPU use of the real window (vela5 under Qt's offscreen platform) with the demo map loaded:
# 30 s with the GPS stopped, then 30 s with the GPS on the simulator (COM9). Each phase is
# timed from the transcript line that starts its wait to the next statement's, reading the
# process's utime + stime from /proc; prints "stopped PERCENT" and "simulator PERCENT", in
# percent of one core.
#
# usage: bench/cpu_use.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
seconds=${2:-30}
ninja -C "$build" vela5 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The logs' journals of these runs go with them, not into the user's state folder.
export XDG_STATE_HOME="$work/state"
cat >"$work/cpu.script" <<SCRIPT
screen 480 640
timeout $((4 * seconds + 60))
port 9 source sim
answer ok
command 40006              # File > "Load": the demo map and its calibration
file home.bmp
file home.ndx
wait $seconds              # the GPS stopped
command 40025              # Set > "9", "4800", "8N1", "Go"
command 40026
command 40036
command 40042
answer ok
wait $seconds              # the GPS on the simulator
command 40045              # "Stop"
answer ok
wait 1                     # the process lives on while the last phase is read
SCRIPT

# Clock ticks of the process so far: fields 14 and 15 of /proc/PID/stat, after the name.
ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    echo $((f[11] + f[12]))
}
now() { date +%s.%N; }

cd "$here/../data/demo"
mkfifo "$work/transcript"
QT_QPA_PLATFORM=offscreen "$build/vela5" --play "$work/cpu.script" --pace 0 \
    >"$work/transcript" 2>&1 &
pid=$!
exec 3<"$work/transcript"
phase=""
results=()
while IFS= read -r line <&3; do
    if [ -n "$phase" ] && [[ $line == "> "* ]]; then
        t1=$(ticks "$pid") s1=$(now)
        results+=("$(awk -v n="$phase" -v t="$((t1 - t0))" -v s0="$s0" -v s1="$s1" \
            -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%s %.2f", n, 100 * t / hz / (s1 - s0) }')")
        phase=""
    fi
    if [[ $line == "> wait "* ]]; then
        phase=$([ ${#results[@]} -eq 0 ] && echo stopped || echo simulator)
        t0=$(ticks "$pid") s0=$(now)
    fi
done
wait "$pid" || { echo "vela5 --play failed" >&2; exit 1; }
printf '%s\n' "${results[@]}"
