#include "reader/session_file.h"
#include "checks/component_lookup.h"
#include "reader/structure_section.h"

#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/markers.h"
#include "reader/markers_reader.h"
#include "reader/network_section.h"
#include "runtime/links.h"
#include "reader/design_reader.h"
#include "reader/global_wiring.h"
#include "database/keywords.h"
#include "reader/library_section.h"
#include "reader/parser_section.h"
#include "reader/placement_model_hooks.h"
#include "reader/placement_section.h"
#include "reader/reader_services.h"
#include "reader/routes_section.h"
#include "reader/wiring_section.h"
#include "reader/pin_placement_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/termination.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "database/session/switches.h"

pin_placement_hooks pin_placement_hook_table;

namespace {

// One (ancestor ...) or (self ...) entry.  The created-time words are
// kept at the sizes the file format allows.
struct history_record {
  std::string name;
  std::string month, day, time, year;
  std::string comment;
};
constexpr size_t kMonthSize = 4, kDaySize = 4, kTimeSize = 9, kYearSize = 7, kCommentSize = 1023;
constexpr size_t kMaxHistory = 256;

struct session_state {
  std::string session_file;
  // Most recent first.
  std::vector<history_record> history;
  bool placement_read = false;
};

session_state& the_session_state() {
  static auto* s = new session_state;
  return *s;
}

std::string strip_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string dir_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string last_component(const std::string& dir) { return base_of(strip_slashes(dir)); }

std::string drop_last_component(const std::string& dir) {
  const std::string d = strip_slashes(dir);
  const size_t slash = d.find_last_of('/');
  if (slash == std::string::npos) return "";
  return d.substr(0, slash);
}

std::string drop_first_component(const std::string& dir) {
  size_t start = 0;
  while (start < dir.size() && dir[start] == '/') ++start;
  const size_t slash = dir.find('/', start);
  if (slash == std::string::npos) return "";
  return dir.substr(slash);
}

// "04:23:40" as "04 : 23 : 40": a colon inside a word stops the importers
// of other editors.
std::string spaced_time(const std::string& time) {
  std::string spaced;
  for (char c : time) spaced += c == ':' ? std::string(" : ") : std::string(1, c);
  return spaced;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The pins the session moved between nets against its design: one
// (net ...) entry per net, read by the net reader in its session form.
int read_net_pin_changes_section() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("net_pin_changes");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_failed_to_get_token(")", "net_pin_changes");
    if (read_token(&code, token) != 0) return report_unexpected_eof("net_pin_changes");
    if (!word_is(token, "net")) return report_failed_to_get_token("net", "net_pin_changes");
    link_typ* nets = nullptr;
    const int result = read_net(&nets, true, false);
    free_links(nets);
    if (result != 0) return result;
  }
}

// (pins old-name component-pin) entries: each pin takes back the net that
// the pin named old-name before swapping had, so the swaps of the session
// hold again on its base design.
int read_was_is_section() {
  char token[kTokenBuffer];
  int code;
  std::string old_name, reference;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("was_is");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_failed_to_get_token(")", "was_is");
    if (read_token(&code, token) != 0) return report_unexpected_eof("was_is");
    if (!word_is(token, "pins")) return report_failed_to_get_token("pins", "was_is");
    if (read_token_text(&code, old_name, TOKEN_STRIP_QUOTES) != 0 ||
        read_token_text(&code, reference, TOKEN_STRIP_QUOTES) != 0)
      return report_unexpected_eof("was_is");
    if (is_close(old_name.c_str()) || is_close(reference.c_str())) return report_failed_to_get_token("pin", "was_is");
    term_typ* pin = referenced_pin_or_report(reference.c_str());
    if (!pin) return 1;
    if (placement_hooks::replay_was_is(old_name.c_str(), pin) != 0) return 1;
    if (expect_close("was_is") != 0) return 1;
  }
}

// The images and padstacks that are defined, before a session's library
// section is read.
struct library_definitions {
  std::unordered_set<const image_typ*> images;
  std::unordered_set<const padstack_typ*> padstacks;
};

