#!/usr/bin/env python3
"""Checks finger minutiae records against the field tables of ISO/IEC
19794-2:2005 and ANSI INCITS 378-2004.

Written from the standards' tables alone, so that it can judge the records the
library writes without sharing any of the library's code.

    record_checker.py iso|ansi FILE...   prints each problem; exit 1 if any
    record_checker.py --self-test        checks the checker on built records
"""
import struct
import sys

MAGIC = b"FMR\x00"
VERSION = b" 20\x00"
VENDOR_BLOCK_TYPES = range(0x0100, 0x10000)
SEGMENT_BLOCK = 0x1001
IMPRESSION_TYPES = {"iso": {0, 1, 2, 3, 8}, "ansi": set(range(0, 9))}


class Record:
    def __init__(self, data, problems):
        self.data = data
        self.at = 0
        self.problems = problems

    def take(self, count, what):
        if self.at + count > len(self.data):
            raise EOFError(f"{what}: needs {count} bytes at offset {self.at}, "
                           f"record has {len(self.data)}")
        chunk = self.data[self.at:self.at + count]
        self.at += count
        return chunk

    def u8(self, what):
        return self.take(1, what)[0]

    def u16(self, what):
        return struct.unpack(">H", self.take(2, what))[0]

    def u32(self, what):
        return struct.unpack(">I", self.take(4, what))[0]

    def fault(self, text):
        self.problems.append(text)


def check_header(r, standard):
    if r.take(4, "format identifier") != MAGIC:
        r.fault("format identifier is not 'FMR\\0'")
    if r.take(4, "version") != VERSION:
        r.fault("version is not ' 20\\0'")
    if standard == "iso":
        length = r.u32("record length")
    else:
        length = r.u16("record length")
        if length == 0:
            length = struct.unpack(">I", r.take(4, "six-byte record length"))[0]
        r.u16("CBEFF product owner")
        r.u16("CBEFF product type")
    if length != len(r.data):
        r.fault(f"record length field {length} but {len(r.data)} bytes present")
    r.u16("capture equipment")
    header = {"width": r.u16("image width"), "height": r.u16("image height"),
              "xres": r.u16("x resolution"), "yres": r.u16("y resolution")}
    for name in ("width", "height", "xres", "yres"):
        if header[name] == 0:
            r.fault(f"header {name} is 0")
    header["views"] = r.u8("number of finger views")
    if header["views"] == 0:
        r.fault("no finger views")
    if r.u8("reserved byte") != 0:
        r.fault("reserved header byte is not 0")
    return header


def check_position(r, where, x_word, y_word, header, type_bits_allowed):
    kind = x_word >> 14
    x, y = x_word & 0x3FFF, y_word & 0x3FFF
    if kind not in type_bits_allowed:
        r.fault(f"{where}: type bits {kind} not allowed")
    if y_word >> 14:
        r.fault(f"{where}: reserved bits of the y word are set")
    if x >= header["width"] or y >= header["height"]:
        r.fault(f"{where}: position ({x},{y}) outside the declared "
                f"{header['width']}x{header['height']}")
    return kind


def check_core_delta(r, standard, data, header, where):
    block = Record(data, r.problems)
    for name, directions in (("core", 1), ("delta", 3)):
        count_byte = block.u8(f"{where} {name} count")
        if standard == "iso":
            if count_byte >> 6:
                r.fault(f"{where}: reserved bits of the {name} count byte are set")
            count, kind = count_byte & 0x3F, None
        else:
            count, kind = count_byte & 0x0F, count_byte >> 6
        for i in range(count):
            x_word = block.u16(f"{where} {name} {i} x")
            y_word = block.u16(f"{where} {name} {i} y")
            entry_kind = check_position(r, f"{where} {name} {i}", x_word, y_word,
                                        header, {0, 1} if standard == "iso" else {0})
            has_angles = (entry_kind if standard == "iso" else kind) == 1
            if has_angles:
                for _ in range(directions):
                    angle = block.u8(f"{where} {name} {i} angle")
                    if standard == "ansi" and angle > 179:
                        r.fault(f"{where}: {name} {i} angle byte {angle} above 179")
    if block.at != len(data):
        r.fault(f"{where}: {len(data) - block.at} bytes after the core and delta data")


def check_blocks(r, standard, ext, header, minutiae, where):
    at = 0
    while at < len(ext):
        if len(ext) - at < 4:
            r.fault(f"{where}: {len(ext) - at} stray bytes in the extended data")
            return
        kind, length = struct.unpack(">HH", ext[at:at + 4])
        label = f"{where} block at {at} (type {kind:#06x})"
        if length < 4:
            r.fault(f"{label}: length {length} below its 4-byte header")
            return
        if at + length > len(ext):
            r.fault(f"{label}: length {length} runs past the extended data")
            return
        data = ext[at + 4:at + length]
        if kind == 0 or 3 <= kind < 0x100:
            r.fault(f"{label}: reserved block type")
        elif kind == 1:
            if not data or data[0] > 2 or (len(data) - 1) % 3:
                r.fault(f"{label}: malformed ridge count data")
            for i in range(1, len(data) - 2, 3):
                if data[i] >= minutiae or data[i + 1] >= minutiae:
                    r.fault(f"{label}: ridge count names a missing minutia")
        elif kind == 2:
            try:
                check_core_delta(r, standard, data, header, label)
            except EOFError as short:
                r.fault(f"{label}: {short}")
        elif kind == SEGMENT_BLOCK and data[:4] == b"SEG\x00":
            if len(data) < 6:
                r.fault(f"{label}: segment list without its count")
            else:
                count = struct.unpack("<H", data[4:6])[0]
                if 2 * count + 10 != length:
                    r.fault(f"{label}: length {length} does not match {count} segments")
                pairs = data[6:6 + 2 * count]
                if any(index >= minutiae for index in pairs):
                    r.fault(f"{label}: a segment names a missing minutia")
        elif kind not in VENDOR_BLOCK_TYPES:
            r.fault(f"{label}: unknown block type")
        at += length


