// The level push engine.
#include "route/push/level_push.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "checks/wire_shapes.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_release.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

// Finds the wire segments in the way of a box, computes where each must go and pushes them aside,
// working recursively so that wires further out give way first. The entry functions fill this
// shared context, build a starting box and call level_push, which runs level_step. Each level
// scans the route index, filters and orders what it finds, and takes the area swept by a moved
// segment as the box of the next level. Pushes cannot be nested or run in parallel, since they
// share this context. Fields the entry functions do not set, such as strict, whole_box and
// pushed_terminal, keep whatever value they last had.
level_push_context level_push_state;

namespace {

// This value, max_pushtime, smooth_jumping and push_mode are only kept here for their getters; the
// level push below does not read them.
int push_flag = 1;
int max_pushtime = 100;
int smooth_jumping = 0;
bool push_mode = false;
bool push_shape_on = true;
// Zero or less makes level_push_rectangle fall back to 16; the other entry functions set their
// limits without it.
int shove_depth_limit = 0;
bool push_interactive = false;
// Both lists belong to the caller, and null means that nothing is recorded.
std::vector<wire_typ*>* journal = nullptr;
std::vector<term_typ*>* via_journal = nullptr;

// A wire the push deleted leaves the journal: its reader would look into
// freed memory, or into another wire the pool made there since.
void forget_freed_journal_wire(const wire_typ* w) {
  if (journal) journal->erase(std::remove(journal->begin(), journal->end(), w), journal->end());
}

// The region's coordinates mean something only while this is true; a reset clears the flag and
// leaves the old box in place.
bool region_set = false;
box_typ region;

using visited_set = std::unordered_set<const shape_typ*>;

constexpr int kPushArea = OBJ_PENALTY;  // owner kind of the push area
// The 51st neighbour makes the scan fail, and with it the push.
constexpr size_t kMaxNeighbours = 50;

bool along_north_south(int d) { return d == DIR_N || d == DIR_S; }

// The clearance the target must keep from what the box stands for: the
// box's owner (a wire, a terminal) or, for a push area, a shape like the
// target itself.
int32_t clearance_between(shape_typ* box, shape_typ* target, int layer) {
  if (box->objKind() == kPushArea || box->objKind() == OBJ_NONE) return objects_conflict(target, target, layer);
  return objects_conflict(box, target, layer);
}

// Returns the lowest layer both shapes occupy: spans 1 to 3 and 2 to 4 give 2, while 1 to 1 and 2
// to 2 give lo 2 above hi 1 and so -1.
int common_layer(const shape_typ* a, const shape_typ* b) {
  const int lo = std::max(a->zlo, b->zlo), hi = std::min(a->zhi, b->zhi);
  return lo <= hi ? lo : -1;
}

bool is_keepout_kind(int k) {
  return k == OBJ_KEEPOUT || k == OBJ_BEND_KEEPOUT || k == OBJ_WIRE_KEEPOUT || k == OBJ_H_KEEPOUT ||
         k == OBJ_V_KEEPOUT || k == OBJ_ELONGATE_KEEPOUT || k == OBJ_ELONGATE_KEEPOUT_2;
}

// The shapes of the route index that the box comes closer to than their
// clearance, on the box's layers.
bool scan_neighbours(shape_typ* box, shape_typ* owner, std::vector<shape_typ*>* out) {
  // The search window is widened by the largest clearance in the design, so a shape that needs
  // that much room is found even when it lies outside the box. The exact clearance is tested per
  // shape further down.
  const int32_t reach = design_largest_clearance() + 1;
  ZoneSearch* z = zone_search_begin(box->xlo - reach, box->ylo - reach, box->xhi + reach, box->yhi + reach, box->zlo,
                                    box->zhi, 0, 0, false, route_zone_index());
  bool ok = true;
  while (shape_typ* s = zone_search_next(z)) {
    // A fixed-marked shape (a zero-size junction point, a shape the router
    // hides for an attempt) is no copper the push has to clear, just as the
    // shove test that approved the push passed it over.
    if (s == owner || s == box || s->isDeleted() || s->isFixedTermShape()) continue;
    const int layer = common_layer(box, s);
    if (layer < 0) continue;
    const int k = s->objKind();
    if (k != OBJ_WIRE && k != OBJ_TERM && k != OBJ_VIA_KEEPOUT && !is_keepout_kind(k)) continue;
    if (std::find(out->begin(), out->end(), s) != out->end()) continue;
    const int32_t c = clearance_between(owner ? owner : box, s, layer);
    const int32_t gap = box_gap(*box, *s);
    // The second half matters for a negative clearance: with c at -5 and a gap of -2 the first
    // test fails, yet the boxes overlap and the shape still counts.
    if (!(gap < c || (c <= 0 && gap < 0))) continue;
    // A piece of a poured area is cut round what stands in it: its box
    // says little of where its copper is, so it is in the way only where
    // the check finds the two in conflict.
    if (s->polygonShape() && k == OBJ_TERM && !wires_conflict(box, s, layer, layer)) continue;
    out->push_back(s);
    if (out->size() > kMaxNeighbours) {
      // Leaves the loop instead of returning, so that the search is released on this path too.
      ok = false;
      break;
    }
  }
  z->release();
  return ok;
}

// Null stands for no net. An owner without one matches no candidate's net, so the wires it meets
// are treated as foreign.
net_typ* owner_net(const shape_typ* s) {
  if (!s || !s->canHaveNet()) return nullptr;
  return s->getNet();
}

// Whether a shape lies wholly on the side the push comes from of the box.
bool behind(const shape_typ* s, const box_typ& b, int d) {
  switch (d) {
    case DIR_N: return s->yhi <= b.ylo;
    case DIR_S: return s->ylo >= b.yhi;
    case DIR_E: return s->xhi <= b.xlo;
    default: return s->xlo >= b.xhi;
  }
}

// Whether a shape reaches past the box in the push direction.
bool reaches_beyond(const shape_typ* s, const box_typ& b, int d) {
  switch (d) {
    case DIR_N: return s->yhi > b.yhi;
    case DIR_S: return s->ylo < b.ylo;
    case DIR_E: return s->xhi > b.xhi;
    default: return s->xlo < b.xlo;
  }
}

// The overlap of two shapes across the push.
int32_t overlap_across(const shape_typ* a, const shape_typ* b, int d) {
  // Negative when the two are apart across the push: x ranges 0 to 100 and 80 to 200 overlap by
  // 20, while 0 to 100 and 130 to 200 give -30.
  if (along_north_south(d)) return std::min(a->xhi, b->xhi) - std::max(a->xlo, b->xlo);
  return std::min(a->yhi, b->yhi) - std::max(a->ylo, b->ylo);
}

bool shares_end(const wire_typ* a, const wire_typ* b) {
  return a->from == b->from || a->from == b->to || a->to == b->from || a->to == b->to;
}

// 1 keep, 0 drop, -1 the push fails.
int select_candidate(shape_typ* s, shape_typ* owner, int depth, const visited_set& visited) {
  // The order of the tests decides the outcome. A shape that is not in the way must be dropped
  // before a later test can end the push because of it; a fixed wire behind the origin box, for
  // example, gives 0 and not -1.
  level_push_context& c = level_push_state;
  if (s == owner) return 0;
  // The other shapes of the pushing terminal are not in its way.
  if (owner && owner->objKind() == OBJ_TERM && s->objKind() == OBJ_TERM && s->p_object == owner->p_object) return 0;
  // A via keepout concerns vias only: it stops a push made by a via and is passed over for other
  // owners.
  if (s->objKind() == OBJ_VIA_KEEPOUT)
    return owner && owner->objKind() == OBJ_TERM && owner->term() && owner->term()->isVia() ? -1 : 0;
  // Shapes in the set are being pushed by an outer level or were excluded by the entry function;
  // taking them again could send the recursion round in a circle.
  if (visited.count(s)) return 0;
  if (c.strict && owner && owner->objKind() != OBJ_WIRE && overlap_across(owner, s, c.direction) <= s->diameter)
    return 0;
  net_typ* n = owner_net(s);
  if (!n) return -1;
  // The net given by the caller counts at the first level only, because deeper down the pusher is
  // the wire segment that was itself displaced.
  net_typ* pusher = depth == 0 && c.pushing_net ? c.pushing_net : owner_net(owner);
  // Copper of the same net is normally no obstacle. The exception is a segment of another wire
  // that shares no end with the pushing wire and runs beside it for more than its own width.
  if (n == pusher) {
    if (s->objKind() != OBJ_WIRE || !owner || owner->objKind() != OBJ_WIRE) return 0;
    wire_typ* a = owner->wire();
    wire_typ* b = s->wire();
    if (a == b || shares_end(a, b) || overlap_across(owner, s, c.direction) <= s->diameter) return 0;
  }
  if (s->objKind() == OBJ_TERM) {
    // Terminals are never moved by the level push: in the way of the push
    // they end it, unless they lie behind where the push comes from.
    if (c.terminal_wire_mode) return -1;
    if (c.origin_box && !reaches_beyond(s, *c.origin_box, c.direction)) return 0;
    return -1;
  }
  if (s->objKind() != OBJ_WIRE) return -1;
  wire_typ* w = s->wire();
  if (!w) return -1;
  if (c.origin_box && behind(s, *c.origin_box, c.direction)) return 0;
  if (owner && owner->objKind() == OBJ_WIRE) {
    // A segment whose line lies behind the pushing segment's line is not in its path: pushing
    // north from a line at y 100, one at y 80 is dropped and one at y 100 stays.
    const bool back = c.direction == DIR_N   ? s->ypt < owner->ypt
                      : c.direction == DIR_S ? s->ypt > owner->ypt
                      : c.direction == DIR_E ? s->xpt < owner->xpt
                                             : s->xpt > owner->xpt;
    if (back) return 0;
  }
  // Such a wire is in conflict and cannot give way, so the whole push fails; dropping it would
  // leave the conflict standing.
  if (w->fixed() || s->fixed() || (w->attributes & (wire_attr::kJumper | wire_attr::kFix | wire_attr::kProtect)) ||
      w->shieldKind() == ShieldLoop || w->shieldKind() == InnerWire || (w->net() && (w->net()->flags & net_flags::kSkip)))
    return -1;
  if (!s->isPath()) return -1;
  const int sd = s->dir();
  // Only the four orthogonal directions, which end at DIR_W, can be rebuilt with the square jogs
  // of move_segment.
  if (sd > DIR_W) return -1;
  if (s->xpt == s->xsize && s->ypt == s->ysize) return 0;
  // A segment running along the push would only slide on its own line, so it is left where it is.
  if (along_north_south(sd) == along_north_south(c.direction)) return 0;
  if (const term_typ* t = c.pushed_terminal) {
    // The given centre replaces the terminal's own as the dividing line. A segment exactly on that
    // line does not count as near and is still pushed.
    const int32_t cx = c.near_centre_given ? c.near_centre_x : t->x;
    const int32_t cy = c.near_centre_given ? c.near_centre_y : t->y;
    const bool near_side = c.direction == DIR_N   ? s->ypt < cy
                           : c.direction == DIR_S ? s->ypt > cy
                           : c.direction == DIR_E ? s->xpt < cx
                                                  : s->xpt > cx;
    if (near_side) return 0;
  }
  return 1;
}

// Smaller keys come first, hence the negated edges for north and east: lower edges at 300 and 100
// give -300 and -100, so the one at 300 leads. Anything but a wire sorts last.
int order_key(const shape_typ* s, int d) {
  if (s->objKind() != OBJ_WIRE) return INT_MAX;
  switch (d) {
    case DIR_N: return -s->ylo;
    case DIR_S: return s->yhi;
    case DIR_E: return -s->xlo;
    default: return s->xhi;
  }
}

// Orders the candidates (the one farthest along the push first) and drops
// those that a later one shadows: pushing the later one moves them anyway.
void order_candidates(std::vector<shape_typ*>& list, const shape_typ* box, int d) {
  std::stable_sort(list.begin(), list.end(),
                   [d](const shape_typ* a, const shape_typ* b) { return order_key(a, d) < order_key(b, d); });
  const bool ns = along_north_south(d);
  // Stretches are compared only inside the box: with a box from 0 to 100, wires spanning -500 to
  // 900 and -20 to 130 both clip to 0 to 100 and count as equal.
  auto clip_lo = [&](const shape_typ* s) { return ns ? std::max(s->xlo, box->xlo) : std::max(s->ylo, box->ylo); };
  auto clip_hi = [&](const shape_typ* s) { return ns ? std::min(s->xhi, box->xhi) : std::min(s->yhi, box->yhi); };
  std::vector<shape_typ*> kept;
  for (size_t i = 0; i < list.size(); ++i) {
    shape_typ* e = list[i];
    bool shadowed = false;
    for (size_t j = i + 1; j < list.size() && !shadowed; ++j) {
      const shape_typ* l = list[j];
      if (l->objKind() != OBJ_WIRE || e->objKind() != OBJ_WIRE) continue;
      if (clip_lo(e) > clip_lo(l) || clip_hi(e) < clip_hi(l)) continue;
      switch (d) {
        case DIR_N: shadowed = l->ylo < e->yhi; break;
        case DIR_S: shadowed = l->yhi > e->ylo; break;
        case DIR_E: shadowed = l->xlo < e->xhi; break;
        default: shadowed = l->xhi > e->xlo; break;
      }
    }
    if (!shadowed) kept.push_back(e);
  }
  list.swap(kept);
}

// Falls back to the design bounds when the board outline has no width or no height.
design_box board_bounds() {
  if (pcb_boundary.xlo < pcb_boundary.xhi && pcb_boundary.ylo < pcb_boundary.yhi) return pcb_boundary;
  return design_bounds;
}

bool inside_board(int32_t x, int32_t y) {
  const design_box b = board_bounds();
  // Without usable bounds there is nothing to test against, so every point passes.
  if (b.xlo >= b.xhi || b.ylo >= b.yhi) return true;
  return x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi;
}

// Replaces the segment by the pieces that carry its stretch over [a, b]
// (across the push) onto the new line: before, jog out, moved stretch, jog
// back, after; zero-length pieces are left out.
void move_segment(shape_typ* seg, const shape_typ* to, std::vector<wire_typ*>* moved) {
  // The path begins and ends at the segment's old end points, so the segments before and after it
  // stay connected whatever stretch is moved.
  const int d = level_push_state.direction;
  const bool ns = along_north_south(d);
  const int32_t x0 = seg->xpt, y0 = seg->ypt, x1 = seg->xsize, y1 = seg->ysize;
  struct piece {
    int32_t x1, y1, x2, y2;
  };
  std::vector<piece> pieces;
  if (ns) {
    const int32_t Y = to->ypt;
    int32_t a = std::min(to->xpt, to->xsize), b = std::max(to->xpt, to->xsize);
    if (x0 > x1) std::swap(a, b);  // along the segment's own direction
    // A segment from (0,0) to (100,0) moved to Y 20 over 30 to 60 becomes (0,0), (30,0), (30,20),
    // (60,20), (60,0), (100,0). If the stretch starts at the segment's own start, the first piece
    // has no length and is removed below.
    pieces = {{x0, y0, a, y0}, {a, y0, a, Y}, {a, Y, b, Y}, {b, Y, b, y1}, {b, y1, x1, y1}};
  } else {
    const int32_t X = to->xpt;
    int32_t a = std::min(to->ypt, to->ysize), b = std::max(to->ypt, to->ysize);
    if (y0 > y1) std::swap(a, b);
    pieces = {{x0, y0, x0, a}, {x0, a, X, a}, {X, a, X, b}, {X, b, x1, b}, {x1, b, x1, y1}};
  }
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [](const piece& p) { return p.x1 == p.x2 && p.y1 == p.y2; }),
               pieces.end());
  if (pieces.empty()) return;
  wire_typ* w = seg->wire();
  // The segment leaves the route index before its points change; lay_path_over_segment puts it
  // back together with the new pieces.
  irtu_UnzoneShape(seg);
  // Dropping zero-length pieces does not break the chain, so the first start point followed by
  // each end point describes the whole path.
  std::vector<std::pair<int32_t, int32_t>> points{{pieces[0].x1, pieces[0].y1}};
  for (const piece& p : pieces) points.emplace_back(p.x2, p.y2);
  shape_typ* before = nullptr;
  // Finds the predecessor by walking from the head of the wire; it stays null when the segment is
  // the first one.
  for (shape_typ* s = w ? w->shape : nullptr; s && s != seg; s = s->next) before = s;
  lay_path_over_segment(seg, before, points, push_interactive);
  if (w && std::find(moved->begin(), moved->end(), w) == moved->end()) moved->push_back(w);
}

