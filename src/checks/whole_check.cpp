// The whole-design conflict check: every routed object against everything
// near it, the design's conflict markers replaced, the conflicts counted
// into the current routing pass, and the other checks that the check types
// select; the same for an area after an edit, and the check of the wiring
// polygons.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "checks/antenna_hooks.h"
#include "database/check_settings.h"
#include "checks/check_state.h"
#include "checks/checks.h"
#include "undo/conflict_marker_removal.h"
#include "checks/conflict_check.h"
#include "database/routing/pass_stats.h"
#include "rules/largest_clearance.h"
#include "rules/program_settings.h"
#include "checks/conflict_markers.h"
#include "checks/conflict_pair.h"
#include "checks/crosstalk.h"
#include "checks/ic_rules.h"
#include "checks/pair_checks.h"
#include "checks/reentrant_check.h"
#include "checks/violation_lines.h"
#include "checks/testpoint_check.h"
#include "checks/violation_display.h"
#include "database/design.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "checks/outline_measure.h"
#include "runtime/layout_mode.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "database/routing/net_wiring.h"
#include "database/routing/wire_grid.h"
#include "database/routing/router_state.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/variables.h"
#include "runtime/event_hooks.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

int conflict_cross_total = 0;
int conflict_clear_total = 0;
int conflict_cross_reported = 0;
int conflict_clear_reported = 0;
bool checking_off = false;

using antenna_hook::antenna_area_check;
using antenna_hook::antenna_area_prepare;
using antenna_hook::antenna_rule_check;

namespace {

int jumper_violations = 0;

bool jumper_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->kind_flags & layer_kind_bits::kJumper);
}

bool blind_or_buried_via(const shape_typ* s) {
  if (s->objKind() != OBJ_TERM || !s->p_object) return false;
  const term_typ* t = s->term();
  return t->isVia() && (t->zlo > 1 || t->zhi < design_layer_count);
}

int gap_layer_depth() { return pcb_rule.gap_layer_depth < 0 ? design_layer_count : pcb_rule.gap_layer_depth; }

// Lets the user interface stay responsive during a long walk.
void flush_gui() { process_pending_events(); }

void print_dbu_point(int32_t x, int32_t y, const char* trailing) {
  double ux, uy;
  to_user_units_d(x, &ux);
  to_user_units_d(y, &uy);
  out_printf("x%7.4f y%7.4f %s", ux, uy, trailing);
}

route_pass_record& pass_stats() {
  if (current_pass_record) return *current_pass_record;
  static route_pass_record standing;
  return standing;
}

// The counts one walk produces.
struct walk_counts {
  int conflicts = 0;
  int crossovers = 0;
  int polygons = 0;
  int testpoint_hits = 0;
  // The pairs of objects in conflict (a wire, a pin, a via, a keepout), each
  // marked crossed when any of its pieces cross.  An editor that takes the
  // board back reports two objects too close once, however many pieces of
  // their copper and layers meet; the figures printed count so, while the
  // router weighs every piece.
  std::map<std::pair<const void*, const void*>, bool> object_pairs;
  // A wire's segment is an object of its own, as an editor holds each
  // segment as a track; a pad or via is one object however many pieces
  // its copper is cut into.
  static const void* owner(const shape_typ* s) {
    if (s->objKind() == OBJ_WIRE || !s->p_object) return s;
    return s->p_object;
  }
  void note_object_pair(const shape_typ* a, const shape_typ* b, bool crossed) {
    const void* oa = owner(a);
    const void* ob = owner(b);
    bool& kept = object_pairs[std::minmax(oa, ob)];
    kept = kept || crossed;
  }
  int object_crossovers() const {
    int crossed = 0;
    for (const auto& [pair, c] : object_pairs) crossed += c ? 1 : 0;
    return crossed;
  }
  // The (shape, terminal, outline, layer) pairs already measured against a
  // pad's exact outline: one such pad has several pieces.
  std::set<std::tuple<const shape_typ*, const term_typ*, size_t, int>> outlines_measured;
};

