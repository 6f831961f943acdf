#!/usr/bin/env bash
# Runs one example script with quillet-run --show-logs in a fresh folder, then compares what it
# printed and the log files it left there, in its folders too, with the golden copies in
# GOLDEN_DIR (output.txt and logs/), time stamps masked, and the fresh folder's absolute path
# too (as the system tells it: under Wine Z: and backslashes, the separators after it then
# taken for slashes), as "<game folder>". With QUILLET_UPDATE_GOLDEN=1 it writes
# the golden copies instead. With QUILLET_CRLF=1 (a Windows quillet-run) lines ending in CR LF
# count as ending in LF. Options after WORK_DIR go to quillet-run (--engine-version 26, say).
#
#   run_example.sh QUILLET_RUN SCRIPT GOLDEN_DIR WORK_DIR [OPTION...]
set -euo pipefail
run=$1 script=$2 golden=$3 work=$4
shift 4

strip_cr=''
[ "${QUILLET_CRLF:-}" = 1 ] && strip_cr='s/\r$//'

# The run's folder, spelt as the system tells an absolute path, becomes "<game folder>": as it
# is, or as Wine tells it, Z: and backslashes (doubled where quillet-run shows a text), the
# separators that follow it in the same text then taken for slashes.
mask_folder() {
    FOLDER="$game_folder" awk '
    function masked(line, folder,    out, at, rest) {
        out = ""
        while ((at = index(tolower(line), tolower(folder))) > 0) {
            out = out substr(line, 1, at - 1) "<game folder>"
            line = substr(line, at + length(folder))
            match(line, /^[^" ]*/)
            rest = substr(line, 1, RLENGTH)
            gsub(/\\\\/, "/", rest)
            gsub(/\\/, "/", rest)
            line = rest substr(line, RLENGTH + 1)
        }
        return out line
    }
    function doubled(text,    out, i, c) {
        out = ""
        for (i = 1; i <= length(text); ++i) {
            c = substr(text, i, 1)
            out = out c (c == "\\" ? c : "")
        }
        return out
    }
    {
        line = $0
        wine = "Z:" ENVIRON["FOLDER"]
        gsub(/\//, "\\", wine)
        line = masked(masked(line, doubled(wine)), wine)
        print masked(line, ENVIRON["FOLDER"])
    }'
}

# The dates and times in the stamps: YYYY.MM.DD and HH.MM.SS, or MM/DD/YY and HH:MM:SS, the
# times perhaps with milliseconds (.mmm).
mask() {
    sed -e "$strip_cr" "$1" | mask_folder |
        sed -E -e 's/[0-9]{4}\.[0-9]{2}\.[0-9]{2}/YYYY.MM.DD/g' \
            -e 's/[0-9]{2}\.[0-9]{2}\.[0-9]{2}/hh.mm.ss/g' \
            -e 's#[0-9]{2}/[0-9]{2}/[0-9]{2}#MM/DD/YY#g' \
            -e 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g' \
            -e 's/(hh[.:]mm[.:]ss)\.[0-9]{3}/\1.mmm/g'
}

rm -rf "$work"
mkdir -p "$work/run" "$work/actual/logs"
game_folder=$(cd "$work/run" && pwd -P)
status=0
(cd "$work/run" && "$run" --show-logs "$@" "$script") >"$work/stdout" 2>"$work/stderr" || status=$?
if [ "$status" -ne 0 ] || [ -s "$work/stderr" ]; then
    echo "quillet-run exited with $status:"
    cat "$work/stderr"
    exit 1
fi
mask "$work/stdout" >"$work/actual/output.txt"
# Every file the run left, in folders too (the stand-in engine's saves folder, say).
(cd "$work/run" && find . -type f) | sort | while read -r file; do
    mkdir -p "$(dirname "$work/actual/logs/$file")"
    mask "$work/run/$file" >"$work/actual/logs/$file"
done

if [ "${QUILLET_UPDATE_GOLDEN:-}" = 1 ]; then
    rm -rf "$golden" && mkdir -p "$(dirname "$golden")"
    cp -r "$work/actual" "$golden"
    echo "wrote $golden"
    exit 0
fi
diff -ru "$golden" "$work/actual"
