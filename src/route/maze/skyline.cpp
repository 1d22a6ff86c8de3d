#include "route/maze/skyline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "database/component.h"
#include "database/design.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/zone.h"
#include "route/global/gpath_corridor.h"
#include "route/global/gpath_guidance.h"
#include "route/control/pipelines.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/noise_limits.h"
#include "database/routing/probe.h"
#include "route/maze/probe_clip.h"
#include "route/maze/probe_cost.h"
#include "route/maze/slant_geometry.h"
#include "route/maze/target_test.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/assertions.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

skyline_state skyline;

namespace {

using namespace probe_flags;

int32_t clamp_add(int32_t a, long long b) {
  return static_cast<int32_t>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

// The wire clearance of the layer's table, scaled by the rule scale.
int32_t layer_clearance(int layer) {
  int32_t c = layer_route(layer).clearance;
  if (rule_scale != 0.0) c = static_cast<int32_t>(c * rule_scale);
  return std::max(c, 0);
}

// The clearance an obstacle shape asks on the layer: the rule of its shape
// when it has one, else the layer table's, raised to the rule region's.
int32_t obstacle_clearance(shape_typ* s, int layer, int kind) {
  int32_t c = -1;
  if (const rule_typ* own = s->currentRules()) c = rule_clearance(own, RULE_WIRE, kind);
  if (c >= 0 && rule_scale != 0.0) c = static_cast<int32_t>(c * rule_scale);
  if (c < 0) c = layer_clearance(layer);
  if (skyline.region_rule) c = std::max(c, rule_clearance(skyline.region_rule, RULE_WIRE, kind));
  return std::max(c, 0);
}

// One FROM-to-KIND cell of a rule, scaled once: by the rule scale while the
// narrowed retry sets it (together with the clearance scale, to the same
// factor), else by the clearance scale as the conflict check scales it;
// negative when the rule leaves the cell unset.
int32_t rule_cell(const rule_typ* r, int from, int kind) {
  const int32_t c = rule_clearance(r, from, kind);
  if (c < 0) return -1;
  const double f = rule_scale != 0.0 ? rule_scale : clearance_scale_factor;
  return f != 0.0 ? static_cast<int32_t>(c * f) : c;
}

// The larger of the from-to-kind cells; an SMD pad answers to its own kind
// and to the pin kind alike.
int32_t rule_cells(const rule_typ* r, int from, int kind, bool smd) {
  return smd ? std::max(rule_cell(r, from, RULE_PIN), rule_cell(r, from, RULE_SMD)) : rule_cell(r, from, kind);
}

}  // namespace

namespace {

// The check takes a rule region's rule on the obstacle's side of a pair as
// well, at the point of the obstacle facing the other side (not for two
// wires, which carry their regions in their own rules): a pad inside a
// region keeps the region's clearance from a wire laid just outside it.
// Here the other side is the launched region the wire may take; -1 when no
// region speaks for the obstacle.
int32_t obstacle_region_clearance(int from, shape_typ* s, int layer, int kind) {
  if (!route_control.region_rules) return -1;
  const bool wire = s->objKind() == OBJ_WIRE;
  if (wire && from != RULE_VIA) return -1;
  if (region_rules_skip(wire ? s->wire() : nullptr, s->objKind() == OBJ_TERM ? s->term() : nullptr)) return -1;
  rule_typ* r = region_rule_facing(s, nullptr, skyline.region, layer, layer);
  if (!r) return -1;
  const int32_t c = rule_clearance(r, from, kind);
  rule_typ::destroy(r);
  return c;
}

// A rule between the classes of the two nets replaces what either side asks
// on its own, as it does in the check; then the layer table's clearance
// stands in for a rule that gives none, and a rule region on either side
// raises it.
int32_t finish_conductor_clearance(int32_t c, int from, shape_typ* s, const net_typ* net, int layer, int kind,
                                   bool smd) {
  // Without class pairs, or with an obstacle net in no class, no pair
  // rule applies: the routed net need not be asked.
  if (class_pair_rules_exist && net && net->classes) {
    if (const net_typ* routed = maze_net(); routed && routed != net) {
      int32_t pair = class_pair_rule_value(routed, net, from, kind, layer, layer, nullptr, s);
      if (smd) pair = std::max(pair, class_pair_rule_value(routed, net, from, RULE_SMD, layer, layer, nullptr, s));
      if (pair >= 0) c = pair;
    }
  }
  if (c < 0) c = layer_clearance(layer);
  if (skyline.region_rule) c = std::max(c, rule_clearance(skyline.region_rule, from, kind));
  c = std::max(c, obstacle_region_clearance(from, s, layer, kind));
  if (smd) c = std::max(c, obstacle_region_clearance(from, s, layer, RULE_SMD));
  return std::max(c, 0);
}

}  // namespace

// The clearance between the routed net's wire (or via) and a wire or term
// of another net, as the conflict check measures it: the larger of the two
// sides, the obstacle's side from its own rule (else the layer's rule
// without the routed net's) and the routed net's from the layer's current
// rule. Taking the layer's current value for an obstacle without a rule
// would let a wire whose net asks less clearance than the board pass closer
// than the check allows.
// Each value is scaled once: the retry that narrows the search sets the
// clearance scale (which the class-pair value already carries) and the
// rule scale to one factor, and scaling a rule's cell by both shrank it
// by the square of that factor.
int32_t maze_conductor_clearance_walked(int from, shape_typ* s, const net_typ* net, int layer, int kind, bool smd) {
  const rule_typ* own = s->currentRules();
  int32_t theirs = rule_cells(own, from, kind, smd);
  if (theirs < 0) theirs = rule_cells(layer_working_rule(layer), from, kind, smd);
  const int32_t c = std::max(theirs, rule_cells(layer_current_rule_view(layer), from, kind, smd));
  return finish_conductor_clearance(c, from, s, net, layer, kind, smd);
}

// The layer's side comes from its compiled answers while they are scaled as
// the walk scales (the narrowed retry sets both scales to one factor), so
// that only the obstacle's own rule is read here.
int32_t maze_conductor_clearance(int from, shape_typ* s, const net_typ* net, int layer, int kind, bool smd) {
  if (static_cast<unsigned>(layer) > static_cast<unsigned>(design_layer_count) || static_cast<unsigned>(from) > 7u ||
      static_cast<unsigned>(kind) > 7u || (rule_scale != 0.0 && rule_scale != clearance_scale_factor))
    return maze_conductor_clearance_walked(from, s, net, layer, kind, smd);
  const rule_typ* own = s->currentRules();
  // Read after the shape's rule was computed, which may have changed what
  // the layer's answers come from.
  const layer_clearance_answers& at = layer_clearances(layer);
  // Scaling keeps the order of set cells, so the larger of an SMD pad's two
  // cells scaled is the larger one's scaled.
  int32_t raw = -1;
  if (own) raw = smd ? std::max(own->clearance[from][RULE_PIN], own->clearance[from][RULE_SMD]) : own->clearance[from][kind];
  const int32_t c = raw >= 0 ? std::max(scaled(raw), smd ? at.current_pad[from] : at.current_set[from * 8 + kind])
                             : smd ? at.unowned_pad[from] : at.unowned[from * 8 + kind];
  return finish_conductor_clearance(c, from, s, net, layer, kind, smd);
}

namespace {

int32_t skyline_half_width(int layer) { return std::max(layer_route(layer).half_width, 0); }

// How far beside the region an obstacle may lie and still reach it with its
// clearance zone. The layer's current clearance is the routed net's; an
// obstacle keeping a larger one of its own (the board's, when the net's
// class asks less) lies farther out and would never be scanned, so the
// largest clearance the conflict check knows bounds the reach instead.
int32_t scan_reach(int layer) {
  int32_t c = design_largest_clearance();
  if (rule_scale != 0.0) c = static_cast<int32_t>(c * rule_scale);
  if (skyline.region_rule)
    for (int kind = 0; kind < 8; ++kind) c = std::max(c, rule_clearance(skyline.region_rule, RULE_WIRE, kind));
  return clamp_add(std::max(c, layer_clearance(layer)), skyline_half_width(layer));
}

int32_t skyline_layer_pitch_of(int layer) {
  const layer_route_fields& r = layer_route(layer);
  if (r.pitch > 0) return r.pitch;
  return std::max(r.wire_width + r.clearance, 1);
}

// The contact point of an item for the expansion direction.
void set_contact(wave_item& it) {
  const int d = skyline.dir;
  if (is_probe(it.object)) {
    const int32_t mx = (it.xlo >> 1) + ((it.xhi + 1) >> 1), my = (it.ylo >> 1) + ((it.yhi + 1) >> 1);
    switch (d) {
      case DIR_N: it.cx = mx, it.cy = it.ylo; break;
      case DIR_S: it.cx = mx, it.cy = it.yhi; break;
      case DIR_E: it.cx = it.xlo, it.cy = my; break;
      default: it.cx = it.xhi, it.cy = my; break;
    }
    return;
  }
  if (it.slope < 0) {
    if (d == DIR_S || d == DIR_E) it.cx = it.xlo, it.cy = it.yhi;
    else it.cx = it.xhi, it.cy = it.ylo;
  } else if (it.slope > 0) {
    if (d == DIR_S || d == DIR_W) it.cx = it.xhi, it.cy = it.yhi;
    else it.cx = it.xlo, it.cy = it.ylo;
  } else {
    it.cx = (it.xlo >> 1) + ((it.xhi + 1) >> 1);
    it.cy = (it.ylo >> 1) + ((it.yhi + 1) >> 1);
  }
}

bool misses_region(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const box_typ& r = skyline.region;
  return xlo > r.xhi || ylo > r.yhi || xhi < r.xlo || yhi < r.ylo;
}

// Adds the obstacle box grown by the halo when it reaches the region.
wave_item* add_grown(shape_typ* s, const box_typ& b, int32_t clearance, int32_t halo, bool joinable) {
  const int32_t xlo = clamp_add(b.xlo, -halo), ylo = clamp_add(b.ylo, -halo);
  const int32_t xhi = clamp_add(b.xhi, halo), yhi = clamp_add(b.yhi, halo);
  if (misses_region(xlo, ylo, xhi, yhi)) return nullptr;
  return rtrsk_add_item(s, xlo, ylo, xhi, yhi, clearance, halo, joinable);
}

// A diagonal obstacle outside diagonal mode: a staircase of squares along
// its diagonal.
void add_staircase(shape_typ* s, int32_t clearance, int32_t halo, int layer) {
  const box_typ g{clamp_add(s->xlo, -halo), clamp_add(s->ylo, -halo), clamp_add(s->xhi, halo),
                  clamp_add(s->yhi, halo)};
  const int32_t pitch = skyline_layer_pitch_of(layer);
  const int32_t side = std::max<int32_t>(pitch + 2 * halo, 1);
  const bool rising = s->dir() == DIR_NE || s->dir() == DIR_SW;
  int32_t x = g.xlo, y = rising ? g.ylo : g.yhi - side;
  for (int n = 0; n < 100000 && x <= g.xhi; ++n, x += pitch, y += rising ? pitch : -pitch) {
    box_typ q{x, y, std::min(x + side, g.xhi), y + side};
    if (rising) q.yhi = std::min(q.yhi, g.yhi);
    else q.ylo = std::max(q.ylo, g.ylo);
    if (q.ylo > q.yhi) break;
    if (!misses_region(q.xlo, q.ylo, q.xhi, q.yhi)) rtrsk_add_item(s, q.xlo, q.ylo, q.xhi, q.yhi, clearance, halo, false);
    if (pitch <= 0) break;
  }
}

bool diagonal_dir(int d) { return d >= DIR_NE && d <= DIR_NW; }

// A search that failed before and now clears its way off the pins (the
// first run hides what it may there) keeps every other net's pad at full
// clearance, so it must not lose the clean way beside a round pad either.
bool clearing_blocked_ends() { return route_attempt.hide_level[0] > 0 || route_attempt.hide_level[1] > 0; }

// A large round pad is met as the disc its clearance makes, covered by
// slabs each as wide as the disc within it: its box grown by the clearance
// closes the room beside its corners that the conflict check finds open,
// and between two such pads (or one and a pin beside it) the search then
// finds no clean way where there is one.  Only the re-route of wiring
// stuck in conflict with pins measures the discs: the slabs cost items and
// probe pieces, and elsewhere the search keeps the ways it finds with
// boxes.
// Small pads stay boxes, as the diagonal search keeps them: what their
// corners hide is less than a wire.  The slabs stand side by side across
// the way of the probes, so that each probe meeting the pad stops where
// the disc begins.
bool add_disc_slabs(shape_typ* s, int32_t clearance, int32_t halo) {
  if (s->shapeKind() != CIRCLE || route_control.diagonal_routing) return false;
  if (!route_attempt.round_pads_as_discs && !clearing_blocked_ends()) return false;
  const long long diameter = s->diameter;
  if (diameter / 4 <= halo) return false;
  constexpr int kSlabsPerSide = 8;
  const long long r = (diameter + 1) / 2 + halo;
  const bool across_x = skyline.axis == 1;  // probes going N or S meet slabs stacked along x
  const long long cu = across_x ? s->xpt : s->ypt, cv = across_x ? s->ypt : s->xpt;
  for (int i = -kSlabsPerSide; i < kSlabsPerSide; ++i) {
    const long long lo = r * i / kSlabsPerSide, hi = r * (i + 1) / kSlabsPerSide;
    const long long near = lo <= 0 && hi >= 0 ? 0 : std::min(std::llabs(lo), std::llabs(hi));
    long long half = static_cast<long long>(std::sqrt(static_cast<double>(r * r - near * near)));
    while (half * half + near * near < r * r) ++half;
    const int32_t ulo = clamp_add(0, cu + lo), uhi = clamp_add(0, cu + hi);
    const int32_t vlo = clamp_add(0, cv - half), vhi = clamp_add(0, cv + half);
    const box_typ q = across_x ? box_typ{ulo, vlo, uhi, vhi} : box_typ{vlo, ulo, vhi, uhi};
    if (!misses_region(q.xlo, q.ylo, q.xhi, q.yhi)) rtrsk_add_item(s, q.xlo, q.ylo, q.xhi, q.yhi, clearance, halo, false);
  }
  return true;
}

// Within one pseudo inch of the probe.
bool near_probe(const probe_typ* p, const shape_typ* s) {
  const long long gx = std::max({0LL, static_cast<long long>(s->xlo) - p->xhi, static_cast<long long>(p->xlo) - s->xhi});
  const long long gy = std::max({0LL, static_cast<long long>(s->ylo) - p->yhi, static_cast<long long>(p->ylo) - s->yhi});
  return std::max(gx, gy) <= pseudo_inch;
}

bool movable(const wire_base* object, const net_typ* net) {
  return !object->fixed() && !(net && (net->flags & net_flags::kFixed));
}

// Hides a shape for the rest of the attempt.
void hide_for_attempt(shape_typ* s) {
  if (!s->fixed()) rtrrt_mark_shape(s);
}

enum class first_run { keep, ignore, pass, outside_own_pad };

// The half width a wire keeps where it leaves the pin the first run starts
// from: one the rules let narrow at its pins, with no bound on the narrowed
// length, narrows there to the pad's width (never below the layer's
// narrowest), and the whole straight run off the pin takes that width.
int32_t first_run_half_width(const probe_typ* child, int layer) {
  const int32_t full = skyline_half_width(layer);
  const shape_typ* seed = child ? child->psource : nullptr;
  const term_typ* pin = seed && seed->objKind() == OBJ_TERM ? seed->term() : nullptr;
  if (!pin || pin->isVirtualMember() || !pin->isMetalPinOrSmd()) return full;
  const rule_typ* rule = layer_current_rule_view(layer);
  if (!rule || !(rule->rule_flags & rule_flag_bits::kTaperDown) || rule->max_taper_length > 0) return full;
  const int32_t pad = std::min(seed->xhi - seed->xlo, seed->yhi - seed->ylo);
  int32_t narrowest = layer_route(layer).min_width;
  if (narrowest <= 0) {
    const rule_typ* r = layer_working_rule(layer);
    narrowest = std::max(r && r->width > 0 ? r->width : 1, 1);
  }
  if (pad < narrowest) return full;
  return std::min(full, pad / 2);
}

// The first run off a pin may clear its way past what crowds the pin: a
// movable via nearby is hidden for the attempt (the passes that follow move
// it or its net) and the net's own terms nearby are met at zero clearance.
// Another net's pad keeps its full clearance: it cannot move, so copper laid
// too close to it would stay on the board as a conflict.
first_run first_run_term(shape_typ* s, term_typ* t, const net_typ* net) {
  const probe_typ* child = maze.child_head;
  if (!skyline.first_run_off_pin || !child || !near_probe(child, s)) return first_run::keep;
  if (t->node() == VIA && movable(t, net)) {
    hide_for_attempt(s);
    return first_run::ignore;
  }
  if (own_net(net)) return first_run::pass;
  // Stand-in until the diagonal search meets turned pads by their exact
  // outline: there the clearance of a turned pad's neighbours closes the
  // one narrow way out along it, so the first run still passes them.
  if (route_control.diagonal_routing) return first_run::pass;
  return first_run::outside_own_pad;
}

// The box of the pin the first run leaves, less the wire's half width on
// each side: where the run's centre line lies there, its copper lies over
// the pin's box.
bool own_pad_core(const probe_typ* child, int layer, box_typ* core) {
  const shape_typ* seed = child ? child->psource : nullptr;
  const term_typ* pin = seed && seed->objKind() == OBJ_TERM ? seed->term() : nullptr;
  if (!pin) return false;
  box_typ b;
  pin->bbox(&b.xlo, &b.ylo, &b.xhi, &b.yhi);
  const int32_t hw = skyline_half_width(layer);
  b = box_typ{clamp_add(b.xlo, hw), clamp_add(b.ylo, hw), clamp_add(b.xhi, -hw), clamp_add(b.yhi, -hw)};
  if (b.xlo > b.xhi || b.ylo > b.yhi) return false;
  *core = b;
  return true;
}

// Another net's pad beside the pin a first run leaves: a pin turned in its
// box or set at a fine pitch has its neighbours' clearance over its own
// box, and the run could not even start.  Within the pin's own box the
// neighbour is met at its copper alone; everywhere else it keeps its full
// clearance.  Answers false when the pad's grown box misses the pin's box
// and the pad is met as usual.
bool add_outside_own_pad(shape_typ* s, int32_t clearance, int32_t halo, int layer) {
  box_typ core;
  if (!own_pad_core(maze.child_head, layer, &core)) return false;
  const box_typ g{clamp_add(s->xlo, -halo), clamp_add(s->ylo, -halo), clamp_add(s->xhi, halo), clamp_add(s->yhi, halo)};
  if (g.xhi < core.xlo || g.xlo > core.xhi || g.yhi < core.ylo || g.ylo > core.yhi) return false;
  auto add = [&](const box_typ& b, int32_t c, int32_t h) {
    if (b.xlo <= b.xhi && b.ylo <= b.yhi && !misses_region(b.xlo, b.ylo, b.xhi, b.yhi))
      rtrsk_add_item(s, b.xlo, b.ylo, b.xhi, b.yhi, c, h, false);
  };
  const int32_t mid_lo = std::max(g.ylo, core.ylo), mid_hi = std::min(g.yhi, core.yhi);
  add({g.xlo, g.ylo, g.xhi, clamp_add(core.ylo, -1)}, clearance, halo);
  add({g.xlo, clamp_add(core.yhi, 1), g.xhi, g.yhi}, clearance, halo);
  add({g.xlo, mid_lo, clamp_add(core.xlo, -1), mid_hi}, clearance, halo);
  add({clamp_add(core.xhi, 1), mid_lo, g.xhi, mid_hi}, clearance, halo);
  const box_typ inside{std::max(s->xlo, core.xlo), std::max(s->ylo, core.ylo), std::min(s->xhi, core.xhi),
                       std::min(s->yhi, core.yhi)};
  add(inside, 0, 0);
  return true;
}

// The outlines the scan under way has met, by terminal and index: a pad of
// several pieces is met once, by its outline.
std::vector<std::pair<const term_typ*, int>> outlines_met;
// Set while the scan looks past its box for pads whose outlines reach it.
bool outlines_only = false;
// Whether the outline of the pad piece the scan met last is among those met.
bool outline_taken = false;

// Whether the terminal is a pin of a part turned off the axes whose box
// holds bare slanted copper.
bool turned_pin(const term_typ* t) {
  const std::vector<term_outline>* list = t && t->component() ? term_outlines(t) : nullptr;
  if (!list) return false;
  for (const term_outline& o : *list)
    if (outline_met_by_copper(o)) return true;
  return false;
}

// A pad of a turned part beside an end of the connection on that part:
// its box, and how far that box stands off the nearest such end's box, so
// that it lies within the reach of a wire leaving or entering the end when
// the halo is at least that gap.
struct turned_neighbour {
  const term_typ* term = nullptr;
  box_typ box;
  long long gap = 0;
};

// The pads the connection's search may meet by their copper, worked out
// once for the ends it joins: asked of every obstacle the scans meet, the
// turned ends cost the search more than twice its time on a board of many
// turned parts.  Sorted by terminal; empty when neither end is a pin of a
// turned part, so that other boards pay one test.
struct turned_neighbours {
  const term_typ* from = nullptr;
  const term_typ* to = nullptr;
  int32_t at[4] = {};
  bool known = false;
  std::vector<turned_neighbour> list;
  // The box of all the pads of the list.
  box_typ span;
} turned;

bool by_term(const turned_neighbour& a, const turned_neighbour& b) { return std::less<>{}(a.term, b.term); }

void gather_turned_neighbours() {
  const int32_t at[4] = {maze.from ? maze.from->x : 0, maze.from ? maze.from->y : 0, maze.to ? maze.to->x : 0,
                         maze.to ? maze.to->y : 0};
  if (turned.known && turned.from == maze.from && turned.to == maze.to && std::equal(at, at + 4, turned.at)) return;
  turned.known = true;
  turned.from = maze.from, turned.to = maze.to;
  std::copy(at, at + 4, turned.at);
  std::vector<turned_neighbour>& list = turned.list;
  list.clear();
  turned.span = box_typ{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const term_typ* end : {maze.from, maze.to}) {
    if (!end || !turned_pin(end)) continue;
    const place_typ* part = end->component();
    box_typ e;
    end->bbox(&e.xlo, &e.ylo, &e.xhi, &e.yhi);
    for (const term_typ* chain : {part->pins, part->conductors, part->keepouts})
      for (const term_typ* n = chain; n; n = n->next_in_list) {
        if (n == end || n->component() != part || !turned_pin(n)) continue;
        box_typ b;
        n->bbox(&b.xlo, &b.ylo, &b.xhi, &b.yhi);
        const long long gap = std::max({static_cast<long long>(b.xlo) - e.xhi, static_cast<long long>(e.xlo) - b.xhi,
                                        static_cast<long long>(b.ylo) - e.yhi, static_cast<long long>(e.ylo) - b.yhi});
        list.push_back(turned_neighbour{n, b, gap});
        turned.span.unite(b);
      }
  }
  // A pad beside both ends is as near as the nearer one.
  std::stable_sort(list.begin(), list.end(), by_term);
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (kept > 0 && list[kept - 1].term == list[i].term) list[kept - 1].gap = std::min(list[kept - 1].gap, list[i].gap);
    else list[kept++] = list[i];
  }
  list.resize(kept);
}

const turned_neighbour* turned_neighbour_of(const term_typ* t) {
  const auto it = std::lower_bound(turned.list.begin(), turned.list.end(), turned_neighbour{t, {}, 0}, by_term);
  return it != turned.list.end() && it->term == t ? &*it : nullptr;
}

// The turned outline another net's pad piece was cut inside, when the
// search meets that pad by its copper: a pad beside a turned pin the
// connection leaves or enters, where the pieces' boxes leave the copper's
// corners bare right where the wire passes them (not on a chip, whose
// check keeps to the pieces, nor in the diagonal search, which meets pads
// by their boxes' corners).  Elsewhere the pad is met by its pieces: met
// by its copper everywhere, StickHub (many turned parts) came out with
// more conflicts and unrouted connections in twice the time.  Its index
// through `index`.
const term_outline* met_turned_outline(const shape_typ* s, int layer, int32_t halo, int* index) {
  if (turned.list.empty() || s->objKind() != OBJ_TERM || s->shapeKind() != RECTANGLE || is_ic_mode() ||
      route_control.diagonal_routing)
    return nullptr;
  const turned_neighbour* n = turned_neighbour_of(s->term());
  if (!n || n->gap > halo) return nullptr;
  return bare_outline_of_piece(s, layer, index);
}

// The range along w of the points of a capsule (the segment a-b grown by
// r) on the line u = c, widened into lo and hi; points are (u, w).
void capsule_section(double au, double aw, double bu, double bw, double r, double c, double& lo, double& hi) {
  const auto take = [&](double w) { lo = std::min(lo, w), hi = std::max(hi, w); };
  for (const auto& [pu, pw] : {std::pair{au, aw}, std::pair{bu, bw}}) {
    const double du = c - pu;
    if (std::fabs(du) <= r) {
      const double h = std::sqrt(r * r - du * du);
      take(pw - h), take(pw + h);
    }
  }
  const double du = bu - au, dw = bw - aw, length = std::hypot(du, dw);
  if (length <= 0) return;
  const double nu = -dw / length * r, nw = du / length * r;
  const double qu[4] = {au + nu, bu + nu, bu - nu, au - nu}, qw[4] = {aw + nw, bw + nw, bw - nw, aw - nw};
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    if ((qu[i] - c) * (qu[j] - c) > 0) continue;
    if (qu[i] == qu[j]) take(qw[i]), take(qw[j]);
    else take(qw[i] + (c - qu[i]) / (qu[j] - qu[i]) * (qw[j] - qw[i]));
  }
}

