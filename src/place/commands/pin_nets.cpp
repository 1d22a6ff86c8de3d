#include "place/commands/pin_nets.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "checks/design_defaults.h"
#include "database/breakup.h"
#include "database/component.h"
#include "database/links.h"
#include "database/made_up_net_names.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/placement_hook_table.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_runs.h"
#include "place/commands/pin_bridges.h"
#include "place/commands/place_ops.h"
#include "place/commands/swap.h"
#include "reader/network_section.h"
#include "database/keywords.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "selection/protection.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

const char* text_of(const char* s) { return s ? s : ""; }
const char* component_name(const term_typ* pin) { return pin->component() ? text_of(pin->component()->name()) : ""; }

bool pin_net_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED && !w->isNoLink(); }

// The terminals of some nets in their order; the terminals a change took
// off one of them are found again by id and left without a net.
class net_members_snapshot : public state_snapshot {
 public:
  net_members_snapshot(const std::vector<uint32_t>& nets, const std::vector<uint32_t>& moved) : moved_(moved) {
    for (uint32_t id : nets) {
      std::vector<uint32_t> terms;
      if (auto* net = undo_object<net_typ>(id))
        for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(pin_undo_id(t));
      nets_.emplace_back(id, terms);
    }
    for (uint32_t id : moved_) pin_undo_id(undo_object<term_typ>(id));
  }
  ~net_members_snapshot() override {
    for (const auto& [net, terms] : nets_)
      for (uint32_t t : terms) unpin_undo_id(t);
    for (uint32_t id : moved_) unpin_undo_id(id);
  }
  state_snapshot* capture_live() const override {
    std::vector<uint32_t> nets;
    for (const auto& entry : nets_) nets.push_back(entry.first);
    return new net_members_snapshot(nets, moved_);
  }
  void restore() const override {
    for (uint32_t id : moved_)
      if (auto* t = undo_object<term_typ>(id); t && t->pnet) {
        find_term_in_net(t, t->pnet);
        t->setNet(nullptr);
      }
    for (const auto& [id, terms] : nets_) {
      auto* net = undo_object<net_typ>(id);
      if (!net) continue;
      while (term_typ* t = net->first_term) {
        find_term_in_net(t, net);
        t->setNet(nullptr);
      }
      // addTerm puts a terminal first: the saved order is rebuilt from its end.
      for (auto it = terms.rbegin(); it != terms.rend(); ++it)
        if (auto* t = undo_object<term_typ>(*it)) {
          if (t->pnet) find_term_in_net(t, t->pnet);
          net->addTerm(t);
        }
    }
    repaint_view(2);
  }
  const char* describe() const override { return "net terminals"; }

 private:
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> nets_;
  std::vector<uint32_t> moved_;
};

// The routed wires at the pin with the whole runs they belong to, up to
// the next terminals.
std::vector<wire_typ*> routed_runs_at(term_typ* pin) {
  std::vector<wire_typ*> found;
  for (link_typ* l = pin->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!pin_net_live(w) || w->isUnrouted()) continue;
    for (wire_typ* r = collect_wire_run(w, 0); r; r = r->run_link)
      if (std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
  }
  return found;
}

// A connection goes as a record with its ends left in place, so that undo
// gives it back; routed wiring goes with the terminals it leaves orphaned,
// and with its shield: the recorded deletion only detaches the loops, which
// would stay behind as copper of the shield net that shields nothing.
void pin_net_delete_wire_recorded(wire_typ* w) {
  if (w->isUnrouted()) {
    delete_connection_recorded(w);
    return;
  }
  if (ZORUndo_recording_active) drop_recorded_shield(w);
  remove_wire_and_orphans_undoable(w);
}

std::vector<wire_typ*> connections_at(term_typ* pin) {
  std::vector<wire_typ*> found;
  for (link_typ* l = pin->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (pin_net_live(w) && std::find(found.begin(), found.end(), w) == found.end()) found.push_back(w);
  }
  return found;
}

