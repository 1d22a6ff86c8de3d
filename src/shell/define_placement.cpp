#include "shell/define_placement.h"

#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "database/design.h"
#include "place/commands/component_definition.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/commands/small_comp_pattern.h"
#include "place/engine/place_engine_state.h"
#include "place/model/floor_plan.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_checks.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "reader/command_words.h"
#include "shell/undoable_command.h"
#include "undo/value_snapshot.h"

namespace {

using floor_plan_snapshot = value_snapshot<floor_plan_state, floor_plan, set_floor_plan>;

// A change of the floor plan recorded for undo when it succeeds; one that
// fails leaves the floor plan as it was.
template <typename F>
int recorded(F&& change) {
  return record_unless_failed(new floor_plan_snapshot("floor plan"), change);
}

void refresh_cluster_lists(const char* active) {
  gui_set_variable("active_macro", active, nullptr, 2);
  for (const char* list : {"macro", "macro_comps", "non_macro_comps", "non_subclusters", "subclusters"})
    gui_update_listvar(list);
}

int define_room() {
  const int result = read_room_definition();
  if (result == 0) gui_update_listvar("room");
  return result;
}

// The members of the super clusters named (all of them without a name)
// go where their anchor puts them, and the placement is checked again.
void bring_supers_to_anchors(const std::string* only) {
  std::vector<std::string> names;
  for (const macro_typ& m : floor_plan().clusters)
    if (!only || m.name == *only) names.push_back(m.name);
  bool any = false;
  for (const std::string& n : names)
    if (const macro_typ* m = plc_find_super_cluster(n.c_str())) {
      plc_bring_super_to_anchor(*m);
      any = true;
    }
  if (any) plc_recheck_place_rules();
}

int define_macro() {
  const int result = define_cluster(true);
  if (result == 0) {
    bring_supers_to_anchors(&last_defined_cluster());
    refresh_cluster_lists(last_defined_cluster().c_str());
  }
  return result;
}

// forget rooms NAME ...: names are exact.
int forget_rooms() {
  char word[kTokenBuffer];
  bool deleted = false;
  while (next_word(word)) {
    bool found = false;
    for (const room_typ& r : floor_plan().rooms) found |= r.name == word;
    if (!found) {
      emit_message("unknownObjectType", "room", word);
      continue;
    }
    delete_room(word);
    deleted = true;
  }
  if (deleted) gui_update_listvar("room");
  return 0;
}

// forget clusters NAME ...
int forget_clusters() {
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (!find_cluster(word)) {
      emit_message("unknownObjectType", "macro", word);
      continue;
    }
    macro_delete(word, true);
  }
  const auto& clusters = floor_plan().clusters;
  refresh_cluster_lists(clusters.empty() ? " " : clusters.front().name.c_str());
  return 0;
}

}  // namespace

int define_placement_keyword(const char* keyword) {
  if (word_is(keyword, "room")) return recorded(define_room);
  if (word_is(keyword, "cluster") || word_is(keyword, "macro")) return recorded(define_macro);
  if (word_is(keyword, "copy_associate") && !is_ic_mode())
    return plc_assign_pattern_recorded();
  if (word_prefix(keyword, "component", 4)) return plc_define_components();
  return -2;
}

int forget_placement_kind(const char* kind) {
  if (word_prefix(kind, "rooms", 4)) {
    undoable_command command("forget rooms");
    return command.finish(recorded(forget_rooms));
  }
  if (word_prefix(kind, "clusters", 4) || word_prefix(kind, "macros", 4)) {
    undoable_command command("forget clusters");
    return command.finish(recorded(forget_clusters));
  }
  return -2;
}

int read_floor_plan_command(const char* path) {
  undoable_command command("read floor_plan");
  return command.finish(recorded([path] {
    const int result = plc_read_floor_plan_file(path);
    if (result != 0) return result;
    bring_supers_to_anchors(nullptr);
    // The rooms and clusters read may change what any component breaks:
    // the whole placement is checked again, and the engine builds its
    // model afresh for its next run.
    plc_check(false, (plc_engine.check_mask & plc_check_option::kReport) != 0);
    plc_engine.setup_state = 0;
    return result;
  }));
}
