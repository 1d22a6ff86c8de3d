/*
 * Runs the "set" command: it reads one word, finds the table row that word names and lets the
 * row's action read its value from the same token stream. Rows are built on first use and tie a
 * name and a matching rule to an action, with a variable's address for plain flags. Results land
 * in shared state: settings, route_controls, design_check_settings and the named controls. cmd_set
 * opens an undoable command and records a settings snapshot before the action runs, then finishes
 * the command with the action's result, 0 being success. A word without a row is stored as a
 * control under its own name.
 */
#include "shell/set_command.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/check_settings.h"
#include "checks/check_types.h"
#include "checks/checks.h"
#include "database/electrical_units.h"
#include "runtime/controls.h"
#include "database/layers.h"
#include "database/properties.h"
#include "database/units.h"
#include "gui/draw/repaint.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/shell/demo_banner.h"
#include "gui/shell/gui_state.h"
#include "gui/shell/setup_form.h"
#include "ic/pinopt/antenna_check.h"
#include "place/commands/place_ops.h"
#include "place/commands/swap.h"
#include "place/engine/place_engine_state.h"
#include "route/control/pipelines.h"
#include "route/push/level_push.h"
#include "runtime/display_hooks.h"
#include "database/keywords.h"
#include "database/reader_state.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "database/routing/router_state.h"
#include "runtime/ptrset.h"
#include "route/global/groute_stages.h"
#include "rules/routing_controls.h"
#include "rules/class_pair_rules.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "shell/command_clauses.h"
#include "shell/design_routines.h"
#include "shell/do_files.h"
#include "reader/object_gaps.h"
#include "shell/settings.h"
#include "output/wires_writer.h"
#include "rules/program_settings.h"
#include "runtime/shell_state.h"
#include "shell/undoable_command.h"
#include "shell/write_options.h"
#include "undo/undo.h"

namespace {

// -- value readers -------------------------------------------------------------------------

// "on" 1 or "off" 0.  0, or 1 after the report.
int read_on_off(const char* name, int* value) { return parse_on_off(name, false, value); }

// "on", "off" or an integer token.
int read_on_off_int(const char* name, int on_value, int off_value, int* value) {
  // On both failure paths *value keeps what the caller put there. No range is checked here, so
  // limits belong to the caller.
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(name);
  // The number behind "on" is the caller's choice: route_diagonal passes 3, so "on" stores 3 while
  // a typed 1 stores 1.
  if (word_is(token, "on")) *value = on_value;
  else if (word_is(token, "off")) *value = off_value;
  else if (code == TOKEN_INT) *value = std::atoi(token);
  else return report_unrecognized_token(token, name);
  return 0;
}

// One of exactly the given words (case counts); -1 for another word, -2 at
// the end of the line.
int read_exact_word(std::initializer_list<const char*> words, char* token) {
  int code = 0;
  // The callers test for -2 before they look at token, because at the end of the line there may be
  // no word in it to report.
  if (read_token(&code, token) != 0) return -2;
  int i = 0;
  for (const char* w : words) {
    // The position in the list is the result, so the order of the words is part of the call's
    // meaning. With {"on", "off", "manual"} the word "manual" gives 2, and act_repaint uses that
    // number directly as the repaint mode.
    if (std::strcmp(token, w) == 0) return i;
    ++i;
  }
  // The rejected word is still in the caller's buffer, which lets the caller quote it in its
  // message.
  return -1;
}

// The GUI variables take their state as this text, not as a number.
const char* on_off_text(bool on) { return on ? "on" : "off"; }

void show_in_gui(const char* variable, bool on) { irtu_GuiSetVariable(variable, on_off_text(on), nullptr, 2); }

// -- the options -----------------------------------------------------------------------------

enum class match { exact, lead, abbrev };

// Declared ahead of its definition because the action type takes a reference to the row and the
// row in turn holds an action.
struct set_option;
using option_action = int (*)(const set_option& option);

// One row of the option table. Rows are written as brace lists in member order, so a new member
// belongs at the end with a default; rows that stop early then keep compiling, as those without
// flag and gui do now.
struct set_option {
  // The full name serves as more than the text to match: actions shared by several rows compare it
  // to tell which option they serve, and it is the name under which controls are stored and errors
  // reported. An abbreviated word therefore still acts under the full name.
  const char* name;
  match how;
  // The length handed to the matcher of a lead or abbrev row. An exact row doesn't read it and
  // carries 0.
  int n;
  // Returns 0 for success and nonzero for failure; cmd_set hands the number on to the undoable
  // command.
  option_action act;
  // act_flag writes through this pointer without a null test, so a row that uses act_flag or
  // act_flag_and_control must supply it.
  bool* flag = nullptr;         // flag options
  const char* gui = nullptr;    // the GUI variable that shows the flag
};

// The typed word is the first argument of all three matchers and the option's name the second. The
// whole-name pass in find_set_option has already run by the time this is asked.
bool option_matches(const set_option& o, const char* word) {
  switch (o.how) {
    case match::exact:
      return word_is(word, o.name);
    case match::lead:
      return word_prefix(word, o.name, o.n);
    case match::abbrev:
      return word_abbrev(word, o.name, o.n);
  }
  // Not reached for the three enumerators; it gives the function a result for a value outside
  // them.
  return false;
}

// A flag: cleared when the value is missing or wrong.
int act_flag(const set_option& o) {
  int v = 0;
  if (read_on_off(o.name, &v) != 0) {
    *o.flag = false;
    // The failure is still returned although the flag has been changed, so the command as a whole
    // reports an error.
    return 1;
  }
  *o.flag = v != 0;
  // Rows without a GUI variable, such as push_shape, change the flag alone.
  if (o.gui) show_in_gui(o.gui, *o.flag);
  return 0;
}

// A flag the routing passes also read as a named control (the via turns
// and shifts): the flag and the control take the value together.
int act_flag_and_control(const set_option& o) {
  // After a failed read act_flag has left the flag false, so the control below is set to 0 as
  // well. The two stay equal on both paths, and the error is returned only after both are written.
  const int result = act_flag(o);
  set_ctrl_value(o.name, *o.flag ? 1 : 0);
  return result;
}

// The options whose readers belong to placement: the rest of the line.
int act_placement(const set_option& o) {
  // The placement reader is asked by option name and takes its value from the line itself. A
  // result of 1 is passed on as failure, and other results except -2 count as success.
  const int result = plc_placement_setting(o.name);
  if (result != -2) return result == 1 ? 1 : 0;
  // Stand-in until the placement settings reader handles every word: the
  // others are accepted and the rest of their line is left unread.
  skip_rest_of_line();
  return 0;
}

// The clause reader may stop partway through its list. After a failure the rest of the line is
// dropped, so that the leftovers of a broken clause aren't read as further words.
int act_antenna(const set_option&) {
  if (parse_antenna_settings("antenna_rule_check") == 0) return 0;
  skip_rest_of_line();
  return 1;
}

// The control value: "off" 0, "on" 1 or an integer; another word is
// reported and stores nothing, and the command still succeeds.
int store_control(const char* name, int* stored) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(name);
  // Left without a starting value because the branches below either assign it or return.
  int value;
  if (word_is(token, "off")) value = 0;
  else if (word_is(token, "on")) value = 1;
  else if (code == TOKEN_INT) value = std::atoi(token);
  else {
    // The word is reported but the result is 0, and *stored isn't touched. A caller that has to
    // know whether a value arrived must preset its variable and compare afterwards, as act_seed
    // does.
    emit_message("unknownArgUsed", token);
    return 0;
  }
  set_ctrl_value(name, value);
  // The pointer is null when cmd_set stores a word that has no row, since nothing further depends
  // on the value there.
  if (stored) *stored = value;
  return 0;
}

