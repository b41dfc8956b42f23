// Whatever an export writes, every export reads. Seeded records of every
// format are mutated and converted to every format; each record a conversion
// writes must convert again (to the same record, as far as its format keeps
// values exactly), verify against itself, and serve as identification probe
// and candidate.
//
// DACTYRA_ROUND_TRIP_MUTANTS sets the mutants per source format (default
// 1000) and DACTYRA_ROUND_TRIP_THREADS the threads, each on a context of its
// own (default 1). The counts are printed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TemplateFixtures.h"
#include "dactyra.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

namespace {

struct Format {
  int code;  // public format code
  int id;    // serialiser id
  const char* name;
};
constexpr std::array<Format, 6> kFormats{{{OV_FORMAT_1, kFormat1, "1"},
                                          {OV_FORMAT_2, kFormat2, "2"},
                                          {OV_FORMAT_3, kFormat3, "3"},
                                          {OV_FORMAT_CLASSIC, kFormatClassic, "classic"},
                                          {OV_FORMAT_ISO_19794_2, kFormatIso, "iso"},
                                          {OV_FORMAT_ANSI_378, kFormatAnsi, "ansi"}}};
constexpr size_t kFormatCount = kFormats.size();

// Room for the largest record any header can announce: readers of the
// exports take no length and trust a mutated record's counts.
constexpr size_t kPaddedSize = (1u << 20) + (1u << 16);

int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// A print-like template over an image of 200..1000 pixels a side, so that
// some records hold positions past the reading frame: ridge endings and
// bifurcations (a few of type 0), cores and deltas last, quality, class and
// its graph.
std::unique_ptr<OvTemplate> seeded_template(std::mt19937& random) {
  auto t = std::make_unique<OvTemplate>(nullptr);
  const int width = 200 + static_cast<int>(random() % 801);
  const int height = 200 + static_cast<int>(random() % 801);
  t->setImageSize(width, height);
  const int n = 1 + static_cast<int>(random() % 70);
  for (int i = 0; i < n; ++i) {
    const uint32_t kind = random() % 20;
    const int type = kind == 0 ? 0 : kind < 10 ? kRidgeEnding : kBifurcation;
    t->addUniqueMinutia(fixtures::minutia(static_cast<int>(random() % width),
                                          static_cast<int>(random() % height), type,
                                          static_cast<int>(random() % 360)));
  }
  for (uint8_t singular : {kCore, kDelta}) {
    if (random() % 3 == 0) {
      t->addUniqueMinutia(fixtures::minutia(static_cast<int>(random() % width),
                                            static_cast<int>(random() % height), singular, 0));
    }
  }
  t->setQuality(static_cast<uint8_t>(random() % 120));
  t->setPatternClass(static_cast<int32_t>(random() % 15));
  t->buildGraph();
  for (int e = 0; e < t->edgeCount(); ++e) t->computeEdgeGeometry(e);
  t->normalize();
  return t;
}

// A seed record of the format, from a fresh seeded template (empty when the
// format cannot hold it).
std::vector<uint8_t> seed_record(std::mt19937& random, const Format& format) {
  for (;;) {
    std::vector<uint8_t> bytes = fixtures::write(*seeded_template(random), format.id, 1 << 20);
    if (!bytes.empty()) return bytes;
  }
}

// The record with one to four bytes replaced by random or boundary values.
std::vector<uint8_t> mutant(std::vector<uint8_t> bytes, std::mt19937& random) {
  static const uint8_t boundaries[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF};
  const int changes = 1 + static_cast<int>(random() % 4);
  for (int c = 0; c < changes; ++c) {
    const size_t at = random() % bytes.size();
    bytes[at] = random() % 2 ? static_cast<uint8_t>(random())
                             : boundaries[random() % sizeof boundaries];
  }
  return bytes;
}

std::string hex(const uint8_t* bytes, size_t n) {
  std::string out;
  char two[4];
  for (size_t i = 0; i < n && i < 160; ++i) {
    std::snprintf(two, sizeof two, "%02x ", bytes[i]);
    out += two;
  }
  return out;
}

// Offsets of the edge flag bytes of a format 3 record.
bool is_format3_flag(const std::vector<uint8_t>& record, size_t at) {
  constexpr size_t kMinutiae = 7, kMinutiaBytes = 9, kEdgeBytes = 5, kFlag = 4;
  const size_t n = record[5] | record[6] << 8;
  const size_t edges = kMinutiae + kMinutiaBytes * n + 2;
  const size_t m = record[edges - 2] | record[edges - 1] << 8;
  return at >= edges && at < edges + kEdgeBytes * m && (at - edges) % kEdgeBytes == kFlag;
}

// The layout of the interchange records the library writes: header size,
// where the record length lies, and the first view's minutiae.
struct FmrRecordLayout {
  size_t header, lengthAt, lengthWidth;
};
constexpr FmrRecordLayout kIsoLayout{24, 8, 4}, kAnsiLayout{26, 8, 2};
constexpr size_t kViewHeader = 4, kMinutiaBytes = 6, kDirection = 4;

size_t minutiae_end(const FmrRecordLayout& layout, const std::vector<uint8_t>& record) {
  return layout.header + kViewHeader + kMinutiaBytes * record[layout.header + 3];
}

// Offsets of the direction bytes of an ISO record's first view.
bool is_iso_direction(const std::vector<uint8_t>& record, size_t at) {
  const size_t first = kIsoLayout.header + kViewHeader;
  return at >= first && at < minutiae_end(kIsoLayout, record) &&
         (at - first) % kMinutiaBytes == kDirection;
}

// The count of the library's segment block in the first view's extended
// data (0 when there is none).
size_t segment_count(const FmrRecordLayout& layout, const std::vector<uint8_t>& record) {
  size_t at = minutiae_end(layout, record);
  const size_t end = at + 2 + (record[at] << 8 | record[at + 1]);
  for (at += 2; at + 10 <= end && at + 10 <= record.size();) {
    const size_t type = record[at] << 8 | record[at + 1];
    const size_t length = record[at + 2] << 8 | record[at + 3];
    if (type == 0x1001) return record[at + 8] | record[at + 9] << 8;
    if (length < 4) break;
    at += length;
  }
  return 0;
}

// Whether `again`, the conversion of the written record `first`, is the same
// record, as far as the format keeps what its writer stores:
// - format 2 re-centres its origin on the positions it reads (halving the
//   offsets again may leave a minutia on the frame's edge outside it), so its
//   records need only be read again;
// - ISO directions are 360/256-degree units read and written with
//   truncation, so one may come back one unit lower;
// - format 3 edge flags come back as 63;
// - an ISO or ANSI record written without segments (its template's edges all
//   touched cores or deltas, or it had none) is read with a rebuilt graph, in
//   which ANSI cores and deltas, stored as ridge endings, take part: such a
//   record may come back with segments, header and minutiae kept.
bool same_record(const Format& format, const std::vector<uint8_t>& first,
                 const std::vector<uint8_t>& again) {
  if (format.id == kFormat2) return true;
  const bool iso = format.id == kFormatIso;
  const bool ansi = format.id == kFormatAnsi;
  // Past `compared`, and in the record length field when it is set, the
  // bytes may differ.
  size_t compared = first.size(), lengthFrom = 0, lengthTo = 0;
  const FmrRecordLayout& layout = iso ? kIsoLayout : kAnsiLayout;
  if ((iso || ansi) && segment_count(layout, first) == 0) {
    compared = minutiae_end(layout, first);
    lengthFrom = layout.lengthAt;
    lengthTo = layout.lengthAt + layout.lengthWidth;
    if (again.size() < compared) return false;
  } else if (first.size() != again.size()) {
    return false;
  }
  for (size_t i = 0; i < compared; ++i) {
    if (first[i] == again[i] || (i >= lengthFrom && i < lengthTo)) continue;
    if (iso && is_iso_direction(first, i) && again[i] + 1 == first[i]) continue;
    if (format.id == kFormat3 && is_format3_flag(first, i) && again[i] == 63) continue;
    return false;
  }
  return true;
}

struct Counts {
  long mutants = 0;
  long written[kFormatCount] = {};
  long identical[kFormatCount] = {};  // written, converted again to the very same bytes
  long unreadable = 0;                // written records an export did not read
  long unstable = 0;                  // written records whose conversion changed them
  void add(const Counts& o) {
    mutants += o.mutants;
    for (size_t i = 0; i < kFormatCount; ++i) {
      written[i] += o.written[i];
      identical[i] += o.identical[i];
    }
    unreadable += o.unreadable;
    unstable += o.unstable;
  }
};

class RoundTripper {
 public:
  explicit RoundTripper(int context)
      : context_(context), input_(kPaddedSize), output_(kPaddedSize), rewritten_(kPaddedSize) {}