// The wire's collinear segments are merged after its moves.
void finish_moved_wire(wire_typ* w) {
  if (!w || w->state() == WIRE_DELETED || !w->shape) return;
  unspike_zoned_wires(w->shape);
}

// A candidate is moved only after the recursion has cleared the area it will sweep, so the
// farthest wires move first. A failure returns at once and leaves earlier moves in place, so after
// -1 the caller must roll back a real push.
int level_step(shape_typ* box, shape_typ* owner, int depth, visited_set& visited, std::vector<wire_typ*>* moved) {
  level_push_context& c = level_push_state;
  if (depth > c.depth_limit) return -1;
  // Counts this scan as a level even if it finds nothing to push, so an unobstructed push ends
  // with 1.
  c.deepest = std::max(c.deepest, depth + 1);
  std::vector<shape_typ*> neighbours;
  if (!scan_neighbours(box, owner, &neighbours)) return -1;
  std::vector<shape_typ*> candidates;
  for (shape_typ* s : neighbours) {
    const int r = select_candidate(s, owner, depth, visited);
    if (r < 0) return -1;
    if (r > 0) candidates.push_back(s);
  }
  order_candidates(candidates, box, c.direction);
  if (depth == 0 && c.origin_object) {
    // The origin is pushed even if the scan or the filter left it out, and it must be the only
    // candidate at the first level.
    if (std::find(candidates.begin(), candidates.end(), c.origin_object) == candidates.end())
      candidates.push_back(c.origin_object);
    if (candidates.size() > 1) return -1;
  }
  for (shape_typ* s : candidates) {
    // Moves made for an earlier candidate may have taken this one out of the index, so it is
    // checked again here and before its own move.
    if (!s->zoned()) continue;
    visited.insert(s);
    shape_typ out;
    if (level_expel(&out, box, s) < 0) return -1;
    if (level_step(&out, s, depth + 1, visited, moved) < 0) return -1;
    // The set holds only the chain being pushed at the moment, so the segment is released again
    // for the candidates that follow.
    visited.erase(s);
    // A test leaves the wires in place, so later candidates are measured against the old
    // positions.
    if (!c.test_only && s->objKind() == OBJ_WIRE && s->zoned()) move_segment(s, &out, moved);
  }
  return 0;
}

