/*
 * Keeps the identical-pin groups stored on an image in step with the join-type connections, and
 * the nets under them, on the components of that image. Normalising comes first: it groups pins of
 * one name, gives netless pins a net and reduces larger groups to pairs, and the commands that
 * define, forget or change relations call it before they read anything. They take selected pins or
 * connections of a component, go through the image element to its counterparts on the sister
 * components, and update connections and pairs together. The shared state remembers whether the
 * groups are reduced; the check of pin names merges pairs again and clears that flag.
 */
#include "place/dataprep/identical_relations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "runtime/memory_groups.h"
#include "database/wire.h"
#include "runtime/display_hooks.h"
#include "database/wire_chain_delete.h"
#include "database/path_list.h"
#include "place/dataprep/copper_roles.h"
#include "place/dataprep/nets_from_pins.h"
#include "place/commands/pin_bridges.h"
#include "route/cleanup/bridge_wires.h"
#include "place/commands/same_name_join.h"
#include "database/reader_state.h"
#include "database/placement/identical.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"

namespace {

// `normalised` says that the groups are reduced to pairs and is cleared again by
// check_same_identical_pin_names. `first_done` stays set after that, so the grouping by name is
// not repeated when the pairs are reduced anew.
struct relation_state {
  bool normalised = false;
  bool first_done = false;
  int net_counter = 0;  // the last "ZORNET_IP_%d" made
};
relation_state state;

// The state is a plain value, so a snapshot is a copy and a restore an assignment. The name
// counter goes back with the flags, which does no harm because new_identical_net tests each name
// for being in use.
class relation_state_snapshot : public state_snapshot {
 public:
  relation_state_snapshot() : saved_(state) {}
  state_snapshot* capture_live() const override { return new relation_state_snapshot; }
  void restore() const override { state = saved_; }
  const char* describe() const override { return "identical pin normalisation"; }

 private:
  relation_state saved_;
};

void debug_line(const char* text) {
  if (trace_output_on) out_printf("%s", text);
}

// Never null, so the result can go straight into comparisons and messages.
const char* name_of(const term_typ* t) { return t && t->name() ? t->name() : ""; }
// compare_names_by_rule gives nonzero for a match, the reverse of strcmp.
bool same_name(const term_typ* a, const term_typ* b) { return compare_names_by_rule(name_of(a), name_of(b)) != 0; }
bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// None for a terminal without a component; callers test for it.
image_typ* image_of(const term_typ* t) {
  const place_typ* c = t ? t->component() : nullptr;
  return c ? c->pimage : nullptr;
}

void mark_changed(image_typ* image) { mark_identical_pins_changed(image); }

// The live connection with a join type between the two terminals.
wire_typ* connection_between(const term_typ* a, const term_typ* b) {
  // Null terminals are accepted, so callers can pass the result of component_terminal_of
  // unchecked. Just the net of `a` is walked, so both ends have to be on one net for their
  // connection to be found.
  if (!a || !b || !a->pnet) return nullptr;
  for (wire_typ* w = a->pnet->first_wire; w; w = w->next_in_net)
    if (live(w) && w->joinType() != JOIN_NONE && ((w->from == a && w->to == b) || (w->from == b && w->to == a)))
      return w;
  return nullptr;
}

// The order of the members does not matter. A group of three that holds both terminals is no
// match.
bool is_pair_of(const identical_group& g, const term_typ* a, const term_typ* b) {
  return g.members.size() == 2 && ((g.members[0] == a && g.members[1] == b) || (g.members[0] == b && g.members[1] == a));
}

// Gives the pair of the two image elements the model, adding it when the
// image has none.
void set_pair_model(image_typ* image, term_typ* a, term_typ* b, int model) { add_identical_pair(image, a, b, model); }

}  // namespace

// The image's own bit tells which image changed, the global flag that some image did.
void mark_identical_pins_changed(image_typ* image) {
  image->state |= image_state::kIdenticalPinsChanged;
  identical_pins_changed = true;
}

// A pair that exists in either order changes its model in place: with (P, Q) strong, adding (Q, P)
// weak leaves one weak pair. A larger group holding both does not count, so the pair is then added
// beside it.
void add_identical_pair(image_typ* image, term_typ* a, term_typ* b, int model) {
  if (!image || !a || !b || a == b) return;
  std::vector<identical_group> groups = image_identical_groups(image);
  auto it = std::find_if(groups.begin(), groups.end(), [&](const identical_group& g) { return is_pair_of(g, a, b); });
  // An unchanged model returns before the groups are written back.
  if (it != groups.end() && it->type == model) return;
  if (it != groups.end()) it->type = static_cast<uint8_t>(model);
  else groups.push_back(identical_group{static_cast<uint8_t>(model), {a, b}, false});
  set_image_identical_groups(image, groups);
}

