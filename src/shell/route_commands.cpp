#include "shell/route_commands.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/controls.h"
#include "database/design.h"
#include "geometry/area_points.h"
#include "database/figures/fences.h"
#include "output/output_files.h"
#include "database/keywords.h"
#include "route/control/route_costs.h"
#include "rules/routing_controls.h"
#include "route/control/routing_params.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/command_registry.h"
#include "shell/design_routines.h"
#include "shell/route_status.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "shell/journal.h"
#include "database/session/switches.h"
#include "runtime/product.h"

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
    // Stand-in until the session writer keeps digitised areas: with the
    // control "digitized" set the outline is not stored but fenced.
    (void)get_ctrl_value("digitized");
    return build_fences_from_points(outline) ? 0 : 1;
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
  else if (code == TOKEN_INT) *out = static_cast<int>(std::strtol(token, nullptr, 10));
  else return report_unrecognized_token(token, name);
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
      const int v = static_cast<int>(std::strtol(token, nullptr, 10));
      if (o.numbers == 0) o.count = v;
      else if (o.numbers == 1) o.start = v;
      else return report_unrecognized_token(token, context);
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

}  // namespace

int new_area_route(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const design_box saved = signal_boundary;
  const design_box now = signal_boundary_box();
  // Narrowed to the box grown by one, never widened.
  signal_boundary = {std::max(now.xlo, xlo - 1), std::max(now.ylo, ylo - 1), std::min(now.xhi, xhi + 1),
                     std::min(now.yhi, yhi + 1)};
  route_params.area_routing = true;
  const int result = run_pausable_command(kKindAreaRoute);
  route_params.area_routing = false;
  signal_boundary = saved;
  return result;
}

int route_command() {
  route_options o;
  if (read_route_options(o, "route", false) != 0) return 1;
  set_route_pass_counts(o.count, o.remove ? -1 : 0, 0);
  route_params.start_pass = o.start;
  route_params.no_cross_mode = o.no_cross;
  if (o.have_area) return new_area_route(o.area.xlo, o.area.ylo, o.area.xhi, o.area.yhi);
  return run_pausable_command(kKindRoute);
}

int area_route_command() {
  route_options o;
  o.area = default_area();
  if (read_route_options(o, "area_route", true) != 0) return 1;
  set_route_pass_counts(o.count, o.remove ? -1 : 0, 0);
  route_params.start_pass = -1;
  route_params.no_cross_mode = o.no_cross;
  return new_area_route(o.area.xlo, o.area.ylo, o.area.xhi, o.area.yhi);
}

namespace {

// -- the words --------------------------------------------------------------------------------

// The feature a word asks for is not part of this build: refused before it
// does anything.
int not_available(const char* word) {
  emit_message("featNotSupport", word, product_title());
  return 1;
}

// An optional count: the number, else the default (a token that is not a
// number is consumed all the same).
int optional_count(int fallback) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return fallback;
  if (code != TOKEN_INT) return fallback;
  return static_cast<int>(std::strtol(token, nullptr, 10));
}

int pass_word(int kind, int route, int filter, int clean) {
  set_route_pass_counts(route, filter, clean);
  return run_pausable_command(kind);
}

int word_clean(const char*) {
  const int n = optional_count(1);
  return pass_word(kKindClean, 0, 0, n);
}

int word_filter(const char*) {
  const int n = optional_count(1);
  return pass_word(kKindFilter, 0, n, 0);
}

int word_pp_route(const char*) {
  if (is_ic_mode()) return 1;
  const int n = optional_count(1);
  return pass_word(kKindPpRoute, 0, 0, n);
}

int word_route(const char*) { return route_command(); }
int word_area_route(const char*) { return area_route_command(); }
int word_schedule(const char*) { return schedule_command(); }
int word_viasites(const char*) { return run_pausable_command(kKindViasites); }
int word_pipeline(const char*) { return run_pausable_command(kKindPipeline); }
int word_wirepairs(const char*) { return run_pausable_command(kKindWirepairs); }

int word_incr_groute(const char*) {
  route_words.count_argument = optional_count(1);
  return 0;
}

int word_groute_dir(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 0;
  static std::string name;
  name = token;
  return 0;
}

// reduce_padstack [auto|on|off]: reducing at once ("on") is not part of
// this build; once on, the mode cannot be switched off.
int word_reduce_padstack(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0 || word_is(token, "auto")) {
    route_words.padstack_reduction = 1;
  } else if (word_is(token, "on")) {
    return not_available("reduce_padstack on");
  } else if (word_is(token, "off")) {
    if (route_words.padstack_reduction == 2) {
      emit_message("cantEnlarge");
      return 1;
    }
    route_words.padstack_reduction = 0;
  }
  return 0;
}