// A pad with slanted sides (a box of a part turned off the axes, a polygon
// pad on one) is cut into slabs inside its sides, which leave its corners
// bare, and each slab grown as a box keeps far more than the clearance from
// the sides between the corners (at 45 degrees, by the square root of two):
// the search found wires grazing the corners where the check measures the
// copper, and, beside the next lead, the way off a pin closed.  The pad is
// met by its copper grown by the clearance and the wire's half width, round
// at the corners as the check measures it, in narrow strips stacked across
// the way of the probes: each strip covers what the grown copper covers
// over its width.  The strips are a quarter of that reach wide, so that
// along a slanted side they stand off the copper's zone by at most that
// much.  Strips wholly behind the front the probe left are dropped, as the
// pieces behind it are.
void add_turned_outline(shape_typ* s, const term_outline& o, int index, int32_t clearance, int32_t halo,
                        const probe_typ* parent, const probe_typ* child) {
  const term_typ* t = s->term();
  const std::pair<const term_typ*, int> key{t, index};
  outline_taken = true;
  if (std::find(outlines_met.begin(), outlines_met.end(), key) != outlines_met.end()) return;
  outlines_met.push_back(key);
  const bool across_x = skyline.axis == 1;  // probes going N or S meet strips stacked along x
  std::vector<std::pair<double, double>> poly;  // (u, w)
  double umin = HUGE_VAL, umax = -HUGE_VAL;
  for (const auto& [ex, ey] : o.exact) {
    const double x = t->x + ex, y = t->y + ey;
    poly.emplace_back(across_x ? x : y, across_x ? y : x);
    umin = std::min(umin, poly.back().first), umax = std::max(umax, poly.back().first);
  }
  // A unit more, as the strips stand on whole units and the copper between.
  const double r = halo + 1.0;
  const box_typ& region = skyline.region;
  const double rlo = across_x ? region.xlo : region.ylo, rhi = across_x ? region.xhi : region.yhi;
  const double from = std::max(std::floor(umin - r), rlo), to = std::min(std::ceil(umax + r), rhi);
  const double step = std::max(std::floor(r / 4), 1.0);
  // The front the probe left, and for a first run the far side of the pin
  // it leaves: a strip wholly behind either is not met.
  const auto behind = [&](const box_typ& g) {
    const auto past = [&](const box_typ& f, bool slant) {
      switch (skyline.dir) {
        case DIR_N: return (slant ? f.ylo : f.yhi) >= g.yhi;
        case DIR_S: return g.ylo >= (slant ? f.yhi : f.ylo);
        case DIR_E: return (slant ? f.xlo : f.xhi) >= g.xhi;
        case DIR_W: return g.xlo >= (slant ? f.xhi : f.xlo);
        default: return false;
      }
    };
    if (parent && past(*parent, parent->kind() == SLNT)) return true;
    if (child && child->bends == 0) {
      const shape_typ* a = child;
      while (a && is_probe(a) && static_cast<const probe_typ*>(a)->dir() != DIR_NONE) a = static_cast<const probe_typ*>(a)->psource;
      if (a && !is_probe(a) && a->objKind() == OBJ_TERM && past(*a, false)) return true;
    }
    return false;
  };
  const size_t n = poly.size();
  for (double u0 = from; u0 <= to; u0 += step + 1) {
    const double u1 = std::min(u0 + step, to);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (size_t i = 0; i < n; ++i) {
      const auto [au, aw] = poly[i];
      const auto [bu, bw] = poly[(i + 1) % n];
      capsule_section(au, aw, bu, bw, r, u0, lo, hi);
      capsule_section(au, aw, bu, bw, r, u1, lo, hi);
      // The side's part within the strip, reached straight across.
      const double su = bu - au;
      double t0 = 0, t1 = 1;
      if (su != 0) {
        const double ta = (u0 - au) / su, tb = (u1 - au) / su;
        t0 = std::max(t0, std::min(ta, tb)), t1 = std::min(t1, std::max(ta, tb));
      } else if (au < u0 || au > u1) {
        continue;
      }
      if (t0 > t1) continue;
      for (const double f : {t0, t1}) {
        const double w = aw + f * (bw - aw);
        lo = std::min(lo, w - r), hi = std::max(hi, w + r);
      }
    }
    if (lo > hi) continue;
    const auto unit = [](double v) { return static_cast<int32_t>(std::clamp<double>(v, INT32_MIN + 1.0, INT32_MAX - 1.0)); };
    const int32_t a0 = unit(u0), a1 = unit(u1), w0 = unit(std::floor(lo)), w1 = unit(std::ceil(hi));
    const box_typ g = across_x ? box_typ{a0, w0, a1, w1} : box_typ{w0, a0, w1, a1};
    if (misses_region(g.xlo, g.ylo, g.xhi, g.yhi) || behind(g)) continue;
    rtrsk_add_item(s, g.xlo, g.ylo, g.xhi, g.yhi, clearance, halo, false);
  }
}

