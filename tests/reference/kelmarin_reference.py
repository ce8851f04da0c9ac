#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Independent model of a Kelmarin batch run, written in plain Python.

It reads the same scan files, applies the same arithmetic (including the
80-bit extended-precision steps, emulated exactly with integers) and writes
the same two reports and result lines as `kelmarin-batch`, so the two can be
compared byte for byte.  Standard library only.

Usage:
  kelmarin_reference.py --dir DIR [--replicates TEXT] [--omit TEXT]
      [--smoothing TEXT] [--oxygen|--no-oxygen] [--vi TEXT] [--vf TEXT]
      [--time-stamp TEXT] [--decimal-separator SEP] [--] FILE...

Everything that comes from the command line or from a file is handled as
bytes: names and texts are used and echoed exactly as given.
"""

import functools
import locale
import math
import operator
import os
import re
import stat
import struct
import sys
import time
from decimal import Decimal, ROUND_HALF_EVEN, Context

# ---------------------------------------------------------------------------
# IEEE arithmetic helpers
#
# Doubles and singles are both held in Python floats (every single is exactly
# representable as a double).  An "extended" intermediate is never stored: an
# operation that the engine performs in x87 extended precision is computed
# exactly with integers, rounded to a 64-bit significand (ties to even) and
# then rounded again to the storage width, exactly as the hardware does.
# ---------------------------------------------------------------------------

INF = float("inf")
# The NaN that x86 hardware produces for an invalid operation (inf - inf,
# 0 * inf): quiet, sign bit set.  printf shows it as "-nan".
DEFAULT_NAN = struct.unpack("<d", struct.pack("<Q", 0xFFF8000000000000))[0]

_TWO53 = 9007199254740992.0
_EXT_BITS = 64
_EXT_QUANTUM = -16445          # smallest extended denormal exponent
_DBL_BITS, _DBL_QUANTUM, _DBL_TOP = 53, -1074, 1024
_SGL_BITS, _SGL_QUANTUM, _SGL_TOP = 24, -149, 128

_isfinite = math.isfinite


def split_float(x):
    """Finite non-zero float -> (M, e), signed integer M, with x == M * 2**e."""
    m, e = math.frexp(x)
    return int(m * _TWO53), e - 53


def round_bits(M, e, p, quantum):
    """Round M * 2**e (M a signed non-zero int) to p significant bits, ties to
    even, on a grid no finer than 2**quantum.  Returns (M', e'); M' may be 0
    when the value underflows below half the smallest step."""
    neg = M < 0
    if neg:
        M = -M
    nb = M.bit_length()
    te = e + nb - p
    if te < quantum:
        te = quantum
    sh = te - e
    if sh > 0:
        q = M >> sh
        rem = M - (q << sh)
        half = 1 << (sh - 1)
        if rem > half or (rem == half and (q & 1)):
            q += 1
        M, e = q, te
    return (-M if neg else M), e


def _finish(M, e, neg, p, quantum, top):
    """Round an exact value to a binary format and return it as a float."""
    M, e = round_bits(M, e, p, quantum)
    if M == 0:
        return -0.0 if neg else 0.0
    if abs(M).bit_length() + e > top:
        return -INF if neg else INF
    return math.ldexp(M, e)


def ext_to_double(M, e):
    """Exact value M * 2**e -> rounded to extended, then to double."""
    if M == 0:
        return 0.0
    M1, e1 = round_bits(M, e, _EXT_BITS, _EXT_QUANTUM)
    return _finish(M1, e1, M < 0, _DBL_BITS, _DBL_QUANTUM, _DBL_TOP)


def ext_to_single(M, e):
    """Exact value M * 2**e -> rounded to extended, then to single."""
    if M == 0:
        return 0.0
    M1, e1 = round_bits(M, e, _EXT_BITS, _EXT_QUANTUM)
    return _finish(M1, e1, M < 0, _SGL_BITS, _SGL_QUANTUM, _SGL_TOP)


_pack_f = struct.Struct("<f").pack
_unpack_f = struct.Struct("<f").unpack


def to_single(x):
    """A double rounded to single precision (a plain float conversion)."""
    try:
        return _unpack_f(_pack_f(x))[0]
    except OverflowError:
        return math.copysign(INF, x)


def _exact_sum(a, b):
    """Exact a + b of two finite non-zero floats as (M, e)."""
    Ma, ea = split_float(a)
    Mb, eb = split_float(b)
    if ea < eb:
        return Ma + (Mb << (eb - ea)), ea
    return (Ma << (ea - eb)) + Mb, eb


def _two_sum_exact(a, b, s):
    """True when s == fl(a + b) is the exact sum (error-free transformation)."""
    bb = s - a
    return (a - (s - bb)) + (b - bb) == 0.0


def ext_mul_to_double(a, b):
    """a * b formed in extended precision and rounded to double."""
    if a == 0.0 or b == 0.0 or not (_isfinite(a) and _isfinite(b)):
        return a * b
    Ma, ea = split_float(a)
    Mb, eb = split_float(b)
    return ext_to_double(Ma * Mb, ea + eb)


def ext_add_to_double(a, b):
    """a + b formed in extended precision and rounded to double."""
    if a == 0.0 or b == 0.0 or not (_isfinite(a) and _isfinite(b)):
        return a + b
    s = a + b
    if _isfinite(s) and _two_sum_exact(a, b, s):
        return s
    M, e = _exact_sum(a, b)
    return ext_to_double(M, e)


def ext_sub_to_double(a, b):
    """a - b formed in extended precision and rounded to double."""
    if a == 0.0 or b == 0.0 or not (_isfinite(a) and _isfinite(b)):
        return a - b
    return ext_add_to_double(a, -b)


def ext_add_to_single(a, b):
    """a + b formed in extended precision and rounded to single."""
    if a == 0.0 or b == 0.0 or not (_isfinite(a) and _isfinite(b)):
        # One operand is zero or not finite: the sum is exact (or special),
        # so only the final rounding to single remains.
        return to_single(a + b)
    s = a + b
    if _isfinite(s) and _two_sum_exact(a, b, s):
        return to_single(s)
    M, e = _exact_sum(a, b)
    return ext_to_single(M, e)


def square(x):
    """x * x formed in extended precision and rounded to double."""
    return ext_mul_to_double(x, x)


# 0.0001 held with a 64-bit significand: EXT_1E4_M * 2**EXT_1E4_E.
def _ext_tenthousandth():
    q, r = divmod(1 << 77, 10000)
    if 2 * r > 10000 or (2 * r == 10000 and q & 1):
        q += 1
    return q, -77


EXT_1E4_M, EXT_1E4_E = _ext_tenthousandth()


def round_up4(x):
    """x rounded up (towards +inf) to a multiple of 0.0001:
    p = double(x * 10000), c = ceil(p), result = double(c * 0.0001L)."""
    if x != x or x == INF or x == -INF:
        return x                      # ceil and the product keep inf / nan
    if x == 0.0:
        return x                      # +-0 stays +-0
    p = ext_mul_to_double(x, 10000.0)
    if p == INF or p == -INF:
        return p
    c = math.ceil(p)
    if c == 0:
        return -0.0                   # ceil of a value in (-1, 0)
    return ext_to_double(c * EXT_1E4_M, EXT_1E4_E)


# ---------------------------------------------------------------------------
# Text conversions of the settings (integer and floating point)
# ---------------------------------------------------------------------------

class ConversionError(Exception):
    pass


def _show(text):
    return text.decode("utf-8", "backslashreplace")


_DEC_DIGITS = frozenset(b"0123456789")
_HEX_DIGITS = frozenset(b"0123456789abcdefABCDEF")


def text_to_int(text):
    """Blanks first, optional sign, decimal digits or hex after "$", "0x" or
    "0X", nothing after; signed 32-bit range; raises ConversionError."""
    i, n = 0, len(text)
    while i < n and text[i] == 0x20:
        i += 1
    neg = False
    if i < n and text[i] in b"+-":
        neg = text[i] == 0x2D
        i += 1
    rest = text[i:]
    if rest[:1] == b"$":
        digits, base, allowed = rest[1:], 16, _HEX_DIGITS
    elif rest[:2] in (b"0x", b"0X"):
        digits, base, allowed = rest[2:], 16, _HEX_DIGITS
    else:
        digits, base, allowed = rest, 10, _DEC_DIGITS
    if not digits or any(c not in allowed for c in digits):
        raise ConversionError("'%s' is not a valid integer value" % _show(text))
    value = int(digits.decode("ascii"), base)
    if neg:
        value = -value
    if not -2147483648 <= value <= 2147483647:
        raise ConversionError("'%s' is not a valid integer value" % _show(text))
    return value


@functools.lru_cache(maxsize=None)
def _float_pattern(sep):
    s = re.escape(sep)
    return re.compile(
        rb" *([+-]?)(?:([0-9]+)(?:" + s + rb"([0-9]*))?|" + s + rb"([0-9]+))"
        rb"(?:[eE]([+-]?[0-9]+))? *")


def text_to_float(text, sep):
    """Blanks around, optional sign, digits with the locale's decimal separator
    (only that character), optional exponent; -> double, correctly rounded.
    A value beyond the double range raises ConversionError."""
    m = _float_pattern(sep).fullmatch(text)
    if m is None:
        raise ConversionError(
            "'%s' is not a valid floating point value" % _show(text))
    sign, ipart, fpart, fonly, expo = m.groups()
    if fonly is not None:
        ipart, fpart = b"0", fonly
    lit = sign + ipart + b"." + (fpart or b"0")
    if expo is not None:
        lit += b"e" + expo
    value = float(lit)
    if not _isfinite(value):
        raise ConversionError(
            "'%s' is not a valid floating point value" % _show(text))
    return value


# ---------------------------------------------------------------------------
# Number formats
# ---------------------------------------------------------------------------

def fmt53(x):
    """printf("%5.3f") with a "." decimal point."""
    if x != x:
        s = "-nan" if math.copysign(1.0, x) < 0 else "nan"
    elif x == INF:
        s = "inf"
    elif x == -INF:
        s = "-inf"
    else:
        s = "%.3f" % x
    return s.rjust(5).encode("ascii")


_GEN_CONTEXT = Context(prec=60)


def fmt_general(x, sep):
    """15 significant digits, fixed notation, no trailing zeros, the user's
    decimal separator; -0 shows as 0."""
    if x != x:
        return b"nan"
    if x == INF:
        return b"inf"
    if x == -INF:
        return b"-inf"
    if x == 0.0:
        return b"0"
    d = Decimal(x)
    q = d.quantize(Decimal(1).scaleb(d.adjusted() - 14),
                   rounding=ROUND_HALF_EVEN, context=_GEN_CONTEXT)
    s = format(q, "f")
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    s = s.encode("ascii")
    return s.replace(b".", sep)


# ---------------------------------------------------------------------------
# Engine state, scan file reader and smoothing
# ---------------------------------------------------------------------------

MAX_SCAN_POINTS = 10000
NO_CHOICE = 9999
END_MARKER = 666.0
NOT_SCAN = b"Not scan data file"

_WS = b" \t\n\x0b\x0c"
_TOKEN = re.compile(rb"[^ \t\n\x0b\x0c]+")
_NUMBER = re.compile(rb"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")


class RunFailure(Exception):
    pass


class _Cursor:
    """Reads the text of a scan file: CRs already dropped, cut at byte 26."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def word(self):
        d, p, n = self.data, self.pos, len(self.data)
        while p < n and d[p] in _WS:
            p += 1
        start = p
        while p < n and d[p] not in _WS:
            p += 1
        self.pos = p
        return d[start:p]

    def skip_lines(self, count):
        d, n = self.data, len(self.data)
        for _ in range(count):
            p = self.pos
            lf = d.find(b"\n", p, p + 100)
            self.pos = min(p + 100, n) if lf < 0 else lf + 1

    def colon(self):
        k = self.data.find(b":", self.pos)
        if k < 0:
            self.pos = len(self.data)
            return False
        self.pos = k + 1
        return True


