/*
 * Walks a connection's planar segments cell by cell, counts the aggressor segments beside them on
 * the same or a nearby layer, and turns the lengths of crowded runs into noise through a rule's
 * curve. For a layer pair it picks a rule and its aggressors, measures the runs and may raise that
 * layer's run limit. Without accumulation the walk settles a state; with it, it fills two noise
 * sums from which the net check forms a coupling ratio. The run limits are shared state that
 * starts afresh with each estimate, so they must be read before the next one.
 */
#include "route/global/crosstalk_estimate.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "checks/crosstalk.h"
#include "database/check_settings.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/wire.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "rules/rule_lookups.h"
#include "rules/segment_rules.h"
#include "runtime/links.h"
#include "runtime/units.h"

namespace {

// Indexed by layer number; -1 means no limit. crosstalk_estimate resets it before its first
// return, so a quiet result never leaves an older connection's limits behind.
std::vector<int32_t> run_limits;

using gdir::north_south;
using gdir::planar;
bool same_axis(int a, int b) { return north_south(a) == north_south(b); }

using cell_pos = gtile_cell_pos;

// The cells of a planar segment from its first up to (not including) its
// last, each as (column, row).
template <typename Visit>
void walk_cells(const gwire_shape_typ* s, Visit visit) {
  // From column 3 eastwards to column 6 the visits are 3, 4 and 5; a segment that begins and ends
  // in one cell visits nothing.
  const int d = gwire_dir(s);
  const cell_pos a = gtile_position_of(s->begin_cell), b = gtile_position_of(s->end_cell);
  const int dc = d == gdir::kE ? 1 : d == gdir::kW ? -1 : 0, dr = d == gdir::kN ? 1 : d == gdir::kS ? -1 : 0;
  int c = a.c, r = a.r;
  // The guard ends the walk when the steps cannot meet the end cell, as when the direction is not
  // planar and both steps are zero.
  for (int guard = 0; (c != b.c || r != b.r) && guard <= gtile_grid.cols + gtile_grid.rows; ++guard) {
    visit(c, r);
    c += dc, r += dr;
  }
}

int layer_of(const gwire_shape_typ* s) { return gtile_position_of(s->begin_cell).z; }

int noise_mode() { return get_noise_mode(); }

// Callers divide by this unit, so a layer out of range or without a positive unit of its own gets
// the common one.
int32_t wire_unit(int z) {
  const int32_t u = z >= 1 && z <= glayer.n ? glayer.info[z].track_unit : 0;
  return u > 0 ? u : kTrackUnit;
}

// The spacing between the victim's wire and its neighbours on layer a when
// its cells carry that usage.
int32_t spacing_of(int a, int32_t usage) {
  // A pitch of 400 at a usage of twice the track unit gives 800, and a wire width of 200 leaves
  // 600. The product is formed in 64 bits because pitch times usage can pass the 32-bit range.
  if (a < 1 || a > glayer.n) return 0;
  const glayer_info& g = glayer.info[a];
  return static_cast<int32_t>(static_cast<int64_t>(g.wire_pitch) * usage / wire_unit(a)) - g.wire_width;
}

// What one estimate carries from layer pair to layer pair. The sums point at the caller's
// variables or at locals of the estimate, so they are written without a null check. self takes the
// noise of loose and crowded runs, coupled that of crowded runs alone.
struct estimate_state {
  int state = xtalk_state::kQuiet;
  double* self = nullptr;
  double* coupled = nullptr;
  bool accumulate = false;
  int mode = 0;
  int gnet_count = 0;
  // Each design net's global net (the first whose first wire is the net's).
  const std::unordered_map<const net_typ*, gnet_typ*>* gnet_by_net = nullptr;
};

// Runs of the victim's cells on layer a beside the aggressors' segments on
// layer b: a crowded run (more aggressors than half the tracks) is noise
// that marks the connection noisy; loose runs only add to the first sum
// while accumulating.  Returns the longest crowded run.
int crosstalk_segments(const gwire_typ* victim, int a, int b, const std::vector<gnet_typ*>& aggressors,
                       const std::vector<curve_point>& curve, double x, estimate_state& st) {
  const bool stairstep = design_check_settings.noise_calculation == 1;
  const int32_t T = groute.tile_size;
  int longest = 0;
  // One counter per grid cell, refilled for each segment: 0 is off the victim, -1 another segment
  // of the victim, and 1 or more the segment under study plus its aggressor visits. Aggressors on
  // layer b are indexed on layer a too, which projects them onto the victim's cells.
  std::vector<int> count(gtile_grid.cells.size(), 0);
  for (const gwire_shape_typ* q = victim->shapes; q; q = q->next) {
    if (!planar(gwire_dir(q)) || layer_of(q) != a) continue;
    // The victim's own other cells never count an aggressor.
    std::fill(count.begin(), count.end(), 0);
    for (const gwire_shape_typ* o = victim->shapes; o; o = o->next)
      if (o != q && planar(gwire_dir(o)) && layer_of(o) == a)
        walk_cells(o, [&](int c, int r) { count[gtile_grid.cellIndex(c, r, a)] = -1; });
    // Marked after the other segments, so a cell shared with one of them still counts for this
    // segment.
    walk_cells(q, [&](int c, int r) { count[gtile_grid.cellIndex(c, r, a)] = 1; });
    for (const gnet_typ* g : aggressors)
      for (const gwire_typ* w = g->gwires; w; w = w->next)
        for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
          if (!planar(gwire_dir(s)) || layer_of(s) != b || !same_axis(gwire_dir(s), gwire_dir(q))) continue;
          // Segments are counted, not nets: a net with two segments through a cell adds two.
          walk_cells(s, [&](int c, int r) {
            int& k = count[gtile_grid.cellIndex(c, r, a)];
            if (k >= 1) ++k;
          });
        }
    const int32_t spacing = spacing_of(a, q->width);
    auto N = [&](int run) { return noise_from_curve(run, spacing, x, curve, st.mode, T, stairstep); };
    // The curve gives -1 for a run of no cells, so closing an empty run adds no noise and the
    // closers can be called at every break.
    int crowded = 0, loose = 0;
    auto add_loose = [&]() {
      if (st.accumulate && N(loose) > 0) *st.self += N(loose);
    };
    auto close_crowded = [&]() {
      longest = std::max(longest, crowded);
      const double n = N(crowded);
      if (n > 0) {
        if (st.accumulate) *st.self += n, *st.coupled += n;
        else st.state = xtalk_state::kNoisy;
      }
      crowded = 0;
    };
    const bool ns = north_south(gwire_dir(q));
    walk_cells(q, [&](int c, int r) {
      const int k = count[gtile_grid.cellIndex(c, r, a)] - 1;
      const gtile_typ* t = gtile_grid.at(c, r, b);
      if (!t) {
        add_loose();
        close_crowded();
        loose = 0;
        return;
      }
      // The half is taken in whole numbers: with 10 tracks the sixth aggressor makes the cell
      // crowded, with 5 tracks the third does. With no tracks one aggressor is enough.
      const int tracks = (ns ? t->cap_v : t->cap_h) / wire_unit(b);
      if (k > tracks * 50 / 100) {
        add_loose();
        ++crowded;
        loose = 0;
        return;
      }
      close_crowded();
      if (k > 0) {
        ++loose;
      } else {
        add_loose();
        loose = 0;
      }
    });
    // A run that reaches the segment's end has no following cell to close it.
    add_loose();
    close_crowded();
  }
  return longest;
}

