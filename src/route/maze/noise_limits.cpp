#include "route/maze/noise_limits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checks/crosstalk.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "checks/edit_check_modes.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "rules/segment_rules.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool hard_with_length(const segment_rule_entry* e) { return noise_entry_hard(e) && e->length > 0; }

// Segment orientation: 1 vertical (runs in y), 2 horizontal (runs in x), 0 neither.
int segment_orientation(const shape_typ* s) {
  if (!s || !s->isPath()) return 0;
  if (s->xpt == s->xsize) return 1;
  if (s->ypt == s->ysize) return 2;
  return 0;
}

int probe_orientation(const probe_typ* p) {
  const int d = p->dir();
  return d == DIR_N || d == DIR_S ? 1 : d == DIR_E || d == DIR_W ? 2 : 0;
}

// Coordinates along the run and across it for an orientation.
struct axes {
  int orientation;
  int32_t run_lo(const box_typ& b) const { return orientation == 1 ? b.ylo : b.xlo; }
  int32_t run_hi(const box_typ& b) const { return orientation == 1 ? b.yhi : b.xhi; }
  int32_t across_lo(const box_typ& b) const { return orientation == 1 ? b.xlo : b.ylo; }
  int32_t across_hi(const box_typ& b) const { return orientation == 1 ? b.xhi : b.yhi; }
  void set_run(probe_typ* p, int32_t lo, int32_t hi) const {
    if (orientation == 1) p->ylo = lo, p->yhi = hi;
    else p->xlo = lo, p->xhi = hi;
  }
  void set_across(probe_typ* p, int32_t lo, int32_t hi) const {
    if (orientation == 1) p->xlo = lo, p->xhi = hi;
    else p->ylo = lo, p->yhi = hi;
  }
};

box_typ box_of(const shape_typ* s) { return box_typ(s->xlo, s->ylo, s->xhi, s->yhi); }

// Whether the probe grows towards the high end of its run.
bool grows_up(const probe_typ* p) { return p->dir() == DIR_N || p->dir() == DIR_E; }

// The probes a trim looks at: live space probes of a straight direction
// within the cost limit.
bool trimmable(const probe_typ* p) {
  return p->kind() == RECT && p->dir() >= DIR_N && p->dir() <= DIR_W && !p->dead() &&
         p->cost <= route_costs.cost_limit;
}

constexpr uint32_t coupled_mark(int kind) {
  return kind == kSegmentTandem ? probe_flags::kTandemCoupled : probe_flags::kParallelCoupled;
}

int32_t coupling_penalty(int kind) { return kind == kSegmentTandem ? route_costs.tandem : route_costs.parallel; }

// The run of the probe with the ancestors that continue it in the same
// orientation beside the band.
void run_extent(const probe_typ* p, const axes& ax, int32_t* lo, int32_t* hi) {
  *lo = ax.run_lo(box_of(p)), *hi = ax.run_hi(box_of(p));
  const probe_typ* first = p;
  for (const probe_typ* q = p->parentProbe(); q && probe_orientation(q) == ax.orientation && q->kind() == RECT;
       q = q->parentProbe()) {
    *lo = std::min(*lo, ax.run_lo(box_of(q)));
    *hi = std::max(*hi, ax.run_hi(box_of(q)));
    first = q;
  }
  // A run that leaves a pin (or the net's own copper) starts at its centre,
  // behind the first probe's box: the wire runs beside the shape from there.
  const shape_typ* source = first->psource;
  if (source && !is_probe(source)) {
    const int32_t centre = static_cast<int32_t>((static_cast<int64_t>(ax.run_lo(box_of(source))) + ax.run_hi(box_of(source))) / 2);
    *lo = std::min(*lo, centre), *hi = std::max(*hi, centre);
  }
}

