#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Differential check of kelmarin-batch against the Python reference model.

  differential_check.py --batch PATH_TO_kelmarin-batch [--seed N] [--cases N]
                        [--workdir DIR] [--jobs N] [--only K] [--keep]

Generates random cases from a seeded generator: a directory of 0 to 12 files
(realistic scans and malformed ones) and a set of settings texts.  Each case
is run by both programs, each in its own copy of the directory, under the
same locale; their exit status (zero or not), standard output and both
reports are compared byte for byte.  Only the time stamp after the title on
line 1 of the summary report is left out of the comparison.

A failing case is kept under the work directory with a file COMMANDS.txt
that repeats both runs; the check then exits 1.  Case K of seed S can be
rerun alone with --seed S --only K.
"""

import argparse
import concurrent.futures
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kelmarin_reference as K  # noqa: E402  (only to place boundary probes)
REFERENCE = os.path.join(HERE, "kelmarin_reference.py")
SUMMARY = b"KelmarinSummary.txt"
PLOT = b"KelmarinPlot.txt"
TITLE = b"Kelmarin Summary Analysis (V 1.01)" + b" " * 15
TIME_STAMP = "12:00:00"

# ---------------------------------------------------------------------------
# Scan file generation
# ---------------------------------------------------------------------------

FILLER_WORDS = [b"Instrument", b"Mode", b"Electrode", b"Gain", b"Filter",
                b"Operator", b"Notes", b"Range", b"Scan rate", b"Cell",
                b"Sample", b"Channel", b"Offset", b"Temperature", b"Comment"]


def filler_line(rng, max_len=90):
    kind = rng.random()
    if kind < 0.15:
        return b""
    word = rng.choice(FILLER_WORDS)
    if kind < 0.6:
        line = word + b": " + str(round(rng.uniform(-100, 1000), rng.randint(0, 4))).encode()
    elif kind < 0.8:
        line = word + b" = " + rng.choice([b"on", b"off", b"auto", b"1e-3 V/s", b"n/a"])
    else:
        line = b" ".join(rng.choice(FILLER_WORDS) for _ in range(rng.randint(1, 6)))
    return line[:max_len]


def header_word(rng, long_words=False, odd_bytes=False):
    alphabet = b"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789_-.#"
    n = rng.randint(20, 45) if long_words else rng.randint(1, 14)
    w = bytes(rng.choice(alphabet) for _ in range(n))
    if odd_bytes:
        k = rng.randrange(len(w) + 1)
        w = w[:k] + rng.choice([b"\xe9", b"\xff\xfe", b"\xc3\xa9", b"\x80", b"\xa0"]) + w[k:]
    return w


def current_model(rng, kind, n, potentials):
    """Currents in nA for the inverted potentials."""
    scale = 10 ** rng.uniform(0.5, 3.5)
    if kind == "flat":
        level = rng.choice([0.0, scale, -scale, 1.0])
        return [level] * n
    if kind == "rising":
        step = scale / max(n, 1)
        return [rng.uniform(-1, 1) * scale + k * step for k in range(n)]
    base = rng.uniform(-0.3, 0.3) * scale
    slope = rng.uniform(-0.2, 0.2) * scale
    e0 = rng.uniform(0.5, 0.8)
    w = rng.uniform(0.02, 0.08)
    height = scale * rng.choice([1, 1, 1, -1])
    wave_share = rng.random()
    noise = rng.choice([0.0, 0.001, 0.005, 0.02, 0.1]) * scale
    out = []
    for e in potentials:
        if not math.isfinite(e):
            e = 0.0
        x = max(-60.0, min(60.0, (e - e0) / w))
        peak = math.exp(-x * x)
        wave = 1.0 / (1.0 + math.exp(-x))
        i = base + slope * e + height * (wave_share * peak + (1 - wave_share) * wave)
        out.append(i + rng.gauss(0.0, noise))
    if kind == "negative" and out:
        top = max(out)
        out = [v - top - scale * 0.01 for v in out]
    return out


def potential_sweep(rng, kind, n):
    """File potentials (volts, negative going)."""
    start = rng.choice([-rng.uniform(0.0, 0.15), 0.0, -0.0, 1e-5])
    stop = -rng.uniform(1.2, 1.9) if n > 40 else -rng.uniform(0.25, 0.95)
    if n <= 1:
        return [start] * n
    lin = [start + (stop - start) * k / (n - 1) for k in range(n)]
    if kind == "monotonic":
        return lin
    if kind == "reverse":
        return lin[::-1]
    if kind == "triangle":
        half = n // 2
        return [start + (stop - start) * (k if k <= half else n - k) / max(half, 1)
                for k in range(n)]
    if kind == "jumpy":
        return [v + rng.uniform(-0.05, 0.05) for v in lin]
    if kind == "shuffled":
        seg = lin[:]
        a = rng.randrange(n)
        b = min(n, a + rng.randint(2, 60))
        part = seg[a:b]
        rng.shuffle(part)
        seg[a:b] = part
        return seg
    if kind == "constant":
        return [start] * n
    return lin


POT_FORMATS = ["%.4f", "%.6f", "%.3e", "%.5f", "%g", "%.8E"]
CUR_FORMATS = ["%.6e", "%.4E", "%g", "%.12e", "%+.5e", "%.9f", "%.2e", "%.3e"]
ODD_NUMBERS = [b"1e300", b"-1e300", b"1e-320", b"-4.9e-324", b"1e-400", b"9.9e307",
               b"1e400", b"-1e400", b"0", b"-0", b"+.5e-9", b"5.E-9", b"1.7976931348623157e308"]
BAD_TOKENS = [b"abc", b"1.2.3", b"1e", b"--1", b"0x10", b"nan", b"inf", b"-", b".",
              b"1,5", b"1e-9x", b"e5", b"\xe9", b"+", b"1e+", b"12O"]


def make_data(rng, flags):
    """The data section (bytes) of a scan file."""
    if "few" in flags:
        n = rng.choice([0, 1, 2, 5, 11, 15, 23, 40])
    elif "many" in flags:
        n = rng.randint(10001, 10400)
    else:
        n = rng.randint(200, 2500)
    pkind = rng.choice(["monotonic"] * 6 + ["reverse", "triangle", "jumpy",
                                            "shuffled", "constant"]
                       if "odd_potentials" in flags else ["monotonic"])
    file_pot = potential_sweep(rng, pkind, n)
    ckind = "normal"
    if "flat" in flags:
        ckind = "flat"
    elif "rising" in flags:
        ckind = "rising"
    elif "negative" in flags:
        ckind = "negative"
    cur_na = current_model(rng, ckind, n, [-v for v in file_pot])
    pf = rng.choice(POT_FORMATS)
    cf = rng.choice(CUR_FORMATS)
    sep = rng.choice([b" ", b"\t", b"  ", b" \t "])
    lines = []
    for v, c in zip(file_pot, cur_na):
        lines.append((pf % v).encode() + sep + (cf % (c * 1e-9)).encode())
    if "extreme" in flags and lines:
        for _ in range(rng.randint(1, 4)):
            k = rng.randrange(len(lines))
            p, c = lines[k].split(sep, 1)
            if rng.random() < 0.8:
                c = rng.choice(ODD_NUMBERS)
            else:
                p = rng.choice(ODD_NUMBERS)
            lines[k] = p + sep + c
    if "bad_token" in flags and lines:
        k = rng.randrange(len(lines))
        p, c = lines[k].split(sep, 1)
        if rng.random() < 0.5:
            c = rng.choice(BAD_TOKENS)
        else:
            p = rng.choice(BAD_TOKENS)
        lines[k] = p + sep + c
    if "lone_potential" in flags:
        lines.append((pf % -1.0).encode())
    return lines


def make_scan(rng, flags, bounds=None, probe_h=0):
    """A scan file with the 58-line header layout; flags select faults."""
    label = header_word(rng, "long_words" in flags, "odd_bytes" in flags)
    date = rng.choice([b"03/14/2024", b"2024-03-14", b"14.03.2024", b"1/2/99"])
    hh, mm, ss = rng.randint(1, 12), rng.randint(0, 59), rng.randint(0, 59)
    tm1 = b"%d:%02d:%02d" % (hh, mm, ss)
    tm2 = rng.choice([b"AM", b"PM"])
    aux1 = str(round(rng.uniform(0, 60), rng.randint(0, 3))).encode()
    aux2 = header_word(rng, "long_words" in flags and rng.random() < 0.5,
                       "odd_bytes" in flags and rng.random() < 0.5)
    gap = rng.choice([b": ", b":", b" : ", b":\t", b":   "])
    lines = [b"AIS" + rng.choice([b"", b" scan file", b"\tv2.1", b" 1 2 3"]),
             filler_line(rng), filler_line(rng), filler_line(rng),
             rng.choice([b"File", b"Label", b"Sample ID"]) + gap + label,
             b"Date" + gap + date,
             b"Time" + gap + (tm1 if "one_word_time" in flags else tm1 + b" " + tm2)]
    lines += [filler_line(rng) for _ in range(20)]
    lines.append(b"Aux 1" + gap + aux1)
    lines += [filler_line(rng) for _ in range(26)]
    lines.append(b"Aux 2" + gap + aux2)
    lines += [filler_line(rng) for _ in range(3)]
    if "long_line" in flags:
        k = rng.choice([2, 3, 9, 15, 20, 26, 27, 30, 40, 53, 54, 56, 57])
        lines[k - 1] = (b"long: " * 60)[:rng.choice([99, 100, 101, 150, 199, 200, 201, 250])]
    if "label_colon" in flags:
        lines[4] += b" extra:word"
    if "missing_colon" in flags:
        k = rng.choice([5, 6, 7, 28, 55])
        lines[k - 1] = lines[k - 1].replace(b":", b" ")
    if "leading_space" in flags:
        lines[0] = b"  \t\n " + lines[0]
    head = b"\n".join(lines) + b"\n"
    data = make_probe(rng, bounds, probe_h) if "probe" in flags else make_data(rng, flags)
    body = head + b"\n".join(data) + (b"\n" if data and "no_final_eol" not in flags else b"")
    if "crlf" in flags:
        body = body.replace(b"\n", b"\r\n")
    if "stray_cr" in flags:
        for _ in range(rng.randint(1, 12)):
            k = rng.randrange(len(body) + 1)
            body = body[:k] + b"\r" + body[k:]
    if "ctrl_z" in flags:
        k = rng.randrange(len(body) + 1)
        body = body[:k] + b"\x1a" + body[k:]
    if "cut_header" in flags:
        body = body[:rng.randrange(3, len(head) + 1)]
    return body


SCAN_FAULTS = ["crlf", "stray_cr", "ctrl_z", "cut_header", "one_word_time",
               "long_line", "long_words", "bad_token", "many", "flat", "rising",
               "negative", "extreme", "few", "odd_potentials", "odd_bytes",
               "lone_potential", "no_final_eol", "label_colon", "missing_colon",
               "leading_space"]
FAULT_WEIGHT = {"many": 0.25, "cut_header": 0.5}


def scan_flags(rng):
    flags = set()
    if rng.random() < 0.45:
        for _ in range(rng.randint(1, 3)):
            f = rng.choice(SCAN_FAULTS)
            if rng.random() < FAULT_WEIGHT.get(f, 1.0):
                flags.add(f)
    if rng.random() < 0.3:
        flags.add("crlf")
    if rng.random() < 0.06:
        flags.add("extreme")
    if rng.random() < 0.06:
        flags.add("long_line")
    if rng.random() < 0.05:
        flags.add("few")
    return flags


def float_ulp(x):
    """Spacing of single-precision values at x."""
    if x == 0 or not math.isfinite(x):
        return 2.0 ** -149
    return math.ldexp(1.0, max(math.frexp(x)[1] - 24, -149))


def make_probe(rng, bounds, h):
    """A scan whose result tells whether one point X right at a window bound
    (the bound itself, or one double or single step beside it) lies inside
    the window.  The currents rise everywhere except for one dip placed h + 1
    points after X, so that after smoothing with half-width h the only
    falling step of the window starts exactly at X."""
    which = rng.randrange(4)
    b = bounds[which]
    if not math.isfinite(b) or abs(b) > 100:
        b = 0.51
    u = float_ulp(b)
    x = rng.choice([b, b, b, b, math.nextafter(b, -math.inf), math.nextafter(b, math.inf),
                    b - u, b + u, b - u / 2, b + u / 2, b - 2e-9, b + 2e-9])
    lead = 120
    if which in (0, 2):
        # lower bound: X starts the window or not
        pots = ["%.6f" % (x - 0.005 * (lead - k)) for k in range(lead)]
        pots.append(repr(x))
        pots += ["%.6f" % (x + 0.005 * k) for k in range(1, 201)]
    else:
        # upper bound: the walk reaches X or stops before it
        pots = ["%.6f" % (x - 0.0025 * (lead - k)) for k in range(lead)]
        pots.append(repr(x))
        pots += ["%.6f" % (x + 0.5 + 0.005 * k) for k in range(200)]
    cur = [10.0 + k for k in range(len(pots))]
    cur[lead + h + 1] = -1000.0
    # potentials are written with their sign inverted, as the instrument does
    return [(p[1:] if p.startswith("-") else "-" + p).encode() + b" "
            + (b"%.6e" % (c * 1e-9)) for p, c in zip(pots, cur)]


def make_non_scan(rng):
    kind = rng.randrange(9)
    if kind == 0:
        return b""
    if kind == 1:
        return b"   \n\t\r\n"
    if kind == 2:
        return b"ais" + make_scan(rng, set())[3:]
    if kind == 3:
        return rng.choice([b"AIS2", b"xAIS", b"AIS:", b"Ais", b"AIS\x1a"]) + b" rest\n1 2\n"
    if kind == 4:
        return b"Potential Current\n-0.1 1e-9\n-0.2 2e-9\n"
    if kind == 5:
        data = bytes(rng.randrange(256) for _ in range(rng.randint(1, 400)))
        return b"\x00" + data
    if kind == 6:
        return b"\x1aAIS\n" + make_scan(rng, set())
    if kind == 7:
        return b"A" * 30 + b"\n"
    return b"AIS" + b"x" * rng.randint(17, 30) + b"\n"


# ---------------------------------------------------------------------------
# Cases
# ---------------------------------------------------------------------------

def pick(rng, default_share, choices):
    """None (the option is not given) or one of the choices."""
    if rng.random() < default_share:
        return None
    return rng.choice(choices)


class Case:
    pass


class NoCommaLocale(RuntimeError):
    pass


def comma_locale():
    """A locale whose decimal separator is a comma, or None when the machine
    has none.  Where KELMARIN_REQUIRE_COMMA_LOCALE is set (scripts/test, which
    installs one) a missing one is an error, so that the comma cases are never
    skipped without a word."""
    try:
        out = subprocess.run(["locale", "-a"], capture_output=True, text=True,
                             timeout=10).stdout.split()
    except (OSError, subprocess.SubprocessError):
        out = []
    for name in ("de_DE.utf8", "de_DE.UTF-8", "fr_FR.utf8", "fr_FR.UTF-8",
                 "nl_NL.utf8", "es_ES.utf8", "it_IT.utf8", "ru_RU.utf8"):
        if name in out:
            return name
    if os.environ.get("KELMARIN_REQUIRE_COMMA_LOCALE"):
        raise NoCommaLocale("no locale with a decimal comma (locale -a lists %s); "
                            "scripts/install-deps generates de_DE.UTF-8" % (out or "nothing"))
    return None


def case_bounds(vi_text, vf_text, sep):
    """The window bounds a run with these texts uses (defaults when a text
    does not convert: the probes then just test the default windows)."""
    out = []
    for text, default in ((vi_text, "0.17"), (vf_text, "0.66")):
        try:
            v = K.text_to_float((text or default).encode(), sep.encode())
        except K.ConversionError:
            v = float(default)
        out += K.window_bounds(K.to_single(v))
    return out


def make_case(seed, index, comma):
    rng = random.Random("%d/%d" % (seed, index))
    c = Case()
    c.seed, c.index = seed, index
    c.locale = rng.choice(["C.UTF-8"] * 3 + ["C"] + ([comma] * 2 if comma else []))
    c.options = []
    rep = pick(rng, 0.55, ["0", "1", "2", "3", "4", "20", "21", "x", " 3",
                           "$2", "0x3", "-1", "3 ", "3", "3", "2", "4"])
    omit = pick(rng, 0.55, [" 1", "0", "-1", "2", "1", "x", "  0", "$1",
                            "0", "0", "1", " 1"])
    smooth = pick(rng, 0.4, ["0", "1", "2", "9", "50", "6000", "-3", "abc",
                             " 4", "0x5", "3", "5", "0", "1", "20", "0", "0"])
    sep = "," if c.locale == comma else "."
    vals = ["0.5", "1e-1", "x", "0.17", "0.3", " 0.25 ", "+.2", "-0.1", "5.",
            "0,2", "0.66", "1.5", "7", "0.7", "0.6", "0.45", "0.1", "0.05",
            "0.12", "0.15"]
    if sep == ",":
        vals += ["0,17", "0,66", "0,3", "0,6", "0,7", "0,17", "0,66"]
    vi = pick(rng, 0.7, vals)
    vf = pick(rng, 0.7, vals)
    oxygen = rng.choice([None, None, "--oxygen", "--no-oxygen"])
    for opt, val in (("--replicates", rep), ("--omit", omit), ("--smoothing", smooth),
                     ("--vi", vi), ("--vf", vf)):
        if val is not None:
            c.options += [opt.encode(), val.encode()]
    if oxygen:
        c.options.append(oxygen.encode())
    bounds = case_bounds(vi, vf, sep)
    try:
        probe_h = K.text_to_int((smooth or "9").encode())
    except K.ConversionError:
        probe_h = 0
    if not 0 <= probe_h <= 60:
        probe_h = 0

    c.dirtext = rng.choice([b"data", b"./data", b"data/", b"./data//", b"d\xc3\xa5ta"])
    c.missing_dir = rng.random() < 0.03
    if c.missing_dir:
        c.dirtext = b"nodir"
    c.files = {}          # name -> bytes, or None for a subdirectory
    names = []
    nfiles = rng.randint(0, 12)
    follow = None
    for k in range(nfiles):
        name = rng.choice([b"scan%02d.txt" % k, b"S%d.AIS" % k, b"run %d.dat" % k,
                           b"r\xc3\xa9plica%d" % k, b"-lead%d" % k])
        if rng.random() < 0.02:
            name = b"odd\xff%d" % k          # not UTF-8
        roll = rng.random()
        if roll < 0.8:
            flags = scan_flags(rng)
            if follow:
                flags, follow = follow, None
            elif rng.random() < 0.15:
                flags.add("probe")
            if "many" in flags and rng.random() < 0.6:
                # a short scan right after a full one shows whether slot 9999
                # was cleared in between
                follow = {"few"}
            c.files[name] = make_scan(rng, flags, bounds, probe_h)
        elif roll < 0.93:
            c.files[name] = make_non_scan(rng)
        elif roll < 0.97:
            c.files[name] = None
        else:
            name = b"missing%d.txt" % k    # listed, never created
        names.append(name)
    if names and rng.random() < 0.1:
        names.insert(rng.randrange(len(names) + 1), rng.choice(names))
    c.names = names
    c.stale = rng.random() < 0.1
    c.report_dir = rng.choice([None] * 30 + [SUMMARY, PLOT])
    c.dashdash = rng.random() < 0.85 or any(n.startswith(b"-") for n in names)
    return c


def build_tree(c, root):
    """Lay out the case's directory under root."""
    os.makedirs(root)
    if c.missing_dir:
        return
    d = os.path.join(root, c.dirtext)
    os.makedirs(d)
    for name, content in c.files.items():
        path = os.path.join(d, name)
        if content is None:
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(content)
    if c.stale:
        for rep in (SUMMARY, PLOT):
            with open(os.path.join(d, rep), "wb") as f:
                f.write(b"stale report\r\n")
    if c.report_dir is not None:
        p = os.path.join(d, c.report_dir)
        if os.path.isfile(p):
            os.remove(p)
        os.makedirs(p, exist_ok=True)


