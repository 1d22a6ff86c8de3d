/*
 * Measures the coupling between routed wires, and pins where they are included, against parallel
 * and tandem segment rules and per-net noise limits, and writes the crosstalk report. Callers
 * first refresh the limits with compute_crosstalk_limits and set the shared measure context; the
 * net, wire and shape walks then find neighbours in the zone index and hand each coupled stretch
 * to a segment test or a noise sum. Noise is charged against a per-net budget that start_budget
 * opens and that falls below zero when the limit is exceeded. The whole-design check measures a
 * net first, and if it is over its limit walks it again to mark and print the worst contributions.
 * The noise mode picks the model: single stretches, coupled runs in mode 1, a capacitance ratio in
 * mode 2, or the separate noise table check from mode 3 up. The context, budgets, records and
 * markers are file-wide state, so one measurement must finish before another starts.
 */
#include "checks/crosstalk.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/check_settings.h"
#include "checks/connection_order.h"
#include "checks/report_output.h"
#include "checks/rule_listing.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/wire_runs.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/design_zoning.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "database/electrical_units.h"
#include "runtime/display_hooks.h"
#include "database/routing/pair_rules.h"
#include "rules/class_pair_rules.h"
#include "rules/key_views.h"
#include "rules/layer_rules.h"
#include "rules/noise_tables.h"
#include "rules/program_settings.h"
#include "database/rule_holders.h"
#include "database/parasitics.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "rules/segment_rules.h"
#include "runtime/assertions.h"
#include "selection/selection.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/work_files.h"

// Result of the last whole-design check in the modes counted here. It is zeroed before the limits
// are tested, so a design with no active limits leaves 0 and not an old count.
int crosstalk_violation_count = 0;

