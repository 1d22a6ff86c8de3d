// Committing a found path to its gwire: the straight segments from cell to
// cell, the ends re-attached where the path really starts and ends, and
// the Steiner gterms made where a path ends on another gwire's path (and
// removed again when only two gwires are left there).
#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "database/rules.h"
#include "database/wire.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"
#include "route/global/gsearch_nodes.h"

namespace {

gwire_typ* removed_gwires = nullptr;

int direction_between(int32_t from, int32_t to) {
  int c0, r0, z0, c1, r1, z1;
  gtile_cell_position(from, &c0, &r0, &z0);
  gtile_cell_position(to, &c1, &r1, &z1);
  if (c1 > c0) return gdir::kE;
  if (c1 < c0) return gdir::kW;
  if (r1 > r0) return gdir::kN;
  if (r1 < r0) return gdir::kS;
  if (z1 > z0) return gdir::kUp;
  if (z1 < z0) return gdir::kDown;
  return gdir::kNone;
}

int32_t cell_span(int32_t from, int32_t to) {
  int c0, r0, z0, c1, r1, z1;
  gtile_cell_position(from, &c0, &r0, &z0);
  gtile_cell_position(to, &c1, &r1, &z1);
  return std::abs(c1 - c0) + std::abs(r1 - r0) + std::abs(z1 - z0);
}

void set_owner(gwire_shape_typ* s, gwire_typ* w) {
  for (; s; s = s->next) s->gwire = w;
}

int32_t layer_demand(int32_t cell) {
  const gtile_typ* t = gtile_grid.cell(cell);
  return t ? glayer.info[t->layer].wire_pitch : kTrackUnit;
}

// The two width classes (N-S, E-W) a pin leaves by on a layer: those of
// its last shape there.  A Steiner point has none: what meets there is
// the paths' own width.
bool gpin_side_widths(const gpin_typ* pin, int layer, int* ns, int* ew) {
  if (!pin || gterm_is_steiner(pin->gterm)) return false;
  const gpin_shape_typ* last = nullptr;
  for (const gpin_shape_typ* s = pin->shapes; s; s = s->next) {
    const gtile_typ* t = gtile_grid.cell(s->cell);
    if (t && t->layer == layer) last = s;
  }
  if (!last) return false;
  *ns = last->width_a, *ew = last->width_b;
  return true;
}

// A path's end segment is as wide as the pin it leaves or enters allows
// on its layer: a pin reached only through a narrow gap takes that gap's
// width of the cell's tracks, not a plain wire's.
void set_end_demand(gwire_shape_typ* s, const gpin_typ* pin) {
  const int d = gshape_direction(s);
  if (!gdir::planar(d)) return;
  const gtile_typ* t = gtile_grid.cell(s->begin_cell);
  if (!t) return;
  int ns = 0, ew = 0;
  if (!gpin_side_widths(pin, t->layer, &ns, &ew)) return;
  const int32_t w = gwidth_of_class(gdir::north_south(d) ? ns : ew);
  const glayer_info& g = glayer.info[t->layer];
  if (w > 0 && g.base_wire_pitch > 0)
    s->width = static_cast<int32_t>(int64_t{w} * g.track_unit / g.base_wire_pitch);
}

// The gpin a path end attaches to: the seed's pin, or a Steiner gterm made
// on the gwire path it was seeded from.
gpin_typ* end_pin(gnet_typ* net, gsearch_node* seed) {
  if (seed->pin) return seed->pin->gpin;
  if (seed->seg) {
    gterm_typ* t = groute_make_steiner(net, seed->cell, seed->seg);
    return t ? t->gpins : nullptr;
  }
  return nullptr;
}

void drop_if_degree_two(gnet_typ* net, gterm_typ* old, const gwire_typ* w) {
  if (!old || !gterm_is_steiner(old) || (old->steiner_flags & gterm_steiner::kStay)) return;
  if (old == gpin_gterm(w->from) || old == gpin_gterm(w->to)) return;
  if (old->gwire_count == 2) groute_remove_steiner(net, old);
}

}  // namespace