// The pad's outline where the copper has it, a box holding it all standing
// in its place in the pair test, which measures the other shape against
// the outline itself.
bool measured_against_exact_outline(shape_typ* other, const term_outline& o, term_typ* t, int layer) {
  outline_in_measure m = placed_outline_copper(o, t);
  double lx = HUGE_VAL, ly = HUGE_VAL, hx = -HUGE_VAL, hy = -HUGE_VAL;
  for (const auto& [x, y] : m.corners) lx = std::min(lx, x), ly = std::min(ly, y), hx = std::max(hx, x), hy = std::max(hy, y);
  const auto unit = [](double v) { return static_cast<int32_t>(std::clamp<double>(v, INT32_MIN + 1.0, INT32_MAX - 1.0)); };
  const int32_t xlo = unit(std::floor(lx - m.rim)) - 1, ylo = unit(std::floor(ly - m.rim)) - 1;
  const int32_t xhi = unit(std::ceil(hx + m.rim)) + 1, yhi = unit(std::ceil(hy + m.rim)) + 1;
  shape_typ* box = new_shape();
  init_shape_fields(box, RECTANGLE, t, OBJ_TERM, 0, 0, 0, xhi - xlo, yhi - ylo, 0, xlo, ylo, xhi, yhi, o.zlo, o.zhi);
  box->setCentreFromBox();
  box->setPolygonShape(true);
  m.stand_in = box;
  set_measured_outline(&m);
  const bool hit = wires_conflict(other, box, layer, layer);
  set_measured_outline(nullptr);
  delete_shape(box);
  return hit;
}

// Whether the pair is measured against the outline's exact copper.  A chip
// design's pairs may be judged by their diffusion layers, which the exact
// measure does not weigh: they keep the outline's pieces.
bool exact_outline_measure(const shape_typ* other, const term_outline& o) {
  return !is_ic_mode() && measured_exactly(other) && !o.exact.empty() && o.exact.size() == o.corners.size();
}

// Whether a round or oblong pad's outline stands in for its piece: it has
// no corners to cut pieces from, so where it is not measured exactly the
// piece decides.
bool round_outline_measured(const shape_typ* other, const term_outline& o) {
  return o.kind == 0 || exact_outline_measure(other, o);
}

bool measured_against_outline(shape_typ* other, const term_outline& o, term_typ* t, int layer) {
  if (exact_outline_measure(other, o)) return measured_against_exact_outline(other, o, t, layer);
  if (o.kind) return false;
  shape_typ* border = nullptr;
  shape_typ** tail = &border;
  const size_t n = o.corners.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& a = o.corners[i];
    const auto& b = o.corners[(i + 1) % n];
    *tail = term_edge_shape(t->x + a.first, t->y + a.second, t->x + b.first, t->y + b.second, o.zlo, o.zhi, t);
    tail = &(*tail)->next;
  }
  shape_typ* pieces = nullptr;
  bool hit = false;
  if (cut_window_polygon(border, &pieces))
    for (shape_typ* p = pieces; p && !hit; p = p->next) {
      p->setObject(t);
      p->copyLayers(*border);
      p->setPolygonShape(true);
      p->setPolygonStart(p == pieces);
      hit = wires_conflict(other, p, layer, layer);
    }
  delete_shape_chain(pieces, false);
  // An aperture's rim: each edge drawn as a path of its width, round at
  // the corners as the copper is.
  for (shape_typ* e = border; e && !hit && o.width > 1; e = e->next) {
    e->setShapeKind(PATH);
    e->setDiameter(o.width);
    e->updateBox();
    hit = wires_conflict(other, e, layer, layer);
  }
  delete_shape_chain(border, false);
  return hit;
}

// Whether the walk measures pads against their exact outlines: only in a
// check a user asks for.  The router's checks between passes and its own
// tests keep to the pieces it routes with, so that routing is not steered by
// conflicts at corners its pieces cannot see and no pass could mend.
bool outlines_measured() { return check_state.wires_whole_at_pads; }

// The router's pieces of a pad with slanted sides fit inside it and leave
// its wide corners bare, and those of a pad with a drawn rim reach a little
// past its round corners; a wire or via near such a pad conflicts with it
// only where it comes too near the outline itself.  The
// verdict for a pad piece held by an outline: 1 a conflict, 0 none, -1 not
// such a piece (the pieces decide).  One outline is measured once per shape,
// so a pad of several pieces gives one conflict at most.
// A conflict found so comes back with the pad piece that led to it.
int outline_verdict(shape_typ* a, shape_typ* b, int layer, walk_counts& n, const shape_typ** held_piece) {
  if (!outlines_measured()) return -1;
  // The pad piece held by an outline, and the wire or via measured against
  // it: either way round.
  const auto held = [layer](shape_typ* piece, shape_typ* other, int* index) -> term_typ* {
    if (piece->objKind() != OBJ_TERM || !piece->p_object) return nullptr;
    term_typ* t = piece->term();
    if (!t) return nullptr;
    const bool via = other->objKind() == OBJ_TERM && other->p_object && other->term() && other->term()->node() == VIA;
    if ((other->objKind() != OBJ_WIRE && !via) || (via && other->term() == t)) return nullptr;
    const std::vector<term_outline>* list = term_outlines(t);
    if (!list) return nullptr;
    *index = outline_holding(piece, layer, *list, t);
    if (*index < 0 || !round_outline_measured(other, (*list)[static_cast<size_t>(*index)])) return nullptr;
    return t;
  };
  shape_typ* piece = a;
  shape_typ* other = b;
  int index = -1;
  term_typ* t = held(piece, other, &index);
  if (!t) {
    std::swap(piece, other);
    t = held(piece, other, &index);
  }
  if (!t) return -1;
  const std::vector<term_outline>* list = term_outlines(t);
  if (!n.outlines_measured.insert({other, t, static_cast<size_t>(index), layer}).second) return 0;
  if (!measured_against_outline(other, (*list)[static_cast<size_t>(index)], t, layer)) return 0;
  *held_piece = piece;
  return 1;
}

