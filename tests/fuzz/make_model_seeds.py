#!/usr/bin/env python3
"""Writes the model fuzzer's seeds into tests/fuzz/model/: small valid .glb files, and as
regression-*.glb the hostile files that broke the model loader once (tests/desktop/ModelAsset_test.cpp
loads each and expects its refusal). Standard library only; run from anywhere:

  tests/fuzz/make_model_seeds.py
"""
import copy
import json
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent / "model"


def glb(doc, binary=b""):
    """A .glb of `doc` (a JSON value, or JSON text as it is) and its binary chunk."""
    text = (doc if isinstance(doc, str) else json.dumps(doc, separators=(",", ":"))).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text
    if binary:
        chunks += struct.pack("<I4s", len(binary), b"BIN\0") + binary
    return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks


def png(width, height, rows=None):
    """A PNG of the given size; without `rows`, only its header (a picture cut short)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    if rows is not None:
        out += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    return out


TRIANGLE = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)


def triangle(extra_bin=b""):
    doc = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "body", "mesh": 0}],
        "meshes": [{"name": "tri", "primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
        "materials": [{"name": "red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}},
                      {"name": "blue", "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 1, 1]}}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 1, 0]}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}],
        "buffers": [{"byteLength": 36 + len(extra_bin)}],
    }
    return doc, TRIANGLE + extra_bin


def with_variants(doc, mapping_material=1, names=("gold", "night")):
    doc = copy.deepcopy(doc)
    doc["extensionsUsed"] = ["KHR_materials_variants"]
    doc["extensions"] = {"KHR_materials_variants": {"variants": [{"name": n} for n in names]}}
    doc["meshes"][0]["primitives"][0]["extensions"] = {
        "KHR_materials_variants": {"mappings": [{"material": mapping_material, "variants": [0]}]}}
    return doc


def main():
    OUT.mkdir(exist_ok=True)
    files = {}
    doc, binary = triangle()
    files["triangle.glb"] = glb(doc, binary)
    files["variants.glb"] = glb(with_variants(doc), binary)

    # A textured triangle: a 2x2 picture embedded in the binary chunk.
    pic = png(2, 2, b"".join(b"\0" + b"\xff\x80\x00\xff" * 2 for _ in range(2)))
    tdoc, tbin = triangle(pic)
    tdoc["bufferViews"].append({"buffer": 0, "byteOffset": 36, "byteLength": len(pic)})
    tdoc["images"] = [{"bufferView": 1, "mimeType": "image/png"}]
    tdoc["textures"] = [{"source": 0}]
    tdoc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
    files["textured.glb"] = glb(tdoc, tbin)

    # The hostile ones, each with what broke. (regression-png-read-past-end.glb is the fuzzer's
    # own find, kept as it found it: a picture's buffer view past the end of its buffer.)
    files["regression-variant-material.glb"] = glb(with_variants(doc, mapping_material=7), binary)
    files["regression-variant-name.glb"] = glb(with_variants(doc, names=(5, "night")), binary)
    big = copy.deepcopy(doc)
    big["accessors"][0]["count"] = 2 ** 62
    files["regression-accessor-count.glb"] = glb(big, binary)
    deep = copy.deepcopy(doc)
    deep["nodes"][0]["extras"] = "@DEEP@"
    text = json.dumps(deep, separators=(",", ":")).replace('"@DEEP@"', "[" * 5000 + "]" * 5000)
    files["regression-deep-extras.glb"] = glb(text, binary)
    huge = png(16384, 16384, b"\0" * 64)  # the size claimed, a few bytes of rows given
    hdoc, hbin = triangle(huge)
    hdoc["bufferViews"].append({"buffer": 0, "byteOffset": 36, "byteLength": len(huge)})
    hdoc["images"] = [{"bufferView": 1, "mimeType": "image/png"}]
    hdoc["textures"] = [{"source": 0}]
    hdoc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
    files["regression-huge-texture.glb"] = glb(hdoc, hbin)
    for name, uri in (("etc-passwd", "/etc/passwd"), ("dotdot", "../secret.bin")):
        u = copy.deepcopy(doc)
        u["buffers"] = [{"byteLength": 36, "uri": uri}]
        files[f"regression-uri-{name}.glb"] = glb(u)
    mat = copy.deepcopy(doc)
    mat["meshes"][0]["primitives"][0]["material"] = 9
    files["regression-primitive-material.glb"] = glb(mat, binary)

    for name, data in files.items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
