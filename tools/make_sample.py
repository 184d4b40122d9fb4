#!/usr/bin/env python3
"""Writes examples/sample.trl: an hour's hilly walk west of Tokyo, one fix a second.

Usage: python3 tools/make_sample.py examples/sample.trl

The walk climbs from about 320 m to a summit near 860 m, rests two minutes (the logger
repeats the same fix while standing still), and comes down another way. Positions and
altitudes carry a little seeded GPS noise, so the output is the same on every run.

Each 16-byte record is laid out as the logger writes it: Time (u32) at 0, latitude (f32)
at 4, longitude (f32) at 8-11, the altitude float's three upper bytes at 12-14 (the reader
takes the float from byte 11, the longitude's top byte), byte 15 zero. All little-endian.
"""

import math
import random
import struct
import sys

FIXES = 3600
CLIMB_END = 1740                # seconds walking up
PAUSE_END = CLIMB_END + 120     # seconds standing at the summit
# 2023-09-16 09:43:16 JST; the upper 16 bits of Time change 1500 s in, mid-climb,
# and the first three time stamps share them.
START_TIME = 25861 * 65536 - 1500
START_LAT, START_LON = 35.600, 139.200
METRES_PER_DEG_LAT = 111_000.0


def altitude(t):
    """Smooth climb and descent with a few saddles on the way, in metres."""
    if t < CLIMB_END:
        u = t / CLIMB_END
        return 320 + 540 * (1 - math.cos(math.pi * u)) / 2 + 15 * math.sin(6 * math.pi * u)
    v = (t - PAUSE_END) / (FIXES - PAUSE_END)
    return 860 - 530 * (1 - math.cos(math.pi * v)) / 2 + 10 * math.sin(4 * math.pi * v)


def heading(t):
    """Direction of travel in radians from north: up to the north-west, back to the south."""
    if t < CLIMB_END:
        return -0.8 + 0.6 * math.sin(t / 300)
    return 3.4 + 0.5 * math.sin(t / 250)


def record(time, lat, lon, alt):
    alt_bytes = struct.pack("<f", alt)
    return struct.pack("<Iff", time, lat, lon) + alt_bytes[1:4] + b"\0"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.splitlines()[2])
    rng = random.Random(20230916)
    lat, lon = START_LAT, START_LON
    metres_per_deg_lon = METRES_PER_DEG_LAT * math.cos(math.radians(START_LAT))
    out = bytearray()
    fix = None
    for t in range(FIXES):
        if CLIMB_END <= t < PAUSE_END and fix is not None:
            out += record(START_TIME + t, *fix)   # standing still: the very same fix
            continue
        speed = 1.0 + 0.25 * math.sin(t / 170)    # metres per second
        lat += speed * math.cos(heading(t)) / METRES_PER_DEG_LAT
        lon += speed * math.sin(heading(t)) / metres_per_deg_lon
        fix = (lat + rng.gauss(0, 1.5) / METRES_PER_DEG_LAT,
               lon + rng.gauss(0, 1.5) / metres_per_deg_lon,
               altitude(t) + rng.gauss(0, 1.5))
        out += record(START_TIME + t, *fix)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
