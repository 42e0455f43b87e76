#!/usr/bin/env bash
# Installs the built VST3 and LV2 bundles for one user, as run.sh does:
#   scripts/install-bundles.sh <artefacts folder (…/NolvBassSynth_artefacts/Release)> [home folder]
# into <home>/.vst3 and <home>/.lv2 (home: $HOME). An older copy is replaced whole. The installed
# plug-in binaries lose their symbol table (a fifth of their size; a host needs only the dynamic
# symbols, which stay); the build's own binaries keep theirs for profilers and backtraces.
# It returns only once the clock has left the second the last file was written in: Ardour takes
# its VST3 cache entry as current only when it is dated a whole second after the binary, so a
# scan run at once, in the same second, was taken as stale and the VST3 left out.
set -euo pipefail
art="$1"
home="${2:-$HOME}"
mkdir -p "$home/.vst3" "$home/.lv2"
rm -rf "$home/.vst3/Nolv Bass Synth.vst3" "$home/.lv2/Nolv Bass Synth.lv2"
cp -r "$art/VST3/Nolv Bass Synth.vst3" "$home/.vst3/"
cp -r "$art/LV2/Nolv Bass Synth.lv2" "$home/.lv2/"
strip --strip-unneeded "$home/.vst3/Nolv Bass Synth.vst3/Contents/x86_64-linux/Nolv Bass Synth.so" \
                       "$home/.lv2/Nolv Bass Synth.lv2/libNolv Bass Synth.so"
# The newest file's second (file times come from a clock that may trail the system's by a tick:
# a twentieth of a second more leaves that behind too).
newest=$(find "$home/.vst3/Nolv Bass Synth.vst3" "$home/.lv2/Nolv Bass Synth.lv2" -printf '%T@\n' | sort -n | tail -n 1)
ready=$(( (${newest%.*} + 1) * 1000000000 + 50000000 ))
while [ "$(date +%s%N)" -lt "$ready" ]; do
    sleep 0.05
done
echo "Installed: $home/.vst3/Nolv Bass Synth.vst3 and $home/.lv2/Nolv Bass Synth.lv2"
