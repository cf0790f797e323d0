# What every script of scripts/ shares; each sources it first:
#   . "$(dirname "$0")/common.bash"
# (not a program of its own).

# -h or --help as the first argument: the script's opening comment (the
# lines after "#!" up to the first that is not a comment), and exit 0.
parvo_help() {
  case "${1:-}" in
    -h|--help)
      awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"
      exit 0 ;;
  esac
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