// The run limit a curve sets on layer b for the longest crowded run.
void note_run_limit(int b, int longest, const std::vector<curve_point>& curve, int mode) {
  // With a tile of 1,000 and a longest run of 4 cells D is 3,600: a point of length 3,000 and gap
  // 200 raises the layer's limit to at least 200, one of length 3,800 leaves it alone. Without a
  // crowded run D is 0 and nothing changes.
  const double D = 0.9 * static_cast<double>(groute.tile_size) * longest;
  for (const curve_point& p : curve) {
    if (mode == 2 && p.value <= 0) continue;
    if (p.length >= 0 && p.length < D && p.gap < D)
      run_limits[static_cast<size_t>(b)] = std::max(run_limits[static_cast<size_t>(b)], p.gap);
    // Only the first point that counts in this mode is tried.
    return;
  }
}

// Own-rule walk of a net without noise entries of its own: the cells on
// layer b under the victim's planar segments on layer a whose usage along
// the segment's axis passes half their capacity form the runs.
int crowded_cells_walk(const gwire_typ* wire, int a, int b, const std::vector<curve_point>& curve, double x,
                       estimate_state& st) {
  const bool stairstep = design_check_settings.noise_calculation == 1;
  int longest = 0;
  for (const gwire_shape_typ* q = wire->shapes; q; q = q->next) {
    if (!planar(gwire_dir(q)) || layer_of(q) != a) continue;
    const bool ns = north_south(gwire_dir(q));
    const int32_t spacing = spacing_of(a, q->width);
    int run = 0;
    auto end_run = [&]() {
      longest = std::max(longest, run);
      // The noise goes into the sums only; the state is left to layer_pair, which uses the
      // returned length for the run limit.
      const double n = noise_from_curve(run, spacing, x, curve, st.mode, groute.tile_size, stairstep);
      if (st.accumulate && n > 0) *st.self += n, *st.coupled += n;
      run = 0;
    };
    walk_cells(q, [&](int c, int r) {
      const gtile_typ* t = gtile_grid.at(c, r, b);
      const int used = t ? (ns ? t->use_v : t->use_h) : 0, cap = t ? (ns ? t->cap_v : t->cap_h) : 0;
      // Exactly half full is not crowded: with a capacity of 10, a usage of 5 ends the run and 6
      // extends it. A missing cell ends it as well.
      if (t && 2 * used > cap) ++run;
      else end_run();
    });
    end_run();
  }
  return longest;
}

