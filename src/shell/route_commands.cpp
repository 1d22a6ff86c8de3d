#include "shell/route_commands.h"

#include <strings.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/counts.h"
#include "database/design.h"
#include "database/design_rule_settings.h"
#include "checks/irdrop_analysis.h"
#include "checks/irdrop_maps.h"
#include "geometry/area_points.h"
#include "database/figures/fences.h"
#include "output/output_files.h"
#include "output/wires_writer.h"
#include "output/write_flags.h"
#include "database/keywords.h"
#include "database/pair_measure.h"
#include "route/control/seed_vias.h"
#include "route/control/route_costs.h"
#include "route/control/length_limits.h"
#include "rules/routing_controls.h"
#include "route/control/routing_params.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/command_registry.h"
#include "shell/design_routines.h"
#include "undo/state_snapshot.h"
#include "shell/route_status.h"
#include "database/routing/pass_stats.h"
#include "database/status_vars.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "shell/journal.h"
#include "database/session/switches.h"
#include "runtime/product.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/reserve_areas.h"
#include "database/term.h"
#include "route/fanout/via_table.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "database/rules.h"
#include "database/library.h"
#include "database/zones/design_zoning.h"
#include "reader/inter_layer_records.h"
#include "reader/rule_items.h"
#include "route/control/smart_route.h"
#include "route/bus_power/proute_settings.h"
#include "route/track/troute_state.h"
#include "route/track/wire_partition.h"
#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "route/cleanup/refresh.h"
#include "route/cleanup/via_usage.h"
#include "route/cleanup/untangle_crossings.h"
#include "route/cleanup/wire_end_shrink.h"
#include "route/fanout/fanout_rule.h"
#include "route/fanout/breakout_vias.h"
#include "route/fanout/grid_settings.h"
#include "route/fanout/end_caps.h"
#include "ic/devplace/rail_ports.h"
#include "ic/pinopt/pin_opt_command.h"
#include "ic/pinopt/same_net_notches.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "database/routing/wire_grid.h"
#include "rules/via_grid.h"
#include "route/push/notch_removal.h"
#include "route/push/unbend.h"
#include "route/push/pin_exits.h"
#include "route/compaction/compaction_model.h"
#include "route/compaction/compaction_run.h"
#include "route/optimize/corners.h"
#include "place/commands/place_ops.h"
#include "place/model/place_checks.h"
#include "place/model/place_rules.h"
#include "rules/program_settings.h"
#include "rules/pin_electrical.h"
#include "route/optimize/criticize.h"
#include "route/optimize/testpoints.h"
#include "route/optimize/padstack_reduction.h"
#include "route/optimize/tjunctions.h"
#include "route/shield/shield_deferred.h"
#include "database/routing/wire_grid.h"
#include "output/dummy_chip_file.h"
#include "rules/elongation.h"
#include "database/rule_record.h"
#include "database/testpoint_rules.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"
#include "route/global/congestion.h"
#include "route/global/conduits.h"
#include "route/global/layer_directions.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/shell_state.h"
#include "runtime/startup_list.h"
#include "selection/selection.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "route/tile/space_router.h"

namespace {

// A pass count past what a run can use asks only for passes that the
// drivers leave out once nothing is left to do.
constexpr count_range kPasses = kPositiveCount;
// The stage a route starts at: 1 to 5 the initial passes, 6 to 10 conflict
// reduction, and every five stages beyond raise the conflict costs by one
// cycle up to a cap that the usual cycles reach long before a thousand (and
// the raise does not overflow on the way there).
constexpr count_range kStartPass{1, 1000};

}  // namespace

int cmd_fence(const char* word) {
  char what[kTokenBuffer];
  int code = 0;
  if (read_token(&code, what, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(word);
  if (strcasecmp(what, "digitized") == 0) {
    const point_typ* outline = digitized_area_points();
    if (!outline) {
      emit_message("noEditAreaPoints");
      return 1;
    }
    // With the control "digitized" set the outline is an area of the dummy
    // chip of that kind.
    if (const int kind = get_ctrl_value("digitized"); kind > 0) {
      const int result = add_dummy_area_from_points(outline, kind);
      clear_digitised_area();
      return result;
    }
    shape_typ* border = nullptr;
    area_points_to_shapes(&border, 1, std::max(design_layer_count, 1));
    return build_fences_from_border(border) ? 0 : 1;
  }
  unread_token();
  int x1, y1, x2, y2;
  if (read_dimension_or_report(&x1, word) != 0 || read_dimension_or_report(&y1, word) != 0 ||
      read_dimension_or_report(&x2, word) != 0 || read_dimension_or_report(&y2, word) != 0)
    return 1;
  return build_fence_net(x1, y1, x2, y2, true) ? 0 : 1;
}

int parse_on_off_flag(const char* name, bool require_close, bool* flag) {
  int value = 0;
  const int result = parse_on_off(name, require_close, &value);
  if (result == 0) *flag = value != 0;
  return result;
}

int parse_on_off_or_int(const char* name, bool require_close, int* out, int on_value, int off_value) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(name);
  if (word_is(token, "on")) *out = on_value;
  else if (word_is(token, "off")) *out = off_value;
  else if (code == TOKEN_INT) {
    if (count_in_range(token, kAnyInt, name, out) != 0) return 1;
  } else return report_unrecognized_token(token, name);
  if (!require_close) return 0;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, name);
  return 0;
}

namespace {

// -- routing areas ----------------------------------------------------------------------------

struct area_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

// The area an area route takes when none is given: the routing boundary
// (no area is selected in a batch run).
area_box default_area() {
  const design_box b = signal_boundary_box();
  return {b.xlo, b.ylo, b.xhi, b.yhi};
}

// The four corners of "(area x1 y1 x2 y2)", in either order.
int read_area_corners(area_box* area, const char* context) {
  int v[4];
  for (int& x : v)
    if (read_dimension_or_report(&x, context) != 0) return 1;
  area->xlo = std::min(v[0], v[2]);
  area->xhi = std::max(v[0], v[2]);
  area->ylo = std::min(v[1], v[3]);
  area->yhi = std::max(v[1], v[3]);
  return 0;
}

int expect_close_paren(const char* context) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, context);
  return 0;
}

// The options that "route" and "area_route" share.
struct route_options {
  int count = 1;
  int start = -1;
  int numbers = 0;
  bool remove = false;
  bool no_cross = false;
  bool have_area = false;
  area_box area;
};

// Reads the options of the line; 0, or 1 after the report (or silently for
// remove with no_cross_mode, which cannot go together).
int read_route_options(route_options& o, const char* context, bool area_needs_corners) {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    if (code == TOKEN_INT && !area_needs_corners) {
      if (o.numbers == 0) {
        if (count_in_range(token, kPasses, context, &o.count) != 0) return 1;
      } else if (o.numbers == 1) {
        if (count_in_range(token, kStartPass, context, &o.start) != 0) return 1;
      } else {
        return report_unrecognized_token(token, context);
      }
      ++o.numbers;
      continue;
    }
    if (code != TOKEN_WORD) return report_unrecognized_token(token, context);
    if (word_is(token, "-remove")) {
      if (o.no_cross) return 1;
      o.remove = true;
      continue;
    }
    if (!is_open(token)) return report_unrecognized_token(token, context);
    if (read_token(&code, token) != 0) return report_unexpected_eof(context);
    if (word_is(token, "area")) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(context);
      if (is_close(token) && !area_needs_corners) {
        o.area = default_area();
      } else {
        unread_token();
        if (read_area_corners(&o.area, context) != 0 || expect_close_paren(context) != 0) return 1;
      }
      o.have_area = true;
    } else if (word_is(token, "remove")) {
      if (o.no_cross) return 1;
      o.remove = true;
      if (expect_close_paren(context) != 0) return 1;
    } else if (word_prefix(token, "no_cross_mode", 8)) {
      if (o.remove) return 1;
      o.no_cross = true;
      if (expect_close_paren(context) != 0) return 1;
    } else {
      return report_unrecognized_token(token, context);
    }
  }
  return 0;
}

// The routing boundary narrowed to the box grown by one, never widened; an
// area beside the boundary leaves it empty.
design_box narrowed_boundary(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const design_box now = signal_boundary_box();
  return {std::max(now.xlo, xlo - 1), std::max(now.ylo, ylo - 1), std::min(now.xhi, xhi + 1),
          std::min(now.yhi, yhi + 1)};
}

bool box_is_empty(const design_box& b) { return b.xlo >= b.xhi || b.ylo >= b.yhi; }

// An empty boundary stands for the whole design, so an area that misses the
// board would route all of it: the command is refused instead.
int refuse_area_off_the_board(const area_box& a, const char* word) {
  if (!box_is_empty(narrowed_boundary(a.xlo, a.ylo, a.xhi, a.yhi))) return 0;
  emit_message("areaOutsideBoundary", word);
  return 1;
}

}  // namespace

namespace {

// The wire the measure tool follows may be rerouted away.  Making the
// tool's state here is also what lets the pair checks after each check
// measure the pairs the route lays, and the pairs report list them.
void forget_measured_wire() {
  measure_state& st = measure_state::instance();
  st.wire = nullptr;
  st.showing = 0;
}

}  // namespace

int new_area_route(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const design_box narrowed = narrowed_boundary(xlo, ylo, xhi, yhi);
  if (box_is_empty(narrowed)) return 0;
  const design_box saved = signal_boundary;
  signal_boundary = narrowed;
  route_params.area_routing = true;
  const int result = run_pausable_command(kKindAreaRoute);
  route_params.area_routing = false;
  signal_boundary = saved;
  return result;
}

int route_command() {
  route_options o;
  if (read_route_options(o, "route", false) != 0) return 1;
  if (o.have_area && refuse_area_off_the_board(o.area, "route") != 0) return 1;
  set_route_pass_counts(o.count, o.remove ? -1 : 0, 0);
  route_params.start_pass = o.start;
  forget_measured_wire();
  route_params.no_cross_mode = o.no_cross;
  return run_as_recorded_wiring_change("route", [&] {
    return o.have_area ? new_area_route(o.area.xlo, o.area.ylo, o.area.xhi, o.area.yhi) : run_pausable_command(kKindRoute);
  });
}

int area_route_command() {
  route_options o;
  o.area = default_area();
  if (read_route_options(o, "area_route", true) != 0) return 1;
  if (refuse_area_off_the_board(o.area, "area_route") != 0) return 1;
  set_route_pass_counts(o.count, o.remove ? -1 : 0, 0);
  route_params.start_pass = -1;
  forget_measured_wire();
  route_params.no_cross_mode = o.no_cross;
  return run_as_recorded_wiring_change(
      "area_route", [&] { return new_area_route(o.area.xlo, o.area.ylo, o.area.xhi, o.area.yhi); });
}

namespace {

// -- the words --------------------------------------------------------------------------------

// The wiring as the wires file writes it: what a word leaves unchanged
// reads the same before and after.
std::string written_wiring() {
  char* text = nullptr;
  size_t length = 0;
  FILE* f = open_memstream(&text, &length);
  if (!f) return std::string();
  write_wiring(f, default_write_flags());
  std::fclose(f);
  std::string out(text ? text : "", length);
  std::free(text);
  return out;
}


// The step a word asks for belongs to a part of the router that this build
// does not carry yet: the word has read its options and stops here.  What
// the options left of the line is the step's, not a syntax error.
int not_available(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
  }
  emit_message("featNotSupport", word, product_title());
  return 1;
}

int read_word(char* token, int flags = 0) {
  int code = 0;
  return read_token(&code, token, flags);
}

// Whether the next word is the optional one (its first letters, none: the
// whole word); any other word is left for the end of the command to report.
bool optional_word(const char* word, int letters = 0) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return false;
  if (letters > 0 ? word_prefix(token, word, letters) : word_is(token, word)) return true;
  unread_token();
  return false;
}

// An optional count within its range: the default at the end of the line;
// 1 after the report of a token that is no integer or a count out of range.
// With given, whether a token was there.
int optional_count(int* out, int fallback, count_range range, const char* context, bool* given = nullptr) {
  *out = fallback;
  if (given) *given = false;
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return 0;
  if (given) *given = true;
  return count_in_range(token, range, context, out);
}