namespace {

// -- settings and limits -------------------------------------------------------------------

// The report and coupling settings are the "set" command's own: kept where
// it keeps them, so what a user sets is what the check reads.
int default_net_coupling() { return settings.default_net_coupling; }
// Zero or less means no cap on the sorted list; set_crosstalk_option stores any negative value as
// -1.
int report_max_shapes() { return settings.crosstalk_report_max_shapes; }
bool sort_report() { return settings.sort_crosstalk_report != 0; }
// A snapshot taken by compute_crosstalk_limits. The measuring functions read it without refreshing
// it, so it has to be recomputed after a rule change. A negative gap switches that kind of
// coupling off.
crosstalk_limits limits;

// Under root-sum-square the budgets and the context's noise limit hold squared noise. Code that
// reads either has to ask this first and take the root before printing.
bool rss() { return design_check_settings.noise_accumulation == 1; }
// With stairstep the weight of the deciding entry is used as it stands; otherwise it is
// interpolated between the entries on both sides of the measured gap.
bool stairstep() { return design_check_settings.noise_calculation == 1; }

// The design's own rule when there is one, else the built-in default, so the result can be
// dereferenced.
const rule_typ* pcb_level_rule() { return pcb_design_rule ? pcb_design_rule : &design_default_rule(); }

// The entries that apply to a wire or a terminal's net on a layer, looked
// up where the rules keep them as given, so a rule changed since the last
// compilation is seen at once.
const segment_rule_entry* wire_entries(const wire_typ* w, int kind) { return wire_segment_list(w, kind, nullptr); }

const segment_rule_entry* net_entries(const net_typ* n, int layer, int kind) {
  return net_segment_list(n, layer, kind, nullptr);
}

// A wire brings its own entries and the layer argument is not used for it; a terminal has none of
// its own, so its net's entries on the layer stand in.
const segment_rule_entry* shape_entries(const shape_typ* s, const net_typ* n, int layer, int kind) {
  return s->objKind() == OBJ_WIRE ? wire_entries(s->wire(), kind) : net_entries(n, layer, kind);
}

// A tandem run reaches only layers of the same unparted run of routing
// layers (marked when the limits are computed).
bool couples_below(int layer) { return layer_rules_of(layer).adjacent_below; }
// Used together with couples_below to walk outward one layer at a time. The walk ends at the first
// layer that does not reach on, so a tandem search cannot jump over a break in the stack.
bool couples_above(int layer) { return layer_rules_of(layer).adjacent_above; }

// The design's layer noise weights, with the stack's own coupling where it
// gave none; 0 or less means the two layers do not couple.
double layer_noise_weight(int victim_layer, int aggressor_layer) {
  return layer_coupling(victim_layer, aggressor_layer);
}

// -- measurement context and net state -------------------------------------------------

struct measure_context {
  // Null for a silent measurement; the counting is the same with or without it.
  FILE* file = nullptr;
  // Nonzero only in the report pass of a net that is over its limit. It then restricts the walk to
  // the reported shapes and lifts the marker test on already marked pairs. Squared under
  // root-sum-square.
  double noise_limit = 0.0;
  // At 1 or more a hit places a marker, and noise is reported without being charged. At 0 or -1
  // noise is charged to the victim's budget and no marker is made.
  int mode = 0;
  // Also notes the nets with a noise limit that the measured shapes disturb, so that the caller
  // can measure those nets afterwards.
  bool collect = false;
  // Ends a shape's neighbour search at its first hit, for callers that need to know whether there
  // is a violation and not how many.
  bool stop_first = false;
  // Makes the noise sums return 1 as soon as the budget falls below zero, and lets the wire and
  // net walks stop there. Without it a charging pass returns 0 however far the budget is
  // overdrawn.
  bool stop_exceeded = false;
} ctx;
// The report pass skips contributions quieter than this. It is compared with plain noise, not its
// square, and is set from the last contribution mark_worst_contributions had to give back.
double report_threshold = 0.0;

// What is left of each net's noise limit; negative means the limit is exceeded. Under
// root-sum-square the remainder is squared until net_noise_budget takes the root.
std::unordered_map<const net_typ*, double> budgets;
// Under root-sum-square: the running noise each aggressor net has put into
// the victim being measured.
std::unordered_map<const net_typ*, double> aggressor_sums;
// Filled while the context collects, each net once. A pass that walks this list has to run with
// collecting off, or it would append to the vector it is iterating.
std::vector<net_typ*> disturbed_nets;
// The victim shapes whose noise the report of a net over its limit lists:
// those that carry the contributions without which it would be within it.
// Filled and emptied within one whole-design check, so no shape it names
// can have been freed meanwhile.
std::unordered_set<const shape_typ*> noise_reported;

// Creates a zero entry for a net not seen before. The reference stays valid while other nets are
// added, since an unordered_map does not move its elements.
double& budget_of(const net_typ* n) { return budgets[n]; }
// A null net and a limit of zero or less both mean the net is not judged for noise.
bool has_noise_limit(const net_typ* n) { return n && net_max_noise(n) > 0.0; }

// -- the noise recorder ------------------------------------------------------------------

struct noise_data {
  // The shapes are borrowed, not owned. The records serve one net's pass and are cleared before
  // the next net is measured.
  shape_typ* victim;
  shape_typ* aggressor;
  double noise;
  // rule_gap comes from the deciding rule entry, while gap and length are what was measured.
  int32_t rule_gap, gap, length;
  int kind;
};
// Contributions are recorded only while both flags are set: open spans the whole-design check,
// active spans a single pass from recorder_clear to recorder_sort. Measurements made by the
// single-wire checks therefore leave no records.
struct noise_recorder {
  FILE* file = nullptr;
  bool open = false, active = false;
  std::vector<noise_data> records;
} recorder;

// -- markers -----------------------------------------------------------------------------

struct talk_marker {
  // Owned by the list below. The marker's shape is also entered in the zone index, so it has to
  // leave the index before the marker is deleted.
  crosstalk_penalty* marker;
  int kind;
};
// Kept after the check ends so that the markers can be shown; the next whole-design check of this
// model, or a call to clear_talk_markers, removes them.
std::vector<talk_marker> talk_markers;

// Null for a missing shape, for a shape without an owning object, and for one whose object cannot
// carry a net; the last case is also reported as a failed assertion. Callers treat null as a
// neighbour to skip.
net_typ* owner_net(const shape_typ* s) {
  if (!s || !s->p_object) return nullptr;
  if (!s->canHaveNet()) {
    report_expected_not_true("crosstalk", __LINE__, "canHaveNet()");
    return nullptr;
  }
  return s->getNet();
}

// One shield wire can serve two nets, so both are compared. Callers ask in both directions,
// because either the victim or the neighbour may be the shield.
bool shields(const shape_typ* s, const net_typ* net) {
  if (!s || s->objKind() != OBJ_WIRE || !s->wire() || s->wire()->shieldKind() != 1) return false;
  return wire_shield_net(s->wire()) == net || wire_shield_net2(s->wire()) == net;
}

// The two members of one pair run side by side on purpose: two wires of one
// pair never disturb each other, and where a pin takes part the pair is
// known only by its nets, so two nets of one group do not.
bool same_pair_or_group(const shape_typ* s, const shape_typ* u, const net_typ* victim, const net_typ* aggressor) {
  if (s->objKind() == OBJ_WIRE && u->objKind() == OBJ_WIRE) return dp_same_pair_id(s->wire(), u->wire());
  return dp_same_group(victim, aggressor);
}

// Limits pins in the measurement to metal, pin and SMD nodes; other terminals neither disturb nor
// are disturbed.
bool measured_terminal(const shape_typ* s) {
  if (s->objKind() != OBJ_TERM || !s->term()) return false;
  const int node = s->term()->node();
  return node == METAL || node == PIN || node == SMD;
}

// The orientation class of a path; 0 for none.
int orientation(const shape_typ* s) { return line_orientation(s->dir(), 0); }

// Rounds half a width up for the non-negative sizes used here, 5 giving 3 and 4 giving 2, so an
// odd diameter is never taken too narrow.
int32_t ceil_half(int32_t d) { return (d + 1) / 2; }

struct extent {
  // For a diagonal these are ranges of x+y and y-x and not of x and y. Distances in those units
  // are longer than real ones by the square root of two, which the callers divide out after
  // building the box.
  int32_t along_lo, along_hi, across_lo, across_hi;
};

// The along and across ranges of a shape for the orientation class.
extent extent_of(const shape_typ* s, int t) {
  // A shape that is not a path has no direction of its own, so its box is read along the axis the
  // class asks for: y for class 1, x for the others.
  if (s->shapeKind() != PATH) {
    if (t == 1) return {s->ylo, s->yhi, s->xlo, s->xhi};
    return {s->xlo, s->xhi, s->ylo, s->yhi};
  }
  // Half the width expressed in x+y or y-x units. A diameter of 10 has a half width of 5, which
  // spans about 7.07 there and is rounded up, so the copper's edge is not understated.
  const int32_t half = ceil_times_sqrt2(ceil_half(s->diameter));
  switch (t) {
    // Along the run a path counts from end point to end point of its centre line, while across it
    // counts to the edges of its copper. The gap is thus edge to edge, and the rounded ends add no
    // coupled length.
    case 1: return {s->ymin(), s->ymax(), s->xlo, s->xhi};
    case 2: return {s->xmin(), s->xmax(), s->ylo, s->yhi};
    case 6: return {s->blo(), s->bhi(), s->xpt + s->ypt - half, s->xpt + s->ypt + half};
    case 5: return {s->alo(), s->ahi(), s->ypt - s->xpt - half, s->ypt - s->xpt + half};
    default: return {s->xlo, s->xhi, s->ylo, s->yhi};
  }
}

// Returns false when nothing new was marked, which segment_rule_check uses to leave the hit
// uncounted. A pair met again from its other side is thereby counted once in a marking pass.
bool add_talk_marker(shape_typ* a, shape_typ* b, int kind, int32_t length, int32_t gap, box_typ box) {
  // Parallel and tandem coupling use separate bits, so a shape marked for one kind can still be
  // marked for the other.
  const uint8_t bit = kind == kParallelCoupling ? 4 : 8;
  // The test is dropped in a noise report, where several contributions can fall on the same two
  // shapes and each may need its own marker.
  if (ctx.noise_limit <= 0.0 && (a->check_marks & bit) && (b->check_marks & bit)) return false;
  a->orCheckMarks(bit);
  b->orCheckMarks(bit);
  const int zlo = std::min(a->zlo, b->zlo), zhi = std::max(a->zhi, b->zhi);
  // The smallest side a marker may have: the wire-to-wire clearance of the lowest layer concerned,
  // else that of the design rule, else 0, which leaves the box as measured.
  int32_t m = 0;
  if (const layer_typ* l = layer_record(zlo); l && l->layer_rule && l->layer_rule->clearance[RULE_WIRE][RULE_WIRE] > 0)
    m = scaled(l->layer_rule->clearance[RULE_WIRE][RULE_WIRE]);
  else if (const rule_typ* r = pcb_level_rule(); r && r->clearance[RULE_WIRE][RULE_WIRE] > 0)
    m = scaled(r->clearance[RULE_WIRE][RULE_WIRE]);
  // Grows a range to m about its middle, the odd unit going to the high side. A range of 3 with m
  // of 8 is short by 5: the low end moves by 2 and the high end by 3, giving exactly 8.
  auto widen = [m](int32_t& lo, int32_t& hi) {
    const int32_t short_by = m - (hi - lo);
    if (short_by <= 0) return;
    const int32_t half = short_by >= 0 ? short_by / 2 : -((-short_by + 1) / 2);
    lo -= half;
    hi += short_by - half;
  };
  widen(box.xlo, box.xhi);
  widen(box.ylo, box.yhi);
  // Compared after widening, since two different thin boxes can become the same marker. The check
  // marks set above stay set even when the marker is refused.
  for (const talk_marker& t : talk_markers) {
    const shape_typ& s = t.marker->shape;
    if (t.kind == kind && s.xlo == box.xlo && s.ylo == box.ylo && s.xhi == box.xhi && s.yhi == box.yhi &&
        s.zlo == zlo && s.zhi == zhi)
      return false;
  }
  crosstalk_penalty* p = make_crosstalk_penalty(box.xlo, box.ylo, box.xhi, box.yhi, zlo, zhi, length, gap, kind, a, b);
  talk_markers.push_back({p, kind});
  // The zone index and the list now both refer to the marker, and clear_talk_markers undoes the
  // two together.
  zone_add_shape(&p->shape);
  return true;
}

// -- line printers ---------------------------------------------------------------------

double uu(int32_t v) {
  double d;
  to_user_units_d(v, &d);
  return d;
}

const char* layer_name(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && l->name ? l->name : "";
}

void print_crosstalk_shape(FILE* f, const shape_typ* s, bool with_net) {
  out_fprintf(f, " Layer %s", layer_name(s->zlo));
  const int k = s->shapeKind();
  out_fprintf(f, " %s", k == PATH ? "PATH     " : k == CIRCLE ? "CIRCLE   " : "RECTANGLE");
  // A path is printed by the two ends of its centre line, which it keeps in xpt, ypt and xsize,
  // ysize; the other kinds are printed by the corners of their box.
  int32_t x1 = k == PATH ? s->xpt : s->xlo, y1 = k == PATH ? s->ypt : s->ylo;
  int32_t x2 = k == PATH ? s->xsize : s->xhi, y2 = k == PATH ? s->ysize : s->yhi;
  // Both coordinates are exchanged together, so each printed point remains a real end of the
  // shape. Ordering x and y separately would print the wrong diagonal.
  if (x1 > x2 || y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  out_fprintf(f, " %7.3f %7.3f to %7.3f %7.3f", uu(x1), uu(y1), uu(x2), uu(y2));
  if (with_net) {
    const net_typ* n = owner_net(s);
    out_fprintf(f, " Net %s", n && n->name ? n->name : "");
  }
  out_fprintf(f, "\n");
}

// The limit and gap passed in are those of the rule entry that was broken; the overlap is the
// measured one. Both shapes follow with their nets, ends and classes.
void print_segment_violation(FILE* f, const shape_typ* a, const shape_typ* b, int32_t limit, int32_t gap,
                             int32_t length, int kind) {
  out_fprintf(f, "%s", kind & kTandemCoupling ? " Tandem  " : kind & kParallelCoupling ? " Parallel" : " Xtalk");
  out_fprintf(f, " Limit=%7.3f Gap=%7.3f Overlap=%7.3f\n", uu(limit), uu(gap), uu(length));
  for (const shape_typ* s : {a, b}) {
    const net_typ* n = owner_net(s);
    out_fprintf(f, "  Net %s", n && n->name ? n->name : "");
    if (s->objKind() == OBJ_WIRE && s->wire()) {
      // A segment rule judges the run pin to pin, so the run's ends name it,
      // not the ends of the one wire that holds the shape.  The run is
      // collected without the guide mark the marked walk would move, so a
      // report leaves the wiring's marks as the router set them.
      term_typ* from = nullptr;
      term_typ* to = nullptr;
      count_super_terms(collect_wire_run(s->wire(), 0), &from, &to);
      // If either end of the run cannot be found, both are taken from the wire itself, so the line
      // never mixes an end of the run with an end of the wire.
      if (!from || !to) {
        from = s->wire()->termFrom();
        to = s->wire()->termTo();
      }
      out_fprintf(f, " From ");
      print_object_line(f, from);
      out_fprintf(f, " To ");
      print_object_line(f, to);
    } else if (s->objKind() == OBJ_TERM) {
      out_fprintf(f, " PIN ");
      print_object_line(f, s->term());
    }
    if (n && n->classes) {
      out_fprintf(f, " Class");
      for (const link_typ* l = n->classes; l; l = l->next)
        out_fprintf(f, " %s", static_cast<const net_class_typ*>(l->item)->name);
    }
    print_crosstalk_shape(f, s, false);
  }
}

void print_noise_contribution(FILE* f, const shape_typ* victim, const shape_typ* aggressor, int32_t rule_gap,
                              int32_t gap, int32_t length, double noise, int kind) {
  out_fprintf(f, "%s", kind & kTandemCoupling     ? "         Tandem  "
                       : kind & kParallelCoupling ? "         Parallel"
                                                  : "         Xtalk   ");
  out_fprintf(f, " Rule_Gap=%7.3f Actual_Gap=%7.3f Overlap=%7.3f Noise=%05.3f\n", uu(rule_gap), uu(gap), uu(length),
              noise);
  out_fprintf(f, "           ");
  print_crosstalk_shape(f, victim, true);
  out_fprintf(f, "           ");
  print_crosstalk_shape(f, aggressor, true);
}

// -- segment and noise rules -------------------------------------------------------------

// The segment (or noise) entries of the list in reverse order: the rule
// lists run by descending gap, so these run from the smallest gap up.
std::vector<const segment_rule_entry*> collect_entries(const segment_rule_entry* entries, bool noise_wanted) {
  std::vector<const segment_rule_entry*> out;
  // A positive weight is what tells a noise entry from a segment entry in the shared list.
  // Inserting at the front does the reversing: gaps given as 30, 20, 10 come out as 10, 20, 30.
  for (const segment_rule_entry* e = entries; e; e = e->next)
    if ((e->weight > 0.0) == noise_wanted) out.insert(out.begin(), e);
  return out;
}

// The first entry that fits has the smallest gap covering the measured one, and it alone decides.
// With entries of gap 10, limit 100 and gap 20, limit 50, two shapes 12 apart over 80 pass the
// first, since 10 is less than 12, and break the second, since 80 exceeds 50. An entry whose gap
// is not below the overlap is skipped too.
int segment_rule_check(shape_typ* s, shape_typ* other, const segment_rule_entry* entries, int32_t length,
                       int32_t gap, const box_typ& box, int kind) {
  const segment_rule_entry* hit = nullptr;
  for (const segment_rule_entry* e : collect_entries(entries, false))
    if (e->length >= 0 && e->length < length && e->gap < length && e->gap >= gap) {
      hit = e;
      break;
    }
  if (!hit) return 0;
  // A refused marker means the pair is already reported, so the hit is neither printed nor
  // counted. This step has to precede the printing.
  if (ctx.mode >= 1 && !add_talk_marker(s, other, kind, hit->length, hit->gap, box)) return 0;
  if (ctx.file) print_segment_violation(ctx.file, s, other, hit->length, hit->gap, length, kind);
  return 1;
}

// Finds the weight for the gap, multiplies it by the coupled length and the layer weight, and then
// records, reports or charges the result. The return value is a count in a report pass and a stop
// signal in a charging pass.
int add_noise(const net_typ* victim, shape_typ* s, shape_typ* other, int victim_layer, int search_layer,
              const segment_rule_entry* entries, int32_t length, int32_t gap, const box_typ& box, int kind) {
  const double w = layer_noise_weight(victim_layer, search_layer);
  // Layers that do not couple contribute nothing, whatever the entries say.
  if (w <= 0.0) return 0;
  // The noise entries from the smallest gap up.
  const segment_rule_entry* previous = nullptr;
  // Equal to the measured gap until an entry has been passed over. The interpolation tests for
  // that equality, so the first usable entry keeps its own weight when nothing precedes it.
  int32_t previous_gap = gap;
  const segment_rule_entry* used = nullptr;
  double weight = 0.0;
  for (const segment_rule_entry* e : collect_entries(entries, true)) {
    if (e->length < 0 || e->length >= length || e->gap >= length || e->gap < gap) {
      previous = e;
      previous_gap = e->gap;
      continue;
    }
    used = e;
    weight = e->weight;
    // With weight 0.4 at gap 10 and 0.2 at gap 20, a measured gap of 15 gives 0.4 - 0.2 * 5 / 10 =
    // 0.3, while stairstep would take 0.2. The test on the two entry gaps keeps the division from
    // being by zero.
    if (!stairstep() && previous && previous_gap != gap && e->gap != previous_gap)
      weight = previous->weight +
               (e->weight - previous->weight) * static_cast<double>(gap - previous_gap) / (e->gap - previous_gap);
    break;
  }
  if (!used) return 0;
  const double noise = weight * length * w;
  if (noise == 0.0) return 0;
  // Recorded before the report branch returns, so the second pass of a sorted report also collects
  // contributions below the threshold.
  if (recorder.open && recorder.active)
    recorder.records.push_back({s, other, noise, used->gap, gap, length, kind});
  // A report pass leaves here before the budget is touched. That keeps the measured budget intact
  // for the actual noise printed in the summary.
  if (ctx.mode >= 1) {
    if (noise < report_threshold) return 0;
    add_talk_marker(s, other, kind, used->length, used->gap, box);
    if (ctx.file && !sort_report()) print_noise_contribution(ctx.file, s, other, used->gap, gap, length, noise, kind);
    return 1;
  }
  double& budget = budget_of(victim);
  // Contributions of one aggressor net add up plainly and the nets' sums are combined by squares,
  // so what is charged is the growth of that net's square. A net already at 3 that adds 1 takes 16
  // - 9 = 7 off the budget.
  if (rss()) {
    double& sum = aggressor_sums[owner_net(other)];
    budget -= (noise + sum) * (noise + sum) - sum * sum;
    sum += noise;
  } else {
    budget -= noise;
  }
  // Returns 1 just when the caller wants to stop at an exceeded limit; a full measurement gets 0
  // and reads the budget afterwards.
  return ctx.stop_exceeded && budget < 0.0 ? 1 : 0;
}

// The candidates of a victim on the search layer within the window.
std::vector<shape_typ*> candidates(const box_typ& window, int layer) {
  std::vector<shape_typ*> out;
  ZoneSearch* z = zone_search_box(window.xlo, window.ylo, window.xhi, window.yhi, layer, 0, 0);
  while (shape_typ* s = zone_search_next(z)) {
    if (s->objKind() == OBJ_WIRE) {
      if (!s->wire()) continue;
    } else if (!(pins_in_crosstalk() && measured_terminal(s))) {
      // Drops the markers themselves and any other object in the index that is neither a wire nor
      // a pin to be measured.
      continue;
    }
    out.push_back(s);
  }
  z->release();
  return out;
}

// The coupled length along a view's side: a path that runs along the side
// couples over its centre line, anything else over its box.
void along_range(const shape_typ* s, bool along_x, int32_t& lo, int32_t& hi) {
  // Along-x views ask for orientation 2 and the others for orientation 1. A rectangle, or a path
  // running across the view, is taken by its box.
  if (s->shapeKind() == PATH && orientation(s) == (along_x ? 2 : 1)) {
    lo = along_x ? s->xmin() : s->ymin(), hi = along_x ? s->xmax() : s->ymax();
    return;
  }
  lo = along_x ? s->xlo : s->ylo, hi = along_x ? s->xhi : s->yhi;
}

// Parallel noise with shielding: only what the shape sees out of its sides
// disturbs it, so a neighbour behind another shape adds nothing over the
// stretch where it is hidden.  A path does not look out of its ends.
int shielded_parallel_noise(shape_typ* s, int32_t max_gap, int layer) {
  // Unsupported shapes return 0 and count as quiet. The result has the same double meaning as
  // add_noise: hits in a report pass, a stop signal in a charging one.
  const int k = s->shapeKind();
  if (k != PATH && k != RECTANGLE) return 0;
  if (s->objKind() == OBJ_TERM && !(pins_in_crosstalk() && measured_terminal(s))) return 0;
  if (s->objKind() != OBJ_WIRE && s->objKind() != OBJ_TERM) return 0;
  // A shape that is not in the index may have an outdated direction and box, so both are rebuilt
  // from its points. An indexed shape is left alone, because its box is the one it is indexed by.
  if (k == PATH && !s->zoned()) {
    s->setDirFromPoints();
    s->updateBox();
  }
  const int t = k == PATH ? orientation(s) : 0;
  // The four views look along the axes, so diagonal paths get no shielded measurement.
  if (k == PATH && t != 1 && t != 2) return 0;
  const net_typ* victim = owner_net(s);
  if (!victim || victim->isPower()) return 0;
  int count = 0;
  for (int view : {KEYVIEW_UP, KEYVIEW_DOWN, KEYVIEW_RIGHT, KEYVIEW_LEFT}) {
    const bool along_x = view == KEYVIEW_UP || view == KEYVIEW_DOWN;
    // A horizontal path looks up and down, a vertical one left and right, and a rectangle, with t
    // at 0, in all four directions.
    if ((t == 2 && !along_x) || (t == 1 && along_x)) continue;
    int32_t victim_lo, victim_hi;
    along_range(s, along_x, victim_lo, victim_hi);
    keyview_typ* seen = find_visible_net_shapes(s, view, max_gap, layer);
    // The view's intervals are whole units that follow one another: where
    // one shape takes over from another, the shape's own range tells the
    // boundary, so each inner end is taken one unit out and then clipped.
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    // The outermost ends seen in this view. They are real limits of the view and must not be
    // pushed outward like the inner ends below.
    for (keyview_typ* v = seen; v; v = v->next) lowest = std::min(lowest, v->lo), highest = std::max(highest, v->hi);
    for (keyview_typ* v = seen; v; v = v->next) {
      shape_typ* u = v->shape;
      if (!u || u->p_object == s->p_object) continue;
      if (u->objKind() == OBJ_WIRE ? !u->wire() : !(pins_in_crosstalk() && measured_terminal(u))) continue;
      // What is seen hides what lies behind it, but couples only as the
      // window measure lets it: a path running the victim's way, or a
      // rectangle.
      const bool u_path = u->shapeKind() == PATH;
      if (u_path ? orientation(u) != (t ? t : orientation(u)) || orientation(u) > 2 : u->shapeKind() != RECTANGLE)
        continue;
      // The view's strip starts one unit off the side.
      const int32_t gap = v->gap + 1;
      if (gap > max_gap) continue;
      int32_t other_lo, other_hi;
      along_range(u, along_x, other_lo, other_hi);
      // Say one neighbour ends at 50 where the next begins, and the view gives 0 to 49 and 50 to
      // 100. The first is extended to 50; the second starts at 49 and is clipped back to its own
      // 50. Both then couple over exactly 50 units.
      const int32_t start = v->lo == lowest ? v->lo : v->lo - 1, end = v->hi == highest ? v->hi : v->hi + 1;
      const int32_t lo = std::max({start, victim_lo, other_lo}), hi = std::min({end, victim_hi, other_hi});
      const int32_t length = hi - lo;
      if (length < 1) continue;
      const net_typ* aggressor = owner_net(u);
      if (!aggressor || aggressor == victim || aggressor->isPower()) continue;
      const bool victim_disturbed = nets_can_couple(victim, aggressor);
      // Coupling has a direction. A neighbour that cannot disturb this net is still kept when this
      // net can disturb it, because it may have to be collected below.
      if (!victim_disturbed && !nets_can_couple(aggressor, victim)) continue;
      if (same_pair_or_group(s, u, victim, aggressor)) continue;
      if (shields(u, victim) || shields(s, aggressor)) continue;
      if (ctx.collect && has_noise_limit(aggressor) &&
          std::find(disturbed_nets.begin(), disturbed_nets.end(), aggressor) == disturbed_nets.end())
        disturbed_nets.push_back(const_cast<net_typ*>(aggressor));
      // Fixed terminal shapes are let through in a collecting pass just to find the nets they
      // disturb; their own noise is not measured.
      if (ctx.collect && s->isFixedTermShape()) continue;
      if (!victim_disturbed || !has_noise_limit(victim)) continue;
      // The marker spans the gap between the side and the neighbour.
      box_typ box;
      // The box runs from the shape's side to the edge of the neighbour that is seen, in the order
      // x low, y low, x high, y high.
      switch (view) {
        case KEYVIEW_UP: box = {lo, s->yhi, hi, v->edge}; break;
        case KEYVIEW_DOWN: box = {lo, v->edge, hi, s->ylo}; break;
        case KEYVIEW_RIGHT: box = {s->xhi, lo, v->edge, hi}; break;
        default: box = {v->edge, lo, s->xlo, hi}; break;
      }
      // A rule between the two nets' classes takes the place of the neighbour's entries and is not
      // combined with them. Without one the disturbing side's entries decide.
      const segment_rule_entry* pair = class_pair_rule_for_nets(aggressor, victim, kParallelCoupling, layer);
      const segment_rule_entry* entries = pair ? pair : shape_entries(u, aggressor, layer, kParallelCoupling);
      count += add_noise(victim, s, u, layer, layer, entries, length, gap, box, kParallelCoupling);
      if (ctx.stop_first && count > 0) break;
    }
    // The list belongs to this function. The break on the first hit leaves just the inner loop, so
    // the list is freed on that path as well.
    free_visible_segments(seen);
    if (ctx.stop_first && count > 0) break;
  }
  return count;
}

// Measures one shape against everything on one layer within the gap. The victim and search layers
// are equal for parallel coupling and differ for tandem. In noise mode the stretch is charged, in
// any other mode it is tested against the segment rules.
int shape_layer_crosstalk(shape_typ* s, int32_t max_gap, int kind, int victim_layer, int search_layer, int mode) {
  const int k = s->shapeKind();
  if (k != PATH && k != RECTANGLE) return 0;
  if (s->objKind() == OBJ_TERM && !(pins_in_crosstalk() && measured_terminal(s))) return 0;
  if (s->objKind() != OBJ_WIRE && s->objKind() != OBJ_TERM) return 0;
  if (k == PATH && !s->zoned()) {
    s->setDirFromPoints();
    s->updateBox();
  }
  const int t = k == PATH ? orientation(s) : 0;
  // A path of no orientation class cannot be compared as a straight run and is left out.
  if (k == PATH && t == 0) return 0;
  box_typ window{s->xlo - max_gap, s->ylo - max_gap, s->xhi + max_gap, s->yhi + max_gap};
  if (t == 5 || t == 6) {
    // Moving a diagonal edge out by a distance shifts x and y by about 0.707 of it. A diameter of
    // 10 with a gap of 20 gives 25 * 0.707, about 17.7, so the window grows by 18 beyond the
    // centre line's ends.
    const int32_t o = ceil_times_half_sqrt2(ceil_half(s->diameter) + max_gap);
    window = {s->xmin() - o, s->ymin() - o, s->xmax() + o, s->ymax() + o};
  }
  const net_typ* victim = owner_net(s);
  if (!victim || victim->isPower()) return 0;
  // For a rectangle victim this value is not used: its extent is taken again below in the class of
  // each neighbouring path.
  const extent mine = extent_of(s, t == 0 ? 2 : t);
  int count = 0;
  for (shape_typ* u : candidates(window, search_layer)) {
    if (u->p_object == s->p_object) continue;
    const bool u_path = u->shapeKind() == PATH;
    // Paths couple just with paths of their own orientation. A rectangle couples with horizontal
    // and vertical paths and with other rectangles, but not with diagonals.
    if (u_path && t && orientation(u) != t) continue;
    if (u_path && !t && orientation(u) > 2) continue;
    if (!u_path && (t == 5 || t == 6)) continue;
    if (!u_path && u->shapeKind() != RECTANGLE) continue;
    const net_typ* aggressor = owner_net(u);
    if (!aggressor || aggressor == victim || aggressor->isPower()) continue;
    const bool victim_disturbed = nets_can_couple(victim, aggressor);
    const bool aggressor_disturbed = nets_can_couple(aggressor, victim);
    if (!victim_disturbed && !aggressor_disturbed) continue;
    if (same_pair_or_group(s, u, victim, aggressor)) continue;
    if (shields(u, victim) || shields(s, aggressor)) continue;

    int32_t length, gap;
    box_typ box;
    if (t == 0 && !u_path) {
      // Two rectangles: the larger overlap couples, the separation on the
      // other axis is the gap.
      const int32_t ox = std::min(s->xhi, u->xhi) - std::max(s->xlo, u->xlo);
      const int32_t oy = std::min(s->yhi, u->yhi) - std::max(s->ylo, u->ylo);
      // Rectangles that overlap on neither axis face each other only corner to corner and do not
      // couple.
      if (ox < 1 && oy < 1) continue;
      // With an x overlap of 40 and a y overlap of -6 the rectangles stand above one another: the
      // length is 40 and the gap 6. The box fills the space between the two facing sides.
      if (ox >= oy) {
        length = ox, gap = std::max(s->ylo, u->ylo) - std::min(s->yhi, u->yhi);
        box = {std::max(s->xlo, u->xlo), std::min(s->yhi, u->yhi), std::min(s->xhi, u->xhi), std::max(s->ylo, u->ylo)};
      } else {
        length = oy, gap = std::max(s->xlo, u->xlo) - std::min(s->xhi, u->xhi);
        box = {std::min(s->xhi, u->xhi), std::max(s->ylo, u->ylo), std::max(s->xlo, u->xlo), std::min(s->yhi, u->yhi)};
      }
    } else {
      // At least one of the two is a path here, and its class sets the axis along which both are
      // measured.
      const int cls = t ? t : orientation(u);
      const extent v = t ? mine : extent_of(s, cls);
      const extent o = extent_of(u, cls);
      length = std::min(v.along_hi, o.along_hi) - std::max(v.along_lo, o.along_lo);
      gap = std::max(v.across_lo, o.across_lo) - std::min(v.across_hi, o.across_hi);
      const int32_t along_lo = std::max(v.along_lo, o.along_lo), along_hi = std::min(v.along_hi, o.along_hi);
      // The lower value is the near edge of one shape and the upper the near edge of the other, so
      // the box lies between them. When the shapes overlap across the run the two come out
      // reversed and are put in order below.
      const int32_t across_lo = std::min(v.across_hi, o.across_hi), across_hi = std::max(v.across_lo, o.across_lo);
      if (cls == 1) box = {across_lo, along_lo, across_hi, along_hi};
      else if (cls == 2) box = {along_lo, across_lo, along_hi, across_hi};
      else {
        // Diagonal: the corners (a, b) of the coupled region back in x, y.
        const int32_t a_lo = cls == 5 ? along_lo : across_lo, a_hi = cls == 5 ? along_hi : across_hi;
        const int32_t b_lo = cls == 5 ? across_lo : along_lo, b_hi = cls == 5 ? across_hi : along_hi;
        box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t a : {a_lo, a_hi})
          for (int32_t b : {b_lo, b_hi}) {
            // Turns a = x+y and b = y-x back into a point: a of 10 and b of 4 give y = 7 and x =
            // 3. The box encloses the four corners so found.
            const int32_t y = (a + b) / 2, x = a - y;
            box.xlo = std::min(box.xlo, x), box.xhi = std::max(box.xhi, x);
            box.ylo = std::min(box.ylo, y), box.yhi = std::max(box.yhi, y);
          }
        // Brings the sum and difference units back to real distance, rounding up: 100 becomes 71.
        // This must follow the box, which needs the unscaled values.
        length = static_cast<int32_t>(std::ceil(length * 0.7071067811865475));
        gap = static_cast<int32_t>(std::ceil(gap * 0.7071067811865475));
      }
    }
    // Shapes that overlap across the run, as they can on different layers, have a gap of zero or
    // less and pass the gap test.
    if (length < 1 || gap > max_gap) continue;
    if (box.xlo > box.xhi) std::swap(box.xlo, box.xhi);
    if (box.ylo > box.yhi) std::swap(box.ylo, box.yhi);
    // The neighbour is collected even when its own side is not judged here. A new wire can push a
    // neighbouring net over its limit while its own net stays within bounds.
    if (ctx.collect && has_noise_limit(aggressor) &&
        std::find(disturbed_nets.begin(), disturbed_nets.end(), aggressor) == disturbed_nets.end())
      disturbed_nets.push_back(const_cast<net_typ*>(aggressor));
    if (ctx.collect && s->isFixedTermShape()) continue;

    // A class-pair rule between the two nets decides alone; otherwise each
    // side's own entries are applied, the neighbour's first.
    const segment_rule_entry* pair = class_pair_rule_for_nets(aggressor, victim, kind, search_layer);
    const segment_rule_entry* entries = pair ? pair : shape_entries(u, aggressor, search_layer, kind);
    if (mode == kMeasureNoise) {
      // Only this shape's net is charged. The neighbour's share is found when that net is measured
      // as the victim.
      if (victim_disturbed && has_noise_limit(victim))
        count += add_noise(victim, s, u, victim_layer, search_layer, entries, length, gap, box, kind);
    } else {
      count += segment_rule_check(s, u, entries, length, gap, box, kind);
    }
    if (ctx.stop_first && count > 0) break;
    // The same stretch is judged again with the roles exchanged and this shape's own entries. In a
    // marking pass add_talk_marker refuses the pair if the first test already marked it.
    if (mode != kMeasureNoise && !pair) {
      count += segment_rule_check(u, s, shape_entries(s, victim, victim_layer, kind), length, gap, box, kind);
      if (ctx.stop_first && count > 0) break;
    }
  }
  return count;
}

bool live(const wire_typ* w) { return w->state() != WIRE_DELETED && w->state() != WIRE_HIDDEN; }

// Opens the account for one net and drops the aggressor sums of the previous one, so it has to run
// before each net's charging pass. A limit of 5 becomes 25 under root-sum-square.
void start_budget(const net_typ* n) {
  const double max = net_max_noise(n);
  budget_of(n) = rss() ? max * max : max;
  aggressor_sums.clear();
}

// The noise of the net's live wires (and the given extra wire) into its budget.
int measure_net_noise(net_typ* n, wire_typ* extra) {
  // Returns nonzero when the limit is exceeded, provided the caller has set stop_exceeded in the
  // context; otherwise the answer is left in the budget.
  start_budget(n);
  int r = 0;
  if (get_noise_mode() == 1) {
    bool in_net = false;
    // The extra wire may already be in the net's list. Measuring it a second time would count its
    // noise twice, so it is added only when it was not found.
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) in_net |= w == extra;
    r = net_run_noise(n, true);
    // Must follow net_run_noise, which clears the run records as it starts; the extra wire's runs
    // are then weighed against those already recorded for the same aggressors.
    if (!r && extra && !in_net) r = wire_run_noise(extra);
    clear_net_noise_records();
    return r;
  }
  bool extra_seen = false;
  // The copper stays as it is while one net is measured.
  keyview_pour_scope pours;
  for (wire_typ* w = n->first_wire; w && !r; w = w->next_in_net) {
    if (!live(w)) continue;
    extra_seen |= w == extra;
    r = wire_crosstalk(w, kMeasureNoise);
  }
  if (!r && extra && !extra_seen) r = wire_crosstalk(extra, kMeasureNoise);
  return r;
}

}  // namespace

