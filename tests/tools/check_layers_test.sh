#!/usr/bin/env bash
# The layer check passes on the tree as it is, and refuses an include that
# points up or sideways, naming the file, the line and the arrow.
set -u
check="$1" root="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
"$check" "$root" >"$tmp/out" 2>&1 || { echo "FAIL: the tree itself:"; cat "$tmp/out"; fail=1; }

mkdir -p "$tmp/tree"
cp -r "$root"/{platform,tools,common,turtle,memtools,marquee} "$tmp/tree/"
refused() {  # refused FILE INCLUDE TEXT-OF-THE-REFUSAL
  local file="$tmp/tree/$1" saved
  saved=$(cat "$file")
  echo "#include \"$2\"" >>"$file"
  if "$check" "$tmp/tree" >"$tmp/out" 2>&1 || ! grep -qF -- "$3" "$tmp/out"; then
    echo "FAIL: $1 including $2 was not refused with '$3':"; cat "$tmp/out"; fail=1
  fi
  printf '%s\n' "$saved" >"$file"
}
refused platform/machine/video.h platform/render/raster.h \
  "platform/machine/video.h:$(($(wc -l <"$root/platform/machine/video.h") + 1)): includes \"platform/render/raster.h\": platform/machine may not include platform/render"
refused platform/frontends/terminal/palette.h platform/runtime/session.h "platform/frontends/terminal may not include platform/runtime"
refused platform/frontends/terminal/palette.cpp platform/frontends/window/scaler.h "may not include platform/frontends/window"
refused platform/sound/voice.cpp platform/frontends/frontend.h "platform/sound may not include platform/frontends"
refused turtle/polygons.cpp platform/launch/run.h "turtle may not include platform/launch"
[[ $fail -eq 0 ]] && echo "layer check: all passed"
exit $fail