// A movable wire of another net along the probe's axis next to the pin: on
// even passes it is hidden for the attempt, on odd passes only its centre
// line from one width and the halo past its start is met.
bool first_run_wire(shape_typ* s, const net_typ* net, int32_t halo, box_typ* centre_line) {
  const probe_typ* child = maze.child_head;
  const wire_typ* w = s->wire();
  if (!skyline.first_run_off_pin || !child || own_net(net) || !s->isPath() || dir_class(s->dir()) != skyline.axis ||
      !movable(w, net) || !near_probe(child, s))
    return false;
  const int pass = current_pass_record ? current_pass_record->pass_number : 0;
  if (pass % 2 == 0) {
    hide_for_attempt(s);
    *centre_line = box_typ{1, 1, 0, 0};
    return true;
  }
  const long long skip = static_cast<long long>(w->width) + halo;
  const int32_t cx = (s->xpt >> 1) + ((s->xsize + 1) >> 1), cy = (s->ypt >> 1) + ((s->ysize + 1) >> 1);
  box_typ c = skyline.axis == 1 ? box_typ{cx, s->ymin(), cx, s->ymax()} : box_typ{s->xmin(), cy, s->xmax(), cy};
  switch (skyline.dir) {
    case DIR_N: c.ylo = clamp_add(c.ylo, skip); break;
    case DIR_S: c.yhi = clamp_add(c.yhi, -skip); break;
    case DIR_E: c.xlo = clamp_add(c.xlo, skip); break;
    default: c.xhi = clamp_add(c.xhi, -skip); break;
  }
  *centre_line = c;
  return true;
}

