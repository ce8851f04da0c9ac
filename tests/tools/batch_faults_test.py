#!/usr/bin/env python3
"""kelmarin-batch run as a user would, on files and directories that go wrong.

Every case checks the exit status, both output streams and both reports: the
run must end as defined, name what went wrong and which file, and keep every
line it completed.  Needs KELMARIN_BATCH (the tool) and KELMARIN_SAMPLES (the
bundled samples) in the environment.  Under root, cases about permissions run
the tool as the user "nobody", since permissions do not stop root.
"""

import os
import random
import resource
import shutil
import signal
import subprocess
import tempfile
import unittest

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
NOBODY = 65534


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


def louder(line):
    """A data line whose current is ten times larger: a scan that read it would
    find another peak."""
    potential, current = line.split()
    return potential + b"\t" + b"%.6e" % (float(current) * 10)


class Run:
    def __init__(self, status, out, err, directory):
        self.status = status
        self.lines = out.split(b"\n")[:-1] if out.endswith(b"\n") else out.split(b"\n")
        self.err = err.decode("utf-8", "backslashreplace").splitlines()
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

    def run_tool(self, directory, names, ordinary_user=False, file_size_limit=None,
                 options=()):
        def limits():
            if file_size_limit is not None:
                # Past the limit a write fails with EFBIG instead of ending the process.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        extra = {}
        if ordinary_user and os.geteuid() == 0:
            extra = {"user": NOBODY, "group": NOBODY, "extra_groups": []}
        result = subprocess.run(
            [self.batch, b"--dir", directory, *options, b"--", *names],
            capture_output=True, timeout=120, preexec_fn=limits,
            env=dict(os.environ, LC_ALL="C.UTF-8"), **extra)
        return Run(result.returncode, result.stdout, result.stderr, directory)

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

        def full_disk(name):
            def make(d):
                os.remove(os.path.join(d, name))
                os.symlink(b"/dev/full", os.path.join(d, name))
            return make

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
            ("summary on a full disk", full_disk(SUMMARY),
             ["kelmarin-batch: Cannot write the summary report '{d}/KelmarinSummary.txt': "
              "No space left on device"], {"summary": False, "plot": True}, False, None),
            ("plot on a full disk", full_disk(PLOT),
             ["kelmarin-batch: Cannot write the plot report '{d}/KelmarinPlot.txt': "
              "No space left on device"], {"summary": True, "plot": False}, False, None),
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
        of plain shape; the good files before it keep their lines."""
        header, data = sample_parts()
        head = b"\n".join(header) + b"\n"
        extra = [louder(data[i % len(data)]) for i in range(100000 - len(data))]
        lines = data + extra
        first_points = head + b"\n".join(lines[:MAX_POINTS]) + b"\n"
        rng = random.Random(5)
        noise = bytes(rng.getrandbits(8) for _ in range(10 * MIB))
        nul_label = head.replace(b"File label: S1R1", b"File label: S1\0R1")
        cases = [
            ("10 MiB of random bytes", noise, b"Lab notes\n"),
            ("100000 data lines", head + b"\n".join(lines) + b"\n", first_points),
            ("the data on one line of more than 1 MiB", head + b" ".join(lines), first_points),
            ("a word of 1 MiB after the last pair", head + b"\n".join(data) + b"\n" + b"7" * MIB,
             head + b"\n".join(data) + b"\n"),
            ("1 MiB without white space after AIS", b"AIS" + b"x" * MIB, b"Lab notes\n"),
            ("a NUL byte in the file label", nul_label + b"\n".join(data),
             nul_label + b"\n".join(data) + b"\n"),
            ("a NUL byte ends the data",
             head + b"\n".join(data[:100]) + b"\n-0.5\0\t1e-9\n" + b"\n".join(extra[:50]),
             head + b"\n".join(data[:100])),
        ]
        good = self.baseline()
        for name, odd, plain in cases:
            with self.subTest(name):
                d = self.directory(name.replace(" ", "_").encode())
                write(os.path.join(d, b"odd"), odd)
                write(os.path.join(d, b"plain"), plain)
                expected = self.run_tool(d, [b"plain"], options=(b"--replicates", b"1"))
                expected_body = body(expected.report(SUMMARY))
                run = self.run_tool(d, GOOD + [b"odd"])
                self.assertEqual(run.status, 0, run.err)
                self.assertEqual(run.err, [])
                self.assertEqual(run.lines[len(GOOD)], expected.lines[0])
                self.assertEqual(len(run.lines), len(GOOD) + 3)
                self.expect_kept(run, good, summary=False)
                self.assertEqual(body(run.report(SUMMARY)),
                                 body(good.report(SUMMARY)) + expected_body)

    def test_names_with_awkward_characters(self):
        """A name is used byte for byte; problems name the file as it is written."""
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
        self.assertEqual(run.err, ["kelmarin-batch: Cannot read the scan file '%s/line"
                                   % d.decode(),
                                   "break.txt': No such file or directory"])


if __name__ == "__main__":
    unittest.main()
