// The interactive placement edits typed or ended by the mouse: "edit_align",
// "edit_align_type", "edit_align_way", "edit_extend_pick_align" and
// "edit_pick_align".  A word joins the table when its behaviour is built.
#include <strings.h>

#include "database/rules.h"
#include "interactive/edit/align_components.h"
#include "place/commands/place_ops.h"
#include "reader/command_words.h"
#include "runtime/command_registry.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"
#include "undo/undo_commands.h"

namespace {

struct keyword_value {
  const char* word;
  int value;
};

// One keyword of the table sets the option inside an undoable command of
// the word; an unknown one changes nothing.
template <size_t N>
int keyword_option(const char* command, const keyword_value (&table)[N], void (*set)(int)) {
  char token[kTokenBuffer];
  if (!next_word(token)) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  for (const keyword_value& k : table)
    if (strcasecmp(token, k.word) == 0)
      return run_as_undoable_command(command, [&] {
        set(k.value);
        plc_record_dummy_undo();
      });
  emit_message("unknownOption", command, token);
  return 1;
}

int align_type_word() {
  static const keyword_value types[] = {{"normal", 0}, {"same_net", 1}, {"same_pin", 2}};
  return keyword_option("edit_align_type", types, plc_undoable_set_align_type);
}

int align_way_word() {
  static const keyword_value ways[] = {{"closest", 0}, {"horizontal", 1}, {"vertical", 2}};
  return keyword_option("edit_align_way", ways, plc_undoable_set_align_way);
}

int align_pick_box(int x1, int y1, int x2, int y2) { return edit_pick_align(x1, y1, x2, y2, false); }
int align_extend_box(int x1, int y1, int x2, int y2) { return edit_pick_align(x1, y1, x2, y2, true); }
int align_reference_box(int x1, int y1, int x2, int y2) { return edit_align(x1, y1, x2, y2); }

struct place_edit_word {
  const char* name;
  int (*run)();
};

const place_edit_word kWords[] = {
    {"edit_align", [] { return parse_box_args(align_reference_box); }},
    {"edit_align_type", align_type_word},
    {"edit_align_way", align_way_word},
    {"edit_extend_pick_align", [] { return parse_box_args(align_extend_box); }},
    {"edit_pick_align", [] { return parse_box_args(align_pick_box); }},
};

// Every word runs in the placement meta mode with the design's own rules.
int place_edit_command(const char* word) {
  set_meta_mode("placement", "placement");
  set_rules_for_wire(nullptr);
  for (const place_edit_word& w : kWords)
    if (word && strcasecmp(word, w.name) == 0) return w.run();
  return -2;
}

constexpr int kPlaceEditOptions = 6;

void register_place_edit_commands() {
  for (const place_edit_word& w : kWords)
    if (!add_cmd(w.name, 0, place_edit_command, kPlaceEditOptions)) return;
}

}  // namespace

void install_place_edit_commands() { add_command_family(register_place_edit_commands); }