// The pair's report lines.  A conflict found against a pad's outline shows
// the pad as the user's editor draws it, not the piece that led to it: that
// may be a sliver far from where the copper comes too near.
void report_pair(const shape_typ* s, const shape_typ* c, const shape_typ* held_piece, int number, bool crossover,
                 int layer) {
  shape_typ* pad = held_piece ? new_pad_outline_shape(held_piece, layer) : nullptr;
  const shape_typ* a = pad && held_piece == s ? pad : s;
  const shape_typ* b = pad && held_piece == c ? pad : c;
  report_clearance_violation(a, b, number, crossover, layer, check_clearance());
  if (pad) delete_shape(pad);
}

}  // namespace

namespace {

// A piece of a pad whose pieces leave some of its outline bare, when a
// wire's or a via's shape comes too near that outline; `own` is the via
// the shape is of.
shape_typ* piece_of_outline_too_near(shape_typ* s, const term_typ* own) {
  const int32_t halo = conflict_search_box(s) + largest_outline_gap;
  // A wire meets its net's pads without a conflict, as the check has it
  // (it starts inside its own); a via stands apart from them.
  const wire_typ* w = s->objKind() == OBJ_WIRE && s->p_object ? s->wire() : nullptr;
  auto wire_end = [w](const term_typ* t) { return w && (t == w->from || t == w->to || (w->net() && t->net() == w->net())); };
  const int first = std::max<int>(s->zlo, 1), last = std::min<int>(s->zhi, design_layer_count);
  for (int layer = first; layer <= last; ++layer) {
    // Gathered before they are measured: a measure may search the index.
    std::vector<shape_typ*> candidates;
    ZoneSearch* z = zone_search_around_box(s, halo, layer, 0, 0);
    while (shape_typ* c = zone_search_next(z))
      if (c->objKind() == OBJ_TERM && c->p_object && c->term() != own && !wire_end(c->term()) &&
          (c->shapeKind() == RECTANGLE || c->shapeKind() == CIRCLE || c->shapeKind() == PATH))
        candidates.push_back(c);
    z->release();
    std::set<std::pair<const term_typ*, int>> measured;
    for (shape_typ* c : candidates) {
      term_typ* t = c->term();
      const std::vector<term_outline>* list = term_outlines(t);
      if (!list) continue;
      const int index = outline_holding(c, layer, *list, t);
      if (index < 0 || !round_outline_measured(s, (*list)[static_cast<size_t>(index)]) ||
          !measured.insert({t, index}).second)
        continue;
      if (measured_against_outline(s, (*list)[static_cast<size_t>(index)], t, layer)) return c;
    }
  }
  return nullptr;
}

}  // namespace

bool via_too_near_pad_outline(shape_typ* s) {
  term_typ* via = s->objKind() == OBJ_TERM && s->p_object ? s->term() : nullptr;
  if (!via || via->node() != VIA) return false;
  // The same pairs weigh as in the router's own test of the via.
  set_check_mode(false, 1, false, false);
  return piece_of_outline_too_near(s, via) != nullptr;
}

bool too_near_outline_of_piece(shape_typ* s, const shape_typ* piece, int layer) {
  if (!piece || piece->objKind() != OBJ_TERM || !piece->p_object || !piece->term()) return false;
  term_typ* t = piece->term();
  const std::vector<term_outline>* list = term_outlines(t);
  if (!list) return false;
  const int index = outline_holding(piece, layer, *list, t);
  if (index < 0 || !round_outline_measured(s, (*list)[static_cast<size_t>(index)])) return false;
  set_check_mode(false, 1, false, false);
  return measured_against_outline(s, (*list)[static_cast<size_t>(index)], t, layer);
}

shape_typ* pad_piece_too_near(shape_typ* s) {
  if (!s || s->objKind() != OBJ_WIRE) return nullptr;
  set_check_mode(false, 1, false, false);
  return piece_of_outline_too_near(s, nullptr);
}

