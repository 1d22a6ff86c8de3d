// Builders of path, rectangle and terminal shapes and the operations on
// chains of path segments.
#include "database/shapes/shape_chains.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/layers.h"
#include "database/links.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/wire_grid.h"
#include "database/routing/pair_rules.h"
#include "database/shapes/shape_report.h"
#include "database/zones/zone.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "database/undo_hooks.h"

namespace {

// For a path xpt, ypt is the start and xsize, ysize the end point. A dir of 0 asks for the
// direction to be worked out from the points; the box is updated last, when points, width and
// direction are in place.
void fill_path(shape_typ* s, void* owner, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
               int dir, int layer) {
  s->setShapeKind(PATH);
  s->setOwner(owner, objKind);
  s->setBothPoints(x1, y1, x2, y2);
  s->diameter = width;
  s->setLayer(layer);
  if (dir == 0) s->setDirFromPoints();
  else s->setDir(dir);
  s->updateBox();
}

// Here xpt, ypt is the centre and xsize, ysize the width and height, unlike a path, so the helpers
// that compare end points must not be given a rectangle. The centre is summed in 64 bits and
// halved towards zero, 1 and 4 giving 2; the exact edges are kept in the box.
void fill_rect(shape_typ* s, void* owner, int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo,
               int zhi) {
  s->setShapeKind(RECTANGLE);
  s->setOwner(owner, objKind);
  s->setXYpt(static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2),
             static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2));
  s->setXYsize(xhi - xlo, yhi - ylo);
  s->setDir(DIR_N);
  s->diameter = 0;
  s->set(xlo, ylo, xhi, yhi);
  s->setLayers(zlo, zhi);
}

bool zero_length(const shape_typ* s) { return s->xpt == s->xsize && s->ypt == s->ysize; }

bool same_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return x1 == x2 && y1 == y2; }

}  // namespace

// -- builders -------------------------------------------------------------------------

shape_typ* create_path_shape(void* owner, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                             int dir, int layer) {
  shape_typ* s = new_shape();
  fill_path(s, owner, objKind, x1, y1, x2, y2, width, dir, layer);
  return s;
}

shape_typ* create_rect_shape(void* owner, int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int zlo,
                             int zhi) {
  shape_typ* s = new_shape();
  fill_rect(s, owner, objKind, xlo, ylo, xhi, yhi, zlo, zhi);
  return s;
}

// The new gpath is created through owner_list and gets an object kind but a null owner.
gpath_typ* create_path_gpath(gpath_typ** owner_list, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t width, int dir, int layer) {
  gpath_typ* g = new_gpath_in_list(nullptr, owner_list);
  fill_path(g, nullptr, objKind, x1, y1, x2, y2, width, dir, layer);
  return g;
}

gpath_typ* create_rect_gpath(gpath_typ** owner_list, int objKind, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                             int zlo, int zhi) {
  gpath_typ* g = new_gpath_in_list(nullptr, owner_list);
  fill_rect(g, nullptr, objKind, xlo, ylo, xhi, yhi, zlo, zhi);
  return g;
}

shape_typ* add_path_on_layer(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer, int32_t width, int dir,
                             void* owner) {
  // The current layer is not put back, so it stays changed after the call.
  set_current_layer(layer);
  shape_typ* s = create_shape(PATH, OBJ_WIRE, dir, x1, y1, x2, y2, width, 0, 0, 0, 0, owner);
  if (dir == 0) s->setDirFromPoints();
  s->setLayer(layer);
  s->updateBox();
  if (log_level >= 3) {
    out_printf("Add Path z%d (%d %d) (%d %d)\n", layer, x1, y1, x2, y2);
    print_shape_info(s);
  }
  return s;
}

