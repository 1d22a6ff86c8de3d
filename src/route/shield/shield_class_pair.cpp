#include "route/shield/shield_class_pair.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "database/links.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "route/shield/shield_geometry.h"
#include "route/shield/shield_stubs.h"
#include "rules/key_views.h"
#include "rules/rule_lookups.h"
#include "rules/shield_cells.h"
#include "rules/shield_room.h"
#include "rules/shield_values.h"
#include "runtime/assertions.h"

namespace {

bool class_pair_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

bool class_pair_orthogonal(const shape_typ* s) { return s->isPath() && s->dir() >= DIR_N && s->dir() <= DIR_W; }

// One shield piece, from its start to its end in the inner wire's direction
// of travel.  A marked piece faces a neighbour that needs no shield: it
// still guides the tidying (a jog may reuse it) but is never kept.
struct piece {
  int32_t x1, y1, x2, y2;
  bool marked;
  bool gone = false;
  bool horizontal() const { return y1 == y2; }
  int32_t line() const { return horizontal() ? y1 : x1; }
  int32_t length() const { return std::abs(x2 - x1) + std::abs(y2 - y1); }
  int dir() const {
    if (horizontal()) return x2 >= x1 ? DIR_E : DIR_W;
    return y2 >= y1 ? DIR_N : DIR_S;
  }
};

// The state one wire's builder shares with its tidying.
struct builder {
  wire_typ* probe;
  int layer;
  int32_t width;

  // Whether a piece at that place would conflict; the piece is tested as a
  // shape of the temporary loop so the checks treat it as the wire's shield.
  bool conflicts(const piece& p) const {
    if (p.x1 != p.x2 && p.y1 != p.y2) return true;
    shape_typ* s = create_path_shape(probe, OBJ_WIRE, p.x1, p.y1, p.x2, p.y2, width, p.dir(), layer);
    std::vector<shape_typ*> found;
    collect_conflicting_shapes(s, &found);
    delete_shape(s);
    return !found.empty();
  }

  // Applies a change to pieces and keeps it only when every changed piece
  // keeps its direction and is free of conflicts.
  bool try_change(std::vector<piece*> targets, std::vector<piece> changed) {
    for (size_t i = 0; i < targets.size(); ++i) {
      const piece& c = changed[i];
      if (c.length() == 0 || c.dir() != targets[i]->dir() || conflicts(c)) return false;
    }
    for (size_t i = 0; i < targets.size(); ++i) *targets[i] = changed[i];
    return true;
  }
};

int32_t class_pair_manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return std::abs(x2 - x1) + std::abs(y2 - y1); }

// The gap along a line from one piece's end to the next one's start, or
// -1 when the next one does not lie ahead.
int32_t gap_ahead(const piece& q, const piece& s) {
  const int32_t g = q.horizontal() ? s.x1 - q.x2 : s.y1 - q.y2;
  const int d = q.dir();
  const int32_t signed_gap = (d == DIR_E || d == DIR_N) ? g : -g;
  return signed_gap;
}

std::vector<piece*> alive(std::vector<piece>& list) {
  std::vector<piece*> out;
  for (piece& p : list)
    if (!p.gone) out.push_back(&p);
  return out;
}

void merge_along_lines(builder& b, std::vector<piece>& list, int32_t h) {
  std::vector<piece*> v = alive(list);
  for (size_t i = 0; i < v.size(); ++i) {
    piece* q = v[i];
    if (q->gone || q->marked) continue;
    for (size_t k = i + 1; k < v.size(); ++k) {
      piece* s = v[k];
      if (s->marked) continue;
      if (s->horizontal() != q->horizontal() || s->dir() != q->dir() || s->line() != q->line()) break;
      const int32_t g = gap_ahead(*q, *s);
      if (g < 0 || g >= h) break;
      piece longer = *q;
      longer.x2 = s->x2, longer.y2 = s->y2;
      if (!b.try_change({q}, {longer})) break;
      s->gone = true;
    }
  }
}

