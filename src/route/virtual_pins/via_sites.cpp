/*
 * Joins the vias and XYZ points of a net that stand on one spot into one virtual pin, tests
 * whether a via can stand at a point, and fills special nets with vias on a grid. The site tests
 * work on the current padstack, so a caller sets it beforehand and puts the old one back
 * afterwards. A joined pin is drawn as a via if it passes virtual_pin_fits_via, which runs
 * via_site_conflicts with the padstack of the pin's region. Grid vias need their record set first;
 * placing them builds a chain through pterm that goes in front of the net's terminals, while
 * next_in_list strings them together across nets.
 */
#include "route/virtual_pins/via_sites.h"

#include <unordered_map>

#include "checks/conflict_check.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/plane_layers.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/virtual_pin_regions.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "rules/via_grid.h"
#include "route/maze/via_services.h"
#include "database/rules.h"
#include "undo/undo.h"
#include "route/fanout/via_table.h"

namespace {

// The map is allocated once and not destroyed at exit, so no destructor order matters.
std::unordered_map<const net_typ*, net_via_grid>& grid_records() {
  static auto* m = new std::unordered_map<const net_typ*, net_via_grid>;
  return *m;
}
term_typ* grid_via_chain = nullptr;
net_typ* current_grid_net = nullptr;
term_typ* grid_chain_building = nullptr;

bool is_via_or_xyz(const term_typ* t) { return t->node() == VIA || t->node() == XYZ; }

// Two terminals without a name count as the same; a named and an unnamed one do not.
bool same_name(const term_typ* a, const term_typ* b) {
  if (!a->pname || !b->pname) return a->pname == b->pname;
  return compare_names(a->pname, b->pname);
}

bool padstack_is_design_via(const padstack_typ* pad) {
  if (pad && pad->usable_as_via) return true;
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list)
    if (v->p_pads == pad) return true;
  return false;
}

bool guide_ending_at_has_pair(const net_typ* net, const term_typ* t) {
  for (const guide_typ* g = net->first_guides; g; g = g->next)
    if ((g->from == t || g->to == t) && g->pair) return true;
  return false;
}

// The checker's conflict state while a via site is tested.
struct via_test_scope {
  // The old value is kept and put back by the destructor, so nested tests and early exits leave
  // the flag as it was.
  bool saved;
  via_test_scope() : saved(via_test_active) { via_test_active = true; }
  ~via_test_scope() { via_test_active = saved; }
};

}  // namespace

// Each round merges t into a terminal q at the same point, then goes on with q as t and scans the
// net's list from the start, until nothing more joins. After that the surviving terminal may be
// drawn as a via.
void mark_stacked_vias(term_typ* t, wire_typ* wire_list) {
  if (!t || !t->pnet) return;
  net_typ* net = t->pnet;
  for (bool merged = true; merged;) {
    merged = false;
    for (term_typ* q = net->first_term; q; q = q->pterm) {
      if (q == t || !is_via_or_xyz(q) || q->x != t->x || q->y != t->y) continue;
      if (q->isVirtualMember() && !same_name(q, t)) continue;
      // The terminal that stays must span the layers of t, or the joined pin would lose some; a
      // via that is already a virtual member is accepted without that.
      bool covers = q->zlo <= t->zlo && q->zhi >= t->zhi;
      if (!covers && !(q->isVia() && q->isVirtualMember())) continue;
      q->kind_word |= term_kind::kVirtualMember;
      q->pname = t->pname;
      // The soft, fixed and radius settings move over to q before the merge, since t is given up
      // there.
      q->ttype |= term_type::kSoft;
      t->ttype &= static_cast<uint16_t>(~term_type::kSoft);
      q->setFixedFlag(t->fixed());
      t->setFixedFlag(false);
      q->setVirtualRadius(t->virtualRadius());
      merge_terminal_into(t, q, wire_list);
      t = q;
      // The caller's wire list belongs to the first merge; later merges get none.
      wire_list = nullptr;
      merged = true;
      break;
    }
  }
  // A pin with exactly three links stays a point, unless the net has a topology, the pin is a via
  // while via definitions exist, or a guide ending at it is paired.
  bool goes_on = t->linkCount() != 3 || net->topology || (t->isVia() && first_via_definition()) ||
                 guide_ending_at_has_pair(net, t);
  if (!goes_on) return;
  if (t->isVia()) {
    if (!first_via_definition() || padstack_is_design_via(t->p_pads)) return;
  } else if (!virtual_pin_fits_via(t)) {
    return;
  }
  const int n = design_layer_count;
  if (n < 2) return;
  padstack_typ* pad = nullptr;
  int low = 1, high = n;
  // The widest span from layer 1 is tried first. The loop's decrement still runs after a hit: with
  // 4 layers and a via for 1 to 4, high ends at 3, and the increment below brings it back to 4.
  for (high = n; high >= 2 && !pad; --high) pad = via_padstack(select_via_for_layers(1, high));
  if (pad) {
    ++high;
  } else {
    // No span from layer 1 has a via, so spans ending at the last layer are tried from layer 2 on;
    // low overshoots by one in the same way.
    for (low = 2, high = n; low <= n - 1 && !pad; ++low) pad = via_padstack(select_via_for_layers(low, n));
    if (!pad) return;
    --low;
  }
  draw_via(t, pad, t->x, t->y, low, high);
}

