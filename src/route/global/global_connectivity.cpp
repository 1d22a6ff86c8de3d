// The global router's net graph: for every net with something to route a
// gnet, whose terminals joined by fixed or joining wiring form one gterm,
// each terminal a gpin covering the tiles it touches, and each other
// connection a gwire between two gpins (with a gguide between their gterms).
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "runtime/event_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The trace lines of one stage print at most ten times each.
struct stage_traces {
  int ignoring = 0, no_term = 0, disconnected = 0;
};
// Not reset by a new build, unlike stage_traces, so all builds share the ten loop lines.
int loop_traces = 0;  // per run

// State of the walk over one net. The visited set is what ends the recursion when the wiring forms
// a loop.
struct walk_state {
  gnet_typ* gnet = nullptr;
  bool bundle = false;
  std::unordered_set<const term_typ*> visited;
  std::vector<gpin_typ*> via_gpins;
};

// The box around all shapes of the terminal. Without shapes it returns false and leaves the
// results unset, so they must not be read then.
bool term_box(const term_typ* t, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  bool any = false;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (!any) *xlo = s->xlo, *ylo = s->ylo, *xhi = s->xhi, *yhi = s->yhi;
    else *xlo = std::min(*xlo, s->xlo), *ylo = std::min(*ylo, s->ylo), *xhi = std::max(*xhi, s->xhi), *yhi = std::max(*yhi, s->yhi);
    any = true;
  }
  return any;
}

// Small is the default; only a PIN or SMD whose box exceeds two tiles in either direction loses
// the mark. With tiles of 1000, a pin 2000 wide keeps it and one 2001 wide does not.
void mark_small(gpin_shape_typ* gs, const term_typ* t) {
  gs->flag_byte |= gpin_shape_flag_byte::kSmall;
  if (!t || (t->node() != PIN && t->node() != SMD)) return;
  int32_t xlo, ylo, xhi, yhi;
  if (!term_box(t, &xlo, &ylo, &xhi, &yhi)) return;
  const int64_t two = 2LL * groute.tile_size;
  if (xhi - xlo > two || yhi - ylo > two) gs->flag_byte &= static_cast<uint8_t>(~gpin_shape_flag_byte::kSmall);
}

// A gpin shape at the cell holding the item; in plain mode one per cell and
// terminal, the items of a terminal that meet the same cell sharing it.
gpin_shape_typ* gpin_shape_new(gpin_typ* gpin, int32_t cell, shape_typ* item, std::unordered_map<int32_t, gpin_shape_typ*>* seen,
                               bool bundle, const term_typ* term) {
  // Without a map every call makes a new shape, even for a cell the gpin already has.
  if (seen) {
    auto it = seen->find(cell);
    if (it != seen->end()) {
      link_at_end(&it->second->items, item, true);
      return it->second;
    }
  }
  gpin_shape_typ* gs = gpin_shape_alloc();
  gs->cell = cell;
  gs->gpin = gpin;
  if (bundle) gs->flags = gpin_bits::kFullAccess;
  gs->items = new_link_cell(item);
  mark_small(gs, term);
  // Stand-in until the rules carry the narrow-access option: the access
  // widths of a pin stay 0.
  gs->next = gpin->shapes;
  // New shapes go to the front, so gpin->shapes is the one made last; code that reads only the
  // first shape depends on that.
  gpin->shapes = gs;
  if (seen) (*seen)[cell] = gs;
  return gs;
}

// The first existing tile of the layer in row-major order, or -1.
int32_t first_tile_of_layer(int layer) {
  for (int r = 1; r <= gtile_grid.rows; ++r)
    for (int c = 1; c <= gtile_grid.cols; ++c)
      if (gtile_grid.at(c, r, layer)) return gtile_grid.cellIndex(c, r, layer);
  return -1;
}

// The first connection with a layer decides; failing that, the terminal's lowest layer, raised to
// 1. The result is therefore never below 1.
int via_layer_for_term(const term_typ* v) {
  for (const link_typ* l = v->plinks; l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (w && w->layer > 0) return w->layer;
  }
  return std::max<int>(v->zlo, 1);
}

