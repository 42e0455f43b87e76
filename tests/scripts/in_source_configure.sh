#!/usr/bin/env bash
# A build configured in the source folder itself is refused, and says why: there the project's
# own sources cannot be told from the files the build generates, and would quietly lose -Werror
# (cmake/OwnWarnings.cmake). The top-level list alone is copied into a scratch folder and
# configured in place; the refusal comes before anything else is read.
set -u
ROOT="${1:?the project root}"
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
cp "$ROOT/CMakeLists.txt" "$scratch/" || exit 2

if output=$(cmake -S "$scratch" -B "$scratch" -G Ninja 2>&1); then
    echo "FAIL: configuring in the source folder went ahead"
    exit 1
fi
# CMake wraps the message: the words are looked for across its lines.
if ! tr -s ' \n' '  ' <<< "$output" | grep -q "configure into a folder of its own"; then
    echo "FAIL: refused without saying why:"
    echo "$output"
    exit 1
fi
echo "refused, with the reason"
