// The classifier's process-wide state under several threads: classifications,
// initialisations and releases from different threads never race, and every
// classification that succeeds gives the answer it gives alone.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "ClassifierFiles.h"
#include "extraction/OvDoubleMatrix.h"
#include "extraction/enhance/Fft32.h"
#include "extraction/pcasys/pcasys.h"
#include "support/synthetic_print.h"

namespace {

struct Answer {
  // cls starts at -1, so a refused call that leaves it alone can be told from one that wrote a
  // class.
  int result = -9, cls = -1;
  float conf = -1;
  // Confidence is compared exactly, without a tolerance: the same image must give the same value
  // however the threads interleave.
  bool operator==(const Answer& o) const { return result == o.result && cls == o.cls && conf == o.conf; }
};

Answer classify(const dactyra::test::SyntheticPrint& p) {
  Answer a;
  a.result = pcasys_classify_image(p.pixels.data(), p.width, p.height, &a.cls, &a.conf);
  return a;
}

int quiet_init(const std::string& prefix) {
  // The names it prints are not what this test looks at.
  return pcasys_classifier_init(prefix.c_str());
}

TEST(ClassifierThreads, ClassifyInitAndReleaseFromSeveralThreads) {
  dactyra::test::TempFolder dir;
  dactyra::test::DataSet set;
  set.cls = 4;
  dactyra::test::write_data_set(dir.prefix(), set);
  const std::vector<dactyra::test::SyntheticPrint> images = {
      dactyra::test::make_pattern_print(dactyra::test::PatternKind::kWhorl, 400, 400, 1),
      dactyra::test::make_pattern_print(dactyra::test::PatternKind::kLeftLoop, 512, 480, 2)};
  testing::internal::CaptureStdout();
  ASSERT_EQ(quiet_init(dir.prefix()), 0);
  std::vector<Answer> alone;
  // The reference answers are taken before any thread starts and are only read afterwards, so the
  // threads share them without a lock.
  for (const auto& image : images) alone.push_back(classify(image));
  for (const Answer& a : alone) ASSERT_EQ(a.result, 0);

  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}, refused{0}, wrong{0};
  auto classifier = [&](size_t which) {
    for (int i = 0; i < 12; ++i) {
      const Answer a = classify(images[which]);
      if (a.result == 0) {
        ++answered;
        wrong += !(a == alone[which]);
      } else {
        ++refused;
        // A refusal has to return -1 and leave cls at its starting value.
        wrong += a.result != -1 || a.cls != -1;
      }
    }
  };
  // The enhancer's transform runs beside the classifier, which shares it.
  std::atomic<int> transformErrors{0};
  auto transformer = [&] {
    while (!stop) {
      ComplexCell row[Fft32::kSize];
      for (int j = 0; j < Fft32::kSize; ++j) row[j] = {std::cos(0.3 * j), 0.0};
      Fft32::forward(row);
      Fft32::backward(row);
      // Forward then backward leaves each cell multiplied by kSize, so cell 5 divided by it must
      // again be cos(0.3 * 5) = cos(1.5).
      transformErrors += std::fabs(row[5].re / Fft32::kSize - std::cos(1.5)) > 1e-9;
    }
  };
  std::thread a(classifier, 0), b(classifier, 1), t(transformer);
  // Each round takes the classifier away, leaves a 5 ms gap in which calls may be refused, and
  // loads the same data again, so later answers must still equal the reference.
  std::thread lifecycle([&] {
    for (int i = 0; i < 6; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pcasys_classifier_free();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      quiet_init(dir.prefix());
    }
  });
  a.join();
  b.join();
  lifecycle.join();
  // Raised only after the other three threads have ended, so the transform runs beside them to the
  // last.
  stop = true;
  t.join();
  testing::internal::GetCapturedStdout();
  pcasys_classifier_free();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(transformErrors, 0);
  // Two threads make 12 calls each, and each call counts exactly once.
  EXPECT_EQ(answered + refused, 24);
  // With no successful call at all, the comparison with the reference answers would have checked
  // nothing.
  EXPECT_GT(answered, 0);
}

}  // namespace
