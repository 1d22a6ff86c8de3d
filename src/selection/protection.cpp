#include "selection/protection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/breakup.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/interactive/polygon.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_loops.h"
#include "database/pair_access.h"
#include "database/placement_hooks.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_utils.h"
#include "geometry/polygon_chains.h"
#include "geometry/polygon_part.h"
#include "geometry/trapezoid.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "database/routing/net_wiring.h"
#include "database/rules.h"
#include "database/rule_holders.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "selection/selection.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"
#include "undo/undoable_scope.h"
#include "database/verify_nets.h"

namespace {

// Bit 3 of a wire's end marks: the wire is to go with a marked deletion.
constexpr uint32_t kDeleteMark = 1u << 3;
constexpr uint16_t kProtectionKinds =
    wire_attr::kSoft | wire_attr::kProtect | wire_attr::kRoute | wire_attr::kFix | protection_bits::kOther;

int poly_refusals = 0;
int protected_wire_notices = 0;

const char* protect_word(int action) { return action == PROTECT_OFF ? "Unprotect" : "Protect"; }
const char* fix_word(int action) { return action == PROTECT_OFF ? "Unfix" : "Fix"; }

bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// Asks the question formed from the pattern and the word; true for yes.
bool ask(const char* pattern, const char* word, const char* argument = nullptr) {
  char key[128];
  std::snprintf(key, sizeof key, pattern, word);
  return confirm_message(key, argument) == 0;
}

// The net and the other nets of its pair group.
std::vector<net_typ*> with_group(net_typ* net) {
  std::vector<net_typ*> nets{net};
  dp_group_iter it;
  for (net_typ* n = dp_first_group_net(net, &it); n; n = dp_next_group_net(&it))
    if (n != net) nets.push_back(n);
  return nets;
}

std::vector<net_typ*> all_nets(bool with_special) {
  std::vector<net_typ*> nets;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) nets.push_back(n);
  if (with_special)
    for (net_typ* n = first_special_net(); n; n = n->next) nets.push_back(n);
  return nets;
}

// The nets of a list of shapes, each once.
std::vector<net_typ*> nets_of_shapes(link_typ* shapes) {
  std::vector<net_typ*> nets;
  for (link_typ* l = shapes; l; l = l->next) {
    net_typ* n = shape_net(static_cast<const shape_typ*>(l->item));
    if (n && std::find(nets.begin(), nets.end(), n) == nets.end()) nets.push_back(n);
  }
  return nets;
}

uint16_t request_of(unsigned filter) { return (filter & protect_filter::kSoft) ? wire_attr::kSoft : wire_attr::kProtect; }

// The filter's attribute bits in the layout of the protection words.
uint16_t attribute_bits(unsigned filter) {
  uint16_t bits = 0;
  if (filter & protect_filter::kFanout) bits |= wire_attr::kFanout;
  if (filter & protect_filter::kBus) bits |= wire_attr::kBus;
  return bits;
}
bool filter_names_attributes(unsigned filter) {
  return (filter & (protect_filter::kFanout | protect_filter::kBus | protect_filter::kTestpoint)) != 0;
}

bool is_polygon_term(const term_typ* t) { return t->isWiringPolygon() && t->zlo > 0; }

// The summary flags from the objects' own protection words.
void recompute_wire_flag(wire_typ* w) { w->setProtectedMark((w->attributes & kProtectionKinds) != 0); }
void recompute_term_flag(term_typ* t) {
  if (!t->isVirtualMember()) t->setFixedFlag((t->ttype & kProtectionKinds) != 0);
}

}  // namespace

void reset_protection_message_counts() { poly_refusals = protected_wire_notices = 0; }

bool wire_delete_marked(const wire_typ* w) { return w && (w->end_marks & kDeleteMark) != 0; }
void set_wire_delete_mark(wire_typ* w, bool on) {
  if (w) w->end_marks = on ? (w->end_marks | kDeleteMark) : (w->end_marks & ~kDeleteMark);
}

// -- protecting --------------------------------------------------------------------------------

void protect_net_wires(net_typ* net, int action, int scope, unsigned filter, int layer) {
  if (!net) return;
  irtu_SaveNetProtection(net);
  const uint16_t request = request_of(filter);
  const uint16_t attributes = attribute_bits(filter);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || (scope == PROTECT_SELECTED && !w->isSelected())) continue;
    if (!w->isUnrouted()) {
      if (scope == PROTECT_LAYER_WIRES && w->layer != layer) continue;
      if (attributes && !(w->attributes & attributes)) continue;
      if (filter_names_attributes(filter) && !attributes) continue;  // test points are terminals
      // A wire read without terminals at its ends protects itself only.
      if (action == PROTECT_ON) {
        set_wire_layer_bits(w, request);
        for (term_typ* t : {w->from, w->to})
          if (t) set_term_layer_bits(t, request);
      } else {
        set_wire_layer_bits(w, 0);
        if (!w->fixed())
          for (term_typ* t : {w->from, w->to})
            if (t) set_term_layer_bits(t, 0);
      }
    } else if (scope != PROTECT_LAYER_WIRES) {
      for (term_typ* t : {w->from, w->to}) {
        if (!t) continue;
        if (action == PROTECT_OFF) set_term_layer_bits(t, 0);
        else if (!t->isMetalPinOrSmd()) set_term_layer_bits(t, request);
      }
    }
  }
}

