#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch measuring more analytes than oxygen (--peak NAME:VI:VF) and
calibrating them (--slope NAME:NA_PER_UM[:ZERO_NA]), run as a user would.

What must hold: the reports and the result lines stay byte for byte those of a
run without the extra rows; an analyte measured between the windows of (a, b)
has the height oxygen has with --vi a --vf b wherever oxygen's rule chooses a
point, and "no point" where it chooses none (checked against the independent
model too); concentrations and every sample's AVG, SD and SE agree with an
independent computation; KelmarinPeaks.csv is written as safely as the
reports, only when the run measures something besides oxygen or calibrates,
and the same with one job or two.

Runs on the bundled samples and on generated cases of the differential check.
Needs KELMARIN_BATCH (the tool) and KELMARIN_SAMPLES (the bundled samples) in
the environment.
"""

import csv
import fcntl
import math
import os
import re
import resource
import shutil
import signal
import statistics
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import differential_check  # noqa: E402  (the generated cases)
from spreadsheet_cells import number, without_flags  # noqa: E402
from tool_arguments import without_options  # noqa: E402

K = differential_check.K  # the independent model

BATCH = os.environ.get("KELMARIN_BATCH", "")
SAMPLES = os.environ.get("KELMARIN_SAMPLES", "")
GENERATED_CASES = 24
HANG = 600  # seconds: only bounds a hang
FLOAT_SMALLEST_NORMAL = 2.0 ** -126
PEAKS = "KelmarinPeaks.csv"
SUMMARY = "KelmarinSummary.txt"
PLOT = "KelmarinPlot.txt"
SAMPLE_NAMES = ["st01_r1.txt", "st01_r2.txt", "st01_r3.txt", "st02_r1.txt",
                "st02_r2.txt", "st02_r3.txt", "st03_r1.txt", "st03_r2.txt",
                "st03_r3.txt", "z_notes.txt"]
TEMPORARY = re.compile(r"^\.kelmarin-[0-9a-f]+\.tmp$")
WARNING = b"kelmarin-batch: warning: "
# The options that choose oxygen's windows, which the runs of a generated case set themselves.
OXYGEN_OPTIONS = {b"--vi": 2, b"--vf": 2, b"--oxygen": 1, b"--no-oxygen": 1}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def environment(locale="C.UTF-8"):
    env = {k: v for k, v in os.environ.items()
           if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE"))}
    env["LC_ALL"] = locale
    return env


def without_time(summary):
    """The summary report past its first line, which holds the time of the run."""
    return summary[summary.find(b"\r\n"):] if summary is not None else None


def table(path):
    """The peaks table as dicts by column name (bytes that are not UTF-8 kept as
    surrogates)."""
    with open(path, newline="", encoding="utf-8", errors="surrogateescape") as f:
        rows = list(csv.reader(f, strict=True))
    return [dict(zip(rows[0], row)) for row in rows[1:]]


def by_analyte(rows, analyte):
    return [row for row in rows if row["analyte"] == analyte]


class Run:
    def __init__(self, args, cwd, env=None, preexec_fn=None):
        p = subprocess.run([os.fsencode(BATCH)] + [os.fsencode(a) for a in args], cwd=cwd,
                           env=env or environment(), stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=HANG, preexec_fn=preexec_fn)
        self.status, self.out, self.err = p.returncode, p.stdout, p.stderr
        self.completed = p.stdout.endswith(b" \nJob Complete\n")


def copy_samples(directory, names=SAMPLE_NAMES):
    os.makedirs(directory, exist_ok=True)
    for name in set(names):
        shutil.copy(os.path.join(SAMPLES, name), directory)
    return directory


def text(value):
    return value.encode() if isinstance(value, str) else value


class GeneratedCase:
    """A case of the differential check, its tree laid out afresh for each run,
    with its oxygen options replaced when a test chooses the windows itself."""

    def __init__(self, index):
        comma = differential_check.comma_locale()
        self.case = differential_check.make_case(1, index, comma)
        self.separator = "," if comma and self.case.locale == comma else "."
        self.oxygen = b"--no-oxygen" not in self.case.options

    def lay_out(self, root):
        shutil.rmtree(root, ignore_errors=True)
        differential_check.build_tree(self.case, os.fsencode(root))
        return os.path.join(os.fsencode(root), self.case.dirtext)

    def number(self, value):
        return value.replace(".", self.separator)

    def report_refused(self):
        """A directory stands at a report's name: a run that gets as far as the reports
        writes the other one, but no table."""
        return self.case.report_dir is not None

    def converts(self, *texts):
        """Whether each text reads as a peak row's potential in the case's locale:
        a number by the independent model's conversion that a float holds, neither
        infinite there nor, from a text other than 0, 0 or subnormal."""
        for text in texts:
            try:
                value = K.to_single(K.text_to_float(text.encode(), self.separator.encode()))
            except K.ConversionError:
                return False
            nonzero = re.search(r"[1-9]", re.split(r"[eE]", text)[0]) is not None
            if math.isinf(value) or (nonzero and abs(value) < FLOAT_SMALLEST_NORMAL):
                return False
        return True

    def arguments(self, extra, own_oxygen=True):
        """The case's command with `extra` before its file names."""
        options = self.case.options
        if not own_oxygen:
            options = without_options(options, OXYGEN_OPTIONS)
        return ([b"--dir", self.case.dirtext] + options + [text(e) for e in extra] + [b"--"]
                + self.case.names)

    def run(self, root, extra, own_oxygen=True):
        directory = self.lay_out(root)
        run = Run(self.arguments(extra, own_oxygen), root, environment(self.case.locale))
        run.directory = directory
        return run