// The pin must lie exactly on the via grid and have a region with a via assigned. The differences
// are taken in 64 bits so that far coordinates do not overflow.
bool virtual_pin_fits_via(term_typ* t) {
  int32_t px, py, ox, oy;
  get_via_grid(nullptr, &px, &py, &ox, &oy);
  if (px != 0 && (int64_t{t->x} - ox) % px != 0) return false;
  if (py != 0 && (int64_t{t->y} - oy) % py != 0) return false;
  diamond_typ* region = region_of(t);
  if (!region || region->via_assignment == 0) return false;
  padstack_typ* saved_pad = current_padstack();
  set_current_padstack(region->via_padstack);
  // The list holds just the shapes whose bit is set here, so clearing it later leaves shapes that
  // were fixed before untouched.
  std::vector<shape_typ*> marked;
  for (wire_typ* w = t->pnet ? t->pnet->first_wire : nullptr; w; w = w->next_in_net) {
    if (!w->shape || (w->from != t && w->to != t)) continue;
    for (shape_typ* s = w->shape; s; s = s->next)
      if (!s->stateBit(shape_state::kFixed)) s->setStateBit(shape_state::kFixed, true), marked.push_back(s);
  }
  bool fits = !via_site_conflicts(t->x, t->y, t, false);
  for (shape_typ* s : marked) s->setStateBit(shape_state::kFixed, false);
  set_current_padstack(saved_pad);
  return fits;
}

// Builds a probe shape for each pad of the current padstack and stops at the first conflict.
// Without a padstack nothing conflicts, and with check_existing a site already taken by the net
// counts as free, so the pin can share it. t must not be null.
bool via_site_conflicts(int32_t x, int32_t y, term_typ* t, bool check_existing) {
  padstack_typ* pad = current_padstack();
  if (!pad) return false;
  if (check_existing && via_site_taken(x, y, t)) return false;
  if (rules_stale_flag) set_rules_for_wire(nullptr);
  const int saved_node = t->node();
  // The checker sees the pin as a via during the test; the node kind is put back below whatever
  // the outcome.
  t->setNode(VIA);
  bool conflict = false;
  {
    via_test_scope scope;
    for (const shape_typ* tmpl = pad->shapes; tmpl && !conflict; tmpl = tmpl->next) {
      if (!tmpl->zlo) continue;
      int32_t size = tmpl->diameter ? tmpl->diameter : pad->default_diameter;
      // A square or rectangular pad has no diameter: its outline about the
      // site is what meets other copper.
      const bool outline = !size && tmpl->xlo < tmpl->xhi && tmpl->ylo < tmpl->yhi;
      if (!size && !outline) continue;
      shape_typ probe;
      probe.setShapeKind(RECTANGLE);
      probe.setLayers(tmpl->zlo, tmpl->zhi);
      if (outline) probe.set(x + tmpl->xlo, y + tmpl->ylo, x + tmpl->xhi, y + tmpl->yhi);
      else probe.set(x - size / 2, y - size / 2, x - size / 2 + size, y - size / 2 + size);
      probe.setXYpt(x, y);
      probe.setTerm(t);
      probe.setStateBit(shape_state::kFixed, true);
      conflict = object_has_conflict(&probe);
    }
  }
  t->setNode(saved_node);
  return conflict;
}

bool via_site_taken(int32_t x, int32_t y, const term_typ* t) {
  const int n = design_layer_count;
  for (int layer = 1; layer <= n; ++layer) {
    void* owner = nullptr;
    find_object_at_point(OBJ_TERM, x, y, layer, &owner, nullptr, 1, nullptr, t->pnet, -1);
    auto* q = static_cast<term_typ*>(owner);
    if (!q || !is_via_or_xyz(q)) continue;
    // The first via or XYZ point found decides: a virtual member with another name makes the site
    // not taken, and the wires are not looked at.
    return !q->isVirtualMember() || !q->pname || same_name(q, t);
  }
  for (int layer = 1; layer <= n; ++layer) {
    ZoneSearch* z = zone_search_begin(x, y, x, y, layer, layer, 0, OBJ_WIRE, false, zone_index_for_kind(OBJ_WIRE));
    shape_typ* s = nullptr;
    // Skips over shapes that are not wire paths, so one path at most is examined per layer.
    while ((s = zone_search_next(z)) && (s->objKind() != OBJ_WIRE || !s->isPath())) {
    }
    z->release();
    if (!s) continue;
    wire_typ* w = s->wire();
    bool own_net = w && w->guide && w->guide->owner == t->pnet;
    if ((own_net && s->xpt == x && s->ypt == y) || (s->xsize == x && s->ysize == y)) return true;
  }
  return false;
}