// An optional dimension: true with the value; a token that is not a number
// is put back.
bool optional_dimension(int32_t* out) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return false;
  unread_token();
  if (code != TOKEN_INT && code != TOKEN_REAL) return false;
  int v = 0;
  if (read_dimension(&v) != 0) return false;
  *out = v;
  return true;
}

// An optional real: the number, else the default (consumed all the same).
double optional_real(double fallback) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return fallback;
  if (code != TOKEN_INT && code != TOKEN_REAL) return fallback;
  return std::strtod(token, nullptr);
}

int pass_word(int kind, int route, int filter, int clean) {
  set_route_pass_counts(route, filter, clean);
  return run_pausable_command(kind);
}

int run_kind(int kind) { return run_pausable_command(kind); }

// Layer names up to ")" (left unread), added to the list.
int read_layer_list(std::vector<int>* list, const char* name) {
  char token[kTokenBuffer];
  for (;;) {
    if (read_word(token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(name);
    if (is_close(token)) {
      unread_token();
      return 0;
    }
    const layer_typ* layer = find_design_layer(token);
    if (!layer || layer->index == 0) {
      emit_message("unknownObjectType", "Layer", token);
      return 1;
    }
    list->insert(list->begin(), layer->index);
  }
}

// Layer names up to ")" for the corner words: a name no layer has fails.
int read_corner_layers(const char* context) {
  char token[kTokenBuffer];
  for (;;) {
    if (read_word(token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context);
    if (is_close(token)) return 0;
    const layer_typ* layer = find_design_layer(token);
    if (!layer || layer->index == 0) {
      emit_message("layerNotFound", token);
      return 1;
    }
    route_words.corner_layers.push_back(layer->index);
  }
}

// Nothing is asked while a do file or the start-up list runs: those runs
// were written to go ahead.
bool questions_allowed() { return do_file_depth < 1 && !startup_command_running; }

// Outside IC mode, before any global routing found blocked pins, or while a
// do file or the start-up list runs, detail routing goes ahead without
// asking.  The user is asked at most twice in a run, so that repeated passes
// are not held up by the same question.
bool drc_blocked_pins_enabled() {
  static int times_asked = 0;
  if (!questions_allowed() || !is_ic_mode() || grun.ran == 0 || !groute.blocked_pins) return true;
  if (times_asked >= 2) return true;
  ++times_asked;
  int blocked = 0;
  for (const link_typ* l = groute.blocked_pins; l; l = l->next) ++blocked;
  return confirm_message("runDrouteWithBlockedPins", std::to_string(blocked).c_str()) == 0;
}

// In IC mode a design the global router could route first, but that has no
// global route yet, is asked about (at most twice in a run).
bool confirm_detail_before_global() {
  static int times_asked = 0;
  if (!questions_allowed() || !is_ic_mode() || grun.ran != 0 || times_asked >= 2) return true;
  if (!ok_to_groute(false)) return true;
  ++times_asked;
  return confirm_message("runDrouteBeforeGroute") == 0;
}

int word_route(const char*) {
  if (is_ic_mode() && (!confirm_detail_before_global() || !drc_blocked_pins_enabled())) {
    // A declined route leaves its options unread; they are not extra words.
    skip_rest_of_line();
    return 0;
  }
  return route_command();
}
int word_area_route(const char*) { return area_route_command(); }

int word_clean(const char*) {
  int n = 1;
  if (optional_count(&n, 1, kPasses, "clean") != 0) return 1;
  if (!drc_blocked_pins_enabled()) return 0;
  return run_as_recorded_wiring_change("clean", [&] { return pass_word(kKindClean, 0, 0, n); });
}

int word_filter(const char*) {
  int n = 1;
  if (optional_count(&n, 1, kPasses, "filter") != 0) return 1;
  return run_as_recorded_wiring_change("filter", [&] { return pass_word(kKindFilter, 0, n, 0); });
}

int word_pp_route(const char*) {
  if (is_ic_mode()) return 1;
  int n = 1;
  if (optional_count(&n, 1, kPasses, "zazudud") != 0) return 1;
  return run_as_recorded_wiring_change("zazudud", [&] { return pass_word(kKindPpRoute, 0, 0, n); });
}

int word_schedule(const char*) { return schedule_command(); }
int word_viasites(const char*) { return run_kind(kKindViasites); }
int word_pipeline(const char*) { return run_kind(kKindPipeline); }
int word_wirepairs(const char*) { return run_kind(kKindWirepairs); }
int word_center(const char*) { return run_as_recorded_wiring_change("center", [&] { return run_kind(kKindCenter); }); }
int word_linepack(const char*) { return run_kind(kKindLinepack); }
int word_crosstalk(const char*) { return run_kind(kKindCrosstalk); }

int word_incr_groute(const char*) {
  return optional_count(&route_words.count_argument, 1, kPasses, "incr_groute");
}

int word_groute_dir(const char*) {
  char token[kTokenBuffer];
  if (read_word(token, TOKEN_STRIP_QUOTES) != 0) return 0;
  route_words.groute_direction = token;
  return 0;
}

// reduce_padstack [auto|on|off]: once on, the mode cannot be switched off.
int word_reduce_padstack(const char*) {
  char token[kTokenBuffer];
  if (read_word(token) != 0 || word_is(token, "auto")) {
    route_words.padstack_reduction = kPadReductionAuto;
  } else if (word_is(token, "on")) {
    reduce_all_padstacks();
  } else if (word_is(token, "off")) {
    if (route_words.padstack_reduction == kPadReductionOn) {
      emit_message("cantEnlarge");
      return 1;
    }
    route_words.padstack_reduction = kPadReductionOff;
  } else {
    emit_message("reducePadstackIgnored", token);
  }
  return 0;
}

// syntax name: the format of the design file's syntax, as the -f switch gives it.
int word_syntax(const char*) {
  char token[kTokenBuffer];
  if (read_word(token, TOKEN_STRIP_QUOTES) != 0) return 1;
  startup.file_format = token;
  return 0;
}

int obsolete(const char* word, const char* replacement, int result) {
  emit_message("obsoleteCommand", word, replacement);
  return result;
}
int word_ca_groute(const char*) { return obsolete("ca_groute", "groute", 0); }
int word_ca_groute_layer_dir(const char*) { return obsolete("ca_groute_layer_dir", "groute_layer_dir", 0); }
int word_ca_pre_route_compaction(const char*) {
  return obsolete("ca_pre_route_compaction", "pre_route_compaction", -2);
}

// -- settings that a pass of another part reads ----------------------------------------------

// balloon [d], breakout [d], reform_conflicts [n]: the value becomes the
// named setting of the pass.
int word_balloon(const char*) {
  // A width that is no number is refused: taken as left out, it would
  // double every wire of the board.
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) == 0) {
    unread_token();
    int d = 0;
    if (read_dimension_or_report(&d, "balloon") != 0) return 1;
    set_ctrl_value("balloon", d);
  }
  return run_as_recorded_wiring_change("balloon", [&] { return run_kind(kKindBalloon); });
}

// off_via_grid: the segments lying on via grid lines moved off them.
int word_off_via_grid(const char*) {
  return run_as_recorded_wiring_change("off_via_grid", [] { return run_kind(kKindOffViaGrid); });
}

int word_breakout(const char*) {
  int32_t d = 0;
  if (optional_dimension(&d)) set_ctrl_value("breakout", d);
  return run_as_recorded_wiring_change("breakout", [&] { return run_kind(kKindBreakout); });
}

int word_reform_conflicts(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) == 0) {
    int n = 0;
    if (code == TOKEN_INT && count_in_range(token, kAnyInt, "reform_conflicts", &n) != 0) return 1;
    if (code == TOKEN_INT) set_ctrl_value("reform_conflicts", n);
  }
  return run_as_recorded_wiring_change("reform_conflicts", [] { return run_kind(kKindReformConflicts); });
}

// congestion_analysis and conduit_analysis [n [n]]: the second number only
// after a first.
int analysis_counts(int first, int second, const char* word) {
  route_words.second_argument = second;
  bool given = false;
  if (optional_count(&route_words.count_argument, first, kAnyInt, word, &given) != 0) return 1;
  return given ? optional_count(&route_words.second_argument, second, kAnyInt, word) : 0;
}
int word_congestion_analysis(const char*) {
  if (analysis_counts(-20, 5, "congestion_analysis") != 0) return 1;
  return congestion_analysis_command(route_words.count_argument, route_words.second_argument, true);
}
int word_conduit_analysis(const char*) {
  if (analysis_counts(-5, 4, "conduit_analysis") != 0) return 1;
  return conduit_analysis_command(route_words.count_argument, route_words.second_argument, true);
}

// current_analysis and irdrop_analysis [d [r]].
int word_current_analysis(const char* word) {
  int32_t d = pseudo_inch / 10;
  // [d [r]]: the real only after a dimension.
  const bool dimension = optional_dimension(&d);
  route_words.count_argument = d;
  const double full_scale = dimension ? optional_real(0.0) : 0.0;
  const bool irdrop = word_prefix(word, "irdrop_analysis", 8);
  const char* const name = irdrop ? "irdrop_analysis" : "current_analysis";
  const irdrop_map_grid map = irdrop ? irdrop_map(d, full_scale) : current_density_map(d, full_scale);
  // The maps read the drops of an earlier IR-drop analysis; without them
  // every cell is 0 and nothing is drawn, which looks like a map that failed.
  size_t drawn = 0;
  for (double v : map.values) drawn += v > 0;
  if (drawn > 0) {
    // Without graphics the map goes to no view: said, so that the word
    // does not read as one that found nothing.
    if (graphics_level == 0)
      emit_message("analysisMapNotShown", name, format_int(static_cast<int>(drawn)),
                   format_int(static_cast<int>(map.values.size())));
    return 0;
  }
  // The drops come from the nets' IR-drop rules: with none, running the
  // report as the plain hint says would compute nothing either.  A rule
  // with unbounded limits counts: the report lists its net's drops.  The
  // analysis solves a ruled net only from a driver pin to load pins that
  // draw a current; a ruled net without both has no drop however often the
  // report runs, so the hint to run it would send a user round.
  bool ruled = false, solvable = false;
  int32_t max = 0, min = 0;
  for (const net_typ* n = net_typ::firstNet(); n && !solvable; n = n->next) {
    bool written = false;
    if (!irdrop_rule_of_net(n, &max, &min, &written) && !written) continue;
    ruled = true;
    bool driver = false, load = false;
    for (const term_typ* t = n->first_term; t; t = t->pterm) {
      double current = 0.0;
      driver = driver || is_output_pin(t);
      load = load || (is_input_pin(t) && pin_current(t, &current));
    }
    solvable = driver && load;
  }
  emit_message(solvable ? "analysisMapEmpty" : ruled ? "analysisNoDriverOrLoad" : "analysisNoIrdropRule", name);
  return 0;
}

// bus [diagonal]
int word_bus(const char*) {
  route_words.count_argument = 160;
  // The bus wires take the corners of the mode in force; the bus kind puts
  // right angles back when it ends.
  if (optional_word("diagonal", 4)) {
    route_words.corners.flags = 160;
    set_corner_mode(160, 0, 0, 0, 0, 0);
  }
  run_as_recorded_wiring_change("bus", [] { return run_pausable_command(kKindBus); });
  return 0;
}

// endpoint [fix], orphan [-nomsg], redirect [n [d]], remove_notches [fill|no_fill]
int word_endpoint(const char*) {
  if (!optional_word("fix")) {
    // The check repairs nothing and traces only in debug runs: the count is
    // all a user learns of it.
    const int off = check_wire_endpoints(false);
    if (off == 0) emit_message("endpointAllOn");
    else emit_message("endpointOff", format_int(off));
    return 0;
  }
  const std::string before = written_wiring();
  const int result = run_as_recorded_wiring_change("endpoint", [] {
    check_wire_endpoints(true);
    return 0;
  });
  if (result == 0 && !before.empty() && written_wiring() == before) emit_message("routerWordUnchanged", "endpoint fix");
  return result;
}

int word_orphan(const char*) {
  const bool quiet = optional_word("-nomsg");
  // Quietly is the removal's brief mode, the one a design read uses: the
  // first orphan and the count are said, not every shape.
  // A board whose every shape has its owner is the usual case: the word
  // says so rather than nothing, unless asked to be quiet.
  if (remove_orphan_shapes(quiet ? 0 : 1) == 0 && !quiet) emit_message("routerWordUnchanged", "orphan");
  return 0;
}

