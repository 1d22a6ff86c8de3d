/*
 * Checks diffusion shapes against well shapes: a diffusion must keep its distance from the
 * forbidden kind of well and lie inside the required kind. Distances come from a list of contact
 * spacing records, chosen by a layer pair, a pair of contact classes from 1 to 4 and a mark that
 * separates enclosure (true) from spacing (false). find_diffusion_and_well_layers must run before
 * the checks, because well_test reads the layer numbers it leaves in file-level state. The
 * single-shape and area checks both pair shapes through zone searches and leave the verdict on
 * each pair to well_test.
 */
#include "checks/ic_rules.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "checks/check_state.h"
#include "checks/checks.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/area_points.h"
#include "geometry/point_lists.h"
#include "geometry/trapezoid.h"
#include "checks/optimize_queries.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {
contact_spacing_typ* spacing_head = nullptr;
contact_spacing_typ* spacing_tail = nullptr;
// Zero means that the design has no such layer or that the layers have not been summarised yet.
int summary_p_diffusion = 0, summary_n_diffusion = 0, summary_p_well = 0, summary_n_well = 0;
// The checks below do not read this switch themselves; a caller asks ic_well_rules_active() first.
bool well_rules = false;
int missing_image_notes = 0;

int layer_function(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? l->function : 0;
}
bool diffusion_function(int f) { return f == LAYER_FN_N_DIFFUSION || f == LAYER_FN_P_DIFFUSION; }
bool well_function(int f) { return f == LAYER_FN_N_WELL || f == LAYER_FN_P_WELL; }
}  // namespace

contact_spacing_typ* first_contact_spacing() { return spacing_head; }

// Appends the record, which the list owns until clear_contact_spacings deletes it. The lookup
// table is not rebuilt here.
contact_spacing_typ* add_contact_spacing(int a, int b) {
  auto* r = new contact_spacing_typ;
  r->layer_a = static_cast<uint8_t>(a);
  r->layer_b = static_cast<uint8_t>(b);
  if (spacing_tail) spacing_tail->next = r;
  else spacing_head = r;
  spacing_tail = r;
  return r;
}

void clear_contact_spacings() {
  for (contact_spacing_typ* r = spacing_head; r;) {
    contact_spacing_typ* n = r->next;
    delete r;
    r = n;
  }
  // Both ends are reset before the table is rebuilt, so that nothing can reach the deleted records
  // through the list.
  spacing_head = spacing_tail = nullptr;
  build_contact_spacing_table();
}

// The answer is in *c, as the return value is true on every path: 1 for a pin or SMD on diffusion,
// 2 for a tie via, 3 for a diffusion contact, 4 for metal on a well layer and 0 for a shape
// without a class.
bool contact_class_of_shape(const shape_typ* s, int* c) {
  *c = 0;
  if (!s || s->objKind() != OBJ_TERM || !s->p_object) return true;
  const term_typ* t = s->term();
  const int f = layer_function(s->zlo);
  switch (t->node()) {
    case METAL:
      if (well_function(f)) *c = 4;
      break;
    case PIN:
    case SMD:
      if (diffusion_function(f)) *c = 1;
      break;
    case VIA:
      if (is_diffusion_contact(t)) *c = 3;
      else if (is_tie_via(t)) *c = 2;
      break;
    default:
      break;
  }
  return true;
}

// Returns -1 when the layer pair has no record, but 0 when the record holds a value under the
// other mark. For example, classes 0 and 4 are clamped to 1 and 4 and read entry [0][3].
int32_t contact_spacing(int a, int b, int la, int lb, bool mark) {
  const contact_spacing_typ* r = contact_spacing_record(la, lb);
  if (!r) return -1;
  // A shape without a class of its own is measured as a diffusion pin.
  a = std::clamp(a, 1, 4);
  b = std::clamp(b, 1, 4);
  return r->given[a - 1][b - 1] == mark ? r->spacing[a - 1][b - 1] : 0;
}

void set_all_contact_spacings(contact_spacing_typ* r, int32_t value) {
  if (!r) {
    report_unexpected_condition("src/zor/zor_check", 0, "pdlc == NULL");
    return;
  }
  for (auto& row : r->spacing)
    for (int32_t& v : row) v = value;
}

