# SPDX-License-Identifier: GPL-3.0-or-later
"""The cells of the peaks table as a spreadsheet takes them, for the batch
tool's end-to-end tests, written apart from the tool's own rule: a text cell
that starts with "=", "+", "-", "@", a tab or a CR and is not a plain number
gets an apostrophe before it, so that a spreadsheet never runs it as a
formula."""
import re

PLAIN_NUMBER = re.compile(r"[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\Z")
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")
# The warnings of the quality flags: of the settings, of a scan file and of a sample.
FLAG_WARNING = re.compile(r"kelmarin-batch: warning: (With a replicate count of -?[0-9]+ per "
                          r"sample and an omit count of "
                          r"|The scan file .* is flagged: |Sample [0-9]+, completed by .*, is "
                          r"flagged: )")


def guarded(text):
    """`text` as the table must write it."""
    if text.startswith(FORMULA_STARTS) and not PLAIN_NUMBER.match(text):
        return "'" + text
    return text


def unguarded(cell):
    """The text a cell guards (the cell itself when it guards nothing)."""
    return cell[1:] if cell.startswith("'") and guarded(cell[1:]) == cell else cell


def number(cell):
    """A number cell: a plain number, or inf or nan, "-inf" guarded since a
    spreadsheet does not take it for a number."""
    return float(unguarded(cell))


def without_flags(err):
    """Standard error's lines (bytes) but the quality flags' warnings."""
    return [line for line in err.splitlines()
            if not FLAG_WARNING.match(line.decode("utf-8", "backslashreplace"))]