void protect_net_vias(net_typ* net, int action, int scope, unsigned filter) {
  if (!net) return;
  irtu_SaveNetProtection(net);
  const uint16_t request = request_of(filter);
  const uint16_t attributes = attribute_bits(filter);
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!t->isVia() || (scope == PROTECT_SELECTED && !t->isSelected())) continue;
    const bool test_point = (t->flags2 & term_flags2::kTestpoint) != 0;
    if (filter_names_attributes(filter) && !(t->ttype & attributes) &&
        !((filter & protect_filter::kTestpoint) && test_point))
      continue;
    set_term_layer_bits(t, action == PROTECT_ON ? request : 0);
  }
}

void protect_poly_wires(net_typ* net, int action, int scope) {
  if (!net) return;
  irtu_SaveNetProtection(net);
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_polygon_term(t) || (scope != PROTECT_ALL && !t->isSelected())) continue;
    if (t->ttype & (term_type::kFix | term_type::kRoute)) {
      if (action == PROTECT_OFF && count_limited_message(&poly_refusals, 5))
        emit_message("polyWFixOrRouteNoUnprot", net_name(net));
      continue;
    }
    t->setFixedFlag(action == PROTECT_ON);
  }
}

int protect_all_of_kind(link_typ* items, const char* name, int action, int scope, unsigned filter, bool repaint) {
  const char* word = protect_word(action);
  const std::string kind = name ? name : "";
  int processed = 0;
  auto each_net = [&](bool with_special, auto&& fn) {
    for (net_typ* n : all_nets(with_special)) fn(n);
  };
  switch (scope) {
    case PROTECT_ALL:
      if (kind == "Nets") {
        if (!ask("okTo%sAllNets", word)) return -1;
        each_net(false, [&](net_typ* n) {
          for (net_typ* g : with_group(n)) protect_net_wires(g, action, PROTECT_ALL, filter, 0);
          protect_poly_wires(n, action, PROTECT_ALL);
        });
        emit_message("allnetInfoAct", word);
      } else if (kind == "Wires") {
        if (filter_names_attributes(filter)) {
          std::string argument = "(";
          if (filter & protect_filter::kBus) argument += "Bussed, ";
          if (filter & protect_filter::kTestpoint) argument += "Testpoint, ";
          if (filter & protect_filter::kFanout) argument += "Fanned out, ";
          argument += ")";
          if (!ask("okTo%sAllAttribWires", word, argument.c_str())) return -1;
        } else if (!ask("okTo%sAllWires", word)) {
          return -1;
        }
        each_net(false, [&](net_typ* n) { protect_net_wires(n, action, PROTECT_ALL, filter, 0); });
        emit_message("infoWireAction", word);
      } else if (kind == "Vias") {
        if (!ask("okTo%sAllVias", word)) return -1;
        each_net(false, [&](net_typ* n) { protect_net_vias(n, action, PROTECT_ALL, filter); });
        emit_message("actionAllVias", word);
      } else if (kind == "PolyWires") {
        if (!ask("okTo%sAllPolygons", word)) return -1;
        each_net(true, [&](net_typ* n) { protect_poly_wires(n, action, PROTECT_ALL); });
      }
      break;
    case PROTECT_SELECTED:
      if (kind == "PolyWires") {
        if (!ask("okTo%sAllSelectedPolygons", word)) return -1;
        each_net(true, [&](net_typ* n) { protect_poly_wires(n, action, PROTECT_SELECTED); });
      } else {
        if (!ask("okTo%sAllSelectedWires", word)) return -1;
        each_net(false, [&](net_typ* n) { protect_net_wires(n, action, PROTECT_SELECTED, filter, 0); });
        emit_message("doneSelectWire", word);
      }
      break;
    case PROTECT_UNROUTES:
      if (!ask("okTo%sAllUnroutes", word)) return -1;
      each_net(false, [&](net_typ* n) {
        irtu_SaveNetProtection(n);
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
          if (!live(w) || !w->isUnrouted()) continue;
          if (action == PROTECT_ON) w->setProtectedMark(true);
          else set_wire_layer_bits(w, 0);
        }
      });
      emit_message("protAllUnroutes", word);
      break;
    case PROTECT_LAYER_WIRES:
      for (link_typ* l = items; l; l = l->next) {
        auto* layer = static_cast<layer_typ*>(l->item);
        if (!layer) continue;
        each_net(false, [&](net_typ* n) { protect_net_wires(n, action, PROTECT_LAYER_WIRES, filter, layer->index); });
        emit_message("protLayerWire", layer->name, word);
      }
      break;
    default: {
      std::vector<net_typ*> nets;
      if (scope == PROTECT_BY_NAME) nets = nets_matching(name);
      else if (scope == PROTECT_SHAPE_NETS) nets = nets_of_shapes(items);
      else
        for (link_typ* l = items; l; l = l->next) nets.push_back(static_cast<net_typ*>(l->item));
      if (nets.empty() && scope == PROTECT_BY_NAME) emit_message("netNotFound", name ? name : "");
      for (net_typ* n : nets) {
        get_net(n->name);
        for (net_typ* g : with_group(n)) {
          protect_net_wires(g, action, scope, filter, 0);
          emit_message("netInfoAction", net_name(g), word);
        }
        if (scope == PROTECT_NET_LIST) protect_poly_wires(n, action, PROTECT_ALL);
        ++processed;
      }
      if (repaint && processed > 0) repaint_view(2);
      return 0;
    }
  }
  if (repaint) repaint_view(2);
  return 0;
}

