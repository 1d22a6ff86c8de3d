// Where a tile-side pin's wires lead: after partitioning a net is a chain
// of short unrouted wires that keep the global path they must follow (their
// guide shapes), so which terminal a pin really reaches on each side, and
// which pins sit on the neighbouring tile sides, is read from those guides.
#include <algorithm>
#include <vector>

#include "database/cliques.h"
#include "runtime/links.h"
#include "database/net.h"
#include "database/routing/bus_links.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/global/gpath_ops.h"
#include "route/track/pin_order.h"
#include "route/track/wire_partition.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

int sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The range from get_gpath_layers counts first; when its low layer comes back as zero, the guide's
// own zlo to zhi stand in for it.
void guide_layers(const gpath_typ* g, int* lo, int* hi) {
  get_gpath_layers(g, lo, hi);
  if (!*lo) *lo = g->zlo, *hi = g->zhi;
}

// Both the layer ranges and the outlines must meet. The ranges are closed, so a guide on layers 1
// to 2 meets a shape on 2 to 4.
bool guide_meets(const gpath_typ* g, const shape_typ* s) {
  int lo = 0, hi = 0;
  guide_layers(g, &lo, &hi);
  return s->zlo <= hi && s->zhi >= lo && g->meets(*s);
}

// Consecutive guides join where one's end point is the next one's start;
// the global router may have chained them either way round, and a guide
// that is no path joins what its box touches.
bool guides_join(const gpath_typ* a, const gpath_typ* b) {
  if (!a->isPath() || !b->isPath()) return a->meets(*b);
  const auto same = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return x1 == x2 && y1 == y2; };
  // Layers play no part here: two guides on different layers join as long as an end point of one
  // has the same x and y as an end point of the other.
  return same(a->xsize, a->ysize, b->xpt, b->ypt) || same(a->xpt, a->ypt, b->xsize, b->ysize) ||
         same(a->xsize, a->ysize, b->xsize, b->ysize) || same(a->xpt, a->ypt, b->xpt, b->ypt);
}

// The global router leaves each guide on one layer and no layer change at
// a pad: the route drops a via there.  So a guide meets a plain terminal
// by its box alone, an edge pin (one layer of one tile side) only on its
// layer.
bool guide_meets_term_shape(const gpath_typ* g, const term_typ* t, const shape_typ* s) {
  return is_plain_terminal(t) ? g->meets(*s) : guide_meets(g, s);
}

bool meets_any_shape(const gpath_typ* g, const term_typ* t) {
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (guide_meets_term_shape(g, t, s)) return true;
  return false;
}

// A shape of t (only `only` when given) the guide meets.
shape_typ* met_shape(const gpath_typ* g, const term_typ* t, const shape_typ* only) {
  for (shape_typ* s = t->shape; s; s = s->next)
    if ((!only || s == only) && guide_meets_term_shape(g, t, s)) return s;
  return nullptr;
}

bool layers_meet(const shape_typ* s, const term_typ* t) { return s->zlo <= t->zhi && s->zhi >= t->zlo; }

// The two axis tests ignore the other axis, so the band then acts as an endless strip. Touching
// counts as inside.
bool shape_in_band(const shape_typ* s, const box_typ& band, int test) {
  switch (test) {
    case band_test::kInX: return s->xlo <= band.xhi && s->xhi >= band.xlo;
    case band_test::kInY: return s->ylo <= band.yhi && s->yhi >= band.ylo;
    default: return s->meets(band);
  }
}

// The strip across an edge pin through its shape, spanning the grid box:
// horizontal for a pin on a left or right tile side.
box_typ band_across(const pa_pin* pin) {
  const partition_grid g = current_partition_grid();
  const shape_typ* s = pin->term->shape;
  // Without a shape the strip shrinks to the pin's own point, so it does not span the grid box.
  if (!s) return box_typ(pin->term->x, pin->term->y, pin->term->x, pin->term->y);
  if (taller_than_wide(s)) return box_typ(g.x0, s->ylo, g.x1, s->yhi);
  return box_typ(s->xlo, g.y0, s->xhi, g.y1);
}

