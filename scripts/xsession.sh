# Shared by the screenshot scripts, which source it from the project's root:
#   . scripts/xsession.sh
# Needs xvfb, openbox, xdotool and imagemagick (not part of the setup).

# Copies the built program folder (the editor and the assembler beside it)
# into DEST, so that a run writes nothing into the build.
copy_program() {
    cp build/program/ziza build/program/ziza-editor build/program/asm.bat build/program/ion.inc build/program/ionasm "$1"
}

# Runs SCENARIO, a piece of shell, on a virtual screen of SIZE (e.g. 640x480)
# with a window manager, so that windows get their frames and dialogs their
# place. The scenario sees the remaining arguments as $1, $2, ...
on_virtual_screen() {
    size=$1 scenario=$2
    shift 2
    xvfb-run -a -s "-screen 0 ${size}x24 -dpi 96" sh -c '
        scenario=$1; shift
        openbox & wm=$!
        sleep 1
        eval "$scenario"
        kill $wm
    ' sh "$scenario" "$@"
}

# Every script takes the folder for its screenshots as its first argument
# (default /tmp/ziza-shots) and gets a scratch folder, $work, removed at exit.
out=${1:-/tmp/ziza-shots}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
