#include "route/track/wire_partition.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/cliques.h"
#include "database/path_list.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/routing/bus_links.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/term_route_marks.h"
#include "database/undo_hooks.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_model.h"
#include "route/cleanup/outline_sides.h"
#include "route/maze/path_drawing.h"
#include "route/track/troute_state.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

int partition_mode = 0;

namespace {

// The terminals partitioning made and that still carry their marks, each
// with the shape it was made with: a terminal record reused after one of
// them was deleted does not have that shape, so it is no edge pin.
std::unordered_map<const term_typ*, const shape_typ*>& edge_pins() {
  static std::unordered_map<const term_typ*, const shape_typ*> map;
  return map;
}

// The edge pins put at pads' exits, with the shape each had then and the
// pad's terminal.
struct exit_pin_record {
  const shape_typ* shape = nullptr;
  term_typ* pin = nullptr;
  term_typ* pad = nullptr;
  bool along_x = false;
};
std::unordered_map<const term_typ*, exit_pin_record>& pad_exit_pins() {
  static std::unordered_map<const term_typ*, exit_pin_record> pins;
  return pins;
}

int loop_reports = 0;

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED && w->state() != WIRE_HIDDEN; }

int gpath_low_layer(const gpath_typ* g) {
  int lo = 0, hi = 0;
  get_gpath_layers(g, &lo, &hi);
  return lo ? lo : g->zlo;
}

bool gpath_one_layer(const gpath_typ* g) {
  int lo = 0, hi = 0;
  get_gpath_layers(g, &lo, &hi);
  if (!lo) lo = g->zlo, hi = g->zhi;
  return lo == hi;
}

bool point_in(const box_typ& b, int32_t x, int32_t y) { return x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi; }

bool layers_reach(const gpath_typ* g, const term_typ* t) {
  int lo = 0, hi = 0;
  get_gpath_layers(g, &lo, &hi);
  if (!lo) lo = g->zlo, hi = g->zhi;
  return t->zlo <= hi && t->zhi >= lo;
}

// An edge pin of the net whose shape box is exactly the box, on the layer.
term_typ* find_edge_pin(net_typ* net, const box_typ& box, int layer) {
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_edge_pin(t)) continue;
    for (shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo == layer && s->xlo == box.xlo && s->ylo == box.ylo && s->xhi == box.xhi && s->yhi == box.yhi)
        return t;
  }
  return nullptr;
}

term_typ* make_edge_pin(net_typ* net, const box_typ& box, int layer) {
  term_typ* t = new_terminal_template(METAL, (box.xlo + box.xhi) >> 1, (box.ylo + box.yhi) >> 1, layer, layer, 0.0);
  if (!t) return nullptr;
  net->addTerm(t);
  irtu_CreateTerm(t, 0);
  shape_typ* s = create_rect_shape(t, OBJ_TERM, box.xlo, box.ylo, box.xhi, box.yhi, layer, layer);
  s->setStateBit(shape_state::kFixed, true);
  t->shape = s;
  zone_add_shape(s);
  t->flags2 |= term_flags2::kDirty;
  edge_pins()[t] = s;
  return t;
}

// Where a cut crosses its gpath: the point and the direction of the run.
struct gpath_crossing {
  gpath_typ* g = nullptr;
  int32_t x = 0, y = 0;
  int dir = 0;
};

// Mode 0 splits the run at the crossing: the copy starts one unit past it
// (and keeps what followed), the run itself ends one unit before it.  The
// copy; none for a run without a direction.
gpath_typ* split_gpath_run(wire_typ* c, const gpath_crossing& at) {
  gpath_typ* g = at.g;
  int32_t bx = at.x, by = at.y, ax = at.x, ay = at.y;
  switch (at.dir) {
    case DIR_N: by = at.y - 1, ay = at.y + 1; break;
    case DIR_S: by = at.y + 1, ay = at.y - 1; break;
    case DIR_E: bx = at.x - 1, ax = at.x + 1; break;
    case DIR_W: bx = at.x + 1, ax = at.x - 1; break;
    default: return nullptr;
  }
  gpath_typ* g2 = new_net_gpath(c, g);
  const int32_t ex = g->xsize, ey = g->ysize;
  g2->setNext(g->nextGPath());
  g->setNext(nullptr);
  if (g->isPath()) {
    g2->setBothPoints(ax, ay, ex, ey);
    g->setBothPoints(g->xpt, g->ypt, bx, by);
    g->updateBox();
    g2->updateBox();
  } else {
    // A corridor rectangle keeps its width; only its length is cut.
    g2->setBothPoints(ax, ay, ex, ey);
    g->setBothPoints(g->xpt, g->ypt, bx, by);
    if (at.dir == DIR_N) g->yhi = by, g2->ylo = ay;
    else if (at.dir == DIR_S) g->ylo = by, g2->yhi = ay;
    else if (at.dir == DIR_E) g->xhi = bx, g2->xlo = ax;
    else g->xlo = bx, g2->xhi = ax;
  }
  return g2;
}

// The longest removable connection other than except on the path between
// the two terminals (the first of equal lengths); none when there is none.
wire_typ* longest_removable_between(term_typ* a, term_typ* b, const wire_typ* except) {
  link_typ* path = wires_between_terms(a, b, true);
  wire_typ* best = nullptr;
  int64_t best_length = -1;
  for (link_typ* l = path; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w == except || w->isNoLink() || !is_removable_connection(w)) continue;
    const int64_t length = manhattan_distance(w->from, w->to);
    if (length > best_length) best = w, best_length = length;
  }
  free_wire_list(path);
  return best;
}

// An edge pin met again by a cut of a connection that shares a pad group
// with another: the longest removable connection between the pin and a
// group partner goes when it is longer than the connection being cut, so
// that the cut duplicates nothing.  True at the first deletion.
bool try_duplicate_group(term_typ* t, term_typ* pin, wire_typ* connection) {
  const int64_t cut_length = manhattan_distance(connection->from, connection->to);
  for (link_typ* l = term_lookup_key(t, kCliqueKeyStrong); l; l = l->next) {
    auto* r = static_cast<term_typ*>(l->item);
    if (!r || r == t || !find_conn_at_term(t, r)) continue;
    wire_typ* longest = longest_removable_between(pin, r, connection);
    if (longest && manhattan_distance(longest->from, longest->to) > cut_length) {
      longest->setType(WIRE_DELETED);
      return true;
    }
  }
  return false;
}

