// verify and identify.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "Arguments.h"
#include "Commands.h"
#include "Errors.h"
#include "Inputs.h"
#include "Json.h"
#include "Library.h"
#include "Parallel.h"
#include "dactyra.h"

namespace {

const char* kVerifyUsage =
    "usage: dactyra verify A B [--dpi N] [--json]\n"
    "Compares two fingerprints, each an image or a template (told apart by\n"
    "content), at the library's verification threshold.\n"
    "Exit code 0 when they match, 1 when they do not.\n";

const char* kIdentifyUsage =
    "usage: dactyra identify PROBE GALLERY... [--top K] [--threads N] [--dpi N] [--json]\n"
    "Compares the probe with every gallery entry (images or templates) and lists\n"
    "the K best scores (default 5). Entries that cannot be read are reported and\n"
    "left out. Exit code 0 when one matches, 1 when none does, 3 when no entry\n"
    "can be used.\n";

// The rotation comes back from the same call and is dropped; only the threshold is shown to the
// user.
int verify_threshold(int context) {
  int threshold = 0, rotation = 0;
  OvGetVerifyParameters(&threshold, &rotation, context);
  return threshold;
}

}  // namespace

// Loads both inputs, compares them in context 0 and takes the decision from OvVerify's result, 1
// meaning a match. The threshold is fetched afterwards for display only and is not compared with
// the score here.
int run_verify(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kVerifyUsage)) return kExitOk;
  Arguments args(words, {"--dpi"}, {"--json"});
  if (args.positional().size() != 2) throw UsageError("verify takes two fingerprints");
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  Library library;
  const auto a = load_comparison_input(args.positional()[0], dpi, 0);
  const auto b = load_comparison_input(args.positional()[1], dpi, 0);
  int score = 0;
  const int result = OvVerify(a.data(), b.data(), &score, 0);
  // The result does not tell which of the two templates was rejected, so the message names both.
  if (result == OV_TEMPLATE_REJECTED)
    throw InputError(args.positional()[0] + " or " + args.positional()[1], "template cannot be read");
  if (result < 0) throw LibraryError("comparison failed: " + describe_result(result));
  const int threshold = verify_threshold(0);
  if (args.flag("--json"))
    std::cout << "{\"score\": " << score << ", \"threshold\": " << threshold
              << ", \"match\": " << (result == 1 ? "true" : "false") << "}\n";
  else
    std::cout << (result == 1 ? "match" : "no match") << " (score " << score << ", threshold "
              << threshold << ")\n";
  return result == 1 ? kExitOk : kExitNoMatch;
}

// Prepares the probe in each context, compares the gallery in parallel, then ranks and prints on
// the calling thread alone. An unusable probe ends the run, while an unusable gallery entry is
// only set aside.
int run_identify(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kIdentifyUsage)) return kExitOk;
  Arguments args(words, {"--top", "--threads", "--dpi"}, {"--json"});
  if (args.positional().size() < 2) throw UsageError("identify takes a probe and at least one gallery entry");
  const int top = args.integer("--top", 5, 1, 1000000);
  const int threads = args.integer("--threads", 1, 1, 32);
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  const std::string& probePath = args.positional()[0];
  const std::vector<std::string> gallery(args.positional().begin() + 1, args.positional().end());

  Library library;
  const std::vector<int> contexts = library.contexts(threads);
  const auto probe = load_comparison_input(probePath, dpi, 0);
  // OvIdentify is given just a reference and a context, so every context a worker may use must
  // hold the prepared probe before the threads start.
  for (int context : contexts) {
    const int prepared = OvIdentifyPrepare(probe.data(), context);
    if (prepared < 0) throw InputError(probePath, "probe cannot be prepared: " + describe_result(prepared));
  }

  struct Candidate {
    size_t index;
    int score = 0;
    bool match = false;
    std::string error;  // why the entry could not be compared; empty when it was
  };
  // Sized in advance so that each worker writes only to the element of its own item; no lock is
  // needed and the results stay in command-line order.
  std::vector<Candidate> candidates(gallery.size());
  parallel_for(gallery.size(), threads, [&](size_t i, int worker) {
    Candidate& c = candidates[i];
    c.index = i;
    // An InputError is caught per entry because parallel_for stops handing out items at the first
    // exception that leaves the callback. Other exceptions do leave it and end the run.
    try {
      const auto reference = load_comparison_input(gallery[i], dpi, contexts[worker]);
      const int result = OvIdentify(reference.data(), &c.score, contexts[worker]);
      // A negative result fills error, which later moves the entry to the unreadable list and
      // keeps its score out of the ranking.
      if (result < 0) c.error = describe_result(result);
      c.match = result == 1;
    } catch (const InputError& e) {
      c.error = e.reason();
    }
  });
  std::vector<Candidate> ranked, unreadable;
  for (const Candidate& c : candidates) (c.error.empty() ? ranked : unreadable).push_back(c);
  for (const Candidate& c : unreadable)
    std::cerr << "dactyra: " << gallery[c.index] << ": " << c.error << "\n";
  // Thrown after the single reasons were printed and before any result goes to standard output.
  if (ranked.empty())
    throw InputError("gallery", "no entry can be used (" + std::to_string(gallery.size()) + " given)");
  // The stable sort keeps equal scores in command-line order: scores 12, 40, 40 are ranked as
  // entries 2, 3, 1.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  if (ranked.size() > static_cast<size_t>(top)) ranked.resize(top);
  // Looks at all candidates, not the shortened ranking, so --top changes what is listed but never
  // the exit code.
  const bool anyMatch = std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.match; });

  if (args.flag("--json")) {
    std::cout << "{\"probe\": " << json_string(probePath) << ", \"candidates\": [";
    // ranked holds copies in score order, so file names are found through index, not through the
    // rank.
    for (size_t r = 0; r < ranked.size(); ++r)
      std::cout << (r ? ", " : "") << "{\"rank\": " << r + 1 << ", \"file\": " << json_string(gallery[ranked[r].index])
                << ", \"score\": " << ranked[r].score << ", \"match\": " << (ranked[r].match ? "true" : "false") << "}";
    std::cout << "], \"unreadable\": [";
    for (size_t u = 0; u < unreadable.size(); ++u)
      std::cout << (u ? ", " : "") << "{\"file\": " << json_string(gallery[unreadable[u].index])
                << ", \"error\": " << json_string(unreadable[u].error) << "}";
    std::cout << "]}\n";
  } else {
    std::cout << "rank  score  match  file\n";
    for (size_t r = 0; r < ranked.size(); ++r) {
      char line[64];
      // Only the numbers and the flag go through the fixed buffer; the file name, whose length is
      // not bounded, is streamed after it.
      std::snprintf(line, sizeof line, "%4zu  %5d  %-5s  ", r + 1, ranked[r].score, ranked[r].match ? "yes" : "no");
      std::cout << line << gallery[ranked[r].index] << "\n";
    }
  }
  return anyMatch ? kExitOk : kExitNoMatch;
}
