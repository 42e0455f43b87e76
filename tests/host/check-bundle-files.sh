#!/usr/bin/env bash
# The files of the built VST3 and LV2 bundles, and of the same bundles as ./run.sh installs them
# (into a scratch HOME): nothing missing, nothing extra, and the third-party notices the about
# plate points to in each, the same text as the committed file; the Standalone's folder carries
# them at the same place beside its program. The place is read from the plate's own text, so the
# plate and the files cannot drift apart.
#   check-bundle-files.sh <source dir> <artefacts dir (…/NolvBassSynth_artefacts/<config>)>
set -euo pipefail
src=$1
art=$2
notices="$src/resources/THIRD-PARTY-NOTICES.txt"
arch="$(uname -m)-linux"
# Where every format carries the notices; the plate writes the same path in capitals.
notice="Contents/Resources/THIRD-PARTY-NOTICES.txt"
plate_path=$(grep -o '[A-Z/-]*/THIRD-PARTY-NOTICES\.TXT' "$src/ui/panels/AboutPlate.cpp" || true)
if [ "$plate_path" != "${notice^^}" ]; then
    echo "the about plate names '$plate_path', not ${notice^^} where every format carries the notices"
    exit 1
fi
expected_vst3="$notice
Contents/$arch/Nolv Bass Synth.so"
expected_lv2="$notice
dsp.ttl
libNolv Bass Synth.so
manifest.ttl
ui.ttl"
expected_standalone="$notice
Nolv Bass Synth"
failed=0

files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

check()
{
    local what=$1 bundle=$2 expected=$3
    if [ ! -d "$bundle" ]; then
        echo "$what: no bundle at $bundle"
        failed=1
        return
    fi
    local got
    got=$(files_of "$bundle")
    if [ "$got" != "$expected" ]; then
        echo "$what: the file list differs (- expected, + found):"
        diff <(echo "$expected") <(echo "$got") | sed -n 's/^</  -/p; s/^>/  +/p' || true
        failed=1
    elif ! cmp -s "$bundle/$notice" "$notices"; then
        echo "$what: $notice differs from resources/THIRD-PARTY-NOTICES.txt"
        failed=1
    else
        echo "$what: $(echo "$got" | wc -l) files, notices in $notice"
    fi
}

check "built VST3" "$art/VST3/Nolv Bass Synth.vst3" "$expected_vst3"
check "built LV2" "$art/LV2/Nolv Bass Synth.lv2" "$expected_lv2"
check "built Standalone" "$art/Standalone" "$expected_standalone"

# What ./run.sh installs, through its own step, for a user whose home is a scratch folder.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
(cd "$src" && source scripts/common.sh && HOME="$home" install_bundles "$art" > /dev/null)
check "installed VST3" "$home/.vst3/Nolv Bass Synth.vst3" "$expected_vst3"
check "installed LV2" "$home/.lv2/Nolv Bass Synth.lv2" "$expected_lv2"
exit $failed