// The aggressors in the order they were met, each once.
void drop_repeats(std::vector<gnet_typ*>& list) {
  // Kept outside the predicate, which std::remove_if may copy; the copies then share one set.
  std::unordered_set<const gnet_typ*> seen;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const gnet_typ* g) { return !seen.insert(g).second; }),
             list.end());
}

// Aggressors by the coupling rules between the classes of two nets, walked
// from the victim's own classes: for each of them, each other class (its
// first live entry) with a rule of the kind on layer b gives its member
// nets; the first rule found is the rule of this layer pair.
const segment_rule_entry* class_aggressors(const net_typ* net, int kind, int b, const estimate_state& st,
                                           std::vector<gnet_typ*>& found) {
  // A rule can come back with no aggressors. layer_pair then stops for this pair instead of
  // falling back to the connection's or net's own rule.
  const segment_rule_entry* rule = nullptr;
  if (!class_pair_rules_exist || !net->classes) return nullptr;
  for (const link_typ* la = net->classes; la; la = la->next) {
    const auto* c = static_cast<const net_class_typ*>(la->item);
    if (!c || !c->pair_rules) continue;
    std::unordered_set<int> classes_met;
    for (const net_class_typ* k = first_class(); k; k = k->next) {
      if (k->flags & (class_flag_bits::kForgotten | class_flag_bits::kRegionClass)) continue;
      // The index is recorded before the other tests, so a later entry of the same class is passed
      // over even when the first one is rejected here.
      if (!classes_met.insert(k->index).second || k == c || k->index == c->index || !k->pair_rules) continue;
      const rule_typ* pair = compiled_pair_rule(c->index, k->index);
      const segment_rule_entry* r = pair ? class_pair_segment_list(pair, kind, b) : nullptr;
      if (!r) continue;
      if (!rule) rule = r;
      for (const link_typ* ln = k->nets; ln; ln = ln->next) {
        const auto* other = static_cast<const net_typ*>(ln->item);
        if (!other || other == net || !nets_can_couple(net, other)) continue;
        const auto it = st.gnet_by_net->find(other);
        if (it != st.gnet_by_net->end()) found.push_back(it->second);
      }
    }
  }
  return rule;
}

