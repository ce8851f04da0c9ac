#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch run as a user would, on files and directories that go wrong.

Every case checks the exit status, both output streams and both reports: the
run must end as defined, name what went wrong and which file, and keep every
line it completed; and no file but the two reports may change.  Needs
KELMARIN_BATCH (the tool) and KELMARIN_SAMPLES (the bundled samples) in the
environment.  Under root, cases about permissions run the tool as the user
"nobody", since permissions do not stop root.
"""

import fcntl
import os
import random
import re
import resource
import shutil
import signal
import stat
import subprocess
import tempfile
import unittest

from measured_run import run_measured
from spreadsheet_cells import without_flags

BATCH = os.environ.get("KELMARIN_BATCH", "")
SAMPLES = os.environ.get("KELMARIN_SAMPLES", "")
GOOD = [b"st01_r1.txt", b"st01_r2.txt", b"st01_r3.txt"]
SUMMARY = b"KelmarinSummary.txt"
PLOT = b"KelmarinPlot.txt"
NOT_SCAN = b"Not scan data file"
CLOSING = [b" ", b"Job Complete"]
HEADER_LINES = 58
MAX_POINTS = 10000
MIB = 1024 * 1024
GIB = 1024 * MIB
NOBODY = 65534
TITLE = b"Kelmarin Summary Analysis (V 1.01)"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def after_title(summary):
    """A summary report without its first line, which ends in the time of day."""
    return summary[summary.find(b"\r\n"):]


def body(summary):
    """The lines of a summary report after its header."""
    dashes = b"-" * 90 + b"\r\n"
    return summary[summary.index(dashes) + len(dashes):]


def sample_parts():
    """The header lines and the data lines of the first sample."""
    lines = read(os.path.join(SAMPLES.encode(), GOOD[0])).split(b"\n")
    data = [line for line in lines[HEADER_LINES:] if line.strip()]
    return lines[:HEADER_LINES], data


def unflagged(err):
    """The lines of standard error but the quality flags' warnings, which
    quality_flags_test checks."""
    return [line.decode("utf-8", "backslashreplace") for line in without_flags(err)]


def snapshot(root, leave_out):
    """What lstat tells of everything under root but the paths in leave_out:
    a file written, created, removed or replaced, or a link pointed elsewhere,
    changes it.  Nothing is opened, so a FIFO or a huge sparse file costs
    nothing."""
    seen = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(top, name)
            if path in leave_out:
                continue
            info = os.lstat(path)
            if stat.S_ISDIR(info.st_mode):
                seen[path] = (info.st_mode,)
            else:
                target = os.readlink(path) if stat.S_ISLNK(info.st_mode) else None
                seen[path] = (info.st_mode, info.st_size, info.st_mtime_ns, info.st_ino, target)
    return seen


def slug(name):
    """A directory name for a case."""
    return re.sub(r"[^A-Za-z0-9]+", "_", name).encode()


def louder(line):
    """A data line whose current is ten times larger: a scan that read it would
    find another peak."""
    potential, current = line.split()
    return potential + b"\t" + b"%.6e" % (float(current) * 10)


class Run:
    def __init__(self, status, out, err, directory):
        self.status = status
        self.lines = out.split(b"\n")[:-1] if out.endswith(b"\n") or not out else out.split(b"\n")
        self.err = unflagged(err)
        self.raw_err = err
        self.directory = directory

    def report(self, name):
        path = os.path.join(self.directory, name)
        return read(path) if os.path.isfile(path) else None


class BatchFaults(unittest.TestCase):
    def setUp(self):
        self.assertTrue(BATCH and SAMPLES, "KELMARIN_BATCH and KELMARIN_SAMPLES are needed")
        self.work = tempfile.mkdtemp(prefix="kelmarin-faults-").encode()
        # Where an ordinary user can run the tool and reach the directory.
        os.chmod(self.work, 0o755)
        self.batch = os.path.join(self.work, b"kelmarin-batch")
        shutil.copy(BATCH, self.batch)
        os.chmod(self.batch, 0o755)

    def tearDown(self):
        for root, dirs, _ in os.walk(self.work):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(self.work)

    def directory(self, name, files=GOOD):
        """A directory holding copies of `files` of the samples."""
        d = os.path.join(self.work, name)
        os.mkdir(d)
        for f in files:
            shutil.copy(os.path.join(SAMPLES.encode(), f), os.path.join(d, f))
        return d

    def command(self, directory, names, options=()):
        return [self.batch, b"--dir", directory, *options, b"--", *names]

    def reports(self, directory):
        return {os.path.join(directory, SUMMARY), os.path.join(directory, PLOT)}

    def run_tool(self, directory, names, ordinary_user=False, file_size_limit=None,
                 options=(), env=None, closed=()):
        """Runs the tool to its end; `closed` are standard descriptors it starts
        without.  Checks that nothing but the two reports changed."""
        def prepare():
            if file_size_limit is not None:
                # Past the limit a write fails with EFBIG instead of ending the process.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
            for fd in closed:
                os.close(fd)

        extra = {}
        if ordinary_user and os.geteuid() == 0:
            extra = {"user": NOBODY, "group": NOBODY, "extra_groups": []}
        before = snapshot(self.work, self.reports(directory))
        result = subprocess.run(
            self.command(directory, names, options),
            capture_output=True, timeout=120, preexec_fn=prepare,
            env=dict(os.environ, **(env or {"LC_ALL": "C.UTF-8"})), **extra)
        self.assertEqual(snapshot(self.work, self.reports(directory)), before,
                         "a file other than the reports changed")
        return Run(result.returncode, result.stdout, result.stderr, directory)

    def start_held(self, directory, names):
        """Starts the tool with its result lines going into a pipe that holds one
        page and that nobody reads yet, so that it cannot finish a long list;
        returns once it has written its first lines (and so holds its locks).
        Gives the process, the pipe's reading end and the path of its stderr."""
        reading, writing = os.pipe()
        fcntl.fcntl(writing, fcntl.F_SETPIPE_SZ, 4096)
        err = os.path.join(self.work, b"held.err")
        with open(err, "wb") as err_file:
            process = subprocess.Popen(self.command(directory, names), stdout=writing,
                                       stderr=err_file, env=dict(os.environ, LC_ALL="C.UTF-8"))
        os.close(writing)
        self.addCleanup(os.close, reading)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        self.first_output = os.read(reading, 1)
        self.assertEqual(len(self.first_output), 1)
        return process, reading, err

    def run_measured(self, directory, names):
        """Runs the tool and gives its exit status, stderr lines but the flags'
        and peak resident set in KiB (see measured_run)."""
        out = os.path.join(self.work, b"measured.out")
        err = os.path.join(self.work, b"measured.err")
        status, peak = run_measured(self.command(directory, names), out, err,
                                    dict(os.environ, LC_ALL="C.UTF-8"), 300)
        return status, unflagged(read(err)), peak

    def repeated_body(self, count):
        """The summary lines of the first `count` files of a list that repeats
        the first good file: every third one completes a sample."""
        three = self.run_tool(self.directory(b"three_alike", [GOOD[0]]), [GOOD[0]] * 3)
        lines = body(three.report(SUMMARY)).split(b"\r\n")[:3]
        return b"".join(lines[i % 3] + b"\r\n" for i in range(count))

    def baseline(self):
        """The good files analysed with nothing wrong."""
        run = self.run_tool(self.directory(b"baseline"), GOOD)
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(len(run.lines), len(GOOD) + 2)
        return run

    def expect_kept(self, run, good, summary=True, plot=True):
        """The good files' lines and both reports, as a run without faults gives them."""
        self.assertEqual(run.lines[:len(GOOD)], good.lines[:len(GOOD)])
        self.assertEqual(run.lines[-2:], CLOSING)
        if summary:
            self.assertEqual(after_title(run.report(SUMMARY)), after_title(good.report(SUMMARY))
                             .replace(good.directory, run.directory))
        if plot:
            self.assertEqual(run.report(PLOT), good.report(PLOT))

    def test_listed_files_that_cannot_be_read(self):
        """The file comes after a complete sample; it is listed as not a scan and
        named with the reason on stderr, and the exit status is 1."""
        def missing(path):
            pass

        def no_permission(path):
            write(path, read(os.path.join(SAMPLES.encode(), GOOD[0])))
            os.chmod(path, 0)

        cases = [
            ("missing", missing, "No such file or directory", False),
            ("no read permission", no_permission, "Permission denied", True),
            ("a directory", os.mkdir, "it is a directory", False),
            ("a FIFO", os.mkfifo, "it is not a regular file", False),
        ]
        good = self.baseline()
        for name, make, reason, ordinary_user in cases:
            with self.subTest(name):
                d = self.directory(name.replace(" ", "_").encode())
                if ordinary_user:
                    os.chmod(d, 0o777)
                make(os.path.join(d, b"bad.txt"))
                run = self.run_tool(d, GOOD + [b"bad.txt"], ordinary_user=ordinary_user)
                self.assertEqual(run.status, 1)
                self.assertEqual(run.lines[len(GOOD)], NOT_SCAN)
                self.expect_kept(run, good)
                self.assertEqual(run.err, ["kelmarin-batch: Cannot read the scan file "
                                           "'%s/bad.txt': %s" % (d.decode(), reason)])

    def test_reports_that_cannot_be_written(self):
        def read_only(d):
            os.chmod(d, 0o555)

        def unchanged(d):
            pass

        good = self.baseline()
        limit = len(good.report(SUMMARY)) // 2
        # (case, change to the directory, stderr text with {d} for the directory,
        #  which reports end complete, what is left of the others, options)
        cases = [
            ("read-only directory", read_only,
             ["kelmarin-batch: Cannot create the summary report '{d}/KelmarinSummary.txt': "
              "Permission denied",
              "kelmarin-batch: Cannot create the plot report '{d}/KelmarinPlot.txt': "
              "Permission denied"], {"summary": False, "plot": False}, True, None),
            ("file size limit in the summary", unchanged,
             ["kelmarin-batch: Cannot write the summary report '{d}/KelmarinSummary.txt': "
              "File too large"], {"summary": False, "plot": True}, False, limit),
        ]
        for name, change, err, complete, ordinary_user, size_limit in cases:
            with self.subTest(name):
                d = self.directory(name.replace(" ", "_").encode())
                write(os.path.join(d, SUMMARY), b"earlier summary")
                write(os.path.join(d, PLOT), b"earlier plot")
                if ordinary_user:
                    os.chmod(d, 0o777)
                change(d)
                run = self.run_tool(d, GOOD, ordinary_user=ordinary_user,
                                    file_size_limit=size_limit)
                self.assertEqual(run.status, 1)
                self.assertEqual(run.err, [e.format(d=d.decode()) for e in err])
                self.assertEqual(run.lines, good.lines)
                self.expect_kept(run, good, **complete)
                if ordinary_user:
                    self.assertEqual(run.report(SUMMARY), b"earlier summary")
                    self.assertEqual(run.report(PLOT), b"earlier plot")
                if size_limit is not None:
                    # Every byte up to the limit was written, in order.
                    cut = good.report(SUMMARY).replace(good.directory, d)
                    self.assertEqual(after_title(run.report(SUMMARY)),
                                     after_title(cut)[:size_limit - cut.find(b"\r\n")])

    def test_files_that_are_not_as_expected(self):
        """Each file is analysed as the same settings analyse an equivalent file
        of plain shape; the good files before it keep their lines.  Data that is
        not measured is named in a warning, which leaves the exit status 0."""
        header, data = sample_parts()
        head = b"\n".join(header) + b"\n"
        extra = [louder(data[i % len(data)]) for i in range(100000 - len(data))]
        lines = data + extra
        first_points = head + b"\n".join(lines[:MAX_POINTS]) + b"\n"
        rng = random.Random(5)
        noise = bytes(rng.getrandbits(8) for _ in range(10 * MIB))
        nul_label = head.replace(b"File label: S1R1", b"File label: S1\0R1")

        def ended(line, by):
            return ("kelmarin-batch: warning: The data section of the scan file '{d}/odd' "
                    "ended at line %d by %s; the points after it were not measured." % (line, by))

        many = ("kelmarin-batch: warning: The scan file '{d}/odd' holds 100000 points; only "
                "the first 10000 were measured.")
        after_data = HEADER_LINES + len(data) + 1
        # (case, the odd file, its plain equivalent, the warnings)
        cases = [
            ("10 MiB of random bytes", noise, b"Lab notes\n", []),
            ("100000 data lines", head + b"\n".join(lines) + b"\n", first_points, [many]),
            ("the data on one line of more than 1 MiB", head + b" ".join(lines), first_points,
             [many]),
            ("a word of 1 MiB after the last pair", head + b"\n".join(data) + b"\n" + b"7" * MIB,
             head + b"\n".join(data) + b"\n",
             [ended(after_data, "a word of more than 1024 characters, '%s'..." % ("7" * 40))]),
            ("1 MiB without white space after AIS", b"AIS" + b"x" * MIB, b"Lab notes\n", []),
            ("a NUL byte in the file label", nul_label + b"\n".join(data),
             nul_label + b"\n".join(data) + b"\n", []),
            ("a NUL byte ends the data",
             head + b"\n".join(data[:100]) + b"\n-0.5\0\t1e-9\n" + b"\n".join(extra[:50]),
             head + b"\n".join(data[:100]),
             [ended(HEADER_LINES + 101, "'-0.5\\x00', which is not a number")]),
            ("a word that would drive a terminal ends the data",
             head + b"\n".join(data[:5]) + b"\n\x1b[2J\x1b]0;owned\x07\n",
             head + b"\n".join(data[:5]),
             [ended(HEADER_LINES + 6, "'\\x1b[2J\\x1b]0;owned\\x07', which is not a number")]),
        ]
        good = self.baseline()
        for name, odd, plain, warnings in cases:
            with self.subTest(name):
                d = self.directory(name.replace(" ", "_").encode())
                write(os.path.join(d, b"odd"), odd)
                write(os.path.join(d, b"plain"), plain)
                expected = self.run_tool(d, [b"plain"], options=(b"--replicates", b"1"))
                self.assertEqual(expected.err, [])
                expected_body = body(expected.report(SUMMARY))
                run = self.run_tool(d, GOOD + [b"odd"])
                self.assertEqual(run.status, 0, run.err)
                self.assertEqual(run.err, [w.format(d=d.decode()) for w in warnings])
                # Nothing from the file reaches a terminal as a control character.
                self.assertIsNone(re.search(rb"[\x00-\x09\x0b-\x1f\x7f-\xff]", run.raw_err))
                self.assertEqual(run.lines[len(GOOD)], expected.lines[0])
                self.assertEqual(len(run.lines), len(GOOD) + 3)
                self.expect_kept(run, good, summary=False)
                self.assertEqual(body(run.report(SUMMARY)),
                                 body(good.report(SUMMARY)) + expected_body)

    def test_names_with_awkward_characters(self):
        """A name is used byte for byte; problems name the file quoted safely, a
        line break as \\x0a."""
        names = [b"scan one.txt", b"it's \"quoted\".txt", b"line\nbreak.txt",
                 b"\xff\xfe latin1 \xe9.txt", b"-starts-with-dash", b"back\\slash"]
        good = self.baseline()
        d = self.directory(b"names", files=[])
        for name in names:
            shutil.copy(os.path.join(SAMPLES.encode(), GOOD[0]), os.path.join(d, name))
        run = self.run_tool(d, names)
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(run.lines, [good.lines[0]] * len(names) + CLOSING)

        os.remove(os.path.join(d, names[2]))
        run = self.run_tool(d, names)
        self.assertEqual(run.status, 1)
        self.assertEqual(run.lines[2], NOT_SCAN)
        self.assertEqual(run.err, ["kelmarin-batch: Cannot read the scan file "
                                   "'%s/line\\x0abreak.txt': No such file or directory"
                                   % d.decode()])


    def test_report_names_taken_by_what_is_not_a_plain_file(self):
        """A link, a FIFO or a device at a report's name is refused without being
        followed or waited on: the other report and the result lines are complete,
        the exit status is 1, and what a link points to is untouched."""
        outside = os.path.join(self.work, b"outside.txt")
        write(outside, b"precious")
        not_there = os.path.join(self.work, b"not-there.txt")
        link = "it is a symbolic link; a report is only written into a plain file"
        # (case, report, what takes its name, the reason)
        cases = [
            ("summary a link to a file outside", SUMMARY, lambda p: os.symlink(outside, p), link),
            ("plot a link to /dev/null", PLOT, lambda p: os.symlink(b"/dev/null", p), link),
            ("plot a link to a file not yet there", PLOT, lambda p: os.symlink(not_there, p),
             link),
            ("summary a FIFO nobody reads", SUMMARY, os.mkfifo,
             "it is a FIFO; a report is only written into a plain file"),
        ]
        good = self.baseline()
        for name, report, make, reason in cases:
            with self.subTest(name):
                d = self.directory(slug(name))
                path = os.path.join(d, report)
                make(path)
                taken = os.lstat(path)
                run = self.run_tool(d, GOOD)
                self.assertEqual(run.status, 1)
                title = "summary" if report == SUMMARY else "plot"
                self.assertEqual(run.err, ["kelmarin-batch: Cannot create the %s report '%s': %s"
                                           % (title, path.decode(), reason)])
                self.assertEqual(run.lines, good.lines)
                self.expect_kept(run, good, summary=report != SUMMARY, plot=report != PLOT)
                after = os.lstat(path)
                self.assertEqual((after.st_mode, after.st_ino), (taken.st_mode, taken.st_ino))
                self.assertEqual(read(outside), b"precious")
                self.assertFalse(os.path.lexists(not_there))

    def test_second_run_on_the_directory_and_a_killed_run(self):
        """While a run writes the reports of a directory, a second run there stops
        at once with exit status 1 and changes neither report; once the first is
        killed, its lock is gone and the next run completes."""
        good = self.baseline()
        d = self.directory(b"two_runs")
        first, reading, _ = self.start_held(d, [GOOD[0]] * 2000)

        second = self.run_tool(d, GOOD)
        self.assertEqual(second.status, 1)
        self.assertEqual(second.lines, [])
        self.assertEqual(second.err, [
            "kelmarin-batch: the run stopped: Another run is writing the reports in '%s'; this "
            "run stopped before reading any file and left both reports as they were."
            % d.decode()])

        first.kill()
        first.wait(timeout=120)
        # Emptied under the first run, the summary would now start with a hole of NUL bytes.
        summary = read(os.path.join(d, SUMMARY))
        self.assertTrue(summary.startswith(TITLE))
        self.assertEqual(body(summary), self.repeated_body(body(summary).count(b"\r\n")))

        third = self.run_tool(d, GOOD)
        self.assertEqual(third.status, 0, third.err)
        self.assertEqual(third.err, [])
        self.expect_kept(third, good)

    def test_stop_signal_while_the_result_lines_wait_for_a_reader(self):
        """SIGTERM reaches the run while it may be blocked on its output: it stops
        after a file, names that file, leaves whole report lines for the files
        before it, and exits with 143."""
        good = self.baseline()
        d = self.directory(b"stopped")
        names = [GOOD[0]] * 2000
        process, reading, err = self.start_held(d, names)
        process.send_signal(signal.SIGTERM)
        out = self.first_output
        while chunk := os.read(reading, 65536):
            out += chunk
        self.assertEqual(process.wait(timeout=120), 128 + signal.SIGTERM)

        message = read(err).decode().splitlines()
        self.assertEqual(len(message), 1, message)
        stop = re.fullmatch(r"kelmarin-batch: stopped by SIGTERM after file (\d+) of 2000, "
                            r"'st01_r1\.txt'; the reports are incomplete", message[0])
        self.assertIsNotNone(stop, message[0])
        done = int(stop.group(1))
        self.assertLess(done, len(names))
        self.assertEqual(body(read(os.path.join(d, SUMMARY))), self.repeated_body(done))
        self.assertEqual(len(read(os.path.join(d, PLOT)).splitlines()), done // 3)
        delivered = out.split(b"\n")
        self.assertEqual(delivered.pop(), b"")
        self.assertLessEqual(len(delivered), done)
        self.assertEqual(set(delivered), {good.lines[0]})

    def test_reader_of_the_result_lines_gone(self):
        """With nobody reading standard output the run goes on to its end: both
        reports are complete, and the exit status is 1 for the lines not
        delivered."""
        good = self.baseline()
        d = self.directory(b"reader_gone")
        reading, writing = os.pipe()
        os.close(reading)
        result = subprocess.run(self.command(d, GOOD), stdout=writing, stderr=subprocess.PIPE,
                                timeout=120, env=dict(os.environ, LC_ALL="C.UTF-8"))
        os.close(writing)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode().splitlines(), [
            "kelmarin-batch: cannot write the result lines: Broken pipe; the run went on to its "
            "end without them"])
        run = Run(0, b"", b"", d)
        self.assertEqual(after_title(run.report(SUMMARY)),
                         after_title(good.report(SUMMARY)).replace(good.directory, d))
        self.assertEqual(run.report(PLOT), good.report(PLOT))

    def test_standard_descriptors_closed_at_start(self):
        """A descriptor the tool starts without is never given to a report: the
        result lines and messages go nowhere, the reports are as always."""
        good = self.baseline()
        # (case, descriptors closed, a listed file that is missing)
        cases = [
            ("standard output closed", (1,), False),
            ("standard input closed", (0,), False),
            ("standard error closed, a file missing", (2,), True),
            ("all three closed", (0, 1, 2), False),
        ]
        for name, closed, missing in cases:
            with self.subTest(name):
                d = self.directory(slug(name))
                names = GOOD + [b"missing.txt"] if missing else GOOD
                run = self.run_tool(d, names, closed=closed)
                self.assertEqual(run.status, 1 if missing else 0)
                if 1 in closed:
                    self.assertEqual(run.lines, [])
                if 2 in closed:
                    self.assertEqual(run.err, [])
                self.assertEqual(after_title(run.report(SUMMARY)),
                                 after_title(good.report(SUMMARY)).replace(good.directory, d))
                self.assertEqual(run.report(PLOT), good.report(PLOT))

    def test_memory_on_huge_sparse_files(self):
        """Words of GiBs in sparse files are neither gathered nor read whole: the
        peak resident set stays within a few MiB of a normal run's."""
        header, data = sample_parts()
        head = b"\n".join(header) + b"\n"
        label = head.index(b"File label: ") + len(b"File label: ")
        full = head + b"\n".join(data[i % len(data)] for i in range(MAX_POINTS + 5)) + b"\n"
        nul_word = "a word of more than 1024 characters, '%s'..." % ("\\x00" * 40)
        ended = ("kelmarin-batch: warning: The data section of the scan file '{d}/huge' ended at "
                 "line %d by " + nul_word + "; the points after it were not measured.")
        # (case, the bytes before the hole, the hole, exit status, stderr)
        cases = [
            ("a header word of 1 GiB", head[:label], GIB, 1,
             ["kelmarin-batch: Cannot read the scan file '{d}/huge': its header holds a word "
              "of more than 65536 bytes, which no scan file has"]),
            ("a first word of 1 GiB", b"AIS", GIB, 0, []),
            ("a data section of 4 GiB of NUL bytes", head, 4 * GIB, 0,
             [ended % (HEADER_LINES + 1)]),
            ("4 GiB of NUL bytes after 10005 points", full, 4 * GIB, 0,
             [ended % (HEADER_LINES + MAX_POINTS + 6),
              "kelmarin-batch: warning: The scan file '{d}/huge' holds 10005 points; only the "
              "first 10000 were measured."]),
        ]
        status, err, normal = self.run_measured(self.directory(b"normal_memory"), GOOD)
        self.assertEqual((status, err), (0, []))
        bound = min(normal + 8 * 1024, 64 * 1024)
        for name, start, hole, status, err in cases:
            with self.subTest(name):
                d = self.directory(name.replace(" ", "_").encode())
                with open(os.path.join(d, b"huge"), "wb") as f:
                    f.write(start)
                    f.truncate(len(start) + hole)
                run = self.run_measured(d, GOOD + [b"huge"])
                self.assertEqual(run[:2], (status, [e.format(d=d.decode()) for e in err]))
                self.assertLessEqual(run[2], bound,
                                     "peak %d KiB, a normal run %d KiB" % (run[2], normal))

    def test_defaults_under_a_decimal_comma(self):
        """Under a locale whose decimal separator is ",", the default Vi and Vf
        are written with it: the run works and echoes them so."""
        locales = os.path.join(self.work, b"locales")
        os.mkdir(locales)
        # localedef may warn with exit status 1 about harmless details; the files are made.
        subprocess.run([b"localedef", b"-i", b"de_DE", b"-f", b"UTF-8",
                        os.path.join(locales, b"de_DE.UTF-8")], capture_output=True)
        self.assertTrue(os.path.isdir(os.path.join(locales, b"de_DE.UTF-8")))
        good = self.baseline()
        d = self.directory(b"comma")
        run = self.run_tool(d, GOOD, env={"LOCPATH": locales.decode(), "LC_ALL": "de_DE.UTF-8"})
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(run.err, [])
        self.assertEqual(run.lines, [line.replace(b".", b",") for line in good.lines])
        self.assertEqual(after_title(run.report(SUMMARY)),
                         after_title(good.report(SUMMARY)).replace(good.directory, d).replace(
                             b"Vi: 0.17   Vf: 0.66", b"Vi: 0,17   Vf: 0,66"))
        self.assertEqual(run.report(PLOT), good.report(PLOT))


if __name__ == "__main__":
    unittest.main()
