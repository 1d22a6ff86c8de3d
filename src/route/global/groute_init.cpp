// The order in which the global router's initialisation stages run, and the
// charging of tile usage by paths that the global router will not route
// itself, so that its passes route around them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/global/conduits.h"
#include "route/global/congestion.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"

void gtile_add_usage(gtile_typ* t, int kind, int32_t amount, bool add) {
  if (!t || gtile_charged(t, kind)) return;
  gtile_mark_charged(t, kind);
  const glayer_info& g = glayer.info[t->layer];
  auto complete = [&](int other, int across, int16_t* usage) {
    if (gtile_charged(t, other) && !gtile_charged(t, across)) {
      usage_change(usage, g.wire_pitch, add);
      usage_change(&t->via_use, g.via_pitch, add);
      gtile_mark_charged(t, across);
    }
  };
  // A wire in a band shrinks the via blockage charged there.
  auto band_via = [&](int16_t* blockage) {
    if (gtile_charged(t, gedge::kVia)) usage_change(blockage, std::min<int32_t>(g.wire_pitch, *blockage), !add);
  };
  switch (kind) {
    case gedge::kHighY:
      usage_change(&t->use_hy, amount, add);
      complete(gedge::kLowY, gedge::kAcrossV, &t->use_v);
      band_via(&t->via_blk_hy);
      break;
    case gedge::kLowY:
      usage_change(&t->use_ly, amount, add);
      complete(gedge::kHighY, gedge::kAcrossV, &t->use_v);
      band_via(&t->via_blk_ly);
      break;
    case gedge::kHighX:
      usage_change(&t->use_hx, amount, add);
      complete(gedge::kLowX, gedge::kAcrossH, &t->use_h);
      band_via(&t->via_blk_hx);
      break;
    case gedge::kLowX:
      usage_change(&t->use_lx, amount, add);
      complete(gedge::kHighX, gedge::kAcrossH, &t->use_h);
      band_via(&t->via_blk_lx);
      break;
    case gedge::kAcrossV:
      usage_change(&t->use_v, amount, add);
      usage_change(&t->via_use, g.via_pitch, add);
      gtile_add_usage(t, gedge::kHighY, amount, add);
      gtile_add_usage(t, gedge::kLowY, amount, add);
      break;
    case gedge::kAcrossH:
      usage_change(&t->use_h, amount, add);
      usage_change(&t->via_use, g.via_pitch, add);
      gtile_add_usage(t, gedge::kHighX, amount, add);
      gtile_add_usage(t, gedge::kLowX, amount, add);
      break;
    case gedge::kVia:
      usage_change(&t->via_use, g.via_pitch, add);
      usage_change(&t->via_blk_hy, gtile_charged(t, gedge::kHighY) ? g.via_extra_v : g.via_blk_v, add);
      usage_change(&t->via_blk_ly, gtile_charged(t, gedge::kLowY) ? g.via_extra_v : g.via_blk_v, add);
      usage_change(&t->via_blk_hx, gtile_charged(t, gedge::kHighX) ? g.via_extra_h : g.via_blk_h, add);
      usage_change(&t->via_blk_lx, gtile_charged(t, gedge::kLowX) ? g.via_extra_h : g.via_blk_h, add);
      break;
    default: break;
  }
}

void gtile_reserve_via(int c, int r, int a, int b, bool add) {
  if (a < 1 || b < 1 || a > glayer.n || b > glayer.n) return;
  if (glayer.pair_span_count[glayer.idx(a, b)] > 2) {
    const int lo = static_cast<int>(glayer.span(8, a, b)), hi = static_cast<int>(glayer.span(9, a, b));
    for (int z = lo; z >= 1 && z <= hi; ++z)
      if (glayer.spanHas(a, b, z)) gtile_add_usage(gtile_grid.at(c, r, z), gedge::kVia, 0, add);
    return;
  }
  gtile_add_usage(gtile_grid.at(c, r, a), gedge::kVia, 0, add);
  if (b != a) gtile_add_usage(gtile_grid.at(c, r, b), gedge::kVia, 0, add);
}

