#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch with its names in a list (--files-from, --null), and its
progress line, run as a user would.

A campaign of 100,000 names is far past what a command line can hold; the
tool must take it from a file and from standard input, one name a line or
NUL-separated, in order, with the names given after the option appended.  The
progress line must appear on a terminal (a pseudo-terminal here) and nowhere
else.  Needs KELMARIN_BATCH, KELMARIN_SAMPLES and KELMARIN_VERSION (the
project's version) in the environment.
"""

import os
import pty
import shutil
import subprocess
import tempfile
import unittest

from measured_run import run_measured

BATCH = os.environ.get("KELMARIN_BATCH", "")
SAMPLES = os.environ.get("KELMARIN_SAMPLES", "")
VERSION = os.environ.get("KELMARIN_VERSION", "")
SCANS = [b"st01_r1.txt", b"st01_r2.txt", b"st01_r3.txt",
         b"st02_r1.txt", b"st02_r2.txt", b"st02_r3.txt", b"st03_r1.txt"]
NOTES = b"z_notes.txt"
NOT_SCAN = b"Not scan data file"
CLOSING = [b" ", b"Job Complete"]
CAMPAIGN = 100000
# Only bounds a hang; a campaign takes seconds.
PATIENCE = 900


def read(path):
    with open(path, "rb") as f:
        return f.read()


def after_title(summary):
    """A summary report without its first line, which ends in the time of day."""
    return summary[summary.find(b"\r\n"):]


def screen(data):
    """The lines a terminal shows after `data`: CR goes to the start of the line,
    ESC [ K erases to its end, LF starts the next line."""
    lines, column = [bytearray()], 0
    i = 0
    while i < len(data):
        line = lines[-1]
        if data.startswith(b"\x1b[K", i):
            del line[column:]
            i += 3
            continue
        c = data[i:i + 1]
        if c == b"\r":
            column = 0
        elif c == b"\n":
            lines.append(bytearray())
            column = 0
        else:
            line[column:column + 1] = c
            column += 1
        i += 1
    return [bytes(line) for line in lines]


class BatchList(unittest.TestCase):
    def setUp(self):
        self.assertTrue(BATCH and SAMPLES and VERSION,
                        "KELMARIN_BATCH, KELMARIN_SAMPLES and KELMARIN_VERSION are needed")
        self.work = tempfile.mkdtemp(prefix="kelmarin-list-").encode()
        self.data = os.path.join(self.work, b"data")
        os.mkdir(self.data)
        for name in os.listdir(SAMPLES.encode()):
            if name.endswith(b".txt"):
                shutil.copy(os.path.join(SAMPLES.encode(), name), self.data)

    def tearDown(self):
        shutil.rmtree(self.work)

    def run_tool(self, arguments, stdin=b"", env=None):
        return subprocess.run(
            [BATCH, b"--dir", self.data, *arguments], input=stdin, capture_output=True,
            timeout=PATIENCE, env=dict(os.environ, LC_ALL="C.UTF-8", **(env or {})))

    def write_list(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_campaign_of_100000_names(self):
        """Seven scans spread over 100,000 names, the rest not scans: the result
        lines and both reports are those of the seven scans given as arguments,
        with one "Not scan data file" for every other name, in list order."""
        direct = self.run_tool([b"--", *SCANS])
        self.assertEqual(direct.returncode, 0, direct.stderr)
        scan_lines = direct.stdout.split(b"\n")[:len(SCANS)]
        summary = after_title(read(os.path.join(self.data, b"KelmarinSummary.txt")))
        plot = read(os.path.join(self.data, b"KelmarinPlot.txt"))

        # Two samples of three, the first at the start and the second at the end of the list;
        # the seventh scan comes from the command line, after the option.
        listed = SCANS[:3] + [NOTES] * (CAMPAIGN - 7) + SCANS[3:6]
        expected = (scan_lines[:3] + [NOT_SCAN] * (CAMPAIGN - 7) + scan_lines[3:]
                    + CLOSING + [b""])
        # Every sample of notes alone is flagged, in list order, and nothing else is said: the
        # first thousand in words, the rest counted, so that their sentences take no memory.
        samples_of_notes = (CAMPAIGN - 7) // 3
        flagged = b"".join(
            b"kelmarin-batch: warning: Sample %d, completed by '%s', is flagged: 'O2': a file that "
            b"is not a scan file takes a replicate's place; fewer kept replicates than the "
            b"settings ask for.\n" % (sample, NOTES)
            for sample in range(2, 2 + 1000)) + (
            b"kelmarin-batch: warning: %d more flagged files and samples are not listed here; "
            b"the flags columns of --details name every one.\n" % (samples_of_notes - 1000))
        lines = b"".join(name + b"\n" for name in listed)
        nul = b"".join(name + b"\0" for name in listed)
        cases = [
            ("a file, one name a line", [b"--files-from", self.write_list(b"list", lines)], b""),
            ("standard input, one name a line", [b"--files-from", b"-"], lines),
            ("standard input, NUL-separated", [b"--null", b"--files-from=-"], nul),
            ("a file, NUL-separated", [b"--files-from", self.write_list(b"nul", nul), b"--null"],
             b""),
        ]
        for name, options, stdin in cases:
            with self.subTest(name):
                os.remove(os.path.join(self.data, b"KelmarinSummary.txt"))
                result = self.run_tool([*options, SCANS[6]], stdin=stdin)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, flagged)
                self.assertEqual(result.stdout.split(b"\n"), expected)
                self.assertEqual(
                    after_title(read(os.path.join(self.data, b"KelmarinSummary.txt"))), summary)
                self.assertEqual(read(os.path.join(self.data, b"KelmarinPlot.txt")), plot)
        # The names are held, not the files' results: a small fraction of a GiB.
        status, peak_kib = run_measured(
            [BATCH, b"--dir", self.data, b"--files-from", self.write_list(b"list", lines)],
            os.path.join(self.work, b"measured.out"), os.path.join(self.work, b"measured.err"),
            dict(os.environ, LC_ALL="C.UTF-8"), PATIENCE)
        self.assertEqual(status, 0)
        self.assertLess(peak_kib, 64 * 1024)

    def test_names_only_a_list_can_hold(self):
        """Line feeds and CRs belong to a NUL-separated name; CR LF lists and
        empty lines work one name a line."""
        scan = read(os.path.join(self.data, SCANS[0]))
        for odd in [b"line\nfeed.txt", b"ends in CR\r"]:
            with open(os.path.join(self.data, odd), "wb") as f:
                f.write(scan)
        reference = self.run_tool([SCANS[0]]).stdout.split(b"\n")[0]
        cases = [
            ("NUL-separated", [b"--null", b"--files-from", b"-"],
             b"line\nfeed.txt\0ends in CR\r\0" + SCANS[0], [reference] * 3),
            ("CR LF and empty lines", [b"--files-from", b"-"],
             b"\r\n" + SCANS[0] + b"\r\n\r\n" + NOTES + b"\r\n",
             [reference, NOT_SCAN]),
        ]
        for name, options, stdin, lines in cases:
            with self.subTest(name):
                result = self.run_tool(options, stdin=stdin)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.split(b"\n"), lines + CLOSING + [b""])

    def test_lists_that_cannot_be_read(self):
        missing = os.path.join(self.work, b"missing")
        cases = [
            ("missing list", [b"--files-from", missing], b"",
             b"kelmarin-batch: cannot read the list of names '%s': No such file or directory\n"
             % missing),
            ("NUL bytes without --null", [b"--files-from", b"-"], SCANS[0] + b"\0" + SCANS[1],
             b"kelmarin-batch: cannot read the list of names standard input: line 1 holds a NUL "
             b"byte (names ended by NUL bytes need --null)\n"),
            ("--null without a list", [b"--null", SCANS[0]], b"",
             b"kelmarin-batch: option '--null' needs --files-from FILE\n"
             b"Try 'kelmarin-batch --help'.\n"),
        ]
        for name, options, stdin, message in cases:
            with self.subTest(name):
                result = self.run_tool(options, stdin=stdin)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, message)
                self.assertFalse(os.path.exists(os.path.join(self.data, b"KelmarinSummary.txt")))

    @staticmethod
    def environment(term):
        """The environment with TERM set to `term`, or without TERM for None."""
        environment = dict(os.environ, LC_ALL="C.UTF-8", TERM=term or "")
        if term is None:
            del environment["TERM"]
        return environment

    def run_on_terminal(self, arguments, stdout_on_terminal=False, term="xterm"):
        """Runs the tool with standard error on a pseudo-terminal (and standard
        output too, if asked); returns the terminal's bytes and standard output."""
        master, slave = pty.openpty()
        try:
            process = subprocess.Popen(
                [BATCH, b"--dir", self.data, *arguments], stdin=subprocess.DEVNULL,
                stdout=slave if stdout_on_terminal else subprocess.PIPE, stderr=slave,
                env=self.environment(term))
            os.close(slave)
            terminal = bytearray()
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # EIO: every writer has closed the terminal
                    break
                if not chunk:
                    break
                terminal += chunk
            out = b"" if stdout_on_terminal else process.stdout.read()
            self.assertEqual(process.wait(timeout=PATIENCE), 0)
            if not stdout_on_terminal:
                process.stdout.close()
        finally:
            os.close(master)
        return bytes(terminal), out

    def test_progress_only_on_a_terminal(self):
        names = [name for name in sorted(os.listdir(self.data)) if name.endswith(b".txt")]
        plain = self.run_tool(names)
        self.assertEqual(plain.returncode, 0)
        self.assertEqual(plain.stderr, b"", "no progress into a pipe")
        results = plain.stdout

        terminal, out = self.run_on_terminal(names)
        self.assertEqual(out, results)
        self.assertTrue(terminal.startswith(b"\r0 of %d files, " % len(names)), terminal)
        self.assertTrue(terminal.endswith(b"\r\x1b[K"), terminal)
        self.assertEqual(screen(terminal), [b""], "the line is gone at the end")

        # Sharing the terminal, the results scroll and the line stays below them until erased.
        terminal, _ = self.run_on_terminal(names, stdout_on_terminal=True)
        self.assertIn(b"0 of %d files, " % len(names), terminal)
        self.assertEqual(screen(terminal), results.split(b"\n"))

        for name, options, term in [("--quiet", [b"--quiet"], "xterm"),
                                    ("a terminal that cannot erase", [], "dumb"),
                                    ("a terminal of unknown kind", [], None)]:
            with self.subTest(name):
                terminal, out = self.run_on_terminal([*options, *names], term=term)
                self.assertEqual(terminal, b"")
                self.assertEqual(out, results)

        with open(os.path.join(self.work, b"err"), "wb") as err:
            result = subprocess.run([BATCH, b"--dir", self.data, *names], stdout=subprocess.PIPE,
                                    stderr=err, timeout=PATIENCE,
                                    env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertEqual(result.stdout, results)
        self.assertEqual(read(os.path.join(self.work, b"err")), b"", "no progress into a file")

    def test_version(self):
        result = subprocess.run([BATCH, "--version"], capture_output=True, timeout=PATIENCE)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"kelmarin-batch %s\n" % VERSION.encode())


if __name__ == "__main__":
    unittest.main()
