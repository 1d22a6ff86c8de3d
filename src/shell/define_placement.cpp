#include "shell/define_placement.h"

#include <string>

#include "gui/shell/listvar.h"
#include "database/design.h"
#include "place/commands/component_definition.h"
#include "place/commands/small_comp_pattern.h"
#include "place/model/floor_plan.h"
#include "place/model/floor_plan_model.h"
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

int define_macro() {
  const int result = define_cluster(true);
  // Stand-in until the placement engine places super clusters and checks
  // the members against the place rules: the cluster is only recorded.
  if (result == 0) refresh_cluster_lists(last_defined_cluster().c_str());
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
  return command.finish(recorded([path] { return plc_read_floor_plan_file(path); }));
}