shape_typ* rect_as_paths(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer) {
  // The first corner is repeated so that the fourth shape closes the outline. With x1 < x2 and y1
  // < y2 the chain runs clockwise, up the left side first. The shapes have no owner; the caller
  // takes over the chain.
  const int32_t corners[5][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (int i = 0; i < 4; ++i) {
    shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, corners[i][0], corners[i][1], corners[i + 1][0],
                                     corners[i + 1][1], width, 0, layer);
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  return head;
}

shape_typ* create_octagon_path(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t grow, int32_t width,
                               int layer, bool snap, int32_t extra) {
  const int64_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  const int64_t e = grow;
  // A 45-degree side at distance e from a corner shifts x + y or y - x by e times the root of 2,
  // rounded up so that the side does not come nearer than asked. The extra distance applies to the
  // diagonals only.
  const int64_t X = static_cast<int64_t>(std::ceil(static_cast<double>(e + extra) * kSqrt2));
  int64_t R = xhi + e, T = yhi + e, L = xlo - e, B = ylo - e;
  // U and W are the values of x + y on the upper right and lower left sides, V and H those of y -
  // x on the lower right and upper left. For the single point 0,0 with grow 10 and no extra, X is
  // 15, U 15 and T 10, so the first corner is 5,10 and the second 10,5.
  int64_t U = xhi + yhi + X, V = ylo - X - xhi, W = xlo + ylo - X, H = X + yhi - xlo;
  if (snap) {
    // The sides are snapped and the corners worked out from them, which keeps the diagonals at 45
    // degrees. Upper sides pass 1 and lower sides -1 as the direction; the sums and differences of
    // the diagonals use the y grid.
    auto sx = [layer](int64_t v, int d) { return static_cast<int64_t>(snap_x_to_wire_grid(static_cast<int32_t>(v), layer, 0, d)); };
    auto sy = [layer](int64_t v, int d) { return static_cast<int64_t>(snap_y_to_wire_grid(static_cast<int32_t>(v), layer, 0, d)); };
    R = sx(R, 1), L = sx(L, -1);
    T = sy(T, 1), U = sy(U, 1), H = sy(H, 1);
    B = sy(B, -1), V = sy(V, -1), W = sy(W, -1);
  }
  const int64_t v[8][2] = {{U - T, T}, {R, U - R}, {R, R + V}, {B - V, B},
                           {W - B, B}, {L, W - L}, {L, L + H}, {T - H, T}};
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (int i = 0; i < 8; ++i) {
    const int64_t* a = v[i];
    const int64_t* b = v[(i + 1) % 8];
    shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]),
                                     static_cast<int32_t>(b[0]), static_cast<int32_t>(b[1]), width, 0, layer);
    if (s->dir() == DIR_ALL_ANGLE && trace_output_on) out_printf("### create_octagon_path() created all angle shapes!\n");
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  return head;
}

// -- terminal circles -----------------------------------------------------------------------

shape_typ* create_xyz_term_shape(term_typ* term) {
  // The circle has no extent yet: size_xyz_circle later gives it its box and clears the fixed mark
  // set here. The pointer in the terminal is simply overwritten, so the terminal should not own
  // shapes at this point.
  shape_typ* s = new_shape();
  s->setShapeKind(CIRCLE);
  s->setTerm(term);
  s->setXYpt(term->x, term->y);
  s->setToPoint(term->x, term->y);
  s->setLayers(term->zlo, term->zhi);
  s->setFixed(true);
  term->shape = s;
  return s;
}

namespace {
// Sets the box, the diameter in xsize and the radius in ysize about the present centre; a diameter
// of 0 or less becomes 2. Halving drops the odd unit: a diameter of 7 gives a box 6 wide. The
// shape must be out of the zones when this is called.
void size_xyz_circle(shape_typ* s, int32_t d) {
  if (d <= 0) d = 2;
  s->set(s->xpt - d / 2, s->ypt - d / 2, s->xpt + d / 2, s->ypt + d / 2);
  s->xsize = d;
  s->ysize = d / 2;
  s->diameter = s->xsize;
  s->setFixed(false);
}
}  // namespace

void move_xyz_term_shape(term_typ* term, int32_t diameter, int32_t x, int32_t y) {
  shape_typ* s = term->shape;
  if (term->node() != XYZ || !s || !s->isFixedTermShape()) return;
  // The shape leaves the zones before its box changes and is added again at the end, even if it
  // was not zoned before.
  if (s->zoned()) unzone_shape(s);
  term->x = x;
  term->y = y;
  s->setXYpt(x, y);
  size_xyz_circle(s, diameter);
  zone_add_shape(s);
}