int word_redirect(const char*) {
  bool given = false;
  if (optional_count(&route_words.count_argument, 1, kAnyInt, "redirect", &given) != 0) return 1;
  int32_t d = 0;
  // [n [d]]: the dimension only after a count.
  if (given) optional_dimension(&d);
  route_words.second_argument = d;
  begin_undoable_route("redirect");
  redirect_pin_exits(route_words.count_argument);
  end_undoable_route();
  return 0;
}

int word_remove_notches(const char*) {
  char token[kTokenBuffer];
  if (read_word(token) != 0 || word_prefix(token, "fill", 2)) route_words.notch_fill_mode = 2;
  else if (word_prefix(token, "no_fill", 2)) route_words.notch_fill_mode = 1;
  else route_words.notch_fill_mode = 0;
  const int mode = route_words.notch_fill_mode;
  // The fills are terminals, which a recorded wiring change does not keep:
  // the command is undone record by record.
  begin_undoable_route("remove_notches");
  const notch_scan_counts found = remove_same_net_notches(mode);
  end_undoable_route();
  // The removal's own reports are debugging lines: without a line of its
  // own a typed word that found or closed nothing reads as one that failed.
  if (found.notches == 0) emit_message("notchesNoneFound");
  else if (mode == 2 && found.extended > 0)
    emit_message("notchesExtendedAndFilled", format_int(found.notches), format_int(found.extended),
                 format_int(found.filled));
  else if (mode == 2) emit_message("notchesFilled", format_int(found.notches), format_int(found.filled));
  else if (mode == 1 && found.extended > 0)
    emit_message("notchesExtendedNoFill", format_int(found.notches), format_int(found.extended));
  else if (mode == 1) emit_message("notchesLeftWithoutFill", format_int(found.notches));
  else emit_message("notchesCountedOnly", token, format_int(found.notches));
  return 0;
}

int word_reserve(const char*) {
  char token[kTokenBuffer];
  if (read_word(token) != 0 || !word_is(token, "smd_via")) {
    emit_message("reserveNeedsSmdVia");
    return 0;
  }
  // Without a through via there is nothing to keep room for; the lookup
  // has said so.
  const term_typ* via = via_require_exec("VIA RESERVE");
  if (!via || !via->p_pads) return 0;
  padstack_typ* pad = via->p_pads;
  // A via in the area keeps its clearance to the pads beside it and to the
  // wires beyond it.
  int32_t c1 = pcb_design_rule ? rule_clearance(pcb_design_rule, RULE_VIA, RULE_SMD) : 0;
  int32_t c2 = pcb_design_rule ? rule_clearance(pcb_design_rule, RULE_VIA, RULE_WIRE) : 0;
  c1 = std::max(scaled(c1), 0);
  c2 = std::max(scaled(c2), 0);
  net_typ* holder = first_special_net();
  if (!holder) holder = create_sp_net();
  const int made = build_via_reserve_areas(pad, pad->yhi - pad->ylo + c1 + c2, pad->xhi - pad->xlo + c1 + c2, holder);
  emit_message("reservedSmdViaAreas", std::to_string(made).c_str());
  return 0;
}

// Words whose whole step belongs to another part of the router, each
// behind the entry point it will call.
int word_criticize(const char*) {
  return run_as_recorded_wiring_change("criticize", [&] { return run_kind(kKindCriticize); });
}
int word_shrink_wire(const char*) {
  begin_undoable_route("shrink_wire");
  const int status = shrink_wire_command();
  end_undoable_route();
  return status;
}
int word_change_width_by_rule(const char*) {
  begin_undoable_route("change_width_by_rule");
  const int status = change_width_by_rule_command(false);
  end_undoable_route();
  return status;
}
int word_elongate(const char*) {
  // The lengths are planned afresh before the wires are fitted to their
  // windows and lengthened to their minima, as one undoable step; the check
  // counts the result.
  setup_length_rules();
  begin_undoable_route("elongate");
  elongate_command();
  end_undoable_route();
  check_all_conflicts(0);
  return 0;
}
// pre_route_compaction [passes] { ( option ) }
int compaction_option_error(const char* context, const char* word) {
  show_token_error_context(true);
  emit_message("unknownOption", context, word);
  return 1;
}

int compaction_not_positive(const char* token, const char* context) {
  show_token_error_context(true);
  emit_message("tokenNotPositiveInt", token, context);
  return 1;
}

// x_change and y_change: a dimension added to the extent, or with
// "percent" the typed number as a percentage of it.
int read_compaction_change(const char* name, int32_t extent, int32_t* target, char* token) {
  int value = 0;
  if (read_dimension(&value) != 0) return 1;
  if (read_word(token) != 0) return report_unexpected_eof("pre_route_compaction");
  if (is_close(token)) {
    unread_token();
    *target = extent + value;
    return 0;
  }
  if (!word_prefix(token, "percent", 4)) return compaction_option_error(name, token);
  const double typed = static_cast<double>(value) / master_resolution();
  *target = static_cast<int32_t>(extent * (1.0 + typed / 100.0));
  return 0;
}

int parse_pre_route_compaction() {
  using compaction::add_direction_word;
  compaction::reset_settings();
  compaction::settings& s = compaction::current_settings();
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    if (code == TOKEN_INT) {
      const int passes = std::atoi(token);
      if (passes < 1) return compaction_not_positive(token, "pre_route_compaction");
      s.pass_count = passes;
      continue;
    }
    if (!is_open(token)) return report_expected_parens(token, "pre_route_compaction");
    if (read_word(token) != 0) return report_unexpected_eof("pre_route_compaction");
    char value[kTokenBuffer];
    if (word_prefix(token, "design_size", 6)) {
      if (read_word(value) != 0) return report_unexpected_eof("pre_route_compaction");
      if (word_prefix(value, "variable", 4)) s.variable_size = true;
      else if (word_is(value, "fixed")) s.variable_size = false;
      else return compaction_option_error("design_size", value);
    } else if (word_prefix(token, "x_change", 4)) {
      if (read_compaction_change("x_change", design_bounds.xhi - design_bounds.xlo, &s.x_target, value) != 0) return 1;
    } else if (word_prefix(token, "y_change", 4)) {
      if (read_compaction_change("y_change", design_bounds.yhi - design_bounds.ylo, &s.y_target, value) != 0) return 1;
    } else if (word_prefix(token, "conduit_enlargement", 6)) {
      if (read_word(value, 0) != 0) return report_unexpected_eof("pre_route_compaction");
      char* end = nullptr;
      const long percent = std::strtol(value, &end, 10);
      if (end == value || *end != '\0') return 1;
      if (percent < 0 && !trace_output_on) return compaction_not_positive(value, "conduit_enlargement");
      s.enlargement = std::max(0.0, 1.0 + static_cast<double>(percent) * 0.01);
    } else if (word_prefix(token, "groute_pass", 6)) {
      if (read_word(value) != 0) return report_unexpected_eof("pre_route_compaction");
      char* end = nullptr;
      const long passes = std::strtol(value, &end, 10);
      if (end == value || *end != '\0') return 1;
      if (passes < 1) return compaction_not_positive(value, "groute_pass");
      s.groute_passes = static_cast<int>(passes);
    } else if (word_prefix(token, "ignore_standard_cell_in_conduit", 6)) {
      if (read_word(value) != 0) return report_unexpected_eof("pre_route_compaction");
      if (strcasecmp(value, "on") == 0) s.ignore_standard_cells = true;
      else if (strcasecmp(value, "off") != 0) return compaction_option_error("ignore_standard_cell_in_conduit", value);
    } else if (word_prefix(token, "direction", 6)) {
      for (;;) {
        if (read_word(value) != 0) return report_unexpected_eof("pre_route_compaction");
        if (is_close(value)) {
          unread_token();
          break;
        }
        if (std::strspn(value, "vVhH") != std::strlen(value)) return compaction_option_error("pre_route_compaction", value);
        if (!add_direction_word(s, value)) {
          emit_message("exceedCompactOption");
          return 1;
        }
      }
    } else {
      return compaction_option_error("pre_route_compaction", token);
    }
    if (read_word(token) != 0) return report_unexpected_eof("pre_route_compaction");
    if (!is_close(token)) return report_expected_parens(token, "pre_route_compaction");
  }
  if (!compaction::finish_directions(s)) {
    emit_message("exceedCompactOption");
    return 1;
  }
  return 0;
}

int word_pre_route_compaction(const char*) {
  if (parse_pre_route_compaction() != 0) return 1;
  // Components move through placement, so that undo puts them back.
  compaction::hooks.move_component = plc_undoable_move_comp;
  compaction::hooks.body_box = plc_component_body_box;
  compaction::hooks.spacing = [](const place_typ* a, const place_typ* b) {
    return plc_clear_between({a, false}, {b, false}, a->side);
  };
  begin_undoable_route("pre_route_compaction");
  compaction::run_compaction(settings.compact_move_wires);
  end_undoable_route();
  check_all_conflicts(0);
  return 0;
}
int word_pin_optimization(const char*) { return pin_optimization_command(run_pausable_command); }
// The repair area a command names without giving it: the view's window,
// or the whole design without a view.
void default_end_cap_area(end_cap_repair_settings& s) {
  view_window(&s.xlo, &s.ylo, &s.xhi, &s.yhi);
  if (s.xlo < s.xhi && s.ylo < s.yhi) return;
  s.xlo = design_bounds.xlo, s.ylo = design_bounds.ylo, s.xhi = design_bounds.xhi, s.yhi = design_bounds.yhi;
}

// (check_clearance on|off) (push on|off) (area [x1 y1 x2 y2]) in any order;
// an area named sets *area.  Without the clearance check nothing is pushed.
int parse_fix_end_cap_options(bool* area, const char* name) {
  end_cap_repair_settings& s = end_cap_repair();
  s.check_clearance = s.push = true;
  if (*area) default_end_cap_area(s);
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    if (!is_open(token)) return report_expected_parens(token, name);
    if (read_word(token) != 0) return report_unexpected_eof(name);
    if (word_prefix(token, "check_clearance", 5)) {
      if (parse_on_off_flag("check_clearance", true, &s.check_clearance) != 0) return 1;
    } else if (word_is(token, "push")) {
      if (parse_on_off_flag("push", true, &s.push) != 0) return 1;
    } else if (word_is(token, "area")) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("area");
      if (is_close(token)) {
        default_end_cap_area(s);
      } else {
        unread_token();
        int v[4];
        for (int& c : v)
          if (read_dimension_or_report(&c, "area") != 0) return 1;
        s.xlo = std::min(v[0], v[2]), s.xhi = std::max(v[0], v[2]);
        s.ylo = std::min(v[1], v[3]), s.yhi = std::max(v[1], v[3]);
        if (read_token(&code, token) != 0) return report_unexpected_eof("area");
        if (!is_close(token)) return report_expected_parens(token, "area");
      }
      *area = true;
    } else {
      return report_unrecognized_token(token, name);
    }
  }
  if (!s.check_clearance) s.push = false;
  return 0;
}

