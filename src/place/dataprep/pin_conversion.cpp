/*
 * Moves copper between three roles, pin, conductor and keepout, on an image and on its components
 * together. Pins picked in a box are reduced to one per image pin and converted on every component
 * before the image element itself. Conductors turned into keepouts hand over their shape chains,
 * with a start mark on the first shape of each and a bit that tells them from other keepouts.
 * Those marks are what later lets the chains be cut out again as conductors, and a list keyed by
 * the first shape leads each back to its net. Relations are normalised and an image's roles
 * recorded before its first change.
 */
#include "place/dataprep/pin_conversion.h"

#include <algorithm>
#include <utility>

#include "database/component.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "place/dataprep/copper_roles.h"
#include "place/dataprep/identical_relations.h"
#include "place/commands/pin_bridges.h"
#include "place/commands/pin_nets.h"
#include "route/cleanup/component_conductors.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

// A bit of a keepout shape's polygon word that no keepout uses: the shape
// was copper of a conductor (its first shape carries the keepout start mark
// as well), so that the conductor can be made again.
constexpr uint32_t kFromConductor = 1u << 13;

// The nets that conductors left when they became keepouts, by the first
// shape of the conductor: the conductor made again goes back to its net.
std::vector<std::pair<uint32_t, uint32_t>>& converted_nets() {
  // Both halves of a pair are undo ids and not pointers, so an entry can outlast its net; the
  // lookup in back_to_net then finds nothing. The list is made on first use and never freed, so it
  // is not torn down at exit.
  static auto* list = new std::vector<std::pair<uint32_t, uint32_t>>;
  return *list;
}

void conversion_debug_line(const char* text) {
  if (trace_output_on) out_printf("%s", text);
}

bool has_pin(const net_typ* net) {
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isPinOrSmd()) return true;
  return false;
}

// Only live wires without a shape count as connections; routed wires are passed over. The result
// is a separate list, so callers can delete its wires without disturbing the walk along the net.
std::vector<wire_typ*> connections_at(term_typ* t) {
  std::vector<wire_typ*> out;
  if (!t->pnet) return out;
  for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->shape && (w->from == t || w->to == t)) out.push_back(w);
  return out;
}

// One component pin becomes a conductor; a pin joined to another pin of
// the component through the component's copper keeps its net.
void convert_component_pin(term_typ* pin) {
  place_typ* c = pin->component();
  const term_typ* other = find_pin_through_wiring(pin);
  if (!other) take_terminal_off_net(pin);
  // Read after the possible removal above: a pin without a copper partner has no net by now and is
  // finished at the test below, while a partnered one goes on with its net.
  net_typ* net = pin->pnet;
  make_conductor(pin, nullptr, c);
  if (!net) return;
  // Asked after make_conductor, so the terminal just converted is not meant to keep the net alive;
  // another real pin has to.
  if (has_pin(net)) {
    if (other) plc_break_up_joined_nets({net});
    return;
  }
  // Copper without a pin is no net: it goes with its wiring.
  std::vector<term_typ*> members;
  // Members are copied first because taking a terminal off its net changes the pterm chain being
  // walked.
  for (term_typ* t = net->first_term; t; t = t->pterm) members.push_back(t);
  for (term_typ* t : members) take_terminal_off_net(t);
  std::vector<wire_typ*> wires;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) wires.push_back(w);
  for (wire_typ* w : wires) delete_connection_recorded(w);
  if (!net->first_term) irtu_delete_net(net);
  if (pin->isVia()) pin->setNode(METAL);
}

std::vector<place_typ*> chosen_components(const std::vector<place_typ*>& given) {
  if (!given.empty()) return given;
  std::vector<place_typ*> out;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) out.push_back(c);
  if (!out.empty()) return out;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) out.push_back(c);
  return out;
}

std::vector<image_typ*> images_of(const std::vector<place_typ*>& components) {
  std::vector<image_typ*> out;
  for (const place_typ* c : components)
    if (c->pimage && std::find(out.begin(), out.end(), c->pimage) == out.end()) out.push_back(c->pimage);
  return out;
}

