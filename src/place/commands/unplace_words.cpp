// "unplace [selected | all | stack | component NAME ... | clusters |
// capacitor | resistor | discrete | small]": takes components off the board
// to the parking area beside it, or stacks them at one point below and left
// of the board.  Locked components stay where they are, except that a stack
// gathers them too.  The whole command is one undo step.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/keywords.h"
#include "database/net.h"
#include "database/term.h"
#include "undo/undo_ids.h"
#include "database/wire.h"
#include "database/placement/place_data.h"
#include "geometry/box.h"
#include "place/commands/place_command_words.h"
#include "place/commands/parking.h"
#include "place/commands/place_ops.h"
#include "place/commands/undo_place.h"
#include "place/engine/place_engine_state.h"
#include "place/model/analysis_views.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_checks.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "selection/protection.h"
#include "selection/selection.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undoable_scope.h"

namespace {

enum unplace_kind_code {
  kSelected = 0,
  kNamed = 1,
  kAll = 2,
  kStack = 3,
  kCapacitors = 5,
  kDiscretes = 6,
  kSmall = 7,
  kClusters = 8,
  kResistors = 9,
};

// Whether the component's box meets the board's (edges touching count).
bool overlaps_board(const place_typ* c) {
  box_typ b;
  if (!plc_component_body_box(c, b)) return false;
  const design_box board = pcb_boundary_box();
  return b.xlo <= board.xhi && b.xhi >= board.xlo && b.ylo <= board.yhi && b.yhi >= board.ylo;
}

bool unplace_has_category(const place_typ* c, uint8_t category) {
  return c->electrical && (c->electrical->type & category) != 0;
}


const place_fp_typ* unplace_fp_of(const place_typ* c) { return component_fp_if_any(c); }

bool unplace_in_super(const place_typ* c) {
  const place_fp_typ* fp = unplace_fp_of(c);
  return fp && !fp->super_cluster.empty();
}

bool unplace_in_any_cluster(const place_typ* c) {
  const place_fp_typ* fp = unplace_fp_of(c);
  return fp && (!fp->floor_plan_clusters.empty() || !fp->super_cluster.empty() || !fp->piggy_back_clusters.empty());
}

bool some_selected_unlocked_on_board() {
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected() && !plc_component_locked(c) && overlaps_board(c)) return true;
  return false;
}

// Copper on one of the component's pins: a wire with shapes, not a mere
// connection.
bool carries_wiring(const place_typ* c) {
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (w && w->state() != WIRE_DELETED && !w->isUnrouted()) return true;
    }
  return false;
}

bool any_carries_wiring(const std::vector<place_typ*>& which) {
  for (const place_typ* c : which)
    if (carries_wiring(c)) return true;
  return false;
}

bool marks_for_deletion(wire_typ* w, void*) {
  if (w->state() != WIRE_DELETED && !w->isUnrouted() && !w->fixed()) set_wire_delete_mark(w, true);
  return false;
}

// Deletes the wiring that leaves the components' pins: each wire on a pin
// and those that go on from it through plain points, protected wires
// left.  The nets' own deletion takes the debris and makes the
// connections again.
void delete_component_wiring(const std::vector<place_typ*>& which) {
  std::vector<net_typ*> nets;
  for (place_typ* c : which)
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      bool marked = false;
      for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (!w || w->state() == WIRE_DELETED || w->isUnrouted() || w->fixed()) continue;
        apply_along_run(w, marks_for_deletion, nullptr, true);
        marked = true;
      }
      if (marked && t->pnet && std::find(nets.begin(), nets.end(), t->pnet) == nets.end()) nets.push_back(t->pnet);
    }
  // Undo gives back the wires in their nets' order and exactly the
  // connections the nets had.
  std::vector<uint32_t> ids;
  for (net_typ* n : nets) ids.push_back(ptr_to_undo_id(n));
  record_net_wire_order(ids);
  const recorded_breakups breakups;
  for (net_typ* n : nets) n->flags &= ~net_flags::kDeleteProcessed;
  for (net_typ* n : nets) delete_net_wiring(n, 3);
  for (net_typ* n : nets)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) set_wire_delete_mark(w, false);
}

}  // namespace