void update_xyz_term_shape(term_typ* term) {
  shape_typ* s = term->shape;
  if (term->node() != XYZ || !s) return;
  if (!term->isVirtualMember() && !s->isFixedTermShape()) return;
  if (s->zoned()) unzone_shape(s);
  // A virtual member never shrinks below its present diameter; any other terminal takes the width
  // of its widest wire. Wires of 8 and 12 give 12, but a virtual member already at 20 stays at 20.
  int32_t d = term->isVirtualMember() ? s->diameter : 0;
  bool any_shapes = false;
  for (link_typ* l = term->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w) continue;
    d = std::max(d, w->width);
    if (w->shape) any_shapes = true;
  }
  // With no wire shape to tie it to a layer, a virtual member goes to the first layer whose
  // layer_flag is set; if there is none it keeps its layers.
  if (term->isVirtualMember() && !any_shapes) {
    for (int layer = 1; layer <= design_layer_count; ++layer) {
      const layer_typ* r = layer_record(layer);
      if (r && r->layer_flag) {
        term->zlo = term->zhi = static_cast<uint8_t>(layer);
        s->setLayer(layer);
        break;
      }
    }
  }
  size_xyz_circle(s, d);
  zone_add_shape(s);
}

// -- chain operations ------------------------------------------------------------------------

shape_typ* last_shape_in_chain(shape_typ* head) {
  if (!head) return nullptr;
  while (head->next) head = head->next;
  return head;
}

const shape_typ* last_shape_in_chain(const shape_typ* head) {
  return last_shape_in_chain(const_cast<shape_typ*>(head));
}

// Null for an empty chain and also for a single shape, which has none before it.
shape_typ* shape_before_last(shape_typ* head) {
  if (!head || !head->next) return nullptr;
  while (head->next->next) head = head->next;
  return head;
}

// For paths only, since it exchanges the start with the end point. The extensions belong to the
// ends, so they change places too; both are read before either is set.
void reverse_shape_in_place(shape_typ* s) {
  s->setBothPoints(s->xsize, s->ysize, s->xpt, s->ypt);
  s->setDir(dir_reverse(s->dir()));
  int lead = s->leadExt(), trail = s->trailExt();
  s->setExtensionIndex1(trail);
  s->setExtensionIndex2(lead);
}

// Works in place with no new shapes. The old head becomes the last shape, which join_path_chains
// relies on to append to it, and any pointer an owner holds to the old head must be replaced by
// the result.
shape_typ* reverse_shape_chain(shape_typ* head) {
  shape_typ* reversed = nullptr;
  while (head) {
    shape_typ* next = head->next;
    reverse_shape_in_place(head);
    head->next = reversed;
    reversed = head;
    head = next;
  }
  return reversed;
}

gpath_typ* reverse_gpath_chain(gpath_typ* head) {
  gpath_typ* reversed = nullptr;
  while (head) {
    gpath_typ* next = head->nextGPath();
    reverse_shape_in_place(head);
    // The two halves of the word change places along with the two ends.
    head->polygon_word = (head->polygon_word >> 16) | (head->polygon_word << 16);
    head->next = reversed;
    reversed = head;
    head = next;
  }
  // Each gpath's object is the one before it in the list, null for the first. The order has just
  // changed, so these links are rebuilt in a second pass.
  gpath_typ* previous = nullptr;
  for (gpath_typ* g = reversed; g; g = g->nextGPath()) {
    g->setObject(previous);
    previous = g;
  }
  return reversed;
}

void reverse_current_chain() {
  shape_builder_state& b = shape_builder();
  shape_typ* old_head = b.head;
  b.head = reverse_shape_chain(b.head);
  // The old head is the new last shape: appending goes on there.
  b.tail = old_head;
}