bool already(const term_typ* t, const term_typ* const* list, int n) {
  for (int i = 0; i < n; ++i)
    if (list[i] == t) return true;
  return false;
}

// An edge pin asks for more than a guide path to the end: a shape of the end, or of a pad tied to
// it, must also lie in the strip straight across from the pin.
bool far_end_rule(const pa_pin* pin, const wire_typ* w, term_typ* end) {
  if (!wire_reaches(w, pin->term, end, nullptr)) return false;
  return !is_edge_pin(pin->term) || find_shape_in_band(band_across(pin), end, band_test::kBox, nullptr, nullptr, false);
}

// Kept for the whole run and shared by all pins, so the layer 0 message is printed at most once.
int layer_zero_reports = 0;

}  // namespace

// Negative means that a comes before b. A tall reference compares x first, otherwise y comes
// first, and the other axis breaks ties unless a is an edge pin. With a tall reference, a at (10,
// 5) and b at (10, 9) give -4, but 0 when a is an edge pin. Since a alone is tested for that,
// exchanging the arguments can change more than the sign. The differences are taken in 64 bits so
// that distant coordinates cannot wrap.
int64_t position_compare(const term_typ* a, const term_typ* b, const term_typ* reference) {
  const bool tall = reference && taller_than_wide(reference->shape);
  if (tall) {
    if (a->x != b->x || is_edge_pin(a)) return static_cast<int64_t>(a->x) - b->x;
    return static_cast<int64_t>(a->y) - b->y;
  }
  if (a->y != b->y || is_edge_pin(a)) return static_cast<int64_t>(a->y) - b->y;
  return static_cast<int64_t>(a->x) - b->x;
}

int64_t position_compare(const term_typ* a, const term_typ* b, const pa_pin* reference) {
  return position_compare(a, b, reference ? reference->term : nullptr);
}

// Sorts a candidate to the low or high side of the pin and keeps the nearer one when that side is
// taken. Unless strict, the loser may fill the opposite side if it is still empty. For a tall pin
// at x 100 and candidates on its y at x 40 and then 70, 40 becomes lo first; 70 is nearer (30
// against 60), takes lo, and 40 moves to hi. The returned sign is what the collectors hand to
// final_swap.
int place_end_candidate(const pa_pin* pin, term_typ* candidate, term_typ** lo, term_typ** hi, bool strict) {
  const int side = sign(position_compare(candidate, pin->term, pin));
  if (side < 0) {
    if (!*lo) {
      *lo = candidate;
    } else {
      term_typ* other = candidate;
      if (manhattan_distance(candidate, pin->term) < manhattan_distance(*lo, pin->term)) std::swap(*lo, other);
      if (!strict && !*hi && other != *lo) *hi = other;
    }
  } else if (side == 0) {
    // A level candidate takes the first free side, low before high, and is dropped when both are
    // filled, however near it is.
    if (!*lo) *lo = candidate;
    else if (!*hi) *hi = candidate;
  } else {
    if (!*hi) {
      *hi = candidate;
    } else {
      term_typ* other = candidate;
      if (manhattan_distance(candidate, pin->term) < manhattan_distance(*hi, pin->term)) std::swap(*hi, other);
      if (!strict && !*lo) *lo = other;
    }
  }
  return side;
}

namespace {

// A level last placement whose last examined end lies low while lo is
// level: the two were filled the wrong way round.
void final_swap(const pa_pin* pin, int last, const term_typ* last_examined, term_typ** lo, term_typ** hi) {
  if (last == 0 && last_examined && *lo && *hi && position_compare(last_examined, pin->term, pin) < 0 &&
      position_compare(*lo, pin->term, pin) == 0)
    std::swap(*lo, *hi);
}

}  // namespace