namespace {

int protect_marked_terms(int action, uint32_t mark, const char* question, const char* report) {
  const char* word = protect_word(action);
  if (!ask(question, word)) return -1;
  for (net_typ* n : all_nets(false)) {
    irtu_SaveNetProtection(n);
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!(t->flags2 & mark)) continue;
      if (action == PROTECT_ON) t->setFixedFlag(true);
      else set_term_layer_bits(t, 0);
    }
    irtu_draw_net(n);
  }
  emit_message(report, word);
  return 0;
}

}  // namespace

int protect_selected_io_ports(int action) {
  for (net_typ* n : all_nets(true)) {
    bool any = false;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if ((t->flags2 & term_flags2::kPort) && t->isSelected()) any = true;
    if (!any) continue;
    irtu_SaveNetProtection(n);
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if ((t->flags2 & term_flags2::kPort) && t->isSelected()) t->setFixedFlag(action == PROTECT_ON);
    irtu_draw_net(n);
  }
  return 0;
}

int protect_test_points(int action) {
  return protect_marked_terms(action, term_flags2::kTestpoint, "okTo%sAllTests", "actionAllTests");
}

int protect_diodes_or_ties(int action, int which) {
  return which == 0 ? protect_marked_terms(action, term_flags2::kDiode, "okTo%sAllDiodes", "actionAllDiodes")
                    : protect_marked_terms(action, term_flags2::kWelltie, "okTo%sAllTies", "actionAllTies");
}

// -- fixing ----------------------------------------------------------------------------------------

void fix_net(net_typ* net, int action) {
  if (!net) return;
  irtu_SaveNetProtection(net);
  const int index = net_list_index(net);
  if (action == PROTECT_ON) {
    net->flags |= net_flags::kFixed;
    if (index >= 0) gui_listvar_set_attribute("net", "fix", index, true);
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) w->setProtectedMark(true);
    for (term_typ* t = net->first_term; t; t = t->pterm) t->setFixedFlag(true);
    return;
  }
  if (index >= 0) gui_listvar_set_attribute("net", "fix", index, false);
  if (!net->fixed()) return;
  net->flags &= ~net_flags::kFixed;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) recompute_wire_flag(w);
  for (term_typ* t = net->first_term; t; t = t->pterm) recompute_term_flag(t);
}

int fix_nets(link_typ* shapes, const char* name, int action, int scope) {
  const char* word = fix_word(action);
  auto fix_with_group = [&](net_typ* n, bool report) {
    for (net_typ* g : with_group(n)) {
      fix_net(g, action);
      if (report) emit_message("netInfoAction", net_name(g), word);
    }
  };
  switch (scope) {
    case PROTECT_ALL:
      if (!ask("okTo%sAllNets", word)) return -1;
      for (net_typ* n : all_nets(false)) fix_with_group(n, false);
      gui_update_listvar("net");
      emit_message("infoWireAction", word);
      return 0;
    case PROTECT_SELECTED:
      if (!ask("okTo%sAllSelectedNets", word)) return -1;
      for (net_typ* n : all_nets(false))
        if (n->flags & net_flags::kSelected) fix_with_group(n, false);
      emit_message("doneSelectWire", word);
      return 0;
    default: {
      const std::vector<net_typ*> nets = scope == PROTECT_SHAPE_NETS ? nets_of_shapes(shapes) : nets_matching(name);
      if (nets.empty()) emit_message("netNotFound", name ? name : "");
      for (net_typ* n : nets) {
        get_net(n->name);
        fix_with_group(n, true);
      }
      return 0;
    }
  }
}

int fix_guides(link_typ* guides, int action, bool selected_only) {
  for (link_typ* l = guides; l; l = l->next) {
    auto* guide = static_cast<guide_typ*>(l->item);
    if (!guide) return 1;
    for (link_typ* p = guide->path; p; p = p->next) {
      auto* w = static_cast<wire_typ*>(p->item);
      if (!live(w) || !w->net() || (selected_only && !w->isSelected())) continue;
      irtu_SaveWireProtection(w);
      for (term_typ* t : {w->from, w->to})
        if (t) {
          irtu_SaveTermProtection(t);
          t->setFixedFlag(action == PROTECT_ON);
        }
      if (w->guide == guide) w->setProtectedMark(action == PROTECT_ON);
    }
    if (guide->owner) irtu_draw_net(guide->owner);
  }
  return 0;
}

