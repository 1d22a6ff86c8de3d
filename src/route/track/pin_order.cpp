/*
 * Puts the pins on the borders of the routing tiles into an order that neighbouring borders share,
 * then hands the result to the channel router. Edge pins whose shapes share a centre are grouped
 * into pad edges, edges in line are strung into segments, and an order known on one edge is
 * carried along the wires to the next. Ordered segments become channels, whose runs call back into
 * this code when a pin has to move. The run object owns pins, edges and segments, while static
 * tables hold bare pointers to them, so linking must come before ordering and ordering before
 * channels.
 */
#include "route/track/pin_order.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rules.h"
#include "database/routing/bus_links.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/global/channel_records.h"
#include "route/track/channel_router.h"
#include "route/track/troute_pass.h"
#include "route/track/troute_state.h"
#include "route/track/wire_partition.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

// Maps a terminal to the pin made for it last. The pointers are borrowed from the run's pin list,
// so an entry is good only as long as that run lives.
std::unordered_map<const term_typ*, pa_pin*>& pin_table() {
  static std::unordered_map<const term_typ*, pa_pin*> table;
  return table;
}

// Maps a shape key to the edge made last for it. Extra edges at segment ends are not entered here,
// so a search by shape does not find them.
std::unordered_map<std::string, pad_edge*>& edge_table() {
  static std::unordered_map<std::string, pad_edge*> table;
  return table;
}

bool pin_order_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED && w->state() != WIRE_HIDDEN; }

}  // namespace

// The live wires at the terminal, in the net's order.
std::vector<wire_typ*> wires_at(const term_typ* t) {
  std::vector<wire_typ*> out;
  if (!t || !t->pnet) return out;
  // Walks the whole wire list of the net, so the cost grows with the net and not with the
  // terminal. Wires that start and end on one terminal are left out, since they lead to no other
  // terminal.
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
    if (pin_order_live(w) && (w->from == t || w->to == t) && w->from != w->to) out.push_back(w);
  return out;
}

// A square is not tall: 10 by 10 gives false. edge_pin_side treats squares the same way and puts
// them on a bottom or top side, so the two agree on which way a shape lies.
bool taller_than_wide(const shape_typ* s) { return s && s->yhi - s->ylo > s->xhi - s->xlo; }

namespace {

// The run owns the pin through a unique_ptr, so the bare pointer handed out stays good while the
// list grows.
pa_pin* make_pin(pin_order_run& run, pad_edge* edge, term_typ* t) {
  run.pins.push_back(std::make_unique<pa_pin>());
  pa_pin* p = run.pins.back().get();
  p->edge = edge;
  p->term = t;
  // The conditional takes the whole "or" as its test: an edge pin or flagged pad gets kind 1, the
  // rest kind 2. Kind 3 is set later, when a pin is moved across its channel.
  p->kind = is_edge_pin(t) || is_flagged_pad_term(t) ? 1 : 2;
  find_pin_ends(p);
  // A second pin for the same terminal replaces the first in the table, so find_pa_pin gives the
  // latest one.
  pin_table()[t] = p;
  return p;
}

// pin_count covers the ordered and the unordered list together. edge_is_ordered compares it with
// the ordered list alone, so a pin put into either list has to be counted here.
void add_pin(pin_order_run& run, pad_edge* e, term_typ* t, bool ordered) {
  pa_pin* p = make_pin(run, e, t);
  ++e->pin_count;
  // Layer 0 means "not set" on both sides: a terminal with zlo 0 does not lower the edge, and an
  // edge with min_layer 0 takes the first real layer it is given.
  if (t->zlo && (e->min_layer == 0 || t->zlo < e->min_layer)) e->min_layer = t->zlo;
  // A zhi above the design's layer count is ignored here, not cut down to it.
  if (t->zhi > e->max_layer && t->zhi <= design_layer_count) e->max_layer = t->zhi;
  (ordered ? e->ordered : e->unordered).push_back(p);
}

bool contains(const std::vector<pa_pin*>& list, const pa_pin* p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

// The remaining pins keep their order, which matters because the position in the list is the
// result. A pin that is not in the list changes nothing.
void remove_pin(std::vector<pa_pin*>& list, const pa_pin* p) { list.erase(std::remove(list.begin(), list.end(), p), list.end()); }

// The tile's box collapsed to the edge's side.
box_typ edge_grid_box(const pad_edge* e) {
  const partition_grid g = current_partition_grid();
  // Columns and rows count from 1. With x0 = 0 and a tile of 100, column 3 spans 200 to 300, and a
  // right side then collapses the box to x = 300.
  box_typ b(g.x0 + (e->column - 1) * g.tile, g.y0 + (e->row - 1) * g.tile, g.x0 + e->column * g.tile,
            g.y0 + e->row * g.tile);
  switch (e->side) {
    case pad_side::kLeft: b.xhi = b.xlo; break;
    case pad_side::kRight: b.xlo = b.xhi; break;
    case pad_side::kTop: b.ylo = b.yhi; break;
    case pad_side::kBottom: b.yhi = b.ylo; break;
    // An edge without a side keeps the whole tile as its box.
    default: break;
  }
  return b;
}

// The box is worked out from column, row and side, so these are set first. Callers that know the
// real extent overwrite it afterwards.
pad_edge* new_edge(pin_order_run& run, int min_layer, int max_layer, int column, int row, int side) {
  run.edges.push_back(std::make_unique<pad_edge>());
  pad_edge* e = run.edges.back().get();
  e->min_layer = min_layer, e->max_layer = max_layer;
  e->column = column, e->row = row, e->side = side;
  e->box = edge_grid_box(e);
  return e;
}

// Both lists are searched, because a pin moves from one to the other as the edge gets ordered. A
// null edge holds nothing, which lets callers ask before an extra edge exists.
bool edge_holds_term(const pad_edge* e, const term_typ* t) {
  if (!e) return false;
  for (const auto* list : {&e->ordered, &e->unordered})
    for (const pa_pin* p : *list)
      if (p->term == t) return true;
  return false;
}

std::string shape_key(const shape_typ* s) {
  char key[64];
  // Halved by a shift, as in edge_pin_side, so both see the same centre: 100 and 131 give 115.
  const int32_t cx = (s->xlo + s->xhi) >> 1, cy = (s->ylo + s->yhi) >> 1;
  // With this flag, shapes stacked on different layers get edges of their own. Without it, they
  // share one edge through their common centre.
  if (troute_state.flags & troute_flag::kLayerKeyedEdges) std::snprintf(key, sizeof key, "%d_%d_%d", cx, cy, s->zlo);
  else std::snprintf(key, sizeof key, "%d_%d", cx, cy);
  return key;
}

// Finds or makes the pad edge of one edge-pin shape and adds the pin to it;
// the new edge when one was made.
pad_edge* edge_for_pin_shape(pin_order_run& run, term_typ* t, const shape_typ* s) {
  const std::string key = shape_key(s);
  const bool tall = taller_than_wide(s);
  const bool paired = t->pnet && dp_net_paired(t->pnet);
  auto found = edge_table().find(key);
  if (found != edge_table().end()) {
    pad_edge* e = found->second;
    const bool lr = e->side == pad_side::kLeft || e->side == pad_side::kRight;
    // An edge is shared only by shapes lying the same way and with the same pairing of nets. On a
    // mismatch a new edge is made below and takes over the key, while the older one stays in the
    // run.
    if (lr == tall && ((e->flags & 2u) != 0) == paired) {
      // A terminal over several layers is listed once for each of them,
      // yet it is one pin of its edge.
      if (!edge_holds_term(e, t)) add_pin(run, e, t, false);
      // Null tells the caller that there is no new edge to list, whether or not the pin was added.
      return nullptr;
    }
  }
  const partition_grid g = current_partition_grid();
  // With x0 = 0 and a tile of 100, a centre at 250 falls into column 3. A centre right on the
  // border at 300 falls into column 4, where edge_pin_side sees it as the left side.
  const int column = ((s->xlo + s->xhi) / 2 - g.x0) / g.tile + 1;
  const int row = ((s->ylo + s->yhi) / 2 - g.y0) / g.tile + 1;
  pad_edge* e = new_edge(run, s->zlo, s->zhi, column, row, edge_pin_side(s, column, row));
  // The shape's real box replaces the one derived from the grid; collect_line_edges compares these
  // boxes with the centre line of a segment.
  e->box = box_typ(s->xlo, s->ylo, s->xhi, s->yhi);
  e->key = key;
  if (paired) e->flags |= 2u;
  edge_table()[key] = e;
  add_pin(run, e, t, false);
  return e;
}

// The pin of the neighbour edge most of the edge's unordered pins point to.
pa_pin* dominant_neighbour_pin(const pad_edge* e, bool previous) {
  // A vector and not a map: the edges stay in order of first appearance, so that a tie goes to the
  // edge met first and does not depend on addresses.
  std::vector<std::pair<pad_edge*, std::pair<int, pa_pin*>>> counts;
  for (const pa_pin* p : e->unordered) {
    pa_pin* n = previous ? p->prev_pin : p->next_pin;
    if (!n || !n->edge) continue;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == n->edge; });
    if (it == counts.end()) counts.push_back({n->edge, {1, n}});
    else ++it->second.first;
  }
  const std::pair<pad_edge*, std::pair<int, pa_pin*>>* pick = nullptr;
  bool in_line_met = false;
  for (const auto& c : counts) {
    const bool in_line = edges_in_line(c.first, e);
    // Once an edge in line has been met, only another one in line with a higher count can replace
    // the pick.
    if (!pick || (c.second.first > pick->second.first && (!in_line_met || in_line))) pick = &c;
    if (in_line && !in_line_met) {
      in_line_met = true;
      // The first edge in line displaces a pick that is not, whatever the counts. With A off the
      // line at 5, B in line at 2 and C in line at 3, the pick goes from A to B and then to C.
      if (!edges_in_line(pick->first, e)) pick = &c;
    }
  }
  return pick ? pick->second.second : nullptr;
}