library_definitions defined_library_records() {
  library_definitions d;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (i->state & image_state::kDefined) d.images.insert(i);
  for (const padstack_typ* p = first_padstack(); p; p = p->next)
    if (p->defined()) d.padstacks.insert(p);
  return d;
}

// What the section defined that the base design lacks came, in the run that
// wrote the session, from a part library: marked as such, a session written
// again carries it on rather than losing the components made from it.
void mark_session_library_records(const library_definitions& before) {
  for (image_typ* i = image_typ::firstImage(); i; i = i->next)
    if ((i->state & image_state::kDefined) && !before.images.count(i)) i->state |= image_state::kDefinedAfterLoad;
  for (padstack_typ* p = first_padstack(); p; p = p->next)
    if (p->defined() && !before.padstacks.count(p)) mark_padstack_defined_after_load(p);
}

int read_session_sections(const std::string& session_name) {
  char token[kTokenBuffer];
  int code;
  bool ic_only_items = false;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("session");
    if (is_close(token)) return refuse_ic_only_items(ic_only_items);
    if (!is_open(token)) return report_expected_parens(token, "session");
    if (read_token(&code, token) != 0) return report_unexpected_eof("session");
    const char* k = token;
    int result = 0;
    if (word_is(k, "history")) {
      result = read_history_section(session_name.c_str());
    } else if (word_is(k, "parser")) {
      result = read_parser_section(false);
    } else if (word_is(k, "library")) {
      const library_definitions before = defined_library_records();
      result = read_library_section(&ic_only_items);
      if (result == 0) mark_session_library_records(before);
      if (result == 0) placement_hooks::apply_library_changes();
    } else if (word_is(k, "placement")) {
      if (startup.has_placement) {
        result = skip_sexpr();
      } else {
        placement_read_mode mode;
        mode.existing_only = true;
        mode.session = true;
        result = read_placement_body(mode);
        if (result == 0) the_session_state().placement_read = true;
      }
    } else if (word_prefix(k, "markers", 4)) {
      set_markers_read();
      result = read_markers_section();
    } else if (word_is(k, "floor_plan")) {
      result = read_floor_plan();
    } else if (word_prefix(k, "structure", 6)) {
      result = read_session_structure();
    } else if (word_is(k, "net_pin_changes")) {
      result = read_net_pin_changes_section();
    } else if ((word_prefix(k, "pin_placement", 6) || word_prefix(k, "pin_optimization", 7)) &&
               pin_placement_hook_table.read_section) {
      result = pin_placement_hook_table.read_section();
    } else if (word_is(k, "was_is") && placement_model().replay_was_is) {
      result = read_was_is_section();
    } else if (word_is(k, "swap_history")) {
      result = placement_hooks::read_swap_history(k);
    } else if (word_is(k, "was_is") || word_prefix(k, "pin_placement", 6) || word_prefix(k, "pin_optimization", 7)) {
      // Without the placement model (or, for pin placement, its reader),
      // nothing here could take these sections.
      result = skip_unread_list("Session section", k);
    } else if (word_is(k, "routes")) {
      if (startup.has_wires) {
        result = skip_sexpr();
        if (result == 0) {
          if (!file_exists(startup.wires_file.c_str())) {
            emit_message("missWriteFile", startup.wires_file.c_str());
            throw ZORTerminationReason(4);
          }
          set_reading_design(false);
          result = read_wires_file(startup.wires_file.c_str(), 0, false);
          set_reading_design(true);
        }
      } else {
        result = read_routes_file(0, nullptr);
        if (result != 0) show_token_error_context(true);
      }
    } else if (word_is(k, "wiring")) {
      result = read_wiring_body(0, false);
      if (result != 0) show_token_error_context(true);
    } else if (word_is(k, "gwiring")) {
      result = read_gwiring();
      if (result != 0) show_token_error_context(true);
    } else {
      return 1;
    }
    if (result != 0) return result;
  }
}

}  // namespace