  // Converts one mutant to every format and checks what each conversion wrote.
  void run(const std::vector<uint8_t>& record, Counts& counts, std::string& firstFault) {
    std::memcpy(input_.data(), record.data(), record.size());
    ++counts.mutants;
    for (size_t f = 0; f < kFormatCount; ++f) {
      int size = static_cast<int>(kPaddedSize);
      if (OvConvertTemplate(input_.data(), output_.data(), &size, context_, kFormats[f].code) != 0)
        continue;
      ++counts.written[f];
      const std::vector<uint8_t> written(output_.begin(), output_.begin() + size);
      const char* fault = check(kFormats[f], written, counts.identical[f]);
      if (fault) {
        ++(std::strcmp(fault, "changed") == 0 ? counts.unstable : counts.unreadable);
        if (firstFault.empty())
          firstFault = std::string(fault) + " as " + kFormats[f].name + ": source " +
                       hex(record.data(), record.size()) + "\n  written " +
                       hex(written.data(), written.size());
      }
    }
    std::memset(input_.data(), 0, record.size());
  }

 private:
  // Null when every export reads the written record and converting it again
  // gives the same record; else what failed.
  const char* check(const Format& format, const std::vector<uint8_t>& written, long& identical) {
    int size = static_cast<int>(kPaddedSize);
    const int converted =
        OvConvertTemplate(written.data(), rewritten_.data(), &size, context_, format.code);
    if (converted == OV_UNKNOWN_FORMAT) return "not read again";
    if (converted != 0 && !(format.id == kFormat2 && converted == OV_INTERNAL_ERROR))
      return "not converted again";
    const std::vector<uint8_t> again(rewritten_.begin(),
                                     rewritten_.begin() + (converted == 0 ? size : 0));
    if (again == written) ++identical;
    if (!same_record(format, written, again)) return "changed";
    int score = 0;
    if (OvVerify(written.data(), written.data(), &score, context_) < 0) return "not verified";
    if (OvIdentifyPrepare(written.data(), context_) != 0) return "no probe";
    if (OvIdentify(written.data(), &score, context_) < 0) return "not identified";
    return nullptr;
  }

