#!/usr/bin/env bash
# The Debian package and the RPM as make package builds them: lintian
# --pedantic and rpmlint find nothing wrong, the RPM requires the libraries
# the binaries link and the .deb depends on their packages, every binary
# that carries the GPL-2 console font is named in the copyright file, the
# metainfo validates, and each package installs into a scratch root with
# its own tool (dpkg, rpm) and is removed again without a trace.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR METAINFO FONT_PSF [sanitized]
# (sanitized: a sanitizer build, whose packages ship nowhere: not linted)
set -u
src="$1" build="$2" metainfo="$3" font_psf="$4" sanitized="${5:-}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack lintian rpmlint rpm rpm2cpio dpkg-deb appstreamcli objdump perl; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup-deps.sh check installs it)"
done

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/out/pc89_*.deb) && rpm_file=$(ls "$tmp"/out/pc89-*.rpm) || fail "cpack made: $(ls "$tmp/out")"

# Lint. Without a repository address the package truthfully has no home page.
lint_packages() {
  homepage=$(dpkg-deb -f "$deb" Homepage)
  # (As root lintian warns of it, which is no fault of the package.)
  lint=$(lintian --pedantic "$deb" 2>&1 | grep -vx 'running with root privileges is not recommended!')
  [[ -z "$homepage" ]] && lint=$(grep -v ' no-homepage-field$' <<<"$lint")
  [[ -z "$lint" ]] || fail "lintian --pedantic: $lint"
  report=$(rpmlint -c "$src/packaging/rpmlint.toml" "$rpm_file" 2>&1)
  grep -q " 0 errors," <<<"$report" || fail "rpmlint: $report"
}
[[ -n "$sanitized" ]] || lint_packages

# The two packages' files, unpacked.
mkdir -p "$tmp/deb" "$tmp/rpm"
dpkg-deb -x "$deb" "$tmp/deb"
(cd "$tmp/rpm" && rpm2cpio "$rpm_file" | cpio -idm --quiet) || fail "rpm2cpio"
files() { (cd "$1" && find . -type f ! -path './usr/lib/.build-id/*' | sort); }
[[ "$(files "$tmp/deb")" == "$(files "$tmp/rpm")" ]] ||
  fail "the packages hold different files: $(diff <(files "$tmp/deb") <(files "$tmp/rpm"))"

# Requires and Depends from what the binaries link.
needed=$(find "$tmp/deb" -type f -exec sh -c 'objdump -p "$1" 2>/dev/null | sed -n "s/^ *NEEDED *//p"' _ {} \; |
  grep -v '^ld-linux' | sort -u)
[[ -n "$needed" ]] || fail "no linked libraries found in the package"
requires=$(rpm -qpR "$rpm_file" 2>/dev/null | sed -n 's/^\(lib[^()]*\.so[.0-9]*\)()(64bit)$/\1/p; s/^\(lib[^()]*\.so[.0-9]*\)$/\1/p' |
  grep -v '^ld-linux' | sort -u)
[[ "$needed" == "$requires" ]] || fail "the RPM requires $(echo $requires), the binaries link $(echo $needed)"
depends=$(dpkg-deb -f "$deb" Depends)
arch=$(gcc -dumpmachine)
for lib in $needed; do
  owner=$(dpkg -S "*/$arch/$lib" 2>/dev/null | head -1 | cut -d: -f1)
  [[ -n "$owner" ]] || continue
  # A fixed-string match: package names hold regex characters (libstdc++6).
  [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] || fail "Depends lacks $owner (for $lib): $depends"
done

# Every file that carries the font is named in the copyright file: its
# first 128 glyphs as they are (the rest is brought to code page 437).
font="$tmp/font.bin"
gzip -dc "$font_psf" | tail -c +5 | head -c 1024 >"$font"
copyright="$tmp/deb/usr/share/doc/pc89/copyright"
carriers=0
while read -r file; do
  path=${file#"$tmp/deb"}
  perl -0777 -e 'open my $f, "<:raw", $ARGV[0] or exit 2; my $p = <$f>; open my $g, "<:raw", $ARGV[1] or exit 2;
    my $d = <$g>; exit(index($d, $p) >= 0 ? 0 : 1)' "$font" "$file" || continue
  carriers=$((carriers + 1))
  grep -qF "$path" "$copyright" || fail "$path carries the console font, but the copyright file does not name it"
done < <(find "$tmp/deb" -type f)
[[ $carriers -ge 3 ]] || fail "the font was found in $carriers files only (pc89 and both modules carry it)"

# The metainfo: the package's, else the one validated in its place.
installed=$(ls "$tmp"/deb/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
report=$(appstreamcli validate --pedantic --no-net "${installed:-$metainfo}" 2>&1) || fail "appstreamcli: $report"
if [[ -n "$installed" ]]; then
  report=$(appstreamcli validate-tree --pedantic --no-net "$tmp/deb" 2>&1) || fail "appstreamcli validate-tree: $report"
fi

# Installed into a scratch root and removed: nothing left but the tools'
# own records, and (rpm) empty folders that a system's own packages own.
tree() { (cd "$1" && find . -mindepth 1 ! -path './var*' ! -path './usr/lib/sysimage*' | sort); }
root="$tmp/root-deb"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --log=/dev/null -i "$deb" >"$tmp/dpkg.log" 2>&1 ||
  { cat "$tmp/dpkg.log"; fail "dpkg -i"; }
[[ -x "$root/usr/bin/pc89" ]] || fail "dpkg -i installed no pc89"
dpkg --root="$root" --force-not-root --log=/dev/null --purge pc89 >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg --purge"; }
[[ -z "$(tree "$root")" ]] || fail "dpkg --purge left: $(tree "$root")"

root="$tmp/root-rpm"
rpm=(rpm --root "$root" --dbpath /var/lib/rpm)
"${rpm[@]}" --initdb >"$tmp/rpm.log" 2>&1 || { cat "$tmp/rpm.log"; fail "rpm --initdb"; }
"${rpm[@]}" -i --nodeps --noplugins "$rpm_file" >"$tmp/rpm.log" 2>&1 || { cat "$tmp/rpm.log"; fail "rpm -i"; }
[[ -x "$root/usr/bin/pc89" ]] || fail "rpm -i installed no pc89"
owned=$("${rpm[@]}" -ql pc89 | sort)
"${rpm[@]}" -e --noplugins pc89 >"$tmp/rpm.log" 2>&1 || { cat "$tmp/rpm.log"; fail "rpm -e"; }
left=$(cd "$root" && find . -mindepth 1 ! -path './var*' ! -path './usr/lib/sysimage*' ! -type d)
[[ -z "$left" ]] || fail "rpm -e left: $left"
# The folders left are the system's, which the package must not own.
while read -r dir; do
  grep -qxF "${dir#.}" <<<"$owned" && fail "rpm -e left $dir, which the package owned"
  case "${dir#.}" in
    /usr/lib/.build-id*|/usr/libexec/pc89|/usr/share/doc/pc89) fail "rpm -e left ${dir#.}" ;;
  esac
done < <(tree "$root")
echo "package test: all passed"
