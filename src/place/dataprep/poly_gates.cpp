#include "place/dataprep/poly_gates.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/area_points.h"
#include "geometry/point_lists.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "output/design_image_file.h"
#include "place/commands/pin_bridges.h"
#include "place/dataprep/copper_roles.h"
#include "place/dataprep/identical_relations.h"
#include "place/dataprep/pin_conversion.h"
#include "rules/program_settings.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

bool poly_cut_in_run = false;

struct gate_layers {
  int poly = 0, n_diffusion = 0, p_diffusion = 0;
  int low = 0, high = 0;  // the diffusion range
  bool is_diffusion(int z) const { return z != 0 && (z == n_diffusion || z == p_diffusion); }
};

bool find_gate_layers(gate_layers& g) {
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    switch (l ? static_cast<layer_function_code>(l->function) : LAYER_FN_UNKNOWN) {
      case LAYER_FN_POLYSILICON: g.poly = z; break;
      case LAYER_FN_N_DIFFUSION: g.n_diffusion = z; break;
      case LAYER_FN_P_DIFFUSION: g.p_diffusion = z; break;
      default: break;
    }
  }
  if (!g.poly || (!g.n_diffusion && !g.p_diffusion)) return false;
  const int a = g.n_diffusion ? g.n_diffusion : g.p_diffusion, b = g.p_diffusion ? g.p_diffusion : g.n_diffusion;
  g.low = std::min(a, b), g.high = std::max(a, b);
  return true;
}

bool on_layer(const shape_typ* s, int z) { return s->zlo != 0 && s->zlo <= z && z <= s->zhi; }

// The first diffusion shape whose box overlaps the rectangle's box with an
// area: a gate.
const shape_typ* diffusion_under(const shape_typ* r, const gate_layers& g) {
  ZoneIndex* index = zone_index_for_kind(OBJ_TERM);
  if (!index) return nullptr;
  const shape_typ* found = nullptr;
  ZoneSearch* z = zone_search_begin(r->xlo, r->ylo, r->xhi, r->yhi, g.low, g.high, 0, OBJ_TERM, false, index);
  while (shape_typ* s = zone_search_next(z)) {
    if (s == r || !(on_layer(s, g.n_diffusion) || on_layer(s, g.p_diffusion))) continue;
    if (s->xlo < r->xhi && s->xhi > r->xlo && s->ylo < r->yhi && s->yhi > r->ylo) {
      found = s;
      break;
    }
  }
  z->release();
  return found;
}

int32_t middle(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2); }

// The parts of the poly rectangle beside the diffusion: left and right of
// it for a rectangle wider than tall, else below and above; a side the
// rectangle does not reach past gives none.
std::vector<shape_typ*> pieces_beside(const shape_typ* r, const shape_typ* d) {
  std::vector<shape_typ*> out;
  auto piece = [&](auto&& edit) {
    shape_typ* p = new_shape(r);
    p->next = nullptr;
    p->setZoned(false);
    edit(p);
    out.push_back(p);
  };
  if (r->xhi - r->xlo > r->yhi - r->ylo) {
    if (r->xlo < d->xlo) piece([&](shape_typ* p) { p->xhi = d->xlo; });
    if (r->xhi > d->xhi) piece([&](shape_typ* p) { p->xlo = d->xhi; });
  } else {
    if (r->ylo < d->ylo) piece([&](shape_typ* p) { p->yhi = d->ylo; });
    if (r->yhi > d->yhi) piece([&](shape_typ* p) { p->ylo = d->yhi; });
  }
  return out;
}