// One cut: the edge pin with the box, and the connection split there.  In
// mode 2 the chain is not split: both pieces keep all of it; in mode 0 the
// run is split at the crossing, the new piece taking the chain up to it.
// The piece that goes on from the edge pin: its first gpath (mode 0).
gpath_typ* cut_gpath_at(wire_typ* c, gpath_typ* chain, const box_typ& box, int layer, const gpath_crossing* at) {
  net_typ* net = c->net();
  term_typ* from = c->from;
  term_typ* to = c->to;
  term_typ* p = find_edge_pin(net, box, layer);
  const bool existing = p != nullptr;
  if (!p) {
    p = make_edge_pin(net, box, layer);
    if (!p) return nullptr;
  }
  gpath_typ* rest = nullptr;
  gpath_typ* before = chain;
  if (partition_mode == 0 && at) {
    rest = split_gpath_run(c, *at);
    if (rest) c->gpaths = rest;
  }
  bool from_side = false, to_side = false;
  if (existing) {
    if (partition_mode == 0) {
      // Either side may already be joined.
      from_side = find_conn_at_term(from, p) != nullptr;
      to_side = find_conn_at_term(p, to) != nullptr;
    } else if (find_conn_at_term(from, p)) {
      from_side = true;
    } else if (find_conn_at_term(p, to)) {
      to_side = true;
    } else if (!try_duplicate_group(from, p, c)) {
      try_duplicate_group(to, p, c);
    }
  }
  if (p == from) return rest;
  wire_typ* piece = add_wire(from, p, c->width, 0, net, nullptr, c, true);
  if (!piece) return rest;
  piece->gpaths = before;
  if (partition_mode == 0 && rest)
    for (gpath_typ* g = before; g; g = g->nextGPath()) g->setOwner(piece, kGpathOwnerKind);
  if (p != to) c->setTermFrom(p, true);
  if (from_side) piece->setType(WIRE_DELETED);
  if (to_side) c->setType(WIRE_DELETED);
  return rest;
}

bool eligible(const wire_typ* w) {
  if (!w || w->state() == WIRE_DELETED || w->fixed() || !w->gpaths) return false;
  if (w->attributes & (wire_attr::kProtect | wire_attr::kFix)) return false;
  return w->shape == nullptr;
}

// A pad exit: the line just outside the pad's clearance on the side the
// pad is left by, across the point gpath, and the span of the pad across
// that line.
struct pad_exit {
  int32_t box[4] = {0, 0, 0, 0};
  int32_t across_lo = 0, across_hi = 0;
  int dir = 0;
  term_typ* pad = nullptr;
};

bool boxes_overlap_area(const shape_typ* a, const shape_typ* b) {
  return a->xlo < b->xhi && b->xlo < a->xhi && a->ylo < b->yhi && b->ylo < a->yhi;
}

// The first shape of the terminal on the gpath's layers that overlaps the
// gpath with positive area.
const shape_typ* pad_under_gpath(const term_typ* t, const gpath_typ* g) {
  if (!t) return nullptr;
  int lo = 0, hi = 0;
  get_gpath_layers(g, &lo, &hi);
  if (!lo) lo = g->zlo, hi = g->zhi;
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo >= lo && s->zhi <= hi && boxes_overlap_area(s, g)) return s;
  return nullptr;
}

bool pin_or_smd(const term_typ* t) { return t && (t->node() == PIN || t->node() == SMD); }

// The pad clearance of the rule of the pad's layer, scaled as the
// design's clearances are.
int32_t pad_exit_clearance(int layer) {
  const layer_typ* l = layer >= 1 ? layer_record(layer) : nullptr;
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
  int32_t b = r ? std::max<int32_t>(r->clearance[RULE_WIRE][RULE_PIN], 0) : 0;
  if (clearance_scale_factor != 0.0) b = static_cast<int32_t>(b * clearance_scale_factor);
  return b;
}

// The pad exit of a point gpath lying on a pad of one of the connection's
// terminals, between the walk's neighbours (and inside the area): the line
// at the pad's clearance on its one exit side, clamped into the gpath and
// never past the global point; the gpath takes the direction toward the
// pad.  False without a single exit side.
bool pad_exit_box(const wire_typ* c, gpath_typ* g, const gpath_typ* previous, const gpath_typ* next,
                  const troute_area* area, pad_exit* out) {
  if (g->xpt != g->xsize || g->ypt != g->ysize) return false;
  if (previous && !boxes_overlap_area(g, previous)) return false;
  if (next && !boxes_overlap_area(g, next)) return false;
  if (area && !(g->xlo < area->xhi && area->xlo < g->xhi && g->ylo < area->yhi && area->ylo < g->yhi)) return false;
  term_typ* owner = c->from;
  const shape_typ* pad = pad_under_gpath(c->from, g);
  if (!pad || (!pin_or_smd(c->from) && pin_or_smd(c->to))) {
    if (const shape_typ* other = pad_under_gpath(c->to, g)) pad = other, owner = c->to;
  }
  if (!pad) return false;
  const int32_t b = pad_exit_clearance(pad->zlo);
  // A pad held as pieces (a round pad as the stack of rectangles covering
  // it) is the box of its pieces on the layer, left by the side they agree
  // on: the first piece alone put the line inside the pad's copper.
  box_typ whole(pad->xlo, pad->ylo, pad->xhi, pad->yhi);
  int side = 0;
  for (const shape_typ* s = owner->shape; s; s = s->next) {
    if (s->zlo != pad->zlo || s->zhi != pad->zhi) continue;
    whole.xlo = std::min(whole.xlo, s->xlo), whole.ylo = std::min(whole.ylo, s->ylo);
    whole.xhi = std::max(whole.xhi, s->xhi), whole.yhi = std::max(whole.yhi, s->yhi);
    side |= pin_shape_exit_sides(owner, owner->component(), s, nullptr, nullptr);
  }
  const box_typ* padbox = &whole;
  using namespace escape_side;
  pad_exit e;
  switch (side) {
    case kLeft: {
      const int32_t x = std::min(g->xpt, std::max(g->xlo, padbox->xlo - b));
      e = {{x, g->ylo, x, g->yhi}, padbox->ylo, padbox->yhi, DIR_E};
      break;
    }
    case kRight: {
      const int32_t x = std::max(g->xpt, std::min(g->xhi, padbox->xhi + b));
      e = {{x, g->ylo, x, g->yhi}, padbox->ylo, padbox->yhi, DIR_W};
      break;
    }
    case kBottom: {
      const int32_t y = std::min(g->ypt, std::max(g->ylo, padbox->ylo - b));
      e = {{g->xlo, y, g->xhi, y}, padbox->xlo, padbox->xhi, DIR_N};
      break;
    }
    case kTop: {
      const int32_t y = std::max(g->ypt, std::min(g->yhi, padbox->yhi + b));
      e = {{g->xlo, y, g->xhi, y}, padbox->xlo, padbox->xhi, DIR_S};
      break;
    }
    default:
      return false;
  }
  // The pad's span, within the gpath.
  const bool across_y = e.dir == DIR_E || e.dir == DIR_W;
  // Only a global point beyond the pad's clearance on its exit side is cut:
  // the global path then leaves the pad that way.
  if ((across_y ? e.box[0] : e.box[1]) != (across_y ? g->xpt : g->ypt)) return false;
  // The pin then stands just off the clearance line, not at the global
  // point: the straight run from the pad is laid before the channels are
  // packed, and a run out to the point took the row or column other nets'
  // runs needed.
  {
    const int32_t o = layer_rule_width(pad->zlo);
    int32_t line = 0;
    switch (e.dir) {
      case DIR_E: line = std::max(g->xlo, padbox->xlo - b) - o; break;
      case DIR_W: line = std::min(g->xhi, padbox->xhi + b) + o; break;
      case DIR_N: line = std::max(g->ylo, padbox->ylo - b) - o; break;
      default: line = std::min(g->yhi, padbox->yhi + b) + o; break;
    }
    const int32_t point = across_y ? g->xpt : g->ypt;
    if ((e.dir == DIR_E || e.dir == DIR_N) ? line < point : line > point) line = point;
    if (across_y) e.box[0] = e.box[2] = line;
    else e.box[1] = e.box[3] = line;
  }
  e.across_lo = std::max(e.across_lo, across_y ? g->ylo : g->xlo);
  e.across_hi = std::min(e.across_hi, across_y ? g->yhi : g->xhi);
  if (e.across_lo > e.across_hi) return false;
  g->setDir(e.dir);
  e.pad = owner;
  *out = e;
  return true;
}