// "component-pin": the pins of that name (every one in IC designs, else the
// first); none after the report (when asked for).
std::vector<term_typ*> pins_of_reference(const char* text, bool report = true) {
  if (pin_reference_dash(text) < 0) {
    if (report) emit_message("unlawRefDsgntr", text);
    return {};
  }
  std::string comp, pin;
  split_pin_reference(text, &comp, &pin);
  place_typ* c = find_component(comp.c_str());
  if (!c) {
    if (report) emit_message("compNotFound", comp.c_str());
    return {};
  }
  std::vector<term_typ*> pins;
  for (term_typ* t = c->pins; t; t = t->next_in_list) {
    if (!compare_term_name(t, pin.c_str())) continue;
    pins.push_back(t);
    if (!is_ic_mode()) break;
  }
  return pins;
}

}  // namespace

bool plc_pin_has_fixed_wire(term_typ* pin, bool report) {
  for (link_typ* l = pin->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!pin_net_live(w) || !w->fixed()) continue;
    if (report && pin->component() && pin->pnet)
      emit_message("pinHasFixWire", component_name(pin), text_of(pin->name()), net_name(pin->pnet));
    return true;
  }
  return false;
}

bool plc_pin_may_leave_net(term_typ* pin, const net_typ* target, bool report) {
  if (target && target->fixed()) return false;
  if (!pin->pnet) return true;
  if (pin->pnet == target) return false;
  if (pin->pnet->fixed()) {
    if (report && pin->component())
      emit_message("pinNotOutFrFixNet", component_name(pin), text_of(pin->name()), net_name(pin->pnet));
    return false;
  }
  return !plc_pin_has_fixed_wire(pin, report);
}

std::vector<term_typ*> plc_keep_movable_pins(const std::vector<term_typ*>& list, const net_typ* target, bool report) {
  std::vector<term_typ*> pins;
  for (term_typ* t : list)
    if (t && std::find(pins.begin(), pins.end(), t) == pins.end() && plc_pin_may_leave_net(t, target, report))
      pins.push_back(t);
  return pins;
}

void remove_pins_from_net(const std::vector<term_typ*>& list, bool rebuild, bool report) {
  // A must-join net holds pins the cell itself joins: they keep it, while
  // the other pins of the list still go.
  std::vector<term_typ*> wanted;
  const bool guard_must_join = rebuild && report && is_ic_mode() && !data_preparation_mode();
  for (term_typ* t : list) {
    if (t && guard_must_join && t->pnet && is_must_join_net(t->pnet)) {
      emit_message("noDelpinMustJoinNet", net_name(t->pnet));
      continue;
    }
    wanted.push_back(t);
  }
  std::vector<term_typ*> pins;
  for (term_typ* t : plc_keep_movable_pins(wanted, nullptr, report))
    if (t->pnet) pins.push_back(t);
  if (pins.empty()) return;
  std::vector<net_typ*> nets;
  for (term_typ* t : pins)
    if (std::find(nets.begin(), nets.end(), t->pnet) == nets.end()) nets.push_back(t->pnet);
  for (net_typ* n : nets) plc_snapshot_net_pins(n);
  std::vector<uint32_t> net_ids;
  for (net_typ* n : nets) net_ids.push_back(ptr_to_undo_id(n));
  record_net_wire_order(net_ids);
  // The routed runs first, then what is left at the pins: their
  // connections, which the breakup makes again between the pins that stay.
  for (term_typ* t : pins)
    for (wire_typ* w : routed_runs_at(t)) pin_net_delete_wire_recorded(w);
  for (term_typ* t : pins)
    for (wire_typ* w : connections_at(t)) pin_net_delete_wire_recorded(w);
  std::vector<uint32_t> moved;
  for (term_typ* t : pins) moved.push_back(ptr_to_undo_id(t));
  record_state_snapshot(new net_members_snapshot(net_ids, moved));
  for (term_typ* t : pins) {
    net_typ* net = t->pnet;
    if (report && t->isPinOrSmd())
      emit_message("pinRemovedFrNet", component_name(t), text_of(t->name()), net_name(net));
    find_term_in_net(t, net);
    t->setNet(nullptr);
  }
  if (rebuild) plc_break_up_joined_nets(nets);
  if (report) repaint_view(2);
}

