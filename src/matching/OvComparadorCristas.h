#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "matching/OvMapaCristas.h"

class OvTemplate;
class RidgeLine;
struct RidgeLinePoint;

// Compares the ridge lines of two templates that OvMapaCristas has prepared,
// from pairs of corresponding minutiae. From a seed (the lines the two
// minutiae lie on, and where) it walks both lines in step, links to each
// other the points of the lines beside them, takes those lines as further
// correspondences and walks them in turn, so correspondence spreads over the
// ridge pattern; then it counts how much of both patterns got linked and how
// consistently. The lines' label and link fields are its working state.
//
// The probe is the first template, the reference the second. A line id n
// names line n - 1 of its template; ids and point indices read from
// minutiae, side links, labels and correspondences are checked before use.
class OvComparadorCristas {
 public:
  static constexpr int kCorrespondenceCapacity = 10000;
  static constexpr int kSpanCapacity = 1000;

  struct Correspondencia {
    int32_t probeLine = -1;
    int32_t probePoint = -1;
    int32_t referenceLine = -1;
    int32_t referencePoint = -1;
  };
  // A range of points of one line that a walk covered.
  struct Trecho {
    int32_t line = -1;
    int32_t from = -1;
    int32_t to = -1;
  };

  // Borrows both templates; allocates the correspondences and the spans.
  // Throws std::bad_alloc.
  OvComparadorCristas(OvTemplate& probe, OvTemplate& reference);
  ~OvComparadorCristas();
  OvComparadorCristas(const OvComparadorCristas&) = delete;
  OvComparadorCristas& operator=(const OvComparadorCristas&) = delete;

  // One attempt per candidate pair (probe minutia probeMinutiae[i] with
  // reference minutia referenceMinutiae[i]), at most four: each starts from
  // the next pair whose two minutiae are tied to ridge lines and counts
  // nothing when none is left. The attempts go to `out`.
  void compara(ResultadoCristas& out, const int32_t* probeMinutiae,
               const int32_t* referenceMinutiae, int count);

  // Empties the comparer: attempts cleared, no templates, nothing counted.
  // A comparison afterwards finds no seed.
  void reset();
  // Line `id` of the probe or the reference, null when there is none.
  RidgeLine* lineById(bool probe, int id) const;

  // Adds to `counts` what the links of both templates show (rare labels
  // dropped first): lines and points, linked lines and points, and the
  // lines that correspond to several separate ridges of the other template.
  void contabiliza(TentativaCristas& counts);

  // How many separate ridges the lines form when ends that continue each
  // other are joined, closest pairs of ends first, each end at most once.
  static int contaCadeias(const std::vector<const RidgeLine*>& lines);
  // Whether end e1 of l1 and end e2 of l2 continue each other: both lines of
  // more than 10 points, each index within 6 of an end, and the line
  // between the two ends within 60 degrees of each line's outward direction.
  static bool continuaExtremos(const RidgeLine& l1, int e1, const RidgeLine& l2, int e2);
  // Direction in degrees 0..360 from one point to another with y upward (90
  // toward decreasing y); 0 for a null vector.
  static double direcaoVetor(int fromX, int fromY, int toX, int toY);
  // |a - b| folded into 0..180.
  static double diferencaAngular(double a, double b);

 private:
  // One template's part: its lines (as many as when the comparer was
  // built), the spans walked on them, and which lines may carry labels:
  // since the last clearing (the others carry none, so clearing and counting
  // skip them) and since rare ones were last dropped from them (dropping
  // again from any other line would change nothing). Before the first
  // attempt every line may.
  struct Side {
    OvTemplate* tpl = nullptr;
    int lineCount = 0;
    int64_t pointCount = 0;
    std::unique_ptr<Trecho[]> spans;
    int spanCount = 0;
    std::vector<uint8_t> labelled;
    std::vector<int> labelledIds;
    std::vector<uint8_t> relabelled;
    // Each line's labels as labelsOf gives them, collected on first use in
    // a count (counting changes no label) and marked with that count; the
    // lists keep their room from one count to the next.
    mutable std::vector<std::vector<int>> labels;
    mutable std::vector<uint32_t> labelsCount;
  };
  // Borrows `tpl` into `side`, every line counted as labelled.
  static void borrow(Side& side, OvTemplate* tpl);
  struct WalkEnd {
    int probe, reference;
  };
  // The pair of neighbour lines a walk met on one side in its last steps.
  struct NeighbourRun {
    int probeLine = -1, referenceLine = -1, steps = 0;
  };
  class LinePairIndex;

