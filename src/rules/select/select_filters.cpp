/*
 * Turns a selection criterion such as a layer, via, class, group, bundle, length rule, shield or
 * geometric filter into changes of the selection state. The entry points walk the database lists,
 * pass over deleted wires, hand what matches to a selection primitive together with the mode, and
 * mostly report by message. Wires usually go through select_wire_and_ends, so that their terminals
 * are treated with them. Interface lists are marked by position, and the index helpers recompute
 * that position from the database order on each call. Layers differ from the rest: selecting one
 * changes the bit that permits routing on it.
 */
#include "rules/select/select_filters.h"

#include "rules/constraints.h"
#include "rules/method_rules.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_chains.h"
#include "runtime/display_hooks.h"
#include "database/interactive/irt_state.h"
#include "runtime/assertions.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/wildcard.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

// Layers are selected for routing unless this bit is set.
// A via type that may not be used (flag byte bit 6).
constexpr uint8_t kViaUnusable = 1u << 6;

// Refuses null as well as deleted wires, so a link's item can be passed straight in after its
// cast.
bool filter_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }
// Toggle mode is reported as "Select", because SELECT_OFF alone gives the other word.
const char* word_of(int mode) { return mode == SELECT_OFF ? "Unselect" : "Select"; }

// Whether the name matches the pattern: a wildcard pattern as a regular
// expression, any other by equality.
class name_pattern {
 public:
  // A null pattern becomes empty text. Without case sensitivity the pattern is lowered here once
  // and each name in matches(), so "Clk*" finds "CLK1" by comparing "clk*" with "clk1". The
  // expression text is released as soon as it is compiled; the compiled program is kept until the
  // destructor.
  name_pattern(const char* pattern, bool case_sensitive) : text_(pattern ? pattern : ""), case_(case_sensitive) {
    if (!case_) lower(text_);
    if (has_wildcard(text_.c_str(), -1)) {
      int trailing = 0;
      char* expression = wildcard_to_regexp(text_.c_str(), &trailing);
      program_ = regexp_compile(expression);
      free_string(expression);
    }
  }
  ~name_pattern() {
    if (program_) regexp_free(program_);
  }
  // The object owns program_ and frees it in its destructor, so a copy would free the same program
  // twice.
  name_pattern(const name_pattern&) = delete;
  name_pattern& operator=(const name_pattern&) = delete;
  bool matches(const char* name) const {
    std::string n = name ? name : "";
    if (!case_) lower(n);
    // Without a compiled program the comparison is plain equality on the whole name. With one,
    // only a result of exactly 1 counts as a match.
    return program_ ? regexp_execute(program_, n.c_str()) == 1 : n == text_;
  }

 private:
  static void lower(std::string& s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string text_;
  bool case_;
  regexp_program* program_ = nullptr;
};

// Layer numbers run from 1 to design_layer_count inclusive, and numbers without a record are
// skipped. With "all" the pattern is ignored, so it may be null. The result is in ascending layer
// order.
std::vector<layer_typ*> layers_matching(const char* pattern, bool all) {
  std::vector<layer_typ*> out;
  name_pattern p(pattern, names_case_sensitive);
  for (int z = 1; z <= design_layer_count; ++z)
    if (layer_typ* l = layer_record(z); l && (all || p.matches(l->name))) out.push_back(l);
  return out;
}

// The index of a layer in the list "layer": the layers with a list flag.
int layer_list_index(const layer_typ* layer) {
  // The index counts listed layers only and is not the layer number. If layers 1, 3 and 4 carry a
  // list flag and 2 does not, layer 4 has index 2, and layer 2 gets -1.
  int index = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    if (!l || !(l->flags & (layer_flags::kFlag0 | layer_flags::kFlag1))) continue;
    if (l == layer) return index;
    ++index;
  }
  return -1;
}

void mark_list(const char* list, int index, bool on) {
  // The index helpers return -1 for something that is not in the list; dropping it here spares the
  // callers a check of their own.
  if (index >= 0) gui_listvar_set_attribute(list, "select", index, on);
}