// Mode 1 takes edge pins, 2 takes vias, 0 takes plain terminals that the wire's guides lead to,
// and other values take whatever is there. Modes 1 and -1 are strict, so a loser on one side never
// spills to the other. lo and hi are not cleared here: what the caller leaves in them competes
// with the new candidates. True means that both are filled, not merely that something was found.
bool collect_end_candidates(const pa_pin* pin, int mode, term_typ** lo, term_typ** hi) {
  if (!is_edge_pin(pin->term) && !is_flagged_pad_term(pin->term)) return false;
  const bool strict = mode == -1 || mode == 1;
  int last = 0;
  const term_typ* last_examined = nullptr;
  for (wire_typ* w : wires_at(pin->term)) {
    term_typ* other = w->otherEnd(pin->term);
    if (!other) continue;
    // The count comes last in the condition, so it does not advance while tracing is off and the
    // first traced case is still reported.
    if (w->layer == 0 && is_edge_pin(other) && is_edge_pin(pin->term) && trace_output_on && layer_zero_reports++ == 0)
      out_printf("## Pin assignment: wire between edge pins on layer 0\n");
    // Set before the mode's filter, so a refused end can still decide the swap in final_swap.
    last_examined = other;
    bool take = true;
    switch (mode) {
      case 1: take = is_edge_pin(other); break;
      case 2: take = other->node() == VIA; break;
      case 0: take = is_plain_terminal(other) && far_end_rule(pin, w, other); break;
      default: break;
    }
    if (take) last = place_end_candidate(pin, other, lo, hi, strict);
  }
  final_swap(pin, last, last_examined, lo, hi);
  return *lo && *hi;
}

// Like mode 0 above, but a plain end that the guides do not lead to may be replaced by another
// terminal of the net, and the wire may then be moved to it. So this call can change the wiring as
// well as lo and hi.
bool collect_far_end_candidates(const pa_pin* pin, term_typ** lo, term_typ** hi) {
  if (pin->kind != 1) return false;
  int last = 0;
  const term_typ* last_examined = nullptr;
  for (wire_typ* w : wires_at(pin->term)) {
    term_typ* end = w->otherEnd(pin->term);
    if (!end) continue;
    if (!is_plain_terminal(end)) {
      if (!is_edge_pin(end)) last_examined = end;
      continue;
    }
    last_examined = end;
    if (far_end_rule(pin, w, end)) {
      last = place_end_candidate(pin, end, lo, hi, false);
      continue;
    }
    // The recorded end lies off the wire's global path: the plain terminal
    // of the net that the path does reach, inside its box, stands for it.
    if (!w->gpaths) continue;
    // The box grows over all guides of the wire: guides spanning x 0 to 50 and x 50 to 80 give x 0
    // to 80. It is a cheap first test; far_end_rule below still has to confirm the path.
    box_typ box = *w->gpaths;
    for (const gpath_typ* g = w->gpaths->nextGPath(); g; g = g->nextGPath())
      box = box_typ(std::min(box.xlo, g->xlo), std::min(box.ylo, g->ylo), std::max(box.xhi, g->xhi),
                    std::max(box.yhi, g->yhi));
    const term_typ* taken[3] = {end, pin->term, nullptr};
    term_typ* replacement = nullptr;
    // The first terminal that fits is taken, not the nearest, so the order of the net's terminal
    // list decides between several.
    for (term_typ* t = pin->term->pnet ? pin->term->pnet->first_term : nullptr; t; t = t->pterm) {
      if (!is_plain_terminal(t) || already(t, taken, 2) || t == *lo || t == *hi) continue;
      if (t->x < box.xlo || t->x > box.xhi || t->y < box.ylo || t->y > box.yhi) continue;
      if (!far_end_rule(pin, w, t)) continue;
      replacement = t;
      break;
    }
    if (!replacement) continue;
    // Both the recorded end and its replacement are offered as candidates, and their sides are
    // merged into one result. Sides 1 and 1 give 0, while 1 and -1 give 1.
    const int rc = place_end_candidate(pin, end, lo, hi, false);
    int r = place_end_candidate(pin, replacement, lo, hi, false);
    if (rc >= 0 && r >= 0) r = 0;
    else if (rc > 0 && r < 0) r = 1;
    last = r;
    last_examined = replacement;
    // A merged result above zero leaves the wire on its recorded end. Otherwise the side that held
    // that end is moved, provided find_conn_at_term finds nothing between the pin and the
    // replacement.
    if (r <= 0 && !find_conn_at_term(pin->term, replacement)) set_wire_end(w, replacement, w->from == end);
  }
  final_swap(pin, last, last_examined, lo, hi);
  return *lo && *hi;
}

