#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything, then either runs the tests or starts the editor.
#   tools/bootstrap.sh test   install what is missing, build everything and every fuzz target in one clang build
#                             (AddressSanitizer, UBSan and libFuzzer's coverage), run every test, replay every fuzz
#                             target's corpus and reproducers (tools/fuzz_check.sh --replay), then run the engine,
#                             MIDI and port-handler tests again under ThreadSanitizer (DIZODA_TSAN=OFF skips that step)
#   tools/bootstrap.sh run    install what is missing, build, start the standalone editor
set -euo pipefail
mode="${1:-test}"
root="$(cd "$(dirname "$0")/.." && pwd)"
# The test build is compiled once with clang and serves the tests and the fuzz targets alike: the same JUCE library
# and project libraries, with AddressSanitizer, UBSan and libFuzzer's coverage (-fsanitize=fuzzer-no-link). Both test
# builds treat a warning in the project's own code as an error (DIZODA_WERROR); the run build only shows it.
case "$mode" in
    test) build="${DIZODA_BUILD_DIR:-$root/build}"
          options=(-DDIZODA_SANITIZE=ON -DDIZODA_FUZZ=ON -DDIZODA_WERROR=ON -DCMAKE_C_COMPILER=clang
                   -DCMAKE_CXX_COMPILER=clang++) ;;
    *)    build="${DIZODA_BUILD_DIR:-$root/build-run}"; options=(-DDIZODA_SANITIZE=OFF) ;;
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
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$build" -j "$jobs"

case "$mode" in
    test)
        (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
        # The fuzz targets were built above, in the same folder.
        DIZODA_FUZZ_BUILD_DIR="$build" "$root/tools/fuzz_check.sh" --replay
        # The engine, MIDI and port-handler tests again under ThreadSanitizer, in a build folder of their own that
        # builds only those three programs.
        if [ "${DIZODA_TSAN:-ON}" != OFF ]; then
            tsan_build="${DIZODA_TSAN_BUILD_DIR:-$root/build-tsan}"
            cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIZODA_TSAN=ON \
                -DDIZODA_BENCH=OFF -DDIZODA_WERROR=ON
            cmake --build "$tsan_build" -j "$jobs" --target engine_tests midi_tests porthandler_tests
            (cd "$tsan_build" && ctest --output-on-failure -j "$jobs" --timeout 600 -L tsan)
        fi
        ;;
    run)
        exec "$build/standalone/Dizoda Editor Standalone"
        ;;
    *) echo "usage: $0 test|run" >&2; exit 2 ;;
esac