// Joins where an end of one chain lies exactly on an end of the other, and returns the new head.
// The result may begin with either chain, and one of them may have been turned. With no common end
// it returns null and leaves both as they were.
shape_typ* join_path_chains(shape_typ* a, shape_typ* b) {
  if (!a) return b;
  if (!b) return a;
  shape_typ* a_last = last_shape_in_chain(a);
  shape_typ* b_last = last_shape_in_chain(b);
  // Both start at the same point, so a is turned: a from 0,0 to 10,0 and b from 0,0 to 0,5 become
  // one chain from 10,0 through 0,0 to 0,5.
  if (same_point(a->xpt, a->ypt, b->xpt, b->ypt)) {
    shape_typ* tail = a;  // the old head ends the reversed chain
    shape_typ* head = reverse_shape_chain(a);
    tail->next = b;
    return head;
  }
  if (same_point(a_last->xsize, a_last->ysize, b->xpt, b->ypt)) {
    a_last->next = b;
    return a;
  }
  if (same_point(b_last->xsize, b_last->ysize, a->xpt, a->ypt)) {
    b_last->next = a;
    return b;
  }
  // Both end at the same point: b is turned, so that its old end follows a's.
  if (same_point(a_last->xsize, a_last->ysize, b_last->xsize, b_last->ysize)) {
    a_last->next = reverse_shape_chain(b);
    return a;
  }
  return nullptr;
}

shape_typ* order_path_chain(shape_typ* head) {
  if (!head || !head->next) return head;
  std::vector<shape_typ*> loose;
  for (shape_typ* s = head; s;) {
    shape_typ* next = s->next;
    s->next = nullptr;
    loose.push_back(s);
    s = next;
  }
  // The last shape of the given chain is the seed, and the others are fitted round it, so the
  // direction of the result does not follow that of the input.
  shape_typ* chain = loose.back();
  loose.pop_back();
  bool placed = true;
  while (placed && !loose.empty()) {
    placed = false;
    for (size_t i = 0; i < loose.size() && !placed; ++i) {
      shape_typ* s = loose[i];
      shape_typ* before = nullptr;  // the chain segment ahead of p
      for (shape_typ* p = chain; p && !placed; before = p, p = p->next) {
        // 1: s ends where p starts and goes ahead of it. 2: s starts there, so it is turned first.
        // 3: s ends where p ends, so the whole chain is turned and p then starts at that point. 4:
        // s starts at the chain's end and is appended.
        int how = 0;
        if (same_point(s->xsize, s->ysize, p->xpt, p->ypt)) how = 1;
        else if (same_point(s->xpt, s->ypt, p->xpt, p->ypt)) how = 2;
        else if (same_point(s->xsize, s->ysize, p->xsize, p->ysize)) how = 3;
        else if (!p->next && same_point(s->xpt, s->ypt, p->xsize, p->ysize)) how = 4;
        if (!how) continue;
        if (how == 2) reverse_shape_in_place(s);
        if (how == 3) {
          chain = reverse_shape_chain(chain);
          // Turning the chain has changed which segment is ahead of p, so it is looked up again;
          // without that the new segment would be linked in at the wrong place.
          before = nullptr;
          for (shape_typ* q = chain; q != p; q = q->next) before = q;
        }
        if (how == 4) {
          p->next = s;
        } else {
          s->next = p;
          if (before) before->next = s;
          else chain = s;
        }
        loose.erase(loose.begin() + static_cast<long>(i));
        placed = true;
      }
    }
  }
  return chain;
}

