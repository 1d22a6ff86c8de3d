#include "route/shield/shield_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/shapes/shape_report.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/undo_hooks.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "rules/rule_lookups.h"
#include "database/rule_record.h"
#include "rules/shield_cells.h"
#include "rules/shield_rules.h"
#include "rules/shield_values.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

shield_run_state shield_run;

namespace {

int32_t half_up(int32_t v) { return (v + 1) / 2; }

bool geometry_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

bool layer_is_cut(int z) {
  const layer_typ* l = layer_record(z);
  return l && (l->cut || l->function == LAYER_FN_CUT);
}

bool geometry_orthogonal(const shape_typ* s) { return s->dir() >= DIR_N && s->dir() <= DIR_W; }

int32_t layer_default_width(int layer) {
  const rule_typ* r = layer_own_rule(layer);
  if (r && r->width > 0) return r->width;
  return std::max(design_default_rule().width, 1);
}

int32_t shield_width_on(const wire_typ* inner, int layer) {
  const int32_t s = shield_width_for_wire(inner, layer);
  return s >= 1 ? s : layer_default_width(layer);
}

// The rule-object kind of a terminal's copper.
int term_rule_kind(const term_typ* t) {
  switch (t->node()) {
    case SMD: return RULE_SMD;
    case VIA: return RULE_VIA;
    case XYZ: return RULE_WIRE;
    default: return RULE_PIN;
  }
}

// The clearance between the shield net's copper and the terminal.
int32_t object_clearance(const net_typ* shield_net, const wire_typ* inner, const term_typ* t, int layer) {
  if (t->node() == XYZ) return 0;
  const int kind = term_rule_kind(t);
  const int32_t pair = class_pair_rule_value(shield_net, t->net(), RULE_WIRE, kind, layer, layer, nullptr, nullptr);
  if (pair >= 0) return pair;
  return std::max(net_clearance_for_kind(shield_net, layer, kind), net_clearance_for_kind(inner->net(), layer, kind));
}

int32_t widest_wire_at(const term_typ* t, const wire_typ* inner, int layer) {
  int32_t w = inner->width;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* x = static_cast<const wire_typ*>(l->item);
    if (geometry_live(x) && x->shape && x->layer == layer) w = std::max(w, x->width);
  }
  return w;
}

void grow(box_typ& b, int32_t d) { b.xlo -= d, b.ylo -= d, b.xhi += d, b.yhi += d; }

void unite(box_typ& b, const box_typ& o, bool& any) {
  if (!any) {
    b = o;
    any = true;
    return;
  }
  b.xlo = std::min(b.xlo, o.xlo), b.ylo = std::min(b.ylo, o.ylo);
  b.xhi = std::max(b.xhi, o.xhi), b.yhi = std::max(b.yhi, o.yhi);
}

shape_typ* path_copy(const shape_typ* s, void* owner, int32_t width, int layer) {
  shape_typ* c = create_path_shape(owner, OBJ_WIRE, s->xpt, s->ypt, s->xsize, s->ysize, width, s->dir(), layer);
  return c;
}

void set_owner(shape_typ* chain, wire_typ* owner) {
  for (shape_typ* s = chain; s; s = s->next) {
    if (owner) s->setOwner(owner, OBJ_WIRE);
    else s->clearObject();
  }
}

// Cuts one orthogonal segment back to the parts outside the box; false
// when nothing of it is left.
bool clip_outside(shape_typ* s, const box_typ& b) {
  int32_t x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
  switch (s->dir()) {
    case DIR_N:
      if (y1 < b.ylo) y2 = std::min(y2, b.ylo);
      if (s->ysize > b.yhi) y1 = std::max(y1, b.yhi);
      if (y1 >= y2) return false;
      break;
    case DIR_S:
      if (y1 > b.yhi) y2 = std::max(y2, b.yhi);
      if (s->ysize < b.ylo) y1 = std::min(y1, b.ylo);
      if (y1 <= y2) return false;
      break;
    case DIR_E:
      if (x1 < b.xlo) x2 = std::min(x2, b.xlo);
      if (s->xsize > b.xhi) x1 = std::max(x1, b.xhi);
      if (x1 >= x2) return false;
      break;
    case DIR_W:
      if (x1 > b.xhi) x2 = std::max(x2, b.xhi);
      if (s->xsize < b.xlo) x1 = std::min(x1, b.xlo);
      if (x1 <= x2) return false;
      break;
    default: {
      const auto inside = [&](int32_t x, int32_t y) { return x > b.xlo && x < b.xhi && y > b.ylo && y < b.yhi; };
      if (inside(x1, y1) || inside(x2, y2)) return false;
      return true;
    }
  }
  s->setBothPoints(x1, y1, x2, y2);
  s->updateBox();
  return true;
}