// Recounts from the routing bits instead of adjusting the old count, so it must run after the bits
// have been changed. Layer 1 is the top and design_layer_count the bottom. A missing layer record
// counts as unselected.
void publish_layer_counts() {
  int selected = 0;
  for (int z = 1; z <= design_layer_count; ++z)
    if (layer_selected_for_routing(layer_record(z))) ++selected;
  gui_set_variable_int("sel_signal_layers", selected);
  gui_set_variable_int("top_layer_sel", layer_selected_for_routing(layer_record(1)) ? 1 : 0);
  gui_set_variable_int("bottom_layer_sel", layer_selected_for_routing(layer_record(design_layer_count)) ? 1 : 0);
}

void select_wire_and_ends(wire_typ* w, int mode) {
  set_wire_selection(w, mode, true);
  wire_terminals_follow(w, true);
}

// A group's connections: every linked wire of their paths.
void select_group(fromto_group_typ* g, int mode) {
  // Goes from member to from-to to the wires on its path. A member without a from-to contributes
  // nothing, and path wires that are deleted or have no net are passed over.
  for (link_typ* l = g->members; l; l = l->next) {
    const auto* m = static_cast<const group_member_typ*>(l->item);
    guide_typ* guide = m ? m->fromto : nullptr;
    for (link_typ* p = guide ? guide->path : nullptr; p; p = p->next) {
      auto* w = static_cast<wire_typ*>(p->item);
      if (filter_live(w) && w->net()) select_wire_and_ends(w, mode);
    }
  }
  // The group's own mark is set for SELECT_ON alone; any other mode, toggle included, clears it.
  if (mode == SELECT_ON) g->flags |= group_flag_bits::kSelected;
  else g->flags &= ~group_flag_bits::kSelected;
}

// The position counts every class in the chain, starting at 0; -1 means the class is not in the
// chain.
int class_list_index(const net_class_typ* c) {
  int i = 0;
  for (net_class_typ* x = first_class(); x; x = x->next, ++i)
    if (x == c) return i;
  return -1;
}

// Unnamed groups do not advance the index. With the chain A, unnamed, B, bundle B is at position
// 1, and the unnamed group itself yields -1.
int bundle_list_index(const dp_group_typ* g) {
  int i = 0;
  for (dp_group_typ* x = dp_first_group(); x; x = x->next)
    if (dp_group_named(x)) {
      if (x == g) return i;
      ++i;
    }
  return -1;
}

// Marks a pair member selected or not (mode 2 leaves it) and selects its
// paired connections; the number of wires touched.  The net's mark goes
// through the undoable primitives like every selection mark, so that undo
// gives it back with the wires.
int select_pair_member(net_typ* n, int mode) {
  int index = net_list_index(n);
  if (mode == SELECT_ON) {
    irtu_SelectNet(n);
    // A net that is not in the list has a negative index. Its selection mark still changes; only
    // the list update is left out.
    if (index >= 0) irtu_GuiListvarAddSelectIndices("net", "select", &index, 1);
  } else if (mode == SELECT_OFF) {
    irtu_UnselectNet(n);
    if (index >= 0) irtu_GuiListvarRemoveSelectIndices("net", "select", &index, 1);
  }
  // The wires receive the mode in every case, toggle included, although the net's mark is left
  // alone for toggle. The count covers the live paired wires handed over, whether or not their
  // state really changed.
  int touched = 0;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (filter_live(w) && dp_conn_paired(w)) select_wire_and_ends(w, mode), ++touched;
  return touched;
}

bool is_polygon_term(const term_typ* t) { return t->isWiringPolygon() && t->zlo > 0; }

