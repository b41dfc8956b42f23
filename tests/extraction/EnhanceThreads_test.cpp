// Enhanced extraction on several modules from several threads at once gives
// what one thread gives: the transform's plans are shared, never written.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "extraction/OvModuleExtract.h"
#include "extraction/enhance/Fft32.h"
#include "frame/DactyraContext.h"
#include "support/synthetic_print.h"

namespace {

struct Result {
  std::vector<unsigned char> templ;
  std::vector<unsigned char> work;
  std::vector<unsigned char> mask;
  bool operator==(const Result& o) const { return templ == o.templ && work == o.work && mask == o.mask; }
};

Result extract(OvModuleExtract& module, const dactyra::test::SyntheticPrint& print) {
  Result r;
  if (module.extract(RawImage{print.pixels.data(), print.width, print.height, 500, 500}) != kExtractOk) return r;
  r.templ.resize(65536);
  int size = static_cast<int>(r.templ.size());
  if (module.exportTemplate(r.templ.data(), &size, 1) != kExtractOk) return {};
  r.templ.resize(static_cast<size_t>(size));
  const WorkingImage& work = module.workImage();
  r.work.assign(work.pixels(), work.pixels() + static_cast<size_t>(work.width()) * work.height());
  r.mask = module.enhancementMask();
  return r;
}

TEST(EnhanceThreads, EightModulesEnhanceAtOnceAsOneDoes) {
  ExtractParams params = DactyraContext::contextExtractParams();
  params.fftEnhance = 1;
  const std::vector<dactyra::test::SyntheticPrint> prints = {
      dactyra::test::make_random_minutiae_print(200, 200, 30, 7, 60, 3, {9, 50, 120, 0, 25, 1}),
      dactyra::test::make_half_blank(220, 180, 120, 140, {9, 50, 140, 0, 25, 2})};
  std::vector<Result> expected;
  {
    OvModuleExtract module(&params, nullptr);
    for (const auto& p : prints) expected.push_back(extract(module, p));
  }
  for (const Result& r : expected) ASSERT_FALSE(r.templ.empty());

  constexpr int kThreads = 8;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      OvModuleExtract module(&params, nullptr);
      for (size_t i = 0; i < prints.size(); ++i) {
        const size_t k = (i + t) % prints.size();
        if (!(extract(module, prints[k]) == expected[k])) ++mismatches[t];
      }
    });
  for (auto& w : workers) w.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(EnhanceThreads, TwoThreadsTransformAsOneDoes) {
  std::vector<ComplexCell> input(Fft32::kSize);
  for (int i = 0; i < Fft32::kSize; ++i) input[i] = {double(i * i % 17), double(i % 5)};
  std::vector<ComplexCell> expected = input;
  Fft32::forward(expected.data());
  std::vector<int> mismatches(2, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < 2; ++t)
    workers.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        std::vector<ComplexCell> row = input;
        Fft32::forward(row.data());
        for (int i = 0; i < Fft32::kSize; ++i)
          if (row[i].re != expected[i].re || row[i].im != expected[i].im) ++mismatches[t];
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(mismatches[0] + mismatches[1], 0);
}

}  // namespace