// Splits an orthogonal segment a distance from its start: the segment ends
// there and the returned copy carries the rest.
shape_typ* split_at(shape_typ* s, int32_t a) {
  if (!geometry_orthogonal(s)) return nullptr;
  int32_t x = s->xpt, y = s->ypt;
  // The split falls on the layer's grid, short of the distance: a section
  // never outgrows its length.  A grid coarser than the distance would give
  // the segment's start, and the sectioning would make no headway.
  const auto down = [s](int32_t start, int32_t v) {
    const int32_t g = snap_to_layer_pitch(v, 0, snap_mode::kDown, false, s->zlo);
    return g > start ? g : v;
  };
  const auto up = [s](int32_t start, int32_t v) {
    const int32_t g = snap_to_layer_pitch(v, 0, snap_mode::kUp, false, s->zlo);
    return g < start ? g : v;
  };
  switch (s->dir()) {
    case DIR_N: y = std::clamp(down(s->ypt, s->ypt + a), s->ypt, s->ysize); break;
    case DIR_S: y = std::clamp(up(s->ypt, s->ypt - a), s->ysize, s->ypt); break;
    case DIR_E: x = std::clamp(down(s->xpt, s->xpt + a), s->xpt, s->xsize); break;
    default: x = std::clamp(up(s->xpt, s->xpt - a), s->xsize, s->xpt); break;
  }
  shape_typ* rest = create_path_shape(s->p_object, s->objKind(), x, y, s->xsize, s->ysize, s->diameter, s->dir(),
                                      s->zlo);
  s->setBothPoints(s->xpt, s->ypt, x, y);
  s->updateBox();
  rest->next = s->next;
  s->next = nullptr;
  return rest;
}

int32_t geometry_segment_length(const shape_typ* s) { return std::abs(s->xsize - s->xpt) + std::abs(s->ysize - s->ypt); }

// Protected copper: what counts as fixed, but for component outlines and
// via keepouts, which a shield on wiring layers may pass unless they are
// fixed themselves.
bool protected_shape(const shape_typ* c) {
  if (c->objKind() != OBJ_COMPONENT && c->objKind() != OBJ_VIA_KEEPOUT) return counts_as_fixed(c);
  const net_typ* n = c->getNet();
  return c->fixed() || (n && n->fixed());
}

bool has_conflict(shape_typ* s) {
  std::vector<shape_typ*> found;
  collect_conflicting_shapes(s, &found);
  return !found.empty();
}

// Moves the start of a straight or 45-degree segment that begins inside
// the box to where the segment leaves it; false when the segment lies
// wholly inside.  A segment starting outside is left as it is.
bool clip_start_out_of(shape_typ* s, const box_typ& b, bool* moved) {
  *moved = false;
  const int32_t x = s->xpt, y = s->ypt;
  if (x < b.xlo || x > b.xhi || y < b.ylo || y > b.yhi) return true;
  const int64_t dx = static_cast<int64_t>(s->xsize) - x, dy = static_cast<int64_t>(s->ysize) - y;
  if (dx == 0 && dy == 0) return false;
  if (dx != 0 && dy != 0 && std::llabs(dx) != std::llabs(dy)) return true;
  const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  // The step along the segment to the nearest box edge it runs towards.
  int64_t step = INT64_MAX;
  if (sx) step = std::min<int64_t>(step, sx > 0 ? static_cast<int64_t>(b.xhi) - x : static_cast<int64_t>(x) - b.xlo);
  if (sy) step = std::min<int64_t>(step, sy > 0 ? static_cast<int64_t>(b.yhi) - y : static_cast<int64_t>(y) - b.ylo);
  if (step >= std::max(std::llabs(dx), std::llabs(dy))) return false;
  if (step <= 0) return true;
  s->setPoints(static_cast<int32_t>(x + sx * step), static_cast<int32_t>(y + sy * step), s->xsize, s->ysize);
  s->updateBox();
  *moved = true;
  return true;
}

bool runs_across(const shape_typ* a, const shape_typ* b) {
  const bool ah = a->ypt == a->ysize, av = a->xpt == a->xsize;
  const bool bh = b->ypt == b->ysize, bv = b->xpt == b->xsize;
  return !((ah && bh) || (av && bv));
}

// Whether the object met at a chain's start holds the start back.
bool holds_start_back(const shape_typ* c, const shape_typ* s, const net_typ* net, bool fixed_only) {
  if (c == s || c->objKind() == OBJ_BEND_KEEPOUT) return false;
  if (fixed_only) return counts_as_fixed(c);
  if (net) {
    if (c->objKind() == OBJ_WIRE) return c->wire() && c->wire()->net() == net && c->isPath() && runs_across(c, s);
    return c->objKind() == OBJ_TERM && c->term() && c->term()->net() == net;
  }
  return c->objKind() == OBJ_WIRE || c->objKind() == OBJ_COMPONENT || c->objKind() == OBJ_WIRE_KEEPOUT ||
         c->objKind() == OBJ_TERM;
}

// The loop that owns a chain under test stands at the point tested, so
// that its own ends are seen where the chain now starts.
void move_owner_ends(const shape_typ* s, int32_t x, int32_t y) {
  if (s->objKind() != OBJ_WIRE || !s->wire()) return;
  for (term_typ* t : {s->wire()->from, s->wire()->to})
    if (t && t->node() == XYZ) t->x = x, t->y = y;
}