int fix_group_guides(int action) {
  for (fromto_group_typ* g = first_fromto_group(); g; g = g->next) {
    if (!(g->flags & group_flag_bits::kSelected) || (g->flags & group_flag_bits::kKindMask)) continue;
    // The group's memberships name its from-tos.
    link_typ* guides = nullptr;
    for (link_typ* l = g->members; l; l = l->next)
      if (const auto* m = static_cast<const group_member_typ*>(l->item)) push_link(&guides, m->fromto);
    const int result = fix_guides(guides, action, true);
    free_links(guides);
    if (result == 1) return 1;
  }
  return 0;
}

// -- deleting ----------------------------------------------------------------------------------------

namespace {

// A via whose other wires went may now join wires of one layer only: it
// becomes a junction point there.  A power net's vias stay, as they hold
// its planes.
void examine_net_vias(net_typ* net) {
  if (net->isPower()) return;
  std::vector<term_typ*> vias;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia()) vias.push_back(t);
  wiring_edit_scope edit;
  for (term_typ* v : vias) check_via_usage(v, 0, 0);
}

}  // namespace

// Undo makes the shield wires again at the end of their net's list: the
// order of that net is recorded first, so that it is undone last.
void drop_recorded_shield(wire_typ* w) {
  if (w->shieldKind() != InnerWire || !w->shield_list) return;
  for (const link_typ* l = w->shield_list; l; l = l->next)
    if (const auto* loop = static_cast<const wire_typ*>(l->item); live(loop) && loop->net()) {
      record_net_wire_order({ptr_to_undo_id(loop->net())});
      break;
    }
  delete_wire_shield(w);
}

std::vector<wire_typ*> incomplete_wires(net_typ* net, bool with_fixed) {
  std::vector<wire_typ*> found;
  mark_reaching_wires(net, false);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && !w->isUnrouted() && !wire_walk_marked(w) && (with_fixed || !w->fixed()) && w->from && w->to &&
        (w->shieldKind() == NoShield || w->shieldKind() == InnerWire) && !(w->path_marks & wire_path_marks::kTieDown))
      found.push_back(w);
  return found;
}

int delete_net_wiring(net_typ* net, int scope) {
  if (!net || (net->flags & net_flags::kDeleteProcessed)) return 0;
  if (net->fixed()) {
    if (scope != 2 || (net->flags & net_flags::kSelected)) emit_message("netIsProtect", net_name(net));
    return 1;
  }
  auto in_scope = [scope](const wire_typ* w) {
    return scope == 2 ? w->isSelected() : scope == 3 ? wire_delete_marked(w) : true;
  };
  bool wholly = true;
  if (scope == 2) {
    bool any = false;
    for (wire_typ* w = net->first_wire; w && !any; w = w->next_in_net) any = live(w) && w->isSelected();
    if (!any) return 1;
    wholly = (net->flags & net_flags::kSelected) != 0;
  } else if (scope == 3) {
    bool any = false;
    for (wire_typ* w = net->first_wire; w && !any; w = w->next_in_net) any = live(w) && wire_delete_marked(w);
    if (!any) return 0;
  }
  bool reported = false;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live(w) || w->isUnrouted()) continue;
    if (!in_scope(w)) wholly = false;
    else if (w->fixed() && !reported) {
      reported = true;
      if (count_limited_message(&protected_wire_notices, 11)) emit_message("netProtNoDelete", net_name(net));
    }
  }
  std::vector<net_typ*> changed;
  for (net_typ* g : with_group(net)) {
    g->rebuildTermLinks();
    g->flags &= ~net_flags::kChanged;
    bool shields_cleared = false;
    std::vector<wire_typ*> doomed;
    for (wire_typ* w = g->first_wire; w; w = w->next_in_net)
      if (live(w) && !w->fixed() && (wholly ? (scope != 2 || w->isSelected()) && (scope != 3 || wire_delete_marked(w)) : in_scope(w)))
        doomed.push_back(w);
    // Undo makes removed shield wires again at the end of the net's list.
    if (ZORUndo_recording_active &&
        std::any_of(doomed.begin(), doomed.end(), [](const wire_typ* w) { return w->path_marks & wire_path_marks::kTieDown; }))
      record_net_wire_order({ptr_to_undo_id(g)});
    for (wire_typ* w : doomed) {
      if (!live(w)) continue;
      if (w->path_marks & wire_path_marks::kTieDown) {
        if (!wholly && !shields_cleared) {
          shields_cleared = true;
          for (wire_typ* x = g->first_wire; x; x = x->next_in_net) x->path_marks &= ~wire_path_marks::kTieDown;
        }
        delete_shield_wire(w, wholly);
      } else if (wholly || w->isUnrouted()) {
        // The recorded deletion only detaches shields: the loops round the
        // wire and their tie-downs would stay as plain copper of the shield
        // net.  They go first, with their records, as a wire marked deleted
        // takes them.
        if (ZORUndo_recording_active) drop_recorded_shield(w);
        // Inside an undoable command a wire goes with its undo record, so
        // that "undo" brings it back: a connection with its marks too.
        if (ZORUndo_recording_active && w->isUnrouted()) delete_connection_recorded(w);
        else if (ZORUndo_recording_active) irtu_delete_wire(w, nullptr, false, false, 0);
        else unlink_wire_from_guides(w, 2);
      } else if (ZORUndo_recording_active) {
        // The net's connections are made again below; the wire's shield
        // goes as it goes with a run made unrouted.
        drop_recorded_shield(w);
        irtu_delete_wire(w, nullptr, false, false, 0);
      } else {
        unroute_run(w, true);
      }
      g->flags |= net_flags::kChanged;
    }
    if (g->flags & net_flags::kChanged) changed.push_back(g);
  }
  // Stand-in until the global router's estimates and the pair rejoin
  // exist: no net is counted for "missingGlobe", and estimates, pairs,
  // junction stubs and T-junctions are left as they are.
  for (net_typ* g : changed) {
    // A net that kept part of its copper keeps the connections the breakup
    // would make, but not the points that only connections reach now.
    if (!wholly) drop_shapeless_wiring_after_delete(g);
    prune_net_wires(g);
    remove_dangling_terms_undoable(g);
    g->flags &= ~net_flags::kChanged;
    if (!(g->flags & net_flags::kDeleteProcessed)) {
      g->flags |= net_flags::kDeleteProcessed;
      // The mark of an earlier breakup (the load's, a route's) no longer
      // holds once the wiring went: left on, the breakup would do nothing
      // and the net would be left with neither wires nor connections.
      g->flags &= ~breakup_flags::kBrokenUp;
      breakup_net(g, 0, false);
    }
    examine_net_vias(g);
    if (!wholly) select_net(g, (g->flags & net_flags::kSelected) ? 0 : 1, false, g == changed.back(), false);
  }
  if (!changed.empty()) refresh_selected_net_lists();
  return changed.empty() ? 1 : 0;
}

