// The scan-line machine: sweeps a vertical line from left to right over the
// sorted edges of up to 16 edge layers and reports, per scan position, the
// edges that started or ended there, top to bottom, with per-layer winding
// counts.  The edges are noded on the integer grid of scaled units as they
// stream in (snap rounding: every crossing becomes a vertex on the grid, an
// edge passing through the unit square of a vertex is bent through it), so
// that the edges of the sweep never cross and their order never changes.
// The noding runs in strips of columns a little ahead of the sweep; only the
// edges that reach into the current strip are held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <set>
#include <vector>

struct eman_layer;
struct slm_machine;

constexpr int SLM_MAX_LAYERS = 16;
constexpr int SLM_END = 2147483647;
constexpr int SLM_FAILED = -2147483647;

struct slm_edge;
struct slm_order {
  const slm_machine* m;
  using is_transparent = void;
  bool operator()(const slm_edge* a, const slm_edge* b) const;
  struct probe {
    long long num, den;  // a point's y at the scan position, num / den
  };
  bool operator()(const slm_edge* a, const probe& p) const;
  bool operator()(const probe& p, const slm_edge* a) const;
};
using slm_active_set = std::pmr::set<slm_edge*, slm_order>;

// One edge of the sweep (a piece of an input edge between grid vertices).
struct slm_edge {
  slm_edge* next_changed = nullptr;
  slm_edge* prev_changed = nullptr;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // left end, right end
  double slope = 0;
  int32_t ry = 0;       // rounded y at the scan position
  void* user = nullptr;  // the meld's boundary piece
  int16_t contrib[SLM_MAX_LAYERS] = {};
  int16_t count[SLM_MAX_LAYERS] = {};  // counts of the region directly below
  char mark = 0;
  bool ending = false;  // ends at the scan position (its contribution is then 0)
  int32_t serial = 0;   // order of making, for ties
  slm_active_set::iterator pos;
  bool in_set = false;
};

// A vertical piece at the scan position with the counts on its two sides.
struct slm_vertical {
  int32_t x, ylo, yhi;
  int16_t left[SLM_MAX_LAYERS];
  int16_t right[SLM_MAX_LAYERS];
};

// An input segment in scaled units with its per-layer contributions:
// +1 where the region below it gains (an edge with the inside below it).
struct slm_segment {
  int32_t x1, y1, x2, y2;
  int16_t contrib[SLM_MAX_LAYERS];
};

// The edge source: input layers with their layer indexes.
struct slm_source {
  std::vector<eman_layer*> layers;
  std::vector<int> indexes;
  std::vector<slm_segment> extra;  // segments handed over directly
};
slm_source* slmSourceCreate(eman_layer* const* layers, const int* indexes, int n);
slm_source* slmSourceCreate1(eman_layer* layer);
slm_source* slmSourceCreate2(eman_layer* const* list0, int n0, eman_layer* const* list1, int n1);
// A source over segments already in memory, in any order.
slm_source* slmSourceFromSegments(std::vector<slm_segment> segments);
void slmSourceFree(slm_source* s);

typedef void (*slm_remove_fn)(slm_edge* e, slm_machine* m);
typedef void (*slm_combine_fn)(slm_edge* survivor, slm_edge* absorbed, slm_machine* m);

slm_machine* slmCreate(slm_remove_fn remove, slm_combine_fn combine, int layers, slm_source* source);
void slmFree(slm_machine* m);
// The next scan position; SLM_END when the input is exhausted or after an
// input error; SLM_FAILED when a step failed.
int slmNextScan(slm_machine* m);
// The edges that started or ended at the scan position, top to bottom.
slm_edge* slmChanged(slm_machine* m);
// The vertical pieces at the scan position.
const std::vector<slm_vertical>& slmVerticals(slm_machine* m);
int slmLayerCount(const slm_machine* m);
// The exact y of an edge at x.
double slmEdgeY(const slm_edge* e, int x);

// Sweeps kept for later sweeps over nearly the same input (a pour cut again
// after a few pieces of copper near it moved).  A sweep made with a record
// reads its whole input first; where the leading part of that input is the
// leading part of a kept sweep's, its noding starts from the latest state
// saved within that part, so that only the strips after it are noded
// again.  States are saved while the noding runs ahead of the first scan
// (as it does while a long edge along the bottom of the input has met
// nothing yet), so every scan is the one of a sweep from the start.
struct slm_replay;
// Keeps the latest `sweeps_kept` sweeps of at least `fewest_segments` input
// segments.
slm_replay* slmReplayCreate(size_t sweeps_kept, size_t fewest_segments);
void slmReplayFree(slm_replay* r);
// slmCreate without the remove and combine hooks, for a sweep kept in `r`
// once it has run to its end.
slm_machine* slmCreateKept(int layers, slm_source* source, slm_replay* r);

int slmRound(double x);
int slmRoundOffGrid(double x);
