// The push pass over the design's conflict markers.
#include "route/push/push_pass.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "checks/wire_shapes.h"
#include "database/component.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/routing/push_state.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "database/route_control.h"
#include "route/control/length_limits.h"
#include "route/push/expel.h"
#include "route/push/level_push.h"
#include "route/push/push_bend.h"
#include "route/push/push_around.h"
#include "route/push/push_wire.h"
#include "rules/via_grid.h"
#include "runtime/controls.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

// What the pass keeps of a conflict marker: the markers themselves may go
// while pushes change the wiring.
struct conflict_item {
  box_typ area;
  int zlo = 0, zhi = 0, dir = 0;
  shape_typ* a = nullptr;
  shape_typ* b = nullptr;
  // The two objects, kept apart from their shapes, which a push may
  // replace.
  const void* owner_a = nullptr;
  const void* owner_b = nullptr;
  bool wire_a = false, wire_b = false;
  // The two were crossing (their centre lines meet), not only too near.
  bool crossing = false;
  // The marks of a and b in the deletion record when they were taken: the
  // snapshot is taken as the record starts.
  uint32_t mark_a = 0, mark_b = 0;
  // The same for the two owners: a wire or via the pass deleted is not the
  // one made later at its address.
  uint32_t owner_mark_a = 0, owner_mark_b = 0;
};

bool owner_a_live(const conflict_item& c) { return !push_deletions().gone(c.owner_a, c.owner_mark_a); }
bool owner_b_live(const conflict_item& c) { return !push_deletions().gone(c.owner_b, c.owner_mark_b); }

// Whether the object is one of the conflict's two owners, as the conflict
// took them.
bool is_owner(const conflict_item& c, const void* o) {
  return (o == c.owner_a && owner_a_live(c)) || (o == c.owner_b && owner_b_live(c));
}

// Whether the two objects are the conflict's own pair, as it took them.
bool is_pair(const conflict_item& c, const void* x, const void* y) {
  return ((x == c.owner_a && y == c.owner_b) || (x == c.owner_b && y == c.owner_a)) && owner_a_live(c) &&
         owner_b_live(c);
}

// Whether both of the conflict's shapes are still the ones it took and in
// the zone index.
bool shapes_live(const conflict_item& c, const deletion_record& destroyed) {
  return !destroyed.gone(c.a, c.mark_a) && !destroyed.gone(c.b, c.mark_b) && c.a->zoned() && c.b->zoned();
}

std::vector<conflict_item> snapshot_conflicts() {
  std::vector<conflict_item> out;
  for (shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s; s = s->next) {
    auto* m = dynamic_cast<conflict_marker*>(penalty_marker::of(s));
    if (!m || !m->shapeA() || !m->shapeB() || m->shapeA() == m->shapeB()) continue;
    out.push_back({box_typ(s->xlo, s->ylo, s->xhi, s->yhi), s->zlo, s->zhi, s->dir(), m->shapeA(), m->shapeB(),
                   m->shapeA()->p_object, m->shapeB()->p_object, m->shapeA()->objKind() == OBJ_WIRE,
                   m->shapeB()->objKind() == OBJ_WIRE,
                   // The marker's low bit tells a crossing; 8 alone marks a
                   // pair of fixed shapes, which no push moves.
                   (m->shape.check_marks & 9) == 1});
  }
  return out;
}

bool holds_layer(const shape_typ* s, int z) { return s->zlo <= z && z <= s->zhi; }

// Whether the conflict's two shapes still conflict on a layer of its
// marker: a push earlier in the pass may have cleared it with the one it
// was made for.  A pad whose pieces leave its corners bare is in conflict
// with a wire its outline comes too near, as the check a user asks for
// found it.
bool still_in_conflict(const conflict_item& c) {
  for (int z = c.zlo; z <= c.zhi; ++z) {
    if (!holds_layer(c.a, z) || !holds_layer(c.b, z)) continue;
    if (wires_conflict(c.a, c.b, z, z)) return true;
    if (c.a->objKind() == OBJ_WIRE && too_near_piece_outline(c.a, c.b, z)) return true;
    if (c.b->objKind() == OBJ_WIRE && too_near_piece_outline(c.b, c.a, z)) return true;
  }
  return false;
}

// The direction that carries wiring away from the terminal shape: from the
// shape's centre towards the conflict area.
int away_direction(const box_typ& area, int area_dir, const shape_typ* t) {
  const int64_t acx = (static_cast<int64_t>(area.xlo) + area.xhi) / 2, acy = (static_cast<int64_t>(area.ylo) + area.yhi) / 2;
  const int64_t tcx = (static_cast<int64_t>(t->xlo) + t->xhi) / 2, tcy = (static_cast<int64_t>(t->ylo) + t->yhi) / 2;
  bool across_y = area_dir == DIR_E || area_dir == DIR_W;
  if (area_dir < DIR_N || area_dir > DIR_W) {
    // A marker without a direction: the larger offset of the centres says
    // on which side of the terminal the conflict lies.
    if (acx == tcx && acy == tcy) return DIR_N;
    const int64_t ox = acx > tcx ? acx - tcx : tcx - acx, oy = acy > tcy ? acy - tcy : tcy - acy;
    across_y = oy >= ox;
  }
  if (across_y) return acy < tcy ? DIR_S : DIR_N;
  return acx < tcx ? DIR_W : DIR_E;
}

// The wires that ended on the via (a new list of the live ones).
std::vector<wire_typ*> wires_at(const term_typ* t) {
  std::vector<wire_typ*> out;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && (w->from == t || w->to == t)) out.push_back(w);
  }
  return out;
}

// The pairs of objects in conflict when the pass began, less those a kept
// push cleared since: what a push may leave a wire it moved in conflict
// with.
// Each object is kept with its mark in the deletion record: a pair stands
// only while both are the objects it was taken with, not others made since
// at their addresses.
struct standing_conflicts {
  struct pair_key {
    const void* lo;
    const void* hi;
    uint32_t lo_mark, hi_mark;
  };
  std::vector<pair_key> pairs;
  // The pairs of them that were crossing.
  std::vector<pair_key> crossings;
  static pair_key key(const void* a, const void* b) {
    const deletion_record& destroyed = push_deletions();
    const void* lo = std::min(a, b);
    const void* hi = std::max(a, b);
    return {lo, hi, destroyed.mark(lo), destroyed.mark(hi)};
  }
  static bool same(const pair_key& x, const pair_key& y) {
    return x.lo == y.lo && x.hi == y.hi && x.lo_mark == y.lo_mark && x.hi_mark == y.hi_mark;
  }
  static bool in(const std::vector<pair_key>& list, const pair_key& k) {
    return std::any_of(list.begin(), list.end(), [&](const pair_key& x) { return same(x, k); });
  }
  static void erase(std::vector<pair_key>* list, const pair_key& k) {
    list->erase(std::remove_if(list->begin(), list->end(), [&](const pair_key& x) { return same(x, k); }),
                list->end());
  }
  bool holds(const void* a, const void* b) const { return in(pairs, key(a, b)); }
  bool crossed(const void* a, const void* b) const { return in(crossings, key(a, b)); }
  void add(const void* a, const void* b, bool crossing) {
    if (a == b) return;
    if (!holds(a, b)) pairs.push_back(key(a, b));
    if (crossing && !crossed(a, b)) crossings.push_back(key(a, b));
  }
  // Drops the conflict's pair while both of its owners are the ones it
  // took.
  void drop(const conflict_item& c) {
    if (!owner_a_live(c) || !owner_b_live(c)) return;
    erase(&pairs, key(c.owner_a, c.owner_b));
    erase(&crossings, key(c.owner_a, c.owner_b));
  }
};
standing_conflicts* standing = nullptr;