void set_contact_spacing(contact_spacing_typ* r, int a, int b, int32_t value, bool mark, bool* changed) {
  if (!r) {
    report_unexpected_condition("src/zor/zor_check", 0, "pdlc == NULL");
    return;
  }
  // Only an entry already carrying the same mark is overwritten; the mark itself is not changed
  // here. *changed is raised but never lowered, so one flag can gather several calls if the caller
  // clears it first.
  if (a < 1 || a > 4 || b < 1 || b > 4 || r->given[a - 1][b - 1] != mark) return;
  if (changed) *changed = true;
  // Stored both ways round, so the order of the two classes does not matter to a later lookup.
  r->spacing[a - 1][b - 1] = r->spacing[b - 1][a - 1] = value;
}

int32_t largest_contact_spacing_of_shape(const shape_typ* s) {
  int c = 0;
  contact_class_of_shape(s, &c);
  if (!c) return -1;
  // Starting at 0 hides the -1 of layer pairs without a record, so -1 from this function means
  // only that the shape has no class.
  int32_t best = 0;
  for (int l = 1; l <= design_layer_count; ++l) {
    const int f = layer_function(l);
    if (!diffusion_function(f) && !well_function(f)) continue;
    for (int other = 1; other <= 4; ++other) best = std::max(best, contact_spacing(c, other, s->zlo, l, false));
  }
  return best;
}

// When several layers share a function the highest-numbered one is kept. The outputs are written
// even when the result is false; true needs both diffusion layers and at least one well layer.
bool find_diffusion_and_well_layers(int* pd, int* nd, int* pw, int* nw) {
  summary_p_diffusion = summary_n_diffusion = summary_p_well = summary_n_well = 0;
  for (int l = 1; l <= design_layer_count; ++l) switch (layer_function(l)) {
      case LAYER_FN_P_DIFFUSION:
        summary_p_diffusion = l;
        break;
      case LAYER_FN_N_DIFFUSION:
        summary_n_diffusion = l;
        break;
      case LAYER_FN_P_WELL:
        summary_p_well = l;
        break;
      case LAYER_FN_N_WELL:
        summary_n_well = l;
        break;
      default:
        break;
    }
  diffusion_and_well_layers(pd, nd, pw, nw);
  return summary_p_diffusion && summary_n_diffusion && (summary_p_well || summary_n_well);
}

void diffusion_and_well_layers(int* pd, int* nd, int* pw, int* nw) {
  if (pd) *pd = summary_p_diffusion;
  if (nd) *nd = summary_n_diffusion;
  if (pw) *pw = summary_p_well;
  if (nw) *nw = summary_n_well;
}

// Stand-in until the design reader reads the contact spacing records and
// the design flags that switch the well rules on: no design can turn them on
// yet, so the well checks run only where a caller sets them.
bool ic_well_rules_active() { return well_rules; }
void set_ic_well_rules(bool on) { well_rules = on; }

namespace {

const char* terminal_component_image_name(const shape_typ* s) {
  if (s->objKind() != OBJ_TERM || !s->p_object) return nullptr;
  const term_typ* t = s->term();
  if (t->node() != PIN && t->node() != SMD) return nullptr;
  const place_typ* c = t->component();
  if (!c) return nullptr;
  if (!c->pimage) {
    // The counter is never reset, so the note appears at most ten times in a run.
    if (view_engr && missing_image_notes < 10) {
      ++missing_image_notes;
      out_printf("## returning NULL from place_typ::image()\n");
    }
    return nullptr;
  }
  return c->pimage->name;
}

}  // namespace

bool is_n_transistor(const shape_typ* s) {
  const char* n = terminal_component_image_name(s);
  return n && strcasecmp(n, "n_transistor") == 0;
}

bool is_p_transistor(const shape_typ* s) {
  const char* n = terminal_component_image_name(s);
  return n && strcasecmp(n, "p_transistor") == 0;
}

bool keepout_of_flagged_net(const shape_typ* s) {
  if (s->objKind() != OBJ_KEEPOUT || !s->p_object) return false;
  const net_typ* n = s->term()->net();
  // Both low bits must be set: flags of 3 or 7 qualify, 1 or 2 do not.
  return n && (n->flags & 3u) == 3u;
}

