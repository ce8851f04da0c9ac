# SPDX-License-Identifier: GPL-3.0-or-later
"""A program's own peak memory, for the batch tool's end-to-end tests."""
import os
import subprocess
import sys

# Runs argv[3:] with stdout and stderr into the files argv[1] and argv[2], and
# prints its exit status and peak resident set (KiB).
_MEASURE = """
import os, sys
child = os.fork()
if child == 0:
    for fd, path in ((1, sys.argv[1]), (2, sys.argv[2])):
        os.dup2(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), fd)
    os.execv(sys.argv[3], sys.argv[3:])
_, status, usage = os.wait4(child, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)
"""


def run_measured(argv, out, err, env, timeout):
    """Runs argv with its stdout and stderr into the files `out` and `err`, and
    gives its exit status and peak resident set in KiB, read for this child alone
    from wait4.  A child's peak counts what it shared with its parent before exec,
    so the program is started from a fresh, small interpreter rather than from
    the caller, which may have grown."""
    result = subprocess.run([sys.executable, "-c", _MEASURE, out, err, *argv],
                            capture_output=True, timeout=timeout, env=env)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.decode("utf-8", "backslashreplace"))
    status, peak = map(int, result.stdout.split())
    return status, peak