gwire_shape_typ* gwire_add_segment(gwire_typ* w, gwire_shape_typ* after, int32_t first, int32_t last, int dir,
                                   int32_t demand, int start_code, int end_code, bool wide) {
  gwire_shape_typ* s = gwire_shape_alloc();
  s->gwire = w;
  s->begin_cell = first;
  s->end_cell = last;
  s->width = demand;
  s->length = cell_span(first, last);
  s->dir_word = static_cast<uint32_t>(dir & 7) | (static_cast<uint32_t>(start_code & 7) << 3) |
                (static_cast<uint32_t>(end_code & 7) << 6) | (wide ? 1u << 9 : 0u);
  if (after) {
    s->next = after->next;
    after->next = s;
  } else {
    s->next = w->shapes;
    w->shapes = s;
  }
  return s;
}

gwire_shape_typ* gwire_add_straight(gwire_typ* w, int32_t first, int32_t last, int32_t demand) {
  return gwire_add_segment(w, nullptr, first, last, direction_between(first, last), demand, 1, 1, false);
}

void groute_commit_path(gnet_typ* net, gwire_typ* w, gsearch_node* p) {
  if (!p) return;
  std::vector<gsearch_node*> chain;
  for (gsearch_node* n = p; n; n = n->parent) chain.push_back(n);
  gterm_typ* old_to = gpin_gterm(w->to);
  gterm_typ* old_from = gpin_gterm(w->from);
  if (gpin_typ* e = end_pin(net, chain.front())) w->to = e;
  drop_if_degree_two(net, old_to, w);
  gwire_shape_free_chain(w->shapes);
  w->shapes = nullptr;
  // The cells from the start to the end, each once.
  std::vector<int32_t> cells;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (cells.empty() || cells.back() != (*it)->cell) cells.push_back((*it)->cell);
  gwire_shape_typ* tail = nullptr;
  if (cells.size() == 1) {
    gwire_add_segment(w, nullptr, cells[0], cells[0], gdir::kNone, layer_demand(cells[0]), 1, 1, false);
  } else {
    size_t i = 0;
    while (i + 1 < cells.size()) {
      const int d = direction_between(cells[i], cells[i + 1]);
      size_t j = i + 1;
      while (j + 1 < cells.size() && direction_between(cells[j], cells[j + 1]) == d) ++j;
      tail = gwire_add_segment(w, tail, cells[i], cells[j], d, layer_demand(cells[i]), 1, 1, false);
      i = j;
    }
  }
  if (gpin_typ* s = end_pin(net, chain.back())) w->from = s;
  drop_if_degree_two(net, old_from, w);
  // Stand-in until IC pin optimisation gives the cells their pin pitch and
  // marks its junction pins: a pin-optimisation pin's end segment is sized
  // by the layer's pitch too, and a one-run path is sized by its start
  // pin (then its end pin) whether or not the start pin is a junction.
  if (w->shapes) {
    set_end_demand(w->shapes, w->from);
    set_end_demand(gwire_last_segment(w), w->to);
  }
  after_gwire_change(w);
}