const char* session_file_name() { return the_session_state().session_file.c_str(); }
bool session_placement_read() { return the_session_state().placement_read; }

void reset_session_reader() {
  the_session_state().session_file.clear();
  the_session_state().history.clear();
  the_session_state().placement_read = false;
}

std::string map_base_design_path(const char* recorded_session, const char* recorded_design, const char* opened_session,
                                 bool report) {
  if (file_exists(recorded_design)) {
    if (report) emit_message("nomapSessionDesign", recorded_design);
    return recorded_design;
  }
  std::string s = dir_of(opened_session ? opened_session : "");
  std::string t = dir_of(recorded_session ? recorded_session : "");
  while (!s.empty() && !t.empty() && last_component(s) == last_component(t) && !last_component(s).empty()) {
    s = drop_last_component(s);
    t = drop_last_component(t);
  }
  const std::string d = dir_of(recorded_design);
  const std::string b = base_of(recorded_design);
  std::string directory = s;
  while (!t.empty() && t != "/") {
    const size_t at = d.find(t);
    if (at != std::string::npos) {
      directory = s + d.substr(at + t.size());
      break;
    }
    t = drop_first_component(t);
  }
  const std::string result = join(directory, b);
  if (report) emit_message("remapSessionDesign", recorded_design, result.c_str());
  return result;
}

int test_base_design_mapping() {
  struct mapping_case {
    const char* session;
    const char* design;
    const char* opened;
    const char* expected;
  };
  static const mapping_case kCases[] = {
      {"/a/b/c.ses", "/a/b/c.dsn", "/a/x/c.ses", "/a/x/c.dsn"},
      {"/b/c.ses", "/b/c.dsn", "/x/c.ses", "/x/c.dsn"},
      {"/a/b/c.ses", "/a/b/c.dsn", "/a/x/y/c.ses", "/a/x/y/c.dsn"},
      {"/a/b/c/d.ses", "/a/b/c/d.dsn", "/a/x/d.ses", "/a/x/d.dsn"},
      {"/a/b/c.ses", "/a/b/dd/c.dsn", "/a/x/c.ses", "/a/x/dd/c.dsn"},
      {"/a/b/c.ses", "/tmp_mnt/a/b/c.dsn", "/a/x/c.ses", "/a/x/c.dsn"},
      {"/tmp_mnt/a/b/sd/c.ses", "/a/b/c.dsn", "/a/x/sd/c.ses", "/a/x/c.dsn"},
  };
  int failed = 0;
  for (const mapping_case& c : kCases) {
    std::string got = map_base_design_path(c.session, c.design, c.opened, false);
    for (char& ch : got)
      if (ch == '\\') ch = '/';
    if (got == c.expected) continue;
    ++failed;
    out_printf("### In test_correct_basedsn, did not map test file names correctly.\n");
    out_printf("###   Recorded session name: %s\n", c.session);
    out_printf("###   Recorded design name:  %s\n", c.design);
    out_printf("###   Invoke session name:   %s\n", c.opened);
    out_printf("###   Corrected design name: %s\n", got.c_str());
    out_printf("###   Expected correction:   %s\n", c.expected);
  }
  return failed;
}