// Weighs the victim's segments on layer a against aggressors on layer b. The rule comes from the
// class pairs first, then from the connection, then from the net; without a positive coefficient
// or a rule the pair adds nothing.
void layer_pair(gwire_typ* wire, int kind, int a, int b, estimate_state& st, std::vector<gnet_typ*>& list) {
  const double x = layer_coupling(a, b);
  if (x <= 0) return;
  const net_typ* net = wire->gnet ? wire->gnet->net : nullptr;
  if (!net) return;
  std::vector<gnet_typ*> found;
  const segment_rule_entry* rule = class_aggressors(net, kind, b, st, found);
  if (!rule) {
    found.clear();
    rule = wire->conn ? wire_segment_list(wire->conn, kind, nullptr) : nullptr;
    if (!rule) rule = net_segment_list(net, b, kind, nullptr);
    if (!rule) return;
    // Here cell usage is judged instead of single aggressors, so this branch adds none to the
    // list.
    if (!net_noise_flag(net) && get_default_net_coupling() == 1) {
      if (!st.accumulate) st.state = xtalk_state::kLimited;
      const std::vector<curve_point> curve = curve_of(rule);
      note_run_limit(b, crowded_cells_walk(wire, a, b, curve, x, st), curve, st.mode);
      return;
    }
    for (gnet_typ* g = groute.gnets; g; g = g->next)
      if (g->net && g->net != net && nets_can_couple(net, g->net)) found.push_back(g);
  }
  if (found.empty()) return;
  const std::vector<curve_point> curve = curve_of(rule);
  // Repeats go first: they would count the same segments twice and push the number over the
  // aggressor cap.
  drop_repeats(found);
  const int longest = crosstalk_segments(wire, a, b, found, curve, x, st);
  if (!st.accumulate && static_cast<int>(found.size()) > aggressor_cap(st.gnet_count)) st.state = xtalk_state::kLimited;
  note_run_limit(b, longest, curve, st.mode);
  if (st.state != xtalk_state::kLimited) list.insert(list.end(), found.begin(), found.end());
}

// emplace keeps an entry that is already there, so the first global net wins, as in gnet_of_net.
std::unordered_map<const net_typ*, gnet_typ*> gnets_by_net() {
  std::unordered_map<const net_typ*, gnet_typ*> map;
  for (gnet_typ* g = groute.gnets; g; g = g->next)
    if (g->gwires && g->gwires->conn) map.emplace(g->gwires->conn->net(), g);
  return map;
}

// The last positive ratio wins in the order design, class, own rule: a design ratio of 30 and an
// own ratio of 20 give 20. 0 means no limit.
int32_t capacitance_ratio_limit(const net_typ* n) {
  int32_t limit = 0;
  const rule_typ* design = pcb_design_rule ? pcb_design_rule : &design_default_rule();
  for (const rule_typ* r : {design, static_cast<const rule_typ*>(n->class_rule), static_cast<const rule_typ*>(n->own_rule)})
    if (r && r->max_coupling_capacitance_ratio > 0) limit = r->max_coupling_capacitance_ratio;
  return limit;
}

}  // namespace

std::vector<curve_point> curve_of(const segment_rule_entry* rule) {
  std::vector<curve_point> curve;
  for (const segment_rule_entry* e = rule; e; e = e->next) curve.push_back({e->weight, e->length, e->gap});
  return curve;
}