// Drops zero-length segments and fuses neighbours of the same direction and lengthening. The head
// pointer stays valid throughout, so an owner need not be updated.
shape_typ* merge_path_chain(shape_typ* head) {
  shape_typ* p = head;
  while (p && p->next) {
    shape_typ* q = p->next;
    if (zero_length(q)) {
      if (q->zoned()) unzone_shape(q);
      p->next = q->next;
      q->destroy();
      continue;
    }
    // Segments 0,0 to 10,0 and 10,0 to 25,0 become 0,0 to 25,0. Only the end point is taken over,
    // which presumes that q starts where p ends. p does not move on, so a run of several folds
    // into one.
    if (p->dir() == q->dir() && p->lengthen() == q->lengthen()) {
      bool was_zoned = p->zoned();
      if (was_zoned) unzone_shape(p);
      if (q->zoned()) unzone_shape(q);
      p->setXYsize(q->xsize, q->ysize);
      p->refresh();
      p->next = q->next;
      q->destroy();
      if (was_zoned) zone_add_shape(p);
      continue;
    }
    p = q;
  }
  // The loop looks only at successors, so a zero-length head is left over. The owner points at the
  // head, so the next shape's contents move into it and that shape is destroyed instead.
  if (head && head->next && zero_length(head)) {
    shape_typ* q = head->next;
    bool successor_zoned = q->zoned();
    if (head->zoned()) unzone_shape(head);
    if (successor_zoned) unzone_shape(q);
    head->assign(*q);
    q->destroy();
    if (successor_zoned) zone_add_shape(head);
  }
  return head;
}

// Only the shape kind changes; nothing is freed or unlinked here. A fixed wire protects all its
// shapes, while a shape's own fixed mark does not protect it when it has no length.
void mark_wire_shapes_for_removal(link_typ* list) {
  for (link_typ* l = list; l; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || s->objKind() != OBJ_WIRE) continue;
    const wire_typ* w = s->wire();
    if ((!w || !w->fixed()) && (!s->fixed() || zero_length(s))) s->setShapeKind(DELETED_SHAPE);
  }
}

void collect_unfixed_wire(wire_typ* wire, link_typ** list) {
  // The visited mark keeps a wire from being listed twice, so the marks must be clear before a
  // round begins. Fixed wires are marked as well but neither listed nor changed.
  if (wire->visited()) return;
  wire->setVisited(true);
  if (wire->fixed()) return;
  for (shape_typ* s = wire->shape; s; s = s->next) s->setShapeKind(DELETED_SHAPE);
  link_up(list, wire, false);
}

void invert_wire_undoable(wire_typ* wire) {
  if (wire->shape) irtu_WireInvert(wire);
}

// -- offset chains ---------------------------------------------------------------------------------

