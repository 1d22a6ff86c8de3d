#include "route/global/gpath_restore.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "database/design.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/wire.h"
#include "database/routing/router_state.h"
#include "geometry/shape.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"
#include "route/global/gsearch_nodes.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

gpath_restore_counts restore_figures;

// A gpath rectangle in cell terms: from its begin cell to its end cell
// along one row or one column, on a layer range.
struct cell_run {
  int c0, r0, c1, r1, zlo, zhi;
};

// The cells the pins of a net occupy, on every layer.
using pin_cells = std::unordered_set<int32_t>;
pin_cells cells_of_pins(const gnet_typ* net) {
  pin_cells cells;
  for (const gterm_typ* t = net ? net->gterms : nullptr; t; t = t->next)
    for (const gpin_typ* p = t->gpins; p; p = p->next)
      for (const gpin_shape_typ* s = p->shapes; s; s = s->next) cells.insert(s->cell);
  return cells;
}

// Whether a pin of the net bridges the gap between two cells of one row or
// one column on a layer of the range: a rectangle may end at a pin and the
// next go on from the pin's far side.
bool pin_bridges(const pin_cells& pins, int c0, int r0, int c1, int r1, int zlo, int zhi) {
  if (pins.empty() || (c0 != c1 && r0 != r1)) return false;
  const int dc = (c1 > c0) - (c1 < c0), dr = (r1 > r0) - (r1 < r0);
  for (int c = c0, r = r0;; c += dc, r += dr) {
    for (int z = zlo; z <= zhi; ++z)
      if (gtile_grid.at(c, r, z) && pins.count(gtile_grid.cellIndex(c, r, z))) return true;
    if (c == c1 && r == r1) return false;
  }
}

// The rectangles of the chain as runs of cells; false when one lies off the
// grid or is thicker than one cell both ways, or when a rectangle does not
// go on where the one before it ended (unless a pin of the net bridges the
// gap).
bool fit_chain(const std::vector<const gpath_typ*>& chain, const pin_cells& pins, std::vector<cell_run>& runs) {
  const design_box b = pcb_boundary_box();
  const int32_t T = groute.tile_size;
  if (T <= 0) return false;
  runs.clear();
  for (const gpath_typ* g : chain) {
    const int32_t h = std::min(g->xhi - g->xlo, g->yhi - g->ylo) / 2;
    cell_run r{(g->xlo + h - b.xlo) / T + 1, (g->ylo + h - b.ylo) / T + 1, (g->xhi - h - b.xlo) / T + 1,
               (g->yhi - h - b.ylo) / T + 1, 0, 0};
    for (int v : {r.c0, r.c1})
      if (v < 1 || v > gtile_grid.cols) return false;
    for (int v : {r.r0, r.r1})
      if (v < 1 || v > gtile_grid.rows) return false;
    if (r.c0 != r.c1 && r.r0 != r.r1) return false;
    // The layers the global router gave the rectangle, not those the
    // detail router may have opened since.
    get_gpath_layers(g, &r.zlo, &r.zhi);
    if (r.zlo < 1 || r.zhi < r.zlo) r.zlo = g->zlo, r.zhi = g->zhi;
    r.zlo = std::max(r.zlo, 1), r.zhi = std::min(r.zhi, glayer.n);
    if (r.zhi < r.zlo) return false;
    if (runs.size() == 1) {
      // The first rectangle may have been drawn towards its terminal.
      cell_run& p = runs.back();
      const bool meets_end = (r.c0 == p.c1 && r.r0 == p.r1) || (r.c1 == p.c1 && r.r1 == p.r1);
      const bool meets_begin = (r.c0 == p.c0 && r.r0 == p.r0) || (r.c1 == p.c0 && r.r1 == p.r0);
      if (!meets_end && meets_begin) {
        std::swap(p.c0, p.c1);
        std::swap(p.r0, p.r1);
      }
    }
    if (!runs.empty()) {
      const cell_run& p = runs.back();
      if (r.c1 == p.c1 && r.r1 == p.r1 && !(r.c0 == p.c1 && r.r0 == p.r1)) {
        std::swap(r.c0, r.c1);
        std::swap(r.r0, r.r1);
      }
      if ((r.c0 != p.c1 || r.r0 != p.r1) && !pin_bridges(pins, p.c1, p.r1, r.c0, r.r0, r.zlo, r.zhi)) return false;
    }
    runs.push_back(r);
  }
  return !runs.empty();
}