def command_tail(c):
    args = [b"--dir", c.dirtext] + c.options
    if c.dashdash:
        args.append(b"--")
    return args + c.names


def run_one(cmd, cwd, loc, timeout):
    env = dict(os.environ)
    for k in list(env):
        if k.startswith("LC_") or k in ("LANG", "LANGUAGE"):
            del env[k]
    env["LC_ALL"] = loc
    try:
        p = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=timeout)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b"timed out after %d s" % timeout


def report_state(root, c, name):
    path = os.path.join(root, c.dirtext, name)
    if os.path.isdir(path):
        return ("directory", b"")
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return ("missing", b"")
    if name == SUMMARY and data.startswith(TITLE):
        end = data.find(b"\r\n")
        data = TITLE + b"<time>" + (data[end:] if end >= 0 else b"")
    return ("file", data)


def first_difference(a, b):
    la, lb = a.split(b"\n"), b.split(b"\n")
    for k in range(max(len(la), len(lb))):
        x = la[k] if k < len(la) else None
        y = lb[k] if k < len(lb) else None
        if x != y:
            return k + 1, x, y
    return None


def check_case(c, batch, workdir, keep):
    case_dir = os.path.join(workdir, "case-%d-%04d" % (c.seed, c.index))
    if os.path.exists(case_dir):
        shutil.rmtree(case_dir)
    tail = command_tail(c)
    runs = {}
    cmds = {
        "batch": [os.fsencode(batch)] + tail,
        "reference": [os.fsencode(sys.executable), os.fsencode(REFERENCE),
                      b"--time-stamp", TIME_STAMP.encode()] + tail,
    }
    for who, cmd in cmds.items():
        root = os.path.join(case_dir, who)
        build_tree(c, os.fsencode(root))
        rc, out, err = run_one(cmd, root, c.locale, 120)
        runs[who] = {
            "rc": rc, "stdout": out, "stderr": err,
            "summary": report_state(os.fsencode(root), c, SUMMARY),
            "plot": report_state(os.fsencode(root), c, PLOT),
        }
    b, r = runs["batch"], runs["reference"]
    problems = []
    if not c.names:
        # a run over nothing is a usage error that leaves the reports as they were
        if b["rc"] != 2 or r["rc"] != 2:
            problems.append("exit status with no file: batch %s, reference %s"
                            % (b["rc"], r["rc"]))
    elif (b["rc"] == "timeout" or r["rc"] == "timeout" or (b["rc"] == 0) != (r["rc"] == 0)
            or b["rc"] < 0 or b["rc"] == 2):
        # a signal (negative status) or a usage error on valid arguments
        # is a failure whatever the reference did
        problems.append("exit status: batch %s, reference %s" % (b["rc"], r["rc"]))
        problems.append("batch stderr: %r" % b["stderr"][-2000:])
    elif b"Sanitizer" in b["stderr"] or b"runtime error:" in b["stderr"]:
        problems.append("sanitizer report: %r" % b["stderr"][-2000:])
    if b["stdout"] != r["stdout"]:
        k, x, y = first_difference(b["stdout"], r["stdout"])
        problems.append("stdout line %d:\n    batch:     %r\n    reference: %r" % (k, x, y))
    for rep in ("summary", "plot"):
        if b[rep] != r[rep]:
            if b[rep][0] != r[rep][0]:
                problems.append("%s report: batch %s, reference %s"
                                % (rep, b[rep][0], r[rep][0]))
            else:
                k, x, y = first_difference(b[rep][1], r[rep][1])
                problems.append("%s report line %d:\n    batch:     %r\n    reference: %r"
                                % (rep, k, x, y))
    if r["rc"] not in (0, 1) and c.names:
        problems.append("reference failed (%s): %s" % (r["rc"], r["stderr"][-2000:]))
    if problems or keep:
        with open(os.path.join(case_dir, "COMMANDS.txt"), "wb") as f:
            f.write(b"# seed %d case %d, LC_ALL=%s\n" % (c.seed, c.index, c.locale.encode()))
            for who, cmd in cmds.items():
                f.write(b"cd '%s' && LC_ALL=%s %s\n" % (
                    os.fsencode(os.path.join(case_dir, who)), c.locale.encode(),
                    b" ".join(shell_quote(a) for a in cmd)))
            for who in ("batch", "reference"):
                f.write(b"# %s exit %s, stderr:\n%s\n" % (
                    who.encode(), str(runs[who]["rc"]).encode(), runs[who]["stderr"]))
    else:
        shutil.rmtree(case_dir, ignore_errors=True)
    return problems, case_dir


