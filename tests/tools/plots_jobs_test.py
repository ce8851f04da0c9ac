#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kelmarin-batch --plots with more than one job, whose scan pictures are drawn by processes of
their own (kelmarin-batch-draw, beside the plots module).

- --jobs 1, 2 and 3 give the same exit status, result lines, standard error and pictures, byte
  for byte, with a second analyte, a calibration, baselines, a --peak row the run cannot take, a
  file listed twice and a picture whose name is taken by a directory;
- a SIGINT sent to the whole process group while the drawing processes hold pictures stops the
  run between two files as with one job: the pictures of the files done are written, and the
  drawing processes, which the signal does not end, give them back;
- drawing processes that end before they draw (killed, or exiting) are named, each picture they
  held is a problem, the run draws the rest itself and goes on to the profile.

After every run, no process started from the copied installation is left. The runs that hold
drawing processes use a copy of the tool, its module and a drawing program of the test's own,
so that they can be held or made to fail.

Environment: KELMARIN_BATCH (the tool, with kelmarin-batch-plots.so and kelmarin-batch-draw
beside it) and KELMARIN_SAMPLES (the bundled samples).
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

BATCH = os.environ.get("KELMARIN_BATCH", "")
SAMPLES = os.environ.get("KELMARIN_SAMPLES", "")
HANG = 600  # seconds: only bounds a hang
SAMPLE_NAMES = ["st01_r1.txt", "st01_r2.txt", "st01_r3.txt", "st02_r1.txt",
                "st02_r2.txt", "st02_r3.txt", "st03_r1.txt", "st03_r2.txt",
                "st03_r3.txt", "z_notes.txt"]
SCANS = [name for name in SAMPLE_NAMES if name.startswith("st")]
# The tool starts no more drawing processes than it has processors: with one, it draws itself.
CORES = len(os.sched_getaffinity(0))


def environment():
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["LC_ALL"] = "C.UTF-8"
    return env


