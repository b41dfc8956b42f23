#pragma once
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ImageFile.h"
#include "Library.h"
#include "ScoreSet.h"

// The minutiae of a format 1 template, whose byte 3 counts them; nothing for
// a missing (or cut) template.
std::optional<int> format1_minutiae(const std::vector<unsigned char>& templ);

// One image of a folder of F_I images (finger F, impression I) and its
// template; the template is empty when extraction failed.
struct FvcSample {
  std::string path;
  long finger = 0;
  long impression = 0;
  std::vector<unsigned char> templ;  // format 1
  double milliseconds = 0;
};

// What an FVC run reports.
struct FvcFigures {
  size_t images = 0, fingers = 0, genuine = 0, impostor = 0, failures = 0;
  double eer = 0, fmr100 = 0, fmr1000 = 0, zeroFmr = 0;
  ScoreSet::Rates at20{}, at35{};
  double extractMsMedian = 0, extractMsMean = 0;
  double comparisonsPerSecond = 0;  // per thread
  double minutiaeMean = 0;
};

// The FVC protocol on a folder of F_I images: every image is extracted once;
// every pair of impressions of one finger is a genuine comparison and every
// pair of images of different fingers an impostor one, each compared once
// with the verification parameters of the library's contexts. An image that
// fails to extract takes part in its comparisons with score 0. The library
// must be initialised while the comparisons run.
class FvcEvaluation {
 public:
  // Finds the images; throws InputError when the folder cannot be read or
  // holds fewer than two of them.
  explicit FvcEvaluation(const std::string& dir);

  // Decodes every image, one at a time (the bitmap reader is one
  // library-wide source). An image that cannot be read counts as a failure to
  // extract.
  void readImages();

  // Extracts every read image on `threads` workers, with extract(image,
  // worker); its result below 0 is a failure.
  using Extractor = std::function<Extraction(const GreyImage& image, int worker)>;
  void extract(int threads, const Extractor& extract);

  // Compares every pair, one worker per context.
  void compare(const std::vector<int>& contexts);

  FvcFigures figures() const;
  const ScoreSet& scores() const { return scores_; }
  const std::vector<FvcSample>& samples() const { return samples_; }
  const std::vector<GreyImage>& images() const { return images_; }

 private:
  std::vector<FvcSample> samples_;
  std::vector<GreyImage> images_;
  ScoreSet scores_;
  double compareSeconds_ = 0;
  size_t compared_ = 0;
};

// The score of a probe template against a reference one on the context; 0
// when either is missing (an image that did not extract, captures that did
// not fuse). Throws LibraryError with "verification of <what()> failed" when
// the library fails.
int verify_or_zero(const std::vector<unsigned char>& probe, const std::vector<unsigned char>& reference, int context,
                   const std::function<std::string()>& what);

// "F_I.ext" with decimal F and I and an image extension, else false.
bool parse_fvc_sample_name(const std::string& file, long* finger, long* impression);

// The figures as a table of lines, or as one JSON object.
void print_fvc_figures(const FvcFigures& figures, bool json, std::ostream& out);

// Median of the values (the mean of the middle two for an even count), 0
// for none; a rate as "1.23 %".
double median(std::vector<double> values);
std::string percent(double rate);
