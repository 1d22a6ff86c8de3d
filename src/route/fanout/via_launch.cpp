/*
 * Expands a probe of the maze search through vias and launches the resulting via probes on their
 * other layers. into_via picks the candidate vias, try_via turns one into a chain of probes,
 * stack_vias lengthens that chain with further vias, and push_via_probes launches or queues what
 * comes out. into_via must switch the via table on or off first, because launch_via_probe reads
 * that state. The steps also share maze.old_probe, the shape being expanded, and the limits in
 * via_expansion. The spacing and site functions at the end use the same probes and costs.
 */
#include "route/fanout/via_launch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/figures/fences.h"
#include "route/control/route_costs.h"
#include "route/fanout/breakout_vias.h"
#include "route/fanout/pin_vias.h"
#include "rules/via_grid.h"
#include "route/fanout/via_table.h"
#include "database/routing/wire_grid.h"
#include "route/maze/probe_fracture.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"
#include "route/maze/via_services.h"
#include "database/rule_record.h"
#include "rules/layer_set_rules.h"
#include "database/rules.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"

via_expansion_settings via_expansion;

namespace {

constexpr const char* kUnit = "src/rtr/rtr_into_via";
// Set in pflags on a via probe that stands directly on the via below it; stacked_count measures
// runs of it.
constexpr uint32_t kStackedFlag = 0x10000u;

const padstack_typ* probe_via_pad(const probe_typ* p) { return static_cast<const padstack_typ*>(p->aux_ref); }

int32_t pad_size(const padstack_typ* p) {
  if (p->size > 0) return p->size;
  int32_t size = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next) size = std::max({size, s->xhi - s->xlo, s->yhi - s->ylo});
  return size;
}

// A recorded range is used as it is. Otherwise the range comes from the shapes on layers from 1
// up, and a padstack with none gives 0 for both ends.
void pad_range(const padstack_typ* p, int* lo, int* hi) {
  if (p->zlo > 0) {
    *lo = p->zlo, *hi = p->zhi;
    return;
  }
  int a = 256, b = 0;
  for (const shape_typ* s = p->shapes; s; s = s->next)
    if (s->zlo > 0) a = std::min<int>(a, s->zlo), b = std::max<int>(b, s->zhi);
  *lo = b ? a : 0, *hi = b;
}

void via_layers(const term_typ* v, int* lo, int* hi) {
  int32_t size;
  int circular;
  via_size_and_layers(v, &size, &circular, lo, hi);
}

bool through_via(const term_typ* v) {
  int lo, hi;
  via_layers(v, &lo, &hi);
  return lo == 1 && hi == design_layer_count;
}

int cost_limit() { return route_costs.cost_limit; }

bool microvia_on() { return microvia; }
bool rotate_via_on() { return get_ctrl_value("rotate_via") != 0; }

// Modes below 1 are read as 1, so callers need to tell apart only 1 and the values above it.
int stack_via_mode(int layer) { return std::max(layer_stack_via_mode(layer), 1); }

bool launch_layer(int layer) { return layer_route(layer).routing && !layer_route(layer).unusable; }

bool current_net_is_power() {
  const term_typ* from = maze.from;
  const net_typ* n = from ? from->net() : nullptr;
  return n && n->isPower();
}

// The nearest via probe among the probe's parents (the probe itself
// excluded), or none.
const probe_typ* parent_via_probe(const probe_typ* p) {
  for (const probe_typ* q = p ? p->parentProbe() : nullptr; q; q = q->parentProbe())
    if (q->dir() == DIR_NONE) return q;
  return nullptr;
}

// Whether the probe lies within the fence areas: each corner in one.
bool probe_in_fences(const probe_typ* p) {
  return fence_area_at(p->xlo, p->ylo) > 0 && fence_area_at(p->xhi, p->ylo) > 0 && fence_area_at(p->xlo, p->yhi) > 0 &&
         fence_area_at(p->xhi, p->yhi) > 0;
}

// Each via is tried at most once per expansion.
std::vector<const term_typ*>& tried_vias() {
  // The list outlives each call, so into_via has to clear it before it starts on the via table.
  static auto* v = new std::vector<const term_typ*>;
  return *v;
}
void clear_tried_vias() { tried_vias().clear(); }
bool via_tried(const term_typ* v) {
  const auto& t = tried_vias();
  return std::find(t.begin(), t.end(), v) != t.end();
}
void mark_via_tried(const term_typ* v) { tried_vias().push_back(v); }

