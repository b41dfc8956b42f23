#!/usr/bin/env python3
"""Writes the ISO/IEC 19794-2 and ANSI INCITS 378 record fixtures: records a
reader must take and hostile ones it must refuse, each named for what it
tests. They seed the fuzz corpora of the template registry and of the
minutiae records, and the record tests read them from the first.

    make_record_fixtures.py [FOLDER...]
        (default: tests/fuzz/corpus/template_registry and .../minutiae_record)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from record_checker import SEGMENT_BLOCK, ansi_record, check, iso_record, segments  # noqa: E402

TWO = [(1, 100, 200, 128), (2, 150, 220, 192)]
ANSI_TWO = [(1, 100, 200, 90), (2, 150, 220, 135)]
CORE_BLOCK = (2, b"\x01\x00\xfa\x00\xfa\x00")
ONE_SEGMENT = (SEGMENT_BLOCK, segments([(0, 1)]))


def patched(record, offset, data):
    out = bytearray(record)
    out[offset:offset + len(data)] = data
    return bytes(out)


def ext_at(record, header_size, minutiae):
    """Offset of the first view's extended data length."""
    return header_size + 4 + 6 * minutiae


def fixtures():
    golden_iso = iso_record(TWO, [CORE_BLOCK, ONE_SEGMENT])
    golden_ansi = ansi_record(ANSI_TWO + [(1, 250, 250, 90)], [ONE_SEGMENT])
    iso_ext = ext_at(golden_iso, 24, 2)
    ansi_ext = ext_at(golden_ansi, 26, 3)
    big_segment_count = patched(golden_iso, iso_ext + 2 + 10 + 8, struct.pack("<H", 0xFFFF))

    good = {
        "iso_golden.iso": golden_iso,
        "iso_foreign_blocks_around_known_ones.iso":
            iso_record(TWO, [(0x0400, b"\x01\x02\x03"), CORE_BLOCK, ONE_SEGMENT, (0xABCD, b"\x00")]),
        "iso_resolution_394_halves_x.iso": patched(iso_record([(1, 1000, 200, 0)], [], width=1001),
                                                   18, struct.pack(">H", 394)),
        "ansi_golden.ansi": golden_ansi,
        "ansi_empty_view.ansi": ansi_record([], []),
        "ansi_core_delta_block_before_segments.ansi":
            ansi_record(ANSI_TWO, [(2, b"\x01\x00\x0a\x00\x0a\x00"), ONE_SEGMENT]),
        "ansi_y_resolution_256_low_byte_zero.ansi":
            patched(ansi_record(ANSI_TWO, [ONE_SEGMENT]), 22, struct.pack(">H", 256)),
    }
    hostile = {
        "iso_truncated_by_one_byte.iso": golden_iso[:-1],
        "iso_length_runs_past_buffer.iso": patched(golden_iso, 8, struct.pack(">I", 1000)),
        "iso_length_one_short_of_its_views.iso": patched(golden_iso, 8, struct.pack(">I", 63)),
        "iso_length_huge.iso": patched(golden_iso, 8, struct.pack(">I", 0xFFFFFFFF)),
        "iso_block_length_zero.iso": patched(golden_iso, iso_ext + 2 + 2, b"\x00\x00"),
        "iso_block_length_three.iso": patched(golden_iso, iso_ext + 2 + 2, b"\x00\x03"),
        "iso_block_runs_past_extended_data.iso": patched(golden_iso, iso_ext + 2 + 2, b"\x00\x0b"),
        "iso_extended_length_past_record.iso": patched(golden_iso, iso_ext, b"\x00\x17"),
        "iso_segment_count_65535.iso": big_segment_count,
        "iso_core_count_63_in_short_block.iso": patched(golden_iso, iso_ext + 2 + 4, b"\x3f"),
        "iso_two_core_delta_blocks.iso": iso_record(TWO, [CORE_BLOCK, CORE_BLOCK]),
        "iso_resolution_zero.iso": patched(golden_iso, 18, b"\x00\x00"),
        "iso_width_zero.iso": patched(golden_iso, 14, b"\x00\x00"),
        "iso_coordinate_16383.iso": iso_record([(1, 16383, 16383, 0)], [], 16384, 16384),
        "iso_minutiae_count_255_absent.iso": patched(golden_iso, 27, b"\xff"),
        "iso_views_255_one_present.iso": patched(golden_iso, 22, b"\xff"),
        "iso_no_views.iso": patched(golden_iso, 22, b"\x00"),
        "iso_no_minutiae.iso": iso_record([], []),
        "iso_minutia_quality_101.iso": patched(golden_iso, 24 + 4 + 5, b"\x65"),
        "iso_finger_quality_101.iso": patched(golden_iso, 26, b"\x65"),
        "iso_finger_position_11.iso": patched(golden_iso, 24, b"\x0b"),
        "iso_version_2011.iso": patched(golden_iso, 4, b"030\x00"),
        "ansi_truncated_by_one_byte.ansi": golden_ansi[:-1],
        "ansi_six_byte_length_form.ansi": patched(golden_ansi, 8, b"\x00\x00"),
        "ansi_direction_181.ansi": ansi_record([(1, 10, 10, 181)], []),
        "ansi_block_length_zero.ansi": patched(golden_ansi, ansi_ext + 2 + 2, b"\x00\x00"),
        "ansi_segment_count_past_block.ansi":
            patched(golden_ansi, ansi_ext + 2 + 8, struct.pack("<H", 300)),
        "ansi_resolution_zero.ansi": patched(golden_ansi, 22, b"\x00\x00"),
        "ansi_minutiae_count_255_absent.ansi": patched(golden_ansi, 29, b"\xff"),
    }
    return good, hostile


def main(argv):
    corpora = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")
    folders = argv[1:] or [os.path.join(corpora, "template_registry"),
                           os.path.join(corpora, "minutiae_record")]
    good, hostile = fixtures()
    for name, data in good.items():
        problems = check(data, "iso" if name.endswith(".iso") else "ansi")
        if problems:
            raise SystemExit(f"{name} should be a valid record: {problems}")
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
        for name, data in {**good, **hostile}.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        print(f"wrote {len(good)} valid and {len(hostile)} hostile records to {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