// -- settings ---------------------------------------------------------------------------------

void set_crosstalk_option(const char* name, int value) {
  // Names are compared without regard to case; a null or unknown name changes nothing.
  if (!name) return;
  if (strcasecmp(name, "crosstalk_report_max_shapes") == 0) settings.crosstalk_report_max_shapes = value < 0 ? -1 : value;
  else if (strcasecmp(name, "default_net_coupling") == 0) settings.default_net_coupling = value;
  else if (strcasecmp(name, "crosstalk_model") == 0) set_crosstalk_model(value);
  else if (strcasecmp(name, "sort_crosstalk_report") == 0) settings.sort_crosstalk_report = value != 0;
}
int get_default_net_coupling() { return default_net_coupling(); }
int get_crosstalk_report_max_shapes() { return report_max_shapes(); }
bool get_sort_crosstalk_report() { return sort_report(); }

// A negative setting means the user chose nothing, and the IC mode then decides.
bool parallel_shielding_on() {
  const int v = design_check_settings.parallel_crosstalk_shielding;
  return v < 0 ? is_ic_mode() : v != 0;
}
// Follows the same convention: negative leaves the choice to the IC mode, zero excludes pins and
// any other value includes them.
bool pins_in_crosstalk() {
  const int v = design_check_settings.include_pins_in_crosstalk;
  return v < 0 ? is_ic_mode() : v != 0;
}

