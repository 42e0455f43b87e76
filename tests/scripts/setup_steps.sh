#!/usr/bin/env bash
# What run.sh and test.sh print while they set up and build: a line per step, build progress that
# a reader of a CI log can follow without the compiler's output, the first error and the log's
# place when a build fails, and apt's own messages kept in its log. A fake build (Ninja's status
# lines, a compiler's noise, a slow step, failures) and fake apt-get, sudo and id stand in for the
# real ones; nothing is built, installed or removed.
set -u
ROOT="${1:?the project root}"
cd "$ROOT" || exit 2
# shellcheck source=../../scripts/common.sh
source scripts/common.sh

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# fake-build STEPS [SLOW_STEP SCREEN] [FAIL_AFTER]: Ninja's output when it is not on a terminal.
# The slow step lasts until the file SCREEN shows a second progress line for it (20 s at most).
cat > "$tmp/fake-build" <<'EOF'
#!/usr/bin/env bash
steps=$1 slow=${2:-0} screen=${3:-} fail_after=${4:-0}
for ((i = 1; i <= steps; i++)); do
    echo "[$i/$steps] Building CXX object obj/unit$i.cpp.o"
    echo "unit$i.cpp:1:1: warning: a compiler's noise" >&2
    if [ "$i" -eq "$slow" ]; then
        for ((t = 0; t < 200; t++)); do
            [ "$(grep -c "^    \[$i/$steps\]" "$screen")" -ge 2 ] && break
            sleep 0.1
        done
    fi
    if [ "$i" -eq "$fail_after" ]; then
        echo "FAILED: obj/broken.cpp.o "
        echo "/usr/bin/c++ -I/a/very/long/include/list -o obj/broken.cpp.o -c broken.cpp"
        echo "broken.cpp:3:5: error: 'gain' was not declared in this scope"
        echo "    3 |     gain = 1;"
        echo "[$((i + 1))/$steps] Building CXX object obj/next.cpp.o"
        echo "FAILED: obj/second.cpp.o "
        echo "/usr/bin/c++ -o obj/second.cpp.o -c second.cpp"
        echo "second.cpp:1:1: error: the second failure"
        echo "ninja: build stopped: subcommand failed."
        exit 1
    fi
done
EOF
chmod +x "$tmp/fake-build"

# Times vary: "12 s", "1 min 02 s" read as T.
untimed() { sed -E 's/(, |done in |failed after )[0-9].*$/\1T/'; }

STEP_PROGRESS_SECONDS=3600   # no line by time but in the slow case

# A quick build of 40 steps off a terminal: the step line with the count and the log, a line at
# each tenth, the end; none of the compiler's output. The log keeps all of it.
log="$tmp/quick/build.log"
got=$(step_build "Building the fake" 40 "$log" "$tmp/fake-build" 40 2>&1 | untimed)
want="==> Building the fake: up to 40 steps (log: $log)"
for ((i = 4; i <= 40; i += 4)); do want+=$'\n'"    [$i/40] $((i * 100 / 40)) %, T"; done
want+=$'\n'"    done in T"
[ "$got" == "$want" ] || fail "quick build printed:"$'\n'"$got"$'\n'"want:"$'\n'"$want"
[ "$(grep -c 'a compiler' "$log")" -eq 40 ] || fail "the log lacks the compiler's output"

# A step that runs longer than the progress interval: a line comes while it runs.
STEP_PROGRESS_SECONDS=1
step_build "Building the fake" 4 "$tmp/slow/build.log" "$tmp/fake-build" 4 2 "$tmp/slow.out" > "$tmp/slow.out" 2>&1
[ "$(grep -c '^    \[2/4\] 50 %' "$tmp/slow.out")" -ge 2 ] || fail "no line during a slow step:"$'\n'"$(cat "$tmp/slow.out")"
STEP_PROGRESS_SECONDS=3600

# A failing build: the first failure's messages without its command line, then the log's place;
# the build's status comes back.
log="$tmp/failing/build.log"
got=$(step_build "Building the fake" 10 "$log" "$tmp/fake-build" 10 0 "" 3 2>&1)
status=$?
got=$(untimed <<< "$got")
want="==> Building the fake: up to 10 steps (log: $log)
    [1/10] 10 %, T
    [2/10] 20 %, T
    [3/10] 30 %, T
    [4/10] 40 %, T
    | FAILED: obj/broken.cpp.o 
    | broken.cpp:3:5: error: 'gain' was not declared in this scope
    |     3 |     gain = 1;
    The whole log: $log
    failed after T"
