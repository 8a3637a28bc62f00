#!/usr/bin/env python3
"""Writes the project's own icon files (32 bits per pixel with an AND mask,
one image per size) from small drawings defined here.

    make_icon.py installer <out.ico>   the installer programs' placeholder
    make_icon.py fixture <out.ico>     the platform tests' icon: 32x32 left
                                        half red, right half see-through;
                                        16x16 all blue
"""
import struct
import sys

CLEAR = None


def installer(size):
    # A grey box with a white sheet on top, on a see-through ground.
    def pixel(x, y):
        s = size / 32.0
        if 8 * s <= x < 24 * s and 2 * s <= y < 14 * s:
            return (255, 255, 255)
        if 2 * s <= x < 30 * s and 12 * s <= y < 28 * s:
            return (90, 90, 110) if y >= 24 * s else (160, 160, 170)
        return CLEAR
    return pixel


def fixture(size):
    if size == 16:
        return lambda x, y: (0, 0, 255)
    return lambda x, y: (255, 0, 0) if x < 16 else CLEAR


def image(size, pixel):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = bytearray()
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(size)):  # rows bottom first
        row = bytearray(mask_stride)
        for x in range(size):
            p = pixel(x, y)
            if p is CLEAR:
                colours += bytes(4)
                row[x // 8] |= 0x80 >> (x % 8)
            else:
                colours += bytes((p[2], p[1], p[0], 255))
        mask += row
    return header + bytes(colours) + bytes(mask)


def icon(drawing, sizes=(32, 16)):
    images = [image(s, drawing(s)) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


if __name__ == '__main__':
    drawings = {'installer': installer, 'fixture': fixture}
    if len(sys.argv) != 3 or sys.argv[1] not in drawings:
        sys.exit(__doc__)
    with open(sys.argv[2], 'wb') as f:
        f.write(icon(drawings[sys.argv[1]]))
