# Shared by run.sh and test.sh: dependency install and the one Release build tree.
BUILD_DIR="${NOLV_BUILD_DIR:-$PWD/build}"
# shellcheck source=steps.sh
source "${BASH_SOURCE[0]%/*}/steps.sh"

# sordi brings sord_validate, which checks the LV2 bundle's description against lv2-dev's schemas
# (the test is skipped where it is missing).
DEB_PACKAGES=(juce-modules-source cmake ninja-build g++ pkg-config ccache
              libgtest-dev libbenchmark-dev xvfb xauth lilv-utils lv2-dev sordi
              python3 libjack-jackd2-dev libxtst-dev)

# libcurl's development files come in flavours that exclude one another (installing one removes
# the other, and whatever the user builds against it). Any of them builds the plug-in: the one
# installed is kept, and one is installed only when none is.
CURL_DEV_FLAVOURS=(libcurl4-gnutls-dev libcurl4-openssl-dev libcurl4-nss-dev)

# True when the package is installed (tests replace this to stand for another machine).
deb_installed()
{
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The libcurl development package to have: the first flavour installed, else the first listed.
curl_dev_package()
{
    local p
    for p in "${CURL_DEV_FLAVOURS[@]}"; do
        if deb_installed "$p"; then echo "$p"; return 0; fi
    done
    echo "${CURL_DEV_FLAVOURS[0]}"
}

# The packages of DEB_PACKAGES and the libcurl flavour that are not installed yet.
missing_deps()
{
    local p
    for p in "${DEB_PACKAGES[@]}" "$(curl_dev_package)"; do
        deb_installed "$p" || echo "$p"
    done
}

# Runs a command as root: directly when root, else through sudo.
as_root()
{
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# sudo clears the environment, so the non-interactive front end is set past it: a question asked
# by a package's set-up would otherwise wait unseen, its output going to the log.
apt_install()
{
    as_root apt-get update -qq &&
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

# apt's and debconf's own messages go to build/apt.log, shown only when the install fails.
install_deps()
{
    local missing=()
    mapfile -t missing < <(missing_deps)
    if [ ${#missing[@]} -eq 0 ]; then
        echo "==> Installing packages: nothing to install"
        return 0
    fi
    local log="$BUILD_DIR/apt.log"
    step_do "Installing packages: ${missing[*]} (log: $(step_path "$log"))" \
        step_run_logged "$log" apt_install "${missing[@]}"
}

# Configures the Ninja tree DIR with cmake's further options; its output in DIR/configure.log.
configure_tree()
{
    local what="$1" dir="$2"; shift 2
    step_do "Configuring $what in $(step_path "$dir")" \
        step_run_logged "$dir/configure.log" cmake -S . -B "$dir" -G Ninja "$@"
}

# How many steps Ninja would run to build TARGETS in the tree DIR: a dry run, which reads the graph
# and the files' times and runs nothing; empty when Ninja cannot tell. The manifest is named by its
# full path: Ninja then finds no rule that remakes it, where CMake's rule for build.ninja (always
# due, for the re-check of globbed folders) would end a dry run before it counted anything.
ninja_step_count()
{
    local dir="$1"; shift
    local manifest out last
    manifest="$(cd "$dir" 2>/dev/null && pwd)/build.ninja" || return 0
    out=$(NINJA_STATUS='[%f/%t] ' ninja -C "$dir" -f "$manifest" -n "$@" 2>/dev/null) || return 0
    last="${out##*$'\n'}"
    if [[ "$last" =~ ^\[[0-9]+/([0-9]+)\]\  ]]; then
        echo "${BASH_REMATCH[1]}"
    elif [ "$last" = "ninja: no work to do." ]; then
        echo 0
    fi
}

# Builds TARGETS in the Ninja tree DIR: one step line, progress, the whole output in
# DIR/build.log.
ninja_build()
{
    local what="$1" dir="$2"; shift 2
    local -x NINJA_STATUS='[%f/%t] '   # the status lines the progress reads
    local targets=() t
    for t in "$@"; do targets+=(--target "$t"); done
    step_build "$what" "$(ninja_step_count "$dir" "$@")" "$dir/build.log" \
        cmake --build "$dir" "${targets[@]}"
}

in_dir()
{
    (cd "$1" && shift && "$@")
}

# The tests of the tree DIR under ctest with a time-out in seconds and the caller's ctest
# arguments. Tests that put windows on the desktop need an X server; Xvfb stands in when there is
# none.
run_tests()
{
    local dir="$1" timeout="$2"; shift 2
    local count
    count=$(cd "$dir" && ctest -N "$@" | sed -n 's/^Total Tests: //p')
    step_do "Running the tests: ${count:-?}" in_dir "$dir" xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure --timeout "$timeout" -j "$(nproc)" "$@"
}

# The VST3 and LV2 bundles from an artefacts folder (…/NolvBassSynth_artefacts/<config>) into the
# user's plug-in folders, replacing what an earlier install left there.
install_bundles()
{
    scripts/install-bundles.sh "$1" "$HOME"
}

# The libFuzzer targets (tests/fuzz), built with clang, AddressSanitizer, UndefinedBehaviorSanitizer
# and libFuzzer in a tree of their own. ./test.sh compiles them without fuzzing, so that code clang
# refuses (it is stricter than GCC) is seen at once; scripts/fuzz.sh runs them.
FUZZ_DIR="${NOLV_FUZZ_BUILD_DIR:-$PWD/build-fuzz}"
# clang, and its runtime libraries: Debian 12 ships libFuzzer in libclang-rt-14-dev.
FUZZ_DEB_PACKAGES=(clang libclang-rt-14-dev)

build_fuzz_targets()
{
    configure_tree "the fuzz targets (clang)" "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNOLV_FUZZ=ON \
        -DNOLV_BUILD_TESTS=OFF -DNOLV_BUILD_BENCH=OFF -DNOLV_BUILD_HOST_TESTS=OFF || return
    ninja_build "Building the fuzz targets (clang)" "$FUZZ_DIR" fuzz_all
}

build_release()
{
    configure_tree "the Release build" "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release || return
    ninja_build "Building (Release)" "$BUILD_DIR" "$@"
}

# test.sh --asan / --tsan: the tests under AddressSanitizer + UndefinedBehaviorSanitizer (the
# engine, editor and host tests, the built bundles instrumented too) or ThreadSanitizer (the tests
# that run two threads: engine tests, the editor's poll and drags against a host thread, a host's
# own lock against the state lock, and the host suite's create-and-destroy tests, where a host
# builds and frees instances while the plug-in's own message thread runs timers), each in its own
# build tree. Benchmarks are left out of both.
TSAN_TEST_FILTER='HandOver|StateThreads|Concurrency|UiNoteQueue|MidiLearn|UpdateNetwork|UpdateWaiters|UpdateLookup|UpdateProxy'
TSAN_TEST_FILTER+='|EditorPoll\.ThePresetReadOutFollowsAHostThread'
TSAN_TEST_FILTER+='|ClipPageThreads|ClipBrowserThreads|EditorStateThreads|PresetLocks|ThreadStartFailure'
TSAN_TEST_FILTER+='|HostAbuse\.(SeveralInstancesCreatedAndDestroyed|TwoHundredRapidCreateDestroy)'
# The Standalone ended by signals that land on any of its threads while the message thread runs.
TSAN_TEST_FILTER+='|standalone_quit_signals'
# The plain host's editor loop (the host's thread against the plug-in's message thread) and its
# thread-limit runs.
TSAN_TEST_FILTER+='|PlainHost'
TSAN_TEST_FILTER+='|ClipSessionThreads|GestureThreads|HostLockOrder'

sanitizer_tests()
{
    local mode="$1"; shift
    local dir sanitize name filter=()
    case "$mode" in
        --asan) dir="$PWD/build-asan"; sanitize=address; name=AddressSanitizer ;;
        --tsan) dir="$PWD/build-tsan"; sanitize=thread; name=ThreadSanitizer; filter=(-R "$TSAN_TEST_FILTER") ;;
        *) echo "unknown mode $mode" >&2; return 2 ;;
    esac
    # The first error ends the process with a report and a failing exit code. LeakSanitizer is
    # on; the test discovery at build time runs the instrumented binary too, so these are set
    # before building.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/host/lsan.supp}"
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

    # Both trees build the host suite, which loads the instrumented VST3 and LV2 into an
    # instrumented host: under AddressSanitizer opening and closing the editor while audio runs is
    # checked there, under ThreadSanitizer creating and destroying instances.
    configure_tree "the $name build" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DNOLV_SANITIZE="$sanitize" -DNOLV_BUILD_BENCH=OFF -DNOLV_BUILD_HOST_TESTS=ON || return
    ninja_build "Building under $name" "$dir" nolv_tests nolv_render nolv_editor_tests nolv_host_tests || return
    run_tests "$dir" 600 "${filter[@]}" "$@"
}