std::vector<term_typ*> plc_read_forget_pins() {
  char token[kTokenBuffer];
  int code = 0;
  bool selected = false;
  std::vector<term_typ*> pins;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (word_prefix(token, "selected", 6)) {
      selected = true;
      continue;
    }
    for (term_typ* t : pins_of_reference(token))
      if (t->pnet) pins.push_back(t);
  }
  if (selected)
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (t->isPinOrSmd() && t->isSelected()) pins.push_back(t);
  return pins;
}

void add_pin_to_net(const std::vector<term_typ*>& list, net_typ* net, bool rebuild, bool check) {
  if (!net) return;
  // Only the cell's own identical pins belong on a must-join net.
  if (rebuild && check && is_ic_mode() && !data_preparation_mode() && is_must_join_net(net)) {
    emit_message("noAddpinMustJoinNet", net_name(net));
    return;
  }
  std::vector<term_typ*> pins;
  for (term_typ* t : plc_keep_movable_pins(list, net, check))
    if (t->isPinOrSmd()) pins.push_back(t);
  if (pins.empty()) return;
  std::vector<net_typ*> nets{net};
  for (term_typ* t : pins)
    if (t->pnet && std::find(nets.begin(), nets.end(), t->pnet) == nets.end()) nets.push_back(t->pnet);
  for (net_typ* n : nets) plc_snapshot_net_pins(n);
  std::vector<uint32_t> net_ids;
  for (net_typ* n : nets) net_ids.push_back(ptr_to_undo_id(n));
  record_net_wire_order(net_ids);
  // What joined a pin to its old net goes with the move: the routed runs,
  // then the connections, which the breakups make again.
  for (term_typ* t : pins)
    if (t->pnet)
      for (wire_typ* w : routed_runs_at(t)) pin_net_delete_wire_recorded(w);
  for (term_typ* t : pins)
    if (t->pnet)
      for (wire_typ* w : connections_at(t)) pin_net_delete_wire_recorded(w);
  std::vector<uint32_t> moved;
  for (term_typ* t : pins) moved.push_back(ptr_to_undo_id(t));
  record_state_snapshot(new net_members_snapshot(net_ids, moved));
  for (term_typ* t : pins) {
    if (net_typ* old = t->pnet) {
      if (check) emit_message("pinSwitchNet", component_name(t), text_of(t->name()), net_name(old), net_name(net));
      find_term_in_net(t, old);
      t->setNet(nullptr);
    } else if (check) {
      emit_message("pinAddtoNet", component_name(t), text_of(t->name()), net_name(net));
    }
    net->addTerm(t);
  }
  // The breakup joins each new pin to the net; no connection to the net's
  // first terminal is made beforehand.
  if (rebuild) {
    plc_break_up_joined_nets(nets);
    repaint_view(2);
  }
}

int plc_add_pins_by_name(net_typ* net, const std::vector<std::string>& names) {
  std::vector<term_typ*> pins;
  for (const std::string& name : names)
    for (term_typ* t : pins_of_reference(name.c_str())) pins.push_back(t);
  add_pin_to_net(pins, net, true, true);
  return 0;
}

