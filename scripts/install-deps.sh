#!/usr/bin/env bash
# Installs, from Debian's archive, whatever Vantrel needs to build and test that is not there yet.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config        # the build
  qt6-base-dev qt6-svg-dev libsodium-dev  # the program
  libicu-dev                              # the charset detector of imports (Qt loads the same ICU)
  xdg-utils fonts-noto-cjk                # opening web addresses; Chinese text
  libbenchmark-dev libinih-dev            # the benchmarks
  clang-14 libclang-rt-14-dev             # the fuzzers (clang only recommends its runtime)
  llvm-14                                 # llvm-symbolizer, so fuzzer reports show source lines
  strace util-linux                       # tests that watch system calls or drop privileges (setpriv)
  python3                                 # the CLI test parses the CSV export with its csv module
)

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
