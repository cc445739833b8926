#!/usr/bin/env bash
# Installs, from Debian's packages, everything Fenwa's build, tests and benchmarks need.
# Idempotent: packages already present are skipped, and nothing is fetched when all are there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  # engine libraries
  libcairo2-dev lib2geom-dev libboost-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev
  libicu-dev libpng-dev libjpeg62-turbo-dev libwebp-dev libgif-dev libtiff-dev liblcms2-dev
  zlib1g-dev nlohmann-json3-dev libsqlite3-dev libpolyclipping-dev libqpdf-dev qpdf
  # area-text hyphenation: libhyphen and its US English dictionary
  libhyphen-dev hyphen-en-us
  # the script tracer of placed images
  libjavascriptcoregtk-6.0-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev libpugixml-dev librsvg2-bin potrace
  python3 python3-fonttools locales
  # fonts the text tests use
  fonts-dejavu-core fonts-liberation2
  fonts-freefont-ttf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so the tests can show that numbers ignore the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