namespace {

// A line at a constant x, y, y - x or x + y, or a general line.
struct offset_line {
  int kind;  // 1 x = c, 2 y = c, 5 y - x = c, 6 x + y = c, 0 general
  int64_t c;
  // The point is set only for a general line; the other kinds are placed by c alone.
  double px, py, dx, dy;
};

// 14.14 becomes 15 and -14.14 becomes -15, so rounding never brings a diagonal nearer than its
// offset.
int64_t away_from_zero(double v) { return static_cast<int64_t>(v < 0 ? std::floor(v) : std::ceil(v)); }

// The unit normal of a segment on the side of the given handedness
// (+1: to the left of travel, -1: to the right).
offset_line offset_line_of(const shape_typ* s, int hand, int32_t offset) {
  double dx = static_cast<double>(s->xsize) - s->xpt, dy = static_cast<double>(s->ysize) - s->ypt;
  // A normal that is not yet of unit length; the four regular kinds use only its sign. A segment
  // going north at x 100 has a negative nx for hand +1, so offset 10 gives the line x = 90, on its
  // left.
  double nx = -dy * hand, ny = dx * hand;
  offset_line l{0, 0, 0, 0, dx, dy};
  switch (dir_class(s->dir())) {
    case 1:
      l.kind = 1;
      l.c = s->xpt + (nx > 0 ? offset : -offset);
      return l;
    case 2:
      l.kind = 2;
      l.c = s->ypt + (ny > 0 ? offset : -offset);
      return l;
    case 5: {
      // y - x grows towards the normal (-1, 1).
      int64_t shift = away_from_zero(offset * kSqrt2);
      l.kind = 5;
      l.c = static_cast<int64_t>(s->ypt) - s->xpt + ((ny - nx) > 0 ? shift : -shift);
      return l;
    }
    case 6: {
      int64_t shift = away_from_zero(offset * kSqrt2);
      l.kind = 6;
      l.c = static_cast<int64_t>(s->xpt) + s->ypt + ((nx + ny) > 0 ? shift : -shift);
      return l;
    }
    default: {
      double len = std::sqrt(dx * dx + dy * dy);
      // A segment of no length would divide by zero; with the length taken as 1 its line runs
      // through its own point.
      if (len == 0) len = 1;
      l.px = s->xpt + nx / len * offset;
      l.py = s->ypt + ny / len * offset;
      return l;
    }
  }
}

// The point of the line nearest to (x, y).
void project(const offset_line& l, int32_t x, int32_t y, int32_t& ox, int32_t& oy) {
  switch (l.kind) {
    case 1: ox = static_cast<int32_t>(l.c), oy = y; return;
    case 2: ox = x, oy = static_cast<int32_t>(l.c); return;
    case 5: {
      // The sum x + y does not change along the normal of this line, so with c it fixes the foot
      // point. Halving an odd value drops the half: 3,4 onto y - x = 0 gives 3,3.
      int64_t t = static_cast<int64_t>(x) + y;
      ox = static_cast<int32_t>((t - l.c) / 2), oy = static_cast<int32_t>((t + l.c) / 2);
      return;
    }
    case 6: {
      int64_t t = static_cast<int64_t>(y) - x;
      ox = static_cast<int32_t>((l.c - t) / 2), oy = static_cast<int32_t>((l.c + t) / 2);
      return;
    }
    default: {
      double len2 = l.dx * l.dx + l.dy * l.dy;
      double u = len2 > 0 ? ((x - l.px) * l.dx + (y - l.py) * l.dy) / len2 : 0;
      ox = static_cast<int32_t>(l.px + u * l.dx), oy = static_cast<int32_t>(l.py + u * l.dy);
      return;
    }
  }
}

// The general form a x + b y = c of a line.
void general(const offset_line& l, double& a, double& b, double& c) {
  switch (l.kind) {
    case 1: a = 1, b = 0, c = static_cast<double>(l.c); return;
    case 2: a = 0, b = 1, c = static_cast<double>(l.c); return;
    case 5: a = -1, b = 1, c = static_cast<double>(l.c); return;
    case 6: a = 1, b = 1, c = static_cast<double>(l.c); return;
    default: a = l.dy, b = -l.dx, c = l.dy * l.px - l.dx * l.py; return;
  }
}

bool intersect(const offset_line& p, const offset_line& q, int32_t& x, int32_t& y) {
  // Two diagonals that cross are solved in whole numbers: y - x = 2 and x + y = 10 meet at 4,6.
  if (p.kind == 5 && q.kind == 6) {
    x = static_cast<int32_t>((q.c - p.c) / 2), y = static_cast<int32_t>((p.c + q.c) / 2);
    return true;
  }
  if (p.kind == 6 && q.kind == 5) return intersect(q, p, x, y);
  double a1, b1, c1, a2, b2, c2;
  general(p, a1, b1, c1);
  general(q, a2, b2, c2);
  double det = a1 * b2 - a2 * b1;
  // Two lines of the same regular kind give exactly 0. offset_side then falls back to projecting
  // the segment's end.
  if (det == 0) return false;
  x = static_cast<int32_t>((c1 * b2 - c2 * b1) / det);
  y = static_cast<int32_t>((a1 * c2 - a2 * c1) / det);
  return true;
}

// Moves a joint onto the wire grid along the segment's travel: a horizontal segment changes only
// x, a vertical one only y, so both stay straight. A diagonal changes both.
void snap_joint(int32_t& x, int32_t& y, const shape_typ* s) {
  const int layer = s->zlo;
  const int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
  const int c = dir_class(s->dir());
  if (c != 2) y = snap_y_to_wire_grid(y, layer, 0, dy > 0 ? 1 : -1);
  if (c != 1) x = snap_x_to_wire_grid(x, layer, 0, dx > 0 ? 1 : -1);
}

// Builds the chain parallel to the source, each segment ending where its offset line crosses that
// of the next. The path 0,0 to 100,0 to 100,50 with offset 10 on the left gives the lines y = 10
// and x = 90, and so 0,10 to 90,10 to 90,50.
shape_typ* offset_side(shape_typ* chain, int32_t width, int32_t offset, int hand, int32_t sx, int32_t sy) {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  std::vector<shape_typ*> sources;
  int32_t x = sx, y = sy;
  for (shape_typ* s = chain; s; s = s->next) {
    offset_line line = offset_line_of(s, hand, offset);
    // A diagonal start point lies a rounded step off its side; the first
    // offset line goes through it, so that the first segment keeps its
    // 45-degree direction.
    if (s == chain && line.kind == 5) line.c = static_cast<int64_t>(sy) - sx;
    if (s == chain && line.kind == 6) line.c = static_cast<int64_t>(sx) + sy;
    int32_t ex, ey;
    if (s->next) {
      offset_line following = offset_line_of(s->next, hand, offset);
      if (!intersect(line, following, ex, ey)) project(line, s->xsize, s->ysize, ex, ey);
      if (s->next->joint_mark && dp_snap_to_grid_on) snap_joint(ex, ey, s);
    } else {
      project(line, s->xsize, s->ysize, ex, ey);
    }
    shape_typ* o = create_path_shape(s->p_object, OBJ_WIRE, x, y, ex, ey, width, 0, s->zlo);
    o->setLayers(s->zlo, s->zhi);
    o->setLengthen(s->lengthen());
    if (tail) tail->next = o;
    else head = o;
    tail = o;
    // Kept in step with the new segments, so that each can be compared with its source by index
    // below.
    sources.push_back(s);
    x = ex, y = ey;
  }
  // Segments that turned against their source are dropped; their
  // neighbours meet where their centre lines cross.
  std::vector<shape_typ*> kept;
  std::vector<shape_typ*> made;
  // Gathered before any segment is destroyed, so that the walk does not depend on the next pointer
  // of one that is gone.
  for (shape_typ* o = head; o; o = o->next) made.push_back(o);
  for (size_t i = 0; i < made.size(); ++i) {
    shape_typ* o = made[i];
    // The direction was worked out from the new points, so it differs from the source when the
    // offset has used up the segment. With a step of 15 between two opposite runs and offset 10 on
    // the inside, the step would run from y 10 back to y 5.
    if (!o->isDeleted() && o->dir() == sources[i]->dir()) {
      kept.push_back(o);
      continue;
    }
    shape_typ* before = kept.empty() ? nullptr : kept.back();
    shape_typ* after = i + 1 < made.size() ? made[i + 1] : nullptr;
    if (before && after) {
      int32_t mx, my;
      if (segment_intersection(before, after, mx, my) != 0) {
        before->setPoints(before->xpt, before->ypt, mx, my);
        after->setPoints(mx, my, after->xsize, after->ysize);
      } else {
        // The neighbours do not cross, as when they are parallel. The turned segment stays, for
        // without it the chain would have a gap.
        kept.push_back(o);
        continue;
      }
    }
    o->destroy();
  }
  shape_typ* result = nullptr;
  shape_typ* last = nullptr;
  for (shape_typ* o : kept) {
    // Moving the joints can leave a segment with no length, so this is tested only now. If nothing
    // survives, the result is null.
    if (o->isDeleted() || zero_length(o)) {
      o->destroy();
      continue;
    }
    o->next = nullptr;
    if (last) last->next = o;
    else result = o;
    last = o;
  }
  return result;
}

}  // namespace