def check_view(r, standard, header, number):
    where = f"view {number}"
    position = r.u8(f"{where} finger position")
    if position > 10:
        r.fault(f"{where}: finger position {position} above 10")
    packed = r.u8(f"{where} view and impression")
    if packed & 0x0F not in IMPRESSION_TYPES[standard]:
        r.fault(f"{where}: impression type {packed & 0x0F} not defined")
    quality = r.u8(f"{where} quality")
    if quality > 100:
        r.fault(f"{where}: finger quality {quality} above 100")
    count = r.u8(f"{where} minutiae count")
    for i in range(count):
        x_word = r.u16(f"{where} minutia {i} x")
        y_word = r.u16(f"{where} minutia {i} y")
        check_position(r, f"{where} minutia {i}", x_word, y_word, header, {0, 1, 2})
        angle = r.u8(f"{where} minutia {i} angle")
        if standard == "ansi" and angle > 179:
            r.fault(f"{where}: minutia {i} angle byte {angle} above 179")
        if r.u8(f"{where} minutia {i} quality") > 100:
            r.fault(f"{where}: minutia {i} quality above 100")
    ext_length = r.u16(f"{where} extended data length")
    ext = r.take(ext_length, f"{where} extended data")
    check_blocks(r, standard, ext, header, count, where)


def check(data, standard):
    """The problems found in one record; empty when it conforms."""
    problems = []
    r = Record(data, problems)
    try:
        header = check_header(r, standard)
        for number in range(header["views"]):
            check_view(r, standard, header, number)
        if r.at != len(data):
            r.fault(f"{len(data) - r.at} bytes after the last finger view")
    except EOFError as short:
        problems.append(str(short))
    return problems


def iso_record(minutiae, blocks, width=500, height=500):
    """An ISO record of one view; minutiae as (type, x, y, angle)."""
    view = bytes([0, 0, 80, len(minutiae)])
    for kind, x, y, angle in minutiae:
        view += struct.pack(">HHBB", kind << 14 | x, y, angle, 0)
    ext = b"".join(struct.pack(">HH", kind, len(data) + 4) + data for kind, data in blocks)
    body = view + struct.pack(">H", len(ext)) + ext
    length = 24 + len(body)
    return (MAGIC + VERSION + struct.pack(">IHHHHHBB", length, 0, width, height, 197, 197, 1, 0)
            + body)


def ansi_record(minutiae, blocks, width=500, height=500):
    iso = iso_record(minutiae, blocks, width, height)
    body = iso[24:]
    return (MAGIC + VERSION + struct.pack(">HIHHHHHBB", 26 + len(body), 0, 0, width, height,
                                          197, 197, 1, 0) + body)


def segments(pairs):
    return b"SEG\x00" + struct.pack("<H", len(pairs)) + bytes(i for pair in pairs for i in pair)


def self_test():
    two = [(1, 100, 200, 128), (2, 150, 220, 192)]
    good = [
        ("iso", iso_record(two, [(2, b"\x01\x00\xfa\x00\xfa\x00"), (SEGMENT_BLOCK, segments([(0, 1)]))])),
        ("ansi", ansi_record([(1, 100, 200, 90), (2, 150, 220, 135)],
                             [(SEGMENT_BLOCK, segments([(0, 1)]))])),
        ("iso", iso_record(two, [])),
    ]
    bad = [
        ("iso", iso_record(two, [])[:-1], "record length field"),
        ("iso", iso_record(two, []) + b"\x00", "record length field"),
        ("iso", iso_record([(1, 500, 10, 0)], []), "outside the declared"),
        ("iso", iso_record([(3, 10, 10, 0)], []), "type bits 3"),
        ("ansi", ansi_record([(1, 10, 10, 180)], []), "above 179"),
        ("iso", iso_record(two, [(SEGMENT_BLOCK, segments([(0, 1)]) + b"\x00\x00")]), "does not match"),
        ("iso", iso_record(two, [(SEGMENT_BLOCK, segments([(0, 2)]))]), "missing minutia"),
        ("iso", iso_record(two, [(2, b"\x01\x00\xfa")]), "core 0 y"),
        ("iso", iso_record(two, [(0x0050, b"\x00")]), "reserved block type"),
    ]
    zero_block = bytearray(iso_record(two, [(0x0200, b"")]))
    zero_block[-2:] = b"\x00\x00"
    bad.append(("iso", bytes(zero_block), "below its 4-byte header"))
    wrong_sum = bytearray(iso_record(two, [(0x0200, b"\x00\x00")]))
    wrong_sum[-8:-6] = struct.pack(">H", 5)
    bad.append(("iso", bytes(wrong_sum), ""))
    failures = []
    for standard, data in good:
        if check(data, standard):
            failures.append(f"good {standard} record refused: {check(data, standard)}")
    for standard, data, expected in bad:
        found = check(data, standard)
        if not found or not any(expected in p for p in found):
            failures.append(f"faulty {standard} record ({expected!r}) passed: {found}")
    for failure in failures:
        print(failure)
    print("self-test:", "FAILED" if failures else "passed")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 3 or argv[1] not in ("iso", "ansi"):
        print(__doc__)
        return 2
    status = 0
    for path in argv[2:]:
        with open(path, "rb") as f:
            problems = check(f.read(), argv[1])
        for problem in problems:
            print(f"{path}: {problem}")
        status |= bool(problems)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
