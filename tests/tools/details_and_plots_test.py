#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch --details and --plots, run as a user would.

The details table is read with the csv module and its figures, rounded the way
the reports round (up to four decimals, then "%5.3f", computed here with exact
fractions), must be the summary report's; the pictures must be whole PNG files,
drawn without a display; and neither option may change the result lines, the
reports or the exit status.  Runs on the bundled samples and on generated cases
of the differential check (odd header bytes, fallbacks, files that are not
scans, settings that stop the run).

Needs KELMARIN_BATCH (the tool), KELMARIN_SAMPLES (the bundled samples) and
KELMARIN_PLOTS ("1" when the tool was built with plots) in the environment.
"""

import csv
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import differential_check  # noqa: E402  (the generated cases)
from spreadsheet_cells import unguarded  # noqa: E402

BATCH = os.environ.get("KELMARIN_BATCH", "")
SAMPLES = os.environ.get("KELMARIN_SAMPLES", "")
HAS_PLOTS = os.environ.get("KELMARIN_PLOTS", "") == "1"
GENERATED_CASES = 24
HANG = 600  # seconds: only bounds a hang

COLUMNS = ["position", "file", "sample", "replicate", "kept", "label", "date", "time",
           "aux1", "aux2", "points", "analyte", "vi_V", "vf_V", "max_potential_V",
           "max_current_nA", "max_found", "min_potential_V", "min_current_nA", "min_found",
           "height_nA", "concentration_uM", "status", "avg_height_nA", "sd_height_nA",
           "se_height_nA", "avg_concentration_uM", "sd_concentration_uM", "se_concentration_uM",
           "left_out", "flags", "sample_flags", "counted"]
# Past the analyte's name: its measurement and statistics, before the flags.
MEASUREMENT = COLUMNS[COLUMNS.index("analyte") + 1:COLUMNS.index("flags")]
NOT_SCAN = "Not scan data file"
HOW_FOUND = {"falling step", "fallback", "no point"}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
SAMPLE_NAMES = ["st01_r1.txt", "st01_r2.txt", "st01_r3.txt", "st02_r1.txt",
                "st02_r2.txt", "st02_r3.txt", "st03_r1.txt", "st03_r2.txt",
                "st03_r3.txt", "z_notes.txt"]


# --- The reports' rounding, independently -------------------------------------

def nearest(value, bits):
    """`value` rounded to `bits` significant bits, ties to even."""
    if value == 0:
        return value
    sign = -1 if value < 0 else 1
    value = abs(value)
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    if Fraction(2) ** exponent > value:
        exponent -= 1
    scale = Fraction(2) ** (bits - 1 - exponent)
    scaled = value * scale
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole / scale


# 0.0001 as the 80-bit extended format holds it: 64 significant bits.
TEN_THOUSANDTH = nearest(Fraction(1, 10000), 64)


def round_up4(x):
    """x rounded up to a multiple of 0.0001: x * 10000 rounded to double, its
    ceiling, times the extended 0.0001, rounded to 64 bits and then to double."""
    product = x * 10000.0  # one IEEE double product: the exact one, rounded
    ceiling = math.ceil(product)
    if ceiling == 0 and math.copysign(1.0, product) < 0:
        return -0.0  # the ceiling of -0 or of a value between -1 and 0 is negative zero
    return float(nearest(ceiling * TEN_THOUSANDTH, 64))


def reported(x):
    """A number as the reports write it."""
    return "%5.3f" % round_up4(x)


# --- Reading what the tool wrote ------------------------------------------------

def single(text):
    """A float the table wrote as the shortest text that reads back as that float."""
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def table(path):
    """The details table: its rows as lists of texts (bytes that are not UTF-8
    kept as surrogates, so that they encode back exactly)."""
    with open(path, newline="", encoding="utf-8", errors="surrogateescape") as f:
        return list(csv.reader(f, strict=True))


def raw(text):
    """A text cell's bytes, without the apostrophe that guards it from a spreadsheet."""
    return unguarded(text).encode("utf-8", "surrogateescape")


