#!/usr/bin/env python3
# Makes the hand-made seeds of the song target (fuzz/corpus/song/) from the two XM files of the
# repository: small, whole modules (samples shortened to a few hundred bytes, so each seed stays
# far under the target's -max_len), and a few cut or altered ones. Run from anywhere:
#   fuzz/make_song_seeds.py
import os
import struct

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = os.path.join(root, "fuzz", "corpus", "song")


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def parse(data):
    """The XM's parts: header (to the first pattern), patterns, instruments as
    (header, [(sample header, sample data)])."""
    header_end = 60 + u32(data, 60)
    pos = header_end
    patterns = []
    for _ in range(u16(data, 70)):
        end = pos + u32(data, pos) + u16(data, pos + 7)
        patterns.append(data[pos:end])
        pos = end
    instruments = []
    for _ in range(u16(data, 72)):
        size, samples = u32(data, pos), u16(data, pos + 27)
        sample_header_size = u32(data, pos + 29) if samples else 0
        head = data[pos:pos + size]
        pos += size
        headers = []
        for _ in range(samples):
            headers.append(data[pos:pos + sample_header_size])
            pos += sample_header_size
        parts = []
        for h in headers:
            parts.append((h, data[pos:pos + u32(h, 0)]))
            pos += u32(h, 0)
        instruments.append((head, parts))
    return data[:header_end], patterns, instruments


def shorten(sample_header, sample_data, length):
    """The sample cut to length bytes (even for 16-bit samples), its loop kept inside."""
    if sample_header[14] & 0x10:
        length &= ~1
    length = min(length, len(sample_data))
    h = bytearray(sample_header)
    loop_start, loop_length = u32(h, 4), u32(h, 8)
    loop_start = min(loop_start, length // 2)
    loop_length = min(loop_length, length - loop_start)
    struct.pack_into("<III", h, 0, length, loop_start, loop_length)
    return bytes(h), sample_data[:length]


def build(header, patterns, instruments, sample_bytes=None):
    h = bytearray(header)
    struct.pack_into("<HH", h, 70, len(patterns), len(instruments))
    body = b"".join(patterns)
    for head, parts in instruments:
        head = bytearray(head)
        if len(head) >= 29:
            struct.pack_into("<H", head, 27, len(parts))
        if sample_bytes is not None:
            parts = [shorten(sh, sd, sample_bytes) for sh, sd in parts]
        body += bytes(head) + b"".join(sh for sh, _ in parts) + b"".join(sd for _, sd in parts)
    return bytes(h) + body


def write(name, data):
    assert len(data) <= 65536, name
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(out, exist_ok=True)
    short = open(os.path.join(root, "tests", "fixtures", "short.xm"), "rb").read()
    song = open(os.path.join(root, "data", "msx", "qsm_insomnia.xm"), "rb").read()

    header, patterns, instruments = parse(short)
    small = build(header, patterns, instruments, 512)
    write("short-small.xm", small)
    write("short-small-cut-in-sample.xm", small[:-7])
    write("short-cut-in-pattern.xm", short[:400])
    write("short-header-only.xm", short[:60 + u32(short, 60)])
    write("short-no-instruments.xm", build(header, patterns, []))
    empty_last = instruments[:3] + [(instruments[3][0], [])]
    write("short-empty-instrument.xm", build(header, patterns, empty_last, 512))
    # Three orders, the second naming a pattern the file does not have.
    h = bytearray(header)
    struct.pack_into("<H", h, 64, 3)
    h[80:83] = bytes([0, 7, 0])
    write("short-order-past-patterns.xm", build(bytes(h), patterns, instruments, 512))

    header, patterns, instruments = parse(song)
    # The song's first four patterns in its first four orders, each sample cut to 256 bytes.
    h = bytearray(header)
    struct.pack_into("<HH", h, 64, 4, 0)
    h[80:84] = bytes([0, 1, 2, 3])
    write("song-four-patterns.xm", build(bytes(h), patterns[:4], instruments, 256))

    write("not-a-module.txt", b"just words\n")


main()