void compute_crosstalk_limits() {
  // The three steps prepare the layer weights, the layer adjacency and the rule summary that the
  // measurement reads. The summary has to be made before its gaps are copied below.
  build_layer_coupling_table();
  mark_adjacent_layers();
  summarise_segment_rules();
  const segment_summary& summary = segment_rules_summary;
  // Starts from fresh limits, so the count of nets with a noise limit does not add to that of an
  // earlier call.
  limits = crosstalk_limits();
  limits.parallel_gap = summary.largest_parallel_gap;
  limits.tandem_gap = summary.largest_tandem_gap;
  // How many layers up and down a tandem search may reach. A negative setting gives 2 in IC mode
  // and 1 otherwise.
  limits.tandem_depth = summary.tandem_layers < 0 ? (is_ic_mode() ? 2 : 1) : summary.tandem_layers;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (has_noise_limit(n)) ++limits.noise_nets;
}

const crosstalk_limits& current_crosstalk_limits() { return limits; }

// -- coupling --------------------------------------------------------------------------------

bool nets_can_couple(const net_typ* victim, const net_typ* aggressor) {
  // The victim is disturbed only while it samples and the aggressor
  // switches; a net without windows leaves it to the default coupling.
  const time_window_typ* samples = net_coupling_windows(victim, true);
  // The roles are not interchangeable: the victim's sampling windows are set against the
  // aggressor's switching windows, so the answer can change when the nets are swapped.
  const time_window_typ* switches = net_coupling_windows(aggressor, false);
  if (!samples || !switches) return default_net_coupling() == 1;
  // Windows that merely touch count as meeting. A sample window of 10 to 20 is disturbed by
  // switching from 20 to 30, but not by switching from 5 to 9.
  for (const time_window_typ* v = samples; v; v = v->next)
    // The switch windows ascend by start: none after the first that starts
    // beyond the sample window can meet it.
    for (const time_window_typ* a = switches; a && a->start <= v->stop; a = a->next)
      if (a->stop >= v->start) return true;
  return false;
}

bool wire_couples_with_net(const wire_typ* w, const net_typ* n) {
  // Neither a missing wire nor a missing net couples, and a shield does not couple with a net it
  // shields.
  if (!w || !n) return false;
  if (w->shieldKind() == 1 && (wire_shield_net(w) == n || wire_shield_net2(w) == n)) return false;
  return nets_can_couple(w->net(), n);
}

// -- measurement -----------------------------------------------------------------------------

void set_measure_context(FILE* file, double noise_limit, int mode, bool collect, bool stop_first,
                         bool stop_exceeded) {
  // Replaces the whole context, so nothing from an earlier pass lingers. Each entry point must
  // call this before it measures.
  ctx.file = file;
  // Zero stays zero when squared, so the tests for a nonzero limit work under both ways of
  // summing.
  ctx.noise_limit = rss() ? noise_limit * noise_limit : noise_limit;
  ctx.mode = mode;
  ctx.collect = collect;
  ctx.stop_first = stop_first;
  ctx.stop_exceeded = stop_exceeded;
}

// Covers each layer the shape spans, first for parallel and then for tandem coupling. Any mode
// other than kMeasureNoise asks for the segment rules of both kinds, even when the value passed is
// kParallelCoupling.
int shape_crosstalk(shape_typ* s, int mode) {
  if (!s) return 0;
  if (!ctx.collect && s->isFixedTermShape()) return 0;
  // A report pass lists only the shapes the check found it must; a sorted
  // report lists every contribution in noise order.
  if (ctx.noise_limit != 0.0 && !noise_reported.count(s) && !(ctx.file && sort_report())) return 0;
  int count = 0;
  if (limits.parallel_gap >= 0)
    for (int i = s->zlo; i <= s->zhi; ++i)
      count += mode == kMeasureNoise && parallel_shielding_on()
                   ? shielded_parallel_noise(s, limits.parallel_gap, i)
                   : shape_layer_crosstalk(s, limits.parallel_gap, kParallelCoupling, i, i, mode);
  if (limits.tandem_gap >= 0)
    for (int i = s->zlo; i <= s->zhi; ++i) {
      // On layer 3 with a depth of 2 and an unbroken stack the range is 1 to 5, and layer 3 itself
      // is skipped because the parallel search has covered it.
      int j = i, k = i;
      for (int step = 0; step < limits.tandem_depth && couples_below(j); ++step) --j;
      for (int step = 0; step < limits.tandem_depth && couples_above(k); ++step) ++k;
      for (int n = j; n <= k; ++n)
        if (n != i) count += shape_layer_crosstalk(s, limits.tandem_gap, kTandemCoupling, i, n, mode);
    }
  return count;
}

int wire_crosstalk(wire_typ* w, int mode) {
  int sum = 0;
  for (shape_typ* s = w ? w->shape : nullptr; s; s = s->next) {
    sum += shape_crosstalk(s, mode);
    // In a stopping pass a nonzero sum already answers the question, so the remaining shapes are
    // not measured.
    if (ctx.stop_exceeded && sum) break;
  }
  return sum;
}

// Walks the wires by connection, then the wires left over, then the pins. In a noise report it
// first prints the net's heading, for which the budget of the preceding measuring pass must still
// be in place.
int net_crosstalk(net_typ* n, int mode) {
  if (ctx.file && ctx.noise_limit != 0.0) {
    const double max = net_max_noise(n);
    double actual = 0.0;
    if (rss()) {
      // The limit less the remaining budget is the noise used. With a limit of 5, held as 25, and
      // a budget of -11 this is 36, so the actual noise is 6.
      const double d = ctx.noise_limit - budget_of(n);
      actual = d > 0 ? std::sqrt(d) : 0.0;
    } else {
      actual = ctx.noise_limit - budget_of(n);
    }
    out_fprintf(ctx.file, " NET %s  Noise_Max=%05.3f  Actual_Noise=%05.3f\n", n->name ? n->name : "", max, actual);
    aggressor_sums.clear();
  }
  int count = 0;
  const auto measure = [&](wire_typ* w) {
    // A wire can lie on the paths of several connections. The visited flag lets it be measured
    // once, under the first connection that lists it.
    if (!w || w->visited()) return;
    w->setVisited(true);
    if (w->state() != WIRE_DELETED) count += wire_crosstalk(w, mode);
  };
  // The flags may be left over from another walk. A stale one would silently drop the wire from
  // the count.
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) w->setVisited(false);
  // Each connection's contributions stand under its own line, so the
  // wires are measured connection by connection.
  for (guide_typ* g = n->first_guides; g; g = g->next) {
    if (ctx.file && ctx.noise_limit != 0.0 && !sort_report()) {
      out_fprintf(ctx.file, "     FROM ");
      print_object_line(ctx.file, g->from);
      out_fprintf(ctx.file, " TO ");
      print_object_line(ctx.file, g->to);
      out_fprintf(ctx.file, "\n");
    }
    for (link_typ* l = get_path_list(g); l && !(ctx.stop_exceeded && count); l = l->next)
      measure(static_cast<wire_typ*>(l->item));
    if (ctx.stop_exceeded && count) break;
  }
  // A wire no connection lists (a stub left by an edit, a path not yet
  // rebuilt) still couples: it is measured after the connections, so the
  // count never depends on how complete the paths are.
  for (wire_typ* w = n->first_wire; w && !(ctx.stop_exceeded && count); w = w->next_in_net) measure(w);
  if (pins_in_crosstalk())
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == PIN || t->node() == SMD)
        for (shape_typ* s = t->shape; s; s = s->next) count += shape_crosstalk(s, mode);
  return count;
}