// Names in use are skipped: with the counter at 4 and ZORNET_IP_5 taken, the net becomes
// ZORNET_IP_6. The prefix must stay the one that made_for_identical_pins tests.
net_typ* new_identical_net() {
  char name[32];
  do std::snprintf(name, sizeof name, "ZORNET_IP_%d", ++state.net_counter);
  while (find_net(name));
  return irtu_create_net(name);
}

// Members are copied out first, because moving one to another net changes the chain being walked.
// `from` is deleted once it is empty, so callers must not use it afterwards.
void merge_identical_nets(net_typ* into, net_typ* from) {
  if (!into || !from || into == from) return;
  std::vector<term_typ*> terms;
  for (term_typ* t = from->first_term; t; t = t->pterm) terms.push_back(t);
  std::vector<wire_typ*> wires;
  for (wire_typ* w = from->first_wire; w; w = w->next_in_net) wires.push_back(w);
  for (term_typ* t : terms) irtu_ChangeTermNet(t, into);
  for (wire_typ* w : wires) irtu_ChangeWireNet(w, into);
  irtu_delete_net(from);
}

wire_typ* identical_connection(const term_typ* a, const term_typ* b) { return connection_between(a, b); }

// The prefix is 10 characters long, so whatever follows it, normally the number, is not compared.
bool made_for_identical_pins(const net_typ* net) { return std::strncmp(net_name(net), "ZORNET_IP_", 10) == 0; }

namespace {

void remove_pair(image_typ* image, const term_typ* a, const term_typ* b) {
  std::vector<identical_group> groups = image_identical_groups(image);
  const auto n = std::erase_if(groups, [&](const identical_group& g) { return is_pair_of(g, a, b); });
  if (n) set_image_identical_groups(image, groups);
}

void merge_nets(net_typ* into, net_typ* from) { merge_identical_nets(into, from); }

// Puts a and b on one net: a net made for identical pins goes into a named
// one, else b's into a's; a netless one joins the other's, and two netless
// terminals get a new net.
void share_net(term_typ* a, term_typ* b) {
  // With a on ZORNET_IP_3 and b on a net named CLK, CLK survives; with two named nets that of a
  // survives. Terminals already on one net reach merge_identical_nets too, which returns at once
  // for equal nets.
  if (a->pnet && b->pnet) {
    if (made_for_identical_pins(a->pnet) && !made_for_identical_pins(b->pnet)) merge_nets(b->pnet, a->pnet);
    else merge_nets(a->pnet, b->pnet);
  }
  else if (a->pnet) irtu_add_term_to_net(b, a->pnet);
  else if (b->pnet) irtu_add_term_to_net(a, b->pnet);
  else if (net_typ* net = new_identical_net()) {
    irtu_add_term_to_net(a, net);
    irtu_add_term_to_net(b, net);
  }
}

// The first normalisation of a run: same-name pins of an image form one
// group, and every pin gets a net.
void first_normalisation() {
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) {
    std::vector<identical_group> groups = image_identical_groups(image);
    bool changed = false;
    for (term_typ* p = image->pins; p; p = p->next_in_list) {
      // The count includes p itself, so a pin with a unique name counts 1 and is passed over.
      int named = 0;
      for (const term_typ* q = image->pins; q; q = q->next_in_list) named += same_name(p, q) ? 1 : 0;
      if (named < 2) continue;
      // A group joins by name, not by identity: one member of the same name is enough. With pins
      // A, A and B, the first A makes a group, the second A enters it and B stays out.
      auto g = std::find_if(groups.begin(), groups.end(), [p](const identical_group& x) {
        return std::any_of(x.members.begin(), x.members.end(), [p](const term_typ* m) { return same_name(m, p); });
      });
      if (g == groups.end()) {
        groups.push_back(identical_group{static_cast<uint8_t>(default_join_type()), {p}, false});
        changed = true;
      } else if (std::find(g->members.begin(), g->members.end(), p) == g->members.end()) {
        g->members.push_back(p);
        changed = true;
      }
    }
    if (changed) set_image_identical_groups(image, groups);
    // The strong and weak groups get one shared net on each component. When the first member
    // already has a net, the group is left as it is on that component.
    for (const identical_group& g : image_identical_groups(image)) {
      if (g.type != JOIN_STRONG && g.type != JOIN_WEAK) continue;
      for (place_typ* c : plc_components_of_image(image)) {
        term_typ* first = component_terminal_of(g.members.front(), c);
        if (!first || first->pnet) continue;
        net_typ* net = new_identical_net();
        for (const term_typ* m : g.members)
          if (term_typ* t = component_terminal_of(m, c); t && !t->pnet) irtu_add_term_to_net(t, net);
      }
    }
  }
  // Must follow the loop above: pins still without a net get one of their own here, and a group
  // whose members had already received separate nets would no longer be given a shared one.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* p = c->pins; p; p = p->next_in_list)
      if (!p->pnet) irtu_add_term_to_net(p, new_identical_net());
}