// Splits off the parts of the probe across the run that lie outside the
// band [lo, hi] as new probes after it; the probe keeps the band.
void split_outside_band(probe_typ* p, const axes& ax, int32_t lo, int32_t hi) {
  const int32_t plo = ax.across_lo(box_of(p)), phi = ax.across_hi(box_of(p));
  auto piece = [&](int32_t a, int32_t b) {
    if (a > b) return;
    probe_typ* n = rtrprb_alloc_probe(p, 3);
    if (!n) return;
    ax.set_across(n, a, b);
    n->next = p->next;
    p->next = n;
    // The piece's base point moves into it at its price.
    rtrprb_probe_cost(n);
  };
  piece(std::max(plo, hi + 1), phi);
  piece(plo, std::min(phi, lo - 1));
  ax.set_across(p, std::max(plo, lo), std::min(phi, hi));
  p->xpt = std::clamp(p->xpt, p->xlo, p->xhi);
  p->ypt = std::clamp(p->ypt, p->ylo, p->yhi);
}

// Pulls the probe's growing end back so that at most `allowed` of its run
// lies beside [slo, shi]; false when nothing is left.
bool limit_run(probe_typ* p, const axes& ax, int32_t run_lo, int32_t run_hi, int32_t slo, int32_t shi,
               int64_t allowed) {
  const box_typ b = box_of(p);
  int32_t lo = ax.run_lo(b), hi = ax.run_hi(b);
  if (grows_up(p)) {
    const int64_t start = std::max(run_lo, slo);
    hi = static_cast<int32_t>(std::min<int64_t>(hi, start + allowed));
  } else {
    const int64_t end = std::min(run_hi, shi);
    lo = static_cast<int32_t>(std::max<int64_t>(lo, end - allowed));
  }
  if (lo > hi) return false;
  ax.set_run(p, lo, hi);
  p->xpt = std::clamp(p->xpt, p->xlo, p->xhi);
  p->ypt = std::clamp(p->ypt, p->ylo, p->yhi);
  return true;
}

struct trim_job {
  probe_typ** head;
  const shape_typ* shape;
  axes ax;
  int kind;
  int32_t half_width;
};

void hard_trim(const trim_job& job, const segment_rule_entry* list) {
  const box_typ sb = box_of(job.shape);
  const int32_t s_lo = job.ax.run_lo(sb), s_hi = job.ax.run_hi(sb);
  const int32_t a_lo = job.ax.across_lo(sb), a_hi = job.ax.across_hi(sb);
  for (const segment_rule_entry* e = list; e; e = e->next) {
    if (!hard_with_length(e)) continue;
    const int64_t reach = static_cast<int64_t>(e->gap) + job.half_width;
    const int32_t band_lo = static_cast<int32_t>(a_lo - reach), band_hi = static_cast<int32_t>(a_hi + reach);
    const int32_t e_len = std::max(e->length, e->gap);
    for (probe_typ* p = *job.head; p; p = p->nextProbe()) {
      if (!trimmable(p) || probe_orientation(p) != job.ax.orientation) continue;
      const box_typ pb = box_of(p);
      if (job.ax.across_lo(pb) > band_hi || job.ax.across_hi(pb) < band_lo) continue;
      int32_t run_lo, run_hi;
      run_extent(p, job.ax, &run_lo, &run_hi);
      const int64_t coupled = static_cast<int64_t>(std::min(run_hi, s_hi)) - std::max(run_lo, s_lo);
      if (coupled < e_len) continue;
      split_outside_band(p, job.ax, band_lo, band_hi);
      p->pflags |= coupled_mark(job.kind);
      // What the run may still couple, less one so that the stretch stays
      // below the rule's length.
      if (!limit_run(p, job.ax, run_lo, run_hi, s_lo, s_hi, static_cast<int64_t>(e_len) - 1)) p->kill();
    }
  }
}