// The loop search: a depth-first walk over the net's terminals.
struct loop_walk {
  net_typ* net = nullptr;
  std::unordered_set<const term_typ*> visited;
  std::vector<wire_typ*> loops, removal;

  void walk(term_typ* t, wire_typ* via) {
    visited.insert(t);
    for (wire_typ* c = net->first_wire; c; c = c->next_in_net) {
      if (c == via || !live(c) || (c->from != t && c->to != t)) continue;
      if (c->from == c->to) {
        if (!net->isPower()) hide(c, removal);
        continue;
      }
      term_typ* other = c->otherEnd(t);
      if (!visited.count(other)) {
        walk(other, c);
      } else if (is_removable_connection(c)) {
        hide(c, removal);
      } else if (via && term_order_role(t) <= 2 && is_removable_connection(via) && live(via)) {
        hide(via, removal);
      } else {
        hide(c, loops);
      }
    }
  }
  static void hide(wire_typ* c, std::vector<wire_typ*>& list) {
    c->setType(WIRE_HIDDEN);
    list.push_back(c);
  }
};

}  // namespace

int32_t layer_rule_width(int layer) {
  const layer_typ* l = layer >= 1 ? layer_record(layer) : nullptr;
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
  return r && r->width > 0 ? r->width : 0;
}

int32_t layer_rule_clearance(int layer) {
  const layer_typ* l = layer >= 1 ? layer_record(layer) : nullptr;
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
  const int32_t c = r ? r->clearance[RULE_WIRE][RULE_WIRE] : 0;
  return c > 0 ? c : 0;
}

bool is_edge_pin(const term_typ* t) {
  if (!t || t->node() != METAL) return false;
  auto it = edge_pins().find(t);
  return it != edge_pins().end() && t->shape == it->second;
}

bool is_flagged_pad_term(const term_typ*) { return false; }

bool is_plain_terminal(const term_typ* t) {
  if (!t) return false;
  const int k = t->node();
  return (k == METAL || k == PIN || k == XYZ || k == VIA || k == SMD) && !is_edge_pin(t);
}

bool is_pad_exit_pin(const term_typ* t) {
  if (!is_edge_pin(t)) return false;
  auto it = pad_exit_pins().find(t);
  return it != pad_exit_pins().end() && t->shape == it->second.shape;
}

void clear_edge_pin_mark(const term_typ* t) {
  edge_pins().erase(t);
  pad_exit_pins().erase(t);
}

std::vector<pad_exit_link> pad_exit_links() {
  std::vector<pad_exit_link> pairs;
  for (const auto& [pin, record] : pad_exit_pins())
    if (record.pad && is_pad_exit_pin(pin)) pairs.push_back({record.pin, record.pad, record.along_x});
  // The map's order is no order: the wires are laid by position.
  std::sort(pairs.begin(), pairs.end(), [](const pad_exit_link& a, const pad_exit_link& b) {
    if (a.pin->x != b.pin->x) return a.pin->x < b.pin->x;
    if (a.pin->y != b.pin->y) return a.pin->y < b.pin->y;
    return a.pad->x != b.pad->x ? a.pad->x < b.pad->x : a.pad->y < b.pad->y;
  });
  return pairs;
}

namespace {
struct laid_exit {
  int32_t x = 0, y = 0;
  const net_typ* net = nullptr;
};
std::unordered_map<const term_typ*, laid_exit>& laid_pad_exits() {
  static std::unordered_map<const term_typ*, laid_exit> exits;
  return exits;
}
bool laid_pad_exits_held = true;
}  // namespace

void note_laid_pad_exit(const term_typ* pin) {
  if (pin) laid_pad_exits()[pin] = {pin->x, pin->y, pin->net()};
}

bool is_laid_pad_exit(const term_typ* t) {
  if (!t) return false;
  auto it = laid_pad_exits().find(t);
  return it != laid_pad_exits().end() && it->second.x == t->x && it->second.y == t->y && it->second.net == t->net();
}

void forget_laid_pad_exits() {
  laid_pad_exits().clear();
  laid_pad_exits_held = true;
}

void hold_laid_pad_exits(bool on) { laid_pad_exits_held = on; }

bool completion_leaves_from_pin(const term_typ* t) {
  return laid_pad_exits_held && (troute_state.flags & troute_flag::kCompleting) && is_laid_pad_exit(t);
}

void forget_edge_pins() {
  edge_pins().clear();
  pad_exit_pins().clear();
  forget_laid_pad_exits();
}

partition_grid current_partition_grid() {
  const design_box b = pcb_boundary_box();
  partition_grid g;
  g.x0 = b.xlo, g.y0 = b.ylo, g.x1 = b.xhi, g.y1 = b.yhi;
  g.tile = groute.tile_size;
  return g;
}