// Closed segments AB and CD meet if they cross or touch. The arguments are 64 bits wide because
// products of coordinate differences soon exceed 32 bits.
bool segments_meet(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy, int64_t dx, int64_t dy) {
  auto side = [](int64_t px, int64_t py, int64_t qx, int64_t qy, int64_t rx, int64_t ry) {
    // The sign of the cross product tells on which side of the line PQ the point R lies: 1 or -1
    // for the two sides, 0 for a point on the line. Reducing it to a sign keeps the products of
    // two sides small.
    const int64_t v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
    return (v > 0) - (v < 0);
  };
  // Only a bounding box test, so it proves that R lies on the segment only when side() has already
  // given 0.
  auto on = [](int64_t px, int64_t py, int64_t qx, int64_t qy, int64_t rx, int64_t ry) {
    return std::min(px, qx) <= rx && rx <= std::max(px, qx) && std::min(py, qy) <= ry && ry <= std::max(py, qy);
  };
  const int d1 = side(cx, cy, dx, dy, ax, ay), d2 = side(cx, cy, dx, dy, bx, by);
  const int d3 = side(ax, ay, bx, by, cx, cy), d4 = side(ax, ay, bx, by, dx, dy);
  // A proper crossing has the ends of each segment on opposite sides of the other. For
  // (0,0)-(10,10) against (0,10)-(10,0) the sides are -1, 1, 1, -1, both products are -1, and the
  // segments cross.
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  // Touching ends and collinear overlap give a side of 0, which the strict test above rejects. An
  // end on the other's line then counts only if it also lies within that segment's extent.
  return (d1 == 0 && on(cx, cy, dx, dy, ax, ay)) || (d2 == 0 && on(cx, cy, dx, dy, bx, by)) ||
         (d3 == 0 && on(ax, ay, bx, by, cx, cy)) || (d4 == 0 && on(ax, ay, bx, by, dx, dy));
}

}  // namespace

// Selection is the layer's routing-allowed bit itself, the one the maze and
// the passes read, so an unselected layer takes no new wiring.
bool layer_selected_for_routing(const layer_typ* l) { return l && l->route.routing; }
bool via_usable(const term_typ* v) { return v && !(v->flag_byte & kViaUnusable); }
// The stored bit has the opposite sense, so "usable" is negated: a cleared bit means the via may
// be used.
void set_via_usable(term_typ* v, bool usable) {
  if (v) v->setFlagBit(kViaUnusable, !usable);
}

// -- layers and vias ----------------------------------------------------------------------------

int select_layers(const char* pattern, int mode, bool all) {
  // Any mode other than SELECT_ON unselects, toggle included. A pattern that matches nothing gives
  // a message and 1; with "all" an empty layer set is not an error.
  const std::vector<layer_typ*> layers = layers_matching(pattern, all);
  if (layers.empty() && !all) {
    emit_message("layerNotFound", pattern ? pattern : "");
    return 1;
  }
  const bool select = mode == SELECT_ON;
  if (!select) {
    // Warns about layers going out of use while they are one of the two current layers z1 and z2
    // or the layer of the interactive route. This has to precede the loop below, because it
    // reports only layers whose routing bit is still set.
    const irt_global_state& g = irt_globals();
    std::string names;
    for (layer_typ* l : layers)
      if (layer_selected_for_routing(l) && (l->index == g.z1 || l->index == g.z2 || (irt_state_p && l->index == irt_state_p->layer)))
        names += (names.empty() ? "" : " ") + std::string(l->name);
    if (!names.empty()) emit_message("unselectedLayer", names.c_str());
  }
  for (layer_typ* l : layers) {
    l->route.routing = select;
    mark_list("layer", layer_list_index(l), select);
    // The direction variable is named after the layer, so layer "M2" uses "M2_direction". It holds
    // the layer's direction while selected and "0" otherwise.
    const std::string variable = std::string(l->name) + "_direction";
    gui_set_variable(variable.c_str(), select ? std::to_string(l->direction).c_str() : "0", nullptr, 2);
  }
  publish_layer_counts();
  return 0;
}

// Handles routed wires only, since an unrouted connection is not wiring on the layer. Here too any
// mode but SELECT_ON unselects. Each changed wire is drawn again at once.
int select_layer_wires(const char* pattern, int mode) {
  const std::vector<layer_typ*> layers = layers_matching(pattern, false);
  if (layers.empty()) {
    emit_message("layerNotFound", pattern ? pattern : "");
    return 1;
  }
  for (layer_typ* l : layers)
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!filter_live(w) || w->isUnrouted() || w->layer != l->index) continue;
        if (mode == SELECT_ON) irtu_SelectWire(w, true);
        else irtu_UnselectWire(w, true);
        draw_connection(w);
      }
  return 0;
}