// The wiring that an attempt rips up is off the board while the attempt
// searches: the wires being replaced and the junctions they pass through,
// whose shapes the rip-up marks fixed.  Met as obstacles they would block
// the very pad exit that the old route used, so the search could never
// find its way back out of a crowded pad.
bool taken_up_for_attempt(const shape_typ* s) {
  if (!s->fixed()) return false;
  if (s->objKind() == OBJ_WIRE) return s->wire()->state() == WIRE_HIDDEN;
  const term_typ* t = s->term();
  return t && (t->kind_word & kTermRemovalMark);
}

// Whether the probe's run leaves the end of a shield loop, where the stub
// that ties the loop down starts: a point on wiring with no pad, and the
// loop, narrower than the layer's wires, seeds no runs of its own.
bool leaves_loop_end(const probe_typ* child, const wire_typ* w) {
  if (w->shieldKind() != ShieldLoop) return false;
  const shape_typ* seed = seed_shape_of(child);
  if (!seed || seed->objKind() != OBJ_TERM || !seed->p_object) return false;
  const term_typ* t = seed->term();
  return t && t->node() == XYZ && (w->from == t || w->to == t);
}

// Decides and adds the items of one wire or term shape.
void scan_conductor(probe_typ* parent, shape_typ* s, int layer) {
  if (taken_up_for_attempt(s)) return;
  const bool wire = s->objKind() == OBJ_WIRE;
  net_typ* net = s->p_object ? s->getNet() : nullptr;
  const bool own = own_net(net);
  const probe_typ* child = maze.child_head;
  term_typ* t = wire ? nullptr : s->term();
  int32_t clearance = wire ? maze_conductor_clearance(RULE_WIRE, s, net, layer, RULE_WIRE, false)
                           : maze_conductor_clearance(RULE_WIRE, s, net, layer, t && t->node() == VIA ? RULE_VIA : RULE_PIN,
                                                      t && t->node() == SMD);
  // The check measures a turned part's round or oblong pad or keepout
  // where its copper is, up to a unit off the piece drawn on the nearest
  // one: kept a unit farther, a wire laid at the clearance from the piece
  // keeps it from the copper too.  Not on a chip, whose check keeps to the
  // pieces.
  if (!wire && !own && clearance > 0 && !is_ic_mode() && turned_round_piece(s, layer)) clearance = clamp_add(clearance, 1);
  int32_t halo = clearance + skyline_half_width(layer);
  int outline_index = -1;
  const term_outline* outline =
      !wire && !own && clearance > 0 && !shape_is_goal(s) ? met_turned_outline(s, layer, halo, &outline_index) : nullptr;
  if (outlines_only && !outline) return;
  // A clean-up search keeps clear of its own net's wiring; but every way
  // out of a shield loop's end starts beside the loop, so only the loop's
  // part beyond the end blocks the first run (else the stub that ties the
  // loop down could not leave at all, and each clean pass left it unrouted).
  // A turned pad's copper may stand past its piece.
  const int32_t reach =
      own && (!skyline.own_net_blocks || (wire && child && leaves_loop_end(child, s->wire()))) ? 0
      : outline ? clamp_add(halo, std::max(largest_outline_gap, 0))
                : halo;
  if (parent && behind_probe_front(parent, s, reach)) return;
  if (child && child->bends == 0 && blocked_by_parent_terminal(child, s, reach)) return;
  bool passed = false;
  if (!wire) {
    if (t && own && own_terminal_item(maze.child_head, t, s)) return;
    const first_run f = t ? first_run_term(s, t, net) : first_run::keep;
    if (f == first_run::ignore) return;
    if (f == first_run::outside_own_pad) {
      halo = clearance + first_run_half_width(child, layer);
      // A turned neighbour keeps its full clearance even over the pin's own
      // box: the box of a turned pin holds far more than its copper, and
      // the neighbour's corners stand in it.  Met by its copper, the
      // neighbour leaves the way off the pin open along the pin.
      if (outline) {
        add_turned_outline(s, *outline, outline_index, clearance, halo, parent, child);
        return;
      }
      if (add_outside_own_pad(s, clearance, halo, layer)) return;
    }
    passed = f == first_run::pass;
  }
  if ((own && !skyline.own_net_blocks) || passed) clearance = halo = 0;
  if (outline && clearance > 0) {
    add_turned_outline(s, *outline, outline_index, clearance, halo, parent, child);
    return;
  }
  if (outlines_only) return;
  box_typ centre_line;
  if (wire && first_run_wire(s, net, halo, &centre_line)) {
    if (centre_line.xlo > centre_line.xhi || centre_line.ylo > centre_line.yhi ||
        misses_region(centre_line.xlo, centre_line.ylo, centre_line.xhi, centre_line.yhi))
      return;
    rtrsk_add_item(s, centre_line.xlo, centre_line.ylo, centre_line.xhi, centre_line.yhi, 0, 0, false);
    return;
  }
  const int d = s->dir();
  if (diagonal_dir(d)) {
    if (route_control.diagonal_routing) {
      if (!diagonal_box_test(s, halo, skyline.region)) return;
      box_typ b = *s;
      diagonal_corner_item(s, halo, b);
      add_grown(s, b, clearance, 0, false);
    } else if (s->isPath()) {
      add_staircase(s, clearance, halo, layer);
    } else {
      add_grown(s, *s, clearance, halo, false);
    }
    return;
  }
  if (d == DIR_ALL_ANGLE && s->isPath()) {
    decompose_nonortho_rects(s, skyline_layer_pitch_of(layer), [&](const box_typ& b) { add_grown(s, b, clearance, halo, false); });
    return;
  }
  box_typ b = *s;
  // A search retried without crossings meets axis-parallel wires narrowed
  // around their centre lines by the rule scale.
  if (wire && route_attempt.no_crossing && rule_scale > 0.0 && d >= DIR_N && d <= DIR_W) {
    int32_t& lo = dir_class(d) == 1 ? b.xlo : b.ylo;
    int32_t& hi = dir_class(d) == 1 ? b.xhi : b.yhi;
    const long long mid = (static_cast<long long>(lo) + hi) / 2;
    const long long half = std::max<long long>(1, static_cast<long long>(rule_scale * ((static_cast<long long>(hi) - lo) / 2)));
    lo = static_cast<int32_t>(std::max<long long>(lo, mid - half));
    hi = static_cast<int32_t>(std::min<long long>(hi, mid + half));
  }
  if (wire && s->isPath() && d >= DIR_N && d <= DIR_W) {
    const bool across = dir_class(d) != skyline.axis;
    if (across && !s->wire()->fixed()) {
      box_typ g{clamp_add(b.xlo, -halo), clamp_add(b.ylo, -halo), clamp_add(b.xhi, halo), clamp_add(b.yhi, halo)};
      if (!trim_wire_item_ends(s, g)) return;
      if (!misses_region(g.xlo, g.ylo, g.xhi, g.yhi)) rtrsk_add_item(s, g.xlo, g.ylo, g.xhi, g.yhi, clearance, halo, false);
      return;
    }
  }
  if (!wire && !own && !shape_is_goal(s) && add_disc_slabs(s, clearance, halo)) return;
  // The check measures a turned pad's copper, whose tips stand past the
  // pieces cut for it; not on a chip, whose check keeps to the pieces.
  int32_t tips[4];
  if (!wire && !own && clearance > 0 && !is_ic_mode() && widen_to_turned_tips(s, layer, tips))
    b = box_typ{tips[0], tips[1], tips[2], tips[3]};
  // Stand-in until the attempt keeps its routing-mode levels and its share
  // level and terms their pass flag: no term is passable.
  add_grown(s, b, clearance, halo, false);
}

}  // namespace

