/*
 * Builds two sorted lists of the wide wires and terminal shapes of one net, then searches them for
 * the trunk that a pin or a window reaches first when going in one direction. A collect call must
 * come before the pin searches, which read the shared trunk_lists. A search walks a list in order
 * of centre, picks a candidate and can then test whether objects of other nets close the corridor
 * to it. The area, minimum width, routing kind and layer marks in proute decide what is collected,
 * so they have to be set beforehand.
 */
#include "route/bus_power/power_trunks.h"

#include <algorithm>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/routing/router_state.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/bus_power/proute_settings.h"
#include "database/rule_record.h"

// Holds borrowed pointers: clearing the lists frees no shape, and an entry is valid only as long
// as its shape exists.
trunk_list_set trunk_lists;

namespace {

// One operand is widened to 64 bits before the addition, so two large 32-bit coordinates can't
// overflow. Halves are cut off: edges 3 and 6 give 4.
int64_t centre_x(const shape_typ* s) { return (int64_t{s->xlo} + s->xhi) / 2; }

// Whether an object of another net (or a keep-out) lies across the whole
// corridor on the layer, so that a run along it from end to end would have
// to cross that object.  East and west corridors run along x.
bool layer_corridor_blocked(const net_typ* net, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer,
                            bool along_x) {
  // The search object must be released on the way out, which is why the loop below ends through
  // its blocked condition and not by returning.
  ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, 0);
  bool blocked = false;
  for (const shape_typ* s = z ? zone_search_next(z) : nullptr; s && !blocked; s = zone_search_next(z)) {
    if (s->isDeleted()) continue;
    // Only a shape that spans the corridor's full width counts. For an east run between y 100 and
    // 200, a shape from 90 to 210 is across, but one from 150 to 210 leaves room and is ignored.
    const bool across = along_x ? s->ylo <= ylo && s->yhi >= yhi : s->xlo <= xlo && s->xhi >= xhi;
    if (!across) continue;
    switch (s->objKind()) {
      // With no net given, or no terminal behind the shape, the object counts as foreign and
      // blocks. Wires follow the same rule.
      case OBJ_TERM: blocked = !s->term() || !net || s->term()->pnet != net; break;
      case OBJ_WIRE: blocked = !s->wire() || !net || s->wire()->net() != net; break;
      case OBJ_KEEPOUT: blocked = true; break;
      default: break;
    }
  }
  if (z) z->release();
  return blocked;
}

// The window reaches on to the far side of the trunk found.
void widen_to_trunk(const shape_typ* t, int d, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  // East and west move the window only if the trunk's far edge lies past the window's near side;
  // north and south move it without a test. Callers order the corners with min and max afterwards.
  if (d == trunk_side::kEast && *x1 < t->xhi) *x2 = t->xhi;
  else if (d == trunk_side::kWest && t->xlo < *x2) *x1 = t->xlo;
  else if (d == trunk_side::kNorth) *y2 = t->yhi;
  else if (d == trunk_side::kSouth) *y1 = t->ylo;
}

// A corridor is blocked when it is blocked on every routing layer: a via
// lets the connection pass an object on its own layer.
bool corridor_blocked(const net_typ* net, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int direction) {
  const bool along_x = direction == trunk_side::kWest || direction == trunk_side::kEast;
  // One open routing layer is enough to answer false. With no routing layer at all the corridor
  // counts as blocked.
  for (int l = 1; l <= design_layer_count; ++l)
    if (layer_route(l).routing && !layer_corridor_blocked(net, xlo, ylo, xhi, yhi, l, along_x)) return false;
  return true;
}
int64_t centre_y(const shape_typ* s) { return (int64_t{s->ylo} + s->yhi) / 2; }

bool meets_area(const shape_typ* s) {
  if (!proute.has_area) return true;
  const box_typ& a = proute.area;
  return s->xlo <= a.xhi && a.xlo <= s->xhi && s->ylo <= a.yhi && a.ylo <= s->yhi;
}

bool on_signal_layer(const shape_typ* s) {
  // The range test comes before the record lookup. Only zlo is examined, so callers check for a
  // single-layer shape first.
  const layer_typ* l = s->zlo >= 1 && s->zlo <= design_layer_count ? layer_record(s->zlo) : nullptr;
  return l && (l->kind_flags & layer_kind_bits::kSignal);
}

