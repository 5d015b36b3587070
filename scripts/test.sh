# ./dev test: the style check, the page's unit tests, then for each build the unit tests of the
# rooms and the end-to-end suites of tests/.

command_test() {
  local word build builds=() rooms=() suites=() extras=()
  for word in "$@"; do
    if [[ $word =~ ^(linux|windows|tsan)$ ]]; then
      builds+=("$word")
    elif [[ $word =~ ^(format|ui)$ ]]; then
      extras+=("$word")
    elif all_rooms | grep -qxE "(ruze-)?$word"; then
      rooms+=("$(all_rooms | grep -xE "(ruze-)?$word")")
    elif all_suites | grep -qx "$word"; then
      suites+=("$word")
    else
      die "unknown build or room: $word"
    fi
  done
  if [ $((${#rooms[@]} + ${#suites[@]} + ${#extras[@]})) -eq 0 ]; then
    mapfile -t rooms < <(all_rooms)
    mapfile -t suites < <(all_suites)
    [ ${#builds[@]} -gt 0 ] || extras=(format ui)
  fi
  [ ${#builds[@]} -gt 0 ] || builds=(linux windows)

  [[ ! " ${extras[*]} " =~ " format " ]] || check_style
  [[ ! " ${extras[*]} " =~ " ui " ]] || test_page
  for build in "${builds[@]}"; do
    [ ${#rooms[@]} -eq 0 ] || test_rooms "$build" "${rooms[@]}"
    [ ${#suites[@]} -eq 0 ] || test_suites "$build" "${suites[@]}"
  done
  say "All tests passed"
}

all_rooms() { source_files 'ruze-*/tests/*' 'app/*tests/*' | cut -d/ -f1 | sort -u; }

all_suites() { source_files 'tests/*.test.ts' | cut -d/ -f2 | sort -u; }

test_page() {
  need_npm_packages
  say "Testing the page"
  local project
  for project in $(source_files '*tsconfig.json'); do npx tsc --noEmit -p "$project"; done
  [ ! -d ui ] || npx vitest run --root ui
}

# Sets PRESET and readies the machine for running the programs of a build.
prepare_tests() {
  need_packages "${TEST_PACKAGES[@]}"
  need_display
  PRESET=$1
  export DUVORO_SOURCE=$ROOT GTEST_BRIEF=1
  export UBSAN_OPTIONS=print_stacktrace=1 TSAN_OPTIONS=halt_on_error=1
  case $1 in
    linux) PRESET=sanitize ;;
    windows) need_wine && DUVORO_SOURCE='\\dev\source' ;;
  esac
}

test_rooms() {
  local build=$1
  shift
  prepare_tests "$build"
  build_targets "$PRESET" "${@/%/-tests}"
  say "Running the unit tests ($build)"
  ctest --test-dir "build/$PRESET" --output-on-failure --no-tests=error --timeout 900 \
    -j "$(nproc)" -R "^($(IFS='|' && echo "$*"))\$"
  grep -A1 ': Skipped$' "build/$PRESET/Testing/Temporary/LastTest.log" || true
}

test_suites() {
  local build=$1
  shift
  prepare_tests "$build"
  build_targets "$PRESET" programs test-equipment
  say "Running the end-to-end tests ($build)"
  DUVORO_BUILD=$build DUVORO_BIN=$ROOT/build/$PRESET/bin npx vitest run --root tests "${@/%//}"
}

# ./dev soak [tsan] [MINUTES]: the long trial of the optimised programs, or of the host built with
# ThreadSanitizer (30 minutes unless told).
command_soak() {
  local build=linux
  if [ "${1:-}" = tsan ]; then build=tsan && shift; fi
  prepare_tests "$build"
  build_targets "$build" programs test-equipment
  DUVORO_SOAK_MINUTES=${1:-30} DUVORO_BUILD=$build DUVORO_BIN=$ROOT/build/$build/bin \
    npx vite-node tests/soak/soak.ts
}
