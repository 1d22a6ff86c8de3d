#include "support/design_builder.h"

#include <set>

#include "database/cliques.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/ic/antenna_list.h"
#include "database/ic/pin_opt_records.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "database/design.h"
#include "database/units.h"
#include "gui/shell/layer_panel.h"
#include "database/interactive/ie_state.h"
#include "database/interactive/move_tool.h"
#include "database/interactive/irt_state.h"
#include "selection/ports.h"
#include "checks/conflict_markers.h"
#include "checks/pair_groups.h"
#include "database/placement/angles.h"
#include "database/rules.h"
#include "route/cleanup/component_conductors.h"
#include "reader/shape_descriptor.h"
#include "route/fanout/via_table.h"
#include "route/maze/via_models.h"
#include "runtime/memory_groups.h"
#include "runtime/strings.h"
#include "runtime/hash_table.h"
#include "database/session/named_tables.h"
#include "runtime/shell_state.h"

design_builder::design_builder(int layers) : layers_(layers) {
  clear_all();
  set_design_layers(layers);
}

design_builder::~design_builder() { clear_all(); }

void design_builder::set_layers() { set_design_layers(layers_); }

void design_builder::clear_all() {
  empty_database(loose_terms_);
  components_.clear();
  loose_terms_.clear();
}

void design_builder::empty_database(const std::vector<term_typ*>& loose_terms) {
  // The interactive state and the ports refer to the records freed below.
  reset_irt_state();
  reset_ie_state();
  free_links(move_tool().shapes);
  move_tool() = move_tool_state{};
  reset_layer_panel();
  reset_ports();
  // The via table keeps a placed copy of each template, pointing at
  // padstacks this builder frees.
  reset_via_table();
  // The maze's models of the vias and padstacks freed below, which a
  // record made later could otherwise take over.
  forget_via_models();
  // Freeing a from-to guide marks the rules stale: the guides go first, so
  // that nothing is recompiled from records that are being freed.
  for (net_typ* lists : {net_typ::firstNet(), first_special_net()})
    for (net_typ* n = lists; n; n = n->next) free_net_guides(n);
  rules_stale_flag = false;
  const rule_caching_hold no_recompiling;
  std::set<term_typ*> terms;
  auto drop_term = [&terms](term_typ* t) {
    if (!t || !terms.insert(t).second) return;
  };
  for (net_typ* lists : {net_typ::firstNet(), first_special_net()}) {
    for (net_typ* n = lists; n; n = n->next) {
      // Taken off the net first: freeing a shape may look over the nets'
      // wires again.
      wire_typ* first = n->first_wire;
      n->first_wire = nullptr;
      for (wire_typ* w = first; w;) {
        wire_typ* next = w->next_in_net;
        release_owned_shape(w, true);
        w->destroy();
        w = next;
      }
      for (term_typ* t = n->first_term; t; t = t->pterm) drop_term(t);
    }
  }
  // Every listed component, also those the code under test made or removed.
  std::vector<place_typ*> components;
  std::set<place_typ*> seen;
  for (place_typ* list : {place_typ::firstPlace(), hidden_components()})
    for (place_typ* c = list; c; c = c->next)
      if (seen.insert(c).second) components.push_back(c);
  for (place_typ* c : components) {
    for (term_typ* t = c->pins; t; t = t->next_in_list) drop_term(t);
    for (term_typ* t = c->keepouts; t; t = t->next_in_list) drop_term(t);
    for (term_typ* t = c->conductors; t; t = t->next_in_list) drop_term(t);
  }
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    for (term_typ* t = i->pins; t; t = t->next_in_list) drop_term(t);
    for (term_typ* t = i->conductors; t; t = t->next_in_list) drop_term(t);
  }
  // The next design loaded builds its components' conductors again.
  reset_component_conductors();
  for (term_typ* t : loose_terms) drop_term(t);
  for (term_typ* t : terms) {
    term_remove_key(t, kCliqueKeyStrong, false);
    term_remove_key(t, kCliqueKeyWeak, false);
  }
  clear_pin_tables();
  for (term_typ* t : terms) {
    term_antenna_free(t);
    term_pin_opt_free(t);
    t->clearLinks(false);
    release_owned_shape(t, true);
    t->destroy();
  }
  for (place_typ* c : components) {
    forget_component_name(c);
    c->destroy();
  }
  if (hidden_components()) restore_components();
  place_typ::setFirstPlace(nullptr);
  place_typ::setLastPlace(nullptr);
  for (padstack_typ* p = first_padstack(); p; p = p->next) {
    delete_shape_chain(p->shapes, true);
    p->shapes = nullptr;
  }
  // The pairs and bundles name their member nets: they go before the nets.
  dp_reset_groups();
  reset_net_list();
  // The boundaries name the nets and shapes just freed.
  reset_shape_reader();
  reset_library();
  reset_layers();
  rules_stale_flag = false;
  // The indexes were built over the last fixture's board and layer count:
  // a fixture that reuses them searches rows cut at another board's edge, so
  // each starts from none, as a run of the program does. The design's
  // markers live in them and go first.
  remove_all_conflict_markers();
  for (ZoneIndex* index : {route_zone_index(), probe_zone_index(), place_zone_index(), region_zone_index(),
                           marker_zone_index()})
    index->destroy();
  // The selection counts are kept for the rest of a command: a fixture's new
  // design is a new command, as reading one is in the program, or it reads
  // the last fixture's counts.
  ++command_counter;
}