// The first fitting point whose gap reaches the spacing decides, so the curve must come with
// rising gaps. With value 0.4 at gap 100 and 0.2 at gap 200, a spacing of 150 interpolates to 0.3,
// and 3 cells of 1,000 give 900 times x; stairstep takes the 0.2 as it is and gives 600 times x.
double noise_from_curve(int run_cells, int32_t spacing, double x, const std::vector<curve_point>& curve, int mode,
                        int32_t tile, bool stairstep) {
  if (run_cells < 1) return -1.0;
  const double run = static_cast<double>(run_cells) * tile;
  bool have_previous = false;
  int32_t previous_gap = 0;
  double previous_value = 0.0;
  for (const curve_point& p : curve) {
    if (mode == 2 && p.value <= 0) continue;
    if (p.length < 0 || p.length >= run || p.gap >= run) continue;
    if (p.gap >= spacing) {
      if (mode != 2 && p.value <= 0) return x;
      double value = p.value;
      if (have_previous && spacing != previous_gap && !stairstep && p.gap != previous_gap)
        value = previous_value + (p.value - previous_value) * (spacing - previous_gap) / (p.gap - previous_gap);
      return value * run * x;
    }
    have_previous = true;
    previous_gap = p.gap;
    previous_value = p.value;
  }
  return 0.0;
}

// 1,000 nets give 50, raised to 100; 3,000 give 150; 50,000 give 2,500, cut to 2,000.
int aggressor_cap(int gnet_count) { return std::clamp(gnet_count * 5 / 100, 100, 2000); }

// This is the shared vector itself, so a caller that needs the values past the next estimate must
// copy them.
const std::vector<int32_t>& crosstalk_run_limits() { return run_limits; }

int crosstalk_estimate(gwire_typ* wire, int state, link_typ** aggressors, double* self_sum, double* coupled_sum,
                       bool accumulate) {
  double self = 0, coupled = 0;
  if (aggressors) *aggressors = nullptr;
  *(self_sum ? self_sum : &self) = 0;
  *(coupled_sum ? coupled_sum : &coupled) = 0;
  run_limits.assign(static_cast<size_t>(std::max(glayer.n, 0)) + 1, -1);
  const int mode = noise_mode();
  const crosstalk_limits& limits = current_crosstalk_limits();
  if ((mode != 0 && mode != 2) || !wire || !wire->shapes || (limits.parallel_gap < 0 && limits.tandem_gap < 0))
    return xtalk_state::kQuiet;
  estimate_state st;
  st.state = state;
  st.self = self_sum ? self_sum : &self;
  st.coupled = coupled_sum ? coupled_sum : &coupled;
  st.accumulate = accumulate;
  st.mode = mode;
  const std::unordered_map<const net_typ*, gnet_typ*> by_net = gnets_by_net();
  st.gnet_by_net = &by_net;
  st.gnet_count = 0;
  for (const gnet_typ* g = groute.gnets; g; g = g->next) ++st.gnet_count;
  int lo = glayer.n + 1, hi = 0;
  // Both ends count, so a shape that changes layers brings in both of its layers.
  for (const gwire_shape_typ* s = wire->shapes; s; s = s->next) {
    lo = std::min({lo, gtile_position_of(s->begin_cell).z, gtile_position_of(s->end_cell).z});
    hi = std::max({hi, gtile_position_of(s->begin_cell).z, gtile_position_of(s->end_cell).z});
  }
  std::vector<gnet_typ*> list;
  if (limits.parallel_gap >= 0)
    for (int z = lo; z <= hi; ++z) layer_pair(wire, kParallelCoupling, z, z, st, list);
  if (limits.tandem_gap >= 0)
    for (int z = lo; z <= hi; ++z) {
      // With depth 2, layer 4 is tried against layers 2 to 6, less itself; a step without
      // adjacency ends the reach on that side.
      int i = z, j = z;
      for (int step = 0; step < limits.tandem_depth && i > 1 && layer_rules_of(i).adjacent_below; ++step) --i;
      for (int step = 0; step < limits.tandem_depth && j < glayer.n && layer_rules_of(j).adjacent_above; ++step) ++j;
      for (int k = i; k <= j; ++k)
        if (k != z) layer_pair(wire, kTandemCoupling, z, k, st, list);
    }
  // Several layer pairs can yield the same net, so repeats go before the links are made. Appending
  // at the tail keeps the order.
  if (st.state == xtalk_state::kNoisy && aggressors) {
    drop_repeats(list);
    link_typ** tail = aggressors;
    for (gnet_typ* g : list) {
      *tail = new_link_to(g);
      tail = &(*tail)->next;
    }
  }
  // Limited stands only if some layer has a run limit of at least 1; too many aggressors without
  // one end as quiet.
  if (st.state != xtalk_state::kLimited) return st.state;
  for (size_t z = 1; z < run_limits.size(); ++z)
    if (run_limits[z] >= 1) return xtalk_state::kLimited;
  return xtalk_state::kQuiet;
}