// A shape that just touches the boundary still counts as inside.
bool wiring_leaves_pcb(const wire_typ* c) {
  const design_box p = pcb_boundary_box();
  for (const shape_typ* s = c->shape; s; s = s->next)
    if (s->xlo < p.xlo || s->ylo < p.ylo || s->xhi > p.xhi || s->yhi > p.yhi) return true;
  return false;
}

// Makes a gterm with a single gpin and a single shape at the cell. For free points and vias the
// walk passes kind 3 with only bit0set true, which gives kind_word 3 and flags 1 + 8 = 9.
gterm_typ* gterm_new_at_tile(gnet_typ* gnet, int32_t cell, int kind, bool bit3, bool bit0set, bool bit4,
                             const term_typ* term) {
  gterm_typ* g = gterm_new(gnet);
  // Tile gterms live on the extra list, not in the gnet's chain.
  gnet->gterms = g->next;
  // The gterm is about to be reached through extra_gterms, so it must not keep a pointer into the
  // gnet's chain.
  g->next = nullptr;
  g->kind_word = static_cast<uint32_t>(kind & 7) | (bit3 ? 8u : 0u);
  g->flags = static_cast<uint8_t>((bit0set ? 9 : 1) | (bit4 ? 16 : 0));
  gpin_typ* p = gpin_new(g);
  gpin_shape_new(p, cell, term ? term->shape : nullptr, nullptr, false, term);
  push_link(&groute.extra_gterms, g);
  return g;
}

int32_t cell_of(int32_t x, int32_t y, int layer) { return gtile_cell_of_point(x, y, layer); }

// Enters a routed connection's path into its gwire, from the far end back.
void gwire_tiles_from_wiring(wire_typ* c, gpin_typ* far_gpin, int32_t start_cell, gwire_typ* w) {
  // The connection's own layer comes first, then that of its first shape, then layer 1; the result
  // indexes glayer.info and must stay within the design's layers.
  int layer = c->layer;
  if (layer <= 0 && c->shape) layer = c->shape->zlo;
  if (layer < 1 || layer > design_layer_count) layer = 1;
  const glayer_info& g = glayer.info[layer];
  // Usage of this wire in track units, multiplied in 64 bits before dividing. With width 100,
  // clearance 100, unit 10 and pitch 200 it is 10, one full track.
  const int32_t u = static_cast<int32_t>(static_cast<int64_t>(c->width + g.wire_clear) * std::max(g.track_unit, 1) /
                                         std::max(g.base_wire_pitch, 1));
  int32_t current = start_cell;
  bool added = false;
  std::vector<const shape_typ*> shapes;
  for (const shape_typ* s = c->shape; s; s = s->next) shapes.push_back(s);
  // Shapes are chained forwards only, hence the vector. The last shape gives two points, every
  // other just its start: two shapes yield the last one's xsize, ysize, then its xpt, ypt, then
  // the xpt, ypt of the first.
  for (size_t k = shapes.size(); k-- > 0;) {
    const shape_typ* s = shapes[k];
    std::vector<int32_t> points;
    if (k + 1 == shapes.size()) points.push_back(cell_of(s->xsize, s->ysize, layer));
    points.push_back(cell_of(s->xpt, s->ypt, layer));
    for (int32_t cell : points) {
      if (cell < 0) continue;
      // Without a known start tile, the first point found on the grid becomes the start and makes
      // no step.
      if (current < 0) {
        current = cell;
        continue;
      }
      // Successive points in one tile make no step. A step joins the tiles of two path points,
      // which need not be neighbours.
      if (cell != current) {
        gwire_add_step(w, cell, current, u);
        current = cell;
        added = true;
      }
    }
  }
  // Wiring that stays within one tile still gets a step from that tile to itself, so its usage is
  // entered.
  if (!added && current >= 0) gwire_add_step(w, current, current, u);
  // The far end of a tile gterm: its column and row, then its own tile.
  gterm_typ* ft = gpin_gterm(far_gpin);
  if (ft && (ft->flags & gterm_flags::kAtTile) && far_gpin->shapes && current >= 0) {
    int cc, cr, cz, fc, fr, fz;
    gtile_cell_position(current, &cc, &cr, &cz);
    gtile_cell_position(far_gpin->shapes->cell, &fc, &fr, &fz);
    // The layer stays the current one while column and row change, and the layer changes last.
    // From column 4, row 2, layer 1 to a far tile at 5, 2, 3 the steps go to 5, 2, 1 and then to
    // 5, 2, 3.
    const int32_t mid = gtile_grid.cellIndex(fc, fr, cz);
    if (mid != current) gwire_add_step(w, mid, current, u), current = mid;
    if (far_gpin->shapes->cell != current) gwire_add_step(w, far_gpin->shapes->cell, current, u);
  }
}