int delete_wiring(const char* name, int flags) {
  for (net_typ* n : all_nets(true)) n->flags &= ~net_flags::kDeleteProcessed;
  if (flags == 0) {
    std::vector<net_typ*> nets = nets_matching(name);
    if (nets.empty() && is_ic_mode()) nets = special_nets_matching(name);
    if (nets.empty()) {
      emit_message("netNotFound", name ? name : "");
      return 0;
    }
    for (net_typ* n : nets)
      if (delete_net_wiring(n, 0) == 0) emit_message("wireNetDeleted", net_name(n));
    return 0;
  }
  if (flags & delete_flags::kAll) {
    if (!(flags & delete_flags::kNoQuestion)) {
      const bool nets = name && std::string(name) == "nets";
      const char* key = (flags & delete_flags::kPolygons)
                            ? (nets ? "okToDeleteAllNetsAndPolygons" : "okToDeleteAllWiresAndPolygons")
                            : (nets ? "okToDeleteAllNets" : "okToDeleteAllWires");
      if (confirm_message(key) != 0) return -1;
    }
    if (flags == delete_flags::kAll) {
      for (net_typ* n = first_special_net(); n; n = n->next) {
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
          if (!live(w) || w->isUnrouted() || w->fixed()) continue;
          remove_wire_from_guide_for_net(n, w);
          for (term_typ* t : {w->from, w->to})
            if (t && (t->isVia() || t->node() == XYZ)) t->kind_word |= term_kind::kBeingDeleted;
        }
        std::vector<term_typ*> marked;
        for (term_typ* t = n->first_term; t; t = t->pterm)
          if (t->kind_word & term_kind::kBeingDeleted) marked.push_back(t);
        for (term_typ* t : marked) {
          t->kind_word &= ~term_kind::kBeingDeleted;
          if (!(t->isVia() && t->fixed())) del_term(t, false, true);
        }
        prune_net_wires(n);
      }
    }
    // Stand-in until the interactive delete of whole nets exists: the
    // option "new_delete_all" is not followed.
    for (net_typ* n : all_nets(false)) {
      delete_net_wiring(n, flags & 3);
      if (flags & delete_flags::kPolygons) delete_unprotected_polygons(n, false);
    }
    if (flags & delete_flags::kPolygons) {
      std::vector<net_typ*> special;
      for (net_typ* n = first_special_net(); n; n = n->next) special.push_back(n);
      for (net_typ* n : special) delete_unprotected_polygons(n, false);
    }
    emit_message("delUnprotectWire");
    return 0;
  }
  if (flags & delete_flags::kSelected) {
    if (confirm_message("okToDeleteAllSelectedWires") != 0) return -1;
    for (net_typ* n : all_nets(false)) delete_net_wiring(n, 2);
    emit_message("delUnprotSelWire");
  }
  return 0;
}

// -- wiring polygons -----------------------------------------------------------------------------

namespace {

// Copper a user drew or a file gave as a polygon wire; IO ports have
// their own delete.
bool is_wiring_polygon(const term_typ* t) { return is_polygon_term(t) && !(t->flags2 & term_flags2::kPort); }

}  // namespace