// Wires are merged only once the recursion has ended, because until then its levels still hold
// pointers to their segments. Wires already moved are tidied and journalled after a failure too.
int level_push(shape_typ* box, shape_typ* owner, int depth, visited_set& visited) {
  if (!push_shape_on) return -1;
  std::vector<wire_typ*> moved;
  const int r = level_step(box, owner, depth, visited, &moved);
  for (wire_typ* w : moved) {
    finish_moved_wire(w);
    level_push_journal_note(w);
  }
  return r < 0 ? -1 : 0;
}

// The half of the box on the push side.
void cut_to_push_half(shape_typ* s, int d) {
  switch (d) {
    case DIR_N: s->ylo = (s->ylo + s->yhi) / 2; break;
    case DIR_S: s->yhi = (s->ylo + s->yhi) / 2; break;
    case DIR_E: s->xlo = (s->xlo + s->xhi) / 2; break;
    default: s->xhi = (s->xlo + s->xhi) / 2; break;
  }
}

}  // namespace

// Besides the new centre line, out receives the box swept on the way there, which is what the next
// level scans. The direction must already be in the context.
int level_expel(shape_typ* out, shape_typ* box, shape_typ* target) {
  *out = *box;
  out->next = nullptr;
  out->setZoned(false);
  const int d = level_push_state.direction;
  if (target->objKind() == kPushArea) {
    // Grows the starting area by the wire width ahead and to both sides, from its middle onwards:
    // x 0 to 100, y 0 to 40, width 10, north gives x -10 to 110, y 20 to 50.
    const int32_t w = target->diameter;
    switch (d) {
      case DIR_N: out->set(box->xlo - w, (box->ylo + box->yhi) / 2, box->xhi + w, box->yhi + w); break;
      case DIR_S: out->set(box->xlo - w, box->ylo - w, box->xhi + w, (box->ylo + box->yhi) / 2); break;
      case DIR_E: out->set((box->xlo + box->xhi) / 2, box->ylo - w, box->xhi + w, box->yhi + w); break;
      default: out->set(box->xlo - w, box->ylo - w, (box->xlo + box->xhi) / 2, box->yhi + w); break;
    }
    return 0;
  }
  if (target->objKind() != OBJ_WIRE) {
    if (target->objKind() != OBJ_TERM) out_printf("wrong object to expell.\n");
    // Terminals stay where they are; a level never expels one.
    return -1;
  }
  wire_typ* w = target->wire();
  // Repeats part of the filter, because level_step can add the origin object without passing it
  // through select_candidate.
  if (!w || (w->attributes & wire_attr::kJumper) || w->fixed() || w->shieldKind() == ShieldLoop ||
      w->shieldKind() == InnerWire)
    return -1;
  const int layer = target->zlo;
  const int32_t width = target->diameter, h = width / 2;
  // Distance from the box edge to the new centre line. With clearance 8 and width 10, h is 5 and b
  // is 13: a box top at 100 puts the line at 113 before snapping and its lower edge at 108, which
  // is 8 clear.
  const int32_t b = box->objKind() == kPushArea ? h : clearance_between(box, target, layer) + h;
  int32_t nx1, ny1, nx2, ny2;
  if (along_north_south(d)) {
    // The moved stretch covers the box plus that distance on both sides but is cut at the
    // segment's ends, so no jog lands beyond them.
    const int32_t lo = std::max(target->xmin(), snap_x_to_wire_grid(box->xlo - b, layer, width, -1));
    const int32_t hi = std::min(snap_x_to_wire_grid(box->xhi + b, layer, width, 1), target->xmax());
    const int32_t y = d == DIR_N ? snap_y_to_wire_grid(box->yhi + b, layer, width, 1)
                                 : snap_y_to_wire_grid(box->ylo - b, layer, width, -1);
    nx1 = lo, nx2 = hi, ny1 = ny2 = y;
    // Runs from the old centre line to the far edge of the new position, so wires lying between
    // the two are also found by the next level.
    if (d == DIR_N) out->set(lo - h, target->ypt, hi + h, y + h);
    else out->set(lo - h, y - h, hi + h, target->ypt);
  } else {
    const int32_t lo = std::max(target->ymin(), snap_y_to_wire_grid(box->ylo - b, layer, width, -1));
    const int32_t hi = std::min(snap_y_to_wire_grid(box->yhi + b, layer, width, 1), target->ymax());
    const int32_t x = d == DIR_E ? snap_x_to_wire_grid(box->xhi + b, layer, width, 1)
                                 : snap_x_to_wire_grid(box->xlo - b, layer, width, -1);
    nx1 = nx2 = x, ny1 = lo, ny2 = hi;
    if (d == DIR_E) out->set(target->xpt, lo - h, x + h, hi + h);
    else out->set(x - h, lo - h, target->xpt, hi + h);
  }
  // An empty stretch means that the segment does not run past the widened box, so there is nothing
  // that could be moved.
  if (nx1 > nx2 || ny1 > ny2) return -1;
  // Tests the ends of the centre line only; half the wire's width may still reach over the bounds.
  if (!inside_board(nx1, ny1) || !inside_board(nx2, ny2)) return -1;
  out->setBothPoints(nx1, ny1, nx2, ny2);
  out->setOwner(target->p_object, OBJ_WIRE);
  out->setLayers(target->zlo, target->zhi);
  out->setDiameter(width);
  return 0;
}