void link_edges(const std::vector<pad_edge*>& edges) {
  for (pad_edge* e : edges) {
    // Edges whose pins are all in the ordered list get no links. That includes single-pin edges,
    // since build_pad_edges moves their pin there.
    if (e->unordered.empty()) continue;
    const pa_pin* first = e->unordered.front();
    // The neighbour must really lie before the edge's first pin, and for the next edge after it.
    // One at the same position or on the wrong side is not linked, even when most pins point to
    // it.
    if (pa_pin* p = dominant_neighbour_pin(e, true); p && position_compare(p->term, first->term, first) < 0)
      e->prev_edge = p->edge;
    if (pa_pin* n = dominant_neighbour_pin(e, false); n && position_compare(n->term, first->term, first) > 0)
      e->next_edge = n->edge;
  }
}

// The head and tail edges, passing over end edges of plain terminals.
bool segment_end_edges(const pa_segment* s, pad_edge** head, pad_edge** tail) {
  *head = *tail = nullptr;
  if (s->edges.empty()) {
    report_expected_not_true("rtr_pin_order", __LINE__, "phead == NULL || ptail == NULL");
    return false;
  }
  size_t h = 0, t = s->edges.size() - 1;
  // Only one edge is passed over at each end. If the one behind it is plain as well, that end
  // comes out null and the function returns false.
  if (edge_has_only_plain_terminals(s->edges[h]) && h + 1 < s->edges.size()) ++h;
  if (edge_has_only_plain_terminals(s->edges[t]) && t > 0) --t;
  *head = edge_has_only_plain_terminals(s->edges[h]) ? nullptr : s->edges[h];
  *tail = edge_has_only_plain_terminals(s->edges[t]) ? nullptr : s->edges[t];
  // For a segment of one edge, head and tail are the same edge; that counts as success.
  return *head && *tail;
}

// The full tile, unlike edge_grid_box, which flattens it onto the edge's side.
box_typ tile_box(const pad_edge* e) {
  const partition_grid g = current_partition_grid();
  return box_typ(g.x0 + (e->column - 1) * g.tile, g.y0 + (e->row - 1) * g.tile, g.x0 + e->column * g.tile,
                 g.y0 + e->row * g.tile);
}

void segment_set_box(pa_segment* s, const pa_pin* pin) {
  // The box is left as it was for such a pin, and likewise when an end edge cannot be found. The
  // orientation must already be set, because the wide-pin case below reads it.
  if (is_plain_terminal(pin->term) && !is_flagged_pad_term(pin->term)) return;
  pad_edge* head = nullptr;
  pad_edge* tail = nullptr;
  if (!segment_end_edges(s, &head, &tail)) return;
  const box_typ a = tile_box(head), b = tile_box(tail);
  // The box spans both end tiles and all between them: with a tile of 100, columns 2 and 5 give x
  // from 100 to 500 when x0 is 0.
  const box_typ tiles(std::min(a.xlo, b.xlo), std::min(a.ylo, b.ylo), std::max(a.xhi, b.xhi), std::max(a.yhi, b.yhi));
  // A pin wider than a tile makes a channel of its own width.
  const int32_t width = pin_width_along_edge(pin);
  if (width > current_partition_grid().tile) {
    const int32_t half = width / 2;
    // The length still comes from the tiles and only the extent across is replaced. A pin 250 wide
    // at y = 1000 gives a channel from 875 to 1125.
    if (s->orientation == 1) s->box = box_typ(tiles.xlo, pin->term->y - half, tiles.xhi, pin->term->y + half);
    else s->box = box_typ(pin->term->x - half, tiles.ylo, pin->term->x + half, tiles.yhi);
    return;
  }
  s->box = tiles;
}

void segment_orientation(pa_segment* s) {
  pad_edge* head = nullptr;
  pad_edge* tail = nullptr;
  if (!segment_end_edges(s, &head, &tail)) return;
  // A horizontal edge is crossed by vertical wires, so it makes a column, orientation 2. Left and
  // right sides make a row, orientation 1.
  s->orientation = edge_is_horizontal(head) ? 2 : 1;
}

// A new segment over the list: its orientation from its end edges, else
// from the first edge with a side.
pa_segment* new_segment(pin_order_run& run, const std::vector<pad_edge*>& list) {
  run.segments.push_back(std::make_unique<pa_segment>());
  pa_segment* s = run.segments.back().get();
  s->edges = list;
  segment_orientation(s);
  for (pad_edge* e : list) {
    // Applies only while the orientation is still 0, so a result from the end edges is not
    // overruled. If no edge has a side it stays 0, and the segment gets no channel later.
    if (!s->orientation && e->side) s->orientation = edge_is_horizontal(e) ? 2 : 1;
    // This claims the edge: build_segment and collect_line_edges pass over edges that already have
    // a segment.
    e->segment = s;
  }
  return s;
}

term_typ* shape_owner_term(const shape_typ* s) {
  // The kind is tested before the cast because shapes can belong to other objects. For those the
  // result is null, and callers fall back on the end recorded in the pin.
  return s && s->objKind() == OBJ_TERM ? static_cast<term_typ*>(s->p_object) : nullptr;
}

box_typ term_box(const term_typ* t) {
  // Only the first shape of the terminal is used. Without a shape the box is a single point, which
  // still gives a centre to sort and measure by.
  if (const shape_typ* s = t->shape) return box_typ(s->xlo, s->ylo, s->xhi, s->yhi);
  return box_typ(t->x, t->y, t->x, t->y);
}

// Counts across all calls, so that the message about pins out of line is printed at most once.
int pins_not_in_line_reports = 0;

// An extra edge's box, layers, place in the grid and (when it has none)
// side follow the pins it holds.
void edge_refit(pad_edge* e) {
  std::vector<box_typ> items;
  int lo = 0, hi = 0;
  for (const auto* list : {&e->ordered, &e->unordered})
    for (const pa_pin* p : *list) {
      items.push_back(term_box(p->term));
      // Layers are limited to the range from 1 to the design's layer count, so a terminal with zlo
      // 0 counts as starting on layer 1.
      const int zlo = std::max<int>(p->term->zlo, 1), zhi = std::min<int>(p->term->zhi, design_layer_count);
      if (!lo || zlo < lo) lo = zlo;
      if (zhi > hi) hi = zhi;
    }
  if (items.empty()) return;
  box_typ b;
  pins_bounding_box(items, &b);
  e->box = b;
  // The upper layer is kept from falling below the lower one.
  e->min_layer = lo, e->max_layer = std::max(lo, hi);
  const partition_grid g = current_partition_grid();
  e->column = (b.xlo + (b.xhi - b.xlo) / 2 - g.x0) / g.tile + 1;
  e->row = (b.ylo + (b.yhi - b.ylo) / 2 - g.y0) / g.tile + 1;
  // An edge that was given a side keeps it. The edges for ends lying the other way start with side
  // 0 and take their side from the first pin they receive.
  if (!e->side) e->side = edge_pin_side(&b, e->column, e->row);
}

// The edges just beyond a segment's two ends that hold the terminals its
// wires start and end at, and those that collected ends lying the other
// way (branches for the ordering).
struct end_edges {
  // Index 0 is the low end and index 1 the high end, here and in the field below.
  pad_edge* extra[2] = {nullptr, nullptr};
  pad_edge* other[2] = {nullptr, nullptr};
};

pad_edge* make_extra_edge(pin_order_run& run, std::vector<pad_edge*>& edge_list, const pad_edge* like, int side) {
  // Layers and tile are copied from a neighbouring edge as a start; edge_refit replaces them as
  // soon as a pin is added.
  pad_edge* e = new_edge(run, like->min_layer, like->max_layer, like->column, like->row, side);
  e->extra = true;
  // This changes the caller's edge list, so code that loops over that list while segments are
  // built has to loop over a copy.
  edge_list.insert(edge_list.begin(), e);
  return e;
}

void add_end_pin(pin_order_run& run, pad_edge* e, term_typ* t) {
  // End pins go straight into the ordered list, so an extra edge counts as ordered from its first
  // pin and can serve as a source of order.
  add_pin(run, e, t, true);
  edge_refit(e);
}

void extend_end_edge(pin_order_run& run, std::vector<pad_edge*>& edge_list, pa_segment* s, end_edges& ends,
                     const pad_edge* edge, bool low, const std::vector<pa_pin*>& pins) {
  const int k = low ? 0 : 1;
  // Both edges are made before it is known whether a pin will land in them. make_end_edges drops
  // the ones that stay empty.
  if (!ends.extra[k]) ends.extra[k] = make_extra_edge(run, edge_list, edge, edge->side);
  if (!ends.other[k]) ends.other[k] = make_extra_edge(run, edge_list, edge, 0);
  const bool across = s->orientation != 1;
  const auto wrong_side = [&](const term_typ* t, const pa_pin* p) {
    // For the low end, a terminal after the pin is on the wrong side; for the high end, one before
    // it. The same position is accepted at both ends.
    const int64_t c = position_compare(t, p->term, p);
    return low ? c > 0 : c < 0;
  };
  for (pa_pin* p : std::vector<pa_pin*>(pins)) {
    term_typ* end = low ? p->end_lo : p->end_hi;
    wire_typ* wire = nullptr;
    term_typ* added = nullptr;
    pad_edge* into = nullptr;
    if (end) {
      // Several pins can lead to one terminal, which is still listed once per end.
      if (edge_holds_term(ends.extra[k], end) || edge_holds_term(ends.other[k], end)) continue;
      // Fixed wires do not count here, so an end reached only by a fixed wire adds no pin.
      wire = live_wire_between(p->term, end);
      if (!wire) continue;
      // Stand-in until pin optimisation's pin shapes are read here: with it
      // on, an end needs no pin-optimisation shape of its own.
      shape_typ* reached = find_shape_in_band(s->box, end, across ? band_test::kInX : band_test::kInY, p, wire, false);
      if (!reached) continue;
      term_typ* owner = shape_owner_term(reached);
      added = owner ? owner : end;
      // An end that lies the other way along the segment is no end of it.
      into = wrong_side(added, p) ? ends.other[k] : ends.extra[k];
    } else {
      // The pin has no recorded end on this side, so its tile is searched for one. A terminal on
      // the wrong side is dropped in this case, while the case above collects it as a branch.
      const int index = across ? edge->column : edge->row;
      shape_typ* reached = find_end_shape_in_tile(p, low, across, index, &wire);
      if (!reached) continue;
      added = shape_owner_term(reached);
      if (!added) added = low ? p->end_lo : p->end_hi;
      if (!added || edge_holds_term(ends.extra[k], added) || edge_holds_term(ends.other[k], added) ||
          wrong_side(added, p))
        continue;
      into = ends.extra[k];
    }
    add_end_pin(run, into, added);
    // The wire may have led to another terminal than the one owning the shape that was reached, so
    // its far end is moved there. This is skipped when the pin is already connected to that
    // terminal, as it would double the connection. The last argument is true when the far end is
    // the wire's "from" end.
    if (wire && wire->otherEnd(p->term) != added && !find_conn_at_term(p->term, added))
      set_wire_end(wire, added, wire->from != p->term);
  }
}