int word_fix_end_cap(const char* word) {
  const char* name = strcasecmp(word, "area_fix_end_cap") == 0 ? "area_fix_end_cap" : "fix_end_cap";
  bool area = name[0] == 'a';
  if (parse_fix_end_cap_options(&area, name) != 0) return 1;
  end_cap_repair().area = area;
  // The repair is an edit of vias the user may want back, as one step.
  begin_undoable_route(name);
  const int result = run_pausable_command(area ? kKindAreaEndCap : kKindEndCap);
  end_undoable_route();
  return result;
}
int word_proute(const char*) {
  bool run = false;
  const int status = proute_command(&run);
  // The power routes are wiring the user may want back, as one step.
  if (run) run_as_recorded_wiring_change("proute", [] { return run_pausable_command(kKindPowerRoute); });
  return status;
}
int word_test_power(const char* word) {
  if (word_prefix(word, "test_add_power", 9)) {
    emit_message("railPortsMade", format_int(dlp_insert_rail_ports()));
  } else {
    dlp_clear_auto_ports();
    emit_message("railPortsCleared");
  }
  repaint_view(2);
  return 0;
}
int word_cutshort(const char*) {
  // The cuts are tested against the zone index, which after a wiring read
  // may not hold all the wiring yet.
  zone_whole_design();
  return run_as_recorded_wiring_change("cutshort", [] {
    remove_v_notches(1);
    return 0;
  });
}
int word_escape(const char*) {
  return run_kind(kKindEscape);
}
int word_powervia(const char*) {
  return run_as_recorded_wiring_change("powervia", [&] { return run_kind(kKindPowervia); });
}
int word_rebus(const char*) {
  // The mark is kept on the wires for the bus router; no pass reads it yet,
  // so the count is all a user sees of the word.
  emit_message("busJogsMarked", format_int(mark_bus_jog_wires()));
  return 0;
}
int word_rotate(const char*) { return run_kind(kKindRotate); }
int word_shortcut(const char*) {
  // As cutshort: a cut tested against an index that misses wiring just
  // read would cross it.
  zone_whole_design();
  return run_as_recorded_wiring_change("shortcut", [] {
    remove_notches(10);
    return 0;
  });
}
int word_tangle(const char*) {
  // The moves search the zone index around each crossing, which after a
  // wiring read may not hold all the wiring yet.
  zone_whole_design();
  begin_undoable_route("tangle");
  tangle_command();
  end_undoable_route();
  return 0;
}
int word_unbend(const char*) {
  // A flip is tested against the zone index and the compiled rules; after
  // a wiring read both may be incomplete, and a flip tested against them
  // would cross what the index does not hold yet.
  zone_whole_design();
  begin_undoable_route("unbend");
  unbend_wires(10, design_has_length_constraints());
  end_undoable_route();
  return 0;
}
int word_unbreakout(const char*) {
  // As tangle: a wire is dangling by what the index holds at its ends.
  zone_whole_design();
  begin_undoable_route("unbreakout");
  unbreakout_command();
  end_undoable_route();
  return 0;
}
int word_untangle(const char*) {
  // As tangle: the index must hold all the wiring the moves search.
  zone_whole_design();
  return run_as_recorded_wiring_change("untangle", [] { return run_kind(kKindUntangle); });
}
int word_untj(const char*) {
  // The junctions change place without a pass line or a count of their
  // own; the dispatch says so when none moved.
  return run_as_recorded_wiring_change("untj", [] {
    const int slid = untj_all_nets();
    if (slid > 0) emit_message("untjSlid", format_int(slid));
    return 0;
  });
}
int word_unvia(const char*) {
  return run_as_recorded_wiring_change("unvia", [] {
    check_all_via_usage(0);
    check_all_conflicts(0);
    return 0;
  });
}

// -- corners -------------------------------------------------------------------------------

// A length after a corner keyword: none leaves 0; a refused length fails.
int corner_length(int32_t* out) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return 0;
  unread_token();
  if (code != TOKEN_INT && code != TOKEN_REAL) return 0;
  int v = 0;
  if (read_dimension(&v) != 0) return 1;
  *out = v;
  return 0;
}

// miter [n] then (style round|diag) (pin [d]) (slant [d]) (bend [d [d]])
// (tjunction [d]) (layer names).
int miter_command() {
  using namespace corner_flags;
  route_words.corner_layers.clear();
  corner_style style;
  char token[kTokenBuffer];
  int code = 0;
  int passes = 4;
  if (read_token(&code, token) == 0) {
    if (code != TOKEN_INT) unread_token();
    else if (count_in_range(token, kAnyInt, "miter", &passes) != 0) return 1;
  }
  if (passes <= 0) passes = 4;
  while (read_token(&code, token) == 0) {
    if (!is_open(token)) return 1;
    if (read_word(token) != 0) return report_unexpected_eof("miter");
    if (word_is(token, "style")) {
      if (read_word(token) != 0) return report_unexpected_eof("style");
      if (word_is(token, "round") && !is_ic_mode()) {
        style.flags = (style.flags | kRound) & ~kDiagonal;
      } else if (word_prefix(token, "diagonal", 4)) {
        style.flags = (style.flags | kDiagonal) & ~kRound;
      } else {
        return report_unrecognized_token(token, "style");
      }
    } else if (word_is(token, "pin")) {
      style.flags |= kPin;
      if (corner_length(&style.pin) != 0) return 1;
    } else if (word_is(token, "slant")) {
      style.flags |= kSlant;
      if (corner_length(&style.slant) != 0) return 1;
    } else if (word_is(token, "bend")) {
      style.flags |= kBend;
      if (corner_length(&style.bend) != 0 || corner_length(&style.second_bend) != 0) return 1;
    } else if (word_prefix(token, "tjunction", 2)) {
      style.flags |= kTjunction;
      if (corner_length(&style.tjunction) != 0) return 1;
    } else if (word_is(token, "layer")) {
      if (read_corner_layers("miter") != 0) return 1;
      continue;
    } else {
      return 1;
    }
    if (read_word(token) != 0 || !is_close(token)) return 1;
  }
  if ((style.flags & (kPin | kSlant | kBend | kTjunction)) == 0) style.flags |= kPin | kSlant | kBend | kTjunction;
  style.flags |= kMiter;
  route_words.corners = style;
  route_words.corner_passes = passes;
  route_words.several_corner_passes = passes != 1;
  set_corner_mode(style.flags, style.pin, style.slant, style.bend, style.second_bend, 0);
  corner_unit_state& corners = corner_state();
  corners.multi_pass = passes != 1;
  corners.pass_count = passes;
  corners.layers = route_words.corner_layers;
  const int result = run_kind(kKindMiter);
  corners.layers.clear();
  return result;
}

// unmiter [(layer names)]
int unmiter_command() {
  route_words.corner_layers.clear();
  char token[kTokenBuffer];
  if (read_word(token) == 0) {
    if (!is_open(token)) return report_expected_parens(token, "unmiter");
    if (read_word(token) != 0) return report_unexpected_eof("unmiter");
    if (!word_is(token, "layer")) return report_unrecognized_token(token, "unmiter");
    if (read_corner_layers("unmiter") != 0) return 1;
  }
  corner_state().layers = route_words.corner_layers;
  const int result = run_kind(kKindUnmiter);
  corner_state().layers.clear();
  return result;
}

// recorner [mode [d1 [d2 [d3]]]]
int recorner_command() {
  using namespace corner_flags;
  char token[kTokenBuffer];
  int mode = 0x3e;
  bool diagonal = true;
  if (read_word(token) == 0) {
    diagonal = false;
    if (word_prefix(token, "diagonal", 4)) {
      mode = 0x3e;
      diagonal = true;
    } else if (word_is(token, "round") && !is_ic_mode()) {
      mode = kRound;
    } else if (word_is(token, "pin")) {
      mode = kPin;
    } else if (word_is(token, "slant")) {
      mode = kSlant;
    } else if (word_is(token, "bend")) {
      mode = kBend;
    } else if (word_is(token, "test_tj")) {
      mode = kTjunction;
    } else if (word_prefix(token, "orthogonal", 4)) {
      mode = 0;
    } else {
      return report_unrecognized_token(token, "recorner");
    }
  }
  int32_t d[3] = {0, 0, 0};
  for (int32_t& v : d)
    if (corner_length(&v) != 0) return 1;
  if (!diagonal && (d[1] > 0 || d[2] > 0)) {
    emit_message("cornerLengthsDiagonalOnly", token);
    return 1;
  }
  corner_style style;
  style.flags = mode;
  if (diagonal) {
    style.pin = d[0];
    style.slant = d[1];
    style.bend = style.second_bend = style.tjunction = d[2];
  } else if (mode == kSlant) {
    style.slant = d[0];
  } else if (mode == kBend) {
    style.bend = style.second_bend = d[0];
  } else if (mode == kTjunction) {
    style.bend = style.second_bend = style.tjunction = d[0];
  } else if (mode == kPin || mode == kRound) {
    style.pin = d[0];
  }
  route_words.corners = style;
  set_corner_mode(style.flags, style.pin, style.slant, style.bend, style.second_bend, 0);
  return run_kind(kKindRecorner);
}

// -- the other option readers ----------------------------------------------------------------

// testpoint then a test point rule, or (use_rule).
int testpoint_command() {
  char token[kTokenBuffer];
  const char* line = current_line_text();
  // The rule read below is the command's first change: one undo takes it
  // back with the marks and the vias the pass gave.
  std::unique_ptr<state_snapshot> before(capture_testpoint_state());
  if (line && strcasestr(line, "use_rule")) {
    if (read_word(token) != 0 || !is_open(token)) return report_expected_parens(token, "testpoint");
    if (read_word(token) != 0 || !word_is(token, "use_rule")) return report_unrecognized_token(token, "testpoint");
    if (expect_close_paren("testpoint") != 0) return 1;
  } else {
    // The rule read replaces the design's, and only when it read whole.
    if (read_testpoint_rule(&design_default_rule(), true, true) != 0) return 1;
  }
  begin_recorded_wiring_change("testpoint");
  activate_testpoint_insert(true);
  set_design_testpoints(true);
  const int result = run_kind(kKindTestpoint);
  end_recorded_wiring_change(before.release());
  return result;
}

// shield [(power_layers names)] [(power_via_spacing d)]
int shield_command() {
  shield_command_options o;
  o.layer_marks.assign(static_cast<size_t>(design_layer_count) + 1, false);
  char token[kTokenBuffer];
  while (read_word(token) == 0) {
    if (!is_open(token)) return report_expected_parens(token, "shield");
    if (read_word(token) != 0) return report_unexpected_eof("shield");
    if (word_is(token, "power_layers")) {
      for (;;) {
        if (read_word(token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("shield");
        if (is_close(token)) break;
        const layer_typ* layer = find_design_layer(token);
        if (!layer || layer->index == 0 || layer->index > design_layer_count) {
          emit_message("layerNotFound", token);
          return 1;
        }
        if (!is_plane_layer(layer)) o.layer_marks[layer->index] = true;
        o.power_layers = true;
      }
    } else if (word_is(token, "power_via_spacing")) {
      if (read_dimension_or_report(&o.power_via_spacing, "power_via_spacing") != 0 ||
          expect_close_paren("shield") != 0)
        return 1;
    } else {
      emit_message("unknownOption", "shield", token);
      return 1;
    }
  }
  route_words.shield = o;
  set_shield_command_parameters(o.power_layers, o.layer_marks, o.power_via_spacing);
  return run_kind(kKindShield);
}

// seedvia [d [-force]]
int seedvia_command() {
  int32_t d = pseudo_inch;
  route_words.seedvia_force = false;
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) == 0) {
    unread_token();
    if (code == TOKEN_INT || code == TOKEN_REAL) {
      int v = 0;
      if (read_dimension_or_report(&v, "seedvia") != 0 || refuse_negative(v, "seedvia") != 0) return 1;
      d = v;
    }
    // Any other word is left on the line, where the shell reports it as
    // one the command did not take: a mistyped -force would otherwise
    // seed without force and say nothing.
    if (read_word(token) == 0) {
      if (word_is(token, "-force")) route_words.seedvia_force = true;
      else unread_token();
    }
  }
  set_ctrl_value("seedvia", d);
  return run_kind(kKindSeedvia);
}

// shove [n] | shove mode m | shove (limit d)
int shove_command() {
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    if (code == TOKEN_INT) continue;  // the shove mode keeps nothing
    if (word_is(token, "mode")) {
      // The mode keeps nothing, so whatever follows it is taken and
      // dropped: no pass runs.
      read_token(&code, token);
      return 0;
    }
    if (is_open(token)) {
      if (read_word(token) != 0) return report_unexpected_eof("shove");
      if (!word_is(token, "limit")) {
        emit_message("unknownOption", "shove", token);
        return 1;
      }
      int v = 0;
      if (read_dimension_or_report(&v, "limit") != 0) return 1;
      if (read_word(token) != 0 || !is_close(token)) return report_expected_parens(token, "limit");
      route_words.shove_limit = v;
      continue;
    }
    emit_message("unknownOption", "shove", token);
    return 1;
  }
  // A pass may try every conflict and keep no move; its counts alone
  // would not tell a user so.
  const std::string before = written_wiring();
  const int result = run_kind(kKindShove);
  route_words.shove_limit = 0;
  if (result == 0 && route_status.attempts > 0 && !before.empty() && written_wiring() == before)
    emit_message("routerWordUnchanged", "shove");
  return result;
}

