#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Write the scan file of the README's picture of a peak above a baseline.

One synthetic scan, shaped like the bundled samples (the same 58 header lines,
a sweep from -0.100 V to -1.800 V in 1 mV steps, currents in A, CR LF line
ends), holding a small Mn2+ peak on the steep rise of hydrogen evolution at
the scan's cathodic end. Its current (positive, cathodic), in nA at the
potential p with the sign inverted (V, positive), is:

  background   a few nA rising slowly with p
  hydrogen     the rise of hydrogen evolution, growing tenfold every
               HYDROGEN_DECADE_V towards the end of the scan
  Mn2+         a Gaussian of MN_HEIGHT_NA nA, sigma MN_SIGMA_V, at MN_CENTRE_V
  noise        Gaussian, seeded

The hydrogen rise under the Mn2+ peak is nearly as steep as the peak's far
side, so the peak stands barely above the wave: the maximum less the minimum
takes in the rise as well, and only a baseline through the wave on both sides
gives the peak's own height. The output depends only on the seed. To draw the picture (from the source tree, after a build):

  python3 docs/baseline_shoulder_scan.py --out /tmp/shoulder
  build/release/tools/kelmarin-batch/kelmarin-batch --dir /tmp/shoulder --no-oxygen \\
      --peak 'Mn2+:1.4:1.55' --baseline 'Mn2+:exponential:1.30:1.45:1.65:1.75' \\
      --details /tmp/shoulder/details.csv --plots /tmp/shoulder/plots -- mn_shoulder.txt
  cp /tmp/shoulder/plots/mn_shoulder.txt.png docs/screenshots/baseline-shoulder.png
"""

import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples"))
import generate_samples  # noqa: E402  (the samples' header, layout and line ends)

DEFAULT_SEED = 20261218
NAME = "mn_shoulder.txt"

MN_HEIGHT_NA = 15.0  # the true height of the Mn2+ peak above the background
MN_CENTRE_V = 1.55
MN_SIGMA_V = 0.030
HYDROGEN_END_NA = 120.0  # the hydrogen current at the scan's end, 1.8 V
HYDROGEN_DECADE_V = 0.30  # potential over which the hydrogen current grows tenfold
NOISE_NA = 0.20  # standard deviation of the noise, as in the samples


def model_current_na(p):
    """Noise-free current (nA) at inverted potential p (V, positive)."""
    background = 3.0 + 1.5 * (p - 0.1)
    hydrogen = HYDROGEN_END_NA * 10.0 ** ((p - 1.8) / HYDROGEN_DECADE_V)
    manganese = MN_HEIGHT_NA * math.exp(-0.5 * ((p - MN_CENTRE_V) / MN_SIGMA_V) ** 2)
    return background + hydrogen + manganese


def generate(out_dir, seed):
    rng = random.Random(seed)
    sample = {"station": "St07", "depth": "3.5", "start": 14 * 3600 + 2 * 60 + 30}
    lines = generate_samples.header_lines(7, sample, 1)
    for mv in range(generate_samples.START_MV, generate_samples.END_MV + 1):
        p = mv / 1000.0
        current_a = (model_current_na(p) + rng.gauss(0.0, NOISE_NA)) * 1e-9
        lines.append(f"{-p:.3f}\t{current_a:.4e}")
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, NAME)
    generate_samples.write_crlf(path, lines)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED,
                        help="random seed (default %(default)s)")
    parser.add_argument("--out", required=True, help="output directory")
    args = parser.parse_args()
    print(generate(args.out, args.seed))


if __name__ == "__main__":
    main()