// Members without a counterpart on the component are left out, so the result can be shorter than
// the group and its positions need not match the members.
std::vector<term_typ*> terminals_of(const identical_group& g, const place_typ* c) {
  std::vector<term_typ*> out;
  for (const term_typ* m : g.members)
    if (term_typ* t = component_terminal_of(m, c)) out.push_back(t);
  return out;
}

// Groups of more than two members become pairs; every pair is shown on
// every component of its image.
void reduce_to_pairs(image_typ* image) {
  // A copy, since the loop rewrites the groups of the image.
  const std::vector<identical_group> groups = image_identical_groups(image);
  const std::vector<place_typ*> components = plc_components_of_image(image);
  for (const identical_group& g : groups) {
    if (g.members.size() <= 2) continue;
    // Read afresh in each round, because earlier rounds have already removed groups and added
    // pairs.
    std::vector<identical_group> rest = image_identical_groups(image);
    std::erase(rest, g);
    set_image_identical_groups(image, rest);
    // connect_identical_set records the pairs itself, so nothing more is stored for this model.
    if (g.type == MUST_JOIN) {
      for (place_typ* c : components) connect_identical_set(terminals_of(g, c), MUST_JOIN, true);
      continue;
    }
    if (components.empty()) continue;
    const place_typ* c = components.front();
    // The first component stands for all: a pair is kept where it has a connection. For members 1,
    // 2 and 3 with connections 1-2 and 1-3, the pairs (1, 2) and (1, 3) result, but not (2, 3).
    for (size_t i = 0; i < g.members.size(); ++i)
      for (size_t k = i + 1; k < g.members.size(); ++k)
        if (connection_between(component_terminal_of(g.members[i], c), component_terminal_of(g.members[k], c)))
          set_pair_model(image, g.members[i], g.members[k], g.type);
  }
  // Reads the groups again to take in the pairs just made.
  for (const identical_group& g : image_identical_groups(image)) {
    if (g.members.size() != 2) continue;
    for (place_typ* c : components) {
      term_typ* a = component_terminal_of(g.members[0], c);
      term_typ* b = component_terminal_of(g.members[1], c);
      if (!a || !b || connection_between(a, b)) continue;
      // The net comes first, because connection_between looks for the connection on the net of its
      // first terminal.
      share_net(a, b);
      connect_identical(a, b, g.type, g.type != MUST_JOIN);
    }
  }
}

// The selected pins and pads of the components.
std::vector<term_typ*> selected_pins() {
  std::vector<term_typ*> pins;
  for (term_typ* t : selected_component_pins())
    if (t->isPinOrSmd()) pins.push_back(t);
  return pins;
}

// Takes the connection between a and b away on every component of the
// image and drops their pair.
void forget_pair(term_typ* a, term_typ* b) {
  // The two lists run in parallel: index i is the same component in both, as a missing counterpart
  // is held by a null, and connection_between accepts null.
  const std::vector<term_typ*> as = component_terminals_of_image_element(a);
  const std::vector<term_typ*> bs = component_terminals_of_image_element(b);
  for (size_t i = 0; i < as.size() && i < bs.size(); ++i)
    if (wire_typ* w = connection_between(as[i], bs[i])) plc_remove_bridge(w);
  if (image_typ* image = image_of(a)) remove_pair(image, a->imagePin(), b->imagePin());
}

