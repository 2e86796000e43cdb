#!/usr/bin/env python3
# Writes spark.png, the particle of the duel's hit effects: a 32 x 32 white dot whose alpha
# falls off with the square of the distance from its centre.
import math
import struct
import zlib
from pathlib import Path

W = 32
rows = b""
for y in range(W):
    rows += b"\x00"
    for x in range(W):
        d = math.hypot(x - 15.5, y - 15.5) / 15.5
        rows += bytes([255, 255, 255, int(max(0.0, 1.0 - d) ** 2 * 255)])


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, W, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
(Path(__file__).parent / "spark.png").write_bytes(png)