bool convert_via(term_typ* t, uint32_t) {
  if (!t || !t->isVia() || !t->shape) return false;
  // Read before the conversion, so the new shape gets the diameter of the padstack the via had
  // until then.
  padstack_typ* pad = t->p_pads;
  irtu_convert_via(t, t->zlo);
  move_xyz_term_shape(t, padstack_default_diameter(pad), t->x, t->y);
  return true;
}

term_typ* find_via_template(const char* name) {
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list)
    if (v->pname && name && compare_names(v->pname, name) && v->p_pads && !(v->p_pads->flags & padstack_flags::kNoFlip))
      return v;
  return nullptr;
}

void set_net_via_grid(net_typ* net, const net_via_grid& grid) {
  if (!net) return;
  // Record and flag belong together: place_all_grid_vias picks nets by the flag, place_grid_vias
  // works from the record.
  grid_records()[net] = grid;
  net->flags |= kViaGridNet;
}

// The pointer stays valid while other nets are added, until reset_grid_vias clears the map.
const net_via_grid* find_net_via_grid(const net_typ* net) {
  auto it = grid_records().find(net);
  return it == grid_records().end() ? nullptr : &it->second;
}

term_typ* first_grid_via() { return grid_via_chain; }

void reset_grid_vias() {
  // The records are keyed by net address, so they must go before a new design can reuse an
  // address.
  grid_records().clear();
  grid_via_chain = grid_chain_building = nullptr;
  current_grid_net = nullptr;
}

// The template itself is moved to the point as the probe, so it ends up at the last point tried.
// The current padstack and net must have been set by place_grid_vias.
static void place_grid_via_at(term_typ* tmpl, int32_t x, int32_t y) {
  move_via(tmpl, x, y);
  if (owner_has_conflict(tmpl, 0, 0)) return;
  term_typ* v = new_terminal(VIA, x, y, 0, 0, 0.0);
  if (!v) return;
  v->p_pads = current_padstack();
  v->buildShapes(x, y, 0.0, current_padstack(), false, 0, nullptr, true);
  zone_shape_chain(v->shape);
  v->pterm = grid_chain_building;
  grid_chain_building = v;
  owner_net_changing(v);
  v->pnet = current_grid_net;
  v->next_in_list = grid_via_chain;
  grid_via_chain = v;
}

void place_grid_vias(net_typ* net) {
  const net_via_grid* grid = find_net_via_grid(net);
  if (!grid || !grid->via || grid->step_x <= 0 || grid->step_y <= 0) return;
  grid_chain_building = nullptr;
  current_grid_net = net;
  padstack_typ* saved_pad = current_padstack();
  set_current_padstack(grid->via->p_pads);
  const design_box& b = design_bounds;
  auto column = [&](int32_t x) {
    // The start may lie outside the board; points before the edge are stepped over. With y0 0,
    // step 100 and a board from 50 to 320, this gives 100, 200 and 300, and the downward loop ends
    // at once. The 64-bit counter cannot wrap past the edge.
    for (int64_t y = grid->y0; y < b.yhi; y += grid->step_y)
      if (y >= b.ylo) place_grid_via_at(grid->via, x, static_cast<int32_t>(y));
    for (int64_t y = int64_t{grid->y0} - grid->step_y; y > b.ylo; y -= grid->step_y)
      if (y <= b.yhi) place_grid_via_at(grid->via, x, static_cast<int32_t>(y));
  };
  for (int64_t x = grid->x0; x < b.xhi; x += grid->step_x)
    if (x >= b.xlo) column(static_cast<int32_t>(x));
  for (int64_t x = int64_t{grid->x0} - grid->step_x; x > b.xlo; x -= grid->step_x)
    if (x <= b.xhi) column(static_cast<int32_t>(x));
  // The built chain is put in front of the net's own terminals.
  term_typ* last = grid_chain_building;
  while (last && last->pterm) last = last->pterm;
  // If no via could be placed, the net's terminal list stays as it is.
  if (last) {
    last->pterm = net->first_term;
    net->first_term = grid_chain_building;
  }
  grid_chain_building = nullptr;
  set_current_padstack(saved_pad);
}

void place_all_grid_vias() {
  for (net_typ* net = first_special_net(); net; net = net->next)
    if (net->flags & kViaGridNet) place_grid_vias(net);
}