bool plc_ask_unplace_wired(const std::vector<place_typ*>& which) {
  if (!any_carries_wiring(which)) return false;
  if (confirm_message("okToDelAllWiresUnplaceAllComp") != 0) return true;
  delete_component_wiring(which);
  return true;
}

namespace {

class unplacer {
 public:
  // After a no to the wiring question the wired components stay.  The
  // first component parked starts the columns again, except for a list of
  // names, which goes on from the last run's.
  unplacer(bool keep_wired, int kind)
      : keep_wired_(keep_wired), park_kind_(park_kind_of(kind)), restart_(kind != kNamed) {}

  // Parks the component, once, unless it is locked or keeps its wiring.
  void park(place_typ* c) {
    if (plc_component_locked(c) || (keep_wired_ && carries_wiring(c)) || !done_.insert(c).second) return;
    record_plc_place_comp(c, true);
    if (plc_park_component(c, restart_, park_kind_)) restart_ = false;
  }

  // A component of a floor-plan cluster goes with the members of its first
  // such cluster, else one of another cluster with that cluster's members.
  void park_with_group(place_typ* c) {
    const place_fp_typ* fp = unplace_fp_of(c);
    const std::string* group = nullptr;
    if (fp && !fp->floor_plan_clusters.empty()) group = &fp->floor_plan_clusters.front();
    else if (fp && !fp->piggy_back_clusters.empty()) group = &fp->piggy_back_clusters.front();
    park(c);
    if (!group) return;
    if (const macro_typ* m = find_cluster(group->c_str()))
      for (place_typ* member : plc_cluster_members(*m)) park(member);
  }

  // Selected (kind 0), all (2) or clustered (8) components on the board.
  // Later passes take what an earlier one left on the board; the second
  // passes over the small components, which the third then takes.
  void park_on_board(int kind) {
    const int passes = kind == kClusters ? 1 : 3;
    for (int pass = 1; pass <= passes; ++pass)
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
        if (plc_component_locked(c) || done_.count(c) || !overlaps_board(c)) continue;
        if (kind == kSelected && !c->isSelected()) continue;
        if (kind == kClusters && !unplace_in_any_cluster(c)) continue;
        if (pass == 2 && unplace_has_category(c, elec_type::kSmall)) continue;
        if (pass == 1 && kind != kSelected) park_with_group(c);
        else park(c);
      }
  }

  void park_category(uint8_t category) {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (!plc_component_locked(c) && overlaps_board(c) && !unplace_in_super(c) && unplace_has_category(c, category)) park(c);
  }

  // Every component on the board, and every locked one, goes to the front
  // at one point an eighth of the way from the board's lower left corner
  // toward the design boundary's, keeping its rotation and mirror.
  void stack() const {
    const design_box board = pcb_boundary_box();
    const int32_t x = board.xlo + (design_bounds.xlo - board.xlo) / 8;
    const int32_t y = board.ylo + (design_bounds.ylo - board.ylo) / 8;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if ((plc_component_locked(c) || overlaps_board(c)) && !(keep_wired_ && carries_wiring(c)))
        plc_undoable_place_comp(c, x, y, c->rotation * 0.01, 0, c->mirror);
  }

 private:
  static int park_kind_of(int kind) {
    switch (kind) {
      case kCapacitors: return kParkCapacitors;
      case kDiscretes: return kParkDiscretes;
      case kSmall: return kParkSmall;
      case kResistors: return kParkResistors;
      default: return kParkListed;
    }
  }

  bool keep_wired_ = false;
  int park_kind_ = kParkListed;
  bool restart_ = true;
  std::set<place_typ*> done_;
};

// "component NAME ...": names or wildcard patterns to the end of the
// statement.  A name that matches nothing unplaces nothing at all.
bool read_unplace_names(std::vector<place_typ*>* which) {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    link_typ* found = match_names_wild(
        token, place_typ::firstPlace(), [](void* c) -> void* { return static_cast<place_typ*>(c)->next; },
        [](void* c) { return static_cast<place_typ*>(c)->name(); }, false, nullptr);
    if (!found) {
      emit_message("compNotFound", token);
      plc_pass_over_statement();
      return false;
    }
    for (link_typ* l = found; l; l = l->next) which->push_back(static_cast<place_typ*>(l->item));
    free_links(found);
  }
  return true;
}