// Declared ahead because connect_far_end and gconn_walk call each other.
gpin_typ* gconn_walk(term_typ* T, term_typ* caller, walk_state& ws, gterm_typ* gterm, gpin_typ* gpin);

// Walks everything beyond the far terminal first and only then makes the gwire, since that needs
// the far gpin. far_is_from keeps the gwire's and the gguide's ends in the order of the
// connection's own from and to.
void connect_far_end(walk_state& ws, wire_typ* C, term_typ* T, term_typ* far, gpin_typ* here, bool far_is_from) {
  gpin_typ* G = gconn_walk(far, T, ws, nullptr, nullptr);
  if (!G) return;
  if (!ws.bundle) {
    if (far_is_from) gguide_new(ws.gnet, G->gterm, here->gterm, C);
    else gguide_new(ws.gnet, here->gterm, G->gterm, C);
  }
  gwire_typ* W = far_is_from ? gwire_new(ws.gnet, nullptr, G, here, C, nullptr) : gwire_new(ws.gnet, nullptr, here, G, C, nullptr);
  // In these cases no path is entered into the gwire; it is only attached at its two ends.
  if (!C->shape || wiring_leaves_pcb(C) || groute.pin_opt_active) {
    gwire_attach_from(W);
    gwire_attach_to(W);
    return;
  }
  const gterm_typ* ht = here->gterm;
  // Only a tile gterm has one definite start tile. A pin may cover many, so -1 lets the path
  // itself supply the start.
  const int32_t start = (ht->flags & gterm_flags::kAtTile) && here->shapes ? here->shapes->cell : -1;
  gwire_tiles_from_wiring(C, G, start, W);
}