gsearch_node* node_of_side(int32_t cell, int front) {
  for (gsearch_node* n = gcell_nodes(cell); n; n = n->next_in_cell)
    if (n->front == front) return n;
  return nullptr;
}

// The other side's chain turned round behind the last node, so that the
// result leads from the other end back to the start.
gsearch_node* join_at(gsearch_node* other, gsearch_node* last) {
  gsearch_node* prev = last;
  for (gsearch_node* n = other; n;) {
    gsearch_node* next = n->parent;
    n->parent = prev;
    prev = n;
    n = next;
  }
  return prev;
}

// The start side's node in the run's begin cell on a layer of the run.
gsearch_node* start_node(const cell_run& run, int* layer) {
  for (int z = run.zlo; z <= run.zhi; ++z)
    if (gtile_grid.at(run.c0, run.r0, z))
      if (gsearch_node* n = node_of_side(gtile_grid.cellIndex(run.c0, run.r0, z), 0)) {
        *layer = z;
        return n;
      }
  return nullptr;
}

// Walks the runs cell by cell from the start side's node in the first
// cell, changing layers one at a time where a run needs it; the chain is
// complete where it reaches a node of the other side, and starts afresh
// where it passes a node of its own side.
gsearch_node* trace_cells(std::vector<cell_run> runs) {
  int z = 0;
  gsearch_node* cur = start_node(runs.front(), &z);
  // A lone rectangle may run from the far end.
  if (!cur && runs.size() == 1) {
    std::swap(runs.front().c0, runs.front().c1);
    std::swap(runs.front().r0, runs.front().r1);
    cur = start_node(runs.front(), &z);
  }
  if (!cur) return nullptr;
  int c = runs.front().c0, r = runs.front().r0;
  gsearch_node* done = nullptr;
  if (gsearch_node* other = node_of_side(cur->cell, 1)) return join_at(other, cur);
  auto step = [&](int nc, int nr, int nz) {
    if (!gtile_grid.at(nc, nr, nz)) return false;
    c = nc, r = nr, z = nz;
    const int32_t cell = gtile_grid.cellIndex(c, r, z);
    if (gsearch_node* other = node_of_side(cell, 1)) {
      done = join_at(other, cur);
    } else if (gsearch_node* own = node_of_side(cell, 0)) {
      cur = own;
    } else {
      gsearch_node* n = gsearch_alloc_node();
      n->front = 0;
      n->cell = cell;
      n->parent = cur;
      cur = n;
    }
    return true;
  };
  for (const cell_run& run : runs) {
    while (!done && z < run.zlo)
      if (!step(c, r, z + 1)) return nullptr;
    while (!done && z > run.zhi)
      if (!step(c, r, z - 1)) return nullptr;
    // Across a pin that bridges the gap to the run's begin cell first.
    while (!done && (c != run.c0 || r != run.r0) && (c == run.c0 || r == run.r0)) {
      const int nc = c + (run.c0 > c) - (run.c0 < c), nr = r + (run.r0 > r) - (run.r0 < r);
      if (!step(nc, nr, z)) return nullptr;
    }
    while (!done && (c != run.c1 || r != run.r1)) {
      const int nc = c + (run.c1 > c) - (run.c1 < c), nr = r + (run.r1 > r) - (run.r1 < r);
      if (!step(nc, nr, z)) return nullptr;
    }
    if (done) return done;
  }
  return nullptr;
}

// Each node one step from the next: one of column, row and layer by one.
bool steps_of_one(const gsearch_node* p) {
  for (; p && p->parent; p = p->parent) {
    int c0, r0, z0, c1, r1, z1;
    gtile_cell_position(p->cell, &c0, &r0, &z0);
    gtile_cell_position(p->parent->cell, &c1, &r1, &z1);
    if (std::abs(c1 - c0) + std::abs(r1 - r0) + std::abs(z1 - z0) != 1) return false;
  }
  return true;
}