  int context_;
  std::vector<uint8_t> input_;  // zero past the record
  std::vector<uint8_t> output_;
  std::vector<uint8_t> rewritten_;
};

class ConversionRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), 0); }
  void TearDown() override { OvFinalize(); }
};

}  // namespace

TEST_F(ConversionRoundTrip, EveryRecordWrittenIsReadByEveryExport) {
  const int mutantsPerFormat = setting("DACTYRA_ROUND_TRIP_MUTANTS", 1000);
  const int threads = setting("DACTYRA_ROUND_TRIP_THREADS", 1);
  std::vector<int> contexts{0};
  while (static_cast<int>(contexts.size()) < threads) {
    int context = -1;
    ASSERT_EQ(OvCreateContext(&context), 0);
    contexts.push_back(context);
  }
  Counts total[kFormatCount];
  std::string firstFault;
  std::mutex merge;
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; ++w) {
    workers.emplace_back([&, w] {
      RoundTripper tripper(contexts[static_cast<size_t>(w)]);
      Counts mine[kFormatCount];
      std::string fault;
      for (size_t source = 0; source < kFormatCount; ++source) {
        std::mt19937 random(20270117u + static_cast<uint32_t>(source * 7919 + w));
        std::vector<uint8_t> seed;
        for (int i = w; i < mutantsPerFormat; i += threads) {
          // A fresh seed record every 50 mutants.
          if (seed.empty() || i % 50 < threads) seed = seed_record(random, kFormats[source]);
          tripper.run(mutant(seed, random), mine[source], fault);
        }
      }
      std::lock_guard<std::mutex> lock(merge);
      for (size_t s = 0; s < kFormatCount; ++s) total[s].add(mine[s]);
      if (firstFault.empty()) firstFault = fault;
    });
  }
  for (std::thread& t : workers) t.join();

  long unreadable = 0, unstable = 0;
  std::printf("source    mutants  written as 1 / 2 / 3 / classic / iso / ansi (identical again)\n");
  for (size_t s = 0; s < kFormatCount; ++s) {
    std::printf("%-8s %8ld ", kFormats[s].name, total[s].mutants);
    for (size_t f = 0; f < kFormatCount; ++f)
      std::printf(" %ld (%ld)", total[s].written[f], total[s].identical[f]);
    std::printf("\n");
    unreadable += total[s].unreadable;
    unstable += total[s].unstable;
    EXPECT_EQ(total[s].mutants, mutantsPerFormat);
    EXPECT_GT(total[s].written[0], 0) << kFormats[s].name;
  }
  std::printf("written records an export did not read: %ld; changed by a second conversion: %ld\n",
              unreadable, unstable);
  EXPECT_EQ(unreadable, 0) << firstFault;
  EXPECT_EQ(unstable, 0) << firstFault;
}
