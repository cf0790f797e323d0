# What every script of scripts/ shares; each sources it first:
#   . "$(dirname "$0")/common.bash"
# (not a program of its own).

# -h or --help as the first argument: the script's opening comment (the
# lines after "#!" up to the first that is not a comment), and exit 0.
# --version: the version of the tree the script belongs to, and exit 0.
parvo_help() {
  case "${1:-}" in
    -h|--help)
      awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
      exit 0 ;;
    --version)
      echo "$(parvo_name) $(parvo_version)"
      exit 0 ;;
  esac
}

# The script's name as the user calls it, "scripts/NAME".
parvo_name() { echo "scripts/$(basename "$0")"; }

# The project's version, as CMakeLists.txt gives it.
parvo_version() {
  sed -n 's/^project(parvo VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt"
}

# parvo_refuse TEXT: one line saying what is wrong with the command line,
# and exit 2, before anything is installed, built or run.
parvo_refuse() {
  echo "$(parvo_name): $1 (see --help)" >&2
  exit 2
}

# Run from within the source tree, F12's pictures go to build/shots/ rather
# than into the tree (where they would lie about untracked), unless
# PARVO_SHOTS (or the program's --shots) says where.
parvo_pictures_out_of_the_tree() {
  local root
  root="$(cd "$(dirname "$0")/.." && pwd -P)"
  case "$(pwd -P)/" in
    "$root"/*) [ -n "${PARVO_SHOTS:-}" ] || export PARVO_SHOTS="$root/build/shots" ;;
  esac
}

# For a script that takes no arguments: any argument is refused.
parvo_no_arguments() {
  [ $# -eq 0 ] || parvo_refuse "takes no arguments, and '$1' was given"
}

# parvo_build DIR WHAT CONFIGURE_ARGS... [-- BUILD_ARGS...]: configures and
# builds the tree in DIR with one line saying what is being built; the
# output goes to DIR/build.log and is shown only when the build fails.
parvo_build() {
  local dir="$1" what="$2" configure=() build=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  build=("$@")
  mkdir -p "$dir"
  echo "building $what in $dir/ ($(nproc) jobs)" >&2
  if ! { cmake -S . -B "$dir" "${configure[@]}" && cmake --build "$dir" -j"$(nproc)" "${build[@]}"; } \
      >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    echo "the build in $dir/ failed (its output above, also in $dir/build.log)" >&2
    return 1
  fi
}