net_typ* maze_net() { return maze.from ? maze.from->net() : router_current_net; }
int route_phase() { return route_attempt.phase; }

bool own_net(const net_typ* net) { return net && net == maze_net(); }

bool shape_is_goal(const shape_typ* s) {
  if (!s || is_probe(s)) return false;
  if (maze.goal_side == kTargetSideCode) return s->mazeTargetMark();
  if (maze.goal_side == kSourceSideCode) return s->mazeSourceMark();
  return false;
}

// -- the new-probe list -----------------------------------------------------------------

void rtrsk_insert_child(probe_typ* p) {
  p->pflags &= ~kBit20;
  if (maze.child_tail) {
    p->next = maze.child_tail->next;
    maze.child_tail->next = p;
  } else {
    p->next = maze.child_head;
    maze.child_head = p;
  }
}

int rtrsk_recompute_region() {
  const int limit = route_costs.cost_limit;
  probe_typ* head = nullptr;
  probe_typ* last = nullptr;
  int live = 0;
  for (probe_typ* p = maze.child_head; p;) {
    probe_typ* next = p->nextProbe();
    if (p->cost >= limit || p->xlo > p->xhi || p->ylo > p->yhi) {
      if (maze.child_tail == p) maze.child_tail = nullptr;
      p->next = nullptr;
      rtrprb_free_probe(p);
    } else {
      if (live == 0) skyline.region = *p;
      else skyline.region.unite(*p);
      ++live;
      if (last) last->next = p;
      else head = p;
      last = p;
    }
    p = next;
  }
  if (last) last->next = nullptr;
  maze.child_head = head;
  return live;
}

int rtrsk_live_children() {
  int n = 0;
  for (probe_typ* p = maze.child_head; p; p = p->nextProbe())
    if (p->cost < route_costs.cost_limit) ++n;
  return n;
}

// -- items --------------------------------------------------------------------------------

int wave_table_capacity() { return skyline.items.empty() ? 0 : static_cast<int>(skyline.items.size()) - 1; }
void wave_table_clear() { skyline.count = 0; }

namespace {

[[gnu::noinline]] void grow_wave_table() {
  skyline_state& k = skyline;
  const int capacity = std::max(100, 2 * wave_table_capacity());
  k.items.resize(static_cast<size_t>(capacity) + 1);
  for (wave_item& it : k.items) it.order = &it;
  if (trace_output_on) out_printf("# Allocating lookup table to size %d\n", capacity);
}

}  // namespace

wave_item* rtrsk_add_item(shape_typ* object, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t clearance,
                          int32_t halo, bool joinable) {
  skyline_state& k = skyline;
  if (k.count + 1 >= static_cast<int>(k.items.size())) grow_wave_table();
  wave_item& it = k.items[static_cast<size_t>(++k.count)];
  it = wave_item{};
  it.order = &it;
  it.object = object;
  it.xlo = xlo, it.ylo = ylo, it.xhi = xhi, it.yhi = yhi;
  it.clearance = std::max(clearance, 0);
  it.halo = halo;
  const int d = object ? object->dir() : 0;
  it.slope = d == DIR_SE || d == DIR_NW ? -1 : d == DIR_NE || d == DIR_SW ? 1 : 0;
  if (joinable) it.flags |= wave_flags::kJoinable;
  if (object && !is_probe(object) && shape_is_goal(object)) it.flags |= wave_flags::kGoal;
  const bool meets = (it.flags & wave_flags::kGoal) ||
                     (is_probe(object) && (static_cast<probe_typ*>(object)->isSource() ? kSourceSideCode : kTargetSideCode) ==
                                              maze.goal_side);
  if (meets && k.meeting >= 0) k.meeting = 1;
  set_contact(it);
  return &it;
}

namespace {

// The item of a probe met by the sweep: what rtrsk_add_item makes of the
// probe's own box with no clearance, halo or join, without the tests that
// cannot hold for a probe (a probe is never a goal shape). Strips meet
// probes by the million on a large search, so it is made here, in line in
// the loop below.
void add_probe_item(probe_typ* p) {
  skyline_state& k = skyline;
  if (k.count + 1 >= static_cast<int>(k.items.size())) grow_wave_table();
  wave_item& it = k.items[static_cast<size_t>(++k.count)];
  it.order = &it;
  it.object = p;
  it.xlo = p->xlo, it.ylo = p->ylo, it.xhi = p->xhi, it.yhi = p->yhi;
  it.clearance = 0;
  it.halo = 0;
  const int d = p->dir();
  it.slope = d == DIR_SE || d == DIR_NW ? -1 : d == DIR_NE || d == DIR_SW ? 1 : 0;
  it.flags = 0;
  if ((p->isSource() ? kSourceSideCode : kTargetSideCode) == maze.goal_side && k.meeting >= 0) k.meeting = 1;
  const int32_t mx = (it.xlo >> 1) + ((it.xhi + 1) >> 1), my = (it.ylo >> 1) + ((it.yhi + 1) >> 1);
  switch (k.dir) {
    case DIR_N: it.cx = mx, it.cy = it.ylo; break;
    case DIR_S: it.cx = mx, it.cy = it.yhi; break;
    case DIR_E: it.cx = it.xlo, it.cy = my; break;
    default: it.cx = it.xhi, it.cy = my; break;
  }
}

}  // namespace

void add_probe_items(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, probe_typ* expanding) {
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, 3, OBJ_PROBE, false, probe_zone_index());
  while (shape_typ* s = z->next()) {
    probe_typ* p = as_probe(s);
    if (!p || p->dead()) continue;
    if (p->dir() >= DIR_NE && p->dir() <= DIR_NW) continue;
    if (route_attempt.pair_routing && expanding && p->pair && expanding->pair) {
      const bool same = p->isSource() == expanding->isSource();
      if (same && p->pair != expanding->pair) continue;
    }
    add_probe_item(p);
  }
  z->release();
}

// -- acceptance ------------------------------------------------------------------------------