// Whether a centre line of the wire runs across or onto one of the other
// object's wires, as the check tells a crossing: a short, not only a
// clearance conflict.
bool crosses_wire(wire_typ* w, const void* other) {
  for (shape_typ* s = w->shape; s; s = s->next) {
    if (s->shapeKind() != PATH) continue;
    for (int l = s->zlo; l <= s->zhi; ++l) {
      ZoneSearch* z = zone_search_around_box(s, 0, l, 0, 0);
      bool found = false;
      while (shape_typ* c = zone_search_next(z))
        if (c->p_object == other && c->objKind() == OBJ_WIRE && c->shapeKind() == PATH && shapes_touch(s, c, false)) {
          found = true;
          break;
        }
      z->release();
      if (found) return true;
    }
  }
  return false;
}

// Wires and terminals that a handled conflict moved.  The push is kept
// when it cleared the conflict and left each wire it moved in conflict
// with nothing it was not in conflict with before (a wire squeezed in
// among others keeps those conflicts, which their own turn may clear); a
// terminal it moved is left in conflict with nothing, and the wires at it
// with nothing new.  Without a conflict to clear, everything it moved must
// be clear.
struct touched_set {
  std::vector<wire_typ*> wires;
  std::vector<term_typ*> terms;
  const conflict_item* item = nullptr;
  // Whether the owners were live as the push began.
  bool owner_a_before = false, owner_b_before = false;
  bool keeps_only_standing(wire_typ* w, bool* cleared) const {
    for (const void* other : conflict_partner_owners(w)) {
      if (is_pair(*item, w, other)) return false;
      if (!standing || !standing->holds(w, other)) return false;
      // Wiring that was only too near may stay so, not be moved across.
      if (!standing->crossed(w, other) && crosses_wire(w, other)) return false;
    }
    if (is_owner(*item, w)) *cleared = true;
    return true;
  }
  bool clean() const {
    // An owner the push deleted is gone with its conflict; the journal
    // no longer holds it.
    bool cleared = item && ((owner_a_before && !owner_a_live(*item)) || (owner_b_before && !owner_b_live(*item)));
    for (wire_typ* w : wires) {
      if (w->state() == WIRE_DELETED || !w->shape) {
        if (item && is_owner(*item, w)) cleared = true;
        continue;
      }
      if (!owner_has_conflict(w)) {
        if (item && is_owner(*item, w)) cleared = true;
        continue;
      }
      if (!item || !keeps_only_standing(w, &cleared)) return false;
    }
    for (term_typ* t : terms) {
      if (owner_has_conflict(t)) return false;
      // A via shifted clear is kept though one of its wires still crosses
      // another net far from it, as it crossed before.
      for (wire_typ* w : wires_at(t))
        if (w->shape && owner_has_conflict(w) && (!item || !keeps_only_standing(w, &cleared))) return false;
      if (item && is_owner(*item, t)) cleared = true;
    }
    // A push that kept some conflicts must have moved one of the two
    // objects of its own off the other.
    if (item && !cleared) {
      for (wire_typ* w : wires)
        if (w->state() != WIRE_DELETED && w->shape && owner_has_conflict(w)) return false;
    }
    return !wires.empty() || !terms.empty();
  }
};
touched_set* touched = nullptr;

void note_via(term_typ* t) {
  if (touched && std::find(touched->terms.begin(), touched->terms.end(), t) == touched->terms.end())
    touched->terms.push_back(t);
}

int via_push_direction(int32_t dx, int32_t dy) {
  if (dx > 0) return DIR_E;
  if (dx < 0) return DIR_W;
  return dy > 0 ? DIR_N : DIR_S;
}

// Tries one conflict under a checkpoint: kept when the handler succeeded and
// left nothing it moved in conflict, else rolled back.
template <typename Handler>
bool guarded(Handler&& handle, const conflict_item* item = nullptr) {
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  touched_set seen;
  seen.item = item;
  seen.owner_a_before = item && owner_a_live(*item);
  seen.owner_b_before = item && owner_b_live(*item);
  touched = &seen;
  level_push_journal(&seen.wires);
  level_push_journal_vias(&seen.terms);
  const bool ok = handle();
  level_push_journal(nullptr);
  level_push_journal_vias(nullptr);
  touched = nullptr;
  if (ok && seen.clean()) {
    release_checkpoint(checkpoint);
    if (item && standing) standing->drop(*item);
    return true;
  }
  restore_checkpoint(checkpoint);
  return false;
}

// Pushes the wires off the terminal's shapes on the conflict's layers, all
// in one trial (a wire clear of one shape may still meet the next), or
// else shifts the via away from the conflict.
bool clear_terminal_conflict(term_typ* t, const conflict_item& c, int test_pushvia) {
  level_push_context& ctx = level_push_state;
  ctx.pushing_net = t->net();
  const bool pushed = guarded([&] {
    bool moved = false;
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (!holds_layer(s, c.zlo) && !holds_layer(s, c.zhi)) continue;
      shape_typ box;
      box = *s;
      box.next = nullptr;
      box.setZoned(false);
      box.setShapeKind(RECTANGLE);
      box.setDir(DIR_N);
      box.setLayers(std::max<int>(s->zlo, c.zlo), std::min<int>(s->zhi, c.zhi));
      ctx.pushed_terminal = test_pushvia > 0 ? nullptr : t;
      const int r = level_push_rectangle(&box, away_direction(c.area, c.dir, s), nullptr);
      ctx.pushed_terminal = nullptr;
      if (r < 0) return false;
      moved = moved || r > 0;
    }
    return moved;
  }, &c);
  if (pushed) return true;
  if (!t->isVia()) return false;
  shape_typ area;
  area.set(c.area.xlo, c.area.ylo, c.area.xhi, c.area.yhi);
  area.setLayers(c.zlo, c.zhi);
  area.setDir(c.dir);
  for (shape_typ* s = t->shape; s; s = s->next) {
    if (!holds_layer(s, c.zlo) && !holds_layer(s, c.zhi)) continue;
    if (guarded([&] { return shift_via_for_conflict(t, &area, s) == 0; })) return true;
  }
  return false;
}