// The pieces of a side kept after the free-space clipping or as one piece,
// cut into sections of the tie-down interval when there is one.
void make_side_loops(shape_typ* side, wire_typ* inner, net_typ* net, int32_t interval, int32_t min_length) {
  std::vector<shape_typ*> pieces{side};
  if (interval < 1) {
    make_loop_wires(pieces, min_length, net, inner);
    return;
  }
  std::vector<shape_typ*> sections = cut_into_sections(side, interval);
  make_loop_wires(sections, min_length, net, inner);
}

// The net of a side over two shield nets: at its end nearer the signal pin
// the side lies below or above the inner wire (left or right of it, as the
// pins flank the signal pin), and takes the net of the flanking pin on that
// side; the given net where that cannot be told.
net_typ* coax_side_net(const shape_typ* side, const wire_typ* inner, net_typ* net) {
  const term_typ* pin = shield_run.coax_pin;
  if (!side || !pin) return net;
  const shape_typ* last = side;
  while (last->next) last = last->next;
  auto distance = [pin](int32_t x, int32_t y) {
    return std::llabs(static_cast<int64_t>(x) - pin->x) + std::llabs(static_cast<int64_t>(y) - pin->y);
  };
  const bool at_start = distance(side->xpt, side->ypt) <= distance(last->xsize, last->ysize);
  const double x = at_start ? side->xpt : last->xsize, y = at_start ? side->ypt : last->ysize;
  // The nearest point of the inner wire's centre line.
  double best = -1, nx = 0, ny = 0;
  for (const shape_typ* s = inner->shape; s; s = s->next) {
    if (!s->isPath()) continue;
    const double ax = s->xpt, ay = s->ypt, dx = s->xsize - ax, dy = s->ysize - ay, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    const double px = ax + t * dx, py = ay + t * dy, d = (px - x) * (px - x) + (py - y) * (py - y);
    if (best < 0 || d < best) best = d, nx = px, ny = py;
  }
  if (best < 0) return net;
  const double along = shield_run.coax_vertical ? y - ny : x - nx;
  return along < 0 ? shield_run.net_a : along > 0 ? shield_run.net_b : net;
}

}  // namespace

int32_t shield_layer_default_width(int layer) { return layer_default_width(layer); }

int32_t parallel_shield_offset(int32_t gap, int32_t shield_width, int32_t inner_width) {
  return gap + (shield_width + 1) / 2 + inner_width / 2;
}

int32_t shield_section_length(int32_t interval, int32_t track_pitch, int32_t grid_pitch) {
  if (interval < 1) return 0;
  const int32_t c = std::max({interval / 16, track_pitch, grid_pitch});
  const int32_t length = 2 * c < interval ? interval - 2 * c : interval;
  return std::max(length, 2 * track_pitch);
}

box_typ shield_terminal_box(net_typ* shield_net, wire_typ* inner, term_typ* t, int layer, int32_t width) {
  int32_t c = std::max(shield_gap_for_wire(inner, layer), object_clearance(shield_net, inner, t, layer));
  // The checks keep a loop as far from its inner wire's own ends as the
  // inner wire's whole shield reaches: gap, shield width and gap again.
  if (t->node() != XYZ && (t == inner->from || t == inner->to)) c = std::max(c, wire_shield_clearance(inner, layer));
  box_typ box;
  bool any = false;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer) continue;
    box_typ b(s->xlo, s->ylo, s->xhi, s->yhi);
    grow(b, c);
    unite(box, b, any);
  }
  box_typ point(t->x, t->y, t->x, t->y);
  grow(point, c + half_up(widest_wire_at(t, inner, layer)));
  unite(box, point, any);
  grow(box, half_up(width));
  return box;
}

shape_typ* trim_shield_at_terminal(net_typ* shield_net, wire_typ* inner, term_typ* t, shape_typ* chain) {
  if (!chain || !t) return chain;
  box_typ b = shield_terminal_box(shield_net, inner, t, chain->zlo, chain->diameter);
  // Trimming keeps the shields off the whole component the terminal is on.
  box_typ part;
  if (shield_run.trim && t->component() && component_box(t->component(), part)) {
    b.xlo = std::min(b.xlo, part.xlo), b.ylo = std::min(b.ylo, part.ylo);
    b.xhi = std::max(b.xhi, part.xhi), b.yhi = std::max(b.yhi, part.yhi);
  }
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  for (shape_typ* s = chain; s;) {
    shape_typ* next = s->next;
    s->next = nullptr;
    const int32_t x1 = s->xmin(), y1 = s->ymin(), x2 = s->xmax(), y2 = s->ymax();
    bool keep = true;
    if (x1 >= b.xlo && y1 >= b.ylo && x2 <= b.xhi && y2 <= b.yhi) keep = false;
    else if (!(x1 >= b.xhi || y1 >= b.yhi || x2 <= b.xlo || y2 <= b.ylo)) keep = clip_outside(s, b);
    if (keep) {
      *tail = s;
      tail = &s->next;
    } else {
      delete_shape(s);
    }
    s = next;
  }
  return head;
}