// The seed of the router's random choices: a run repeats exactly for a
// given seed, and another seed shows how much a result owes to chance.
int act_seed(const set_option& o) {
  // A marker outside the values one would type. Since 0, 1 and negative numbers are all accepted
  // as seeds, a marker such as -1 would make a real seed look like a missing one.
  constexpr int kNotGiven = INT_MIN;
  int value = kNotGiven;
  const int result = store_control(o.name, &value);
  // With "set seed 7" the control holds 7 and the generator is seeded with 7. With an unknown
  // word, store_control returns 0 but value is still kNotGiven, so the generator keeps its present
  // sequence and the command succeeds.
  if (result != 0 || value == kNotGiven) return result;
  // Storing the control doesn't by itself touch the generator, so it is reseeded here. Giving the
  // same seed again restarts it.
  router_randomizer().set_seed(value);
  return 0;
}

int act_control(const set_option& o) {
  // Doubles as "nothing stored" and as a filter: a negative integer is stored as the control, but
  // the effects further down are skipped. "set graphing -3" stores -3 and leaves the views as they
  // are.
  int value = -1;
  if (std::strcmp(o.name, "shadow_mode") == 0) {
    // shadow_mode accepts just "on" and "off", while store_control would also take an integer and
    // would let an unknown word pass as success. The word is therefore checked first.
    char token[kTokenBuffer];
    int code = 0;
    if (read_token(&code, token) != 0) return report_unexpected_eof(o.name);
    if (!word_is(token, "on") && !word_is(token, "off")) {
      emit_message("unknownOption", "set shadow_mode", token);
      return 1;
    }
    // The word was only looked at. It goes back so that store_control reads the same token and
    // stores it in the usual way.
    unread_token();
  }
  // The control is stored before the effects below run, so code called from them can already read
  // the new value.
  const int result = store_control(o.name, &value);
  if (result == 0 && value >= 0) {
    const std::string name = o.name;
    if (name == "shadow_mode") {
      // The check above has let through "on" or "off" only, so value is 1 or 0 here.
      set_shadow_mode(value == 1, false);
    } else if (name == "gray_shadow_mode") {
      // The control has been stored by now; the message is the sole further effect, and the result
      // stays 0.
      emit_message("featNotSupport", o.name, "Kestrove");
    } else if (name == "taper_via_array") {
      // Keeps the number as typed, unlike high_speed, where any positive value becomes 1: a 5 is
      // kept as 5 here and turned into 1 there.
      settings.taper_via_array = value;
    } else if (name == "graphing") {
      // The split count is laid out anew (a count outside 1 to 8 is clamped
      // with a warning); a graph leaves the view on the whole design.
      layout_split_views();
      view_zoom_all();
      repaint_view(2);
    } else if (name == "high_speed") {
      plc_engine.high_speed = value > 0 ? 1 : 0;
    } else if (name == "smooth_jumping") {
      set_smooth_jumping(value);
    } else if (name == "swap_fanouts") {
      plc_set_swap_fanouts(value != 0);
    } else if (name == "checking_trim_by_pin") {
      // The check reads the setting the design file's control entry sets;
      // the stored control alone would change no conflict found.
      design_check_settings.checking_trim_by_pin = value != 0;
    } else if (name == "banner") {
      set_banner_lines();
    }
    // The crossing removal reads dynamic_pinswap where it runs.
  }
  // Runs for whichever control was named and also after a failed read in store_control. The early
  // returns of shadow_mode are the paths that skip it.
  reload_repaint_mode();
  return result;
}

// -- check-option bits -------------------------------------------------------------------------

int act_check_bit(const set_option& o) {
  int v = 0;
  if (read_on_off(o.name, &v) != 0) return 1;
  // The starting bit is that of corner_corner_check, and the two other names replace it below. A
  // further row that uses this action needs its own test here, or it would switch the corner
  // check.
  uint32_t bit = check_bit::kCornerCorner;
  if (std::strcmp(o.name, "same_net_checking") == 0) bit = check_bit::kSameNet;
  else if (std::strcmp(o.name, "trim_path_by_all_pin_shapes") == 0) bit = check_bit::kTrimByAllPinShapes;
  set_check_option_bits(bit, v != 0);
  // The bit is stored with or without graphics; the GUI variable follows for same_net_checking
  // alone, and only while graphics are active.
  if (bit == check_bit::kSameNet && graphics_level > 0) show_in_gui("same_net_checking", v != 0);
  return 0;
}

// -- on/off options with an effect of their own ---------------------------------------------------