// Cuts the component pin's poly rectangles at the diffusion they cross.
// The pin keeps its first piece; every further piece is a new pin of the
// same name and net after it, joined to it as a weak identical pin.  The
// pin and its new pins, in list order; none when nothing was cut.
std::vector<term_typ*> cut_pin(term_typ* pin, place_typ* c, const gate_layers& g) {
  std::vector<term_typ*> result;
  std::unordered_set<shape_typ*> pieces;
  std::vector<shape_typ*> further;
  bool cut = false, kept_first = false;
  for (shape_typ** link = &pin->shape; *link;) {
    shape_typ* s = *link;
    const shape_typ* d = s->shapeKind() == RECTANGLE && on_layer(s, g.poly) && !pieces.count(s) ? diffusion_under(s, g)
                                                                                              : nullptr;
    if (!d) {
      link = &s->next;
      continue;
    }
    cut = true;
    *link = s->next;
    for (shape_typ* p : pieces_beside(s, d)) {
      p->setOwner(pin, OBJ_TERM);
      if (!kept_first) {
        // Linked where the rectangle was, so the walk passes over it.
        p->next = *link;
        *link = p;
        link = &p->next;
        pieces.insert(p);
        pin->x = middle(p->xlo, p->xhi), pin->y = middle(p->ylo, p->yhi);
        kept_first = true;
      } else {
        further.push_back(p);
      }
    }
    if (s->zoned()) unzone_shape(s);
    delete_shape(s);
  }
  if (!cut) return result;
  result.push_back(pin);
  // A cut pin is its rectangles: its other shapes would join the pieces again.
  for (shape_typ** link = &pin->shape; *link;) {
    shape_typ* s = *link;
    if (s->shapeKind() == RECTANGLE) {
      link = &s->next;
      continue;
    }
    *link = s->next;
    if (s->zoned()) unzone_shape(s);
    delete_shape(s);
  }
  for (shape_typ* p : pieces)
    if (!p->zoned()) zone_add_shape(p);
  term_typ* after = pin;
  for (shape_typ* p : further) {
    term_typ* t = clone_terminal(pin);
    t->shape = nullptr, owner_net_changing(t), t->pnet = nullptr, t->pterm = nullptr;
    p->setOwner(t, OBJ_TERM);
    t->shape = p;
    t->x = middle(p->xlo, p->xhi), t->y = middle(p->ylo, p->yhi);
    t->setComponent(c);
    t->next_in_list = after->next_in_list;
    after->next_in_list = t;
    after = t;
    register_component_pin(t);
    zone_add_shape(p);
    if (pin->pnet) {
      irtu_add_term_to_net(t, pin->pnet);
      connect_identical(pin, t, JOIN_WEAK, true);
    }
    result.push_back(t);
  }
  return result;
}

// A padstack of its own for an image pin: the shapes of its component pin
// taken into the image frame, about the image pin's location.  A padstack
// the pin shared before stays as it was for the other pins.
padstack_typ* padstack_of_pieces(const term_typ* pin, const place_typ* c, int32_t x, int32_t y) {
  padstack_typ* pad = new_pin_padstack(pin->zlo, pin->zhi);
  shape_typ** tail = &pad->shapes;
  for (const shape_typ* s = pin->shape; s; s = s->next) {
    int32_t box[4];
    rect_to_component_frame(s->xlo, s->ylo, s->xhi, s->yhi, c, box);
    shape_typ* copy = new_shape(s);
    copy->clearObject();
    copy->next = nullptr;
    copy->setZoned(false);
    copy->xlo = box[0] - x, copy->ylo = box[1] - y, copy->xhi = box[2] - x, copy->yhi = box[3] - y;
    *tail = copy;
    tail = &copy->next;
  }
  return pad;
}

// The image follows the cut of its last component: the image pin moves to
// the first piece and takes a padstack of its pieces; each new pin gets an
// image pin of its own, joined to the first as a weak pair.  Every other
// component's pins of the same cut are given those image pins.
void cut_image_pin(const std::vector<std::vector<term_typ*>>& cuts_by_component, place_typ* last, image_typ* image) {
  const std::vector<term_typ*>& mine = cuts_by_component.back();
  term_typ* element = mine.front()->imagePin();
  if (!element) {
    if (trace_output_on) out_printf("### Internal error for not finding an image conductor from component.\n");
    return;
  }
  if (!element->p_pads) return;
  std::vector<term_typ*> elements{element};
  for (size_t i = 0; i < mine.size(); ++i) {
    term_typ* e = element;
    int32_t x, y;
    to_component_frame(mine[i]->x, mine[i]->y, last, &x, &y);
    if (i > 0) {
      e = clone_terminal(element);
      e->shape = nullptr, owner_net_changing(e), e->pnet = nullptr, e->pterm = nullptr;
      e->setImage(image);
      e->next_in_list = elements.back()->next_in_list;
      elements.back()->next_in_list = e;
      elements.push_back(e);
    }
    e->x = x, e->y = y;
    // The new padstack is in the image's frame: the pin turns no more.
    e->setRotation(0.0);
    e->p_pads = padstack_of_pieces(mine[i], last, x, y);
    if (i > 0) {
      register_image_pin(e);
      add_identical_pair(image, element, e, JOIN_WEAK);
    }
  }
  for (const std::vector<term_typ*>& cut : cuts_by_component)
    for (size_t i = 0; i < cut.size() && i < elements.size(); ++i) {
      cut[i]->setImagePin(elements[i]);
      cut[i]->p_pads = elements[i]->p_pads;
      cut[i]->setRotation(cut[i]->component()->rotation * 0.01);
    }
}

