// Small operations on the global net graph that the passes share: which
// connections are routed, the order of a net's gwires, reversing a gwire,
// ripping a net up, and the direction and cell-step codes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/wire.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"

bool groute_wire_routable(const wire_typ* w) { return conn_open_for_groute(w); }

int gshape_direction(const gwire_shape_typ* s) { return s ? static_cast<int>(s->dir_word & 7u) : 0; }

gwire_shape_typ* gwire_last_segment(const gwire_typ* w) {
  gwire_shape_typ* s = w ? w->shapes : nullptr;
  while (s && s->next) s = s->next;
  return s;
}

bool gterm_is_steiner(const gterm_typ* t) { return t && (t->steiner_flags & gterm_steiner::kSteiner); }

void after_gwire_change(gwire_typ*) {}

int opposite_direction(int dir) {
  switch (dir) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 4;
    case 4: return 3;
    case 5: return 6;
    case 6: return 5;
    default: return -1;
  }
}

bool cell_step(int dir, bool planar_only, int32_t* delta) {
  const int32_t cols = gtile_grid.cols, plane = gtile_grid.cols * gtile_grid.rows;
  switch (dir) {
    case 1: *delta = cols; return true;
    case 2: *delta = -cols; return true;
    case 3: *delta = 1; return true;
    case 4: *delta = -1; return true;
    case 5: if (planar_only) return false; *delta = plane; return true;
    case 6: if (planar_only) return false; *delta = -plane; return true;
    default: return false;
  }
}

bool layer_on_via_path(int a, int b, int k) {
  if (a < 1 || b < 1 || a > glayer.n || b > glayer.n || k < 1 || glayer.pair_span.empty()) return false;
  const int plane = k / 32, bit = ((k % 32) + 31) % 32;
  if (plane > 7) return false;
  return (glayer.span(plane, a, b) & (1u << bit)) != 0;
}

namespace {

int gwire_sort_key(const gwire_typ* w) {
  if (!w->conn || !w->from || !w->to || !w->from->shapes || !w->to->shapes) return 0;
  int c1, r1, z1, c2, r2, z2;
  gtile_cell_position(w->from->shapes->cell, &c1, &r1, &z1);
  gtile_cell_position(w->to->shapes->cell, &c2, &r2, &z2);
  const int d = std::abs(c1 - c2) + std::abs(r1 - r2);
  // The farthest pair of the net goes before every other connection.
  if (w->conn->kind & kLongestPairMark) return -(d + gtile_grid.cols + gtile_grid.rows);
  return -d;
}

bool gnet_has_longest_pair(const gnet_typ* net) {
  for (const gwire_typ* w = net->gwires; w; w = w->next)
    if (w->conn && (w->conn->kind & kLongestPairMark)) return true;
  return false;
}

// Stand-in until terminals carry the pin-group mark: a net of three or more
// terminals asks for its farthest pair, since a shorter net has one pair.
bool gnet_wants_farthest_pair(const gnet_typ* net) {
  int n = 0;
  for (const gterm_typ* t = net->gterms; t; t = t->next)
    if (t->gpins && !gterm_is_steiner(t)) ++n;
  return n >= 3;
}

}  // namespace

void sort_gnet_wires(gnet_typ* net, bool critical, int pass) {
  if (!net || !net->gwires) return;
  // Stand-in until pin optimisation blocks exist: no connection is ordered
  // first for belonging to one.
  if (critical && pass == 1 && !gnet_has_longest_pair(net) && gnet_wants_farthest_pair(net))
    groute_route_farthest_pins(net);
  std::vector<gwire_typ*> list;
  for (gwire_typ* w = net->gwires; w; w = w->next) list.push_back(w);
  std::stable_sort(list.begin(), list.end(),
                   [](const gwire_typ* a, const gwire_typ* b) { return gwire_sort_key(a) < gwire_sort_key(b); });
  gwire_typ* prev = nullptr;
  for (gwire_typ* w : list) {
    w->prev = prev;
    w->next = nullptr;
    if (prev) prev->next = w;
    prev = w;
  }
  net->gwires = list.front();
  for (gwire_typ* w : list)
    if (w->conn) w->conn->kind &= ~kLongestPairMark;
}

void reverse_gwire(gwire_typ* w) {
  gwire_detach_from(w);
  gwire_detach_to(w);
  std::swap(w->from, w->to);
  std::swap(w->path_a, w->path_b);
  // Turned while on the cells: what each end charged stays with that end.
  std::swap(w->steiner_charge[0], w->steiner_charge[1]);
  const uint8_t start = (w->flags >> 1) & 1u, end = (w->flags >> 2) & 1u;
  w->flags = static_cast<uint8_t>((w->flags & ~7u) | ((w->flags & 1u) ^ 1u) | (end << 1) | (start << 2));
  gwire_shape_typ* reversed = nullptr;
  for (gwire_shape_typ* s = w->shapes; s;) {
    gwire_shape_typ* next = s->next;
    std::swap(s->begin_cell, s->end_cell);
    const uint32_t entry = (s->dir_word >> 3) & 7u, exit = (s->dir_word >> 6) & 7u;
    const int d = opposite_direction(gshape_direction(s));
    s->dir_word = (s->dir_word & ~0x1ffu) | static_cast<uint32_t>(d < 0 ? 0 : d) | (exit << 3) | (entry << 6);
    s->next = reversed;
    reversed = s;
    s = next;
  }
  w->shapes = reversed;
  gwire_attach_from(w);
  gwire_attach_to(w);
  after_gwire_change(w);
}

void rip_up_gnet(gnet_typ* net, bool unlink) {
  for (gwire_typ* w = net ? net->gwires : nullptr; w; w = w->next) {
    if (w->shapes) {
      groute_charge_gwire(w, false, false, false);
    } else if (unlink) {
      gwire_detach_from(w);
      gwire_detach_to(w);
    }
  }
}
