#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch on hostile samples, run as a user would.

Each doubtful measurement, file, sample and setting must be flagged: a
warning on stderr in the words of the manual page, and its code in the
details table's flags and sample_flags columns.  The reports, the result
lines and the exit status must stay those of the independent model, which
knows nothing of flags.  --leave-out-flagged must recount the details table's
statistics as an independent computation from the table's own heights does,
and say what it left out, while KelmarinPeaks.csv and the reports keep the
run's own.  The table must read back with the csv module and with pandas,
numbers as numbers and a label starting with "=" guarded.

Needs KELMARIN_BATCH (the tool), KELMARIN_SAMPLES (the bundled samples),
KELMARIN_MANUAL (its manual page's source) and KELMARIN_PLOTS ("1" when the
tool was built with plots) in the environment.
"""

import csv
import importlib.util
import json
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import unittest

from measured_run import run_measured
from spreadsheet_cells import FLAG_WARNING, PLAIN_NUMBER, guarded, number
from tool_arguments import without_options

HERE = os.path.dirname(os.path.abspath(__file__))
# The Python that reads the table with pandas: this one when it has pandas, otherwise Debian's
# own, where scripts/install-deps puts python3-pandas.
PANDAS_PYTHON = (sys.executable if importlib.util.find_spec("pandas") else "/usr/bin/python3")
MODEL = os.path.join(HERE, "..", "reference", "kelmarin_reference.py")
BATCH = os.environ.get("KELMARIN_BATCH", "")
SAMPLES = os.environ.get("KELMARIN_SAMPLES", "")
MANUAL = os.environ.get("KELMARIN_MANUAL", "")
HAS_PLOTS = os.environ.get("KELMARIN_PLOTS", "") == "1"
SANITIZED = os.environ.get("KELMARIN_SANITIZED", "") == "ON"
HANG = 600  # seconds: only bounds a hang
HEADER_LINES = 58
WARNING = "kelmarin-batch: warning: "
NUMBER_COLUMNS = ["position", "sample", "replicate", "points", "vi_V", "vf_V",
                  "max_potential_V", "max_current_nA", "min_potential_V", "min_current_nA",
                  "height_nA", "concentration_uM", "avg_height_nA", "sd_height_nA",
                  "se_height_nA", "avg_concentration_uM", "sd_concentration_uM",
                  "se_concentration_uM", "left_out"]
STATISTICS = ["avg_height_nA", "sd_height_nA", "se_height_nA", "avg_concentration_uM",
              "sd_concentration_uM", "se_concentration_uM", "left_out"]
# What leaving replicates out changes besides the statistics: whether a row is counted.
RECOUNTED = STATISTICS + ["counted"]
# The options the independent model does not have: they change no report.
TOOL_ONLY = {"--details": 2, "--peak": 2, "--leave-out-flagged": 1}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def manual_meanings():
    """The flag codes of the manual page's table and their meanings."""
    with open(MANUAL, encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    table = page[page.index(".TS"):page.index(".TE")]
    return dict(re.findall(r"^(\S+)\t[^\t\n]+\tT\{\n(.*?)\nT\}", table, re.M | re.S))


MEANINGS = manual_meanings() if MANUAL else {}


# --- Scans made for the cases, from the header of a bundled sample --------------

def sample_header(label=None):
    lines = read(os.path.join(SAMPLES, "st01_r1.txt")).split(b"\n")[:HEADER_LINES]
    if label is not None:
        lines[4] = b"File label: " + label + b"\r"
    return b"\n".join(lines) + b"\n"


def scan(current, columns=2):
    """A scan from -0.1 to -1.8 V (0.1 to 1.8 in the sign of Vi and Vf) whose
    current in nA at the inverted potential P is current(P)."""
    lines = []
    for i in range(1701):
        p = 0.1 + i * 0.001
        pair = b"%.3f\t%.4e" % (-p, current(p) * 1e-9)
        lines.append(pair + b"\t1\t2\t3" if columns == 5 else pair)
    return sample_header() + b"\n".join(lines) + b"\n"


def sample_with_label(label):
    data = read(os.path.join(SAMPLES, "st01_r3.txt"))
    return sample_header(label) + b"\n".join(data.split(b"\n")[HEADER_LINES:])


def sample_points(name, point):
    """A bundled sample whose data lines point(potential, line) gives: the
    line as it is, another line, or None to drop it."""
    lines = read(os.path.join(SAMPLES, name)).split(b"\n")
    data = [point(float(line.split(b"\t")[0]), line) for line in lines[HEADER_LINES:] if line]
    return b"\n".join(lines[:HEADER_LINES] + [line for line in data if line is not None]) + b"\n"


MADE = {
    # Flat: no falling step anywhere; the Vi fallback finds no point, so 666 enters, and the Vf
    # fallback takes the window's last point, as high as the one after it.
    "flat.txt": lambda: scan(lambda p: 2.5),
    # Falls through the Vi window, rises through the Vf window: the fallback takes its last
    # point, and the current goes on rising.
    "no_vf_step.txt": lambda: scan(lambda p: 10 - 10 * p if p < 0.45 else 5.5 + 20 * (p - 0.45)),
    # Rises, curved, through the Vi window; falls through the Vf window from a top at 0.45 V,
    # before it.
    "no_vi_step.txt": lambda: scan(
        lambda p: 5 + 30 * p * p if p < 0.45 else 5 + 30 * 0.45 ** 2 - 10 * (p - 0.45)),
    # Falls all the way: the maximum near Vf lies below the minimum near Vi, each on its
    # window's edge.
    "negative.txt": lambda: scan(lambda p: 20 - 20 * p),
    # 3e38 A in the Vf window: beyond the range of a float once in nA.
    "huge.txt": lambda: scan(lambda p: 3e47 if 0.6 < p < 0.7 else 2.0),
    # -3e38 A, flat across the Vf window: the fallback's maximum is -inf once a float.
    "sunk.txt": lambda: scan(lambda p: -3e47 if 0.45 < p < 0.9 else 2.0),
    "five_columns.txt": lambda: scan(
        lambda p: 10 - 10 * p if p < 0.45 else 5.5 + 20 * (p - 0.45), columns=5),
    # The file of a scan cut at -0.619 V, its later lines missing: the Vf window (-0.51 to
    # -0.81 V) runs past its last point.
    "cut.txt": lambda: sample_points(
        "st01_r2.txt", lambda potential, line: line if potential >= -0.619 else None),
    # -3e38 A on the 101 points of -0.60 to -0.70 V, inside the Vf window.
    "block.txt": lambda: sample_points(
        "st01_r1.txt",
        lambda potential, line: b"%.3f\t-3e38\r" % potential if -0.7 <= potential <= -0.6
        else line),
    "formula.txt": lambda: sample_with_label(b'=HYPERLINK("http://x",1)'),
    "number_label.txt": lambda: sample_with_label(b"-12.5"),
}


def lay_out(directory, names):
    os.makedirs(directory, exist_ok=True)
    for name in set(names):
        if name in MADE:
            with open(os.path.join(directory, name), "wb") as f:
                f.write(MADE[name]())
        else:
            shutil.copy(os.path.join(SAMPLES, name), directory)


def environment():
    env = {k: v for k, v in os.environ.items()
           if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE"))}
    env["LC_ALL"] = "C.UTF-8"
    return env


class Run:
    def __init__(self, program, args, directory):
        # The same --dir text for every run: the summary report names it.
        p = subprocess.run(program + ["--dir", "."] + args, cwd=directory, env=environment(),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=HANG)
        self.status, self.out, self.err = p.returncode, p.stdout, p.stderr
        self.directory = directory

    def report(self, name):
        data = read(os.path.join(self.directory, name))
        # The summary's first line ends in the time of the run.
        return data[data.find(b"\r\n"):] if name == "KelmarinSummary.txt" else data

    def lines(self):
        return self.err.decode("utf-8", "backslashreplace").splitlines()


def tool(args, directory):
    return Run([BATCH], args, directory)


def model(args, directory):
    return Run([sys.executable, MODEL], without_options(args, TOOL_ONLY), directory)


def table(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, strict=True))


def number_cell(cell):
    """Empty, a plain number, or one of the three a spreadsheet must not run:
    no cell starts with "-" unless it is a plain number, and a NaN has no sign."""
    return cell in ("", "inf", "nan", "'-inf") or PLAIN_NUMBER.match(cell) is not None


def sample_statistics(values):
    deviation = statistics.stdev(values)
    return [statistics.mean(values), deviation, deviation / math.sqrt(len(values))]


class Case:
    """A run of hostile files: the flag codes expected of each listed file
    ({position: {analyte: codes}}) and of each completing file's sample, and
    how the settings' warning starts when they leave no statistics."""

    def __init__(self, name, files, options=(), file_flags=None, sample_flags=None,
                 no_statistics=None, said=(), cells=None):
        self.name, self.files, self.options = name, files, list(options)
        self.file_flags = file_flags or {}
        self.sample_flags = sample_flags or {}
        self.no_statistics = no_statistics
        # Words the warnings must hold besides the flags' meanings.
        self.said = said
        # Cells of the details table's O2 rows: {position: {column: cell}}.
        self.cells = cells or {}


GOOD = ["st01_r1.txt", "st01_r2.txt", "st01_r3.txt"]
WRONG_SIGN = "vi-no-step;vf-no-step;no-point;vi-window-empty;vf-window-empty;vi-above-vf"
CASES = [
    Case("a flat scan among the kept replicates", GOOD[:2] + ["flat.txt"],
         file_flags={3: {"O2": "vi-no-step;vf-no-step;no-point;negative;edge-extremum"}},
         sample_flags={3: {"O2": "flagged-replicate"}}),
    Case("no falling step in the Vf window", GOOD[:2] + ["no_vf_step.txt"],
         file_flags={3: {"O2": "vf-no-step;edge-extremum"}},
         sample_flags={3: {"O2": "flagged-replicate"}}),
    Case("no falling step in the Vi window", GOOD[:2] + ["no_vi_step.txt"],
         file_flags={3: {"O2": "vi-no-step;edge-extremum"}},
         sample_flags={3: {"O2": "flagged-replicate"}}),
    Case("a negative height", GOOD[:2] + ["negative.txt"],
         file_flags={3: {"O2": "negative;edge-extremum"}},
         sample_flags={3: {"O2": "flagged-replicate"}}),
    Case("windows typed with the scan file's own sign", GOOD,
         ["--vi", "-0.17", "--vf", "-0.66"],
         file_flags={k: {"O2": WRONG_SIGN} for k in (1, 2, 3)},
         sample_flags={3: {"O2": "flagged-replicate"}},
         said=["the file's potentials run from -1.8 to -0.1 V",
               "Vi -0.17 and Vf -0.66 stand for 0.17 and 0.66 V in the file"]),
    Case("a file that is not a scan in the middle of a sample",
         ["st01_r1.txt", "z_notes.txt", "st01_r3.txt", "st02_r1.txt", "st02_r2.txt",
          "st02_r3.txt"],
         sample_flags={3: {"O2": "not-scan-in-sample;few-replicates"}, 6: {"O2": ""}}),
    Case("too few kept replicates: an analyte whose windows lie past the scan", GOOD,
         ["--peak", "far:2.5:2.9"],
         file_flags={k: {"O2": "", "far": "vi-no-step;vf-no-step;no-point;vi-window-empty;"
                                          "vf-window-empty"} for k in (1, 2, 3)},
         sample_flags={3: {"O2": "", "far": "few-replicates"}}),
    Case("a label that starts with \"=\", one that is a number", GOOD[:1] + [
        "number_label.txt", "formula.txt"], sample_flags={3: {"O2": ""}}),
    # A spreadsheet takes "inf" and "nan" for text and would run "-inf"; the NaN of inf - inf
    # has its sign bit set, which means nothing.
    Case("currents beyond the range of a float", GOOD[:2] + ["huge.txt"],
         file_flags={3: {"O2": "vi-no-step;no-point;not-finite;absurd-current"}},
         sample_flags={3: {"O2": "flagged-replicate"}},
         cells={3: {"max_current_nA": "inf", "height_nA": "inf", "avg_height_nA": "inf",
                    "sd_height_nA": "nan", "se_height_nA": "nan"}}),
    Case("currents beyond the range of a float, below 0", GOOD[:2] + ["sunk.txt"],
         file_flags={3: {"O2": "vi-no-step;vf-no-step;no-point;negative;not-finite;"
                                "absurd-current;edge-extremum"}},
         sample_flags={3: {"O2": "flagged-replicate"}},
         cells={3: {"max_current_nA": "'-inf", "height_nA": "'-inf", "avg_height_nA": "'-inf",
                    "sd_height_nA": "nan", "se_height_nA": "nan"}}),
    Case("five numbers on each data line", GOOD[:2] + ["five_columns.txt"],
         file_flags={3: {"O2": "unsmoothed-point;absurd-current;irregular-data"}},
         sample_flags={3: {"O2": "flagged-replicate"}}),
    Case("a half-width past half the points", GOOD, ["--smoothing", "900"],
         file_flags={k: {"O2": "unsmoothed-point;wide-smoothing"} for k in (1, 2, 3)},
         sample_flags={3: {"O2": "flagged-replicate"}}),
    Case("a scan file cut inside the Vf window", ["st01_r1.txt", "cut.txt", "st01_r3.txt"],
         file_flags={2: {"O2": "window-past-data"}},
         sample_flags={3: {"O2": "flagged-replicate"}}),
    Case("a Vf window that runs past the scan's last point", GOOD, ["--peak", "EDGE:0.97:1.75"],
         file_flags={k: {"O2": "", "EDGE": "window-past-data"} for k in (1, 2, 3)},
         sample_flags={3: {"O2": "", "EDGE": "flagged-replicate"}}),
    Case("a block of -3e38 A inside the Vf window", GOOD[:2] + ["block.txt"],
         file_flags={3: {"O2": "absurd-current"}}, sample_flags={3: {"O2": "flagged-replicate"}}),
    Case("replicate and omit counts that leave one replicate", GOOD[:2],
         ["--replicates", "2"], sample_flags={2: {"O2": ""}},
         no_statistics="With a replicate count of 2 per sample and an omit count of 1, "),
]


class HostileSamples(unittest.TestCase):
    def setUp(self):
        self.assertTrue(BATCH and SAMPLES and MEANINGS,
                        "KELMARIN_BATCH, KELMARIN_SAMPLES and KELMARIN_MANUAL are needed")
        self.work = tempfile.mkdtemp(prefix="kelmarin-flags-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def run_case(self, case, root):
        """The tool with --details, and the model, each on its own copy."""
        runs = {}
        for kind in ("tool", "model"):
            directory = os.path.join(root, kind)
            lay_out(directory, case.files)
            extra = ["--details", os.path.join(root, "details.csv")] if kind == "tool" else []
            runs[kind] = (tool if kind == "tool" else model)(
                case.options + extra + ["--"] + case.files, directory)
        return runs["tool"], runs["model"]

    def expected_warnings(self, case):
        """(start, words) of each flag warning, in list order."""
        warnings = []
        if case.no_statistics:
            warnings.append((WARNING + case.no_statistics, ["no sample gets statistics"]))
        sample = 0
        for position, name in enumerate(case.files, 1):
            flags = case.file_flags.get(position, {})
            if any(flags.values()):
                words = [MEANINGS[code] for codes in flags.values() for code in codes.split(";")
                         if code]
                warnings.append((WARNING + "The scan file '%s' is flagged: " % name,
                                 words + list(case.said)))
            completed = case.sample_flags.get(position)
            if completed is not None:
                sample += 1
            if completed and any(completed.values()):
                words = ["'%s': " % analyte for analyte, codes in completed.items() if codes]
                words += [MEANINGS[code] for codes in completed.values()
                          for code in codes.split(";") if code]
                warnings.append((WARNING + "Sample %d, completed by '%s', is flagged: "
                                 % (sample, name), words))
        return warnings

    def test_hostile_samples(self):
        for case in CASES:
            with self.subTest(case.name):
                root = os.path.join(self.work, re.sub(r"\W+", "_", case.name))
                run, independent = self.run_case(case, root)
                # What the model writes, which knows nothing of flags.
                self.assertEqual(run.status, independent.status, run.err)
                self.assertEqual(run.status, 0)
                self.assertEqual(run.out, independent.out)
                for report in ("KelmarinSummary.txt", "KelmarinPlot.txt"):
                    self.assertEqual(run.report(report), independent.report(report), report)

                flagged = [line for line in run.lines() if FLAG_WARNING.match(line)]
                self.assertEqual([line for line in run.lines() if line not in flagged], [])
                expected = self.expected_warnings(case)
                self.assertEqual(len(flagged), len(expected), flagged)
                for line, (start, words) in zip(flagged, expected):
                    self.assertTrue(line.startswith(start), (line, start))
                    for word in words:
                        self.assertIn(word, line)

                rows = table(os.path.join(root, "details.csv"))
                for row in rows:
                    position = int(row["position"])
                    flags = case.file_flags.get(position, {}).get(row["analyte"], "")
                    self.assertEqual(row["flags"], flags, (position, row["analyte"]))
                    completed = case.sample_flags.get(position, {})
                    self.assertEqual(row["sample_flags"], completed.get(row["analyte"], ""),
                                     (position, row["analyte"]))
                    self.assertEqual(row["label"], guarded(row["label"].lstrip("'")))
                    for column in NUMBER_COLUMNS:
                        self.assertTrue(number_cell(row[column]), (column, row[column]))
                    if row["analyte"] == "O2":
                        for column, cell in case.cells.get(position, {}).items():
                            self.assertEqual(row[column], cell, (position, column))
                    if row["file"] == "formula.txt":
                        self.assertEqual(row["label"], '\'=HYPERLINK("http://x",1)')
                    if row["file"] == "number_label.txt":
                        self.assertEqual(row["label"], "-12.5")


class LeavingOut(unittest.TestCase):
    """--leave-out-flagged against statistics computed here from the run's own
    details table: each sample's kept replicates with a height and no flag."""

    FILES = ["st01_r1.txt", "st01_r2.txt", "st01_r3.txt", "flat.txt",
             "st02_r1.txt", "st02_r2.txt", "st02_r3.txt", "st03_r1.txt",
             "st03_r2.txt", "no_vf_step.txt", "negative.txt", "st03_r3.txt"]
    OPTIONS = ["--replicates", "4", "--peak", "HS-:0.3:0.8", "--slope", "HS-:2.5:0.4"]

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-leave-out-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def both(self, files, options):
        runs = []
        for kind, extra in (("own", []), ("left_out", ["--leave-out-flagged"])):
            directory = os.path.join(self.work, kind)
            lay_out(directory, files)
            details = os.path.join(self.work, kind + ".csv")
            runs.append(tool(options + ["--details", details] + extra + ["--"] + files,
                             directory))
            runs[-1].details = details
        own, left_out = runs
        self.assertEqual((own.status, left_out.status), (0, 0), left_out.err)
        self.assertEqual(left_out.out, own.out)
        for report in ("KelmarinSummary.txt", "KelmarinPlot.txt", "KelmarinPeaks.csv"):
            if os.path.exists(os.path.join(own.directory, report)):
                self.assertEqual(left_out.report(report), own.report(report), report)
        # The flags and every other message as the run without the option says them.
        self.assertEqual(left_out.lines()[:len(own.lines())], own.lines())
        return own, left_out

    def expected(self, rows, analyte):
        """Per completing position: the statistics without the flagged, and how
        many kept replicates that leaves out; and the analyte's totals."""
        expected, heights, concentrations, left_out = {}, [], [], 0
        totals = {"kept": 0, "left_out": 0, "without": 0}
        for row in (r for r in rows if r["analyte"] == analyte):
            if row["replicate"] == "1":
                heights, concentrations, left_out = [], [], 0
            if row["kept"] == "true" and row["height_nA"] != "":
                totals["kept"] += 1
                if row["flags"]:
                    left_out += 1
                else:
                    heights.append(number(row["height_nA"]))
                    if row["concentration_uM"]:
                        concentrations.append(number(row["concentration_uM"]))
            if row["replicate"] != "4":
                continue
            totals["left_out"] += left_out
            if len(heights) < 2:
                totals["without"] += row["avg_height_nA"] != ""
                expected[row["position"]] = [None] * 6 + [left_out]
                continue
            values = sample_statistics(heights)
            values += sample_statistics(concentrations) if concentrations else [None] * 3
            expected[row["position"]] = values + [left_out]
        return expected, totals

    def test_flagged_left_out(self):
        own, left_out = self.both(self.FILES, self.OPTIONS)
        own_rows, rows = table(own.details), table(left_out.details)
        self.assertEqual(len(rows), len(own_rows))
        notes = left_out.lines()[len(own.lines()):]
        for k, analyte in enumerate(["O2", "HS-"]):
            expected, totals = self.expected(own_rows, analyte)
            self.assertGreater(totals["left_out"], 0, analyte)
            note = ("kelmarin-batch: the statistics of '%s' in the details table leave out %d of "
                    "its %d kept replicates, the flagged ones"
                    % (analyte, totals["left_out"], totals["kept"]))
            if totals["without"]:
                note += ("; %d sample%s fewer than two left and no statistics there"
                         % (totals["without"], " has" if totals["without"] == 1 else "s have"))
            self.assertEqual(notes[k], note)
            for mine, theirs in zip(rows, own_rows):
                if mine["analyte"] != analyte:
                    continue
                # Only the statistics differ, on a completing row, and whether a flagged
                # replicate is counted.
                self.assertEqual({c: v for c, v in mine.items() if c not in RECOUNTED},
                                 {c: v for c, v in theirs.items() if c not in RECOUNTED})
                left = theirs["kept"] == "true" and theirs["height_nA"] != "" and theirs["flags"]
                self.assertEqual(theirs["counted"],
                                 "true" if theirs["kept"] == "true" and theirs["height_nA"] != ""
                                 else "false")
                self.assertEqual(mine["counted"], "false" if left else theirs["counted"])
                if mine["position"] not in expected:
                    self.assertEqual({c: mine[c] for c in STATISTICS},
                                     {c: theirs[c] for c in STATISTICS})
                    continue
                values = expected[mine["position"]]
                # Filled on every completing row, with statistics or without.
                self.assertEqual(int(mine["left_out"]), values[-1])
                for column, value in zip(STATISTICS[:-1], values):
                    if value is None:
                        self.assertEqual(mine[column], "")
                    else:
                        self.assertTrue(math.isclose(float(mine[column]), value, rel_tol=1e-12,
                                                     abs_tol=1e-12), (column, mine, value))
        self.assertEqual(len(notes), 2)

    def test_cut_scan_left_out(self):
        """The cut scan's O2 drops the sample's mean; left out, the mean is that
        of the two whole scans."""
        own, left_out = self.both(["st01_r1.txt", "cut.txt", "st01_r3.txt"], ["--omit", "0"])
        own_rows = {row["file"]: row for row in table(own.details)}
        rows = {row["file"]: row for row in table(left_out.details)}
        self.assertEqual(rows["cut.txt"]["flags"], "window-past-data")
        heights = {name: number(row["height_nA"]) for name, row in own_rows.items()}
        for kind, completing, counted in (
                ("own", own_rows["st01_r3.txt"], list(heights.values())),
                ("left out", rows["st01_r3.txt"],
                 [heights["st01_r1.txt"], heights["st01_r3.txt"]])):
            for column, value in zip(STATISTICS[:3], sample_statistics(counted)):
                self.assertTrue(math.isclose(float(completing[column]), value, rel_tol=1e-12),
                                (kind, column))
        self.assertEqual(rows["st01_r3.txt"]["left_out"], "1")
        self.assertEqual(left_out.lines()[len(own.lines()):], [
            "kelmarin-batch: the statistics of 'O2' in the details table leave out 1 of its 3 "
            "kept replicates, the flagged ones"])

    def test_nothing_flagged(self):
        files = ["st01_r1.txt", "st01_r2.txt", "st01_r3.txt", "st02_r1.txt", "st02_r2.txt",
                 "st02_r3.txt"]
        own, left_out = self.both(files, [])
        self.assertEqual(read(left_out.details), read(own.details))
        self.assertEqual(left_out.lines(), [
            "kelmarin-batch: the statistics of 'O2' in the details table leave out none of its 4 "
            "kept replicates: none is flagged"])


class ReadBack(unittest.TestCase):
    """The details table of hostile files as a data analyst reads it."""

    FILES = ["st01_r1.txt", "number_label.txt", "formula.txt", "flat.txt", "z_notes.txt",
             "negative.txt"]

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-read-back-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        lay_out(self.work, self.FILES)
        self.details = os.path.join(self.work, "details.csv")
        run = tool(["--peak", "HS-:0.3:0.8", "--details", self.details, "--"] + self.FILES,
                   self.work)
        self.assertEqual(run.status, 0, run.err)

    def test_csv_module(self):
        rows = table(self.details)
        self.assertEqual(len(rows), 2 * len(self.FILES))
        for row in rows:
            for column in NUMBER_COLUMNS:
                if row[column] != "":
                    self.assertTrue(math.isfinite(float(row[column])), (column, row))
        labels = [row["label"] for row in rows if row["analyte"] == "O2"]
        self.assertEqual(labels[1:3], ["-12.5", '\'=HYPERLINK("http://x",1)'])
        self.assertIn("'-Vf-Vi", [row["status"] for row in rows])

    def test_pandas(self):
        read_back = subprocess.run(
            [PANDAS_PYTHON, os.path.join(HERE, "pandas_read_back.py"), self.details, "analyte",
             "label", "height_nA"], capture_output=True, text=True, check=True)
        frame = json.loads(read_back.stdout)
        for column in NUMBER_COLUMNS:
            self.assertTrue(frame["numeric"][column], column)
        labels = [label for analyte, label in
                  zip(frame["values"]["analyte"], frame["values"]["label"]) if analyte == "O2"]
        self.assertEqual(labels[2], '\'=HYPERLINK("http://x",1)')
        self.assertEqual(frame["values"]["height_nA"][6],
                         float(table(self.details)[6]["height_nA"]))


class AnalyteNames(unittest.TestCase):
    """Analyte names as the user typed them, whatever they hold: quoted on
    standard error like file names, cut there and in the pictures' names, whole
    in the tables; and a run's memory bounded whatever their length."""

    OPTIONS = ["--smoothing", "1"]

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-names-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def small_scans(self, count):
        """`count` scans of 12 points from 0.1 to 1.2 V whose current falls all the
        way: every analyte between 0.3 and 0.9 V has a negative height, flagged in
        every file and every sample, and statistics."""
        points = b"\n".join(b"%.1f\t%.1e" % (-0.1 * (k + 1), (20 - k) * 1e-9) for k in range(12))
        names = ["s%04d.txt" % k for k in range(count)]
        for name in names:
            with open(os.path.join(self.work, name), "wb") as f:
                f.write(sample_header() + points + b"\n")
        return names

    def test_names_quoted_on_standard_error(self):
        name = "H\nS\x1b[2J\udcff"  # a line feed, an escape sequence and an invalid byte
        files = self.small_scans(3)
        details = os.path.join(self.work, "details.csv")
        run = tool(self.OPTIONS + ["--peak", name + ":0.3:0.9", "--details", details,
                                   "--leave-out-flagged", "--"] + files, self.work)
        self.assertEqual(run.status, 0, run.err)
        quoted = "'H\\x0aS\\x1b[2J\\xff'"
        flags = "; ".join(MEANINGS[code] for code in ("negative", "edge-extremum"))
        negative = "'O2': %s; %s: %s." % (flags, quoted, flags)
        left_out = ("in the details table leave out 2 of its 2 kept replicates, the flagged ones; "
                    "1 sample has fewer than two left and no statistics there")
        self.assertEqual(run.lines(), [
            WARNING + "The scan file 's0000.txt' is flagged: " + negative,
            WARNING + "The scan file 's0001.txt' is flagged: " + negative,
            WARNING + "The scan file 's0002.txt' is flagged: " + negative,
            WARNING + "Sample 1, completed by 's0002.txt', is flagged: 'O2': a kept replicate is "
            "flagged; %s: a kept replicate is flagged." % quoted,
            "kelmarin-batch: the statistics of 'O2' " + left_out,
            "kelmarin-batch: the statistics of %s %s" % (quoted, left_out)])
        # The table keeps the name as given.
        with open(details, newline="", encoding="utf-8", errors="surrogateescape") as f:
            analytes = [row["analyte"] for row in csv.DictReader(f)]
        self.assertEqual(analytes, ["O2", name] * 3)

    def test_memory_with_long_names(self):
        """Every kept flag sentence names every flagged analyte: with 15 names of
        120 KB, 48 files took 170 MiB when the names were whole.  Cut, the run
        stays within 64 MiB and standard error holds no name whole, with the
        pictures too; the tables keep the names whole, the profiles' names are
        cut.  Under a sanitizer, whose shadow and red zones weigh on every block,
        the run stays within 16 MiB of the same run with one-letter names."""
        files = self.small_scans(48)
        names = [chr(ord("A") + k) * 122880 for k in range(15)]
        peaks = [option for name in names for option in ("--peak", name + ":0.3:0.9")]
        pictures = os.path.join(self.work, "pictures")
        cases = [("the run alone", []),
                 ("with --details and --leave-out-flagged",
                  ["--details", os.path.join(self.work, "details.csv"), "--leave-out-flagged"])]
        if HAS_PLOTS:
            cases.append(("with --plots", ["--plots", pictures, "--leave-out-flagged"]))
        short_peaks = [option for name in names for option in ("--peak", name[0] + ":0.3:0.9")]

        def measured(peaks, options):
            return run_measured(
                [BATCH, "--dir", self.work, "--quiet"] + self.OPTIONS + peaks + options +
                ["--"] + files, os.path.join(self.work, "out"), err, environment(), HANG)

        err = os.path.join(self.work, "err")
        for case, options in cases:
            with self.subTest(case):
                bound = 64 * 1024
                if SANITIZED:
                    status, short_peak = measured(short_peaks, options)
                    self.assertEqual(status, 0, read(err)[:2000])
                    bound = short_peak + 16 * 1024
                    shutil.rmtree(pictures, ignore_errors=True)
                status, peak = measured(peaks, options)
                said = read(err)
                self.assertEqual(status, 0, said[:2000])
                self.assertLessEqual(peak, bound, "peak %d KiB" % peak)
                self.assertIn(("'%s\u2026': the peak height is negative" % ("O" * 60)).encode(),
                              said)
                self.assertNotIn(b"A" * 61, said)
                with open(os.path.join(self.work, "KelmarinPeaks.csv"), newline="",
                          encoding="utf-8") as f:
                    rows = csv.DictReader(f)
                    self.assertEqual([next(rows)["analyte"] for _ in range(16)], ["O2"] + names)
        if HAS_PLOTS:
            profiles = sorted(name for name in os.listdir(pictures) if name.startswith("profile"))
            self.assertEqual(profiles, ["profile-%s\u2026.png" % (chr(ord("A") + k) * 60)
                                        for k in range(15)] + ["profile.png"])


class Usage(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-view-options-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        lay_out(self.work, GOOD)

    def test_wrong_view_options(self):
        pictures = os.path.join(self.work, "pictures")
        no_plots = "kelmarin-batch: this build has no plots: --plots is not available"
        cases = [
            ("an axis that is not one", ["--plots", pictures, "--profile-along", "depth"],
             "kelmarin-batch: option '--profile-along' takes aux1, aux2 or sample, not 'depth'"),
            ("an axis without pictures", ["--profile-along", "aux2"],
             "kelmarin-batch: option '--profile-along' needs --plots DIR2, which draws the "
             "profiles"),
            ("leaving out from nothing", ["--leave-out-flagged"],
             "kelmarin-batch: option '--leave-out-flagged' needs --details FILE or --plots DIR2: "
             "the reports always count every kept replicate"),
        ]
        if not HAS_PLOTS:
            cases.append(("pictures this build has not",
                          ["--plots", pictures, "--profile-along", "sample"], no_plots))
        for name, options, message in cases:
            with self.subTest(name):
                run = tool(options + GOOD, self.work)
                self.assertEqual(run.status, 2)
                self.assertEqual(run.out, b"")
                self.assertEqual(run.lines(), [message, "Try 'kelmarin-batch --help'."])
                self.assertFalse(os.path.exists(os.path.join(self.work, "KelmarinSummary.txt")))

    @unittest.skipUnless(HAS_PLOTS, "this build has no plots")
    def test_view_options_with_pictures(self):
        for axis in ("aux1", "aux2", "sample"):
            with self.subTest(axis):
                pictures = os.path.join(self.work, axis)
                run = tool(["--plots", pictures, "--profile-along", axis, "--leave-out-flagged",
                            "--"] + GOOD, self.work)
                self.assertEqual(run.status, 0, run.err)
                self.assertTrue(os.path.isfile(os.path.join(pictures, "profile.png")))
                self.assertEqual(run.lines(), [
                    "kelmarin-batch: the statistics of 'O2' in the profiles leave out none of its "
                    "2 kept replicates: none is flagged"])


if __name__ == "__main__":
    unittest.main()