bool wide_enough(const shape_typ* s) {
  const int32_t w = trunk_width(s);
  // Strictly wider than the plain width, but equal to the minimum is enough. With plain width 200
  // and minimum 500, 499 fails and 500 passes; with minimum 0, 200 fails and 201 passes.
  return w > layer_plain_width(s->zlo) && w >= proute.trunk_min_width;
}

// Wire shapes of the net running along an axis; with any, every such shape.
void collect_wire_trunks(net_typ* net, bool any) {
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->isDeleted() || s->zlo != s->zhi || !s->isPath()) continue;
      if (!any && (!wide_enough(s) || !meets_area(s) || !on_signal_layer(s))) continue;
      // With any set, the area, the minimum width and the signal layer are not looked at, but a
      // wire of plain width is still left out.
      if (any && !(trunk_width(s) > layer_plain_width(s->zlo))) continue;
      // A path in any other direction, such as a diagonal, goes into neither list.
      if (s->dir() == DIR_N || s->dir() == DIR_S) trunk_lists.vertical.push_back(s);
      else if (s->dir() == DIR_E || s->dir() == DIR_W) trunk_lists.horizontal.push_back(s);
    }
  }
}

void collect_terminal_trunks(net_typ* net, bool any) {
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    const int cls = power_target_class(t);
    if (cls == 0) continue;
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (!any) {
        if (s->zlo != s->zhi || !wide_enough(s) || !meets_area(s) || !on_signal_layer(s)) continue;
        // For via_on_mesh a wide pin must lie on a marked source or target layer. on_signal_layer
        // has already limited zlo to 1 up to the layer count, so it must stay ahead of this
        // indexing.
        if (proute.proute_kind == PROUTE_VIA_ON_MESH && cls == 4 && !proute.source_layers[s->zlo] &&
            !proute.target_layers[s->zlo])
          continue;
      }
      // A square shape counts as vertical, because only a strictly greater x extent makes it
      // horizontal.
      if (s->xhi - s->xlo > s->yhi - s->ylo) trunk_lists.horizontal.push_back(s);
      else trunk_lists.vertical.push_back(s);
    }
  }
}

// The along coordinate and the across extent of a trunk for direction d.
void trunk_axes(const shape_typ* t, int d, int64_t* along, int32_t* lo, int32_t* hi) {
  const bool ew = d == trunk_side::kWest || d == trunk_side::kEast;
  *along = ew ? centre_x(t) : centre_y(t);
  // For a wire path the extent comes from its two end coordinates, which may be stored in either
  // order; other shapes use their box edges.
  if (t->objKind() == OBJ_WIRE && t->isPath()) {
    const int32_t a = ew ? t->ypt : t->xpt, b = ew ? t->ysize : t->xsize;
    *lo = std::min(a, b), *hi = std::max(a, b);
  } else {
    *lo = ew ? t->ylo : t->xlo, *hi = ew ? t->yhi : t->xhi;
  }
}

}  // namespace

int power_target_class(const term_typ* t) {
  if (!t) return 0;
  if (t->node() == METAL && !t->component()) return 1;
  if ((t->node() == METAL || t->isVia()) && (t->ttype & term_type::kConductor) && t->component()) return 2;
  // Here either test is enough, unlike wide_enough, which asks for both: a pin shape wider than
  // plain qualifies even below the minimum width.
  if (proute.proute_kind == PROUTE_VIA_ON_MESH && t->isPinOrSmd())
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo == s->zhi && (trunk_width(s) > layer_plain_width(s->zlo) ||
                               (proute.trunk_min_width > 0 && trunk_width(s) >= proute.trunk_min_width)))
        return 4;
  return 0;
}

int32_t trunk_width(const shape_typ* s) {
  if (s->isPath()) return s->diameter;
  return std::min(s->xhi - s->xlo, s->yhi - s->ylo);
}

int32_t layer_plain_width(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  // The layer rule takes precedence over the working rule. If the chosen rule has no positive
  // width the result is 0, without trying the other, and then any positive width counts as wider
  // than plain.
  const rule_typ* r = l ? (l->layer_rule ? l->layer_rule : l->working_rule) : nullptr;
  return r && r->width > 0 ? r->width : 0;
}

bool is_trunk_width(const shape_typ* s) { return s->zlo == s->zhi && wide_enough(s); }

