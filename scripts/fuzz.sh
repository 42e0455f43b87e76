#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, AddressSanitizer, UndefinedBehaviorSanitizer
# and libFuzzer into build-fuzz, then runs each for a bounded time. Exits non-zero when any target
# finds a fault.
#
#   scripts/fuzz.sh                          # every target, 60 s each, one after another
#   FUZZ_SECONDS=600 FUZZ_JOBS=3 scripts/fuzz.sh              # 10 minutes each, three at a time
#   FUZZ_SECONDS=600 scripts/fuzz.sh clip_text midi_learn
#
# Targets: state_blob user_preset clip_text midi_learn param_text midi_file. The committed seeds in
# tests/fuzz/corpus/<target> are read, never written; inputs found to add coverage collect in
# build-fuzz/corpus/<target>, and a crashing input is saved in build-fuzz/crashes/<target>/.
# To keep a crash as a regression case: minimise it (the target binary with -minimize_crash=1
# -max_total_time=60 -exact_artifact_path=min.bin <file>), copy min.bin into
# tests/fuzz/corpus/<target>/, and the FuzzCorpus tests replay it in every ./test.sh run.
#
# Any undefined-behaviour report ends the run as a crash (halt_on_error=1). To set a known finding
# aside for one run, give UBSan a suppressions file, e.g.
#   UBSAN_OPTIONS=suppressions=$PWD/known.supp scripts/fuzz.sh   # known.supp: signed-integer-overflow:SomeFile.h
set -euo pipefail
cd "$(dirname "$0")/.."
source ./scripts/common.sh

FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
FUZZ_JOBS="${FUZZ_JOBS:-1}"
if ! [[ "$FUZZ_JOBS" =~ ^[1-9][0-9]*$ ]]; then
    echo "FUZZ_JOBS must be a whole number of 1 or more, not '$FUZZ_JOBS'" >&2
    exit 2
fi
ALL_TARGETS=(state_blob user_preset clip_text midi_learn param_text midi_file)

DEB_PACKAGES+=("${FUZZ_DEB_PACKAGES[@]}")
install_deps
build_fuzz_targets || exit 1

# The caller's options come last, so they can override these.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${ALL_TARGETS[@]}")
for t in "${targets[@]}"; do
    if [ ! -x "$FUZZ_DIR/tests/fuzz/fuzz_$t" ]; then
        echo "No fuzz target '$t' (have: ${ALL_TARGETS[*]})" >&2
        exit 2
    fi
done

# One target: its summary line, or the end of its log and a FAULT line.
fuzz_one()
{
    local t="$1"
    local exe="$FUZZ_DIR/tests/fuzz/fuzz_$t"
    local work="$FUZZ_DIR/corpus/$t"
    local crashes="$FUZZ_DIR/crashes/$t"
    local scratch="$FUZZ_DIR/tmp/$t"   # user preset files the targets write
    mkdir -p "$work" "$crashes" "$scratch"

    # State blobs and preset files are a few kilobytes of XML, MIDI files a few kilobytes of
    # events; the text readers get short inputs.
    local max_len=4096
    case "$t" in state_blob|user_preset|midi_file) max_len=65536 ;; esac

    local log="$FUZZ_DIR/fuzz-$t.log"
    echo "== $t: ${FUZZ_SECONDS} s"
    if TMPDIR="$scratch" "$exe" -max_total_time="$FUZZ_SECONDS" -max_len="$max_len" -timeout=10 \
           -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$crashes/" \
           "$work" "$PWD/tests/fuzz/corpus/$t" > "$log" 2>&1; then
        echo "$t: $(grep -E "^stat::number_of_executed_units|^Done" "$log" | tr '\n' ' ')"
    else
        tail -n 60 "$log"
        echo "FAULT in $t: see $log; inputs in $crashes" >&2
        return 1
    fi
}

# At most FUZZ_JOBS targets at a time (each takes one core).
status=0
running=0
for t in "${targets[@]}"; do
    if [ "$running" -ge "$FUZZ_JOBS" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
    fuzz_one "$t" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