// One message per name, not per pair: three selected pins called GND make three pairs but are
// reported once. The caller owns the list and so decides how far that reaches.
void report_kept_name(const term_typ* pin, std::vector<const term_typ*>* reported) {
  if (std::any_of(reported->begin(), reported->end(), [pin](const term_typ* r) { return same_name(r, pin); })) return;
  reported->push_back(pin);
  gui_beep();
  emit_message("noRemovalForIdentPin", name_of(pin));
}

// The nets are gathered first, each of them once, and handed over together.
void break_up_image_nets(const image_typ* image) {
  std::vector<net_typ*> nets;
  for (place_typ* c : plc_components_of_image(image))
    for (term_typ* p = c->pins; p; p = p->next_in_list)
      if (p->pnet && std::find(nets.begin(), nets.end(), p->pnet) == nets.end()) nets.push_back(p->pnet);
  plc_break_up_joined_nets(nets);
}

}  // namespace

state_snapshot* capture_identical_relation_state() { return new relation_state_snapshot; }

// Matches by image element, not by name, so a renamed pin is still found. Conductors are searched
// too, because a pin may have been turned into one. None is a normal result that callers must
// handle.
term_typ* component_terminal_of(const term_typ* element, const place_typ* c) {
  if (!element || !c) return nullptr;
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    if (t->imagePin() == element) return t;
  for (term_typ* t = c->conductors; t; t = t->next_in_list)
    if (t->imagePin() == element) return t;
  return nullptr;
}

// One entry for each component of the image, in the order of plc_components_of_image and with the
// terminal's own component included. Nulls stay in the list to keep the positions aligned.
std::vector<term_typ*> component_terminals_of_image_element(const term_typ* t) {
  std::vector<term_typ*> out;
  const image_typ* image = image_of(t);
  if (!image) return out;
  for (place_typ* c : plc_components_of_image(image)) {
    term_typ* counterpart = component_terminal_of(t->imagePin(), c);
    if (!counterpart) debug_line("### Internal error for not finding sibling component terminals.\n");
    out.push_back(counterpart);
  }
  return out;
}

// Costs nothing while the flag stands. After it has been cleared, a call reduces the groups again
// without repeating the grouping by name.
void normalize_identical_pins() {
  if (state.normalised) return;
  if (!state.first_done) {
    state.first_done = true;
    first_normalisation();
  }
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) reduce_to_pairs(image);
  state.normalised = true;
}

// The callers see to it beforehand that both terminals are on one net.
void connect_identical(term_typ* a, term_typ* b, int model, bool mark) { plc_add_bridge(a, b, model, mark); }

// Sorts the terminals into clusters already joined by touching copper or by a connection, then
// links the clusters. For A, B, C and D, where A touches B and C is connected to D, the labels
// become 1, 1, 2, 2 and a single connection A-C is added. Label 0 means not yet in a cluster.
void connect_identical_set(const std::vector<term_typ*>& terms, int model, bool update) {
  const size_t n = terms.size();
  if (n < 2) return;
  image_typ* image = image_of(terms.front());
  std::vector<int> label(n, 0);
  int next = 0;
  const auto merge = [&](size_t i, size_t k) {
    if (label[k] == 0) {
      label[k] = label[i];
      return;
    }
    // Both terminals have a label, so the whole cluster of k takes over that of i. If A and B each
    // touch D but not each other, D first gets label 1 from A; when B, labelled 2, meets D, both A
    // and D become 2 and label 1 is left empty.
    const int old = label[k];
    for (int& l : label)
      if (l == old) l = label[i];
  };
  for (size_t i = 0; i < n; ++i) {
    if (label[i] == 0) label[i] = ++next;
    for (size_t k = i + 1; k < n; ++k) {
      // Terminals already in one cluster are passed over, so a further connection between them
      // neither changes its type nor adds a pair.
      if (label[k] == label[i]) continue;
      // Touching copper joins the clusters without a connection or a recorded pair.
      if (terms[i]->shape && shape_chains_meet(terms[i]->shape, terms[k])) {
        merge(i, k);
      } else if (wire_typ* w = connection_between(terms[i], terms[k])) {
        if (update && w->joinType() != model) {
          // The word is saved before it changes; saved afterwards, undo would bring back the new
          // type.
          irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
          w->setJoinType(model);
        }
        set_pair_model(image, terms[i]->imagePin(), terms[k]->imagePin(), model);
        merge(i, k);
      }
    }
  }
  // The first terminal of each cluster, in label order.
  std::vector<term_typ*> heads;
  // A label emptied by a merge yields no head.
  for (int l = 1; l <= next; ++l)
    for (size_t i = 0; i < n; ++i)
      if (label[i] == l) {
        heads.push_back(terms[i]);
        break;
      }
  // The links form a star around the first head: four clusters get three connections.
  for (size_t h = 1; h < heads.size(); ++h) {
    share_net(heads.front(), heads[h]);
    connect_identical(heads.front(), heads[h], model, true);
    set_pair_model(image, heads.front()->imagePin(), heads[h]->imagePin(), model);
  }
}