// Tries one source after another and fills only ends that are still empty, so ends set before the
// call survive and earlier sources win over later ones. For a pin of kind 1 the two ends finish
// either both set or both null.
void find_pin_ends(pa_pin* pin) {
  if (pin->kind != 1) return;
  const auto fill = [&](term_typ* lo, term_typ* hi) {
    if (!pin->end_lo) pin->end_lo = lo;
    if (!pin->end_hi) pin->end_hi = hi;
  };
  term_typ* lo = nullptr;
  term_typ* hi = nullptr;
  collect_end_candidates(pin, 0, &lo, &hi);
  fill(lo, hi);
  if (pin->end_lo && pin->end_hi) return;
  // Cleared so that the second search ranks its own candidates; leftovers from the first would
  // compete with them by distance.
  lo = hi = nullptr;
  const bool both = collect_far_end_candidates(pin, &lo, &hi);
  fill(lo, hi);
  if (both) return;
  // The plain terminals behind the neighbouring edge pins.
  term_typ* a = nullptr;
  term_typ* b = nullptr;
  collect_end_candidates(pin, 1, &a, &b);
  for (wire_typ* w : wires_at(pin->term)) {
    term_typ* other = w->otherEnd(pin->term);
    if (!other || (other != a && other != b)) continue;
    // Starts again for each wire, since walk_to_terminal adds to the count it is given and gives
    // up beyond 200.
    int counter = 0;
    term_typ* behind = is_plain_terminal(other) ? other : walk_to_terminal(w, other, 0, &counter);
    if (!behind) continue;
    // The terminal behind the low neighbour prefers the low end, and that behind the high
    // neighbour the high end. If the preferred end is already set, it falls to the other one.
    term_typ** first = other == a ? &pin->end_lo : &pin->end_hi;
    term_typ** second = other == a ? &pin->end_hi : &pin->end_lo;
    if (!*first) *first = behind;
    else if (!*second) *second = behind;
  }
  if (!pin->end_lo && !pin->end_hi && pin->term->pnet) {
    for (term_typ* t = pin->term->pnet->first_term; t; t = t->pterm)
      if (is_plain_terminal(t)) {
        // The last resort takes the first plain terminal of the net for both ends, wherever it
        // lies.
        pin->end_lo = pin->end_hi = t;
        break;
      }
  }
  // A lone end is copied to the empty side. Equal ends are therefore normal, and
  // find_end_shape_in_tile treats them specially.
  if (!pin->end_lo) pin->end_lo = pin->end_hi;
  if (!pin->end_hi) pin->end_hi = pin->end_lo;
}

// Uses the strict mode, so two neighbours on the same side of the pin leave the other result null.
// The source mark is set once an edge pin is found, whatever find_pa_pin returns for it.
void find_neighbour_pins(pa_pin* pin, pa_pin** a, pa_pin** b) {
  term_typ* lo = nullptr;
  term_typ* hi = nullptr;
  collect_end_candidates(pin, 1, &lo, &hi);
  *a = *b = nullptr;
  if (lo) {
    pin->end_lo_source = 1;
    *a = find_pa_pin(lo);
  }
  if (hi) {
    pin->end_hi_source = 1;
    *b = find_pa_pin(hi);
  }
}

