#!/bin/sh
# Runs qz-product-sim inside the ALSA virtual machine and probes its ports from a second program.
# Arguments: the VM's run script, qz-product-sim, AlsaPortProbe. Exit 77 = skipped.
run="$1"; sim="$2"; probe="$3"
if [ ! -f "$run" ]; then
    echo "SKIP: $run not found; the ALSA virtual machine is not available here"
    exit 77
fi
started=$(date +%s)
# On a fresh machine the run script picks the kernel version before it installs the kernel, so its
# first run fails; a throw-away run installs everything for the real one.
if [ -z "$(ls /lib/modules 2>/dev/null)" ]; then
    bash "$run" --timeout 300 true >/dev/null 2>&1 || true
fi
bash "$run" --timeout 900 "
    '$sim' --product 2 --fw 3.8 --device 1234:5678:KeyStation:1:2 > /tmp/qz-product-sim.log 2>&1 &
    sim=\$!
    '$probe' --wait 15000 --identify 23 'TavoMIDI-Pro MIDI 1' 'TavoMIDI-Pro MIDI 2'
    rc=\$?
    kill \$sim 2>/dev/null; wait \$sim
    echo '--- qz-product-sim output'; cat /tmp/qz-product-sim.log
    # The command is sourced in the guest: it must not exit, so its last status is the result.
    [ \$rc -eq 0 ]"
rc=$?
echo "alsa-vm check took $(( $(date +%s) - started )) s (exit $rc)"
exit $rc
