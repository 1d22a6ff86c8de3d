// The placement command words in one table: each word with its shortest
// abbreviation, the layout modes it exists in, the parser it reaches and its
// recorder flags.  Both parsers find the row of the word as typed and run
// its handler inside the steps every word of that parser shares; the words
// that move or lock components form one undo step each, whatever their
// handler recorded.
#include <cstring>
#include <strings.h>

#include "ic/devplace/place_run.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/commands/small_comp_pattern.h"
#include "place/engine/zone_density.h"
#include "place/model/place_checks.h"
#include "runtime/command_registry.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "undo/undo.h"
#include "undo/undoable_scope.h"

namespace {

enum class layout { kBoth, kPcb, kIc };
enum class parser_kind { kGeneral, kPlacement };

struct word_row {
  const char* word;
  const char* shortest;  // the shortest form a user may type
  layout where;
  parser_kind parser;
  int flags;
  cmd_parser_fn handler;  // none while the word's behaviour is not built
  bool undo_step;         // the word is one undo step of its own name
};

// An IC cell with rows is analysed by the device-level placement; a cell
// without them, like a board, by the routing density of its zones.  The
// GUI's analysis choices stay unavailable while either runs.
int plc_density_analysis_word(const char* word) {
  gui_set_variable("other_clranaly", "off", nullptr, 2);
  int result = 1;
  if (is_ic_mode()) result = dlp_density_analysis(word);
  if (!is_ic_mode() || result == 1) result = density_analysis(1);
  gui_set_variable("other_clranaly", "on", nullptr, 2);
  return result;
}

constexpr layout B = layout::kBoth, P = layout::kPcb, I = layout::kIc;
constexpr parser_kind G = parser_kind::kGeneral, L = parser_kind::kPlacement;

// In registration order: the words of both modes, then those of IC mode,
// then those of PCB mode.
constexpr word_row kWords[] = {
    {"checkmode", "checkmode", B, G, 6, plc_checkmode_word, false},
    {"component_property", "component_property", B, G, 2, plc_component_property_word, false},
    {"component_pin_property", "component_pin_property", B, G, 2, plc_component_pin_property_word, false},
    {"image_property", "image_property", B, G, 2, plc_image_property_word, false},
    {"image_pin_property", "image_pin_property", B, G, 2, plc_image_pin_property_word, false},
    {"keep_selected", "keep", B, G, 2, plc_keep_selected_word, false},
    {"place_rule", "place_rule", B, G, 2, plc_place_rule_word, false},
    {"place_status_file", "place_status_file", B, G, 6, plc_place_status_file_word, false},
    {"align", "align", B, L, 6, plc_align_word, true},
    {"density_analysis", "density", B, L, 6, plc_density_analysis_word, false},
    {"lock", "lock", B, L, 2, plc_lock_word, true},
    {"move_with_vector", "move_with_vector", B, L, 0, plc_move_with_vector_word, false},
    {"place", "place", B, L, 6, plc_place_word, true},
    {"push", "push", B, L, 6, plc_push_word, true},
    {"edit_push", "edit_push", B, L, 6, plc_edit_push_word, true},
    {"relocate", "relocate", B, L, 6, plc_relocate_word, true},
    {"room_rule", "room_rule", B, G, 2, plc_room_rule_word, false},
    {"sequence", "sequ", B, L, 0, plc_sequence_word, false},
    {"trade", "trade", B, L, 6, plc_trade_word, true},
    {"unlock", "unlock", B, L, 2, plc_unlock_word, true},
    {"unplace", "unplace", B, L, 6, plc_unplace_word, false},
    {"site", "site", B, G, 0, plc_site_word, false},
    {"flip", "flip", B, L, 6, plc_flip_word, true},
    {"ghost", "ghost", B, L, 0, plc_ghost_word, false},
    {"ghost_pushcomp", "ghost_pushcomp", B, L, 0, nullptr, false},
    {"splash", "splash", B, G, 6, plc_splash_word, false},
    {"swap", "swap", B, L, 6, plc_swap_word, false},
    {"skip_io_frame", "skip_io", I, G, 0, plc_skip_io_frame_word, false},
    {"cut_keepout", "cut_keepout", I, G, 2, plc_cut_keepout_word, false},
    {"associate", "associ", P, G, 2, plc_associate_word, false},
    {"apply_small_comp_pattern", "apply_small_comp", P, L, 6, plc_apply_small_comp_pattern_word, false},
    {"assign_small_comp_pattern", "assign_small_comp", P, L, 6, plc_assign_small_comp_pattern_word, false},
    {"autodiscrete", "autodisc", P, L, 6, nullptr, false},
    {"autorotate", "autorota", P, L, 6, plc_autorotate_word, false},
    {"secondary_connection", "secondary", P, L, 6, plc_secondary_connection_word, false},
    {"form_cluster", "form_cluster", P, L, 2, plc_form_cluster_word, false},
    {"high_speed", "high_speed", P, L, 2, plc_high_speed_word, false},
    {"initplace", "initplace", P, L, 6, plc_initplace_word, false},
    {"interchange", "interchange", P, L, 6, plc_interchange_word, false},
    {"rebuild_power_nets", "rebuild_p", P, G, 2, plc_rebuild_power_nets_word, false},
    {"disassociate", "disassoci", P, G, 2, plc_disassociate_word, false},
    {"autoplace", "autoplac", P, L, 6, plc_autoplace_word, false},
    {"decongest", "decong", P, L, 6, plc_decongest_word, false},
    {"improve_rotate", "improve_rotate", P, L, 0, plc_autorotate_word, false},
    {"improve_orient", "improve_orient", P, L, 0, plc_autorotate_word, false},
    {"init_pushcomp", "init_pushcomp", P, L, 0, nullptr, false},
    {"nudge", "nudg", P, L, 6, plc_nudge_word, false},
    {"pivot", "pivot", P, L, 6, plc_pivot_word, true},
    {"plc_post_process", "plc_post", P, G, 0, plc_post_process_word, false},
    {"ripupmode", "ripupmode", P, G, 0, plc_ripupmode_word, false},
    {"setupplace", "setupplace", P, L, 0, plc_setupplace_word, false},
    {"shadow_smd", "shadow", P, G, 2, nullptr, false},
    {"size_zoom", "size_z", P, G, 0, plc_size_zoom_word, false},
    {"snap_place", "snap", P, G, 2, plc_snap_place_word, false},
    {"swap_gates", "swap_gates", P, L, 6, plc_swap_all_word, false},
    {"swap_pins", "swap_pins", P, L, 6, plc_swap_all_word, false},
    {"swap_subgates", "swap_subgates", P, L, 6, plc_swap_all_word, false},
    {"uncluster", "unclust", P, L, 2, plc_uncluster_word, false},
    {"update", "updat", P, G, 0, plc_update_word, false},
};

bool in_this_mode(const word_row& r) { return r.where == layout::kBoth || (r.where == layout::kIc) == is_ic_mode(); }

// The row whose forms hold the typed word (its full word or an
// abbreviation down to its shortest form), among the parser's words.
const word_row* row_of(const char* typed, parser_kind parser) {
  const size_t n = std::strlen(typed);
  for (const word_row& r : kWords) {
    if (r.parser != parser || !r.handler || !in_this_mode(r)) continue;
    if (n >= std::strlen(r.shortest) && n <= std::strlen(r.word) && strncasecmp(typed, r.word, n) == 0) return &r;
  }
  return nullptr;
}

int run_row(const word_row& r, const char* typed) {
  if (!r.undo_step) return r.handler(typed);
  return run_undoable(r.word, [&] {
    const int result = r.handler(typed);
    // A closing record, so that the command is one step even when its
    // handler moved nothing it recorded.
    plc_record_dummy_undo();
    return result;
  });
}

// The status field of the components in violation shows a new count.
void recheck_place_rules() {
  static int shown = -1;
  const int violated = plc_recheck_place_rules();
  if (violated < 0 || violated == shown) return;
  shown = violated;
  gui_set_variable_int("violatedcomp", violated);
}

// Property and status-file words leave the application mode as it is;
// every other placement word switches the GUI to placement.
bool keeps_meta_mode(const char* word) {
  for (const char* w : {"cut_keepout", "component_property", "component_pin_property", "image_property",
                        "image_pin_property", "place_status_file"})
    if (std::strcmp(word, w) == 0) return true;
  return false;
}

bool keeps_pick(const char* word) {
  for (const char* w : {"relocate", "edit_push", "move_with_vector", "ghost", "init_pushcomp", "ghost_pushcomp"})
    if (std::strcmp(word, w) == 0) return true;
  return false;
}

int plc_cmd_parser_general(const char* typed) {
  const word_row* r = row_of(typed, parser_kind::kGeneral);
  if (!r) return -2;
  if (!keeps_meta_mode(r->word)) set_meta_mode("placement", "placement");
  return run_row(*r, typed);
}

int plc_cmd_parser(const char* typed) {
  const word_row* r = row_of(typed, parser_kind::kPlacement);
  if (!r) return -2;
  set_meta_mode("placement", "placement");
  // Rules changed since the last placement command are checked first, so
  // that the command meets the violations they make; unplace checks after
  // it, on the components it left placed.
  const bool unplace = std::strcmp(r->word, "unplace") == 0;
  if (!unplace) recheck_place_rules();
  // A pick begun before the command would finish on components the command
  // has placed, traded or locked since: it ends here, and the place modes
  // offer their next component themselves.  A relocation is how the pivot,
  // flip and mirror modes finish their own pick, the push mode's push is
  // how it finishes its own (a refused one leaves the group held for
  // another drop), and the ghost and push words drive the one in progress,
  // so those keep it.
  if (!keeps_pick(r->word)) reset_placement_pick();
  const int graphics = undo_graphics_mode;
  undo_graphics_mode = 2;
  const int result = run_row(*r, typed);
  undo_graphics_mode = graphics;
  if (unplace) recheck_place_rules();
  return result;
}

// A word whose behaviour is not built yet stays out of the table, so that
// typing it says the command is unknown rather than failing without a word.
void plc_register_commands() {
  for (const word_row& r : kWords) {
    if (!r.handler || !in_this_mode(r)) continue;
    const int len = static_cast<int>(std::strlen(r.shortest));
    const int shortest = len == static_cast<int>(std::strlen(r.word)) ? 0 : len;
    if (!add_cmd(r.word, shortest, r.parser == parser_kind::kGeneral ? plc_cmd_parser_general : plc_cmd_parser,
                 r.flags))
      return;
  }
}

}  // namespace

void plc_pass_over_statement() {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
  }
}

void install_place_commands() { add_command_family(plc_register_commands); }