// A side without a new neighbour keeps its earlier link, and the result counts such links too.
bool link_neighbour_pins(pa_pin* pin) {
  pa_pin* a = nullptr;
  pa_pin* b = nullptr;
  find_neighbour_pins(pin, &a, &b);
  if (a) pin->prev_pin = a;
  if (b) pin->next_pin = b;
  return pin->prev_pin && pin->next_pin;
}

bool set_wire_end(wire_typ* wire, term_typ* term, bool from_side) {
  if (wire->net() != term->pnet) {
    report_expected_not_true("rtr_pin_order", __LINE__, "pwire->net() != pterm->net()");
    return false;
  }
  // Refused when the terminal is already at either end, which keeps a wire from starting and
  // ending on one terminal. A caller that wants the ends exchanged has to invert the wire first,
  // as pick_chain_wire does.
  if (wire->from == term || wire->to == term) return false;
  if (from_side) wire->setTermFrom(term, true);
  else wire->setTermTo(term, true);
  // The wire no longer realises the connection its guide was made for.
  remove_wire_from_guide_for_net(wire->net(), wire);
  return true;
}

// Follows wires through edge pins and XYZ nodes until a terminal of the wanted kind appears; 0,
// PIN and SMD accept any plain terminal. The starting terminal itself is never the answer, so
// find_pin_ends tests it before calling.
term_typ* walk_to_terminal(const wire_typ* wire, term_typ* term, int kind, int* counter) {
  const bool any_plain = kind == 0 || kind == PIN || kind == SMD;
  const wire_typ* arriving = wire;
  term_typ* t = term;
  while (t && (is_edge_pin(t) || t->node() == XYZ)) {
    // Ends a walk that runs in a circle. The counter belongs to the caller, so several walks can
    // share one budget.
    if (++*counter > 200) return nullptr;
    const wire_typ* next = nullptr;
    // The first wire other than the one arrived by is followed and branches are not tried, so at a
    // fork the wire order decides.
    for (wire_typ* w : wires_at(t))
      if (w != arriving) {
        next = w;
        break;
      }
    if (!next) return nullptr;
    term_typ* far = next->otherEnd(t);
    if (!far) return nullptr;
    if (any_plain ? is_plain_terminal(far) : far->node() == kind && !is_edge_pin(far)) return far;
    // A plain terminal of another kind blocks the way; the walk does not pass through it.
    if (is_plain_terminal(far)) return nullptr;
    arriving = next;
    t = far;
  }
  return nullptr;
}

// Finds the first two-wire path between a and b; a wire joining them directly does not count. The
// wire outputs may be null and stay untouched on failure.
term_typ* find_common_neighbour(const term_typ* a, const term_typ* b, wire_typ** wire_a, wire_typ** wire_b) {
  if (!a || !b || a == b) return nullptr;
  for (wire_typ* w : wires_at(a)) {
    term_typ* middle = w->otherEnd(a);
    if (!middle || middle == b) continue;
    for (wire_typ* v : wires_at(middle))
      if (v->otherEnd(middle) == b) {
        if (wire_a) *wire_a = w;
        if (wire_b) *wire_b = v;
        return middle;
      }
  }
  return nullptr;
}

// Returns the shape of b that the guides lead to, or null, also for a wire without guides. The
// first pass wants one guide that meets both terminals, wherever it stands in the list.
shape_typ* wire_reaches(const wire_typ* wire, const term_typ* a, const term_typ* b, const shape_typ* b_shape) {
  if (!wire || !a || !b) return nullptr;
  for (const gpath_typ* g = wire->gpaths; g; g = g->nextGPath())
    if (meets_any_shape(g, a))
      if (shape_typ* s = met_shape(g, b, b_shape)) return s;
  // Along the chain while its guides join: first a, then b.
  bool touched_a = false;
  // The second pass starts at the head of the list and stops at the first gap. If three joined
  // guides meet a at the first and b at the third, b's shape is returned; with a and b exchanged
  // the result is null, so the order of the arguments matters.
  for (const gpath_typ* g = wire->gpaths, *before = nullptr; g; before = g, g = g->nextGPath()) {
    if (before && !guides_join(before, g)) break;
    if (!touched_a) touched_a = meets_any_shape(g, a);
    if (touched_a)
      if (shape_typ* s = met_shape(g, b, b_shape)) return s;
  }
  return nullptr;
}

