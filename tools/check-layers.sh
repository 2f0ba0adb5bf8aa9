#!/usr/bin/env bash
# Holds every #include "..." of the platform, the programs and the tools to
# the layers: each folder may include only itself and the folders its rule
# names, all below it (docs/platform.md shows the layers and why each arrow
# is there). Prints each include against them as FILE:LINE and fails.
# Usage: tools/check-layers.sh [ROOT]   (ROOT: the source tree, default ours)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
set -f  # the rules are patterns, never the shell's globs

# FILES (patterns; the first rule a file matches holds) : MAY INCLUDE (folders, patterns)
rules='
platform/charset/*                     :
platform/spelling/*                    :
platform/machine/*                     :
platform/host/*                        :
platform/sdl/*                         : platform/host
platform/runtime/*                     : platform/machine platform/charset
platform/render/*                      : platform/machine platform/charset
platform/outputs/*                     : platform/machine platform/render platform/charset platform/host
platform/sound/*                       : platform/machine platform/host platform/sdl platform/outputs
platform/frontends/window/*            : platform/frontends platform/machine platform/charset platform/render
                                         platform/sound platform/outputs platform/host platform/sdl
platform/frontends/web/*               : platform/frontends platform/machine platform/charset platform/render
                                         platform/host
platform/frontends/*/*                 : platform/frontends platform/machine platform/charset platform/render
                                         platform/sound platform/outputs platform/host platform/spelling
platform/frontends/*                   : platform/machine
platform/launch/*                      : platform/frontends platform/frontends/* platform/runtime platform/machine
                                         platform/outputs platform/sound platform/spelling
common/*                               : platform/runtime
turtle/main*.cpp memtools/main*.cpp
  marquee/main*.cpp                    : platform/launch platform/runtime common
turtle/* memtools/* marquee/*          : platform/runtime common
tools/pc89/*                           : platform/launch platform/spelling common turtle memtools marquee
tools/screenshot/*                     : platform/outputs
tools/*                                :
'

# One rule a line: a line that starts with blanks goes on the rule above it.
rule_lines() {
  local line joined=""
  while IFS= read -r line; do
    [[ -z "${line// /}" ]] && continue
    if [[ "$line" == " "* ]]; then
      joined+=" $line"
    else
      [[ -n "$joined" ]] && echo "$joined"
      joined=$line
    fi
  done <<<"$rules"
  [[ -n "$joined" ]] && echo "$joined"
}
mapfile -t rule_table < <(rule_lines)

# Sets `allowed` to the folders `file` may include besides its own: "-" for
# none, "?" when no rule covers it.
allowed_for() {
  local file=$1 rule pattern files
  for rule in "${rule_table[@]}"; do
    files=${rule%%:*}
    for pattern in $files; do
      # shellcheck disable=SC2053
      if [[ "$file" == $pattern ]]; then
        allowed=$(echo ${rule#*:})
        allowed=${allowed:--}
        return
      fi
    done
  done
  allowed="?"
}

status=0
last=""
while IFS=: read -r file lineno text; do
  if [[ "$file" != "$last" ]]; then
    allowed_for "$file"
    own=${file%/*}
    last=$file
  fi
  inc=${text#*\"}
  inc=${inc%%\"*}
  dir=${inc%/*}
  [[ "$inc" != */* ]] && dir=.
  [[ "$dir" == "$own" ]] && continue
  ok=0
  if [[ "$allowed" != "?" ]]; then
    for a in $allowed; do
      # shellcheck disable=SC2053
      [[ "$a" != - && "$dir" == $a ]] && ok=1 && break
    done
  fi
  [[ $ok -eq 1 ]] && continue
  status=1
  if [[ "$allowed" == "?" ]]; then
    echo "$file:$lineno: includes \"$inc\", but no layer rule covers $file (add one to tools/check-layers.sh)"
  else
    shown=$allowed
    [[ "$shown" == - ]] && shown="nothing but itself"
    echo "$file:$lineno: includes \"$inc\": $own may not include $dir (it may include $shown)"
  fi
done < <(grep -rn --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
           platform tools common turtle memtools marquee 2>/dev/null | sort -t: -k1,1 -k2,2n)

[[ $status -eq 0 ]] && echo "layers: every include points down"
exit $status
