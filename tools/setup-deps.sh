#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages pc89 needs, when it may (as root or
# through sudo without a password); otherwise prints the one line to run.
# Usage: tools/setup-deps.sh [build|check|bench|sound|fuzz|web|package|lint|terminals]...
set -euo pipefail

# The window sends its blinks through the xcb connection under Xlib (libx11-xcb-dev).
build=(cmake make g++ pkg-config zlib1g-dev libpng-dev libgif-dev libncurses-dev libsdl2-dev libx11-xcb-dev libxcb1-dev
  console-data)
# The packages' test builds, lints, installs and removes the .deb and the RPM.
check=(googletest libgtest-dev libgmock-dev tmux xterm xvfb xauth xdotool x11-xkb-utils imagemagick sox
  man-db desktop-file-utils bash-completion appstream dpkg-dev file rpm lintian rpmlint)
# The window's figures run in Xvfb, typed into with xdotool; its frames are
# seen through the X server's DAMAGE extension.
bench=(libbenchmark-dev xvfb xdotool libxdamage-dev)
# make check-sound: a sound server of its own to play into and record from.
sound=(pulseaudio pulseaudio-utils sox)
fuzz=(clang libclang-rt-14-dev)
web=(emscripten nodejs npm chromium firefox-esr)
# CPack's Debian generator finds the binaries with file(1) and their
# dependencies with dpkg-shlibdeps; its RPM generator runs rpmbuild.
package=(dpkg-dev file rpm)
lint=(lintian rpmlint appstream desktop-file-utils)
# make check-terminals: the real terminals, X under Xvfb, foot under sway (wlroots,
# headless), screenshots by import and grim, keys by xdotool and wtype.
terminals=(xvfb xauth xdotool x11-xkb-utils imagemagick python3 xterm mlterm kitty alacritty stterm rxvt-unicode
  xfce4-terminal konsole tmux screen foot sway grim wtype)

want=("${build[@]}")
for set in "$@"; do
  case "$set" in
    build) ;;
    check) want+=("${check[@]}") ;;
    bench) want+=("${bench[@]}") ;;
    sound) want+=("${sound[@]}") ;;
    fuzz) want+=("${fuzz[@]}") ;;
    web) want+=("${web[@]}") ;;
    package) want+=("${package[@]}") ;;
    lint) want+=("${lint[@]}") ;;
    terminals) want+=("${terminals[@]}") ;;
    *) echo "setup-deps: unknown set '$set' (build, check, bench, sound, fuzz, web, package, lint, terminals)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${want[@]}"; do
  # Node.js from other repositories ships npm itself and conflicts with Debian's.
  [[ "$p" == npm ]] && command -v npm >/dev/null && continue
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "pc89 needs these packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null; then
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
fi