int read_history_section(const char* session_name) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("history");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "history");
    std::string keyword;
    if (read_token_text(&code, keyword, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("history");
    if (is_close(keyword.c_str())) return 1;
    history_record r;
    if (word_prefix(keyword.c_str(), "ancestor", 4)) {
      if (read_token_text(&code, r.name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("ancestor");
    } else if (word_prefix(keyword.c_str(), "self", 4)) {
      r.name = session_name ? session_name : "";
    } else {
      // An entry of no known kind is passed over whole.
      if (skip_sexpr() != 0) return 1;
      continue;
    }
    for (;;) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("history");
      if (is_close(token)) break;
      if (!is_open(token)) return report_expected_parens(token, "history");
      std::string entry;
      if (read_token_text(&code, entry, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("history");
      if (is_close(entry.c_str())) return 1;
      if (word_prefix(entry.c_str(), "created_time", 4)) {
        // Month, day, the time and the year.  The time comes as one word
        // ("04:23:40", older sessions) or as hours, minutes and seconds
        // apart with their colons between ("04 : 23 : 40"), the form the
        // editors that import sessions expect; both read the same.
        std::vector<std::string> words;
        for (;;) {
          std::string word;
          if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("created_time");
          if (is_close(word.c_str())) break;
          if (is_open(word.c_str())) return report_failed_to_get_token(")", "created_time");
          words.push_back(word);
        }
        if (words.size() < 4) return report_failed_to_get_token(words.size() < 3 ? "time" : "year", "created_time");
        std::string time;
        for (size_t i = 2; i + 1 < words.size(); ++i) time += words[i];
        r.month = words[0].substr(0, kMonthSize);
        r.day = words[1].substr(0, kDaySize);
        r.time = time.substr(0, kTimeSize);
        r.year = words.back().substr(0, kYearSize);
      } else if (word_prefix(entry.c_str(), "comment", 4)) {
        std::string comment;
        for (;;) {
          std::string word;
          if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("comment");
          if (is_close(word.c_str())) break;
          if (!comment.empty()) comment += ' ';
          comment += word;
        }
        r.comment = comment.substr(0, kCommentSize);
      } else {
        if (skip_sexpr() != 0) return 1;
      }
    }
    auto& history = the_session_state().history;
    history.insert(history.begin(), r);
    // The oldest entries go first when the history is full.
    if (history.size() > kMaxHistory - 1) history.resize(kMaxHistory - 1);
  }
}

int write_history_section(FILE* stream, const char* comment) {
  auto put = [stream](const std::string& text) { return std::fputs(text.c_str(), stream) >= 0; };
  bool ok = put(" (history\n");
  const auto& history = the_session_state().history;
  for (auto it = history.rbegin(); it != history.rend() && ok; ++it) {
    ok = put("  (ancestor " + it->name + "\n") &&
         put("   (created_time " + it->month + " " + it->day + " " + spaced_time(it->time) + " " + it->year + ")\n") &&
         (it->comment.empty() || put("   (comment " + it->comment + ")\n")) && put("  )\n");
  }
  char month_day[16], clock[16], year[16];
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(month_day, sizeof month_day, "%b %d", &local);
  std::strftime(clock, sizeof clock, "%X", &local);
  std::strftime(year, sizeof year, "%Y", &local);
  ok = ok && put("  (self\n") &&
       put(std::string("   (created_time ") + month_day + " " + spaced_time(clock) + " " + year + ")\n") &&
       (!comment || !*comment || put(std::string("   (comment ") + comment + ")\n")) && put("  )\n") &&
       put(" )\n");
  return ok && !std::ferror(stream) ? 0 : 1;
}

int read_session_file(int* passes) {
  if (passes) *passes = 1;
  std::string session_name;
  int code;
  if (read_token_text(&code, session_name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("session");
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0 || !is_open(token)) return report_failed_to_get_token("(", "session");
  if (read_token(&code, token) != 0 || !word_is(token, "base_design"))
    return report_failed_to_get_token("base_design", "session");
  std::string recorded;
  if (read_token_text(&code, recorded, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("base_design");
  the_session_state().session_file = design_file_path();
  const std::string base = map_base_design_path(session_name.c_str(), recorded.c_str(), design_file_path(), true);
  set_design_path_for_run(base.c_str());
  set_reading_design(true);
  set_reading_session_base(true);
  int read;
  try {
    read = read_base_design(base.c_str());
  } catch (...) {
    set_reading_session_base(false);
    throw;
  }
  set_reading_session_base(false);
  if (read != 0) {
    set_reading_design(false);
    return read;
  }
  if (read_list_close("base_design") != 0) {
    set_reading_design(false);
    return 1;
  }
  const int result = read_session_sections(session_name);
  set_reading_design(false);
  if (result == 0) count_net_terminals();
  return result;
}