// A pad turned off the axes is held as slivers inside its outline, each
// stopping short of the copper's corners: pushed from one sliver at a time
// a wire lands short of the copper, the slivers beside the wire push it
// different ways, and the pin's centre says little about which side of the
// pad a wire lies on.  A straight segment is pushed once, from the pad's
// copper within its reach, towards the side of that copper it lies on.
// 1 when it moved, 0 when nothing did (no copper within its reach, or the
// copper lies past its end: the segment beyond that end moves instead),
// -1 when it cannot be pushed.
int push_segment_off_copper(term_typ* t, shape_typ* seg, shape_typ* piece, int layer, int test_pushvia) {
  const bool across_y = seg->ypt == seg->ysize && seg->xpt != seg->xsize;
  const bool across_x = seg->xpt == seg->xsize && seg->ypt != seg->ysize;
  if (!across_y && !across_x) return -1;
  const double reach = static_cast<double>(objects_conflict(piece, seg, layer)) + seg->diameter / 2.0;
  constexpr double kFar = 1e15;
  const int along = across_y ? 0 : 1;
  const double lo = std::min(across_y ? seg->xpt : seg->ypt, across_y ? seg->xsize : seg->ysize);
  const double hi = std::max(across_y ? seg->xpt : seg->ypt, across_y ? seg->xsize : seg->ysize);
  int64_t copper[4];
  // The copper in the strip the wire's reach sweeps, across it: which side
  // of it the segment lies on.
  double strip[4] = {-kFar, -kFar, kFar, kFar};
  strip[along] = lo - reach, strip[along + 2] = hi + reach;
  if (!pad_copper_in_window(piece, layer, strip, copper)) return 0;
  const int axis = 1 - along;
  const int64_t line = across_y ? seg->ypt : seg->xpt;
  const int64_t mid = (copper[axis] + copper[axis + 2]) / 2;
  const bool up = 2 * line >= copper[axis] + copper[axis + 2];
  const int direction = across_y ? (up ? DIR_N : DIR_S) : (up ? DIR_E : DIR_W);
  // What of it the wire comes within reach of on its side.
  if (up) strip[axis] = static_cast<double>(line) - reach;
  else strip[axis + 2] = static_cast<double>(line) + reach;
  int64_t near[4];
  if (!pad_copper_in_window(piece, layer, strip, near)) return 0;
  // The stretch the push moves: none when the copper lies past the end of
  // the segment and its reach.
  if (std::min<double>(hi, near[along + 2] + reach) <= std::max<double>(lo, near[along] - reach)) return 0;
  const auto unit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX - 1)); };
  shape_typ box;
  box = *piece;
  box.next = nullptr;
  box.setZoned(false);
  box.setShapeKind(RECTANGLE);
  box.setDir(DIR_N);
  box.set(unit(near[0]), unit(near[1]), unit(near[2]), unit(near[3]));
  box.setLayers(layer, layer);
  level_push_context& ctx = level_push_state;
  ctx.pushing_net = t->net();
  ctx.pushed_terminal = test_pushvia > 0 ? nullptr : t;
  ctx.near_centre_given = true;
  ctx.near_centre_x = across_x ? unit(mid) : t->x;
  ctx.near_centre_y = across_y ? unit(mid) : t->y;
  const int r = level_push_rectangle(&box, direction, nullptr);
  ctx.pushed_terminal = nullptr;
  ctx.near_centre_given = false;
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// The conflict's wire pushed off the copper of a turned pad: its segments
// too near it, each in its own direction, and again while a push leaves a
// segment too near that pad or a neighbouring one (the leads of a turned
// part stand close).  -1 when the conflict is not a wire's at such a pad;
// else whether the wire ended clear of every such pad.
int push_off_turned_pad(const conflict_item& c, int test_pushvia) {
  shape_typ* wire_shape = c.a->objKind() == OBJ_WIRE ? c.a : c.b;
  shape_typ* piece = wire_shape == c.a ? c.b : c.a;
  if (wire_shape->objKind() != OBJ_WIRE || !wire_shape->isPath() || wire_shape->zlo != wire_shape->zhi) return -1;
  wire_typ* w = wire_shape->wire();
  const term_typ* t = piece->objKind() == OBJ_TERM && piece->p_object ? piece->term() : nullptr;
  const int layer = wire_shape->zlo;
  constexpr double kFar = 1e15;
  const double everywhere[4] = {-kFar, -kFar, kFar, kFar};
  int64_t copper[4];
  if (!w || !t || !pad_copper_in_window(piece, layer, everywhere, copper)) return -1;
  constexpr int kRounds = 4;
  // The wire may meet other parts elsewhere: what it must clear is this
  // part's leads.
  const auto same_part = [&](const shape_typ* p) {
    const term_typ* o = p->term();
    return o == t || (o && t->component() && o->component() == t->component());
  };
  const auto in_chain = [&](const shape_typ* seg) {
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (s == seg) return true;
    return false;
  };
  const bool cleared = guarded([&] {
    for (int round = 0; round < kRounds; ++round) {
      if (w->state() == WIRE_DELETED) return false;
      // Gathered first: a push replaces the segments it moves.
      std::vector<std::pair<shape_typ*, shape_typ*>> near;
      for (shape_typ* s = w->shape; s; s = s->next) {
        if (s->objKind() != OBJ_WIRE || s->zlo != layer || s->zhi != layer) continue;
        if (shape_typ* p = too_near_piece_outline(s, piece, layer) ? piece : outline_piece_too_near(s))
          if (same_part(p)) near.emplace_back(s, p);
      }
      if (near.empty()) return round > 0;
      bool moved = false;
      for (const auto& [s, p] : near) {
        if (!in_chain(s) || !s->zoned() || !p->term()) continue;
        const int r = push_segment_off_copper(p->term(), s, p, layer, test_pushvia);
        if (r < 0) return false;
        moved = moved || r > 0;
      }
      if (!moved) return false;
    }
    for (shape_typ* s = w->shape; s; s = s->next)
      if (shape_typ* p = outline_piece_too_near(s); p && same_part(p)) return false;
    return true;
  }, &c);
  return cleared ? 1 : 0;
}

// How deep the pass's bends push the wires they meet: a bend that needs
// more levels is seldom kept, and every level costs a search per wire.
constexpr int kBendTreeDepth = 3;

