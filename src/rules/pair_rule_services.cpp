#include "rules/pair_rule_services.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/router_state.h"
#include "route/maze/maze_state.h"
#include "route/maze/probe.h"
#include "rules/rules.h"

namespace {
double design_time_length_factor = 0.0;

int64_t term_distance(const term_typ* a, const term_typ* b) {
  return std::llabs(static_cast<int64_t>(a->x) - b->x) + std::llabs(static_cast<int64_t>(a->y) - b->y);
}

bool same_kind(const term_typ* a, const term_typ* b) { return a && b && a->node() == b->node(); }

bool routed(const wire_typ* w) { return w->shape != nullptr; }

// The copies of the ends of the last pair-mode path, made on first use.
shape_typ* path_first = nullptr;
shape_typ* path_last = nullptr;
}  // namespace

int32_t hug_distance(const wire_typ* a, const wire_typ* b) {
  int64_t best = INT32_MAX;
  if (!a || !b) return INT32_MAX;
  if (same_kind(a->from, b->from) && same_kind(a->to, b->to))
    best = std::min(best, term_distance(a->from, b->from) + term_distance(a->to, b->to));
  if (same_kind(a->from, b->to) && same_kind(a->to, b->from))
    best = std::min(best, term_distance(a->from, b->to) + term_distance(a->to, b->from));
  return static_cast<int32_t>(best);
}

wire_typ* find_hug_pair_wire(const wire_typ* wire) {
  if (!wire || !wire->guide) return nullptr;
  guide_typ* own = wire->guide;
  guide_typ* partner = nullptr;
  dp_pair_wire_iter it;
  for (guide_typ* g = dp_first_pair_wire(own, &it); g && !partner; g = dp_next_pair_wire(&it))
    if (g != own) partner = g;
  if (!partner) return nullptr;
  wire_typ* best = nullptr;
  int32_t best_distance = INT32_MAX;
  for (link_typ* l = get_path_list(partner); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || (w->marks & wire_marks::kNoHug) || routed(w) != routed(wire)) continue;
    const int32_t d = hug_distance(wire, w);
    if (!best || d < best_distance) best = w, best_distance = d;
  }
  return best;
}

net_typ* net_of_partner_guides(const net_typ* net) {
  if (!net) return nullptr;
  net_typ* found = nullptr;
  for (const guide_typ* g = net->first_guides; g; g = g->next) {
    const guide_typ* partner = paired_guide(g);
    if (!partner) continue;
    net_typ* n = guide_net(partner);
    if (found && n != found) return nullptr;
    found = n;
  }
  return found;
}

void narrow_pair_length_window(int32_t* maximum, int32_t* minimum, int32_t wire_length, int32_t pseudo_inch) {
  if (!maximum || !minimum || *maximum == INT32_MAX || *maximum == INT32_MIN || *minimum == INT32_MIN ||
      *minimum == INT32_MAX || *maximum <= *minimum)
    return;
  const int64_t span = static_cast<int64_t>(*maximum) - *minimum;
  const int64_t step = span > pseudo_inch / 2 ? pseudo_inch / 10 : span / 4;
  if (*maximum - step > wire_length) *maximum = static_cast<int32_t>(*maximum - step);
  *minimum = static_cast<int32_t>(*minimum + step);
}

// Stand-in until the constraint records of the rules (constraint sets, the
// method table and method rules) exist: the router's limits stay with the
// router and no rule record is changed.
void transfer_pair_length_limits(wire_typ*) {}

// Stand-in until the constraint records of the rules exist: a net keeps no
// constraints, so there is nothing to forget.
void drop_net_constraints(net_typ*) {}

void record_maze_path_ends() {
  if (!route_attempt.pair_routing || !maze.target_probe) return;
  const shape_typ* last = maze.target_probe;
  for (const shape_typ* p = maze.target_probe; is_probe(p); p = static_cast<const probe_typ*>(p)->psource) last = p;
  if (!path_first) path_first = new_shape(), path_last = new_shape();
  *path_first = *static_cast<const shape_typ*>(maze.target_probe);
  *path_last = *last;
  path_first->next = path_last->next = nullptr;
}

const shape_typ* maze_path_first_probe() { return path_first; }
const shape_typ* maze_path_last_probe() { return path_last; }

// Stand-in until the rule compiler keeps "time_length_factor" per rule: one
// design-wide factor.
double wire_time_length_factor(const wire_typ* wire) {
  if (wire) set_rules_for_wire(wire);
  return design_time_length_factor > 0 ? design_time_length_factor : 0.0;
}

void set_time_length_factor(double factor) { design_time_length_factor = factor; }