// Plane copper: its shapes are fixed although nobody protected it.  The
// router never made it, and a polygon delete leaves it.
bool has_fixed_shapes(const term_typ* t) {
  if (t->fixed() || !t->shape) return false;
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (!s->fixed()) return false;
  return true;
}

namespace {

bool locked_guide_ends_at(const term_typ* t) {
  if (!t->pnet) return false;
  for (guide_typ* g : {t->pnet->first_guides, t->pnet->second_guides})
    for (; g; g = g->next)
      if ((g->from == t || g->to == t) && guide_is_locked(g)) return true;
  return false;
}

// The point where the routed wire meets the terminal.
void end_point_at_term(const wire_typ* w, const term_typ* t, int32_t* x, int32_t* y) {
  if (w->from == t) {
    *x = w->shape->xpt, *y = w->shape->ypt;
    return;
  }
  const shape_typ* last = w->lastShape();
  if (last->isPath()) *x = last->xsize, *y = last->ysize;
  else *x = last->xpt, *y = last->ypt;
}

// A polygon is its first area piece, or a rectangle of its own; its
// borders follow its pieces, the first of them marked as a start too.
bool starts_polygon(const shape_typ* s) {
  return !s->polygonShape() || (s->polygonStart() && s->shapeKind() != PATH);
}

int polygon_count(const term_typ* t) {
  int count = 0;
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (starts_polygon(s)) ++count;
  return count > 0 ? count : 1;
}

// Whether the point lies inside the ring of a polygon's border run from
// first (start points of its border edges) and outside its windows.
bool ring_holds(const shape_typ* first, int32_t x, int32_t y) {
  std::vector<int32_t> xs, ys;
  const polygon_typ* whole = nullptr;
  for (const shape_typ* f = first; f; f = f->next) {
    if (f != first && (!f->polygonShape() || starts_polygon(f))) break;
    if (f->shapeKind() != PATH && f->shapeKind() != POLYGON) continue;
    xs.push_back(f->xpt), ys.push_back(f->ypt);
    if (!whole && f->isPolygonPart()) whole = static_cast<const PolygonPart*>(f)->wholePolygon;
  }
  if (xs.size() < 3 || !point_inside_ring(x, y, xs.data(), ys.data(), static_cast<int>(xs.size()))) return false;
  const polygon_window* cursor = nullptr;
  while (const DBPointArray* w = whole ? whole->nextWindow(&cursor) : nullptr) {
    xs.clear(), ys.clear();
    for (int i = 0; i < w->size(); ++i) xs.push_back(w->x(i)), ys.push_back(w->y(i));
    bool on_edge = false;
    for (size_t i = 0; i < xs.size() && !on_edge; ++i) {
      const size_t n = (i + 1) % xs.size();
      on_edge = cross_sign(xs[i], ys[i], xs[n], ys[n], x, y) == 0;
    }
    // A point on a window's edge still touches the copper round it.
    if (!on_edge && xs.size() >= 3 && point_inside_ring(x, y, xs.data(), ys.data(), static_cast<int>(xs.size())))
      return false;
  }
  return true;
}

// Whether the point lies on the terminal's copper: a shape of its own by
// its box; a polygon by its area pieces, which leave its windows open (its
// borders run round the windows' copper as well), or by the ring its
// borders run round while it has no pieces.
bool copper_holds(const term_typ* t, int32_t x, int32_t y) {
  for (const shape_typ* s = t->shape; s;) {
    if (!s->polygonShape()) {
      if (x >= s->xlo && x <= s->xhi && y >= s->ylo && y <= s->yhi) return true;
      s = s->next;
      continue;
    }
    bool pieces = false;
    const shape_typ* f = s;
    for (; f && (f == s || (f->polygonShape() && !starts_polygon(f))); f = f->next) {
      const int kind = f->shapeKind();
      if (kind == PATH || kind == POLYGON) continue;
      pieces = true;
      if (kind == TRIANGLE || kind == TRAPEZOID ? disc_trapezoid_within_halves(f, x, y, 0)
                                                : x >= f->xlo && x <= f->xhi && y >= f->ylo && y <= f->yhi)
        return true;
    }
    if (!pieces && ring_holds(s, x, y)) return true;
    s = f;
  }
  return false;
}

// The net's connections to the terminal go (all of them, or only those
// whose end the terminal's copper no longer holds); a routed wire that
// ended there keeps its copper and ends on a point of its own.
void move_wire_ends_off(term_typ* t, bool all) {
  net_typ* net = t->pnet;
  std::vector<wire_typ*> wires;
  if (net)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (live(w) && (w->from == t || w->to == t)) wires.push_back(w);
  for (wire_typ* w : wires) {
    if (w->isUnrouted() || !w->shape) {
      if (all) irtu_delete_wire(w, nullptr, true, true, 0);
      continue;
    }
    int32_t x = 0, y = 0;
    end_point_at_term(w, t, &x, &y);
    if (!all && copper_holds(t, x, y)) continue;
    bool created = false;
    term_typ* point = get_pseudo_pin(x, y, w->layer, 2, net, &created, 0);
    if (!point || point == t) continue;
    if (w->from == t) irtu_WireSetTermfrom(w, point, true, true);
    else irtu_WireSetTermto(w, point, true, true);
  }
}

// A point the reader or the breakup made on the copper names it as its
// real terminal: it must not go on naming a deleted one, nor copper that
// no longer lies under it.
void forget_as_real(term_typ* t, bool all) {
  if (!t->pnet) return;
  for (term_typ* p = t->pnet->first_term; p; p = p->pterm)
    if (p != t && p->real() == t && (all || !copper_holds(t, p->x, p->y))) {
      term_fields f = term_fields_of(p);
      f.real = nullptr;
      irtu_SetTermFieldsTo(p, f);
    }
}

}  // namespace

