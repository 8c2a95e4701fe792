#!/usr/bin/env python3
"""Writes the hostile GIF files whose load time and peak memory the README
here measures: small files that declare a lot of work or memory.

  python3 tools/bombs/make_bombs.py OUT_DIR

Each file is built byte by byte here (no image library), so that its size and
its code stream are exactly as described beside it.
"""
import os
import struct
import sys


class CodePacker:
    """LZW codes packed least significant bit first, as GIF stores them."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.nbits = 0

    def code(self, value, width):
        self.acc |= value << self.nbits
        self.nbits += width
        while self.nbits >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.nbits -= 8

    def finish(self):
        if self.nbits:
            self.out.append(self.acc & 0xFF)
        self.acc = self.nbits = 0
        return bytes(self.out)


def zero_runs(last_code, repeats=0, end=False):
    """A code stream of minimum code size 2 (clear 4, end 5) that fills the
    table with ever longer runs of index 0: after the first code (one 0),
    each code c is the entry not yet made, the previous string and one more
    zero, so c - 4 zeros. The width grows as a decoder's does: once code
    2^w - 1 is made the next code takes w + 1 bits, up to 12. Then `repeats`
    codes `last_code` against the table as it stands, then optionally the
    end code. Returns (bytes, indices decoded)."""
    p = CodePacker()
    width = 3
    p.code(4, width)
    p.code(0, width)
    indices = 1
    for c in range(6, last_code + 1):
        p.code(c, width)
        indices += c - 4
        if c + 1 == (1 << width) and width < 12:
            width += 1
    for _ in range(repeats):
        p.code(last_code, width)
    indices += repeats * (last_code - 4)
    if end:
        p.code(5, width)
    return p.finish(), indices


def lzw_encode(indices, min_code_size):
    """A plain LZW encoder: a clear code first, the table never reset (the
    callers' images are far too small to fill it), the end code last."""
    clear = 1 << min_code_size
    next_code = clear + 2
    width = min_code_size + 1
    table = {(i,): i for i in range(clear)}
    p = CodePacker()
    p.code(clear, width)
    current = ()
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        p.code(table[current], width)
        table[candidate] = next_code
        next_code += 1
        if next_code > (1 << width) and width < 12:
            width += 1
        current = (index,)
    if current:
        p.code(table[current], width)
    p.code(clear + 1, width)
    return p.finish()


def sub_blocks(data):
    """Data sub-blocks of 255 bytes (the last shorter) and the terminator."""
    out = bytearray()
    for at in range(0, len(data), 255):
        chunk = data[at:at + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def header(width, height, table_bits=1):
    """GIF89a, the logical screen with a global table of 2^(table_bits + 1)
    grey levels, background index 0."""
    count = 1 << (table_bits + 1)
    table = bytearray()
    for i in range(count):
        level = i * 255 // (count - 1)
        table += bytes((level, level, level))
    return b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | table_bits, 0, 0) + bytes(table)


def image(left, top, width, height, data, min_code_size=2, interlaced=False):
    flags = 0x40 if interlaced else 0
    return (b"," + struct.pack("<HHHHB", left, top, width, height, flags) + bytes((min_code_size,)) +
            sub_blocks(data))


TRAILER = b";"


def graphic_control(disposal=0, delay_cs=0, transparent=None):
    flags = disposal << 2 | (1 if transparent is not None else 0)
    return b"!\xf9\x04" + struct.pack("<BHB", flags, delay_cs, transparent or 0) + b"\x00"


def bombs():
    """(file name, bytes, what it is) for each file."""
    out = [("tiny.gif", header(1, 2) + image(0, 0, 1, 2, lzw_encode([0, 1], 2)) + TRAILER,
            "a well-formed 1 x 2 frame: the time of a host run that does nothing more")]

    # 1.5 MB of data for 4 x 10^9 indices: the whole table, then code 4095
    # (4091 zeros) a million times.
    billions, n = zero_runs(4095, repeats=1000000)
    out.append(("huge-frame-small-screen.gif",
                header(16, 16) + image(0, 0, 65535, 65535, billions) + TRAILER,
                f"a 65535 x 65535 frame on a 16 x 16 screen, {n:,} indices of which 256 are shown"))
    out.append(("huge-interlaced-frame-small-screen.gif",
                header(16, 16) + image(0, 0, 65535, 65535, billions, interlaced=True) + TRAILER,
                "the same frame interlaced: each pass comes back to the 16 rows held"))

    # The table filled up to code 1418, about a million indices, then the end
    # code: 1,741 bytes in all.
    run_on, n = zero_runs(1418, end=True)
    out.append(("run-on-interlaced-1x2.gif",
                header(1, 2) + image(0, 0, 1, 2, run_on, interlaced=True) + TRAILER,
                f"an interlaced 1 x 2 frame whose data run on for {n:,} indices"))

    # 20,000 frames of 8 x 8 over a 1920 x 1080 screen, each 8 x 8 of index 1.
    small = image(0, 0, 8, 8, lzw_encode([1] * 64, 2))
    frames = bytearray()
    for i in range(20000):
        left, top = i % 200 * 8, i // 200 % 130 * 8
        frames += small[:1] + struct.pack("<HH", left, top) + small[5:]
    out.append(("large-screen-many-small-frames.gif", header(1920, 1080) + bytes(frames) + TRAILER,
                "a 1920 x 1080 screen and 20,000 frames of 8 x 8"))

    out.append(("huge-screen-no-frames.gif", header(32768, 32767) + TRAILER,
                "26 bytes declaring a 32768 x 32767 screen, with no frame"))

    # Every byte at the top level other than 0, '!' and ',' is a frame that
    # meets no image and ends at once: the trailer byte a million times.
    # 40 bytes: a 6727 x 65351 screen (440 million pixels) and one frame that
    # declares all of it, its data ending after a few codes.
    short, _ = zero_runs(16)
    screen_file = header(6727, 65351, 0) + image(0, 0, 6727, 65351, short, min_code_size=2) + TRAILER
    out.append(("huge-screen-40-bytes.gif", screen_file,
                "a 6727 x 65351 screen and one frame of all of it whose data end after a few codes"))

    # 1,200 frames over a full-HD screen, each a 1920 x 40 strip of one index
    # (about 430 bytes of codes): every frame a browser composites is a
    # full-HD screen.
    strips = [lzw_encode([k] * (1920 * 40), 2) for k in (1, 2)]
    frames = bytearray()
    for i in range(1200):
        frames += graphic_control(1, 4) + image(0, i % 27 * 40, 1920, 40, strips[i % 2])
    out.append(("many-full-hd-frames.gif", header(1920, 1080) + bytes(frames) + TRAILER,
                "a 1920 x 1080 screen and 1,200 frames of 1920 x 40 strips"))

    # Under 400 bytes each: a few one-pixel frames over a large screen, each
    # cleared (disposal 2) or restored (disposal 3) after it, so that every
    # frame composites to a whole screen of its own.
    dot = lzw_encode([1], 2)
    frames = bytearray()
    for i in range(15):
        frames += graphic_control(2, 5) + image(i * 500, i * 500, 1, 1, dot)
    out.append(("cleared-dots-8192.gif", header(8192, 8192) + bytes(frames) + TRAILER,
                "an 8192 x 8192 screen and 15 one-pixel frames, each cleared after it"))
    frames = bytearray()
    for i in range(15):
        frames += graphic_control(3, 5) + image(i * 400, 6000 - i * 400, 1, 1, dot)
    out.append(("restored-dots-6000.gif", header(6000, 6000) + bytes(frames) + TRAILER,
                "a 6000 x 6000 screen and 15 one-pixel frames, the screen before each restored after it"))

    # 100,000 frames of 1 x 65535 just right of a 16 x 16 screen, each with
    # no data at all: 12 bytes a frame that shows nothing.
    tall = image(16, 0, 1, 65535, b"")
    out.append(("tall-frames-off-screen.gif", header(16, 16) + tall * 100000 + TRAILER,
                "a 16 x 16 screen and 100,000 frames of 1 x 65535 beside it, without data"))

    # 10,000 whole frames of one pixel: each compared, each a row of a sheet.
    pixel = graphic_control(1, 2) + image(0, 0, 1, 1, lzw_encode([1], 2))
    out.append(("many-one-pixel-frames.gif", header(1, 1) + pixel * 10000 + TRAILER,
                "a 1 x 1 screen and 10,000 frames of it"))

    out.append(("million-one-byte-frames.gif", header(1, 1, 0) + TRAILER * 1000000,
                "a 1 x 1 screen and a million trailer bytes, each a frame of one byte"))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_bombs.py OUT_DIR")
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    for name, data, about in bombs():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
        print(f"{name}\t{len(data)} bytes\t{about}")


if __name__ == "__main__":
    main()
