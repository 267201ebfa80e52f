#!/bin/sh
# Runs the ALSA checks of alsa-vm-guest.sh inside the ALSA virtual machine.
# Arguments: the VM's run script, qz-product-sim, AlsaPortProbe, AlsaConnectionProbe. Exit 77 = skipped.
run="$1"; sim="$2"; probe="$3"; connection="$4"
guest="$(cd "$(dirname "$0")" && pwd)/alsa-vm-guest.sh"
if [ ! -f "$run" ]; then
    echo "SKIP: $run not found; the ALSA virtual machine is not available here"
    exit 77
fi
# A machine directory of this build's own: only one guest may use a directory at a time, and
# other builds on this machine may run their checks meanwhile.
ALSA_VM_DIR="${ALSA_VM_DIR:-$PWD/alsa-vm}"
export ALSA_VM_DIR
started=$(date +%s)
# On a fresh machine the run script picks the kernel version before it installs the kernel, so its
# first run fails; a throw-away run installs everything for the real one.
if [ -z "$(ls /lib/modules 2>/dev/null)" ]; then
    bash "$run" --timeout 300 true >/dev/null 2>&1 || true
fi
# A machine that cannot start the virtual machine at all (no emulator, no kernel package to be
# had) cannot run this check: say so and skip, rather than report a fault of the program.
if ! boot=$(bash "$run" --timeout 300 true 2>&1); then
    echo "$boot" | tail -n 20
    echo "SKIP: the ALSA virtual machine could not start on this machine"
    exit 77
fi
# The guest command is sourced: it must not call exit, so the script's status is the result.
bash "$run" --timeout 900 "bash '$guest' '$sim' '$probe' '$connection'"
rc=$?
echo "alsa-vm check took $(( $(date +%s) - started )) s (exit $rc)"
exit $rc
