# Configuring and building the CMake presets, and the commands that only build or start something.

# Lets checkouts in different folders share compiled objects.
export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1
# The private key that releases are signed with unless DUVORO_SIGNING_KEY names another, made on
# first use: scripts/release_key.py.
export DUVORO_DEVELOPMENT_KEY=$CACHE/development-release-key.pem

# configure PRESET
configure() {
  local preset=$1
  need_packages "${BUILD_PACKAGES[@]}"
  need_npm_packages
  case $preset in
    windows) need_packages "${WINDOWS_PACKAGES[@]}" && need_package_lists && need_libraries windows ;;
    tsan) need_packages dpkg-dev && need_libraries linux && need_libraries tsan ;;
    fuzz) need_packages "${CLANG_PACKAGES[@]}" && need_libraries linux ;;
    *) need_libraries linux ;;
  esac
  local development_key cache=build/$preset/CMakeCache.txt
  development_key=$(scripts/release_key.py public --development)
  if [ ! -e "build/$preset/build.ninja" ] || ! grep -qF "$THIRD_PARTY" "$cache" ||
    [ "$DUVORO_DEVELOPMENT_KEY" -nt "$cache" ]; then
    quietly cmake --preset "$preset" --fresh -DDUVORO_DEVELOPMENT_KEY="$development_key"
  fi
}

# build_targets PRESET TARGET...
build_targets() {
  local preset=$1
  shift
  configure "$preset"
  say "Building $* ($preset)"
  cmake --build "build/$preset" --target "$@" -- --quiet
}

command_build() {
  local preset
  [ $# -gt 0 ] || set -- linux windows
  for preset in "$@"; do build_targets "$preset" programs; done
}

command_run() {
  if [ "${1:-}" = preview ]; then
    need_npm_packages
    exec npx vite ui --open
  fi
  build_targets linux krv-duvoro
  exec build/linux/bin/krv-duvoro "$@"
}

# command_package [FILE...]: the files go beside the Windows program, as WebView2Loader.dll must.
command_package() {
  local version preset key
  command_build
  key=$(scripts/release_key.py public)
  [ -n "${DUVORO_SIGNING_KEY:-}" ] ||
    say "Signing with the development key: DUVORO_SIGNING_KEY names the key of a real release"
  for preset in linux windows; do
    grep -qx "DUVORO_RELEASE_KEY:STRING=$key" "build/$preset/CMakeCache.txt" ||
      die "the programs of build/$preset take releases of another key than the signing key:" \
        "configure them with -DDUVORO_RELEASE_KEY=$key"
  done
  version=$(build/linux/bin/krv-duvoro --version)
  rm -rf dist
  scripts/make-release.py linux "$version" build/linux/bin/krv-duvoro dist/linux
  scripts/make-release.py windows "$version" build/windows/bin/krv-duvoro.exe dist/windows "$@"
  [[ $* == *WebView2Loader.dll* ]] ||
    say "The Windows package lacks WebView2Loader.dll, without which it opens no window"
}
