// The classifier driver: its process-wide state across initialisations and
// releases, hostile images, in-place segmentation, and the classifier through
// the library's own context parts.
#include <gtest/gtest.h>

#include <cstring>

#include "ClassifierFiles.h"
#include "extraction/OvModuleExtract.h"
#include "extraction/pcasys/pcasys.h"
#include "frame/ContextPartsFactory.h"
#include "frame/DactyraContext.h"
#include "support/synthetic_print.h"

namespace {

using dactyra::test::DataSet;
using dactyra::test::TempFolder;

// Data sets that answer every image that is not whorl-like with their one
// class at confidence 1.
class TwoDataSets : public testing::Test {
 protected:
  void SetUp() override {
    DataSet leftLoops, rightLoops;
    leftLoops.cls = 1;
    rightLoops.cls = 2;
    dactyra::test::write_data_set(a.prefix(), leftLoops);
    dactyra::test::write_data_set(b.prefix(), rightLoops);
  }
  void TearDown() override { pcasys_classifier_free(); }

  static int init(const std::string& prefix) {
    testing::internal::CaptureStdout();
    const int result = pcasys_classifier_init(prefix.c_str());
    testing::internal::GetCapturedStdout();
    return result;
  }
  // The class of a blank image, -1 with untouched sentinels when the
  // classifier does not answer.
  static int class_of_blank() {
    const std::vector<unsigned char> blank(300 * 400, 200);
    int cls = 77;
    float conf = 0.25f;
    if (pcasys_classify_image(blank.data(), 300, 400, &cls, &conf) != 0) {
      EXPECT_EQ(cls, 77);
      EXPECT_EQ(conf, 0.25f);
      return -1;
    }
    EXPECT_EQ(conf, 1.0f);
    return cls;
  }

  TempFolder a, b;
};

TEST_F(TwoDataSets, FirstInitialisationHoldsUntilTheDataAreReleased) {
  EXPECT_EQ(class_of_blank(), -1);
  ASSERT_EQ(init(a.prefix()), 0);
  EXPECT_EQ(class_of_blank(), 1);
  EXPECT_EQ(init(b.prefix()), 0) << "already loaded";
  EXPECT_EQ(class_of_blank(), 1) << "the first prefix's data stay";
  EXPECT_EQ(pcasys_classifier_free(), 0);
  EXPECT_EQ(class_of_blank(), -1);
  EXPECT_EQ(pcasys_classifier_free(), 0) << "a second release is harmless";
  ASSERT_EQ(init(b.prefix()), 0);
  EXPECT_EQ(class_of_blank(), 2);
}

TEST_F(TwoDataSets, ALongPrefixIsCutAt500Characters) {
  const std::string longPrefix = a.prefix() + std::string(600, 'x');
  testing::internal::CaptureStdout();  // the library's console: file names and the error
  EXPECT_EQ(pcasys_classifier_init(longPrefix.c_str()), -1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("ERROR: "), std::string::npos);
  EXPECT_NE(printed.find(longPrefix.substr(0, 500) + "pnn_tmat.bin"), std::string::npos);
  EXPECT_EQ(printed.find(longPrefix.substr(0, 501)), std::string::npos);
}

// Any image gives an answer in range, the same on every call; images too
// large for the segmenter are refused before anything is allocated.
TEST_F(TwoDataSets, HostileImagesAreClassifiedDeterministically) {
  ASSERT_EQ(init(a.prefix()), 0);
  using dactyra::test::make_blank;
  using dactyra::test::make_checkerboard;
  using dactyra::test::make_noise;
  const std::vector<std::pair<const char*, dactyra::test::SyntheticPrint>> images = {
      {"white", make_blank(512, 480, 255)},
      {"black", make_blank(512, 480, 0)},
      {"noise", make_noise(512, 480, 3)},
      {"checkerboard", make_checkerboard(512, 480, 3)},
      {"20 x 20", make_noise(20, 20, 4)},
      {"1 x 1", make_blank(1, 1, 0)},
      {"4000 x 600", make_noise(4000, 600, 5)},
      {"600 x 4000", make_noise(600, 4000, 6)},
      {"print to every border", dactyra::test::make_rings(512, 480)},
      {"whorl", dactyra::test::make_pattern_print(dactyra::test::PatternKind::kWhorl, 500, 500, 9)},
  };
  for (const auto& [name, image] : images) {
    int cls = -1, again = -1;
    float conf = -1, confAgain = -1;
    ASSERT_EQ(pcasys_classify_image(image.pixels.data(), image.width, image.height, &cls, &conf), 0) << name;
    EXPECT_GE(cls, 0) << name;
    EXPECT_LE(cls, 5) << name;
    EXPECT_GE(conf, 0.0f) << name;
    EXPECT_LE(conf, 1.0f) << name;
    ASSERT_EQ(pcasys_classify_image(image.pixels.data(), image.width, image.height, &again, &confAgain), 0);
    EXPECT_EQ(again, cls) << name;
    EXPECT_EQ(confAgain, conf) << name;
  }
  const std::vector<unsigned char> wide(4001, 0);
  int cls = 77;
  float conf = 0.25f;
  testing::internal::CaptureStdout();  // the library's console
  EXPECT_EQ(pcasys_classify_image(wide.data(), 4001, 1, &cls, &conf), -2);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("ERROR: sgmnt: ", 0), 0u);
  EXPECT_EQ(cls, 77);
  EXPECT_EQ(conf, 0.25f);
  EXPECT_EQ(pcasys_classify_image(nullptr, 512, 480, &cls, &conf), -2);
  EXPECT_EQ(pcasys_classify_image(wide.data(), 0, 480, &cls, &conf), -2);
  EXPECT_EQ(cls, 77);
}