// The consecutive stacked via probes ending at the probe.
int stacked_count(const probe_typ* p) {
  int n = 0;
  for (const probe_typ* q = p; q && q->dir() == DIR_NONE && (q->pflags & kStackedFlag); q = q->parentProbe()) ++n;
  return n;
}

probe_typ* last_of(probe_typ* chain) {
  while (chain && chain->next) chain = chain->nextProbe();
  return chain;
}

}  // namespace

// -- the via expansion of one probe ----------------------------------------------

void into_via(probe_typ* p, shape_typ* q, int c, bool s, term_typ* t) {
  if (!p) {
    report_unexpected_condition(kUnit, __LINE__, "via_probe == NULL");
    return;
  }
  if (!q) {
    report_unexpected_condition(kUnit, __LINE__, "parent == NULL");
    return;
  }
  if (!first_via_definition() || c >= cost_limit() || p->vias >= via_expansion.via_limit) return;
  const int lo = p->zlo, hi = p->zhi;
  // Picks the layer to launch from, with 0 meaning that the via misses the probe. For a probe on
  // layers 2 to 5, a via on 4 to 6 starts at 5, a via on 1 to 3 starts at 2, and a via on 6 to 8
  // gives 0.
  auto start_layer = [&](const term_typ* v) {
    int vl, vh;
    via_layers(v, &vl, &vh);
    if (vh < lo || vl > hi) return 0;  // no overlap with the probe's layers
    return lo != hi && lo < vl ? hi : lo;
  };
  // A pin with a via attached to its padstack uses that one alone. If it misses the probe's
  // layers, no other via is tried.
  term_typ* own = t && t->isPinOrSmd() && t->p_pads ? t->p_pads->attach_via : nullptr;
  if (own) {
    const int f = start_layer(own);
    if (!f) return;
    set_via_table_active(false);
    launch_via_at_pin(t, p, q, f, c, s, own);
    return;
  }
  if (term_typ* v = single_via()) {
    const int f = start_layer(v);
    if (!f) return;
    // With direction 0 any probe that already has a via behind it counts as backtracking, so from
    // a layer closed to launching only a first via is accepted.
    if (!launch_layer(f) && via_backtracks(p, f, 0)) return;
    set_via_table_active(false);
    if (t) launch_via_at_pin(t, p, q, f, c, s, v);
    else try_via_and_twin(p, q, f, c, s, nullptr, v, false);
    return;
  }
  set_via_table_active(true);
  clear_tried_vias();
  const int n = design_layer_count;
  for (int sweep = 0; sweep < 2; ++sweep) {
    const int d = sweep == 0 ? -1 : 1;
    const int layer = sweep == 0 ? lo : (lo == hi ? hi + 1 : hi);
    if (layer < 1 || layer > n) continue;
    // A via terminal is not launched from a layer whose stacking mode is 1.
    if (t && t->isVia() && stack_via_mode(layer) == 1) continue;
    if (!launch_layer(layer) && via_backtracks(p, layer, d)) continue;
    for (int target = layer; target >= 1 && target <= n; target += d) {
      // A cell that begins and ends on the same layer is considered only when s is set.
      if (target == layer && !s) continue;
      term_typ* v = via_table_cell(layer, target);
      // One via can fill several cells of the table; the list, shared by both sweeps, keeps it
      // from being launched twice.
      if (!v || via_tried(v)) continue;
      mark_via_tried(v);
      if (t) launch_via_at_pin(t, p, q, layer, c, s, v);
      else try_via_and_twin(p, q, layer, c, s, nullptr, v, false);
    }
  }
}

// Compares with the launch layer of the nearest via probe behind. If that via started from layer
// 4, going up from layer 2 leads back towards it and gives true, while going further down gives
// false.
bool via_backtracks(const probe_typ* p, int layer, int d) {
  if (!p || p->vias == 0) return false;
  if (d == 0) return true;
  for (const probe_typ* q = p; q; q = q->parentProbe()) {
    if (q->dir() != DIR_NONE) continue;
    return (layer < q->zpt && d > 0) || (layer > q->zpt && d < 0);
  }
  return false;
}

bool try_via_and_twin(probe_typ* p, shape_typ* q, int f, int c, bool k, term_typ* t, term_typ* v, bool twin) {
  term_typ* rotated = rotated_twin_of(v);
  if (!twin && !power_array_via_mode && (is_ic_mode() || microvia_on()) && rotate_via_on() && rotated) {
    if (!try_via(p, q, f, c, k, t, v, false)) return false;
    // The rotated twin is tried after the plain via and its result is ignored. It is skipped if
    // the plain attempt returned false.
    if (via_expansion.twin_retry) try_via(p, q, f, c, k, t, rotated, true);
    return true;
  }
  return try_via(p, q, f, c, k, t, v, twin);
}