gterm_typ* groute_make_steiner(gnet_typ* net, int32_t cell, gwire_shape_typ* s) {
  gwire_typ* W = s ? s->gwire : nullptr;
  if (!W) return nullptr;
  ++grun.steiner_count;
  int c0, r0, z0, c1, r1, z1, c, r, z;
  gtile_cell_position(s->begin_cell, &c0, &r0, &z0);
  gtile_cell_position(s->end_cell, &c1, &r1, &z1);
  gtile_cell_position(cell, &c, &r, &z);
  const int d = gshape_direction(s);
  const bool mid_via = (d == gdir::kUp || d == gdir::kDown) && z != z0 && z != z1;
  // Split while off the cells: a straight run cut in two charges its cut
  // cell differently, and taking the halves off later must undo exactly
  // what was charged.
  groute_charge_gwire(W, false, false, false);
  gterm_typ* T = gterm_new(net);
  T->kind_word = 3;
  T->flags |= gterm_flags::kAtTile;
  T->steiner_flags |= gterm_steiner::kSteiner;
  gpin_typ* pin = gpin_new(T);
  gpin_shape_typ* shape = gpin_shape_alloc();
  shape->gpin = pin;
  shape->cell = cell;
  shape->flags = gpin_bits::kFullAccess;
  pin->shapes = shape;
  gwire_typ* W2 = gwire_new(net, W, pin, W->to, W->conn, W->layer_clear);
  W2->flags = static_cast<uint8_t>((W2->flags & ~4u) | (W->flags & 4u));
  W2->path_b = W->path_b;
  if (cell == s->begin_cell) {
    gwire_shape_typ* before = nullptr;
    for (gwire_shape_typ* q = W->shapes; q && q != s; q = q->next) before = q;
    if (before) before->next = nullptr;
    else W->shapes = nullptr;
    W2->shapes = s;
  } else if (cell == s->end_cell) {
    W2->shapes = s->next;
    s->next = nullptr;
  } else {
    gwire_shape_typ* cut = gwire_shape_alloc();
    *cut = *s;
    cut->begin_cell = cell;
    cut->length = cell_span(cell, s->end_cell);
    cut->dir_word = (cut->dir_word & ~(7u << 3)) | (3u << 3);
    s->end_cell = cell;
    s->length = cell_span(s->begin_cell, cell);
    s->dir_word = (s->dir_word & ~(7u << 6)) | (3u << 6);
    s->next = nullptr;
    W2->shapes = cut;
  }
  set_owner(W2->shapes, W2);
  W->to = pin;
  W->path_b = nullptr;
  W->flags &= static_cast<uint8_t>(~4u);
  if (mid_via) {
    auto relayer = [](gwire_shape_typ* q) {
      if (!q) return;
      int a, b, za, zb;
      gtile_cell_position(q->begin_cell, &a, &b, &za);
      gtile_cell_position(q->end_cell, &a, &b, &zb);
      q->dir_word = (q->dir_word & ~7u) | static_cast<uint32_t>(za < zb ? gdir::kUp : za > zb ? gdir::kDown : 0);
    };
    relayer(gwire_last_segment(W));
    relayer(W2->shapes);
  }
  groute_charge_gwire(W, true, false, false);
  groute_charge_gwire(W2, true, false, false);
  return T;
}

void groute_remove_steiner(gnet_typ* net, gterm_typ* t) {
  --grun.steiner_count;
  if (!t->in_gwires && t->out_gwires) reverse_gwire(t->out_gwires);
  else if (!t->out_gwires && t->in_gwires) reverse_gwire(t->in_gwires);
  gwire_typ* A = t->in_gwires;
  gwire_typ* B = t->out_gwires;
  if (!A || !B || A == B) return;
  // Merged while off the cells, so that the cell at t is charged as the
  // merged path passes it.
  groute_charge_gwire(A, false, false, false);
  groute_charge_gwire(B, false, false, false);
  gwire_shape_typ* last = gwire_last_segment(A);
  gwire_shape_typ* first = B->shapes;
  B->shapes = nullptr;
  const int da = gshape_direction(last), db = gshape_direction(first);
  if (last && first && da == db && da >= gdir::kN && da <= gdir::kW) {
    last->end_cell = first->end_cell;
    last->length = cell_span(last->begin_cell, last->end_cell);
    last->dir_word = (last->dir_word & ~(7u << 6)) | (first->dir_word & (7u << 6));
    last->next = first->next;
    first->next = nullptr;
    gwire_shape_free_chain(first);
  } else if (last) {
    last->next = first;
  } else {
    A->shapes = first;
  }
  set_owner(A->shapes, A);
  A->to = B->to;
  A->path_b = B->path_b;
  A->flags = static_cast<uint8_t>((A->flags & ~4u) | (B->flags & 4u));
  groute_charge_gwire(A, true, false, false);
  if (B->prev) B->prev->next = B->next;
  else net->gwires = B->next;
  if (B->next) B->next->prev = B->prev;
  // The pass may still hold B in its walk over the net: it is freed once
  // the net is done.
  B->gnet = nullptr;
  B->next = removed_gwires;
  removed_gwires = B;
  after_gwire_change(A);
}

void groute_free_removed_gwires() {
  while (removed_gwires) {
    gwire_typ* n = removed_gwires->next;
    gwire_free(removed_gwires);
    removed_gwires = n;
  }
}

