#!/usr/bin/env bash
# Runs names_child in a fresh folder, then checks from the Linux side the names the files got,
# byte for byte: what the system stores, not what a program sees through the same conversions
# that could be at fault. Under Wine the folder is given to the child through the Z: drive,
# which Wine maps to the Linux root.
#
#   check_names.sh ENCODING CHILD...
# ENCODING says what becomes of the 8-bit name "caf\xe9.log": "bytes" (Linux: the name is its
# bytes) or "code-page" (Windows: text of the code page 1252, stored as UTF-8 by Wine).
set -euo pipefail
encoding=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/$(printf '\xc3\xa9t\xc3\xa9')"
folder=$work
[ "$encoding" = code-page ] && folder="Z:$work"

if ! "$@" "$folder"; then
    echo "names_child failed"
    exit 1
fi

case "$encoding" in
    bytes) eight_bit=$(printf 'caf\xe9.log') ;;
    code-page) eight_bit=$(printf 'caf\xc3\xa9.log') ;;
    *) echo "unknown encoding $encoding"; exit 2 ;;
esac
expected=$(LC_ALL=C sort <<NAMES
./$(printf 'journal-\xc3\xa9t\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac.log')
./$eight_bit
./$(printf 'sauvegardes-\xc3\xa9t\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac/journal.log')
./$(printf '\xc3\xa9t\xc3\xa9/x.log')
NAMES
)
made=$(cd "$work" && find . -type f | LC_ALL=C sort)
if [ "$made" != "$expected" ]; then
    echo "the files are named (as bytes):"
    printf '%s\n' "$made" | od -c
    echo "not:"
    printf '%s\n' "$expected" | od -c
    exit 1
fi
status=0
while IFS= read -r file; do
    first=$(head -n 1 "$work/$file" | tr -d '\r')
    if [ "$first" != "---- Log Started ----" ]; then
        echo "$file begins with: $first"
        status=1
    fi
done <<<"$made"
exit $status
