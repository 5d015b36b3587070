# A private Wine prefix and a private display for running the Windows build.

export WINEPREFIX=$ROOT/build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

# Starts a virtual display that lasts as long as this script.
need_display() {
  [ -z "${XVFB_PID:-}" ] || return 0
  local number
  exec 8< <(exec Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -noreset 2>/dev/null)
  XVFB_PID=$!
  read -r number <&8 || die "Xvfb did not start"
  export DISPLAY=:$number
  unset WAYLAND_DISPLAY
  trap stop_helpers EXIT
}

stop_helpers() {
  [ -z "${WINE_STARTED:-}" ] || wineserver -k || true
  kill "$XVFB_PID" || true
}

need_wine() {
  [ -z "${WINE_STARTED:-}" ] || return 0
  need_packages "${WINE_PACKAGES[@]}"
  need_display
  WINE_STARTED=1
  # Wine takes the encoding of file names from the locale.
  export LC_ALL=C.UTF-8
  [ -e "$WINEPREFIX/complete" ] || create_wine_prefix
  # Wine's background programs start now, so that they do not inherit a test's output pipes.
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1
  # The desktop's process starts with the first window, which rundll32 makes before its call.
  wine rundll32 user32.dll,MessageBeep </dev/null >/dev/null 2>&1
}

# Z: (the whole machine) goes, so that no test indexes it; the checkout becomes \\dev\source.
create_wine_prefix() {
  say "Creating the Wine prefix (once)"
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || die "wineboot failed"
  wineserver -w
  rm -f "$WINEPREFIX/dosdevices/z:"
  mkdir -p "$WINEPREFIX/dosdevices/unc/dev"
  ln -sfn "$ROOT" "$WINEPREFIX/dosdevices/unc/dev/source"
  touch "$WINEPREFIX/complete"
}
