#!/usr/bin/env bash
# What a packager's or a user's configure gets, read from the build it
# writes (compile_commands.json, CMakeCache.txt): warnings are errors only
# when CMAKE_COMPILE_WARNING_AS_ERROR asks for it, a plain configure is
# RelWithDebInfo, a given build type wins, and BUILD_TESTING=OFF leaves
# the tests out.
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
[ -e "$work/tested/tests/CTestTestfile.cmake" ] || fail "a default configure leaves the tests out"
echo "build options: as documented"