std::vector<shape_typ*> cut_into_sections(shape_typ* chain, int32_t interval) {
  std::vector<shape_typ*> out;
  if (!chain) return out;
  int32_t gx = -1, gy = -1, ox = 0, oy = 0;
  get_layer_wire_grid(chain->zlo, &gx, &gy, &ox, &oy);
  const int32_t length = shield_section_length(interval, layer_pitch(chain->zlo), std::max(gx, gy));
  if (length <= 0) {
    out.push_back(chain);
    return out;
  }
  shape_typ* start = chain;
  int32_t sum = 0;
  for (shape_typ* s = chain; s; s = s->next) {
    const int32_t l = geometry_segment_length(s);
    if (sum + l > length && geometry_orthogonal(s) && length - sum > 0) {
      shape_typ* rest = split_at(s, length - sum);
      out.push_back(start);
      start = rest;
      sum = 0;
      s = rest;
      // The rest may itself be longer than a section.
      while (s && geometry_segment_length(s) > length) {
        shape_typ* more = split_at(s, length);
        out.push_back(s);
        s = more;
      }
      start = s;
      if (!s) break;
      sum = geometry_segment_length(s);
      continue;
    }
    sum += l;
  }
  if (start) out.push_back(start);
  return out;
}

std::vector<shape_typ*> clip_chain_to_free_space(shape_typ* chain) {
  std::vector<shape_typ*> out;
  shape_typ* current = nullptr;
  shape_typ* current_tail = nullptr;
  auto close = [&] {
    if (current) out.push_back(merge_path_chain(current));
    current = current_tail = nullptr;
  };
  for (shape_typ* s = chain; s; s = s->next) {
    if (!geometry_orthogonal(s) || !s->isPath()) {
      close();
      continue;
    }
    const int32_t total = geometry_segment_length(s);
    const int32_t step = std::max({s->diameter, layer_pitch(s->zlo), int32_t{1}});
    const int dx = s->xsize > s->xpt ? 1 : s->xsize < s->xpt ? -1 : 0;
    const int dy = s->ysize > s->ypt ? 1 : s->ysize < s->ypt ? -1 : 0;
    for (int32_t a = 0; a < total || (total == 0 && a == 0); a += step) {
      const int32_t b = std::min(a + step, total);
      shape_typ* piece = create_path_shape(s->p_object, s->objKind(), s->xpt + dx * a, s->ypt + dy * a,
                                           s->xpt + dx * b, s->ypt + dy * b, s->diameter, s->dir(), s->zlo);
      if (has_conflict(piece)) {
        delete_shape(piece);
        close();
      } else if (current_tail && current_tail->xsize == piece->xpt && current_tail->ysize == piece->ypt) {
        current_tail->next = piece;
        current_tail = piece;
      } else {
        close();
        current = current_tail = piece;
      }
      if (total == 0) break;
    }
  }
  close();
  delete_shape_chain(chain, false);
  return out;
}

bool piece_is_blocked(const shape_typ* chain) {
  const design_box b = design_bounds;
  for (const shape_typ* s = chain; s; s = s->next) {
    if (s->xhi < b.xlo || s->xlo > b.xhi || s->yhi < b.ylo || s->ylo > b.yhi) return true;
    std::vector<shape_typ*> found;
    collect_conflicting_shapes(const_cast<shape_typ*>(s), &found);
    for (const shape_typ* c : found)
      if (protected_shape(c)) return true;
  }
  return false;
}

void make_loop_wires(std::vector<shape_typ*>& chains, int32_t min_length, net_typ* net, wire_typ* inner) {
  term_typ* previous_end = nullptr;
  for (shape_typ* chain : chains) {
    if (!chain) continue;
    const double length = shield_chain_length(chain);
    const bool zero_first = chain->xpt == chain->xsize && chain->ypt == chain->ysize;
    if (zero_first || (length < min_length && (!shield_run.deferred || chain->diameter >= length))) {
      delete_shape_chain(chain, false);
      continue;
    }
    const int layer = chain->zlo;
    term_typ* start = nullptr;
    if (previous_end && previous_end->net() == net && previous_end->node() == XYZ && previous_end->x == chain->xpt &&
        previous_end->y == chain->ypt && previous_end->zlo == layer)
      start = previous_end;
    else
      start = create_pseudo_term(chain->xpt, chain->ypt, layer, net, true);
    const shape_typ* last = last_shape_in_chain(chain);
    const bool open = last->xsize != chain->xpt || last->ysize != chain->ypt;
    term_typ* end = open ? create_pseudo_term(last->xsize, last->ysize, layer, net, true) : start;
    // A closed chain keeps one terminal for both ends; the database takes
    // such a wire only without shapes, so it is given them afterwards.
    wire_typ* loop = add_wire(start, end, chain->diameter, layer, net, open ? chain : nullptr, nullptr, true);
    if (loop && !open) loop->shape = chain;
    if (!loop) {
      delete_shape_chain(chain, false);
      continue;
    }
    for (shape_typ* s = chain; s; s = s->next) {
      s->setOwner(loop, OBJ_WIRE);
      zone_add_shape(s);
    }
    loop->setType(WIRE_ATTEMPTED);
    loop->setShieldKind(ShieldLoop);
    loop->setSelectedMark((net->flags & net_flags::kSelected) != 0);
    irtu_AttachShield(inner, loop);
    update_xyz_term_shape(end);
    previous_end = end;
    update_xyz_term_shape(start);
  }
  chains.clear();
}