class ReportsUnchanged(unittest.TestCase):
    """Extra rows, calibrations and rows the run cannot take change nothing of
    what a run without them writes: only warnings are added on stderr."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-peaks-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def assert_same_outputs(self, plain, extra, directory_of):
        self.assertEqual(extra.status, plain.status, extra.err)
        self.assertEqual(extra.out, plain.out)
        for name in (SUMMARY, PLOT):
            paths = [os.path.join(directory_of(run), os.fsencode(name)) for run in (plain, extra)]
            contents = [read(p) if os.path.isfile(p) else None for p in paths]
            if name == SUMMARY:
                contents = [without_time(c) for c in contents]
            self.assertEqual(contents[1], contents[0], name)

    def test_samples(self):
        # (case, extra options, the warnings they cause)
        cases = [
            ("two rows, both calibrated, and oxygen calibrated",
             ["--peak", "HS-:0.3:0.8", "--peak", "FeS:0.55:1.0", "--slope", "HS-:2.5:0.4",
              "--slope", "FeS:-3", "--slope", "O2:1.5"], []),
            ("rows that cannot be taken",
             ["--peak", "HS-:x:0.8", "--peak", "FeS:0.5:", "--peak", "H2O2:0.2:0.4",
              "--peak", "H2O2:0.3:0.5", "--peak", "O2:0.1:0.2", "--peak", "free:1:2",
              "--slope", "H2O2:0", "--slope", "O2:abc:1", "--slope", "free:2:zero"],
             ["'HS-' is not measured: its Vi 'x' is not a number.",
              "'FeS' is not measured: its Vf '' is not a number.",
              "'H2O2' is not measured: another row has that name.",
              "'O2' is not measured: the name O2 is reserved for oxygen."]),
            # A float would make them infinite or 0, and 1/slope would overflow.
            ("potentials and slopes beyond the range of their numbers",
             ["--peak", "big:1e39:1.3", "--peak", "tiny:0.2:1e-46", "--peak", "small:0.2:0.4",
              "--slope", "small:1e-320"],
             ["'big' is not measured: its Vi '1e39' is not a number.",
              "'tiny' is not measured: its Vf '1e-46' is not a number.",
              "'small': its calibration slope '1e-320' is not a number other than 0; it is "
              "shown in nA only."]),
            ("oxygen not measured, a row that is",
             ["--no-oxygen", "--peak", "HS-:0.17:0.66"], []),
            ("oxygen not measured, a row named after it",
             ["--no-oxygen", "--peak", "O2:0.17:0.66", "--peak", "HS-:0.17:0.66"],
             ["'O2' is not measured: the name O2 is reserved for oxygen."]),
        ]
        for name, extra, warnings in cases:
            with self.subTest(case=name):
                runs = []
                for kind, options in (("plain", []), ("extra", extra)):
                    root = os.path.join(self.work, name, kind)
                    copy_samples(root)
                    oxygen = ["--no-oxygen"] if "--no-oxygen" in extra else []
                    runs.append(Run(["--dir", "."] + oxygen + options + SAMPLE_NAMES, root))
                    runs[-1].root = root
                plain, with_extra = runs
                self.assert_same_outputs(plain, with_extra, lambda run: os.fsencode(run.root))
                self.assertEqual(plain.err, b"")
                said = with_extra.err.decode().splitlines()
                self.assertTrue(all(line.startswith(WARNING.decode()) for line in said), said)
                for warning in warnings:
                    self.assertIn(WARNING.decode() + warning, said)
                self.assertTrue(os.path.isfile(os.path.join(with_extra.root, PEAKS)))

    def test_generated_cases(self):
        for index in range(GENERATED_CASES):
            generated = GeneratedCase(index)
            n = generated.number
            extra = ["--peak", n("HS-:0.3:0.8"), "--peak", n("FeS:1.5:0.2"),
                     "--peak", "bad:x:" + n("0.5"), "--peak", n("HS-:0.1:0.2"),
                     "--slope", "HS-:" + n("2.5:0.5"), "--slope", "bad:0"]
            if generated.oxygen:
                extra += ["--slope", "O2:" + n("0.75")]
            with self.subTest(case=index):
                plain = generated.run(os.path.join(self.work, "plain"), [])
                with_extra = generated.run(os.path.join(self.work, "extra"), extra)
                self.assert_same_outputs(plain, with_extra, lambda run: run.directory)
                # The rows' warnings come on top of what the plain run says, and, when a report
                # is refused, that the table was not written; the flags, which name every
                # analyte, differ of course.
                withheld = [line for line in with_extra.err.splitlines() if re.match(
                    rb"kelmarin-batch: The peaks table '.*' was not written, since a report "
                    rb"could not be", line)]
                if with_extra.completed:
                    self.assertEqual(len(withheld), 1 if generated.report_refused() else 0)
                own = [line for line in without_flags(with_extra.err)
                       if not re.match(WARNING + rb"'(HS-|FeS|bad)'", line) and
                       line not in withheld]
                self.assertEqual(own, without_flags(plain.err))
                if with_extra.completed:
                    self.assertIn(WARNING + b"'HS-' is not measured: another row has that name.",
                                  with_extra.err.splitlines())


class SharedRule(unittest.TestCase):
    """An analyte measured with --peak X:a:b is oxygen measured with --vi a
    --vf b wherever oxygen's rule chooses a point; where it chooses none the
    analyte has no height and says "no point"."""

    MEASURED = ["max_potential_V", "max_current_nA", "max_found", "min_potential_V",
                "min_current_nA", "min_found", "height_nA", "status"]

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-rule-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.chosen = self.no_point = 0

    def compare(self, analyte_rows, oxygen_rows, scans):
        """Row by row; `scans` gives each row's scan file path, or None."""
        self.assertEqual(len(analyte_rows), len(oxygen_rows))
        for mine, oxygen, scan in zip(analyte_rows, oxygen_rows, scans):
            self.assertEqual((mine["position"], mine["vi_V"], mine["vf_V"]),
                             (oxygen["position"], oxygen["vi_V"], oxygen["vf_V"]))
            if oxygen["points"] == "":
                self.assertEqual(mine["height_nA"], "")
                continue
            chooses = "no point" not in (oxygen["max_found"], oxygen["min_found"])
            if chooses:
                self.chosen += 1
                self.assertEqual([mine[k] for k in self.MEASURED],
                                 [oxygen[k] for k in self.MEASURED])
            else:
                self.no_point += 1
                self.assertEqual(mine["height_nA"], "")
                for side in ("max", "min"):
                    if oxygen[side + "_found"] == "no point":
                        self.assertEqual(mine[side + "_found"], "no point")
            self.check_model(mine, oxygen, scan, chooses)

    def check_model(self, mine, oxygen, scan, chooses):
        """The independent model's oxygen rule for the row's windows: the same
        height where a point is chosen, the end marker's current where not."""
        if scan is None:
            return
        engine = K.Engine()
        self.assertTrue(engine.read_scan_file(scan, self.smoothing))
        vi, vf = (K.to_single(float(mine[k])) for k in ("vi_V", "vf_V"))
        model = K.measure_oxygen_peak(engine.potential, engine.smoothed, vi, vf)
        if chooses:
            self.assertEqual(float(mine["height_nA"]), model.peak_height)
        else:
            currents = {"max": model.max_current, "min": model.min_current}
            for side in ("max", "min"):
                if oxygen[side + "_found"] == "no point":
                    self.assertEqual(currents[side], K.END_MARKER)

    def test_samples(self):
        self.smoothing = b"9"
        windows = [("0.17", "0.66"), ("0.3", "0.8"), ("0.66", "0.17"), ("5", "6")]
        root = copy_samples(os.path.join(self.work, "samples"))
        peaks = []
        for k, (a, b) in enumerate(windows):
            peaks += ["--peak", "X%d:%s:%s" % (k, a, b)]
        run = Run(["--dir", ".", "--no-oxygen"] + peaks + SAMPLE_NAMES, root)
        self.assertEqual(run.status, 0, run.err)
        rows = table(os.path.join(root, PEAKS))
        scans = [os.path.join(os.fsencode(root), name.encode()) for name in SAMPLE_NAMES]
        for k, (a, b) in enumerate(windows):
            with self.subTest(windows=(a, b)):
                oxygen = Run(["--dir", ".", "--vi", a, "--vf", b, "--details", "o2.csv"]
                             + SAMPLE_NAMES, root)
                self.assertEqual(oxygen.status, 0, oxygen.err)
                self.compare(by_analyte(rows, "X%d" % k),
                             table(os.path.join(root, "o2.csv")), scans)
        # The windows far from every scan's potentials leave oxygen no point.
        self.assertGreater(self.chosen, 0)
        self.assertGreater(self.no_point, 0)

    def test_generated_cases(self):
        for index in range(GENERATED_CASES):
            generated = GeneratedCase(index)
            options = dict(zip(generated.case.options[0::2], generated.case.options[1::2]))
            self.smoothing = options.get(b"--smoothing", b"9")
            n = generated.number
            # The case's own windows, whose edges its probe files lie on, and others.
            windows = [[options.get(b"--vi", n("0.17").encode()).decode(),
                        options.get(b"--vf", n("0.66").encode()).decode()],
                       [n("0.3"), n("0.8")], [n("0.1"), n("0.2")], ["7", "8"]]
            peaks = []
            for k, (a, b) in enumerate(windows):
                peaks += ["--peak", "X%d:%s:%s" % (k, a, b)]
            with self.subTest(case=index):
                run = generated.run(os.path.join(self.work, "rows"), ["--no-oxygen"] + peaks,
                                    own_oxygen=False)
                if not run.completed:  # settings that stop the run, or no directory
                    continue
                if generated.report_refused():  # no table beside a refused report
                    self.assertFalse(os.path.lexists(os.path.join(run.directory,
                                                                  PEAKS.encode())))
                    continue
                rows = table(os.path.join(run.directory, PEAKS.encode()))
                scans = [os.path.join(run.directory, name) for name in generated.case.names]
                for k, (a, b) in enumerate(windows):
                    mine = by_analyte(rows, "X%d" % k)
                    # A row whose Vi or Vf does not convert is refused when the run starts, with
                    # a warning, whether or not a scan file would need it; oxygen's own texts
                    # are converted only once a scan file needs them, as the reports have it.
                    if not generated.converts(a, b):
                        self.assertEqual(mine, [])
                        self.assertIn(WARNING + b"'X%d' is not measured: its V" % k, run.err)
                        continue
                    details = os.path.join(self.work, "o2.csv")
                    oxygen = generated.run(os.path.join(self.work, "oxygen"),
                                           ["--vi", a, "--vf", b, "--details", details],
                                           own_oxygen=False)
                    self.assertTrue(oxygen.completed, oxygen.err)
                    files = [scan if row["points"] else None
                             for scan, row in zip(scans, table(details))]
                    self.compare(mine, table(details), files)
        self.assertGreater(self.chosen, 0)
        self.assertGreater(self.no_point, 0)