// spread, then the spread spacing options up to the end of the line.
int spread_command() {
  // The options are the request the spread pass widens the clearances by.
  int32_t second[8][8];
  if (read_spread_options(&spread_request_rule(), second) != 0) return 1;
  route_words.spread_options = true;
  const int result = run_kind(kKindSpread);
  route_words.spread_options = false;
  return result;
}

// wirebond [components] [(bond padstack d ...)]
int wirebond_command() {
  route_words.bond_components.clear();
  route_words.bond_padstacks.clear();
  char token[kTokenBuffer];
  while (read_word(token, TOKEN_STRIP_QUOTES) == 0) {
    if (is_open(token)) {
      if (read_word(token) != 0 || !word_is(token, "bond")) return 1;
      for (;;) {
        if (read_word(token, TOKEN_STRIP_QUOTES) != 0 || is_close(token)) return run_kind(kKindWirebond);
        if (!find_padstack(token)) {
          emit_message("unknownObjectType", is_ic_mode() ? "Via Image" : "Padstack", token);
          return 1;
        }
        int d = 0;
        const std::string name = token;
        if (read_dimension_or_report(&d, "bond") != 0) return 1;
        route_words.bond_padstacks.emplace_back(name, d);
      }
    }
    if (!find_component(token)) {
      emit_message("unknownObjectType", "Component", token);
      return 1;
    }
    route_words.bond_components.emplace_back(token);
  }
  return run_kind(kKindWirebond);
}

// sort [length [down] | area [down] | random | smart | tough]: the order of
// the connections in the next passes.
int sort_command() {
  route_words.sort_mode = 0;
  char token[kTokenBuffer];
  if (read_word(token) == 0) {
    int mode = 0;
    if (word_is(token, "length") || word_is(token, "area")) {
      const int base = word_is(token, "length") ? 0 : 2;
      mode = base;
      if (read_word(token) == 0) {
        if (word_is(token, "down")) mode = base + 1;
        else unread_token();
      }
    } else if (word_is(token, "random")) {
      mode = -1;
    } else if (word_is(token, "smart")) {
      mode = 4;
    } else if (word_is(token, "tough")) {
      mode = 5;
    } else {
      emit_message("unknownOption", "sort", token);
      return 1;
    }
    route_words.sort_mode = mode;
  }
  // The connection order of the passes reads the named setting.
  set_ctrl_value("sorting", route_words.sort_mode > 0 ? route_words.sort_mode : 0);
  return 0;
}

// via_at_smd | via_on_pin then off|on|fit|grid
int via_at_smd_command(const char* word) {
  char token[kTokenBuffer];
  if (read_word(token) != 0) return report_unexpected_eof(word);
  int mode = 0;
  if (word_is(token, "off")) mode = 0;
  else if (word_is(token, "on")) mode = 1;
  else if (word_is(token, "fit")) mode = 3;
  else if (word_is(token, "grid")) mode = 5;
  else return report_unrecognized_token(token, word);
  rule_typ& pcb = design_default_rule();
  pcb.via_at_smd = static_cast<uint8_t>(mode);
  via_at_smd_word = std::strcmp(word, "via_on_pin") == 0 ? "via_on_pin" : "via_at_smd";
  if (mode != 0) {
    via_at_smd_given = true;
    design_rules.features |= rule_feature_bits::kViaAtSmd;
  }
  invalidate_rule_cache();
  return 0;
}

// spc_dbg and spaceroute: engineering words of the space-tile router.
int spc_dbg_command() {
  if (!view_engr) {
    emit_message("cmdRequiresViewEngr", "spc_dbg");
    token_error_context_off();
    return 1;
  }
  char token[kTokenBuffer];
  if (read_word(token) != 0) {
    out_printf("## Missing subcommand for spc_dbg\n");
    return 1;
  }
  char name[kTokenBuffer] = "";
  if (word_is(token, "toggle") || word_is(token, "cycle")) {
    const bool toggle = word_is(token, "toggle");
    if (read_word(name) != 0) {
      out_printf(toggle ? "## Missing parameter for spc_dbg toggle\n" : "## Missing parameter for spc_dbg cycle\n");
      return 1;
    }
  } else if (!word_is(token, "show_parent_chain")) {
    out_printf("## Unrecognized parameter for spc_dbg command\n");
    return 1;
  }
  return space_debug_command(token, name);
}

int spaceroute_command() {
  if (!view_engr) {
    emit_message("cmdRequiresViewEngr", "spaceroute");
    token_error_context_off();
    return 1;
  }
  char token[kTokenBuffer];
  int code = 0;
  int numbers = 0;
  int passes = 1;
  bool astar = false, doubled = false, undo = false, diag = false, diag4 = false;
  while (read_token(&code, token) == 0) {
    if (code == TOKEN_INT) {
      // A second number (the start pass) is accepted and does nothing; a
      // third has no meaning.
      if (numbers == 2) return report_unrecognized_token(token, "spaceroute");
      if (numbers++ == 0 && count_in_range(token, kAnyInt, "spaceroute", &passes) != 0) return 1;
      continue;
    }
    if (code == TOKEN_REAL) return report_unrecognized_token(token, "route");
    const char* flag = token[0] == '-' ? token + 1 : token;
    if (word_prefix(flag, "a*", 1)) astar = true;
    else if (word_is(flag, "double")) doubled = true;
    else if (word_is(flag, "undo")) undo = true;
    else if (word_is(flag, "diag")) diag = true;
    else if (word_is(flag, "diag4")) diag = diag4 = true;
    else return report_unrecognized_token(token, "spaceroute");
  }
  // Asked for, the passes are one undoable edit of the wiring.
  if (undo)
    return run_as_recorded_wiring_change("spaceroute",
                                         [&] { return spaceroute_pass(passes, astar, doubled, undo, diag, diag4); });
  return spaceroute_pass(passes, astar, doubled, undo, diag, diag4);
}

// -- direction words of the global router ---------------------------------------------------

// Set by a word whose action leaves the status display as it was.
bool keep_status_display = false;

// local_direction layer_panel | area ... | conduit (groups)
int local_direction_command() {
  char token[kTokenBuffer];
  if (read_word(token) != 0) {
    emit_message("optionMissing", "local_direction", "[layer_panel|conduit|area]");
    return 1;
  }
  int mode = 0;
  if (word_prefix(token, "layer_panel", 6)) {
    mode = 3;
  } else if (word_is(token, "area")) {
    keep_status_display = true;
    const int result = groute_layer_dir_command(true);
    if (result == 0) route_words.local_direction_area = true;
    return result;
  } else if (word_prefix(token, "conduit", 5)) {
    mode = 2;
    const char* context = "local_direction conduit";
    std::vector<int>& marks = route_words.conduit_marks;
    marks.assign(static_cast<size_t>(design_layer_count) + 1, 0);
    bool any_direction = false;
    while (read_word(token) == 0) {
      if (!is_open(token)) return report_expected_parens(token, context);
      int direction = 0;
      std::vector<int> layers;
      for (;;) {
        if (read_word(token, TOKEN_STRIP_QUOTES) != 0 || is_open(token)) return 1;
        if (is_close(token)) break;
        if (word_prefix(token, "parallel", 5)) {
          direction = 1;
        } else if (word_prefix(token, "perpendicular", 5)) {
          direction = 2;
        } else {
          const layer_typ* layer = find_design_layer(token);
          if (!layer || layer->index == 0 || layer->index > design_layer_count) {
            emit_message("layerNotFound", token);
            return 1;
          }
          if (std::find(layers.begin(), layers.end(), layer->index) == layers.end()) layers.push_back(layer->index);
        }
      }
      if (direction == 0 || layers.empty()) {
        emit_message("optionMissing", context, "[parallel_layer|prependicular_layer|<layer_id>]");
        return 1;
      }
      for (int l : layers) marks[static_cast<size_t>(l)] = direction;
      any_direction = true;
    }
    if (!any_direction) {
      emit_message("conduitOptMissing");
      emit_message("optionMissing", context, "[parallel_layer|prependicular_layer]");
      return 1;
    }
  } else {
    emit_message("unknownOption", "local_direction", token);
    return 1;
  }
  route_words.local_direction_mode = mode;
  if (mode == 2)
    for (int z = 1; z <= design_layer_count; ++z) {
      layer_typ* l = layer_record(z);
      const int mark = route_words.conduit_marks[static_cast<size_t>(z)];
      if (!l || mark == 0) continue;
      l->flags &= ~(layer_flags::kChannelParallel | layer_flags::kChannelPerpendicular);
      l->flags |= mark == 1 ? layer_flags::kChannelParallel : layer_flags::kChannelPerpendicular;
    }
  set_layer_dir_mode(mode, 0);
  layer_direction_pass();
  return 0;
}

// set_layer_dir, groute_layer_dir, cb_groute_layer_dir: pin_layer |
// layer_panel | channel [eco]
int layer_direction_command() {
  const char* context = "cb_groute_layer_dir";
  char token[kTokenBuffer];
  int mode = 0;
  bool failed = false;
  if (read_word(token) != 0) {
    emit_message("optionMissing", context, "[layer_panel|channel]");
    failed = true;
  } else if (word_prefix(token, "pin_layer", 3)) {
    mode = 1;
  } else if (word_prefix(token, "layer_panel", 3)) {
    mode = 3;
  } else if (word_is(token, "channel")) {
    mode = 2;
  } else {
    emit_message("unknownOption", context, token);
    failed = true;
  }
  bool eco = false;
  if (read_word(token) == 0) {
    if (!word_is(token, "eco")) {
      emit_message("unknownOption", context, token);
      return 1;
    }
    eco = true;
  }
  if (failed) return 1;
  route_words.layer_direction_mode = mode;
  route_words.layer_direction_eco = eco;
  set_layer_dir_mode(mode, eco ? 1 : 0);
  layer_direction_pass();
  return 0;
}

// cb_groute, global, groute: [n] and options.
int global_route_command() {
  route_words.auto_bundle_count = -1;
  route_words.groute_output_mode = 1;
  route_words.groute_mode = 1;
  route_words.split_bundle = false;
  route_words.count_argument = 1;
  const char* context = "cb_groute";
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    if (is_open(token)) {
      if (read_word(token) != 0) return report_unexpected_eof(context);
      char value[kTokenBuffer];
      if (word_prefix(token, "output_mode", 3)) {
        if (read_word(value) != 0) return report_unexpected_eof("output_mode");
        if (word_prefix(value, "partition", 3)) route_words.groute_output_mode = 2;
        else if (word_prefix(value, "troute", 3)) route_words.groute_output_mode = 3;
        else if (!word_prefix(value, "gpath", 3)) return emit_message("unknownOption", context, value), 1;
      } else if (word_prefix(token, "mode", 3)) {
        if (read_word(value) != 0) return report_unexpected_eof("mode");
        if (word_prefix(value, "estimate", 3)) route_words.groute_mode = 2;
        else if (word_is(value, "eco")) route_words.groute_mode = 3;
        else if (word_is(value, "fast")) route_words.groute_mode = 0;
        else if (!word_is(value, "normal")) return emit_message("unknownOption", context, value), 1;
      } else if (word_prefix(token, "auto_bundle_generation", 4)) {
        int n = 0;
        bool given = read_token(&code, value) == 0 && code == TOKEN_INT;
        if (given && count_in_range(value, kAnyInt, "auto_bundle_generation", &n) != 0) return 1;
        if (!given && is_close(value)) unread_token();
        if (!given || n < 2) {
          emit_message("grIgnoreAutoBundle");
          route_words.auto_bundle_count = -1;
        } else {
          route_words.auto_bundle_count = n;
        }
      } else if (word_prefix(token, "split_bundle", 4)) {
        if (parse_on_off_flag("split_bundle", false, &route_words.split_bundle) != 0) return 1;
      } else if (word_prefix(token, "save_groutes", 4)) {
        if (parse_on_off_flag("save_groutes", false, &route_words.save_groutes) != 0) return 1;
      } else {
        emit_message("unknownOption", context, token);
        return 1;
      }
      if (expect_keyword_or_report(")", value, context) != 0) return 1;
      continue;
    }
    if (code != TOKEN_INT) {
      emit_message("unknownOption", context, token);
      return 1;
    }
    if (count_in_range(token, kPasses, context, &route_words.count_argument) != 0) return 1;
  }
  route_words.groute_passes = route_words.count_argument;
  return run_kind(kKindGlobalRoute);
}

