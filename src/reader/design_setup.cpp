#include "reader/design_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "reader/design_prechecks.h"
#include "reader/placement_model_hooks.h"
#include "database/component.h"
#include "database/design.h"
#include "database/keepout_windows.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement/angles.h"
#include "database/rotate.h"
#include "database/routing/bond_wires.h"
#include "database/units.h"
#include "database/wire.h"
#include "runtime/messages.h"
#include "database/term.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "runtime/hash_table.h"

namespace {

constexpr uint32_t kPlaced = place_state::kPlaced;
constexpr uint32_t kLoaded = place_state::kLoaded;

struct parking_state {
  bool computed = false;
  int32_t column_start_y = 0;
  int32_t start_x = 0;
  int32_t top_y = 0;
  int32_t current_x = 0;
  int32_t leftmost = 0;
  int32_t current_y = 0;
};

parking_state& parking() {
  static auto* p = new parking_state;
  return *p;
}

struct image_extent {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

// The extent of the image around its origin: its pads where its pins
// stand, and its outline.  An image pin keeps no shapes of its own (a
// component's pins are built from the padstack), so the pads come from the
// padstack's template shapes; a turned pin is given the box its pad covers
// at any turn.
image_extent extent_of(const image_typ* image) {
  image_extent e;
  bool first = true;
  auto take = [&](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    if (first) e = {xlo, ylo, xhi, yhi};
    else e = {std::min(e.xlo, xlo), std::min(e.ylo, ylo), std::max(e.xhi, xhi), std::max(e.yhi, yhi)};
    first = false;
  };
  for (const term_typ* t = image ? image->pins : nullptr; t; t = t->next_in_list) {
    for (const shape_typ* s = t->shape; s; s = s->next) take(s->xlo, s->ylo, s->xhi, s->yhi);
    if (t->shape || !t->p_pads) continue;
    const bool turned = std::fmod(t->rotation(), 180.0) != 0.0;
    for (const shape_typ* s = t->p_pads->shapes; s; s = s->next) {
      if (!turned) {
        take(t->x + s->xlo, t->y + s->ylo, t->x + s->xhi, t->y + s->yhi);
        continue;
      }
      const int32_t r = std::max({std::abs(s->xlo), std::abs(s->xhi), std::abs(s->ylo), std::abs(s->yhi)});
      take(t->x - r, t->y - r, t->x + r, t->y + r);
    }
  }
  for (const shape_typ* s = image ? image->outline : nullptr; s; s = s->next) take(s->xlo, s->ylo, s->xhi, s->yhi);
  return e;
}

}  // namespace

void reset_parking() { parking() = parking_state(); }

void prepare_image_pins(image_typ* image) {
  std::vector<term_typ*> pins;
  for (term_typ* t = image->pins; t; t = t->next_in_list) pins.push_back(t);
  if (pins.empty()) return;
  std::stable_sort(pins.begin(), pins.end(), [](const term_typ* a, const term_typ* b) {
    return order_names_by_rule(a->pname ? a->pname : "", b->pname ? b->pname : "") < 0;
  });
  for (size_t i = 0; i + 1 < pins.size(); ++i) pins[i]->next_in_list = pins[i + 1];
  pins.back()->next_in_list = nullptr;
  image->pins = pins.front();
  // Stand-in until the image pin set-up of the placement model.
}

void park_unplaced_component(place_typ* c, bool by_command) {
  parking_state& p = parking();
  const image_extent e = extent_of(c->pimage);
  if (!p.computed) {
    p.computed = true;
    // The columns stand left of the board, stepped by the board outline's
    // size: a chip's beside that outline, a board's beside the area the
    // wiring may use.
    const design_box b = pcb_boundary_box(), sb = signal_boundary_box();
    const int32_t h = b.yhi - b.ylo, w = b.xhi - b.xlo;
    if (is_ic_mode()) {
      p.column_start_y = b.ylo - h / 10;
      p.start_x = b.xlo - w / 20;
      p.top_y = b.yhi + h / 10;
    } else {
      p.column_start_y = sb.ylo - h / 10;
      p.start_x = sb.xlo - w / 10;
      p.top_y = sb.yhi + h / 10;
    }
    p.current_x = p.leftmost = p.start_x;
    p.current_y = p.column_start_y;
    if (p.current_x + e.xhi > sb.xlo) p.current_x = p.leftmost = sb.xlo - w / 10 - e.xhi;
  }
  if (p.current_y + e.yhi > p.top_y) {
    p.current_x = p.leftmost;
    p.current_y = p.column_start_y;
  }
  const double rotation = c->rotation / 100.0;
  if (by_command) {
    if (c->lock & place_lock::kPosition) return;
    placement_hooks::place(c, p.current_x, p.current_y, rotation, c->side, c->mirror, 0);
  } else {
    c->x = p.current_x - e.xhi;
    c->y = p.current_y - e.ylo;
    placement_hooks::place(c, c->x, c->y, rotation, c->side, c->mirror, 2);
  }
  p.leftmost = std::min(p.leftmost, p.current_x - (e.xhi - e.xlo));
  p.current_y += e.yhi - e.ylo;
}

namespace {

// The keepouts of the image the component shows on its side, and which of
// its sides they stand on: 0 front, 1 back, 2 both (one image for both).
term_typ* keepout_templates_of(const place_typ* c, int* selector) {
  image_typ* front = c->images[0];
  if (!front) return nullptr;
  image_typ* back = c->images[1];
  if (back == front) {
    *selector = 2;
    return front->keepouts;
  }
  if (front->keepouts) {
    if (c->side == 1 && back && back->keepouts) {
      *selector = 1;
      return back->keepouts;
    }
    *selector = 0;
    return front->keepouts;
  }
  *selector = 1;
  return back ? back->keepouts : nullptr;
}

// Gives the keepout terminal the shapes of its image keepout where the
// component stands, turned and mirrored as it is; none when the keepout
// belongs to the other side.
void shape_component_keepout(const place_typ* c, term_typ* t, const term_typ* k, int selector, net_typ* net) {
  // The image keepout's own turn goes on top of the component's.
  t->init(c->x, c->y, k->zlo, k->zhi, k->rotation());
  t->setNode(k->node());
  if (selector == 2 || selector == c->side) {
    const double turn = normalize_angle(k->rotation() + c->rotation / 100.0, 360.0);
    const int mirror = placed_mirror(c->mirror, c->side);
    t->buildShapes(c->x, c->y, turn, nullptr, c->side != 0, mirror, k->shape, false);
    // The windows stand where the part puts its border, for the record
    // its zoning makes to cut them out.
    std::vector<keepout_window> placed;
    if (const std::vector<keepout_window>* windows = keepout_windows(k); windows && t->shape)
      for (const keepout_window& w : *windows) {
        keepout_window& corners = placed.emplace_back();
        for (const auto& [wx, wy] : w) {
          int32_t x = 0, y = 0;
          rotate_offset_nearest(c->x, c->y, wx, wy, &x, &y, turn, mirror);
          corners.emplace_back(x, y);
        }
      }
    set_keepout_windows(t, std::move(placed));
  }
  shape_typ* built = t->shape;
  t->shape = nullptr;
  // A via, wire, bend or placement keepout of a part bars only what its
  // kind bars (vias, wires, corners, parts): its shapes keep that kind, as
  // the board's own keepouts of the kind do, or the checker meets them as
  // copper of the keepout net beside every wire and via that crosses them
  // (a via in a wire keepout, a straight wire through a bend keepout).
  int kept_kind = 0;
  if (const shape_typ* s = k->shape; s && (s->objKind() == OBJ_VIA_KEEPOUT || s->objKind() == OBJ_PLACE_KEEPOUT ||
                                           s->objKind() == OBJ_WIRE_KEEPOUT || s->objKind() == OBJ_BEND_KEEPOUT))
    kept_kind = s->objKind();
  attach_shapes_to_term(t, built, net, built ? kept_kind : OBJ_KEEPOUT);
}

}  // namespace

void build_component_keepouts(place_typ* c) {
  int selector = 0;
  const term_typ* templates = keepout_templates_of(c, &selector);
  if (!templates) return;
  net_typ* net = create_sp_net();
  // Listed on the component, so that they follow it when it moves.
  term_typ** tail = &c->keepouts;
  while (*tail) tail = &(*tail)->next_in_list;
  for (const term_typ* k = templates; k; k = k->next_in_list) {
    term_typ* t = new_terminal(METAL, c->x, c->y, k->zlo, k->zhi, 0.0);
    shape_component_keepout(c, t, k, selector, net);
    *tail = t;
    tail = &t->next_in_list;
  }
}

namespace {

// The keepout terminal built anew from its image keepout, or left without
// shapes when there is none; zoned again when it was.
void reshape_component_keepout(const place_typ* c, term_typ* t, const term_typ* k, int selector, net_typ* net) {
  bool zoned = false;
  for (shape_typ* s = t->shape; s; s = s->next)
    if (s->zoned()) {
      zoned = true;
      unzone_shape(s);
    }
  t->detachShapes();
  if (k) shape_component_keepout(c, t, k, selector, net);
  if (zoned) zone_part_keepout(t);
}

}  // namespace

void place_component_keepouts(place_typ* c) {
  int selector = 0;
  const term_typ* k = keepout_templates_of(c, &selector);
  net_typ* net = nullptr;
  // Whether the part stands in the index: what is built here joins it.
  bool part_zoned = false;
  for (const term_typ* p = c->pins; p && !part_zoned; p = p->next_in_list)
    for (const shape_typ* s = p->shape; s && !part_zoned; s = s->next) part_zoned = s->zoned();
  term_typ** tail = &c->keepouts;
  bool saved_bounds = false;
  for (term_typ* t = c->keepouts; t; t = t->next_in_list) {
    tail = &t->next_in_list;
    // The keepout a part's saved bounds make is the component's own.
    if (t->component()) {
      saved_bounds = true;
      continue;
    }
    if (!net) net = t->net();
    // A side whose image has fewer keepouts leaves the rest without shapes.
    reshape_component_keepout(c, t, k, selector, net);
    if (k) k = k->next_in_list;
  }
  // A side or an image with more keepouts than the part carried so far;
  // a part whose saved bounds keep it out stands for the image's keepouts.
  // While the design is read the parts are placed before their keepouts
  // are built at all.
  const bool keepouts_built = design_read_stage >= 4;
  for (; k && !saved_bounds && keepouts_built; k = k->next_in_list) {
    if (!net) net = create_sp_net();
    term_typ* t = new_terminal(METAL, c->x, c->y, k->zlo, k->zhi, 0.0);
    shape_component_keepout(c, t, k, selector, net);
    *tail = t;
    tail = &t->next_in_list;
    if (part_zoned) zone_part_keepout(t);
  }
}

void place_component_keepout(place_typ* c, term_typ* t) {
  int selector = 0;
  const term_typ* k = keepout_templates_of(c, &selector);
  net_typ* net = nullptr;
  // Paired with the image keepouts as the whole rebuild pairs them.
  for (term_typ* u = c->keepouts; u; u = u->next_in_list) {
    if (u->component()) continue;
    if (!net) net = u->net();
    if (u == t) {
      reshape_component_keepout(c, t, k, selector, net);
      return;
    }
    if (k) k = k->next_in_list;
  }
}

std::vector<term_typ*> create_component_bonds(image_typ* image, place_typ* c, int32_t x, int32_t y, double rotation) {
  std::vector<term_typ*> made;
  if (!image || !c) return made;
  const int mirror = placed_mirror(c->mirror, c->side);
  // The sites stand newest first on the image; each pad goes first in the
  // new list, so that the pads come in the order the sites were read.
  for (const term_typ* site = image->bond_sites; site; site = site->next_in_list) {
    padstack_typ* padstack = site->p_pads;
    if (!padstack || padstack->zlo == 0) {
      emit_message("ignoreOnePin", c->name() ? c->name() : "", "bond");
      continue;
    }
    int32_t bx, by;
    rotate_offset(x, y, site->x, site->y, &bx, &by, rotation, mirror);
    // Counted among the points beyond the boundary, not reported.
    check_in_bounds(bx, by, nullptr);
    // A pad still bonded there is this site's: a second one would stand on it.
    if (std::any_of(c->bond_pads.begin(), c->bond_pads.end(),
                    [&](const term_typ* p) { return p->x == bx && p->y == by && p->net(); }))
      continue;
    term_typ* pad = new_bond_pad(c, padstack, bx, by, normalize_angle(site->rotation() + rotation, 360.0),
                                 c->side != 0, mirror);
    if (!pad) continue;
    // Its shapes stand turned on the board; the pad keeps the site's own
    // turn, which a bond record gives relative to the component.
    pad->setRotation(site->rotation());
    pad->flags2 |= bond_bits::kBondSite;
    made.insert(made.begin(), pad);
  }
  return made;
}

void release_component_site_bonds(place_typ* c) {
  if (!c) return;
  // The release hook takes a destroyed pad off the list: walked on a copy.
  const std::vector<term_typ*> pads = c->bond_pads;
  std::vector<term_typ*> kept;
  for (term_typ* pad : pads) {
    if (!(pad->flags2 & bond_bits::kBondSite) || pad->net()) {
      kept.push_back(pad);
      continue;
    }
    release_owned_shape(pad, true);
    pad->destroy();
  }
  c->bond_pads = kept;
}

void finish_design_load() {
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) prepare_image_pins(i);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    c->state_word |= kLoaded;
    if (c->state_word & kPlaced) placement_hooks::place(c, c->x, c->y, c->rotation / 100.0, c->side, c->mirror, 2);
    else park_unplaced_component(c, false);
  }
  // Every via's padstack is defined by now (the library refuses a design
  // with one that is not): each via gets its shapes.
  term_typ* first = first_via_definition();
  precheck_via_shapes(first, false);
  // Stand-in until the into-via set-up of fanout.
  if (is_ic_mode()) check_all_via_cuts(first);
}