bool is_removable_connection(const wire_typ* w) {
  if (!w || w->shape || w->fixed() || w->isDummyPowerLink() || wire_is_degenerate(w)) return false;
  return !(w->attributes & (wire_attr::kProtect | wire_attr::kFix));
}

bool run_box(const wire_typ* c, const gpath_typ* g, const troute_area* area, int run, int32_t out[4]) {
  const partition_grid grid = current_partition_grid();
  const int32_t t = grid.tile;
  if (t <= 0) return false;
  const int dir = g->dir();
  const bool ns = dir == DIR_N || dir == DIR_S;
  if (!ns && dir != DIR_E && dir != DIR_W) return false;
  // Along: y for a N/S run, x for an E/W one.
  const int32_t length = ns ? g->yhi - g->ylo : g->xhi - g->xlo;
  if (length <= t) return false;
  const int32_t o_across = ns ? grid.x0 : grid.y0;
  const int32_t o_along = ns ? grid.y0 : grid.x0;
  const int32_t first_across = ns ? g->xpt : g->ypt;
  const int32_t k = (first_across - o_across) / t;
  int32_t across_lo = o_across + k * t, across_hi = across_lo + t;
  int32_t lo = ns ? std::min(g->ypt, g->ysize) : std::min(g->xpt, g->xsize);
  int32_t hi = ns ? std::max(g->ypt, g->ysize) : std::max(g->xpt, g->xsize);
  // A run that starts or ends at a terminal keeps its first cut two grid
  // pitches away from it.
  const int32_t p = 2 * layer_pitch(gpath_low_layer(g));
  const box_typ gbox(g->xlo, g->ylo, g->xhi, g->yhi);
  const term_typ* a = c->from;
  const term_typ* b = c->to;
  const bool in_a = a && point_in(gbox, a->x, a->y) && layers_reach(g, a);
  const bool in_b = b && point_in(gbox, b->x, b->y) && layers_reach(g, b);
  const auto along_of = [&](const term_typ* e) { return ns ? e->y : e->x; };
  const bool forward = dir == DIR_N || dir == DIR_E;
  if (in_a && in_b) {
    lo = std::min(along_of(a), along_of(b)) + p;
    hi = std::max(along_of(a), along_of(b)) - p;
  } else if (in_a) {
    if (forward) lo = along_of(a) + p;
    else hi = along_of(a) - p;
  } else if (in_b) {
    if (forward) hi = along_of(b) - p;
    else lo = along_of(b) + p;
  }
  // The same net's routed wires in the box push it away from them, on the
  // gpath's layer and the layers next to it.
  {
    const int z = gpath_low_layer(g);
    const box_typ probe = ns ? box_typ(across_lo, lo, across_hi, hi) : box_typ(lo, across_lo, hi, across_hi);
    for (int layer = std::max(1, z - 1); layer <= std::min(design_layer_count, z + 1); ++layer) {
      ZoneSearch* zs = zone_search_box(probe.xlo, probe.ylo, probe.xhi, probe.yhi, layer, 0, OBJ_WIRE);
      if (!zs) continue;
      for (shape_typ* sh = zone_search_next(zs); sh; sh = zone_search_next(zs)) {
        const wire_typ* w = sh->wire();
        if (!w || w->net() != c->net()) continue;
        const int32_t s_lo = ns ? sh->ylo : sh->xlo, s_hi = ns ? sh->yhi : sh->xhi;
        if (s_hi > hi) hi = s_lo - p;
        else lo = s_hi + p;
      }
      zs->release();
    }
  }
  if (area && run > 1) {
    lo = std::max(lo, ns ? area->ylo : area->xlo);
    hi = std::min(hi, ns ? area->yhi : area->xhi);
    if (hi < lo) return false;
  } else {
    if (area) {
      lo = std::max(lo, ns ? area->ylo : area->xlo);
      hi = std::min(hi, ns ? area->yhi : area->xhi);
    }
    // The ends are snapped inward to the tile lines.
    lo = o_along + t * ((lo - o_along) / t + 1);
    hi = o_along + t * ((hi - o_along) / t);
    if (hi < lo) return false;
  }
  if (ns) out[0] = across_lo, out[1] = lo, out[2] = across_hi, out[3] = hi;
  else out[0] = lo, out[1] = across_lo, out[2] = hi, out[3] = across_hi;
  return true;
}