// Crowded noise of 30, loose noise of 10, an input capacitance of 20 and a wire capacitance of 40
// make 3,000 / 100 = 30 percent, which is noisy under a limit of 25 but not under one of 30.
int gnet_crosstalk_state(gnet_typ* G) {
  if (noise_mode() != 2) return xtalk_state::kNone;
  if (!G || !G->gwires || !G->gwires->conn || !G->net) return xtalk_state::kQuiet;
  const int32_t R = capacitance_ratio_limit(G->net);
  if (R <= 0) return xtalk_state::kQuiet;
  double A = 0, B = 0;
  for (gwire_typ* w = G->gwires; w; w = w->next) {
    double c1 = 0, c2 = 0;
    // Only the sums matter here, so the returned state is dropped. The run limits left afterwards
    // are those of the last wire.
    crosstalk_estimate(w, 0, nullptr, &c1, &c2, true);
    if (c1 > 0) A += c1;
    if (c2 > 0) B += c2;
  }
  if (B == 0) return xtalk_state::kQuiet;
  A += net_input_capacitance(G->net);
  B *= 100;
  const double C = net_wire_capacitance(G);
  return C + A > 0 && B / (C + A) > R ? xtalk_state::kNoisy : xtalk_state::kQuiet;
}

gnet_typ* gnet_of_net(const net_typ* net) {
  for (gnet_typ* g = groute.gnets; g; g = g->next)
    if (g->gwires && g->gwires->conn && g->gwires->conn->net() == net) return g;
  return nullptr;
}

// A width of 2, area coefficient 0.5, side coefficient 0.25 and length 100 add (1 + 0.5) * 100 =
// 150; the side counts twice for the two walls. Shapes that change layers add nothing.
double net_wire_capacitance(const gnet_typ* G) {
  double total = 0;
  for (const gwire_typ* w = G ? G->gwires : nullptr; w; w = w->next)
    for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
      const int d = gwire_dir(s);
      if (!planar(d)) continue;
      const cell_pos a = gtile_position_of(s->begin_cell), b = gtile_position_of(s->end_cell);
      const int z = a.z;
      if (z < 1 || z > glayer.n) continue;
      const int cells = north_south(d) ? std::abs(b.r - a.r) : std::abs(b.c - a.c);
      const double length = to_user_units(static_cast<int32_t>(static_cast<int64_t>(cells) * groute.tile_size));
      const glayer_info& g = glayer.info[z];
      const double width =
          to_user_units(static_cast<int32_t>(static_cast<int64_t>(g.wire_pitch) * s->width / kTrackUnit) - g.wire_clear);
      if (width == 0) continue;
      double area = 0, side = 0;
      layer_capacitance_coeffs(z, &area, &side);
      total += (width * area + 2 * side) * length;
    }
  return total;
}
