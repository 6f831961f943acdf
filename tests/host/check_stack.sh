#!/usr/bin/env bash
# A 32-bit program built with the stand-in engine never runs with its stack in the last 64 KiB,
# where the plugin takes no value for a text: over many starts (about one in three hundred
# lands there by chance), each one's stack begins below. And where the system places every
# stack at the top (address randomisation off), the program starts a bounded number of times
# and then runs as it is.
# Usage: check_stack.sh CHILD
set -euo pipefail
child=$1
starts=1000

high=$(for _ in $(seq "$starts"); do "$child"; done | awk '$1 >= "ffff0000"' | wc -l)
if [ "$high" -ne 0 ]; then
  echo "check_stack: $high of $starts starts ran with the stack in the last 64 KiB" >&2
  exit 1
fi

if command -v setarch >/dev/null && fixed=$(setarch "$(uname -m)" -R "$child" 2>/dev/null); then
  case "$fixed" in
    ffff*" 8") ;;  # at the top each time: started again up to the limit, then ran
    ffff*) echo "check_stack: at the top without randomisation, but started '$fixed'" >&2; exit 1 ;;
    *) ;;          # this system places even a fixed stack lower: nothing to see
  esac
fi
echo "check_stack: $starts starts, none with the stack in the last 64 KiB"
