#!/bin/bash
# Instructions per sample of processBlock at several block sizes (callgrind counts instructions,
# which do not move with the machine's load the way time does). Each size renders note 36 for
# 0.5 s through INIT, or through the heavy patch with "heavy" (every stage working, as
# ProcessBench's heavy()). The rendered files land beside the counts, for comparing two builds.
#   bench/callgrind-blocks.sh [init|heavy] [nolv-render binary] [out dir] [sizes...]
set -euo pipefail
patch=${1:-init}
bin=${2:-build/nolv-render}
out=${3:-/tmp/nolv-callgrind}
shift $(( $# < 3 ? $# : 3 ))
sizes=(${@:-1 7 16 64 512})
mkdir -p "$out"
extra=()
if [ "$patch" = heavy ]; then
    extra=(--set unisonVoices=8 --set unisonDetune=0.6 --set noise=0.1 --set filterSlope=1 --set filterLP=1
           --set resonance=16 --set cutoff=900 --set filterEnvAmt=0.6 --set lfoDepth=0.5 --set drive=0.85
           --set satMode=2 --set satMix=1 --set haloOn=1 --set haloAmount=0.8 --set haloModLfo=1
           --set haloModFilter=1 --set haloModEnv=1 --set delayOn=1 --set delayMix=0.4 --set delayFb=0.5
           --set delayLowCut=120 --set delayHighCut=8000 --set delayBassMono=150 --set delayPingPong=1
           --set chorusOn=1 --set chorusMix=0.5 --set chorusFb=0.3 --set chorusBassMono=150 --set distOn=1
           --set distMix=0.5 --set distDrive=0.7 --set reverbOn=1 --set reverb=0.5 --set reverbPreDelay=0.03
           --set reverbLowCut=150 --set reverbHighCut=9000 --set reverbBassMono=200 --set compOn=1
           --set compThr=-24 --set compRatio=6 --set compMix=1 --set compMakeup=6
           --set eqOn0=1 --set eqGain0=4 --set eqOn1=1 --set eqGain1=-3 --set eqOn2=1 --set eqGain2=4 --set eqOn3=1 --set eqGain3=-3 --set eqOn4=1 --set eqGain4=4 --set eqOn5=1 --set eqGain5=-3 --set eqOn6=1 --set eqGain6=4 --set eqOn7=1 --set eqGain7=-3)
fi
for b in "${sizes[@]}"; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$patch.b$b.callgrind" \
        --toggle-collect='nolvprocessor::NolvBassSynthAudioProcessor::processBlock*' \
        "$bin" --seconds 0.5 --note 36:100:2 --block "$b" "${extra[@]}" --out "$out/$patch.b$b.wav" \
        > /dev/null 2> "$out/$patch.b$b.log"
    ir=$(grep -o 'Collected : [0-9]*' "$out/$patch.b$b.log" | grep -o '[0-9]*$')
    echo "$patch block $b: $ir instructions, $(( ir / 24000 )) per sample"
done
