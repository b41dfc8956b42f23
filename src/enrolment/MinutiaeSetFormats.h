#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "enrolment/MinutiaeSet.h"

namespace enrol {

struct GeoTables;

// Codecs of the record. Every reader takes the buffer's length and reads
// nothing past it; a wrong tag or version, a truncated record, a link end
// out of range or a direction outside 0..359 gives no record.

// Format 1, the way samples come in and fused templates go out: A7 FF 01,
// n (1..255), n x {x u16, y u16, type u8, direction u16}, m (u16), m x {a u8,
// b u8}, little-endian, 6 + 7n + 2m bytes. Read minutiae get quality 50, ref
// and refFlag -1, extra 0; the first 10 cores and deltas are also copied to
// their arrays; the links get ridge count 255 and their geometry from the
// tables. A link count of 0 (or negative as a signed value) means no links.
std::unique_ptr<MinutiaeSet> mset_read_v1(const uint8_t* buffer, size_t length, const GeoTables& tables);

// Format 1's layout as its reader and writer share it, and what a fused
// record written in it may take.
constexpr size_t kV1Header = 4;  // tag, version, minutia count
constexpr size_t kV1MinutiaBytes = 7;
constexpr size_t kV1LinkCountBytes = 2;
constexpr size_t kV1LinkBytes = 2;
constexpr uint32_t kV1MaxMinutiae = 255;
constexpr size_t mset_v1_length(uint32_t minutiae, uint32_t links) {
  return kV1Header + kV1MinutiaBytes * minutiae + kV1LinkCountBytes + kV1LinkBytes * links;
}

// Writes the record in format 1 into `out` (replacing what it held), as the
// templates' format-1 writer writes the same minutiae and links: the links in
// the order a reader delivers them (by the length it computes, stable).
// Refused, with `out` emptied, when a reader could not take the record back:
// no minutiae or more than 255, more than 32767 links, a link end at or
// beyond the minutia count, a direction outside 0..359, or a position outside
// the 640 x 640 frame every export reads in. A truncated count is never
// written.
bool mset_write_v1(const MinutiaeSet& set, std::vector<uint8_t>& out);

// Format 4, little-endian: A7 FF 04, n (u16, 1..), n x {x u16, y u16, type
// u8, direction u16, quality u8 (read as 0 with bit 7 set), reference u16
// (bits 0-14 ref, bit 15 refFlag)}, m (u16, links when positive as signed),
// m x {a u16, b u16, ridge count u8}, two point lists {count (signed, none
// when negative), count x {x u16, y u16}} of which the first extends the box,
// then a pixel image {width u16, height u16, width x height bytes} and a
// binary image {width u16, height u16, rows of ceil(width / 8) bytes, most
// significant bit first, a set bit 255}; an image of no pixels is absent.
// The links' ridge counts are valid; their geometry comes from the tables.
std::unique_ptr<MinutiaeSet> mset_read_v4(const uint8_t* buffer, size_t length, const GeoTables& tables);

// Type 1 writes format 1; any other type is refused.
bool mset_write_by_type(const MinutiaeSet& set, int type, std::vector<uint8_t>& out);

// Single-view ANSI INCITS 378-2004 record, big-endian, 32 + 6n bytes: header
// with `width`, `height`, 197 pixels per centimetre, `fingerPosition`,
// `impressionType` and the record's quality, then per minutia the type's low
// two bits over a 14-bit x, a 14-bit y, the direction in units of 2 degrees
// and the quality; no extended data. `size` holds the capacity on entry and
// the bytes written on success. Refused, with nothing written, when the
// capacity is short or the record holds more than 255 minutiae.
bool mset_write_fmr(const MinutiaeSet& set, uint8_t* buffer, size_t& size);

// Reads such a record's minutiae (no links, no singular point arrays, every
// link flag clear, box computed). Angle bytes above 179 are refused.
std::unique_ptr<MinutiaeSet> mset_read_fmr(const uint8_t* buffer, size_t length);

// "FMR" records, then the own formats 1 and 4 by their version byte.
std::unique_ptr<MinutiaeSet> mset_read_any(const uint8_t* buffer, size_t length, const GeoTables& tables);

}  // namespace enrol