// -- track route ----------------------------------------------------------------------------

int read_troute_flag(const char* name, uint32_t bit, troute_command_options* o) {
  bool on = false;
  if (parse_on_off_flag(name, false, &on) != 0) return 1;
  if (on) o->bits |= bit;
  else o->bits &= ~bit;
  return 0;
}

// Whether a troute sweep left a result that a refinement could complete.
bool troute_result_exists() { return troute_state.saved_mode != 0; }

}  // namespace

int troute_command() {
  using namespace troute_bits;
  partition_mode = 2;
  troute_reset_state(0, 0);
  troute_command_options o;
  o.bits = kDefaults;
  o.mode = troute_state.troute_mode;
  bool options_given = false;
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    // A stray word or number would otherwise run a full maze-router sweep
    // that the user did not ask for (a "3" read as a pass count, say).
    if (!is_open(token)) return emit_message("unknownOption", "troute", token), 1;
    options_given = true;
    if (read_word(token) != 0) return report_unexpected_eof("troute");
    char value[kTokenBuffer];
    int r = 0;
    if (word_prefix(token, "area", 3)) {
      area_box a = default_area();
      if (read_word(value) != 0) return report_unexpected_eof("troute (area)");
      if (!is_close(value)) {
        unread_token();
        if (read_area_corners(&a, "troute (area)") != 0) return 1;
      } else {
        unread_token();
      }
      o.have_area = true;
      o.xlo = a.xlo, o.ylo = a.ylo, o.xhi = a.xhi, o.yhi = a.yhi;
    } else if (word_prefix(token, "insert", 3)) {
      r = read_troute_flag("insert", kInsert, &o);
    } else if (word_prefix(token, "constraint_graph", 4)) {
      r = read_troute_flag("constraint_graph", kConstraintGraph, &o);
    } else if (word_prefix(token, "maze_router", 4)) {
      r = read_troute_flag("maze_router", kMazeRouter, &o);
    } else if (word_prefix(token, "xyz", 3)) {
      r = read_troute_flag("xyz", kXyz, &o);
    } else if (word_prefix(token, "via_via_clear", 5)) {
      r = read_troute_flag("via_via_clear", kViaViaClear, &o);
    } else if (word_prefix(token, "gpaths_shorten", 4)) {
      r = read_troute_flag("gpaths_shorten", kGpathsShorten, &o);
    } else if (word_prefix(token, "quick", 3)) {
      o.mode = 1;
      o.bits &= ~kMazeRouter;
    } else if (word_prefix(token, "refine", 3)) {
      if (!troute_result_exists()) return emit_message("trouteNothingToRefine"), 1;
      o.mode = 2;
      o.bits |= kMazeRouter;
    } else if (word_prefix(token, "partition", 3)) {
      if (read_word(value) != 0) return report_unexpected_eof("partition");
      if (word_is(value, "on")) {
        o.bits |= kPartition;
      } else if (word_is(value, "off")) {
        o.bits &= ~kPartition;
      } else if (word_is(value, "new_off")) {
        o.bits = (o.bits & ~kPartition) | kPartitionNew;
      } else if (word_is(value, "only")) {
        o.bits |= kPartition | kPartitionOnly;
      } else if (word_is(value, "new")) {
        o.bits |= kPartition | kPartitionNew;
        o.partition_generation = 2;
      } else {
        return report_unrecognized_token(value, "partition");
      }
    } else if (word_is(token, "embed_net")) {
      if (read_word(value, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("embed_net");
      if (is_close(value)) unread_token();
      else o.embedded_net = find_net(value);
    } else if (word_prefix(token, "nano", 4) || word_prefix(token, "complete_route", 10)) {
      r = read_troute_flag("nano", kNano, &o);
      o.bits &= ~kMazeRouter;
    } else {
      // A misspelt option ("quik") would run the sweep it meant to change.
      return emit_message("unknownOption", "troute", token), 1;
    }
    if (r != 0) return 1;
    if (read_word(value) != 0 || !is_close(value)) return report_expected_parens(value, "troute");
  }
  if (!options_given) o.mode = 3;
  route_words.troute = o;
  troute_state.flags = (troute_state.flags & ~troute_flag::kCommandBits) | (o.bits & troute_flag::kCommandBits);
  troute_state.troute_mode = static_cast<int16_t>(o.mode);
  troute_state.embed_net = o.embedded_net;
  if (o.have_area) troute_state.area = troute_area{o.xlo, o.ylo, o.xhi, o.yhi};
  troute_state.pin_optimisation = settings.pin_optimization;
  const int result = run_as_recorded_wiring_change("troute", [] { return run_kind(kKindTroute); });
  troute_state.area.reset();
  return result;
}

namespace {

// -- fanout ---------------------------------------------------------------------------------

// on|off after a share option, with "(max n)" after on.
int read_share(const char* option, bool* on, int* max) {
  if (parse_on_off_flag(option, false, on) != 0) return 1;
  char token[kTokenBuffer];
  if (read_word(token) != 0) return report_expected_parens(token, option);
  if (is_close(token)) {
    unread_token();
    return 0;
  }
  if (!*on) {
    const std::string context = std::string(option) + " off";
    return report_expected_parens(token, context.c_str());
  }
  if (!is_open(token)) return report_expected_parens(token, option);
  if (read_word(token) != 0) return report_unexpected_eof(option);
  if (!word_prefix(token, "maximum_connections", 3)) return report_unrecognized_token(token, option);
  if (read_int_or_report(max, option) != 0) return 1;
  return expect_close_paren(option);
}

int fanout_command(const char* word) {
  fanout_command_options o;
  if (is_ic_mode()) {
    o.via_share = true;
    o.via_share_max = 65537;
    o.radial_wires = 0;
  }
  char token[kTokenBuffer];
  int code = 0;
  int passes = 1;
  // The via grid the options name (a pitch of -1 none, as in the grid
  // service): an axis left out keeps the design's.
  axis_grid via_grid;
  // The end of the statement ends the options: reading past it would
  // take the next command's word ("fanout; route 10").
  bool ended = read_token(&code, token) != 0;
  if (!ended) {
    if (code != TOKEN_INT) unread_token();
    else if (count_in_range(token, kPasses, word, &passes) != 0) return 1;
  }
  while (!ended && read_token(&code, token) == 0) {
    if (!is_open(token)) return report_unrecognized_token(token, word);
    if (read_word(token) != 0) return report_unexpected_eof(word);
    char value[kTokenBuffer];
    if (word_prefix(token, "direction", 3)) {
      if (read_word(value) != 0) return report_unexpected_eof("direction");
      if (word_is(value, "in_out")) o.direction = 3;
      else if (word_is(value, "in")) o.direction = 1;
      else if (word_is(value, "out")) o.direction = 2;
      else return report_unrecognized_token(value, "direction");
    } else if (word_prefix(token, "location", 3)) {
      if (read_word(value) != 0) return report_unexpected_eof("location");
      if (word_is(value, "anywhere")) o.location = 0;
      else if (word_is(value, "inside")) o.location = 1;
      else if (word_is(value, "outside")) o.location = 2;
      else return report_unrecognized_token(value, "location");
    } else if (word_prefix(token, "pin_type", 5) || word_prefix(token, "pintype", 4)) {
      o.pin_kinds = 0;
      for (;;) {
        if (read_word(value) != 0) return report_unexpected_eof("pin_type");
        if (is_close(value)) {
          unread_token();
          break;
        }
        if (is_open(value)) {
          if (read_word(value) != 0 || !word_is(value, "exclude_through_pins")) return report_unrecognized_token(value, "pin_type");
          o.exclude_through_pins = true;
          if (expect_close_paren("pin_type") != 0) return 1;
        } else if (word_is(value, "signal")) o.pin_kinds |= 1;
        else if (word_is(value, "power")) o.pin_kinds |= 2;
        else if (word_is(value, "active")) o.pin_kinds |= 3;
        else if (word_is(value, "unused")) o.pin_kinds |= 12;
        else if (word_is(value, "single")) o.pin_kinds |= 16;
        else if (word_is(value, "all")) o.pin_kinds |= 31;
        else return report_unrecognized_token(value, "pin_type");
      }
    } else if (word_prefix(token, "pin_share", 5) || word_prefix(token, "pin_c", 5)) {
      if (read_share("pin_share", &o.pin_share, &o.pin_share_max) != 0) return 1;
    } else if (word_prefix(token, "smd_share", 5)) {
      if (read_share("smd_share", &o.smd_share, &o.smd_share_max) != 0) return 1;
    } else if (word_prefix(token, "via_share", 5)) {
      if (read_share("via_share", &o.via_share, &o.via_share_max) != 0) return 1;
    } else if (word_is(token, "radial_wires")) {
      if (parse_on_off_or_int("radial_wires", false, &o.radial_wires, 1, 0) != 0) return 1;
    } else if (word_is(token, "depth")) {
      if (read_word(value) != 0) return report_unexpected_eof("depth");
      if (word_is(value, "opposite")) o.depth = 0x10000;
      else if (word_is(value, "up")) o.depth = 0x20000;
      else if (word_is(value, "down")) o.depth = 0x40000;
      else return report_unrecognized_token(value, "depth");
      if (read_token(&code, value) == 0) {
        int layers = 0;
        if (code != TOKEN_INT) unread_token();
        else if (count_in_range(value, {0, kAnyInt.hi}, "depth", &layers) != 0) return 1;
        o.depth |= std::min(255, layers);
      }
    } else if (word_prefix(token, "max_len", 5)) {
      if (read_dimension_or_report(&o.max_len, "max_len") != 0) return 1;
    } else if (word_prefix(token, "share_len", 5)) {
      if (read_dimension_or_report(&o.share_len, "share_len") != 0) return 1;
    } else if (word_is(token, "via_grid") || word_is(token, "smart_via_grid")) {
      if (read_grid_value(&o.via_grid, &via_grid.x, &via_grid.y, &via_grid.x_offset, &via_grid.y_offset) != 0)
        return 1;
    } else if (word_is(token, "symbol")) {
      if (read_word(value) != 0) return report_unexpected_eof("symbol");
      if (word_is(value, "one_wire_between")) o.symbol = 1;
      else if (word_is(value, "two_wire_between")) o.symbol = 2;
      else return report_unrecognized_token(value, "symbol");
      if (read_word(value) == 0) {
        if (word_is(value, "forced")) o.symbol_forced = true;
        else if (word_is(value, "preferred")) o.symbol_forced = false;
        else unread_token();
      }
    } else if (word_prefix(token, "sd_strapping", 6)) {
      // Stand-in until the output files strap sources and drains
      // (sd_strapping).
      return not_available("sd_strapping");
    } else if (is_ic_mode() && word_prefix(token, "from_layer", 6)) {
      if (read_layer_list(&o.from_layers, "from_layer") != 0) return 1;
    } else if (is_ic_mode() && word_prefix(token, "to_layer", 4)) {
      if (read_layer_list(&o.to_layers, "to_layer") != 0) return 1;
    } else if (word_prefix(token, "follow_local_layer_dir", 8)) {
      set_follow_local_layer_dir();
    } else {
      return report_unrecognized_token(token, word);
    }
    if (read_word(value) != 0 || !is_close(value)) return report_expected_parens(value, word);
  }
  route_words.fanout = o;
  route_words.count_argument = passes;
  route_words.fanout_pass_count = passes;
  set_route_pass_counts(0, 0, 0);
  // The rule is set (and echoed) before the passes, as the word's options
  // stay the rule of later automatic fanouts.
  fanout_options rule;
  rule.passes = passes;
  rule.direction = o.direction;
  rule.location = o.location;
  rule.pin_types = static_cast<uint8_t>(o.pin_kinds);
  if (o.exclude_through_pins) rule.pin_types &= static_cast<uint8_t>(~fanout_pins::kUnusedThrough);
  rule.max_len = o.max_len < 0 ? 0 : o.max_len;
  rule.pin_share = o.pin_share;
  rule.pin_share_max = o.pin_share_max;
  rule.smd_share = o.smd_share;
  rule.smd_share_max = o.smd_share_max;
  rule.via_share = o.via_share;
  rule.via_share_max = o.via_share_max;
  if (o.radial_wires >= 0) rule.radial_wires = o.radial_wires != 0;
  rule.depth = static_cast<uint32_t>(o.depth);
  rule.share_len = o.share_len;
  rule.from_layers = o.from_layers;
  rule.to_layers = o.to_layers;
  pin_escape_direction_rule(rule, true);
  (void)word;
  // The grids the options name hold for these passes only; the escapes'
  // vias then keep the room for the wires between them that the symbol
  // asks, on its grid when it is forced.
  const std::shared_ptr<grid_values_copy> grids = copy_grid_values();
  int32_t grid_x = -1, grid_y = -1, offset_x = 0, offset_y = 0;
  read_axis_grids(global_via_grid(), global_via_grid(), &grid_x, &grid_y, &offset_x, &offset_y);
  if (via_grid.x > 0) set_via_grid(via_grid.x, nullptr, grid_axis::kX, via_grid.x_offset);
  if (via_grid.y > 0) set_via_grid(via_grid.y, nullptr, grid_axis::kY, via_grid.y_offset);
  if (o.symbol > 0 && o.symbol_forced) {
    int32_t wire_x = -1, wire_y = -1, wire_xo = 0, wire_yo = 0;
    read_axis_grids(global_wire_grid(), global_wire_grid(), &wire_x, &wire_y, &wire_xo, &wire_yo);
    const int32_t vx = via_grid.x > 0 ? via_grid.x : grid_x, vy = via_grid.y > 0 ? via_grid.y : grid_y;
    const between_via_grids gx = compute_between_via_grids(std::max(wire_x, 0), std::max(vx, 0));
    const between_via_grids gy = compute_between_via_grids(std::max(wire_y, 0), std::max(vy, 0));
    const int32_t px = o.symbol == 1 ? gx.one_between : gx.two_between;
    const int32_t py = o.symbol == 1 ? gy.one_between : gy.two_between;
    if (px > 0) set_via_grid(px, nullptr, grid_axis::kX, via_grid.x > 0 ? via_grid.x_offset : offset_x);
    if (py > 0) set_via_grid(py, nullptr, grid_axis::kY, via_grid.y > 0 ? via_grid.y_offset : offset_y);
  }
  const int saved_between = breakout.wires_between;
  breakout.wires_between = o.symbol;
  const int result = run_kind(kKindFanout);
  // The pass count goes back to 0 once the passes are over, as each pass
  // driver's does: the via clean-up keeps a fanout's via only while the
  // fanout runs, and afterwards turns an escape via whose wires all came
  // to lie on one layer into a junction point.
  route_words.fanout_pass_count = 0;
  breakout.wires_between = saved_between;
  if (grids) restore_grid_values(*grids);
  return result;
}

// -- smart route -----------------------------------------------------------------------------

// A grid option's value and its (direction x|y) and (offset d) groups.
int smart_grid(int32_t* x, int32_t* y, int32_t* x_offset, int32_t* y_offset, bool negative_unset) {
  int32_t value = 0;
  if (read_grid_value(&value, x, y, x_offset, y_offset) != 0) return 1;
  const int32_t floor_value = negative_unset ? -1 : 0;
  if (*x < 0) *x = floor_value;
  if (*y < 0) *y = floor_value;
  return 0;
}

// smart_route then options, each "(" keyword ... ")".
int smart_route_command() {
  smart_step_record v;
  int32_t step = 0;
  read_axis_grids(global_wire_grid(), global_wire_grid(), &v.wire_grid_x, &step, &v.wire_offset_x, &v.wire_offset_y);
  read_axis_grids(global_wire_grid(), global_wire_grid(), &step, &v.wire_grid_y, &step, &step);
  read_axis_grids(global_via_grid(), global_via_grid(), &v.via_grid_x, &v.via_grid_y, &v.via_offset_x, &v.via_offset_y);
  for (int32_t* g : {&v.wire_grid_x, &v.wire_grid_y, &v.via_grid_x, &v.via_grid_y})
    if (*g < 0) *g = 0;
  smart_route_settings settings = smart_settings;
  const char* context = "smart_route";
  char token[kTokenBuffer];
  while (read_word(token) == 0) {
    if (!is_open(token)) return report_expected_parens(token, context);
    if (read_word(token) != 0) return report_unexpected_eof(context);
    bool* flag = nullptr;
    int r = 0;
    if (word_is(token, "min_via_grid")) {
      r = smart_grid(&v.via_grid_x, &v.via_grid_y, &v.via_offset_x, &v.via_offset_y, false);
      if (r == 0) r = expect_close_paren(context);
    } else if (word_is(token, "min_wire_grid")) {
      r = smart_grid(&v.wire_grid_x, &v.wire_grid_y, &v.wire_offset_x, &v.wire_offset_y, false);
      if (r == 0) r = expect_close_paren(context);
    } else if (word_is(token, "auto_fanout") || word_is(token, "auto_pin_escape")) {
      flag = &settings.auto_fanout;
    } else if (word_is(token, "auto_fanout_pin_share") || word_is(token, "auto_pin_escape_pin_share")) {
      flag = &settings.pin_share;
    } else if (word_is(token, "auto_fanout_smd_share") || word_is(token, "auto_pin_escape_smd_share")) {
      flag = &settings.smd_share;
    } else if (word_is(token, "auto_fanout_via_share") || word_is(token, "auto_pin_escape_via_share")) {
      flag = &settings.via_share;
    } else if (word_is(token, "auto_force_converge")) {
      flag = &settings.auto_force_converge;
    } else if (word_is(token, "auto_layer_reduce")) {
      flag = &settings.auto_layer_reduce;
    } else if (word_is(token, "auto_miter")) {
      int on = 0;
      r = parse_on_off(token, true, &on);
      if (r == 0) v.flags = on ? (v.flags | smart_flags::kAutoMiter) : (v.flags & ~smart_flags::kAutoMiter);
    } else if (word_is(token, "auto_testpoint")) {
      int on = 0;
      if (parse_on_off(token, false, &on) != 0) return 1;
      v.flags = on ? (v.flags | smart_flags::kAutoTestpoint) : (v.flags & ~smart_flags::kAutoTestpoint);
      for (;;) {
        if (read_word(token) != 0) return report_unexpected_eof(context);
        if (is_close(token)) break;
        if (!is_open(token)) return report_expected_parens(token, context);
        if (read_word(token) != 0) return report_unexpected_eof(context);
        if (word_is(token, "side")) {
          if (read_word(token) != 0) return report_unexpected_eof("side");
          int side = 0;
          if (word_is(token, "front")) side = 2;
          else if (word_is(token, "back")) side = 1;
          else if (word_is(token, "both")) side = 3;
          else return report_unrecognized_token(token, "side");
          v.flags = (v.flags & ~smart_flags::kSideMask) | static_cast<uint32_t>(side);
        } else if (word_is(token, "grid")) {
          if (smart_grid(&v.testpoint_grid_x, &v.testpoint_grid_y, &v.testpoint_offset_x, &v.testpoint_offset_y, true) != 0)
            return 1;
        } else {
          return report_unrecognized_token(token, context);
        }
        if (expect_close_paren(context) != 0) return 1;
      }
    } else {
      return report_unrecognized_token(token, context);
    }
    if (flag) {
      int on = 0;
      r = parse_on_off(token, true, &on);
      if (r == 0) *flag = on != 0;
    }
    if (r != 0) return 1;
  }
  smart_settings = settings;
  return smart_route_start(v, run_pausable_command);
}

int word_smart_route(const char*) { return run_as_recorded_wiring_change("smart_route", [&] { return smart_route_command(); }); }
int word_miter(const char*) { return run_as_recorded_wiring_change("miter", [&] { return miter_command(); }); }
int word_unmiter(const char*) { return run_as_recorded_wiring_change("unmiter", [&] { return unmiter_command(); }); }
int word_recorner(const char*) { return run_as_recorded_wiring_change("recorner", [&] { return recorner_command(); }); }
// The command brackets itself: its record also holds the test-point state.
int word_testpoint(const char*) { return testpoint_command(); }
int word_shield(const char*) { return run_as_recorded_wiring_change("shield", [&] { return shield_command(); }); }
int word_seedvia(const char*) { return run_as_recorded_wiring_change("seedvia", [&] { return seedvia_command(); }); }
int word_shove(const char*) { return run_as_recorded_wiring_change("shove", [&] { return shove_command(); }); }
int word_spread(const char*) { return run_as_recorded_wiring_change("spread", [&] { return spread_command(); }); }
int word_wirebond(const char*) { return run_as_recorded_wiring_change("wirebond", [&] { return wirebond_command(); }); }
int word_sort(const char*) { return sort_command(); }
int word_via_at_smd(const char* word) { return via_at_smd_command(strcasecmp(word, "via_on_pin") == 0 ? "via_on_pin" : "via_at_smd"); }
int word_spc_dbg(const char*) { return spc_dbg_command(); }
int word_spaceroute(const char*) { return spaceroute_command(); }
int word_local_direction(const char*) { return local_direction_command(); }
int word_layer_direction(const char*) { return layer_direction_command(); }
int word_global_route(const char*) { return global_route_command(); }
int word_troute(const char*) { return troute_command(); }

// toporoute [insert on|off] [partition on|off]: a sweep at once, from a
// fresh troute state; insert is off and partition on unless given.
int word_toporoute(const char*) {
  bool insert = false, partition = true;
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token) == 0) {
    bool* flag = word_is(token, "insert") ? &insert : word_is(token, "partition") ? &partition : nullptr;
    if (!flag) return report_unrecognized_token(token, "toporoute");
    if (parse_on_off_flag(token, false, flag) != 0) return 1;
  }
  troute_reset_state(0, 0);
  troute_state.flags &= ~(troute_flag::kInsert | troute_flag::kPartition);
  if (insert) troute_state.flags |= troute_flag::kInsert;
  if (partition) troute_state.flags |= troute_flag::kPartition;
  troute_state.pin_optimisation = settings.pin_optimization;
  return run_kind(kKindTroute);
}
int word_fanout(const char* word) {
  const char* name = strcasecmp(word, "pin_escape") == 0 ? "pin_escape" : "fanout";
  return run_as_recorded_wiring_change(name, [&] { return fanout_command(name); });
}