int select_vias(const char* pattern, int mode, bool all) {
  name_pattern p(pattern, names_case_sensitive);
  std::vector<term_typ*> vias;
  int index = 0;
  std::vector<int> indexes;
  // The index advances for every via definition, matching or not, so that it stays the position in
  // the full list. The vectors vias and indexes grow together and are read in parallel below.
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list, ++index)
    if (all || p.matches(v->name())) vias.push_back(v), indexes.push_back(index);
  if (vias.empty()) {
    if (!all) emit_message("viaNotFound", pattern ? pattern : "");
    return 1;
  }
  for (size_t i = 0; i < vias.size(); ++i) {
    // An unusable via stays unselected even when selection is asked for, and both its flag and its
    // list entry are then switched off.
    const bool on = mode == SELECT_ON && via_usable(vias[i]);
    vias[i]->setSelectedFlag(on);
    mark_list("via", indexes[i], on);
  }
  return 0;
}

// -- classes, groups and group sets --------------------------------------------------------------

int select_class(net_class_typ* net_class, const char* pattern, int mode) {
  // A class passed in wins and the pattern is not looked at. Otherwise the pattern may match
  // several classes, and case is ignored whatever names_case_sensitive says.
  std::vector<net_class_typ*> classes;
  if (net_class) {
    classes.push_back(net_class);
  } else {
    name_pattern p(pattern, false);
    for (net_class_typ* c = first_class(); c; c = c->next)
      if (p.matches(c->name)) classes.push_back(c);
    if (classes.empty()) {
      emit_message("unknownObjectType", "class", pattern ? pattern : "");
      return 1;
    }
  }
  for (net_class_typ* c : classes) {
    mark_list("class", class_list_index(c), mode != SELECT_OFF);
    for (link_typ* l = c->nets; l; l = l->next)
      select_nets_by_kind(static_cast<net_typ*>(l->item), nullptr, mode, SELECT_ONE_NET);
  }
  return 0;
}

int select_groups(const char* name, int mode, bool all) {
  name_pattern p(name, names_case_sensitive);
  int found = 0;
  for (fromto_group_typ* g = first_fromto_group(); g; g = g->next) {
    // With "all", groups with a bit of kKindMask are left out. A search by name does not test the
    // kind, so such a group can still be selected by its name.
    if (all ? (g->flags & group_flag_bits::kKindMask) != 0 : !p.matches(g->name)) continue;
    select_group(g, mode);
    ++found;
  }
  if (!found && !all) emit_message("groupNotFound", name ? name : "");
  if (all) repaint_view(2);
  return found ? 0 : 1;
}

// Selects the groups of each matching set without testing their kind, unlike select_groups with
// "all". Names match regardless of case. The result is 1 if no set was found; the message appears
// only for a search by name.
int select_group_sets(const char* name, int mode, bool all) {
  name_pattern p(name, false);
  int found = 0;
  for (group_set_typ* s = first_group_set(); s; s = s->next) {
    if (!all && !p.matches(s->name)) continue;
    for (link_typ* l = s->groups; l; l = l->next) select_group(static_cast<fromto_group_typ*>(l->item), mode);
    ++found;
  }
  if (!found && !all) emit_message("groupSetNotFound", name ? name : "");
  if (all) repaint_view(2);
  return found ? 0 : 1;
}

// -- bundles and pairs -------------------------------------------------------------------------------

int select_bundle(dp_group_typ* bundle, const char* name, int mode, bool by_name) {
  // With by_name the bundle argument is replaced by the result of the lookup; otherwise it must be
  // given, and null ends in a message.
  if (by_name) {
    bundle = dp_find_group_by_name(name);
    if (!bundle) {
      emit_message("bundleNotFound", name ? name : "");
      return 0;
    }
  }
  if (!bundle) {
    emit_message("noBundleSel");
    return 0;
  }
  mark_list("bundles", bundle_list_index(bundle), mode != SELECT_OFF);
  int touched = 0;
  for (int i = 0; i < bundle->member_count; ++i)
    if (net_typ* n = bundle->members[i]) touched += select_pair_member(n, mode);
  gui_update_listvar("net");
  if (touched == 0) {
    emit_message("noBundleSel");
    return 0;
  }
  // The name shown is the one passed in, then the bundle's own, then empty text, so a null never
  // reaches the message.
  emit_message_limited(5, "selectBundle", name ? name : bundle->name ? bundle->name : "", word_of(mode));
  return 1;
}

