// The chain of wires to delete, the net wire links and the join test.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "checks/object_conflicts.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/routing/net_merge.h"
#include "database/shapes/shape_report.h"
#include "route/cleanup/wiring_predicates.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/push_state.h"
#include "runtime/ptrset.h"

using namespace cleanup;

bool cleanup_wire_debug = false;

namespace {

wire_typ* chain_head = nullptr;
wire_typ* chain_tail = nullptr;

// The wires of a chain in order; the build_super marker ends a run link too.
std::vector<wire_typ*> chain_wires(wire_typ* first) {
  std::vector<wire_typ*> wires;
  for (wire_typ* w = first; w && w != stale_run_marker(); w = w->run_link) wires.push_back(w);
  return wires;
}

// The wires of a chain by the terminals they end at: a chain joined through
// a long run of junctions (a read board's ground net) has thousands of
// wires, and walking all of them for each end that goes made its deletion
// take the square of its length.
struct chain_ends_index {
  std::vector<std::pair<const term_typ*, wire_typ*>> ends;
  explicit chain_ends_index(const std::vector<wire_typ*>& wires) {
    ends.reserve(2 * wires.size());
    for (wire_typ* w : wires) ends.insert(ends.end(), {{w->from, w}, {w->to, w}});
    std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
  }
  // A deleted wire keeps no pointer to a terminal that went.
  void forget(const term_typ* t) const {
    auto lo = std::lower_bound(ends.begin(), ends.end(), t,
                               [](const auto& e, const term_typ* k) { return std::less<>()(e.first, k); });
    for (; lo != ends.end() && lo->first == t; ++lo) {
      wire_typ* w = lo->second;
      if (w->from == t) w->from = nullptr;
      if (w->to == t) w->to = nullptr;
    }
  }
};

// The shapes' state byte: the conflict count in its high four bits, a
// second count in bits 2 and 3.
int conflict_count(const shape_typ* s) { return s->check_marks >> 4; }
int second_count(const shape_typ* s) { return (s->check_marks >> 2) & 3; }

bool chain_has_conflict(const shape_typ* first) {
  for (const shape_typ* s = first; s; s = s->next)
    if (object_has_conflict(s)) return true;
  return false;
}

}  // namespace

wire_typ* delete_chain_head() { return chain_head; }

void delete_chain_start(wire_typ* wire) {
  chain_head = chain_tail = wire;
  if (wire) wire->run_link = nullptr;
}

delete_chain_state set_delete_chain_aside() {
  const delete_chain_state kept{chain_head, chain_tail};
  chain_head = chain_tail = nullptr;
  return kept;
}

void put_back_delete_chain(const delete_chain_state& kept) {
  chain_head = kept.head;
  chain_tail = kept.tail;
}

void delete_chain_prepend(wire_typ* wire) {
  if (!wire) return;
  if (!chain_head) return delete_chain_start(wire);
  wire->run_link = chain_head;
  chain_head = wire;
}

void delete_chain_append(wire_typ* wire) {
  if (!wire) return;
  if (!chain_head) return delete_chain_start(wire);
  wire->run_link = nullptr;
  chain_tail->run_link = wire;
  chain_tail = wire;
}

void mark_term_for_deletion(term_typ* t) {
  if (t) t->kind_word |= kTermRemovalMark;
}
bool term_marked_for_deletion(const term_typ* t) { return t && (t->kind_word & kTermRemovalMark); }

void delete_wire_list(wire_typ* first, const wire_typ* keep) {
  const std::vector<wire_typ*> wires = chain_wires(first);
  std::vector<term_typ*> ends;
  for (wire_typ* w : wires) ends.insert(ends.end(), {w->from, w->to});
  const chain_ends_index by_end(wires);
  for (wire_typ* w : wires) {
    push_wire_removed(w, 1);
    unlink_wire_from_guides(w, 2);
    if (cleanup_wire_debug) print_wire(w, "delete wire");
  }
  for (wire_typ* w : wires) w->run_link = nullptr;
  if (first == chain_head) chain_head = chain_tail = nullptr;
  ptrset visited;
  for (term_typ* t : ends) {
    if (!t || visited.insert(t)) continue;
    if (!term_marked_for_deletion(t) || real_end(t) || protected_term(t)) continue;
    if (keep && (t == keep->from || t == keep->to)) continue;
    by_end.forget(t);
    del_term(t, false, true);
  }
}

void link_wire_to_net(wire_typ* wire, net_typ* net) {
  if (!wire || !net) return;
  wire->setType(WIRE_ATTEMPTED);
  net->addWire(wire);
  wire->setNet(net);
  if (!route_attempt.fanout_run) {
    wire->path_marks &= static_cast<uint8_t>(~(wire_path_marks::kOnPath | (1u << 3)));
    wire->routing_byte &= static_cast<uint8_t>(~6u);
  }
}

int shape_conflict_indication(const shape_typ* first) {
  int sum = 0;
  for (const shape_typ* s = first; s; s = s->next) sum += conflict_count(s) + second_count(s);
  if (sum > 8) return 8;
  return chain_has_conflict(first) ? 1 : 0;
}

int shape_conflict_total(const shape_typ* first) {
  int sum = 0;
  for (const shape_typ* s = first; s; s = s->next) sum += conflict_count(s) + second_count(s);
  return sum;
}

void tally_shape_conflicts(shape_typ* first, int* conflict, int* count_sum, int* second_sum) {
  if (*conflict == 0) *conflict = chain_has_conflict(first) ? 1 : 0;
  for (shape_typ* s = first; s; s = s->next) {
    s->setFixed(true);
    *count_sum += conflict_count(s);
    *second_sum += second_count(s);
    if (*count_sum + *second_sum > 8) *conflict = 8;
    if (s->xlo < maze.xmin) maze.xmin = s->xlo;
    if (s->ylo < maze.ymin) maze.ymin = s->ylo;
    if (s->xhi > maze.xmax) maze.xmax = s->xhi;
    if (s->yhi > maze.ymax) maze.ymax = s->yhi;
  }
}
