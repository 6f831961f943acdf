#!/usr/bin/env bash
# Runs every case of a table of bad scripts (see bad_scripts.txt) through quillet-run, once as
# a file and once on standard input, and checks that each is refused with exactly its error
# line, exit code 2, nothing on stdout, and no file made. With QUILLET_CRLF=1 (a Windows
# quillet-run) an error line may end in CR LF.
#
#   check_bad_scripts.sh QUILLET_RUN TABLE WORK_DIR
set -uo pipefail
run=$1 table=$2 work=$3

strip_cr=''
[ "${QUILLET_CRLF:-}" = 1 ] && strip_cr='s/\r$//'

passed=0
failed=0

# check NAME EXPECTED_ERROR COMMAND...: runs COMMAND in a fresh folder holding case.calls.
check() {
    local name=$1 expected=$2
    shift 2
    local dir="$work/case"
    rm -rf "$dir" && mkdir -p "$dir" && printf '%s' "$script" >"$dir/case.calls"
    local status=0
    (cd "$dir" && "$@" >../stdout 2>../stderr) || status=$?
    local problems=()
    [ "$status" -eq 2 ] || problems+=("exit code $status, not 2")
    local err
    err=$(sed -e "$strip_cr" "$work/stderr")
    [ "$err" = "$expected" ] || problems+=("stderr: $err")
    [ -s "$work/stdout" ] && problems+=("stdout: $(cat "$work/stdout")")
    local made
    made=$(cd "$dir" && ls -A | grep -vx case.calls)
    [ -n "$made" ] && problems+=("files made: $made")
    if [ ${#problems[@]} -eq 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAILED %s\n%s\n  expected: %s\n' "$name" "$script" "$expected"
        printf '  %s\n' "${problems[@]}"
    fi
}

rm -rf "$work" && mkdir -p "$work"
script=""
line_number=0
case_start=0
while IFS= read -r line || [ -n "$line" ]; do
    line_number=$((line_number + 1))
    if [ -z "$script" ] && { [ -z "$line" ] || [ "${line:0:1}" = "#" ]; }; then continue; fi
    [ -z "$script" ] && case_start=$line_number
    if [ "${line:0:3}" = "=> " ]; then
        expected=${line:3}
        check "case at line $case_start" "$expected" "$run" case.calls
        check "case at line $case_start, on stdin" "${expected/#case.calls:/<stdin>:}" \
            sh -c '"$0" - <case.calls' "$run"
        script=""
    else
        script+="$line"$'\n'
    fi
done <"$table"

echo "bad scripts: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
