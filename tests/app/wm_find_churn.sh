#!/bin/bash
# wm_find while windows come and go (wm_churn keeps making and destroying
# trees of windows): each of 100 searches finds the one kept window and ends
# well; a search that stopped at the first window gone during its walk of
# the tree (an X error not passed over) fails here.
# Usage: wm_find_churn.sh WM_FIND WM_CHURN
set -u
find=$1 churn=$2
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
coproc CHURN { "$churn" "wm_find kept window"; }
trap 'kill "$CHURN_PID" 2>/dev/null' EXIT
read -r -t 30 kept <&"${CHURN[0]}" || fail "wm_churn showed no window"
for i in $(seq 100); do
    found=$("$find" --title "wm_find kept window" 2>&1)
    code=$?
    ((code == 0)) || fail "search $i ended with $code under churn: $found"
    [ "$found" = "$kept" ] || fail "search $i found '$found', not the kept window $kept"
done
kill -0 "$CHURN_PID" 2>/dev/null || fail "wm_churn stopped churning"
echo "100 searches under churn found the kept window"