// In-place segmentation writes 512 x 480 pixels back only into a buffer that
// holds them.
TEST(PcasysSegmentOnly, WritesBackOnlyWhatFits) {
  const struct {
    int w, h, result, outW, outH;
  } cases[] = {{300, 400, 0, 300, 400}, {600, 400, -1, 600, 400}, {400, 600, -1, 400, 600},
               {512, 480, 0, 512, 480}, {640, 600, 0, 512, 480}};
  for (const auto& c : cases) {
    // Exactly the image's size, so that a write past it shows under ASan.
    // No print: white with the row number in the first column.
    std::vector<unsigned char> buffer(static_cast<size_t>(c.w) * c.h, 255);
    for (int y = 0; y < c.h; ++y) buffer[static_cast<size_t>(y) * c.w] = static_cast<unsigned char>(y);
    const std::vector<unsigned char> before = buffer;
    int w = c.w, h = c.h;
    EXPECT_EQ(pcasys_segment_only(buffer.data(), &w, &h), c.result) << c.w << " x " << c.h;
    EXPECT_EQ(w, c.outW);
    EXPECT_EQ(h, c.outH);
    if (w == c.w && h == c.h && c.w == 512) {
      // A 512 x 480 raster without a print is copied, then flipped.
      for (int y = 0; y < 480; ++y) ASSERT_EQ(buffer[static_cast<size_t>(y) * 512], before[(479 - y) * 512]);
    } else if (c.result != 0 || c.w < 512) {
      EXPECT_EQ(buffer, before);
    }
  }
}

TEST(PcasysFlipRasterRows, ReversesRowOrder) {
  std::vector<unsigned char> img = {1, 2, 3, 4, 5, 6};
  flip_raster_rows(img.data(), 2, 3);
  EXPECT_EQ(img, (std::vector<unsigned char>{5, 6, 3, 4, 1, 2}));
}

// The library's own context parts give every module the shared classifier.
class ContextPartsClassifier : public testing::Test {
 protected:
  void TearDown() override { pcasys_classifier_free(); }

  static std::unique_ptr<OvModuleExtract> module_with(const std::string& prefix) {
    ExtractParams params = DactyraContext::contextExtractParams();
    EXPECT_EQ(params.classify, 0) << "contexts leave classification off";
    params.classify = 1;
    std::strncpy(params.classifierDataPath, prefix.c_str(), sizeof params.classifierDataPath - 1);
    std::unique_ptr<ExtractionModuleBase> base = contextPartsFactory().createModule(params);
    return std::unique_ptr<OvModuleExtract>(dynamic_cast<OvModuleExtract*>(base.release()));
  }
  static int extract(OvModuleExtract& module) {
    const auto print = dactyra::test::make_pattern_print(dactyra::test::PatternKind::kLeftLoop, 400, 400, 3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = module.extract(RawImage{print.pixels.data(), 400, 400, 500, 500});
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return result;
  }
};

TEST_F(ContextPartsClassifier, ClassifiesWithGoodDataAndGives4WithAMissingFile) {
  TempFolder dir;
  DataSet rightLoops;
  rightLoops.cls = 2;
  dactyra::test::write_data_set(dir.prefix(), rightLoops);
  {
    const auto module = module_with(dir.prefix());
    ASSERT_TRUE(module);
    ASSERT_EQ(extract(*module), kExtractOk);
    EXPECT_EQ(module->patternClass(), kRightLoop);
    EXPECT_EQ(module->classConfidence(), 100);
  }
  // The module that loaded the data released them with itself.
  std::remove((dir.prefix() + "profvs.bin").c_str());
  const auto module = module_with(dir.prefix());
  EXPECT_EQ(extract(*module), kExtractClassifierUnavailable);
  EXPECT_EQ(module->patternClass(), kNotClassified);
  EXPECT_EQ(extract(*module), kExtractClassifierUnavailable) << "still not loaded";
}

}  // namespace
