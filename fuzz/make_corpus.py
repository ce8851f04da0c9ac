#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are the bundled samples, cut down so that each stays small, and the shapes of the test
fixtures: every header and data-section case the reader treats specially, with the settings texts
a user may type. The output is the same on every run; run it again after changing it and commit
the result.
"""

import pathlib
import shutil

FUZZ = pathlib.Path(__file__).resolve().parent
SAMPLES = FUZZ.parent / "samples"
CORPUS = FUZZ / "corpus"
FILE_BREAK = b"\n=====\n"


def header(label="S1", date="2026-03-14", time="10:15:30 AM", aux1="St01", aux2="0.5",
           end=b"\n"):
    """The instrument's header: fields on lines 5, 6, 7, 28 and 55, data from line 59."""
    lines = [b"AIS instrument export"]
    lines += [b"header line %d" % n for n in range(2, 5)]
    lines += [b"File label: " + label.encode(), b"Date: " + date.encode(),
              b"Time: " + time.encode()]
    lines += [b"Setting %d = 1" % n for n in range(8, 28)]
    lines += [b"Station: " + aux1.encode()]
    lines += [b"Setting %d = 2" % n for n in range(29, 55)]
    lines += [b"Depth (m): " + aux2.encode(), b"", b"Potential/V, Current/A", b""]
    return b"".join(line + end for line in lines)


def peak_points(height=12.0, end=b"\n"):
    """Potentials -0.00 to -1.00 V (0 to 1 V once inverted) with one falling step in each
    default window, as the run fixture's peak scan has."""
    rows = []
    for i in range(21):
        potential = i * 0.05
        current = 2.0
        if i == 3:
            current = 3.0
        elif i == 4:
            current = 1.0
        elif i == 11:
            current = 1.0 + height
        elif i == 12:
            current = height
        rows.append(b"%.2f\t%.4fe-9" % (-potential, current) + end)
    return b"".join(rows)


def sample(name, every=1, limit=None):
    """A bundled sample, keeping every n-th data line up to a limit of data lines."""
    lines = (SAMPLES / name).read_bytes().split(b"\n")
    head, data = lines[:58], [line for line in lines[58:] if line.strip()]
    data = data[::every][:limit]
    return b"\n".join(head + data) + b"\n"


def flat(count):
    """`count` short data lines at potential 0 with currents that rise and fall: with Vi and Vf
    at 0 both windows run over every slot of the arrays."""
    return b"".join(b"0 %d\n" % (i * 7 % 10) for i in range(count))


def scan_files():
    """Scan file shapes, by name."""
    standard = header() + peak_points()
    time_single_word = header(time="10:15:30").replace(b"Setting 8 = 1\n", b"PM\n", 1)
    long_skipped_line = header().replace(b"header line 2", b"x" * 150, 1)
    return {
        "sample_st01": sample("st01_r1.txt", every=4),
        "sample_st02_window": sample("st02_r1.txt", limit=900),
        "sample_st03_sparse": sample("st03_r1.txt", every=16),
        "notes_not_scan": (SAMPLES / "z_notes.txt").read_bytes(),
        "empty": b"",
        "standard": standard,
        "crlf": header(end=b"\r\n") + peak_points(end=b"\r\n"),
        "no_final_line_break": standard.rstrip(b"\n"),
        "last_line_potential_only": standard + b"-1.05\n",
        "header_only": header(),
        "ends_in_header": header()[:200],
        "ends_before_first_colon": b"AIS\nline 2\n",
        "lower_case_ais": b"ais" + standard[3:],
        "ais_with_suffix": b"AISX" + standard[3:],
        "ctrl_z_in_data": standard[:-40] + b"\x1a" + standard[-40:],
        "nul_bytes": standard.replace(b"Date: ", b"Date:\x00 ", 1) + b"\x00\x00",
        "time_single_word": time_single_word,
        "long_skipped_line": long_skipped_line,
        "long_words": header(label="L" * 40, date="D" * 20, aux2="A" * 19) + peak_points(),
        "word_not_a_number": header() + b"-0.1 1e-9\n-0.2 abc\n-0.3 3e-9\n",
        "numbers_out_of_range": header() + b"-1e999 1e999\n-0.1 -1e999\n1e-999 2e-9\n",
        "points_10000": header() + flat(10000),
        "points_10050": header() + flat(10050),
    }


