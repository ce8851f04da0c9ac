#!/usr/bin/env python3
"""Write synthetic voltammetric scan files for trying out Kelmarin.

Three samples (stations at different water depths) of three replicate
scans each, plus one plain notes file that is not a scan file.
Every scan is a square-wave sweep from -0.100 V to -1.800 V in 1 mV steps.
The current (positive, cathodic) is modelled as:

  baseline       slowly rising background, a few nA
  Vi dip         small shallow minimum near -0.17 V
  oxygen wave    Gaussian peak near -0.66 V, height set by the sample
  second wave    broader Gaussian near -1.30 V (peroxide reduction)
  cathodic end   exponential rise of solvent reduction towards -1.8 V
  noise          Gaussian, seeded

The output depends only on the seed: running twice gives identical bytes.
"""

import argparse
import math
import os
import random

DEFAULT_SEED = 20260314
START_MV, END_MV = 100, 1800  # sweep limits, millivolts below zero
NOISE_NA = 0.20  # standard deviation of the noise, nA
REPLICATES = 3
DATE = "2026-03-14"

# One entry per sample: station id, depth (m), oxygen wave height (nA),
# time of the first replicate (seconds after midnight).
SAMPLES = [
    {"station": "St01", "depth": "0.5", "o2_na": 54.0, "start": 9 * 3600 + 42 * 60 + 10},
    {"station": "St02", "depth": "12.5", "o2_na": 23.5, "start": 11 * 3600 + 5 * 60 + 40},
    {"station": "St03", "depth": "28.0", "o2_na": 6.8, "start": 13 * 3600 + 20 * 60 + 5},
]
REPLICATE_INTERVAL_S = 95


def clock_words(seconds):
    """Return a time of day as the two words 'h:mm:ss' and 'AM'/'PM'."""
    hours, rest = divmod(seconds, 3600)
    minutes, secs = divmod(rest, 60)
    suffix = "AM" if hours < 12 else "PM"
    hours12 = hours % 12 or 12
    return f"{hours12}:{minutes:02d}:{secs:02d}", suffix


def settings_block_a():
    """The 20 instrument-setting lines that follow the time line."""
    return [
        "Technique: Square Wave Voltammetry",
        "Init E (V) = -0.1",
        "Final E (V) = -1.8",
        "Incr E (V) = 0.001",
        "Amplitude (V) = 0.025",
        "Frequency (Hz) = 100",
        "Sample Interval (V) = 0.001",
        "Quiet Time (sec) = 2",
        "Sensitivity (A/V) = 1e-6",
        "Conditioning E (V) = -0.9",
        "Conditioning Time (sec) = 5",
        "Deposition E (V) = -0.1",
        "Deposition Time (sec) = 0",
        "Scan Direction = Cathodic",
        "Segments = 1",
        "Electrode = Au/Hg microelectrode, 100 um",
        "Reference = Ag/AgCl (3 M KCl)",
        "Counter = Pt wire",
        "Cell = in situ profiling cell",
        "Stirring = off",
    ]


def settings_block_b():
    """The 26 lines between the station line and the depth line."""
    return [
        "Operator ID = FT2",
        "Deployment = core profile",
        "Water Temp (C) = 11.8",
        "Salinity (psu) = 32.4",
        "pH = 7.9",
        "Filter = off",
        "Auto Sensitivity = off",
        "Current Offset (A) = 0",
        "Potential Offset (V) = 0",
        "Polarity = cathodic positive",
        "Data Points = 1701",
        "Data Format = potential current",
        "Units = V A",
        "Gain = 1",
        "iR Compensation = off",
        "Purge = none",
        "Calibration = O2 saturated seawater, 2026-03-13",
        "Calibration Slope (nA/uM) = 0.22",
        "Electrode Area (mm2) = 0.0079",
        "Plating = Hg, -0.1 V, 240 s",
        "Last Polish = 2026-03-12",
        "Cable Length (m) = 50",
        "Profiler Step (mm) = 0.2",
        "Latitude = 47.512 N",
        "Longitude = 2.837 W",
        "Weather = calm",
    ]


