#!/usr/bin/env bash
# The layer check passes on the tree as it is, and refuses an include that
# points up or sideways, "..." or <...>, naming the file, the line and the
# missing link; and a table of arrows in the docs that is not the build's.
# Usage: check_layers_test.sh CHECK ROOT LAYERS DOC...
set -u
check="$1" root="$2" layers="$3"
shift 3
docs=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
"$check" "$root" "$layers" "${docs[@]/#/$root/}" >"$tmp/out" 2>&1 ||
  { echo "FAIL: the tree itself:"; cat "$tmp/out"; fail=1; }

mkdir -p "$tmp/tree"
cp -r "$root"/{platform,tools,common,turtle,memtools,marquee,docs,README.md} "$tmp/tree/"
# refused FILE LINE TEXT-OF-THE-REFUSAL: FILE with LINE added is refused so.
refused() {
  local file="$tmp/tree/$1" saved
  saved=$(cat "$file")
  echo "$2" >>"$file"
  if "$check" "$tmp/tree" "$layers" >"$tmp/out" 2>&1 || ! grep -qF -- "$3" "$tmp/out"; then
    echo "FAIL: $1 with '$2' was not refused with '$3':"; cat "$tmp/out"; fail=1
  fi
  printf '%s\n' "$saved" >"$file"
}
last=$(($(wc -l <"$root/platform/machine/video.h") + 1))
refused platform/machine/video.h '#include "platform/render/raster.h"' \
  "platform/machine/video.h:$last: includes platform/render/raster.h, but platform/machine does not link platform/render"
refused platform/machine/video.h '#include <platform/render/raster.h>' \
  "platform/machine/video.h:$last: includes platform/render/raster.h, but platform/machine does not link platform/render"
refused platform/render/raster.cpp '#include <platform/launch/run.h>' "platform/render does not link platform/launch"
refused platform/frontends/terminal/palette.h '#include "platform/runtime/session.h"' \
  "platform/frontends/terminal does not link platform/runtime"
refused platform/frontends/terminal/palette.cpp '#include "platform/frontends/window/screen.h"' \
  "does not link platform/frontends/window"
refused platform/sound/voice.cpp '#  include <platform/frontends/frontend.h>' "platform/sound does not link platform/frontends"
refused turtle/polygons.cpp '#include "platform/launch/run.h"' "turtle does not link platform/launch"

# A doc whose table of arrows is not the build's.
sed -i '0,/^| `platform\/machine` |.*$/s//| `platform\/machine` | `platform\/launch` |/' "$tmp/tree/docs/platform.md"
if "$check" "$tmp/tree" "$layers" "$tmp/tree/docs/platform.md" >"$tmp/out" 2>&1 ||
  ! grep -qF "docs/platform.md: the table of arrows is not the build's" "$tmp/out"; then
  echo "FAIL: a table of arrows unlike the build's was not refused:"; cat "$tmp/out"; fail=1
fi
[[ $fail -eq 0 ]] && echo "layer check: all passed"
exit $fail