int act_on_off_number(const set_option& o) {
  // One action serves many rows: the first part reads the value in the manner the name calls for,
  // and the chain below stores it. Nothing is stored until the value has been read successfully.
  const std::string name = o.name;
  int v = 0;
  if (name == "transistor_feature_gui" || name == "via_to_layer_pattern" || name == "measure_auto_popdown" ||
      name == "measure_old_style") {
    char token[kTokenBuffer];
    // These four take exactly "on" or "off" in lower case. "ON" is refused here, because
    // read_exact_word compares letter for letter.
    const int w = read_exact_word({"on", "off"}, token);
    if (w == -2) return report_unexpected_eof(o.name);
    // transistor_feature_gui fails without a message, while the other three report the word.
    if (w < 0) return name == "transistor_feature_gui" ? 1 : report_unrecognized_token(token, o.name);
    // Turns the list position into the switch value: "on" is at position 0 and becomes 1, "off" is
    // at 1 and becomes 0.
    v = w == 0 ? 1 : 0;
  } else if (read_on_off(name == "dofile_pending_repaint" ? "do_file_pending_repaint" : o.name, &v) != 0) {
    return 1;
  }
  program_settings& s = settings;
  // Two names for one setting, with the same GUI variable.
  if (name == "dynamic_zoom" || name == "dzoom") {
    s.dynamic_zoom = v;
    show_in_gui("view_dynamic_zoom", v != 0);
  } else if (name == "dofile_pending_repaint") {
    s.dofile_pending_repaint = v;
  } else if (name == "rotate_jumper_via") {
    s.rotate_jumper_via = v;
    // The value is kept twice, as a setting and as a control of the same name. Both must be
    // written, or readers of one would disagree with readers of the other.
    set_ctrl_value("rotate_jumper_via", v);
  } else if (name == "bbv_ctr2ctr") {
    design_check_settings.bbv_ctr2ctr = v != 0;
    // Turning the option on also shows the via edge measurement as on; turning it off leaves that
    // variable alone.
    if (v) show_in_gui("measure_from_via_edge", true);
  } else if (name == "microvia_replace") {
    s.microvia_replace = v;
    // A second copy of the switch, kept as a bool. It has to change together with the setting
    // above.
    microvia_replace_switch = v != 0;
  } else if (name == "miter_testpt") {
    // The setting is stated the other way round from the option: "on" stores 0 and "off" stores 1.
    s.no_mitred_testpoints = v ? 0 : 1;
  } else if (name == "parallel_crosstalk_shielding") {
    design_check_settings.parallel_crosstalk_shielding = v;
  } else if (name == "include_pins_in_crosstalk") {
    design_check_settings.include_pins_in_crosstalk = v;
  } else if (name == "boundary_inter_layer_check") {
    s.boundary_inter_layer_check = v;
  } else if (name == "average_pair_length") {
    route_controls.average_pair_length = v != 0;
    show_in_gui("ave_pair_length", v != 0);
  } else if (name == "pattern_stacking") {
    set_pattern_stacking(v != 0);
    show_in_gui("pattern_stacking", v != 0);
  } else if (name == "dynamic_virtual_pin") {
    s.dynamic_virtual_pin = v;
    // The two virtual pin settings are kept opposite. "set dynamic_virtual_pin on" gives 1 and 0,
    // "off" gives 0 and 1, and the bay_virtual_pin branch mirrors this. A change to one assignment
    // must be matched in both branches.
    s.bay_virtual_pin = v ? 0 : 1;
  } else if (name == "bay_virtual_pin") {
    s.bay_virtual_pin = v;
    s.dynamic_virtual_pin = v ? 0 : 1;
  } else if (name == "virtual_pin_reentry") {
    s.virtual_pin_reentry = v;
  } else if (name == "transistor_feature_gui") {
    s.transistor_feature_gui = v;
  } else if (name == "via_to_layer_pattern") {
    s.via_to_layer_pattern = v;
    // The picture depends on this setting, so the view is redrawn at once.
    repaint_view(2);
  } else if (name == "measure_auto_popdown") {
    s.measure_auto_popdown = v;
  } else if (name == "measure_old_style") {
    s.measure_old_style = v;
  } else if (name == "microvia") {
    microvia = v != 0;
    show_in_gui("microvia", microvia);
  }
  // A name that no branch handles ends here as a success with its value read and dropped, so a new
  // row for this action needs a branch above.
  return 0;
}

int act_bay_virtual_pin(const set_option& o) {
  // The notice doesn't stop the command: the value is still read and stored, and the dynamic
  // setting gets its opposite.
  out_printf("## bay_virtual_pin is no longer supported\n## please use dynamic_virtual_pin instead\n");
  emit_message("bayVPNotSupported");
  return act_on_off_number(o);
}

// -- numbers ---------------------------------------------------------------------------------