namespace {

// Charges one chain of global-path shapes, segment by segment.
bool reserve_path_chain(const shape_typ* first, bool add) {
  bool any = false;
  const design_box p = pcb_boundary_box();
  for (const shape_typ* s = first; s; s = s->next) {
    const int32_t h = std::min(s->xhi - s->xlo, s->yhi - s->ylo) / 2;
    const int32_t x0 = std::clamp(s->xlo + h, p.xlo, p.xhi), x1 = std::clamp(s->xhi - h, p.xlo, p.xhi);
    const int32_t y0 = std::clamp(s->ylo + h, p.ylo, p.yhi), y1 = std::clamp(s->yhi - h, p.ylo, p.yhi);
    const int c0 = gtile_col_of(x0), c1 = gtile_col_of(x1), r0 = gtile_row_of(y0), r1 = gtile_row_of(y1);
    const int L = std::max<int>(s->zlo, 1);
    if (L > glayer.n) continue;
    const int32_t w = s->xhi - s->xlo, ht = s->yhi - s->ylo;
    // Stand-in until the rules carry the narrow-access option: an end at a
    // terminal charges the layer's wire pitch like any other segment.
    const int32_t D = glayer.info[L].wire_pitch;
    if (w == ht) {
      gtile_reserve_via(c0, r0, s->zlo, s->zhi, add);
    } else if (w > ht) {
      for (int c = c0; c <= c1; ++c)
        gtile_add_usage(gtile_grid.at(c, r0, L), c == c0 ? gedge::kHighX : c == c1 ? gedge::kLowX : gedge::kAcrossH, D, add);
    } else {
      for (int r = r0; r <= r1; ++r)
        gtile_add_usage(gtile_grid.at(c0, r, L), r == r0 ? gedge::kHighY : r == r1 ? gedge::kLowY : gedge::kAcrossV, D, add);
    }
    any = true;
    const shape_typ* n = s->next;
    if (n && w != ht && n->zlo == n->zhi && s->zlo == s->zhi && n->zlo != s->zlo) {
      const bool far = w > ht ? n->xlo >= s->xhi : n->ylo >= s->yhi;
      const int c = w > ht ? (far ? c1 : c0) : c0, r = w > ht ? r0 : (far ? r1 : r0);
      gtile_reserve_via(c, r, s->zlo, n->zlo, add);
    }
  }
  return any;
}

// A connection's saved path is the gpath chain it carries (from a file, an
// editor or an earlier global route).
const shape_typ* saved_path_of(const wire_typ* c) { return c->gpaths; }

bool init_stop_requested() { return route_attempt.stop_request != 0; }

}  // namespace

bool conn_reserve_saved_path(wire_typ* conn, bool add) {
  const shape_typ* path = saved_path_of(conn);
  if (!path) return false;
  set_rules_for_wire(conn);
  groute_init_layer_sizes(false, true, false, 0, nullptr);
  return reserve_path_chain(path, add);
}

void groute_reserve_saved_paths() {
  bool any = false;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    for (wire_typ* c = net->first_wire; c; c = c->next_in_net) {
      if (c->state() == WIRE_DELETED || !c->isUnrouted() || !saved_path_of(c)) continue;
      if (!conn_open_for_groute(c) || c->fixed()) any = conn_reserve_saved_path(c, true) || any;
    }
    charge_generation_advance(128);
  }
  if (any)
    for (gtile_typ* t : gtile_grid.cells)
      if (t) t->charge_mark = 0;
}

bool gnet_release_saved_paths(net_typ* net, bool skip) {
  if (skip || !net) return false;
  charge_generation_advance(1);
  bool any = false;
  for (wire_typ* c = net->first_wire; c; c = c->next_in_net) {
    if (c->state() == WIRE_DELETED || !c->isUnrouted() || !saved_path_of(c)) continue;
    if (!conn_open_for_groute(c) || c->fixed()) any = conn_reserve_saved_path(c, false) || any;
  }
  charge_generation_advance(128);
  return any;
}

void gwire_charge_path(gwire_typ* w, bool add, bool skip) {
  if (skip || !w) return;
  for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
    int c0, r0, z0, c1, r1, z1;
    gtile_cell_position(s->begin_cell, &c0, &r0, &z0);
    gtile_cell_position(s->end_cell, &c1, &r1, &z1);
    if (z0 != z1) {
      gtile_reserve_via(c0, r0, z0, z1, add);
      continue;
    }
    if (r0 != r1 && c0 == c1) {
      const int step = r1 > r0 ? 1 : -1;
      gtile_add_usage(gtile_grid.at(c0, r0, z0), step > 0 ? gedge::kHighY : gedge::kLowY, s->width, add);
      for (int r = r0 + step; r != r1; r += step) gtile_add_usage(gtile_grid.at(c0, r, z0), gedge::kAcrossV, s->width, add);
      gtile_add_usage(gtile_grid.at(c1, r1, z0), step > 0 ? gedge::kLowY : gedge::kHighY, s->width, add);
    } else if (c0 != c1 && r0 == r1) {
      const int step = c1 > c0 ? 1 : -1;
      gtile_add_usage(gtile_grid.at(c0, r0, z0), step > 0 ? gedge::kHighX : gedge::kLowX, s->width, add);
      for (int c = c0 + step; c != c1; c += step) gtile_add_usage(gtile_grid.at(c, r0, z0), gedge::kAcrossH, s->width, add);
      gtile_add_usage(gtile_grid.at(c1, r1, z0), step > 0 ? gedge::kLowX : gedge::kHighX, s->width, add);
    }
  }
}