shape_typ* clip_chain_start(shape_typ* chain, net_typ* net, bool fixed_only) {
  for (int pass = 0; pass < 100 && chain; ++pass) {
    shape_typ* s = chain;
    const int layer = s->zlo;
    shape_typ* probe =
        create_path_shape(s->p_object, s->objKind(), s->xpt, s->ypt, s->xpt, s->ypt, s->diameter, s->dir(), layer);
    move_owner_ends(s, s->xpt, s->ypt);
    std::vector<shape_typ*> found;
    collect_conflicting_shapes(probe, &found);
    bool met = false, gone = false, moved_any = false;
    for (const shape_typ* c : found) {
      if (!holds_start_back(c, s, net, fixed_only)) continue;
      met = true;
      box_typ b(c->xlo, c->ylo, c->xhi, c->yhi);
      grow(b, std::max<int32_t>(objects_conflict(probe, const_cast<shape_typ*>(c), layer), 0) + half_up(s->diameter));
      bool moved = false;
      if (!clip_start_out_of(s, b, &moved)) {
        gone = true;
        break;
      }
      moved_any |= moved;
    }
    delete_shape(probe);
    if (gone) {
      chain = s->next;
      s->next = nullptr;
      delete_shape(s);
      continue;
    }
    // Nothing met, or nothing that the boxes could push the start out of.
    if (!met || !moved_any) break;
  }
  return chain;
}

namespace {

// Clears the chain's start of the terminal's copper on the chain's layer
// and of the crossing wiring and terminals of the net.
shape_typ* clear_start_of(shape_typ* chain, net_typ* net, term_typ* t) {
  for (int round = 0; round < 100 && chain && t; ++round) {
    shape_typ* s = chain;
    const int32_t hw = half_up(s->diameter);
    bool gone = false;
    for (shape_typ* f = t->shape; f && !gone; f = f->next) {
      if (f->zlo > s->zlo || f->zhi < s->zlo) continue;
      box_typ zone(f->xlo, f->ylo, f->xhi, f->yhi);
      grow(zone, std::max<int32_t>(objects_conflict(s, f, s->zlo), 0));
      if (s->xpt + hw < zone.xlo || s->xpt - hw > zone.xhi || s->ypt + hw < zone.ylo || s->ypt - hw > zone.yhi)
        continue;
      grow(zone, hw + 1);
      bool moved = false;
      gone = !clip_start_out_of(s, zone, &moved);
    }
    if (!gone) break;
    chain = s->next;
    s->next = nullptr;
    delete_shape(s);
  }
  return clip_chain_start(chain, net, false);
}

}  // namespace

shape_typ* trim_chain_at_ends(shape_typ* chain, net_typ* net, term_typ* from, term_typ* to) {
  chain = clear_start_of(chain, net, from);
  if (!chain) return nullptr;
  chain = reverse_shape_chain(chain);
  chain = clear_start_of(chain, net, to);
  return chain ? reverse_shape_chain(chain) : nullptr;
}

namespace {

int64_t manhattan(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return std::llabs(static_cast<int64_t>(ax) - bx) + std::llabs(static_cast<int64_t>(ay) - by);
}

// The nearest pair of end points of two segments: the distance, and which
// ends (0 start, 1 end) of each.  Start-start, end-end, start-end, end-start
// are tried in that order; a later pair wins only when strictly nearer.
int64_t nearest_ends(const shape_typ* a, const shape_typ* b, int* a_end, int* b_end) {
  const int pairs[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
  int64_t best = -1;
  for (const auto& p : pairs) {
    const int32_t ax = p[0] ? a->xsize : a->xpt, ay = p[0] ? a->ysize : a->ypt;
    const int32_t bx = p[1] ? b->xsize : b->xpt, by = p[1] ? b->ysize : b->ypt;
    const int64_t d = manhattan(ax, ay, bx, by);
    if (best < 0 || d < best) best = d, *a_end = p[0], *b_end = p[1];
  }
  return best;
}

// A terminal where two wires of its net end on one layer is a junction:
// the shields of those wires meet there, and no cap closes it off.
bool junction_on_layer(const term_typ* t) {
  int on[256] = {};
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || w->state() == WIRE_HIDDEN || w->net() != t->net()) continue;
    if (w->from != t && w->to != t) continue;
    const int lo = w->layer >= 1 ? w->layer : t->zlo, hi = w->layer >= 1 ? w->layer : t->zhi;
    for (int z = lo; z <= hi && z < 256; ++z)
      if (++on[z] > 1) return true;
  }
  return false;
}