def header_lines(number, sample, replicate):
    """The 58 header lines of replicate `replicate` of sample `number`."""
    time_word, suffix = clock_words(sample["start"] + (replicate - 1) * REPLICATE_INTERVAL_S)
    lines = [
        "AIS  Electrochemical Analyzer  data export  v2.1",
        "Instrument serial = EA-0427",
        "Channel = 1",
        "",
        f"File label: S{number}R{replicate}",
        f"Date: {DATE}",
        f"Time: {time_word} {suffix}",
    ]
    lines += settings_block_a()
    lines.append(f"Station: {sample['station']}")
    lines += settings_block_b()
    lines.append(f"Depth (m): {sample['depth']}")
    lines += ["", "Potential/V, Current/A", ""]
    assert len(lines) == 58 and all(len(line) <= 99 for line in lines)
    return lines


def replicate_params(sample, rng):
    """Shape parameters of one scan: the sample's values with small scatter."""
    o2 = sample["o2_na"] * (1.0 + rng.gauss(0.0, 0.015))
    return {
        "base": 3.0 + rng.gauss(0.0, 0.05),
        "slope": 1.5 + rng.gauss(0.0, 0.03),
        "dip": 0.8 + rng.gauss(0.0, 0.03),
        "o2": o2,
        "o2_centre": 0.66 + rng.gauss(0.0, 0.004),
        "peroxide": 0.9 * o2,
        "solvent": 380.0 * (1.0 + rng.gauss(0.0, 0.03)),
    }


def gaussian(x, centre, sigma):
    return math.exp(-0.5 * ((x - centre) / sigma) ** 2)


def model_current_na(p, prm):
    """Noise-free current (nA) at inverted potential p (V, positive)."""
    baseline = prm["base"] + prm["slope"] * (p - 0.1)
    dip = -prm["dip"] * gaussian(p, 0.17, 0.05)
    oxygen = prm["o2"] * gaussian(p, prm["o2_centre"], 0.07)
    peroxide = prm["peroxide"] * gaussian(p, 1.30, 0.09)
    solvent = prm["solvent"] * math.exp((p - 1.8) / 0.08)
    return baseline + dip + oxygen + peroxide + solvent


def data_lines(prm, rng):
    """One 'potential current' line per millivolt of the sweep."""
    lines = []
    for mv in range(START_MV, END_MV + 1):
        p = mv / 1000.0
        current_a = (model_current_na(p, prm) + rng.gauss(0.0, NOISE_NA)) * 1e-9
        lines.append(f"{-p:.3f}\t{current_a:.4e}")
    return lines


def notes_lines():
    """A short lab notes file whose first word is not AIS."""
    return [
        f"Lab notes {DATE}",
        "Three stations, three replicate scans each (S1R1..S3R3).",
        "St01 surface 0.5 m, St02 12.5 m, St03 28.0 m near the bottom.",
        "Electrode re-plated before St01; no drift seen between stations.",
        "Suggested analysis: 3 replicates, omit first 1, Vi 0.17, Vf 0.66.",
    ]


def write_crlf(path, lines):
    """Write lines with CR LF endings, as the instrument does."""
    with open(path, "wb") as handle:
        handle.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def generate(out_dir, seed):
    """Write all scan files and the notes file; return their names in order."""
    rng = random.Random(seed)
    os.makedirs(out_dir, exist_ok=True)
    names = []
    for number, sample in enumerate(SAMPLES, start=1):
        for replicate in range(1, REPLICATES + 1):
            prm = replicate_params(sample, rng)
            name = f"st{number:02d}_r{replicate}.txt"
            lines = header_lines(number, sample, replicate) + data_lines(prm, rng)
            write_crlf(os.path.join(out_dir, name), lines)
            names.append(name)
    write_crlf(os.path.join(out_dir, "z_notes.txt"), notes_lines())
    names.append("z_notes.txt")
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED,
                        help="random seed (default %(default)s)")
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)),
                        help="output directory (default: this script's folder)")
    args = parser.parse_args()
    for name in generate(args.out, args.seed):
        print(os.path.join(args.out, name))


if __name__ == "__main__":
    main()
