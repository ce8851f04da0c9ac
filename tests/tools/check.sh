# SPDX-License-Identifier: GPL-3.0-or-later
# The shell tests' one assertion, sourced by them: check NAME EXPECTED ACTUAL counts a pass or
# prints the difference and counts a failure; checks_passed ends a test with the count.
failures=0
passes=0

check() {
    local name=$1 expected=$2 actual=$3
    if [ "$expected" == "$actual" ]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$name" "$expected" "$actual"
    fi
}

checks_passed() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
