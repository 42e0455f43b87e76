#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, AddressSanitizer and libFuzzer into
# build-fuzz, then runs each for a bounded time. Exits non-zero when any target finds a fault.
#
#   scripts/fuzz.sh                          # every target, 60 s each
#   FUZZ_SECONDS=600 scripts/fuzz.sh clip_text midi_learn
#
# Targets: state_blob user_preset clip_text midi_learn param_text. The committed seeds in
# tests/fuzz/corpus/<target> are read, never written; inputs found to add coverage collect in
# build-fuzz/corpus/<target>, and a crashing input is saved in build-fuzz/crashes/<target>/.
# To keep a crash as a regression case: minimise it (the target binary with -minimize_crash=1
# -max_total_time=60 -exact_artifact_path=min.bin <file>), copy min.bin into
# tests/fuzz/corpus/<target>/, and the FuzzCorpus tests replay it in every ./test.sh run.
set -euo pipefail
cd "$(dirname "$0")/.."
source ./scripts/common.sh

FUZZ_DIR="${NOLV_FUZZ_BUILD_DIR:-$PWD/build-fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
ALL_TARGETS=(state_blob user_preset clip_text midi_learn param_text)

# clang, and its runtime libraries: Debian 12 ships libFuzzer in libclang-rt-14-dev.
DEB_PACKAGES+=(clang libclang-rt-14-dev)
install_deps

cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNOLV_FUZZ=ON \
      -DNOLV_BUILD_TESTS=OFF -DNOLV_BUILD_BENCH=OFF -DNOLV_BUILD_HOST_TESTS=OFF > /dev/null
if ! cmake --build "$FUZZ_DIR" --target fuzz_all > "$FUZZ_DIR/build.log" 2>&1; then
    cat "$FUZZ_DIR/build.log"
    echo "Build failed." >&2
    exit 1
fi

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${ALL_TARGETS[@]}")

status=0
for t in "${targets[@]}"; do
    exe="$FUZZ_DIR/tests/fuzz/fuzz_$t"
    if [ ! -x "$exe" ]; then
        echo "No fuzz target '$t' (have: ${ALL_TARGETS[*]})" >&2
        exit 2
    fi
    work="$FUZZ_DIR/corpus/$t"
    crashes="$FUZZ_DIR/crashes/$t"
    scratch="$FUZZ_DIR/tmp/$t"   # user preset files the targets write
    mkdir -p "$work" "$crashes" "$scratch"

    # State blobs and preset files are a few kilobytes of XML; the text readers get short inputs.
    max_len=4096
    case "$t" in state_blob|user_preset) max_len=65536 ;; esac

    log="$FUZZ_DIR/fuzz-$t.log"
    echo "== $t: ${FUZZ_SECONDS} s"
    if TMPDIR="$scratch" "$exe" -max_total_time="$FUZZ_SECONDS" -max_len="$max_len" -timeout=10 \
           -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$crashes/" \
           "$work" "$PWD/tests/fuzz/corpus/$t" > "$log" 2>&1; then
        grep -E "^stat::number_of_executed_units|^Done" "$log" | tr '\n' ' '
        echo
    else
        tail -n 60 "$log"
        echo "FAULT in $t: see $log; inputs in $crashes" >&2
        status=1
    fi
done
exit $status