padstack_typ* design_builder::padstack(const char* name, int32_t half, std::vector<std::pair<int, int>> ranges) {
  padstack_typ* p = get_padstack(name);
  shape_typ** tail = &p->shapes;
  while (*tail) tail = &(*tail)->next;
  for (auto [lo, hi] : ranges) {
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->setLayers(lo, hi);
    s->set(-half, -half, half, half);
    s->setXYpt(0, 0);
    s->setXYsize(2 * half, 2 * half);
    *tail = s;
    tail = &s->next;
  }
  return p;
}

padstack_typ* design_builder::through_pad(const char* name, int32_t half) {
  return padstack(name, half, {{1, layers_}});
}
padstack_typ* design_builder::smd_pad(const char* name, int32_t half) { return padstack(name, half, {{1, 1}}); }

image_typ* design_builder::image(const char* name) { return new_image(name); }

term_typ* design_builder::image_pin(image_typ* image, const char* pin, int32_t dx, int32_t dy, padstack_typ* pad,
                                    double rotation) {
  int lo = 0, hi = 0;
  for (shape_typ* s = pad ? pad->shapes : nullptr; s; s = s->next) {
    lo = lo ? std::min<int>(lo, s->zlo) : s->zlo;
    hi = std::max<int>(hi, s->zhi);
  }
  term_typ* t = make_image_pin_terminal(lo == hi ? SMD : PIN);
  t->init(dx, dy, lo, hi, rotation);
  t->pname = memInternName(pin);
  t->p_pads = pad;
  t->setImage(image);
  term_typ** tail = &image->pins;
  while (*tail) tail = &(*tail)->next_in_list;
  *tail = t;
  return t;
}

place_typ* design_builder::component(const char* name, image_typ* image, int32_t x, int32_t y, double rotation,
                                     int side, int mirror) {
  place_typ* c = new_component();
  c->pname = dup_string(name);
  c->x = x;
  c->y = y;
  c->side = static_cast<uint8_t>(side);
  c->mirror = static_cast<uint8_t>(mirror);
  c->rotation = rotation_to_hundredths(rotation);
  c->pimage = c->images[0] = c->images[1] = image;
  c->appendToList();
  component_table().insert(c);
  components_.push_back(c);
  term_typ** tail = &c->pins;
  for (term_typ* ip = image->pins; ip; ip = ip->next_in_list) {
    int32_t px, py;
    rotate_offset(x, y, ip->x, ip->y, &px, &py, rotation, mirror);
    term_typ* t = make_terminal(ip->node());
    const double r = placed_pin_rotation(ip->rotation(), rotation, mirror);
    t->init(px, py, ip->zlo, ip->zhi, r);
    t->pname = ip->pname;
    t->setComponent(c);
    t->setImagePin(ip);
    t->buildShapes(px, py, r, ip->p_pads, side == 1, mirror, nullptr, false);
    *tail = t;
    tail = &t->next_in_list;
  }
  return c;
}

term_typ* design_builder::pin(place_typ* c, const char* name) {
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    if (compare_term_name(t, name)) return t;
  return nullptr;
}

net_typ* design_builder::net(const char* name) { return get_net(name); }

term_typ* design_builder::connect(net_typ* n, place_typ* c, const char* name) {
  term_typ* t = pin(c, name);
  if (t) n->addTerm(t);
  return t;
}

term_typ* design_builder::via(net_typ* n, int32_t x, int32_t y, padstack_typ* pad) {
  term_typ* v = make_terminal(VIA);
  v->init(x, y, 0, 0, 0.0);
  v->buildShapes(x, y, 0.0, pad, false, 0, nullptr, false);
  if (n) n->addTerm(v);
  else loose_terms_.push_back(v);
  return v;
}

term_typ* design_builder::point(net_typ* n, int kind, int32_t x, int32_t y) {
  term_typ* t = make_terminal(kind);
  t->init(x, y, 1, 2, 0.0);
  n->addTerm(t);
  return t;
}

term_typ* design_builder::round_pin(net_typ* n, int32_t x, int32_t y, int32_t diameter, int layer) {
  term_typ* t = point(n, PIN, x, y);
  t->zlo = t->zhi = layer;
  shape_typ* s = new_shape();
  s->setShapeKind(CIRCLE);
  s->setXYpt(t->x, t->y);
  s->setDiameter(diameter);
  const int32_t r = diameter / 2;
  s->set(t->x - r, t->y - r, t->x + r, t->y + r);
  s->setLayer(layer);
  s->setTerm(t);
  t->shape = s;
  zone_add_shape(s);
  return t;
}

wire_typ* design_builder::connection(net_typ* n, term_typ* from, term_typ* to) {
  return add_wire(from, to, 0, 0, n, nullptr, nullptr, true);
}

wire_typ* design_builder::wire(net_typ* n, term_typ* from, term_typ* to, int layer, int32_t width,
                               std::vector<std::pair<int32_t, int32_t>> points) {
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  for (size_t i = 1; i < points.size(); ++i) {
    *tail = create_path_shape(nullptr, OBJ_WIRE, points[i - 1].first, points[i - 1].second, points[i].first,
                              points[i].second, width, 0, layer);
    tail = &(*tail)->next;
  }
  wire_typ* w = add_wire(from, to, width, layer, n, head, nullptr, true);
  if (!w) delete_shape_chain(head, false);
  return w;
}

void design_builder::zone_test_board() {
  if (route_zone_index()->built()) return;
  design_bounds = design_box{0, 0, 100000, 100000};
  pseudo_inch = 40960;
  zone_first_use();
}
