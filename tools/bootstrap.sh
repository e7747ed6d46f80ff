#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything, then either runs the tests or starts the editor.
#   tools/bootstrap.sh test   install what is missing, build, run every test, then build every fuzz target and
#                             replay its corpus and reproducers (tools/fuzz_check.sh), then run the engine, MIDI
#                             and port-handler tests again under ThreadSanitizer (DIZODA_TSAN=OFF skips that step)
#   tools/bootstrap.sh run    install what is missing, build, start the standalone editor
set -euo pipefail
mode="${1:-test}"
root="$(cd "$(dirname "$0")/.." && pwd)"
case "$mode" in
    test) build="${DIZODA_BUILD_DIR:-$root/build}"; sanitize=ON ;;
    *)    build="${DIZODA_BUILD_DIR:-$root/build-run}"; sanitize=OFF ;;
esac

packages=(build-essential cmake ninja-build pkgconf ccache juce-modules-source juce-tools
          libasound2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
          libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libgtest-dev libgmock-dev libbenchmark-dev
          fontconfig-config fonts-dejavu-core xvfb xauth libcurl4-gnutls-dev libexpat1-dev clang libclang-rt-14-dev libgl-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
jobs="${DIZODA_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIZODA_SANITIZE="$sanitize"
cmake --build "$build" -j "$jobs"

case "$mode" in
    test)
        (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
        DIZODA_JOBS="$jobs" "$root/tools/fuzz_check.sh"
        # The engine, MIDI and port-handler tests again under ThreadSanitizer, in a build folder of their own that
        # builds only those three programs.
        if [ "${DIZODA_TSAN:-ON}" != OFF ]; then
            tsan_build="${DIZODA_TSAN_BUILD_DIR:-$root/build-tsan}"
            cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIZODA_TSAN=ON \
                -DDIZODA_BENCH=OFF
            cmake --build "$tsan_build" -j "$jobs" --target engine_tests midi_tests porthandler_tests
            (cd "$tsan_build" && ctest --output-on-failure -j "$jobs" --timeout 600 -L tsan)
        fi
        ;;
    run)
        exec "$build/standalone/Dizoda Editor Standalone"
        ;;
    *) echo "usage: $0 test|run" >&2; exit 2 ;;
esac