int level_push_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t width, shape_typ* origin,
                   int direction, int move) {
  level_push_context& c = level_push_state;
  c.test_only = move == 0;
  c.deepest = 0;
  c.direction = direction;
  // An eighth of the attack level, but at least 15: level 80 gives 10 and so 15, level 200 gives
  // 25.
  c.depth_limit = std::max(15, route_attempt.attack_level >> 3);
  c.origin_object = origin;
  c.pushing_net = nullptr;
  c.origin_box = nullptr;
  shape_typ area;
  area.setShapeKind(RECTANGLE);
  area.setObjKind(kPushArea);
  area.setDir(DIR_N);
  area.set(xlo, ylo, xhi, yhi);
  area.setDiameter(width);
  if (origin) area.copyLayers(*origin);
  else area.setLayers(1, std::max(1, static_cast<int>(design_layer_count)));
  shape_typ level0;
  // Passing the area as both box and target selects the push area branch, which only enlarges it;
  // no wire is touched here.
  level_expel(&level0, &area, &area);
  visited_set visited;
  const int r = level_push(&level0, &area, 0, visited);
  c.origin_object = nullptr;
  if (r < 0) return -1;
  if (trace_output_on && c.deepest <= 1) out_printf("## pushlevel  %d\n", c.deepest);
  // The first scan is not counted: nothing in the way leaves deepest at 1 and returns 0, one
  // displaced wire makes it 2 and returns 1.
  return std::max(0, c.deepest - 1);
}