// Measures the net in full, without stopping early, and leaves the remainder for
// remaining_noise_budget. Nets without a noise limit are not walked.
void net_noise_budget(net_typ* n) {
  set_measure_context(nullptr, 0.0, 0, false, false, false);
  start_budget(n);
  if (net_max_noise(n) > 0.0) {
    if (get_noise_mode() == 1) {
      net_run_noise(n, true);
      clear_net_noise_records();
    } else {
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (live(w)) wire_crosstalk(w, kMeasureNoise);
    }
    // Turns the squared remainder back into plain noise. An overdrawn budget becomes 0 here,
    // whereas the plain sum leaves it negative.
    if (rss()) {
      const double b = budget_of(n);
      budget_of(n) = b > 0 ? std::sqrt(b) : 0.0;
    }
  }
}

// Looks the net up without creating an entry; a net that was never measured reads as 0. Under
// root-sum-square the value is in noise units only if net_noise_budget was the last to measure the
// net.
double remaining_noise_budget(const net_typ* n) {
  auto it = budgets.find(n);
  return it == budgets.end() ? 0.0 : it->second;
}

// Judges a wire in three stages and returns nonzero at the first that fails: the noise on its own
// net, the segment rules over that net's wires, and the noise on the nets it disturbs. The wire
// need not be in its net's list or in the zone index yet.
int check_wire_crosstalk(wire_typ* w) {
  if (!w || !w->shape || !limits.active() || !w->net()) return 0;
  if (!live(w)) {
    report_expected_not_true("crosstalk", __LINE__, "pwire->mark() == DELETEMARK || pwire->mark() == HIDDEN");
    return 0;
  }
  // A wire still being tried out may have shapes outside the index, whose directions and boxes are
  // not yet up to date.
  for (shape_typ* s = w->shape; s; s = s->next)
    if (!s->zoned()) {
      s->setDirFromPoints();
      s->updateBox();
    }
  net_typ* n = w->net();
  int r = 0;
  if (has_noise_limit(n)) {
    set_measure_context(nullptr, 0.0, 0, false, false, true);
    r = measure_net_noise(n, w);
    if (r) return r;
  }
  // Collecting is switched on only if some net has a noise limit, since the third stage has
  // nothing to do otherwise.
  set_measure_context(nullptr, 0.0, 0, limits.noise_nets > 0, true, true);
  disturbed_nets.clear();
  bool seen = false;
  {
    keyview_pour_scope pours;
    for (wire_typ* x = n->first_wire; x && !r; x = x->next_in_net) {
      if (!live(x)) continue;
      seen |= x == w;
      r = wire_crosstalk(x, kParallelCoupling);
    }
    // The wire under test is measured separately when the net's list did not contain it; otherwise
    // its own violations would be missed.
    if (!r && !seen) r = wire_crosstalk(w, kParallelCoupling);
  }
  if (!r && !disturbed_nets.empty()) {
    // Collecting has to be off from here on, because the loop below walks the very list that a
    // collecting pass extends.
    set_measure_context(nullptr, 0.0, 0, false, false, true);
    std::vector<shape_typ*> entered;
    // The disturbed nets find their aggressors through the zone index, so the wire must be in it
    // while they are measured. Only the shapes entered here are remembered.
    for (shape_typ* s = w->shape; s; s = s->next)
      if (!s->zoned() && zone_add_shape(s)) entered.push_back(s);
    for (net_typ* d : disturbed_nets)
      if (!d->isPower() && (r = measure_net_noise(d, nullptr)) != 0) break;
    // Runs after the early break too, so the index is left as it was found and shapes that were
    // already in it stay.
    for (shape_typ* s : entered) unzone_shape(s);
  }
  disturbed_nets.clear();
  return r;
}

int count_wire_crosstalk(wire_typ* w) {
  if (!w) return 0;
  if (!live(w)) {
    report_expected_not_true("crosstalk", __LINE__, "pwire->mark() == DELETEMARK || pwire->mark() == HIDDEN");
    return 0;
  }
  // Each neighbour search ends at its first hit, so the result tells how many searches found a
  // violation and not how many neighbours broke a rule.
  set_measure_context(nullptr, 0.0, 0, false, true, false);
  return wire_crosstalk(w, kParallelCoupling);
}

// -- markers ---------------------------------------------------------------------------------

shape_typ* first_talk_marker() { return talk_markers.empty() ? nullptr : &talk_markers.front().marker->shape; }
int count_talk_markers() { return static_cast<int>(talk_markers.size()); }

void clear_talk_markers() {
  for (talk_marker& t : talk_markers) {
    // The index must let go of the shape first, as the shape is part of the marker deleted on the
    // next line.
    unzone_shape(&t.marker->shape);
    delete t.marker;
  }
  talk_markers.clear();
}

// -- the whole-design check ---------------------------------------------------------------

namespace {

// Gives back the noise of the noisiest contributions until the net is
// within its limit: those are the ones the report pass marks and prints.
void mark_worst_contributions(net_typ* n, double max_noise) {
  // Kept when the net turns out to be within its limit. Otherwise it is lowered, record by record,
  // to the quietest contribution that still has to be shown.
  report_threshold = max_noise;
  // The noise is given back to a copy: the net's own budget keeps what was
  // measured, which the report prints as the net's actual noise.
  double budget = budget_of(n);
  if (budget >= 0.0) return;
  const bool show_all = get_ctrl_value("show_all_noise") > 0;
  // Relies on the records being sorted noisiest first. With a limit of 10 and contributions of 6,
  // 5 and 3 the budget is -4; giving back the 6 makes it 2, so that one alone is reported and the
  // threshold is 6.
  for (const noise_data& d : recorder.records) {
    noise_reported.insert(d.victim);
    report_threshold = d.noise;
    if (rss()) {
      double& s = aggressor_sums[owner_net(d.aggressor)];
      // The exact reverse of the charge in add_noise. An aggressor sum of 4 that loses 1 returns
      // 16 - 9 = 7 to the budget. It needs the sums of the measuring pass, which must not be
      // cleared before.
      const double s2 = s - d.noise;
      budget += s * s - s2 * s2;
      s = s2;
    } else {
      budget += d.noise;
    }
    // With the show_all_noise control above 0 the loop runs on, so the victims of all records are
    // reported and the threshold ends at the quietest one.
    if (budget >= 0.0 && !show_all) break;
  }
}

void recorder_clear() {
  recorder.records.clear();
  recorder.active = true;
}
void recorder_sort() {
  // The stable sort keeps contributions of equal noise in the order they were measured, so
  // repeated reports list them alike.
  std::stable_sort(recorder.records.begin(), recorder.records.end(),
                   [](const noise_data& a, const noise_data& b) { return a.noise > b.noise; });
  // Stops recording, so an unsorted report pass does not add its contributions to the list a
  // second time.
  recorder.active = false;
}
void recorder_print() {
  int printed = 0;
  const std::vector<int>& layers = settings.crosstalk_report_layers;
  for (const noise_data& d : recorder.records) {
    // Contributions on layers outside the chosen list are passed over before the cap is tested and
    // do not use it up. An empty list means all layers.
    if (!layers.empty() && std::find(layers.begin(), layers.end(), d.victim->zlo) == layers.end()) continue;
    if (report_max_shapes() > 0 && printed >= report_max_shapes()) break;
    print_noise_contribution(recorder.file, d.victim, d.aggressor, d.rule_gap, d.gap, d.length, d.noise, d.kind);
    ++printed;
  }
}

// Read from the nets themselves: the selection's counts are only as fresh
// as the last command.
bool net_flagged_selected() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) return true;
  return false;
}

}  // namespace

void clear_coupling_marks() {
  // Without this, pairs marked by an earlier check would be taken for already reported, and
  // add_talk_marker would refuse them.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED)
        for (shape_typ* s = w->shape; s; s = s->next) s->clearCheckMarks23();
}

int check_all_crosstalk(FILE* file, bool announce) {
  if (get_noise_mode() == 2) return check_all_capacitance_ratio(file, announce);
  // The noise tables have their own check, which prints what it finds; it
  // runs for a report only, so the whole-design check counts nothing here.
  if (get_noise_mode() >= 3) return file ? check_noise_margins(file, announce) : 0;
  // The old count, markers and marks go before the limits are tested, so a design whose rules were
  // removed does not keep the results of the previous check.
  crosstalk_violation_count = 0;
  clear_talk_markers();
  clear_coupling_marks();
  noise_reported.clear();
  compute_crosstalk_limits();
  // Leaves before the announcement, so no message is sent when there is nothing to check.
  if (!limits.active()) return 0;
  recorder = noise_recorder();
  recorder.file = file;
  recorder.open = true;
  // Both lists start with a filler at index 0, because the summary is sorted and read from index
  // 1.
  std::vector<double> summary_noise(1);
  std::vector<void*> summary_nets(1);
  const bool selected_only = net_flagged_selected();
  int count = 0;
  // The copper does not change while the nets are measured.
  keyview_pour_scope pours;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->isPower()) continue;
    // Unselected nets lose their printing but are still checked, marked and counted, so the total
    // does not depend on the selection.
    FILE* print = selected_only && !(n->flags & net_flags::kSelected) ? nullptr : file;
    // The net's connections are walked and printed: they are rebuilt first
    // where an edit or a tidy since left them behind the wiring.
    build_super(n);
    const double max = net_max_noise(n);
    if (max > 0.0) {
      // In the coupled-run model the net's runs are measured and the worst reported; its segment
      // rules are then checked in the usual way. The records are cleared because they belong to
      // this victim alone.
      if (get_noise_mode() == 1) {
        start_budget(n);
        set_measure_context(nullptr, 0.0, -1, false, false, false);
        net_run_noise(n, false);
        count += report_worst_runs(n, print, max);
        clear_net_noise_records();
        set_measure_context(print, 0.0, 1, false, false, false);
        count += net_crosstalk(n, kParallelCoupling);
        continue;
      }
      start_budget(n);
      // The mode of -1 keeps this first pass from making markers: it charges the budget and fills
      // the recorder, and the second pass does the reporting.
      set_measure_context(nullptr, 0.0, -1, false, false, false);
      recorder_clear();
      net_crosstalk(n, kMeasureNoise);
      recorder_sort();
      // Only a net over its limit is walked a second time. The sums are cleared just after the
      // give-back has used them.
      if (budget_of(n) < 0.0) {
        mark_worst_contributions(n, max);
        aggressor_sums.clear();
        set_measure_context(print, max, 1, false, false, false);
        const bool sorted = print && sort_report();
        // Recording is switched on again, so that the second pass gathers the contributions that
        // are sorted and printed after it.
        if (sorted) recorder_clear();
        count += net_crosstalk(n, kMeasureNoise);
        if (sorted) {
          recorder_sort();
          recorder_print();
          // Limit minus remainder is the noise used, taken as a root when the budget is held
          // squared.
          const double d = rss() ? max * max - budget_of(n) : max - budget_of(n);
          summary_noise.push_back(rss() ? (d > 0 ? std::sqrt(d) : 0.0) : d);
          summary_nets.push_back(n);
        }
      }
    }
    // The segment rules apply to each net, with or without a noise limit. The limit goes back to
    // zero so that the restriction to reported shapes does not carry over.
    set_measure_context(print, 0.0, 1, false, false, false);
    count += net_crosstalk(n, kParallelCoupling);
  }
  const int summary = static_cast<int>(summary_nets.size()) - 1;
  if (file && sort_report() && summary > 0) {
    shell_sort_values(false, summary, summary_noise.data(), summary_nets.data());
    out_fprintf(file, "\n Crosstalk Violation Summary ========================\n\n");
    for (int i = summary; i >= 1; --i) {
      const auto* n = static_cast<const net_typ*>(summary_nets[i]);
      out_fprintf(file, "   NET %s  Noise_Max=%05.3f  Actual_Noise=%05.3f\n", n->name ? n->name : "",
                  net_max_noise(n), summary_noise[i]);
    }
    out_fprintf(file, "\n");
  }
  if (announce) emit_message("xtalkViolatDetect", format_int(count));
  crosstalk_violation_count = count;
  if (announce && !talk_markers.empty()) repaint_view(2);
  // The records and the reported set hold pointers to shapes that later edits may free, so neither
  // outlives the check. The markers remain.
  recorder = noise_recorder();
  report_threshold = 0.0;
  noise_reported.clear();
  return count;
}