// False means that the caller should not bother with the twin: no probe could be had, a corner
// lies outside the fences, or the cost is over the limit. True is returned even when nothing was
// made, for instance without a padstack or with an empty chain.
bool try_via(probe_typ* p, shape_typ* q, int f, int c, bool k, term_typ* t, term_typ* v, bool) {
  if (!v || !v->p_pads) return true;
  padstack_typ* pad = v->p_pads;
  probe_typ* w = rtrprb_alloc_probe(p, 3);
  if (!w) return false;
  w->next = nullptr;
  w->psource = q;
  maze.old_probe = q;
  // The working probe belongs to this function, so an early exit after its allocation has to hand
  // it back through here.
  auto give_back = [&](bool result) {
    rtrprb_free_probe(w);
    return result;
  };
  if (fences_exist() && !probe_in_fences(w)) return give_back(false);
  int cost = c;
  // The via grid is tested only away from a terminal; a launch at one keeps its place.
  if (!t && via_grid_probe(w, pad, &cost) != 0) return give_back(true);
  // Saturates at 255, since the 8-bit count would otherwise wrap to 0 and slip under the via
  // limit.
  w->vias = static_cast<uint8_t>(std::min(255, p->vias + 1));
  w->zpt = static_cast<uint8_t>(f);
  int vl, vh;
  via_layers(v, &vl, &vh);
  w->setLayers(vl, vh);
  const bool through = through_via(v);
  if (!through && k) {
    // via_cost reads the launch layer, the via count and the layer range from w, so all three must
    // be set before this call.
    cost = cost_add(cost, via_cost(w, true, v));
    if (cost > cost_limit()) return give_back(false);
  }
  if (t) cost = cost_add(cost, pin_via_cost(t, vl, vh));
  const int32_t base_x = p->xpt, base_y = p->ypt;
  probe_typ* chain = maze_via_attempt(w, nullptr, cost, 0, 0, pad);
  rtrprb_free_probe(w);
  for (probe_typ* x = chain; x; x = x->nextProbe()) {
    x->zpt = static_cast<uint8_t>(f);
    x->psource = q;
    // The new probes get the launch point of the probe they came from, which later steps measure
    // from.
    x->setXYpt(base_x, base_y);
    if (x->cost > 0 && x->cost < cost_limit()) rtrprb_probe_cost(x);
  }
  if (!chain) return true;
  if (k) breakout_via_probes(chain, 0, v);
  // A through via already spans all layers, so there is nothing left to stack and the function
  // ends in this branch.
  if (through) {
    if (!k || current_net_is_power()) push_via_probes(chain, cost);
    return true;
  }
  // A via launched from one of its inner layers is stacked both ways: started at 2 on a via from 1
  // to 3, it goes up from 3 and down from 1. The new vias are linked to the same chain, so the
  // push has to follow both calls.
  if (f < chain->zhi) stack_vias(chain, k, 1, v);
  if (f > chain->zlo) stack_vias(chain, k, -1, v);
  push_via_probes(chain, cost);
  return true;
}

int via_cost(const probe_typ* w, bool stacked, const term_typ* v) {
  int vl, vh;
  via_layers(v, &vl, &vh);
  int cost = 0;
  const int from = w->zpt;
  // Charges a via that leads away from the target. Launched from layer 4 up to 6 while the target
  // ends at layer 3, it pays move_away.
  if ((from == vl && from > via_expansion.target_zhi) || (from == vh && from < via_expansion.target_zlo))
    cost = route_costs.move_away;
  // The count already includes w itself, so a value above 1 means there is an earlier via.
  // Repeating that via's exact layer range costs an extra bend.
  if (stacked && w->vias > 1) {
    const probe_typ* pv = parent_via_probe(w);
    if (pv && pv->zlo == w->zlo && pv->zhi == w->zhi) cost += route_costs.bend;
  }
  return cost;
}