  void tentativa();
  bool proximaSemente();
  bool proximaCorrespondencia(Correspondencia& next);
  void processaCorrespondencia(const Correspondencia& c);
  // -1 when the correspondence is dropped, 1 when the lines run in opposite
  // point order, else 0.
  int testeOrientacao(const RidgeLine& p, int i, const RidgeLine& r, int j);
  bool testeLados(RidgeLine& p, int i, const RidgeLine& r, int j);
  WalkEnd percorre(const RidgeLine& p, int i, const RidgeLine& r, int j, bool opposite,
                   int direction);
  // One side of one walk step from probe point t and reference point o.
  void walkSide(const RidgeLinePoint& t, const RidgeLinePoint& o, bool sideA, NeighbourRun& run,
                bool& stop);
  bool appendCorrespondence(const Correspondencia& c);
  // Whether a correspondence still waiting has the same two lines and both
  // points within 4 of c's.
  bool pendingNear(const Correspondencia& c) const;
  void countSplits(const Side& side, const Side& other, TentativaCristas& counts);
  // Whether the split found from line pid of `side` is explained away.
  bool quebraExplicada(int pid, const Side& side, const Side& other);
  // contaCadeias of the lines of `side` named by `ids`.
  int chainsOf(const Side& side, const std::vector<int>& ids);
  // The labels collectLabels finds on line `id` of `side`, which must
  // exist, once each and ascending; valid until the count ends.
  const std::vector<int>& labelsOf(const Side& side, int id) const;
  RidgeLine* lineOf(const Side& side, int id) const;
  RidgeLinePoint* pointOf(const Side& side, int id, int point) const;
  // dropRareLabels(5) on line `id`, when it got labels since the last time.
  void dropRareLabels(Side& side, int id);
  // dropRareLabels on every line that a point of `line` names as a side
  // neighbour.
  void dropRareLabelsOfNeighbours(Side& side, const RidgeLine& line);
  void markRelabelled(Side& side, int id);
  void mergeSpan(Side& side, int line, int from, int to);
  bool insideSpan(const Side& side, int line, int point) const;
  void clearLinks(Side& side);
  // Swaps back the probe lines whose sides the attempts swapped, newest
  // first, so that the next comparison of a prepared probe (identification
  // keeps it for every candidate) starts from the same lines.
  void restoreProbeSides();

  ResultadoCristas resultado_;
  Side probe_;
  Side reference_;
  const int32_t* probeSeeds_ = nullptr;
  const int32_t* referenceSeeds_ = nullptr;
  int seedCount_ = 0;
  int seedCursor_ = 0;
  std::unique_ptr<Correspondencia[]> correspondences_;
  int correspondenceCount_ = 0;
  int correspondenceCursor_ = 0;
  // Entries by their pair of lines, newest first, so that the check against
  // waiting correspondences looks only at those of the same pair.
  std::unique_ptr<LinePairIndex> pairIndex_;
  TentativaCristas current_;
  std::vector<RidgeLine*> swappedProbeLines_;
  // Counts made (labelsOf's mark), and the lines chainsOf hands on; the
  // list dropRareLabels counts into. Kept so their room is reused.
  uint32_t counts_ = 0;
  std::vector<const RidgeLine*> chainLines_;
  std::vector<std::pair<int, int>> labelCarriers_;
};