// With any set the band is ignored. The wire is consulted only when a pin is given with it, and a
// shape then also has to be reached by the wire's guides.
shape_typ* find_shape_in_band(const box_typ& band, const term_typ* term, int test, const pa_pin* pin,
                              const wire_typ* wire, bool any) {
  const auto own_shape = [&](const term_typ* t) -> shape_typ* {
    shape_typ* first = nullptr;
    shape_typ* meeting = nullptr;
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (!any && !shape_in_band(s, band, test)) continue;
      if (pin && wire && !wire_reaches(wire, pin->term, t, s)) continue;
      if (!first) first = s;
      // The last shape sharing a layer with the pin wins; the first acceptable one is the
      // fallback.
      if (pin && layers_meet(s, pin->term)) meeting = s;
    }
    return meeting ? meeting : first;
  };
  if (!term) return nullptr;
  // The terminal's own shape wins even on other layers than the pin's, before any tied pad is
  // looked at.
  if (shape_typ* s = own_shape(term)) return s;
  // A pad tied to others (one strong group) lends them its reach.
  shape_typ* first = nullptr;
  for (link_typ* l = term_lookup_key(term, kCliqueKeyStrong); l; l = l->next) {
    const auto* member = static_cast<const term_typ*>(l->item);
    if (!member || member == term) continue;
    shape_typ* s = own_shape(member);
    if (!s) continue;
    if (!pin || layers_meet(s, pin->term)) return s;
    if (!first) first = s;
  }
  return first;
}

bool term_in_segment(const pa_segment* s, const term_typ* t, bool across) {
  return find_shape_in_band(s->box, t, across ? band_test::kInX : band_test::kInY, nullptr, nullptr, false) != nullptr;
}

// Looks for the shape of the pin's low or high end within one tile row or column, following the
// wires that lead there. out_wire is written only on success.
shape_typ* find_end_shape_in_tile(const pa_pin* pin, bool low_side, bool across, int index, wire_typ** out_wire) {
  term_typ* end = low_side ? pin->end_lo : pin->end_hi;
  if (!end) return nullptr;
  const pa_pin* neighbour = low_side ? pin->prev_pin : pin->next_pin;
  const partition_grid g = current_partition_grid();
  if (g.tile <= 0) return nullptr;
  // The index counts from 1: with x0 1000 and tile 200, index 3 covers 1400 to 1600. The borders
  // are inclusive, so a shape touching 1600 is also found for index 4.
  const int32_t lo = (across ? g.x0 : g.y0) + (index - 1) * g.tile;
  const box_typ band = across ? box_typ(lo, g.y0, lo + g.tile, g.y1) : box_typ(g.x0, lo, g.x1, lo + g.tile);
  // When both ends are the same terminal, the side no longer tells the wires apart, so a wire
  // counts only if it ends there or walks there through edge pins and XYZ nodes.
  const bool through_neighbour = !is_flagged_pad_term(pin->term) && pin->end_lo == pin->end_hi;
  for (wire_typ* w : wires_at(pin->term)) {
    term_typ* far = w->otherEnd(pin->term);
    if (neighbour && far != neighbour->term) continue;
    if (through_neighbour && far != end) {
      int counter = 0;
      if (!(is_edge_pin(far) || far->node() == XYZ) || walk_to_terminal(w, far, 0, &counter) != end) continue;
    }
    if (shape_typ* s = find_shape_in_band(band, end, across ? band_test::kInX : band_test::kInY, pin, w, false)) {
      if (out_wire) *out_wire = w;
      return s;
    }
  }
  return nullptr;
}