// Naming nets overrides the all option. The match is by image pin, so a conductor counts when its
// counterpart on a chosen component is on a named net, whatever net it is on itself.
bool takes_part(const term_typ* t, const conductor_keepout_options& o, const std::vector<term_typ*>& of_nets) {
  if (!o.nets.empty()) {
    if (std::find(of_nets.begin(), of_nets.end(), t->imagePin()) == of_nets.end()) return false;
  } else if (!o.all && t->pnet) {
    return false;
  }
  if (o.layers.empty()) return true;
  // A conductor that spans layers never passes a layer filter: with layers 1 and 2 asked for, one
  // from 1 to 2 is left out, one from 2 to 2 is taken.
  return t->zlo == t->zhi && std::find(o.layers.begin(), o.layers.end(), t->zlo) != o.layers.end();
}

// The owner's keepout terminal, made around the shapes when it has none.
term_typ* keepout_terminal(term_typ** slot, const term_typ* around, image_typ* image, place_typ* c) {
  if (*slot) return *slot;
  int32_t xlo, ylo, xhi, yhi;
  around->bbox(&xlo, &ylo, &xhi, &yhi);
  // The sum is made in 64 bits because two large coordinates overflow 32: 2000000000 and
  // 2100000000 add up to 4100000000, yet their middle, 2050000000, fits again.
  term_typ* k = new_terminal(AREA, static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2),
                             static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2), around->zlo, around->zhi, 0.0);
  if (c) k->setComponent(c);
  else k->setImage(image);
  *slot = k;
  return k;
}

// The conductor's shapes go in front of the owner's keepout shapes, the
// first as the start, marked as converted when asked; the conductor leaves
// its list and its net.
void conductor_to_keepout(term_typ* t, image_typ* image, place_typ* c, bool mark) {
  term_typ* k = keepout_terminal(c ? &c->keepouts : &image->keepouts, t, image, c);
  if (c && t->pnet) {
    // This must come before the terminal leaves its net, which is when pnet is lost. The first
    // shape serves as the key because the shapes survive the conversion, while the conductor made
    // later is a new terminal.
    if (t->shape) converted_nets().emplace_back(ptr_to_undo_id(t->shape), ptr_to_undo_id(t->pnet));
    take_terminal_off_net(t);
  }
  shape_typ* chain = t->shape;
  shape_typ* last = nullptr;
  for (shape_typ* s = chain; s; s = s->next) {
    // A shape leaves the zones before its owner changes and enters them again afterwards; shapes
    // of an image are not entered.
    if (s->zoned()) unzone_shape(s);
    s->setPolygonBit(kFromConductor, mark);
    s->setKeepoutStart(s == chain);
    s->setOwner(k, OBJ_KEEPOUT);
    if (c) zone_add_shape(s);
    last = s;
  }
  if (last) {
    // New runs go in front. Converting a conductor with shapes A1, A2 and then one with B1 gives
    // the chain B1, A1, A2, with start marks on B1 and A1, so the border between them stays
    // visible.
    last->next = k->shape;
    k->shape = chain;
  }
  // The shapes now belong to the keepout terminal, so the conductor must not go on pointing at
  // them.
  t->shape = nullptr;
  unlist_terminal(c ? &c->conductors : &image->conductors, t);
}

// Cuts the runs of converted shapes out of the keepout terminal, in order.
std::vector<shape_typ*> converted_runs(term_typ* k) {
  std::vector<shape_typ*> runs;
  if (!k) return runs;
  // p holds the address of the link that leads to the current shape, so a run is cut out the same
  // way at the head as in the middle. After a cut p stays put, since *p is already the shape
  // behind the run.
  shape_typ** p = &k->shape;
  while (*p) {
    shape_typ* s = *p;
    if (!s->keepoutStart() || !s->polygonBit(kFromConductor)) {
      p = &s->next;
      continue;
    }
    shape_typ* end = s;
    // A run ends before the next start mark or the first shape without the bit. From K, A1, A2,
    // B1, with K unmarked and A1 and B1 starts, come the runs A1-A2 and B1, and K alone stays.
    while (end->next && !end->next->keepoutStart() && end->next->polygonBit(kFromConductor))
      end = end->next;
    *p = end->next;
    end->next = nullptr;
    runs.push_back(s);
  }
  return runs;
}