int select_all_bundles(int mode) {
  bool any = false;
  // Passing no name makes select_bundle report each bundle under its own name. The view is
  // repainted once after the loop, not once for each bundle.
  for (dp_group_typ* g = dp_first_group(); g; g = g->next)
    if (dp_group_named(g)) select_bundle(g, nullptr, mode, false), any = true;
  if (any) repaint_view(2);
  return 0;
}

int select_balanced_pairs(int mode) {
  int touched = 0;
  // Paired nets in a named group are left out here; those are reached through the bundle
  // functions.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (dp_net_paired(n) && !dp_net_group_named(n)) touched += select_pair_member(n, mode);
  gui_update_listvar("net");
  gui_update_listvar("net_pair");
  // If no net is remembered as last selected, the first one in net order with the selected flag
  // takes its place. A remembered net is left as it is.
  if (!last_selected_net)
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (n->flags & net_flags::kSelected) {
        last_selected_net = n;
        break;
      }
  if (touched == 0) {
    emit_message("noPairSel");
    return 0;
  }
  emit_message("allStuffAction", "Balanced Pairs", word_of(mode));
  repaint_view(2);
  return 0;
}

// -- rules -----------------------------------------------------------------------------------------------

// A net whose own rule carries method rules, or whose leading from-tos with
// rules carry them, is taken whole; otherwise only its wires that stand in a
// length constraint, with their terminals.
int select_length_rule_nets(int mode) {
  bool any = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool whole = hs_rule_list_of(n->own_rule) != nullptr;
    for (const guide_typ* g = n->first_guides; g && g->own_rule && !whole; g = g->next)
      whole = hs_rule_list_of(g->own_rule) != nullptr;
    if (whole) {
      // A net taken whole skips the wire loop below, so its constrained wires are not handled a
      // second time.
      select_net(n, mode, false, true, true);
      any = true;
      continue;
    }
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (filter_live(w) && wire_constraint_mark_bits(w)) {
        select_wire_and_ends(w, mode);
        any = true;
      }
  }
  if (any) {
    emit_message("allStuffAction", "Routing with Length Rules", word_of(mode));
    repaint_view(2);
  } else {
    emit_message("noLenRule");
  }
  refresh_selected_net_lists();
  return 0;
}

// The own rule decides as soon as its level is not 0. Own 1 with class 2 gives false, own 0 with
// class 2 gives true, and own 2 gives true without a look at the class. A missing rule counts as
// 0.
bool net_asks_for_shield(const net_typ* net) {
  if (!net) return false;
  // A level of 1 in the net's own rule switches shielding off whatever its
  // class asks; 0 leaves the choice to the class.
  const int own = net->own_rule ? net->own_rule->shield : 0;
  if (own != 0) return own > 1;
  return net->class_rule && net->class_rule->shield > 1;
}

int select_shield_nets(int mode) {
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (net_asks_for_shield(n)) select_nets_by_kind(n, nullptr, mode, SELECT_ONE_NET), ++count;
  if (count) emit_message("allStuffAction", "Shield Nets", word_of(mode));
  return 0;
}

int select_length_error_nets(int mode) {
  constexpr uint16_t kLengthError = kWireLengthErrorAttr;
  std::vector<net_typ*> nets;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!filter_live(w) || !(w->attributes & kLengthError)) continue;
      select_wire_and_ends(w, mode);
      // The nets are gathered once each and handled after the walk, so three faulty wires in one
      // net still lead to a single select_net call for it.
      if (std::find(nets.begin(), nets.end(), n) == nets.end()) nets.push_back(n);
    }
  for (net_typ* n : nets) select_net(n, mode, false, true, true);
  if (nets.empty()) emit_message("noLenRule");
  else emit_message("allStuffAction", "Routing with Length Errors", word_of(mode));
  refresh_selected_net_lists();
  return 0;
}

// -- shields ---------------------------------------------------------------------------------------------

