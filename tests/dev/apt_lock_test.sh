#!/usr/bin/env bash
# ./dev installs what is missing while another install holds the package manager's lock, as on
# a fresh machine whose boot-time upgrades are still running: it waits, bounded, then installs.
# The package tools are stand-ins on PATH: dpkg-query finds nothing installed, apt-get answers
# "Could not get lock" a given number of times, then succeeds, and notes each command line.
#
#   apt_lock_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2

rm -rf "$work" && mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'TOOL'
#!/bin/sh
exit 1
TOOL
cat >"$work/bin/apt-get" <<'TOOL'
#!/bin/sh
echo "$*" >>"$FAKE_APT_WORK/calls"
refused=$(cat "$FAKE_APT_WORK/refused" 2>/dev/null || echo 0)
if [ "$refused" -lt "$FAKE_APT_LOCKED" ]; then
    echo $((refused + 1)) >"$FAKE_APT_WORK/refused"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    exit 100
fi
exit 0
TOOL
cat >"$work/bin/sudo" <<'TOOL'
#!/bin/sh
exec "$@"
TOOL
chmod +x "$work/bin/"*

failed=0
# run LOCKED WAIT: ensure_packages of ./dev with the lock held for LOCKED apt-get runs and
# DEV_APT_LOCK_WAIT=WAIT; its exit status.
run() {
    rm -f "$work/calls" "$work/refused"
    (
        export PATH="$work/bin:$PATH" FAKE_APT_WORK="$work" FAKE_APT_LOCKED=$1
        export DEV_APT_LOCK_WAIT=$2 DEV_APT_RETRY_SECONDS=0
        # Sourced with "help", ./dev only defines its functions and prints its usage.
        source "$source_dir/dev" help >/dev/null
        ensure_packages some-package
    ) 2>"$work/stderr"
}
fail() {
    failed=$((failed + 1))
    echo "FAILED: $*"
    sed 's/^/  /' "$work/stderr" "$work/calls" 2>/dev/null
}

if ! run 3 60; then fail "a lock held for three tries ends the install"; fi
grep -q "DPkg::Lock::Timeout=60 install -y -qq --no-install-recommends some-package" \
    "$work/calls" 2>/dev/null || fail "no install after the lock was given up"
grep -q "waiting" "$work/stderr" || fail "nothing says that it waits"

# A lock that is never given up: the wait ends and the package manager's error stands.
if run 1000000 1; then fail "a lock never given up passes"; fi
grep -q "Could not get lock" "$work/stderr" || fail "the lock's error is not shown"

echo "apt lock: $failed failed"
[ "$failed" -eq 0 ]