def summary_body(summary):
    dashes = b"-" * 90 + b"\r\n"
    body = summary[summary.index(dashes) + len(dashes):]
    return body.split(b"\r\n")[:-1] if body.endswith(b"\r\n") else body.split(b"\r\n")


def without_time(summary):
    return summary[summary.find(b"\r\n"):] if summary is not None else None


def png_size(data):
    """Width and height of a whole PNG file: signature, chunks with their CRCs,
    IHDR first, IEND last, image data that decompresses."""
    assert data.startswith(PNG_SIGNATURE), "no PNG signature"
    pos = len(PNG_SIGNATURE)
    kinds, image = [], b""
    header = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) == crc, "bad CRC in %r" % kind
        kinds.append(kind)
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            image += body
        pos += 12 + length
    assert kinds[0] == b"IHDR" and kinds[-1] == b"IEND", kinds
    zlib.decompress(image)
    return struct.unpack(">II", header[:8])


def picture_names(listed):
    """The pictures' names the tool documents: the listed name with "/" as "_"
    and ".png"; a name given already gets -2, -3, ... (profile.png is taken)."""
    given = {b"profile.png"}
    names = []
    for name in listed:
        stem = name.replace(b"/", b"_")
        picture, copy = stem + b".png", 2
        while picture in given:
            picture, copy = stem + b"-%d.png" % copy, copy + 1
        given.add(picture)
        names.append(picture)
    return names


def environment(locale="C.UTF-8"):
    """No display at all, and a platform that would need one: the tool must
    choose its own."""
    env = {k: v for k, v in os.environ.items()
           if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE", "DISPLAY",
                                                "WAYLAND_DISPLAY"))}
    env["LC_ALL"] = locale
    env["QT_QPA_PLATFORM"] = "xcb"
    return env


class Run:
    def __init__(self, args, cwd, env):
        p = subprocess.run([os.fsencode(BATCH)] + args, cwd=cwd, env=env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=HANG)
        self.status, self.out, self.err = p.returncode, p.stdout, p.stderr