int act_number(const set_option& o) {
  // The names are grouped by the kind of value they take, and each group reads, stores and
  // returns. Names that reach the end of these groups take a plain integer.
  const std::string name = o.name;
  program_settings& s = settings;
  int v = 0;
  if (name == "pipeline" || name == "turbo_stagger" || name == "monster_mode") {
    if (read_on_off_int(o.name, 1, 0, &v) != 0) return 1;
    // Set by the branches that change s.pipeline. monster_mode leaves it false, so it doesn't
    // cause the pipelines to be built anew.
    bool set_up = false;
    if (name == "pipeline") {
      s.pipeline = v;
      set_up = true;
    } else if (name == "monster_mode") {
      s.monster_mode = v;
    } else {
      // Compares the new value with the old turbo_stagger, so it must come before the assignment
      // below. Going from 0 to 2 sets the pipeline to 1, going from 2 to 3 leaves the pipeline as
      // it is, and going to 0 sets it to -1.
      if (v < 1) s.pipeline = -1, set_up = true;
      else if (s.turbo_stagger < 1) s.pipeline = 1, set_up = true;
      s.turbo_stagger = v;
      set_ctrl_value("turbo_stagger", v);
    }
    // Staggered routing's pipelines follow the switch at once, so that the
    // wiring commands that follow see them in the index or not.
    if (set_up && design_layer_count > 0) build_pipelines(s.pipeline);
    return 0;
  }
  if (name == "new_polygon_decomposition") {
    if (read_on_off_int(o.name, 1, 0, &v) != 0) return 1;
    new_polygon_decomposition = v;
    return 0;
  }
  if (name == "ruler_label_min_space") {
    // "on" means 2 here, not 1; "off" is 0, and a typed integer is stored as it stands.
    if (read_on_off_int(o.name, 2, 0, &v) != 0) return 1;
    s.ruler_label_min_space = v;
    return 0;
  }
  if (name == "route_diagonal") {
    if (read_on_off_int(o.name, 3, 0, &v) != 0) return 1;
    // Shares its field with the diagonal_mode option, so the later command wins. Unlike
    // act_diagonal_mode, this leaves route_controls.diagonals_forbidden unchanged.
    s.diagonal_mode = v;
    return 0;
  }
  if (name == "routability_colors") {
    if (read_int_or_report(&v, o.name) != 0) return 1;
    // Values outside 2 to 20 are reported and moved to the nearer end, and the command succeeds: 1
    // is stored as 2, and 25 as 20.
    if (v < 2) {
      emit_message("tooFewRoutabilityColors", format_int(v), "2");
      v = 2;
    } else if (v > 20) {
      emit_message("tooManyRoutabilityColors", format_int(v), "20");
      v = 20;
    }
    s.routability_colors = v;
    return 0;
  }
  if (name == "diffusion_to_poly_keepout_adjustment" || name == "maintain_wire_spacing_threshold" ||
      name == "max_gate_tie_distance") {
    // The three names take a dimension, but differ in what they accept. The diffusion adjustment
    // may be zero or negative; for the other two such a value is dropped, the old one stays and
    // the result is still 0.
    if (read_dimension_or_report(&v, o.name) != 0) return 1;
    if (name == "diffusion_to_poly_keepout_adjustment") s.diffusion_to_poly_keepout_adjustment = v;
    else if (v > 0) (name == "max_gate_tie_distance" ? s.max_gate_tie_distance : s.maintain_wire_spacing_threshold) = v;
    return 0;
  }
  if (name == "opt_clean_length_ratio" || name == "gtile_size" || name == "gtile_scale" ||
      name == "default_via_resistance") {
    double r = 0.0;
    if (read_real_or_report(&r, o.name) != 0) return 1;
    if (name == "opt_clean_length_ratio") {
      s.opt_clean_length_ratio = r;
    } else if (name == "gtile_size") {
      // Converts the typed size to whole database units, rounded to the nearest: at a resolution
      // of 1000, 2.5 becomes 2500. Zero or a negative size is stored as -1, and the check below
      // receives that -1.
      s.gtile_size = r > 0 ? static_cast<int>(std::lround(r * current_resolution())) : -1;
      groute_check_tile_size(s.gtile_size);
    } else if (name == "gtile_scale") {
      // The setting keeps its last positive scale, while the call below is given the typed number
      // even if it is zero or negative.
      if (r > 0) s.gtile_scale = r;
      groute_set_tile_scale(r);
    } else {
      // A negative resistance is taken as 0 before the conversion to the stored integer.
      if (r < 0) r = 0;
      route_controls.default_via_resistance = static_cast<int32_t>(std::lround(r * electrical_resolution(3)));
      char text[64];
      // The text is worked out from the stored integer, not from the typed number, so the GUI
      // shows what rounding left. If the factor were 1000, 0.12345 would be stored as 123 and
      // shown as 0.1230.
      std::snprintf(text, sizeof text, "%.4f",
                    static_cast<double>(route_controls.default_via_resistance) / electrical_resolution(3));
      irtu_GuiSetVariable("pcb_time_default_via_resistance", text, nullptr, 2);
    }
    return 0;
  }
  if (read_int_or_report(&v, o.name) != 0) {
    // A missing or wrong value resets this one setting to -1; the other integer options keep their
    // old value when the read fails.
    if (name == "gfx_filter") s.gfx_filter = -1;
    return 1;
  }
  if (name == "gtile_partition_size") {
    // Zero and negative numbers are ignored without a message, and the command succeeds.
    if (v > 0) s.gtile_partition_size = v;
  } else if (name == "tandem_depth") {
    // All negative values are folded into -1, so -7 is stored as -1 and a reader has one negative
    // value to handle. crosstalk_report_max_shapes does the same.
    s.tandem_depth = v < 0 ? -1 : v;
  } else if (name == "max_pushtime") {
    s.max_pushtime = v;
  } else if (name == "crosstalk_report_max_shapes") {
    s.crosstalk_report_max_shapes = v < 0 ? -1 : v;
  } else if (name == "gfx_filter") {
    s.gfx_filter = v;
  } else if (name == "gfx_debug") {
    s.gfx_debug = v;
  } else if (name == "gui_debug") {
    s.gui_debug = v;
  } else if (name == "cost_spiral") {
    s.cost_spiral = v;
  }
  // global_bundle_slope_tolerance is read and changes nothing.
  return 0;
}

int act_stub_viols_cost(const set_option& o) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(o.name);
  if (word_is(token, "off")) set_ctrl_value("stub_viols_cost", 0);
  else if (word_is(token, "on")) set_ctrl_value("stub_viols_cost", 1);
  else if (code == TOKEN_INT) {
    const int v = std::atoi(token);
    // This is where the option differs from store_control: a negative cost is dropped silently and
    // the control keeps its value. A 0 is stored, with the same effect as "off".
    if (v >= 0) set_ctrl_value("stub_viols_cost", v);
  } else {
    emit_message("unknownArgUsed", token);
  }
  return 0;
}

// -- keyword values ------------------------------------------------------------------------------