void make_end_edges(pin_order_run& run, std::vector<pad_edge*>& edge_list, pa_segment* s, end_edges& ends,
                    bool use_ordered) {
  for (pad_edge* e : std::vector<pad_edge*>(s->edges)) {
    if (troute_state.pin_optimisation && e->extra) continue;
    const std::vector<pa_pin*>& given = use_ordered ? e->ordered : e->unordered;
    const std::vector<pa_pin*>& other = use_ordered ? e->unordered : e->ordered;
    // A single-pin edge may hold its pin in the list that was not asked for, as build_pad_edges
    // puts it among the ordered ones; then the other list is used. An edge of several pins uses
    // the list asked for, even if it is empty.
    const std::vector<pa_pin*>& pins = e->pin_count > 1 || !given.empty() ? given : other;
    extend_end_edge(run, edge_list, s, ends, e, true, pins);
    extend_end_edge(run, edge_list, s, ends, e, false, pins);
  }
  // An extra edge that holds nothing is no edge.
  for (pad_edge** slot : {&ends.extra[0], &ends.extra[1], &ends.other[0], &ends.other[1]})
    if (*slot && (*slot)->ordered.empty() && (*slot)->unordered.empty()) {
      // The edge leaves the list but still belongs to the run, so pointers to it do not dangle.
      edge_list.erase(std::remove(edge_list.begin(), edge_list.end(), *slot), edge_list.end());
      *slot = nullptr;
    }
}

// The distinct edges of the pins' neighbours on one side, in order of
// first appearance.
std::vector<pad_edge*> neighbour_edges(const pad_edge* e, bool previous) {
  std::vector<pad_edge*> out;
  // Only unordered pins are looked at, so an edge that is fully ordered yields no neighbours.
  for (const pa_pin* p : e->unordered) {
    const pa_pin* n = previous ? p->prev_pin : p->next_pin;
    if (n && n->edge && std::find(out.begin(), out.end(), n->edge) == out.end()) out.push_back(n->edge);
  }
  return out;
}

void add_branch(std::vector<pad_edge*>& list, const pa_segment* s, pad_edge* e) {
  // The end edges already belong to the segment's own line and cannot also be its branches.
  if (e == s->edges.front() || e == s->edges.back()) return;
  if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
}

// The edges off the segment's line that its end and middle edges' pins are
// wired to: an order found on them can be borrowed, and the segment's order
// carried onto them.
void collect_branch_edges(pa_segment* s) {
  if (s->edges.empty()) return;
  pad_edge* first = s->edges.front();
  pad_edge* last = s->edges.back();
  first->segment = last->segment = s;
  for (pad_edge* n : neighbour_edges(first, true))
    if (!edges_in_line(n, first)) add_branch(s->head_neighbours, s, n);
  // Unlike at the head, a neighbour in line is accepted at the tail if it has fewer than two pins.
  for (pad_edge* n : neighbour_edges(last, false))
    if (!(edges_in_line(n, last) && n->pin_count > 1)) add_branch(s->tail_neighbours, s, n);
  // Middle edges only, so segments of one or two edges skip this loop. What the middle edges find
  // is put with the head's branches.
  for (size_t i = 1; i + 1 < s->edges.size(); ++i)
    for (pad_edge* n : neighbour_edges(s->edges[i], false))
      if (!edges_in_line(n, s->edges[i])) add_branch(s->head_neighbours, s, n);
}

// Edges in line along the segment's centre line that no walk reached (no
// neighbour pin leads to them) join the segment in their place along it.
// Every edge of the segment is then open to spreading again.
void collect_line_edges(pin_order_run& run, pa_segment* s) {
  if (s->edges.empty() || !s->orientation) return;
  const partition_grid g = current_partition_grid();
  const bool rows = s->orientation == 1;
  const int32_t mid = rows ? s->box.ylo + (s->box.yhi - s->box.ylo) / 2 : s->box.xlo + (s->box.xhi - s->box.xlo) / 2;
  const pad_edge* first = s->edges.front();
  const bool paired = (s->net_flags & 1u) != 0;
  const pa_pin* last_found = nullptr;
  // Goes through the run's own list and not a caller's, so every edge made so far is a candidate.
  for (const auto& owned : run.edges) {
    pad_edge* e = owned.get();
    if (e->segment || e->spread || e->extra || !edges_in_line(e, first)) continue;
    if (e->ordered.empty() && e->unordered.empty()) continue;
    // Edges of paired nets and of other nets are not mixed in one segment, since a paired segment
    // gets a channel of its own.
    if (((e->flags & 2u) != 0) != paired) continue;
    // One unit of slack on each side takes up rounding in the centre: with the middle at 150, an
    // edge starting at 151 is still on the line.
    const bool on_line = rows ? e->box.ylo <= mid + 1 && e->box.yhi >= mid - 1 && e->box.xlo >= g.x0 && e->box.xhi <= g.x1
                              : e->box.xlo <= mid + 1 && e->box.xhi >= mid - 1 && e->box.ylo >= g.y0 && e->box.yhi <= g.y1;
    if (!on_line) continue;
    // The new edge goes before the first one that starts further along. With edges starting at 100
    // and 300, one at 200 lands between them.
    const auto at = std::find_if(s->edges.begin(), s->edges.end(), [&](const pad_edge* o) {
      return rows ? o->box.xlo > e->box.xlo : o->box.ylo > e->box.ylo;
    });
    s->edges.insert(at, e);
    e->segment = s;
    ++e->spread;
    e->flags |= 1u;
    // Remembers a pin of the last edge that joined. It doubles as the sign that the box has to be
    // worked out again, as the segment's ends may have moved.
    last_found = !e->unordered.empty() ? e->unordered.front() : e->ordered.front();
  }
  for (pad_edge* e : s->edges) e->spread = 0;
  if (last_found) segment_set_box(s, last_found);
}

pa_segment* build_segment(pin_order_run& run, std::vector<pad_edge*>& edge_list, pa_pin* start) {
  pad_edge* first = start->edge;
  // An edge belongs to one segment. One that was visited or claimed starts no other, and the
  // caller takes null as nothing to do.
  if (first->segment || first->spread) return nullptr;
  std::vector<pad_edge*> list;
  const auto take = [&](pad_edge* e) {
    // The count marks the edge as visited, which also stops the walks below if the links run in a
    // circle.
    ++e->spread;
    e->flags |= 1u;
  };
  take(first);
  list.push_back(first);
  for (pad_edge* e = first->prev_edge, *last = first; e; last = e, e = e->prev_edge) {
    // The walk ends at a turn, at an edge in use and at an edge already ordered. Single-pin edges
    // count as ordered, so a walk does not pass through them.
    if (!edges_in_line(e, last) || e->spread || e->segment || edge_is_ordered(e)) break;
    take(e);
    list.insert(list.begin(), e);
  }
  for (pad_edge* e = first->next_edge, *last = first; e; last = e, e = e->next_edge) {
    if (!edges_in_line(e, last) || e->spread || e->segment || edge_is_ordered(e)) break;
    take(e);
    list.push_back(e);
  }
  pa_segment* s = new_segment(run, list);
  // Comes after new_segment, which sets the orientation the box depends on.
  segment_set_box(s, start);
  // Set before collect_line_edges, which reads this bit to choose edges of the same pairing.
  if (start->term->pnet && dp_net_paired(start->term->pnet)) s->net_flags |= 1u;
  if (troute_state.flags & troute_flag::kPartitionNew) collect_line_edges(run, s);
  // Done before the extra edges join, while the first and last edge are still the ones the pins'
  // neighbour links refer to.
  collect_branch_edges(s);
  end_edges ends;
  make_end_edges(run, edge_list, s, ends, false);
  if (pad_edge* head = ends.extra[0]) {
    // The end pins were added in the order they were found, so they are sorted by position here.
    // Ends at equal positions keep the order of finding.
    std::stable_sort(head->ordered.begin(), head->ordered.end(),
                     [&](const pa_pin* a, const pa_pin* b) { return position_compare(a->term, b->term, start) < 0; });
    s->edges.insert(s->edges.begin(), head);
    head->segment = s;
    head->flags |= 1u;
    // Bit 1 records an extra edge at the head and bit 2 one at the tail. build_segments puts
    // segments with either bit ahead of the others.
    s->flags |= 1u;
    ++run.extra_edges;
  }
  if (pad_edge* tail = ends.extra[1]) {
    std::stable_sort(tail->ordered.begin(), tail->ordered.end(),
                     [&](const pa_pin* a, const pa_pin* b) { return position_compare(a->term, b->term, start) < 0; });
    s->edges.push_back(tail);
    tail->segment = s;
    tail->flags |= 1u;
    s->flags |= 2u;
    ++run.extra_edges;
  }
  // Ends lying the other way become branches: borrow_order can take an order from them and
  // order_branches can give them one.
  if (ends.other[0]) s->head_neighbours.push_back(ends.other[0]);
  if (ends.other[1]) s->tail_neighbours.push_back(ends.other[1]);
  s->edges.front()->segment = s->edges.back()->segment = s;
  return s;
}

