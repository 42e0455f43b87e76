#!/usr/bin/env bash
# The files of the built VST3 and LV2 bundles, and of the same bundles as ./run.sh installs them
# (into a scratch HOME): nothing missing, nothing extra, and the third-party notices the about
# plate points to in each, the same text as the committed file.
#   check-bundle-files.sh <source dir> <artefacts dir (…/NolvBassSynth_artefacts/<config>)>
set -euo pipefail
src=$1
art=$2
notices="$src/resources/THIRD-PARTY-NOTICES.txt"
arch="$(uname -m)-linux"
expected_vst3="Contents/Resources/THIRD-PARTY-NOTICES.txt
Contents/$arch/Nolv Bass Synth.so"
expected_lv2="THIRD-PARTY-NOTICES.txt
dsp.ttl
libNolv Bass Synth.so
manifest.ttl
ui.ttl"
failed=0

files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

check()
{
    local what=$1 bundle=$2 expected=$3 notice=$4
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

check "built VST3" "$art/VST3/Nolv Bass Synth.vst3" "$expected_vst3" Contents/Resources/THIRD-PARTY-NOTICES.txt
check "built LV2" "$art/LV2/Nolv Bass Synth.lv2" "$expected_lv2" THIRD-PARTY-NOTICES.txt

# What ./run.sh installs, through its own step, for a user whose home is a scratch folder.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
(cd "$src" && source scripts/common.sh && HOME="$home" install_bundles "$art" > /dev/null)
check "installed VST3" "$home/.vst3/Nolv Bass Synth.vst3" "$expected_vst3" Contents/Resources/THIRD-PARTY-NOTICES.txt
check "installed LV2" "$home/.lv2/Nolv Bass Synth.lv2" "$expected_lv2" THIRD-PARTY-NOTICES.txt
exit $failed