void budget_trim(const trim_job& job, const segment_rule_entry* list, net_typ* budget_net, int probe_layer) {
  const double coefficient = layer_coupling(probe_layer, job.shape->zlo);
  if (coefficient <= 0.0) return;
  const box_typ sb = box_of(job.shape);
  const int32_t s_lo = job.ax.run_lo(sb), s_hi = job.ax.run_hi(sb);
  const int32_t a_lo = job.ax.across_lo(sb), a_hi = job.ax.across_hi(sb);
  for (const segment_rule_entry* e = list; e; e = e->next) {
    if (noise_entry_hard(e)) continue;
    double weight = e->weight;
    for (const segment_rule_entry* n = e->next; n; n = n->next)
      if (!noise_entry_hard(n)) {
        weight = std::min(weight, n->weight);
        break;
      }
    const double v = coefficient * weight;
    const int32_t band_lo = a_lo - e->gap, band_hi = a_hi + e->gap;
    for (probe_typ* p = *job.head; p; p = p->nextProbe()) {
      if (!trimmable(p) || probe_orientation(p) != job.ax.orientation) continue;
      const box_typ pb = box_of(p);
      if (job.ax.across_lo(pb) > band_hi || job.ax.across_hi(pb) < band_lo) continue;
      auto* object = const_cast<shape_typ*>(job.shape);
      bool held = false;
      for (probe_noise_typ* r = p->noise; r; r = r->next)
        if (r->net == budget_net && r->object == object) {
          r->rate = v;
          held = true;
        }
      if (held) continue;
      const int64_t overlap = static_cast<int64_t>(std::min(job.ax.run_hi(pb), s_hi)) - std::max(job.ax.run_lo(pb), s_lo);
      if (overlap < 1 || overlap < e->length || overlap < e->gap) continue;
      split_outside_band(p, job.ax, band_lo, band_hi);
      const double budget = probe_noise_budget(p, budget_net, job.shape);
      if (budget <= 0.0 || v <= 0.0) {
        probe_add_cost(p, coupling_penalty(job.kind));
        continue;
      }
      const int64_t allowed = static_cast<int64_t>(budget / v);
      const box_typ now = box_of(p);
      const int32_t keep_lo = job.ax.run_lo(now), keep_hi = job.ax.run_hi(now);
      probe_typ trial;
      trial.copyFrom(*p);
      if (!limit_run(&trial, job.ax, keep_lo, keep_hi, s_lo, s_hi, allowed)) {
        probe_add_cost(p, coupling_penalty(job.kind));
        continue;
      }
      limit_run(p, job.ax, keep_lo, keep_hi, s_lo, s_hi, allowed);
      if (probe_noise_typ* r = rtrprb_find_noise(budget_net, object, p, nullptr)) {
        r->budget = budget;
        r->rate = v;
        r->coupled_length = grows_up(p) ? std::max(keep_lo, s_lo) : std::min(keep_hi, s_hi);
      }
    }
  }
}

// Drops probes over the cost limit, reverses the rest and gives their
// common orientation (0 when none has a straight direction).
int prepare_list(probe_typ** head) {
  probe_typ* kept = nullptr;
  for (probe_typ* p = *head; p;) {
    probe_typ* next = p->nextProbe();
    if (p->cost > route_costs.cost_limit) {
      p->next = nullptr;
      rtrprb_free_probe(p);
    } else {
      link_probe(p, kept);
      kept = p;
    }
    p = next;
  }
  *head = kept;
  for (probe_typ* p = kept; p; p = p->nextProbe())
    if (const int o = probe_orientation(p)) return o;
  return 0;
}

// The box the search covers: the probes and the ancestors that continue
// them in the orientation.
box_typ search_box(probe_typ* head, int orientation) {
  box_typ b = box_of(head);
  for (probe_typ* p = head; p; p = p->nextProbe()) {
    for (const probe_typ* q = p; q; q = q->parentProbe()) {
      if (q != p && probe_orientation(q) != orientation) break;
      b.xlo = std::min(b.xlo, q->xlo), b.ylo = std::min(b.ylo, q->ylo);
      b.xhi = std::max(b.xhi, q->xhi), b.yhi = std::max(b.yhi, q->yhi);
    }
  }
  return b;
}