namespace {

struct cut_point {
  int32_t x = 0, y = 0;
  // Across an x line (an E/W run) rather than a y line.
  bool across_x = false;
};

// Where an element running from (x, y) to (x2, y2) in the direction crosses
// the box's borders, in the order met (at most two).  With flat_stops a box
// without height (width for E/W runs) is crossed once.
int element_crossings(int dir, int32_t x, int32_t y, int32_t x2, int32_t y2, int32_t xlo, int32_t ylo,
                      int32_t xhi, int32_t yhi, bool flat_stops, cut_point out[2]) {
  int n = 0;
  switch (dir) {
    case DIR_N:
      if (x < xlo || x > xhi) break;
      if ((y < ylo || (y == y2 && y == ylo)) && y2 >= ylo) out[n++] = {x, ylo, false};
      if (!(y > yhi || y2 <= yhi || (flat_stops && ylo >= yhi))) out[n++] = {x, yhi, false};
      break;
    case DIR_S:
      if (x < xlo || x > xhi) break;
      if ((y > yhi || (y == y2 && y == yhi)) && y2 <= yhi) out[n++] = {x, yhi, false};
      if (!(y < ylo || y2 >= ylo || (flat_stops && ylo >= yhi))) out[n++] = {x, ylo, false};
      break;
    case DIR_E:
      if (y < ylo || y > yhi) break;
      if ((x < xlo || (x == x2 && x == xlo)) && x2 >= xlo) out[n++] = {xlo, y, true};
      if (!(x > xhi || x2 <= xhi || (flat_stops && xlo >= xhi))) out[n++] = {xhi, y, true};
      break;
    case DIR_W:
      if (y < ylo || y > yhi) break;
      if ((x > xhi || (x == x2 && x == xhi)) && x2 <= xhi) out[n++] = {xhi, y, true};
      if (!(x < xlo || x2 >= xlo || (flat_stops && xlo >= xhi))) out[n++] = {xlo, y, true};
      break;
    default:
      break;
  }
  return n;
}

// The edge pin's box at a crossing: across the run by the run's width less
// a unit, along it by the layer's wire width (mode 2) or not at all.
box_typ edge_pin_box(const cut_point& p, int32_t h, int32_t o) {
  return p.across_x ? box_typ(p.x - o, p.y - h, p.x + o, p.y + h) : box_typ(p.x - h, p.y - o, p.x + h, p.y + o);
}

// A routed shape cut at the point (mode 0): the part before it goes to a
// new wire from the connection's start to a via made there, the
// connection goes on from the via with the rest.  The rest's first shape.
shape_typ* cut_shape_at(wire_typ* c, shape_typ* s, int32_t x, int32_t y) {
  net_typ* net = c->net();
  const int layer = s->zlo;
  term_typ* via = make_via_at(net, x, y, layer);
  if (!via) return nullptr;
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  shape_typ* copy = new_shape(s);
  copy->setZoned(false);
  copy->next = s->next;
  s->next = nullptr;
  copy->setPoints(x, y, s->xsize, s->ysize);
  s->setPoints(s->xpt, s->ypt, x, y);
  if (zoned) {
    zone_add_shape(s);
    zone_add_shape(copy);
  }
  shape_typ* head = c->shape;
  c->shape = copy;
  copy->setOwner(c, OBJ_WIRE);
  add_wire(c->from, via, s->diameter, layer, net, head, c, true);
  c->setTermFrom(via, true);
  return copy;
}

// The first terminal reachable from t over the designer's fixed wiring
// that has a shape touching the box on a layer holding the layer.
term_typ* reach_through_fixed(term_typ* t, const box_typ& box, int layer) {
  std::unordered_set<const term_typ*> seen;
  std::vector<term_typ*> stack{t};
  seen.insert(t);
  net_typ* net = t->net();
  while (!stack.empty()) {
    term_typ* at = stack.back();
    stack.pop_back();
    for (shape_typ* sh = at->shape; sh; sh = sh->next)
      if (sh->zlo <= layer && sh->zhi >= layer && sh->xlo <= box.xhi && sh->xhi >= box.xlo && sh->ylo <= box.yhi &&
          sh->yhi >= box.ylo)
        return at;
    if (!net) continue;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!live(w) || !w->fixed() || (w->from != at && w->to != at)) continue;
      term_typ* other = w->otherEnd(at);
      if (other && seen.insert(other).second) stack.push_back(other);
    }
  }
  return nullptr;
}

// Two runs of the chain that do not join (mode 0): a terminal of the net
// that the first run ends on and one reachable from it over fixed wiring
// that the second starts on split the connection in two there.
void cut_at_gap(wire_typ* c, gpath_typ* r, gpath_typ* n) {
  net_typ* net = c->net();
  const int32_t a = r->diameter / 2;
  const int layer_r = gpath_low_layer(r), layer_n = gpath_low_layer(n);
  const box_typ around_r(r->xsize - a, r->ysize - a, r->xsize + a, r->ysize + a);
  const box_typ around_n(n->xpt - a, n->ypt - a, n->xpt + a, n->ypt + a);
  term_typ* q = nullptr;
  term_typ* rr = nullptr;
  ZoneSearch* zs = zone_search_box(around_r.xlo, around_r.ylo, around_r.xhi, around_r.yhi, layer_r, 0, OBJ_TERM);
  if (zs) {
    for (shape_typ* sh = zone_search_next(zs); sh && !q; sh = zone_search_next(zs)) {
      term_typ* t = sh->term();
      if (!t || t->net() != net || is_edge_pin(t)) continue;
      if (term_typ* found = reach_through_fixed(t, around_n, layer_n)) q = t, rr = found;
    }
    zs->release();
  }
  if (!q) return;
  const bool from_q = find_conn_at_term(c->from, q) != nullptr;
  const bool r_to = find_conn_at_term(rr, c->to) != nullptr;
  wire_typ* piece = add_wire(c->from, q, c->width, 0, net, nullptr, c, true);
  if (!piece) return;
  piece->gpaths = c->gpaths;
  c->gpaths = n;
  r->setNext(nullptr);
  for (gpath_typ* g = piece->gpaths; g; g = g->nextGPath()) g->setOwner(piece, kGpathOwnerKind);
  if (!from_q) c->setTermFrom(rr, true);
  if (from_q) piece->setType(WIRE_DELETED);
  if (r_to) c->setType(WIRE_DELETED);
}

bool point_inside(int32_t x, int32_t y, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return x >= xlo && x <= xhi && y >= ylo && y <= yhi;
}

// Mode 0 over a connection's routed shapes: each crossing leaves a via.
int cut_routed_shapes(wire_typ* c, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  int cuts = 0;
  shape_typ* s = c->shape;
  while (s && c->state() != WIRE_DELETED) {
    if (s->shapeKind() != PATH) {
      s = s->next;
      continue;
    }
    cut_point at[2];
    const int n = element_crossings(s->dir(), s->xpt, s->ypt, s->xsize, s->ysize, xlo, ylo, xhi, yhi, false, at);
    shape_typ* rest = s;
    for (int i = 0; i < n && rest && c->state() != WIRE_DELETED; ++i) {
      shape_typ* next = cut_shape_at(c, rest, at[i].x, at[i].y);
      if (!next) break;
      rest = next;
      ++cuts;
    }
    s = rest ? rest->next : nullptr;
  }
  return cuts;
}

// Mode 0 over a connection's gpath chain from its first gpath: each
// crossing splits the chain, and two runs that do not join across the
// box's border are cut at the terminals that bridge them.
int cut_gpath_chain(wire_typ* c, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  int cuts = 0;
  gpath_typ* prev = nullptr;
  bool prev_inside = false;
  gpath_typ* g = c->gpaths;
  while (g && c->state() != WIRE_DELETED) {
    const bool inside = point_inside(g->xpt, g->ypt, xlo, ylo, xhi, yhi);
    if (prev && inside != prev_inside && (prev->xsize != g->xpt || prev->ysize != g->ypt)) {
      cut_at_gap(c, prev, g);
      if (c->state() == WIRE_DELETED) break;
    }
    prev_inside = inside;
    gpath_typ* rest = g;
    if (gpath_one_layer(g)) {
      const int layer = gpath_low_layer(g);
      const int32_t h = g->diameter / 2 - 1;
      cut_point at[2];
      const int n = element_crossings(g->dir(), g->xpt, g->ypt, g->xsize, g->ysize, xlo, ylo, xhi, yhi, false, at);
      for (int i = 0; i < n && c->state() != WIRE_DELETED; ++i) {
        const gpath_crossing crossing{rest, at[i].x, at[i].y, rest->dir()};
        gpath_typ* next = cut_gpath_at(c, c->gpaths, edge_pin_box(at[i], h, 0), layer, &crossing);
        ++cuts;
        if (!next) break;
        rest = next;
      }
    }
    prev = rest;
    g = rest->nextGPath();
  }
  return cuts;
}

}  // namespace