void free_trunks() {
  trunk_lists.vertical.clear();
  trunk_lists.horizontal.clear();
}

// find_trunk stops early on the strength of this ascending order, so it must be restored after any
// insertion. The stable sort keeps collection order for equal centres, which puts wires before
// terminals.
void sort_trunks() {
  std::stable_sort(trunk_lists.vertical.begin(), trunk_lists.vertical.end(),
                   [](const shape_typ* a, const shape_typ* b) { return centre_x(a) < centre_x(b); });
  std::stable_sort(trunk_lists.horizontal.begin(), trunk_lists.horizontal.end(),
                   [](const shape_typ* a, const shape_typ* b) { return centre_y(a) < centre_y(b); });
}

void collect_trunks(net_typ* net, bool terminals_only) {
  free_trunks();
  if (!terminals_only) collect_wire_trunks(net, false);
  collect_terminal_trunks(net, false);
  sort_trunks();
}

void collect_trunks_any(net_typ* net) {
  // This changes the shared setting and does not put it back, so later width tests also run
  // without a minimum.
  proute.trunk_min_width = 0;
  free_trunks();
  collect_wire_trunks(net, true);
  collect_terminal_trunks(net, true);
  sort_trunks();
}

shape_typ* find_trunk(term_typ* owner, const std::vector<shape_typ*>& list, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, int d, bool check_corridor, const shape_typ* reference) {
  if (owner) {
    reference = owner->shape;
    if (!reference) return nullptr;
  }
  const bool ew = d == trunk_side::kWest || d == trunk_side::kEast;
  const int64_t low = ew ? x1 : y1, high = ew ? x2 : y2;
  const int32_t across_lo = ew ? y1 : x1, across_hi = ew ? y2 : x2;
  // The along distance of any qualifying trunk is below the longer window side, so the first one
  // met for west or south is always accepted.
  int64_t best = std::max(int64_t{x2} - x1, int64_t{y2} - y1);
  shape_typ* found = nullptr;
  for (shape_typ* t : list) {
    int64_t along;
    int32_t lo, hi;
    trunk_axes(t, d, &along, &lo, &hi);
    bool qualifies;
    if (reference) {
      // A trunk overlapping the reference wins at once if its centre is on the requested side,
      // even outside the window. Equal centres count as north and west, not as south and east.
      if (t->xlo < reference->xhi && reference->xlo < t->xhi && t->ylo < reference->yhi && reference->ylo < t->yhi) {
        const int64_t rc = ew ? centre_x(reference) : centre_y(reference);
        if ((d == trunk_side::kNorth && along >= rc) || (d == trunk_side::kSouth && along < rc) ||
            (d == trunk_side::kEast && along > rc) || (d == trunk_side::kWest && along <= rc)) {
          found = t;
          break;
        }
      }
      const int64_t rc_across = ew ? centre_y(reference) : centre_x(reference);
      // With a reference, the trunk must pass its centre, ends included; without one, it is enough
      // to overlap the window's span.
      qualifies = along > low && lo <= rc_across && rc_across <= hi;
    } else {
      qualifies = along > low && lo < across_hi && across_lo < hi;
    }
    if (!qualifies) continue;
    // The list ascends, so every later trunk is also at or past the far end.
    if (along >= high) break;
    if (d == trunk_side::kEast || d == trunk_side::kNorth) {
      found = t;
      break;
    }
    // West and south want the last trunk before the high end. With high 1000 and centres 200, 600
    // and 900, the distances are 800, 400 and 100, so 900 is kept.
    const int64_t distance = high - along;
    if (distance < best) {
      best = distance;
      found = t;
    }
  }
  if (check_corridor && found) {
    widen_to_trunk(found, d, &x1, &y1, &x2, &y2);
    const net_typ* net = owner ? owner->pnet : router_current_net;
    // A blocked corridor gives no trunk at all; the next nearest one is not tried.
    if (corridor_blocked(net, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), d)) return nullptr;
  }
  return found;
}