bool wire_too_near_pad_outline(wire_typ* w) {
  for (shape_typ* s = w ? w->shape : nullptr; s; s = s->next)
    if (pad_piece_too_near(s)) return true;
  return false;
}

namespace {

// The candidates of one walked shape and their markers.
void check_walked_shape(shape_typ* s, int layer, bool whole, bool polygon_check, walk_counts& n) {
  if (s->shapeKind() == PATH) note_all_angle_path(s);
  if (s->objKind() == OBJ_WIRE && jumper_layer(layer) && check_jumper_length(s)) {
    ++n.conflicts;
    ++jumper_violations;
    add_conflict_marker(s, s, layer, false, 0);
  }
  // A pad's corner may reach a shape its pieces do not.
  const int32_t halo = conflict_search_box(s) + (outlines_measured() ? largest_outline_gap : 0);
  int first = layer, last = layer;
  if (whole && !polygon_check && pcb_rule.buried_via_gap >= 0 && blind_or_buried_via(s)) {
    first = std::max(1, layer - gap_layer_depth());
    last = std::min(design_layer_count, layer + gap_layer_depth());
  }
  // The candidates are gathered before they are tested: a test may search
  // the index itself.
  std::vector<shape_typ*> candidates;
  ZoneSearch* z = zone_search_begin(
      static_cast<int32_t>(std::max<int64_t>(INT32_MIN, static_cast<int64_t>(s->xlo) - halo)),
      static_cast<int32_t>(std::max<int64_t>(INT32_MIN, static_cast<int64_t>(s->ylo) - halo)),
      static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(s->xhi) + halo)),
      static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(s->yhi) + halo)), first, last, 2, 0,
      true, route_zone_index());
  z->markSeen(s);
  while (shape_typ* c = zone_search_next(z)) candidates.push_back(c);
  z->release();
  for (shape_typ* found : candidates) {
    // The pair test passes over a fixed second shape, and the walk over a
    // fixed first one, so a pair of a movable shape and the designer's
    // fixed wire or via would be measured from neither side: the fixed
    // one is put first.  Two fixed shapes stay unmeasured.
    shape_typ* a = s;
    shape_typ* c = found;
    if (fixed_wiring_shape(c)) std::swap(a, c);
    check_state.crossover_found = false;
    bool marked = false;
    int verdict = -1;
    const shape_typ* held_piece = nullptr;
    if (polygon_check) {
      if (!is_polygon_pair(a, c) || !wires_conflict_polygon(a, c, layer, layer)) continue;
      marked = add_polygon_conflict_marker(a, c, layer, check_state.crossover_found, 0);
    } else {
      verdict = outline_verdict(a, c, layer, n, &held_piece);
      if (verdict == 0 || (verdict < 0 && !wires_conflict(a, c, layer, layer))) continue;
      if (whole && is_polygon_pair(a, c)) continue;
      marked = add_conflict_marker(a, c, layer, check_state.crossover_found, 0);
    }
    if (marked) {
      if (whole && conflict_involves_polygon(a, c)) {
        ++n.polygons;
      } else {
        ++n.conflicts;
        if (check_state.crossover_found) ++n.crossovers;
        n.note_object_pair(a, c, check_state.crossover_found);
      }
    }
    // Stand-in until the passes route no worse for it: the shapes record a
    // crossing as a clearance conflict.  The crossing bit makes the
    // ordering and the rip-up weigh a crossing wire more, and no push
    // clears a crossing (the pass-end push moves parallel segments apart
    // only).  Set again (route 25, clean 2): 59pct_keyboard 2 -> 0, PiBook
    // 3 -> 0, interf_u 4 -> 1 conflicts, and after filter 3 over the
    // dac2020 and first 12 pcbench boards 68 -> 61 connections left, but
    // StickHub 37 -> 58 conflicts and 4 -> 6 unrouted, eeg 34 -> 39,
    // DAC2020_bm01 4 -> 5, CM5_MINIMA_3 one unrouted.  The counts, the
    // markers and the report still tell the crossing.
    count_shape_conflict(a, false);
    count_shape_conflict(c, false);
    if (check_state.report)
      report_pair(a, c, held_piece, n.conflicts + n.polygons, check_state.crossover_found,
                  layer);
  }
}

bool walk_skips(const shape_typ* s, bool whole) {
  if (s->isFixedTermShape()) return true;
  const int k = s->objKind();
  if (k == OBJ_PENALTY || k == OBJ_RESERVE_AREA) return true;
  return whole && (k == OBJ_REGION || k == OBJ_NO_RULES || k == OBJ_ELONGATE_KEEPOUT_2);
}