// syntax name: the format of the design file's syntax, as the -f switch gives it.
int word_syntax(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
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
    {"shove", nullptr, 6, kBoth, nullptr},
    {"via_at_smd", nullptr, 2, kBoth, nullptr},
    {"via_on_pin", nullptr, 2, kBoth, nullptr},
    {"area_route", nullptr, 6, kBoth, word_area_route},
    {"bus", nullptr, 6, kBoth, nullptr},
    {"center", nullptr, 6, kBoth, nullptr},
    {"clean", nullptr, 6, kBoth, word_clean},
    {"congestion_analysis", "congestion_a", 6, kBoth, nullptr},
    {"criticize", "critic", 6, kBoth, nullptr},
    {"current_analysis", "current_a", 6, kBoth, nullptr},
    {"shrink_wire", "shrink_w", 6, kBoth, nullptr},
    {"change_width_by_rule", "change_wid", 6, kBoth, nullptr},
    {"elongate", "elon", 6, kBoth, nullptr},
    {"filter", nullptr, 6, kBoth, word_filter},
    {"irdrop_analysis", "irdrop_a", 6, kBoth, nullptr},
    {"miter", nullptr, 6, kBoth, nullptr},
    {"zazudud", nullptr, 6, kBoth, word_pp_route},
    {"recorner", nullptr, 6, kBoth, nullptr},
    {"route", nullptr, 6, kBoth, word_route},
    {"seedvia", nullptr, 6, kBoth, nullptr},
    {"shield", nullptr, 6, kBoth, nullptr},
    {"smart_route", nullptr, 6, kBoth, nullptr},
    {"sort", nullptr, 2, kBoth, nullptr},
    {"spaceroute", nullptr, 6, kBoth, nullptr},
    {"spc_dbg", nullptr, 0, kBoth, nullptr},
    {"spread", nullptr, 6, kBoth, nullptr},
    {"unmiter", nullptr, 6, kBoth, nullptr},
    {"local_direction", nullptr, 2, kBoth, nullptr},
    {"groute_layer_dir", "groute_layer", 2, kBoth, nullptr},
    {"cb_groute_layer_dir", "cb_groute_layer", 2, kBoth, nullptr},
    {"ca_groute_layer_dir", "ca_groute_layer", 2, kBoth, word_ca_groute_layer_dir},
    {"pre_route_compaction", "pre_route_c", 6, kBoth, nullptr},
    {"ca_pre_route_compaction", "ca_pre_route_c", 6, kBoth, word_ca_pre_route_compaction},
    {"cb_pre_route_compaction", "cb_pre_route_c", 6, kBoth, nullptr},
    {"groute_dir", nullptr, 2, kBoth, word_groute_dir},
    {"ca_groute", nullptr, 6, kBoth, word_ca_groute},
    {"cb_groute", nullptr, 6, kBoth, nullptr},
    {"set_layer_dir", "set_laye", 2, kBoth, nullptr},
    {"testpoint", nullptr, 6, kBoth, nullptr},
    {"conduit_analysis", "conduit_a", 6, kIcOnly, nullptr},
    {"incr_groute", nullptr, 0, kIcOnly, word_incr_groute},
    {"pin_optimization", "pin_opt", 6, kIcOnly, nullptr},
    {"fix_end_cap", nullptr, 6, kIcOnly, nullptr},
    {"area_fix_end_cap", nullptr, 6, kIcOnly, nullptr},
    {"proute", nullptr, 6, kIcOnly, nullptr},
    {"remove_notches", "remove_not", 6, kIcOnly, nullptr},
    {"troute", nullptr, 6, kIcOnly, nullptr},
    {"test_add_power", "test_add_", 0, kIcOnly, nullptr},
    {"test_delete_power", "test_delete_", 0, kIcOnly, nullptr},
    {"global", nullptr, 6, kIcOnly, nullptr},
    {"groute", nullptr, 6, kIcOnly, nullptr},
    {"reduce_padstack", "reduce", 0, kPcbOnly, word_reduce_padstack},
    {"wirebond", nullptr, 6, kPcbOnly, nullptr},
    {"balloon", nullptr, 0, kPcbOnly, nullptr},
    {"breakout", nullptr, 6, kPcbOnly, nullptr},
    {"cutshort", nullptr, 0, kPcbOnly, nullptr},
    {"crosstalk", nullptr, 6, kPcbOnly, nullptr},
    {"endpoint", nullptr, 0, kPcbOnly, nullptr},
    {"escape", nullptr, 0, kPcbOnly, nullptr},
    {"linepack", "line", 0, kPcbOnly, nullptr},
    {"orphan", nullptr, 0, kPcbOnly, nullptr},
    {"pipeline", "pipe", 0, kPcbOnly, word_pipeline},
    {"powervia", nullptr, 6, kPcbOnly, nullptr},
    {"rebus", nullptr, 0, kPcbOnly, nullptr},
    {"redirect", nullptr, 0, kPcbOnly, nullptr},
    {"reform_conflicts", "reform", 0, kPcbOnly, nullptr},
    {"reserve", nullptr, 0, kPcbOnly, nullptr},
    {"rotate", nullptr, 6, kPcbOnly, nullptr},
    {"schedule", nullptr, 0, kPcbOnly, word_schedule},
    {"shortcut", nullptr, 0, kPcbOnly, nullptr},
    {"syntax", nullptr, 0, kPcbOnly, word_syntax},
    {"tangle", nullptr, 0, kPcbOnly, nullptr},
    {"unbend", nullptr, 0, kPcbOnly, nullptr},
    {"unbreakout", nullptr, 0, kPcbOnly, nullptr},
    {"untangle", nullptr, 0, kPcbOnly, nullptr},
    {"untj", nullptr, 0, kPcbOnly, nullptr},
    {"unvia", nullptr, 0, kPcbOnly, nullptr},
    {"viasites", "viasi", 0, kPcbOnly, word_viasites},
    {"wirepairs", "wirepair", 0, kPcbOnly, word_wirepairs},
    {"fanout", nullptr, 6, kBoth, nullptr},
    {"pin_escape", nullptr, 6, kBoth, nullptr},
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

int route_command_dispatch(const char* word) {
  route_params.no_cross_mode = false;
  validate_conflict_count();
  validate_pass_count();
  route_words.save_groutes = false;
  const word_row* r = find_word(word);
  if (!r || r->action == nullptr) {
    if (!r) return -2;
    return not_available(r->word);
  }
  const int result = r->action(word);
  if (std::strcmp(r->word, "spaceroute") != 0 && std::strcmp(r->word, "spc_dbg") != 0) update_status_counts();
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