int define_identical_pins(int model) {
  normalize_identical_pins();
  const std::vector<term_typ*> pins = selected_pins();
  if (pins.size() < 2) {
    gui_beep();
    emit_message("missSelPinForIdentPin");
    return 1;
  }
  const place_typ* first = pins.front()->component();
  // Relations are stored per image and repeated on its components, so the selection has to lie
  // within one component.
  for (const term_typ* p : pins)
    if (p->component() != first) {
      gui_beep();
      emit_message("diffPlaceForIdentPin", first->name(), p->component()->name());
      return 1;
    }
  image_typ* image = first->pimage;
  mark_changed(image);
  connect_identical_set(pins, model, true);
  // The sister components get the same relations through the image elements of the selected pins.
  for (place_typ* c : plc_components_of_image(image)) {
    if (c == first) continue;
    std::vector<term_typ*> counterparts;
    for (const term_typ* p : pins) counterparts.push_back(component_terminal_of(p->imagePin(), c));
    if (std::find(counterparts.begin(), counterparts.end(), nullptr) != counterparts.end()) break;
    connect_identical_set(counterparts, model, true);
  }
  break_up_image_nets(image);
  repaint_view(2);
  return 0;
}

int forget_identical_pins() {
  normalize_identical_pins();
  const std::vector<term_typ*> pins = selected_pins();
  if (pins.empty()) {
    emit_message("missSelPinForIdentPin");
    return 1;
  }
  // A single pin loses its relations to all pins of other names; the pair loop below then has
  // nothing to do. With several pins, just the relations among the selected ones go.
  if (pins.size() == 1) drop_pin_identical_relations(pins.front());
  std::vector<const term_typ*> reported;
  for (size_t i = 0; i < pins.size(); ++i)
    for (size_t k = i + 1; k < pins.size(); ++k) {
      term_typ* a = pins[i];
      term_typ* b = pins[k];
      if (a->component() != b->component()) continue;
      // Pins of one name count as identical because of the name, so their relation stays and the
      // user is told.
      if (same_name(a, b)) {
        report_kept_name(a, &reported);
        continue;
      }
      mark_changed(a->component()->pimage);
      forget_pair(a, b);
    }
  for (const term_typ* p : pins) break_up_image_nets(image_of(p));
  repaint_view(2);
  return 0;
}

void drop_pin_identical_relations(term_typ* pin) {
  term_typ* element = pin->imagePin();
  image_typ* image = image_of(pin);
  if (!element || !image) return;
  mark_changed(image);
  std::vector<identical_group> groups = image_identical_groups(image);
  std::vector<const term_typ*> reported;
  // Larger groups that contain the pin go as a whole. A pair of one name is kept and reported, in
  // line with forget_identical_pins.
  std::erase_if(groups, [&](const identical_group& g) {
    if (std::find(g.members.begin(), g.members.end(), element) == g.members.end()) return false;
    if (g.members.size() == 2 && same_name(g.members[0], g.members[1])) {
      report_kept_name(element, &reported);
      return false;
    }
    return true;
  });
  set_image_identical_groups(image, groups);
  for (term_typ* t : component_terminals_of_image_element(pin)) {
    if (!t || !t->pnet) continue;
    // Collected first, because removing a bridge would disturb the chain being walked.
    std::vector<wire_typ*> wires;
    for (wire_typ* w = t->pnet->first_wire; w; w = w->next_in_net)
      if (live(w) && w->joinType() != JOIN_NONE && (w->from == t || w->to == t)) wires.push_back(w);
    // Spares the same connections whose pairs were kept above.
    for (wire_typ* w : wires)
      if (!same_name(w->from, w->to)) plc_remove_bridge(w);
  }
}