int act_keyword(const set_option& o) {
  const std::string name = o.name;
  program_settings& s = settings;
  char token[kTokenBuffer];
  int code = 0;
  // One word is read for whichever name was given, since these options each take a single keyword.
  // How a wrong keyword ends differs by branch: some return 1, others report it or let it pass and
  // return 0.
  if (read_token(&code, token) != 0) return report_unexpected_eof(o.name);
  if (name == "bundle_application") {
    if (word_is(token, "global")) s.bundle_application = 0;
    else if (word_is(token, "detail")) s.bundle_application = 1;
    else if (word_is(token, "both")) s.bundle_application = 2;
    else {
      // The setting keeps its former value, as the branches above assign only after a match.
      emit_message("unknownOption", "bundle_application", token);
      return 1;
    }
  } else if (name == "align_rect_via") {
    if (word_is(token, "off")) s.align_rect_via = 0;
    else if (word_prefix(token, "along_pin_exit", 5)) s.align_rect_via = 1;
    else if (word_prefix(token, "againist_pin_exit", 7)) s.align_rect_via = 2;
    else {
      emit_message("unknownOption", "align_rect_via", token);
      return 1;
    }
    // Reached after a match only, so the control receives the same 0, 1 or 2 as the setting.
    set_ctrl_value("align_rect_via", s.align_rect_via);
  } else if (name == "noise_accumulation") {
    // Another word fails without a message.
    if (word_is(token, "rss")) design_check_settings.noise_accumulation = 1;
    else if (word_is(token, "linear")) design_check_settings.noise_accumulation = 0;
    else return 1;
  } else if (name == "disable_place_length_checking") {
    // A word other than "on" or "off" changes nothing and still counts as success.
    if (word_is(token, "on")) s.disable_place_length_checking = 1;
    else if (word_is(token, "off")) s.disable_place_length_checking = 0;
  } else if (name == "crosstalk_model") {
    // Several spellings lead to one model number: "zor2", "cap_ratio" and "BXT1" all give 2. The
    // -1 remains when none of them fits.
    int model = -1;
    if (word_is(token, "zor1")) model = 0;
    else if (word_is(token, "zor1a")) model = 1;
    else if (word_is(token, "zor2") || word_is(token, "cap_ratio") || word_is(token, "BXT1")) model = 2;
    else if (word_is(token, "zor3") || word_is(token, "output_resistance_noise_table")) model = 3;
    if (model < 0) return report_unrecognized_token(token, "set crosstalk_model");
    // A different model is refused while parallel or tandem segment rules exist, with a message
    // asking for their removal but a result of 0. Naming the model already in force goes through
    // to set_crosstalk_model.
    if (model != get_noise_mode() && (parallel_segment_rules_exist || tandem_segment_rules_exist))
      emit_message("deleteExistingParallelAndTandemRules");
    else
      set_crosstalk_model(model);
  } else if (name == "default_net_coupling") {
    // Four letters decide, whatever their case: a word beginning with "unfr" gives 1, and another
    // word, misspelt or not, gives 0.
    s.default_net_coupling = strncasecmp(token, "unfr", 4) == 0 ? 1 : 0;
  } else if (name == "sort_crosstalk_report") {
    // A word that begins with "by" in either case turns the sorting on; what follows those two
    // letters isn't looked at.
    if (word_is(token, "off")) s.sort_crosstalk_report = 0;
    else if (strncasecmp(token, "by", 2) == 0) s.sort_crosstalk_report = 1;
    else emit_message("unknownArgment", token);
  } else if (name == "noise_calculation") {
    if (word_prefix(token, "linear_interpolation", 3)) design_check_settings.noise_calculation = 0;
    else if (word_prefix(token, "stairstep", 3)) design_check_settings.noise_calculation = 1;
    else emit_message("unknownArgment", token);
  }
  return 0;
}

// ( layer name|signal ... )
int act_crosstalk_report_layers(const set_option& o) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, o.name);
  if (read_token(&code, token) != 0 || !word_is(token, "layer")) return report_unrecognized_token(token, o.name);
  // The layers are gathered apart from the setting, so an unknown name halfway through the list
  // leaves the previous list whole.
  std::vector<int> layers;
  for (;;) {
    // The end of the line closes the list just as a parenthesis does. Quotes are stripped so that
    // a quoted layer name can be looked up.
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) break;
    if (is_close(token)) break;
    if (word_is(token, "signal")) {
      // Adds the layer numbers from 1 to design_layer_count, 1 2 3 4 for a design of four.
      // Duplicates aren't removed, so a layer named beside "signal" appears twice.
      for (int i = 1; i <= design_layer_count; ++i) layers.push_back(i);
      continue;
    }
    const layer_typ* layer = find_layer(token);
    // A layer whose index is below 1 is treated like an unknown name.
    if (!layer || layer->index < 1) {
      emit_message("unknownObjectType", "layer", token);
      return 1;
    }
    layers.push_back(layer->index);
  }
  // Replaces the former list instead of adding to it; a list with no names stores an empty one.
  settings.crosstalk_report_layers = layers;
  return 0;
}

// The position of the word is the mode itself: 0 for "on", 1 for "off" and 2 for "manual".
int act_repaint(const set_option& o) {
  char token[kTokenBuffer];
  const int w = read_exact_word({"on", "off", "manual"}, token);
  if (w == -2) return report_unexpected_eof(o.name);
  if (w < 0) return report_unrecognized_token(token, o.name);
  set_repaint_mode(w);
  // The remembered mode is replaced too, so that a later return to it brings back this choice and
  // not an older one.
  replace_remembered_repaint(w);
  return 0;
}

int act_dofile_auto_repaint(const set_option& o) {
  char token[kTokenBuffer];
  const int w = read_exact_word({"on", "off"}, token);
  if (w == -2) return report_unexpected_eof(o.name);
  if (w < 0) return report_unrecognized_token(token, o.name);
  const bool on = w == 0;
  do_file_repaint = on;
  // The mode changes at once only inside a do file: "on" gives mode 0 and "off" gives mode 2,
  // which is "manual" in act_repaint. Outside one, the choice is just recorded in do_file_repaint.
  if (do_file_depth > 0) set_repaint_mode(on ? 0 : 2);
  // Turning automatic repaint off also cancels the pending repaint setting; turning it on doesn't
  // bring that back.
  if (!on) settings.dofile_pending_repaint = 0;
  show_in_gui("view_dofile_repaint", on);
  return 0;
}

int act_use_gtile(const set_option&) {
  gui_beep();
  emit_message("obsoleteUseGtileCommand");
  return 0;
}

int act_nothing(const set_option&) { return 0; }

// Takes no value from the line: the control is set from the SLP environment variable, read afresh
// each time.
int act_slp(const set_option&) {
  set_ctrl_value("slp", slp_env_value());
  return 0;
}

// The clause reader writes into the design's default rule, not into a field of settings.
int act_pin_width_taper(const set_option&) { return read_pin_width_taper(&design_default_rule(), 0); }

// The result is that of the clause reader; the message is sent whether the read succeeded or
// failed.
int act_scale_via_array(const set_option&) {
  const int result = read_scale_via_array(&design_default_rule(), 0);
  emit_message("setUnknownOption", "scale_via_array");
  return result;
}

// Mode and ban are read into locals first, so a clause that fails to parse changes neither of the
// two fields.
int act_diagonal_mode(const set_option& o) {
  int mode = 0;
  bool forbidden = false;
  if (zor_com2_parse_route_diagonal(o.name, &mode, &forbidden) != 0) return 1;
  settings.diagonal_mode = mode;
  route_controls.diagonals_forbidden = forbidden;
  return 0;
}

int act_write_permission(const set_option&) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "write_permission");
  // The outer parenthesis is read: the lists of the group and the public
  // follow up to its close.
  int group = -1, other = -1;
  // Both numbers start at -1 and are handed on as the parser leaves them. A failed parse returns
  // before any permission is changed.
  if (parse_permission(&group, &other) != 0) return 1;
  write_permission_fields(group, other);
  return 0;
}

