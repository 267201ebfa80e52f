#!/bin/bash
# Inside the ALSA virtual machine: qz-product-sim shows a simulated product as system MIDI ports
# and the probes reach it through the sequencer.
#  1. AlsaPortProbe lists the ports through the tool's port seam and identifies the product.
#  2. AlsaConnectionProbe connect: the real main component connects, reads the whole image,
#     collects a descriptor dump and disconnects when the simulator stops.
#  3. AlsaConnectionProbe upgrade: "Start upgrade" restarts the simulator into its bootloader,
#     which is programmed; the product comes back on its firmware.
# Arguments: qz-product-sim, AlsaPortProbe, AlsaConnectionProbe.
sim="$1"; probe="$2"; connection="$3"
failed=""
now() { date +%s%3N; }

# step NAME SIM_ARGS -- PROBE_COMMAND...: runs the simulator in the background and the probe
# beside it; the probe gets the simulator's process id as $SIM_PID.
step() {
    local name="$1"; shift
    local simArgs=()
    while [ "$1" != "--" ]; do simArgs+=("$1"); shift; done
    shift
    echo "=== $name"
    local t0; t0=$(now)
    "$sim" "${simArgs[@]}" > "/tmp/sim-$name.log" 2>&1 &
    SIM_PID=$!
    "${@//\$SIM_PID/$SIM_PID}"
    local rc=$?
    kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null
    echo "--- qz-product-sim output"; cat "/tmp/sim-$name.log"
    echo "=== $name: exit $rc after $(( $(now) - t0 )) ms"
    [ $rc -eq 0 ] || failed="$failed $name"
}

step ports --product 2 --fw 3.8 --device 1234:5678:KeyStation:1:2 -- \
    "$probe" --wait 15000 --identify 23 'TavoMIDI-Pro MIDI 1' 'TavoMIDI-Pro MIDI 2'

# The main component needs a display.
if ! command -v Xvfb > /dev/null; then
    echo "FAIL: Xvfb is not installed (package xvfb)"
    failed="$failed display"
else
    Xvfb :99 -nolisten tcp > /tmp/xvfb.log 2>&1 &
    export DISPLAY=:99
    for _ in $(seq 100); do [ -e /tmp/.X11-unix/X99 ] && break; sleep 0.1; done
    [ -e /tmp/.X11-unix/X99 ] || { echo "FAIL: Xvfb did not start"; cat /tmp/xvfb.log; }

    step connect --product 6 --fw 4.5 --device-fw 7.0 --serial 0123456789ABCDEF01234567 \
        --dump-device 0A1B:2C3D:BigSynth:16:16 --report /tmp/connect.report -- \
        "$connection" connect --sim-pid '$SIM_PID' --report /tmp/connect.report

    step upgrade --product 2 --fw 4.5 --report /tmp/upgrade.report -- \
        "$connection" upgrade --sim-pid '$SIM_PID' --report /tmp/upgrade.report
fi

if [ -n "$failed" ]; then
    echo "ALSA checks failed:$failed"
    exit 1
fi
echo "ALSA checks passed"