class Engine:
    def __init__(self):
        self.potential = [0.0] * MAX_SCAN_POINTS
        self.current = [0.0] * MAX_SCAN_POINTS
        self.smoothed = [0.0] * MAX_SCAN_POINTS
        self.count = 0
        self.label = NOT_SCAN
        self.date = self.time = self.aux1 = self.aux2 = b""
        self.unreadable = None

    def clear(self):
        """Before each file: potentials and currents wholly, the smoothed
        current except the end-marker slot."""
        self.potential = [0.0] * MAX_SCAN_POINTS
        self.current = [0.0] * MAX_SCAN_POINTS
        self.smoothed[:NO_CHOICE] = [0.0] * NO_CHOICE

    def read_scan_file(self, path, smoothing_text):
        """Loads one file; returns True for a scan file.  Raises RunFailure
        when the half-width text is not usable."""
        self.label = NOT_SCAN
        self.unreadable = None
        try:
            st = os.stat(path)
            if not stat.S_ISREG(st.st_mode):
                self.unreadable = "not a regular file"
                return False
            with open(path, "rb") as f:
                raw = f.read()
        except OSError as exc:
            self.unreadable = exc.strerror or str(exc)
            return False
        eof = raw.find(b"\x1a")
        if eof >= 0:
            raw = raw[:eof]
        cur = _Cursor(raw.replace(b"\r", b""))

        if cur.word() != b"AIS":
            return False

        # Header.  Once a colon search meets the end of the file every later
        # field stays empty.
        cur.skip_lines(4)
        label = cur.word() if cur.colon() else b""
        date = cur.word() if cur.colon() else b""
        if cur.colon():
            first = cur.word()
            tm = first + b" " + cur.word()
        else:
            tm = b""
        cur.skip_lines(21)
        aux1 = cur.word() if cur.colon() else b""
        cur.skip_lines(27)
        aux2 = cur.word() if cur.colon() else b""
        cur.skip_lines(4)
        self.label, self.date, self.time = label, date, tm
        self.aux1, self.aux2 = aux1, aux2

        # Data section: pairs until the end of the file, a token that is not
        # a number, or the capacity of the arrays.
        tokens = _TOKEN.findall(cur.data, cur.pos)
        pot, amp = self.potential, self.current
        n = 0
        k = 0
        ntok = len(tokens)
        while k + 1 < ntok and n < MAX_SCAN_POINTS:
            a, b = tokens[k], tokens[k + 1]
            if _NUMBER.fullmatch(a) is None or _NUMBER.fullmatch(b) is None:
                break
            pot[n] = -float(a)
            amp[n] = round_up4(ext_mul_to_double(float(b), 1e9))
            n += 1
            k += 2
        self.count = n

        self.smoothed[NO_CHOICE] = END_MARKER
        try:
            h = text_to_int(smoothing_text)
        except ConversionError as exc:
            raise RunFailure(str(exc))
        if h < 0:
            raise RunFailure("the moving average half-width %d is negative" % h)
        smooth(amp, self.smoothed, n, h)
        return True