namespace {

void per_search_setup() {
  skyline.cached_layer = -1;
  // A clean-up search keeps clear of its own net's other wiring.  A bus
  // search joins two pads that nothing of their net has reached yet: held
  // clear of its own net, it was stopped by those pads and found no path
  // even between two facing pads on an empty board.
  skyline.own_net_blocks = (route_attempt.phase == 3 && !route_attempt.bus_mode) || (route_attempt.trunk_mode & 1) ||
                           route_control.stretch_length > 0;
  const double unit = route_costs.per_unit_length;
  if (unit != 0.0) {
    const double jog = 2.0 * route_costs.via / unit;
    skyline.jog_length = static_cast<int32_t>(std::min<double>(jog, INT_MAX));
    skyline.jog_length = std::max(skyline.jog_length, skyline_layer_pitch_of(1));
  } else {
    skyline.jog_length = -1;
  }
}

// The record is looked up again on every acceptance (a plain index): a
// design loaded since the last search reuses the layer numbers with new
// records, and a record kept from before would be read after it was freed.
void cache_layer(int layer) {
  skyline.cached_layer = layer;
  skyline.layer_rec = layer_record(layer);
  skyline.layer_dir = skyline.layer_rec ? skyline.layer_rec->direction : 0;
}

bool probe_test(const probe_typ* p) {
  if (p->kind() != RECT) return rtrslaErrProbGeom(p) == 0;
  return !(p->xlo > p->xhi || p->ylo > p->yhi || p->xlo < maze.xmin || p->ylo < maze.ymin || p->xhi > maze.xmax ||
           p->yhi > maze.ymax);
}

int32_t skyline_layer_limit_way(int layer) {
  const int32_t own = layer_route(layer).limit_way;
  return own == -1 ? current_wire_limits.limit_way : own;
}

}  // namespace

int rtrsk_accept_probe(probe_typ* p) {
  if (!p) {
    per_search_setup();
    return 1;
  }
  // Stand-in until probes carry fence areas: no fence area is in force.
  if (!probe_test(p)) return 1;
  skyline.jumps = p->jumps;
  const int layer = p->zlo;
  cache_layer(layer);
  skyline.layer = layer;
  skyline.dir_in_force = skyline.layer_dir;
  // Gpath guidance: inside the corridor the gpath's own direction is in
  // force; a probe outside it is not expanded.
  if (current_gpath_head) {
    const int in_corridor = gpath_direction_at_probe(p);
    if (in_corridor == 0) return 1;
    skyline.dir_in_force = in_corridor;
  }
  if (!rtrprb_set_goal(p)) return 1;
  rtrprb_probe_cost(p);
  if (p->cost >= route_costs.cost_limit) return 1;
  if (!layer_route(layer).routing && !limit_probe_depth_in_escape_window(p, run_length(p))) return 1;
  skyline.region_rule = route_control.region_rules ? region_rule_at(p->xpt, p->ypt, layer, 0) : nullptr;
  skyline.dir = p->dir();
  skyline.axis = dir_class(p->dir());
  const layer_typ* rec = skyline.layer_rec;
  if (rec && (rec->kind_flags & layer_kind_bits::kJumper)) {
    const int ld = rec->direction;
    if (ld != LAYER_ORTHOGONAL && ld != skyline.axis) return 1;
    const jumper_typ* j = jumper_typ::firstJumper();
    if (!j) return 1;
    if (!straight_run_trim(p, j->length)) return 1;
  }
  const int in_force = skyline.dir_in_force;
  if ((in_force == LAYER_VERTICAL || in_force == LAYER_HORIZONTAL) && skyline.axis != in_force) {
    const int32_t limit = skyline_layer_limit_way(layer);
    if (limit >= 0) {
      if (!wrong_way_trim(p, limit)) return 1;
      probe_add_cost(p, route_costs.bend);
    }
  }
  if (route_attempt.phase == 3 && maze.two_sided) clean_phase_trim(p, pseudo_inch);
  skyline.bend_state = p->vias ? -1 : p->bends;
  const int hide = p->isSource() ? route_attempt.hide_level[0] : route_attempt.hide_level[1];
  skyline.first_run_off_pin = p->vias == 0 && p->bends == 0 && p->psource && p->psource->objKind() == OBJ_TERM &&
                              !route_attempt.crossings_forbidden && hide > 0;
  rtrsk_insert_child(p);
  return 0;
}

// -- the sweep ----------------------------------------------------------------------------------

void rtrsk_set_probe_side(probe_typ* p, int side, int32_t v) {
  switch (side) {
    case DIR_N: rtrprb_set_probe_yhi(p, v, nullptr); break;
    case DIR_S: rtrprb_set_probe_ylo(p, v, nullptr); break;
    case DIR_E: rtrprb_set_probe_xhi(p, v, nullptr); break;
    case DIR_W: rtrprb_set_probe_xlo(p, v, nullptr); break;
    default: break;
  }
}

void forget_turned_neighbours() {
  turned.known = false;
  turned.list.clear();
}

void rtrsk_scan_obstacles(probe_typ* parent, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  outlines_met.clear();
  gather_turned_neighbours();
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, 3, 0, false, route_zone_index());
  while (shape_typ* s = z->next()) {
    if (s->isDeleted()) continue;
    const int kind = s->objKind();
    const int32_t hw = skyline_half_width(layer);
    switch (kind) {
      case OBJ_WIRE:
      case OBJ_TERM:
        if (!s->p_object) break;
        scan_conductor(parent, s, layer);
        break;
      case OBJ_KEEPOUT:
      case OBJ_WIRE_KEEPOUT: {
        const int32_t c = obstacle_clearance(s, layer, RULE_AREA);
        if (diagonal_dir(s->dir()) && s->isPath() && !route_control.diagonal_routing) {
          add_staircase(s, c, c + hw, layer);
          break;
        }
        // A keepout line at any angle (the slanted side of a board outline):
        // its box would close the board inside the corner the line cuts
        // across, so only steps along the line block.
        if (s->dir() == DIR_ALL_ANGLE && s->isPath()) {
          decompose_nonortho_rects(s, skyline_layer_pitch_of(layer),
                                   [&](const box_typ& b) { add_grown(s, b, c, c + hw, false); });
          break;
        }
        wave_item* it = add_grown(s, *s, c, c + hw, false);
        if (it && skyline.first_run_off_pin && maze.child_head &&
            base_beyond_near_edge(maze.child_head, it->box()))
          it->flags |= wave_flags::kJoinable;
        break;
      }
      case OBJ_BEND_KEEPOUT:
      case OBJ_H_KEEPOUT:
      case OBJ_V_KEEPOUT:
      case OBJ_ELONGATE_KEEPOUT_2: add_grown(s, *s, 0, hw + 1, false); break;
      case OBJ_TERM_OWNED: {
        // The fence walls: the maze's own wall keeps only the half width.
        const bool own_wall = maze_fences.terminal && s->p_object == maze_fences.terminal;
        add_grown(s, *s, 0, own_wall ? hw : layer_clearance(layer) + hw, false);
        break;
      }
      case OBJ_NO_RULES:
        skyline.plow_shape = s;
        add_grown(s, *s, 0, 0, false);
        break;
      case 23:
        if (route_attempt.pair_routing) break;
        add_grown(s, *s, 0, 0, false);
        break;
      case 10:
        if (route_attempt.phase != 1) break;
        add_grown(s, *s, 0, 0, false);
        break;
      case OBJ_REGION: add_grown(s, *s, 0, 0, false); break;
      case OBJ_PENALTY:
        if (route_costs.penalty_box < 1) break;
        add_grown(s, *s, 0, skyline_layer_pitch_of(layer), false);
        break;
      default: break;
    }
  }
  z->release();
  // A turned neighbour's copper may reach into the box while its pieces lie
  // farther out: only the neighbours' pieces are looked for past the box.
  const int32_t gap = largest_outline_gap;
  if (turned.list.empty() || gap <= 0 || is_ic_mode() || route_control.diagonal_routing) return;
  box_typ around{clamp_add(xlo, -gap), clamp_add(ylo, -gap), clamp_add(xhi, gap), clamp_add(yhi, gap)};
  if (!around.meets(turned.span)) return;
  box_typ reached{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const turned_neighbour& n : turned.list)
    if (n.box.meets(around)) reached.unite(n.box);
  if (!reached.meets(around)) return;
  around = box_typ{std::max(around.xlo, reached.xlo), std::max(around.ylo, reached.ylo), std::min(around.xhi, reached.xhi),
                   std::min(around.yhi, reached.yhi)};
  outlines_only = true;
  z = zone_search_begin(around.xlo, around.ylo, around.xhi, around.yhi, layer, layer, 3, 0, false, route_zone_index());
  while (shape_typ* s = z->next()) {
    outline_taken = false;
    if (!s->isDeleted() && s->objKind() == OBJ_TERM && s->p_object &&
        (s->xhi < xlo || s->xlo > xhi || s->yhi < ylo || s->ylo > yhi) && turned_neighbour_of(s->term()))
      scan_conductor(parent, s, layer);
    // The search marks what it hands out as met for the whole sweep: a shape
    // of the strips ahead that it handed out and no outline here took would
    // never be met where it lies.
    if (!outline_taken) forget_visit_stamp(s);
  }
  z->release();
  outlines_only = false;
}

