#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a peaks table with pandas and prints, as JSON, each column's kind (numeric or not) and
every value of the columns asked for, so that a test run by a Python without pandas can still
check how pandas reads the table.

Usage: pandas_read_back.py TABLE COLUMN...
"""

import json
import sys

import pandas

frame = pandas.read_csv(sys.argv[1], keep_default_na=False, na_values=[""])
print(json.dumps({
    "numeric": {column: bool(pandas.api.types.is_numeric_dtype(frame[column]))
                for column in frame.columns},
    "values": {column: [None if isinstance(value, float) and value != value else value
                        for value in frame[column].tolist()]
               for column in sys.argv[2:]},
}))
