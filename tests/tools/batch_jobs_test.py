#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch with --jobs 1, 2 and 7 on the same files: byte for byte the same exit status,
result lines, standard error, reports and details table.

The cases are the generated ones of the differential check (random settings, scans and
malformed files, names that are not UTF-8, directories and missing files in the list, stale
reports, a report name taken by a directory) and a table of cases that carry values from file
to file, stop a run part-way or list the run's own outputs (read at their turn, whatever N). Each run gets its own copy of the files; only the time stamp of
the summary report is left out.

Environment: KELMARIN_BATCH, the tool.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "reference"))
import differential_check as D  # noqa: E402

BATCH = os.environ["KELMARIN_BATCH"]
JOBS = (1, 2, 7)
GENERATED_CASES = 60


def header(label, time=b"10:15:30 AM", aux1=b"St01"):
    lines = [b"AIS instrument", b"", b"", b"",
             b"Label: " + label, b"Date: 2026-03-14", b"Time: " + time]
    lines += [b"x"] * 20 + [b"Aux1: " + aux1] + [b"x"] * 26 + [b"Aux2: 0.5"] + [b"x"] * 3
    return b"\n".join(lines) + b"\n"


def scan(label, points, scale=1.0, tail=b"", time=b"10:15:30 AM"):
    """A scan over 0 to 1 V whose current waves, so both windows hold falling steps."""
    rows = []
    for k in range(points):
        wave = (k * 7919) % 23 - 11
        rows.append(b"%.6f %.6e" % (-k / points, scale * (30 + wave) * 1e-9))
    return header(label, time=time, aux1=b"A" + label) + b"\n".join(rows) + b"\n" + tail


# Its time starts with "AIS", and so does the plot line of a sample it completes: the plot
# report read after that line is a scan file, and read before it, none.
TIMED_LIKE_A_SCAN = scan(b"P", 40, time=b"AIS 1")


class TableCase:
    def __init__(self, name, files, options=(), names=None):
        self.name = name
        self.files = files                  # name -> bytes, or None for a subdirectory
        self.options = [o.encode() for o in options]
        self.names = names if names is not None else list(files)
        self.locale = "C.UTF-8"


TABLE = [
    TableCase("short scans after full ones, with files that are not scan files between", {
        b"long1": scan(b"L1", 10000, 2.0),
        b"short1": scan(b"S1", 30),
        b"note": b"not a scan",
        b"long2": scan(b"L2", 10004, 3.0),
        b"short2": scan(b"S2", 12),
        b"empty": b"",
    }, ["--smoothing", "0"]),
    TableCase("oxygen not ticked", {b"s%02d" % k: scan(b"N%d" % k, 40 + k, 1 + k / 10)
                                    for k in range(9)}, ["--no-oxygen"]),
    TableCase("a half-width that is not an integer, after files that are not scan files", {
        b"a": b"AIs", b"b": b"x", b"c": scan(b"C", 50), b"d": scan(b"D", 50),
    }, ["--smoothing", "x9"]),
    TableCase("a Vf that is not a number", {
        b"a": b"x", b"b": scan(b"B", 50), b"c": scan(b"C", 50),
    }, ["--vf", "0,66"]),
    TableCase("many samples over more files than are in flight", {
        b"f%03d" % k: (scan(b"F%d" % k, 20 + (k * 37) % 300, 1 + k / 50) if k % 9 else b"junk")
        for k in range(80)
    }, ["--replicates", "4", "--omit", "1", "--smoothing", "3"]),
    TableCase("the run's own reports among the files", {
        b"a": TIMED_LIKE_A_SCAN,
    }, ["--replicates", "2", "--omit", "0"],
        [b"a", b"a", b"KelmarinPlot.txt", b"KelmarinSummary.txt", b"a"]),
    TableCase("an earlier peaks table among the files, with a second analyte", {
        b"a": TIMED_LIKE_A_SCAN,
        b"KelmarinPeaks.csv": scan(b"E", 40),
    }, ["--peak", "H:0.3:0.8"], [b"a", b"a", b"KelmarinPeaks.csv", b"a", b"a"]),
    TableCase("an earlier peaks table among the files of a run that writes none", {
        b"a": TIMED_LIKE_A_SCAN,
        b"KelmarinPeaks.csv": scan(b"E", 40),
    }, [], [b"a", b"a", b"KelmarinPeaks.csv", b"a", b"a"]),
    TableCase("files that cannot be read and data left out", {
        b"a": scan(b"A", 40),
        b"dir": None,
        b"cut": scan(b"C", 40, tail=b"0.5 word 1 2\n"),
        b"over": scan(b"O", 10010),
        b"b": scan(b"B", 40),
    }, [], [b"a", b"dir", b"cut", b"missing", b"over", b"b"]),
]


def lay_out(case, directory):
    os.makedirs(directory)
    for name, content in case.files.items():
        path = os.path.join(directory, name)
        if content is None:
            os.makedirs(path)
        else:
            with open(path, "wb") as f:
                f.write(content)


def run_table_case(case, root, jobs):
    lay_out(case, os.path.join(root, b"data"))
    cmd = [os.fsencode(BATCH), b"--jobs", b"%d" % jobs, b"--details", b"details.csv",
           b"--dir", b"data"] + case.options + [b"--"] + case.names
    return collect(cmd, root, case.locale, b"data")


def run_generated_case(case, root, jobs):
    D.build_tree(case, root)
    cmd = [os.fsencode(BATCH), b"--jobs", b"%d" % jobs, b"--details", b"details.csv"] + \
        D.command_tail(case)
    return collect(cmd, root, case.locale, case.dirtext)


def collect(cmd, root, locale, dirtext):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    env["LC_ALL"] = locale
    done = subprocess.run(cmd, cwd=root, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300)
    fake = type("C", (), {"dirtext": dirtext})
    details = os.path.join(root, b"details.csv")
    return {
        "exit status": done.returncode,
        "result lines": done.stdout,
        "standard error": done.stderr,
        "summary report": D.report_state(root, fake, D.SUMMARY),
        "plot report": D.report_state(root, fake, D.PLOT),
        "details": open(details, "rb").read() if os.path.exists(details) else None,
    }


def compare(name, runs):
    problems = []
    first = runs[JOBS[0]]
    for jobs in JOBS[1:]:
        for what, value in runs[jobs].items():
            if value != first[what]:
                problems.append("%s: --jobs %d differs from --jobs %d in its %s:\n  %r\n  %r"
                                % (name, jobs, JOBS[0], what, first[what], value))
    return problems


def main():
    work = tempfile.mkdtemp(prefix="kelmarin-jobs-")
    problems = []
    try:
        for number, case in enumerate(TABLE):
            runs = {jobs: run_table_case(case, os.fsencode(os.path.join(
                work, "table-%d-jobs-%d" % (number, jobs))), jobs) for jobs in JOBS}
            problems += compare(case.name, runs)
        comma = D.comma_locale()
        for index in range(GENERATED_CASES):
            case = D.make_case(7, index, comma)
            runs = {jobs: run_generated_case(case, os.fsencode(os.path.join(
                work, "generated-%d-jobs-%d" % (index, jobs))), jobs) for jobs in JOBS}
            problems += compare("generated case %d (%s)" % (index, D.describe(case)), runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for problem in problems:
        print(problem)
    print("%d table and %d generated cases, jobs %s: %s" % (
        len(TABLE), GENERATED_CASES, ", ".join(map(str, JOBS)),
        "%d differences" % len(problems) if problems else "the same"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