class Outputs(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-outputs-")

    def tearDown(self):
        shutil.rmtree(self.work)

    def copy_samples(self, directory):
        os.makedirs(directory)
        for sample in SAMPLE_NAMES:
            shutil.copy(os.path.join(SAMPLES, sample), directory)
        return directory

    def run_both(self, case_args, layout, cwd, env, extra, withheld=None):
        """The same run without and with the extra options, each on its own
        copy: the result lines, the exit status and the reports must agree, and
        standard error too but for the line `withheld`, when given, which the
        run with them says once on top."""
        runs = {}
        for kind, options in (("plain", []), ("extra", extra)):
            root = os.path.join(self.work, kind)
            layout(root)
            runs[kind] = Run(options + case_args, os.path.join(root, cwd), env)
            runs[kind].root = root
        plain, with_extra = runs["plain"], runs["extra"]
        self.assertEqual(with_extra.status, plain.status, with_extra.err)
        self.assertEqual(with_extra.out, plain.out)
        err = with_extra.err
        if withheld is not None:
            self.assertEqual(err.count(withheld), 1, err)
            err = err.replace(withheld, b"")
        self.assertEqual(err, plain.err)
        return plain, with_extra

    def check_table(self, rows, names, summary, plot, replicates, omit, measured):
        """Every figure of the table against the reports."""
        self.assertEqual(rows[0], COLUMNS)
        rows = rows[1:]
        self.assertLessEqual(len(rows), len(names))
        # A report that could not be written has nothing to compare with.
        lines = summary_body(summary) if summary is not None else None
        plot_lines = plot.split(b"\r\n")[:-1] if plot is not None else None
        position, sample, kept = 1, 0, []
        scan_rows = 0
        for index, row in enumerate(rows):
            self.assertEqual(len(row), len(COLUMNS), row)
            field = dict(zip(COLUMNS, row))
            if replicates is not None and position > replicates:
                position = 1
            if position == 1:
                sample, kept = sample + 1, []
            self.assertEqual(field["position"], str(index + 1))
            self.assertEqual(raw(field["file"]), names[index])
            self.assertEqual(field["sample"], str(sample))
            self.assertEqual(field["replicate"], str(position))
            # Without --no-oxygen every file has its one row, of O2; with it, a row of no
            # analyte, whose measurement is empty.
            self.assertEqual(field["analyte"], "O2" if measured else "")
            if field["points"] == "":
                self.assertEqual(field["label"], NOT_SCAN)
                self.assertEqual(field["kept"], "false")
                self.assertEqual(row[6:11], [""] * 5)
                self.assertEqual([field[k] for k in MEASUREMENT], [""] * len(MEASUREMENT))
                self.assertEqual(field["counted"], "")
                position += 1
                continue
            scan_rows += 1
            self.assertEqual(field["kept"], "true" if position > omit else "false")
            # O2 always has a height, the end marker's at worst: every kept replicate counts.
            self.assertEqual(field["counted"],
                             "" if not measured else "true" if position > omit else "false")
            if position > omit and measured:
                kept.append(float(field["height_nA"]))
            if lines is None:
                position += 1
                continue
            line = lines[scan_rows - 1]
            start = b"   ".join(raw(field[k]) for k in ("label", "date", "time", "aux1", "aux2"))
            self.assertTrue(line.startswith(start + b"   "), (line, start))
            words = line[len(start) + 3:].decode().split()
            if not measured:
                # The reports still write zeros, and statistics of them, which the table leaves
                # out: it has no analyte to give them to.
                self.assertEqual([words[0], words[1], words[2]], ["0.000"] * 3)
                self.assertEqual([field[k] for k in MEASUREMENT], [""] * len(MEASUREMENT))
                if len(words) > 4 and plot_lines is not None:
                    plot_lines.pop(0)
                position += 1
                continue
            status = unguarded(field["status"])
            self.assertEqual(status, words[-1])
            self.assertEqual(reported(float(field["height_nA"])), words[2])
            # Uncalibrated: heights only.
            self.assertEqual(field["concentration_uM"], "")
            self.assertEqual(reported(single(field["min_potential_V"])), words[0])
            self.assertEqual(reported(single(field["max_potential_V"])), words[1])
            self.assertIn(field["max_found"], HOW_FOUND)
            self.assertIn(field["min_found"], HOW_FOUND)
            # The peak height is the chosen maximum's current minus the minimum's, formed in
            # extended precision (64 bits) and then rounded to double.
            difference = (Fraction(single(field["max_current_nA"]))
                          - Fraction(single(field["min_current_nA"])))
            self.assertEqual(float(field["height_nA"]), float(nearest(difference, 64)))
            self.assertEqual(field["max_found"] == "falling step",
                             status in ("OK", "-Vi"))
            self.assertEqual(field["min_found"] == "falling step",
                             status in ("OK", "-Vf"))
            if field["max_found"] == "no point":
                self.assertEqual(single(field["max_current_nA"]), 666.0)
            if field["avg_height_nA"]:
                self.assertEqual(position, replicates)
                statistics = [reported(float(field[k]))
                              for k in ("avg_height_nA", "sd_height_nA", "se_height_nA")]
                self.assertEqual(words[3:6], statistics)
                if plot_lines is not None:
                    self.assertEqual(plot_lines.pop(0).split(b"\t")[2:],
                                     [s.encode() for s in statistics])
                # The statistics of the kept replicates' full-precision values.
                mean = math.fsum(kept) / len(kept)
                deviation = math.sqrt(math.fsum((k - mean) ** 2 for k in kept) / (len(kept) - 1))
                self.assertAlmostEqual(float(field["avg_height_nA"]), mean,
                                       delta=1e-9 * max(1, abs(mean)))
                self.assertAlmostEqual(float(field["sd_height_nA"]), deviation,
                                       delta=1e-9 * max(1, deviation))
                self.assertEqual(float(field["se_height_nA"]),
                                 float(field["sd_height_nA"]) / math.sqrt(len(kept)))
                # The run's own statistics leave nothing out.
                self.assertEqual(field["left_out"], "0")
            else:
                self.assertEqual([field["sd_height_nA"], field["se_height_nA"], field["left_out"]],
                                 ["", "", ""])
                self.assertEqual(len(words), 4, line)
            position += 1
        if lines is not None and plot_lines is not None:
            self.assertEqual(plot_lines, [])
            # Past the rows a line may stand that the run left unfinished when it stopped.
            self.assertLessEqual(len(lines) - scan_rows, 1)
        return rows

    def check_pictures(self, directory, rows, completed):
        scans = [raw(r[1]) for r in rows if r[10] != ""]
        expected = set(picture_names(scans))
        if completed:
            expected.add(b"profile.png")
        self.assertEqual(set(os.listdir(os.fsencode(directory))), expected)
        for name in expected:
            size = png_size(read(os.path.join(os.fsencode(directory), name)))
            self.assertEqual(size, (1000, 650), name)

    def check_pictures_of_a_stopped_run(self, directory):
        names = os.listdir(os.fsencode(directory)) if os.path.isdir(directory) else []
        self.assertNotIn(b"profile.png", names)
        for name in names:
            size = png_size(read(os.path.join(os.fsencode(directory), name)))
            self.assertEqual(size, (1000, 650), name)

    def test_samples(self):
        details = os.path.join(self.work, "details.csv")
        pictures = os.path.join(self.work, "pictures")
        extra = ["--details", details] + (["--plots", pictures] if HAS_PLOTS else [])

        plain, run = self.run_both(["--dir", "data"] + SAMPLE_NAMES,
                                   lambda root: self.copy_samples(os.path.join(root, "data")),
                                   "", environment(), extra)
        self.assertEqual(run.status, 0, run.err)
        summary = read(os.path.join(run.root, "data", "KelmarinSummary.txt"))
        plot = read(os.path.join(run.root, "data", "KelmarinPlot.txt"))
        self.assertEqual(without_time(summary),
                         without_time(read(os.path.join(plain.root, "data", "KelmarinSummary.txt"))))
        self.assertEqual(plot, read(os.path.join(plain.root, "data", "KelmarinPlot.txt")))

        self.assertTrue(read(details).endswith(b"\r\n"))
        self.assertNotIn(b"\n", read(details).replace(b"\r\n", b""))
        rows = self.check_table(table(details), [n.encode() for n in SAMPLE_NAMES], summary,
                                plot, 3, 1, True)
        self.assertEqual(len(rows), 10)
        self.assertEqual(len(plot.split(b"\r\n")), 4)
        self.assertEqual(rows[9][5], NOT_SCAN)
        if HAS_PLOTS:
            self.check_pictures(pictures, rows, True)

    def test_generated_cases(self):
        comma = differential_check.comma_locale()
        for index in range(GENERATED_CASES):
            case = differential_check.make_case(1, index, comma)
            with self.subTest(case=index):
                out = os.path.join(self.work, "out-%d" % index)
                os.makedirs(out)
                details = os.path.join(out, "details.csv")
                pictures = os.path.join(out, "pictures")
                extra = [b"--details", os.fsencode(details)]
                if HAS_PLOTS:
                    extra += [b"--plots", os.fsencode(pictures)]
                for kind in ("plain", "extra"):
                    shutil.rmtree(os.path.join(self.work, kind), ignore_errors=True)
                # A directory at a report's name: a run that gets as far as the reports
                # writes neither the details nor the pictures, and says so.
                refused = (case.report_dir is not None and case.names and
                           self.settings(case) is not None)
                withheld = None
                if refused:
                    withheld = (b"kelmarin-batch: The details table '" + os.fsencode(details) +
                                (b"' and the pictures of '" + os.fsencode(pictures) + b"' were"
                                 if HAS_PLOTS else b"' was") +
                                b" not written, since a report could not be: a run writes no "
                                b"other output beside reports that are not all its own.\n")
                plain, run = self.run_both(differential_check.command_tail(case),
                                           lambda root: differential_check.build_tree(
                                               case, os.fsencode(root)),
                                           "", environment(case.locale), extra, withheld)
                directory = os.path.join(run.root, case.dirtext.decode("utf-8", "surrogateescape"))
                reports = {}
                for name in ("KelmarinSummary.txt", "KelmarinPlot.txt"):
                    path = os.path.join(os.fsencode(directory), name.encode())
                    reports[name] = read(path) if os.path.isfile(path) else None
                    plain_path = os.path.join(os.fsencode(plain.root), case.dirtext, name.encode())
                    plain_report = read(plain_path) if os.path.isfile(plain_path) else None
                    if name == "KelmarinSummary.txt":
                        self.assertEqual(without_time(reports[name]), without_time(plain_report))
                    else:
                        self.assertEqual(reports[name], plain_report)
                settings = self.settings(case)
                completed = run.out.endswith(b"Job Complete\n")
                # The run stopped before its first file, or wrote nothing beside a refused report.
                if settings is None or refused:
                    self.assertFalse(os.path.lexists(details))
                    self.assertFalse(os.path.lexists(pictures))
                    continue
                if not completed:
                    # The table is whole or not there; the pictures already drawn stay.
                    self.assertFalse(os.path.lexists(details))
                    if HAS_PLOTS:
                        self.check_pictures_of_a_stopped_run(pictures)
                    continue
                replicates, omit, measured = settings
                rows = self.check_table(table(details), case.names,
                                        reports["KelmarinSummary.txt"],
                                        reports["KelmarinPlot.txt"], replicates, omit, measured)
                self.assertEqual(len(rows), len(case.names))
                if HAS_PLOTS:
                    self.check_pictures(pictures, rows, completed)

    @staticmethod
    def settings(case):
        """Replicates, omit count and the oxygen setting the case's run takes,
        or None when they stop it before its first file."""
        options = dict(zip(case.options[0::2], case.options[1::2]))
        K = differential_check.K
        try:
            replicates = K.text_to_int(options.get(b"--replicates", b"3"))
            omit = K.text_to_int(options.get(b"--omit", b" 1"))
        except K.ConversionError:
            return None
        if replicates > 20 or omit < 0:
            return None
        return replicates, omit, b"--no-oxygen" not in case.options

    def test_names_and_header_words_that_need_care(self):
        """A label with a comma and quotes, a file in a subdirectory, a file
        named like the profile, and one file listed twice."""
        data = os.path.join(self.work, "data")
        os.makedirs(os.path.join(data, "sub"))
        scan = read(os.path.join(SAMPLES, "st01_r1.txt"))
        odd = scan.replace(b"File label: S1R1", b'File label: S1,"R1"\xff', 1)
        for name, content in (("st01_r1.txt", odd), ("sub/x.txt", scan), ("profile", scan)):
            with open(os.path.join(data, name), "wb") as f:
                f.write(content)
        listed = ["st01_r1.txt", "sub/x.txt", "profile", "st01_r1.txt"]
        details = os.path.join(self.work, "details.csv")
        pictures = os.path.join(self.work, "pictures")
        extra = ["--details", details] + (["--plots", pictures] if HAS_PLOTS else [])
        run = Run(extra + ["--dir", data, "--replicates", "2", "--omit", "0"] + listed,
                  self.work, environment())
        self.assertEqual(run.status, 0, run.err)
        rows = table(details)
        self.assertEqual([raw(r[5]) for r in rows[1:]], [b'S1,"R1"\xff', b"S1R1", b"S1R1",
                                                          b'S1,"R1"\xff'])
        self.assertIn(b'"S1,""R1""\xff"', read(details))
        if HAS_PLOTS:
            self.assertEqual(sorted(os.listdir(pictures)),
                             ["profile-2.png", "profile.png", "st01_r1.txt-2.png",
                              "st01_r1.txt.png", "sub_x.txt.png"])

    def test_outputs_that_cannot_be_written(self):
        cases = [("--details", os.path.join(self.work, "missing", "details.csv"),
                  "kelmarin-batch: Cannot create the details table '%s': No such file or directory")]
        if HAS_PLOTS:
            blocked = os.path.join(self.work, "a file")
            with open(blocked, "w") as f:
                f.write("in the way")
            cases.append(("--plots", os.path.join(blocked, "pictures"),
                          "kelmarin-batch: Cannot create the directory of the pictures '%s': "))
        for option, path, message in cases:
            with self.subTest(option=option):
                directory = self.copy_samples(os.path.join(self.work, option.strip("-")))
                run = Run([option, path, "--dir", directory] + SAMPLE_NAMES, self.work,
                          environment())
                self.assertEqual(run.status, 1)
                self.assertTrue(run.err.decode().startswith(message % path), run.err)
                self.assertTrue(run.out.endswith(b" \nJob Complete\n"))
                self.assertTrue(os.path.getsize(os.path.join(directory, "KelmarinPlot.txt")) > 0)

    def test_tool_without_its_plots_module(self):
        """A tool whose module has gone runs and reports as usual, and says why
        it drew nothing."""
        if not HAS_PLOTS:
            return
        program = os.path.join(self.work, "bin", "kelmarin-batch")
        os.makedirs(os.path.dirname(program))
        shutil.copy(BATCH, program)
        directory = self.copy_samples(os.path.join(self.work, "samples"))
        pictures = os.path.join(self.work, "pictures")
        p = subprocess.run([program, "--plots", pictures, "--dir", directory] + SAMPLE_NAMES,
                           env=environment(), capture_output=True, timeout=HANG)
        self.assertEqual(p.returncode, 1)
        self.assertTrue(p.stderr.startswith(
            b"kelmarin-batch: Cannot load the plots (kelmarin-batch-plots.so): it is in none of '"
            + os.fsencode(os.path.dirname(program)) + b"'"), p.stderr)
        self.assertTrue(p.stdout.endswith(b" \nJob Complete\n"))
        self.assertFalse(os.path.exists(pictures))

    def test_help_and_builds_without_plots(self):
        run = Run(["--help"], self.work, environment())
        for option in ("--details", "--plots"):
            self.assertEqual(run.out.decode().count("\n  %s " % option), 1)
        if HAS_PLOTS:
            return
        directory = self.copy_samples(os.path.join(self.work, "samples"))
        run = Run(["--plots", self.work, "--dir", directory] + SAMPLE_NAMES, self.work,
                  environment())
        self.assertEqual(run.status, 2)
        self.assertEqual(run.out, b"")
        self.assertEqual(run.err, b"kelmarin-batch: this build has no plots: --plots is not "
                                  b"available\nTry 'kelmarin-batch --help'.\n")


class Rounding(unittest.TestCase):
    """The independent rounding on the reports' own examples."""

    def test_examples(self):
        for value, text in ((12.34561, "12.346"), (-1.0, "-1.000"), (1.23456, "1.235"),
                            (-1.23456, "-1.234"), (2.0, "2.000"), (-0.00001, "-0.000"), (-0.0, "-0.000"),
                            (0.0, "0.000"), (55.9023705, "55.902"),
                            # rounded up to 0.0005 first, which "%5.3f" then takes up
                            (0.00045001, "0.001")):
            self.assertEqual(reported(value), text, value)
        self.assertEqual(round_up4(1.23456), 1.2346)
        self.assertEqual(round_up4(1.2345), 1.2345)


if __name__ == "__main__":
    if not BATCH or not SAMPLES:
        sys.exit("KELMARIN_BATCH and KELMARIN_SAMPLES must be set")
    unittest.main()