namespace {
// A deleted pin of a component whose image the session changed: the new
// image has no pin of that name, so the image change read before this
// section took it off the net already.
bool session_pin_gone_with_image(const std::string& name) {
  if (pin_reference_dash(name.c_str()) < 0) return false;
  std::string comp, pin;
  split_pin_reference(name.c_str(), &comp, &pin);
  const place_typ* c = find_component(comp.c_str());
  return c && (c->state_word & place_state::kSubstituted);
}

// The pins a session's reference names; one that names nothing is passed
// over with a warning, so that the rest of the session still reads.
std::vector<term_typ*> session_pins(const std::vector<std::string>& names, const net_typ* net, bool deleting) {
  std::vector<term_typ*> pins;
  for (const std::string& name : names) {
    std::vector<term_typ*> found = pins_of_reference(name.c_str(), false);
    if (found.empty() && !(deleting && session_pin_gone_with_image(name)))
      emit_message("pinNotFoundInNet", name.c_str(), net_name(net));
    pins.insert(pins.end(), found.begin(), found.end());
  }
  return pins;
}
}  // namespace

void plc_apply_session_pin_changes(net_typ* net, const std::vector<std::string>& added,
                                   const std::vector<std::string>& deleted) {
  if (!net) return;
  // A pin already on the net stays as it is: taking it off and back would
  // only reorder the net and drop the wiring read with the design.
  std::vector<term_typ*> arriving;
  for (term_typ* t : session_pins(added, net, false))
    if (t->pnet != net) arriving.push_back(t);
  std::vector<term_typ*> leaving;
  for (term_typ* t : arriving)
    if (t->pnet) leaving.push_back(t);
  remove_pins_from_net(leaving, false, false);
  plc_snapshot_net_pins(net);
  add_pin_to_net(arriving, net, false, false);
  if (deleted.empty()) return;
  std::vector<term_typ*> going = session_pins(deleted, net, true);
  plc_record_deleted_pins(going, net);
  remove_pins_from_net(plc_keep_pins_of_net(going, net), false, false);
}

namespace {

// The live wires joining the two terminals.
std::vector<wire_typ*> wires_between(term_typ* a, term_typ* b) {
  std::vector<wire_typ*> found;
  for (wire_typ* w : connections_at(a))
    if (w->otherEnd(a) == b) found.push_back(w);
  return found;
}

// The terminals the net's live wires reach from the start, the wires
// passed over left out.
std::vector<term_typ*> terminals_reached(term_typ* start, const std::vector<wire_typ*>& cut) {
  std::vector<term_typ*> reached{start};
  for (size_t k = 0; k < reached.size(); ++k)
    for (wire_typ* w : connections_at(reached[k])) {
      if (std::find(cut.begin(), cut.end(), w) != cut.end()) continue;
      term_typ* other = w->otherEnd(reached[k]);
      if (other && std::find(reached.begin(), reached.end(), other) == reached.end()) reached.push_back(other);
    }
  return reached;
}

bool refuse_pin_pair(const net_typ* net, const char* reason) {
  emit_message("netCanNotAddPinPair", net_name(net), reason);
  return true;
}

}  // namespace

int plc_check_pin_pair(net_typ* net, pin_pair_request* request) {
  const std::vector<term_typ*>& pair = request->pins;
  const std::vector<term_typ*>& between = request->between;
  auto refused = [request] {
    request->pins.clear();
    request->between.clear();
    return 1;
  };
  if (pair.size() != 2 || between.empty()) {
    emit_message("moreThanTwoPinSpecified");
    return refused();
  }
  if (dp_net_group(net) && refuse_pin_pair(net, "belongs to a net pair")) return refused();
  if (dp_net_paired(net) && refuse_pin_pair(net, "has balanced pairs")) return refused();
  if (net->isPower() && refuse_pin_pair(net, "is a power net")) return refused();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && (!w->isUnrouted() || w->fixed()) &&
        refuse_pin_pair(net, "has routed, fixed or protected wires"))
      return refused();
  term_typ* o1 = between[0];
  term_typ* o2 = between.size() > 1 ? between[1] : nullptr;
  if (o2 && wires_between(o1, o2).empty()) {
    emit_message("pinsNotConnect", component_name(o1), text_of(o1->name()), component_name(o2), text_of(o2->name()));
    return refused();
  }
  for (term_typ* p : pair)
    if (p->pnet) {
      emit_message("pinShouldNoNet", component_name(p), text_of(p->name()));
      return refused();
    }
  for (term_typ* o : between)
    if (o->pnet != net) {
      emit_message("pinShouldbeNet", component_name(o), text_of(o->name()), net_name(net));
      return refused();
    }
  const gate_subg_pin_typ* r1 = plc_pin_swap_record(pair[0]);
  const gate_subg_pin_typ* r2 = plc_pin_swap_record(pair[1]);
  const char* apart = pair[0]->component() != pair[1]->component() ? "component"
                      : (r1 ? r1->gate : nullptr) != (r2 ? r2->gate : nullptr)       ? "gate"
                      : (r1 ? r1->subgate : nullptr) != (r2 ? r2->subgate : nullptr) ? "subgate"
                                                                                     : nullptr;
  if (apart) {
    emit_message("pinNotInSameObj", component_name(pair[0]), text_of(pair[0]->name()), component_name(pair[1]),
                 text_of(pair[1]->name()), apart);
    return refused();
  }
  return 0;
}