// A wire ending on a lead of a part turned off the axes, whose end runs
// too near the next lead: the end leaves its own lead along the lead's
// axis until it is past the next leads' copper and their clearance, then
// joins the wire's old way at one of its next corners, straight and at 45
// degrees.  Where the wire's way beyond that corner still passes too near
// the lead, it is bent round the lead's copper as well (before, its end
// stood inside the room such a bend goes round).  Where that way meets
// something the wire did not meet before, the end instead moves across the
// lead onto its centre line where it stood along it.  Kept when the wire
// then ends clear of the lead it was too near, with fewer conflicts than it
// had and none with anything new.
bool enter_along_turned_lead(const conflict_item& c) {
  shape_typ* wire_shape = c.a->objKind() == OBJ_WIRE ? c.a : c.b;
  shape_typ* piece = wire_shape == c.a ? c.b : c.a;
  if (wire_shape->objKind() != OBJ_WIRE || piece->objKind() != OBJ_TERM || !piece->p_object) return false;
  wire_typ* w = wire_shape->wire();
  const term_typ* near = piece->term();
  if (!w || !near || !near->component() || !wire_movable(w) || wire_shape->zlo != wire_shape->zhi) return false;
  const int layer = wire_shape->zlo;
  if (bendable_shapes(w, layer).empty()) return false;
  const int32_t width = wire_shape->diameter;
  // Two units more: the lead's centre and the steps along it stand on whole
  // units.
  const double reach = objects_conflict(piece, wire_shape, layer) + (width + 1) / 2 + 2.0;
  for (int end = 0; end < 2; ++end) {
    const term_typ* own = end == 0 ? w->from : w->to;
    if (!own || own == near || own->component() != near->component()) continue;
    std::vector<bend_point> line = points_of(w);
    if (line.size() < 2) continue;
    if (end == 1) std::reverse(line.begin(), line.end());
    int sx = 0, sy = 0;
    double tip = 0;
    bend_point centre;
    if (!turned_lead_axis(own, layer, &centre.x, &centre.y, &sx, &sy, &tip)) continue;
    // The end moves to the lead's centre line, and leaves along it until
    // it is past the tip by the clearance and half the width, measured
    // across the tips' line (a step along the axis goes sqrt 2 that way).
    const int64_t steps = static_cast<int64_t>(std::ceil(tip + reach / std::sqrt(2.0)));
    const bend_point out{static_cast<int32_t>(centre.x + sx * steps), static_cast<int32_t>(centre.y + sy * steps)};
    // Where that way out meets other wiring, the end stays where it stands
    // along the lead and only moves across it onto the centre line, its
    // round end still on the lead's copper: the copper beside the lead goes.
    const double h = width / 2.0 / std::sqrt(2.0);
    const double along =
        (sx * (static_cast<double>(line[0].x) - centre.x) + sy * (static_cast<double>(line[0].y) - centre.y)) / 2.0;
    const int64_t k = std::lround(std::clamp(along, -(tip - h), tip - h));
    const bend_point on_line{static_cast<int32_t>(centre.x + sx * k), static_cast<int32_t>(centre.y + sy * k)};
    const int before = count_wire_conflicts(w);
    const std::vector<const void*> partners = conflict_partner_owners(w);
    // A way in that meets what the wire did not meet before trades one
    // conflict for another: the next way is tried.
    const auto meets_only_old = [&] {
      for (const void* o : conflict_partner_owners(w))
        if (std::find(partners.begin(), partners.end(), o) == partners.end()) return false;
      return true;
    };
    for (int entry = 0; entry < 2; ++entry) {
      const bend_point e = entry == 0 ? out : on_line;
      if (!inside_board(e) || (entry == 1 && (tip <= h || on_line == line[0]))) continue;
      for (size_t j = 1; j < line.size() && j <= 4; ++j) {
        const bend_point q = line[j];
        const int64_t dx = static_cast<int64_t>(q.x) - e.x, dy = static_cast<int64_t>(q.y) - e.y;
        const int64_t m = std::min(std::llabs(dx), std::llabs(dy));
        const int32_t mx = static_cast<int32_t>(dx > 0 ? m : -m), my = static_cast<int32_t>(dy > 0 ? m : -m);
        // The slant first or the straight run first.
        const bend_point middles[2] = {{e.x + mx, e.y + my}, {q.x - mx, q.y - my}};
        for (const bend_point& mid : middles) {
          std::vector<bend_point> path{centre, e};
          if (entry == 1) path = {e};
          if (!(mid == e) && !(mid == q)) path.push_back(mid);
          path.push_back(q);
          if (!std::all_of(path.begin(), path.end(), inside_board)) continue;
          std::vector<shape_typ*> shapes = bendable_shapes(w, layer);
          if (shapes.size() + 1 != line.size()) return false;
          ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
          if (end == 0) {
            replace_stretch(w, shapes, 0, j - 1, path);
          } else {
            std::reverse(path.begin(), path.end());
            replace_stretch(w, shapes, shapes.size() - j, shapes.size() - 1, path);
          }
          bool kept = w->state() != WIRE_DELETED && w->shape;
          if (kept) {
            level_push_journal_note(w);
            tidy_pushed_wire(w);
            kept = w->state() != WIRE_DELETED && w->shape && count_wire_conflicts(w) < before && meets_only_old();
          }
          const auto clear_of_lead = [&] {
            for (shape_typ* s = w->shape; s; s = s->next)
              if (wires_conflict(s, piece, layer, layer) || too_near_piece_outline(s, piece, layer)) return false;
            return true;
          };
          if (kept && !clear_of_lead()) {
            // The end is off the lead now; what is left too near it is the
            // wire's way beyond, which goes round the lead's copper.
            kept = push_wire_round(w, piece, layer, kBendTreeDepth) == 0 && w->state() != WIRE_DELETED && w->shape &&
                   count_wire_conflicts(w) < before && clear_of_lead() && meets_only_old();
          }
          if (kept) {
            release_checkpoint(checkpoint);
            return true;
          }
          restore_checkpoint(checkpoint);
        }
      }
    }
  }
  return false;
}

// The wire of the conflict bent round the terminal's shape in conflict, or
// else round all the terminal's shapes on the layer at once (a pad made of
// several shapes, where going round one meets the next); the wires the
// bent stretch meets are pushed round it in turn.
bool bend_round_terminal(const conflict_item& c) {
  shape_typ* wire_shape = c.a->objKind() == OBJ_WIRE ? c.a : c.b;
  shape_typ* term_shape = c.a->objKind() == OBJ_WIRE ? c.b : c.a;
  wire_typ* w = wire_shape->wire();
  term_typ* t = term_shape->term();
  if (!w || !t) return false;
  const int layer = wire_shape->zlo;
  if (push_wire_round(w, term_shape, layer, kBendTreeDepth) == 0) return true;
  shape_typ all;
  all = *term_shape;
  all.next = nullptr;
  all.setZoned(false);
  all.setShapeKind(RECTANGLE);
  int shapes = 0;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (!holds_layer(s, layer)) continue;
    all.set(std::min(all.xlo, s->xlo), std::min(all.ylo, s->ylo), std::max(all.xhi, s->xhi), std::max(all.yhi, s->yhi));
    ++shapes;
  }
  return shapes > 1 && push_wire_round(w, &all, layer, kBendTreeDepth) == 0;
}

// The wires off the terminal's shapes on the wire's layer as one push
// tree: every wire they hit goes round them on the side away from the
// terminal, and the wires those meet round them in turn.
bool push_tree_off_terminal(const conflict_item& c) {
  shape_typ* wire_shape = c.a->objKind() == OBJ_WIRE ? c.a : c.b;
  shape_typ* term_shape = c.a->objKind() == OBJ_WIRE ? c.b : c.a;
  term_typ* t = term_shape->term();
  if (!t || wire_shape->zlo != wire_shape->zhi) return false;
  const int layer = wire_shape->zlo;
  std::vector<std::unique_ptr<shape_typ>> pushers;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (!holds_layer(s, layer)) continue;
    auto copy = std::make_unique<shape_typ>();
    *copy = *s;
    copy->next = nullptr;
    copy->setZoned(false);
    copy->setLayer(layer);
    if (!pushers.empty()) pushers.back()->next = copy.get();
    pushers.push_back(std::move(copy));
  }
  if (pushers.empty()) return false;
  const int saved = get_push_direction();
  set_push_direction(away_direction(c.area, c.dir, term_shape));
  const bool ok = guarded([&] { return push_wire(pushers.front().get(), term_shape, 9, 0) == 0; }, &c);
  set_push_direction(saved);
  return ok;
}

