#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch writing its outputs where a hostile or careless user points them.

Each case lays out a tree, takes a snapshot of every entry in it (kind, bytes of
plain files, target of links), runs the tool, and compares: every entry outside
the outputs the case expects must be as it was, no temporary file may remain,
and the exit status and the message must say what happened.  Needs
KELMARIN_BATCH (the tool), KELMARIN_SAMPLES (the bundled samples) and
KELMARIN_PLOTS ("1" when the tool was built with plots) in the environment.
"""

import fcntl
import os
import pty
import re
import resource
import shutil
import signal
import stat
import subprocess
import tempfile
import unittest

BATCH = os.environ.get("KELMARIN_BATCH", "")
SAMPLES = os.environ.get("KELMARIN_SAMPLES", "")
HAS_PLOTS = os.environ.get("KELMARIN_PLOTS", "") == "1"
LISTED = ["st01_r1.txt", "st01_r2.txt", "st01_r3.txt"]
REPORTS = ["d/KelmarinSummary.txt", "d/KelmarinPlot.txt"]
HANG = 600  # seconds: only bounds a hang
CLOSED = object()
TEMPORARY = re.compile(r"(^|/)\.kelmarin-[0-9a-f]+\.tmp$")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def sample(name):
    return read(os.path.join(SAMPLES, name))


def snapshot(root):
    """Every entry under root by its path relative to root: its kind and, for a
    plain file, its bytes; for a link, where it points.  FIFOs are never opened."""
    seen = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(top, name)
            info = os.lstat(path)
            relative = os.path.relpath(path, root)
            if stat.S_ISREG(info.st_mode):
                seen[relative] = ("file", read(path))
            elif stat.S_ISLNK(info.st_mode):
                seen[relative] = ("link", os.readlink(path))
            else:
                seen[relative] = (stat.S_IFMT(info.st_mode),)
    return seen


def scans_in(root, directory="d", names=LISTED):
    for name in names:
        write(os.path.join(root, directory, name), sample(name))


def old_reports(root):
    """Reports of an earlier run, which a run that touches nothing leaves."""
    for report in REPORTS:
        write(os.path.join(root, report), b"an earlier run's report\r\n")


class Case:
    """One hostile case: `setup(root)` lays out the tree, `arguments` follow the
    tool (run in root), `outputs` are the paths the run may write, `status` the
    exit status and `said` a pattern that standard error must hold."""

    def __init__(self, name, setup, arguments, status, outputs=(), said=None, check=None,
                 stdin=subprocess.DEVNULL, plots=False, limit=None):
        self.name = name
        self.setup = setup
        self.arguments = arguments
        self.status = status
        self.outputs = set(outputs)
        self.said = said
        self.check = check
        self.stdin = stdin
        self.plots = plots
        self.limit = limit


def files_too_large(limit):
    """Before the tool starts: no file grows past `limit` bytes.  SIGXFSZ is left at its
    default, which ends the process: the tool itself must turn it away, so that a write
    past the limit fails with EFBIG as on a full disk."""
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return limited


class OutputSafetyTest(unittest.TestCase):

    def setUp(self):
        self.assertTrue(os.access(BATCH, os.X_OK), "KELMARIN_BATCH must name the tool")
        self.work = tempfile.mkdtemp(prefix="kelmarin-outputs-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def run_tool(self, root, arguments, stdin=subprocess.DEVNULL, limit=None):
        """Runs the tool in root; stdin CLOSED starts it with standard input closed."""
        closed = stdin is CLOSED
        return subprocess.run(
            [BATCH] + arguments, cwd=root, stdin=None if closed else stdin,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=HANG,
            preexec_fn=(lambda: os.close(0)) if closed else files_too_large(limit) if limit
            else None)

    def check_case(self, case):
        root = os.path.join(self.work, re.sub(r"[^A-Za-z0-9]+", "_", case.name))
        os.makedirs(root)
        case.setup(root)
        before = snapshot(root)
        run = self.run_tool(root, case.arguments, case.stdin, case.limit)
        after = snapshot(root)
        err = run.stderr.decode("utf-8", "backslashreplace")
        self.assertEqual(run.returncode, case.status, err)
        if case.said is not None:
            self.assertRegex(err, case.said)
        # A message never carries a raw control byte from a name.
        self.assertIsNone(re.search(r"[\x00-\x09\x0b-\x1f\x7f]", err), err)
        self.assertEqual([p for p in after if TEMPORARY.search(p)], [])
        for path in set(before) | set(after):
            if path not in case.outputs:
                self.assertEqual(after.get(path), before.get(path), path)
        if case.check is not None:
            case.check(self, root, before, after)

    def check_table(self, cases):
        for case in cases:
            if case.plots and not HAS_PLOTS:
                continue
            with self.subTest(case=case.name):
                self.check_case(case)

    def test_outputs_that_would_replace_what_the_run_reads_or_reports(self):
        """Refused on the command line (exit 2) before anything is opened."""
        def tree(root):
            scans_in(root)
            old_reports(root)
            write(os.path.join(root, "elsewhere.txt"), sample("st01_r1.txt"))
            os.symlink("d/st01_r1.txt", os.path.join(root, "link_to_scan"))
        listed = ["--dir", "d"] + LISTED
        self.check_table([
            Case("details at a listed scan", tree, ["--details", "d/st01_r2.txt"] + listed, 2,
                 said=r"--details 'd/st01_r2.txt' is the listed file 'st01_r2.txt'"),
            Case("details at a listed scan by another way", tree,
                 ["--details", "./d/../d/st01_r3.txt"] + listed, 2,
                 said=r"is the listed file 'st01_r3.txt'"),
            Case("details at a link to a listed scan", tree,
                 ["--details", "link_to_scan"] + listed, 2,
                 said=r"is the listed file 'st01_r1.txt'"),
            Case("details at the summary report", tree,
                 ["--details", "d/KelmarinSummary.txt"] + listed, 2,
                 said=r"is the summary report 'd/KelmarinSummary.txt'"),
            Case("details at the plot report", tree,
                 ["--details", "d/KelmarinPlot.txt"] + listed, 2,
                 said=r"is the plot report"),
            Case("details at a listed file not there yet", tree,
                 ["--details", "d/later.txt", "--dir", "d", "later.txt"], 2,
                 said=r"is the listed file 'later.txt'"),
            Case("details with the plots at a listed scan", tree,
                 ["--details", "d/st01_r2.txt", "--plots", "p"] + listed, 2, plots=True,
                 said=r"is the listed file"),
        ])

    def test_runs_without_files(self):
        """A run over nothing is a command-line error that touches nothing."""
        def tree(root):
            scans_in(root)
            old_reports(root)
            write(os.path.join(root, "empty.list"), b"")
        self.check_table([
            Case("empty list", tree, ["--dir", "d", "--files-from", "empty.list"], 2,
                 said=r"the list of names 'empty.list' holds no names"),
            Case("empty list with plots", tree,
                 ["--dir", "d", "--plots", "p", "--files-from", "empty.list"], 2, plots=True,
                 said=r"holds no names"),
            Case("standard input empty", tree,
                 ["--dir", "d", "--details", "t.csv", "--files-from", "-"], 2,
                 said=r"the list of names standard input holds no names"),
            Case("standard input closed", tree,
                 ["--dir", "d", "--details", "t.csv", "--files-from", "-"], 2,
                 said=r"the list of names standard input holds no names", stdin=CLOSED),
        ])

    def test_final_names_that_are_not_plain_files(self):
        """Refused and named, exit 1; the other outputs are still written and
        nothing behind a link changes."""
        def details_link(root):
            scans_in(root)
            write(os.path.join(root, "other", "victim.csv"), b"precious")
            os.symlink("other/victim.csv", os.path.join(root, "t.csv"))

        def details_fifo(root):
            scans_in(root)
            os.mkfifo(os.path.join(root, "t.csv"))

        def picture_links(root):
            scans_in(root)
            write(os.path.join(root, "other", "victim.png"), b"precious")
            os.makedirs(os.path.join(root, "p"))
            os.symlink("../other/victim.png", os.path.join(root, "p", "st01_r1.txt.png"))
            os.symlink("../other/victim.png", os.path.join(root, "p", "profile.png"))

        def picture_fifo(root):
            scans_in(root)
            os.makedirs(os.path.join(root, "p"))
            os.mkfifo(os.path.join(root, "p", "st01_r2.txt.png"))

        def dangling_plots(root):
            scans_in(root)
            os.symlink("nowhere", os.path.join(root, "p"))

        def details_written(test, root, before, after):
            test.assertTrue(read(os.path.join(root, "t.csv")).startswith(b"position,file,"))

        def pictures_written(names):
            def check(test, root, before, after):
                for name in names:
                    test.assertTrue(read(os.path.join(root, "p", name)).startswith(b"\x89PNG"))
            return check

        listed = ["--dir", "d"] + LISTED
        self.check_table([
            Case("details at a link", details_link, ["--details", "t.csv"] + listed, 1,
                 outputs=REPORTS,
                 said=r"Cannot create the details table 't.csv': it is a symbolic link"),
            Case("details at a FIFO without a reader", details_fifo,
                 ["--details", "t.csv"] + listed, 1, outputs=REPORTS,
                 said=r"Cannot create the details table 't.csv': it is a FIFO"),
            Case("pictures at links", picture_links, ["--plots", "p"] + listed, 1, plots=True,
                 outputs=REPORTS + ["p/st01_r2.txt.png", "p/st01_r3.txt.png"],
                 said=r"Cannot create the picture 'p/st01_r1.txt.png': it is a symbolic link",
                 check=pictures_written(["st01_r2.txt.png", "st01_r3.txt.png"])),
            Case("picture at a FIFO without a reader, details beside", picture_fifo,
                 ["--plots", "p", "--details", "t.csv"] + listed, 1, plots=True,
                 outputs=REPORTS + ["t.csv", "p/st01_r1.txt.png", "p/st01_r3.txt.png",
                                    "p/profile.png"],
                 said=r"Cannot create the picture 'p/st01_r2.txt.png': it is a FIFO",
                 check=lambda test, root, before, after: (
                     details_written(test, root, before, after),
                     pictures_written(["st01_r1.txt.png", "profile.png"])(
                         test, root, before, after))),
            Case("plots at a dangling link", dangling_plots, ["--plots", "p"] + listed, 1,
                 plots=True, outputs=REPORTS,
                 said=r"Cannot create the directory of the pictures 'p': it is a symbolic link "
                      r"to a place that does not exist"),
        ])

    def test_pictures_among_the_scans(self):
        """Pictures drawn into the scans' own directory take other names than the
        listed files there."""
        def tree(root):
            for name, source in (("s", "st01_r1.txt"), ("s.png", "st01_r2.txt"),
                                 ("profile.png", "st01_r3.txt")):
                write(os.path.join(root, "c", name), sample(source))

        def renamed(test, root, before, after):
            new = sorted(p for p in after if p not in before)
            test.assertEqual(new, ["c/KelmarinPlot.txt", "c/KelmarinSummary.txt",
                                   "c/profile-2.png", "c/profile.png.png", "c/s-2.png",
                                   "c/s.png.png"])

        self.check_table([
            Case("plots into the scans' directory", tree,
                 ["--dir", "c", "--plots", "c", "s", "s.png", "profile.png"], 0, plots=True,
                 outputs=["c/KelmarinPlot.txt", "c/KelmarinSummary.txt", "c/profile-2.png",
                          "c/profile.png.png", "c/s-2.png", "c/s.png.png"],
                 check=renamed),
        ])

    def test_full_disk(self):
        """A write that fails leaves no cut output: the old details table stays
        as it was and no picture is left half written."""
        def tree(root):
            scans_in(root)
            write(os.path.join(root, "t.csv"), b"an earlier table\r\n")

        def nothing_cut(test, root, before, after):
            test.assertEqual(read(os.path.join(root, "t.csv")), b"an earlier table\r\n")
            pictures = os.path.join(root, "p")
            if os.path.isdir(pictures):
                test.assertEqual(os.listdir(pictures), [])

        arguments = ["--details", "t.csv", "--dir", "d"] + LISTED
        self.check_table([
            Case("details on a full disk", tree, arguments, 1, outputs=REPORTS,
                 said=r"Cannot write the details table 't.csv': File too large",
                 limit=300, check=nothing_cut),
            Case("details and pictures on a full disk", tree, ["--plots", "p"] + arguments, 1,
                 plots=True, outputs=REPORTS + ["p"], limit=300, check=nothing_cut,
                 said=r"Cannot write the picture 'p/st01_r1.txt.png': File too large"),
        ])

    def test_earlier_peaks_table(self):
        """A peaks table of an earlier run never stands beside reports of another without a
        word: a run that writes none, or whose own fails, removes a plain file there and
        says so; anything else there is named and left alone."""
        def tree(root):
            scans_in(root)
            write(os.path.join(root, "d", "KelmarinPeaks.csv"), b"an earlier table\r\n")

        def linked(root):
            scans_in(root)
            write(os.path.join(root, "other", "victim.csv"), b"precious")
            os.symlink("../other/victim.csv", os.path.join(root, "d", "KelmarinPeaks.csv"))

        def removed(test, root, before, after):
            test.assertNotIn("d/KelmarinPeaks.csv", after)

        listed = ["--dir", "d"] + LISTED
        self.check_table([
            Case("oxygen alone", tree, listed, 0, outputs=REPORTS + ["d/KelmarinPeaks.csv"],
                 said=r"warning: The peaks table 'd/KelmarinPeaks\.csv' of an earlier run was "
                      r"removed, as this run writes none", check=removed),
            Case("oxygen alone, a link at the table's name", linked, listed, 0, outputs=REPORTS,
                 said=r"warning: 'd/KelmarinPeaks\.csv' was left as it is, it is a symbolic "
                      r"link"),
            Case("a second analyte on a full disk", tree, ["--peak", "H:0.97:1.30"] + listed, 1,
                 outputs=REPORTS + ["d/KelmarinPeaks.csv"], limit=300, check=removed,
                 said=r"Cannot write the peaks table 'd/KelmarinPeaks\.csv': File too large"
                      r"(.|\n)*warning: The peaks table 'd/KelmarinPeaks\.csv' of an earlier "
                      r"run was removed, as this run's peaks table could not be written"),
        ])

    def test_report_that_cannot_be_opened(self):
        """A report refused at the start keeps an earlier run's lines: the run goes on with
        the other report, but writes none of its other outputs, and says so."""
        def tree(root):
            scans_in(root)
            old_reports(root)
            write(os.path.join(root, "other", "victim.txt"), b"precious")
            os.remove(os.path.join(root, "d", "KelmarinSummary.txt"))
            os.symlink("../other/victim.txt", os.path.join(root, "d", "KelmarinSummary.txt"))
            write(os.path.join(root, "d", "KelmarinPeaks.csv"), b"an earlier table\r\n")
            write(os.path.join(root, "t.csv"), b"an earlier details table\r\n")

        def plot_written(test, root, before, after):
            # The time and Aux1 of the sample's last scan, st01_r3.txt.
            test.assertTrue(read(os.path.join(root, "d", "KelmarinPlot.txt")).startswith(
                b"9:45:20 AM\tSt01\t"))

        listed = ["--dir", "d"] + LISTED
        withheld = (r"Cannot create the summary report 'd/KelmarinSummary\.txt': it is a "
                    r"symbolic link(.|\n)*The peaks table 'd/KelmarinPeaks\.csv' was not "
                    r"written, since a report could not be(.|\n)*")
        self.check_table([
            Case("with a second analyte and the details table", tree,
                 ["--peak", "H:0.97:1.30", "--details", "t.csv"] + listed, 1,
                 outputs=["d/KelmarinPlot.txt"], check=plot_written,
                 said=withheld + r"The details table 't\.csv' was not written, since a report "
                                 r"could not be"),
            Case("with the details table and the pictures", tree,
                 ["--peak", "H:0.97:1.30", "--details", "t.csv", "--plots", "p"] + listed, 1,
                 plots=True, outputs=["d/KelmarinPlot.txt"], check=plot_written,
                 said=withheld + r"The details table 't\.csv' and the pictures of 'p' were "
                                 r"not written"),
        ])

    def test_details_in_the_plots_directory(self):
        """--details may name a file in the directory that --plots creates."""
        def tree(root):
            scans_in(root)

        def both_written(test, root, before, after):
            test.assertTrue(read(os.path.join(root, "p", "t.csv")).startswith(b"position,file,"))
            test.assertTrue(read(os.path.join(root, "p", "profile.png")).startswith(b"\x89PNG"))

        self.check_table([
            Case("details inside the pictures' new directory", tree,
                 ["--plots", "p", "--details", "p/t.csv", "--dir", "d"] + LISTED, 0, plots=True,
                 outputs=REPORTS + ["p", "p/t.csv", "p/profile.png"] +
                 ["p/%s.png" % name for name in LISTED], check=both_written),
        ])

    def test_directory_renamed_during_the_run(self):
        """The temporary files go with their directory: a run whose directory is renamed
        part-way gives its tables their names in the directory's new place and leaves no
        temporary file anywhere."""
        names = [LISTED[k % 3] for k in range(2000)]
        root = os.path.join(self.work, "renamed")
        scans_in(root)
        write(os.path.join(root, "names"), "\n".join(names).encode())
        # The result lines go into a pipe of one page, read only once the directory is
        # renamed: the run cannot finish before, and its first line says it has begun.
        reading, writing = os.pipe()
        self.addCleanup(os.close, reading)
        fcntl.fcntl(writing, fcntl.F_SETPIPE_SZ, 4096)
        # Standard error into a file: the files read after the rename fill more than a pipe.
        with open(os.path.join(self.work, "renamed.err"), "wb") as errors:
            run = subprocess.Popen(
                [BATCH, "--peak", "H:0.97:1.30", "--details", "d/t.csv", "--dir", "d",
                 "--files-from", "names"], cwd=root, stdout=writing, stderr=errors,
                env=dict(os.environ, LC_ALL="C.UTF-8"))
        os.close(writing)
        self.addCleanup(lambda: run.poll() is None and run.kill())
        self.assertEqual(len(os.read(reading, 1)), 1)
        os.rename(os.path.join(root, "d"), os.path.join(root, "e"))
        while os.read(reading, 65536):
            pass
        status = run.wait(timeout=HANG)
        err = read(os.path.join(self.work, "renamed.err")).decode("utf-8", "backslashreplace")
        self.assertEqual(status, 1, err)
        self.assertIn("Cannot read the scan file 'd/st01_r", err)
        after = snapshot(root)
        self.assertEqual([p for p in after if TEMPORARY.search(p)], [])
        for table in ("e/t.csv", "e/KelmarinPeaks.csv"):
            self.assertTrue(read(os.path.join(root, table)).startswith(b"position,file,"), table)

    def test_names_in_messages_and_result_lines(self):
        """Control bytes of a name reach no message raw; in the result lines they
        are escaped on a terminal only."""
        def tree(root):
            scans_in(root)
        self.check_table([
            Case("missing scan named with a CR", tree, ["--dir", "d", "s.txt\r"], 1,
                 outputs=REPORTS, said=r"Cannot read the scan file 'd/s\.txt\\x0d'"),
            Case("missing scan named with an escape sequence", tree,
                 ["--dir", "d", "\x1b[2Js.txt"], 1, outputs=REPORTS,
                 said=r"Cannot read the scan file 'd/\\x1b\[2Js\.txt'"),
        ])

        root = os.path.join(self.work, "label")
        label = b"S1\x1b[2JR1"
        write(os.path.join(root, "d", "a.txt"),
              sample("st01_r1.txt").replace(b"File label: S1R1", b"File label: " + label, 1))
        piped = self.run_tool(root, ["--dir", "d", "a.txt"])
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertTrue(piped.stdout.startswith(label + b"   "), piped.stdout)

        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        with open(os.path.join(root, "tty.err"), "wb") as errors:
            process = subprocess.Popen([BATCH, "--quiet", "--dir", "d", "a.txt"], cwd=root,
                                       stdin=subprocess.DEVNULL, stdout=terminal, stderr=errors,
                                       env=dict(os.environ, LC_ALL="C.UTF-8"))
        os.close(terminal)
        shown = b""
        while True:
            try:
                piece = os.read(controller, 4096)
            except OSError:  # the terminal's other side closed
                break
            if not piece:
                break
            shown += piece
        self.assertEqual(process.wait(timeout=HANG), 0)
        self.assertTrue(shown.startswith(b"S1\\x1b[2JR1   "), shown)
        self.assertNotIn(b"\x1b", shown)

    def test_command_line(self):
        def tree(root):
            scans_in(root)
            old_reports(root)
        listed = ["--dir", "d"] + LISTED
        self.check_table([
            Case("smoothing that is no number", tree, ["--smoothing", "x"] + listed, 1,
                 outputs=REPORTS,
                 said=r"the run stopped: --smoothing: 'x' is not a valid integer value"),
            Case("replicates that are no number", tree, ["--replicates", "x"] + listed, 1,
                 said=r"the run stopped: --replicates: 'x' is not a valid integer value"),
            Case("details to standard output", tree, ["--details", "-"] + listed, 2,
                 said=r"option '--details' takes no '-': standard output carries the result"),
            Case("details twice", tree,
                 ["--details", "a.csv", "--details", "b.csv"] + listed, 2,
                 said=r"option '--details' is given twice"),
            Case("plots twice", tree, ["--plots", "p", "--plots=q"] + listed, 2, plots=True,
                 said=r"option '--plots' is given twice"),
        ])

    def test_run_refused_by_the_lock_leaves_the_details_table(self):
        """A second run refused by the reports' lock touches none of its outputs:
        the first run's table ends as that run alone writes it."""
        names = [LISTED[k % 3] for k in range(2000)]
        alone = os.path.join(self.work, "alone")
        scans_in(alone)
        write(os.path.join(alone, "names"), "\n".join(names).encode())
        command = ["--details", "lock.csv", "--dir", "d", "--files-from", "names"]
        self.assertEqual(self.run_tool(alone, command).returncode, 0)

        held = os.path.join(self.work, "held")
        scans_in(held)
        write(os.path.join(held, "names"), "\n".join(names).encode())
        # The result lines go into a pipe of one page that is read only once the second
        # run is over: the first run cannot finish meanwhile, and its first line says it
        # holds the lock.
        reading, writing = os.pipe()
        self.addCleanup(os.close, reading)
        fcntl.fcntl(writing, fcntl.F_SETPIPE_SZ, 4096)
        first = subprocess.Popen([BATCH] + command, cwd=held, stdout=writing,
                                 stderr=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C.UTF-8"))
        os.close(writing)
        self.addCleanup(lambda: first.poll() is None and first.kill())
        self.assertEqual(len(os.read(reading, 1)), 1)

        # The first run may still be writing its reports and its table's temporary file.
        def untouched():
            return {path: entry for path, entry in snapshot(held).items()
                    if path not in REPORTS and not TEMPORARY.search(path)}
        before = untouched()
        second = self.run_tool(held, command)
        self.assertEqual(second.returncode, 1)
        self.assertIn(b"Another run is writing the reports", second.stderr)
        self.assertEqual(untouched(), before)
        self.assertNotIn("lock.csv", before)

        while os.read(reading, 65536):
            pass
        self.assertEqual(first.wait(timeout=HANG), 0)
        self.assertEqual(read(os.path.join(held, "lock.csv")),
                         read(os.path.join(alone, "lock.csv")))
        self.assertEqual([p for p in snapshot(held) if TEMPORARY.search(p)], [])


if __name__ == "__main__":
    unittest.main()