void meet_at_corners(builder& b, std::vector<piece>& list, int32_t h) {
  std::vector<piece*> v = alive(list);
  for (size_t i = 0; i < v.size(); ++i) {
    piece* q = v[i];
    if (q->gone || q->marked) continue;
    bool crossed_marked = false;
    for (size_t k = i + 1; k < v.size(); ++k) {
      piece* r = v[k];
      if (r->gone) continue;
      if (r->marked) {
        if (r->horizontal() != q->horizontal()) crossed_marked = true;
        else if (crossed_marked) break;
        continue;
      }
      if (r->horizontal() != q->horizontal() && class_pair_manhattan(q->x2, q->y2, r->x1, r->y1) < h) {
        piece nq = *q, nr = *r;
        if (q->horizontal()) {
          nq.x2 = r->x1;
          nr.y1 = q->y1;
        } else {
          nq.y2 = r->y1;
          nr.x1 = q->x1;
        }
        b.try_change({q, r}, {nq, nr});
      }
      break;
    }
  }
}

// Two surviving pieces on parallel lines with only marked pieces between,
// the first of which runs across: that one becomes the jog joining them.
void bridge_jogs(builder& b, std::vector<piece>& list, int32_t h) {
  std::vector<piece*> v = alive(list);
  for (size_t i = 0; i < v.size(); ++i) {
    piece* s = v[i];
    if (s->marked) continue;
    size_t k = i + 1;
    while (k < v.size() && v[k]->marked) ++k;
    if (k == i + 1 || k >= v.size()) continue;
    piece* j = v[i + 1];
    piece* q = v[k];
    if (q->horizontal() != s->horizontal() || q->line() == s->line() || j->horizontal() == s->horizontal()) continue;
    const int32_t jl = j->line();
    const int32_t along_s = s->horizontal() ? std::abs(jl - s->x2) : std::abs(jl - s->y2);
    const int32_t along_q = q->horizontal() ? std::abs(jl - q->x1) : std::abs(jl - q->y1);
    const int32_t across = std::abs(q->line() - s->line());
    if (along_s + across + along_q >= h) continue;
    piece ns = *s, nj = *j, nq = *q;
    if (s->horizontal()) {
      ns.x2 = jl;
      nj = piece{jl, s->y1, jl, q->y1, false};
      nq.x1 = jl;
    } else {
      ns.y2 = jl;
      nj = piece{s->x1, jl, q->x1, jl, false};
      nq.y1 = jl;
    }
    // The jog takes its own direction from the lines it joins.
    std::vector<piece*> targets{s, q};
    std::vector<piece> changed{ns, nq};
    if (nj.length() == 0 || b.conflicts(nj)) continue;
    if (!b.try_change(targets, changed)) continue;
    *j = nj;
  }
}

// The chains of consecutive pieces where one ends where the next starts.
std::vector<shape_typ*> joined_chains(const std::vector<piece>& list, int layer, int32_t width,
                                      int32_t min_length) {
  std::vector<shape_typ*> out;
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  auto close = [&] {
    if (!head) return;
    head = merge_path_chain(head);
    if (shield_chain_length(head) < min_length) delete_shape_chain(head, false);
    else out.push_back(head);
    head = tail = nullptr;
  };
  for (const piece& p : list) {
    if (p.gone || p.marked || p.length() == 0) continue;
    shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, p.x1, p.y1, p.x2, p.y2, width, p.dir(), layer);
    if (tail && tail->xsize == p.x1 && tail->ysize == p.y1) {
      tail->next = s;
    } else {
      close();
      head = s;
    }
    tail = s;
  }
  close();
  return out;
}

// Cuts a piece back out of the inner wire's end terminals; false when
// nothing of it is left.
bool trim_at_ends(piece& p, net_typ* shield_net, wire_typ* wire, int layer, int32_t width) {
  shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, p.x1, p.y1, p.x2, p.y2, width, p.dir(), layer);
  s = trim_shield_at_terminal(shield_net, wire, wire->from, s);
  s = trim_shield_at_terminal(shield_net, wire, wire->to, s);
  if (!s) return false;
  p.x1 = s->xpt, p.y1 = s->ypt, p.x2 = s->xsize, p.y2 = s->ysize;
  delete_shape_chain(s, false);
  return p.length() > 0;
}

// The two views of a segment: to its left and to its right as it runs,
// with the sign of the offset towards each.
struct side_views {
  int view[2];
  int sign[2];
};