// Accepts single-layer shapes only, and not layer 0. With transistor set, the shape must also be a
// pin or SMD of a component whose image is named n_transistor or p_transistor.
bool is_diffusion_or_well_shape(bool transistor, const shape_typ* s) {
  if (!s || s->zlo != s->zhi || s->zlo == 0) return false;
  const int f = layer_function(s->zlo);
  if (!diffusion_function(f) && !well_function(f)) return false;
  if (keepout_of_flagged_net(s)) return false;
  if (transistor) return is_n_transistor(s) || is_p_transistor(s);
  return true;
}

namespace {

bool tie_shape(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->p_object && s->term()->isVia() && is_tie_via(s->term());
}

// The required and the forbidden well layer of a diffusion shape.
void well_layers_for_diffusion(const shape_typ* d, int* required, int* forbidden) {
  *required = *forbidden = 0;
  // A shape spanning layers may have its diffusion at either end, so the upper layer is tried when
  // the lower one is not diffusion.
  int f = layer_function(d->zlo);
  if (!diffusion_function(f)) f = layer_function(d->zhi);
  const bool tie = tie_shape(d);
  // Diffusion sits in the well of the opposite type, while a tie via connects to a well of its own
  // type, which swaps the two. A result of 0 means that the design lacks that well, and well_test
  // then skips that half.
  if (f == LAYER_FN_N_DIFFUSION) {
    *required = tie ? summary_n_well : summary_p_well;
    *forbidden = tie ? summary_p_well : summary_n_well;
  } else if (f == LAYER_FN_P_DIFFUSION) {
    *required = tie ? summary_p_well : summary_n_well;
    *forbidden = tie ? summary_n_well : summary_p_well;
  }
}

int layer_contact_class(int layer) {
  const int f = layer_function(layer);
  if (well_function(f)) return 4;
  if (diffusion_function(f)) return 1;
  return 0;
}

int diffusion_contact_class(const shape_typ* d) {
  const bool diffusion = diffusion_function(layer_function(d->zlo));
  if (d->objKind() == OBJ_TERM && d->p_object) {
    const term_typ* t = d->term();
    if ((t->node() == PIN || t->node() == SMD) && diffusion) return 1;
    // Vias are classed by their kind alone, whatever their lowest layer is.
    if (t->isVia()) return is_diffusion_contact(t) ? 3 : is_tie_via(t) ? 2 : 0;
    return 0;
  }
  if (d->objKind() == OBJ_BEND_KEEPOUT && diffusion) return 1;
  return 0;
}

// Gives 0 when either shape has no class or the layers have no record, so callers can use the
// result directly as a margin.
int32_t pair_contact_distance(const shape_typ* w, const shape_typ* d, bool mark) {
  const int cw = layer_contact_class(w->zlo), cd = diffusion_contact_class(d);
  if (!cw || !cd) return 0;
  return std::max(0, contact_spacing(cw, cd, w->zlo, d->zhi, mark));
}

// The ring handed out belongs to the caller, who frees it with free_point_chain.
int outline_ring(const shape_typ* s, point_typ** out) {
  *out = nullptr;
  if (s->shapeKind() == TRIANGLE || s->shapeKind() == TRAPEZOID) return trapezoid_point_ring(s, out);
  return rect_point_ring(s->xlo, s->ylo, s->xhi, s->yhi, out);
}

bool diffusion_in_well(const shape_typ* w, const shape_typ* d) {
  if (!expanded_ranges_overlap(w->xlo, w->ylo, w->xhi, w->yhi, d->xlo, d->ylo, d->xhi, d->yhi, 1)) return false;
  // The true mark selects the enclosure distance, by which the well must reach beyond the
  // diffusion's box.
  const int32_t e = pair_contact_distance(w, d, true);
  set_check_clearance(e);
  point_typ* ring = nullptr;
  if (!outline_ring(w, &ring)) return false;
  const bool inside = ring_encloses_box(ring, *d, e);
  free_point_chain(ring);
  return inside;
}

}  // namespace

