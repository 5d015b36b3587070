# Installs the Debian and npm packages that a command needs, and only those that are missing.

BUILD_PACKAGES=(
  g++ cmake ninja-build ccache mold pkg-config python3 unicode-data openssl
  libfmt-dev nlohmann-json3-dev libtbb-dev libre2-dev zlib1g-dev libsodium-dev
  libgtest-dev libgmock-dev libcurl4-openssl-dev libgtk-3-dev libwebkit2gtk-4.1-dev libxcb1-dev
)
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest dpkg-dev perl autoconf automake libtool
)
WINE_PACKAGES=(wine wine64 xvfb xauth)
TEST_PACKAGES=(
  xvfb xauth chromium ntfs-3g attr fuse3 openssl unzip
  openbox xdotool xclip x11-utils x11-apps netpbm dbus-x11
)
BENCH_PACKAGES=(chromium ntfs-3g fuse3 fd-find plocate poppler-utils time)
FORMAT_PACKAGES=(clang-format-19)
CLANG_PACKAGES=(clang-19 clang-tidy-19 libclang-rt-19-dev llvm-19)

say() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

die() {
  printf 'dev: %s\n' "$*" >&2
  exit 1
}

# Runs a noisy step, and shows its output only when it fails.
quietly() {
  local output
  output=$("$@" 2>&1) || { printf '%s\n' "$output" >&2 && die "failed: $*"; }
}

need_packages() {
  local package missing=()
  for package in "$@"; do
    [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  say "Installing ${missing[*]}"
  refresh_package_lists
  quietly as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# One unreachable package source must not stop us: the install says what is really missing.
refresh_package_lists() { as_root apt-get update -qq || true; }

# The Windows libraries are built from the sources that the package lists name.
need_package_lists() {
  # shellcheck disable=SC2016
  [ -n "$(apt-get indextargets --format '$(FILENAME)' 'Created-By: Packages')" ] ||
    refresh_package_lists
}

need_npm_packages() {
  command -v npm >/dev/null || need_packages nodejs npm ca-certificates
  cmp -s package-lock.json node_modules/.installed-lock && return 0
  say "Installing the npm packages"
  quietly npm ci
  cp package-lock.json node_modules/.installed-lock
}
