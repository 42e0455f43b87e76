#!/usr/bin/env bash
# Sets up, builds and runs the synth: installs what is missing, builds Release, installs the
# VST3 and LV2 bundles for the current user, renders a demo phrase and starts the Standalone
# when a display is present.
set -euo pipefail
cd "$(dirname "$0")"
source ./scripts/common.sh

install_deps
build_release nolv_render NolvBassSynth_VST3 NolvBassSynth_LV2 NolvBassSynth_Standalone

art="$BUILD_DIR/NolvBassSynth_artefacts/Release"
step_do "Installing the VST3 and LV2 bundles for $(id -un)" install_bundles "$art"

demo="$PWD/out/demo.wav"
render_demo()
{
    mkdir -p out &&
        "$BUILD_DIR/nolv-render" --bpm 124 --seconds 8 --set clipOn=1 --out "$demo" > out/demo.json &&
        echo "Demo phrase: $demo ($(cat out/demo.json))"
}
step_do "Rendering the demo phrase" render_demo

if [ -n "${DISPLAY:-}" ] && [ -z "${NOLV_NO_STANDALONE:-}" ]; then
    echo "==> Starting the Standalone (close its window to end)"
    exec "$art/Standalone/Nolv Bass Synth"
fi
