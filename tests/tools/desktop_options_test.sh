#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop program's --help and --version, answered without a display, and its wrong command
# lines. Usage: desktop_options_test.sh KELMARIN VERSION
set -uo pipefail
kelmarin=$1
version=$2
# shellcheck source=tests/tools/check.sh
. "$(dirname "$0")/check.sh"

no_display() {  # no_display ARGS...: sets status, out, err
    local err_file
    err_file=$(mktemp)
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kelmarin" "$@" 2>"$err_file")
    status=$?
    err=$(cat "$err_file")
    rm -f "$err_file"
}

no_display --version
check "--version exits 0" 0 "$status"
check "--version prints the version" "kelmarin $version" "$out"
check "--version writes nothing on stderr" "" "$err"

for help in --help -h; do
    no_display "$help"
    check "$help exits 0" 0 "$status"
    check "$help shows the usage" "Usage: kelmarin [OPTION]... [DIRECTORY]" "$(head -n 1 <<<"$out")"
    check "$help writes nothing on stderr" "" "$err"
done

no_display -style fusion --version
check "--version after Qt's options" "kelmarin $version" "$out"

# A wrong command line is found once Qt has taken its options, so it needs a platform.
for case in "--frobnicate|unknown option '--frobnicate'" \
    "a|b|only one directory can be given, not also 'b'"; do
    IFS='|' read -r -a arguments <<<"$case"
    message=${arguments[-1]}
    unset 'arguments[-1]'
    out=$(QT_QPA_PLATFORM=offscreen "$kelmarin" "${arguments[@]}" 2>&1 >/dev/null)
    status=$?
    check "${arguments[*]} exits 2" 2 "$status"
    check "${arguments[*]} is explained" "kelmarin: $message" "$(grep '^kelmarin:' <<<"$out")"
done

checks_passed
