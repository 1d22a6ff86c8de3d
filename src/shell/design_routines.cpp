#include "shell/design_routines.h"

#include <cstdio>
#include <cstring>

#include "runtime/command_hooks.h"
#include "runtime/controls.h"
#include "database/component.h"
#include "database/design.h"
#include "database/display/colour_table.h"
#include "database/net.h"
#include "gui/draw/repaint.h"
#include "database/keywords.h"
#include "database/library.h"
#include "database/links.h"
#include "route/control/routing_params.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "shell/do_files.h"
#include "shell/route_status.h"
#include "database/status_vars.h"
#include "runtime/shell_state.h"
#include "undo/undo.h"
#include "undo/state_snapshot.h"
#include "undo/undo_commands.h"
#include "database/verify_nets.h"
#include "database/breakup.h"
#include "database/net.h"
#include "database/routing/bus_links.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/refresh.h"

double shadow_ratio_setting = -1.0;
bool shadow_display_on = false;

namespace {

// The checkpoints of the edits in progress, innermost last.
ZORUndoCheckpointRecord* edit_checkpoint = nullptr;

// Whether the shadow colours have been computed for the current ratio.
bool shadow_colours_ready = false;

void set_text(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

}  // namespace

int run_pausable_command(int kind) {
  journal_command("pausable cmd");
  // Restored also when the kind ends by the termination exception.
  struct flag_guard {
    bool saved = pausable_command_flag;
    ~flag_guard() { pausable_command_flag = saved; }
  } guard;
  pausable_command_flag = true;
  return run_command_kind(kind);
}

// Stand-in until the interactive editor and batch undrawing exist: the
// edit brackets neither prepare the editor nor undraw in batches, and the
// view is not recorded for undo.
void begin_undoable_edit(const char* name) {
  cancel_undo_neutral();
  begin_undoable_command(name);
  edit_checkpoint = create_checkpoint();
  invalidate_conflict_count();
}

void end_undoable_edit(net_typ* net) {
  if (edit_checkpoint) release_checkpoint(edit_checkpoint);
  edit_checkpoint = nullptr;
  update_status_counts();
  if (net) irt_verify_net(net);
  finish_undoable_command();
}

int read_grid_option(int* direction, int32_t* offset, bool* offset_given) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof("grid");
  if (word_prefix(token, "direction", 3)) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("direction");
    if (word_is(token, "x")) *direction = 1;
    else if (word_is(token, "y")) *direction = 2;
    else {
      emit_message("unknownOption", "direction", token);
      return 1;
    }
  } else if (word_prefix(token, "offset", 3)) {
    int o = 0;
    if (read_dimension_or_report(&o, "offset") != 0) return 1;
    *offset = o;
    *offset_given = true;
  } else {
    emit_message("unknownOption", "grid", token);
    return 1;
  }
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "grid");
  return 0;
}

int read_grid_value(int32_t* value, int32_t* x, int32_t* y, int32_t* x_offset, int32_t* y_offset) {
  int v = 0;
  if (read_dimension_or_report(&v, "grid") != 0) return 1;
  if (v < 0) v = -1;
  int32_t offset = 0;
  bool offset_given = false;
  int direction = 0;  // 0 both, 1 x only, 2 y only
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    if (!is_open(token)) {
      unread_token();
      break;
    }
    if (read_grid_option(&direction, &offset, &offset_given) != 0) return 1;
  }
  *value = v;
  if (direction != 2) {
    *x = v;
    if (offset_given) *x_offset = offset;
  }
  if (direction != 1) {
    *y = v;
    if (offset_given) *y_offset = offset;
  }
  return 0;
}

namespace {

// Whether a clearance of the upper triangle grew to a positive value.
bool clearances_grew(const int32_t now[8][8], const int32_t before[8][8]) {
  const double scale = clearance_scale_factor;
  for (int i = 0; i < 8; ++i)
    for (int j = i; j < 8; ++j) {
      double a = now[i][j], b = before[i][j];
      if (scale != 0.0) a *= scale, b *= scale;
      if (a > b && a > 0) return true;
    }
  return false;
}

}  // namespace

void check_crossing_clearances(const rule_typ* new_rule, const rule_typ* old_rule, bool* warned, bool per_layer) {
  if (!is_ic_mode() || *warned || do_file_depth > 0 || !new_rule || !old_rule) return;
  bool grew = clearances_grew(new_rule->clearance, old_rule->clearance);
  if (!grew && per_layer) {
    for (const layer_rule_cell* n = new_rule->layer_rules; n && !grew; n = n->next)
      for (const layer_rule_cell* o = old_rule->layer_rules; o && !grew; o = o->next)
        if (n->layer == o->layer && n->rule && o->rule) grew = clearances_grew(n->rule->clearance, o->rule->clearance);
  }
  if (!grew) return;
  *warned = true;
  emit_message("xngClearRuleAffectRoutability");
}

void set_shadow_ratio(double ratio) {
  if (ratio > 1.0 || !(ratio >= 0.0)) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", ratio);
    emit_message("invalidShadowRatio", text);
  }
  if (ratio >= 1.0) ratio = 0.99;
  else if (ratio <= 0.01 || !(ratio >= 0.0)) ratio = 0.01;
  shadow_ratio_setting = ratio;
  // Stand-in until the layer panel keeps shadow colours: they are only
  // marked to be computed again.
  shadow_colours_ready = false;
}

// Lets the GUI's shadow form show the ratio.
void install_shadow_ratio_hook() {
  command_hooks.shadow_ratio = [] { return shadow_ratio_setting; };
}

void set_shadow_mode(bool on, bool store) {
  if (store) set_ctrl_value("shadow_mode", on ? 1 : 0);
  if (!on) shadow_colours_ready = false;
  else if (!shadow_colours_ready) shadow_colours_ready = true;
  shadow_display_on = on;
  set_text("shadow_color", on ? "on" : "off");
  repaint_view(2);
}

void report_set_value(const char* name, int value) {
  emit_message("setCmdSyntax", name, value > 0 || value < -1 ? "on" : "off");
}

void set_rule_cache_deferral(bool on) { rule_caching_flag = on; }

void refresh_net_after_change(net_typ* net) {
  if (!net) return;
  check_net_pseudo_pins(net);
  reset_net_connection_states(net);
  bus_link_net_terms(net);
  // The net reader left the wiring in the being-replaced state; from here
  // on it is copper that joins terminals again.
  refresh_net_connections(net);
  net->flags &= ~net_flags::kChanged;
  // A breakup made while the wiring was being replaced (adding pins does
  // one) saw no copper: it joined ends that the wiring already joins.  The
  // connections are made again from the copper as it stands.
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 1, false);
  verify_net_continuity(net_name(net), net, 1);
}

bool clear_stale_color_indices() {
  bool changed = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if ((n->flags & net_flags::kOwnColour) && !named_colour_at(n->colour).defined) {
      n->flags &= ~net_flags::kOwnColour;
      n->colour = 0;
      changed = true;
    }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if ((c->state_word & place_state::kOwnColour) && !named_colour_at(c->colour).defined) {
      c->state_word &= ~place_state::kOwnColour;
      c->colour = 0;
      changed = true;
    }
  return changed;
}