namespace {

bool has_own_items(const rule_typ& r) {
  // A saturation length of 0 counts as given; a noise limit of 0 does not.
  return r.max_noise > 0.0 || r.saturation_length >= 0 || r.parallel_segments || r.tandem_segments;
}

// The same items as the clauses of the rule command that sets them again.
int print_rule_clauses(FILE* f, const rule_typ& r) {
  int items = 0;
  if (r.max_noise > 0.0) ++items, out_fprintf(f, "(max_noise %.4f) \\\n", r.max_noise);
  if (r.saturation_length >= 0)
    ++items, out_fprintf(f, "(saturation_length %.4f) \\\n", report_length(r.saturation_length));
  const auto entries = [&](const segment_rule_entry* list, const char* kind) {
    // A length below zero means none was given and its clause is left out. In this form each entry
    // counts as an item.
    for (const segment_rule_entry* e = list; e; e = e->next, ++items) {
      if (e->weight > 0.0) {
        out_fprintf(f, "(%s_noise (gap %.4f)", kind, report_length(e->gap));
        if (e->length >= 0) out_fprintf(f, " (threshold %.4f)", report_length(e->length));
        // Weights are kept per database unit and printed per user unit: at a resolution of 1000 a
        // weight of 0.002 appears as 2.
        out_fprintf(f, " (weight %g)) \\\n", e->weight * current_resolution());
      } else {
        out_fprintf(f, "(%s_segment (gap %.4f)", kind, report_length(e->gap));
        if (e->length >= 0) out_fprintf(f, " (limit %.4f)", report_length(e->length));
        out_fprintf(f, ") \\\n");
      }
    }
  };
  entries(r.parallel_segments, "parallel");
  entries(r.tandem_segments, "tandem");
  return items;
}

// The four crosstalk items of one rule under the title, printed before the
// first of them.
int print_rule_items(FILE* f, const std::string& title, const rule_typ& r) {
  if (rule_command_form) return print_rule_clauses(f, r);
  int items = 0;
  // Called ahead of each item's line, so the title appears once and a rule without crosstalk items
  // prints nothing at all.
  auto item = [&] {
    if (items++ == 0) out_fprintf(f, "\n  %s\n", title.c_str());
  };
  if (r.max_noise > 0.0) {
    item();
    out_fprintf(f, "   Maximum Noise=%05.3f\n", r.max_noise);
  }
  if (r.saturation_length >= 0) {
    item();
    out_fprintf(f, "       Saturation Length=%05.3f\n", report_length(r.saturation_length));
  }
  const auto entries = [&](const segment_rule_entry* list, const char* head) {
    if (!list) return;
    item();
    for (const segment_rule_entry* e = list; e; e = e->next) {
      out_fprintf(f, "%s Gap=%7.3f Length=%7.3f", head, report_length(e->gap), report_length(e->length));
      if (e->weight > 0.0) out_fprintf(f, " Noise/Unit Length=%7.3f", e->weight * current_resolution());
      else out_fprintf(f, " Segment Rule");
      out_fprintf(f, "\n");
    }
  };
  entries(r.parallel_segments, "     Parallel");
  entries(r.tandem_segments, "       Tandem");
  return items;
}

}  // namespace

bool has_crosstalk_rules(const rule_typ* rule) {
  if (!rule) return false;
  if (has_own_items(*rule)) return true;
  // A rule with no items of its own still counts if one of its layer cells has some.
  for (const layer_rule_cell* cell = rule->layer_rules; cell; cell = cell->next)
    if (cell->rule && has_own_items(*cell->rule)) return true;
  return false;
}

int print_rule_set(FILE* file, const char* prefix, const char* name, const rule_typ* rule) {
  if (!file || !rule) return 0;
  const std::string title = std::string(prefix ? prefix : "") + (name ? name : "");
  int count = print_rule_items(file, title, *rule);
  // The rule command gives a layer's items no clause of their own: in the
  // command form they stay in the listing's lines.
  const bool command_form = rule_command_form;
  // The flag is global and print_rule_items reads it, so it is switched off for the layer cells
  // and restored below. An early return added between the two would leave it switched off.
  rule_command_form = false;
  for (const layer_rule_cell* cell = rule->layer_rules; cell; cell = cell->next) {
    if (!cell->rule) continue;
    const char* layer = report_layer_name(cell->layer);
    const std::string layer_title = layer && *layer ? title + " Layer " + layer + " Rules" : title;
    count += print_rule_items(file, layer_title, *cell->rule);
  }
  rule_command_form = command_form;
  return count;
}

namespace {

// One section of the rule listing: its heading, the rule sets its visit
// hands to the printer, and the none line when no set printed anything.
template <typename Visit>
bool print_crosstalk_section(FILE* f, const std::string& heading, const std::string& none, Visit visit) {
  out_fprintf(f, "%s", heading.c_str());
  int printed = 0;
  // The visit decides which rules belong to the section and names each of them; null rules are
  // passed over here, so the visits need not test for them.
  visit([&](const std::string& prefix, const std::string& name, const rule_typ* rule) {
    if (rule) printed += print_rule_set(f, prefix.c_str(), name.c_str(), rule);
  });
  if (printed == 0) out_fprintf(f, "%s", none.c_str());
  return printed > 0;
}

// Every crosstalk rule of the design, level by level; whether any was
// printed.
bool print_crosstalk_rule_sections(FILE* f) {
  using printer = std::function<void(const std::string&, const std::string&, const rule_typ*)>;
  const std::string kind = "PCB";
  // Combined with |= and not with ||, so each section is printed even after an earlier one has
  // found rules.
  bool any = false;
  any |= print_crosstalk_section(f, "\n " + kind + " Crosstalk Rules ================================\n",
                                 "  --  No " + kind + " Crosstalk Rules Defined --\n",
                                 [](const printer& print) { print("", "", &design_default_rule()); });
  any |= print_crosstalk_section(f, "\n Layer Crosstalk Rules ==============================\n",
                                 "  --  No Layer Crosstalk Rules Defined --\n", [](const printer& print) {
                                   for (int l = 1; l <= design_layer_count; ++l)
                                     print(" Layer ", report_layer_name(l), layer_own_rule(l));
                                 });
  any |= print_crosstalk_section(f, "\n Group_Set Crosstalk Rules ================================\n",
                                 "  --  No Group_Set Crosstalk Rules Defined --\n", [](const printer& print) {
                                   for (const group_set_typ* s = first_group_set(); s; s = s->next)
                                     if (!(s->flags & group_set_flag_bits::kDeleted))
                                       print(" Group_Set ", s->name ? s->name : "", s->rule);
                                 });
  any |= print_crosstalk_section(f, "\n Group Crosstalk Rules ================================\n",
                                 "  --  No Group Crosstalk Rules Defined --\n", [](const printer& print) {
                                   for (const group_typ* g = first_group(); g; g = g->next)
                                     if (!(g->flags & (group_flag_bits::kDeleted | group_flag_bits::kKindMask)))
                                       print(" Group ", g->name ? g->name : "", g->rule);
                                 });
  any |= print_crosstalk_section(f, "\n Net Crosstalk Rules ================================\n",
                                 "  --  No Net Crosstalk Rules Defined --\n", [](const printer& print) {
                                   for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
                                     print(" Net ", n->name ? n->name : "", n->own_rule);
                                 });
  // The classes with members, by class number.
  std::vector<const net_class_typ*> numbered(static_cast<size_t>(class_count()) + 1, nullptr);
  // Lets a class be looked up by number in the pair section. Slot 0 stays empty, and the first
  // class met keeps its number if another carries the same one.
  for (const net_class_typ* c = first_class(); c; c = c->next)
    if (c->nets && c->index > 0 && c->index < static_cast<int>(numbered.size()) && !numbered[c->index])
      numbered[c->index] = c;
  any |= print_crosstalk_section(f, "\n Class Crosstalk Rules ==============================\n",
                                 "  --  No Class Crosstalk Rules Defined --\n", [&](const printer& print) {
                                   for (const net_class_typ* c = first_class(); c; c = c->next)
                                     if (c->nets) print(" Class ", c->name ? c->name : "", c->rule);
                                 });
  any |= print_crosstalk_section(
      f, "\n Class to Class Crosstalk Rules ==================\n",
      "  --  No Class to Class Crosstalk Rules Defined --\n", [&](const printer& print) {
        const int n = static_cast<int>(numbered.size()) - 1;
        // Both orders of a pair are visited, since the rule from class 1 to class 2 can differ
        // from the rule from 2 to 1. A class paired with itself is included.
        for (int i = 1; i <= n; ++i)
          for (int j = 1; j <= n; ++j) {
            if (!numbered[i] || !numbered[j]) continue;
            const rule_typ* rule = read_pair_rule(i, j);
            // A rule shared by both orders is listed once.
            if (!rule || (j < i && read_pair_rule(j, i) == rule)) continue;
            print(" Class ", std::string(numbered[i]->name ? numbered[i]->name : "") + " to Class " +
                                 (numbered[j]->name ? numbered[j]->name : ""),
                  rule);
          }
      });
  return any;
}

}  // namespace

int report_xtalk(const char* destination, void* argument) {
  // Refused while the program is paused; 1 tells the caller that no report was made.
  if (pause_mode) {
    emit_message("nocmdPauseMode", "report crosstalk");
    return 1;
  }
  // For a window this function is handed to report_begin together with a temporary file name, and
  // nothing is written on this path.
  if (report_to_window(destination)) return report_begin("xtalk.tmp", "Crosstalk", report_xtalk, argument);
  FILE* f = report_open_file(destination, "$/xtalk.rpt", "w");
  if (!f) return 1;
  out_fprintf(f, " == Crosstalk Report =================================\n");
  // Asked of the rules as given: the compiled ones may not have caught up
  // with a rule command yet.
  compute_crosstalk_limits();
  if (!design_has_segment_rules() && limits.noise_nets == 0 && get_noise_mode() != 3) {
    out_fprintf(f, " *************************************************\n");
    out_fprintf(f, " ** No Crosstalk Segment or Noise Rules Defined **\n");
    out_fprintf(f, " *************************************************\n");
  } else if (print_crosstalk_rule_sections(f) || get_noise_mode() == 3) {
    // Reached only when the rule sections, which were printed while the condition was evaluated,
    // held at least one rule, or when the noise tables are in use.
    out_fprintf(f, "\n\n Crosstalk Violations ===============================\n");
    // Stand-in until the routing data are prepared after a load: the check
    // finds its neighbours in the zone index, so what the read left out of
    // it is zoned first.
    zone_whole_design();
    // The check reads the compiled rules (class pairs, class working rules).
    set_rules_for_wire(nullptr);
    update_selection_counts();
    const int n = check_all_crosstalk(f, true);
    if (n > 0) out_fprintf(f, " %d Crosstalk Violations Detected\n", n);
    else out_fprintf(f, "   No Crosstalk Detected\n");
    if (net_flagged_selected()) out_fprintf(f, " Note: Only selected nets are shown in this report\n");
  }
  out_fprintf(f, " =====================================================\n");
  report_info_file(destination, "$/xtalk.rpt", "Crosstalk", f);
  return 0;
}

