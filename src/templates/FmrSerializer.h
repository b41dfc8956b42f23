#pragma once
// What the ISO/IEC 19794-2:2005 and ANSI INCITS 378-2004 serialisers share:
// strict recognition, the bounded reader of the first finger view with its
// extended data blocks, and the plan of what a template becomes in a record.
// The two standards plug in where they differ: the header (FmrLayout), the
// angle unit, which template minutiae go into the view and which blocks are
// read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "templates/FmrBlocks.h"
#include "templates/FmrLayout.h"
#include "templates/GeometryMath.h"
#include "templates/SerializadorTemplate.h"

class ByteReader;
struct TemplateMinutia;

// Type code of a minutia that a record marks as neither a ridge ending nor a
// bifurcation.
inline constexpr uint8_t kOtherMinutia = 0;

// What a template becomes in a record: the minutiae of the view in template
// order, each template minutia's view index (-1 when it is not in the view),
// the cores and deltas that go into a block of their own, the segments between
// view minutiae, and an image size that covers every position written.
struct FmrWritePlan {
  std::vector<int> viewMinutiae;
  std::vector<int> viewIndex;
  std::vector<int> cores;
  std::vector<int> deltas;
  std::vector<uint8_t> segmentPairs;  // two view indices per segment
  int width = 0;
  int height = 0;
};

class FmrSerializer : public SerializadorTemplate {
 public:
  // Records refused by the reader: rescaled coordinates past the largest
  // template frame.
  static constexpr int kMaxReadX = 4000;
  static constexpr int kMaxReadY = 8000;
  // Longest record read. An ANSI record taken for ISO declares at least
  // 32 << 16 bytes (its 16-bit length lands in the high half), so the cap also
  // keeps a reader without a buffer length from walking one.
  static constexpr size_t kMaxRecordLength = size_t{1} << 20;

  // The magic, the version and a record length that the header, the views'
  // minutiae counts and extended data lengths add up to exactly.
  bool reconhece(const uint8_t* buffer, size_t length) const override;
  // Stored records are not sized by these serialisers.
  size_t tamanho(const uint8_t* buffer, size_t length) const override;
  // Reads the first finger view; the position just past its extended data.
  const uint8_t* deserializa(OvTemplate& tpl, const uint8_t* buffer, size_t length) const override;
  int tipo(const uint8_t* buffer, size_t length) const override;

  // Reads the library's segment list (the block data after its tag) into the
  // template's edges. False when the count runs past the data. A segment that
  // names no minutia leaves the template without edges.
  static bool leBlocoSegmentos(OvTemplate& tpl, const uint8_t* data, size_t length);

 protected:
  explicit FmrSerializer(FmrStandard standard) : standard_(standard) {}

  // Hooks of the standards.
  virtual bool claimsHeader(const uint8_t* header) const = 0;
  virtual bool acceptsEmptyView() const = 0;
  virtual bool writesInView(const TemplateMinutia& m) const = 0;
  virtual bool keepsSingularPointsApart() const = 0;
  // False for a direction byte the standard does not allow.
  virtual bool angleFromDirection(uint8_t direction, int16_t* angle) const = 0;
  // Reads a block of the first view; false refuses the record. Takes the
  // segment list and passes every other block over.
  virtual bool readBlock(OvTemplate& tpl, uint16_t type, const uint8_t* data, size_t length,
                         int xResolution, int yResolution) const;

  // The plan of a template; false when the record cannot hold it faithfully
  // (too many minutiae, cores, deltas or segments, a position beyond 14 bits,
  // or a record longer than its length field).
  bool plan(const OvTemplate& tpl, FmrWritePlan* out) const;

  // The template quality as records carry it: 60 when it is unset or out of
  // range.
  static int viewQuality(const OvTemplate& tpl);
  // The record direction points the opposite way to the template angle: the
  // angle turned by half a circle, in 0..359.
  static int turnedHalfCircle(int angle) { return positive_modulo(angle + 180, 360); }
  // A rescaled position, or false when it lies past the largest frame.
  static bool rescale(int stored, int resolution, int limit, int16_t* out);
  // The segment list of the plan into a view's slot, through the builder.
  template <typename Record, typename AddBlock>
  static void addSegments(Record* record, const FmrWritePlan& plan, int view, int slot,
                          AddBlock addBlock);

 private:
  // Bounds of the record that starts the buffer: its declared length when
  // the structure adds up to it inside `length`, else 0.
  size_t recordLength(const uint8_t* buffer, size_t length) const;
  bool readView(OvTemplate& tpl, const uint8_t* view, size_t length, int xResolution,
                int yResolution, const uint8_t** end) const;
  bool readMinutiae(OvTemplate& tpl, ByteReader& reader, int count, int xResolution,
                    int yResolution) const;
  bool readBlocks(OvTemplate& tpl, const uint8_t* data, size_t length, int xResolution,
                  int yResolution) const;

  FmrStandard standard_;
};

template <typename Record, typename AddBlock>
void FmrSerializer::addSegments(Record* record, const FmrWritePlan& plan, int view, int slot,
                                AddBlock addBlock) {
  const int count = static_cast<int>(plan.segmentPairs.size() / 2);
  fmr_segments segments;
  fmr_segments_init(&segments, count);
  for (int i = 0; i < count; ++i)
    fmr_segments_set(&segments, i, plan.segmentPairs[2 * i], plan.segmentPairs[2 * i + 1]);
  addBlock(record, &segments, view, slot);
}
