# Configuring and building the CMake presets, and the commands that only build or start something.

# Lets checkouts in different folders share compiled objects.
export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1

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
  if [ ! -e "build/$preset/build.ninja" ] || ! grep -qF "$THIRD_PARTY" "build/$preset/CMakeCache.txt"; then
    quietly cmake --preset "$preset" --fresh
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
  local version
  command_build
  version=$(build/linux/bin/krv-duvoro --version)
  rm -rf dist
  scripts/make-release.py linux "$version" build/linux/bin/krv-duvoro dist/linux
  scripts/make-release.py windows "$version" build/windows/bin/krv-duvoro.exe dist/windows "$@"
  [[ $* == *WebView2Loader.dll* ]] ||
    say "The Windows package lacks WebView2Loader.dll, without which it opens no window"
}