def scan_analysis():
    """Settings lines (half-width, Vi, Vf, decimal separator), then a scan file."""
    files = scan_files()
    defaults = b"9\n0.17\n0.66\n.\n"
    seeds = {name: defaults + data for name, data in files.items()}
    for name in ("points_10000", "points_10050"):
        seeds[name] = b"9\n0\n0\n.\n" + files[name]
    settings = {
        "half_width_0": b"0\n0.17\n0.66\n.\n",
        "half_width_blank_1": b" 1\n0.17\n0.66\n.\n",
        "half_width_hex": b"$A\n0.17\n0.66\n.\n",
        "half_width_negative": b"-1\n0.17\n0.66\n.\n",
        "half_width_not_integer": b"abc\n0.17\n0.66\n.\n",
        "half_width_5001": b"5001\n0.17\n0.66\n.\n",
        "half_width_int_max": b"2147483647\n0.17\n0.66\n.\n",
        "decimal_comma": b"9\n0,17\n0,66\n,\n",
        "vi_not_number": b"9\nx\n0.66\n.\n",
        "windows_far_away": b"9\n1e30\n-1e30\n.\n",
        "windows_swapped": b"2\n0.66\n0.17\n.\n",
    }
    for name, line in settings.items():
        seeds[name] = line + files["standard"]
    seeds["points_10000_half_width_0"] = b"0\n0\n0\n.\n" + files["points_10000"]
    return seeds


def number_text():
    """The decimal separator on the first line, then the text."""
    texts = [
        (".", "0.17"), (".", "0.66"), (",", "0,17"), (",", "1.5"), ("\u066b", "0\u066b5"),
        (".", " 1"), (".", "3"), (".", "-2"), (".", "+7"), (".", "$1F"), (".", "0x7FFFFFFF"),
        (".", "-$80000000"), (".", "2147483648"), (".", "-2147483648"), (".", ""), (".", "-"),
        (".", "1."), (".", ".5"), (".", " -1.5E+3 "), (".", "1e308"), (".", "1e309"),
        (".", "4.9e-324"), (".", "12.34561"), (".", "9.99999999999999999"),
        (".", "00000000000000000000000000001"), (".", "1e"), (".", "inf"), (".", "nan"),
    ]
    return {"text_%02d" % i: (sep + "\n" + text).encode()
            for i, (sep, text) in enumerate(texts)}


def batch_run():
    """Settings lines (replicates, omit, half-width, oxygen, Vi, Vf, decimal separator), then
    up to three files separated by a break line."""
    files = scan_files()
    three_samples = FILE_BREAK.join(
        [sample("st01_r1.txt", every=8), sample("st01_r2.txt", every=8),
         sample("st01_r3.txt", every=8)])
    mixed = FILE_BREAK.join([files["standard"], files["notes_not_scan"], files["crlf"]])
    runs = {
        "samples_defaults": b"3\n 1\n9\n1\n0.17\n0.66\n.\n" + three_samples,
        "mixed_pairs": b"2\n0\n0\n1\n0.17\n0.66\n.\n" + mixed,
        "oxygen_clear": b"3\n1\n0\n0\n0.17\n0.66\n.\n" + mixed,
        "decimal_comma": b"3\n 1\n9\n1\n0,17\n0,66\n,\n" + mixed,
        "replicates_0": b"0\n0\n0\n1\n0.17\n0.66\n.\n" + mixed,
        "replicates_21": b"21\n0\n0\n1\n0.17\n0.66\n.\n" + mixed,
        "omit_negative": b"2\n-1\n0\n1\n0.17\n0.66\n.\n" + mixed,
        "omit_all": b"3\n3\n0\n1\n0.17\n0.66\n.\n" + mixed,
        "replicates_not_integer": b"x\n0\n0\n1\n0.17\n0.66\n.\n" + mixed,
        "vi_not_number": b"3\n1\n0\n1\n?\n0.66\n.\n" + mixed,
        "half_width_negative": b"3\n1\n-3\n1\n0.17\n0.66\n.\n" + mixed,
        "no_files": b"3\n 1\n9\n1\n0.17\n0.66\n.\n",
    }
    return runs


def main():
    for target, seeds in (("scan_analysis", scan_analysis()), ("number_text", number_text()),
                          ("batch_run", batch_run())):
        directory = CORPUS / target
        shutil.rmtree(directory, ignore_errors=True)
        directory.mkdir(parents=True)
        for name, data in sorted(seeds.items()):
            (directory / name).write_bytes(data)


if __name__ == "__main__":
    main()