void trace_failed_hook(const shape_typ* s, const shape_typ* e, const shape_typ* bridge) {
  out_printf(" Hookup fails \n From ");
  print_dbu_point(s->xpt, s->ypt, " to ");
  print_dbu_point(s->xsize, s->ysize, "\n To   ");
  print_dbu_point(e->xpt, e->ypt, " to ");
  print_dbu_point(e->xsize, e->ysize, "\n Hook ");
  print_dbu_point(bridge->xpt, bridge->ypt, " to ");
  print_dbu_point(bridge->xsize, bridge->ysize, "\n");
}

// Puts the cap's segments in order from one point, each turned to run on
// from the one before; none (and the segments freed) when they do not
// make one run from there to the other point.
shape_typ* order_cap(shape_typ* segments, int32_t fx, int32_t fy, int32_t tx, int32_t ty) {
  std::vector<shape_typ*> loose;
  for (shape_typ* s = segments; s; s = s->next) loose.push_back(s);
  for (shape_typ* s : loose) s->next = nullptr;
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  int32_t x = fx, y = fy;
  while (!loose.empty()) {
    auto at = std::find_if(loose.begin(), loose.end(), [&](const shape_typ* s) {
      return (s->xpt == x && s->ypt == y) || (s->xsize == x && s->ysize == y);
    });
    if (at == loose.end()) break;
    shape_typ* s = *at;
    loose.erase(at);
    if (s->xpt != x || s->ypt != y) reverse_shape_in_place(s);
    s->updateBox();
    *tail = s;
    tail = &s->next;
    x = s->xsize, y = s->ysize;
  }
  if (!loose.empty() || x != tx || y != ty || !head) {
    for (shape_typ* s : loose) delete_shape(s);
    delete_shape_chain(head, false);
    return nullptr;
  }
  return head;
}

}  // namespace

shape_typ* hook_to_chain(shape_typ* s, shape_typ* chain, wire_typ* loop) {
  if (!s || !chain) return chain;
  const shape_typ* nearest = nullptr;
  int64_t best = -1;
  int s_end = 0, e_end = 0;
  for (const shape_typ* e = chain; e; e = e->next) {
    int a = 0, b = 0;
    const int64_t d = nearest_ends(s, e, &a, &b);
    if (d == 0) return chain;
    if (best < 0 || d < best) best = d, nearest = e, s_end = a, e_end = b;
  }
  const int32_t x1 = s_end ? s->xsize : s->xpt, y1 = s_end ? s->ysize : s->ypt;
  const int32_t x2 = e_end ? nearest->xsize : nearest->xpt, y2 = e_end ? nearest->ysize : nearest->ypt;
  shape_typ* bridge = create_path_shape(loop, OBJ_WIRE, x1, y1, x2, y2, s->diameter, 0, s->zlo);
  if (has_conflict(bridge)) {
    if (log_level > 2) trace_failed_hook(s, nearest, bridge);
    delete_shape(bridge);
    return nullptr;
  }
  if (log_level > 2) {
    out_printf("## Hookup ");
    print_dbu_point(x1, y1, "to ");
    print_dbu_point(x2, y2, "\n");
  }
  bridge->next = chain;
  return bridge;
}

shape_typ* make_end_cap(wire_typ* inner, term_typ* t, shape_typ* left, shape_typ* right, const shape_typ* centre,
                        wire_typ* loop) {
  if (!inner || !t || !left || !right || !centre || junction_on_layer(t)) return nullptr;
  const int layer = left->zlo;
  const int32_t width = left->diameter;
  box_typ b = shield_terminal_box(shield_run.shield_net, inner, t, layer, width);
  // A centre line that passes beside the terminal takes the box out to the
  // farther side, so that the side there runs on into the box's edge.
  if (centre->xpt == centre->xsize && centre->xpt != t->x) {
    if (centre->xpt > t->x) b.xhi = std::max({b.xhi, left->xpt, right->xpt});
    else b.xlo = std::min({b.xlo, left->xpt, right->xpt});
  } else if (centre->ypt == centre->ysize && centre->ypt != t->y) {
    if (centre->ypt > t->y) b.yhi = std::max({b.yhi, left->ypt, right->ypt});
    else b.ylo = std::min({b.ylo, left->ypt, right->ypt});
  }
  // The edge the inner wire leaves through meets it; the cap is the
  // other three.
  shape_typ* edges = nullptr;
  shape_typ** tail = &edges;
  int kept = 0;
  for (shape_typ* e = rect_as_paths(b.xlo, b.ylo, b.xhi, b.yhi, width, layer); e;) {
    shape_typ* next = e->next;
    e->next = nullptr;
    e->setOwner(loop, OBJ_WIRE);
    if (has_conflict(e)) {
      delete_shape(e);
    } else {
      *tail = e;
      tail = &e->next;
      ++kept;
    }
    e = next;
  }
  if (kept < 3) {
    delete_shape_chain(edges, false);
    return nullptr;
  }
  shape_typ* cap = hook_to_chain(left, edges, loop);
  if (cap) {
    shape_typ* both = hook_to_chain(right, cap, loop);
    if (!both) delete_shape_chain(cap, false);
    cap = both;
  } else {
    delete_shape_chain(edges, false);
  }
  if (!cap) return nullptr;
  return order_cap(cap, left->xpt, left->ypt, right->xpt, right->ypt);
}