// Needs at least two points; n points make n - 1 pieces, the first reusing seg. The pieces are
// linked in first and only then extended and zoned, one after the other, so each meets a
// predecessor that already has its final points.
shape_typ* lay_path_over_segment(shape_typ* seg, shape_typ* before,
                                 const std::vector<std::pair<int32_t, int32_t>>& points, bool note_push_region) {
  irtu_ModifyWireShape(seg, points[0].first, points[0].second, points[1].first, points[1].second, 0);
  std::vector<shape_typ*> made{seg};
  shape_typ* prev = seg;
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    const auto [x1, y1] = points[i];
    const auto [x2, y2] = points[i + 1];
    shape_typ* s = irtu_CreateShape(x1, y1, x2, y2, seg->diameter, false, seg->zlo,
                                    vector_direction(static_cast<int64_t>(x2) - x1, static_cast<int64_t>(y2) - y1), 0);
    if (!s) continue;
    s->setTwoBitField(seg->twoBitField());
    irtu_insert_shape_after(prev, s);
    made.push_back(s);
    prev = s;
  }
  for (shape_typ* s : made) {
    s->extendTowards(before, false, false);
    s->refresh();
    irtu_ZoneAddShape(s);
    if (note_push_region) push_region_add(s);
    before = s;
  }
  // The segment after the path still faces the old end, so it is fitted to the last piece.
  if (prev->next) prev->next->extendTowards(prev, false, prev->next->zoned());
  return prev;
}

