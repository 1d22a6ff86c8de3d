// "edit_objects_pick", "edit_set_reference_point",
// "edit_objects_pick_and_set_reference_point", "edit_objects_drop" and
// "ghost_edit_objects_drop": the words of moving picked objects, which the
// slide mode's clicks run with their points and a do file types alike;
// "edit_rotate_increment_by", "edit_mirror_increment_by" and
// "edit_copy_net_assignment": the turn and mirror of the next drop and the
// nets of copied polygons.
#include <strings.h>

#include "interactive/edit/irt_commands.h"
#include "interactive/edit/object_edit.h"
#include "reader/command_words.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"

namespace {

int objects_pick_in_box(int x1, int y1, int x2, int y2) { return edit_objects_pick(x1, y1, x2, y2); }
int set_reference(int x, int y) { return edit_set_reference_point(x, y); }
int pick_and_set_reference(int x, int y) { return edit_objects_pick_and_set_reference_point(x, y); }
int drop_at(int x, int y) { return edit_objects_drop(x, y); }
int ghost_drop_at(int x, int y) { return ghost_edit_objects_drop(x, y); }

int edit_objects_pick_command(const char*) { return parse_box_args(objects_pick_in_box); }
int edit_set_reference_point_command(const char*) { return parse_point_args(set_reference); }
int edit_objects_pick_and_set_reference_point_command(const char*) { return parse_point_args(pick_and_set_reference); }
int edit_objects_drop_command(const char*) { return parse_point_args(drop_at); }
int ghost_edit_objects_drop_command(const char*) { return parse_point_args(ghost_drop_at); }

// An angle, or "default" or nothing for the rotation increment.
int edit_rotate_increment_by_command(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0 || strcasecmp(token, "default") == 0) return edit_rotate_increment_by(0.0);
  unread_token();
  double degrees = 0.0;
  if (read_real(&degrees) != 0) return 1;
  return edit_rotate_increment_by(degrees);
}

int edit_mirror_increment_by_command(const char*) {
  char token[kTokenBuffer];
  if (!next_word(token) || strcasecmp(token, "default") == 0) return edit_mirror_increment_by(0);
  static const struct {
    const char* word;
    int code;
  } mirrors[] = {{"x", 2}, {"y", 1}, {"xy", 3}};
  for (const auto& m : mirrors)
    if (strcasecmp(token, m.word) == 0) return edit_mirror_increment_by(m.code);
  emit_message("unrecognizedToken", token, "edit_mirror_increment_by");
  return 1;
}

// On and off as the router reads them: "on" or "off", anything else refused.
int edit_copy_net_assignment_command(const char*) {
  char token[kTokenBuffer];
  const char* word = next_word(token) ? token : "";
  if (strcasecmp(word, "on") != 0 && strcasecmp(word, "off") != 0) {
    emit_message("unknownOption", "edit_copy_net_assignment", word);
    return 1;
  }
  set_copy_net_assignment(strcasecmp(word, "on") == 0);
  return 0;
}

void register_edit_object_commands() {
  irt_set_handler("edit_objects_pick", edit_objects_pick_command);
  irt_set_handler("edit_set_reference_point", edit_set_reference_point_command);
  irt_set_handler("edit_objects_pick_and_set_reference_point", edit_objects_pick_and_set_reference_point_command);
  irt_set_handler("edit_objects_drop", edit_objects_drop_command);
  irt_set_handler("ghost_edit_objects_drop", ghost_edit_objects_drop_command);
  irt_set_handler("edit_rotate_increment_by", edit_rotate_increment_by_command);
  irt_set_handler("edit_mirror_increment_by", edit_mirror_increment_by_command);
  irt_set_handler("edit_copy_net_assignment", edit_copy_net_assignment_command);
}

}  // namespace

void install_edit_object_commands() { register_edit_object_commands(); }
