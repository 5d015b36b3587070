# ./dev bench and ./dev fuzz.

# The names of the files FOLDER/NAME_SUFFIX.*.
names_of() { source_files "$1/*_$2.*" | sed -E "s|.*/(.*)_$2\..*|\1|" | sort -u; }

# A measurement is a program, bench/NAME_bench.cpp, or a script, bench/NAME_bench.ts.
command_bench() {
  local name
  # shellcheck disable=SC2046
  [ $# -gt 0 ] || set -- $(names_of bench bench)
  need_packages "${BENCH_PACKAGES[@]}"
  export DUVORO_BUILD=linux DUVORO_BIN=$ROOT/build/linux/bin DUVORO_SOURCE=$ROOT
  export DUVORO_BENCH_DATA=$CACHE/bench-data
  mkdir -p "$DUVORO_BENCH_DATA"
  for name in "$@"; do
    if [ -e "bench/${name}_bench.ts" ]; then
      # The first start of the program is measured beside the walk alone.
      build_targets linux programs test-equipment fs-bench
      npx vite-node "bench/${name}_bench.ts"
    else
      build_targets linux "$name-bench"
      "$DUVORO_BIN/$name-bench"
    fi
  done
}

# A target is fuzz/NAME_fuzz.cpp. It starts from the files in the folders that fuzz/NAME.seeds
# lists and uses the words of fuzz/NAME.dict, where those exist. fuzz/make_seeds.py writes the seeds
# that are made, not kept, into build/fuzz/seeds.
command_fuzz() {
  local word name names=() seconds=60
  for word in "$@"; do
    if [[ $word =~ ^[0-9]+$ ]]; then seconds=$word; else names+=("$word"); fi
  done
  [ ${#names[@]} -gt 0 ] || mapfile -t names < <(names_of fuzz fuzz)
  build_targets fuzz "${names[@]/%/-fuzz}"
  python3 fuzz/make_seeds.py build/fuzz/seeds
  for name in "${names[@]}"; do fuzz_target "$name" "$seconds"; done
}

# The memory ceiling of a small document, in MiB: its memory and the headroom beyond it.
document_ceiling_mb() {
  local limit total=0
  for limit in DOCUMENT_MEMORY CEILING_HEADROOM; do
    total=$((total + $(sed -nE "s/.* $limit = ([0-9]+) \* MIB;.*/\1/p" ruze-content/extract/limits.h)))
  done
  echo "$total"
}

# The targets that read documents do so under that ceiling, which ends a document that passes it
# and which the target then reports. A block as large is a fault too. Beside what is held, the
# address sanitizer keeps as much again of what was freed, and a shadow of it all.
memory_limits() {
  if grep -q '"fuzz/extracted_text.h"' "fuzz/$1_fuzz.cpp"; then
    local ceiling
    ceiling=$(document_ceiling_mb)
    echo "-malloc_limit_mb=$ceiling -rss_limit_mb=$((3 * ceiling))"
  else
    echo "-rss_limit_mb=3072"
  fi
}

fuzz_target() {
  local name=$1 seconds=$2 corpus=build/fuzz/corpus/$1 log=build/fuzz/$1.log options=() limits
  mkdir -p "$corpus"
  [ ! -e "fuzz/$name.seeds" ] || mapfile -t options <"fuzz/$name.seeds"
  [ ! -e "fuzz/$name.dict" ] || options+=("-dict=fuzz/$name.dict")
  read -ra limits <<<"$(memory_limits "$name")"
  say "Fuzzing $name for $seconds seconds (${limits[*]})"
  if ! "build/fuzz/bin/$name-fuzz" "$corpus" "${options[@]}" -max_total_time="$seconds" \
    -timeout=30 "${limits[@]}" -artifact_prefix="build/fuzz/$name-" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    die "the fuzzer found a fault in $name (see $log)"
  fi
  tail -n 1 "$log"
}