// Walks every shape of the layers over the box.  The walk stamps each shape
// it hands out, and the candidate searches pass over stamped shapes, so a
// pair is tested once, from the shape walked first.
void walk_layers(const box_typ& box, int first, int last, bool whole, bool polygon_check, walk_counts& n) {
  int walked = 0;
  for (int l = first; l <= last; ++l) {
    if (!interlayer_rules_flag) next_visit_stamp(1);
    ZoneSearch* z = zone_search_begin(box.xlo, box.ylo, box.xhi, box.yhi, l, l, 3, 0, false, route_zone_index());
    while (shape_typ* s = zone_search_next(z)) {
      if (walk_skips(s, whole)) {
        // A fixed shape is not walked, but its conflicts with the shapes
        // that may move are theirs to find: left stamped, the candidate
        // search of every shape walked after it would pass over it, and a
        // wire crossing another net's fixed wire would go unreported.
        forget_visit_stamp(s);
        continue;
      }
      if (!whole && s->objKind() == OBJ_TERM && s->p_object && term_is_testpoint(s->term())) ++n.testpoint_hits;
      check_walked_shape(s, l, whole, polygon_check, n);
      if (++walked % 1000 == 0) flush_gui();
    }
    z->release();
  }
}

box_typ whole_design_box() { return box_typ(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi); }

// Gives the shapes of the running chain to the undo records.  Undo takes
// the markers away again: left in the index when the command that made them
// is undone, out of the list it puts back, a marker passes for one of the
// next check's pairs marked before, and that conflict is reported but not
// counted.
void running_chain_to_undo() {
  if (!ZORUndo_recording_active || !running_markers_head()) return;
  for (shape_typ* s = &running_markers_head()->shape; s; s = s->next) irtu_register_shape(s, false, true);
  irtu_ResetShapePtr(&running_markers_head()->shape);
}

}  // namespace

namespace {

// The walk of the whole design and the checks that follow it (from the
// clearance walk on), shared by the check and by the wiring-polygon view:
// the view walks the wiring-polygon pairs alone and marks them as polygon
// conflicts, tells no total and leaves the conflict count shown alone.
void whole_check_body(int report, bool silent, bool polygon_view) {
  route_pass_record& stats = pass_stats();
  if (check_type_on(check_bit::kClearance)) {
    set_check_mode(report > 0, 0, true, false);
    check_state.whole_check_running = true;
    set_check_clearance(design_largest_clearance());
    const box_typ box = whole_design_box();
    zone_search_all_indexes(box.xlo, box.ylo, box.xhi, box.yhi, 1, design_layer_count);
    int incorrect = 0, well = 0, mask_edge = 0, weak = 0;
    if (check_state.incorrect_connections) incorrect = count_incorrect_connections(box.xlo, box.ylo, box.xhi, box.yhi);
    if (ic_well_rules_active()) well = well_rule_check_area(box.xlo, box.ylo, box.xhi, box.yhi);
    if (interlayer_rules_flag) next_visit_stamp(1);
    jumper_violations = 0;
    walk_counts n;
    walk_layers(box, 1, design_layer_count, true, polygon_view, n);
    if (check_state.report && jumper_violations) report_jumper_length_total(jumper_violations);
    if (is_ic_mode() && settings.weak_connect_check) weak = report_weak_connections(true);
    if (is_ic_mode() && check_type_on(check_bit::kMinMaskEdgeLength))
      mask_edge = mask_edge_length_check(box.xlo, box.ylo, box.xhi, box.yhi, 1, design_layer_count);
    const int testpoints = testpoint_spacing_check(true, check_state.report);
    running_chain_to_undo();
    adopt_running_markers();
    stats.crossovers = n.crossovers;
    stats.clearances = (n.conflicts - n.crossovers) + incorrect + well + mask_edge + testpoints + weak;
    stats.polygon_conflicts = n.polygons;
    conflict_cross_total = stats.crossovers;
    conflict_clear_total = stats.clearances;
    conflict_cross_reported = n.object_crossovers();
    conflict_clear_reported = static_cast<int>(n.object_pairs.size()) - conflict_cross_reported + incorrect + well +
                              mask_edge + testpoints + weak;
  } else {
    // The markers are gone: no clearance conflict is known, and the totals
    // of an earlier check must not be reported as this one's.
    stats.crossovers = stats.clearances = stats.polygon_conflicts = 0;
    conflict_cross_total = conflict_clear_total = 0;
    conflict_cross_reported = conflict_clear_reported = 0;
  }
  stats.crosstalk = check_type_on(check_bit::kCrosstalk) ? check_all_crosstalk(nullptr, false) : 0;
  stats.length_violations =
      check_type_on(check_bit::kLength) || check_type_on(check_bit::kStub) ? length_stub_check() : 0;
  int reentrant = 0;
  // The clearance walk alone sets the check mode's report flag: a check of
  // re-entrant paths without it must still write its pairs to the report.
  if (check_type_on(check_bit::kReentrantPath)) reentrant = check_reentrant_paths(report > 0);
  stats.reentrant = reentrant;
  conflict_clear_total += reentrant;
  conflict_clear_reported += reentrant;
  stats.clearances = conflict_clear_total;
  stats.reported_crossovers = conflict_cross_reported;
  stats.reported_clearances = conflict_clear_reported;
  const int polygons = check_type_on(check_bit::kClearance) ? stats.polygon_conflicts : 0;
  const int total =
      stats.length_violations + stats.crosstalk + conflict_clear_reported + conflict_cross_reported + polygons;
  if (!silent && !polygon_view &&
      (check_type_on(check_bit::kClearance) || check_type_on(check_bit::kLength) ||
       check_type_on(check_bit::kCrosstalk)))
    emit_message("miscInfoAgain", format_int(total), format_int(conflict_cross_reported),
                 format_int(conflict_clear_reported), format_int(stats.crosstalk), format_int(stats.length_violations),
                 format_int(polygons));
  if ((!silent || polygon_view) && check_type_on(check_bit::kReentrantPath))
    emit_message("dispReentrantVio", format_int(reentrant));
  if (check_type_on(check_bit::kAntennaRule)) antenna_rule_check(!silent);
  if (check_type_on(check_bit::kEndCap)) end_cap_check(!silent);
  if (view_engr) {
    const int incorrect = count_incorrectly_connected_wires();
    if (incorrect != 0) out_printf("## Total incorrectly connected wires: %d\n", incorrect);
  }
  compute_summary();
  gui_set_variable("conflict_count_valid", "on", nullptr, 2);
  check_state.whole_check_in_progress = false;
  check_state.whole_check_running = false;
  if (!polygon_view) gui_set_variable_int("conflict_wire", total);
  flush_gui();
}

}  // namespace