gwire_typ* gwire_between(gterm_typ* a, gterm_typ* b) {
  if (!a || !b || a == b) return nullptr;
  // Depth first over both directions of the tree, each gterm once; the
  // connection last stepped over into b is the one that ends there.
  std::vector<gterm_typ*> seen{a};
  std::vector<std::pair<gterm_typ*, gwire_typ*>> stack{{a, nullptr}};
  while (!stack.empty()) {
    auto [t, via] = stack.back();
    stack.pop_back();
    if (t == b) return via;
    auto step = [&](gwire_typ* w, gpin_typ* far) {
      gterm_typ* u = gpin_gterm(far);
      if (!u || std::find(seen.begin(), seen.end(), u) != seen.end()) return;
      seen.push_back(u);
      stack.emplace_back(u, w);
    };
    for (gwire_typ* w = t->out_gwires; w; w = w->next_from) step(w, w->to);
    for (gwire_typ* w = t->in_gwires; w; w = w->next_to) step(w, w->from);
  }
  return nullptr;
}

bool groute_route_farthest_pins(gnet_typ* net) {
  if (!net || !net->gwires) return false;
  wire_typ* conn = nullptr;
  for (gwire_typ* w = net->gwires; w && !conn; w = w->next) conn = w->conn;
  if (!conn) return false;
  conn->kind |= kLongestPairMark;
  set_rules_for_wire(conn);
  groute_init_layer_sizes(false, true, false, 0, nullptr);
  groute_build_penalty_tables(0, 1, false, true, 0);
  grun.bend_cost = 1;
  gterm_typ *best_a = nullptr, *best_b = nullptr;
  int32_t best = -1;
  // A trial measures its two pins alone: the seeding would otherwise spread
  // over the whole unrouted tree and meet itself at once.  The links come
  // back exactly as they were.
  std::vector<std::pair<gwire_typ*, gwire_typ*>> links;
  for (gterm_typ* t = net->gterms; t; t = t->next) {
    links.emplace_back(t->out_gwires, t->in_gwires);
    t->out_gwires = t->in_gwires = nullptr;
  }
  // Stand-in until design terminals carry the primary-pin mark: every
  // terminal of the net with a pin starts a pair.
  for (gterm_typ* a = net->gterms; a; a = a->next) {
    if (!a->gpins || gterm_is_steiner(a)) continue;
    for (gterm_typ* b = net->gterms; b; b = b->next) {
      if (b == a || !b->gpins || gterm_is_steiner(b)) continue;
      // The trial stays outside the net's lists and off the cells: only
      // the length of its path counts.
      gwire_typ* trial = gwire_alloc();
      ++groute.open_gwires;
      trial->gnet = net;
      trial->conn = conn;
      trial->from = a->gpins;
      trial->to = b->gpins;
      bool source_hint = false, target_hint = false;
      int32_t length = -1;
      if (groute_prepare_search(trial, &source_hint, &target_hint, false, 1, 1))
        if (gsearch_node* p = groute_search(1, source_hint, target_hint)) {
          length = 0;
          for (gsearch_node* n = p; n && n->parent; n = n->parent) {
            int c0, r0, z0, c1, r1, z1;
            gtile_cell_position(n->cell, &c0, &r0, &z0);
            gtile_cell_position(n->parent->cell, &c1, &r1, &z1);
            length += std::abs(c1 - c0) + std::abs(r1 - r0);
          }
        }
      gwire_free(trial);
      if (length > best) best = length, best_a = a, best_b = b;
    }
  }
  size_t k = 0;
  for (gterm_typ* t = net->gterms; t; t = t->next, ++k) std::tie(t->out_gwires, t->in_gwires) = links[k];
  conn->kind &= ~kLongestPairMark;
  if (!best_a) return false;
  gwire_typ* w = gwire_between(best_a, best_b);
  if (!w) return false;
  if (w->shapes) {
    groute_charge_gwire(w, false, false, false);
    gwire_shape_free_chain(w->shapes);
    w->shapes = nullptr;
  }
  gwire_detach_from(w);
  gwire_detach_to(w);
  // Swapping the tree's edge on the path from a to b for the edge a-b keeps
  // the connections one tree over the terminals.
  w->from = best_a->gpins;
  w->to = best_b->gpins;
  if (w->conn) w->conn->kind |= kLongestPairMark;
  gwire_attach_from(w);
  gwire_attach_to(w);
  after_gwire_change(w);
  return true;
}