namespace {

// The cap at the chain's from-end (the chains as they run) or, after
// turning the three round, at its to-end: none where the layer keeps its
// shields open, nor at a pin while the shields are trimmed at components.
shape_typ* cap_end(wire_typ* inner, term_typ* t, shape_typ* left, shape_typ* right, const shape_typ* centre,
                   wire_typ* loop) {
  if (!t || shield_loop_state(left->zlo) == 1 || (shield_run.trim && t->isPinOrSmd())) return nullptr;
  return make_end_cap(inner, t, left, right, centre, loop);
}

// Joins the sides and caps into one chain round the inner wire: the left
// side from the from-end to the to-end, the to-end cap, the right side
// back and the from-end cap, starting after a missing cap; a cap is turned
// round to run on from the piece before it.  None when the pieces do not
// meet end to end; they are then left unlinked.
shape_typ* join_round(shape_typ* left, shape_typ* right, shape_typ*& cap_from, shape_typ*& cap_to) {
  shape_typ** ring[4] = {&left, &cap_to, &right, &cap_from};
  const int first = !cap_to && cap_from ? 2 : 0;
  shape_typ** pieces[4];
  int n = 0;
  for (int i = 0; i < 4; ++i)
    if (shape_typ** p = ring[(first + i) % 4]; *p) pieces[n++] = p;
  const auto meets = [](const shape_typ* a, const shape_typ* b) {
    const shape_typ* last = last_shape_in_chain(a);
    return last->xsize == b->xpt && last->ysize == b->ypt;
  };
  for (int i = 1; i < n; ++i) {
    const bool cap = pieces[i] == &cap_from || pieces[i] == &cap_to;
    if (cap && !meets(*pieces[i - 1], *pieces[i])) *pieces[i] = reverse_shape_chain(*pieces[i]);
    if (!meets(*pieces[i - 1], *pieces[i])) return nullptr;
  }
  for (int i = 0; i + 1 < n; ++i) last_shape_in_chain(*pieces[i])->next = *pieces[i + 1];
  return *pieces[0];
}

}  // namespace