// The other wire of a conflict between two wires pushed off the pusher's
// segment as a push tree, the pusher staying where it is: away from the
// segment's line across it.  Off a diagonal segment the pushed wire goes
// straight across the line at 45 degrees and, failing that, round the
// segment's box northward or southward, then eastward or westward,
// whichever of each lies on the wire's side of the line.
bool push_tree_off_segment(shape_typ* pusher, shape_typ* pushed, const box_typ& area,
                           const conflict_item* item = nullptr) {
  if (!pusher->isPath() || pusher->zlo != pusher->zhi || !pusher->wire() || !pushed->wire()) return false;
  const int64_t dx = static_cast<int64_t>(pusher->xsize) - pusher->xpt, dy = static_cast<int64_t>(pusher->ysize) - pusher->ypt;
  const bool orthogonal = (dx == 0) != (dy == 0), diagonal = dx != 0 && (dx == dy || dx == -dy);
  if (!orthogonal && !diagonal) return false;
  const int64_t acx = (static_cast<int64_t>(area.xlo) + area.xhi) / 2, acy = (static_cast<int64_t>(area.ylo) + area.yhi) / 2;
  const int64_t pcx = (static_cast<int64_t>(pushed->xlo) + pushed->xhi) / 2, pcy = (static_cast<int64_t>(pushed->ylo) + pushed->yhi) / 2;
  // The side of the line the pushed wire's copper lies on (the conflict
  // area when it straddles the line): the sign of its offset along the
  // line's left normal (-dy, dx).
  auto side = [&](int64_t x, int64_t y) { return -dy * (x - pusher->xpt) + dx * (y - pusher->ypt); };
  int64_t s = side(pcx, pcy);
  if (s == 0) s = side(acx, acy);
  if (s == 0) return false;
  const int64_t nx = s > 0 ? -dy : dy, ny = s > 0 ? dx : -dx;
  std::vector<int> dirs;
  // Straight across a diagonal segment first: the pushed wire then runs
  // beside it at 45 degrees, where round its box it would take a corner.
  if (diagonal) dirs.push_back(vector_direction(nx, ny));
  if (ny != 0) dirs.push_back(ny > 0 ? DIR_N : DIR_S);
  if (nx != 0) dirs.push_back(nx > 0 ? DIR_E : DIR_W);
  shape_typ copy;
  copy = *pusher;
  copy.next = nullptr;
  copy.setZoned(false);
  const int saved = get_push_direction();
  // A push applied and then rolled back frees the shapes it deleted and
  // makes them again as new ones: the two shapes are looked at again only
  // while they were not deleted.
  bool ok = false;
  {
    const deletion_recording_scope recording;
    const deletion_record& destroyed = push_deletions();
    const uint32_t pusher_mark = destroyed.mark(pusher), pushed_mark = destroyed.mark(pushed);
    for (int dir : dirs) {
      set_push_direction(dir);
      ok = guarded([&] { return push_wire(&copy, pusher, 6, 0) == 0; }, item);
      if (ok || destroyed.gone(pusher, pusher_mark) || destroyed.gone(pushed, pushed_mark) || !pusher->zoned() ||
          !pushed->zoned())
        break;
    }
  }
  set_push_direction(saved);
  return ok;
}

// What neither push nor shift cleared is expelled when wires may run at
// any angle: every wire round the terminal's shapes on the conflict's
// layers is pushed out on the side its neighbours ask for.  Kept only when
// it moved something and left the terminal and what it moved clear.
// (Tried after every other push on the corpus boards with vias shoved
// too, route 25 / clean 2, it cleared nothing the pushes before it left.)
bool expel_for_conflict(term_typ* t, const conflict_item& item) {
  if (route_control.route_diagonal == 0 || terminal_under_expel(t)) return false;
  set_terminal_under_expel(t, true);
  const bool ok = guarded([&] {
    const int pushed = expel_terminal_twice(t, item.zlo, item.zhi);
    note_via(t);
    return pushed > 0 && !push_conflict_remains(t->shape, 0);
  });
  set_terminal_under_expel(t, false);
  return ok;
}

// A kept push may have replaced or moved the shapes of a wire in a
// conflict still to come (it may leave the wire's other conflicts
// standing): the conflict is looked for again on the shapes the wire has
// now, against the other object where it still stands.  False when
// nothing of it is left to try.
bool refind_replaced(conflict_item* item, const deletion_record& destroyed) {
  const bool a_live = !destroyed.gone(item->a, item->mark_a) && item->a->zoned();
  const bool b_live = !destroyed.gone(item->b, item->mark_b) && item->b->zoned();
  if (a_live && b_live && still_in_conflict(*item)) return true;
  for (int side = 0; side < 2; ++side) {
    const bool wire_side = side == 0 ? item->wire_a : item->wire_b;
    if (!wire_side || !(side == 0 ? b_live : a_live)) continue;
    shape_typ* other = side == 0 ? item->b : item->a;
    const void* owner = side == 0 ? item->owner_a : item->owner_b;
    // A deleted wire's conflict went with it: a wire made since at its
    // address is another one.
    if (!is_owner(*item, owner)) continue;
    for (int z = item->zlo; z <= item->zhi; ++z) {
      if (!holds_layer(other, z)) continue;
      std::vector<shape_typ*> found;
      ZoneSearch* search = zone_search_around_box(other, conflict_search_box(other) + largest_outline_gap, z, 0, 0);
      while (shape_typ* c = zone_search_next(search))
        if (c->objKind() == OBJ_WIRE && c->p_object == owner) found.push_back(c);
      search->release();
      for (shape_typ* c : found)
        if (wires_conflict(c, other, z, z) || too_near_piece_outline(c, other, z)) {
          (side == 0 ? item->a : item->b) = c;
          (side == 0 ? item->mark_a : item->mark_b) = destroyed.mark(c);
          return true;
        }
    }
  }
  return false;
}

// Whether a wire segment is clear of every shape of the terminal on the
// layer, measured as the pass measures (a wire's copper inside its own pad
// counts against the pads beside it).
bool segment_clear_of(shape_typ* seg, const term_typ* t, int layer) {
  for (shape_typ* s = t->shape; s; s = s->next) {
    if (!holds_layer(s, layer)) continue;
    if (wires_conflict(seg, s, layer, layer) || too_near_piece_outline(seg, s, layer)) return false;
  }
  return true;
}

// The end of a wire's end segment that lies on a pad of its own net, drawn
// back along the segment by the least amount after which the copper left
// is clear (halving: the copper only shrinks as the end draws back), never
// off its pad, which keeps the connection.  True when it moved.
template <typename Clear>
bool draw_end_back_until_clear(shape_typ* seg, Clear&& clear) {
  if (seg->objKind() != OBJ_WIRE || !seg->isPath() || seg->zlo != seg->zhi) return false;
  wire_typ* w = seg->wire();
  const int dir = seg->dir();
  if (!w || !w->net() || dir < DIR_N || dir > DIR_NW) return false;
  const int layer = seg->zlo;
  for (int end = 0; end < 2; ++end) {
    // The end that moves, and its terminal, which must be a pad of the net.
    const bool first = end == 0;
    if (first ? w->shape != seg : w->lastShape() != seg) continue;
    const term_typ* own = first ? w->from : w->to;
    if (!own || !own->isPinOrSmd() || own->net() != w->net()) continue;
    const int32_t ex = first ? seg->xpt : seg->xsize, ey = first ? seg->ypt : seg->ysize;
    const int32_t fx = first ? seg->xsize : seg->xpt, fy = first ? seg->ysize : seg->ypt;
    if (!point_on_term_copper(own, ex, ey, layer)) continue;
    // Back along the segment towards its fixed end, a unit of either axis
    // per step (a diagonal moves both).
    const int64_t sx = (fx > ex) - (fx < ex), sy = (fy > ey) - (fy < ey);
    const int64_t length = std::max(std::abs(static_cast<int64_t>(fx) - ex), std::abs(static_cast<int64_t>(fy) - ey));
    if (length < 2) continue;
    shape_typ probe;
    probe = *seg;
    probe.next = nullptr;
    probe.setZoned(false);
    const auto place = [&](int64_t back) {
      const auto x = static_cast<int32_t>(ex + sx * back), y = static_cast<int32_t>(ey + sy * back);
      if (first) probe.xpt = x, probe.ypt = y;
      else probe.xsize = x, probe.ysize = y;
      probe.refresh();
    };
    place(length - 1);
    if (!clear(&probe)) continue;
    int64_t lo = 0, hi = length - 1;
    while (hi - lo > 1) {
      const int64_t mid = lo + (hi - lo) / 2;
      place(mid);
      (clear(&probe) ? hi : lo) = mid;
    }
    const auto nx = static_cast<int32_t>(ex + sx * hi), ny = static_cast<int32_t>(ey + sy * hi);
    if (!point_on_term_copper(own, nx, ny, layer)) continue;
    irtu_UnzoneShape(seg);
    if (first) irtu_ModifyWireShape(seg, nx, ny, seg->xsize, seg->ysize, dir);
    else irtu_ModifyWireShape(seg, seg->xpt, seg->ypt, nx, ny, dir);
    irtu_ZoneAddShape(seg);
    level_push_journal_note(w);
    return true;
  }
  return false;
}