// Each round adds one more via in direction d on top of the previous level, until the limit layer,
// the via limit, a through via or an empty result ends it.
void stack_vias(probe_typ* chain, bool breakout, int d, term_typ* v) {
  if (!chain) return;
  probe_typ* c = chain;
  const int n = design_layer_count;
  for (;;) {
    if (c->vias >= via_expansion.via_limit) return;
    const int current = d < 0 ? c->zlo : c->zhi;
    // For a breakout the stack need only touch the near side of the target: with a target on 3 to
    // 5, going up stops at 3 and going down stops at 5. Otherwise it may run to the outermost
    // layer.
    const int limit = breakout ? (d < 0 ? via_expansion.target_zhi : via_expansion.target_zlo) : (d < 0 ? 1 : n);
    if ((d < 0 && current <= limit) || (d > 0 && current >= limit)) return;
    term_typ* next = nullptr;
    term_typ* cell = via_table_cell(current, limit);
    // A single via straight to the limit is preferred if the table and the selection agree on it.
    // Failing that, the loop takes the via to the nearest layer that has one: from layer 3 upward
    // it tries 4, then 5.
    if (cell && select_via_for_layers(current, limit) == cell) next = cell;
    for (int z = current + d; !next && z >= 1 && z <= n; z += d) next = select_via_for_layers(z, current);
    if (!next) return;
    term_typ* twin = !power_array_via_mode && (is_ic_mode() || microvia_on()) ? rotated_twin_of(next) : nullptr;
    int32_t s = via_spacing(v->p_pads, next->p_pads, true);
    bool stacked = s == 0;
    const int depth = pcb_design_rule ? pcb_design_rule->stack_via_depth : -1;
    // A spacing of 0 lets the new via stand on the old one. Once the run of stacked vias has
    // reached the allowed depth, the unstacked spacing is asked for instead: with a depth of 2, a
    // third via has to move aside. A negative depth sets no limit.
    if (s == 0 && depth >= 0 && stacked_count(c) >= depth) {
      s = via_spacing(v->p_pads, next->p_pads, false);
      stacked = false;
    }
    int nl, nh;
    via_layers(next, &nl, &nh);
    probe_typ* collected = nullptr;
    probe_typ* collected_last = nullptr;
    for (probe_typ* x = chain; x; x = x->nextProbe()) {
      const probe_typ* xp = x->parentProbe();
      // A site smaller than the spacing in both axes has no room for a via that far from the one
      // below, so it is dropped before any attempt is paid for.
      bool small = x->xhi - x->xlo < s && x->yhi - x->ylo < s;
      // Without a parent the room is measured from the launch point to the farther edge on each
      // axis.
      if (!xp) {
        const int32_t fx = std::max(std::abs(x->xpt - x->xlo), std::abs(x->xhi - x->xpt));
        const int32_t fy = std::max(std::abs(x->ypt - x->ylo), std::abs(x->yhi - x->ypt));
        small = fx < s && fy < s;
      }
      if (small) continue;
      // A further level pays the cheaper of a via and a bend, plus the probe charge, on top of
      // what its base already cost.
      int o = cost_add(cost_add(std::min(route_costs.via, route_costs.bend), x->cost), route_costs.probe);
      if (o <= 0 || o > cost_limit()) continue;
      if ((d > 0 && nl >= via_expansion.target_zhi) || (d < 0 && nh <= via_expansion.target_zlo)) {
        o = cost_add(o, route_costs.move_away);
        if (o > cost_limit()) continue;
      }
      probe_typ* copy = rtrprb_alloc_probe(x, 3);
      if (!copy) return;
      copy->next = nullptr;
      copy->setLayers(nl, nh);
      copy->vias = static_cast<uint8_t>(std::min(255, x->vias + 1));
      copy->zpt = static_cast<uint8_t>(current);
      copy->cost = static_cast<int16_t>(o);
      if (stacked) copy->pflags |= kStackedFlag;
      else copy->pflags &= ~kStackedFlag;
      const int served = next == v ? current : 0;
      probe_typ* made = maze_via_attempt(copy, nullptr, o, 0, served, next->p_pads);
      if (twin && via_expansion.twin_retry) {
        probe_typ* more = maze_via_attempt(copy, nullptr, o, 0, served, twin->p_pads);
        // The twin's results are appended, so one loop below handles both orientations.
        if (probe_typ* last = last_of(made)) last->next = more;
        else made = more;
      }
      rtrprb_free_probe(copy);
      while (probe_typ* m = made) {
        made = m->nextProbe();
        m->next = nullptr;
        if (m->cost >= 0 && m->cost <= cost_limit()) {
          m->zpt = static_cast<uint8_t>(current);
          if (stacked) m->pflags |= kStackedFlag;
        }
        // A new via too close to the one below it on every side cannot stand.
        if (m->xlo - x->xlo < s && x->xhi - m->xhi < s && m->ylo - x->ylo < s && x->yhi - m->yhi < s) {
          m->kill();
          rtrprb_free_probe(m);
          continue;
        }
        if (collected_last) collected_last->next = m;
        else collected = m;
        collected_last = m;
      }
    }
    if (!collected) return;
    // The new level is linked to the end of the old one, so the head held by try_via reaches every
    // level for the final push. The next round then works on the newest level alone.
    last_of(chain)->next = collected;
    if (breakout) breakout_via_probes(collected, s, next);
    if (through_via(next)) return;
    chain = collected;
    c = collected;
    v = next;
  }
}