int change_identical_pin_model(int model) {
  normalize_identical_pins();
  std::vector<wire_typ*> chosen;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->isSelected() && live(w) && w->joinType() != JOIN_NONE) chosen.push_back(w);
  if (chosen.empty()) {
    gui_beep();
    emit_message("missSelGuideWireForIdentPin");
    return 1;
  }
  // Accepts null for a component without the connection, and records no undo when the type is
  // already right. A connection that is both chosen and the counterpart of another chosen one is
  // therefore changed once.
  const auto set_model = [model](wire_typ* w) {
    if (!w || w->joinType() == model) return;
    irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
    w->setJoinType(model);
  };
  for (wire_typ* w : chosen) {
    set_model(w);
    image_typ* image = image_of(w->from);
    // A connection between two components has changed its own type by now, but belongs to no
    // image, so no pair is stored and nothing is repeated.
    if (!image || !w->to || w->to->component() != w->from->component()) continue;
    mark_changed(image);
    add_identical_pair(image, w->from->imagePin(), w->to->imagePin(), model);
    const std::vector<term_typ*> as = component_terminals_of_image_element(w->from);
    const std::vector<term_typ*> bs = component_terminals_of_image_element(w->to);
    for (size_t i = 0; i < as.size() && i < bs.size(); ++i) set_model(connection_between(as[i], bs[i]));
  }
  repaint_view(2);
  return 0;
}

// Without given components the selected ones count, and without a selection all images are
// returned. Several components of one image yield it once.
std::vector<image_typ*> images_of_components(const std::vector<place_typ*>& given, bool mark) {
  std::vector<place_typ*> components = given;
  if (components.empty())
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->isSelected()) components.push_back(c);
  std::vector<image_typ*> images;
  if (components.empty()) {
    for (image_typ* image = image_typ::firstImage(); image; image = image->next) images.push_back(image);
  } else {
    for (const place_typ* c : components)
      if (c->pimage && std::find(images.begin(), images.end(), c->pimage) == images.end()) images.push_back(c->pimage);
  }
  // The mark belongs to the components: an image that no component uses
  // (the design's own) has nothing to write.
  if (mark)
    for (image_typ* image : images)
      if (!plc_components_of_image(image).empty()) mark_changed(image);
  return images;
}

namespace {

// The live connection without shapes that runs straight from a to b.
wire_typ* direct_connection(const term_typ* a, const term_typ* b) {
  // Unlike connection_between, this accepts a connection without a join type, but the connection
  // must be unrouted.
  for (wire_typ* w = a->pnet ? a->pnet->first_wire : nullptr; w; w = w->next_in_net)
    if (live(w) && w->isUnrouted() && ((w->from == a && w->to == b) || (w->from == b && w->to == a))) return w;
  return nullptr;
}

// Two must-join pins of one component: one must_join connection between
// them replaces the longest open connection of the chain that joins them.
void join_must_pair(term_typ* a, term_typ* b) {
  // An existing straight connection is converted in place, so the pair does not get a second one.
  if (wire_typ* w = direct_connection(a, b)) {
    if (w->joinType() != MUST_JOIN) {
      irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
      w->setJoinType(MUST_JOIN);
    }
    return;
  }
  // Pins of two nets are joined by nothing here: merging nets is the
  // business of the commands that define relations.
  if (!a->pnet || a->pnet != b->pnet) return;
  // Brings the terminal links up to date before the path between the pins is looked up.
  a->pnet->rebuildTermLinks();
  bool removed = false;
  if (link_typ* chain = wires_between_terms(a, b, false)) {
    removed = drop_longest_connection(chain, nullptr);
    free_wire_list(chain);
  }
  // When a connection of the chain was dropped, the new one takes its place and goes unmarked.
  // When none was, it is an extra one and gets the bridge mark.
  connect_identical(a, b, MUST_JOIN, !removed);
}

bool named(const term_typ* t) { return t && t->name() && *t->name(); }

// Every member of the group bears one name.
bool one_name(const identical_group& g) {
  // A group with fewer than two members does not count, as there is nothing to share the name
  // with.
  if (g.members.size() < 2) return false;
  return std::all_of(g.members.begin(), g.members.end(), [&](const term_typ* m) { return same_name(m, g.members[0]); });
}

// The later image pins of that name, and every component pin made from
// them, are renamed "<name>_IP_<n>"; the first keeps the name.
void rename_same_name_pins(image_typ* image, const char* name) {
  // A copy, so the base does not depend on the pin the name came from, which may itself be renamed
  // below.
  const std::string base = name;
  int n = 0;
  bool first = true;
  for (term_typ* p = image->pins; p; p = p->next_in_list) {
    if (compare_names_by_rule(name_of(p), base.c_str()) == 0) continue;
    if (first) {
      first = false;
      continue;
    }
    char renamed[512];
    // Three pins called GND become GND, GND_IP_1 and GND_IP_2, in list order.
    std::snprintf(renamed, sizeof renamed, "%s_IP_%d", base.c_str(), ++n);
    const char* interned = memInternName(renamed);
    for (place_typ* c : plc_components_of_image(image))
      if (term_typ* t = component_terminal_of(p, c)) {
        // Out of the table under the old name and back in under the new one; changing the name in
        // between keeps the entry and the pin in agreement. The image pin below follows the same
        // order.
        forget_component_pin(t);
        t->pname = interned;
        register_component_pin(t);
      }
    forget_image_pin(p);
    p->pname = interned;
    register_image_pin(p);
  }
}

}  // namespace