// Visits a terminal, gives it gpin shapes and follows its connections depth first. A null gterm or
// gpin asks for a new one; passing them in is how joined terminals come to share them. The result
// is the gpin that stands for T, which the caller needs to build a gwire.
gpin_typ* gconn_walk(term_typ* T, term_typ* caller, walk_state& ws, gterm_typ* gterm, gpin_typ* gpin) {
  ws.visited.insert(T);
  std::unordered_map<int32_t, gpin_shape_typ*> seen;
  const int kind = T->node();
  // Stand-in until terminals keep the flag that forces the pin treatment and
  // vias their enter-as-pin bit: free points and vias take the tile
  // treatment.
  if (!(kind == XYZ || kind == VIA)) {
    if (!gterm) gterm = gterm_new(ws.gnet);
    if (!gpin) gpin = gpin_new(gterm);
    for (shape_typ* s = T->shape; s; s = s->next) {
      const int lo = std::max<int>(s->zlo, 1), hi = std::min<int>(s->zhi, design_layer_count);
      for (int L = lo; L <= hi; ++L) {
        const int32_t bw = glayer.info[L].base_wire_width;
        // The shape is shrunk by a wire width on each side, so a tile it barely reaches is not
        // covered. If nothing remains, the middle is used: with a width of 100, 0 to 300 becomes
        // 100 to 200, while 0 to 150 becomes the point 75.
        int32_t xlo = s->xlo + bw, xhi = s->xhi - bw, ylo = s->ylo + bw, yhi = s->yhi - bw;
        if (xlo > xhi) xlo = xhi = (s->xlo + s->xhi) / 2;
        if (ylo > yhi) ylo = yhi = (s->ylo + s->yhi) / 2;
        const int c0 = gtile_col_of(xlo), c1 = gtile_col_of(xhi), r0 = gtile_row_of(ylo), r1 = gtile_row_of(yhi);
        if (!ws.bundle) {
          bool made = false;
          for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
              if (gtile_grid.at(c, r, L)) {
                gpin_shape_new(gpin, gtile_grid.cellIndex(c, r, L), s, &seen, false, T);
                made = true;
              }
          // A shape over no existing tile takes the layer's first one, so the gpin still has a
          // shape; kBorrowed records that the tile is not where the terminal lies.
          if (!made) {
            const int32_t f = first_tile_of_layer(L);
            if (f >= 0) {
              gpin_shape_new(gpin, f, s, &seen, false, T);
              gterm->flags |= gterm_flags::kBorrowed;
            }
          }
        } else {
          // One shape only, at the existing tile nearest the span's centre.
          const bool wide = c1 - c0 >= r1 - r0;
          const int cc = (c0 + c1) / 2, cr = (r0 + r1) / 2;
          int32_t found = -1;
          // Tries offsets 0, 1, -1, 2, -2 along the longer side and stops at the first one outside
          // the span. For columns 2 to 5 the centre is 3 and the order is 3, 4, 2, 5.
          for (int k = 0; found < 0; ++k) {
            const int d = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
            const int c = wide ? cc + d : cc, r = wide ? cr : cr + d;
            if (c < c0 || c > c1 || r < r0 || r > r1) break;
            if (gtile_grid.at(c, r, L)) found = gtile_grid.cellIndex(c, r, L);
          }
          if (found >= 0) gpin_shape_new(gpin, found, s, nullptr, true, T);
        }
      }
    }
  } else {
    int layer = kind == XYZ ? (T->zlo > 0 ? T->zlo : 0) : via_layer_for_term(T);
    // Only a free point can arrive here with layer 0, as the via lookup gives at least 1; it then
    // takes the first routing layer.
    if (layer <= 0)
      for (int z = 1; z <= design_layer_count && layer <= 0; ++z)
        if (groute_routing_layer(z)) layer = z;
    layer = std::clamp(layer, 1, std::max(design_layer_count, 1));
    const int c = gtile_col_of(T->x), r = gtile_row_of(T->y);
    int32_t cell = gtile_grid.at(c, r, layer) ? gtile_grid.cellIndex(c, r, layer) : -1;
    bool borrowed = false;
    if (cell < 0) cell = first_tile_of_layer(layer), borrowed = true;
    // When the layer has no tile at all, the index of the terminal's own position is used, and the
    // gterm still counts as borrowed.
    if (cell < 0) cell = gtile_grid.cellIndex(c, r, layer);
    // This replaces any gterm and gpin passed in: a point or via gets its own tile gterm, and the
    // terminals joined beyond it share that one.
    gterm = gterm_new_at_tile(ws.gnet, cell, 3, false, true, false, T);
    if (borrowed) gterm->flags |= gterm_flags::kBorrowed;
    gpin = gterm->gpins;
    ws.via_gpins.push_back(gpin);
    if (groute.application == 10 && kind == VIA) {
      // A via over more than two layers gets a shape on each further layer: with layers 1 to 4 and
      // layer 2 chosen, on 1, 3 and 4. Without shapes the start values give a negative span, so
      // nothing is added.
      int lo = 255, hi = 0;
      for (const shape_typ* s = T->shape; s; s = s->next) lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
      if (hi - lo + 1 > 2)
        for (int z = lo; z <= hi; ++z)
          if (z != layer && z >= 1 && z <= design_layer_count)
            gpin_shape_new(gpin, gtile_grid.cellIndex(c, r, z), T->shape, nullptr, false, T);
    }
  }
  T->rebuildLinks();
  // The connections are copied first, so the loop does not depend on the link chain while the
  // recursion visits other terminals.
  std::vector<wire_typ*> conns;
  for (link_typ* l = T->plinks; l; l = l->next)
    if (l->item) conns.push_back(static_cast<wire_typ*>(l->item));
  for (wire_typ* C : conns) {
    term_typ* F = C->from;
    term_typ* E = C->to;
    if (!F || !E || F == E || (F != T && E != T)) continue;
    // Looked up again for each connection, because the walk along an earlier one may have reached
    // this far end by another route. T itself is already visited, so an unvisited end is always
    // the other one.
    const bool f_seen = ws.visited.count(F) != 0, e_seen = ws.visited.count(E) != 0;
    term_typ* first_unvisited = !f_seen ? F : !e_seen ? E : nullptr;
    const bool fixed_wiring = C->shape && C->fixed();
    // With kFix the far terminal joins the same gterm but gets its own gpin; other fixed wiring
    // and joins share the gpin too.
    if (fixed_wiring && (C->attributes & wire_attr::kFix)) {
      if (first_unvisited) gconn_walk(first_unvisited, T, ws, gterm, nullptr);
    } else if (fixed_wiring) {
      // Set even when the far end was visited before; a join without fixed wiring does not set it.
      gterm->flags |= gterm_flags::kJoined;
      if (first_unvisited) gconn_walk(first_unvisited, T, ws, gterm, gpin);
    } else if (C->joinType() != 0) {
      if (first_unvisited) gconn_walk(first_unvisited, T, ws, gterm, gpin);
    } else if (!f_seen) {
      connect_far_end(ws, C, T, F, gpin, true);
    } else if (!e_seen) {
      connect_far_end(ws, C, T, E, gpin, false);
    } else if (F != caller && E != caller && trace_output_on && loop_traces < 10) {
      ++loop_traces;
      out_printf("## Loop detected containing must or normal connect!\n");
    }
  }
  return gpin;
}