// -- ordering helpers --------------------------------------------------------------------

bool pins_connected(const pa_pin* source, const pa_pin* target) {
  // The test is not symmetric. A plain target is refused, a plain source is matched against the
  // target's two ends, and otherwise the source's own links are read. Swapping the arguments can
  // change the answer.
  if (is_plain_terminal(target->term)) return false;
  if (is_plain_terminal(source->term)) return source->term == target->end_lo || source->term == target->end_hi;
  return target == source->prev_pin || target == source->next_pin;
}

bool single_layer_same(const term_typ* a, const term_typ* b) {
  return a->zlo == a->zhi && b->zlo == b->zhi && a->zlo == b->zlo;
}

void carry_order(pad_edge* source, pad_edge* target, bool same_layer) {
  const bool reverse = reverse_needed(source, target);
  // The source is turned round only for the copying and then turned back. If it holds A, B, C and
  // a reversal is needed, the target receives C, B, A and the source still reads A, B, C.
  if (reverse) std::reverse(source->ordered.begin(), source->ordered.end());
  propagate_order(target, source, true, same_layer);
  if (reverse) std::reverse(source->ordered.begin(), source->ordered.end());
}

bool propagate_through(pa_segment* s, pad_edge* source, bool chain, bool same_layer) {
  for (pad_edge* e : s->edges) {
    // An ordered edge is skipped and does not become the source either, even when chaining.
    if (edge_is_ordered(e)) continue;
    carry_order(source, e, same_layer);
    // With chaining, each edge takes its order from the one filled just before it; without, all
    // take it from the same source.
    if (chain) source = e;
  }
  return segment_is_ordered(s);
}

void append_unordered(pad_edge* e) {
  for (pa_pin* p : e->unordered) {
    if (contains(e->ordered, p) && trace_output_on) out_printf("## duplicate pins in list\n");
    // The leftover pins follow the ordered ones in the order they happen to have, after which the
    // edge counts as ordered.
    e->ordered.push_back(p);
  }
  e->unordered.clear();
}

int32_t box_centre_x(const box_typ& b) { return b.xlo + (b.xhi - b.xlo) / 2; }
int32_t box_centre_y(const box_typ& b) { return b.ylo + (b.yhi - b.ylo) / 2; }

// The pins' ends decide the order: the pins are taken in the order of
// their low ends along the side, read backwards where the neighbour edge
// the wires come from, or the corner the ends turn, asks for it.
void order_edge_by_ends(pad_edge* e) {
  if (edge_is_ordered(e)) return;
  // Leaves when the edge has no unordered pins, or when all of them are plain terminals.
  if (std::none_of(e->unordered.begin(), e->unordered.end(), [](const pa_pin* p) { return !is_plain_terminal(p->term); }))
    return;
  std::vector<term_typ*> lows, highs;
  for (const pa_pin* p : e->unordered) {
    if (p->end_lo) lows.push_back(p->end_lo);
    if (p->end_hi) highs.push_back(p->end_hi);
  }
  if (lows.empty() || highs.empty()) return;
  // Picked before the sorting, so that both lists are compared against the same terminal.
  const term_typ* reference = lows.back();
  const auto by_position = [&](const term_typ* a, const term_typ* b) { return position_compare(a, b, reference) < 0; };
  std::stable_sort(lows.begin(), lows.end(), by_position);
  std::stable_sort(highs.begin(), highs.end(), by_position);
  // Each low end, in order of position, pulls out the first remaining pin of its net, so a net
  // with two low ends takes up to two pins. The inner loop must stop right after the erase,
  // because the iterator is no longer valid.
  for (const term_typ* end : lows)
    for (auto it = e->unordered.begin(); it != e->unordered.end(); ++it)
      if ((*it)->term->pnet == end->pnet) {
        e->ordered.push_back(*it);
        e->unordered.erase(it);
        break;
      }
  const std::vector<pa_pin*>& larger = e->ordered.size() >= e->unordered.size() ? e->ordered : e->unordered;
  pa_pin* previous = nullptr;
  pa_pin* next = nullptr;
  if (!larger.empty()) find_neighbour_pins(larger.front(), &previous, &next);
  // A neighbour edge on the low side settles the direction alone; the corner test below is then
  // not tried.
  if (previous && previous->edge) {
    if (reverse_needed(previous->edge, e)) std::reverse(e->ordered.begin(), e->ordered.end());
    return;
  }
  if (lows.size() <= 2 && e->ordered.size() <= 2) return;
  std::vector<box_typ> end_boxes, pin_boxes;
  for (const term_typ* t : lows) end_boxes.push_back(term_box(t));
  for (const pa_pin* p : e->ordered) pin_boxes.push_back(term_box(p->term));
  box_typ ends_box, pins_box;
  const int ends_line = pins_bounding_box(end_boxes, &ends_box);
  const int pins_line = pins_bounding_box(pin_boxes, &pins_box);
  // A corner needs one row and one column. Two rows, two columns or an unknown line leave the
  // order as it is.
  if (ends_line == pins_line || !ends_line || !pins_line) return;
  // One lies on a column, the other on a row: the corner they make.
  const box_typ& column = ends_line == 2 ? ends_box : pins_box;
  const box_typ& row = ends_line == 2 ? pins_box : ends_box;
  // Reverses when both tests agree. With a row from x = 0 to 400 at y = 0 and a column at x = 500
  // from y = 100 to 300, 500 >= 200 and 0 < 200 both hold, so the pins are turned round. With the
  // column at x = -100 the first test fails and they stay.
  if ((column.xlo >= box_centre_x(row)) == (row.ylo < box_centre_y(column)))
    std::reverse(e->ordered.begin(), e->ordered.end());
}

}  // namespace

namespace {

// -- the channels ------------------------------------------------------------------------

// What one channel run was made from: the node and the pin it stands for.
std::unordered_map<const cr_node*, pa_pin*>& node_pins() {
  static std::unordered_map<const cr_node*, pa_pin*> map;
  return map;
}

// The pin a run's node stands for; a pin split off its run into a run of
// its own is a copy of its first node.
pa_pin* pin_of_node(const cr_node* node) {
  // The node itself is tried before its origin, so an entry of its own takes precedence. A null
  // node gives null.
  for (const cr_node* n : {node, node ? static_cast<const cr_node*>(node->origin) : nullptr}) {
    if (!n) continue;
    auto it = node_pins().find(n);
    if (it != node_pins().end()) return it->second;
  }
  return nullptr;
}

// Slides the pin's terminal across the channel; a move that would put it
// in conflict is taken back.
bool slide_channel_pin(channel_typ* c, cr_node* node, int32_t across) {
  const pa_pin* pin = pin_of_node(node);
  if (!pin) return false;
  term_typ* t = pin->term;
  const bool vertical = c->vertical();
  const int32_t width = vertical ? node->own.xhi - node->own.xlo : node->own.yhi - node->own.ylo;
  const int32_t was = vertical ? t->x : t->y;
  // The piece from a pad to its exit pin runs straight out of the pad: a
  // slide would stretch it over whatever lies further along (another
  // part's pad, where no wire can pass) or bend it off the pad's line.
  if (was != across && is_pad_exit_pin(t)) return false;
  slide_terminal(t, vertical, across, width);
  // The shapes are tested after the move, in their new place. The first conflict slides the
  // terminal back with the same width, and neither the node nor its origin has been touched by
  // then.
  for (shape_typ* s = t->shape; s; s = s->next)
    if (object_has_conflict(s)) {
      slide_terminal(t, vertical, was, width);
      return false;
    }
  // The shift is measured from the node's position and not the terminal's, so that the node ends
  // exactly on the new one: a node at 120 sent to 150 shifts by 30, and its box of 110 to 130
  // becomes 140 to 160.
  const int32_t d = across - (vertical ? node->x : node->y);
  // Both the node and the one it was copied from are shifted, so they keep describing the same
  // pin.
  for (cr_node* n : {node, node->origin}) {
    if (!n) continue;
    if (vertical) n->x += d, n->own.xlo += d, n->own.xhi += d;
    else n->y += d, n->own.ylo += d, n->own.yhi += d;
  }
  return true;
}

// Called with "back" false to take the shapes out and true to put them in again. The zoned() tests
// make a repeated call harmless.
void zone_channel_pins(channel_typ* c, bool back) {
  for (cr_path* p : c->paths)
    for (cr_node* n = p->first; n; n = n->next) {
      auto it = node_pins().find(n);
      if (it == node_pins().end()) continue;
      for (shape_typ* s = it->second->term->shape; s; s = s->next) {
        if (back && !s->zoned()) zone_add_shape(s);
        else if (!back && s->zoned()) unzone_shape(s);
      }
    }
}

// The wires between the pins of a run leave the route index while the run
// is squeezed between the tracks: they go where its pins go, and other runs
// pushed aside must not take them for obstacles.
void zone_run_wires(crnet* n, bool back) {
  const std::vector<cr_node*> pins = run_pins(n);
  // Takes the pins in pairs of neighbours, so a run of four pins has three gaps. Only an unfixed
  // wire is looked up for a gap; fixed wires stay in the index and still count as obstacles.
  for (size_t i = 1; i < pins.size(); ++i) {
    const pa_pin* a = pin_of_node(pins[i - 1]);
    const pa_pin* b = pin_of_node(pins[i]);
    if (!a || !b) continue;
    wire_typ* w = live_wire_between(a->term, b->term);
    if (!w) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (back && !s->zoned()) zone_add_shape(s);
      else if (!back && s->zoned()) unzone_shape(s);
    }
  }
}

