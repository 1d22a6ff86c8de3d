#include "shell/supply_command.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "database/breakup.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "gui/draw/repaint.h"
#include "reader/name_matching.h"
#include "reader/reader_services.h"
#include "reader/wiring_section.h"
#include "database/wiring_marks.h"
#include "database/routing/stub_wire.h"
#include "runtime/messages.h"
#include "selection/selection.h"
#include "reader/command_words.h"
#include "shell/undoable_command.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

void set_supply_mark(const term_typ* t, bool on) {
  via_marks marks = terminal_wiring_marks(t);
  marks.supply = on;
  set_terminal_wiring_marks(t, marks);
}

// The supply marks of terminals and the power mark of nets, found again by
// undo id.
class supply_snapshot : public state_snapshot {
 public:
  void add_term(const term_typ* t) {
    const uint32_t id = ptr_to_undo_id(t);
    for (const auto& e : terms_)
      if (e.first == id) return;
    terms_.emplace_back(id, terminal_is_supply(t));
  }
  void add_net(net_typ* n) {
    const uint32_t id = ptr_to_undo_id(n);
    for (const auto& e : nets_)
      if (e.first == id) return;
    nets_.emplace_back(id, n->flags & net_flags::kPowerNet);
  }
  state_snapshot* capture_live() const override {
    auto* live = new supply_snapshot;
    for (const auto& e : terms_)
      if (term_typ* t = undo_object<term_typ>(e.first)) live->add_term(t);
    for (const auto& e : nets_)
      if (net_typ* n = undo_object<net_typ>(e.first)) live->add_net(n);
    return live;
  }
  void restore() const override {
    for (const auto& e : terms_)
      if (term_typ* t = undo_object<term_typ>(e.first)) set_supply_mark(t, e.second);
    for (const auto& e : nets_)
      if (net_typ* n = undo_object<net_typ>(e.first)) n->flags = (n->flags & ~net_flags::kPowerNet) | e.second;
    repaint_view(2);
  }
  const char* describe() const override { return "supply marks"; }

 private:
  std::vector<std::pair<uint32_t, bool>> terms_;
  std::vector<std::pair<uint32_t, uint32_t>> nets_;
};

struct supply_request {
  const char* command;  // "assign_supply" or "unassign_supply"
  bool assign;
  supply_snapshot* saved;
};

bool live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

// A routed wire that is not fixed.
bool convertible(const wire_typ* w) { return live(w) && !w->isUnrouted() && !w->fixed(); }

// The copper of a routed wire handed to a new wiring terminal of its net,
// marked supply; the wire goes.
term_typ* make_supply_metal(wire_typ* w, supply_request& r) {
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  int zlo = INT_MAX, zhi = 0;
  for (const shape_typ* s = w->shape; s; s = s->next) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    zlo = std::min(zlo, static_cast<int>(s->zlo)), zhi = std::max(zhi, static_cast<int>(s->zhi));
  }
  net_typ* net = w->net();
  const int32_t x = static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2);
  const int32_t y = static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2);
  term_typ* t = irtu_CreateWireTerminal(net, x, y, zlo, zhi, false, 0);
  if (!t) return nullptr;
  // The terminal takes copies of the wire's segments; the wire's own
  // shapes go with it, so that undo brings the wire back whole.
  std::vector<const shape_typ*> segments;
  for (const shape_typ* s = w->shape; s; s = s->next) segments.push_back(s);
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    const shape_typ* s = *it;
    shape_typ* copy = irtu_CreateShape(s->xpt, s->ypt, s->xsize, s->ysize, s->diameter, false, s->zlo, s->dir(), 0);
    if (!copy) continue;
    irtu_InsertShpAsFirstOfTerm(t, copy);
    // Zoned as the wire's copper was.
    if (s->zoned()) irtu_ZoneAddShape(copy);
  }
  r.saved->add_term(t);
  set_supply_mark(t, true);
  irtu_delete_wire(w, nullptr, false, false, 0);
  return t;
}

// A via that stays out of the supply keeps its connection to the copper
// that a converted wire became: a new wire from the via to the supply
// terminal with a zero-length stub on the wire's layer at the via, made
// through the undoable primitives.
void join_to_supply_metal(term_typ* via, term_typ* metal, int layer) {
  wire_typ* join = irtu_create_wire(via, metal, nullptr, false, 0);
  if (!join) return;
  const int32_t width = layer_default_wire_width(layer);
  shape_typ* stub = irtu_CreateShape(via->x, via->y, via->x, via->y, width, false, layer, DIR_NONE, 0);
  if (!stub) return;
  irtu_InsertShpAsFirstOfWire(join, stub);
  irtu_ZoneAddShape(stub);
}

// The net's supply state brought up to date: a net that holds supply
// objects (or is being assigned) is a power net, broken up by the power
// rules; otherwise an ordinary net again.
void update_net_supply(net_typ* net, supply_request& r) {
  bool any = r.assign;
  for (term_typ* t = net->first_term; t && !any; t = t->pterm) any = terminal_is_supply(t);
  r.saved->add_net(net);
  if (any) net->flags |= net_flags::kPowerNet;
  else net->flags &= ~net_flags::kPowerNet;
  net->rebuildTermLinks();
  // The net's connections were made for what it was before: without the
  // mark cleared the breakup would keep them.
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 1, false);
}

