// The placement model of one device-level placement run: the design's
// components, their pins and nets, the placement window with the row
// segments its rows are cut into, and the fence tree global placement
// spreads the movables over.  Built from the design at the start of a run
// and dropped at its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/box.h"

struct place_typ;
struct term_typ;

struct dlp_fence;

// The fields the annealing reads on every trial come first, in one cache
// line of their own.
struct alignas(64) dlp_comp {
  box_typ master;        // its placed box relative to its origin
  int32_t x = 0, y = 0;  // origin
  int type = 1;          // index of its component type ("undefined" when untyped)
  place_typ* design = nullptr;
  std::string name;
  double cx = 0, cy = 0;  // the solved centre
  bool fixed = false;     // never moved by this run
  bool locked = false;    // held where it is for the rest of the run
  int movable = -1;       // movable index, -1 when global placement leaves it
  uint8_t orient = 1;     // its orientation's bit in the rows' orientation masks
  dlp_fence* fence = nullptr;
  box_typ placed() const {
    return {master.xlo + x, master.ylo + y, master.xhi + x, master.yhi + y};
  }
};

struct dlp_pin {
  int comp = -1;          // -1: a terminal of no component, fixed where it is
  int32_t ox = 0, oy = 0;  // offset from the component's origin, or the position
  bool representative = false;  // the first pin of its component on the net
  int mst_parent = -1;          // index in the net's pin list, -1 for the root
  double edge_weight = 1.0;
  const term_typ* term = nullptr;  // the design's pin it stands for
};

struct dlp_net {
  std::string name;
  std::vector<dlp_pin> pins;
  int distinct = 0;  // distinct components, each fixed terminal counting as one
  bool considered = false;
  double weight = 1.0;
};

// A stretch of a row or column where movables can go.
struct dlp_segment {
  int row_index = 0;  // the window row it came from
  int direction = 0;  // 0 row, 1 column
  box_typ box;
  uint32_t allowed_types = 0;
  int alignment = 0;
  uint8_t allowed_orients = 0;
  int32_t pitch = 0;  // placement grid along it, 0 for none
  int low_end = -1, high_end = -1;  // fixed components bounding it
  bool removed = false;
};

struct dlp_active_area {
  box_typ box;
  int segment = -1;
};

namespace dlp_fence_flags {
constexpr uint32_t kFinal = 1u << 1;
constexpr uint32_t kSingleColumn = 1u << 3;
constexpr uint32_t kSingleRow = 1u << 4;
constexpr uint32_t kHoldsMovables = 1u << 5;
// Both cut directions refused: the fence stays a leaf.
constexpr uint32_t kNoCut = 1u << 8;
}  // namespace dlp_fence_flags

struct dlp_fence {
  dlp_fence* parent = nullptr;
  std::vector<std::unique_ptr<dlp_fence>> children;
  box_typ box{2147483647, 2147483647, -2147483647, -2147483647};
  int32_t cx = 0, cy = 0;
  std::vector<dlp_active_area> areas;
  std::vector<int> comps;
  int alignment = 0;
  uint32_t flags = 0;
  double cut_count = 0;  // the net crossings of its last cut
};

// A global cell of the density analysis: half of a row piece, or a free
// rectangle between the rows (a channel cell), with the tracks across its
// left and bottom edges and the wiring the placement puts over it.
struct dlp_density_cell {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  double left_crossings = 0, bot_crossings = 0, internal_wiring = 0;
  double left_capacity = 0, bot_capacity = 0;
  bool row_piece = false;  // a cell of a row piece, else of free space (a channel)
};

struct dlp_window {
  std::vector<dlp_segment> segments;  // rows before columns, by reference point
  // Segments no longer than the smallest side of a movable are dropped.
  int32_t min_width = 0, min_height = 0;
  // The global cells, newest first; only the density analysis makes them.
  std::vector<dlp_density_cell> global_cells;
};

struct dlp_design {
  std::vector<dlp_comp> comps;
  std::vector<dlp_net> nets;
  dlp_window window;
  std::unique_ptr<dlp_fence> root;
  std::vector<int> movables;  // components by movable index
  std::vector<std::vector<int>> comp_nets;  // the considered nets of each component
  // Work marks of a cut, by component and by net, -1 outside it: a cut
  // touches only its own fence's share of them.
  std::vector<int> comp_mark, net_mark;
  box_typ area;               // the placement area
  int axis = 0;
  int step = 1;
  int expected_steps = 2;
  std::string label;
  // Every trial the annealing runs of the detailed placement made, the
  // sampling runs' too: the user reads the count after the run.
  long long anneal_trials = 0;
};

// The orientation code of a design component as the rows' masks hold it.
uint8_t dlp_orient_of(const place_typ* c);
// Builds the model from the design: components and their types, nets and
// pins, the window with its segments, the root fence holding every
// component.  0.
int dlp_build_design(dlp_design& d);
// The indexes of the segments that accept the component type.
std::vector<int> dlp_type_segments(const dlp_window& w, int type);
// Whether two boxes share area; whether the first lies within the second.
bool dlp_boxes_overlap(const box_typ& a, const box_typ& b);
bool dlp_box_inside(const box_typ& a, const box_typ& o);
// The fence's centre: the middle of its box.
void dlp_fence_set_target(dlp_fence& f);
// Walks the tree in pre-order.
template <class F>
void dlp_for_each_fence(dlp_fence& f, F&& fn) {
  fn(f);
  for (auto& c : f.children) dlp_for_each_fence(*c, fn);
}
// Half-perimeter wire length of one net (0 for a net without pins), and
// the sum over the model's considered nets.
long long dlp_net_length(const dlp_design& d, int net);
long long dlp_wire_length(const dlp_design& d);