bool node_is_flagged_pad(const cr_node* node) {
  const pa_pin* pin = pin_of_node(node);
  return pin && is_flagged_pad_term(pin->term);
}

// Applies to flagged pads and SMD terminals; others may move. One with several shapes stays, and
// one with a single shape stays if it is longer along the channel than across: 60 along by 40
// across stays, a square does not.
bool pin_stays_in_place(const channel_typ* c, const cr_node* node) {
  const pa_pin* pin = pin_of_node(node);
  if (!pin) return false;
  const term_typ* t = pin->term;
  if (!is_flagged_pad_term(t) && t->node() != SMD) return false;
  const shape_typ* s = t->shape;
  if (!s) return false;
  if (s->next) return true;
  const int64_t along = c->vertical() ? s->yhi - s->ylo : s->xhi - s->xlo;
  const int64_t across = c->vertical() ? s->xhi - s->xlo : s->yhi - s->ylo;
  return along > across;
}

// -- the side pins of a run ---------------------------------------------------------------

cr_node* node_of_pin(const pa_pin* p) {
  if (!p) return nullptr;
  // The table is keyed by node, so the way back is a search through all entries. If a pin stands
  // under several nodes, whichever the table gives first is returned.
  for (const auto& [node, pin] : node_pins())
    if (pin == p) return const_cast<cr_node*>(node);
  // The const_cast is sound because fill_channel creates the nodes as non-const; only the table's
  // key type adds the const.
  return nullptr;
}

// What one end of a pin shows: the shape of its connection there inside
// the channel, the position across the channel it gives, and the pin at
// that side.
struct side_end {
  pa_pin* side = nullptr;
  term_typ* end = nullptr;
  shape_typ* shape = nullptr;
  int32_t position = kNoPosition;
};

// In a vertical channel "across" is x and "along" is y; in a horizontal one they swap.
int32_t across_of(const channel_typ* c, const term_typ* t) { return c->vertical() ? t->x : t->y; }
int32_t along_of(const channel_typ* c, const term_typ* t) { return c->vertical() ? t->y : t->x; }

// The first shape of the first other wire at the via or point whose far
// end is a pad.
shape_typ* via_neighbour_shape(term_typ* t, const wire_typ* connection) {
  // The terminal's links are rebuilt before its wires are followed to their other ends.
  if (t->pnet) t->pnet->rebuildTermLinks();
  for (wire_typ* w : wires_at(t)) {
    if (w == connection) continue;
    const term_typ* far = w->otherEnd(t);
    if (far && (far->node() == PIN || far->node() == SMD)) return w->shape;
  }
  return nullptr;
}

// The pin moved across the channel to the position: through its run's node
// when it is one of this channel's, so that the node follows.
bool move_side_pin_across(channel_typ* c, pa_pin* pin, int32_t position) {
  // A pin already in place counts as success but is not marked as moved.
  if (across_of(c, pin->term) == position) return true;
  bool moved = false;
  if (cr_node* node = node_of_pin(pin)) moved = move_pin_across(c, node, position);
  else moved = slide_terminal_to(pin->term, c->vertical(), position, true, true);
  // Kind 3 records the move: any node that fill_channel makes from this pin afterwards is marked
  // as moved.
  if (moved) pin->kind = 3;
  return moved;
}

bool end_shapes(channel_typ* c, pa_pin* pin, side_end out[2], bool strict) {
  const box_typ band(c->xlo, c->ylo, c->xhi, c->yhi);
  const int test = c->vertical() ? band_test::kInX : band_test::kInY;
  const int32_t lo = c->vertical() ? c->xlo : c->ylo, hi = c->vertical() ? c->xhi : c->yhi;
  const bool pin_opt = troute_state.pin_optimisation;
  bool found = false;
  for (int k = 0; k < 2; ++k) {
    out[k] = side_end{};
    term_typ* end = k ? pin->end_hi : pin->end_lo;
    if (!end) continue;
    // With pin optimisation on, only plain ends that are not flagged pads are considered.
    if (pin_opt && (!is_plain_terminal(end) || is_flagged_pad_term(end))) continue;
    wire_typ* conn = find_conn_at_term(pin->term, end);
    // Without a direct connection, one that passes through a common neighbour is accepted, but not
    // in strict mode or under pin optimisation.
    if (!conn && !pin_opt && !strict) {
      wire_typ* wa = nullptr;
      wire_typ* wb = nullptr;
      if (find_common_neighbour(pin->term, end, &wa, &wb)) conn = wb ? wb : wa;
    }
    if (!conn) continue;
    shape_typ* sh = find_shape_in_band(band, end, test, pin, conn, false);
    if (!sh) continue;
    pa_pin* side = nullptr;
    if (end->node() == VIA || end->node() == XYZ) {
      const shape_typ* n = via_neighbour_shape(end, conn);
      const int d = n ? n->dir() : 0;
      const bool point = n && n->xpt == n->xsize && n->ypt == n->ysize;
      const bool runs_across = c->vertical() ? (d == DIR_N || d == DIR_S) : (d == DIR_E || d == DIR_W);
      // A via or free point counts as a side pin only if it leads on to a pad by a wire that has
      // no length or that runs across the channel.
      if (n && (point || runs_across)) side = find_pa_pin(end);
    }
    // At a plain via with no side pin, the pin itself is moved to line up with the via's shape,
    // and it becomes its own side pin if the move succeeds.
    if (!side && end->node() == VIA && is_plain_terminal(end)) {
      const int32_t centre = c->vertical() ? (sh->xlo + sh->xhi) / 2 : (sh->ylo + sh->yhi) / 2;
      if (move_side_pin_across(c, pin, centre)) side = pin;
    }
    const int32_t s_lo = c->vertical() ? sh->xlo : sh->ylo, s_hi = c->vertical() ? sh->xhi : sh->yhi;
    const int32_t centre = s_lo + (s_hi - s_lo) / 2;
    int32_t position = centre;
    // A centre strictly inside the channel is used as it is. Otherwise the middle of the overlap
    // is taken: in a channel from 0 to 100, a shape from 80 to 200 has its centre at 140, so the
    // position becomes 90. Without an overlap the centre stays.
    if (!(centre > lo && centre < hi)) {
      const int32_t o_lo = std::max(s_lo, lo), o_hi = std::min(s_hi, hi);
      if (o_lo <= o_hi) position = o_lo + (o_hi - o_lo) / 2;
    }
    out[k] = side_end{side, end, sh, position};
    found = true;
  }
  return found;
}

bool shape_on_layer_of(const shape_typ* s, const term_typ* t) {
  // Layer 0 is read as layer 1.
  const int z = std::max<int>(t->zlo, 1);
  return s->zlo <= z && z <= s->zhi;
}

int32_t run_side_position(crnet* n, cr_node** chosen, cr_node** other) {
  channel_typ* c = n->channel;
  *chosen = *other = nullptr;
  int32_t result = kNoPosition;
  bool have = false, chosen_on_layer = false, had_connection = false;
  for (cr_node* node : run_pins(n)) {
    pa_pin* pin = pin_of_node(node);
    if (!pin) continue;
    if (!is_edge_pin(pin->term) && !is_flagged_pad_term(pin->term)) continue;
    side_end r[2];
    if (!end_shapes(c, pin, r, false)) end_shapes(c, pin, r, true);
    int pick = -1;
    if (r[0].shape && r[1].shape) {
      const term_typ* lo_t = r[0].side ? r[0].side->term : r[0].end;
      const term_typ* hi_t = r[1].side ? r[1].side->term : r[1].end;
      // By distance alone, the nearer end wins, and the low end wins a tie.
      const int64_t to_hi = std::llabs(static_cast<int64_t>(along_of(c, hi_t)) - along_of(c, pin->term));
      const int64_t from_lo = std::llabs(static_cast<int64_t>(along_of(c, pin->term)) - along_of(c, lo_t));
      bool high = to_hi < from_lo;
      const bool hi_on = shape_on_layer_of(r[1].shape, hi_t), lo_on = shape_on_layer_of(r[0].shape, lo_t);
      // The layers overrule the distance. If only one end has its shape on its terminal's layer,
      // that end is taken; if both do, the distance decides; if neither does, the high end is
      // taken.
      if (hi_on) {
        if (!lo_on) high = true;
      } else {
        high = !lo_on;
      }
      pick = high ? 1 : 0;
    } else if (r[0].shape) {
      pick = 0;
    } else if (r[1].shape) {
      pick = 1;
    } else {
      continue;
    }
    const side_end& s = r[pick];
    const term_typ* side_t = s.side ? s.side->term : s.end;
    const bool on_layer = shape_on_layer_of(s.shape, side_t);
    const bool connection = find_conn_at_term(s.end, pin->term) != nullptr;
    // A choice on the right layer is kept against later pins, unless a later one has a direct
    // connection and the choice had none. A choice off the layer gives way to the next pin that
    // has a shape.
    if (have && chosen_on_layer && !(connection && !had_connection)) continue;
    have = true;
    chosen_on_layer = on_layer;
    had_connection = connection;
    result = s.position;
    *chosen = node_of_pin(s.side);
    *other = node_of_pin(r[1 - pick].side);
  }
  return result;
}

