# Formatting, the direction of includes, the lifetime of guards, and clang-tidy.

# Tracked and new files that match the patterns.
source_files() {
  local file
  git ls-files --cached --others --exclude-standard -- "$@" | grep -v /fixtures/ | sort -u |
    while read -r file; do [ ! -e "$file" ] || echo "$file"; done
}

run_formatters() {
  local clang_options=$1 prettier_option=$2
  need_packages "${FORMAT_PACKAGES[@]}"
  need_npm_packages
  # shellcheck disable=SC2086
  source_files '*.cpp' '*.h' | xargs -r -P "$(nproc)" -n 40 clang-format-19 $clang_options
  source_files '*.ts' '*.js' '*.css' '*.html' |
    xargs -r npx prettier --cache --log-level warn "$prettier_option"
}

command_format() { run_formatters -i --write; }

# Each room or folder of the application, and what it must not include.
declare -A INCLUDES_BANNED=(
  [ruze-base]='(ruze-(platform|core|fs|content|desktop)|app)/'
  [ruze-platform]='(ruze-(core|fs|content|desktop)|app)/'
  [ruze-core]='(ruze-(fs|content|desktop)|app)/'
  [ruze-fs]='(ruze-(content|desktop)|app)/'
  [ruze-content]='(ruze-(core|fs|desktop)|app)/'
  [ruze-desktop]='(ruze-(core|fs|content)|app)/'
  [app/settings]='app/([a-z_]+\.h|(state|indexing|shell|updater|commands|program)/)'
  [':(glob)app/*.*']='app/(state|indexing|shell|updater|commands|program)/'
  [app/state]='app/(indexing|shell|updater|commands|program)/'
  [app/indexing]='app/(shell|updater|commands|program)/'
  [app/shell]='app/(indexing|updater|commands|program)/'
  [app/updater]='app/(shell|commands|program)/'
  [app/commands]='app/program/'
)

check_style() {
  local place
  say "Checking the formatting, the direction of includes and the guards of loops"
  run_formatters "--dry-run --Werror" --check
  for place in "${!INCLUDES_BANNED[@]}"; do
    if git grep --untracked -nE "#include \"${INCLUDES_BANNED[$place]}" -- "$place"; then
      die "$place includes what it must not know"
    fi
  done
  source_files '*.cpp' '*.h' | xargs -r scripts/guard_lifetimes.py ||
    die "name the guard of each loop above, so that its lock lasts the whole loop"
}

command_lint() {
  local sources="^$ROOT/(ruze-[a-z]+|app)/(?!.*tests/)"
  need_packages "${CLANG_PACKAGES[@]}"
  build_targets linux programs
  build_targets windows programs
  # The commands are GCC's: the compiler's own warnings are left to it.
  run-clang-tidy-19 -quiet -p build/linux -extra-arg=-w "${@:-$sources}"
  # The files only Windows builds, read as MinGW's compiler reads them. Clang knows no -fno-ipa-ra,
  # and MinGW's shell headers declare a COM class named Shell, which is not our Shell.
  mkdir -p build/lint-windows
  sed 's/ -fno-ipa-ra//' build/windows/compile_commands.json >build/lint-windows/compile_commands.json
  run-clang-tidy-19 -quiet -p build/lint-windows -extra-arg=-w -extra-arg=--target=x86_64-w64-mingw32 \
    -checks=-bugprone-forward-declaration-namespace "$sources(.*/)?windows/"
}