// A pin the cut left without copper goes from every component and from
// the image.
void remove_empty_pin(term_typ* element, image_typ* image) {
  std::vector<term_typ*> counterparts;
  for (place_typ* c : plc_components_of_image(image))
    for (term_typ* p = c->pins; p; p = p->next_in_list)
      if (p->imagePin() == element) counterparts.push_back(p);
  if (!counterparts.empty()) drop_pin_identical_relations(counterparts.front());
  for (term_typ* p : counterparts) take_terminal_off_net(p);
  // A pin its fixed wiring holds on its net stays.
  if (std::any_of(counterparts.begin(), counterparts.end(), [](const term_typ* p) { return p->pnet != nullptr; }))
    return;
  for (term_typ* p : counterparts) {
    place_typ* c = p->component();
    forget_component_pin(p);
    unlist_terminal(&c->pins, p);
    delete_shape_chain(p->shape, true);
    p->shape = nullptr;
    p->destroy();
  }
  forget_image_pin(element);
  unlist_terminal(&image->pins, element);
  element->destroy();
}

bool exactly_on(const term_typ* t, int z) { return z != 0 && t->zlo == z && t->zhi == z; }

// The outline that starts at the border edge, moved outwards by the
// distance, as border edges on the layer: the form the reader gives a
// polygon of copper, so the keepout is checked and written as the copper
// was.  None when it cannot be offset.
shape_typ* grown_outline_pieces(const shape_typ* border, int32_t distance, int layer) {
  point_typ* ring = nullptr;
  point_typ* tail = nullptr;
  for (const shape_typ* s = border; s && s->shapeKind() == POLYGON && (s == border || !s->polygonStart());
       s = s->next) {
    point_typ* p = new_point();
    p->x = s->xpt, p->y = s->ypt;
    chain_point_in_order(&ring, &tail, p, true);
  }
  point_typ* grown = nullptr;
  const bool offset = point_count(ring) >= 3 && offset_polygon(ring, distance, &grown) && grown;
  free_point_chain(ring);
  if (!offset) return nullptr;
  shape_typ* edges = nullptr;
  shape_typ** link = &edges;
  for (const point_typ* p = grown; p; p = p->next) {
    const point_typ* q = p->next ? p->next : grown;
    shape_typ* e = plain_border_edge(POLYGON, OBJ_KEEPOUT, p->x, p->y, q->x, q->y, layer, layer, 0, p == grown);
    *link = e;
    link = &e->next;
  }
  free_point_chain(grown);
  return edges;
}