// The zone index also holds what is no copper: probes, rule regions, the
// rip-up's penalty areas, conflict markers and keepouts couple with nothing.
bool couples(const shape_typ* s) {
  switch (s->objKind()) {
    case OBJ_PROBE:
    case OBJ_REGION:
    case OBJ_PENALTY:
    case OBJ_MARKER:
    case OBJ_QUERY_RECT:
    case OBJ_KEEPOUT:
    case OBJ_BEND_KEEPOUT:
    case OBJ_VIA_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_H_KEEPOUT:
    case OBJ_V_KEEPOUT:
    case OBJ_PLACE_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT_2: return false;
    default: return !is_probe(s);
  }
}

// A paired wire whose partner connection belongs to the routed net is the
// pair's own business: the pair's gap, not the noise rules, holds the two.
bool pair_of_routed_net(const shape_typ* s, const net_typ* routed) {
  if (s->objKind() != OBJ_WIRE || !s->wire() || !dp_conn_paired(s->wire())) return false;
  dp_pair_wire_iter it;
  for (const guide_typ* g = dp_first_pair_wire(s->wire()->guide, &it); g; g = dp_next_pair_wire(&it))
    if (g->owner == routed) return true;
  return false;
}

bool all_dead(const probe_typ* head) {
  for (const probe_typ* p = head; p; p = p->nextProbe())
    if (!p->dead()) return false;
  return true;
}

// One kind on one layer: 1 when the list became empty.
int trim_kind(probe_typ** head, net_typ* routed, int kind, int layer, int32_t distance) {
  const int orientation = prepare_list(head);
  if (!*head) return 1;
  if (!orientation) return 0;
  const layer_typ* rec = layer_record(layer);
  const int32_t half_width = rec ? std::max(rec->current_half_width, 0) : 0;
  const axes ax{orientation};
  box_typ b = search_box(*head, orientation);
  const int64_t c = static_cast<int64_t>(distance) + half_width;
  if (orientation == 1) b.xlo = static_cast<int32_t>(b.xlo - c), b.xhi = static_cast<int32_t>(b.xhi + c);
  else b.ylo = static_cast<int32_t>(b.ylo - c), b.yhi = static_cast<int32_t>(b.yhi + c);
  b.xlo = std::max(b.xlo, design_bounds.xlo), b.ylo = std::max(b.ylo, design_bounds.ylo);
  b.xhi = std::min(b.xhi, design_bounds.xhi), b.yhi = std::min(b.yhi, design_bounds.yhi);
  if (b.xlo > b.xhi || b.ylo > b.yhi) return 0;
  const int probe_layer = (*head)->zlo;
  std::vector<shape_typ*> shapes;
  ZoneSearch* z = zone_search_box(b.xlo, b.ylo, b.xhi, b.yhi, layer, 0, 0);
  while (shape_typ* s = zone_search_next(z))
    if (s->zlo <= layer && s->zhi >= layer && couples(s)) shapes.push_back(s);
  z->release();
  for (shape_typ* s : shapes) {
    if (!s->canHaveNet()) {
      report_unexpected_condition("zor_cls_shape", __LINE__, "canHaveNet()");
      continue;
    }
    net_typ* net = shape_net(s);
    if (!net || net == routed || net->isPower() || dp_same_group(net, routed)) continue;
    if (s->isPath() && segment_orientation(s) != orientation) continue;
    if (pair_of_routed_net(s, routed)) continue;
    const trim_job job{head, s, ax, kind, half_width};
    const segment_rule_entry* first_list = nullptr;
    if (noise_relation(routed, net)) {
      first_list = noise_rule_list(s, net, routed, kind, layer);
      bool hard = false, weighted = false;
      for (const segment_rule_entry* e = first_list; e; e = e->next)
        (noise_entry_hard(e) ? hard : weighted) = true;
      if (hard) hard_trim(job, first_list);
      if (weighted && net_noise_flag(routed)) budget_trim(job, first_list, routed, probe_layer);
    }
    if (noise_relation(net, routed)) {
      const segment_rule_entry* list = class_pair_rule_for_nets(routed, net, kind, layer);
      // The routed wire's own list, which rules the probes' layer against
      // the shape's.
      if (!list) list = layer_noise_list(probe_layer, kind, layer != probe_layer ? layer : 0);
      if (list != first_list) hard_trim(job, list);
      if (net_noise_flag(net)) budget_trim(job, list, net, probe_layer);
    }
    if (all_dead(*head)) return 1;
  }
  return all_dead(*head) ? 1 : 0;
}

}  // namespace