void push_via_probes(probe_typ* chain, int c) {
  while (probe_typ* p = chain) {
    chain = p->nextProbe();
    p->next = nullptr;
    // A cost of 0 marks a probe with nothing to launch. Of the rest, those at exactly the cost c
    // are launched at once, and dearer or cheaper ones wait in the queue.
    if (p->cost == 0) {
      rtrprb_free_probe(p);
      continue;
    }
    if (p->cost == c && p->cost < cost_limit()) {
      // Launched at once, as the parent of what it makes: it stays in the
      // pool, which the search gives back whole.
      shape_typ* expanding = maze.old_probe;
      maze.old_probe = p;
      launch_via_probe(p);
      // The probe is the current parent only during its own launch; the shape set by try_via has
      // to be back in place before the next one.
      maze.old_probe = expanding;
      ++maze.probe_count;
      continue;
    }
    rtrprb_add_probe(p);
  }
}

namespace {
int missing_template_traces = 0;
}

void launch_via_probe(probe_typ* x) {
  const padstack_typ* pad = probe_via_pad(x);
  if (!pad) {
    term_typ* v = select_via_for_layers(x->zlo, x->zhi);
    if (trace_output_on && missing_template_traces < 10) {
      ++missing_template_traces;
      out_printf("### Via probe doesn't point to via template. Using get_current_via.\n");
    }
    if (!v || !v->p_pads) return;
    pad = v->p_pads;
  }
  for (int i = x->zlo; i <= x->zhi; ++i) {
    // The launch layer is where the search came from, so it is not expanded again.
    if (i == x->zpt) continue;
    if (via_table_active()) {
      const term_typ* c = via_table_cell(x->zpt, i);
      // With the table active, a layer is left to the via its cell names. If a via from 1 to 4 is
      // launched at 1 and the cell for 1 to 2 holds another padstack, layer 2 is skipped here.
      if (c && c->p_pads != pad) continue;
    }
    if (!launch_layer(i)) continue;
    // The layer-pair test answers yes for a pair the marking restricted (and
    // no while no restriction is in force).
    if (rtrla_via_layer_allowed(x->zpt, i, true)) continue;
    rtrla_expand_probe(x, i);
  }
}

void launch_via_probe_all_layers(probe_typ* x) {
  for (int i = x->zlo; i <= x->zhi; ++i)
    if (i != x->zpt) rtrla_expand_probe(x, i);
}

// -- spacing and sites --------------------------------------------------------------

int32_t via_spacing(const padstack_typ* a, const padstack_typ* b, bool stacked) {
  // The result is a centre distance: 0 means the two may share a point, and a negative value means
  // no distance applies.
  if (!a) return -1;
  int alo, ahi;
  pad_range(a, &alo, &ahi);
  int32_t d;
  int lo, hi;
  if (b) {
    // Half of each size, rounded down separately: 500 and 301 give 250 + 150 = 400.
    d = (pad_size(a) >> 1) + (pad_size(b) >> 1);
    int blo, bhi;
    pad_range(b, &blo, &bhi);
    lo = std::max(alo, blo), hi = std::min(ahi, bhi);
    if (lo > hi) {
      // The vias share no layer, so only the gap for buried vias counts. With a gap of 100 and
      // half sizes of 400 the result is 500, or 100 when bbv_ctr2ctr says that the gap is measured
      // between centres.
      const int32_t gap = pcb_design_rule ? pcb_design_rule->buried_via_gap : -1;
      if (gap < 0) return gap;
      return get_ctrl_value("bbv_ctr2ctr") > 0 ? gap : gap + d;
    }
  } else {
    d = (pad_size(a) >> 1) - 1;
    lo = alo, hi = ahi;
  }
  // Vias that meet on exactly one layer may stack there if its mode is above 1; mode 3 does not
  // allow it while bbv_ctr2ctr is on.
  if (lo == hi && stacked && stack_via_mode(lo) > 1) {
    const bool centres = get_ctrl_value("bbv_ctr2ctr") > 0;
    if (!(centres && stack_via_mode(lo) == 3)) return 0;
  }
  int32_t e = -1, v = 0;
  // The strictest same-net value among the shared layers wins. The general via clearance is
  // gathered alongside, to be used only if neither the layers nor the design give a same-net
  // value.
  for (int z = std::max(lo, 1); z <= hi; ++z) {
    const layer_typ* l = layer_record(z);
    const rule_typ* r = l ? l->layer_rule : nullptr;
    if (!r) continue;
    if (r->via_via_same_net >= 0) e = std::max(e, scaled(r->via_via_same_net));
    v = std::max(v, scaled(r->clearance[RULE_VIA][RULE_VIA]));
  }
  if (e < 0 && pcb_design_rule && pcb_design_rule->via_via_same_net >= 0) e = scaled(pcb_design_rule->via_via_same_net);
  if (e < 0) e = v;
  if (e <= 0 && v == 0 && pcb_design_rule) e = scaled(pcb_design_rule->clearance[RULE_VIA][RULE_VIA]);
  return d + std::max(e, 0);
}