side_views views_of(int dir) {
  switch (dir) {
    case DIR_E: return {{KEYVIEW_UP, KEYVIEW_DOWN}, {1, -1}};
    case DIR_W: return {{KEYVIEW_DOWN, KEYVIEW_UP}, {-1, 1}};
    case DIR_N: return {{KEYVIEW_LEFT, KEYVIEW_RIGHT}, {-1, 1}};
    default: return {{KEYVIEW_RIGHT, KEYVIEW_LEFT}, {1, -1}};
  }
}

void class_pair_drop_shields(wire_typ* w) {
  if (!w->shield_list) return;
  if (w->shieldKind() == InnerWire) {
    delete_wire_shield(w);
    return;
  }
  free_links(w->shield_list);
  w->shield_list = nullptr;
}

}  // namespace

void class_pair_shield_chain(wire_typ* chain, net_typ* net) {
  for (wire_typ* w = chain; w; w = w->run_link) {
    if (!class_pair_live(w) || !w->shape) continue;
    const int layer = w->shape->zlo;
    const int32_t separation = shield_min_separation_of_wire(w, layer);
    const int32_t min_length = shield_min_length_of_wire(w, layer);
    class_pair_drop_shields(w);
    if (wire_weighted_length(w) < min_length) continue;
    class_pair_shields_for_wire(w, net, separation, min_length, 3 * min_length);
  }
}

void class_pair_shields_for_wire(wire_typ* wire, net_typ* net, int32_t separation, int32_t min_length,
                                 int32_t merge_distance) {
  if (!wire || !wire->shape) {
    report_unexpected_condition(__FILE__, __LINE__, "pwire == NULL || pwire->firstShape() == NULL");
    return;
  }
  const int layer = wire->shape->zlo;
  const int32_t gap = shield_gap_for_wire(wire, layer);
  int32_t width = shield_width_for_wire(wire, layer);
  if (width < 1) width = shield_layer_default_width(layer);
  const int32_t offset = gap + shield_layer_default_width(layer) / 2 + (width + 1) / 2;

  const int kind_before = wire->shieldKind();
  wire->setShieldKind(InnerWire);
  wire_typ* probe = make_shield_loop_wire(wire, net, width);
  if (!probe) {
    wire->setShieldKind(kind_before);
    return;
  }
  builder b{probe, layer, width};

  // Left-hand pieces, then right-hand ones, each in the order along the wire.
  std::vector<piece> sides[2];
  for (shape_typ* d = wire->shape; d; d = d->next) {
    if (!class_pair_orthogonal(d)) continue;
    const bool horizontal = d->dir() == DIR_E || d->dir() == DIR_W;
    const int32_t lo = horizontal ? d->xmin() : d->ymin();
    const int32_t hi = horizontal ? d->xmax() : d->ymax();
    const side_views sv = views_of(d->dir());
    for (int side = 0; side < 2; ++side) {
      const int32_t line = (horizontal ? d->ypt : d->xpt) + sv.sign[side] * offset;
      keyview_typ* seen = find_visible_net_shapes(d, sv.view[side], separation, layer);
      for (keyview_typ* k = seen; k; k = k->next) {
        if (!k->shape || (k->shape->objKind() == OBJ_WIRE && k->shape->wire() == wire)) continue;
        const int32_t a = std::max(k->lo, lo), z = std::min(k->hi, hi);
        if (a >= z) continue;
        const bool forward = d->dir() == DIR_E || d->dir() == DIR_N;
        const int32_t from = forward ? a : z, to = forward ? z : a;
        piece p = horizontal ? piece{from, line, to, line, false} : piece{line, from, line, to, false};
        p.marked = !class_pair_shield_wanted(d, k->shape, 2);
        sides[side].push_back(p);
      }
      free_visible_segments(seen);
    }
  }

  std::vector<shape_typ*> kept;
  for (std::vector<piece>& list : sides) {
    for (piece& p : list)
      if (!p.marked && !trim_at_ends(p, net, wire, layer, width)) p.gone = true;
    merge_along_lines(b, list, merge_distance);
    meet_at_corners(b, list, merge_distance);
    bridge_jogs(b, list, merge_distance);
    for (shape_typ* c : joined_chains(list, layer, width, min_length)) kept.push_back(c);
  }
  detach_first_shield(wire);
  for (shape_typ* chain : kept) {
    std::vector<shape_typ*> one{chain};
    make_loop_wires(one, min_length, net, wire);
  }
  if (!wire->shield_list) {
    wire->setShieldKind(kind_before);
    return;
  }
  make_shield_stubs(wire, nullptr);
}