// Three option names share this action, and the row isn't consulted: ic_application,
// groute_application and design_application do the same thing with the word that follows.
int act_application(const set_option&) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof("set");
  // Turns the setter's true into 0, as the command counts 0 as success.
  return set_design_application(token) ? 0 : 1;
}

int act_guidir(const set_option& o) {
  char token[kTokenBuffer];
  int code = 0;
  // Read as a file name, because a path can hold characters that would end an ordinary word.
  if (read_token(&code, token, TOKEN_FILE_NAME) != 0) return report_unexpected_eof(o.name);
  gui_dir(token);
  return 0;
}

int act_measure_reader(const set_option&) {
  // Stand-in until the measure window reads its own settings: the rest of
  // the line is accepted unread.
  skip_rest_of_line();
  return 0;
}

int act_trim_extensions(const set_option& o) {
  int v = 0;
  // A missing or wrong value clears the switch and fails, as act_flag does for its flags.
  if (read_on_off(o.name, &v) != 0) {
    route_controls.trim_extensions = false;
    return 1;
  }
  route_controls.trim_extensions = v != 0;
  return 0;
}

// The options in the order they are tried.
const std::vector<set_option>& options() {
  // Built once, on the first call, and kept for the life of the program. The rows hold the
  // addresses of fields in settings, route_controls and a few globals, so these objects may be
  // assigned to but mustn't move.
  static const std::vector<set_option>* table = [] {
    program_settings& s = settings;
    routing_controls& rc = route_controls;
    const auto E = match::exact;
    const auto L = match::lead;
    const auto A = match::abbrev;
    // Shortens the long run of plain controls at the end: an exact row whose action is act_control
    // and whose name is the control's name.
    const auto named = [](const char* name) { return set_option{name, match::exact, 0, act_control}; };
    auto* t = new std::vector<set_option>{
        {"work_origin", E, 0, act_placement},
        {"place_grid", E, 0, act_placement},
        {"snap_way", E, 0, act_placement},
        {"show_invalid", E, 0, act_placement},
        {"show_shape", E, 0, act_placement},
        {"decap_front", E, 0, act_placement},
        {"move_orth", E, 0, act_placement},
        {"move_wires", E, 0, act_placement},
        {"no_critic_wire", E, 0, act_placement},
        {"show_cutout", E, 0, act_placement},
        {"aside", L, 8, act_control},
        {"corner_corner_check", L, 8, act_check_bit},
        {"antenna_rule_check", L, 9, act_antenna},
        {"w2p_snap", E, 0, act_flag, &s.w2p_snap},
        {"wire_to_polygon_snap_manufacturing_grid", L, 20, act_flag, &s.w2p_snap},
        {"pipeline", L, 8, act_number},
        {"turbo_stagger", L, 13, act_number},
        {"density_move", L, 7, act_control},
        {"dynamic_zoom", E, 0, act_on_off_number},
        {"dzoom", E, 0, act_on_off_number},
        {"dofile_pending_repaint", E, 0, act_on_off_number},
        {"routability_colors", L, 15, act_number},
        {"keepout_cut_clearance", L, 11, act_placement},
        {"cut_keepout_clearance", L, 11, act_placement},
        {"cut_mode_splits_wires", E, 0, act_flag, &s.cut_mode_splits_wires, "insert_pseudopin_at_cut"},
        {"edit_abort_uses_undo", E, 0, act_flag, &s.edit_abort_uses_undo, "edit_abort_uses_undo"},
        {"select_fully_enclosed_only", E, 0, act_flag, &s.select_fully_enclosed_only},
        {"show_snap_grid_cursor", E, 0, act_flag, &s.show_snap_grid_cursor, "show_snap_grid_cursor"},
        {"show_guides_of_large_nets", E, 0, act_flag, &s.show_guides_of_large_nets, "show_guides_of_large_nets"},
        {"force_to_terminal_point", L, 13, act_flag, &force_to_terminal_point_default},
        {"inspect", L, 7, act_nothing},
        {"clean_follow_global", L, 14, act_flag, &s.clean_follow_global, "global_clean"},
        {"diffusion_to_poly_keepout_adjustment", L, 17, act_number},
        {"maintain_wire_spacing_threshold", L, 10, act_number},
        {"opt_clean_length_ratio", L, 11, act_number},
        {"max_gate_tie_distance", L, 12, act_number},
        {"nocheck_mode", L, 10, act_control},
        {"new_polygon_decomposition", L, 14, act_number},
        {"gtile_partition_size", L, 10, act_number},
        {"gtile_size", E, 0, act_number},
        {"gtile_scale", E, 0, act_number},
        {"global_bundle_slope_tolerance", L, 10, act_number},
        {"bundle_application", L, 10, act_keyword},
        {"push_shape", L, 8, act_flag, &s.push_shape},
        {"auto_merge_polygon", L, 10, act_flag, &s.auto_merge_polygon, "a_merge_poly"},
        {"ruler_label_min_space", L, 20, act_number},
        {"compact_move_wires", L, 7, act_flag, &s.compact_move_wires},
        {"offset_via", L, 10, act_flag_and_control, &s.offset_via, "set_offset_via"},
        {"no_cleanup_after_route", E, 0, act_flag, &s.no_cleanup_after_route},
        {"rotate_via", E, 0, act_flag_and_control, &rotate_via, "set_rotate_via"},
        {"rotate_jumper_via", E, 0, act_on_off_number},
        {"bbv_ctr2ctr", E, 0, act_on_off_number},
        {"microvia_replace", E, 0, act_on_off_number},
        {"microvia", E, 0, act_on_off_number},
        {"route_to_trunk", E, 0, act_flag, &s.route_to_trunk},
        {"miter_testpt", E, 0, act_on_off_number},
        {"stub_viols_cost", L, 15, act_stub_viols_cost},
        {"roundoff_rotation", E, 0, act_flag, &rc.roundoff_rotation},
        {"restrictive_order_viols", E, 0, act_flag, &rc.restrictive_order_viols},
        {"reroute_order_viols", E, 0, act_flag, &rc.reroute_order_viols},
        {"align_rect_via", L, 10, act_keyword},
        {"gather_wires", E, 0, act_flag, &s.gather_wires},
        {"enlarge_sd_strapping", L, 10, act_flag, &s.enlarge_sd_strapping},
        {"read_non_path_in_wires_file", L, 12, act_flag, &read_non_path_in_wires_file},
        {"route_diagonal", L, 12, act_number},
        {"diagonal_mode", L, 12, act_diagonal_mode},
        {"monster_mode", L, 12, act_number},
        {"limit_slant_diag_layer", L, 16, act_flag, &s.limit_slant_diag_layer},
        {"limit_slant_hv_layer", L, 16, act_flag, &s.limit_slant_hv_layer},
        {"route_to_fanout_only", L, 12, act_flag, &rc.route_to_fanout_only},
        {"new_delete_all", E, 0, act_flag, &s.new_delete_all},
        {"same_net_checking", L, 8, act_check_bit},
        {"trim_path_by_all_pin_shapes", A, 16, act_check_bit},
        {"search_tapering", L, 12, act_flag, &search_tapering},
        {"trim_extensions", L, 8, act_trim_extensions},
        {"weak_connect_check", L, 15, act_flag, &s.weak_connect_check},
        {"assert_crash", L, 8, act_flag, &s.assert_crash},
        {"critic_notches", L, 10, act_flag, &s.critic_notches},
        {"enforce_use_array_rule", L, 15, act_flag, &s.enforce_use_array_rule},
        {"use_gtile", E, 0, act_use_gtile},
        {"pin_optimization", L, 7, act_flag, &s.pin_optimization},
        {"groute_add_multiple_layer", L, 10, act_flag, &s.groute_add_multiple_layer},
        {"shrink_wire", E, 0, act_flag, &rc.shrink_wire},
        {"shrink_wire_for_via", L, 13, act_flag, &rc.shrink_wire_for_via},
        {"extend_wire_for_via", L, 13, act_flag, &rc.extend_wire_for_via},
        {"unknown_user_property_warning", L, 10, act_flag, &s.unknown_user_property_warning},
        {"short_groups", L, 6, act_flag, &s.short_groups},
        {"pin_width_taper", L, 6, act_pin_width_taper},
        {"scale_via_array", A, 9, act_scale_via_array},
        {"flag_acute", L, 6, act_flag, &s.flag_acute},
        {"connect_before_check", L, 9, act_flag, &s.connect_before_check},
        {"noise_accumulation", L, 9, act_keyword},
        {"plc_rotate", E, 0, act_placement},
        {"plc_front_back", E, 0, act_placement},
        {"plc_center", E, 0, act_placement},
        {"plc_align", E, 0, act_placement},
        {"plc_front_back_move", E, 0, act_placement},
        {"plc_quick", E, 0, act_placement},
        {"can_be_unpaired", E, 0, act_placement},
        {"plc_post_process", E, 0, act_placement},
        {"disable_place_length_checking", L, 26, act_keyword},
        {"slp", E, 0, act_slp},
        {"soft_fence", E, 0, act_control},
        {"seed", E, 0, act_seed},
        {"crosstalk_model", E, 0, act_keyword},
        {"tandem_depth", E, 0, act_number},
        {"max_pushtime", E, 0, act_number},
        {"default_net_coupling", E, 0, act_keyword},
        {"crosstalk_report_layers", E, 0, act_crosstalk_report_layers},
        {"crosstalk_report_max_shapes", E, 0, act_number},
        {"sort_crosstalk_report", E, 0, act_keyword},
        {"dofile_auto_repaint", E, 0, act_dofile_auto_repaint},
        {"measure_output", E, 0, act_measure_reader},
        {"measure_showing", E, 0, act_measure_reader},
        {"measure_auto_popdown", E, 0, act_on_off_number},
        {"measure_old_style", E, 0, act_on_off_number},
        {"repaint", E, 0, act_repaint},
        {"update_interval", E, 0, act_control},
        {"graphing", E, 0, act_control},
        {"dloop", E, 0, act_control},
        {"checking_trim_by_pin", E, 0, act_control},
        {"shadow_mode", E, 0, act_control},
        {"gray_shadow_mode", E, 0, act_control},
        {"banner", E, 0, act_control},
        {"no_repaint", E, 0, act_control},
        {"high_speed", L, 6, act_control},
        {"smooth_jumping", E, 0, act_control},
        {"swap_fanouts", E, 0, act_control},
        {"dynamic_pinswap", E, 0, act_control},
        {"dp_snap_to_grid", E, 0, act_control},
        {"plc_print", E, 0, act_control},
        {"min_selection", E, 0, act_control},
        {"taper_via_array", E, 0, act_control},
        {"gfx_filter", E, 0, act_number},
        {"write_permission", E, 0, act_write_permission},
        {"gfx_debug", E, 0, act_number},
        {"gui_debug", E, 0, act_number},
        {"ic_application", L, 8, act_application},
        {"groute_application", L, 12, act_application},
        {"design_application", L, 12, act_application},
        {"guidir", E, 0, act_guidir},
        {"cell_rows", L, 8, act_placement},
        {"check_component_box_only", L, 19, act_placement},
        {"check_all_plc_objects", L, 13, act_placement},
        {"no_auto_plc_expansion", L, 16, act_placement},
        {"no_auto_plc_check", L, 15, act_placement},
        {"noise_calculation", L, 10, act_keyword},
        {"parallel_crosstalk_shielding", L, 21, act_on_off_number},
        {"cost_spiral", L, 7, act_number},
        {"boundary_inter_layer_check", A, 12, act_on_off_number},
        {"include_pins_in_crosstalk", L, 20, act_on_off_number},
        {"transistor_feature_gui", E, 0, act_on_off_number},
        {"bay_virtual_pin", E, 0, act_bay_virtual_pin},
        {"dynamic_virtual_pin", E, 0, act_on_off_number},
        {"virtual_pin_reentry", E, 0, act_on_off_number},
        {"via_to_layer_pattern", E, 0, act_on_off_number},
        {"default_via_resistance", E, 0, act_number},
        {"average_pair_length", E, 0, act_on_off_number},
        {"pattern_stacking", E, 0, act_on_off_number},
        {"cutting_to_comp_outline", L, 10, act_flag, &s.cutting_to_comp_outline},
        // The settings the passes read by name: each word is taken whole and
        // stored as its control, the way an unknown word is but without the
        // warning, which told the user a setting that acts did nothing.  A
        // name that begins with another option's leading letters ("pipelines",
        // the "inspect_" switches) is still its own setting, since a whole
        // name is tried before any matching rule.
        named("a_d_m_g"), named("adaptive_bias_cost"), named("allow_multiple_length_constraints"),
        named("always_attempt"), named("always_diag"), named("attack_level"), named("auto_remove"),
        named("auto_report_length"), named("balloon"), named("big_space"), named("connect_array"),
        named("converge_bias_cost"), named("cost_dat"), named("cost_details"), named("critic"),
        named("critic_always"), named("crossing_allowed"), named("cut_slant_keepouts"), named("deadlock"),
        named("debug_tp"), named("debug_type"), named("decompose_all"), named("depth_first"), named("diag_lines"),
        named("diagonal_pair"), named("digitized"), named("discrete_side_exit_cost"), named("do_short_cut"),
        named("draw_true_shape"), named("eco_no_delete"), named("eco_verbose"), named("enlarge_term"),
        named("escape_limit"), named("exit_pad_side"), named("fan_bga_new"), named("fan_bga_off_center"),
        named("fan_extension"), named("fan_pair"), named("fan_power_order"), named("fanout_area_delete"),
        named("fanout_bga_mode"), named("fanout_force_direction"), named("fanout_force_dp_together"),
        named("fanout_penalties"), named("fanout_reroute_all"), named("fanout_retry"), named("fanout_share"),
        named("fanout_shover"), named("fanout_slew_costs"), named("fanout_super_rip"), named("fanout_untangle"),
        named("fanstub_ignore"), named("fence"), named("fence_keepout"), named("flow_around"),
        named("follow_troute"), named("force_converge_passes"), named("force_max_amp"),
        named("global_inspect_tracks"), named("global_view"), named("gpath_fence"), named("gr_pcb_fence"),
        named("gr_pcb_forget_gpath_attack"), named("gr_pcb_icrossing"), named("gr_pcb_ivia"), named("gr_pcb_iway"),
        named("gr_pcb_multi_layer_attack"), named("gr_pcb_thru_via"), named("groute_convergence"), named("gzinc"),
        named("ic_amplify"), named("ignore_upper_limit"), named("inspect_attempt"), named("inspect_cost"),
        named("inspect_direction_error"), named("inspect_draw"), named("inspect_fail"),
        named("inspect_net_structure"), named("inspect_off_grid"), named("inspect_pass"), named("inspect_probe"),
        named("inspect_shoving"), named("inspect_wire"), named("irdrop_fill"), named("layer_pairs"),
        named("length_control"), named("length_miter"), named("ls_ignored_pass"),
        named("match_tolerance_adjustment"), named("maze"), named("min_amp_multiplier"), named("min_shield"),
        named("miter_elongate"), named("nearby"), named("neighbor_track"), named("new_man"), named("no_cross_mode"),
        named("no_fanout_radial"), named("no_rejection"), named("noise_table"), named("off_via_grid"),
        named("originNotCover"), named("pipelines"), named("plow"), named("polypt_table"), named("print_trim"),
        named("push_by_select"), named("push_tp"), named("reform_conflicts"), named("reform_maze"),
        named("reform_pass"), named("remove_fanout_attr"), named("report_failure"), named("reserve_guides"),
        named("seed_far_via"), named("seedvia"), named("sharing"), named("shield_trim"), named("show_all_noise"),
        named("show_connection_array"), named("show_costing"), named("show_net_mode"), named("size_incr"),
        named("skip_redundant_check"), named("smd_guides"), named("sorting"), named("special_rule_priorities"),
        named("stretch_run"), named("stretching"), named("test_pushvia"), named("topo_route"), named("tp_radius"),
        named("trunk"), named("turbo_size"), named("uncross"), named("use_cwc"), named("use_far_via"),
        named("use_gwc"), named("use_new_envelope"), named("wheelspin"), named("widening"), named("wrt_density"),
        named("z_pattern"),
    };
    return t;
  }();
  return *table;
}

