#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <utility>
#include <vector>

class OvTemplate;
struct RidgeLinePoint;

// The counters of one ridge comparison attempt, as OvComparadorCristas counts
// them over the ridge lines of both templates.
struct TentativaCristas {
  int32_t linkedPoints = 0;       // points that ended the attempt linked
  int32_t totalPoints = 0;        // points of all lines
  int32_t linkedLines = 0;        // lines with a linked point
  int32_t totalLines = 0;         // all lines
  int32_t splitTwo = 0;           // lines that match 2 separate ridges of the other template
  int32_t splitThree = 0;         // ... 3 separate ridges
  int32_t splitMore = 0;          // ... 4 or more
  int32_t sideSwaps = 0;          // correspondences whose side orientations disagreed
  int32_t reversedRuns = 0;       // correspondences whose lines run in opposite point order
  int32_t neighbourAgree = 0;     // neighbour pairs whose distances differ by at most 1.5 px
  int32_t neighbourDisagree = 0;  // ... by more
  int32_t driftAgree = 0;         // drift checks with a squared displacement difference <= 10
  int32_t driftDisagree = 0;      // ... above 10

  void limpa() { *this = TentativaCristas(); }
  void copia(const TentativaCristas& other) { *this = other; }
  // Every counter, in field order.
  void define(int32_t linked, int32_t total, int32_t linkedLineCount, int32_t lineCount,
              int32_t splitsOfTwo, int32_t splitsOfThree, int32_t splitsOfMore, int32_t swaps,
              int32_t reversed, int32_t agree, int32_t disagree, int32_t driftsAgree,
              int32_t driftsDisagree);

  // The comparison engine's bonus for this attempt: (neighbourAgree -
  // neighbourDisagree) / 40, truncated toward zero, less 2 per splitTwo, 5
  // per splitThree and 8 per splitMore.
  int ridgeBonus() const;
  // (5 splitThree + 8 splitMore + 2 splitTwo) / 100, which the evaluations
  // of ResultadoCristas subtract.
  double splitPenalty() const;
};

// What OvComparadorCristas reports: up to four attempts in the order made.
struct ResultadoCristas {
  static constexpr int kAttempts = 4;

  int32_t attemptPairs = 0;  // attempts made, halved and truncated
  TentativaCristas attempts[kAttempts];
  double bestValue = 0;  // written only by melhorTentativa

  // attemptPairs and every attempt 0; bestValue stays.
  void limpa();
  // attemptPairs and the attempts, not bestValue.
  void copia(const ResultadoCristas& other);

  // Evaluations of a result, which the comparison engine does not use (it
  // reads the first attempt's ridgeBonus). A and D stand for an attempt's
  // neighbourAgree and neighbourDisagree.
  //
  // The attempt with the most totalPoints (linkedPoints) among those whose
  // count is not -1, the first only when it is not negative; the earlier on
  // ties; null when none.
  const TentativaCristas* melhorPorTotalPontos() const;
  const TentativaCristas* melhorPorPontosLigados() const;
  // Integer mean of the positive linkedPoints (0 when none is positive).
  int mediaPontosLigados() const;
  // Over the first 2 x attemptPairs attempts whose linkedPoints exceeds the
  // mean: the splits' weight per attempt, 0.3 (A - D) / max(A, D) of the
  // summed neighbour counts, and the same of the drift counts; 0 when no
  // attempt qualifies or the larger sum is 0.
  double penalidadeQuebras() const;
  double concordanciaVizinhos() const;
  double concordanciaDeriva() const;
  // A score of 0..100 adjusted by the best attempt by linkedPoints, or -1
  // without one; scores of 60 and more, and results with fewer than 500
  // linked points at best or 350 on average, stay score / 100.
  double ajustaPontuacao(int score) const;
  // score / 100 raised by the best of min(1, max(0, A - D) / 6000) - the
  // split penalty over the attempts linking more than 3/4 of the best
  // attempt's points or more than 3000, when the best links at least 500;
  // never below 0.
  double ajustaPontuacaoMaxima(int score) const;
  // The attempt with the highest 0.3 (A - D) / max(A, D) - split penalty
  // above -1 among those linking more than 700 points (the earlier on ties),
  // or null; its value goes to bestValue (-1 when none qualifies).
  const TentativaCristas* melhorTentativa();
};

// The ridge neighbourhood of one template at a time, for the ridge
// refinement: prepares a template's ridge lines by tying every minutia to a
// ridge end and linking every ridge point to the nearest point of the
// neighbouring ridge line on each side. Owns its grid, one cell per pixel of
// the engine's frame; points outside the frame are prepared without being
// seen. Rasterised pixels are packed as (y << 16) | x, each half a signed
// 16-bit number.
class OvMapaCristas {
 public:
  static constexpr int kSegmentPixels = 100;
  static constexpr int kLongSegmentPixels = 1000;

  struct Cell {
    int16_t id = -1;          // ridge line, -1 when empty
    int16_t pointIndex = -1;  // point on it
  };

  struct Segment {
    std::array<uint32_t, kSegmentPixels> pixels;
    int count = 0;
    // Set when the walk ran from the end to the start: read the pixels
    // backwards to start at the start.
    bool reversed = false;
  };

  // A grid of width x height cells, all empty. Throws std::bad_alloc.
  OvMapaCristas(int height, int width);

  // Builds the template's ridge lines when it has none; unless they are
  // prepared already, ties the minutiae to ridge ends (ridgeLine 0 when no
  // line ends near), stamps every point into the grid and links the points
  // of lines of more than 10 points to the lines beside them, then marks the
  // lines prepared.
  void preparaTemplate(OvTemplate& t);

  // Bresenham walk of at most 100 pixels along the axis of the larger extent
  // (x on equal extents), from whichever end lies first on it.
  static Segment tracaSegmento(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
  // The same walk always from the start, into `pixels`: at most 1000 pixels
  // when the segment spans more rows than columns, 100 otherwise; the count.
  static int tracaSegmentoLongo(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                                std::array<uint32_t, kLongSegmentPixels>& pixels);
  // The whole walk in order from the start.
  static std::deque<uint32_t> tracaSegmentoFila(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
  static std::list<std::pair<int, int>> tracaSegmentoLista(int16_t x0, int16_t y0, int16_t x1,
                                                           int16_t y1);
  static int pixelX(uint32_t pixel) { return static_cast<int16_t>(pixel & 0xFFFFu); }
  static int pixelY(uint32_t pixel) { return static_cast<int16_t>(pixel >> 16); }

  int width() const { return width_; }
  int height() const { return height_; }
  // The cell at (x, y), null outside the grid; it holds the stamps of the
  // last template prepared.
  const Cell* cell(int x, int y) const;

 private:
  Cell* cellAt(int x, int y);
  void tieMinutiae(OvTemplate& t) const;
  void stamp(const OvTemplate& t);
  void linkSides(OvTemplate& t) const;
  // The first stamp of another line along the segment from p toward (toX,
  // toY); false when none.
  bool findSide(const RidgeLinePoint& p, int toX, int toY, int16_t& line, int16_t& point) const;

  int width_;
  int height_;
  std::vector<Cell> cells_;  // column by column: (x, y) at x * height + y
};