_add = operator.add
_reduce = functools.reduce


def smooth(cur, out, n, h):
    """Centred moving average of +-h points into out.  The head (i < h) uses
    the 2i+1 points from slot 0, limited to windows inside the arrays; the
    body uses 2h+1 points; the last h points of the scan are left alone."""
    # Head: every window starts at slot 0, so each sum extends the previous
    # one by two points: the same additions in the same order.
    head = min(h, (MAX_SCAN_POINTS - 1) // 2 + 1)
    s = 0.0
    for i in range(head):
        if i == 0:
            s = 0.0 + cur[0]
        else:
            s = s + cur[2 * i - 1]
            s = s + cur[2 * i]
        out[i] = s / (2 * i + 1)
    width = 2 * h + 1
    for i in range(h, n - h):
        out[i] = _reduce(_add, cur[i - h:i + h + 1], 0.0) / width


# ---------------------------------------------------------------------------
# Oxygen peak measurement
# ---------------------------------------------------------------------------

WINDOW_HALF_WIDTH = 0.15
ROUGHNESS_LIMIT = 1e9


class PeakResult:
    def __init__(self):
        self.max_found = False
        self.min_found = False
        self.max_current = 0.0
        self.min_current = 1000.0
        self.max_potential = 0.0
        self.min_potential = 0.0
        self.peak_height = 0.0


def window_bounds(v):
    """(v - 0.15, v + 0.15), each formed in extended and rounded to single."""
    return (ext_add_to_single(v, -WINDOW_HALF_WIDTH),
            ext_add_to_single(v, WINDOW_HALF_WIDTH))


def _first_at_or_above(pot, lo):
    for k, v in enumerate(pot):
        if v >= lo:
            return k
    return None


def measure_oxygen_peak(pot, sm, vi, vf):
    lo_vi, hi_vi = window_bounds(vi)
    lo_vf, hi_vf = window_bounds(vf)
    r = PeakResult()

    # Maximum: the highest point from which the current falls.
    s = _first_at_or_above(pot, lo_vf)
    if s is not None:
        i = s
        while i <= 9998 and pot[i] < hi_vf:
            if sm[i] > sm[i + 1]:
                if not r.max_found or sm[i] > r.max_current:
                    r.max_current = to_single(sm[i])
                    r.max_potential = to_single(pot[i])
                r.max_found = True
            i += 1
    if not r.max_found:
        chosen = NO_CHOICE
        if s is not None:
            steps = {}

            def step(j):
                v = steps.get(j)
                if v is None:
                    v = steps[j] = square(ext_sub_to_double(sm[j], sm[j + 1]))
                return v

            i = max(s, 10)
            while i <= 9987 and pot[i] < hi_vf:
                rough = 0.0
                for j in range(i - 10, i + 12):
                    rough = ext_add_to_single(rough, step(j))
                if rough < ROUGHNESS_LIMIT:
                    chosen = i
                i += 1
        r.max_current = to_single(sm[chosen])
        r.max_potential = to_single(pot[chosen])

    # Minimum: the lowest point to which the current falls.
    s = _first_at_or_above(pot, lo_vi)
    if s is not None:
        i = s
        while i <= 9998 and pot[i] < hi_vi:
            if sm[i] > sm[i + 1]:
                if not r.min_found or sm[i + 1] < r.min_current:
                    r.min_current = to_single(sm[i + 1])
                    r.min_potential = to_single(pot[i + 1])
                r.min_found = True
            i += 1
    if not r.min_found:
        chosen = NO_CHOICE
        best = 0.0
        if s is not None:
            i = max(s, 10)
            while i <= 9989 and pot[i] < hi_vi:
                centre = sm[i]
                left = 0.0
                right = 0.0
                for k in range(1, 11):
                    left = left + square(ext_sub_to_double(sm[i - k], centre))
                    right = right + square(ext_sub_to_double(sm[i + k], centre))
                asym = to_single(square(ext_sub_to_double(right, left)))
                if asym > best:
                    best = asym
                    chosen = i
                i += 1
        r.min_current = to_single(sm[chosen])
        r.min_potential = to_single(pot[chosen])

    r.peak_height = ext_sub_to_double(r.max_current, r.min_current)
    return r


# ---------------------------------------------------------------------------
# Sample statistics
# ---------------------------------------------------------------------------

def sample_statistics(values):
    """(AVG, SD, SE) of at least two values, in double precision."""
    n = len(values)
    total = 0.0
    for v in values:
        total = total + v
    avg = total / n
    ss = 0.0
    for v in values:
        ss = ss + square(ext_sub_to_double(v, avg))
    sd = math.sqrt(ss / (n - 1))
    se = sd / math.sqrt(n)
    return avg, sd, se


# ---------------------------------------------------------------------------
# Reports and the batch run
# ---------------------------------------------------------------------------

SUMMARY_NAME = b"KelmarinSummary.txt"
PLOT_NAME = b"KelmarinPlot.txt"
TITLE = b"Kelmarin Summary Analysis (V 1.01)" + b" " * 15
HEADING = (b"File Name      Date       Time      AUX2    Vi      Vf      "
           b"O2(na)  AVG   SD   SE   status")
MAX_REPLICATES = 20


class Report:
    """A text report: CR LF line ends, each line handed to the OS as it ends.
    A report that cannot be created or written records why and drops the
    rest of its output."""

    def __init__(self, path):
        self.path = path
        self.error = None
        self.pending = b""
        try:
            self.f = open(path, "wb")
        except OSError as exc:
            self.f = None
            self.error = exc.strerror or str(exc)

    def write(self, data):
        self.pending += data

    def end_line(self):
        self.pending += b"\r\n"
        self._push()

    def _push(self):
        data, self.pending = self.pending, b""
        if self.f is None or not data:
            return
        try:
            self.f.write(data)
            self.f.flush()
        except OSError as exc:
            self.error = exc.strerror or str(exc)
            self._drop()

    def _drop(self):
        try:
            self.f.close()
        except OSError:
            pass
        self.f = None

    def close(self):
        self._push()
        if self.f is not None:
            try:
                self.f.close()
            except OSError as exc:
                self.error = exc.strerror or str(exc)
            self.f = None


class Settings:
    def __init__(self):
        self.directory = None
        self.file_names = []
        self.replicates_text = b"3"
        self.omit_text = b" 1"
        self.smoothing_text = b"9"
        self.oxygen = True
        self.vi_text = b"0.17"
        self.vf_text = b"0.66"
        self.time_stamp = None
        self.decimal_separator = None
        self.given = set()


def run_batch(cfg, emit, err):
    """One run.  emit(bytes) receives each result line, err(str) each error.
    Returns the exit status: 0 for a completed run with every listed file read
    and both reports written."""
    sep = cfg.decimal_separator
    try:
        replicates = text_to_int(cfg.replicates_text)
        omit = text_to_int(cfg.omit_text)
    except ConversionError as exc:
        err(str(exc))
        return 1
    if replicates > MAX_REPLICATES:
        err("the number of replicates %d is above %d" % (replicates, MAX_REPLICATES))
        return 1
    if omit < 0:
        err("the number of replicates to ignore %d is negative" % omit)
        return 1

    directory = cfg.directory
    summary = Report(directory + b"/" + SUMMARY_NAME)
    plot = Report(directory + b"/" + PLOT_NAME)

    def line(text):
        summary.write(text)
        summary.end_line()

    line(TITLE + cfg.time_stamp)
    line(b"")
    line(b"")
    line(b"Data output for:     " + directory)
    line(b"Input variables for analysis:")
    line(b"   Moving average window (+/-): " + cfg.smoothing_text)
    line(b"   Number of replicates:   " + cfg.replicates_text)
    line(b"   Ignore first x replicate(s): x =" + cfg.omit_text)
    if cfg.oxygen:
        line(b"   Oxygen -  Vi: " + cfg.vi_text + b"   Vf: " + cfg.vf_text)
    line(b"")
    line(b"=" * 90)
    line(HEADING)
    line(b"-" * 90)

    engine = Engine()
    position = 1
    kept = []
    unreadable = False
    try:
        for name in cfg.file_names:
            if position > replicates:
                position = 1
            if position == 1:
                kept = []
            engine.clear()
            if not engine.read_scan_file(directory + b"/" + name,
                                         cfg.smoothing_text):
                if engine.unreadable is not None:
                    # listed as not a scan, but its results are lost: no success
                    err("cannot read %s: %s" % (name.decode("utf-8", "backslashreplace"),
                                                engine.unreadable))
                    unreadable = True
                emit(NOT_SCAN)
                position += 1
                continue
            e = engine
            summary.write(e.label + b"   " + e.date + b"   " + e.time + b"   "
                          + e.aux1 + b"   " + e.aux2 + b"   ")
            if cfg.oxygen:
                try:
                    vi = to_single(text_to_float(cfg.vi_text, sep))
                    vf = to_single(text_to_float(cfg.vf_text, sep))
                except ConversionError as exc:
                    raise RunFailure(str(exc))
                result = measure_oxygen_peak(e.potential, e.smoothed, vi, vf)
            else:
                result = PeakResult()   # never measured: all columns zero
            peak = result.peak_height
            if position > omit:
                kept.append(peak)
            stats = None
            if position == replicates and len(kept) >= 2:
                avg, sd, se = sample_statistics(kept)
                stats = (fmt53(round_up4(avg)), fmt53(round_up4(sd)),
                         fmt53(round_up4(se)))
            summary.write(fmt53(round_up4(result.min_potential)) + b"   "
                          + fmt53(round_up4(result.max_potential)) + b"   "
                          + fmt53(round_up4(peak)) + b"   ")
            if stats is not None:
                summary.write(stats[0] + b" " + stats[1] + b" " + stats[2] + b" ")
                plot.write(e.time + b"\t" + e.aux1 + b"\t" + stats[0] + b"\t"
                           + stats[1] + b"\t" + stats[2])
                plot.end_line()
            else:
                summary.write(b" " * 18)
            if result.max_found and result.min_found:
                summary.write(b"OK ")
            else:
                if not result.max_found:
                    summary.write(b"-Vf")
                if not result.min_found:
                    summary.write(b"-Vi")
            summary.end_line()
            emit(e.label + b"   " + fmt_general(round_up4(peak), sep))
            position += 1
    except RunFailure as exc:
        summary.close()
        plot.close()
        err(str(exc))
        return 1

    summary.close()
    emit(b" ")
    emit(b"Job Complete")
    plot.close()
    status = 1 if unreadable else 0
    for rep in (summary, plot):
        if rep.error is not None:
            err("report %s was not written: %s"
                % (rep.path.decode("utf-8", "backslashreplace"), rep.error))
            status = 1
    return status


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------

USAGE = """\
usage: kelmarin_reference.py --dir DIR [--replicates TEXT] [--omit TEXT]
       [--smoothing TEXT] [--oxygen|--no-oxygen] [--vi TEXT] [--vf TEXT]
       [--time-stamp TEXT] [--decimal-separator SEP] [--] FILE...

Runs one Kelmarin batch over the scan files FILE... (bare names in DIR, in the
order that forms the samples), writes KelmarinSummary.txt and KelmarinPlot.txt
into DIR and prints the result lines.

  --dir DIR               directory of the scan files and of the reports
  --replicates TEXT       files per sample (default "3")
  --omit TEXT             leading replicates left out of the statistics
                          (default " 1")
  --smoothing TEXT        moving average half-width (default "9")
  --oxygen, --no-oxygen   measure the oxygen peak or not (default: measure)
  --vi TEXT, --vf TEXT    oxygen window centres in volts (defaults "0.17",
                          "0.66", written with the decimal separator), read
                          with the locale's decimal separator
  --time-stamp TEXT       time stamp of the summary title (default: the local
                          time of day in the locale's time format)
  --decimal-separator SEP decimal separator (default: the locale's)
  -h, --help              this text

Exit status: 0 when the run completed and both reports were written, 1 when
it failed or a report could not be written, 2 for bad usage.
"""

_VALUE_OPTIONS = {
    b"--dir": "directory",
    b"--replicates": "replicates_text",
    b"--omit": "omit_text",
    b"--smoothing": "smoothing_text",
    b"--vi": "vi_text",
    b"--vf": "vf_text",
    b"--time-stamp": "time_stamp",
    b"--decimal-separator": "decimal_separator",
}


class UsageError(Exception):
    pass


def parse_args(argv):
    cfg = Settings()
    k = 0
    positional_only = False
    while k < len(argv):
        a = argv[k]
        k += 1
        if positional_only or not a.startswith(b"-") or a == b"-":
            cfg.file_names.append(a)
            continue
        if a == b"--":
            positional_only = True
            continue
        if a in (b"-h", b"--help"):
            return None
        if a == b"--oxygen":
            cfg.oxygen = True
            continue
        if a == b"--no-oxygen":
            cfg.oxygen = False
            continue
        name, eq, value = a.partition(b"=")
        if name in _VALUE_OPTIONS:
            if not eq:
                if k >= len(argv):
                    raise UsageError("missing value after '%s'" % _show(a))
                value = argv[k]
                k += 1
            setattr(cfg, _VALUE_OPTIONS[name], value)
            cfg.given.add(name)
            continue
        raise UsageError("unknown option '%s'" % _show(a))
    if cfg.directory is None:
        raise UsageError("--dir is required")
    if not cfg.file_names:
        raise UsageError("no FILE is given: there is nothing to analyse")
    return cfg


def _locale_bytes(text):
    enc = locale.getpreferredencoding(False) or "utf-8"
    try:
        return text.encode(enc, "surrogateescape")
    except (LookupError, UnicodeError):
        return text.encode("utf-8", "surrogateescape")


def main(argv=None):
    if argv is None:
        argv = [os.fsencode(a) for a in sys.argv[1:]]
    try:
        locale.setlocale(locale.LC_ALL, "")
    except locale.Error:
        pass
    try:
        cfg = parse_args(argv)
    except UsageError as exc:
        sys.stderr.write("kelmarin_reference: %s\n%s" % (exc, USAGE))
        return 2
    if cfg is None:
        sys.stdout.write(USAGE)
        return 0
    if cfg.time_stamp is None:
        cfg.time_stamp = _locale_bytes(time.strftime("%X"))
    if cfg.decimal_separator is None:
        cfg.decimal_separator = _locale_bytes(
            locale.localeconv()["decimal_point"]) or b"."
    # Vi and Vf not given are the defaults written with the decimal separator.
    for option, field in ((b"--vi", "vi_text"), (b"--vf", "vf_text")):
        if option not in cfg.given:
            setattr(cfg, field, getattr(cfg, field).replace(b".", cfg.decimal_separator))

    out = sys.stdout.buffer

    def emit(text):
        out.write(text + b"\n")

    def err(msg):
        out.flush()
        sys.stderr.write("kelmarin_reference: %s\n" % msg)
        sys.stderr.flush()

    status = run_batch(cfg, emit, err)
    out.flush()
    return status


if __name__ == "__main__":
    sys.exit(main())
