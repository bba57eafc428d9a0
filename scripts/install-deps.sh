#!/usr/bin/env bash
# Installs, from Debian's archive, whatever Vantrel needs that is not there yet. The purpose says how
# much: "run" what building and running the program needs, "test" that and everything the tests,
# benchmarks, fuzzers and the package need.
set -euo pipefail

purpose=${1:-test}
run_packages=(
  cmake ninja-build g++ pkg-config        # the build
  help2man librsvg2-bin                   # the manual pages and the 48 x 48 icon, made at build time
  qt6-base-dev qt6-svg-dev libsodium-dev  # the program
  libsecret-1-dev                         # keys kept in the desktop's Secret Service
  libicu-dev                              # the charset detector of imports (Qt loads the same ICU)
  libzxcvbn-dev                           # the strength of passwords
  qt6-translations-l10n                   # Qt's own buttons and dialogs in Chinese
  qt6-tools-dev qt6-l10n-tools            # lrelease compiles the catalogue of texts at build time
  xdg-utils fonts-noto-cjk                # opening web addresses; Chinese text
)
test_packages=(
  libbenchmark-dev libinih-dev            # the benchmarks
  clang-14 libclang-rt-14-dev             # the fuzzers (clang only recommends its runtime)
  llvm-14                                 # llvm-symbolizer, so fuzzer reports show source lines
  strace util-linux                       # tests that watch system calls or drop privileges (setpriv)
  clang-format                            # the code's layout is checked
  dpkg-dev lintian desktop-file-utils     # the Debian package and the desktop entry are checked,
  appstream libglib2.0-bin                # with the AppStream file, and the entry started by GLib
  xvfb xauth                              # the installed package is started on a virtual display
  copyq                                   # what the README says of clipboard managers is tried
  python3                                 # the CLI test parses the CSV export with its csv module
  dbus-daemon gnome-keyring libsecret-tools # a Secret Service of their own for the keyring tests
)
case $purpose in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  # Fields of db:Status-Abbrev: desired, current, error; "ii" means installed and sound.
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [[ $status == ii* ]] || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if ((EUID != 0)); then
  sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