def shell_quote(arg):
    return b"'" + arg.replace(b"'", b"'\\''") + b"'"


def describe(c):
    parts = ["LC_ALL=%s" % c.locale, "dir %r" % c.dirtext]
    parts.append("options %r" % [o.decode("utf-8", "backslashreplace") for o in c.options])
    parts.append("%d names" % len(c.names))
    if c.stale:
        parts.append("stale reports")
    if c.report_dir:
        parts.append("%s is a directory" % c.report_dir.decode())
    if c.missing_dir:
        parts.append("directory missing")
    return ", ".join(parts)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--batch", required=True, help="path of the kelmarin-batch executable")
    ap.add_argument("--seed", type=int, default=1, help="generator seed (default 1)")
    ap.add_argument("--cases", type=int, default=150, help="number of cases (default 150)")
    ap.add_argument("--workdir", help="where cases are laid out (default: a new temp dir)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                    help="cases run at once (default: the number of CPUs)")
    ap.add_argument("--only", type=int, help="run only this case index")
    ap.add_argument("--keep", action="store_true", help="keep passing cases too")
    args = ap.parse_args()

    batch = os.path.abspath(args.batch)
    if not (os.path.isfile(batch) and os.access(batch, os.X_OK)):
        print("not an executable: %s" % batch, file=sys.stderr)
        return 2
    workdir = os.path.abspath(args.workdir) if args.workdir else \
        tempfile.mkdtemp(prefix="kelmarin-diff-")
    os.makedirs(workdir, exist_ok=True)
    comma = comma_locale()
    indices = [args.only] if args.only is not None else list(range(args.cases))
    cases = [make_case(args.seed, k, comma) for k in indices]

    started = time.time()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(check_case, c, batch, workdir, args.keep): c for c in cases}
        for fut in concurrent.futures.as_completed(futures):
            c = futures[fut]
            problems, case_dir = fut.result()
            if problems:
                failed.append((c, problems, case_dir))
    failed.sort(key=lambda t: t[0].index)
    for c, problems, case_dir in failed:
        print("FAIL seed %d case %d (%s)" % (c.seed, c.index, describe(c)))
        for p in problems:
            print("  " + p)
        print("  kept in %s (see COMMANDS.txt)" % case_dir)
    passed = len(cases) - len(failed)
    print("%d passed, %d failed" % (passed, len(failed)), flush=True)
    print("(%.1f s, %d jobs, locales C, C.UTF-8%s)" % (
        time.time() - started, max(1, args.jobs), ", " + comma if comma else ""),
        file=sys.stderr)
    if not failed and not args.keep and not args.workdir:
        shutil.rmtree(workdir, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
