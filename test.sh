#!/usr/bin/env bash
# Sets up, builds and runs every test. Exits non-zero on any failure.
# ./test.sh --asan | --tsan [ctest args]: the tests under AddressSanitizer or ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source ./scripts/common.sh

DEB_PACKAGES+=("${FUZZ_DEB_PACKAGES[@]}")
install_deps
# --asan or --tsan first: the same tests under a sanitizer, in build-asan or build-tsan.
case "${1:-}" in
    --asan|--tsan) sanitizer_tests "$@"; exit ;;
esac
build_release all
# The fuzz targets are compiled (with clang, not run) in every plain run: CI runs only this.
build_fuzz_targets

run_tests "$BUILD_DIR" 300 "$@"