// A wire that ends inside its own pad, whose copper there comes too near
// another net's pad beside it: the pad covers that copper but is not held
// to the wire's clearance (the pads of a fine-pitch part stand closer), so
// no push of the pad's neighbours clears it.  The end draws back only as
// far as the clearance asks.
bool draw_end_back_in_own_pad(const conflict_item& c) {
  shape_typ* seg = c.a->objKind() == OBJ_WIRE ? c.a : c.b;
  shape_typ* pad = seg == c.a ? c.b : c.a;
  if (seg->objKind() != OBJ_WIRE || pad->objKind() != OBJ_TERM) return false;
  const wire_typ* w = seg->wire();
  const term_typ* other = pad->term();
  if (!w || !other || other->net() == w->net()) return false;
  const int layer = seg->zlo;
  return draw_end_back_until_clear(seg, [&](shape_typ* probe) { return segment_clear_of(probe, other, layer); });
}

// Two wires of other nets that end in neighbouring pads of a fine-pitch
// row, each wider than its pad: the copper either wire lays over its pad's
// sides comes too near the other's, although the pads themselves stand
// apart.  Where the ends overlap along the row, drawing one of them back
// into its pad parts them; no push of either can, as both are held at
// their pads.
bool draw_end_back_from_wire(const conflict_item& c) {
  if (c.a->objKind() != OBJ_WIRE || c.b->objKind() != OBJ_WIRE) return false;
  for (int side = 0; side < 2; ++side) {
    shape_typ* seg = side == 0 ? c.a : c.b;
    shape_typ* other = side == 0 ? c.b : c.a;
    const wire_typ* w = seg->wire();
    const wire_typ* o = other->wire();
    if (!w || !o || w->net() == o->net() || !holds_layer(other, seg->zlo)) continue;
    const int layer = seg->zlo;
    if (draw_end_back_until_clear(seg, [&](shape_typ* probe) { return !wires_conflict(probe, other, layer, layer); }))
      return true;
  }
  return false;
}

// A wire whose stretch on its own pad runs too near another net's pad on
// one side only, where the pad is wider than the wire (the last pad of a
// row): drawing the end back along the stretch keeps it as near, since the
// stretch runs beside the other pad all the way.  The stretch moves across
// its pad instead, away from the other pad, by the least amount that
// clears: the end and every segment that runs across that way move
// whole, and the first segment that runs the same way as the move only
// gives or takes length, so the wire's way beyond it stays.  The end stays
// on its pad's copper, which keeps the connection.  True when it moved.
bool shift_end_across_own_pad(const conflict_item& c) {
  shape_typ* seg = c.a->objKind() == OBJ_WIRE ? c.a : c.b;
  shape_typ* pad = seg == c.a ? c.b : c.a;
  if (seg->objKind() != OBJ_WIRE || pad->objKind() != OBJ_TERM || !seg->isPath() || seg->zlo != seg->zhi) return false;
  wire_typ* w = seg->wire();
  const term_typ* other = pad->term();
  if (!w || !other || !w->net() || other->net() == w->net()) return false;
  const int layer = seg->zlo;
  const std::vector<shape_typ*> shapes = bendable_shapes(w, layer);
  if (shapes.empty()) return false;
  const std::vector<bend_point> points = points_of(w);
  const size_t n = points.size() - 1;
  for (int end = 0; end < 2; ++end) {
    const term_typ* own = end == 0 ? w->from : w->to;
    if (!own || !own->isPinOrSmd() || own->net() != w->net()) continue;
    const size_t e = end == 0 ? 0 : n;
    const bend_point tip = points[e];
    const shape_typ* own_piece = term_piece_at(own, tip.x, tip.y, layer);
    if (!own_piece) continue;
    const box_typ own_box(own_piece->xlo, own_piece->ylo, own_piece->xhi, own_piece->yhi);
    // Away from the other pad along the one axis that parts the two.
    int ux = 0, uy = 0;
    if (pad->xlo > own_box.xhi) ux = -1;
    else if (pad->xhi < own_box.xlo) ux = 1;
    if (pad->ylo > own_box.yhi) uy = -1;
    else if (pad->yhi < own_box.ylo) uy = 1;
    if ((ux != 0) == (uy != 0)) continue;
    const int64_t room = ux > 0 ? own_box.xhi - tip.x : ux < 0 ? tip.x - own_box.xlo : uy > 0 ? own_box.yhi - tip.y : tip.y - own_box.ylo;
    if (room < 1) continue;
    // The points that move with the end, walking in from it: j is the last
    // of them, fixed the first that stays.
    const long step = end == 0 ? 1 : -1;
    long j = static_cast<long>(e);
    bool ok = false;
    for (;;) {
      const long next = j + step;
      if (next < 0 || next > static_cast<long>(n)) break;
      const int64_t dx = static_cast<int64_t>(points[next].x) - points[j].x, dy = static_cast<int64_t>(points[next].y) - points[j].y;
      const bool across = ux != 0 ? dx == 0 && dy != 0 : dy == 0 && dx != 0;
      const bool along = ux != 0 ? dy == 0 && dx != 0 : dx == 0 && dy != 0;
      if (along) {
        ok = true;
        break;
      }
      if (!across) break;
      j = next;
    }
    if (!ok) continue;
    const long fixed = j + step;
    // One more fixed point inward, where there is one: the segment the end
    // may fold onto is then replaced together with the one before it.
    const long inner = fixed + step >= 0 && fixed + step <= static_cast<long>(n) ? fixed + step : fixed;
    const size_t lo = static_cast<size_t>(std::min<long>(inner, static_cast<long>(e)));
    const size_t hi = static_cast<size_t>(std::max<long>(inner, static_cast<long>(e)));
    const size_t moved_lo = static_cast<size_t>(std::min<long>(j, static_cast<long>(e)));
    const size_t moved_hi = static_cast<size_t>(std::max<long>(j, static_cast<long>(e)));
    const auto path_for = [&](int64_t shift) {
      std::vector<bend_point> path;
      for (size_t i = lo; i <= hi; ++i) {
        bend_point p = points[i];
        if (i >= moved_lo && i <= moved_hi) {
          p.x = static_cast<int32_t>(p.x + ux * shift);
          p.y = static_cast<int32_t>(p.y + uy * shift);
        }
        if (path.empty() || !(path.back() == p)) path.push_back(p);
      }
      return path;
    };
    const auto clear = [&](const std::vector<bend_point>& path) {
      if (path.size() < 2) return false;
      for (size_t i = 0; i + 1 < path.size(); ++i) {
        shape_typ probe;
        probe = *seg;
        probe.next = nullptr;
        probe.setZoned(false);
        probe.xpt = path[i].x, probe.ypt = path[i].y, probe.xsize = path[i + 1].x, probe.ysize = path[i + 1].y;
        probe.setDir(vector_direction(static_cast<int64_t>(path[i + 1].x) - path[i].x,
                                      static_cast<int64_t>(path[i + 1].y) - path[i].y));
        probe.refresh();
        // Clear of every other net's pad it comes near, not of the one
        // alone: between two pads too near (a pad inside its row) the move
        // would only trade the two conflicts for a deeper one.
        std::vector<const term_typ*> near{other};
        ZoneSearch* search = zone_search_around_box(&probe, conflict_search_box(&probe) + largest_outline_gap, layer, 0, 0);
        while (shape_typ* r = zone_search_next(search)) {
          const term_typ* t = r->objKind() == OBJ_TERM ? r->term() : nullptr;
          if (t && t->net() != w->net() && std::find(near.begin(), near.end(), t) == near.end()) near.push_back(t);
        }
        search->release();
        for (const term_typ* t : near)
          if (!segment_clear_of(&probe, t, layer)) return false;
      }
      return true;
    };
    if (!clear(path_for(room))) continue;
    int64_t a = 0, b = room;
    while (b - a > 1) {
      const int64_t mid = a + (b - a) / 2;
      (clear(path_for(mid)) ? b : a) = mid;
    }
    const std::vector<bend_point> path = path_for(b);
    replace_stretch(w, shapes, lo, hi - 1, path);
    level_push_journal_note(w);
    return true;
  }
  return false;
}