void offset_path_chains(shape_typ* chain, int32_t width, int32_t offset, shape_typ** out_a, shape_typ** out_b) {
  *out_a = *out_b = nullptr;
  if (!chain) return;
  const int32_t x = chain->xpt, y = chain->ypt;
  int32_t ax = x, ay = y, bx = x, by = y;
  // Side a: larger x for a vertical first shape, larger y for a horizontal
  // one, smaller x and larger y for NE and SW, smaller x and smaller y for SE
  // and NW.
  const int32_t d = static_cast<int32_t>(std::ceil(offset * kInvSqrt2));
  // The direction from the chain's start to side a, needed further down only for its sign.
  double ox = 0, oy = 0;
  switch (dir_class(chain->dir())) {
    case 1: ax += offset, bx -= offset, ox = 1; break;
    // Offset 10 steps 8 in each axis, 7.07 rounded up, so a chain from 0,0 starts side a at -8,8,
    // where y - x is 16. The rounded offset line would have 15, which is why offset_side puts its
    // first diagonal through the start point.
    case 2: ay += offset, by -= offset, oy = 1; break;
    case 5: ax -= d, ay += d, bx += d, by -= d, ox = -1, oy = 1; break;
    case 6: ax -= d, ay -= d, bx += d, by += d, ox = -1, oy = -1; break;
    default: {
      double dx = static_cast<double>(chain->xsize) - x, dy = static_cast<double>(chain->ysize) - y;
      double len = std::sqrt(dx * dx + dy * dy);
      if (len == 0) len = 1;
      ox = -dy / len, oy = dx / len;
      ax = static_cast<int32_t>(x + ox * offset), ay = static_cast<int32_t>(y + oy * offset);
      bx = static_cast<int32_t>(x - ox * offset), by = static_cast<int32_t>(y - oy * offset);
      break;
    }
  }
  // Which hand of the travel direction side a is on.
  const double tx = static_cast<double>(chain->xsize) - x, ty = static_cast<double>(chain->ysize) - y;
  // Side a is chosen by the axes and not by the travel, so the cross product tells which hand it
  // is. A first shape going north has side a at larger x, which gives a negative product and so
  // the right hand; the same shape going south gives the left.
  const int hand = tx * oy - ty * ox > 0 ? 1 : -1;
  *out_a = offset_side(chain, width, offset, hand, ax, ay);
  *out_b = offset_side(chain, width, offset, -hand, bx, by);
}