void check_all_conflicts(int report) {
  if (checking_off) return;
  // Stand-in until the routing data are prepared after a load: what the
  // read left out of the zone index is zoned before the walk, the keepouts
  // of the structure and of the components as well as the nets' shapes.
  zone_whole_design();
  check_state.whole_check_in_progress = true;
  const bool silent = report < 0;
  if (silent) report = 0;
  remove_all_conflict_markers();
  whole_check_body(report, silent, false);
  if (!router_in_pass) post_check_net_pass();
}

void check_area_conflicts(int report, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  if (checking_off) return;
  check_state.whole_check_in_progress = true;
  const bool silent = report < 0;
  if (silent) report = 0;
  const int first = layer >= 1 && layer <= design_layer_count ? layer : 1;
  const int last = layer >= 1 && layer <= design_layer_count ? layer : design_layer_count;
  remove_markers_in_area(xlo, ylo, xhi, yhi, first, last);
  if (check_type_on(check_bit::kAntennaRule)) antenna_area_prepare(xlo, ylo, xhi, yhi);
  clear_conflict_marker_list();
  set_check_mode(report > 0, 0, true, false);
  set_check_clearance(design_largest_clearance());
  zone_search_all_indexes(xlo, ylo, xhi, yhi, first, last);
  // The area's short mask edges are marked; only the whole check counts them.
  if (is_ic_mode() && check_type_on(check_bit::kMinMaskEdgeLength)) mask_edge_length_check(xlo, ylo, xhi, yhi, first, last);
  int well = 0, incorrect = 0;
  if (ic_well_rules_active()) well = well_rule_check_area(xlo, ylo, xhi, yhi);
  if (check_state.incorrect_connections) incorrect = count_incorrect_connections(xlo, ylo, xhi, yhi);
  if (interlayer_rules_flag) next_visit_stamp(1);
  jumper_violations = 0;
  walk_counts n;
  walk_layers(box_typ(xlo, ylo, xhi, yhi), first, last, false, false, n);
  if (check_type_on(check_bit::kAntennaRule)) antenna_area_check(!silent, xlo, ylo, xhi, yhi);
  if (check_type_on(check_bit::kEndCap)) end_cap_check_area(!silent, xlo, ylo, xhi, yhi);
  if (n.testpoint_hits) testpoint_spacing_check(true, check_state.report);
  if (check_state.report && jumper_violations) report_jumper_length_total(jumper_violations);
  running_chain_to_undo();
  prepend_running_markers();
  check_state.whole_check_in_progress = false;
  if (silent) return;
  route_pass_record& stats = pass_stats();
  stats.crossovers = n.crossovers;
  stats.clearances = (incorrect - n.crossovers) + n.conflicts + well;
  stats.polygon_conflicts = stats.crosstalk = stats.length_violations = 0;
  stats.reported_crossovers = n.object_crossovers();
  stats.reported_clearances =
      (incorrect - stats.reported_crossovers) + static_cast<int>(n.object_pairs.size()) + well;
  const int total = stats.reported_clearances + stats.reported_crossovers;
  emit_message("miscInfoAgain", format_int(total), format_int(stats.reported_crossovers),
               format_int(stats.reported_clearances), format_int(0), format_int(0), format_int(0));
  gui_set_variable_int("conflict_wire", total);
}

