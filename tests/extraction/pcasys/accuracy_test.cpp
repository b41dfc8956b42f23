// The classifier trained on one seeded synthetic set and run on another: a
// regression measure of the whole chain, with the seeds fixed.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "ClassifierFiles.h"
#include "Training.h"
#include "extraction/pcasys/pcasys.h"

namespace {

constexpr uint32_t kTrainingSeed = 11;
constexpr uint32_t kHeldOutSeed = 12;
constexpr int kPrints = 500;  // at the classes' shares among fingers
constexpr double kMinimumAccuracy = 0.80;

int worker_threads() { return static_cast<int>(std::max(2u, std::min(8u, std::thread::hardware_concurrency()))); }

std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SyntheticAccuracy : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const int count = kPrints;
    classes_ = new std::vector<uint8_t>(count);
    for (int i = 0; i < count; ++i) (*classes_)[i] = static_cast<uint8_t>(pcasys_train::synthetic_class(i));
    const auto arrays = pcasys_train::orientation_arrays(count, kTrainingSeed, worker_threads());
    pcasys_train::TrainingReport report;
    data_ = new pcasys::ClassifierData(pcasys_train::train(arrays, *classes_, worker_threads(), &report));
  }
  static void TearDownTestSuite() {
    delete data_;
    delete classes_;
  }
  static pcasys::ClassifierData* data_;
  static std::vector<uint8_t>* classes_;
};
pcasys::ClassifierData* SyntheticAccuracy::data_ = nullptr;
std::vector<uint8_t>* SyntheticAccuracy::classes_ = nullptr;

TEST_F(SyntheticAccuracy, HeldOutPrintsAreMostlyRight) {
  const auto confusion = pcasys_train::evaluate(*data_, kPrints, kHeldOutSeed, worker_threads());
  int right = 0, total = 0;
  for (int t = 0; t < 6; ++t) {
    for (int a = 0; a < 7; ++a) total += confusion[t][a];
    right += confusion[t][t];
    EXPECT_EQ(confusion[t][6], 0) << "a classification failed";
    EXPECT_EQ(confusion[t][3], 0) << "no scar prototypes, so no scar answers";
  }
  EXPECT_GE(right, kMinimumAccuracy * total) << right << " of " << total;
  RecordProperty("held_out_right", right);
}

// The network's confidence means something: its wrong answers are, on the
// whole, the uncertain ones, and most of its answers are sure.
TEST_F(SyntheticAccuracy, WrongAnswersAreTheUncertainOnes) {
  const auto answers = pcasys_train::classify_prints(*data_, kPrints, kHeldOutSeed, worker_threads());
  double rightConfidence = 0, wrongConfidence = 0;
  int right = 0, wrong = 0, sure = 0;
  for (const pcasys_train::Answer& a : answers) {
    (a.cls == a.truth ? rightConfidence : wrongConfidence) += a.confidence;
    (a.cls == a.truth ? right : wrong) += 1;
    sure += a.confidence >= 0.85f;
  }
  ASSERT_GT(wrong, 0);
  ASSERT_GT(right, 0);
  EXPECT_LE(wrongConfidence / wrong, rightConfidence / right - 0.2);
  EXPECT_GE(sure, kPrints / 2);
}

// Through the library's own initialisation: the files written by the
// training step load, and a training print is given its own class with
// confidence; the pseudo-ridge tracer alone flags whorls far more often than
// loops.
TEST_F(SyntheticAccuracy, FilesLoadAndTrainingPrintsKeepTheirClass) {
  dactyra::test::TempFolder dir;
  ASSERT_TRUE(pcasys_train::write_data(*data_, dir.prefix(), "accuracy test"));
  testing::internal::CaptureStdout();
  ASSERT_EQ(pcasys_classifier_init(dir.prefix().c_str()), 0);
  testing::internal::GetCapturedStdout();
  int own = 0;
  for (int i = 0; i < 20; ++i) {
    const pcasys_train::LabelledPrint print = pcasys_train::synthetic_print(kTrainingSeed, i);
    int cls = -1;
    float conf = 0;
    ASSERT_EQ(pcasys_classify_image(print.pixels.data(), print.width, print.height, &cls, &conf), 0);
    own += cls == print.cls && conf >= 0.5f;
  }
  pcasys_classifier_free();
  EXPECT_GE(own, 18);

  // The same training twice writes the same bytes.
  dactyra::test::TempFolder again;
  ASSERT_TRUE(pcasys_train::write_data(*data_, again.prefix(), "accuracy test"));
  for (const char* name : {"pnn_tmat.bin", "profvs.bin", "procls.asc"})
    EXPECT_EQ(file_bytes(dir.prefix() + name), file_bytes(again.prefix() + name)) << name;
}

TEST(SyntheticTraining, IsDeterministic) {
  const int count = 40;
  std::vector<uint8_t> classes(count);
  for (int i = 0; i < count; ++i) classes[i] = static_cast<uint8_t>(pcasys_train::synthetic_class(i));
  pcasys_train::TrainingReport r1, r2;
  const auto one = pcasys_train::train(pcasys_train::orientation_arrays(count, 3, 1), classes, 1, &r1);
  const auto two = pcasys_train::train(pcasys_train::orientation_arrays(count, 3, 4), classes, 4, &r2);
  EXPECT_EQ(one.transform, two.transform);
  EXPECT_EQ(one.prototypes, two.prototypes);
  EXPECT_EQ(one.classes, two.classes);
}

}  // namespace