[ "$status" -eq 1 ] || fail "a failed build returned $status"
[ "$got" == "$want" ] || fail "failed build printed:"$'\n'"$got"$'\n'"want:"$'\n'"$want"
grep -q 'the second failure' "$log" && grep -q 'very/long/include' "$log" || fail "the log lacks the failure's output"

# On a terminal the status lines overwrite one another on one line, then make way for the end.
if command -v script > /dev/null; then
    got=$(script -qec "bash -c 'source scripts/steps.sh; step_build Building 40 $tmp/tty/build.log $tmp/fake-build 40'" /dev/null)
    lines=$(tr -d '\r' <<< "$got" | untimed)
    want="==> Building: up to 40 steps (log: $tmp/tty/build.log)"$'\n'$'\e[K'"    [1/40]"
    [[ "$lines" == "$want"* ]] || fail "terminal output starts:"$'\n'"$lines"
    [[ "$lines" == *"[40/40] Building CXX object obj/unit40.cpp.o"$'\e[K'"    done in T" ]] ||
        fail "terminal output ends:"$'\n'"$lines"
    [ "$(wc -l <<< "$lines")" -eq 2 ] || fail "terminal output takes more than two lines:"$'\n'"$lines"
else
    echo "script (util-linux) missing: the terminal case is skipped"
fi

# The package step, with stand-ins for apt-get, sudo (which, as the real one, clears the
# environment) and id (a user who is not root).
mkdir -p "$tmp/bin"
cat > "$tmp/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >> "$APT_CALLS"
[ "$1" = install ] || exit 0
echo "Selecting previously unselected package a."
echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
if [ -n "${APT_FAILS:-}" ]; then echo "E: Unable to locate package b" >&2; exit 100; fi
EOF
printf '#!/bin/sh\nexec env -i PATH="$PATH" APT_CALLS="$APT_CALLS" APT_FAILS="${APT_FAILS:-}" "$@"\n' > "$tmp/bin/sudo"
printf '#!/bin/sh\necho 1000\n' > "$tmp/bin/id"
chmod +x "$tmp/bin/"*
installed=""
deb_installed() { [[ " $installed " == *" $1 "* ]]; }
DEB_PACKAGES=(a b)
CURL_DEV_FLAVOURS=(curl-dev)
BUILD_DIR="$tmp/apt"
export APT_CALLS="$tmp/apt-calls"

# case | installed | apt fails | what the screen shows (times as T) | apt-get calls
check_install()
{
    local what="$1"
    installed="$2"
    rm -f "$APT_CALLS" "$BUILD_DIR/apt.log"
    touch "$APT_CALLS"
    local got status
    got=$(PATH="$tmp/bin:$PATH" APT_FAILS="$3" install_deps 2>&1)
    status=$?
    got=$(untimed <<< "$got")
    [ "$got" == "$4" ] || fail "$what: printed"$'\n'"$got"$'\n'"want"$'\n'"$4"
    [ "$(cat "$APT_CALLS")" == "$5" ] || fail "$what: apt-get ran as"$'\n'"$(cat "$APT_CALLS")"
    if [ -n "$3" ]; then [ "$status" -ne 0 ] || fail "$what: a failed install returned 0"
    else [ "$status" -eq 0 ] || fail "$what: returned $status"; fi
}
calls="apt-get update -qq (DEBIAN_FRONTEND=)
apt-get install -y -qq --no-install-recommends b curl-dev (DEBIAN_FRONTEND=noninteractive)"
check_install "nothing missing" "a b curl-dev" "" "==> Installing packages: nothing to install" ""
check_install "two missing" "a" "" "==> Installing packages: b curl-dev (log: $BUILD_DIR/apt.log)
    done in T" "$calls"
grep -q "delaying package configuration" "$BUILD_DIR/apt.log" || fail "apt's messages are not in its log"
check_install "apt fails" "a" 1 "==> Installing packages: b curl-dev (log: $BUILD_DIR/apt.log)
    | Selecting previously unselected package a.
    | debconf: delaying package configuration, since apt-utils is not installed
    | E: Unable to locate package b
    The whole log: $BUILD_DIR/apt.log
    failed after T" "$calls"

[ "$failures" -eq 0 ] && echo "ok"
exit $((failures > 0))