int level_push_rectangle(shape_typ* rect, int direction, shape_typ* origin) {
  if (!rect || rect->shapeKind() != RECTANGLE) {
    out_printf("Expell is not a rectangle box\n");
    return -1;
  }
  level_push_context& c = level_push_state;
  c.test_only = false;
  c.deepest = 0;
  c.direction = direction;
  c.depth_limit = shove_depth_limit > 0 ? shove_depth_limit : 16;
  c.origin_box = rect;
  c.origin_object = nullptr;
  visited_set visited;
  // Keeps the origin from being pushed at deeper levels, where it is no longer the owner and would
  // not be skipped as such.
  if (origin) visited.insert(origin);
  shape_typ level0;
  level0 = *rect;
  level0.next = nullptr;
  level0.setZoned(false);
  // Only the scanned box is halved; origin_box stays the full rectangle, so what lies behind is
  // judged from its outer edges.
  if (!c.whole_box) cut_to_push_half(&level0, direction);
  const int r = level_push(&level0, origin ? origin : rect, 0, visited);
  // Cleared on success and failure alike, since the pointer refers to the caller's shape, which
  // may not outlive the call.
  c.origin_box = nullptr;
  if (r < 0) return -1;
  // A second level is entered only when a candidate was accepted, so a depth above 1 means that a
  // segment was displaced.
  return c.deepest > 1 ? 1 : 0;
}

