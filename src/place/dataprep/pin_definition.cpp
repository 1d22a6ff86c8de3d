/*
 * Turns a conductor picked in the view into a named pin in two steps that share one static
 * candidate list. collect_pin_candidates fills the list from the shapes under a point and opens
 * the form; define_pin_command later looks the chosen label up and converts the conductor on every
 * component that carries the same image element. Candidates are held as undo ids, not pointers,
 * and are resolved and checked again on use. The image itself is changed once, with the first
 * counterpart, while nets and identical-pin joins are handled for each component.
 */
#include "place/dataprep/pin_definition.h"

#include <algorithm>

#include <cstdio>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/wire.h"
#include "runtime/display_hooks.h"
#include "place/commands/pin_bridges.h"
#include "route/cleanup/component_conductors.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/dataprep/copper_roles.h"
#include "place/dataprep/identical_relations.h"
#include "place/commands/same_name_join.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/work_files.h"
#include "runtime/shell_state.h"
#include "undo/undo_ids.h"

namespace {

// Labels are cut to the length the form takes.
constexpr size_t kLabelLimit = 2057;

std::vector<pin_candidate>& candidates() {
  static auto* list = new std::vector<pin_candidate>;
  return *list;
}

const char* layer_name_of(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

// A terminal spanning several layers is labelled by its end layers only, so one from layer 1 to
// layer 3 does not mention layer 2.
std::string label_of(const term_typ* t) {
  std::string label = layer_name_of(t->zlo);
  if (t->zhi != t->zlo) label = label + " & " + layer_name_of(t->zhi);
  if (label.size() > kLabelLimit) label.resize(kLabelLimit);
  return label;
}

const char* model_word(int model) { return model == 1 ? "must_join" : model == 2 ? "strong" : "weak"; }

// A METAL element has no padstack: one is made of its shapes, around its
// location.
void give_padstack(term_typ* element) {
  // An existing padstack is kept. Otherwise shapes are copied relative to the element: with the
  // element at x 100, a shape from 90 to 110 is stored as -10 to 10.
  if (element->p_pads) return;
  padstack_typ* pad = new_pin_padstack(element->zlo, element->zhi);
  shape_typ** tail = &pad->shapes;
  for (const shape_typ* s = element->shape; s; s = s->next) {
    shape_typ* copy = new_shape(s);
    copy->clearObject();
    copy->next = nullptr;
    copy->setZoned(false);
    copy->move(-element->x, -element->y);
    *tail = copy;
    tail = &copy->next;
  }
  element->p_pads = pad;
}

// The exclusion lets a caller look for a second pin of the name after its own conductor has
// already joined the pin list under it.
term_typ* pin_named(const place_typ* c, const std::string& name, const term_typ* other_than) {
  for (term_typ* p = c->pins; p; p = p->next_in_list)
    if (p != other_than && compare_term_name(p, name.c_str())) return p;
  return nullptr;
}

// One conductor becomes a pin; the questions are asked, and the image
// changed, for the first only.
int define_pin_on(term_typ* conductor, const std::string& name, bool ask) {
  place_typ* c = conductor->component();
  if (!c) return 1;
  image_typ* image = c->pimage;
  const int model = default_join_type();
  if (pin_named(c, name, nullptr)) {
    if (ask && ask_message(true, "okToSameIdentName", model_word(model)) != 0) return 1;
  } else if (ask && conductor->pnet && ask_message(true, "okToCreateIdentPin") != 0) {
    return 1;
  }
  // The conductor must still be in its component's conductor list before make_pin is called; if it
  // is not, nothing has been changed yet and the call is refused.
  bool listed = false;
  for (const term_typ* t = c->conductors; t && !listed; t = t->next_in_list) listed = t == conductor;
  if (!listed) {
    if (trace_output_on) out_printf("### Internal error for not finding an component conductor from list.\n");
    return 1;
  }
  term_typ* element = conductor->imagePin();
  if (ask) {
    if (element && image) {
      give_padstack(element);
      make_pin(element, name.c_str(), image, nullptr);
    } else if (trace_output_on) {
      out_printf("### Internal error for not finding an image conductor from component.\n");
    }
  }
  make_pin(conductor, name.c_str(), nullptr, c);
  // The component's pin uses the same padstack object as the image element, not a copy of it.
  if (element && element->p_pads) conductor->p_pads = element->p_pads;
  if (conductor->pnet) {
    if (term_typ* joined = find_pin_through_wiring(conductor)) {
      connect_identical(conductor, joined, JOIN_STRONG, true);
      if (ask) add_identical_pair(image, element, joined->imagePin(), JOIN_STRONG);
    } else if (trace_output_on) {
      out_printf("### Internal error for identical pin list.\n");
    }
  }
  // This search runs after make_pin, so the conductor now bears the name itself and has to be left
  // out of it.
  term_typ* same = pin_named(c, name, conductor);
  // When both pins of the name have nets and these differ, pending must-join pairs are applied
  // first, then the conductor's net is merged into that of the existing pin.
  if (same && conductor->pnet && same->pnet && conductor->pnet != same->pnet) {
    apply_must_join_pairs();
    net_typ* kept = same->pnet;
    merge_identical_nets(kept, conductor->pnet);
    plc_break_up_joined_nets({kept});
  }
  if (!conductor->pnet) {
    // A netless conductor takes the net of the pin with the same name, or a new net when there is
    // none or that pin is netless too.
    net_typ* net = same && same->pnet ? same->pnet : new_identical_net();
    irtu_add_term_to_net(conductor, net);
  }
  // Two pins of one name are one pin: joined by the model of same-name pins
  // once both are on the net, a netless conductor too.
  if (same && same->pnet == conductor->pnet) {
    connect_identical(conductor, same, model, model != MUST_JOIN);
    if (ask) add_identical_pair(image, element, same->imagePin(), model);
  }
  if (same && model == MUST_JOIN) apply_must_join_pairs();
  repaint_view(2);
  return 0;
}

}  // namespace

void collect_pin_candidates(int x, int y) {
  link_typ* picked = terminal_shapes_in_box(x, y, x, y);
  std::vector<pin_candidate> found;
  for (link_typ* l = picked; l; l = l->next) {
    const auto* s = static_cast<const shape_typ*>(l->item);
    auto* t = s ? static_cast<term_typ*>(s->p_object) : nullptr;
    if (!is_component_conductor(t)) continue;
    // A conductor with several shapes under the point is met once per shape but listed once.
    if (std::none_of(found.begin(), found.end(), [t](const pin_candidate& p) { return p.terminal == ptr_to_undo_id(t); }))
      found.push_back(pin_candidate{ptr_to_undo_id(t), label_of(t)});
  }
  // A point that meets shapes but no component conductor empties the list; a point that meets no
  // shape at all leaves the previous candidates in place.
  if (picked) candidates() = found;
  free_links(picked);
  if (!picked || found.empty()) {
    gui_beep();
    if (trace_output_on) out_printf("\n## no pick\n");
    return;
  }
  gui_update_listvar("def_pin");
  if (graphics_level > 0) run_command("popup_form define_pin");
}

const std::vector<pin_candidate>& pin_candidates() { return candidates(); }

int define_pin_command(const std::string& label, const std::string& name) {
  const auto it = std::find_if(candidates().begin(), candidates().end(),
                               [&](const pin_candidate& p) { return p.label == label; });
  term_typ* picked = it == candidates().end() ? nullptr : undo_object<term_typ>(it->terminal);
  if (!is_component_conductor(picked)) return 0;
  normalize_identical_pins();
  const image_typ* image = picked->component()->pimage;
  // The copper roles are recorded before the first conductor changes, so the snapshot holds the
  // state from before the command.
  if (image) record_state_snapshot(capture_copper_roles(image));
  bool first = true;
  for (term_typ* t : component_terminals_of_image_element(picked)) {
    if (!t) continue;
    if (image) mark_identical_pins_changed(const_cast<image_typ*>(image));
    if (define_pin_on(t, name, first) != 0) return 1;
    first = false;
  }
  return 0;
}