bool net_selected(const net_typ* n) { return n && (n->flags & net_flags::kSelected); }

}  // namespace

int shift_via_for_conflict(term_typ* via, const shape_typ* area, const shape_typ* via_shape) {
  if (!via || !via->net() || !via->isVia() || via->fixed() || !via_shape) return 1;
  if (via->pair_partner) return 1;
  for (wire_typ* w : wires_at(via))
    if (w->shape && !w->shape->next && w->shape->xpt == w->shape->xsize && w->shape->ypt == w->shape->ysize) return 1;
  level_push_context& c = level_push_state;
  c.terminal_wire_mode = true;
  int32_t x = via->x, y = via->y;
  int dir = area->dir();
  if (dir < DIR_N || dir > DIR_W) dir = area->xhi - area->xlo >= area->yhi - area->ylo ? DIR_E : DIR_N;
  if (dir == DIR_E || dir == DIR_W) {
    const int32_t acy = area->ylo / 2 + area->yhi / 2;
    int32_t move = acy < via->y ? area->yhi - via_shape->ylo : area->ylo - via_shape->yhi;
    if ((acy < via->y && move <= 0) || (acy >= via->y && move >= 0)) {
      c.terminal_wire_mode = false;
      return 0;
    }
    y = snap_y_to_via_grid(via->y + move, via->p_pads, move > 0 ? 1 : -1);
  } else {
    const int32_t acx = area->xlo / 2 + area->xhi / 2;
    int32_t move = acx < via->x ? area->xhi - via_shape->xlo : area->xlo - via_shape->xhi;
    if ((acx < via->x && move <= 0) || (acx >= via->x && move >= 0)) {
      c.terminal_wire_mode = false;
      return 0;
    }
    x = snap_x_to_via_grid(via->x + move, via->p_pads, move > 0 ? 1 : -1);
  }
  const int r = move_via_with_push(via, x, y);
  c.terminal_wire_mode = false;
  return r;
}

int move_via_with_push(term_typ* via, int32_t x, int32_t y) {
  const int32_t dx = x - via->x, dy = y - via->y;
  if (dx != 0 && dy != 0) return 1;
  if (dx == 0 && dy == 0) return 0;
  const int d = via_push_direction(dx, dy);
  level_push_context& c = level_push_state;
  c.pushing_net = via->net();
  c.cleanup = false;
  for (shape_typ* s = via->shape; s; s = s->next) {
    for (int z = s->zlo; z <= s->zhi; ++z) {
      shape_typ box;
      box = *s;
      box.next = nullptr;
      box.setZoned(false);
      box.setShapeKind(RECTANGLE);
      box.setDir(DIR_N);
      box.setLayer(z);
      switch (d) {
        case DIR_N: box.yhi += dy; break;
        case DIR_S: box.ylo += dy; break;
        case DIR_E: box.xhi += dx; break;
        default: box.xlo += dx; break;
      }
      if (level_push_rectangle(&box, d, s) < 0) {
        c.cleanup = c.random_flag;
        return -1;
      }
    }
  }
  c.cleanup = c.random_flag;
  return move_via_and_wire_ends(via, dx, dy) ? 0 : -1;
}

bool move_via_and_wire_ends(term_typ* via, int32_t dx, int32_t dy) {
  const int32_t ox = via->x, oy = via->y;
  irtu_MoveTerm(via, dx, dy);
  note_via(via);
  for (wire_typ* w : wires_at(via)) {
    if (!w->shape) continue;
    shape_typ* first = w->shape;
    shape_typ* last = w->lastShape();
    const int layer = first->zlo;
    const int32_t width = first->diameter;
    if (w->from == via && first->xpt == ox && first->ypt == oy) {
      shape_typ* s = irtu_CreateShape(via->x, via->y, ox, oy, width, false, layer,
                                      vector_direction(static_cast<int64_t>(ox) - via->x, static_cast<int64_t>(oy) - via->y), 0);
      if (!s) return false;
      irtu_InsertShpAsFirstOfWire(w, s);
      irtu_ResetWireObject(s, w);
      s->extendTowards(nullptr, false, false);
      first->extendTowards(s, false, first->zoned());
      s->refresh();
      irtu_ZoneAddShape(s);
    } else if (w->to == via && last->xsize == ox && last->ysize == oy) {
      shape_typ* s = irtu_CreateShape(ox, oy, via->x, via->y, last->diameter, false, last->zlo,
                                      vector_direction(static_cast<int64_t>(via->x) - ox, static_cast<int64_t>(via->y) - oy), 0);
      if (!s) return false;
      irtu_insert_shape_after(last, s);
      s->extendTowards(last, false, false);
      s->refresh();
      irtu_ZoneAddShape(s);
    } else {
      continue;
    }
    if (touched && std::find(touched->wires.begin(), touched->wires.end(), w) == touched->wires.end())
      touched->wires.push_back(w);
    unspike_zoned_wires(w->shape);
  }
  return true;
}

int push_aside_from_wiring(wire_typ* new_wiring) {
  // The new shapes and the wires of other nets each meets, gathered
  // before any push changes the index.
  struct meeting {
    shape_typ* pusher = nullptr;
    wire_typ* wire = nullptr;
    shape_typ* met = nullptr;
    int layer = 0;
  };
  std::vector<meeting> met;
  for (wire_typ* n = new_wiring; n; n = n->run_link) {
    if (n->state() == WIRE_DELETED) continue;
    const net_typ* net = n->net();
    for (shape_typ* s = n->shape; s; s = s->next) {
      if (!s->isPath() || s->zlo != s->zhi) continue;
      const int layer = s->zlo;
      ZoneSearch* z = zone_search_around_box(s, conflict_search_box(s), layer, 0, 0);
      while (shape_typ* c = zone_search_next(z)) {
        if (c->objKind() != OBJ_WIRE || !c->wire() || c->wire()->net() == net) continue;
        wire_typ* w = c->wire();
        if (std::any_of(met.begin(), met.end(), [&](const meeting& m) { return m.wire == w && m.pusher == s; }))
          continue;
        if (wires_conflict(s, c, layer, layer)) met.push_back({s, w, c, layer});
      }
      z->release();
    }
  }
  // A push may bend the new wiring too, deeper in its tree: a pusher no
  // longer in its wire's chain is gone.
  auto still_there = [&](const shape_typ* pusher) {
    for (wire_typ* n = new_wiring; n; n = n->run_link)
      for (const shape_typ* s = n->shape; s; s = s->next)
        if (s == pusher) return true;
    return false;
  };
  int pushed = 0;
  for (const meeting& m : met) {
    if (m.wire->state() == WIRE_DELETED || !m.wire->shape || !still_there(m.pusher)) continue;
    // The wires the new shape hits go round it as one push tree; a wire the
    // tree cannot move is bent round the shape alone.
    bool met_there = false;
    for (const shape_typ* s = m.wire->shape; s && !met_there; s = s->next) met_there = s == m.met;
    const box_typ area(std::max(m.pusher->xlo, m.met->xlo), std::max(m.pusher->ylo, m.met->ylo),
                       std::min(m.pusher->xhi, m.met->xhi), std::min(m.pusher->yhi, m.met->yhi));
    if (met_there && m.met->zoned() && push_tree_off_segment(m.pusher, m.met, area)) ++pushed;
    else if (push_wire_round(m.wire, m.pusher, m.layer, kBendTreeDepth) == 0) ++pushed;
  }
  return pushed;
}