// Keepout records (runs from a keepout start) on exactly a diffusion layer
// are put on the poly layer, grown by the adjustment: rectangles on every
// side; a record holding a polygon becomes that polygon's outline offset
// by the adjustment.
void move_diffusion_keepouts(term_typ* keepouts, const gate_layers& g, int32_t grow, bool zoned) {
  for (term_typ* k = keepouts; k; k = k->next_in_list)
    for (shape_typ** head = &k->shape; *head;) {
      shape_typ* start = *head;
      shape_typ* end = start;
      while (end->next && !end->next->keepoutStart()) end = end->next;
      bool diffusion = true;
      const shape_typ* outline = nullptr;
      for (shape_typ* s = start;; s = s->next) {
        diffusion = diffusion && s->zlo == s->zhi && g.is_diffusion(s->zlo);
        if (!outline && s->shapeKind() == POLYGON) outline = s;
        if (s == end) break;
      }
      if (!diffusion) {
        head = &end->next;
        continue;
      }
      for (shape_typ* s = start;; s = s->next) {
        if (zoned && s->zoned()) unzone_shape(s);
        if (s == end) break;
      }
      shape_typ* pieces = grow != 0 && outline ? grown_outline_pieces(outline, grow, g.poly) : nullptr;
      if (pieces) {
        shape_typ* after = end->next;
        end->next = nullptr;
        delete_shape_chain(start, false);
        shape_typ* last = pieces;
        for (shape_typ* s = pieces; s; s = s->next) {
          s->setOwner(k, OBJ_KEEPOUT);
          s->setLayer(g.poly);
          s->setKeepoutStart(s == pieces);
          last = s;
        }
        last->next = after;
        *head = pieces;
        start = pieces, end = last;
      } else {
        for (shape_typ* s = start;; s = s->next) {
          s->setLayer(g.poly);
          if (s->shapeKind() == RECTANGLE && grow != 0) s->xlo -= grow, s->ylo -= grow, s->xhi += grow, s->yhi += grow;
          if (s == end) break;
        }
      }
      if (zoned)
        for (shape_typ* s = start;; s = s->next) {
          zone_add_shape(s);
          if (s == end) break;
        }
      head = &end->next;
    }
}

}  // namespace

int extract_poly_gate_keepouts(const std::vector<place_typ*>& components) {
  gate_layers g;
  if (!find_gate_layers(g)) {
    gui_beep();
    emit_message("missPolyDiffLayer");
    return 1;
  }
  poly_cut_in_run = true;
  std::vector<image_typ*> images = images_of_components(components, true);
  normalize_identical_pins();
  for (image_typ* image : images) {
    const std::vector<place_typ*> all = plc_components_of_image(image);
    if (all.empty()) continue;
    // The image pins on the poly layer, in the image's order; the pins of
    // each component that come from them are cut the same way.
    std::vector<term_typ*> elements;
    for (term_typ* e = image->pins; e; e = e->next_in_list)
      if (e->zlo <= g.poly && g.poly <= e->zhi) elements.push_back(e);
    std::vector<term_typ*> emptied;
    for (term_typ* element : elements) {
      std::vector<std::vector<term_typ*>> cuts;
      term_typ* last_pin = nullptr;
      for (place_typ* c : all) {
        term_typ* pin = component_terminal_of(element, c);
        if (!pin) continue;
        last_pin = c == all.back() ? pin : nullptr;
        std::vector<term_typ*> cut = cut_pin(pin, c, g);
        if (!cut.empty()) cuts.push_back(std::move(cut));
      }
      // The image follows its last component's cut.
      if (!last_pin || cuts.empty() || cuts.back().front() != last_pin) continue;
      if (!last_pin->shape) emptied.push_back(element);
      else cut_image_pin(cuts, all.back(), image);
    }
    for (term_typ* e : emptied) remove_empty_pin(e, image);
    mark_identical_pins_changed(image);
    std::vector<term_typ*> diffusion_pins;
    for (term_typ* p = all.back()->pins; p; p = p->next_in_list)
      if (exactly_on(p, g.n_diffusion) || exactly_on(p, g.p_diffusion)) diffusion_pins.push_back(p);
    for (term_typ* p : diffusion_pins) pin_to_conductor_everywhere(p);
  }
  conductor_keepout_options o;
  o.all = true;
  o.mark_converted = false;
  if (g.n_diffusion) o.layers.push_back(g.n_diffusion);
  if (g.p_diffusion) o.layers.push_back(g.p_diffusion);
  for (image_typ* image : images)
    for (place_typ* c : plc_components_of_image(image)) o.components.push_back(c);
  if (!o.components.empty()) conductors_to_keepouts(o);
  const int32_t grow = settings.diffusion_to_poly_keepout_adjustment;
  for (image_typ* image : images) {
    move_diffusion_keepouts(image->keepouts, g, grow, false);
    for (place_typ* c : plc_components_of_image(image)) move_diffusion_keepouts(c->keepouts, g, grow, true);
  }
  repaint_view(2);
  return 0;
}

bool poly_pins_cut_in_run() { return poly_cut_in_run; }