// A word that is the whole name of an option is that option; only otherwise
// do the options' matching rules pick one, in table order.
const set_option* find_set_option(const char* word) {
  // In this pass the order of rows matters only if two carry the same name, in which case the
  // earlier one wins.
  for (const set_option& o : options())
    if (word_is(word, o.name)) return &o;
  // Here the order does decide: the first row whose rule accepts the word is taken, even if a
  // later one would also fit. Insert a row with a short leading part with care, as it can capture
  // words meant for rows below it.
  for (const set_option& o : options())
    if (option_matches(o, word)) return &o;
  // Null isn't an error for cmd_set, which then uses the word as the name of a control.
  return nullptr;
}

}  // namespace

// Gives 0 when SLP is unset. Otherwise atoi decides: "3" gives 3, and text that doesn't start with
// a number gives 0.
int slp_env_value() {
  const char* text = std::getenv("SLP");
  if (!text || std::strcmp(text, "0") == 0) return 0;
  return std::atoi(text);
}

int cmd_set() {
  char word[kTokenBuffer];
  int code = 0;
  // "set" alone lists the options. It returns before the undoable command is opened, so a mere
  // listing doesn't go through the undo steps below.
  if (read_token(&code, word) != 0) {
    print_set_options();
    declare_undo_neutral();
    return 0;
  }
  // Opened before anything changes and closed by finish below, so whatever the action does falls
  // within this one command.
  undoable_command command("set");
  // Must come before the action runs, since a snapshot taken later would already hold the new
  // value.
  record_settings_snapshot();
  int result;
  if (const set_option* option = find_set_option(word)) {
    // The action gets its own row, which is how a shared action learns the option's name and finds
    // its flag.
    result = option->act(*option);
  } else {
    // Any other word names a control of its own.
    emit_message("setUnknownOption", word);
    // The control takes the word as typed: "set foo 5" warns and then stores 5 under foo. The null
    // says that the value isn't needed afterwards.
    result = store_control(word, nullptr);
    // act_control ends in the same way, so controls with and without a row are followed by the
    // same refresh.
    reload_repaint_mode();
  }
  // Failures pass through here as well, so a command that was opened is also finished.
  return command.finish(result);
}

// Resolves a typed word to the option's full name by the same lookup as the command, without
// running its action. The text belongs to the lasting table, so the caller mustn't free it. Null
// means that "set" would treat the word as a control of its own.
const char* set_option_name(const char* word) {
  const set_option* o = find_set_option(word);
  return o ? o->name : nullptr;
}
