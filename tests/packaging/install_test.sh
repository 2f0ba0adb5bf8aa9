#!/usr/bin/env bash
# make install into a DESTDIR; the installed tree holds no path of the
# build; its manual page renders without warnings, its menu entries
# validate, its completion completes. Then the tree is moved elsewhere and
# the build tree's modules hidden, and the installed pc89 runs headless (its
# pictures through the installed pictures' module) and, with Xvfb, in a
# window. make uninstall removes what install made,
# and only that.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR VERSION [sanitized]
set -u
src="$1" build="$2" version="$3" sanitized="${4:-}"
tmp=$(mktemp -d)
modules=("$build/lib/libpc89_sdl.so" "$build/lib/libpc89_images.so")
xvfb_pid=
hide_modules() { for m in "${modules[@]}"; do mv "$m" "$m.hidden"; done; }
show_modules() { for m in "${modules[@]}"; do [[ -e "$m.hidden" ]] && mv "$m.hidden" "$m"; done; }
cleanup() {
  show_modules
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in man desktop-file-validate make; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup-deps.sh check installs it)"
done
completion_lib=/usr/share/bash-completion/bash_completion
[[ -f $completion_lib ]] || fail "bash-completion is missing (tools/setup-deps.sh check installs it)"

# The make of the user, not of the make check that may be running this.
unset MAKEFLAGS MAKELEVEL MFLAGS
make_in_src() { make -s -C "$src" BUILD_DIR="$build" INSTALLED="$tmp/installed.txt" "$@"; }
stage="$tmp/stage"
make_in_src install DESTDIR="$stage" PREFIX=/usr >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log"; fail "make install"; }
usr="$stage/usr"

# Only pc89 on the PATH; no build or source path in any file.
[[ "$(ls "$usr/bin")" == pc89 ]] || fail "bin/ holds $(ls "$usr/bin" | tr '\n' ' ')"
# (The sanitizers keep every source file's path for their reports.)
if [[ -z "$sanitized" ]]; then
  leaks=$(grep -rlF -e "$src" -e "$build" "$stage")
  [[ -z "$leaks" ]] || fail "a path of the build in: $leaks"
fi