shape_typ* find_trunk_layered(term_typ* owner, const std::vector<shape_typ*>& list, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, int d, bool check_corridor, const shape_typ* reference) {
  shape_typ* found = find_trunk(owner, list, x1, y1, x2, y2, d, check_corridor, reference);
  // Without an owner there is no pin layer to start from, so the result stands without the layer
  // test.
  if (!found || !owner) return found;
  widen_to_trunk(found, d, &x1, &y1, &x2, &y2);
  // The layers a connection may use: those of the pin and the trunk and
  // one beyond each.
  const int low = std::max(1, std::min(owner->zlo - 1, found->zlo - 1));
  // With a pin on layer 1 and a trunk on layer 4 of 6, layers 1 to 5 are tried, and the first open
  // one accepts the trunk.
  const int high = std::min(design_layer_count, std::max(found->zhi + 1, owner->zhi + 1));
  const bool along_x = d == trunk_side::kWest || d == trunk_side::kEast;
  for (int l = low; l <= high; ++l)
    if (!layer_corridor_blocked(owner->pnet, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), l,
                                along_x))
      return found;
  return nullptr;
}

std::vector<shape_typ*> trunks_in_box(const std::vector<shape_typ*>& list, int32_t xlo, int32_t ylo, int32_t xhi,
                                      int32_t yhi) {
  std::vector<shape_typ*> out;
  for (shape_typ* t : list)
    if (t->xlo <= xhi && xlo <= t->xhi && t->ylo <= yhi && ylo <= t->yhi) out.push_back(t);
  return out;
}

namespace {

void trunk_distance(const shape_typ* p, const shape_typ* t, int d, int32_t* distance) {
  // Without a trunk the caller's distance keeps its old value, so the returned pointer has to be
  // checked first.
  if (!t || !distance) return;
  const bool ew = d == trunk_side::kWest || d == trunk_side::kEast;
  const int64_t c = ew ? centre_x(p) : centre_y(p);
  const int64_t r = ew ? t->xpt : t->ypt;
  *distance = static_cast<int32_t>(c > r ? c - r : r - c);
}

}  // namespace

// The shape p sets the window's span and the measured distance, while find_trunk takes the first
// shape of the pin as its reference; the two may differ.
shape_typ* pin_side_trunk(term_typ* pin, int d, int32_t b, const shape_typ* p, int32_t* distance) {
  const design_box db = signal_boundary_box();
  int32_t x1 = p->xlo, y1 = p->ylo, x2 = p->xhi, y2 = p->yhi;
  if (d == trunk_side::kWest) x1 = db.xlo, x2 = b;
  else if (d == trunk_side::kEast) x1 = b, x2 = db.xhi;
  else if (d == trunk_side::kSouth) y1 = db.ylo, y2 = b;
  else if (d == trunk_side::kNorth) y1 = b, y2 = db.yhi;
  else return nullptr;
  // A run along x meets trunks that run along y, so west and east search the vertical list.
  const bool ew = d == trunk_side::kWest || d == trunk_side::kEast;
  shape_typ* t = find_trunk(pin, ew ? trunk_lists.vertical : trunk_lists.horizontal, x1, y1, x2, y2, d, true, nullptr);
  trunk_distance(p, t, d, distance);
  return t;
}

shape_typ* pin_any_side_trunk(term_typ* pin, int d, const shape_typ* p, int32_t* distance) {
  const design_box b = signal_boundary_box();
  // Unlike pin_side_trunk, the window starts at the pin shape's own far edge, so it includes the
  // shape itself. Any direction other than west, east or south is taken as north.
  int32_t x1 = p->xlo, y1 = p->ylo, x2 = p->xhi, y2 = p->yhi;
  if (d == trunk_side::kWest) x1 = b.xlo;
  else if (d == trunk_side::kEast) x2 = b.xhi;
  else if (d == trunk_side::kSouth) y1 = b.ylo;
  else y2 = b.yhi;
  const bool ew = d == trunk_side::kWest || d == trunk_side::kEast;
  shape_typ* t =
      find_trunk_layered(pin, ew ? trunk_lists.vertical : trunk_lists.horizontal, x1, y1, x2, y2, d, false, nullptr);
  trunk_distance(p, t, d, distance);
  return t;
}

shape_typ* new_layer_shape(int kind, int objKind, int dir, int32_t xpt, int32_t ypt, int32_t xsize, int32_t ysize,
                           int32_t diameter, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer,
                           void* owner) {
  shape_typ* s = new_shape(nullptr);
  // The layer is passed twice, as lower and upper layer, so the shape stays on one layer.
  set_shape_fields(s, kind, owner, objKind, dir, xpt, ypt, xsize, ysize, diameter, xlo, ylo, xhi, yhi, layer, layer);
  return s;
}