bool connectivity_stop_requested() { return route_attempt.stop_request != 0; }

}  // namespace

// Builds one gnet per net that has an open connection, by a single walk from its first metal, pin
// or SMD terminal. Power nets, nets without wires and fixed nets are passed over.
void groute_build_connectivity(bool bundle) {
  emit_message(bundle ? "grouteInit3" : "grouteInit2");
  emit_message("genericMessageAreaStatement", bundle ? "Building bundle connectivity..." : "Building connectivity...");
  if (!bundle) gwidth_class_clear();
  stage_traces traces;
  int wires = 0, nets = 0;
  // Stand-in until the pair and bundle subsystem builds a bundle's
  // representative net with its terminal rings: the bundle stage makes no
  // gnet.
  if (!bundle)
    for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
      if (net->isPower() || !net->first_wire) continue;
      // Counted before the fixed nets are dropped, so the traced number of wires includes theirs.
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net) ++wires;
      if (net->fixed()) {
        if (trace_output_on && traces.ignoring++ < 10) out_printf("## Ignoring net %s because it is fixed\n", net->name ? net->name : "");
        continue;
      }
      if (++nets % 10 == 0) {
        process_pending_events();
        // Checked on every tenth net that is not fixed. A stop returns at once: the gnets made so
        // far stay, and neither the counts nor the closing message come out.
        if (connectivity_stop_requested()) return;
      }
      bool open = false;
      // One open connection is enough; the walk then takes in all connections of the net, routed
      // ones included.
      for (wire_typ* w = net->first_wire; w && !open; w = w->next_in_net) open = conn_open_for_groute(w);
      if (!open) continue;
      net->rebuildTermLinks();
      term_typ* start = nullptr;
      for (term_typ* t = net->first_term; t && !start; t = t->pterm) {
        const int k = t->node();
        if (k == METAL || k == PIN || k == SMD) start = t;
      }
      if (!start) {
        if (trace_output_on && traces.no_term++ < 10)
          out_printf("## Could not find any legal term for net %s!\n", net->name ? net->name : "");
        continue;
      }
      walk_state ws;
      // Made only after all the checks above, so a net that is passed over leaves no empty gnet
      // behind.
      ws.gnet = gnet_new(false);
      ws.gnet->net = net;
      gconn_walk(start, nullptr, ws, nullptr, nullptr);
      // Terminals the walk did not reach get no gterm or gpin; they are only traced, one line per
      // terminal.
      for (term_typ* t = net->first_term; t; t = t->pterm)
        if (!ws.visited.count(t) && trace_output_on && traces.disconnected++ < 10)
          out_printf("## Net %s is disconnected!\n", net->name ? net->name : "");
    }
  if (trace_output_on) {
    if (!bundle) out_printf("## number of wires in sorted list is %d\n", wires);
    out_printf("## number of gnets is %lld\n", gnet_live_count());
    out_printf("## number of gterms is %lld\n", gterm_live_count());
    out_printf("## number of gpins is %lld\n", gpin_live_count());
    out_printf("## number of gpin shapes is %lld\n", gpin_shape_live_count());
  }
  emit_message("grouteInitDone");
}
