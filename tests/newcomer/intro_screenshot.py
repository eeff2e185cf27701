#!/usr/bin/env python3
"""Tells whether a PNG is a screenshot of the intro, not just any picture: 720 x 480,
mostly the backdrop's two tile colours, and the logo canvas's fill with the colour
mask shader's scanline (the fill on rows of one parity, its 0.93 shade on the other).
Those hold on every frame, whatever the frame number and the walkers' seed.
    python3 tests/newcomer/intro_screenshot.py FILE.png
Prints what it found; the exit status is 0 for the intro's picture, 1 otherwise.
Python's own zlib reads the PNG (8-bit RGB or RGBA, not interlaced), so it needs no
package beside python3."""
import struct
import sys
import zlib

BACKDROP = (20, 28, 48)
TILE_INNER = (25, 36, 62)
FILL = (72, 97, 125)
FILL_SHADED = (67, 90, 116)  # FILL x 0.93, the shader's scanline


def read_png(path, size):
    """The rows of an 8-bit RGB or RGBA PNG of the size given (width, height)."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG file')
    pos, idat, header = 8, b'', None
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    if header is None:
        raise ValueError('no IHDR chunk')
    width, height, depth, colour_type, _, _, interlace = header
    if (width, height) != size:
        raise ValueError(f'{width} x {height}, not {size[0]} x {size[1]}')
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError('not 8-bit RGB or RGBA without interlace')
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return channels, rows


def near(pixel, colour):
    # llvmpipe's blending may round one step either way.
    return all(abs(pixel[i] - colour[i]) <= 1 for i in range(3))


def check(path):
    width, height = 720, 480
    channels, rows = read_png(path, (width, height))
    counts = {name: [0, 0] for name in ('backdrop', 'tile', 'fill', 'shaded')}
    for y, line in enumerate(rows):
        for x in range(0, len(line), channels):
            pixel = line[x:x + 3]
            for name, colour in (('backdrop', BACKDROP), ('tile', TILE_INNER), ('fill', FILL),
                                 ('shaded', FILL_SHADED)):
                if near(pixel, colour):
                    counts[name][y % 2] += 1
                    break
    total = width * height
    share = {name: sum(n) / total for name, n in counts.items()}
    found = ', '.join(f'{name} {share[name]:.1%}' for name in share)
    if share['backdrop'] < 0.4 or share['tile'] < 0.08:
        return False, f'not the tile backdrop ({found})'
    if share['fill'] < 0.01 or share['shaded'] < 0.01:
        return False, f'no logo canvas ({found})'
    # The fill and its shade on rows of opposite parity: the shader's scanline.
    fill_even = counts['fill'][0] / sum(counts['fill'])
    shaded_even = counts['shaded'][0] / sum(counts['shaded'])
    if not ((fill_even > 0.9 and shaded_even < 0.1) or (fill_even < 0.1 and shaded_even > 0.9)):
        return False, f'no scanline on the logo canvas (fill {fill_even:.0%} and shade {shaded_even:.0%} on even rows)'
    return True, found


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: intro_screenshot.py FILE.png')
    try:
        ok, what = check(sys.argv[1])
    except (OSError, ValueError, zlib.error, struct.error) as error:
        ok, what = False, str(error)
    print(f'{sys.argv[1]}: {"the intro" if ok else "not the intro"}: {what}')
    sys.exit(0 if ok else 1)