// Answers 1 whenever there is nothing to compare with: a missing argument, a probe through all
// layers, no via directly before it, or no via known for that range.
int stacked_via_allowed(const probe_typ* x, int32_t px, int32_t py, const term_typ* v) {
  if (!x || !v || (x->zlo == 1 && x->zhi == design_layer_count)) return 1;
  const probe_typ* parent = x->parentProbe();
  if (!parent || parent->dir() != DIR_NONE) return 1;
  const term_typ* below = select_via_for_layers(parent->zlo, parent->zhi);
  if (!below || !below->p_pads) return 1;
  const int32_t s = via_spacing(v->p_pads, below->p_pads, true);
  // Refused only if the point is nearer than s on all four sides. For a parent spanning 0 to 100
  // on both axes and s of 50, the point 120, 50 is refused, while 150, 50 is exactly 50 away and
  // allowed.
  if (s >= 0 && parent->xlo - px < s && px - parent->xhi < s && parent->ylo - py < s && py - parent->yhi < s) return 0;
  return 1;
}

bool find_via_site(const wire_typ*, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t x, int32_t y,
                   int32_t* out_x, int32_t* out_y, term_typ* v) {
  // The outputs are written only when a site is found, so a caller must not read them after false.
  if (!v || !v->p_pads) return false;
  probe_typ* w = rtrprb_alloc_probe(nullptr, 0);
  if (!w) return false;
  int vl, vh;
  via_layers(v, &vl, &vh);
  w->set(xlo, ylo, xhi, yhi);
  w->setLayers(vl, vh);
  w->setKind(RECT);
  w->zpt = static_cast<uint8_t>(vl);
  w->cost = 1;
  w->setXYpt(x, y);
  int off_grid_cost = 0;
  if (via_grid_probe(w, v->p_pads, &off_grid_cost) != 0) {
    rtrprb_free_probe(w);
    return false;
  }
  // The cost table is shared by the whole search, so it is saved here and put back straight after
  // the attempt. Dead costs for pushing, crossing and clearance rule out sites that would need any
  // of them.
  const route_cost_table saved = route_costs;
  route_costs.push = route_costs.crossing = route_costs.wire_to_via_clearance = kDeadCost;
  route_costs.via = 50;
  route_costs.bend = 5;
  probe_typ* chain = maze_via_attempt(w, nullptr, 1, 0, 0, v->p_pads);
  route_costs = saved;
  rtrprb_free_probe(w);
  bool found = false;
  long long best = -1;
  for (probe_typ* p = chain; p; p = p->nextProbe()) {
    if (p->cost >= kDeadCost || (best == 0 && found)) continue;
    // The wanted point is moved to the nearest place in the site and the smallest Manhattan move
    // wins: a wanted x of 50 against a site from 100 to 200 becomes 100, a move of 50. A move of 0
    // cannot be beaten, so the rest are passed over.
    int32_t cx = x, cy = y;
    rtrprb_clamp_point(*p, &cx, &cy);
    const long long dist = std::llabs(static_cast<long long>(cx) - x) + std::llabs(static_cast<long long>(cy) - y);
    if (!found || dist < best) found = true, best = dist, *out_x = cx, *out_y = cy;
  }
  rtrprb_free_probe_chain(chain);
  return found;
}