// The connection from the terminal in line with the chosen pin to the pin
// takes the pin's width across the channel and the terminal's layer.
void taper_run_at_pin(crnet* n, cr_node* node) {
  channel_typ* c = n->channel;
  pa_pin* pin = pin_of_node(node);
  if (!pin) return;
  term_typ* in_line = nullptr;
  // The low end is tried first, and only an exact match of the position across the channel counts
  // as in line.
  if (pin->end_lo && across_of(c, pin->end_lo) == across_of(c, pin->term)) in_line = pin->end_lo;
  else if (pin->end_hi && across_of(c, pin->end_hi) == across_of(c, pin->term)) in_line = pin->end_hi;
  if (!in_line) return;
  wire_typ* w = find_conn_at_term(in_line, pin->term);
  // A wire that already has a shape keeps its width and layer.
  if (!w || w->shape) return;
  const shape_typ* sh = pin->term->shape;
  if (!sh) return;
  const int32_t width = c->vertical() ? sh->xhi - sh->xlo : sh->yhi - sh->ylo;
  if (width <= 0) return;
  w->width = width;
  set_rules_for_wire(w);
  w->layer = static_cast<uint8_t>(std::max<int>(in_line->zlo, 1));
}

// The runs of one segment: per net, its edge pins in the order of the
// segment's edges.
void fill_channel(channel_typ* c, pa_segment* s, std::vector<std::unique_ptr<cr_node>>& nodes,
                  std::vector<std::unique_ptr<cr_path>>& paths, std::vector<std::unique_ptr<cr_end_object>>& exits) {
  std::map<const net_typ*, std::vector<pa_pin*>> by_net;
  // The map is sorted by address, which can differ from one start of the program to the next. This
  // list keeps the nets in the order they are met along the segment, so the runs come out the same
  // each time.
  std::vector<const net_typ*> order;
  for (pad_edge* e : s->edges)
    for (pa_pin* p : e->ordered) {
      // Reads the ordered lists only, so the segment has to be ordered beforehand. Plain terminals
      // from the extra end edges are passed over.
      if (!is_edge_pin(p->term)) continue;
      if (!by_net.count(p->term->pnet)) order.push_back(p->term->pnet);
      by_net[p->term->pnet].push_back(p);
    }
  for (const net_typ* net : order) {
    const std::vector<pa_pin*>& pins = by_net[net];
    // A net with one edge pin here has nothing to connect along the channel and gets no run.
    if (pins.size() < 2) continue;
    paths.push_back(std::make_unique<cr_path>());
    cr_path* path = paths.back().get();
    path->net = net;
    path->net_name = net->name ? net->name : "";
    // Points at the slot where the next node belongs: the path's first pointer to begin with, then
    // the "next" field of the node just added.
    cr_node** link = &path->first;
    for (pa_pin* p : pins) {
      // Nodes are held through unique_ptr, so the links between them stay good while the vector
      // grows.
      nodes.push_back(std::make_unique<cr_node>());
      cr_node* n = nodes.back().get();
      const term_typ* t = p->term;
      const shape_typ* sh = t->shape;
      n->x = t->x, n->y = t->y;
      n->zlo = t->zlo, n->zhi = t->zhi;
      n->wire_width = pin_width_with_wires(p->term, false, !c->vertical());
      n->clearance = pin_spacing(p, p, n->wire_width, false);
      n->partition = true;
      // A pin pulled into line with its end terminal fixes its run there.
      n->inserted = (p->flags & pa_pin_flag::kInserted) != 0;
      if (p->kind == 3) n->moved = 2;
      if (sh) n->own = cr_end_object{sh->xlo, sh->ylo, sh->xhi, sh->yhi, t->zlo, t->zhi, sh, true};
      // Must follow the line above, which fills the box it measures.
      n->pin_width = c->vertical() ? n->own.xhi - n->own.xlo : n->own.yhi - n->own.ylo;
      node_pins()[n] = p;
      *link = n;
      link = &n->next;
    }
    // The runs leave the channel at the terminals beyond their end pins:
    // those decide which run must lie above which.
    const auto exit_at = [&](cr_node* n, const term_typ* end) {
      // There is no exit when the end is missing, has no shape or is the pin's own terminal.
      if (!end || !end->shape || end == node_pins()[n]->term) return;
      const shape_typ* sh = end->shape;
      exits.push_back(std::make_unique<cr_end_object>(
          cr_end_object{sh->xlo, sh->ylo, sh->xhi, sh->yhi, end->zlo, end->zhi, sh, false}));
      n->exit = exits.back().get();
    };
    cr_node* last = path->first;
    while (last->next) last = last->next;
    exit_at(path->first, pins.front()->end_lo);
    exit_at(last, pins.back()->end_hi);
    c->paths.push_back(path);
  }
}

}  // namespace

// Of several parallel wires, the first unfixed one in the net's list is returned.
wire_typ* live_wire_between(const term_typ* a, const term_typ* b) {
  for (wire_typ* w : wires_at(a))
    if (w->otherEnd(a) == b && !w->fixed()) return w;
  return nullptr;
}

pa_pin* find_pa_pin(const term_typ* t) {
  auto it = pin_table().find(t);
  return it == pin_table().end() ? nullptr : it->second;
}

// Only the table is emptied; the pins stay with their run. Call it before the run goes, or
// find_pa_pin would hand out pointers to freed pins.
void clear_pa_pins() { pin_table().clear(); }

void clear_pad_edges() { edge_table().clear(); }

// A flat or square shape lies on the bottom or top, a tall one on the left or right. With y0 = 0,
// a tile of 100 and row 3, a centre at 200 is the bottom and one at 300 the top. Anything else,
// such as 250, falls back to the bottom, or to the left for tall shapes.
int edge_pin_side(const box_typ* s, int column, int row) {
  const partition_grid g = current_partition_grid();
  const int32_t cx = (s->xlo + s->xhi) >> 1, cy = (s->ylo + s->yhi) >> 1;
  if (s->xhi - s->xlo >= s->yhi - s->ylo) {
    if (cy == g.y0 + (row - 1) * g.tile) return pad_side::kBottom;
    if (cy == g.y0 + row * g.tile) return pad_side::kTop;
    return pad_side::kBottom;
  }
  if (cx == g.x0 + (column - 1) * g.tile) return pad_side::kLeft;
  if (cx == g.x0 + column * g.tile) return pad_side::kRight;
  return pad_side::kLeft;
}

// An edge with no pins counts as ordered. The cast avoids comparing a signed with an unsigned
// number.
bool edge_is_ordered(const pad_edge* e) { return static_cast<int>(e->ordered.size()) >= e->pin_count; }

// A segment without edges counts as ordered.
bool segment_is_ordered(const pa_segment* s) {
  return std::all_of(s->edges.begin(), s->edges.end(), [](const pad_edge* e) { return edge_is_ordered(e); });
}

// Looks at the ordered list alone. While that list is empty the answer is false, whatever the
// unordered list holds.
bool edge_has_only_plain_terminals(const pad_edge* e) {
  return !e->ordered.empty() &&
         std::all_of(e->ordered.begin(), e->ordered.end(), [](const pa_pin* p) { return is_plain_terminal(p->term); });
}

// A side of 0 also comes out as horizontal, so callers that care must test the side first, as
// edge_side_axis_equal does.
bool edge_is_horizontal(const pad_edge* e) { return e->side != pad_side::kLeft && e->side != pad_side::kRight; }

bool edge_side_axis_equal(const pad_edge* a, const pad_edge* b) {
  return a->side && b->side && edge_is_horizontal(a) == edge_is_horizontal(b);
}

bool edges_in_line(const pad_edge* a, const pad_edge* b) {
  if (!edge_side_axis_equal(a, b)) return false;
  // Horizontal edges are in line when they share a column, since the wires crossing them run up
  // and down it. Upright edges need the same row.
  return edge_is_horizontal(a) ? a->column == b->column : a->row == b->row;
}

int32_t pin_width_along_edge(const pa_pin* pin) {
  const shape_typ* s = pin->term->shape;
  if (!s) return 0;
  // Measures x for a horizontal edge and y for an upright one. A pin without an edge is measured
  // in x.
  return pin->edge && !edge_is_horizontal(pin->edge) ? s->yhi - s->ylo : s->xhi - s->xlo;
}

// Returns 1 for a row, 2 for a column and 0 for an empty list, in which case the box is not
// written.
int pins_bounding_box(const std::vector<box_typ>& items, box_typ* box) {
  if (items.empty()) return 0;
  const auto cx = [](const box_typ& b) { return b.xlo + (b.xhi - b.xlo) / 2; };
  const auto cy = [](const box_typ& b) { return b.ylo + (b.yhi - b.ylo) / 2; };
  int line = 0;
  if (items.size() >= 2) {
    const bool same_x = cx(items[0]) == cx(items[1]), same_y = cy(items[0]) == cy(items[1]);
    // The first two items decide the line, and exactly one centre coordinate must match. Two items
    // with the same centre show no direction and fall through to the last item's shape.
    if (same_x != same_y) {
      line = same_x ? 2 : 1;
    } else if (!same_x && trace_output_on && pins_not_in_line_reports++ == 0) {
      out_printf("##  Found pins not on a row/column\n");
    }
  }
  if (line) {
    *box = box_typ(cx(items[0]), cy(items[0]), cx(items[0]), cy(items[0]));
    // The box joins the centres and not the full shapes. Centres at (10, 0), (10, 50) and (10, 90)
    // give a column at x = 10 from 0 to 90. A later item off the line widens it.
    for (const box_typ& b : items)
      *box = box_typ(std::min(box->xlo, cx(b)), std::min(box->ylo, cy(b)), std::max(box->xhi, cx(b)),
                     std::max(box->yhi, cy(b)));
    return line;
  }
  // Collapsed onto the last item's centre line.
  const box_typ& last = items.back();
  // A square last item counts as a row.
  if (last.yhi - last.ylo > last.xhi - last.xlo) {
    *box = box_typ(cx(last), last.ylo, cx(last), last.yhi);
    return 2;
  }
  *box = box_typ(last.xlo, cy(last), last.xhi, cy(last));
  return 1;
}

