// The interactive placement edits typed or ended by the mouse: aligning
// ("edit_align", "edit_align_type", "edit_align_way",
// "edit_extend_pick_align", "edit_pick_align" and the previews
// "edit_pick_align_preview", "edit_pick_alignref_preview"), spacing
// ("edit_change_spacing", "edit_pick_spacing", "edit_spacing",
// "edit_pick_spacing_preview") and the options of moving components
// ("edit_pick_io_port", "edit_place_pickpoint", "edit_place_snap",
// "edit_wires_for_placement").  A word joins the table when its behaviour
// is built.
#include <strings.h>

#include <cstring>

#include "database/rules.h"
#include "interactive/edit/align_components.h"
#include "place/commands/place_ops.h"
#include "reader/command_words.h"
#include "runtime/command_registry.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"
#include "undo/undo.h"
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

// The forms and menus show an option as one switch on among its values;
// the switches change with the option, and undo puts them back with it.
void show_one_of(const char* const* names, int count, int on) {
  for (int k = 0; k < count; ++k) irtu_GuiSetVariable(names[k], k == on ? "on" : "off", nullptr, 2);
}

void set_snap(int mode) {
  static const char* const kShown[] = {"move_comp_dir_all", "move_comp_dir_ortho", "move_comp_dir_x",
                                       "move_comp_dir_y"};
  plc_undoable_set_snap(mode);
  // All angle (1, or 0 as it starts), ortho, x, y; diagonal shows none.
  const int shown = mode <= 1 ? 0 : mode == 2 ? 1 : mode == 4 ? 2 : mode == 5 ? 3 : -1;
  show_one_of(kShown, 4, shown);
}

void set_pick_base(int base) {
  static const char* const kShown[] = {"pickup_work_origin", "pickup_cursor"};
  plc_undoable_set_pick_base(base);
  show_one_of(kShown, 2, base);
}

void set_move_wires(int mode) {
  static const char* const kShown[] = {"edit_wires_off", "edit_wires_extend", "edit_wires_extend_only",
                                       "edit_wires_reconnect"};
  plc_undoable_set_move_wires(mode);
  show_one_of(kShown, 4, mode);
}

// IO ports are cells' objects: the switch shows only in IC mode.
void set_io_port_active(bool on) {
  plc_undoable_set_io_port_active(on);
  irtu_GuiSetVariable("pick_io_port", on && is_ic_mode() ? "on" : "off", nullptr, 2);
}

int place_snap_word() {
  static const keyword_value snaps[] = {{"all", 1}, {"ortho", 2}, {"x", 4}, {"y", 5}};
  return keyword_option("edit_place_snap", snaps, set_snap);
}

int place_pickpoint_word() {
  static const keyword_value bases[] = {{"work_origin", 0}, {"cursor", 1}};
  return keyword_option("edit_place_pickpoint", bases, set_pick_base);
}

int wires_for_placement_word() {
  static const keyword_value modes[] = {
      {"reconnect", 3}, {"extend", 1}, {"extend_only", 2}, {"on", 3}, {"off", 0}};
  char token[kTokenBuffer];
  if (!next_word(token)) return 1;
  for (const keyword_value& k : modes)
    if (strcasecmp(token, k.word) == 0)
      return run_as_undoable_command("edit_wires_for_placement", [&] { set_move_wires(k.value); });
  return 1;
}

int pick_io_port_word() {
  char token[kTokenBuffer];
  if (!next_word(token)) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  // Nothing to undo: the undo history stays as it was.
  declare_undo_neutral();
  set_io_port_active(strcasecmp(token, "on") == 0);
  return 0;
}

// A distance, "(spacing distance)" or "(track count)".
int change_spacing_word() {
  int distance = -1, tracks = -1;
  char token[kTokenBuffer];
  if (!next_word(token)) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  if (std::strcmp(token, "(") != 0) {
    unread_token();
    if (read_dimension_or_report(&distance, "edit_change_spacing") != 0) return 1;
    set_change_spacing(distance, tracks, true);
    return 0;
  }
  if (!next_word(token)) return 1;
  const bool spacing = strcasecmp(token, "spacing") == 0;
  if (spacing && read_dimension_or_report(&distance, "spacing") != 0) return 1;
  if (strcasecmp(token, "track") == 0 && read_int_or_report(&tracks, "track") != 0) return 1;
  if (spacing || strcasecmp(token, "track") == 0) {
    if (expect_keyword_or_report(")", token, spacing ? "spacing" : "track") != 0) return 1;
  } else {
    // Another word inside the parentheses sets nothing that spacing reads.
    emit_message("unknownOption", "edit_change_spacing", token);
    return 1;
  }
  set_change_spacing(distance, tracks, spacing);
  return 0;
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
int spacing_pick_box(int x1, int y1, int x2, int y2) { return edit_pick_spacing(x1, y1, x2, y2); }
int align_preview_box(int x1, int y1, int x2, int y2) { return pick_preview(x1, y1, x2, y2, align_pick::kObjects); }
int reference_preview_box(int x1, int y1, int x2, int y2) {
  return pick_preview(x1, y1, x2, y2, align_pick::kReference);
}
int spacing_preview_box(int x1, int y1, int x2, int y2) {
  return pick_preview(x1, y1, x2, y2, align_pick::kSpacingObject);
}
int spacing_reference_box(int x1, int y1, int x2, int y2) { return edit_spacing(x1, y1, x2, y2); }

struct place_edit_word {
  const char* name;
  int (*run)();
};

const place_edit_word kWords[] = {
    {"edit_align", [] { return parse_box_args(align_reference_box); }},
    {"edit_align_type", align_type_word},
    {"edit_align_way", align_way_word},
    {"edit_change_spacing", change_spacing_word},
    {"edit_extend_pick_align", [] { return parse_box_args(align_extend_box); }},
    {"edit_pick_align", [] { return parse_box_args(align_pick_box); }},
    {"edit_pick_align_preview", [] { return parse_box_args(align_preview_box); }},
    {"edit_pick_alignref_preview", [] { return parse_box_args(reference_preview_box); }},
    {"edit_pick_io_port", pick_io_port_word},
    {"edit_pick_spacing", [] { return parse_box_args(spacing_pick_box); }},
    {"edit_pick_spacing_preview", [] { return parse_box_args(spacing_preview_box); }},
    {"edit_place_pickpoint", place_pickpoint_word},
    {"edit_place_snap", place_snap_word},
    {"edit_spacing", [] { return parse_box_args(spacing_reference_box); }},
    {"edit_wires_for_placement", wires_for_placement_word},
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