// The objects of the net (every one, or only the selected ones, or only
// its selected wires) made supply objects, or taken out of the supply.
// False when nothing qualified.
// Stand-in until nets keep their supply groups and the edits made since an
// assignment: the nets of the same supply group are not merged in, a net
// edited since its assignment is unassigned like any other, and supply
// copper made from wires keeps its kind when unassigned (only its mark
// goes).
bool net_supply(net_typ* net, bool selected_only, bool wires_only, supply_request& r) {
  bool changed = false;
  if (!wires_only)
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (t->isPinOrSmd() || (selected_only && (!t->isSelected() || t->fixed()))) continue;
      r.saved->add_term(t);
      set_supply_mark(t, r.assign);
      changed = true;
    }
  if (r.assign) {
    net->rebuildTermLinks();
    std::vector<wire_typ*> wires;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (convertible(w) && (!selected_only || w->isSelected())) wires.push_back(w);
    for (wire_typ* w : wires) changed = make_supply_metal(w, r) != nullptr || changed;
  } else if (wires_only) {
    // Supply copper made from wires is what the wire form takes back.
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if ((t->flags2 & term_flags2::kWireTerm) && terminal_is_supply(t) && (!selected_only || t->isSelected())) {
        r.saved->add_term(t);
        set_supply_mark(t, false);
        changed = true;
      }
  }
  if (!changed) {
    emit_message("noSelectedObjInNet", net_name(net));
    return false;
  }
  update_net_supply(net, r);
  return true;
}

bool net_has_selected_wiring(const net_typ* net) {
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isSelected()) return true;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && w->isSelected()) return true;
  return false;
}

int expect_close(const std::string& context) {
  char word[kTokenBuffer];
  if (!next_word(word) || !is_close(word)) return report_expected_parens(word, context.c_str());
  return 0;
}

// (pin component-pin): that pin of the net.
int supply_pin(net_typ* net, supply_request& r) {
  char ref[kTokenBuffer];
  const std::string context = std::string(r.command) + " pin";
  if (!next_word(ref) || is_close(ref)) return report_unexpected_eof(context.c_str());
  if (expect_close(context) != 0) return 1;
  term_typ* pin = find_pin_reference(ref, nullptr);
  if (!pin) {
    emit_message("pinNotFoundInNet", ref, net_name(net));
    return 1;
  }
  if (pin->pnet != net) {
    emit_message("pinNotInNet", ref, net_name(net));
    return 1;
  }
  r.saved->add_term(pin);
  set_supply_mark(pin, r.assign);
  update_net_supply(net, r);
  return 0;
}

const char* image_name_of(const term_typ* t) {
  const place_typ* c = t->component();
  const image_typ* image = c ? c->images[0] : nullptr;
  return image && image->name ? image->name : "";
}

// (image_pin [(image name)] pin): the pins of that name on the net.
int supply_image_pin(net_typ* net, supply_request& r) {
  const std::string context = std::string(r.command) + " image_pin";
  std::string image;
  char word[kTokenBuffer];
  if (!next_word(word)) return report_unexpected_eof(context.c_str());
  if (is_open(word)) {
    if (!next_word(word)) return report_unexpected_eof(context.c_str());
    if (!word_is(word, "image")) return report_unrecognized_token(word, context.c_str());
    if (!next_word(word) || is_close(word)) return report_unexpected_eof(context.c_str());
    image = word;
    if (expect_close(context) != 0) return 1;
    if (!next_word(word)) return report_unexpected_eof(context.c_str());
  }
  const std::string pin = word;
  if (expect_close(context) != 0) return 1;
  bool found = false;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isPinOrSmd() || !compare_term_name(t, pin.c_str())) continue;
    if (!image.empty() && !word_is(image_name_of(t), image.c_str())) continue;
    r.saved->add_term(t);
    set_supply_mark(t, r.assign);
    found = true;
  }
  if (!found) {
    emit_message("pinNotFoundInNet", pin.c_str(), net_name(net));
    return 1;
  }
  update_net_supply(net, r);
  return 0;
}