// With keep_vertical, left and right stay while top and bottom are swapped; without it, the
// reverse. An edge without a side gives 0.
int opposite_side(int side, bool keep_vertical) {
  switch (side) {
    case pad_side::kLeft: return keep_vertical ? pad_side::kLeft : pad_side::kRight;
    case pad_side::kRight: return keep_vertical ? pad_side::kRight : pad_side::kLeft;
    case pad_side::kTop: return keep_vertical ? pad_side::kBottom : pad_side::kTop;
    case pad_side::kBottom: return keep_vertical ? pad_side::kTop : pad_side::kBottom;
    default: return 0;
  }
}

bool reverse_needed(const pad_edge* a, const pad_edge* b) {
  // Two edges on the same axis run alongside each other and keep their order. Past this test the
  // pair forms a corner, or one of them has no side.
  if (edge_side_axis_equal(a, b)) return false;
  const int dc = b->column - a->column, dr = b->row - a->row;
  int sa = a->side, sb = b->side;
  bool step6 = false;
  if (dc != 0 || dr != 0) {
    bool to_4b = false;
    // The target's side is read as seen from the source: with the source in column 2 and the
    // target in column 4, the target's left side is treated as its right one.
    if (sb == pad_side::kLeft && dc > 0) sb = pad_side::kRight, to_4b = true;
    else if (sb == pad_side::kRight && dc < 0) sb = pad_side::kLeft, to_4b = true;
    if (!to_4b) {
      if (sa == pad_side::kLeft && dc < 0) sa = pad_side::kRight;
      else if (sa == pad_side::kRight && dc > 0) sa = pad_side::kLeft;
      if (sb == pad_side::kBottom && dr > 0) sb = pad_side::kTop;
      else if (sb == pad_side::kTop && dr < 0) sb = pad_side::kBottom;
    } else if (sa == pad_side::kBottom) {
      // A flat source side is settled here by the row difference. In equal rows bottom becomes
      // top, and below, top becomes bottom, which is the same swap that opposite_side would make.
      sa = dr < 0 ? pad_side::kBottom : pad_side::kTop;
      step6 = true;
    } else if (sa == pad_side::kTop) {
      sa = dr <= 0 ? pad_side::kBottom : pad_side::kTop;
      step6 = true;
    }
  }
  // Left out when the side was settled above, as it would otherwise be swapped twice.
  if (!step6) sa = opposite_side(sa, true);
  const int c = sa | opposite_side(sb, false);
  return c == 5 || c == 10;
}

namespace {

// With wires selected, only the terminals of selected unfixed wires take
// part.
bool term_takes_part(const term_typ* t, bool selected_only) {
  if (!selected_only) return true;
  for (const wire_typ* w : wires_at(t))
    if (w->isSelected() && !w->fixed()) return true;
  return false;
}

}  // namespace

std::vector<pad_edge*> build_pad_edges(pin_order_run& run) {
  std::vector<pad_edge*> edges;
  // The tile size is a divisor further down, so without a usable one no edges are built.
  if (current_partition_grid().tile <= 0) return edges;
  if (!troute_state.pin_optimisation) {
    // Done before the terminals are gathered, because demoting a pin takes away its edge-pin mark
    // and it must not be listed.
    demote_stray_edge_pins();
    join_wires_through_corners();
  }
  update_selection_counts();
  const bool selected_only = any_wire_selected();
  // Newest first: a terminal over several layers is listed once for each.
  std::vector<term_typ*> terms;
  for (int layer = 1; layer <= design_layer_count; ++layer)
    for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
      if (net->isPower() || !net->first_wire) continue;
      for (term_typ* t = net->first_term; t; t = t->pterm)
        if (t->zlo <= layer && t->zhi >= layer && is_edge_pin(t) && term_takes_part(t, selected_only))
          terms.push_back(t);
    }
  // The gathering runs from layer 1 upwards, so after the turn the highest layer and the last nets
  // come first.
  std::reverse(terms.begin(), terms.end());
  for (term_typ* t : terms)
    for (shape_typ* s = t->shape; s; s = s->next)
      if (pad_edge* e = edge_for_pin_shape(run, t, s)) edges.insert(edges.begin(), e);
  // A single pin has only one possible order, so it moves to the ordered list and the edge can
  // pass its order on at once.
  for (pad_edge* e : edges)
    if (e->pin_count < 2 && e->ordered.empty()) std::swap(e->ordered, e->unordered);
  // Edges with the most pins come first, so segments start from them. The sort is stable, and
  // equal counts keep their order.
  std::stable_sort(edges.begin(), edges.end(), [](const pad_edge* a, const pad_edge* b) { return a->pin_count > b->pin_count; });
  return edges;
}

std::vector<pa_segment*> build_segments(pin_order_run& run, std::vector<pad_edge*>& edges) {
  for (pad_edge* e : edges) {
    // All pins are linked before link_edges runs, since that finds neighbouring edges through
    // these pin links.
    for (pa_pin* p : e->unordered) link_neighbour_pins(p);
    for (pa_pin* p : e->ordered) link_neighbour_pins(p);
  }
  link_edges(edges);
  for (pad_edge* e : edges) e->spread = 0, e->flags &= ~1u;
  std::vector<pa_segment*> head, tail;
  // Loops over a copy because build_segment inserts extra edges into the list. The new edges are
  // therefore not visited as starting points.
  for (pad_edge* e : std::vector<pad_edge*>(edges)) {
    if (e->segment) continue;
    pa_pin* start = edge_is_ordered(e) ? (e->ordered.empty() ? nullptr : e->ordered.front())
                                       : (e->unordered.empty() ? nullptr : e->unordered.front());
    if (!start) continue;
    pa_segment* s = build_segment(run, edges, start);
    if (!s) continue;
    (s->flags & 3u ? head : tail).push_back(s);
  }
  // Segments with an extra edge at an end come first in the result, the others after them, each
  // group in order of building.
  head.insert(head.end(), tail.begin(), tail.end());
  // The visit marks end with the building: every edge is open to
  // spreading.
  for (pad_edge* e : edges) e->spread = 0;
  return head;
}

int propagate_order(pad_edge* target, pad_edge* source, bool strict, bool same_layer) {
  if (edge_is_ordered(target)) return 0;
  // Round a corner, with the same layer asked for, pins already placed are taken back if the
  // source connects to them on one shared layer. They are then placed again below, in the source's
  // order.
  if (same_layer && !edge_has_only_plain_terminals(source) && !edges_in_line(source, target)) {
    std::vector<pa_pin*> back;
    for (pa_pin* q : target->ordered)
      for (const pa_pin* p : source->ordered)
        if (pins_connected(p, q) && is_edge_pin(p->term) && is_edge_pin(q->term) && single_layer_same(p->term, q->term)) {
          back.push_back(q);
          break;
        }
    // Removed in a second pass, as the loop above is still reading the target's ordered list.
    for (pa_pin* q : back) {
      remove_pin(target->ordered, q);
      target->unordered.push_back(q);
    }
  }
  int added = 0;
  // The source is the outer loop, so the target takes on the source's order: a source of A, B, C
  // and an unordered target holding the partners of C and A yields the partner of A, then that of
  // C.
  for (const pa_pin* p : source->ordered)
    for (pa_pin* q : target->unordered) {
      // Strict matching needs a wire link between the pins; otherwise sharing a net is enough.
      const bool joined = pins_connected(p, q) || (!strict && p->term->pnet == q->term->pnet);
      if (!joined || (same_layer && !single_layer_same(p->term, q->term)) || contains(target->ordered, q)) continue;
      target->ordered.push_back(q);
      ++added;
    }
  // Placed pins leave the unordered list only now, because the loops above walk through it.
  if (added)
    for (pa_pin* q : target->ordered) remove_pin(target->unordered, q);
  return added;
}

bool borrow_order(pa_segment* s) {
  if (segment_is_ordered(s)) return true;
  // Branches at the head are tried before those at the tail. A branch that orders only part of the
  // segment leaves that part in place, and the next one goes on from there.
  for (auto* list : {&s->head_neighbours, &s->tail_neighbours})
    for (pad_edge* e : *list)
      if (edge_is_ordered(e) && propagate_through(s, e, false, false)) return true;
  return false;
}

void order_branches(pa_segment* s) {
  if (s->edges.empty()) return;
  // Branches at the head take their order from the first edge and those at the tail from the last,
  // each only on matching single layers.
  for (pad_edge* e : s->head_neighbours)
    if (!edge_is_ordered(e)) carry_order(s->edges.front(), e, true);
  for (pad_edge* e : s->tail_neighbours)
    if (!edge_is_ordered(e)) carry_order(s->edges.back(), e, true);
}

// The last resort: the edge with the most pins takes its pins as they stand, the others follow it
// by net, and what is still left over is appended. Among equals the first edge leads.
bool force_order(pa_segment* s) {
  pad_edge* largest = nullptr;
  for (pad_edge* e : s->edges)
    if (!largest || e->pin_count > largest->pin_count) largest = e;
  if (!largest) return true;
  if (!edge_is_ordered(largest)) append_unordered(largest);
  for (pad_edge* e : s->edges)
    if (e != largest && !edge_is_ordered(e)) propagate_order(e, largest, false, false);
  if (!segment_is_ordered(s))
    for (pad_edge* e : s->edges)
      if (!edge_is_ordered(e)) append_unordered(e);
  return true;
}