def files_under(root):
    """Every plain file under root by its path relative to root, with its bytes."""
    found = {}
    for top, _, names in os.walk(root):
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def processes_from(directory):
    """The processes whose command line names something in `directory`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                if os.fsencode(directory) in f.read():
                    found.append(int(entry))
        except OSError:
            pass
    return found


def wait_until(condition, what):
    """Polls `condition`: what it waits for is an event of the run, never an amount of time."""
    deadline = time.monotonic() + HANG
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("never happened: " + what)
        time.sleep(0.01)


class PlotsWithJobs(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelmarin-plots-jobs-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def samples(self):
        directory = os.path.join(self.work, "d")
        shutil.rmtree(directory, ignore_errors=True)
        shutil.copytree(SAMPLES, directory)
        for report in ("KelmarinSummary.txt", "KelmarinPlot.txt"):
            if os.path.exists(os.path.join(directory, report)):
                os.remove(os.path.join(directory, report))
        return directory

    def install(self, drawing_program=None):
        """The tool, its module and its drawing program copied into a directory of
        their own, or with `drawing_program` (a script's text) as the drawing program."""
        directory = os.path.join(self.work, "bin")
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
        built = os.path.dirname(BATCH)
        for name in ("kelmarin-batch", "kelmarin-batch-plots.so", "kelmarin-batch-draw"):
            shutil.copy(os.path.join(built, name), directory)
        if drawing_program is not None:
            program = os.path.join(directory, "kelmarin-batch-draw")
            with open(program, "w") as f:
                f.write("#!/bin/sh\n" + drawing_program)
            os.chmod(program, 0o755)
        self.addCleanup(self.assert_none_left, directory)
        return os.path.join(directory, "kelmarin-batch")

    def assert_none_left(self, directory):
        self.assertEqual(processes_from(directory), [])

    def run_tool(self, arguments, program=BATCH):
        return subprocess.run([program] + arguments, env=environment(), capture_output=True,
                              timeout=HANG)

    def one_job_pictures(self, names):
        """The pictures --jobs 1 draws of `names`, in a directory of their own."""
        pictures = os.path.join(self.work, "one-job")
        run = self.run_tool(["--jobs", "1", "--plots", pictures, "--dir", self.samples()]
                            + names)
        self.assertEqual(run.returncode, 0, run.stderr)
        return files_under(pictures)

    def test_the_same_for_every_jobs_count(self):
        outcomes = {}
        for jobs in (1, 2, 3):
            directory = self.samples()
            pictures = os.path.join(self.work, "p")
            shutil.rmtree(pictures, ignore_errors=True)
            os.makedirs(os.path.join(pictures, "st02_r2.txt.png"))
            run = self.run_tool(["--jobs", str(jobs), "--peak", "HS-:0.97:1.30",
                                 "--peak", "Mn:2.1:2.4", "--peak", "O2:0.2:0.5",
                                 "--slope", "HS-:2.5:0.4", "--baseline", "HS-:exponential",
                                 "--baseline", "O2:linear", "--plots", pictures,
                                 "--dir", directory] + SAMPLE_NAMES + ["st01_r1.txt"])
            outcomes[jobs] = (run.returncode, run.stdout, run.stderr, files_under(pictures))
        status, _, errors, written = outcomes[1]
        # The cases are really there: a picture that cannot be written, a row not taken.
        self.assertEqual(status, 1)
        self.assertIn(b"st02_r2.txt.png", errors)
        self.assertIn(b"warning:", errors)
        self.assertIn("st01_r1.txt-2.png", written)
        self.assertIn("profile-HS-.png", written)
        for jobs in (2, 3):
            self.assertEqual(outcomes[jobs][:3], outcomes[1][:3], "--jobs %d" % jobs)
            self.assertEqual(sorted(outcomes[jobs][3]), sorted(written), "--jobs %d" % jobs)
            for name, data in written.items():
                self.assertTrue(outcomes[jobs][3][name] == data, "--jobs %d: %s" % (jobs, name))

    @unittest.skipIf(CORES < 2, "one processor: the tool draws its pictures itself")
    def test_stop_while_pictures_are_drawn(self):
        """Both drawing processes are stopped (SIGSTOP) once the run has started them, which
        it does at its second picture, and go on after the SIGINT: the run, which cannot hand
        them more than two pictures each, stops between two files with pictures out."""
        program = self.install()
        drawing = os.fsencode(os.path.join(os.path.dirname(program), "kelmarin-batch-draw"))

        def drawing_processes():
            found = []
            for pid in processes_from(os.path.dirname(program)):
                try:
                    with open("/proc/%d/cmdline" % pid, "rb") as f:
                        if f.read().split(b"\0")[0] == drawing:
                            found.append(pid)
                except OSError:
                    pass
            return found

        names = SCANS + SCANS  # 18 files: more than the drawing processes can hold
        directory = self.samples()
        pictures = os.path.join(self.work, "p")
        tool = subprocess.Popen([program, "--jobs", "2", "--plots", pictures, "--dir", directory]
                                + names, env=environment(), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True)
        try:
            wait_until(lambda: len(drawing_processes()) == 2, "two drawing processes started")
            held = drawing_processes()
            for pid in held:
                os.kill(pid, signal.SIGSTOP)
            # As a terminal sends it: to the tool and its drawing processes alike.
            os.killpg(tool.pid, signal.SIGINT)
            for pid in held:
                os.kill(pid, signal.SIGCONT)
            out, err = tool.communicate(timeout=HANG)
        finally:
            if tool.poll() is None:
                tool.kill()
                tool.wait()
        self.assertEqual(tool.returncode, 128 + signal.SIGINT, err)
        stop = re.search(rb"kelmarin-batch: stopped by SIGINT after file (\d+) of %d, "
                         rb"'[^']*'; the reports are incomplete\n" % len(names), err)
        self.assertIsNotNone(stop, err)
        done = int(stop.group(1))
        self.assertLess(done, len(names))
        # Every file done has its picture, as --jobs 1 draws it; no later file, no profile.
        expected_names = [name + ".png" if k < len(SCANS) else name + "-2.png"
                          for k, name in enumerate(names[:done])]
        written = files_under(pictures)
        self.assertEqual(sorted(written), sorted(expected_names))
        one_job = self.one_job_pictures(SCANS)
        for name, data in written.items():
            self.assertTrue(data == one_job[name.replace("-2.png", ".png")], name)
        self.assertNotIn(b"Cannot draw", err)

    @unittest.skipIf(CORES < 2, "one processor: the tool draws its pictures itself")
    def test_drawing_processes_that_end(self):
        cases = [
            ("kill -KILL $$\n", "was killed by signal 9 (Killed)"),
            ("exit 3\n", "ended with exit status 3"),
        ]
        one_job = self.one_job_pictures(SAMPLE_NAMES)
        for script, how in cases:
            with self.subTest(how):
                program = self.install(script)
                pictures = os.path.join(self.work, "p")
                shutil.rmtree(pictures, ignore_errors=True)
                run = self.run_tool(["--jobs", "2", "--plots", pictures, "--dir", self.samples()]
                                    + SAMPLE_NAMES, program)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertTrue(run.stdout.endswith(b" \nJob Complete\n"))
                self.assertEqual(processes_from(os.path.dirname(program)), [])
                errors = run.stderr.decode().splitlines()
                drawing = os.path.join(os.path.dirname(program), "kelmarin-batch-draw")
                named = ("kelmarin-batch: A process drawing the pictures (%s) %s before it "
                         "drew any; the pictures after it are drawn by " % (drawing, how))
                self.assertEqual([line for line in errors if "A process drawing" in line],
                                 [named + "the other processes", named + "the run's own process"])
                # Each scan picture is drawn as --jobs 1 draws it, or named as lost.
                written = files_under(pictures)
                lost = [line for line in errors if line.startswith(
                    "kelmarin-batch: Cannot draw the picture ")]
                self.assertGreaterEqual(len(lost), 1)
                for scan in SCANS:
                    picture = scan + ".png"
                    problem = ("kelmarin-batch: Cannot draw the picture '%s': the process "
                               "drawing it %s" % (os.path.join(pictures, picture), how))
                    if picture in written:
                        self.assertTrue(written[picture] == one_job[picture], picture)
                        self.assertNotIn(problem, lost)
                    else:
                        self.assertIn(problem, lost)
                self.assertEqual(len(lost) + len(written), len(SCANS) + 1)
                self.assertTrue(written["profile.png"] == one_job["profile.png"])


if __name__ == "__main__":
    unittest.main()