// A METAL conductor of the run's shapes, first in the owner's list.
term_typ* conductor_of_run(shape_typ* run, image_typ* image, place_typ* c, term_typ* element) {
  // The layers cover the whole run, so shapes on 1 and 3 give a terminal from 1 to 3, while its
  // position is the middle of the first shape only.
  int zlo = run->zlo, zhi = run->zhi;
  for (const shape_typ* s = run; s; s = s->next) zlo = std::min<int>(zlo, s->zlo), zhi = std::max<int>(zhi, s->zhi);
  term_typ* t = new_terminal(METAL, static_cast<int32_t>((static_cast<int64_t>(run->xlo) + run->xhi) / 2),
                             static_cast<int32_t>((static_cast<int64_t>(run->ylo) + run->yhi) / 2), zlo, zhi, 0.0);
  for (shape_typ* s = run; s; s = s->next) {
    if (s->zoned()) unzone_shape(s);
    s->setPolygonBit(kFromConductor, false);
    s->setKeepoutStart(false);
    s->setOwner(t, OBJ_TERM);
    if (c) zone_add_shape(s);
  }
  t->shape = run;
  set_conductor_marks(t, true);
  t->setFixedFlag(true);
  if (c) {
    t->setComponent(c);
    t->setImagePin(element);
    t->next_in_list = c->conductors;
    c->conductors = t;
  } else {
    t->setImage(image);
    t->next_in_list = image->conductors;
    image->conductors = t;
  }
  return t;
}

// A conductor made again goes back to the net it left.
void back_to_net(term_typ* t) {
  // The run's head is the same shape that was stored when the conductor became a keepout. A
  // conductor that had no net then has no entry and stays without one, as does one whose net can
  // no longer be found.
  const uint32_t first = ptr_to_undo_id(t->shape);
  for (const auto& [shape, net_id] : converted_nets()) {
    if (shape != first) continue;
    if (net_typ* net = undo_object<net_typ>(net_id)) {
      irtu_add_term_to_net(t, net);
      join_touching_terms(t);
      plc_break_up_joined_nets({net});
    }
    return;
  }
}

}  // namespace

int convert_pins_in_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  link_typ* picked = terminal_shapes_in_box(xlo, ylo, xhi, yhi);
  std::vector<term_typ*> pins;
  for (link_typ* l = picked; l; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    term_typ* t = s ? s->term() : nullptr;
    // A pin with several shapes in the box is met once for each of them, so it is added only the
    // first time.
    if (t && t->isPinOrSmd() && t->component() && t->pname && std::find(pins.begin(), pins.end(), t) == pins.end())
      pins.push_back(t);
  }
  free_links(picked);
  if (pins.empty()) {
    gui_beep();
    conversion_debug_line("\n## no pick\n");
    return 0;
  }
  if (pins.size() > 1 && ask_message(true, "okToConvertToConductor") != 0) return 0;
  normalize_identical_pins();
  // One image pin once, whichever of its components was picked.
  std::vector<term_typ*> chosen;
  // Pin 3 of two components with the same image is one entry here, because converting either
  // converts both; a second pass would start from a terminal that is already a conductor.
  for (term_typ* p : pins)
    if (std::none_of(chosen.begin(), chosen.end(), [p](const term_typ* q) { return q->imagePin() == p->imagePin(); }))
      chosen.push_back(p);
  std::vector<image_typ*> recorded;
  for (term_typ* pin : chosen) {
    image_typ* image = pin->component()->pimage;
    // The snapshot is taken once per image, before its first pin changes; one taken at a later pin
    // would hold a half-converted state.
    if (image && pin->imagePin() && std::find(recorded.begin(), recorded.end(), image) == recorded.end()) {
      record_state_snapshot(capture_copper_roles(image));
      recorded.push_back(image);
    }
    pin_to_conductor_everywhere(pin);
  }
  repaint_view(2);
  return 0;
}