int cut_connection(wire_typ* c, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, gpath_typ* g) {
  if (!g) {
    if (partition_mode != 0) return 0;
    return c->shape ? cut_routed_shapes(c, xlo, ylo, xhi, yhi) : cut_gpath_chain(c, xlo, ylo, xhi, yhi);
  }
  if (!g || !gpath_one_layer(g)) return 0;
  // The gpath must cover the box to within 2 units.
  if (!(g->xlo <= std::min(xlo + 2, xhi) && g->xhi >= std::max(xlo, xhi - 2) && g->ylo <= std::min(ylo + 2, yhi) &&
        g->yhi >= std::max(ylo, yhi - 2)))
    return 0;
  const int layer = gpath_low_layer(g);
  const int32_t h = g->diameter / 2 - 1;
  const int32_t o = layer_rule_width(layer);
  gpath_typ* chain = c->gpaths;
  cut_point at[2];
  const int n = element_crossings(g->dir(), g->xpt, g->ypt, g->xsize, g->ysize, xlo, ylo, xhi, yhi, true, at);
  int cuts = 0;
  for (int i = 0; i < n && c->state() != WIRE_DELETED; ++i) {
    cut_gpath_at(c, chain, edge_pin_box(at[i], h, o), layer, nullptr);
    ++cuts;
  }
  return cuts;
}

namespace {

// The cut at a pad exit: an edge pin on the exit line, as wide as the
// pad's span across it, so that the piece to the pad runs straight out of
// it and the pin-order code finds the pin in line with the pad rather than
// at the global point beside it.
int cut_at_pad_exit(wire_typ* c, gpath_typ* g, const pad_exit& exit) {
  const int layer = gpath_low_layer(g);
  const int32_t o = layer_rule_width(layer);
  // A wire anywhere on the pin stays inside the pad's sides.
  pad_exit e = exit;
  const int32_t half = o / 2;
  if (e.across_hi - e.across_lo >= 2 * half) e.across_lo += half, e.across_hi -= half;
  else e.across_lo = e.across_hi = static_cast<int32_t>((int64_t{e.across_lo} + e.across_hi) / 2);
  const box_typ box = e.dir == DIR_E || e.dir == DIR_W ? box_typ(e.box[0] - o, e.across_lo, e.box[0] + o, e.across_hi)
                                                      : box_typ(e.across_lo, e.box[1] - o, e.across_hi, e.box[1] + o);
  cut_gpath_at(c, c->gpaths, box, layer, nullptr);
  if (term_typ* p = find_edge_pin(c->net(), box, layer)) pad_exit_pins()[p] = {p->shape, p, exit.pad, exit.dir == DIR_E || exit.dir == DIR_W};
  return 1;
}

// Grid cells take routed connections too.
bool partition_eligible(const wire_typ* w) {
  if (!w || w->state() == WIRE_DELETED || w->fixed() || !w->gpaths) return false;
  return !(w->attributes & (wire_attr::kProtect | wire_attr::kFix));
}
}  // namespace

int partition_in_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool remove_loops) {
  int cuts = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (!net->first_wire || (net->flags & net_flags::kSkip)) continue;
    std::vector<wire_typ*> connections;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (partition_eligible(w)) connections.push_back(w);
    for (wire_typ* c : connections) {
      if (!partition_eligible(c)) continue;
      // The connection's extent: the end points of its routed shapes, else
      // of its gpaths; it must overlap the box strictly.
      int32_t ex0 = INT32_MAX, ey0 = INT32_MAX, ex1 = INT32_MIN, ey1 = INT32_MIN;
      const auto take = [&](const shape_typ* s) {
        ex0 = std::min({ex0, s->xpt, s->xsize}), ex1 = std::max({ex1, s->xpt, s->xsize});
        ey0 = std::min({ey0, s->ypt, s->ysize}), ey1 = std::max({ey1, s->ypt, s->ysize});
      };
      if (c->shape) {
        for (const shape_typ* s = c->shape; s; s = s->next) take(s);
      } else {
        for (const gpath_typ* g = c->gpaths; g; g = g->nextGPath()) take(g);
      }
      if (!(ex0 < xhi && ey0 < yhi && xlo < ex1 && ylo < ey1)) continue;
      if (partition_mode == 0) {
        cuts += cut_connection(c, xlo, ylo, xhi, yhi, nullptr);
      } else if (!c->shape) {
        // Mode 2 cuts only a gpath that covers the box.
        for (gpath_typ* g = c->gpaths; g && c->state() != WIRE_DELETED; g = g->nextGPath())
          cuts += cut_connection(c, xlo, ylo, xhi, yhi, g);
      }
    }
    if (remove_loops) remove_partition_loops(net);
  }
  return cuts;
}

int partition_by_grid(int cells) {
  const partition_grid grid = current_partition_grid();
  if (grid.tile <= 0 || cells <= 0) return 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) net->rebuildTermLinks();
  const int64_t n = static_cast<int64_t>(cells) * grid.tile;
  int cuts = 0;
  for (int64_t x = grid.x0; x < grid.x1; x += n)
    for (int64_t y = grid.y0; y < grid.y1; y += n)
      cuts += partition_in_box(static_cast<int32_t>(x), static_cast<int32_t>(y),
                               static_cast<int32_t>(std::min<int64_t>(x + n, INT32_MAX)),
                               static_cast<int32_t>(std::min<int64_t>(y + n, INT32_MAX)), false);
  loop_reports = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) remove_partition_loops(net);
  return cuts;
}

namespace {

int mismatch_reports = 0;
int chain_error_reports = 0;

bool boxes_overlap_open(const shape_typ* a, const shape_typ* b) {
  return a->xlo < b->xhi && b->xlo < a->xhi && a->ylo < b->yhi && b->ylo < a->yhi;
}

// Whether some shape of the terminal meets the gpath's box (edges
// included); exact when the layers meet too.
bool term_touches_gpath(const term_typ* t, const gpath_typ* g, bool* exact) {
  bool touched = false;
  int lo = 0, hi = 0;
  get_gpath_layers(g, &lo, &hi);
  if (!lo) lo = g->zlo, hi = g->zhi;
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next) {
    if (s->xlo > g->xhi || s->xhi < g->xlo || s->ylo > g->yhi || s->yhi < g->ylo) continue;
    touched = true;
    if (s->zlo <= hi && lo <= s->zhi) *exact = true;
  }
  return touched;
}