int delete_term_polygons(term_typ* t) {
  if (!t || !is_wiring_polygon(t) || !t->shape || locked_guide_ends_at(t)) return 0;
  net_typ* net = t->pnet;
  const int count = polygon_count(t);
  // Undo makes a deleted wire again at the head of its net: the order goes
  // back after, so that the net is written as it was.
  if (net) record_net_wire_order({ptr_to_undo_id(net)});
  move_wire_ends_off(t, true);
  forget_as_real(t, true);
  // Undone after the terminal is made again: its protection word and marks.
  irtu_SetTermFields(t);
  irtu_remove_term_shapes(t, nullptr);
  irtu_DeleteWireTerminal(t, 0);
  if (net && net_typ::isSpecialNet(net)) {
    if (!net->first_term && !net->first_wire) irtu_DeleteUnassignedNet(net, 0);
  } else if (net) {
    net->flags &= ~breakup_flags::kBrokenUp;
    breakup_net(net, 1, false);
  }
  return count;
}

namespace {

// The shape that heads the polygon holding s: its first area piece, or s
// itself when s is a rectangle of its own.  Null when t does not hold s.
shape_typ* polygon_head(term_typ* t, const shape_typ* s) {
  shape_typ* head = nullptr;
  for (shape_typ* f = t->shape; f; f = f->next) {
    if (starts_polygon(f)) head = f;
    if (f == s) return head ? head : t->shape;
  }
  return nullptr;
}

// The last shape of the polygon that head heads: its last border, or head
// itself when it is a rectangle of its own.
shape_typ* polygon_last(shape_typ* head) {
  shape_typ* last = head;
  if (head->polygonShape())
    while (last->next && last->next->polygonShape() && !starts_polygon(last->next)) last = last->next;
  return last;
}

// The terminal of the keepout that owns the shape, when the keepout has a
// net of its own to go with it.
term_typ* keepout_owner(const shape_typ* s) {
  if (!s || !s->p_object || !is_keepout_owner_kind(s->objKind())) return nullptr;
  term_typ* t = s->term();
  return t->pnet ? t : nullptr;
}

// The run of the keepout's shapes that makes the area holding s: the
// polygon s is part of, or else the shapes round s that are no polygon
// (a rectangle, a circle, a path, or what a window cut left of one): those
// are one area that the reader gave as one.
bool keepout_area(term_typ* t, shape_typ* s, shape_typ** first, shape_typ** last) {
  if (s->polygonShape()) {
    shape_typ* head = polygon_head(t, s);
    if (!head) return false;
    *first = head, *last = polygon_last(head);
    return true;
  }
  shape_typ* start = nullptr;
  for (shape_typ* f = t->shape; f; f = f->next) {
    if (f->polygonShape()) {
      start = nullptr;
      continue;
    }
    if (!start) start = f;
    if (f != s) continue;
    shape_typ* end = f;
    while (end->next && !end->next->polygonShape()) end = end->next;
    *first = start, *last = end;
    return true;
  }
  return false;
}

// A keepout's area goes; the keepout goes with its last one.  A keepout of
// the design file that keeps other areas is changed, not deleted: a session
// written next must still carry what is left of it.
int delete_keepout_polygon(term_typ* t, shape_typ* s, bool redraw) {
  shape_typ* first = nullptr;
  shape_typ* last = nullptr;
  if (!keepout_area(t, s, &first, &last)) return 0;
  net_typ* net = t->pnet;
  placement_calls::MarkKeepoutDeleted(first);
  irtu_remove_term_shape_run(t, first, last);
  if (!t->shape) placement_calls::remove_keepout_net(net);
  else placement_calls::MarkKeepoutModified(t->shape);
  gui_update_listvar("keepout");
  if (redraw) repaint_view(2);
  return 1;
}

}  // namespace

bool is_wiring_polygon_shape(const shape_typ* s) {
  return s && s->p_object && s->objKind() == OBJ_TERM && is_wiring_polygon(s->term());
}