// -- named layer references -----------------------------------------------------------------------

void resolve_shape_layers(shape_typ* s, int* lo, int* hi, bool mirror) {
  if (mirror && load_phase < 2) return;
  const int n = design_layer_count;
  // A zlo of 0 means that zhi holds the number of a layer reference and not a layer. One that
  // cannot be resolved is left as it is and does not widen the range below; once resolved, a
  // further call only widens the range.
  if (s->zlo == 0) {
    if (const layer_reference* r = find_layer_reference(s->zhi)) {
      if (r->layer >= 1 && r->layer <= n) {
        s->setLayer(r->layer);
      } else if (r->name && strings_equal(r->name, "signal", false)) {
        s->setLayers(1, n);
      } else if (mirror && r->mirror_layer >= 1 && n - r->mirror_layer + 1 >= 1 && n - r->mirror_layer + 1 <= n) {
        // The mirror layer is counted from the other side of the board: with 6 layers, mirror
        // layer 2 becomes layer 5.
        s->setLayer(n - r->mirror_layer + 1);
      }
    }
  }
  if (s->zlo >= 1) {
    // The range is widened and never reset, so one pair of variables can gather many shapes; the
    // caller must give them starting values. Either pointer may be null.
    if (lo) *lo = std::min(*lo, static_cast<int>(s->zlo));
    if (hi) *hi = std::max(*hi, static_cast<int>(s->zhi));
  }
}

// Answers without changing the shape. A reference that has only a mirror layer does not count as
// resolved.
bool layer_ref_is_resolved(const shape_typ* s) {
  if (s->zlo != 0) return true;
  const layer_reference* r = find_layer_reference(s->zhi);
  if (!r) return false;
  return (r->layer >= 1 && r->layer <= design_layer_count) || (r->name && strings_equal(r->name, "signal", false));
}

shape_typ* copy_shape_list(const shape_typ* chain) {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (const shape_typ* s = chain; s; s = s->next) {
    shape_typ* c = new_shape(s);
    // The link copied from the source would lead back into the old chain, so it is cut. The copy
    // itself has not been added to any zone, so the zoned mark must not come along with it.
    c->next = nullptr;
    c->setZoned(false);
    if (tail) tail->next = c;
    else head = c;
    tail = c;
  }
  return head;
}