bool same_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return x1 == x2 && y1 == y2; }

bool joins(const gpath_typ* a, const gpath_typ* b) { return same_point(a->xsize, a->ysize, b->xpt, b->ypt); }

int opposite_dir(int d) {
  switch (d) {
    case DIR_N: return DIR_S;
    case DIR_S: return DIR_N;
    case DIR_E: return DIR_W;
    case DIR_W: return DIR_E;
    default: return d;
  }
}

// A corridor rectangle becomes the path along its centre line, as wide as
// it is across the direction.
void rect_gpath_to_path(gpath_typ* g, int dir) {
  if (dir != DIR_N && dir != DIR_S && dir != DIR_E && dir != DIR_W)
    dir = g->xhi - g->xlo >= g->yhi - g->ylo ? DIR_E : DIR_N;
  const bool ns = dir == DIR_N || dir == DIR_S;
  const int32_t width = ns ? g->xhi - g->xlo : g->yhi - g->ylo;
  const int32_t half = width / 2;
  const int32_t cx = g->xlo + (g->xhi - g->xlo) / 2, cy = g->ylo + (g->yhi - g->ylo) / 2;
  int32_t x1 = cx, y1 = cy, x2 = cx, y2 = cy;
  const int32_t length = ns ? g->yhi - g->ylo : g->xhi - g->xlo;
  if (length >= 2 * half) {
    if (dir == DIR_N) y1 = g->ylo + half, y2 = g->yhi - half;
    else if (dir == DIR_S) y1 = g->yhi - half, y2 = g->ylo + half;
    else if (dir == DIR_E) x1 = g->xlo + half, x2 = g->xhi - half;
    else x1 = g->xhi - half, x2 = g->xlo + half;
  }
  const box_typ box(g->xlo, g->ylo, g->xhi, g->yhi);
  g->setShapeKind(PATH);
  g->setDiameter(width);
  g->setBothPoints(x1, y1, x2, y2);
  g->setDir(dir);
  g->set(box.xlo, box.ylo, box.xhi, box.yhi);
}

// Two paths that do not meet are joined at their corner.
void join_gpath_corner(gpath_typ* e, gpath_typ* f) {
  if (!e->isPath() || !f->isPath() || joins(e, f) || same_point(e->xsize, e->ysize, f->xsize, f->ysize)) return;
  const bool e_h = e->ypt == e->ysize && e->xpt != e->xsize, e_v = e->xpt == e->xsize && e->ypt != e->ysize;
  const bool f_h = f->ypt == f->ysize && f->xpt != f->xsize, f_v = f->xpt == f->xsize && f->ypt != f->ysize;
  int32_t x = 0, y = 0;
  if (e_h && f_v) x = f->xpt, y = e->ysize;
  else if (e_v && f_h) x = e->xsize, y = f->ypt;
  else return;
  e->setBothPoints(e->xpt, e->ypt, x, y);
  f->setBothPoints(x, y, f->xsize, f->ysize);
  e->updateBox();
  f->updateBox();
}

}  // namespace

bool find_gpath_span(wire_typ* c, gpath_typ** first, gpath_typ** last, bool* reversed) {
  *first = *last = nullptr;
  *reversed = false;
  bool from_exact = false, to_exact = false;
  const gpath_typ* prev = nullptr;
  for (gpath_typ* g = c->gpaths; g; prev = g, g = g->nextGPath()) {
    if (prev && !boxes_overlap_open(prev, g) && trace_output_on)
      out_printf("## net %s contain discontinuous gpath\n", c->net() && c->net()->name ? c->net()->name : "");
    if (!from_exact) {
      bool exact = false;
      if (term_touches_gpath(c->from, g, &exact)) {
        *first = g;
        if (to_exact) *reversed = true;
        from_exact = exact;
      }
    }
    if (!to_exact) {
      bool exact = false;
      if (term_touches_gpath(c->to, g, &exact)) {
        *last = g;
        to_exact = exact;
      }
    }
    if (from_exact && to_exact) break;
  }
  if (*first && *last) return true;
  if (trace_output_on && mismatch_reports < 10) {
    ++mismatch_reports;
    out_printf("## net %s contain mismatch gpath\n", c->net() && c->net()->name ? c->net()->name : "");
  }
  return false;
}

int check_gpath_chain(wire_typ* c, bool repair) {
  int code = 0;
  for (gpath_typ* r = c->gpaths; r && r->nextGPath(); r = r->nextGPath()) {
    gpath_typ* q = r->nextGPath();
    if (joins(r, q)) continue;
    const bool singles = gpath_one_layer(r) && gpath_one_layer(q);
    if (singles && same_point(r->xsize, r->ysize, q->xsize, q->ysize)) {
      code |= 1;
      if (repair) {
        q->setBothPoints(q->xsize, q->ysize, q->xpt, q->ypt);
        q->setDir(opposite_dir(q->dir()));
      }
    } else if (singles && same_point(r->xpt, r->ypt, q->xpt, q->ypt)) {
      if (repair && r == c->gpaths) {
        r->setBothPoints(r->xsize, r->ysize, r->xpt, r->ypt);
        r->setDir(opposite_dir(r->dir()));
        code |= 8;
      } else {
        code |= 16;
      }
    } else if (singles) {
      code |= 2;
    } else {
      const int32_t bx0 = std::min(q->xpt, q->xsize), bx1 = std::max(q->xpt, q->xsize);
      const int32_t by0 = std::min(q->ypt, q->ysize), by1 = std::max(q->ypt, q->ysize);
      if (r->xlo > bx1 || r->xhi < bx0 || r->ylo > by1 || r->yhi < by0) code |= 4;
    }
  }
  if (code && trace_output_on && chain_error_reports < 10) {
    ++chain_error_reports;
    out_printf("## Gpath error %d in net %s\n", code, c->net() && c->net()->name ? c->net()->name : "");
    for (const gpath_typ* g = c->gpaths; g; g = g->nextGPath())
      out_printf(" [%d %d] to [%d %d]", g->xpt, g->ypt, g->xsize, g->ysize);
    out_printf("\n");
  }
  return code;
}

