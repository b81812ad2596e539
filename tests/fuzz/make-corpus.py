#!/usr/bin/env python3
"""Writes the seed corpus of engine_fuzz: a few call sequences in its input layout
(operation byte, then arguments; an integer is a kind byte and its bytes)."""
import os
import struct
import sys

OPS = {"sInit": 0, "lInit": 1, "term": 2, "week": 3, "lunarFest": 4, "solarFest": 5,
       "recess": 6, "weekdayName": 7, "sign2": 8, "sign": 9, "isToday": 10, "era": 11,
       "ganzhi": 12, "animal": 13, "upNumber": 14, "dayName": 15, "lunarDayName": 16,
       "yearNames": 17, "tableDay": 18}


def i16(v):
    return bytes([1]) + struct.pack("<h", v)


def i32(v):
    return bytes([0]) + struct.pack("<i", v)


def s_init(y, m, d, wide=False):
    f = i32 if wide else i16
    return bytes([OPS["sInit"]]) + f(y) + f(m) + f(d)


def l_init(y, m, d, leap):
    return bytes([OPS["lInit"]]) + i16(y) + i16(m) + i16(d) + bytes([1 if leap else 0])


ALL_QUERIES = bytes([OPS[k] for k in ("term", "week", "lunarFest", "solarFest", "recess",
                                      "weekdayName", "lunarDayName", "yearNames")])

SEEDS = {
    "dateless-queries": ALL_QUERIES,
    "first-lunar-day": s_init(1900, 1, 31) + ALL_QUERIES,
    "leap-month-2023": s_init(2023, 3, 22) + ALL_QUERIES + l_init(2023, 2, 1, True),
    "new-year-2024": s_init(2024, 2, 10) + ALL_QUERIES + s_init(2024, 2, 9) + ALL_QUERIES,
    "last-lunar-day": s_init(2101, 1, 28) + ALL_QUERIES + s_init(2101, 1, 29) + ALL_QUERIES,
    "carried-arguments": s_init(2024, 1, 32) + s_init(2024, 13, 0) + s_init(2024, 0, 1),
    "year-ends": s_init(100, 1, 1) + s_init(9999, 12, 31) + s_init(99, 12, 31) + s_init(10000, 1, 1),
    "beyond-16-bits": s_init(32768, 1, 1, wide=True) + s_init(2024, -32769, 1, wide=True),
    "lunar-edges": l_init(1899, 1, 1, False) + l_init(2101, 1, 1, False) + l_init(2102, 1, 1, False)
                   + l_init(2024, 0, 5, True) + l_init(1900, 8, 29, True) + l_init(2023, 1, 30, False),
    "names": bytes([OPS["era"]]) + i16(1911) + bytes([OPS["era"]]) + i16(2000)
             + bytes([OPS["ganzhi"]]) + i16(1863) + bytes([OPS["animal"]]) + i16(1899)
             + bytes([OPS["dayName"]]) + i16(31) + bytes([OPS["sign"]]) + i16(2) + i16(19)
             + bytes([OPS["sign2"]]) + i16(12) + i16(22) + bytes([OPS["isToday"]]) + i16(2024) + i16(2) + i16(14),
    "numbers": bytes([OPS["upNumber"], 9]) + b"100000001" + bytes([OPS["upNumber"], 4]) + b" 20 "
               + bytes([OPS["upNumber"], 3]) + "二".encode(),
    "table-days": bytes([OPS["tableDay"], 0, 0, OPS["tableDay"], 0xD5, 0xFA, OPS["tableDay"], 0x55, 0x55]),
}

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
os.makedirs(out, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