void groute_reserve_routed_paths() {
  for (gnet_typ* g = groute.gnets; g; g = g->next)
    for (gwire_typ* w = g->gwires; w; w = w->next) {
      if (!w->conn || !w->conn->shape || !w->shapes) continue;
      const bool open = conn_open_for_groute(w->conn);
      if (open) {
        // Stand-in until the rules answer the rule region of a wire: the
        // wire's own rules size the layers.
        set_rules_for_wire(w->conn);
        groute_init_layer_sizes(false, true, true, 0, nullptr);
      }
      gwire_charge_path(w, true, !open);
    }
  set_rules_for_wire(nullptr);
}

bool groute_init() {
  groute_alloc_layer_tables();
  groute_choose_tile_size();
  groute_init_layer_sizes(true, true, false, 0, nullptr);
  groute_count_design();
  // Stand-in until the wire sort leaves a list of connections that the
  // global router can walk: nets are visited in the order of the net list.
  groute_build_gtiles(false);
  if (init_stop_requested() || !gtile_grid.exists()) return false;
  groute_build_connectivity(false);
  if (init_stop_requested()) return false;
  set_rules_for_wire(nullptr);
  groute_init_layer_sizes(true, true, false, 0, nullptr);
  emit_message("grouteInit4");
  emit_message("genericMessageAreaStatement", "Determining preferred routing direction...");
  // Stand-in until the direction set-up computes the pin layer marks and
  // the layers that skip the via room check (groute_pin_layers): none is
  // marked.
  const std::vector<uint8_t> marks(glayer.n + 1, 0);
  const bool any_mark = std::any_of(marks.begin(), marks.end(), [](uint8_t m) { return m != 0; });
  groute_mark_directions(groute.applied_direction_mode == 0, groute.local_direction_mode == 3 && any_mark);
  emit_message("grouteInitDone");
  groute_init_via_capacity(marks);
  if (init_stop_requested()) return false;
  free_links(groute.blocked_pins);
  groute.blocked_pins = nullptr;
  groute_check_pin_access(marks);
  if (init_stop_requested()) return false;
  // Stand-in until the pair and bundle subsystem builds a bundle's
  // representative net with its terminal rings: the bundle stage
  // (groute_build_connectivity for bundles) has nothing to build.
  set_rules_for_wire(nullptr);
  groute_init_layer_sizes(true, true, false, 0, nullptr);
  // The gpaths the routable connections carry are restored once the search
  // fronts exist (the pass loop's "grouteInit7" stage); the saved paths of
  // those the global router does not route are charged here.
  groute_reserve_routed_paths();
  groute_reserve_saved_paths();
  return true;
}

void free_block_pin_marks() {
  free_links(groute.blocked_pins);
  groute.blocked_pins = nullptr;
  repaint_whole_view();
}

void groute_free_data() {
  if (!gtile_grid.exists()) return;
  forget_gpaths(false);
  release_groute_pass_data();
  gtile_grid_delete();
  free_links(groute.blocked_pins);
  groute.blocked_pins = nullptr;
  delete_conduits(3);
  groute.applied_direction_mode = 0;
  if (gcell_draw.cell_displays_off) gcell_draw.cell_displays_off();
  // Switching the view off repaints once; without an analysis view the
  // cells' fills still have to go.
  if (std::strcmp(current_analysis_view(), "view_analysis_off") != 0) select_analysis_view("view_analysis_off");
  else repaint_whole_view();
}

void groute_reinit() {
  // Cells measured over the old places would still answer the congestion
  // view and the room queries as if current: they go with the rest.
  groute_free_data();
  // Without cells there is nothing for the free to release, but a net
  // graph of the old design may still stand.
  release_groute_pass_data();
  // The lengths and failures of the last run were found over the old
  // design: the reports ask for a new global route.
  groute.placement_changed = true;
}

void release_groute_pass_data() {
  // The blocked pins stay for the report until the next initialisation.
  groute_free_nets();
  gseg_free_all();
  // The next run counts its layers' lengths afresh.
  for (glayer_info& g : glayer.info) g.h_length = g.v_length = 0;
}