int select_shield_tie_downs(const char* net_name_pattern, int mode, bool shields, bool unrouted, bool routed) {
  // A null name is reported as an unexpected condition, an empty one as a missing name. Both
  // return 0, as do the cases without a matching net or shield.
  if (!net_name_pattern) {
    report_unexpected_condition("zor_select", __LINE__, "!net_name");
    return 0;
  }
  if (!*net_name_pattern) {
    emit_message("missingNetName");
    return 0;
  }
  std::vector<net_typ*> nets = nets_matching(net_name_pattern);
  // Special nets are searched only if no ordinary net matches, so one pattern never mixes the two
  // kinds.
  if (nets.empty()) nets = special_nets_matching(net_name_pattern);
  if (nets.empty()) {
    emit_message("netNotFound", net_name_pattern);
    return 0;
  }
  // The shield nets of the matched nets' shielded wires, with their shield
  // wires marked.
  std::vector<net_typ*> shield_nets;
  for (net_typ* n : nets)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!filter_live(w) || w->shieldKind() != InnerWire || !w->shield_list) continue;
      for (link_typ* l = w->shield_list; l; l = l->next) {
        auto* s = static_cast<wire_typ*>(l->item);
        net_typ* sn = s ? s->net() : nullptr;
        if (!sn) continue;
        // Old marks are cleared the first time a shield net is met, before the current wire's
        // marks are set. Clearing again for a later inner wire with the same shield net would wipe
        // the marks its predecessors had just set.
        if (std::find(shield_nets.begin(), shield_nets.end(), sn) == shield_nets.end()) {
          shield_nets.push_back(sn);
          clear_tie_down_marks(sn);
        }
      }
      set_tie_down_marks(w);
    }
  if (shield_nets.empty()) {
    emit_message("noShieldsFound");
    return 0;
  }
  int wires = 0, vias = 0;
  std::vector<term_typ*> counted;
  for (net_typ* sn : shield_nets) {
    if (unrouted || routed) mark_shield_tie_downs(sn, true);
    for (wire_typ* w = sn->first_wire; w; w = w->next_in_net) {
      if (!filter_live(w) || !has_tie_down_mark(w)) continue;
      const bool shield_wire = w->shieldKind() == ShieldLoop;
      bool take = false;
      // A shield wire is governed by "shields" alone. Any other marked wire is a tie-down and
      // follows the switch for unrouted or routed ones.
      if (shield_wire) take = shields;
      else take = w->isUnrouted() ? unrouted : routed;
      if (take) {
        set_wire_selection(w, mode, true);
        wire_terminals_follow(w, true);
        ++wires;
        continue;
      }
      // With routed tie-downs wanted but shield wires not, the vias at the ends of a shield wire
      // are selected on their own. The list of counted vias ensures that a via shared by two
      // shield wires is selected and counted once; a second toggle would otherwise undo the first.
      if (shield_wire && routed)
        for (term_typ* t : {w->from, w->to}) {
          if (!t || !t->isVia() || std::find(counted.begin(), counted.end(), t) != counted.end()) continue;
          set_term_selection(mode, t, true);
          counted.push_back(t);
          ++vias;
        }
    }
  }
  const std::string n = std::to_string(wires), v = std::to_string(vias);
  const bool on = mode != SELECT_OFF;
  if (shield_nets.size() == 1) {
    const char* name = net_name(shield_nets[0]);
    if (vias) emit_message(on ? "tieDownWiresAndViasSelectedInNet" : "tieDownWiresAndViasUnselectedInNet", n.c_str(), v.c_str(), name);
    else emit_message(on ? "tieDownWiresSelectedInNet" : "tieDownWiresUnselectedInNet", n.c_str(), name);
  } else if (vias) {
    emit_message(on ? "tieDownWiresAndViasSelectedInManyNets" : "tieDownWiresAndViasUnselectedInManyNets", n.c_str(),
                 v.c_str());
  } else {
    emit_message(on ? "tieDownWiresSelectedInManyNets" : "tieDownWiresUnselectedInManyNets", n.c_str());
  }
  return wires + vias;
}

// -- polygon wires and IO ports ------------------------------------------------------------------------

