#!/usr/bin/env bash
# Holds every #include of the platform, the programs and the tools, "..."
# and <...> alike, to the layers as the build links them: a file may include
# its own folder's headers and those of the targets its target links (with
# what they pass on), as CMake wrote them in LAYERS (tools/layers.cmake).
# Prints each include against them as FILE:LINE and fails. Also holds the
# table of arrows in each DOC (between "<!-- arrows -->" and "<!-- /arrows
# -->") to the links, and prints the table as it should be when one differs.
# Usage: tools/check-layers.sh ROOT LAYERS [DOC...]
set -euo pipefail
root=$1 layers=$2
shift 2
cd "$root"

declare -A source_rule folder_rule arrows
while IFS= read -r line; do
  kind=${line%% *}
  rest=${line#* }
  case $kind in
    source) source_rule[${rest%%:*}]+=" ${rest#*:}" ;;
    target)
      rest=${rest#* }
      folder_rule[${rest%%:*}]+=" ${rest#*:}" ;;
    arrow) arrows[${rest%%:*}]+=" ${rest#*:}" ;;
  esac
done <"$layers"

ours='^(platform|common|turtle|memtools|marquee|tools)/'
# Sets `rule` to the folders `file` may include, or empty when no target
# of this build compiles it or a file beside it.
rule_for() {
  local file=$1 stem=${1%.*}
  rule=${source_rule[$file]:-}
  [[ -z "$rule" && "$file" == *.h ]] && rule=${source_rule[$stem.cpp]:-}
  [[ -z "$rule" ]] && rule=${folder_rule[${file%/*}]:-}
  return 0
}

status=0
last=""
while IFS=: read -r file lineno text; do
  if [[ "$file" != "$last" ]]; then
    rule_for "$file"
    own=${file%/*}
    last=$file
  fi
  if [[ "$text" =~ include[[:space:]]*\"([^\"]+)\" ]]; then
    inc=${BASH_REMATCH[1]}
    [[ "$inc" != */* ]] && continue
  elif [[ "$text" =~ include[[:space:]]*\<([^\>]+)\> ]]; then
    inc=${BASH_REMATCH[1]}
    [[ "$inc" =~ $ours ]] || continue
  else
    continue
  fi
  dir=${inc%/*}
  [[ "$dir" == "$own" ]] && continue
  if [[ -z "$rule" ]]; then
    echo "$file:$lineno: includes $inc, but no target of the build compiles $file (give it one, or a folder of its own)"
    status=1
    continue
  fi
  [[ " $rule " == *" $dir "* ]] && continue
  status=1
  echo "$file:$lineno: includes $inc, but $own does not link $dir (it sees$(tr ' ' '\n' <<<"$rule" | sort -u | tr '\n' ' ' | sed 's/ $//'))"
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
           platform tools common turtle memtools marquee 2>/dev/null | sort -t: -k1,1 -k2,2n)

# The table of arrows: each folder and the folders it links, below it.
table() {
  echo "| folder | links |"
  echo "|---|---|"
  local f
  for f in $(printf '%s\n' "${!arrows[@]}" | sort); do
    local to
    to=$(tr ' ' '\n' <<<"${arrows[$f]}" | grep . | sort -u | sed 's/.*/`&`/' | paste -sd ' ' | sed 's/ /, /g')
    echo "| \`$f\` | ${to:-nothing of ours} |"
  done
}
expected=$(table)
for doc in "$@"; do
  got=$(sed -n '/^<!-- arrows -->$/,/^<!-- \/arrows -->$/p' "$doc" | sed '1d;$d')
  if [[ "$got" != "$expected" ]]; then
    echo "$doc: the table of arrows is not the build's; between <!-- arrows --> and <!-- /arrows --> it should read:"
    echo "$expected"
    status=1
  fi
done

[[ $status -eq 0 ]] && echo "layers: every include follows the links"
exit $status
