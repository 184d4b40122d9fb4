#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus into tests/fuzz/corpus/<target>/.

    tests/fuzz/make_corpus.py [TRACKS_DIR]

The seeds are small valid inputs: heads cut from the real trl logs in TRACKS_DIR
(default /work/shared/tracks) and generated profiles and images. Running it again gives
the same files.
"""
import gzip
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TRACKS = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/tracks"


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def track(name):
    with open(os.path.join(TRACKS, name), "rb") as f:
        return f.read()


def records(data, size, first, count):
    return data[first * size:(first + count) * size]


def time_of(data, size, index):
    return struct.unpack_from("<I", data, index * size)[0]


# track_open: whole records cut from the heads, a partial record, and the marathon's
# 65,536-second crossing (the question with No as its default).
marathon16 = track("marathon.16.trl")
marathon20 = track("marathon.20.trl")
garmin16 = track("garmin_run.16.trl")
garmin20 = track("garmin_run.20.trl")
cerknica16 = track("cerknica.16.trl")
cerknica20 = track("cerknica.20.trl")
write("track_open", "marathon16-head", records(marathon16, 16, 0, 20))
write("track_open", "marathon20-head", records(marathon20, 20, 0, 16))
write("track_open", "garmin16-head-partial", records(garmin16, 16, 0, 10) + b"\x01\x02\x03")
write("track_open", "garmin20-head", records(garmin20, 20, 0, 12))
write("track_open", "cerknica16-six", records(cerknica16, 16, 0, 6))
write("track_open", "cerknica20-five", records(cerknica20, 20, 0, 5))
write("track_open", "marathon16-crossing", records(marathon16, 16, 7682, 12))
write("track_open", "marathon20-crossing", records(marathon20, 20, 7683, 10))


# profile_scanner: settings header, then records.
def scan_seed(flags, start, end, mean, zone, body):
    return struct.pack("<BIIhi", flags, start, end, mean + 1, zone) + body


body = records(marathon16, 16, 0, 24)
write("profile_scanner", "marathon16-whole",
      scan_seed(0, time_of(body, 16, 0), time_of(body, 16, 23), 2, 32400, body))
write("profile_scanner", "marathon16-middle-chunks3",
      scan_seed(2 << 1, time_of(body, 16, 5), time_of(body, 16, 15), 5, 0, body))
body = records(garmin20, 20, 0, 20)
write("profile_scanner", "garmin20-whole-chunks8",
      scan_seed(1 | (7 << 1), time_of(body, 20, 0), time_of(body, 20, 19), 9, -18000, body))
body = records(cerknica16, 16, 0, 20)
write("profile_scanner", "cerknica16-no-averaging",
      scan_seed(1 << 1, time_of(body, 16, 0), time_of(body, 16, 19), -1, 3600, body))


# fit_reader: the chunk size - 1, then a FIT stream built here field by field.
def fit_crc(data, crc=0):
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def fit_file(messages, header_size=14):
    header = struct.pack("<BBHI4s", header_size, 0x20, 2132, len(messages), b".FIT")
    if header_size == 14:
        header += struct.pack("<H", fit_crc(header))
    body = header + messages
    return body + struct.pack("<H", fit_crc(body))


def fit_definition(local, order, global_number, fields, developer=()):
    endian = ">" if order else "<"
    data = struct.pack("<BBB", 0x40 | (0x20 if developer else 0) | local, 0, order)
    data += struct.pack(endian + "HB", global_number, len(fields))
    data += b"".join(struct.pack("<BBB", *field) for field in fields)
    if developer:
        data += struct.pack("<B", len(developer))
        data += b"".join(struct.pack("<BBB", i, size, 0) for i, size in enumerate(developer))
    return data


FIT_RECORD = [(253, 4, 0x86), (0, 4, 0x85), (1, 4, 0x85), (2, 2, 0x84), (78, 4, 0x86)]
FIT_UNTIMED = [(0, 4, 0x85), (1, 4, 0x85), (2, 2, 0x84)]


def fit_records(order, count, developer=b""):
    endian = ">" if order else "<"
    data = fit_definition(0, order, 20, FIT_RECORD, tuple(1 for _ in developer))
    data += fit_definition(1, order, 20, FIT_UNTIMED)
    for i in range(count):
        altitude = 0xFFFF if i % 4 == 3 else 2500 + 5 * i
        data += struct.pack(endian + "BIiiHI", 0, 900000000 + 20 * i, 536870912 + 3000 * i,
                            -1463077077 + 2000 * i, altitude, 0xFFFFFFFF if i % 2 else 2600 + i)
        data += developer
        data += struct.pack(endian + "BiiH", 0x80 | (1 << 5) | (i * 7) % 32, 456099128 - i,
                            -1463077077 + i, 2600 + i)
    return data


fit_le = fit_file(fit_records(0, 6))
write("fit_reader", "records-little-endian", b"\xff" + fit_le)
write("fit_reader", "records-big-endian-developer-chunks5",
      b"\x04" + fit_file(fit_records(1, 5, b"\x11\x22")))
write("fit_reader", "chained-short-header-chunks13",
      b"\x0c" + fit_le + fit_file(fit_definition(0, 0, 0, [(0, 1, 0)]) + b"\x00\x04", 12))
write("fit_reader", "ends-early-chunks3", b"\x02" + fit_le[:-9])
write("fit_reader", "crc-broken", b"\x20" + fit_le[:-1] + bytes([fit_le[-1] ^ 0x40]))
write("fit_reader", "undefined-local-type",
      b"\xff" + fit_file(fit_records(0, 2) + b"\x05" + bytes(17)))


# chart: exaggeration, flags (bit 0 extremes from the points, bit 1 accumulated
# distances), extremes, then (distance step, altitude) pairs.
def chart_seed(exaggeration, flags, low, high, points):
    data = struct.pack("<HBff", exaggeration, flags, low, high)
    for step, altitude in points:
        data += struct.pack("<ff", step, altitude)
    return data


hills = [(7.5, 500 + 60 * math.sin(i / 6.0)) for i in range(48)]
write("chart", "walk-350m", chart_seed(1, 3, 0, 0, hills))
write("chart", "walk-350m-x20", chart_seed(20, 3, 0, 0, hills))
ride = [(180.0, 1200 + 400 * math.sin(i / 9.0)) for i in range(60)]
write("chart", "ride-11km", chart_seed(1, 3, 0, 0, ride))
below = [(12.0, -30 - 8 * math.cos(i / 3.0)) for i in range(30)]
write("chart", "below-sea-x50", chart_seed(50, 3, 0, 0, below))
write("chart", "flat-zero-x0", chart_seed(0, 3, 0, 0, [(5.0, 0.0)] * 20))
write("chart", "one-point", chart_seed(1, 3, 0, 0, [(0.0, 250.0)]))
write("chart", "header-extremes", chart_seed(3, 2, 100.0, 900.0, hills))


# png_writer: width, height, flags (bit 0 ARGB32, bit 1 noise), then pixel words.
def png_seed(width, height, flags, words):
    return struct.pack("<BBB", width, height, flags) + b"".join(struct.pack(">I", w) for w in words)


write("png_writer", "rgb-3x2", png_seed(3, 2, 0, [0xFFC0DCC0, 0xFF000000, 0xFFFFFFFF, 0xFF102030, 0xFFC0DCC0, 0xFF7F7F7F]))
write("png_writer", "argb-17x5", png_seed(17, 5, 1, [0x00C0DCC0, 0x80FF0000, 0xFF00FF00, 0x120000FF]))
write("png_writer", "noise-64x64", png_seed(64, 64, 2, [1]))
write("png_writer", "noise-255x200-several-idat", png_seed(255, 200, 3, [7]))
write("png_writer", "no-pixels", png_seed(0, 5, 0, [0xFFFFFFFF]))


# The log readers and gzip: a chunk-size byte, then a small file.
def nmea(body):
    sum_ = 0
    for c in body.encode():
        sum_ ^= c
    return "$%s*%02X\r\n" % (body, sum_)


GPX = ('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="seed" '
       'xmlns="urn:example:gpx:1.1"><trk><trkseg>\n'
       '<trkpt lat="35.3606422" lon="138.7274"><ele>2305.7</ele><time>2013-09-04T08:05:09Z</time></trkpt>\n'
       '<trkpt lat="35.36078" lon="138.72731"><ele>2306.1</ele><time>2013-09-04T17:05:10.5+09:00</time>'
       '<extensions><x>1</x></extensions></trkpt>\n</trkseg></trk></gpx>\n')
TCX = ('<?xml version="1.0"?>\n<TrainingCenterDatabase xmlns="urn:example:tcx:2">'
       '<Activities><Activity Sport="Biking"><Lap><Track>\n'
       '<Trackpoint><Time>2013-09-04T08:05:09Z</Time><Position><LatitudeDegrees>35.36</LatitudeDegrees>'
       '<LongitudeDegrees>138.72</LongitudeDegrees></Position><AltitudeMeters>2305.7</AltitudeMeters>'
       '</Trackpoint>\n<Trackpoint><Time>2013-09-04T08:05:10Z</Time></Trackpoint>\n'
       '</Track></Lap></Activity></Activities></TrainingCenterDatabase>\n')
NMEA = (nmea("GPGGA,080508.00,3521.638,N,13843.644,E,1,08,0.9,2305.7,M,39.0,M,,")
        + nmea("GPRMC,080509.00,A,3521.638,N,13843.644,E,0.0,0.0,040913,,,A")
        + nmea("GNGGA,080510.00,3521.640,N,13843.646,E,1,08,0.9,2306.1,M,39.0,M,,")
        + "garbage\r\n")
IGC = ("AXXX001\r\nHFDTEDATE:040913,01\r\nI013638FXA\r\n"
       "B0805093521638N13843644EA0230002305050\r\nB0805103521640N13843646EA0230102306051\r\n"
       "B0000003521640N13843646EV0230102306051\r\n")
write("gpx_reader", "two-points", b"\x07" + GPX.encode())
write("gpx_reader", "doctype", b"\x01" + b'<?xml version="1.0"?><!DOCTYPE gpx [<!ENTITY a "b">]><gpx>&a;</gpx>')
write("tcx_reader", "two-points", b"\x05" + TCX.encode())
write("nmea_reader", "gga-rmc", b"\x09" + NMEA.encode())
write("igc_reader", "three-fixes", b"\x0b" + IGC.encode())
gz = gzip.compress(GPX.encode(), mtime=0)
write("gzip_source", "gpx", b"\x03" + gz)
write("gzip_source", "two-members", b"\x3f" + gz + gzip.compress(b"second", mtime=0))
write("gzip_source", "cut", b"\x02" + gz[: len(gz) // 2])