class Calibration(unittest.TestCase):
    """Concentrations, and each sample's statistics of heights and
    concentrations, computed here from the table's own heights."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-calibration-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def assert_close(self, value, expected, scale):
        """Relative 1e-12, or 1e-12 of the values' scale for a result that
        cancels, such as the SD of values alike."""
        self.assertTrue(math.isclose(number(value), expected, rel_tol=1e-12,
                                     abs_tol=1e-12 * scale), (value, expected))

    def check(self, rows, calibrations, replicates):
        """Gives the number of samples with statistics compared, per analyte."""
        compared = {}
        for analyte, calibration in calibrations.items():
            mine = by_analyte(rows, analyte)
            self.assertTrue(mine, analyte)
            heights, concentrations, completed = [], [], 0
            for row in mine:
                if row["replicate"] == "1":
                    heights, concentrations = [], []
                if row["height_nA"] == "" or calibration is None:
                    self.assertEqual(row["concentration_uM"], "")
                else:
                    slope, zero = calibration
                    self.assert_close(row["concentration_uM"],
                                      (number(row["height_nA"]) - zero) / slope,
                                      abs(number(row["height_nA"])) + abs(zero))
                # The run counts every kept replicate with a height, and says so per row.
                counts = row["kept"] == "true" and row["height_nA"] != ""
                self.assertEqual(row["counted"],
                                 "" if row["points"] == "" else "true" if counts else "false")
                if counts:
                    heights.append(number(row["height_nA"]))
                    if calibration is not None:
                        concentrations.append(number(row["concentration_uM"]))
                if row["replicate"] != str(replicates) or len(heights) < 2:
                    self.assertEqual([row[k] for k in row if k.startswith(("avg", "sd", "se"))],
                                     [""] * 6, row)
                    continue
                if not all(math.isfinite(v) for v in heights + concentrations):
                    continue  # statistics cannot compute with infinities or NaN
                completed += 1
                for unit, values in (("height_nA", heights), ("concentration_uM", concentrations)):
                    if not values:
                        self.assertEqual(row["avg_" + unit], "")
                        continue
                    scale = max(abs(v) for v in values)
                    deviation = statistics.stdev(values)
                    for name, expected in (("avg_", statistics.mean(values)),
                                           ("sd_", deviation),
                                           ("se_", deviation / math.sqrt(len(values)))):
                        self.assert_close(row[name + unit], expected, scale)
            compared[analyte] = completed
        return compared

    def test_samples(self):
        root = copy_samples(os.path.join(self.work, "samples"))
        run = Run(["--dir", ".", "--peak", "HS-:0.3:0.8", "--peak", "FeS:0.25:0.7",
                   "--peak", "raw:0.2:0.6", "--peak", "bad:0.2:0.6",
                   "--slope", "HS-:2.5:0.4", "--slope", "FeS:-0.37", "--slope", "O2:1e-3:-2",
                   "--slope", "bad:0"] + SAMPLE_NAMES, root)
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(run.err, WARNING + b"'bad': its calibration slope '0' is not a number "
                                            b"other than 0; it is shown in nA only.\n")
        compared = self.check(table(os.path.join(root, PEAKS)),
                              {"O2": (1e-3, -2.0), "HS-": (2.5, 0.4), "FeS": (-0.37, 0.0),
                               "raw": None, "bad": None}, 3)
        self.assertEqual(set(compared.values()), {3})

    def test_generated_cases(self):
        """Odd scans, fallbacks, files that are not scans and any sample size."""
        checked = 0
        for index in range(GENERATED_CASES):
            generated = GeneratedCase(index)
            n = generated.number
            options = dict(zip(generated.case.options[0::2], generated.case.options[1::2]))
            extra = ["--peak", n("HS-:0.3:0.8"), "--peak", n("FeS:0.1:0.2"),
                     "--slope", "HS-:" + n("2.5:0.5"), "--slope", "FeS:" + n("-0.125")]
            with self.subTest(case=index):
                run = generated.run(os.path.join(self.work, "case"), extra)
                if not run.completed:
                    continue
                if generated.report_refused():  # no table beside a refused report
                    self.assertFalse(os.path.lexists(os.path.join(run.directory,
                                                                  PEAKS.encode())))
                    continue
                replicates = int(options.get(b"--replicates", b"3"))
                compared = self.check(table(os.path.join(run.directory, PEAKS.encode())),
                                      {"HS-": (2.5, 0.5), "FeS": (-0.125, 0.0)}, replicates)
                checked += sum(compared.values())
        self.assertGreater(checked, 0)

    def test_samples_with_every_replicate_kept(self):
        root = copy_samples(os.path.join(self.work, "kept"))
        run = Run(["--dir", ".", "--replicates", "2", "--omit", "0", "--no-oxygen",
                   "--peak", "HS-:0.3:0.8", "--slope", "HS-:0.8:-1.25"] + SAMPLE_NAMES, root)
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(self.check(table(os.path.join(root, PEAKS)), {"HS-": (0.8, -1.25)}, 2),
                         {"HS-": 4})


class PeaksTableSafety(unittest.TestCase):
    """KelmarinPeaks.csv as safe as the reports: no link followed, no FIFO
    opened, the lock shared, whole rows after SIGTERM, a full disk said."""

    ROWS = ["--peak", "HS-:0.3:0.8", "--peak", "FeS:0.25:0.7", "--slope", "HS-:2.5"]

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-peaks-safety-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def lone_table(self, names):
        root = copy_samples(os.path.join(self.work, "lone-%d" % len(names)), names)
        write(os.path.join(root, "names"), "\n".join(names).encode())
        run = Run(["--dir", ".", "--quiet", "--files-from", "names"] + self.ROWS, root)
        self.assertEqual(run.status, 0, run.err)
        return read(os.path.join(root, PEAKS))

    def test_what_stands_at_its_name(self):
        def link(root):
            write(os.path.join(root, "target"), b"the link's target\n")
            os.symlink("target", os.path.join(root, PEAKS))

        def fifo(root):
            os.mkfifo(os.path.join(root, PEAKS))

        def old_table(root):
            write(os.path.join(root, PEAKS), b"an earlier run's table\r\n")

        def too_large():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4000, 4000))

        # (case, layout, limit on file sizes, message, whether an earlier table goes)
        cases = [
            ("a symbolic link", link, None,
             "Cannot create the peaks table './KelmarinPeaks.csv': it is a symbolic link", False),
            ("a FIFO without a reader", fifo, None,
             "Cannot create the peaks table './KelmarinPeaks.csv': it is a FIFO", False),
            ("a full disk", old_table, too_large,
             "Cannot write the peaks table './KelmarinPeaks.csv': File too large", True),
        ]
        for name, layout, limit, message, removed in cases:
            with self.subTest(case=name):
                root = copy_samples(os.path.join(self.work, name))
                layout(root)
                before = self.entry(root)
                plain = Run(["--dir", "."] + SAMPLE_NAMES, copy_samples(
                    os.path.join(self.work, name + " plain")))
                run = Run(["--dir", "."] + self.ROWS + SAMPLE_NAMES, root, preexec_fn=limit)
                self.assertEqual(run.status, 1, run.err)
                self.assertIn(("kelmarin-batch: " + message).encode(), run.err)
                self.assertEqual(run.out, plain.out)
                # The reports are whole: only the table was refused.
                for report, part in ((SUMMARY, without_time), (PLOT, lambda whole: whole)):
                    self.assertEqual(part(read(os.path.join(root, report))),
                                     part(read(os.path.join(self.work, name + " plain", report))))
                if removed:
                    # Not this run's, it would stand beside this run's reports.
                    self.assertFalse(os.path.lexists(os.path.join(root, PEAKS)))
                    self.assertIn(WARNING + b"The peaks table './KelmarinPeaks.csv' of an earlier "
                                  b"run was removed", run.err)
                else:
                    self.assertEqual(self.entry(root), before)
                self.assertEqual([n for n in os.listdir(root) if TEMPORARY.match(n)], [])

    @staticmethod
    def entry(root):
        """What stands at the table's name, without opening a FIFO, and a link's target."""
        path = os.path.join(root, PEAKS)
        info = os.lstat(path)
        if stat.S_ISLNK(info.st_mode):
            return ("link", os.readlink(path), read(os.path.join(root, "target")))
        if stat.S_ISREG(info.st_mode):
            return ("file", read(path))
        return (stat.S_IFMT(info.st_mode),)

    def start_held(self, root, names):
        """The tool on `names`, its result lines going into a pipe of one page that
        nobody reads yet: it cannot finish, and its first byte says it holds the lock."""
        write(os.path.join(root, "names"), "\n".join(names).encode())
        reading, writing = os.pipe()
        fcntl.fcntl(writing, fcntl.F_SETPIPE_SZ, 4096)
        err = os.path.join(self.work, "held.err")
        with open(err, "wb") as err_file:
            process = subprocess.Popen(
                [BATCH, "--dir", ".", "--quiet", "--files-from", "names"] + self.ROWS, cwd=root,
                stdout=writing, stderr=err_file, env=environment())
        os.close(writing)
        self.addCleanup(os.close, reading)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        self.assertEqual(len(os.read(reading, 1)), 1)
        return process, reading, err

    def test_second_run_refused_by_the_lock(self):
        names = [SAMPLE_NAMES[k % 9] for k in range(2000)]
        root = copy_samples(os.path.join(self.work, "held"))
        write(os.path.join(root, PEAKS), b"an earlier run's table\r\n")
        first, reading, _ = self.start_held(root, names)
        second = Run(["--dir", ".", "--peak", "X:0.1:0.2"] + SAMPLE_NAMES, root)
        self.assertEqual(second.status, 1)
        self.assertIn(b"Another run is writing the reports", second.err)
        self.assertEqual(read(os.path.join(root, PEAKS)), b"an earlier run's table\r\n")
        while os.read(reading, 65536):
            pass
        self.assertEqual(first.wait(timeout=HANG), 0)
        self.assertEqual(read(os.path.join(root, PEAKS)), self.lone_table(names))

    def test_sigterm_keeps_whole_rows(self):
        names = [SAMPLE_NAMES[k % 9] for k in range(2000)]
        root = copy_samples(os.path.join(self.work, "stopped"))
        process, reading, err = self.start_held(root, names)
        process.send_signal(signal.SIGTERM)
        while os.read(reading, 65536):
            pass
        self.assertEqual(process.wait(timeout=HANG), 128 + signal.SIGTERM)
        stop = re.search(rb"stopped by SIGTERM after file (\d+) of 2000", read(err))
        self.assertIsNotNone(stop, read(err))
        done = int(stop.group(1))
        self.assertLess(done, len(names))
        # Oxygen and the two rows of every file done, as a run of those files alone has them.
        kept = read(os.path.join(root, PEAKS))
        self.assertEqual(kept, self.lone_table(names[:done]))
        self.assertEqual(len(kept.split(b"\r\n")), 1 + 3 * done + 1)


class WhenWritten(unittest.TestCase):
    """The table is written only by a run that measures more than oxygen or
    calibrates; any other run removes the one an earlier run left beside the
    reports it writes anew, and says so."""

    def test_runs(self):
        work = tempfile.mkdtemp(prefix="kelmarin-peaks-when-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        old = b"an earlier run's table\r\n"
        # (case, options, written)
        cases = [
            ("oxygen alone", [], False),
            ("no analyte at all", ["--no-oxygen"], False),
            ("only rows that cannot be taken", ["--peak", "X:x:0.5"], False),
            ("a calibration that cannot be taken", ["--slope", "O2:0"], False),
            ("oxygen calibrated", ["--slope", "O2:2"], True),
            ("a row besides oxygen", ["--peak", "X:0.2:0.6"], True),
            ("a row without oxygen", ["--no-oxygen", "--peak", "X:0.2:0.6"], True),
        ]
        for name, options, written in cases:
            with self.subTest(case=name):
                root = copy_samples(os.path.join(work, name))
                write(os.path.join(root, PEAKS), old)
                run = Run(["--dir", "."] + options + SAMPLE_NAMES, root)
                self.assertEqual(run.status, 0, run.err)
                removal = (WARNING + b"The peaks table './KelmarinPeaks.csv' of an earlier run "
                           b"was removed, as this run writes none")
                if written:
                    self.assertTrue(read(os.path.join(root, PEAKS)).startswith(b"position,file,"))
                    self.assertNotIn(removal, run.err)
                else:
                    self.assertFalse(os.path.lexists(os.path.join(root, PEAKS)))
                    self.assertIn(removal, run.err)


class Jobs(unittest.TestCase):
    """One job or two: the same table, byte for byte."""

    def test_generated_cases_and_samples(self):
        work = tempfile.mkdtemp(prefix="kelmarin-peaks-jobs-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        compared = 0
        for index in range(GENERATED_CASES):
            generated = GeneratedCase(index)
            n = generated.number
            rows = ["--peak", n("HS-:0.3:0.8"), "--peak", n("FeS:0.1:0.2"),
                    "--slope", "HS-:" + n("2.5:0.5")]
            with self.subTest(case=index):
                tables = []
                for jobs in ("1", "2"):
                    run = generated.run(os.path.join(work, jobs), rows + ["--jobs", jobs])
                    path = os.path.join(run.directory, PEAKS.encode())
                    tables.append(read(path) if os.path.isfile(path) else None)
                self.assertEqual(tables[0], tables[1])
                compared += tables[0] is not None
        self.assertGreater(compared, GENERATED_CASES // 2)
        tables = []
        for jobs in ("1", "2"):
            root = copy_samples(os.path.join(work, "samples-" + jobs))
            run = Run(["--dir", ".", "--jobs", jobs, "--peak", "HS-:0.3:0.8"] + SAMPLE_NAMES,
                      root)
            self.assertEqual(run.status, 0, run.err)
            tables.append(read(os.path.join(root, PEAKS)))
        self.assertEqual(tables[0], tables[1])


class DetailsWithBaselines(unittest.TestCase):
    """A run with a baseline writes its columns of a peak above it into
    --details as into KelmarinPeaks.csv: the same table, header and all, with
    one job or two."""

    def test_samples(self):
        work = tempfile.mkdtemp(prefix="kelmarin-peaks-details-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        for jobs in ("1", "2"):
            with self.subTest(jobs=jobs):
                root = copy_samples(os.path.join(work, jobs))
                run = Run(["--dir", ".", "--jobs", jobs, "--peak", "HS-:1.2:1.45",
                           "--baseline", "HS-:quadratic", "--baseline", "O2:tangent",
                           "--details", "details.csv"] + SAMPLE_NAMES, root)
                self.assertEqual(run.status, 0, run.err)
                peaks = read(os.path.join(root, PEAKS))
                self.assertEqual(read(os.path.join(root, "details.csv")), peaks)
                header = peaks.split(b"\r\n", 1)[0].split(b",")
                self.assertLess(header.index(b"concentration_uM"), header.index(b"peak_height_nA"))
                self.assertLess(header.index(b"baseline"), header.index(b"status"))
                oxygen = by_analyte(table(os.path.join(root, "details.csv")), "O2")
                self.assertEqual({row["baseline"] for row in oxygen if row["points"]}, {"tangent"})


class CommandLine(unittest.TestCase):
    """A --peak or --slope that is not of its form, or a --slope that would
    calibrate nothing, is a usage error that touches nothing."""

    def test_usage_errors(self):
        work = tempfile.mkdtemp(prefix="kelmarin-peaks-usage-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        root = copy_samples(os.path.join(work, "d"))
        # (case, options, message)
        cases = [
            ("--peak with one colon", ["--peak", "HS-:0.3"],
             "option '--peak' needs NAME:VI:VF, three texts without ':', not 'HS-:0.3'"),
            ("--peak with three colons", ["--peak", "HS-:0.3:0.8:1"],
             "option '--peak' needs NAME:VI:VF, three texts without ':', not 'HS-:0.3:0.8:1'"),
            ("--peak without a name", ["--peak", " :0.3:0.8"],
             "option '--peak' needs a NAME before VI:VF, not ' :0.3:0.8'"),
            ("--peak without a value", ["--peak"], "option '--peak' needs a value"),
            ("--slope without a slope", ["--peak", "HS-:0.3:0.8", "--slope", "HS-::1"],
             "option '--slope' needs a slope NA_PER_UM, not 'HS-::1'"),
            ("--slope without a colon", ["--slope", "O2"],
             "option '--slope' needs NAME:NA_PER_UM or NAME:NA_PER_UM:ZERO_NA, not 'O2'"),
            ("--slope without a name", ["--slope", ":2"],
             "option '--slope' needs a NAME before NA_PER_UM, not ':2'"),
            ("--slope of no analyte", ["--peak", "HS-:0.3:0.8", "--slope", "FeS:2"],
             "option '--slope' names 'FeS', which no --peak measures"),
            ("--slope twice", ["--peak", "HS-:0.3:0.8", "--slope", "HS-:2", "--slope", "HS-:3"],
             "option '--slope' is given twice for 'HS-'"),
            ("--slope of oxygen not measured", ["--slope", "O2:2", "--no-oxygen"],
             "option '--slope' calibrates O2, which --no-oxygen leaves unmeasured"),
            # Names quoted like file names, and cut: the terminal gets no escape sequence.
            ("--slope of no analyte, named with an escape and at length",
             ["--peak", "HS-:0.3:0.8", "--slope", "F\x1b[2J" + "e" * 100 + ":2"],
             "option '--slope' names 'F\\x1b[2J" + "e" * 55 + "\u2026', which no --peak "
             "measures"),
            ("--peak of a long name with one colon", ["--peak", "x" * 100 + ":0.3"],
             "option '--peak' needs NAME:VI:VF, three texts without ':', not '" + "x" * 60 +
             "\u2026'"),
        ]
        for name, options, message in cases:
            with self.subTest(case=name):
                run = Run(["--dir", "."] + SAMPLE_NAMES + options, root)
                self.assertEqual(run.status, 2)
                self.assertEqual(run.out, b"")
                self.assertEqual(run.err.decode(), "kelmarin-batch: %s\nTry 'kelmarin-batch "
                                 "--help'.\n" % message)
                self.assertEqual(sorted(os.listdir(root)), sorted(set(SAMPLE_NAMES)))

    def test_slope_before_its_peak_and_by_the_trimmed_name(self):
        work = tempfile.mkdtemp(prefix="kelmarin-peaks-order-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        root = copy_samples(os.path.join(work, "d"))
        run = Run(["--dir", ".", "--slope", "HS-:2", "--peak", " HS- :0.3:0.8"] + SAMPLE_NAMES,
                  root)
        self.assertEqual(run.status, 0, run.err)
        rows = by_analyte(table(os.path.join(root, PEAKS)), "HS-")
        self.assertEqual(float(rows[0]["concentration_uM"]), float(rows[0]["height_nA"]) / 2)

    def test_help(self):
        out = Run(["--help"], SAMPLES).out.decode()
        for option in ("--peak NAME:VI:VF", "--slope NAME:NA_PER_UM[:ZERO_NA]",
                       "--baseline NAME:METHOD[:LEFT_FROM:LEFT_TO:RIGHT_FROM:RIGHT_TO]",
                       "--peak-smoothing moving|savitzky-golay:HALF:ORDER|none"):
            self.assertEqual(len(re.findall(r"\n  %s[ \n]" % re.escape(option), out)), 1, option)
        self.assertIn(PEAKS, out)


if __name__ == "__main__":
    if not BATCH or not SAMPLES:
        sys.exit("KELMARIN_BATCH and KELMARIN_SAMPLES must be set")
    unittest.main()