// (wide_wire (layer name|signal (min_width w)) ...): the net's wires at
// least as wide as their layer's entry.
int supply_wide_wires(net_typ* net, supply_request& r) {
  const std::string context = std::string(r.command) + " wide_wire";
  std::vector<int32_t> least(static_cast<size_t>(design_layer_count) + 1, -1);
  char word[kTokenBuffer];
  for (;;) {
    if (!next_word(word)) return report_unexpected_eof(context.c_str());
    if (is_close(word)) break;
    if (!is_open(word)) return report_expected_parens(word, context.c_str());
    if (!next_word(word)) return report_unexpected_eof(context.c_str());
    if (!word_prefix(word, "layer", 5)) return report_unrecognized_token(word, context.c_str());
    if (!next_word(word)) return report_unexpected_eof(context.c_str());
    int index = 0;
    if (!word_is(word, "signal")) {
      const layer_typ* layer = find_layer(word);
      for (int n = 1; layer && layer_record(n); ++n)
        if (layer_record(n) == layer) index = n;
      if (index == 0 || index > design_layer_count) {
        emit_message("layerNotFound", word);
        return 1;
      }
    }
    int32_t width = 0;
    if (!next_word(word) || !is_open(word)) return report_expected_parens(word, context.c_str());
    if (!next_word(word)) return report_unexpected_eof(context.c_str());
    if (!word_prefix(word, "min_width", 7)) return report_unrecognized_token(word, context.c_str());
    if (read_dimension_or_report(&width, "min_width") != 0) return 1;
    if (expect_close(context) != 0 || expect_close(context) != 0) return 1;
    least[static_cast<size_t>(index)] = width;
  }
  if (least[0] >= 0)
    for (size_t n = 1; n < least.size(); ++n)
      if (least[n] < 0) least[n] = least[0];
  auto wide = [&least](const wire_typ* w) {
    return convertible(w) && w->layer > 0 && w->layer < least.size() &&
           least[w->layer] >= 0 && w->width >= least[w->layer];
  };
  std::vector<wire_typ*> marked;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (wide(w)) marked.push_back(w);
  // A via all of whose wires are wide belongs to the supply wiring.
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isVia() || !t->wireLinks()) continue;
    bool all = true;
    for (link_typ* l = t->wireLinks(); l && all; l = l->next) all = wide(static_cast<wire_typ*>(l->item));
    if (!all) continue;
    r.saved->add_term(t);
    set_supply_mark(t, r.assign);
  }
  if (r.assign)
    for (wire_typ* w : marked) {
      term_typ* ends[2] = {w->from, w->to};
      const int layer = w->shape ? w->shape->zlo : w->layer;
      term_typ* metal = make_supply_metal(w, r);
      if (!metal) continue;
      for (int i = 0; i < 2; ++i)
        if (ends[i] && ends[i]->isVia() && !terminal_is_supply(ends[i]) && (i == 0 || ends[1] != ends[0]))
          join_to_supply_metal(ends[i], metal, layer);
    }
  update_net_supply(net, r);
  repaint_view(2);
  return 0;
}

int assign_supply(supply_request& r) {
  char name[kTokenBuffer];
  if (!next_word(name)) return report_unexpected_eof(r.command);
  const bool pattern = name_has_wildcard(name);
  std::vector<net_typ*> nets;
  if (pattern) {
    nets = nets_matching(name);
  } else if (net_typ* n = find_net(name)) {
    nets.push_back(n);
  }
  if (nets.empty()) {
    emit_message("netNotFound", name);
    return 1;
  }
  char word[kTokenBuffer];
  if (!next_word(word)) {
    bool ok = true;
    for (net_typ* n : nets) ok = net_supply(n, false, false, r) && ok;
    repaint_view(2);
    return ok ? 0 : 1;
  }
  if (!is_open(word)) return report_expected_parens(word, r.command);
  if (!next_word(word)) return report_unexpected_eof(r.command);
  auto single = [&](const char* clause) {
    if (!pattern) return 0;
    return report_unrecognized_token(name, (std::string(r.command) + " " + clause).c_str());
  };
  if (word_is(word, "pin")) return single("pin") ? 1 : supply_pin(nets.front(), r);
  if (word_is(word, "image_pin")) return single("image_pin") ? 1 : supply_image_pin(nets.front(), r);
  const bool wires_only = word_prefix(word, "selected_wires", 13);
  if (wires_only || word_prefix(word, "selected", 8)) {
    if (expect_close(r.command) != 0) return 1;
    update_selection_counts();
    bool ok = true;
    for (net_typ* n : nets) {
      if (pattern && !net_has_selected_wiring(n)) continue;
      ok = net_supply(n, true, wires_only, r) && ok;
    }
    repaint_view(2);
    return ok ? 0 : 1;
  }
  if (word_prefix(word, "wide_wire", 8)) return single("wide_wire") ? 1 : supply_wide_wires(nets.front(), r);
  return report_unrecognized_token(word, r.command);
}

}  // namespace

bool terminal_is_supply(const term_typ* term) { return term && terminal_wiring_marks(term).supply; }

int cmd_assign_supply(int assign) {
  supply_request r{assign ? "assign_supply" : "unassign_supply", assign != 0, new supply_snapshot};
  undoable_command command(r.command);
  // Recorded before anything changes and filled as the command goes, so
  // that undo puts the supply marks back last: a terminal the breakup
  // deleted is found under its id only once undo has made it again (with
  // the marks it had when it went).  A command that fails takes the record
  // back with the rest.
  const bool recorded = record_state_snapshot(r.saved);
  if (!recorded) r.saved = new supply_snapshot;
  // The nets broken up under their new supply state keep the records of
  // the connections dropped and made.
  const recorded_breakups breakups;
  const int result = assign_supply(r);
  if (!recorded) {
    if (result != 0) r.saved->restore();
    delete r.saved;
  }
  return command.finish(result);
}
