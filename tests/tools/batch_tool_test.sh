#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs kelmarin-batch as a user would and checks its exit status and its two output streams.
# Usage: batch_tool_test.sh KELMARIN_BATCH SAMPLES_DIR
set -uo pipefail
batch=$1
samples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/tools/check.sh
. "$(dirname "$0")/check.sh"

run() {  # run ARGS...: sets status, out, err
    out=$("$batch" "$@" 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
}

cp "$samples"/*.txt "$work"/
names=(st01_r1.txt st01_r2.txt st01_r3.txt z_notes.txt)

run --dir "$work" "${names[@]}"
check "completed run exits 0" 0 "$status"
check "completed run writes nothing on stderr" "" "$err"
check "result lines end with the closing lines" $'Not scan data file\n \nJob Complete' \
    "$(printf '%s\n' "$out" | tail -n 3)"
check "one result line per file" 6 "$(printf '%s\n' "$out" | wc -l)"

run --dir "$work" --vi x "${names[@]}"
check "failed run exits 1" 1 "$status"
check "failed run prints no result line" "" "$out"
check "failed run explains" "kelmarin-batch: the run stopped: --vi: 'x' is not a valid floating point value" "$err"

run --dir "$work" --frobnicate
check "bad option exits 2" 2 "$status"
check "bad option is named" "kelmarin-batch: unknown option '--frobnicate'" "$(head -n 1 <<<"$err")"

run --dir "" "${names[@]}"
check "empty directory exits 2" 2 "$status"
check "empty directory is named" "kelmarin-batch: the directory given with --dir is empty" \
    "$(head -n 1 <<<"$err")"

run --help
check "help exits 0" 0 "$status"
for option in --dir --replicates --omit --smoothing --oxygen --no-oxygen --vi --vf; do
    check "help describes $option" 1 "$(grep -c -- "^  $option " <<<"$out")"
done

rm -f "$work/KelmarinPlot.txt"
mkdir "$work/KelmarinPlot.txt"
run --dir "$work" "${names[@]}"
check "unwritable report exits 1" 1 "$status"
check "unwritable report is named" "kelmarin-batch: Cannot create the plot report '$work/KelmarinPlot.txt': Is a directory" "$err"
check "unwritable report still lists the results" "Job Complete" "$(printf '%s\n' "$out" | tail -n 1)"

checks_passed