# The manual page renders clean and tells of every option --help lists.
warnings=$(man --warnings -l "$usr/share/man/man1/pc89.1.gz" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "man --warnings: $warnings"
options=$("$usr/bin/pc89" --help | grep -oE '(^| )--?[a-zA-Z][-a-zA-Z]*' | tr -d ' ' | sort -u)
[[ $(wc -l <<<"$options") -ge 15 ]] || fail "too few options read from --help: $options"
page=$(zcat "$usr/share/man/man1/pc89.1.gz")
completion="$usr/share/bash-completion/completions/pc89"
for option in $options; do
  grep -qF -- "${option//-/\\-}" <<<"$page" || fail "the manual page lacks $option"
  grep -qE -- "['\" ]$option['\" ]" "$completion" || fail "the completion lacks $option"
done

# FILES names every installed file (PROGRAM, SIZE and ID standing for theirs).
files_section=$(MANWIDTH=400 man -l "$usr/share/man/man1/pc89.1.gz" 2>/dev/null | sed -n '/^FILES/,/^EXAMPLES/p')
programs_pattern=$("$usr/bin/pc89" --list | cut -d' ' -f1 | paste -sd'|')
while read -r file; do
  named=$(sed -E "s#^share/metainfo/.*\.metainfo\.xml#share/metainfo/ID.metainfo.xml#; s#/[0-9]+x[0-9]+/#/SIZE/#;
    s#pc89-($programs_pattern)\.#pc89-PROGRAM.#" <<<"$file")
  [[ "$named" == share/doc/pc89/* ]] && named=${named#share/doc/pc89/}
  grep -qF -- "$named" <<<"$files_section" || fail "man pc89's FILES does not name $file"
done < <(cd "$usr" && find . -type f | sed 's#^\./##')

# A menu entry per program, valid, running it in a window, with its icons.
programs=$("$usr/bin/pc89" --list | cut -d' ' -f1)
for program in $programs; do
  entry="$usr/share/applications/pc89-$program.desktop"
  [[ -f "$entry" ]] || fail "no menu entry for $program"
  report=$(desktop-file-validate "$entry" 2>&1) && [[ -z "$report" ]] || fail "desktop-file-validate: $report"
  grep -qxF "Exec=pc89 --frontend window $program" "$entry" || fail "$entry does not run $program in a window"
  for size in 16 24 32 48; do
    icon="$usr/share/icons/hicolor/${size}x$size/apps/pc89-$program.png"
    [[ "$(file -b "$icon")" == "PNG image data, $size x $size,"* ]] || fail "no $size px icon for $program: $(file -b "$icon")"
  done
  grep -q "<svg" "$usr/share/icons/hicolor/scalable/apps/pc89-$program.svg" || fail "no scalable icon for $program"
done
[[ $(ls "$usr/share/applications" | wc -l) -eq $(wc -w <<<"$programs") ]] || fail "menu entries beyond the programs"

# Installed where bin is on no PATH, the menu entries run pc89 by its path,
# quoted as a desktop entry quotes one.
for prefix in /opt/pc89 '/opt/my pc89'; do
  rm -rf "$tmp/opt"
  make_in_src install DESTDIR="$tmp/opt" PREFIX="$prefix" INSTALLED="$tmp/opt.txt" >"$tmp/make.log" 2>&1 ||
    { cat "$tmp/make.log"; fail "make install PREFIX=$prefix"; }
  entry="$tmp/opt$prefix/share/applications/pc89-fly.desktop"
  report=$(desktop-file-validate "$entry" 2>&1) && [[ -z "$report" ]] || fail "desktop-file-validate: $report"
  want_exec="$prefix/bin/pc89" want_try="$prefix/bin/pc89"
  [[ "$prefix" == *' '* ]] && want_exec="\"$want_exec\""
  grep -qxF "Exec=$want_exec --frontend window fly" "$entry" || fail "PREFIX=$prefix: $(grep Exec "$entry")"
  grep -qxF "TryExec=$want_try" "$entry" || fail "PREFIX=$prefix: $(grep TryExec "$entry")"
  rm -f "$tmp/opt.txt"
done
rm -rf "$tmp/opt"

# The completion, as bash-completion loads it, with the installed pc89 on the PATH.
complete_words() {  # complete_words WORD... : the candidates for the last word
  PATH="$usr/bin:$PATH" bash -c '
    source "$1"; source "$2"; shift 2
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _pc89 pc89 "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [[ ${#COMPREPLY[@]} -eq 0 ]] || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion_lib" "$completion" "$@"
}
touch "$tmp/take.wav"
while IFS='|' read -r line want; do
  read -ra words <<<"$line"
  [[ $line == *" " ]] && words+=("")
  got=$(complete_words "${words[@]}")
  [[ "$got" == "$want" ]] || fail "completing '$line' gives '$got', want '$want'"
done <<EOT
pc89 --fr|--frontend 
pc89 m|marquee memory_viewer 
pc89 --frontend |headless terminal window 
pc89 --gif-scale |4:3 native 
pc89 --wav $tmp/ta|$tmp/take.wav 
pc89 --speed |
pc89 fly |
EOT

# Moved elsewhere, with the build tree's modules out of reach.
moved="$tmp/elsewhere/opt"
mkdir -p "$tmp/elsewhere"
mv "$stage" "$moved"
hide_modules
pc89="$moved/usr/bin/pc89"
[[ "$("$pc89" --version)" == "pc89 $version" ]] || fail "--version gives '$("$pc89" --version)'"
(cd "$tmp" && "$pc89" --keys '<wait 80><Esc>' --screen-text "$tmp/marquee.txt" --screen-png "$tmp/marquee.png" \
  --screen-gif "$tmp/marquee.gif" marquee) || fail "the installed marquee ended with $?"
[[ $(head -c 4 "$tmp/marquee.png" | tail -c 3) == PNG ]] || fail "no PNG from the installed tree"
[[ $(head -c 6 "$tmp/marquee.gif") == GIF89a ]] || fail "no GIF from the installed tree"
grep -q "NO ES UN VIRUS" <(cut -c75 "$tmp/marquee.txt" | tr -d '\n') || fail "the installed marquee's right strip"

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1920x1300x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
  [[ -s "$tmp/display" ]] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  export DISPLAY=":$(head -1 "$tmp/display")"
  source "$(dirname "$0")/../support/x_window.sh"
  await_title() { await_window_title "^fly - " "$1"; }
  "$pc89" --frontend window fly >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  await_title "fly - pc89" || fail "the installed pc89 opened no window: $(cat "$tmp/err")"
  xdotool windowfocus --sync "$win" key Escape
  await_title "ended with exit code 0" || fail "Esc did not end the fly: $(xdotool getwindowname "$win")"
  xdotool key space
  wait "$pid"
  code=$?
  [[ $code -eq 0 ]] || fail "the window ended with $code: $(cat "$tmp/err")"
  grep -v '^pc89: no sound: ' "$tmp/err" | grep -q . && fail "stderr: $(cat "$tmp/err")"
  unset DISPLAY
else
  echo "install test: the window part skipped (no Xvfb or xdotool)"
fi
show_modules

# make uninstall of a tree that was moved: refused, naming a missing file,
# nothing removed and the list kept for when the tree is back.
before=$(find "$moved" | sort)
if make_in_src uninstall >"$tmp/make.log" 2>&1; then fail "make uninstall of a moved tree passed"; fi
tr -s ' \n' '  ' <"$tmp/make.log" | grep -qF "files make install listed is there (the first: $stage/" ||
  fail "make uninstall of a moved tree said: $(cat "$tmp/make.log")"
[[ -f "$tmp/installed.txt" && "$(find "$moved" | sort)" == "$before" ]] ||
  fail "make uninstall of a moved tree removed something or its list"
# make uninstall: nothing left, not even the folders install created.
mv "$moved" "$stage"
make_in_src uninstall >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log"; fail "make uninstall"; }
[[ ! -e "$stage" ]] || fail "make uninstall left: $(find "$stage")"
# Folders that were there before stay, emptied of pc89.
mkdir -p "$stage/usr/share/applications"
make_in_src install DESTDIR="$stage" PREFIX=/usr >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log"; fail "make install"; }
make_in_src uninstall >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log"; fail "make uninstall"; }
[[ "$(find "$stage")" == "$stage"$'\n'"$stage/usr"$'\n'"$stage/usr/share"$'\n'"$stage/usr/share/applications" ]] ||
  fail "make uninstall took or left: $(find "$stage")"
# Installed twice over: uninstall still removes the folders the first made.
rm -rf "$stage"
for _ in 1 2; do
  make_in_src install DESTDIR="$stage" PREFIX=/usr >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log"; fail "make install"; }
done
make_in_src uninstall >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log"; fail "make uninstall"; }
[[ ! -e "$stage" ]] || fail "make uninstall after two installs left: $(find "$stage" | head -5)"
echo "install test: all passed"
