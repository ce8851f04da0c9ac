#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Self-test of the reference model: worked examples as tables, edge cases of
the reader, the measurement and the run, and the exact-arithmetic helpers
against an independent Fraction-based oracle.

Run:  python3 -m unittest -v test_reference   (from this directory)
"""

import math
import os
import random
import shutil
import struct
import sys
import tempfile
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kelmarin_reference as K  # noqa: E402


def bits(x):
    return struct.pack("<d", x)


# ---------------------------------------------------------------------------
# Oracle: rounding of exact rationals, written independently of the model.
# ---------------------------------------------------------------------------

def oracle_round(x, p, quantum, top):
    """Round the Fraction x to p bits (ties to even), grid >= 2**quantum;
    returns a Fraction, or +-inf as float when |result| >= 2**top."""
    if x == 0:
        return Fraction(0)
    sign = 1 if x > 0 else -1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    q = max(e - p + 1, quantum)
    scaled = a / Fraction(2) ** q
    n = scaled.numerator // scaled.denominator
    rem = scaled - n
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and n % 2 == 1):
        n += 1
    r = n * Fraction(2) ** q
    if top is not None and r >= Fraction(2) ** top:
        return sign * math.inf
    return sign * r


def oracle_ext_then(x, p, quantum, top):
    e = oracle_round(x, 64, -16445, None)
    r = oracle_round(e, p, quantum, top)
    return float(r) if isinstance(r, Fraction) else r


def oracle_to_double(x):
    return oracle_ext_then(x, 53, -1074, 1024)


def oracle_to_single(x):
    return oracle_ext_then(x, 24, -149, 128)


def same(a, b):
    """Equal floats, zeros compared with their signs, nans equal."""
    if a != a and b != b:
        return True
    return bits(a) == bits(b)


# ---------------------------------------------------------------------------
# Helpers to build scan files
# ---------------------------------------------------------------------------

def scan_file(label=b"S1", date=b"01/02/2024", tm=b"10:15:30 AM",
              aux1=b"1.5", aux2=b"2.5", data=b"", eol=b"\n", extra=None):
    lines = [b"AIS instrument scan", b"line 2", b"line 3", b"line 4",
             b"File label: " + label, b"Date: " + date, b"Time: " + tm]
    lines += [b"ignored %d" % n for n in range(8, 28)]
    lines.append(b"Aux one: " + aux1)
    lines += [b"ignored %d" % n for n in range(29, 55)]
    lines.append(b"Aux two: " + aux2)
    lines += [b"ignored 56", b"ignored 57", b"ignored 58"]
    if extra:
        for k, v in extra.items():
            lines[k - 1] = v
    return eol.join(lines) + eol + data


def data_lines(pairs, eol=b"\n", final_eol=True):
    text = eol.join(b"%s %s" % (p, c) for p, c in pairs)
    return text + (eol if final_eol else b"")


class TempDir:
    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="kelref-test-")
        return os.fsencode(self.path)

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)


def write(dirpath, name, content):
    with open(os.path.join(dirpath, name), "wb") as f:
        f.write(content)


def read_scan(content, smoothing=b"0"):
    with TempDir() as d:
        write(d, b"f", content)
        e = K.Engine()
        e.clear()
        ok = e.read_scan_file(d + b"/f", smoothing)
        return ok, e


# ---------------------------------------------------------------------------
# Worked examples
# ---------------------------------------------------------------------------

class RoundUp4Examples(unittest.TestCase):
    TABLE = [
        (1.23456, 1.2346),
        (-1.23456, -1.2345),
        (1.00001, 1.0001),
        (1.2345, 1.2345),
        (2.0, 2.0),
        (-0.00001, -0.0),
        (0.0, 0.0),
        (-0.0, -0.0),
        (12.34561, 12.3457),
        (-1.0, -1.0),
        (math.inf, math.inf),
        (-math.inf, -math.inf),
    ]

    def test_table(self):
        for x, want in self.TABLE:
            with self.subTest(x=x):
                self.assertTrue(same(K.round_up4(x), want), repr(K.round_up4(x)))

    def test_nan_keeps_sign(self):
        self.assertTrue(math.copysign(1, K.round_up4(K.DEFAULT_NAN)) < 0)

    def test_stored_current(self):
        # A file current of 1.23456e-9 A is stored as 1.2346 nA.
        v = K.round_up4(K.ext_mul_to_double(1.23456e-9, 1e9))
        self.assertEqual(v, 1.2346)

    def test_against_fraction_definition(self):
        rng = random.Random(7)
        for _ in range(3000):
            x = rng.choice([rng.uniform(-100, 100), rng.uniform(-1e-3, 1e-3),
                            rng.uniform(-1e9, 1e9), round(rng.uniform(-50, 50), 4)])
            p = oracle_to_double(Fraction(x) * 10000)
            c = math.ceil(p)
            e = oracle_round(Fraction(1, 10000), 64, -16445, None)
            want = oracle_to_double(c * e)
            if want == 0 and (p < 0):
                want = -0.0
            self.assertTrue(same(K.round_up4(x), want), (x, want))


class FormatExamples(unittest.TestCase):
    FIXED = [
        (12.3457, b"12.346"),      # 12.34561 after RoundUp4
        (-1.0, b"-1.000"),
        (9.0, b"9.000"),
        (11.0, b"11.000"),
        (0.0, b"0.000"),
        (-0.0, b"-0.000"),
        (1.2346, b"1.235"),
        (math.inf, b"  inf"),
        (-math.inf, b" -inf"),
        (K.DEFAULT_NAN, b" -nan"),
        (-K.DEFAULT_NAN, b"  nan"),
        (1234567.5, b"1234567.500"),
    ]
    GENERAL = [
        (12.3457, b".", b"12.3457"),
        (12.0, b".", b"12"),
        (0.0, b".", b"0"),
        (-0.0, b".", b"0"),
        (12.3457, b",", b"12,3457"),
        (-1.2345, b",", b"-1,2345"),
        (9.0, b".", b"9"),
        (0.0001, b".", b"0.0001"),
        (123456789.1234, b".", b"123456789.1234"),
        (1e20, b".", b"100000000000000000000"),
        (1234567890123456.7, b".", b"1234567890123460"),
        (math.inf, b".", b"inf"),
        (-math.inf, b".", b"-inf"),
        (K.DEFAULT_NAN, b".", b"nan"),
    ]

    def test_fixed(self):
        for x, want in self.FIXED:
            with self.subTest(x=x):
                self.assertEqual(K.fmt53(x), want)

    def test_general(self):
        for x, sep, want in self.GENERAL:
            with self.subTest(x=x):
                self.assertEqual(K.fmt_general(x, sep), want)


class BoundsExamples(unittest.TestCase):
    def test_default_windows(self):
        vi = K.to_single(K.text_to_float(b"0.17", b"."))
        vf = K.to_single(K.text_to_float(b"0.66", b"."))
        self.assertEqual(K.window_bounds(vi),
                         (0.020000001415610313, 0.3199999928474426))
        self.assertEqual(K.window_bounds(vf),
                         (0.5100000500679016, 0.8100000023841858))


class StatisticsExamples(unittest.TestCase):
    def test_nine_ten_twelve_omit_one(self):
        avg, sd, se = K.sample_statistics([10.0, 12.0])
        texts = [K.fmt53(K.round_up4(v)) for v in (avg, sd, se)]
        self.assertEqual(texts, [b"11.000", b"1.414", b"1.000"])

    def test_three_values(self):
        avg, sd, se = K.sample_statistics([9.0, 10.0, 12.0])
        self.assertEqual(avg, 31.0 / 3)
        self.assertEqual(K.fmt53(K.round_up4(sd)), b"1.528")

    def test_infinite_value_gives_nan(self):
        avg, sd, se = K.sample_statistics([math.inf, 1.0])
        self.assertEqual(avg, math.inf)
        self.assertEqual(K.fmt53(K.round_up4(sd)), b" -nan")


class SmoothingExamples(unittest.TestCase):
    TABLE = [
        # h, currents, expected smoothed slots 0..len-1
        (1, [1, 2, 3, 4, 5], [1, 2, 3, 4, 0]),
        (2, [1, 2, 3, 4, 5, 6, 7], [1, 2, 3, 4, 5, 0, 0]),
        (0, [3, -1, 2.5], [3, -1, 2.5]),
        (3, [1, 2, 3, 4], [1, 2, 2, 0]),       # (1+2+3+4+0)/5: slot 4 is zero
        (3, [3, 3, 3, 3], [3, 3, 12 / 5, 0]),  # (3+3+3+3+0)/5
    ]

    def test_table(self):
        for h, cur, want in self.TABLE:
            with self.subTest(h=h, cur=cur):
                c = [0.0] * K.MAX_SCAN_POINTS
                c[:len(cur)] = [float(v) for v in cur]
                out = [0.0] * K.MAX_SCAN_POINTS
                out[9999] = 666.0
                K.smooth(c, out, len(cur), h)
                self.assertEqual(out[:len(cur)], [float(v) for v in want])
                self.assertEqual(out[9999], 666.0)

    def test_half_width_limits(self):
        c = [1.0] * K.MAX_SCAN_POINTS
        out = [0.0] * K.MAX_SCAN_POINTS
        K.smooth(c, out, K.MAX_SCAN_POINTS, 6000)
        self.assertEqual(out[4999], 1.0)   # window of slots 0..9998
        self.assertEqual(out[5000], 0.0)   # 2i > 9999: not computed
        out = [0.0] * K.MAX_SCAN_POINTS
        K.smooth(c, out, K.MAX_SCAN_POINTS, 0)
        self.assertEqual(out[9999], 1.0)   # full file, h = 0 overwrites 9999

    def test_sum_order(self):
        # The sum starts at 0 and adds in ascending order: 1e16 + 1 + 1 - 1e16
        # loses both ones, a different order would not.
        c = [0.0] * K.MAX_SCAN_POINTS
        c[:3] = [1e16, 1.0, 1.0]
        out = [0.0] * K.MAX_SCAN_POINTS
        K.smooth(c, out, 3, 1)
        self.assertEqual(out[1], (1e16 + 1.0 + 1.0) / 3)


# ---------------------------------------------------------------------------
# Text conversions
# ---------------------------------------------------------------------------

class IntegerConversion(unittest.TestCase):
    GOOD = [(b"3", 3), (b" 1", 1), (b"   -7", -7), (b"+4", 4), (b"$1F", 31),
            (b"0x10", 16), (b"0X1a", 26), (b"-$10", -16), (b"-0x10", -16),
            (b"2147483647", 2147483647), (b"-2147483648", -2147483648),
            (b"007", 7), (b"-$80000000", -2147483648), (b"0", 0)]
    BAD = [b"", b" ", b"x", b"3 ", b"1.0", b"2147483648", b"-2147483649",
           b"$", b"0x", b"\t3", b"- 3", b"$80000000", b"1_0", b"+-1", b"abc",
           b"0x1g", b"\xd9\xa3"]

    def test_good(self):
        for text, want in self.GOOD:
            with self.subTest(text=text):
                self.assertEqual(K.text_to_int(text), want)

    def test_bad(self):
        for text in self.BAD:
            with self.subTest(text=text):
                with self.assertRaises(K.ConversionError) as cm:
                    K.text_to_int(text)
                self.assertTrue(str(cm.exception).endswith(
                    "' is not a valid integer value"))


class FloatConversion(unittest.TestCase):
    GOOD = [(b"0.17", b".", 0.17), (b" 0.5 ", b".", 0.5), (b"1e-1", b".", 0.1),
            (b"+.5", b".", 0.5), (b"5.", b".", 5.0), (b"-2E+2", b".", -200.0),
            (b"0,66", b",", 0.66), (b"1e-400", b".", 0.0), (b"7", b".", 7.0)]
    BAD = [(b"", b"."), (b"x", b"."), (b".", b"."), (b"0,5", b"."),
           (b"0.5", b","), (b"1e", b"."), (b"1e400", b"."), (b"\t1", b"."),
           (b"nan", b"."), (b"inf", b"."), (b"1 2", b"."), (b"--1", b"."),
           (b"0x1p3", b".")]

    def test_good(self):
        for text, sep, want in self.GOOD:
            with self.subTest(text=text):
                self.assertEqual(K.text_to_float(text, sep), want)

    def test_bad(self):
        for text, sep in self.BAD:
            with self.subTest(text=text):
                with self.assertRaises(K.ConversionError) as cm:
                    K.text_to_float(text, sep)
                self.assertTrue(str(cm.exception).endswith(
                    "' is not a valid floating point value"))


# ---------------------------------------------------------------------------
# Scan file reader
# ---------------------------------------------------------------------------

FIVE = [(b"-0.1", b"1e-9"), (b"-0.2", b"2e-9"), (b"-0.3", b"3e-9"),
        (b"-0.4", b"4e-9"), (b"-0.5", b"5e-9")]


class Reader(unittest.TestCase):
    def test_header_fields(self):
        ok, e = read_scan(scan_file(data=data_lines(FIVE)))
        self.assertTrue(ok)
        self.assertEqual((e.label, e.date, e.time, e.aux1, e.aux2),
                         (b"S1", b"01/02/2024", b"10:15:30 AM", b"1.5", b"2.5"))

    def test_counts(self):
        table = [
            (data_lines(FIVE), 5),
            (data_lines(FIVE, final_eol=False), 5),
            (data_lines(FIVE) + b"-0.6", 5),          # lone potential
            (b"", 0),
            (data_lines(FIVE, eol=b"\r\n"), 5),
            (data_lines(FIVE[:2]) + b"-0.3 abc\n-0.4 4e-9\n", 2),   # bad token
            (data_lines(FIVE[:2]) + b"-0.3 3e-9x\n", 2),
            (data_lines(FIVE[:3]) + b"\x1a" + data_lines(FIVE[3:]), 3),
            (b"-0.1\t1e-9 -0.2\n\n 2e-9", 2),        # line structure ignored
        ]
        for data, want in table:
            with self.subTest(data=data):
                ok, e = read_scan(scan_file(data=data))
                self.assertTrue(ok)
                self.assertEqual(e.count, want)
                self.assertEqual(e.smoothed[9999], 666.0)

    def test_values(self):
        ok, e = read_scan(scan_file(data=b"-0.5 1.23456e-9\n0 -1e-14\n"))
        self.assertEqual(e.potential[0], 0.5)
        self.assertEqual(e.current[0], 1.2346)
        self.assertTrue(same(e.potential[1], -0.0))
        self.assertTrue(same(e.current[1], -0.0))

    def test_not_scan(self):
        table = [b"", b"   \n\n", b"ais\n" + scan_file()[4:], b"AIS2 x\n",
                 b"xAIS\n", b"\x1aAIS\n", b"Kelmarin\n"]
        for content in table:
            with self.subTest(content=content[:10]):
                ok, e = read_scan(content)
                self.assertFalse(ok)
                self.assertEqual(e.label, K.NOT_SCAN)

    def test_missing_and_directory(self):
        with TempDir() as d:
            e = K.Engine()
            self.assertFalse(e.read_scan_file(d + b"/nothing", b"0"))
            os.mkdir(d + b"/sub")
            self.assertFalse(e.read_scan_file(d + b"/sub", b"0"))

    def test_carriage_returns_inside_words(self):
        content = scan_file(label=b"A\rB", data=b"-0.\r1 1e-\r9\r\n")
        ok, e = read_scan(content)
        self.assertEqual(e.label, b"AB")
        self.assertEqual((e.count, e.potential[0], e.current[0]), (1, 0.1, 1.0))

    def test_time_single_word_moves_lines_down(self):
        # Time's second word comes from line 8; every later line moves down.
        content = scan_file(tm=b"10:15:30", extra={8: b"PM rest"})
        lines = content.split(b"\n")
        lines.insert(27, b"extra")          # now Aux1 is at line 29 ...
        content = b"\n".join(lines)
        ok, e = read_scan(content + data_lines(FIVE))
        self.assertEqual(e.time, b"10:15:30 PM")
        self.assertEqual((e.aux1, e.aux2), (b"1.5", b"2.5"))
        self.assertEqual(e.count, 5)

    def test_long_lines_use_two_skips(self):
        # A skipped line longer than 99 characters takes two skips, so the
        # colon search for Aux1 starts one line early and meets line 27's ':'.
        table = [(b"x" * 150, b"D27"), (b"y" * 100, b"D27"), (b"y" * 99, b"1.5"),
                 (b"z" * 250, b"D26")]
        for long_line, want in table:
            with self.subTest(length=len(long_line)):
                content = scan_file(extra={10: long_line, 26: b"decoy: D26",
                                           27: b"decoy: D27"})
                ok, e = read_scan(content + data_lines(FIVE))
                self.assertEqual(e.aux1, want)
                self.assertEqual((e.aux2, e.count), (b"2.5", 5))

    def test_long_words_kept_whole(self):
        label = b"L" * 40
        ok, e = read_scan(scan_file(label=label, aux2=b"\xe9" * 25))
        self.assertEqual((e.label, e.aux2), (label, b"\xe9" * 25))

    def test_header_cut_short(self):
        full = scan_file()
        table = [
            (full[:full.index(b"Date")], (b"S1", b"", b"", b"", b"")),
            (full[:full.index(b"Time: ") + 6], (b"S1", b"01/02/2024", b" ", b"", b"")),
            (full[:full.index(b"10:15:30") + 8], (b"S1", b"01/02/2024", b"10:15:30 ", b"", b"")),
            (full[:full.index(b"Aux two")], (b"S1", b"01/02/2024", b"10:15:30 AM", b"1.5", b"")),
            (b"AIS", (b"", b"", b"", b"", b"")),
        ]
        for content, want in table:
            with self.subTest(content=content[-12:]):
                ok, e = read_scan(content)
                self.assertTrue(ok)
                self.assertEqual((e.label, e.date, e.time, e.aux1, e.aux2), want)
                self.assertEqual(e.count, 0)

    def test_capacity(self):
        pairs = [(b"-%d" % k, b"%de-9" % k) for k in range(10050)]
        ok, e = read_scan(scan_file(data=data_lines(pairs)))
        self.assertEqual(e.count, 10000)
        self.assertEqual(e.potential[9999], 9999.0)
        self.assertEqual(e.current[9999], K.round_up4(K.ext_mul_to_double(9999e-9, 1e9)))
        self.assertEqual(e.smoothed[9999], e.current[9999])   # h = 0 copies slot 9999

    def test_huge_and_tiny_numbers(self):
        ok, e = read_scan(scan_file(data=b"1e400 1e300\n-1e-400 -1e-320\n"))
        self.assertEqual(e.count, 2)
        self.assertEqual(e.potential[0], -math.inf)
        self.assertEqual(e.current[0], math.inf)
        self.assertEqual(e.potential[1], 0.0)
        self.assertTrue(same(e.current[1], -0.0))

    def test_smoothing_failures(self):
        for text in (b"abc", b"-3", b""):
            with self.subTest(text=text):
                with self.assertRaises(K.RunFailure):
                    read_scan(scan_file(data=data_lines(FIVE)), smoothing=text)


# ---------------------------------------------------------------------------
# Peak measurement
# ---------------------------------------------------------------------------

def arrays(points):
    """points: list of (potential, smoothed current)."""
    p = [0.0] * K.MAX_SCAN_POINTS
    s = [0.0] * K.MAX_SCAN_POINTS
    s[9999] = 666.0
    for k, (a, b) in enumerate(points):
        p[k], s[k] = float(a), float(b)
    return p, s


VI = K.to_single(0.17)
VF = K.to_single(0.66)


class Measurement(unittest.TestCase):
    def test_vf_window_edges(self):
        # 0.51 is outside the Vf window, 0.81 inside.
        p, s = arrays([(0.51, 100), (0.6, 5), (0.81, 7), (0.9, 3)])
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertTrue(r.max_found)
        self.assertEqual((r.max_current, r.max_potential), (7.0, K.to_single(0.81)))

    def test_vi_window_edges(self):
        # 0.02 and 0.32 both outside, so neither falling step counts; the
        # fallback then starts at index 10 and picks it (it sees 50, 5, 9, 1
        # on its left only).
        p, s = arrays([(0.02, 50), (0.1, 5), (0.32, 9), (0.5, 1)])
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertFalse(r.min_found)
        self.assertEqual((r.min_current, r.min_potential), (0.0, 0.0))

    def test_one_falling_step(self):
        p, s = arrays([(0.1, 3), (0.2, 1), (0.3, 2), (0.6, 5.0), (0.7, 4), (1.0, 9)])
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertEqual((r.max_found, r.max_current, r.max_potential),
                         (True, 5.0, K.to_single(0.6)))
        self.assertEqual((r.min_found, r.min_current, r.min_potential),
                         (True, 1.0, K.to_single(0.2)))
        self.assertEqual(r.peak_height, 4.0)

    def test_first_step_sets_values(self):
        # All falling steps at negative currents: the first one sets the
        # maximum, a higher one replaces it.
        p, s = arrays([(0.1, 2000), (0.2, 1500), (0.3, 1800), (0.4, 1900),
                       (0.6, -5), (0.65, -9), (0.7, -3), (0.75, -4), (1.0, 0)])
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertEqual((r.max_current, r.min_current), (-3.0, 1500.0))
        self.assertEqual(r.peak_height, -1503.0)

    def test_rising_current_falls_back_to_last_window_point(self):
        pts = [(0.3 + 0.01 * k, 10 + k) for k in range(80)]   # 0.30 .. 1.09
        p, s = arrays(pts)
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertFalse(r.max_found)
        last = max(k for k, (v, _) in enumerate(pts) if v < 0.8100000023841858)
        self.assertEqual(r.max_current, float(10 + last))
        self.assertEqual(r.max_potential, K.to_single(pts[last][0]))

    def test_empty_vf_window(self):
        pts = [(0.01 * k, 3 if k % 2 == 0 else 1) for k in range(12)]
        p, s = arrays(pts + [(0.9, 8), (1.0, 7)])
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertTrue(r.min_found)
        self.assertFalse(r.max_found)
        self.assertEqual((r.max_current, r.max_potential), (666.0, 0.0))
        self.assertEqual(r.peak_height, 665.0)

    def test_flat_vi_window(self):
        pts = [(0.005 * k, 7.0) for k in range(100)]
        p, s = arrays(pts)
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertFalse(r.min_found)
        self.assertEqual(r.min_current, 666.0)

    def test_roughness_limit(self):
        # Steps of 10000 nA: 22 squares of 1e8 = 2.2e9 >= 1e9, never chosen.
        pts = [(0.4 + 0.01 * k, 10000.0 * k) for k in range(60)]
        p, s = arrays(pts)
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertFalse(r.max_found)
        self.assertEqual(r.max_current, 666.0)

    def test_scan_of_10000_points_fills_slot_9999(self):
        pts = [(2.0, 1.0)] * 10000
        p, s = arrays(pts)
        p[9999] = 2.5
        s[9999] = 666.0
        r = K.measure_oxygen_peak(p, s, VI, VF)
        self.assertEqual((r.max_current, r.max_potential), (666.0, 2.5))

    def test_walk_through_zeros_stays_in_arrays(self):
        p, s = arrays([])
        s[9999] = 666.0
        r = K.measure_oxygen_peak(p, s, K.to_single(-0.5), K.to_single(0.1))
        self.assertFalse(r.max_found)
        self.assertFalse(r.min_found)


# ---------------------------------------------------------------------------
# Exact helpers against the oracle
# ---------------------------------------------------------------------------

def random_double(rng):
    kind = rng.random()
    if kind < 0.4:
        return rng.uniform(-1000, 1000)
    if kind < 0.6:
        return math.ldexp(rng.getrandbits(53) | 1 << 52, rng.randint(-80, 40)) * rng.choice((1, -1))
    if kind < 0.8:
        return float(rng.randint(-10 ** 6, 10 ** 6)) / 7.0
    return math.ldexp(rng.random(), rng.randint(-1074, 1000))


class ExactHelpers(unittest.TestCase):
    def test_products(self):
        rng = random.Random(11)
        differs = 0
        for _ in range(20000):
            a, b = random_double(rng), random_double(rng)
            want = oracle_to_double(Fraction(a) * Fraction(b)) if a and b else a * b
            got = K.ext_mul_to_double(a, b)
            self.assertTrue(same(got, want), (a, b, got, want))
            if a and b and math.isfinite(a * b) and got != a * b:
                differs += 1
        self.assertGreater(differs, 0)      # double rounding really met

    def test_sums_to_double(self):
        rng = random.Random(12)
        for _ in range(20000):
            a, b = random_double(rng), random_double(rng)
            if rng.random() < 0.3:
                b = -a * (1 + rng.choice((1, -1)) * 2.0 ** -rng.randint(1, 60))
            want = oracle_to_double(Fraction(a) - Fraction(b)) if a != b else 0.0
            self.assertTrue(same(K.ext_sub_to_double(a, b), want), (a, b))

    def test_double_rounding_case(self):
        # 1 + 2**-53 + 2**-80: to 64 bits gives the midpoint 1 + 2**-53, which
        # then rounds to even, 1.0; a direct double sum gives 1 + 2**-52.
        b = 2.0 ** -53 + 2.0 ** -80
        self.assertEqual(1.0 + b, 1.0 + 2.0 ** -52)
        self.assertEqual(K.ext_add_to_double(1.0, b), 1.0)

    def test_sums_to_single(self):
        rng = random.Random(13)
        for _ in range(20000):
            a = K.to_single(random_double(rng))
            b = random_double(rng)
            if a == 0 or b == 0 or not math.isfinite(a):
                continue
            want = oracle_to_single(Fraction(a) + Fraction(b)) if a != -b else 0.0
            self.assertTrue(same(K.ext_add_to_single(a, b), want), (a, b))

    def test_single_overflow_and_subnormal(self):
        big = float.fromhex("0x1.fffffep127")
        self.assertEqual(K.to_single(1e39), math.inf)
        self.assertEqual(K.to_single(-1e39), -math.inf)
        self.assertEqual(K.to_single(big), big)
        self.assertEqual(K.ext_add_to_single(big, big), math.inf)
        self.assertEqual(K.ext_add_to_single(1e-45, 1e-46), 2.0 ** -149)

    def test_square_overflow(self):
        self.assertEqual(K.square(1e200), math.inf)
        self.assertEqual(K.square(1e-200), 0.0)


# ---------------------------------------------------------------------------
# Whole runs
# ---------------------------------------------------------------------------

def peak_file(label, h_amperes):
    """A scan whose peak height is the file current h_amperes in nA."""
    pairs = [(b"-0.1", b"5e-9"), (b"-0.2", b"0"), (b"-0.3", b"1e-9"),
             (b"-0.6", h_amperes), (b"-0.7", b"0"), (b"-1.0", b"0")]
    return scan_file(label=label, tm=b"10:0%s:00 AM" % label[-1:],
                     aux1=b"A" + label[-1:], data=data_lines(pairs))


class Runs(unittest.TestCase):
    def run_batch(self, files, names=None, **opts):
        with TempDir() as d:
            for name, content in files.items():
                write(d, name, content)
            cfg = K.Settings()
            cfg.directory = d
            cfg.file_names = list(names if names is not None else files)
            cfg.time_stamp = b"12:00:00"
            cfg.decimal_separator = b"."
            for k, v in opts.items():
                setattr(cfg, k, v)
            out, errs = [], []
            status = K.run_batch(cfg, out.append, errs.append)
            reports = []
            for n in (K.SUMMARY_NAME, K.PLOT_NAME):
                try:
                    with open(d + b"/" + n, "rb") as f:
                        reports.append(f.read())
                except OSError:
                    reports.append(None)
            return status, out, reports[0], reports[1], d

    def header(self, oxygen=True, d=b""):
        h = (b"Kelmarin Summary Analysis (V 1.01)               12:00:00\r\n"
             b"\r\n\r\n"
             b"Data output for:     " + d + b"\r\n"
             b"Input variables for analysis:\r\n"
             b"   Moving average window (+/-): 0\r\n"
             b"   Number of replicates:   3\r\n"
             b"   Ignore first x replicate(s): x = 1\r\n")
        if oxygen:
            h += b"   Oxygen -  Vi: 0.17   Vf: 0.66\r\n"
        h += (b"\r\n" + b"=" * 90 + b"\r\n"
              b"File Name      Date       Time      AUX2    Vi      Vf      O2(na)  AVG   SD   SE   status\r\n"
              + b"-" * 90 + b"\r\n")
        return h

    def test_nine_ten_twelve(self):
        files = {b"f1": peak_file(b"S1", b"9e-9"), b"f2": peak_file(b"S2", b"1e-8"),
                 b"f3": peak_file(b"S3", b"1.2e-8")}
        status, out, summary, plot, d = self.run_batch(files, smoothing_text=b"0")
        self.assertEqual(status, 0)
        self.assertEqual(out, [b"S1   9", b"S2   10", b"S3   12", b" ", b"Job Complete"])
        want = self.header(d=d) + (
            b"S1   01/02/2024   10:01:00 AM   A1   2.5   0.200   0.600   9.000   " + b" " * 18 + b"OK \r\n"
            b"S2   01/02/2024   10:02:00 AM   A2   2.5   0.200   0.600   10.000   " + b" " * 18 + b"OK \r\n"
            b"S3   01/02/2024   10:03:00 AM   A3   2.5   0.200   0.600   12.000   11.000 1.414 1.000 OK \r\n")
        self.assertEqual(summary, want)
        self.assertEqual(plot, b"10:03:00 AM\tA3\t11.000\t1.414\t1.000\r\n")

    def test_empty_list(self):
        status, out, summary, plot, d = self.run_batch({}, smoothing_text=b"0")
        self.assertEqual((status, out, plot), (0, [b" ", b"Job Complete"], b""))
        self.assertEqual(summary, self.header(d=d))

    def test_oxygen_off(self):
        files = {b"f1": peak_file(b"S1", b"9e-9")}
        status, out, summary, plot, d = self.run_batch(
            files, smoothing_text=b"0", oxygen=False)
        self.assertEqual(out[0], b"S1   0")
        self.assertTrue(summary.endswith(
            b"2.5   0.000   0.000   0.000   " + b" " * 18 + b"-Vf-Vi\r\n"))
        self.assertTrue(summary.startswith(self.header(oxygen=False, d=d)))

    def test_not_scan_in_second_place(self):
        files = {b"f1": peak_file(b"S1", b"9e-9"), b"junk": b"hello\n",
                 b"f3": peak_file(b"S3", b"1.2e-8")}
        status, out, summary, plot, d = self.run_batch(files, smoothing_text=b"0")
        self.assertEqual(out[:3], [b"S1   9", b"Not scan data file", b"S3   12"])
        # one kept scan value (position 3) only: no statistics, no plot line
        self.assertEqual(plot, b"")
        self.assertEqual(summary.count(b"\r\nS"), 2)

    def test_omit_zero_uses_both_scan_files(self):
        files = {b"f1": peak_file(b"S1", b"9e-9"), b"junk": b"hello\n",
                 b"f3": peak_file(b"S3", b"1.2e-8")}
        status, out, summary, plot, d = self.run_batch(
            files, smoothing_text=b"0", omit_text=b"0")
        self.assertEqual(plot, b"10:03:00 AM\tA3\t10.500\t2.121\t1.500\r\n")

    def test_seven_files(self):
        files = {b"f%d" % k: peak_file(b"S%d" % k, b"%de-9" % (k + 1)) for k in range(1, 8)}
        status, out, summary, plot, d = self.run_batch(files, smoothing_text=b"0")
        self.assertEqual(plot.count(b"\r\n"), 2)
        lines = summary.split(b"\r\n")
        self.assertTrue(lines[-2].endswith(b" " * 18 + b"OK "))

    def test_replicates_zero(self):
        files = {b"f%d" % k: peak_file(b"S%d" % k, b"9e-9") for k in range(1, 4)}
        status, out, summary, plot, d = self.run_batch(
            files, smoothing_text=b"0", replicates_text=b"0", omit_text=b"0")
        self.assertEqual((status, plot), (0, b""))

    def test_bad_vi_leaves_incomplete_line(self):
        files = {b"f1": peak_file(b"S1", b"9e-9")}
        status, out, summary, plot, d = self.run_batch(
            files, smoothing_text=b"0", vi_text=b"x")
        self.assertEqual((status, out), (1, []))
        self.assertTrue(summary.endswith(b"\r\nS1   01/02/2024   10:01:00 AM   A1   2.5   "))

    def test_bad_smoothing_ends_before_the_line(self):
        files = {b"junk": b"", b"f1": peak_file(b"S1", b"9e-9")}
        status, out, summary, plot, d = self.run_batch(
            files, names=[b"junk", b"f1"], smoothing_text=b"-3")
        self.assertEqual((status, out), (1, [b"Not scan data file"]))
        self.assertTrue(summary.endswith(b"-" * 90 + b"\r\n"))

    def test_bad_settings_create_no_report(self):
        for opts in ({"replicates_text": b"21"}, {"omit_text": b"-1"},
                     {"replicates_text": b"x"}, {"omit_text": b"1 "}):
            with self.subTest(opts=opts):
                status, out, summary, plot, d = self.run_batch({}, **opts)
                self.assertEqual((status, out, summary, plot), (1, [], None, None))

    def test_report_that_cannot_be_created(self):
        with TempDir() as d:
            os.mkdir(d + b"/" + K.PLOT_NAME)
            cfg = K.Settings()
            cfg.directory = d
            cfg.time_stamp = b""
            cfg.decimal_separator = b"."
            out, errs = [], []
            self.assertEqual(K.run_batch(cfg, out.append, errs.append), 1)
            self.assertEqual(out, [b" ", b"Job Complete"])
            self.assertEqual(len(errs), 1)


class CommandLine(unittest.TestCase):
    def test_parse(self):
        cfg = K.parse_args([b"--dir", b"d", b"--omit", b"-1", b"--vi=0,5",
                            b"--no-oxygen", b"a", b"--", b"--b"])
        self.assertEqual((cfg.directory, cfg.omit_text, cfg.vi_text, cfg.oxygen,
                          cfg.file_names), (b"d", b"-1", b"0,5", False, [b"a", b"--b"]))
        self.assertEqual((cfg.replicates_text, cfg.smoothing_text, cfg.vf_text),
                         (b"3", b"9", b"0.66"))

    def test_bad_usage(self):
        for argv in ([b"a"], [b"--dir"], [b"--dir", b"d", b"--frob"], [b"--dir", b"d", b"-x"]):
            with self.subTest(argv=argv):
                with self.assertRaises(K.UsageError):
                    K.parse_args(argv)


if __name__ == "__main__":
    unittest.main()
