# Shared by run.sh and test.sh: dependency install and the one Release build tree.
BUILD_DIR="${NOLV_BUILD_DIR:-$PWD/build}"

DEB_PACKAGES=(juce-modules-source cmake ninja-build g++ pkg-config ccache
              libgtest-dev libbenchmark-dev xvfb xauth lilv-utils lv2-dev)

install_deps()
{
    local missing=()
    for p in "${DEB_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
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