// -- the coupled-run model ---------------------------------------------------------------------

namespace {

// One coupled stretch of a run, kept for the report.
struct run_contribution {
  // Gathered while the runs are measured, so that the report can print and mark the worst runs
  // without measuring again.
  shape_typ* victim;
  shape_typ* aggressor;
  int kind;
  double noise;
  // The first two come from the deciding rule entry and go to the marker; the last two are
  // measured.
  int32_t entry_length, entry_gap, gap, length;
  box_typ box;
};
struct coupled_run {
  std::vector<run_contribution> contributions;
  // The sum over the stretches, already reduced for saturation by the time the run is filed.
  double noise = 0.0;
};
// What one aggressor net put into the victim being measured: the noise of
// its noisiest run, and its runs noisiest first.
struct net_noise_record {
  const net_typ* aggressor = nullptr;
  // The budget has been charged with this amount for the aggressor, so it must change together
  // with the budget.
  double value = 0.0;
  std::vector<coupled_run> runs;
};
// Holds the records of one victim net at a time. net_run_noise empties it at the start, and its
// callers empty it again when they are done.
std::vector<net_noise_record> noise_records;

net_noise_record* net_noise_record_of(const net_typ* n) {
  // The pointer returned leads into the vector and is good only until another aggressor is added,
  // since that can move the records.
  for (net_noise_record& r : noise_records)
    if (r.aggressor == n) return &r;
  noise_records.push_back({n, 0.0, {}});
  return &noise_records.back();
}

// The noise of a stretch from the noise entries at the measured gap: the
// first entry at or beyond it, interpolated from the one before unless the
// weights step.  The deciding entry's gap and length come back.
double interpolated_noise(const segment_rule_entry* entries, int32_t length, int32_t max_gap, int32_t gap,
                          double weight, int32_t* entry_gap, int32_t* entry_length) {
  // The entry's length is handed back and not tested here: in this model the threshold applies to
  // the whole run and is tested when the run closes.
  if (weight <= 0.0 || gap > max_gap || length <= 0) return 0.0;
  int32_t previous_gap = gap;
  double previous_weight = 0.0;
  for (const segment_rule_entry* e : collect_entries(entries, true)) {
    if (e->gap < gap) {
      previous_gap = e->gap;
      previous_weight = e->weight;
      continue;
    }
    *entry_gap = e->gap;
    *entry_length = e->length;
    double w = e->weight;
    // With weight 0.5 at gap 10 and 0.3 at gap 20, a gap of 12 gives 0.5 - 0.2 * 2 / 10 = 0.46;
    // over a length of 50 with a layer weight of 1 the noise is 23.
    if (!stairstep() && previous_gap != gap && e->gap != previous_gap)
      w = previous_weight + (e->weight - previous_weight) * static_cast<double>(gap - previous_gap) /
                                (e->gap - previous_gap);
    return weight * length * w;
  }
  return 0.0;
}

// Charges the run to the victim when it is its aggressor's noisiest; 1 when
// that sends the budget below 0 and the measure stops there.
int add_run(net_noise_record* record, const net_typ* victim, coupled_run run) {
  // Keeps the runs noisiest first, an order on which report_worst_runs depends when it takes the
  // front one.
  auto at = record->runs.begin();
  while (at != record->runs.end() && at->noise > run.noise) ++at;
  const double noise = run.noise;
  record->runs.insert(at, std::move(run));
  // Only the noisiest run of an aggressor net counts, so a louder one is charged for the
  // difference. Runs of 4 and then 6 cost 4 and then 2, or 16 and then 20 when squares are summed.
  if (noise <= record->value) return 0;
  double& budget = budget_of(victim);
  budget -= rss() ? noise * noise - record->value * record->value : noise - record->value;
  record->value = noise;
  return ctx.stop_exceeded && budget < 0.0 ? 1 : 0;
}

box_typ run_window(const shape_typ* s, int cls, int32_t max_gap) {
  // The window is widened across the run but not along it, because a neighbour beyond the ends
  // shares no length with the path.
  if (cls == 1) return {s->xlo - max_gap, s->ymin(), s->xhi + max_gap, s->ymax()};
  if (cls == 2) return {s->xmin(), s->ylo - max_gap, s->xmax(), s->yhi + max_gap};
  const int32_t o = ceil_times_half_sqrt2(max_gap + ceil_half(s->diameter));
  return {s->xmin() - o, s->ymin() - o, s->xmax() + o, s->ymax() + o};
}

bool run_class(int cls) { return cls == 1 || cls == 2 || cls == 5 || cls == 6; }

// The coupled length, gap and box of two paths of one orientation class.
bool couple(const shape_typ* v, const shape_typ* a, int cls, int32_t* length, int32_t* gap, box_typ* box) {
  // The same geometry as for single stretches, limited to two paths. The box is built first and
  // the diagonal distances scaled afterwards. The return is false when the two share no length.
  const extent x = extent_of(v, cls), y = extent_of(a, cls);
  const int32_t along_lo = std::max(x.along_lo, y.along_lo), along_hi = std::min(x.along_hi, y.along_hi);
  const int32_t across_lo = std::min(x.across_hi, y.across_hi), across_hi = std::max(x.across_lo, y.across_lo);
  *length = along_hi - along_lo;
  *gap = across_hi - across_lo;
  if (cls == 1) *box = {std::min(across_lo, across_hi), along_lo, std::max(across_lo, across_hi), along_hi};
  else if (cls == 2) *box = {along_lo, std::min(across_lo, across_hi), along_hi, std::max(across_lo, across_hi)};
  else {
    const int32_t a_lo = cls == 5 ? along_lo : across_lo, a_hi = cls == 5 ? along_hi : across_hi;
    const int32_t b_lo = cls == 5 ? across_lo : along_lo, b_hi = cls == 5 ? across_hi : along_hi;
    *box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t p : {a_lo, a_hi})
      for (int32_t q : {b_lo, b_hi}) {
        const int32_t yy = (p + q) / 2, xx = p - yy;
        box->xlo = std::min(box->xlo, xx), box->xhi = std::max(box->xhi, xx);
        box->ylo = std::min(box->ylo, yy), box->yhi = std::max(box->yhi, yy);
      }
    *length = static_cast<int32_t>(std::ceil(*length * 0.7071067811865475));
    *gap = static_cast<int32_t>(std::ceil(*gap * 0.7071067811865475));
  }
  return *length >= 1;
}

int wire_layer_run_noise(wire_typ* victim, int layer, int32_t max_gap, double weight) {
  net_typ* v = victim->net();
  // Leaves before any search when the victim's net has no noise limit, the layer lies outside the
  // stack or the layers do not couple.
  if (!victim->shape || !v || !has_noise_limit(v) || v->isPower() || layer < 1 || layer > design_layer_count ||
      max_gap < 0 || weight <= 0.0)
    return 0;
  const int kind = layer == victim->layer ? kParallelCoupling : kTandemCoupling;
  std::vector<wire_typ*> candidates_found;
  for (shape_typ* s = victim->shape; s; s = s->next) {
    const int cls = s->shapeKind() == PATH ? orientation(s) : 0;
    if (!run_class(cls)) continue;
    box_typ w = run_window(s, cls, max_gap);
    // Keeps the search inside the design's bounds.
    w.xlo = std::max(w.xlo, design_bounds.xlo), w.ylo = std::max(w.ylo, design_bounds.ylo);
    w.xhi = std::min(w.xhi, design_bounds.xhi), w.yhi = std::min(w.yhi, design_bounds.yhi);
    ZoneSearch* z = zone_search_box(w.xlo, w.ylo, w.xhi, w.yhi, layer, 0, 0);
    while (shape_typ* u = zone_search_next(z)) {
      // Only live wires of other objects take part, and their fixed shapes do not start a match,
      // so pins add no noise in this model.
      if (u->objKind() != OBJ_WIRE || u->fixed() || !u->wire() || u->wire() == victim || !live(u->wire())) continue;
      // A wire is found once for each of its shapes near the victim. It is listed once, because
      // its runs are followed over the whole wire below.
      if (std::find(candidates_found.begin(), candidates_found.end(), u->wire()) == candidates_found.end())
        candidates_found.push_back(u->wire());
    }
    z->release();
  }
  int count = 0;
  for (wire_typ* c : candidates_found) {
    net_typ* a = c->net();
    if (!a || a->isPower() || a == v || !nets_can_couple(v, a) || dp_same_group(v, a)) continue;
    if (victim->shieldKind() == 1 && (wire_shield_net(victim) == a || wire_shield_net2(victim) == a)) continue;
    if (c->shieldKind() == 1 && (wire_shield_net(c) == v || wire_shield_net2(c) == v)) continue;
    const segment_rule_entry* entries = class_pair_rule_for_nets(a, v, kind, layer);
    if (!entries) entries = wire_entries(c, kind);
    if (!entries) continue;
    // Beyond the aggressor's saturation length a run adds no more noise; a net without a positive
    // value has no such limit.
    const int32_t saturation = net_saturation_length(a) > 0 ? net_saturation_length(a) : INT32_MAX;
    if (ctx.collect && has_noise_limit(a) && std::find(disturbed_nets.begin(), disturbed_nets.end(), a) == disturbed_nets.end())
      disturbed_nets.push_back(a);
    net_noise_record* record = nullptr;
    bool open = false;
    coupled_run run;
    int64_t run_length = 0;
    int32_t last_gap = 0, min_length = 0;
    // Ends the current run, scales it for saturation and files it if it is long enough. With a
    // saturation of 100, a run of 400 with a noise of 20 is cut to 5. Calling it with no run open
    // does nothing, so it can also be called after the loops.
    auto close_run = [&]() -> int {
      if (!open) return 0;
      open = false;
      if (run_length > 0) run.noise *= static_cast<double>(std::min<int64_t>(saturation, run_length)) / run_length;
      // min_length is the smallest threshold among the run's stretches, so several short stretches
      // can reach together what none reaches alone.
      if (run_length < min_length) return 0;
      if (!record) record = net_noise_record_of(a);
      return add_run(record, v, std::move(run));
    };
    for (shape_typ* as = c->shape; as; as = as->next) {
      if (as->fixed() || as->shapeKind() != PATH) continue;
      const int cls = orientation(as);
      if (!run_class(cls)) continue;
      for (shape_typ* vs = victim->shape; vs; vs = vs->next) {
        if (vs->fixed() || vs->shapeKind() != PATH || orientation(vs) != cls) continue;
        int32_t length = 0, gap = 0, entry_gap = 0, entry_length = 0;
        box_typ box;
        if (!couple(vs, as, cls, &length, &gap, &box)) continue;
        if (box.xlo > box.xhi) std::swap(box.xlo, box.xhi);
        if (box.ylo > box.yhi) std::swap(box.ylo, box.yhi);
        const double noise = interpolated_noise(entries, length, max_gap, gap, weight, &entry_gap, &entry_length);
        const run_contribution part{vs, as, kind, noise, entry_length, entry_gap, gap, length, box};
        // A stretch continues the run if the gap changed by no more than 1.5 times the stretch's
        // length. From gap 10 to gap 40 the change is 30: a stretch of 30 continues the run, one
        // of 10 starts a new one.
        const bool alike = open && std::abs(static_cast<double>(last_gap) - gap) / length <= 1.5;
        if (open && !alike) {
          count += close_run();
          if (ctx.stop_exceeded && count) return count;
        }
        // A silent stretch adds nothing, but a jump in its gap has already closed the run above.
        if (noise <= 0.0) continue;
        if (!open) {
          open = true;
          run = coupled_run{};
          run.noise = noise;
          run_length = length;
          min_length = entry_length;
        } else {
          run.noise += noise;
          run_length += length;
          min_length = std::min(min_length, entry_length);
        }
        last_gap = gap;
        // The parts are needed only for the report, so a pass that stops at the limit does not
        // store them. Inserting at the front lists the last stretch first.
        if (!ctx.stop_exceeded) run.contributions.insert(run.contributions.begin(), part);
      }
    }
    // The last run is still open when the shapes are used up; without this call its noise would be
    // lost.
    count += close_run();
    if (ctx.stop_exceeded && count) return count;
  }
  return count;
}