int select_port_terminals(int mode, int which, const int32_t* area) {
  int handled = 0;
  for (net_typ* list : {net_typ::firstNet(), first_special_net()})
    for (net_typ* n = list; n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        if (!is_polygon_term(t)) continue;
        const bool io_port = (t->flags2 & term_flags2::kPort) != 0;
        // A value of 1 drops the IO ports and 2 drops the other polygon terminals; with 3 neither
        // test applies.
        if ((which == 1 && io_port) || (which == 2 && !io_port)) continue;
        if (area) {
          int32_t xlo, ylo, xhi, yhi;
          t->bbox(&xlo, &ylo, &xhi, &yhi);
          // A box that merely touches the area counts, since only strict separation rejects it.
          // The area must be given low corner first: its bounds are not sorted here.
          if (xhi < area[0] || xlo > area[2] || yhi < area[1] || ylo > area[3]) continue;
        }
        set_term_selection(mode, t, true);
        redraw_terminal(t);
        ++handled;
      }
  return handled;
}

// -- filtered unroutes ----------------------------------------------------------------------------------

bool unroute_passes(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const unroute_filters& f) {
  // The filters are combined with "and": each one that is switched on can reject the connection.
  // Horizontal and vertical connections get their angle directly, which also avoids a division by
  // zero for equal x values. Negative angles are raised by 180, as a connection has no direction.
  if (f.degree_lo >= 0) {
    int angle = 0;
    if (y1 == y2) angle = 0;
    else if (x1 == x2) angle = 90;
    else {
      angle = static_cast<int>(std::atan(static_cast<double>(y1 - y2) / static_cast<double>(x1 - x2)) *
                               57.29564553093965);
      if (angle < 0) angle += 180;
    }
    // The second test lets the range reach beyond 180. A horizontal connection has angle 0, so for
    // a range of 170 to 190 the first test fails, but 0 + 180 = 180 lies inside and it passes.
    const bool in = (angle >= f.degree_lo && angle <= f.degree_hi) ||
                    (angle + 180 >= f.degree_lo && angle + 180 <= f.degree_hi);
    if (!in) return false;
  }
  if (f.length_min >= 0) {
    // Subtracting in double avoids the integer overflow that far apart 32-bit coordinates would
    // cause. Both limits are inclusive.
    const double d = std::hypot(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
    if (d < f.length_min || d > f.length_max) return false;
  }
  auto in_box = [](int32_t x, int32_t y, const int32_t b[4]) {
    return x >= std::min(b[0], b[2]) && x <= std::max(b[0], b[2]) && y >= std::min(b[1], b[3]) &&
           y <= std::max(b[1], b[3]);
  };
  // INT32_MAX in the first entry means the filter is off. Otherwise both ends must lie in the box,
  // edges included; its corners may come in any order.
  if (f.area[0] != INT32_MAX && !(in_box(x1, y1, f.area) && in_box(x2, y2, f.area))) return false;
  if (f.cross[0] != INT32_MAX) {
    const int32_t* b = f.cross;
    if (x1 == x2 && y1 == y2) return in_box(x1, y1, b);
    // A box without width or height is a single line, so one segment test is enough.
    if (b[0] == b[2] || b[1] == b[3]) return segments_meet(x1, y1, x2, y2, b[0], b[1], b[2], b[3]);
    const int32_t xl = std::min(b[0], b[2]), xh = std::max(b[0], b[2]);
    const int32_t yl = std::min(b[1], b[3]), yh = std::max(b[1], b[3]);
    // The connection must meet one of the four edges. With the box (0,0)-(100,100), a connection
    // from (50,50) to (150,50) passes through the right edge, while (10,10)-(20,20) touches no
    // edge and is rejected.
    return segments_meet(x1, y1, x2, y2, xl, yl, xh, yl) || segments_meet(x1, y1, x2, y2, xh, yl, xh, yh) ||
           segments_meet(x1, y1, x2, y2, xh, yh, xl, yh) || segments_meet(x1, y1, x2, y2, xl, yh, xl, yl);
  }
  return true;
}

// The filters see the straight line between the two terminals' positions, so an unrouted
// connection lacking either terminal is skipped before its coordinates are read.
int select_filtered_unroutes(int mode, const unroute_filters& filters) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!filter_live(w) || !w->isUnrouted() || !w->from || !w->to) continue;
      if (!unroute_passes(w->from->x, w->from->y, w->to->x, w->to->y, filters)) continue;
      set_wire_selection(w, mode, true);
      wire_terminals_follow(w, true);
    }
  return 0;
}
