# SPDX-License-Identifier: GPL-3.0-or-later
"""A program's own peak memory, for the batch tool's end-to-end tests."""
import os
import subprocess
import sys

# Runs the command line held in the file argv[3] (its arguments each ended by a
# NUL byte) with stdout and stderr into the files argv[1] and argv[2], and prints
# its exit status and peak resident set (KiB).  The child reads the arguments
# after the fork, so that a long command line grows neither interpreter before.
_MEASURE = """
import os, sys
child = os.fork()
if child == 0:
    for fd, path in ((1, sys.argv[1]), (2, sys.argv[2])):
        os.dup2(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), fd)
    with open(sys.argv[3], "rb") as f:
        argv = f.read().split(b"\\0")[:-1]
    os.execv(argv[0], argv)
_, status, usage = os.wait4(child, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)
"""


def run_measured(argv, out, err, env, timeout):
    """Runs argv with its stdout and stderr into the files `out` and `err`, and
    gives its exit status and peak resident set in KiB, read for this child alone
    from wait4.  A child's peak counts what it shared with its parent before exec,
    so the program is started from a fresh, small interpreter rather than from
    the caller, which may have grown; the command line reaches it through a file
    beside `out`, since an interpreter given megabytes of arguments holds several
    copies of them."""
    # AddressSanitizer keeps freed blocks in a quarantine of up to 256 MiB, which the
    # peak would count as the program's own; without it the peak is what the program
    # holds, plus the sanitizer's shadow.  Other builds ignore the variable.
    env = dict(env)
    env["ASAN_OPTIONS"] = ":".join(
        option for option in (env.get("ASAN_OPTIONS"), "quarantine_size_mb=0") if option)
    command = os.fsencode(out) + b".argv"
    with open(command, "wb") as f:
        f.write(b"".join(os.fsencode(argument) + b"\0" for argument in argv))
    result = subprocess.run([sys.executable, "-c", _MEASURE, out, err, command],
                            capture_output=True, timeout=timeout, env=env)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.decode("utf-8", "backslashreplace"))
    status, peak = map(int, result.stdout.split())
    return status, peak
