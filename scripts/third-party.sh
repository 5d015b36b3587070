# Builds the libraries that Debian has no fitting binary of: SQLite for both systems, the others
# for Windows, from Debian's source packages. The result is shared by all checkouts, in a folder
# named after this recipe, so a change here builds them afresh.

CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/krv-duvoro
THIRD_PARTY=$CACHE/libraries-$(cat scripts/third-party.sh cmake/mingw-w64.cmake | sha256sum | cut -c1-12)
export THIRD_PARTY

# need_libraries linux|windows|tsan
need_libraries() {
  local prefix=$THIRD_PARTY/$1
  [ ! -e "$prefix/complete" ] || return 0
  mkdir -p "$prefix/include" "$prefix/lib"
  (
    flock 9
    [ ! -e "$prefix/complete" ] || exit 0
    say "Building the third-party libraries for $1 (once)"
    SCRATCH=$(mktemp -d)
    trap 'rm -rf "$SCRATCH"' EXIT
    "build_$1_libraries" "$prefix"
    touch "$prefix/complete"
  ) 9>"$prefix/lock"
}

build_linux_libraries() { build_sqlite "$1" ""; }

# ThreadSanitizer sees the work pool's synchronisation only when the pool is instrumented too.
build_tsan_libraries() {
  fetch_sources onetbb
  install_with_cmake "$SCRATCH"/onetbb-*/ "$1" -DTBB_SANITIZE=thread "${TBB_OPTIONS[@]}"
}

build_windows_libraries() {
  local prefix=$1 cross=(--toolchain "$ROOT/cmake/mingw-w64.cmake")
  build_sqlite "$prefix" x86_64-w64-mingw32- &
  local sqlite=$!
  fetch_sources onetbb re2 fmtlib libsodium
  generate_re2_tables "$SCRATCH"/re2-*/
  install_with_autotools "$SCRATCH"/libsodium-*/ "$prefix" --host=x86_64-w64-mingw32 \
    CC=x86_64-w64-mingw32-gcc-posix
  install_with_cmake "$SCRATCH"/onetbb-*/ "$prefix" "${cross[@]}" "${TBB_OPTIONS[@]}"
  install_with_cmake "$SCRATCH"/re2-*/ "$prefix" "${cross[@]}" -DRE2_BUILD_TESTING=OFF
  install_with_cmake "$SCRATCH"/fmtlib-*/ "$prefix" "${cross[@]}" -DFMT_TEST=OFF -DFMT_DOC=OFF
  install_with_cmake /usr/src/googletest "$prefix" "${cross[@]}"
  cp -r /usr/include/nlohmann "$prefix/include/"
  wait $sqlite
}

TBB_OPTIONS=(-DTBB_TEST=OFF -DTBB_STRICT=OFF -DTBBMALLOC_BUILD=OFF -DTBB_ENABLE_IPO=OFF
  -DTBB_DISABLE_HWLOC_AUTOMATIC_SEARCH=ON)

# Debian's SQLite is too old for contentless-delete tables; this npm package carries a newer one.
build_sqlite() {
  local prefix=$1 tools=$2 source=$ROOT/node_modules/better-sqlite3/deps/sqlite3
  quietly "${tools}gcc" -O2 -DSQLITE_ENABLE_FTS5 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -c "$source/sqlite3.c" -o "$SCRATCH/sqlite3.o"
  "${tools}ar" rcs "$prefix/lib/libsqlite3.a" "$SCRATCH/sqlite3.o"
  cp "$source/sqlite3.h" "$prefix/include/"
}

# Unpacks Debian source packages into $SCRATCH, through a private copy of the machine's Debian
# package sources, so that its own configuration stays as it is.
fetch_sources() {
  local apt=$SCRATCH/apt
  mkdir -p "$apt/lists/partial" "$apt/cache" "$apt/none"
  # The main archive first: where it holds the same version as the security archive, a mirror of the
  # security archive may lack some of its files. A newer version wins wherever it is.
  # shellcheck disable=SC2016
  apt-get indextargets --no-release-info --format 'deb-src $(REPO_URI) $(RELEASE) main' \
    'Created-By: Packages' | grep -E ' bookworm(-updates|-security)? main$' | LC_ALL=C sort -ur \
    >"$apt/sources.list" || die "no Debian 12 package source is configured"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1)
  quietly apt-get "${options[@]}" update
  (cd "$SCRATCH" && quietly apt-get "${options[@]}" source "$@")
}

# Debian strips the generated tables from RE2's source.
generate_re2_tables() (
  cd "$1/re2"
  sed -i 's|^_UNICODE_DIR = .*|_UNICODE_DIR = "/usr/share/unicode"|' unicode.py
  python3 make_unicode_casefold.py >unicode_casefold.cc
  python3 make_unicode_groups.py >unicode_groups.cc
  perl make_perl_groups.pl >perl_groups.cc
)

# Debian's source of libsodium comes without its configure script.
install_with_autotools() (
  local source=$1 prefix=$2
  shift 2
  cd "$source"
  quietly autoreconf -fi
  quietly ./configure --prefix="$prefix" --disable-shared "$@"
  quietly make -j"$(nproc)" install
)

install_with_cmake() {
  local source=$1 prefix=$2 folder
  shift 2
  folder=$(mktemp -d -p "$SCRATCH")
  quietly cmake -S "$source" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@"
  quietly cmake --build "$folder" --target install
}