// autosave|bestsave on|off [file]
int save_word(const char* word, bool* flag, char* name, const char* default_name, const char* leaf) {
  if (parse_on_off_flag(word, false, flag) != 0) return 1;
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_FILE_NAME) != 0) {
    if (!*flag) return 0;
    std::snprintf(name, 256, "%s", default_name);
  } else {
    strip_quote_chars(token, '"');
    if (std::strlen(token) >= 256) {
      // A name that does not fit would be cut to another file's name.
      emit_message("openfileFail", token);
      *flag = false;
      return 1;
    }
    std::memcpy(name, token, std::strlen(token) + 1);
  }
  if (!*flag) return 0;
  const int verdict = ok_to_overwrite_file(expand_file_name(name).c_str(), false);
  if (verdict == 0) return 0;
  if (verdict == 1) {
    char joined[256];
    const int n = std::snprintf(joined, sizeof joined, "%s/%s", name, leaf);
    if (n > 0 && n < static_cast<int>(sizeof joined) && ok_to_overwrite_file(expand_file_name(joined).c_str(), false) == 0) {
      std::snprintf(name, 256, "%s", joined);
      return 0;
    }
  }
  *flag = false;
  return 0;
}

// -- the did file ---------------------------------------------------------------------------

// The did file while its recording is suspended (the journal records only
// while journal_file is set), and the name "did_file on" gave it.
FILE* suspended_did_file = nullptr;
std::string did_file_name;

bool did_file_open() { return journal_file || suspended_did_file; }

void publish_did_file_status() {
  const char* key = did_file_active() ? "didFileActive" : "didFileInactive";
  char* text = message_text_if_defined(key, did_file_open() ? journal_path().c_str() : "");
  gui_set_variable("didfile_status_msg", text ? text : "", nullptr, 2);
  free_string(text);
}