bool noise_entry_hard(const segment_rule_entry* e) { return e->weight <= 0.0; }

segment_rule_entry* noise_rule_list(const shape_typ* shape, const net_typ* a, const net_typ* b, int kind, int layer) {
  if (!shape || (kind != kSegmentParallel && kind != kSegmentTandem)) return nullptr;
  if (class_pair_rules_exist && a && b)
    if (segment_rule_entry* l = class_pair_rule_for_nets(a, b, kind, layer)) return l;
  // Filling the rule cache leaves the shape as it is.
  if (const rule_typ* cached = const_cast<shape_typ*>(shape)->currentRules()) {
    segment_rule_entry* l = kind == kSegmentTandem ? cached->tandem_segments : cached->parallel_segments;
    if (l) return l;
  }
  if (shape->objKind() == OBJ_WIRE && shape->wire()) return wire_segment_list(shape->wire(), kind, nullptr);
  if (shape->objKind() == OBJ_TERM && shape->term()) return net_segment_list(shape->term()->net(), layer, kind, nullptr);
  return nullptr;
}

int32_t noise_step_gap(const shape_typ* shape, int32_t overlap, int kind) {
  if (!shape || overlap <= 0) return 0;
  const net_typ* net = shape_net(shape);
  const segment_rule_entry* list = noise_rule_list(shape, net, net, kind, shape->zlo);
  if (!list) return 0;
  const segment_rule_entry* previous = nullptr;
  for (const segment_rule_entry* e = list; e; e = e->next) {
    if (!hard_with_length(e)) continue;
    const int32_t c = std::max(e->length, e->gap);
    if (overlap == c) return e->gap;
    if (overlap > c) {
      const segment_rule_entry* follower = previous ? previous->next : e;
      const int32_t g = follower ? follower->gap : 0;
      return e == list ? g + 1 : g;
    }
    previous = e;
  }
  return previous && previous->next ? previous->next->gap : 0;
}

int32_t noise_required_gap(const shape_typ* p, const shape_typ* q, int kind) {
  if (!p || !q) return 0;
  const int o = segment_orientation(p);
  int32_t overlap = 0;
  if (o && o == segment_orientation(q)) {
    overlap = o == 2 ? std::min(p->xmax(), q->xmax()) - std::max(p->xmin(), q->xmin())
                     : std::min(p->ymax(), q->ymax()) - std::max(p->ymin(), q->ymin());
    overlap = std::max(overlap, 0);
  }
  int32_t g = noise_step_gap(p, overlap, kind);
  if (shape_net(q) != shape_net(p)) g = std::max(g, noise_step_gap(q, overlap, kind));
  return g;
}

bool has_hard_parallel_rule(const wire_typ* wire) {
  if (!wire || !irt_xtalk_checking()) return false;
  for (const segment_rule_entry* e = wire_segment_list(wire, kSegmentParallel, nullptr); e; e = e->next)
    if (hard_with_length(e)) return true;
  return false;
}

bool noise_relation(const net_typ* a, const net_typ* b) { return nets_can_couple(b, a); }

double segment_noise(const probe_noise_typ* record, const probe_typ* probe, const probe_typ* previous) {
  if (!record || !probe || !previous || !record->object) return 0.0;
  const auto* s = static_cast<const shape_typ*>(record->object);
  int64_t extent = 0;
  switch (probe->dir()) {
    case DIR_N: extent = static_cast<int64_t>(std::min(s->yhi, probe->yhi)) - std::max(s->ylo, previous->yhi); break;
    case DIR_S: extent = static_cast<int64_t>(std::min(s->yhi, previous->ylo)) - std::max(s->ylo, probe->ylo); break;
    case DIR_E: extent = static_cast<int64_t>(std::min(s->xhi, probe->xhi)) - std::max(s->xlo, previous->xhi); break;
    case DIR_W: extent = static_cast<int64_t>(std::min(s->xhi, previous->xlo)) - std::max(s->xlo, probe->xlo); break;
    default: return 0.0;
  }
  if (extent <= 0) return 0.0;
  return record->rate + std::trunc(static_cast<double>(extent) * record->rate);
}