void build_parallel_shields(wire_typ* inner, net_typ* net) {
  if (!inner || !inner->shape) {
    report_unexpected_condition(__FILE__, __LINE__, "innerWire == NULL || innerWire->firstShape() == NULL");
    return;
  }
  set_rules_for_wire(inner);
  const int layer = inner->shape->zlo;
  const int32_t gap = shield_gap_for_wire(inner, layer);
  const int32_t width = shield_width_on(inner, layer);
  const int32_t offset = parallel_shield_offset(gap, width, inner->width);
  const int32_t interval = shield_tie_down_interval_of_wire(inner, layer);
  const int32_t min_length = shield_min_length_of_wire(inner, layer);
  // The conflict searches round the shields must reach as far as the gap,
  // or copper between a shield and its inner wire goes unseen.
  if (layer_typ* l = layer_record(layer)) {
    l->largest_wire_clearance = std::max(l->largest_wire_clearance, gap);
    l->largest_via_clearance = std::max(l->largest_via_clearance, gap);
  }

  // The centre line: the inner wire's path at the shield's width.
  shape_typ* centre = nullptr;
  shape_typ** tail = &centre;
  for (const shape_typ* s = inner->shape; s; s = s->next) {
    if (!s->isPath()) continue;
    *tail = path_copy(s, inner, width, layer);
    tail = &(*tail)->next;
  }
  centre = merge_path_chain(centre);
  centre = trim_shield_at_terminal(net, inner, inner->from, centre);
  centre = trim_shield_at_terminal(net, inner, inner->to, centre);
  if (!centre) return;

  shape_typ* side[2] = {nullptr, nullptr};
  offset_path_chains(centre, width, offset, &side[0], &side[1]);
  for (shape_typ*& s : side) {
    s = trim_shield_at_terminal(net, inner, inner->from, s);
    s = trim_shield_at_terminal(net, inner, inner->to, s);
  }
  if (!side[0] && !side[1]) {
    delete_shape_chain(centre, false);
    return;
  }

  // The sides belong to a loop of the shield net while they are tested, so
  // that the checks see them as the inner wire's shields.
  inner->setShieldKind(InnerWire);
  wire_typ* probe = make_shield_loop_wire(inner, net, width);
  if (!probe) {
    for (shape_typ* s : side) delete_shape_chain(s, false);
    delete_shape_chain(centre, false);
    return;
  }
  // Over two shield nets each side takes the net of the pin that flanks the
  // signal pin on its side, so that each loop meets a pin of its own net.
  net_typ* side_net[2] = {net, net};
  if (shield_run.two_net)
    for (int i = 0; i < 2; ++i) side_net[i] = coax_side_net(side[i], inner, net);
  std::vector<shape_typ*> pieces[2];
  for (int i = 0; i < 2; ++i) {
    if (!side[i]) continue;
    set_owner(side[i], probe);
    if (shield_run.deferred) {
      pieces[i] = clip_chain_to_free_space(side[i]);
    } else if (piece_is_blocked(side[i])) {
      delete_shape_chain(side[i], false);
    } else {
      pieces[i].push_back(side[i]);
    }
  }
  // Caps close the shield round the wire's ends where there is room: the
  // sides and caps become one ring (or one run open at a capless end).
  shape_typ* round = nullptr;
  bool both_caps = false;
  if (!shield_run.deferred && pieces[0].size() == 1 && pieces[1].size() == 1) {
    shape_typ*& left = pieces[0][0];
    shape_typ*& right = pieces[1][0];
    shape_typ* cap_from = cap_end(inner, inner->from, left, right, centre, probe);
    centre = reverse_shape_chain(centre);
    left = reverse_shape_chain(left);
    right = reverse_shape_chain(right);
    shape_typ* cap_to = cap_end(inner, inner->to, left, right, centre, probe);
    left = reverse_shape_chain(left);
    // The right side runs back from the to-end.
    both_caps = cap_from && cap_to;
    if (cap_from || cap_to) {
      round = join_round(left, right, cap_from, cap_to);
      if (!round) {
        delete_shape_chain(cap_from, false);
        delete_shape_chain(cap_to, false);
      }
    }
    if (!round) right = reverse_shape_chain(right);
  }
  delete_shape_chain(centre, false);
  detach_first_shield(inner);
  if (round && both_caps) {
    // A closed ring starts halfway along the left side's first run: at the
    // corner where that side meets its cap a stub could reach the ring's
    // end only along the ring's own copper.
    shape_typ* first = round;
    const int32_t run = geometry_segment_length(first);
    if (run >= 4 * first->diameter) {
      if (shape_typ* rest = split_at(first, run / 2)) {
        last_shape_in_chain(rest)->next = first;
        round = rest;
      }
    }
  }
  if (round) {
    set_owner(round, nullptr);
    make_side_loops(round, inner, net, interval, 0);
    return;
  }
  if (shield_run.two_net && (!shield_run.net_a || !shield_run.net_b)) {
    for (auto& p : pieces)
      for (shape_typ* piece : p) delete_shape_chain(piece, false);
    return;
  }
  const int32_t keep_above = shield_run.deferred ? min_length : 0;
  for (int i = 0; i < 2; ++i)
    for (shape_typ* piece : pieces[i]) {
      set_owner(piece, nullptr);
      make_side_loops(piece, inner, side_net[i], interval, keep_above);
    }
}

void build_tandem_shields(wire_typ* inner, net_typ* net) {
  if (!inner || !inner->shape) {
    report_unexpected_condition(__FILE__, __LINE__, "innerWire == NULL || innerWire->firstShape() == NULL");
    return;
  }
  const int layer = inner->shape->zlo;
  const rule_typ* lr = layer_own_rule(layer);
  int32_t overhang = lr ? lr->tandem_shield_overhang : -1;
  if (overhang < 0) overhang = layer_default_width(layer);
  const int32_t width = inner->shape->diameter + 2 * overhang;
  const layer_typ* here = layer_record(layer);
  std::vector<shape_typ*> kept;
  inner->setShieldKind(InnerWire);
  wire_typ* probe = make_shield_loop_wire(inner, net, width);
  if (!probe) return;
  for (int step : {-1, 1}) {
    const bool neighbour = here && (step < 0 ? here->link_below : here->link_above);
    if (!neighbour) continue;
    // Cut layers between the signal layers carry no wires.
    int target = layer + step;
    while (target >= 1 && target <= design_layer_count && layer_is_cut(target)) target += step;
    if (target < 1 || target > design_layer_count) continue;
    shape_typ* copy = nullptr;
    shape_typ** tail = &copy;
    for (const shape_typ* s = inner->shape; s; s = s->next) {
      if (!s->isPath()) continue;
      *tail = path_copy(s, probe, width, target);
      tail = &(*tail)->next;
    }
    copy = merge_path_chain(copy);
    copy = trim_chain_at_ends(copy, inner->net(), inner->from, inner->to);
    copy = clip_chain_start(copy, nullptr, true);
    if (!copy) continue;
    if (piece_is_blocked(copy)) {
      delete_shape_chain(copy, false);
      continue;
    }
    kept.push_back(copy);
  }
  detach_first_shield(inner);
  for (shape_typ* copy : kept) {
    set_owner(copy, nullptr);
    make_side_loops(copy, inner, net, shield_tie_down_interval_of_wire(inner, copy->zlo), 0);
  }
}
