#!/usr/bin/env bash
# Test launcher of tools/ci_cost.sh: runs one test command, keeps its output in
# $TLX_COST_DIR/logs/<test>.log and appends "<test> <user s> <system s>" (its
# own and its children's CPU time) to $TLX_COST_DIR/cpu.tsv. The exit status
# is the command's.
name=$1; shift
mkdir -p "$TLX_COST_DIR/logs"
log="$TLX_COST_DIR/logs/${name//\//_}.log"
"$@" > >(tee "$log") 2>&1
status=$?
# The second line of `times` is the children's user and system time (XmY.Zs).
times > "$log.times"
read -r _ _ user sys < <(tr '\n' ' ' < "$log.times")
rm -f "$log.times"
seconds() { awk -v t="$1" 'BEGIN { split(t, a, "m"); sub("s", "", a[2]); print a[1] * 60 + a[2] }'; }
printf '%s\t%s\t%s\n' "$name" "$(seconds "$user")" "$(seconds "$sys")" >> "$TLX_COST_DIR/cpu.tsv"
exit $status
