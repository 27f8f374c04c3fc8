#!/bin/sh
# install_readonly.sh BUILD_DIR APP_ID
# Installs the build into a fresh prefix, checks the desktop entry and the
# AppStream metainfo with their validators, makes the prefix read-only and
# compiles a document with the installed program from the command line as a
# user who cannot write there: both programs must land next to the document,
# equal to those the build's own copy writes, and the installed folder must
# stay untouched.
set -eu
build=$1
id=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

top=$(mktemp -d)
chmod 755 "$top"
cleanup() { chmod -R u+w "$top" 2>/dev/null || true; rm -rf "$top"; }
trap cleanup EXIT
prefix=$top/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/ziza libexec/ziza/ziza-editor libexec/ziza/asm.bat libexec/ziza/ion.inc libexec/ziza/ionasm \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
    [ -s "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" ] || fail "no ${size}px icon"
done
[ -x "$prefix/libexec/ziza/asm.bat" ] || fail "asm.bat is not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

# The document and the user's data home belong to the user who compiles.
mkdir -p "$top/docs" "$top/home/data" "$top/reference"
printf 'My story\r\nSTORY\r\nOnce upon a time there was a calculator.\r\nIt read a lot.\r\n' >"$top/docs/story.txt"
cp "$top/docs/story.txt" "$top/reference/story.txt"
chmod -R a-w "$prefix"

if [ "$(id -u)" -eq 0 ]; then
    # Root writes through permission bits: compile as an unprivileged user.
    chown -R 65534:65534 "$top/docs" "$top/home"
    as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
else
    as_user() { "$@"; }
fi
if as_user sh -c "touch '$prefix/libexec/ziza/probe'" 2>/dev/null; then
    fail "the installed folder is still writable"
fi

as_user env HOME="$top/home" XDG_DATA_HOME="$top/home/data" \
    "$prefix/bin/ziza" --compile "$top/docs/story.txt" >"$top/out.txt" 2>"$top/err.txt" \
    || { cat "$top/out.txt" "$top/err.txt" >&2; fail "the installed program did not compile"; }
cat "$top/out.txt"
[ -s "$top/err.txt" ] && { cat "$top/err.txt" >&2; fail "messages on standard error"; }

user_folder=$top/home/data/ziza/program
for f in asm.bat ion.inc ionasm; do
    [ -e "$user_folder/$f" ] || fail "$f is missing from the user's program folder"
done
[ -e "$user_folder/tmp.8xp" ] || fail "the user's program folder was not used"
[ -e "$prefix/libexec/ziza/tmp.z80" ] && fail "the installed folder was written"

# The build's own copy, whose program folder is writable, gives the same files.
"$build/program/ziza" --compile "$top/reference/story.txt" >/dev/null
for ext in 83p 8xp; do
    [ -s "$top/docs/story.$ext" ] || fail "story.$ext was not written next to the document"
    cmp "$top/docs/story.$ext" "$top/reference/story.$ext" || fail "story.$ext differs from the build's"
done
# The installed ziza hands --run to the installed ziza-editor.
as_user env HOME="$top/home" XDG_DATA_HOME="$top/home/data" \
    "$prefix/bin/ziza" --run "$top/docs/story.8xp" >"$top/out.txt" 2>&1 \
    || { cat "$top/out.txt" >&2; fail "the installed program did not run story.8xp"; }
echo "installed read-only copy compiled: $(ls "$top/docs" | tr '\n' ' ')"
