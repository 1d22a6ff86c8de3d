// The placement side of "show": the guides' display mode, the interchange
// display and the kind of label drawn on components.
#include <cstring>

#include "database/keywords.h"
#include "database/layers.h"
#include "database/status_vars.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "reader/command_words.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "selection/selection.h"

namespace {

// The guides' display mode a word names, or 0.  Modes 3 to 5 belong to
// boards, 6 (the power router's failures) to cells.
int guides_mode(const char* w) {
  if (word_is(w, "last")) return 1;
  if (word_is(w, "placed")) return 2;
  if (word_prefix(w, "selected", 3)) return 10;
  if (word_prefix(w, "highlighted", 5)) return 12;
  if (word_is(w, "all")) return 11;
  if (!is_ic_mode()) {
    if (word_prefix(w, "front", 4) || word_prefix(w, "top", 3)) return 3;
    if (word_prefix(w, "back", 3) || word_prefix(w, "bottom", 3)) return 4;
    if (word_prefix(w, "between", 4)) return 5;
  } else if (word_prefix(w, "proute_fail", 5)) {
    return 6;
  }
  return 0;
}

void ask_turn_on_unroute_layer() {
  layer_typ* guides = find_builtin_layer("Unroute");
  if (guides && !layer_visible(guides) && confirm_message("okToTurnOnUnrouteLayer") == 0)
    set_layer_view_toggle(guides, true);
}

int show_guides() {
  char w[kTokenBuffer];
  const bool given = next_word(w);
  const int mode = given ? guides_mode(w) : 0;
  if (given && word_is(w, "off")) {
    ratsnest_enabled = false;
  } else {
    if (mode == 0) {
      // On a cell the command ends with the report; on a board the guides
      // are still shown as they were, so the command has not failed.
      if (is_ic_mode()) return given ? report_unrecognized_token(w, "show_unroutes") : report_unexpected_eof("show_unroutes");
      if (given) emit_message("unrecognizedToken", w, "show_unroutes");
      else emit_message("unexpectedEOF", "show_unroutes");
    } else {
      ratsnest_mode = mode;
    }
    ratsnest_enabled = true;
    // The highlighted guides are drawn over whatever layers are shown.
    if (ratsnest_mode != 12) ask_turn_on_unroute_layer();
  }
  set_show_rats_vars(true);
  repaint_whole_view();
  return 0;
}

int label_kind(const char* w) {
  if (word_prefix(w, "ref_des", 5)) return 1;
  if (word_prefix(w, "image_id", 5)) return 2;
  if (word_prefix(w, "logical_part_id", 7)) return 3;
  if (word_prefix(w, "physical_part_id", 8)) return 4;
  if (word_prefix(w, "comp_pin_id", 8)) return 5;
  if (word_prefix(w, "cluster_id", 7)) return 6;
  if (word_prefix(w, "pin_id", 6)) return 7;
  if (word_is(w, "virtual_pin_id")) return 8;
  if (word_prefix(w, "io_port_id", 7)) return 9;
  return 0;
}

// Nothing is stored until the whole line has been read.
int show_component_labels() {
  int kind = 0, side = 0;
  char w[kTokenBuffer];
  while (next_word(w)) {
    if (!is_open(w)) return report_unrecognized_token(w, "show component_labels");
    if (!next_word(w)) return report_unexpected_eof("show component_labels");
    if (word_is(w, "type")) {
      if (!next_word(w)) return report_unexpected_eof("show component_labels");
      kind = label_kind(w);
      if (kind == 0) return report_unrecognized_token(w, "show component_labels");
    } else if (word_is(w, "side")) {
      if (!next_word(w)) return report_unexpected_eof("show component_labels");
      side = word_is(w, "front") ? 1 : word_is(w, "back") ? 2 : word_is(w, "both") ? 0 : -1;
      if (side < 0) return report_unrecognized_token(w, "show component_labels");
    } else {
      return report_unrecognized_token(w, "show component_labels");
    }
    if (!next_word(w)) return report_unexpected_eof("show component_labels");
    if (!is_close(w)) {
      emit_message("missRightParen", w);
      return 1;
    }
  }
  if (kind == 0) return report_unexpected_eof("show component_labels");
  plc_settings.label_kind = kind;
  plc_settings.label_side = side;
  repaint_whole_view();
  return 0;
}

}  // namespace

int plc_show(const char* word) {
  if (word_prefix(word, "unroutes", 4) || word_prefix(word, "guides", 4)) return show_guides();
  if (word_prefix(word, "component_labels", 13)) return show_component_labels();
  if (word_prefix(word, "interchange", 5)) {
    char w[kTokenBuffer];
    if (!next_word(w)) return report_unexpected_eof("show interchange");
    if (word_is(w, "on")) plc_settings.display_flags |= plc_display_flag::kShowInterchange;
    else if (word_is(w, "off")) plc_settings.display_flags &= ~plc_display_flag::kShowInterchange;
    else return report_unrecognized_token(w, "show interchange");
    return 0;
  }
  // Stand-in until the view keeps a placement window that "zoom all" returns
  // to: "window" is taken and changes nothing.
  return 0;
}
