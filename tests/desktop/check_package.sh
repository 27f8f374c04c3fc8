#!/bin/sh
# check_package.sh BUILD_DIR APP_ID [OUT_DIR]
# Makes the Debian package from the build with CPack and looks inside it
# without installing it: the file name, the control fields, the file list,
# the manual page, the program run from the extracted tree (--version and a
# compile), the MIME types as the desktop's tools see them, and lintian.
# The package is left in OUT_DIR when one is given.
set -eu
build=$1
id=$2
out=${3:-}

fail() { echo "FAIL: $*" >&2; exit 1; }

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$top/cpack" >"$top/cpack.log" 2>&1 \
    || { cat "$top/cpack.log" >&2; fail "cpack did not make the package"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
deb=$top/cpack/ziza_${version}_$arch.deb
[ -f "$deb" ] || { ls "$top/cpack" >&2; fail "no ziza_${version}_$arch.deb"; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Control fields: the dependencies come from the binaries, and pasmo.
dpkg-deb --field "$deb" Package Version Architecture Depends
depends=$(dpkg-deb --field "$deb" Depends)
for lib in pasmo libc6 libqt6widgets6 libticalcs2 libticables2 libtifiles2; do
    echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done

# The file list.
dpkg-deb --contents "$deb" >"$top/contents"
for f in /usr/bin/ziza /usr/libexec/ziza/ziza-editor /usr/libexec/ziza/asm.bat /usr/libexec/ziza/ion.inc /usr/libexec/ziza/ionasm \
         "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
         "/usr/share/mime/packages/$id.xml" /usr/share/man/man1/ziza.1.gz \
         /usr/share/doc/ziza/copyright /usr/share/doc/ziza/changelog.gz; do
    grep -q " \.$f\$" "$top/contents" || fail "$f is not in the package"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -q " \./usr/share/icons/hicolor/${size}x$size/apps/$id.png\$" "$top/contents" || fail "no ${size}px icon"
done
grep -v '^d' "$top/contents" | awk '{print $1, $2, $NF}'
if grep -v ' root/root ' "$top/contents" | grep -q .; then fail "files not owned by root"; fi

# The extracted tree runs: --version, a compile that finds its assembler in
# libexec/ziza beside bin/, and --run, which ziza hands to the ziza-editor
# found there.
root=$top/root
dpkg-deb --extract "$deb" "$root"
"$root/usr/bin/ziza" --version | grep -qx "ziza $version" || fail "ziza --version from the package"
mkdir "$top/doc"
printf 'Packaged\r\nPACKAGED\r\nA text compiled by the packaged program.\r\n' >"$top/doc/story.txt"
HOME=$top XDG_DATA_HOME=$top/data XDG_CONFIG_HOME=$top/config "$root/usr/bin/ziza" --compile "$top/doc/story.txt" \
    || fail "the packaged program did not compile"
[ -s "$top/doc/story.83p" ] && [ -s "$top/doc/story.8xp" ] || fail "no programs from the packaged compile"
HOME=$top XDG_DATA_HOME=$top/data XDG_CONFIG_HOME=$top/config "$root/usr/bin/ziza" --run "$top/doc/story.8xp" \
    || fail "the packaged program did not run story.8xp on the virtual calculator"

# The copyright file holds the small font's licence.
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$root/usr/share/doc/ziza/copyright" || fail "the copyright file is not machine-readable"
grep -q "Jakob Hendeß" "$root/usr/share/doc/ziza/copyright" || fail "the font's notice is not in the copyright file"

# The manual page renders without warnings.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/ziza.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; fail "the manual page has warnings"; }

# The MIME types: a TI-83 Plus program is ours by its name and by its bytes.
if command -v update-mime-database >/dev/null && command -v mimetype >/dev/null; then
    update-mime-database "$root/usr/share/mime" >/dev/null 2>&1
    printf '**TI83F*\032\012\000' >"$top/x.8xp"
    cp "$top/x.8xp" "$top/noname"
    printf '**TI83**\032\012\000' >"$top/x.83p"
    for f in x.8xp:application/x-ti83plus-program noname:application/x-ti83plus-program \
             x.83p:application/x-ti83-program; do
        type=$(XDG_DATA_DIRS="$root/usr/share:/usr/share" XDG_DATA_HOME=$top/none \
            mimetype --brief "$top/${f%%:*}")
        [ "$type" = "${f#*:}" ] || fail "${f%%:*} is $type, not ${f#*:}"
    done
    echo "MIME types: x.8xp, x.83p and a .8xp without its extension known"
fi

# lintian: no error. Its warnings are printed for the record.
if command -v lintian >/dev/null; then
    lintian --fail-on error --tag-display-limit 0 --display-info "$deb" | tee "$top/lintian.txt" || fail "lintian found errors"
    echo "lintian: $(grep -c '^E:' "$top/lintian.txt" || true) errors, $(grep -c '^W:' "$top/lintian.txt" || true) warnings"
else
    echo "lintian is not installed: not run"
fi

if [ -n "$out" ]; then
    mkdir -p "$out"
    cp "$deb" "$out/"
    echo "wrote $out/$(basename "$deb")"
fi