struct unplace_category_word {
  const char* word;
  int shortest;
  int kind;
  uint8_t category;
  const char* none;  // reported when the design has no such component
};
constexpr unplace_category_word kUnplaceCategories[] = {
    {"capacitor", 5, kCapacitors, elec_type::kCapacitor, "noCapacitor"},
    {"resistor", 5, kResistors, elec_type::kResistor, "noResistor"},
    {"discrete", 5, kDiscretes, elec_type::kDiscrete, "noDiscrete"},
    {"small", 4, kSmall, elec_type::kSmall, "noSmall"},
};

// The components the kind would take off the board (or stack), which the
// wiring question is about.
std::vector<place_typ*> unplace_candidates(int kind, const unplace_category_word* category,
                                           const std::vector<place_typ*>& named) {
  if (kind == kNamed) return named;
  std::vector<place_typ*> which;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const bool locked = plc_component_locked(c), on_board = overlaps_board(c);
    bool taken = false;
    if (kind == kStack) taken = locked || on_board;
    else if (locked || !on_board) taken = false;
    else if (category) taken = !unplace_in_super(c) && unplace_has_category(c, category->category);
    else if (kind == kSelected) taken = c->isSelected();
    else if (kind == kClusters) taken = unplace_in_any_cluster(c);
    else taken = true;
    if (taken) which.push_back(c);
  }
  return which;
}

}  // namespace

namespace {

int unplace_command(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  int kind = kAll;
  const unplace_category_word* category = nullptr;
  std::vector<place_typ*> named;
  if (read_token(&code, token) != 0) {
    kind = some_selected_unlocked_on_board() ? kSelected : kAll;
  } else if (word_prefix(token, "selected", 3)) {
    if (!some_selected_unlocked_on_board()) {
      plc_pass_over_statement();
      emit_message("noCompSelected");
      return 0;
    }
    kind = kSelected;
  } else if (word_is(token, "all")) {
    kind = kAll;
  } else if (word_prefix(token, "stack", 3)) {
    kind = kStack;
  } else if (word_prefix(token, "component", 4)) {
    kind = kNamed;
    if (!read_unplace_names(&named)) return 0;
  } else if (word_prefix(token, "clusters", 6)) {
    kind = kClusters;
  } else {
    if (!is_ic_mode())
      for (const unplace_category_word& w : kUnplaceCategories)
        if (word_prefix(token, w.word, w.shortest)) category = &w;
    if (!category) {
      emit_message("unrecognizedToken", token, word);
      return 1;
    }
    kind = category->kind;
  }
  if (kind != kNamed) plc_pass_over_statement();
  if (category && !plc_design_has_category(category->category)) emit_message(category->none);

  unplacer u(plc_ask_unplace_wired(unplace_candidates(kind, category, named)), kind);
  if (kind == kNamed) {
    for (place_typ* c : named) u.park(c);
  } else if (kind == kStack) {
    u.stack();
  } else if (category) {
    u.park_category(category->category);
  } else {
    u.park_on_board(kind);
  }
  // The clusters the engine formed belong to the placement just taken
  // apart; a category leaves them and the engine's model as they were.
  if (kind == kSelected || kind == kAll || kind == kClusters) plc_engine.cluster_type = 0;
  if (!category) plc_engine.setup_state = 0;
  // The parked components no longer cross the cut lines they crossed.
  plc_eval_flag(1, false);
  repaint_view(2);
  return 0;
}

}  // namespace

int plc_unplace_word(const char* word) {
  // The whole command is one step, a refusal too: a command without a
  // step would cost the user the undo history.
  undoable_scope scope("unplace");
  plc_record_dummy_undo();
  const int result = unplace_command(word);
  return scope.close(result);
}

bool plc_design_has_category(uint8_t category) {
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (unplace_has_category(c, category)) return true;
  return false;
}
