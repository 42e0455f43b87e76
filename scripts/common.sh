# Shared by run.sh and test.sh: dependency install and the one Release build tree.
BUILD_DIR="${NOLV_BUILD_DIR:-$PWD/build}"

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

install_deps()
{
    local missing=()
    mapfile -t missing < <(missing_deps)
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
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
    cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNOLV_FUZZ=ON \
          -DNOLV_BUILD_TESTS=OFF -DNOLV_BUILD_BENCH=OFF -DNOLV_BUILD_HOST_TESTS=OFF > /dev/null
    if ! cmake --build "$FUZZ_DIR" --target fuzz_all > "$FUZZ_DIR/build.log" 2>&1; then
        cat "$FUZZ_DIR/build.log"
        echo "Fuzz target build (clang) failed." >&2
        return 1
    fi
}

build_release()
{
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    # Quiet on success; the whole log on failure.
    if ! cmake --build "$BUILD_DIR" "${targets[@]}" > "$BUILD_DIR/build.log" 2>&1; then
        cat "$BUILD_DIR/build.log"
        echo "Build failed." >&2
        return 1
    fi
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
TSAN_TEST_FILTER+='|ClipSessionThreads|GestureThreads|HostLockOrder'

sanitizer_tests()
{
    local mode="$1"; shift
    local dir sanitize filter=()
    case "$mode" in
        --asan) dir="$PWD/build-asan"; sanitize=address ;;
        --tsan) dir="$PWD/build-tsan"; sanitize=thread; filter=(-R "$TSAN_TEST_FILTER") ;;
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
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOLV_SANITIZE="$sanitize" \
          -DNOLV_BUILD_BENCH=OFF -DNOLV_BUILD_HOST_TESTS=ON > /dev/null
    local targets=(nolv_tests nolv_render nolv_editor_tests nolv_host_tests)
    if ! cmake --build "$dir" "${targets[@]/#/--target=}" > "$dir/build.log" 2>&1; then
        cat "$dir/build.log"
        echo "Build failed." >&2
        return 1
    fi
    cd "$dir"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 600 -j "$(nproc)" "${filter[@]}" "$@"
}