net_typ* plc_new_user_net() {
  int highest = 0;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const char* name = n->name;
    if (!name || std::strncmp(name, "user_net", 8) != 0 || !name[8]) continue;
    char* end = nullptr;
    const long number = std::strtol(name + 8, &end, 10);
    if (*end == 0 && number > highest) highest = static_cast<int>(number);
  }
  return get_net(("user_net" + std::to_string(highest + 1)).c_str());
}

int plc_insert_pin_pair(net_typ* net, pin_pair_request* request) {
  term_typ* p1 = request->pins[0];
  term_typ* p2 = request->pins[1];
  term_typ* o1 = request->between[0];
  term_typ* o2 = request->between.size() > 1 ? request->between[1] : nullptr;
  // The far side of the connection between O1 and O2 leaves the net for
  // the new one, which P2 joins; P1 joins the net.
  std::vector<term_typ*> far_side;
  if (o2) {
    far_side = terminals_reached(o2, wires_between(o1, o2));
    remove_pins_from_net(far_side, true, false);
  }
  auto restore = [&] {
    if (!far_side.empty()) add_pin_to_net(far_side, net, true, true);
    return 1;
  };
  if (o2 && !wires_between(o1, o2).empty()) return restore();
  net_typ* made = request->new_net.empty() ? plc_new_user_net() : get_net(request->new_net.c_str());
  if (!made) return restore();
  emit_message("createOneNewNet", net_name(made));
  far_side.push_back(p2);
  add_pin_to_net(far_side, made, true, true);
  add_pin_to_net({p1}, net, true, false);
  return 0;
}

namespace {

struct waiting_pin_pair {
  std::string net;
  pin_pair_request request;
};

std::vector<waiting_pin_pair>& waiting_pin_pairs() {
  static auto* list = new std::vector<waiting_pin_pair>;
  return *list;
}

// Set while the load adds the pairs it kept.
bool adding_waiting_pairs = false;

}  // namespace

int plc_add_pin_pair(net_typ* net, pin_pair_request* request) {
  // A session's pair goes between pins that its design's connections join,
  // which the load makes only after the files are read.
  if (design_loading && !adding_waiting_pairs) {
    if (net && net->name) waiting_pin_pairs().push_back({net->name, *request});
    return 0;
  }
  if (plc_check_pin_pair(net, request) != 0) return 1;
  return plc_insert_pin_pair(net, request);
}

void plc_add_waiting_pin_pairs() {
  std::vector<waiting_pin_pair> pairs;
  pairs.swap(waiting_pin_pairs());
  adding_waiting_pairs = true;
  for (waiting_pin_pair& p : pairs)
    if (net_typ* net = find_net(p.net.c_str())) plc_add_pin_pair(net, &p.request);
  adding_waiting_pairs = false;
}
