#!/usr/bin/env bash
# Builds the engine and its tests for 64-bit Windows with MinGW-w64 and runs the tests
# under wine64: GoogleTest is compiled from Debian's sources in /usr/src/googletest, the
# Wine prefix is a scratch directory of the build, so nothing reaches the user's ~/.wine.
#   scripts/test-windows-engine.sh [BUILD_DIR]   (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "wine64 is not installed (scripts/deps.sh test)"; exit 1; }

# GoogleTest for the cross compiler, installed into the build tree.
if [ ! -f "$build/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$build/gtest" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
    cmake --build "$build/googletest" -j"$jobs"
    cmake --install "$build/googletest" >/dev/null
fi

# The engine and its tests only: no Qt, no benchmarks. Tests are listed when they run,
# so the build itself never starts Wine.
cmake -S . -B "$build/calendar" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCALENDAR_WERROR=ON -DCALENDAR_BUILD_UI=OFF -DCALENDAR_BUILD_BENCH=OFF \
    -DGTest_DIR="$build/gtest/lib/cmake/GTest" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$build/calendar" -j"$jobs"

# A scratch Wine prefix, made once; no display, no debug chatter, no Mono or Gecko prompts.
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix (the first start takes a while)"
    "$wine" wineboot --init >/dev/null 2>&1 || true
    wineserver_bin=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
    "$wineserver_bin" --wait 2>/dev/null || true
fi

tests=$build/calendar/tests/engine/engine_tests.exe
echo "== engine tests for Windows, under $("$wine" --version 2>/dev/null || echo wine) =="
"$wine" "$tests" --gtest_brief=1
# Again far from Beijing and without a Chinese locale: the engine must not notice.
echo "== again with TZ=Pacific/Kiritimati (UTC+14) and LANG=C =="
TZ=Pacific/Kiritimati LANG=C LC_ALL=C "$wine" "$tests" --gtest_brief=1
