#!/usr/bin/env bash
# Builds the browser version into web/dist/: the five programs in one
# WebAssembly module, and the page that runs them.
# Usage: web/build.sh   (from anywhere; make web calls it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-web"
dist="$root/web/dist"
font_psf=${PC89_FONT_FILE:-/usr/share/consolefonts/cp865-8x8.psf.gz}
jobs=${JOBS:-4}

# Debian's emscripten works offline with the distribution's node modules and
# its own prebuilt cache; a user's EM_CACHE would send it to fetch ports.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
unset EM_CACHE

for tool in emcmake emcc c++ node; do
  command -v "$tool" >/dev/null || { echo "web: '$tool' is missing; run tools/setup-deps.sh build web" >&2; exit 1; }
done
[[ -f "$font_psf" ]] || { echo "web: the console font $font_psf is missing; install console-data" >&2; exit 1; }

# The font converter runs on this machine, so it is built natively.
mkdir -p "$out"
if [[ ! -x "$out/fontconv" || "$root/tools/fontconv/fontconv.cpp" -nt "$out/fontconv" ]]; then
  c++ -std=c++20 -O2 -I"$root" "$root/tools/fontconv/fontconv.cpp" -lz -o "$out/fontconv"
fi
if [[ ! -f "$out/font8x8.cpp" || "$out/fontconv" -nt "$out/font8x8.cpp" || "$font_psf" -nt "$out/font8x8.cpp" ]]; then
  "$out/fontconv" "$font_psf" "$out/font8x8.cpp"
fi

if [[ ! -f "$out/wasm/CMakeCache.txt" ]]; then
  emcmake cmake -S "$root" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release \
    -DPC89_WEB_FONT_CPP="$out/font8x8.cpp" -DPC89_WERROR="${PC89_WERROR:-ON}" >/dev/null
fi
# Only what is compiled and any warning: the rest of make's lines are noise here.
cmake --build "$out/wasm" --target pc89_web -j "$jobs" -- --no-print-directory |
  { grep -v -e 'Built target' -e 'Linking CXX static' || true; }

rm -rf "$dist"
mkdir -p "$dist"
cp "$root"/web/src/* "$dist/"
cp "$out/wasm/tools/pc89/pc89.js" "$out/wasm/tools/pc89/pc89.wasm" "$dist/"
# The licences: pc89's, and the GPL-2 of the console font that pc89.wasm carries.
gpl=/usr/share/common-licenses/GPL-2
[[ -f "$gpl" ]] || { echo "web: $gpl (of base-files) is missing: the font's licence goes beside it" >&2; exit 1; }
cp "$root/LICENSE" "$dist/LICENSE.txt"
cp "$root/web/font-notice.txt" "$dist/FONT-NOTICE.txt"
cp "$gpl" "$dist/GPL-2.txt"
# The build's name and each file's hash go into the files that load it, so a
# new build is never mixed with a cached or stored old one.
node "$root/web/stamp.js" "$dist"
