#!/usr/bin/env python3
"""Draws sampler's 16x16 icon: a light-blue shaded sphere at the upper
right, an orange cone at the lower left and a green cube at the lower right,
on a transparent background. Writes an RGBA PNG (standard library only)."""
import math
import struct
import sys
import zlib

SIZE = 16


def clamp(v):
    return max(0, min(255, int(round(v))))


def draw():
    px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    # Sphere: centre (11, 4.5), radius 3.6, lit from the upper left.
    cx, cy, r = 11.0, 4.5, 3.6
    light = (-0.5, -0.6, 0.62)
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
            d2 = dx * dx + dy * dy
            if d2 > 1.0:
                continue
            dz = math.sqrt(1.0 - d2)
            lam = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
            shade = 0.35 + 0.65 * lam
            px[y][x] = (clamp(140 * shade + 40 * lam ** 8), clamp(200 * shade + 40 * lam ** 8),
                        clamp(255 * min(1.0, shade + 0.1)), 255)
    # Cone: apex (3.5, 7.5), base from x 0.5 to 6.5 at y 14.5, shaded across.
    for y in range(8, SIZE):
        t = (y + 0.5 - 7.5) / 7.0
        half = 3.0 * t
        for x in range(SIZE):
            u = x + 0.5 - 3.5
            if abs(u) > half or half <= 0:
                continue
            shade = 0.55 + 0.45 * (1.0 - (u / half + 1.0) / 2.0)
            px[y][x] = (clamp(255 * shade), clamp(140 * shade), clamp(20 * shade), 255)
    # Cube: front face x 9..14, y 10..15; top face a lighter band above it,
    # side face a darker band at the right.
    for y in range(10, 16):
        for x in range(9, 14):
            px[y][x] = (30, 170, 40, 255)
    for x in range(10, 15):
        px[9][x] = (90, 225, 90, 255)
    for y in range(9, 15):
        px[y][14] = (20, 110, 25, 255)
    return px


def png(px):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: draw_sampler_icon.py OUT.png")
    with open(sys.argv[1], "wb") as f:
        f.write(png(draw()))
