#!/usr/bin/python3
# Writes the picture seeds and regression files of the downloaded-picture fuzz target into
# tests/fuzz/picture/. Run by hand (Debian's python3 with python3-pil) when they must change;
# the files themselves are kept in the tree.
import io
import os
import struct
import zlib

from PIL import Image

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "picture")


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def jpeg(img, **opts):
    b = io.BytesIO()
    img.save(b, "JPEG", **opts)
    return b.getvalue()


def png(img, **opts):
    b = io.BytesIO()
    img.save(b, "PNG", **opts)
    return b.getvalue()


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def without_segments(data, marker):
    """A JPEG with every segment of one marker (0xdb: quantization tables) left out."""
    res, i = bytearray(data[:2]), 2
    while i < len(data):
        if data[i] != 0xFF:
            raise ValueError("not at a marker")
        m = data[i + 1]
        if m == 0xDA:  # start of scan: the rest is entropy-coded data
            res += data[i:]
            break
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        if m != marker:
            res += data[i:i + 2 + length]
        i += 2 + length
    return bytes(res)


gradient = Image.linear_gradient("L").resize((8, 8))
rgb = Image.merge("RGB", (gradient, gradient.rotate(90), gradient.rotate(180)))

write("seed-tiny.jpg", jpeg(rgb, quality=90))
write("seed-gray-progressive.jpg", jpeg(gradient.resize((16, 16)), quality=75, progressive=True))
write("seed-wide.jpg", jpeg(Image.new("RGB", (2048, 512), (40, 90, 200)), quality=50))
write("seed-tiny.png", png(rgb.convert("RGBA")))
palette = Image.new("P", (4, 4), 1)
palette.putpalette([0, 0, 0, 255, 0, 0])
write("seed-palette.png", png(palette, transparency=0))
write("seed-wide.png", png(Image.new("RGB", (1025, 1), (1, 2, 3))))

# The hostile inputs that once reached a faulty decoder:
# a Huffman table that declares more than 256 codes,
write("regression-huffman-overflow.jpg", bytes.fromhex("ffd8ffc40d2300ed16"))
# a JPEG without a quantization table,
write("regression-no-quant-table.jpg", without_segments(jpeg(rgb, quality=90), 0xDB))
# a PNG whose only image-data chunk is empty.
ihdr = struct.pack(">IIBBBBB", 2, 1, 8, 6, 0, 0, 0)
write("regression-empty-idat.png",
      b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", b"") + chunk(b"IEND", b""))