bool wiring_in_conflict(wire_typ* new_wiring) {
  for (wire_typ* w = new_wiring; w; w = w->run_link)
    if (w->state() != WIRE_DELETED && w->shape && count_wire_conflicts(w) > 0) return true;
  return false;
}

bool push_aside_clearing_wiring(wire_typ* new_wiring) {
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  push_aside_from_wiring(new_wiring);
  if (wiring_in_conflict(new_wiring)) {
    restore_checkpoint(checkpoint);
    return false;
  }
  release_checkpoint(checkpoint);
  return true;
}

int start_push(int report) {
  if (route_attempt.stop_request) return 0;
  if (log_level >= 2) out_printf("# Start push\n");
  level_push_context& c = level_push_state;
  c.attempted = c.cleared = c.failed = 0;
  router_current_wire = 0;
  const int saved_kind = router_pass_kind;
  router_pass_kind = 4;
  c.cleanup = c.random_flag = router_randomizer().next() > 0.7;
  const int by_select = get_ctrl_value("push_by_select");
  const int test_pushvia = get_ctrl_value("test_pushvia");
  // The push measures as the check a user asks for: a wire's copper in its
  // own pad measured against other nets' pads beside it, and the copper of
  // a wire end that the trim at a turned pad's box would take away although
  // it lies off that pad.  Measured as the passes between them measure, such
  // a conflict is on nobody's list and a push that clears it sees nothing
  // to clear, while the check the run ends on still counts it.
  const bool measured_whole = check_state.wires_whole_at_pads;
  if (!measured_whole) {
    check_state.wires_whole_at_pads = true;
    check_all_conflicts(-1);
  }
  deletion_record& destroyed = push_deletions();
  destroyed.clear();
  push_deletion_recording = true;
  const std::vector<conflict_item> items = snapshot_conflicts();
  standing_conflicts pass_start;
  for (const conflict_item& item : items) pass_start.add(item.owner_a, item.owner_b, item.crossing);
  standing = &pass_start;
  // Every touch counts while the pass pushes: a push that leaves two
  // objects touching has not cleared them.
  set_check_override(true);
  for (conflict_item item : items) {
    // Nothing is left to try where the conflict is gone; counting it failed
    // would report what the pass cleared as left in conflict.
    if (!refind_replaced(&item, destroyed)) continue;
    const int ka = item.a->objKind(), kb = item.b->objKind();
    ++c.attempted;
    if (ka == OBJ_WIRE && kb == OBJ_WIRE) {
      // Ends drawn back inside their own pads move no other wiring: tried
      // before any push.  Neither way is counted.
      if (guarded([&] { return draw_end_back_from_wire(item); }, &item)) continue;
      if (!refind_replaced(&item, destroyed)) continue;
      // Two parallel segments apart.
      const int mode = route_attempt.attack_level < 99 ? 1 : 3;
      const bool apart = guarded([&] { return push_segment_pair(item.a, item.b, mode) > 0; }, &item);
      // A rolled-back push may have made the conflict's shapes again.
      for (int i = 0; i < 2 && !apart; ++i) {
        shape_typ* pusher = i == 0 ? item.a : item.b;
        shape_typ* pushed = i == 0 ? item.b : item.a;
        if (!shapes_live(item, destroyed)) break;
        if (push_tree_off_segment(pusher, pushed, item.area, &item)) break;
      }
    } else if ((ka == OBJ_WIRE && kb == OBJ_TERM) || (ka == OBJ_TERM && kb == OBJ_WIRE)) {
      term_typ* t = (ka == OBJ_TERM ? item.a : item.b)->term();
      if (!t) continue;
      if (by_select > 0 && !net_selected(t->net())) continue;
      // A push that failed is rolled back, and the rollback makes the wire
      // shapes it had deleted again as new shapes: the conflict's own shapes
      // may be gone then, and the bend has nothing left to take.
      if (guarded([&] { return enter_along_turned_lead(item); }, &item)) {
        ++c.cleared;
        continue;
      }
      // The entries tried were rolled back: the wire's shapes are new ones
      // now, and the conflict is looked for again on them.
      if (!refind_replaced(&item, destroyed)) continue;
      if (guarded([&] { return draw_end_back_in_own_pad(item); }, &item) ||
          guarded([&] { return shift_end_across_own_pad(item); }, &item)) {
        ++c.cleared;
        continue;
      }
      if (!refind_replaced(&item, destroyed)) continue;
      if (push_off_turned_pad(item, test_pushvia) > 0) ++c.cleared;
      else if (clear_terminal_conflict(t, item, test_pushvia)) ++c.cleared;
      else if (shapes_live(item, destroyed) && push_tree_off_terminal(item)) ++c.cleared;
      else if (shapes_live(item, destroyed) && bend_round_terminal(item)) ++c.cleared;
      else if (expel_for_conflict(t, item)) ++c.cleared;
      else ++c.failed;
    } else if (ka == OBJ_TERM && kb == OBJ_TERM) {
      // A via moves off the other terminal.
      term_typ* ta = item.a->term();
      term_typ* tb = item.b->term();
      bool done = false;
      for (int i = 0; i < 2 && !done; ++i) {
        term_typ* t = i == 0 ? ta : tb;
        shape_typ* s = i == 0 ? item.a : item.b;
        if (!t || !t->isVia()) continue;
        if (by_select > 0 && !net_selected(t->net())) continue;
        shape_typ area;
        area.set(item.area.xlo, item.area.ylo, item.area.xhi, item.area.yhi);
        area.setLayers(item.zlo, item.zhi);
        area.setDir(item.dir);
        done = guarded([&] { return shift_via_for_conflict(t, &area, s) == 0; }, &item);
      }
      if (done) ++c.cleared;
      else ++c.failed;
    }
    process_pending_events();
  }
  set_check_override(false);
  standing = nullptr;
  push_deletion_recording = false;
  destroyed.clear();
  check_state.wires_whole_at_pads = measured_whole;
  // The markers are left as the caller measures: a caller that takes what
  // the pass cleared by checking again (report -1) does so itself.
  if ((c.cleared > 0 && report == 0) || (!measured_whole && !(c.cleared > 0 && report < 0)))
    check_all_conflicts(-1);
  // A pass run for its own sake keeps its counts in the route status, where
  // the word that ran it reports them and the status file records them.
  if (report > 0) set_route_wire_status(c.attempted, c.cleared, c.failed, 0);
  router_pass_kind = saved_kind;
  return c.cleared;
}
