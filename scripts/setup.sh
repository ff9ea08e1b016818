#!/usr/bin/env bash
# Installs from Debian's archive whatever the build and the tests need and this machine lacks.
# Quick when everything is present: it only asks dpkg.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format-14
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xdotool xauth imagemagick
  icoutils nsis osslsigncode openssl
  chromium
  python3 ccache
  locales
  nodejs
)
# npm comes with some builds of nodejs (NodeSource's); Debian ships it apart.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The unit tests check that ASCII names are read alike under a locale whose case rules differ.
if ! locale -a 2>/dev/null | grep -qix 'tr_TR.iso88599'; then
  echo "setup: generating the locale tr_TR.ISO-8859-9" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i tr_TR -f ISO-8859-9 tr_TR.ISO-8859-9
fi

"$(dirname "$0")/setup_page_tools.sh"
