// The nodes and fronts of the global search, shared by the seeding and the
// search itself.
#pragma once

#include <cstdint>
#include <vector>

#include "route/global/groute_search.h"

struct gpin_shape_typ;
struct gwire_shape_typ;

// Bits of gsearch_node::bits.
namespace gnode_bits {
constexpr uint32_t kArrivalMask = 7u;
constexpr uint32_t kExpanded = 1u << 3;
constexpr uint32_t kBlockedShift = 4;  // bit 4 + d - 1 blocks direction d (1..6)
constexpr uint32_t kBlockedMask = 63u << kBlockedShift;
}  // namespace gnode_bits

struct gsearch_node {
  int front;
  gsearch_node* next_in_bucket;
  gsearch_node* parent;
  gsearch_node* next_in_cell;
  int32_t cell;
  gpin_shape_typ* pin;
  gwire_shape_typ* seg;
  int32_t cost, priority;
  int32_t vias, wrong_way, run;
  int32_t width_ns, width_ew;
  uint32_t bits;
  uint8_t flags;  // bit 0: may take vias where the cell blocks them

  int arrival() const { return static_cast<int>(bits & gnode_bits::kArrivalMask); }
  bool expanded() const { return (bits & gnode_bits::kExpanded) != 0; }
  uint32_t blocked() const { return (bits & gnode_bits::kBlockedMask) >> gnode_bits::kBlockedShift; }
  bool blocks(int d) const { return d >= 1 && d <= 6 && (blocked() & (1u << (d - 1))); }
  bool fully_blocked() const { return blocked() == 63u; }
};

struct gsearch_bucket {
  int32_t stamp = -1;
  int32_t count = 0;
  gsearch_node* first = nullptr;
};

struct gsearch_front {
  int highest = 0, current = 0;
  int ext[6];     // extent of the seeds: x lo, y lo, x hi, y hi, layer lo, layer hi
  int target[6];  // the other front's extent
  int window[6];  // where seeds may lie
  std::vector<gsearch_bucket> buckets;
  bool extent_empty() const { return ext[0] > ext[2] || ext[1] > ext[3] || ext[4] > ext[5]; }
};

struct gsearch_state {
  gsearch_front fronts[2];  // 0 source, 1 target
  std::vector<int32_t> cell_stamp;
  std::vector<gsearch_node*> cell_nodes;
  int32_t generation = 0;
};
extern gsearch_state gsearch;

gsearch_node* gsearch_alloc_node();
void gsearch_free_node(gsearch_node* n);
// The nodes of this generation in the cell (none when stale).
gsearch_node* gcell_nodes(int32_t cell);
void gcell_restart_nodes(int32_t cell);
void gsearch_link(gsearch_node* n);
int32_t gsearch_estimate(int32_t cell, int front);