void take_terminal_off_net(term_typ* t) {
  if (!t->pnet) return;
  for (wire_typ* w : connections_at(t)) delete_connection_recorded(w);
  remove_pins_from_net({t}, true, false);
}

void pin_to_conductor_everywhere(term_typ* pin) {
  term_typ* element = pin->imagePin();
  image_typ* image = pin->component() ? pin->component()->pimage : nullptr;
  if (!element || !image) {
    conversion_debug_line("### Internal error for not finding an image conductor from component.\n");
    return;
  }
  mark_identical_pins_changed(image);
  // The list includes the picked pin itself and has a null for each component without a
  // counterpart, hence the test in the loop.
  const std::vector<term_typ*> counterparts = component_terminals_of_image_element(pin);
  drop_pin_identical_relations(pin);
  for (term_typ* t : counterparts)
    if (t) convert_component_pin(t);
  make_conductor(element, image, nullptr);
}

void conductors_to_keepouts(const conductor_keepout_options& o) {
  const std::vector<place_typ*> components = chosen_components(o.components);
  std::vector<term_typ*> of_nets;
  // Gathered before any conversion, because conductors leave their nets as they are converted and
  // could not be matched by net afterwards.
  if (!o.nets.empty())
    for (const place_typ* c : components)
      for (const term_typ* t = c->conductors; t; t = t->next_in_list)
        if (t->pnet && std::find(o.nets.begin(), o.nets.end(), t->pnet) != o.nets.end()) of_nets.push_back(t->imagePin());
  normalize_identical_pins();
  for (image_typ* image : images_of(components)) {
    record_state_snapshot(capture_copper_roles(image));
    mark_identical_pins_changed(image);
    // All components of the image are converted, not just the chosen ones: the shapes of the
    // shared image change too, and its other components have to follow.
    const std::vector<place_typ*> all = plc_components_of_image(image);
    std::vector<term_typ*> elements;
    for (place_typ* c : all) {
      std::vector<term_typ*> list;
      // The conductors are listed first because conductor_to_keepout unlinks each from the chain
      // this loop walks.
      for (term_typ* t = c->conductors; t; t = t->next_in_list)
        if (takes_part(t, o, of_nets)) list.push_back(t);
      for (term_typ* t : list) {
        if (std::find(elements.begin(), elements.end(), t->imagePin()) == elements.end())
          elements.push_back(t->imagePin());
        conductor_to_keepout(t, image, c, o.mark_converted);
      }
    }
    // The image's own conductors follow once, after every component; elements holds each a single
    // time, so no shape chain is moved twice.
    for (term_typ* e : elements)
      if (e) conductor_to_keepout(e, image, nullptr, o.mark_converted);
  }
  repaint_view(2);
}

void keepouts_to_conductors(const std::vector<place_typ*>& given) {
  normalize_identical_pins();
  for (image_typ* image : images_of_components(given, true)) {
    record_state_snapshot(capture_copper_roles(image));
    std::vector<term_typ*> elements;
    // The image comes first so that its new conductors exist when those of the components need
    // them as image pins.
    for (shape_typ* run : converted_runs(image->keepouts)) elements.push_back(conductor_of_run(run, image, nullptr, nullptr));
    for (place_typ* c : plc_components_of_image(image)) {
      const std::vector<shape_typ*> runs = converted_runs(c->keepouts);
      // Runs are paired with the image's by position, which relies on both keepout chains holding
      // them in the same order. A run beyond the image's count gets no image pin.
      for (size_t i = 0; i < runs.size(); ++i)
        back_to_net(conductor_of_run(runs[i], image, c, i < elements.size() ? elements[i] : nullptr));
    }
  }
  repaint_view(2);
}