void check_all_conflicts_asked(int report) {
  const bool saved = check_state.wires_whole_at_pads;
  check_state.wires_whole_at_pads = true;
  check_all_conflicts(report);
  check_state.wires_whole_at_pads = saved;
}

void note_check_counts_in_route_status() {
  route_status.crossovers = conflict_cross_total;
  route_status.clearances = conflict_clear_total;
  route_status.reported_crossovers = conflict_cross_reported;
  route_status.reported_clearances = conflict_clear_reported;
}

const check_counts& standing_check_counts() {
  static check_counts counts;
  const route_pass_record& row = pass_stats();
  counts = {conflict_cross_total,     conflict_clear_total, conflict_cross_reported, conflict_clear_reported,
            row.crossovers,           row.clearances,       row.reported_crossovers, row.reported_clearances,
            row.crosstalk,            row.length_violations, row.polygon_conflicts,  row.reentrant,
            row.total_vias};
  return counts;
}

void put_back_check_counts(const check_counts& c) {
  conflict_cross_total = c.cross_total;
  conflict_clear_total = c.clear_total;
  conflict_cross_reported = c.cross_reported;
  conflict_clear_reported = c.clear_reported;
  route_pass_record& row = pass_stats();
  row.crossovers = c.crossovers;
  row.clearances = c.clearances;
  row.reported_crossovers = c.reported_crossovers;
  row.reported_clearances = c.reported_clearances;
  row.crosstalk = c.crosstalk;
  row.length_violations = c.length_violations;
  row.polygon_conflicts = c.polygon_conflicts;
  row.reentrant = c.reentrant;
  row.total_vias = c.total_vias;
}

int recheck_all_conflicts(int report) {
  const bool saved = checking_off;
  checking_off = false;
  check_all_conflicts_asked(report);
  checking_off = saved;
  disp_layer_rule_vio(report > 0);
  return 0;
}

void check_wiring_polygons(bool run) {
  if (!design_check_settings.design_has_positive_polygons || checking_off) return;
  zone_whole_design();
  check_state.whole_check_in_progress = true;
  remove_all_conflict_markers();
  if (!run) {
    check_state.whole_check_in_progress = false;
    return;
  }
  // Silent: no total is told and the antenna and end-cap checks keep quiet;
  // only the re-entrant count is told, as the check tells it.
  whole_check_body(0, true, true);
}

// -- jumpers, wire ends and vias --------------------------------------------------------------

bool check_jumper_length(shape_typ* s) {
  if (s->xpt == s->xsize && s->ypt == s->ysize) return false;
  int32_t length;
  switch (s->dir()) {
    case DIR_N:
      length = s->ysize - s->ypt;
      break;
    case DIR_S:
      length = s->ypt - s->ysize;
      break;
    case DIR_E:
      length = s->xsize - s->xpt;
      break;
    case DIR_W:
      length = s->xpt - s->xsize;
      break;
    default:
      if (log_level >= 2) {
        out_printf("## Error: diagonal jumper <%d> from ", s->dir());
        print_dbu_point(s->xpt, s->ypt, "");
        out_printf("to ");
        print_dbu_point(s->xsize, s->ysize, "rejected.\n");
      }
      return true;
  }
  const jumper_typ* found = nullptr;
  for (const jumper_typ* j = jumper_typ::firstJumper(); j; j = j->next)
    if (j->length == length) {
      found = j;
      break;
    }
  if (!found) {
    if (log_level >= 2) {
      out_printf("## ERROR: jumper from ");
      print_dbu_point(s->xpt, s->ypt, "");
      out_printf("to ");
      print_dbu_point(s->xsize, s->ysize, "");
      double ul;
      to_user_units_d(length, &ul);
      out_printf("has bad length %8.4f\n", ul);
    }
    return true;
  }
  if (found->via && found->via->p_pads && s->wire()) {
    const wire_typ* w = s->wire();
    for (term_typ* end : {w->termFrom(), w->termTo()})
      if (end && end->isVia() && end->p_pads != found->via->p_pads) mark_via_conflict(end, 0);
  }
  return false;
}