void apply_must_join_pairs() {
  normalize_identical_pins();
  for (image_typ* image = image_typ::firstImage(); image; image = image->next) {
    const std::vector<identical_group> groups = image_identical_groups(image);
    for (place_typ* c : plc_components_of_image(image))
      for (const identical_group& g : groups) {
        // Pairs with an unnamed member, and groups that are not yet pairs, are passed over.
        if (g.type != MUST_JOIN || g.members.size() != 2 || !named(g.members[0]) || !named(g.members[1])) continue;
        term_typ* a = component_terminal_of(g.members[0], c);
        term_typ* b = component_terminal_of(g.members[1], c);
        if (a && b && a->isPinOrSmd() && b->isPinOrSmd()) join_must_pair(a, b);
      }
  }
}

int check_same_identical_pin_names(const std::vector<place_typ*>& components, bool ask, bool mark) {
  // Before normalisation the groups are not yet pairs, and there is nothing to check.
  if (!state.normalised) return 0;
  bool asked = false, renamed = false;
  int result = 0;
  std::vector<image_typ*> recorded;
  for (image_typ* image : images_of_components(components, mark)) {
    std::vector<identical_group> groups = image_identical_groups(image);
    bool merged = false;
    for (size_t i = 0; i < groups.size() && result == 0; ++i)
      for (size_t m = 0; m < groups[i].members.size() && result == 0; ++m) {
        term_typ* member = groups[i].members[m];
        // Moves on just when the entry at j stays; after an erase the next group has slid into its
        // place.
        for (size_t j = i + 1; j < groups.size();) {
          identical_group& later = groups[j];
          const auto at = std::find(later.members.begin(), later.members.end(), member);
          if (later.members.size() != 2 || at == later.members.end()) {
            ++j;
            continue;
          }
          // Pairs of one model that share a member become one group: (A, B) and (B, C), both
          // strong, give {A, B, C}. The loop over m then reaches C as well, so a whole chain is
          // gathered.
          if (later.type == groups[i].type) {
            term_typ* other = later.members[at == later.members.begin() ? 1 : 0];
            if (std::find(groups[i].members.begin(), groups[i].members.end(), other) == groups[i].members.end())
              groups[i].members.push_back(other);
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(j));
            merged = true;
            continue;
          }
          ++j;
          // The models differ from here on. Renaming helps just where one of the two groups
          // consists of pins of one name, since that name would hold them together.
          if (!one_name(groups[i]) && !one_name(later)) continue;
          // A yes covers all later cases of this call. A refusal sets the result to 1, which ends
          // the outer loops too.
          if (ask) {
            asked = true;
            if (ask_message(true, "okToChangeSamePinName", name_of(member)) != 0) {
              result = 1;
              break;
            }
            ask = false;
          }
          // Renaming writes the names directly, so the image is captured before its first rename,
          // and once is enough for the call.
          if (std::find(recorded.begin(), recorded.end(), image) == recorded.end()) {
            record_state_snapshot(capture_copper_roles(image));
            recorded.push_back(image);
          }
          rename_same_name_pins(image, name_of(member));
          renamed = true;
        }
      }
    // Merges made before a refusal are still written.
    if (merged) set_image_identical_groups(image, groups);
    if (result != 0) break;
  }
  // The merged groups may have more than two members, so the next normalisation has to reduce them
  // to pairs again.
  state.normalised = false;
  if (asked || renamed) repaint_view(2);
  return result;
}
