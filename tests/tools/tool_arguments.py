# SPDX-License-Identifier: GPL-3.0-or-later
"""Command lines of the batch tool, for its end-to-end tests."""


def without_options(arguments, options):
    """`arguments` without the options named in `options`, which maps each
    option to the number of arguments it spans, itself included."""
    kept, k = [], 0
    while k < len(arguments):
        span = options.get(arguments[k], 0)
        if span == 0:
            kept.append(arguments[k])
        k += max(span, 1)
    return kept
