#!/usr/bin/env bash
# What a packager's or a user's configure gets, read from the build it
# writes (compile_commands.json, CMakeCache.txt): warnings are errors only
# when CMAKE_COMPILE_WARNING_AS_ERROR asks for it, a plain configure is
# RelWithDebInfo, a given build type wins, and BUILD_TESTING=OFF leaves
# the tests out; a missing dependency stops it naming its Debian package,
# except Google Benchmark, which is only left out unless asked for.
# Usage: build_options_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake="$1"
source_dir="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/parvo-build-options-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# configure NAME ARGS...: a build folder of its own, configured with ARGS.
configure() {
  local name="$1"
  shift
  "$cmake" -S "$source_dir" -B "$work/$name" -DPARVO_BENCHMARKS=OFF "$@" >"$work/$name.log" 2>&1 ||
    fail "configure $name: $(tail -20 "$work/$name.log")"
}
cached() { sed -n "s/^$2:[A-Z]*=//p" "$work/$1/CMakeCache.txt"; }
commands() { grep -c '"command"' "$work/$1/compile_commands.json"; }
# -Werror itself, not one warning made an error (dpkg-buildflags' hardening
# gives -Werror=format-security).
with_werror() { grep '"command"' "$work/$1/compile_commands.json" | grep -cE -- '-Werror( |")' || true; }

configure plain -DBUILD_TESTING=OFF
[ "$(cached plain CMAKE_BUILD_TYPE)" = RelWithDebInfo ] ||
  fail "a plain configure is '$(cached plain CMAKE_BUILD_TYPE)', not RelWithDebInfo"
[ "$(with_werror plain)" -eq 0 ] || fail "a plain configure makes warnings errors"
[ ! -e "$work/plain/tests" ] || fail "BUILD_TESTING=OFF still configures tests/"
grep -q "BUILD_TESTING" "$work/plain.log" && fail "CMake says BUILD_TESTING is not used"

configure strict -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
[ "$(cached strict CMAKE_BUILD_TYPE)" = Release ] || fail "the given build type Release was not kept"
[ "$(with_werror strict)" -eq "$(commands strict)" ] ||
  fail "CMAKE_COMPILE_WARNING_AS_ERROR=ON: $(with_werror strict) of $(commands strict) compiles with -Werror"

configure tested

# refused NAME TEXT ARGS...: a configure with ARGS fails, its message
# holding TEXT (a dependency made missing with CMAKE_DISABLE_FIND_PACKAGE_*).
refused() {
  local name="$1" text="$2"
  shift 2
  if "$cmake" -S "$source_dir" -B "$work/$name" "$@" >"$work/$name.log" 2>&1; then
    fail "configure $name succeeded without its dependency"
  fi
  tr -s ' \n' ' ' <"$work/$name.log" | grep -qF -- "$text" ||
    fail "configure $name does not say '$text': $(tail -5 "$work/$name.log")"
}
refused no-png "install the Debian package libpng-dev" -DBUILD_TESTING=OFF \
  -DPARVO_BENCHMARKS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
refused no-gtest "install the Debian package libgtest-dev libgmock-dev" -DPARVO_BENCHMARKS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
refused no-benchmark "libbenchmark-dev (scripts/setup installs every package the build needs); or configure with -DPARVO_BENCHMARKS=OFF" \
  -DBUILD_TESTING=OFF -DPARVO_BENCHMARKS=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
# Without Google Benchmark and without a word on the benchmarks, the
# configure goes on without them.
"$cmake" -S "$source_dir" -B "$work/auto" -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/auto.log" 2>&1 ||
  fail "configure without Google Benchmark: $(tail -5 "$work/auto.log")"
[ ! -e "$work/auto/bench" ] || fail "the benchmarks are configured without Google Benchmark"
grep -q "libbenchmark-dev" "$work/auto.log" || fail "the configure does not say the benchmarks are left out"
[ -e "$work/tested/tests/CTestTestfile.cmake" ] || fail "a default configure leaves the tests out"
echo "build options: as documented"