int delete_polygon_shape(shape_typ* s, bool redraw) {
  if (!s || !s->p_object) return 0;
  if (term_typ* k = keepout_owner(s)) return delete_keepout_polygon(k, s, redraw);
  if (s->objKind() != OBJ_TERM) return 0;
  term_typ* t = s->term();
  shape_typ* head = is_wiring_polygon(t) ? polygon_head(t, s) : nullptr;
  if (!head) return 0;
  if (polygon_count(t) == 1) {
    if (locked_guide_ends_at(t)) {
      emit_message("delTermWithLockedGuide", net_name(t->pnet));
      return 0;
    }
    const int deleted = delete_term_polygons(t);
    if (deleted > 0 && redraw) repaint_view(2);
    return deleted;
  }
  // One polygon of several: the terminal keeps the others, and the net's
  // connections are found again over the copper left.
  shape_typ* last = polygon_last(head);
  net_typ* net = t->pnet;
  if (net) record_net_wire_order({ptr_to_undo_id(net)});
  irtu_remove_term_shape_run(t, head, last);
  move_wire_ends_off(t, false);
  forget_as_real(t, false);
  irtu_TryResetTermXY(t);
  if (net && !net_typ::isSpecialNet(net)) {
    net->flags &= ~breakup_flags::kBrokenUp;
    breakup_net(net, 1, false);
  }
  if (redraw) repaint_view(2);
  return 1;
}

int edit_delete_polygon(const std::vector<shape_typ*>& picked, const char* command) {
  std::vector<shape_typ*> heads;
  bool refused = false;
  for (shape_typ* s : picked) {
    if (!s || !s->p_object) continue;
    term_typ* keepout = keepout_owner(s);
    if (!keepout && s->objKind() != OBJ_TERM) continue;
    term_typ* t = keepout ? keepout : s->term();
    if (!keepout && (!is_wiring_polygon(t) || has_fixed_shapes(t))) continue;
    if (t->fixed()) {
      if (!refused) emit_message("polyIsProtect");
      refused = true;
      continue;
    }
    // Each polygon once, however many of its pieces were picked.
    shape_typ* head = nullptr;
    shape_typ* last = nullptr;
    if (!keepout) head = polygon_head(t, s);
    else keepout_area(t, s, &head, &last);
    if (head && std::find(heads.begin(), heads.end(), head) == heads.end()) heads.push_back(head);
  }
  if (heads.empty()) {
    declare_undo_neutral();
    return 0;
  }
  undoable_scope scope(command ? command : "edit_delete_polygon");
  const recorded_breakups breakups;
  int deleted = 0;
  for (shape_typ* head : heads) deleted += delete_polygon_shape(head, false);
  scope.close(0);
  return deleted;
}

int delete_unprotected_polygons(net_typ* net, bool selected_only) {
  if (!net) return 0;
  std::vector<term_typ*> doomed;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!is_wiring_polygon(t) || (selected_only && !t->isSelected()) || has_fixed_shapes(t)) continue;
    if (t->fixed()) {
      if (count_limited_message(&poly_refusals, 5)) emit_message("polyWProtNoDelete", net_name(net));
      continue;
    }
    doomed.push_back(t);
  }
  // An emptied special net goes with its last terminal.
  int changed = 0;
  for (term_typ* t : doomed)
    if (delete_term_polygons(t) > 0) ++changed;
  return changed;
}

// -- forgetting --------------------------------------------------------------------------------------

void forget_nets(link_typ* nets, bool order_only) {
  for (link_typ* l = nets; l; l = l->next) {
    auto* net = static_cast<net_typ*>(l->item);
    if (!net) continue;
    get_net(net->name);
    if (!order_only && net->own_rule) {
      destroy_owning_rule(net->own_rule);
      net->own_rule = nullptr;
    }
    net->ordering = nullptr;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      w->fromto_rule = nullptr;
      w->own_rule = nullptr;
    }
    for (guide_typ* g : {net->first_guides, net->second_guides})
      for (; g; g = g->next) {
        g->rule_word = 0;
        g->fromto_rule = nullptr;
        g->group_rule = nullptr;
        remove_fromto_from_groups(g);
      }
    std::vector<term_typ*> virtual_pins;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->isVirtualMember()) virtual_pins.push_back(t);
    for (term_typ* t : virtual_pins) {
      t->kind_word &= ~term_kind::kVirtualMember;
      t->setFixedFlag(false);
      t->rebuildLinks();
      bool all_unrouted = true;
      for (link_typ* c = t->wireLinks(); c; c = c->next)
        if (live(static_cast<wire_typ*>(c->item)) && !static_cast<wire_typ*>(c->item)->isUnrouted()) all_unrouted = false;
      if (!all_unrouted) continue;
      std::vector<wire_typ*> wires;
      for (link_typ* c = t->wireLinks(); c; c = c->next)
        if (live(static_cast<wire_typ*>(c->item))) wires.push_back(static_cast<wire_typ*>(c->item));
      for (wire_typ* w : wires) unlink_wire_from_guides(w, 2);
      prune_net_wires(net);
      del_term(t, false, true);
    }
    net->flags &= ~net_flags::kDeleteProcessed;
    breakup_net(net, 0, false);
  }
  gui_set_variable("active_net", "", nullptr, 2);
  gui_update_listvar("net");
  repaint_view(2);
}