int report_run(FILE* file, const coupled_run& run) {
  // Counts the stretches of the run, whether or not each of them got a new marker.
  for (const run_contribution& c : run.contributions) {
    noise_reported.insert(c.victim);
    if (file)
      print_noise_contribution(file, c.victim, c.aggressor, c.entry_gap, c.gap, c.length, c.noise, c.kind);
    add_talk_marker(c.victim, c.aggressor, c.kind, c.entry_length, c.entry_gap, c.box);
  }
  return static_cast<int>(run.contributions.size());
}

}  // namespace

void clear_net_noise_records() { noise_records.clear(); }

int wire_run_noise(wire_typ* w) {
  if (!w || !w->shape || !limits.active()) return 0;
  // As in the wire check, shapes outside the index are brought up to date first, because the wire
  // may not be installed yet.
  for (shape_typ* s = w->shape; s; s = s->next)
    if (!s->zoned()) {
      s->setDirFromPoints();
      s->updateBox();
    }
  const int l = w->layer;
  int count = 0;
  // The model takes a wire to lie on one layer. The parallel search covers that layer and the
  // tandem search the layers around it.
  if (limits.parallel_gap >= 0 && layer_noise_weight(l, l) > 0.0) {
    count = wire_layer_run_noise(w, l, limits.parallel_gap, layer_noise_weight(l, l));
    if ((ctx.stop_exceeded && count) || limits.tandem_gap < 0) return count;
  }
  if (limits.tandem_gap < 0) return count;
  int j = l, k = l;
  for (int step = 0; step < limits.tandem_depth && couples_below(j); ++step) --j;
  for (int step = 0; step < limits.tandem_depth && couples_above(k); ++step) ++k;
  for (int n = j; n <= k; ++n) {
    if (n == l || layer_noise_weight(l, n) <= 0.0) continue;
    count += wire_layer_run_noise(w, n, limits.tandem_gap, layer_noise_weight(l, n));
    if (ctx.stop_exceeded && count) break;
  }
  return count;
}

int net_run_noise(net_typ* n, bool skip_hidden) {
  // The records must describe this net alone. The budget is not opened here, so the caller has to
  // call start_budget first.
  clear_net_noise_records();
  int sum = 0;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    // The whole-design check also measures hidden wires, while the budget and single-wire checks
    // leave them out.
    if (w->state() == WIRE_DELETED || (skip_hidden && w->state() == WIRE_HIDDEN)) continue;
    sum += wire_run_noise(w);
  }
  return sum;
}

int report_worst_runs(net_typ* n, FILE* file, double max_noise) {
  const double budget = budget_of(n);
  if (budget >= 0.0 || noise_records.empty()) return 0;
  const double limit = rss() ? max_noise * max_noise : max_noise;
  // The noise used, or its square under root-sum-square, in the same units as the limit it is
  // compared with below.
  double d = limit - budget;
  if (file)
    out_fprintf(file, " NET %s  Noise_Max=%05.3f  Actual_Noise=%05.3f\n", n->name ? n->name : "", max_noise,
                rss() ? (d > 0 ? std::sqrt(d) : 0.0) : d);
  int reported = 0;
  // Takes away the loudest run, again and again, until the rest is within the limit. With a limit
  // of 10, one net with runs of 7 and 5 and another with 6, the total is 13: removing the 7 brings
  // up the 5 and leaves 11, and removing the 6 leaves 5, so two runs are reported. The guard
  // bounds the loop.
  for (int guard = 0; d > limit && guard < 1000000; ++guard) {
    net_noise_record* worst = nullptr;
    for (net_noise_record& r : noise_records)
      if (!worst || r.value > worst->value) worst = &r;
    if (!worst || worst->value <= 0.0 || worst->runs.empty()) break;
    reported += report_run(file, worst->runs.front());
    const double old_value = worst->value;
    // The records are used up here, so they cannot serve another measurement of the net
    // afterwards.
    worst->runs.erase(worst->runs.begin());
    worst->value = worst->runs.empty() ? 0.0 : worst->runs.front().noise;
    d = rss() ? d - old_value * old_value + worst->value * worst->value : d - old_value + worst->value;
  }
  return reported;
}

// -- the capacitance-ratio model ---------------------------------------------------------------

namespace {

// The coupling capacitance of one coupled stretch from the entries with a
// positive weight, interpolated between the entries around the gap.
double coupling_capacitance(const segment_rule_entry* entries, const shape_typ* a, const shape_typ* b, int32_t length,
                            int32_t gap) {
  const double w = layer_noise_weight(a->zlo, b->zlo);
  if (w <= 0.0) return 0.0;
  int32_t previous_gap = 0;
  double previous_weight = 0.0;
  for (const segment_rule_entry* e : collect_entries(entries, true)) {
    // An entry counts only if the overlap exceeds both its threshold and its gap; one without a
    // threshold is passed over.
    if (e->length < 0 || e->length >= length || e->gap >= length) continue;
    if (e->gap < gap) {
      previous_gap = e->gap;
      previous_weight = e->weight;
      continue;
    }
    double weight = e->weight;
    if (previous_gap != gap && !stairstep() && e->gap != previous_gap)
      weight = previous_weight + (e->weight - previous_weight) * static_cast<double>(gap - previous_gap) /
                                     (e->gap - previous_gap);
    return w * length * weight;
  }
  return 0.0;
}

struct capacitance_sums {
  double mutual = 0.0;   // from every neighbour
  double coupled = 0.0;  // from the neighbours whose nets can disturb the net
};

void shape_coupling_capacitance(const shape_typ* s, int32_t max_gap, int kind, int layer, capacitance_sums* sums) {
  if (s->shapeKind() != PATH) return;
  const int t = orientation(s);
  // Only horizontal and vertical paths enter the capacitance model; diagonals, rectangles and
  // circles add nothing.
  if (t != 1 && t != 2) return;
  const net_typ* victim = owner_net(s);
  if (!victim) return;
  box_typ window = t == 1 ? box_typ{s->xlo - max_gap, s->ymin(), s->xhi + max_gap, s->ymax()}
                          : box_typ{s->xmin(), s->ylo - max_gap, s->xmax(), s->yhi + max_gap};
  window.xlo = std::max(window.xlo, design_bounds.xlo), window.ylo = std::max(window.ylo, design_bounds.ylo);
  window.xhi = std::min(window.xhi, design_bounds.xhi), window.yhi = std::min(window.yhi, design_bounds.yhi);
  const extent mine = extent_of(s, t);
  ZoneSearch* z = zone_search_box(window.xlo, window.ylo, window.xhi, window.yhi, layer, 0, 0);
  std::vector<shape_typ*> found;
  while (shape_typ* u = zone_search_next(z)) found.push_back(u);
  z->release();
  for (shape_typ* u : found) {
    if (u->p_object == s->p_object || u->shapeKind() != PATH || orientation(u) != t) continue;
    if (u->objKind() != OBJ_WIRE && u->objKind() != OBJ_TERM) continue;
    if (u->objKind() == OBJ_WIRE && s->objKind() == OBJ_WIRE && u->wire() && s->wire() &&
        dp_same_pair_id(s->wire(), u->wire()))
      continue;
    const net_typ* other = owner_net(u);
    if (!other || other == victim) continue;
    const extent theirs = extent_of(u, t);
    const int32_t gap = std::max(mine.across_lo, theirs.across_lo) - std::min(mine.across_hi, theirs.across_hi);
    const int32_t length = std::min(mine.along_hi, theirs.along_hi) - std::max(mine.along_lo, theirs.along_lo);
    if (gap > max_gap || length <= 0) continue;
    const segment_rule_entry* entries = class_pair_rule_for_nets(other, victim, kind, layer);
    if (!entries) entries = shape_entries(u, other, layer, kind);
    if (!entries) continue;
    const double c = coupling_capacitance(entries, s, u, length, gap);
    // Each neighbour adds to the total capacitance, but only one whose timing lets it disturb the
    // net adds to the part that is judged.
    sums->mutual += c;
    if (nets_can_couple(victim, other)) sums->coupled += c;
  }
}

void wire_coupling_capacitance(const wire_typ* w, capacitance_sums* sums) {
  for (const shape_typ* s = w->shape; s; s = s->next) {
    const int i = s->zlo;
    if (limits.parallel_gap >= 0) shape_coupling_capacitance(s, limits.parallel_gap, kParallelCoupling, i, sums);
    if (limits.tandem_gap < 0) continue;
    // The same tandem reach as in the noise models, walked from the shape's lowest layer.
    int j = i, k = i;
    for (int step = 0; step < limits.tandem_depth && couples_below(j); ++step) --j;
    for (int step = 0; step < limits.tandem_depth && couples_above(k); ++step) ++k;
    for (int n = j; n <= k; ++n)
      if (n != i) shape_coupling_capacitance(s, limits.tandem_gap, kTandemCoupling, n, sums);
  }
}

int32_t capacitance_ratio_limit(const net_typ* n) {
  // Goes from the general rule to the specific one, so the last positive value wins: 30 for the
  // design, 20 for the class and none for the net gives 20. Zero means that no ratio is set.
  int32_t limit = 0;
  for (const rule_typ* r : {pcb_level_rule(), static_cast<const rule_typ*>(n->class_rule),
                            static_cast<const rule_typ*>(n->own_rule)})
    if (r && r->max_coupling_capacitance_ratio > 0) limit = r->max_coupling_capacitance_ratio;
  return limit;
}

}  // namespace

int32_t net_input_capacitance(const net_typ* net) {
  int32_t sum = 0;
  for (const term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    if (!t->isPinOrSmd()) continue;
    int32_t c = 0;
    // A pin without the property adds nothing, so a net with no such data has an input capacitance
    // of 0.
    if (pin_property_quantity(t, "input_capacitance", kCapacitanceQuantity, &c)) sum += c;
  }
  return sum;
}

int net_capacitance_ratio_check(net_typ* n) {
  const int32_t limit = capacitance_ratio_limit(n);
  if (limit <= 0) return 0;
  // Cleared first, so that the coupling of a wire shared by several connections is added once.
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) w->setVisited(false);
  capacitance_sums sums;
  double wire_capacitance = 0.0;
  for (guide_typ* g = n->first_guides; g; g = g->next)
    for (link_typ* l = get_path_list(g); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || !live(w)) continue;
      double value = 0.0;
      if (parasitic_value_of(w, &value)) wire_capacitance += value;
      if (w->visited()) continue;
      w->setVisited(true);
      wire_coupling_capacitance(w, &sums);
    }
  const int resolution = electrical_resolution(kCapacitanceQuantity);
  // Brings the wire capacitance from stored units to the scale used for the sum; a resolution of
  // zero or less leaves it as it is.
  if (resolution > 0) wire_capacitance /= resolution;
  const double total = wire_capacitance + sums.mutual + net_input_capacitance(n);
  // The coupled share as a percentage: 3 out of a total of 12 gives 25. A total of zero counts as
  // ratio 0, which avoids the division.
  const double ratio = total > 0.0 ? 100.0 * sums.coupled / total : 0.0;
  // A ratio exactly at the limit passes.
  if (ratio <= limit) return 0;
  if (ctx.file) out_fprintf(ctx.file, " NET %s Capacitance Ratio=%7.5f%%\n", n->name ? n->name : "", ratio);
  return 1;
}

int check_all_capacitance_ratio(FILE* file, bool announce) {
  crosstalk_violation_count = 0;
  clear_coupling_marks();
  compute_crosstalk_limits();
  if (!limits.active()) return 0;
  const bool selected_only = net_flagged_selected();
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // Unselected nets are left out of the count here, unlike in the noise check, where they only
    // go unprinted.
    if (n->isPower() || (selected_only && !(n->flags & net_flags::kSelected))) continue;
    build_super(n);
    set_measure_context(file, 0.0, -1, false, false, false);
    count += net_capacitance_ratio_check(n);
  }
  if (announce) emit_message("xtalkViolatDetect", format_int(count));
  crosstalk_violation_count = count;
  return count;
}
