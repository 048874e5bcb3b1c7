"""Pictures of the message boxes: the box driver's BMP files (24-bit,
bottom-up rows) turned into PNG files, and the checks of such a PNG.
Standard library only (zlib); nothing else of the harness is needed."""

import struct
import zlib


def read_bmp(path):
    """(width, height, rows): rows top to bottom, each a bytes of RGB pixels."""
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise ValueError("%s: no BMP file" % path)
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height <= 0:
        raise ValueError("%s: not a 24-bit bottom-up BMP" % path)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        start = offset + y * stride
        bgr = data[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(bytes(rgb))
    return width, height, rows


def _chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def write_png(path, width, height, rows):
    """An 8-bit RGB PNG of the rows (no filter, deflated: small for boxes)."""
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(_chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(_chunk(b"IEND", b""))


def read_png(path):
    """(width, height, rows) of an 8-bit RGB PNG without filters, as written
    by write_png; ValueError for anything else."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: no PNG file" % path)
    at, header, compressed = 8, None, b""
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != struct.unpack_from(">I", data,
                                                                     at + 8 + length)[0]:
            raise ValueError("%s: bad %s chunk" % (path, kind))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    if header is None or header[2:5] != (8, 2, 0):
        raise ValueError("%s: not an 8-bit RGB PNG" % path)
    width, height = header[:2]
    raw = zlib.decompress(compressed)
    stride = 1 + width * 3
    if len(raw) != stride * height or any(raw[y * stride] for y in range(height)):
        raise ValueError("%s: rows of an unexpected form" % path)
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def ink_share(rows):
    """The share of pixels that differ from the most common colour: 0 for a
    blank picture."""
    counts = {}
    total = 0
    for row in rows:
        for x in range(0, len(row), 3):
            pixel = row[x:x + 3]
            counts[pixel] = counts.get(pixel, 0) + 1
            total += 1
    return 1 - max(counts.values()) / total if total else 0.0