namespace {

// The strip [d, c] along the expansion (for S and W the strip runs downward).
// The obstacles of the first strip are also looked for up to b behind its
// near side: one that ends just behind it still reaches into the new probes
// with its clearance zone (a neighbour of the pad a seed leaves, say).
void scan_strip(probe_typ* parent, int32_t d, int32_t c, int32_t b, bool first) {
  const box_typ& r = skyline.region;
  const int layer = skyline.layer;
  int32_t xlo, ylo, xhi, yhi;
  if (skyline.axis == 1) {
    xlo = clamp_add(r.xlo, -b), xhi = clamp_add(r.xhi, b), ylo = std::min(d, c), yhi = std::max(d, c);
  } else {
    ylo = clamp_add(r.ylo, -b), yhi = clamp_add(r.yhi, b), xlo = std::min(d, c), xhi = std::max(d, c);
  }
  int32_t& back = d <= c ? (skyline.axis == 1 ? ylo : xlo) : (skyline.axis == 1 ? yhi : xhi);
  const int32_t near = back;
  if (first) back = d <= c ? clamp_add(back, -static_cast<long long>(b)) : clamp_add(back, b);
  rtrsk_scan_obstacles(parent, xlo, ylo, xhi, yhi, layer);
  back = near;
  if (rtrsk_live_children() == 0) return;
  probe_typ* expanding = maze.old_probe && is_probe(maze.old_probe) ? static_cast<probe_typ*>(maze.old_probe) : nullptr;
  add_probe_items(xlo, ylo, xhi, yhi, layer, expanding);
}

// A launch that met a pipeline running its own way also jumps along it: one
// probe from the launch's near side to the pipeline's far end, over the
// part of the launch that lies in the pipeline.  It is marked as a pipe
// probe with the pipeline as what it jumped, so that its sweep passes the
// pins of the rows (the slots were judged for the wire instead) and its
// track follows the slots.  It pays for the wires already in the slots it
// meets, with the bend cost as the unit; reaching the pipeline's far end it
// may launch only along it.
void pipeline_jump(const box_typ& launched, int dir, int layer, shape_typ* pipe_shape) {
  const pipeline_info* pipe = pipeline_of(pipe_shape);
  probe_typ* parent = skyline.launch_parent;
  if (!pipe || !parent || !maze.old_probe) return;
  const layer_route_fields& lr = layer_route(layer);
  int32_t b[4];
  if (!pipeline_jump_box(*pipe, dir, launched.xlo, launched.ylo, launched.xhi, launched.yhi, lr.wire_width,
                         lr.clearance, b))
    return;
  probe_typ* p = rtrprb_alloc_probe(parent, 0);
  if (!p) return;
  p->setDir(dir);
  p->setLayer(layer);
  p->set(b[0], b[1], b[2], b[3]);
  p->setKind(RECT);
  p->sflags |= probe_side::kPipe;
  p->jumped = pipe_shape;
  probe_add_cost(p, route_costs.probe);
  const int slots = pipeline_jump_cost(*pipe, b, route_costs.bend);
  rtrprb_add_cost_trace(p, slots, "pjump");
  probe_add_cost(p, slots);
  if (parent->dir() != DIR_NONE && parent->dir() != dir) {
    probe_add_cost(p, route_costs.bend);
    p->bends = static_cast<uint8_t>(std::min(255, p->bends + 1));
  }
  p->sflags |= (dir == DIR_N || dir == DIR_S) ? 12u : 3u;
  maze.child_head = maze.child_tail = nullptr;
  if (p->cost >= route_costs.cost_limit || rtrsk_accept_probe(p) != 0) {
    p->next = nullptr;
    if (maze.child_head == p) maze.child_head = nullptr;
    rtrprb_free_probe(p);
  } else {
    if (trace_output_on) out_printf("pjump ");
    rtrsk_current_wavefront(p);
  }
  maze.child_head = maze.child_tail = nullptr;
}

}  // namespace

void rtrsk_current_wavefront(probe_typ*) {
  skyline_state& k = skyline;
  if (!maze.child_head) return;
  // Under coupled-segment rules the launched region stops where running on
  // beside another net would break them, before the sweep meets a target
  // beyond that point; nothing may be left to sweep.
  if (route_control.noise_checking && !route_attempt.pair_routing && trim_probes_for_noise()) return;
  k.plow_shape = nullptr;
  if (rtrsk_recompute_region() == 0) return;
  // Stand-in until the routing state carries the length constraint that
  // makes clean-phase searches one-sided: the meeting flag stays off.
  k.meeting = -1;
  next_visit_stamp(1);
  probe_typ* head = maze.child_head;
  const box_typ launched{head->xlo, head->ylo, head->xhi, head->yhi};
  const bool pipe_launch = (head->sflags & probe_side::kPipe) != 0;
  shape_typ* parent_shape = head->psource;
  probe_typ* parent = is_probe(parent_shape) ? static_cast<probe_typ*>(parent_shape) : nullptr;
  const int layer = k.layer;
  const int32_t b = scan_reach(layer);
  const int dir = k.dir;
  const bool up = dir == DIR_N || dir == DIR_E;
  auto near_side = [&]() { return dir == DIR_N ? k.region.ylo : dir == DIR_S ? k.region.yhi : dir == DIR_E ? k.region.xlo : k.region.xhi; };
  auto far_side = [&]() { return dir == DIR_N ? k.region.yhi : dir == DIR_S ? k.region.ylo : dir == DIR_E ? k.region.xhi : k.region.xlo; };
  if (dir < DIR_N || dir > DIR_W) return;

  // The wrong-way jog: a probe across its layer's direction goes no deeper
  // than the jog length.
  const int32_t J = k.jog_length;
  const bool across = (k.axis == 1 && k.layer_dir == LAYER_HORIZONTAL) || (k.axis == 2 && k.layer_dir == LAYER_VERTICAL);
  if (J > 0 && across && std::llabs(static_cast<long long>(far_side()) - near_side()) > J) {
    int32_t f = up ? clamp_add(near_side(), J) : clamp_add(near_side(), -static_cast<long long>(J));
    if (dir == DIR_N) f = std::min(f, maze.ymax);
    if (dir == DIR_S) f = std::max(f, maze.ymin);
    if (dir == DIR_E) f = std::min(f, maze.xmax);
    if (dir == DIR_W) f = std::max(f, maze.xmin);
    int n = 0;
    for (probe_typ* p = maze.child_head; p && n < 2; p = p->nextProbe(), ++n) rtrsk_set_probe_side(p, dir, f);
    if (rtrsk_recompute_region() == 0) return;
  }

  const int32_t window_far = dir == DIR_N ? maze.ymax : dir == DIR_S ? maze.ymin : dir == DIR_E ? maze.xmax : maze.xmin;
  auto sweep_limit = [&]() {
    const int32_t f = up ? clamp_add(far_side(), b) : clamp_add(far_side(), -static_cast<long long>(b));
    return up ? std::min(f, window_far) : std::max(f, window_far);
  };
  int32_t limit = sweep_limit();
  // The strip [lo, hi] runs outward from the near side, one zone cell deep.
  int32_t lo, hi;
  if (up) {
    lo = near_side();
    hi = std::min(snap_to_zone_grid(lo, layer, limit, true), limit);
  } else {
    hi = near_side();
    lo = std::max(snap_to_zone_grid(hi, layer, limit, false), limit);
  }
  const int32_t cell = std::max(zone_cell_size(layer), 1);
  bool first_strip = true;
  while (lo <= hi) {
    wave_table_clear();
    k.strip_far = up ? hi : lo;
    scan_strip(parent, up ? lo : hi, up ? hi : lo, b, first_strip);
    first_strip = false;
    if (rtrsk_live_children() == 0) break;
    if (k.count > 0) {
      if (k.count >= 2 && rtr_frontier(false)) {
        sort_wavefront();
        if (trace_output_on) rtr_frontier(true);
      }
      if (route_control.diagonal_routing) process_wavefront_diag(parent);
      else visit_wavefront(parent);
    }
    if (rtrsk_recompute_region() == 0) break;
    limit = sweep_limit();
    if (up) {
      if (hi >= limit) break;
      lo = hi + 1;
      hi = static_cast<int32_t>(std::min<long long>(static_cast<long long>(hi) + cell, limit));
    } else {
      if (lo <= limit) break;
      hi = lo - 1;
      lo = static_cast<int32_t>(std::max<long long>(static_cast<long long>(lo) - cell, limit));
    }
  }
  // Stand-in until plowing is built: the plowing update after the sweep
  // does nothing; of the plowing step for a guide met in the sweep only
  // the pipeline jump is made.
  shape_typ* pipe_shape = pipe_launch ? nullptr : k.plow_shape;
  for (probe_typ* p = maze.child_head; p;) {
    probe_typ* next = p->nextProbe();
    rtrsk_add_length_rule_cost(p);
    if (k.layer_rec && (k.layer_rec->kind_flags & layer_kind_bits::kJumper)) p->pflags |= kJumped;
    p->next = nullptr;
    rtrprb_add_probe(p);
    p = next;
  }
  maze.child_head = maze.child_tail = nullptr;
  if (pipe_shape) pipeline_jump(launched, dir, layer, pipe_shape);
}

// -- target processing ------------------------------------------------------------------------