int did_file_on() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_FILE_NAME) != 0) {
    if (did_file_open()) return 0;
    const std::string name = did_file_name.empty() ? expand_file_name(default_journal_name().c_str()) : did_file_name;
    return open_journal_named(name) ? 0 : 1;
  }
  strip_quote_chars(token, '"');
  std::string name = expand_file_name(token);
  int verdict = ok_to_overwrite_file(name.c_str(), false);
  if (verdict == 2) {
    emit_message("commandCancel");
    return 0;
  }
  if (verdict == 1) {
    name = timestamp_file_name(name.c_str(), ".did");
    verdict = ok_to_overwrite_file(name.c_str(), false);
  }
  if (verdict != 0) {
    emit_message("openfileFail", name.c_str());
    return 1;
  }
  close_did_file(false);
  did_file_name = name;
  return open_journal_named(name) ? 0 : 1;
}

int did_file_command() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof("did_file");
  int result = 0;
  if (word_is(token, "delete")) {
    close_did_file(true);
  } else if (word_is(token, "off")) {
    close_did_file(false);
  } else if (word_is(token, "on")) {
    result = did_file_on();
  } else if (word_is(token, "suspend")) {
    if (!did_file_active()) {
      emit_message("noActiveDidFile");
      return 1;
    }
    suspended_did_file = journal_file;
    journal_file = nullptr;
  } else if (word_is(token, "resume")) {
    if (!suspended_did_file) {
      emit_message("noSuspendDidFile");
      return 1;
    }
    journal_file = suspended_did_file;
    suspended_did_file = nullptr;
  } else {
    return report_unrecognized_token(token, "did_file");
  }
  if (result == 0) publish_did_file_status();
  return result;
}

using word_fn = int (*)(const char*);

enum word_mode { kBoth, kIcOnly, kPcbOnly };

struct word_row {
  const char* word;
  const char* shortest;  // nullptr: the whole word only
  int mode_flags;
  word_mode mode;
  word_fn action;  // nullptr: the feature is not part of this build
};

// The router's words in registration order.
const word_row kWords[] = {
    {"autosave", nullptr, 3, kBoth, nullptr},
    {"bestsave", nullptr, 3, kBoth, nullptr},
    {"did_file", nullptr, 3, kBoth, nullptr},
    {"fence", nullptr, 3, kBoth, cmd_fence},
    {"shove", nullptr, 6, kBoth, word_shove},
    {"via_at_smd", nullptr, 2, kBoth, word_via_at_smd},
    {"via_on_pin", nullptr, 2, kBoth, word_via_at_smd},
    {"area_route", nullptr, 6, kBoth, word_area_route},
    {"bus", nullptr, 6, kBoth, word_bus},
    {"center", nullptr, 6, kBoth, word_center},
    {"clean", nullptr, 6, kBoth, word_clean},
    {"congestion_analysis", "congestion_a", 6, kBoth, word_congestion_analysis},
    {"criticize", "critic", 6, kBoth, word_criticize},
    {"current_analysis", "current_a", 6, kBoth, word_current_analysis},
    {"shrink_wire", "shrink_w", 6, kBoth, word_shrink_wire},
    {"change_width_by_rule", "change_wid", 6, kBoth, word_change_width_by_rule},
    {"elongate", "elon", 6, kBoth, word_elongate},
    {"filter", nullptr, 6, kBoth, word_filter},
    {"irdrop_analysis", "irdrop_a", 6, kBoth, word_current_analysis},
    {"miter", nullptr, 6, kBoth, word_miter},
    {"zazudud", nullptr, 6, kBoth, word_pp_route},
    {"recorner", nullptr, 6, kBoth, word_recorner},
    {"route", nullptr, 6, kBoth, word_route},
    {"seedvia", nullptr, 6, kBoth, word_seedvia},
    {"shield", nullptr, 6, kBoth, word_shield},
    {"smart_route", nullptr, 6, kBoth, word_smart_route},
    {"sort", nullptr, 2, kBoth, word_sort},
    {"spaceroute", nullptr, 6, kBoth, word_spaceroute},
    {"spc_dbg", nullptr, 0, kBoth, word_spc_dbg},
    {"spread", nullptr, 6, kBoth, word_spread},
    {"unmiter", nullptr, 6, kBoth, word_unmiter},
    {"local_direction", nullptr, 2, kBoth, word_local_direction},
    {"groute_layer_dir", "groute_layer", 2, kBoth, word_layer_direction},
    {"cb_groute_layer_dir", "cb_groute_layer", 2, kBoth, word_layer_direction},
    {"ca_groute_layer_dir", "ca_groute_layer", 2, kBoth, word_ca_groute_layer_dir},
    {"pre_route_compaction", "pre_route_c", 6, kBoth, word_pre_route_compaction},
    {"ca_pre_route_compaction", "ca_pre_route_c", 6, kBoth, word_ca_pre_route_compaction},
    {"cb_pre_route_compaction", "cb_pre_route_c", 6, kBoth, word_pre_route_compaction},
    {"groute_dir", nullptr, 2, kBoth, word_groute_dir},
    {"ca_groute", nullptr, 6, kBoth, word_ca_groute},
    {"cb_groute", nullptr, 6, kBoth, word_global_route},
    {"set_layer_dir", "set_laye", 2, kBoth, word_layer_direction},
    {"testpoint", nullptr, 6, kBoth, word_testpoint},
    {"conduit_analysis", "conduit_a", 6, kIcOnly, word_conduit_analysis},
    {"incr_groute", nullptr, 0, kIcOnly, word_incr_groute},
    {"pin_optimization", "pin_opt", 6, kIcOnly, word_pin_optimization},
    {"fix_end_cap", nullptr, 6, kIcOnly, word_fix_end_cap},
    {"area_fix_end_cap", nullptr, 6, kIcOnly, word_fix_end_cap},
    {"proute", nullptr, 6, kIcOnly, word_proute},
    {"remove_notches", "remove_not", 6, kIcOnly, word_remove_notches},
    {"troute", nullptr, 6, kIcOnly, word_troute},
    {"toporoute", nullptr, 6, kIcOnly, word_toporoute},
    {"test_add_power", "test_add_", 0, kIcOnly, word_test_power},
    {"test_delete_power", "test_delete_", 0, kIcOnly, word_test_power},
    {"global", nullptr, 6, kIcOnly, word_global_route},
    {"groute", nullptr, 6, kIcOnly, word_global_route},
    {"reduce_padstack", "reduce", 0, kPcbOnly, word_reduce_padstack},
    {"wirebond", nullptr, 6, kPcbOnly, word_wirebond},
    {"balloon", nullptr, 0, kPcbOnly, word_balloon},
    {"breakout", nullptr, 6, kPcbOnly, word_breakout},
    {"cutshort", nullptr, 0, kPcbOnly, word_cutshort},
    {"crosstalk", nullptr, 6, kPcbOnly, word_crosstalk},
    {"endpoint", nullptr, 0, kPcbOnly, word_endpoint},
    {"escape", nullptr, 0, kPcbOnly, word_escape},
    {"linepack", "line", 0, kPcbOnly, word_linepack},
    {"off_via_grid", nullptr, 0, kPcbOnly, word_off_via_grid},
    {"orphan", nullptr, 0, kPcbOnly, word_orphan},
    {"pipeline", "pipe", 0, kPcbOnly, word_pipeline},
    {"powervia", nullptr, 6, kPcbOnly, word_powervia},
    {"rebus", nullptr, 0, kPcbOnly, word_rebus},
    {"redirect", nullptr, 0, kPcbOnly, word_redirect},
    {"reform_conflicts", "reform", 0, kPcbOnly, word_reform_conflicts},
    {"reserve", nullptr, 0, kPcbOnly, word_reserve},
    {"rotate", nullptr, 6, kPcbOnly, word_rotate},
    {"schedule", nullptr, 0, kPcbOnly, word_schedule},
    {"shortcut", nullptr, 0, kPcbOnly, word_shortcut},
    {"syntax", nullptr, 0, kPcbOnly, word_syntax},
    {"tangle", nullptr, 0, kPcbOnly, word_tangle},
    {"unbend", nullptr, 0, kPcbOnly, word_unbend},
    {"unbreakout", nullptr, 0, kPcbOnly, word_unbreakout},
    {"untangle", nullptr, 0, kPcbOnly, word_untangle},
    {"untj", nullptr, 0, kPcbOnly, word_untj},
    {"unvia", nullptr, 0, kPcbOnly, word_unvia},
    {"viasites", "viasi", 0, kPcbOnly, word_viasites},
    {"wirepairs", "wirepair", 0, kPcbOnly, word_wirepairs},
    {"fanout", nullptr, 6, kBoth, word_fanout},
    {"pin_escape", nullptr, 6, kBoth, word_fanout},
};

const word_row* find_word(const char* typed) {
  const size_t n = std::strlen(typed);
  for (const word_row& r : kWords) {
    if (strcasecmp(typed, r.word) == 0) return &r;
    if (r.shortest && n >= std::strlen(r.shortest) && n < std::strlen(r.word) && strncasecmp(typed, r.word, n) == 0)
      return &r;
  }
  return nullptr;
}

bool registered_here(const word_row& r) {
  if (r.mode == kIcOnly) return is_ic_mode();
  if (r.mode == kPcbOnly) return !is_ic_mode();
  return true;
}

}  // namespace

bool did_file_active() { return journal_file != nullptr; }

// Lets the GUI's did-file form see the did file.
void install_did_file_hooks() {
  command_hooks.did_file_open = [](std::string* path) {
    if (!did_file_open()) return false;
    *path = journal_path();
    return true;
  };
}

void close_did_file(bool delete_file) {
  if (suspended_did_file) {
    journal_file = suspended_did_file;
    suspended_did_file = nullptr;
  }
  if (journal_file) {
    const std::string path = journal_path();
    close_journal();
    if (delete_file && !path.empty()) std::remove(path.c_str());
  }
  did_file_name.clear();
}

namespace {

// The clean-up words that say nothing when they find nothing to do: a
// silent word would read as one that failed or was not run.
bool tells_when_unchanged(const char* word) {
  static const char* const kWords[] = {"tangle",      "untangle",  "cutshort",  "shortcut", "unbreakout",
                                       "redirect",    "untj",      "shrink_wire", "change_width_by_rule",
                                       "center",      "unvia",     "criticize", "elongate",
                                       "off_via_grid", "unmiter",   "shield"};
  for (const char* w : kWords)
    if (std::strcmp(w, word) == 0) return true;
  return false;
}

}  // namespace

int route_command_dispatch(const char* word) {
  route_params.no_cross_mode = false;
  validate_conflict_count();
  validate_pass_count();
  route_words.save_groutes = false;
  const word_row* r = find_word(word);
  if (!r || r->action == nullptr) return -2;
  if (std::strcmp(word, "fence") != 0 && std::strcmp(word, "spc_dbg") != 0) set_meta_mode("routing", "routing");
  keep_status_display = false;
  const bool telling = tells_when_unchanged(r->word);
  const std::string before = telling ? written_wiring() : std::string();
  const int result = r->action(word);
  if (telling && result == 0 && !before.empty() && written_wiring() == before)
    emit_message("routerWordUnchanged", r->word);
  // The space-tile words and the area form of local_direction leave the
  // status display as it was.
  const bool keeps_status =
      std::strcmp(r->word, "spaceroute") == 0 || std::strcmp(r->word, "spc_dbg") == 0 || keep_status_display;
  if (!keeps_status) update_status_counts();
  return result;
}

int save_command_dispatch(const char* word) {
  if (strcasecmp(word, "autosave") == 0)
    return save_word("autosave", &route_words.autosave, route_words.autosave_name, "$/autosave.w", "autosave.w");
  if (strcasecmp(word, "bestsave") == 0)
    return save_word("bestsave", &route_words.bestsave, route_words.bestsave_name, "$/bestsave.w", "bestsave.w");
  if (strcasecmp(word, "did_file") == 0) return did_file_command();
  return -2;
}

void register_route_commands() {
  for (const word_row& r : kWords) {
    if (!registered_here(r)) continue;
    const bool save = r.action == nullptr && (std::strcmp(r.word, "autosave") == 0 ||
                                              std::strcmp(r.word, "bestsave") == 0 || std::strcmp(r.word, "did_file") == 0);
    const int shortest = r.shortest ? static_cast<int>(std::strlen(r.shortest)) : 0;
    if (!add_cmd(r.word, shortest, save ? save_command_dispatch : route_command_dispatch, r.mode_flags)) return;
  }
}