int level_push_from_box(shape_typ* box, int direction, shape_typ* origin, bool test, int depth_limit,
                        shape_typ* excluded) {
  level_push_context& c = level_push_state;
  c.test_only = test;
  c.depth_limit = depth_limit;
  c.direction = direction;
  c.deepest = 0;
  c.origin_box = box;
  c.origin_object = nullptr;
  visited_set visited;
  // Only the excluded shape is kept out at all levels; an origin that must also stay put deeper
  // down has to be passed here as well.
  if (excluded) visited.insert(excluded);
  shape_typ level0;
  level0 = *box;
  level0.next = nullptr;
  level0.setZoned(false);
  // Always takes the half on the push side; whole_box has no effect on this entry.
  cut_to_push_half(&level0, direction);
  const int r = level_push(&level0, origin ? origin : box, 0, visited);
  c.origin_box = nullptr;
  return r;
}

// Takes effect for level_push_rectangle and level_push_from_box and stays set after them;
// level_push_box clears it at its start.
void level_set_net(net_typ* net) { level_push_state.pushing_net = net; }

void push_region_reset() { region_set = false; }

void push_region_add(const shape_typ* s) {
  if (!s) return;
  // The first shape replaces whatever box was left from before the reset; later ones only widen
  // it.
  if (!region_set) {
    region = box_typ(s->xlo, s->ylo, s->xhi, s->yhi);
    region_set = true;
    return;
  }
  region.set(std::min(region.xlo, s->xlo), std::min(region.ylo, s->ylo), std::max(region.xhi, s->xhi),
             std::max(region.yhi, s->yhi));
}