bool try_order_segment(pa_segment* s) {
  if (s->edges.empty()) return true;
  pad_edge* first = s->edges.front();
  pad_edge* last = s->edges.back();
  // Chooses the end to start from. If the first edge has one pin and the last has four, the list
  // is turned round; if both have several, it starts from the one with more ordered pins, and a
  // tie keeps the direction.
  const bool keep = first->pin_count < 2 ? last->pin_count <= 1 : last->ordered.size() <= first->ordered.size();
  if (!keep) std::reverse(s->edges.begin(), s->edges.end());
  if (edge_is_ordered(s->edges.front())) {
    for (size_t i = 1; i < s->edges.size(); ++i) {
      pad_edge* e = s->edges[i];
      if (edge_is_ordered(e)) continue;
      // Each edge takes its order from the one before it, and if that leaves pins over, the far
      // end is tried as well.
      carry_order(s->edges[i - 1], e, false);
      if (!edge_is_ordered(e)) propagate_order(e, s->edges.back(), true, false);
    }
  }
  // Borrowing from a branch follows real wires, so it is tried before an order is forced.
  if (!segment_is_ordered(s) && !borrow_order(s)) force_order(s);
  // The edges go back to their original direction, since channels and branches depend on which end
  // is first.
  if (!keep) std::reverse(s->edges.begin(), s->edges.end());
  if (s->edges.front()->pin_count > 1 && !edge_is_ordered(s->edges.front())) order_edge_by_ends(s->edges.front());
  return segment_is_ordered(s);
}

void assign_segment_channels(const std::vector<pa_segment*>& segments) {
  const partition_grid g = current_partition_grid();
  if (g.tile <= 0) return;
  // These three lists own the runs' nodes, paths and exits. The channels hold bare pointers into
  // them, so they must live until the tracks are assigned.
  std::vector<std::unique_ptr<cr_node>> nodes;
  std::vector<std::unique_ptr<cr_path>> paths;
  std::vector<std::unique_ptr<cr_end_object>> exits;
  const troute_area* area = troute_state.area ? &*troute_state.area : nullptr;
  const int32_t ax0 = area ? area->xlo : g.x0, ay0 = area ? area->ylo : g.y0;
  const int32_t ax1 = area ? area->xhi : g.x1, ay1 = area ? area->yhi : g.y1;
  channel_arrays arrays;
  // Leaves room for the highest index: 1000 units at a tile of 100 make 12 slots, while a box
  // ending at the upper limit needs index 10.
  arrays.rows.assign(static_cast<size_t>((ay1 - ay0) / g.tile + 2), nullptr);
  arrays.columns.assign(static_cast<size_t>((ax1 - ax0) / g.tile + 2), nullptr);
  for (pa_segment* s : segments) {
    if (s->edges.empty() || !s->orientation) continue;
    auto* c = new channel_typ;
    c->direction = s->orientation == 1 ? 1 : 2;
    channel_init(c, design_layer_count, s->box.xlo, s->box.ylo, s->box.xhi, s->box.yhi);
    const int32_t upper = c->direction == 1 ? s->box.yhi - ay0 : s->box.xhi - ax0;
    // The slot follows from the box's upper limit. One below the area would give a negative number
    // and is put into slot 0.
    const size_t index = static_cast<size_t>(std::max(0, upper / g.tile));
    std::vector<channel_typ*>& list = c->direction == 1 ? arrays.rows : arrays.columns;
    if (index >= list.size()) list.resize(index + 1, nullptr);
    s->channel = c;
    s->spare = static_cast<int>(index);
    fill_channel(c, s, nodes, paths, exits);
    // A segment of paired nets keeps a channel of its own.
    if (s->net_flags & 1u) {
      c->paired_nets = true;
      arrays.own.push_back(c);
      // A channel of paired nets takes no slot, so a later segment on the same row does not join
      // it.
      continue;
    }
    // Two segments of one row share its channel: the later one's runs join
    // the earlier one's.
    if (channel_typ* before = list[index]) {
      // The paths belong to the local list and not to the channel, so they can be handed over
      // before the spare channel is deleted.
      for (cr_path* p : c->paths) before->paths.push_back(p);
      channel_destroy(c);
      delete c;
      s->channel = before;
    } else {
      list[index] = c;
    }
  }
  // The router calls these functions through a global table. They rely on node_pins, which is
  // emptied below, so the former table is put back as soon as the tracks are assigned.
  const channel_pin_services saved = channel_pins;
  channel_pins.slide_pin = slide_channel_pin;
  channel_pins.zone_channel_pins = zone_channel_pins;
  channel_pins.side_position = run_side_position;
  channel_pins.taper_at_pin = taper_run_at_pin;
  channel_pins.zone_run_wires = zone_run_wires;
  channel_pins.flagged_pad = node_is_flagged_pad;
  channel_pins.pin_stays = pin_stays_in_place;
  assign_channel_tracks(arrays);
  channel_pins = saved;
  // No segment keeps a pointer to a channel beyond this call.
  for (pa_segment* s : segments) s->channel = nullptr;
  node_pins().clear();
}

int snap_edge_terminals(const std::vector<pad_edge*>& edges) {
  int moved = 0;
  // A terminal can appear on several edges. It is moved once, so that a second visit does not
  // shift or count it again.
  std::unordered_set<const term_typ*> seen;
  for (const pad_edge* e : edges) {
    for (const std::vector<pa_pin*>* list : {&e->ordered, &e->unordered, &e->third}) {
      for (const pa_pin* p : *list) {
        term_typ* t = p->term;
        if (!is_edge_pin(t) || !seen.insert(t).second) continue;
        int layer = 0;
        // The first of the terminal's layers that has a pitch sets the grid; a terminal with none
        // is left where it is.
        for (int z = std::max(1, static_cast<int>(t->zlo)); z <= t->zhi && z <= design_layer_count; ++z)
          if (layer_mfg_pitch(z) > 0) {
            layer = z;
            break;
          }
        if (!layer) continue;
        const shape_typ* sh = t->shape;
        // The shorter side of the first shape stands for the width; a terminal without a shape is
        // snapped with width 0.
        const int32_t width = sh ? std::min(sh->xhi - sh->xlo, sh->yhi - sh->ylo) : 0;
        // Both axes are snapped separately, and the offset is what is left: a terminal at 103 that
        // snaps to 100 moves by -3.
        const int32_t dx = snap_to_layer_pitch(t->x, width, snap_mode::kNearest, false, layer) - t->x;
        const int32_t dy = snap_to_layer_pitch(t->y, width, snap_mode::kNearest, false, layer) - t->y;
        if (dx == 0 && dy == 0) continue;
        move_term_shapes(t, dx, dy, false);
        ++moved;
      }
    }
  }
  return moved;
}

void demote_edge_pin(term_typ* t) {
  for (shape_typ* sh = t->shape; sh;) {
    // Read before the shape is deleted, since the link goes with it.
    shape_typ* next = sh->next;
    // The shape leaves the zone index before it is deleted, so that the index is not left holding
    // it.
    if (sh->zoned()) unzone_shape(sh);
    delete_shape(sh);
    sh = next;
  }
  // The old list is gone, so the pointer is cleared and the node type changed before the new shape
  // is created for the terminal.
  t->shape = nullptr;
  t->setNode(XYZ);
  shape_typ* x = create_xyz_term_shape(t);
  x->next = nullptr;
  move_xyz_term_shape(t, layer_rule_width(std::max<int>(t->zlo, 1)), t->x, t->y);
  // Entered into the zone index only after the move, so that it is filed at its final place and
  // size.
  if (!x->zoned()) zone_add_shape(x);
  clear_edge_pin_mark(t);
}

bool edge_pin_is_stray(const term_typ* t) {
  const partition_grid g = current_partition_grid();
  // The comparisons are strict: a pin right on the outer border of the grid is stray too.
  if (!(t->x > g.x0 && t->x < g.x1 && t->y > g.y0 && t->y < g.y1)) return true;
  // Inside: stray when it lies on a plain terminal of its net that it is
  // wired to, and nothing through it changes layer.
  const std::vector<wire_typ*> wires = wires_at(t);
  // This first pass can rule the pin out: one wire with no other end, or one leading to a terminal
  // on other layers that is not a via, is enough to keep it.
  for (const wire_typ* w : wires) {
    const term_typ* o = w->otherEnd(t);
    if (!o) return false;
    if (!o->isVia() && (o->zlo != t->zlo || o->zhi != t->zhi)) return false;
  }
  for (const wire_typ* w : wires) {
    // Contact along a fixed wire does not make the pin stray.
    if (w->fixed()) continue;
    const term_typ* o = w->otherEnd(t);
    if (!is_plain_terminal(o)) continue;
    // The shapes must share a layer and meet in x and y; touching borders count as meeting.
    for (const shape_typ* a = o->shape; a; a = a->next)
      for (const shape_typ* b = t->shape; b; b = b->next)
        if (a->zlo <= b->zhi && a->zhi >= b->zlo && a->xlo <= b->xhi && a->xhi >= b->xlo && a->ylo <= b->yhi &&
            a->yhi >= b->ylo)
          return true;
  }
  return false;
}

int demote_stray_edge_pins() {
  // Gathered first and demoted afterwards, so that the tests on one pin see its neighbours
  // unchanged by earlier demotions.
  std::vector<term_typ*> stray;
  const bool selected_only = any_wire_selected();
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (net->isPower() || !net->first_wire) continue;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (is_edge_pin(t) && term_takes_part(t, selected_only) && edge_pin_is_stray(t)) stray.push_back(t);
  }
  for (term_typ* t : stray) demote_edge_pin(t);
  return static_cast<int>(stray.size());
}

void terminals_to_xyz(const std::vector<pa_segment*>& segments) {
  // Keeps a terminal that lies on several edges from being rebuilt twice. Only the ordered lists
  // are read, so a pin still unordered keeps its edge-pin shape.
  std::unordered_set<term_typ*> done;
  for (const pa_segment* s : segments)
    for (const pad_edge* e : s->edges)
      for (const pa_pin* p : e->ordered) {
        term_typ* t = p->term;
        if (is_edge_pin(t) && done.insert(t).second) demote_edge_pin(t);
      }
}