double probe_noise_budget(probe_typ* probe, net_typ* net, const shape_typ* shape) {
  if (!probe || !net) return 0.0;
  for (const probe_noise_typ* r = probe->noise; r; r = r->next)
    if (r->net == net && r->object == shape) return r->budget;
  probe_typ* parent = probe->parentProbe();
  // A chain that has met no coupled shape yet has spent nothing.
  if (!parent || !parent->noise) return remaining_noise_budget(net);
  double noise = 0.0;
  const probe_typ* child = probe;
  // Only the probes that carry noise records continue the coupled run.
  for (const probe_typ* q = parent; q && q->noise; child = q, q = q->parentProbe()) {
    bool found = false;
    double best = 0.0;
    for (const probe_noise_typ* r = q->noise; r; r = r->next) {
      if (r->net != net) continue;
      best = found ? std::min(best, r->budget) : r->budget;
      found = true;
      noise += segment_noise(r, child, q);
    }
    if (found) return best - noise;
  }
  if (log_level > 1) {
    out_printf(" noise goof net %s\n", net->name ? net->name : "");
    rtrprb_print_probe("", probe);
    out_printf("backtrack\n");
    rtrprb_print_chain(probe);
  }
  return 0.0;
}

void link_probe(probe_typ* probe, probe_typ* next) {
  if (probe) probe->next = next;
}

namespace {
// Frees the probes that died; 1 when none is left.
int drop_dead(probe_typ** head) {
  // A probe's next points at the shape part, not at the probe itself: the
  // chain is mended through the last probe kept.
  probe_typ* kept = nullptr;
  for (probe_typ* p = *head; p;) {
    probe_typ* next = p->nextProbe();
    if (p->dead()) {
      if (kept) kept->next = next;
      else *head = next;
      p->next = nullptr;
      rtrprb_free_probe(p);
    } else {
      kept = p;
    }
    p = next;
  }
  return *head ? 0 : 1;
}

int trim_all_kinds(probe_typ** head, net_typ* routed) {
  // The gaps of the rules as last compiled: the checker's own copy is only
  // brought up to date when it checks.
  const segment_summary& limits = segment_rules_summary;
  const int layer = (*head)->zlo;
  if (limits.largest_parallel_gap >= 0 &&
      trim_kind(head, routed, kSegmentParallel, layer, limits.largest_parallel_gap))
    return 1;
  if (limits.largest_tandem_gap >= 0) {
    // The run of tandem neighbours around the probes' layer.
    int lo = layer, hi = layer;
    for (const layer_typ* l = layer_record(lo); l && l->adjacent_below && lo > 1 && layer - lo < design_layer_count;
         l = layer_record(lo))
      --lo;
    for (const layer_typ* l = layer_record(hi); l && l->adjacent_above && hi < design_layer_count &&
                                                 hi - layer < design_layer_count;
         l = layer_record(hi))
      ++hi;
    for (int z = lo; z <= hi; ++z)
      if (z != layer && trim_kind(head, routed, kSegmentTandem, z, limits.largest_tandem_gap)) return 1;
  }
  return 0;
}
}  // namespace

int trim_probe_list_for_noise(probe_typ** head, net_typ* routed) {
  if (!head || !*head) return 1;
  if (!routed) return 0;
  // A shielding layer between two layers stops their coupling; the table
  // is made once per design, on first use.
  build_layer_coupling_table();
  trim_all_kinds(head, routed);
  return drop_dead(head);
}

int trim_probes_for_noise() {
  const int empty = trim_probe_list_for_noise(&maze.child_head, router_current_net);
  maze.child_tail = maze.child_head;
  while (maze.child_tail && maze.child_tail->next) maze.child_tail = maze.child_tail->nextProbe();
  return empty;
}