void push_region_grow(int32_t m) {
  // An empty region stays empty, whatever the margin.
  if (region_set) region.set(region.xlo - m, region.ylo - m, region.xhi + m, region.yhi + m);
}

bool push_region_get(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  // The outputs are left untouched when there is no region.
  if (!region_set) return false;
  *xlo = region.xlo, *ylo = region.ylo, *xhi = region.xhi, *yhi = region.yhi;
  return true;
}

// Keeps the low eight bits only, so 256 is stored as 0 and 257 as 1.
void set_push_flag(int value) { push_flag = value & 0xFF; }
int get_push_flag() { return push_flag; }
void set_max_pushtime(int value) { max_pushtime = value < 0 ? 0 : value; }
int get_max_pushtime() { return max_pushtime; }
void set_smooth_jumping(int value) { smooth_jumping = value; }
int get_smooth_jumping() { return smooth_jumping; }
void set_push_mode(bool on) { push_mode = on; }
bool get_push_mode() { return push_mode; }
void set_push_shape(bool on) { push_shape_on = on; }
void set_shove_depth_limit(int depth) { shove_depth_limit = depth; }
void set_push_interactive(bool on) { push_interactive = on; }
void level_push_journal(std::vector<wire_typ*>* list) {
  // The static initialiser registers the release hook once, on the first call, before any list is
  // in use. Further calls only exchange the list.
  static const bool watching = (add_wire_release_hook(forget_freed_journal_wire), true);
  (void)watching;
  // The list must outlive its use here: pass null before it is destroyed, because later pushes and
  // the release hook write to it.
  journal = list;
}

void level_push_journal_note(wire_typ* w) {
  if (journal && std::find(journal->begin(), journal->end(), w) == journal->end()) journal->push_back(w);
}

void level_push_journal_vias(std::vector<term_typ*>* list) { via_journal = list; }

void level_push_journal_note_via(term_typ* t) {
  // A via that is moved several times is listed once, at the place of its first move.
  if (via_journal && std::find(via_journal->begin(), via_journal->end(), t) == via_journal->end())
    via_journal->push_back(t);
}