std::vector<const gpath_typ*> chain_of(const gpath_typ* g, bool reversed) {
  std::vector<const gpath_typ*> v;
  for (; g; g = g->nextGPath()) v.push_back(g);
  if (reversed) std::reverse(v.begin(), v.end());
  return v;
}

bool restore_stopped() { return route_attempt.stop_request != 0; }

// The restore's trace lines are the engineering mode's: the developer who
// turns it on is the one who reads them.
bool restore_traced() { return debug_output_on(); }

}  // namespace

const gpath_restore_counts& last_gpath_restore() { return restore_figures; }

namespace {

bool restore_route(const pin_cells& pins, gnet_typ* net, gwire_typ* w, const gpath_typ* chain) {
  std::vector<cell_run> runs;
  bool ok = false;
  // A restored route is a plain one, never a bundle's wide path.
  grun.wide_bundle_mode &= ~1;
  groute_charge_gwire(w, false, false, false);
  // The chain may have been drawn from either end.
  for (bool reversed : {false, true}) {
    if (!fit_chain(chain_of(chain, reversed), pins, runs)) continue;
    bool source_hint = false, target_hint = false;
    if (!groute_prepare_search(w, &source_hint, &target_hint, false, 1, 1)) break;
    gsearch_node* path = trace_cells(runs);
    if (path && steps_of_one(path)) {
      groute_commit_path(net, w, path);
      ok = true;
      break;
    }
  }
  if (w->conn) set_rules_for_wire(w->conn);
  groute_init_layer_sizes(false, true, false, 0, w);
  groute_charge_gwire(w, true, false, false);
  return ok;
}

}  // namespace

bool restore_connection_route(gnet_typ* net, gwire_typ* w, const gpath_typ* chain) {
  if (!net || !w || !chain) return false;
  return restore_route(cells_of_pins(net), net, w, chain);
}

void restore_gpaths() {
  restore_figures = {};
  if (groute.pin_opt_active) return;
  emit_message("grouteInit7");
  emit_message("genericMessageAreaStatement", "Restoring gpaths...");
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED) w->route_marks &= static_cast<uint8_t>(~wire_attempt_bits::kGlobalRoute);
  int visited = 0, tried = 0;
  for (gnet_typ* G = groute.gnets; G; G = G->next) {
    net_typ* net = G->net;
    // A net routed in a given order keeps the order's paths, not gpaths.
    if (!G->gwires || !net || net->ordering) continue;
    if (++visited % 10 == 0) {
      process_pending_events();
      if (restore_stopped()) return;
    }
    // The cells of the net's pins, taken once the net has a gpath to restore.
    pin_cells pins;
    bool pins_taken = false;
    for (wire_typ* W = net->first_wire; W; W = W->next_in_net) {
      if (W->state() == WIRE_DELETED || W->shape || !W->gpaths || !groute_wire_routable(W)) continue;
      if (restore_traced() && ++tried % 500 == 0) out_printf("## Restored %d gpaths!\n", tried);
      if (!pins_taken) pins = cells_of_pins(G), pins_taken = true;
      gwire_typ* H = nullptr;
      for (gwire_typ* g = G->gwires; g && !H; g = g->next)
        if (g->conn == W && !g->shapes) H = g;
      if (!H) continue;
      if (restore_route(pins, G, H, W->gpaths)) {
        W->route_marks |= wire_attempt_bits::kGlobalRoute;
        ++restore_figures.restored;
      } else {
        ++restore_figures.failed;
      }
    }
  }
  set_rules_for_wire(nullptr);
  if (restore_traced()) {
    if (restore_figures.restored) out_printf("## Succeeded to restore %d gpaths.\n", restore_figures.restored);
    if (restore_figures.failed) out_printf("## Failed to restore %d gpaths.\n", restore_figures.failed);
  }
  emit_message("grouteInitDone");
}