namespace {

bool layers_overlap(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

bool owned_target(const shape_typ* s) {
  return (s->objKind() == OBJ_WIRE || s->objKind() == OBJ_TERM) && s->p_object;
}

}  // namespace

void process_trg(int merge) {
  skyline_state& k = skyline;
  const int limit0 = route_costs.cost_limit;
  (void)limit0;
  for (probe_typ* p = maze.child_head; p; p = p->nextProbe()) {
    if (p->cost >= route_costs.cost_limit) continue;
    int best_cost = -1;
    wave_item* best = nullptr;
    wave_item* direct = nullptr;
    for (int i = 1; i <= k.count; ++i) {
      wave_item* it = &k.items[static_cast<size_t>(i)];
      if (!(it->flags & wave_flags::kGoal) || !it->object || !layers_overlap(it->object, p)) continue;
      if (!probe_meets_box(p, it->box())) {
        // Stand-in until forced target probes exist: none is held.
        const int sneak = rtrsk_sneak_cost(p, it->object);
        if (sneak < 0) continue;
        if (sneak > 0) {
          probe_add_cost(p, sneak);
          rtrprb_add_cost_trace(p, sneak, "process_trg:sneak");
        }
      }
      if (!owned_target(it->object)) continue;
      int cost = 0, hit = 0;
      if (rtrta_target_hit(it->object, p, &cost, &hit) != 0) continue;
      if (hit && !direct) direct = it;
      if (cost > 0 && (best_cost < 0 || cost < best_cost)) best_cost = cost, best = it;
    }
    if (best && best_cost >= 0) {
      p->cost = static_cast<int16_t>(std::min(best_cost, kDeadCost));
      rtrsk_stop_in_target(p, best->object);
    } else if (direct && p->cost < route_costs.cost_limit) {
      rtrsk_stop_in_target(p, direct->object);
    } else {
      for (int i = 1; i <= k.count; ++i) {
        wave_item* it = &k.items[static_cast<size_t>(i)];
        if (!(it->flags & wave_flags::kGoal) || !layers_overlap(it->object, p) || !probe_meets_box(p, it->box()))
          continue;
        if (merge) {
          const box_typ b = it->box();
          rtrtr_clip_probe(p, it->object, &b, k.dir);
        } else {
          const int32_t near = k.dir == DIR_N ? it->ylo : k.dir == DIR_S ? it->yhi : k.dir == DIR_E ? it->xlo : it->xhi;
          rtrtr_clip_probe_side(k.dir, p, near, 1u << (k.dir - 1));
        }
      }
    }
  }
}

int rtrsk_sneak_cost(probe_typ* p, shape_typ* target) {
  if (p->kind() != RECT || p->dir() < DIR_N || p->dir() > DIR_W) return -1;
  if (p->sflags & (probe_side::kJump | probe_side::kSqueeze)) return -1;
  if (p->pflags & (kJumpAsideKind | kCrossingMarks)) return -1;
  if (!target || target->objKind() != OBJ_TERM || !target->p_object) return -1;
  const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
  // Overlap across the expansion, apart along it.
  const int32_t lo = vertical ? std::max(p->xlo, target->xlo) : std::max(p->ylo, target->ylo);
  const int32_t hi = vertical ? std::min(p->xhi, target->xhi) : std::min(p->yhi, target->yhi);
  if (lo > hi) return -1;
  const bool apart = vertical ? (p->yhi < target->ylo || target->yhi < p->ylo) : (p->xhi < target->xlo || target->xhi < p->xlo);
  if (!apart) return -1;
  const int32_t mid = ((hi + 1) >> 1) + (lo >> 1);
  box_typ q;
  if (vertical) q = {mid, std::min(p->yhi, target->yhi), mid, std::max(p->ylo, target->ylo)};
  else q = {std::min(p->xhi, target->xhi), mid, std::max(p->xlo, target->xlo), mid};
  // A search of its own (mode 0): the sweep has stamped the shapes it met,
  // and a stamped shape in the gap must stop the sneak all the same.
  ZoneSearch* z = zone_search_begin(q.xlo, q.ylo, q.xhi, q.yhi, p->zlo, p->zlo, 0, 0, false, route_zone_index());
  bool open = false;
  int result = 0;
  term_typ* t = target->term();
  while (shape_typ* s = z->next()) {
    if (s == target) continue;
    const int kind = s->objKind();
    if (kind == OBJ_WIRE && s->p_object) {
      const wire_typ* w = s->wire();
      if (own_net(w->net()) && (w->from == t || w->to == t) && s->meets(*p)) {
        open = true;
        continue;
      }
      result = -1;
      break;
    }
    if (kind == OBJ_TERM || kind == OBJ_KEEPOUT || kind == OBJ_WIRE_KEEPOUT || kind == OBJ_TERM_OWNED) {
      result = -1;
      break;
    }
  }
  z->release();
  if (result < 0) return -1;
  return open ? 0 : std::max(50, route_costs.crossing);
}

void rtrsk_stop_in_target(probe_typ* p, shape_typ* target) {
  int32_t depth = 0;
  if (target->isPath()) depth = target->diameter;
  else if (target->shapeKind() == RECTANGLE) depth = std::min(target->xhi - target->xlo, target->yhi - target->ylo);
  const int dir = p->dir();
  const uint32_t bit = p->kind() == SLNT ? 0u : (dir >= DIR_N && dir <= DIR_W ? 1u << (dir - 1) : 0u);
  switch (dir) {
    case DIR_N: rtrtr_clip_probe_side(DIR_N, p, std::min(clamp_add(target->ylo, depth), target->yhi), bit); break;
    case DIR_S: rtrtr_clip_probe_side(DIR_S, p, std::max(clamp_add(target->yhi, -static_cast<long long>(depth)), target->ylo), bit); break;
    case DIR_E: rtrtr_clip_probe_side(DIR_E, p, std::min(clamp_add(target->xlo, depth), target->xhi), bit); break;
    case DIR_W: rtrtr_clip_probe_side(DIR_W, p, std::max(clamp_add(target->xhi, -static_cast<long long>(depth)), target->xlo), bit); break;
    default: break;
  }
  if (p->xlo > p->xhi || p->ylo > p->yhi) p->kill();
}

void rtrsk_enter_layer_target(probe_typ* p, shape_typ* target) {
  static int reports = 0;
  switch (p->dir()) {
    case DIR_N: rtrtr_clip_probe_side(DIR_N, p, target->yhi, 0xF); break;
    case DIR_S: rtrtr_clip_probe_side(DIR_S, p, target->ylo, 0xF); break;
    case DIR_E: rtrtr_clip_probe_side(DIR_E, p, target->xhi, 0xF); break;
    case DIR_W: rtrtr_clip_probe_side(DIR_W, p, target->xlo, 0xF); break;
    default: break;
  }
  p->sflags |= probe_side::kSidesDone;
  if (trace_output_on && reports < 20) {
    ++reports;
    out_printf("## enter inter layer target\n");
  }
  if (p->xlo > p->xhi || p->ylo > p->yhi) p->kill();
}

// -- length rules ------------------------------------------------------------------------------------

void rtrsk_length_cap(const probe_typ* p, int32_t* length) {
  if (!route_control.min_length_bit) return;
  const long long have = static_cast<long long>(p->length) + rtrsk_reach(p) + rtrsk_far_distance(p);
  if (have < route_control.min_length) *length = maze.from_to_distance >> (is_probe(p->psource) ? 2 : 4);
}

int32_t rtrsk_reach(const probe_typ* p) {
  long long best = 0;
  for (int32_t x : {p->xlo, p->xhi})
    for (int32_t y : {p->ylo, p->yhi})
      best = std::max(best, std::llabs(static_cast<long long>(x) - p->xpt) + std::llabs(static_cast<long long>(y) - p->ypt));
  return static_cast<int32_t>(std::min<long long>(best, INT_MAX));
}

int32_t rtrsk_far_distance(const probe_typ* p) {
  const int32_t px = p->isSource() ? maze.tgt_x : maze.src_x, py = p->isSource() ? maze.tgt_y : maze.src_y;
  auto gap = [](int32_t lo, int32_t hi, int32_t v) -> long long {
    return v < lo ? static_cast<long long>(lo) - v : v > hi ? static_cast<long long>(v) - hi : 0;
  };
  return static_cast<int32_t>(std::min<long long>(gap(p->xlo, p->xhi, px) + gap(p->ylo, p->yhi, py), INT_MAX));
}

int rtrsk_length_rule_cost(probe_typ* p) {
  if (!route_control.min_length_bit) return 0;
  const probe_typ* parent = p->parentProbe();
  if (!parent) return 0;
  const int32_t far = rtrsk_far_distance(p), reach = rtrsk_reach(p);
  const long long d = static_cast<long long>(route_control.min_length) - far - p->length - reach;
  if (d <= 0) {
    if (parent->dead()) p->cost = kDeadCost;
    else p->cost = static_cast<int16_t>(std::min(kDeadCost, parent->cost + (p->cost - parent->cost) / 5));
    return 0;
  }
  long long cost = far > 0 ? std::min<long long>(d / far, 2047) : 0;
  cost += d / std::max(pseudo_inch / 10, 1);
  if (1.2 * maze.from_to_distance >= static_cast<double>(p->length) + reach + far) cost += route_costs.via;
  if (rtrsk_far_distance(parent) < far) cost /= 2;
  return static_cast<int>(std::min<long long>(cost, kDeadCost));
}

void rtrsk_add_length_rule_cost(probe_typ* p) {
  if (!route_control.min_length_bit) return;
  if (p) {
    probe_add_cost(p, rtrsk_length_rule_cost(p));
    return;
  }
  for (probe_typ* c = maze.child_head; c; c = c->nextProbe()) probe_add_cost(c, rtrsk_length_rule_cost(c));
}