// True means a violation. With a well given, only that well is judged; with w null, the wells
// around the diffusion are searched and one enclosing well is enough. The forbidden well is tested
// first, so an n-diffusion pin too near an n-well fails even when a p-well encloses it.
bool well_test(const shape_typ* w, const shape_typ* d) {
  if (!summary_p_well && !summary_n_well) return false;
  if (!d) {
    report_unexpected_condition("zor_check", 0, "cspb == NULL");
    return false;
  }
  int required, forbidden;
  well_layers_for_diffusion(d, &required, &forbidden);
  if (forbidden) {
    if (w) {
      if (w->zlo == forbidden) {
        const int32_t c = pair_contact_distance(w, d, false);
        // Set before the test, so that after a hit the check state holds the distance that was
        // broken.
        set_check_clearance(c);
        if (boxes_overlap_margin(w, d, c)) return true;
      }
    } else {
      shape_typ* dm = const_cast<shape_typ*>(d);
      ZoneSearch* z = zone_search_around_box(dm, conflict_search_box(dm), forbidden, 0, OBJ_TERM);
      bool hit = false;
      while (shape_typ* s = zone_search_next(z)) {
        const int32_t c = pair_contact_distance(s, d, false);
        set_check_clearance(c);
        if (boxes_overlap_margin(s, d, c)) {
          // Leaves the loop instead of returning, so that the search is released on every path.
          hit = true;
          break;
        }
      }
      z->release();
      if (hit) return true;
    }
  }
  if (!required) return false;
  // A given well on any other layer cannot break the enclosure rule.
  if (w) return w->zlo == required && !diffusion_in_well(w, d);
  ZoneSearch* z = zone_search_box(d->xlo, d->ylo, d->xhi, d->yhi, required, 0, OBJ_TERM);
  bool enclosed = false;
  while (shape_typ* s = zone_search_next(z))
    if (s != d && diffusion_in_well(s, d)) {
      enclosed = true;
      break;
    }
  z->release();
  return !enclosed;
}

// A well shape is tested against the transistor diffusions around it and never falls through to
// the last line; any other shape is taken as the diffusion and its wells are looked up.
bool well_rule_conflict(shape_typ* s) {
  if (s->zlo == s->zhi && well_function(layer_function(s->zlo))) {
    const int32_t halo = conflict_search_box(s);
    for (int l = 1; l <= design_layer_count; ++l) {
      if (!diffusion_function(layer_function(l))) continue;
      ZoneSearch* z = zone_search_around_box(s, halo, l, 0, 0);
      bool hit = false;
      while (shape_typ* d = zone_search_next(z))
        if (is_diffusion_or_well_shape(true, d) && well_test(s, d)) {
          hit = true;
          break;
        }
      z->release();
      if (hit) return true;
    }
    return false;
  }
  return is_diffusion_or_well_shape(true, s) && well_test(nullptr, s);
}

// Counts failing pairs, not shapes: a diffusion that fails against two wells adds 2. The box
// selects the wells only, so a diffusion outside it but within a well's halo can be marked too.
// Unlike well_rule_conflict, it is not limited to transistor pins.
int well_rule_check_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  int count = 0;
  for (int wl = 1; wl <= design_layer_count; ++wl) {
    if (!well_function(layer_function(wl))) continue;
    // Gathered first, so that this search is released before the nested searches start and markers
    // are added.
    std::vector<shape_typ*> wells;
    ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, wl, 0, 0);
    while (shape_typ* s = zone_search_next(z)) {
      if (s->isFixedTermShape() || s->objKind() == OBJ_PENALTY || !is_diffusion_or_well_shape(false, s)) continue;
      if (s->zlo != s->zhi || !well_function(layer_function(s->zlo))) continue;
      wells.push_back(s);
    }
    z->release();
    for (shape_typ* s : wells) {
      const int32_t halo = conflict_search_box(s);
      for (int l = 1; l <= design_layer_count; ++l) {
        if (!diffusion_function(layer_function(l))) continue;
        std::vector<shape_typ*> failing;
        ZoneSearch* d = zone_search_around_box(s, halo, l, 0, 0);
        while (shape_typ* t = zone_search_next(d))
          if (is_diffusion_or_well_shape(false, t) && well_test(s, t)) failing.push_back(t);
        d->release();
        for (shape_typ* t : failing) {
          // The marker goes on the diffusion, not on the well.
          add_conflict_marker(t, t, l, false, 0);
          ++count;
        }
      }
    }
  }
  return count;
}