int check_wire_end_connection(shape_typ* s, bool start) {
  const int32_t x = start ? s->xpt : s->xsize, y = start ? s->ypt : s->ysize;
  const int32_t r = s->diameter / 2 - 1;
  const net_typ* net = s->getNet();
  shape_typ* remembered = nullptr;
  bool connected = false;
  ZoneSearch* z = zone_search_begin(x - r, y - r, x + r, y + r, s->zlo, s->zhi, 0, 0, false, route_zone_index());
  while (shape_typ* c = zone_search_next(z)) {
    if (c == s || c->isFixedTermShape()) continue;
    const int k = c->objKind();
    if (k != OBJ_WIRE && k != OBJ_TERM) continue;
    const net_typ* cn = c->p_object ? c->getNet() : nullptr;
    if (k == OBJ_WIRE && c->p_object == s->p_object) continue;
    if (cn != net) {
      if (trace_output_on)
        out_printf(k == OBJ_WIRE ? "## Wire (of net %s) touching wire of different net (%s) at around %d, %d\n"
                                 : "## Wire (of net %s) touching terminal of different net (%s) at around %d, %d\n",
                   net_name(net), net_name(cn), x, y);
      continue;
    }
    const bool contains = s->xlo <= c->xlo && s->ylo <= c->ylo && c->xhi <= s->xhi && c->yhi <= s->yhi;
    const int32_t ox = std::min(s->xhi, c->xhi) - std::max(s->xlo, c->xlo);
    const int32_t oy = std::min(s->yhi, c->yhi) - std::max(s->ylo, c->ylo);
    if (contains || ox >= s->diameter || oy >= s->diameter) {
      connected = true;
      break;
    }
    remembered = c;
  }
  z->release();
  if (connected || !remembered) return 0;
  add_conflict_marker(s, remembered, s->zlo, false, 0);
  return 1;
}

int check_via_connections(term_typ* v) {
  int marked = 0;
  for (shape_typ* p = v->shape; p; p = p->next) {
    const layer_typ* l = layer_record(p->zlo);
    if ((l && (l->cut || l->function == LAYER_FN_CUT)) || (p->polygon_word & (1u << 7))) continue;
    int32_t t = std::min(p->xhi - p->xlo, p->yhi - p->ylo);
    if (l && l->layer_rule && l->layer_rule->width > 0) t = std::min(t, l->layer_rule->width);
    shape_typ* remembered = nullptr;
    bool proper = false;
    ZoneSearch* z = zone_search_box(p->xlo, p->ylo, p->xhi, p->yhi, p->zlo, 0, OBJ_TERM);
    while (shape_typ* s = zone_search_next(z)) {
      if (s == p || s->isFixedTermShape() || !s->p_object || s->term() == v || s->term()->net() != v->net()) continue;
      const bool inside = p->xlo <= s->xlo && p->ylo <= s->ylo && s->xhi <= p->xhi && s->yhi <= p->yhi;
      const int32_t ox = std::min(s->xhi, p->xhi) - std::max(s->xlo, p->xlo);
      const int32_t oy = std::min(s->yhi, p->yhi) - std::max(s->ylo, p->ylo);
      if (inside || ox >= t || oy >= t) {
        proper = true;
        break;
      }
      remembered = s;
    }
    z->release();
    if (proper) return 0;
    if (remembered) {
      add_conflict_marker(p, remembered, p->zlo, false, 0);
      ++marked;
    }
  }
  return marked;
}

int count_incorrect_connections(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  int n = 0;
  const box_typ box(xlo, ylo, xhi, yhi);
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->fixed() || !w->shape) continue;
      shape_typ* first = w->shape;
      shape_typ* last = w->lastShape();
      auto point = [](const shape_typ* s) { return s->xpt == s->xsize && s->ypt == s->ysize; };
      if (box.contains(first->xpt, first->ypt) && !point(first)) n += check_wire_end_connection(first, true);
      if (box.contains(last->xsize, last->ysize) && !point(last)) n += check_wire_end_connection(last, false);
      for (term_typ* end : {w->termFrom(), w->termTo()})
        if (end && end->isVia() && box.contains(end->x, end->y)) n += check_via_connections(end);
    }
  return n;
}

void note_all_angle_path(const shape_typ* s) {
  if (!view_engr || log_level < 5) return;
  const int64_t dx = std::llabs(static_cast<int64_t>(s->xsize) - s->xpt);
  const int64_t dy = std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
  if (dx == 0 || dy == 0 || dx == dy) return;
  out_printf("All angle path detected at :");
  print_dbu_point(s->xpt, s->ypt, "");
  print_dbu_point(s->xsize, s->ysize, "\n");
}