bool prepare_gpath_walk(wire_typ* c, gpath_typ** copy, int run, gpath_typ** first, gpath_typ** last) {
  *copy = nullptr;
  bool reversed = false;
  gpath_typ* start = nullptr;
  gpath_typ* end = nullptr;
  if (find_gpath_span(c, &start, &end, &reversed)) {
    if (reversed) {
      irtu_WireInvert(c);
      std::swap(start, end);
    }
  } else {
    if (run > 1 || !c->gpaths) return false;
    start = c->gpaths;
    for (end = start; end->nextGPath(); end = end->nextGPath()) {
    }
  }
  // Mode 2 walks centre-line paths that meet end to end; a chain that has
  // corridor rectangles or gaps is walked as a normalised copy.
  const int32_t tile = groute.tile_size;
  bool normalise = false;
  const gpath_typ* before = nullptr;
  for (const gpath_typ* g = c->gpaths; g; before = g, g = g->nextGPath()) {
    if (g == start) break;
  }
  for (const gpath_typ* g = start; g && !normalise; before = g, g = g->nextGPath()) {
    if (g->diameter == tile - 2) continue;
    const gpath_typ* after = g->nextGPath();
    if (!g->isPath() || (before && !joins(before, g)) || (after && !joins(g, after))) normalise = true;
  }
  if (!normalise) {
    *first = start;
    *last = end;
    return true;
  }
  gpath_typ* head = nullptr;
  gpath_typ* tail = nullptr;
  for (const gpath_typ* g = start; g; g = g->nextGPath()) {
    gpath_typ* n = new_net_gpath(nullptr, g);
    n->setNext(nullptr);
    if (!n->isPath()) rect_gpath_to_path(n, n->dir());
    if (tail) {
      join_gpath_corner(tail, n);
      tail->setNext(n);
    } else {
      head = n;
    }
    tail = n;
  }
  *copy = head;
  *first = head;
  *last = tail;
  return true;
}

int partition_along_gpaths(const troute_area* area, bool area_filter, bool remove_loops, int run) {
  int cuts = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (!net->first_wire) continue;
    net->rebuildTermLinks();
    // The pieces a cut makes go to the head of the list and are not cut
    // again: the walk takes the connections as they stood.
    std::vector<wire_typ*> connections;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (eligible(w)) connections.push_back(w);
    for (wire_typ* c : connections) {
      if (area_filter && area && c->from && c->to) {
        const int32_t bx0 = std::min(c->from->x, c->to->x), bx1 = std::max(c->from->x, c->to->x);
        const int32_t by0 = std::min(c->from->y, c->to->y), by1 = std::max(c->from->y, c->to->y);
        if (!(area->xlo < bx1 && area->ylo < by1 && bx0 < area->xhi && by0 < area->yhi)) continue;
      }
      check_gpath_chain(c, true);
      gpath_typ* copy = nullptr;
      gpath_typ* first = nullptr;
      gpath_typ* last = nullptr;
      if (!prepare_gpath_walk(c, &copy, run, &first, &last)) continue;
      const gpath_typ* previous = nullptr;
      for (gpath_typ* g = first; g && c->state() != WIRE_DELETED; previous = g, g = g->nextGPath()) {
        const bool ends = g == last;
        // A last gpath passed over lets the walk go on to the chain's end.
        if (!gpath_one_layer(g)) continue;
        if (area && !(g->xlo <= area->xhi && g->xhi >= area->xlo && g->ylo <= area->yhi && g->yhi >= area->ylo))
          continue;
        const bool point = g->dir() == DIR_NONE || (g->xpt == g->xsize && g->ypt == g->ysize);
        if (point) {
          pad_exit e;
          if (pad_exit_box(c, g, previous, ends ? nullptr : g->nextGPath(), area, &e)) cuts += cut_at_pad_exit(c, g, e);
        } else if (int32_t box[4]; run_box(c, g, area, run, box)) {
          cuts += cut_connection(c, box[0], box[1], box[2], box[3], g);
        }
        if (ends) break;
      }
      if (copy) delete_gpath_chain(copy, false);
    }
    if (remove_loops) remove_partition_loops(net);
  }
  return cuts;
}

void partition_in_area(const troute_area* area) {
  loop_reports = 0;
  if (!rule_regions_exist()) {
    partition_along_gpaths(area, false, true, 1);
    return;
  }
  // Each rule region's shapes are walked once more, the connections that
  // reach into them cut at the region's own borders.
  partition_along_gpaths(area, false, false, 1);
  int run = 2;
  const shape_typ* previous = nullptr;
  for (const rule_region* r = rule_region_list; r; r = r->next) {
    for (const shape_typ* sh = r->shapes; sh; sh = sh->next) {
      if (previous && previous->xlo == sh->xlo && previous->ylo == sh->ylo && previous->xhi == sh->xhi &&
          previous->yhi == sh->yhi)
        continue;
      previous = sh;
      troute_area box{sh->xlo, sh->ylo, sh->xhi, sh->yhi};
      if (area && area->xlo < box.xhi && area->ylo < box.yhi && box.xlo < area->xhi && box.ylo < area->yhi) {
        box.xlo = std::max(box.xlo, area->xlo), box.ylo = std::max(box.ylo, area->ylo);
        box.xhi = std::min(box.xhi, area->xhi), box.yhi = std::min(box.yhi, area->yhi);
      }
      partition_along_gpaths(&box, true, true, run++);
    }
  }
}

void remove_partition_loops(net_typ* net) {
  if (!net || !net->first_term) return;
  net->rebuildTermLinks();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() == WIRE_HIDDEN) w->setType(WIRE_ATTEMPTED);
  loop_walk lw;
  lw.net = net;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (!lw.visited.count(t)) lw.walk(t, nullptr);
  int remaining = 0, removed = 0, unremoved = 0;
  for (wire_typ* c : lw.loops) {
    if (c->state() == WIRE_DELETED) continue;
    ++remaining;
    // Another connection of the loop that may go: the longest removable
    // one between the same two terminals.
    wire_typ* best = is_removable_connection(c) ? c : nullptr;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w == c || !live(w) || !is_removable_connection(w)) continue;
      if (!((w->from == c->from && w->to == c->to) || (w->from == c->to && w->to == c->from))) continue;
      if (!best || manhattan_distance(w->from, w->to) > manhattan_distance(best->from, best->to)) best = w;
    }
    c->setType(WIRE_ATTEMPTED);
    if (best) {
      best->setType(WIRE_HIDDEN);
      lw.removal.push_back(best);
      ++removed;
    } else {
      ++unremoved;
    }
  }
  for (wire_typ* w : lw.removal)
    if (w->state() == WIRE_HIDDEN) w->setType(WIRE_DELETED);
  if (trace_output_on && unremoved && loop_reports < 100) {
    ++loop_reports;
    out_printf("### Net %s has %d unremoved; %d remaining loops, removed %d \n", net->name ? net->name : "", unremoved,
               remaining, removed);
  }
}
