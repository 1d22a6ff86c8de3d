#include "shell/command_step.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "checks/pair_rule_text.h"
#include "gui/draw/repaint.h"
#include "database/routing/router_state.h"
#include "route/cleanup/refresh.h"
#include "route/maze/maze_state.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "rules/compiled_rules.h"
#include "database/rules.h"
#include "shell/command_table.h"
#include "shell/companion_link.h"
#include "runtime/shell_state.h"
#include "undo/undo_commands.h"

bool repaint_skip_requested = false;
bool pausable_command_flag = false;
bool companion_exchange_flag = false;

namespace {

const char* const kFlushBefore[] = {"check", "clean", "fanout", "filter", "groute",
                                    "proute", "route", "sleep", "spaceroute", "troute"};
const char* const kFlushAfter[] = {"delete", "pan", "repaint", "selectfit", "view", "viewfit", "zoom"};
const char* const kRuleEdits[] = {"define", "forget", "circuit", "rule"};
const char* const kTracking[] = {"ghost", "edit_click", "demo_event", "demo_synch", "measure", "popdown_form",
                                 "popup", "popup_form", "qpopup_form", "setup_form", "modify_list",
                                 "repeat_last_menu", "set_focus", "setexprq", "wait_form"};
const char* const kUnechoed[] = {"append", "sh", "define", "defkey", "if", "qif", "do", "qdo", "vdo", "while"};
const char* const kPairRuleWords[] = {
    "edge_primary_gap",       "diffpair_line_width",          "neck_down_gap",
    "neck_down_width",        "edge_coupled_tolerance_plus",  "edge_coupled_tolerance_minus",
    "diffpair_group_level",   "ignore_gather_length",         "max_uncoupled_length",
    "phase_control",          "phase_tolerance_length",       "phase_tolerance_delay",
    "min_line_spacing"};

template <size_t N>
bool in_list(const char* word, const char* const (&list)[N]) {
  for (const char* w : list)
    if (strings_equal(word, w, false)) return true;
  return false;
}

bool starts_with(const char* word, const char* prefix) {
  return strncasecmp(word, prefix, std::strlen(prefix)) == 0;
}

bool is_tracking_command(const char* word, const cmd_entry* entry) {
  if (in_list(word, kTracking)) return true;
  // An abbreviation is the command it stands for.
  if (entry && (entry->flags & CMD_ABBREVIATION))
    for (const char* t : kTracking)
      if (starts_with(t, word))
        if (const cmd_entry* full = find_command(t); full && full->parser == entry->parser) return true;
  if (starts_with(word, "edit_cursor")) return true;
  if (!transcript_motion && (starts_with(word, "ghost_") || starts_with(word, "update_"))) return true;
  return false;
}

// A word search: the word stands alone, not as part of a longer name.
bool names_pair_rule_parameter(const char* text) {
  if (!text || std::strstr(text, "qif")) return false;
  for (const char* w : kPairRuleWords) {
    size_t n = std::strlen(w);
    for (const char* p = std::strstr(text, w); p; p = std::strstr(p + 1, w)) {
      bool start_ok = p == text || !(std::isalnum(static_cast<unsigned char>(p[-1])) || p[-1] == '_');
      bool end_ok = !(std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_');
      if (start_ok && end_ok) return true;
    }
  }
  return false;
}

// Whether a pair-rule keyword stands anywhere in the text, word or not: no
// part of a text without one names a parameter.
bool mentions_pair_rule_word(std::string_view text) {
  for (const char* w : kPairRuleWords)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

// The word of the command being run, kept for the echo and journal writers.
std::string tracking_word;
std::string do_word;

}  // namespace

int lock_companion_for_command(int kind) {
  companion_exchange_flag = true;
  int r = oem_lock(kind);
  companion_exchange_flag = false;
  return r == 0 ? 1 : 0;
}

int unlock_companion_after_command(int flags) {
  companion_exchange_flag = true;
  int r = oem_unlock(flags);
  companion_exchange_flag = false;
  return r == 0 ? 1 : 0;
}

bool repaint_before_command(const cmd_entry* e) {
  if (do_file_depth <= 0 || !e) return false;
  return in_list(e->name, kFlushBefore);
}

bool repaint_after_command(const cmd_entry* e) {
  if (do_file_depth <= 0 || !e) return false;
  return in_list(e->name, kFlushAfter);
}

void note_rule_command(const char* word) {
  if (rule_compilation_state == 0) {
    rule_compilation_state = std::getenv("ZOR_ALWAYS_COMPILE_RULES") ? 3 : 1;
    return;
  }
  if (rule_compilation_state == 3) return;
  for (const char* w : kRuleEdits)
    if (std::strcmp(word, w) == 0) {
      if (rule_compilation_state == 1) rule_compilation_state = 2;
      return;
    }
  if (rule_compilation_state == 2) {
    rule_compilation_state = 1;
    if (rules_stale_flag) cache_rule_info();
    check_net_pseudo_pins(nullptr);
    compile_fromto_group_rules();
  }
}

int cmd_parsing() {
  bool saved_pausable = pausable_command_flag;
  // On the heap: command lines nest (an if block runs its lines through
  // here again), and every level's frame counts against the stack.
  std::vector<char> word_buffer(kTokenBuffer);
  char* word = word_buffer.data();
  int code;
  // A quoted name on a command line is one word whatever blanks it holds
  // (a net named "/Power MOSFETS/M_H1"): the data files' setting of blanks
  // in quoted tokens says how those files are written, not how a user types.
  set_command_syntax(SEMICOLON_SEPARATES | COMMAND_MODE | KEEP_QUOTES, current_quote_char(), '#', "# ();", nullptr);
  if (read_token(&code, word, 0) != 0) {
    set_command_syntax(0, current_quote_char(), '#', "# ();", nullptr);
    return 0;
  }
  set_command_syntax(SINGLE_STATEMENT | SEMICOLON_SEPARATES | COMMAND_MODE | KEEP_QUOTES, current_quote_char(), '#',
                     "# ();", nullptr);
  if (std::strcmp(word, "#") == 0) {
    skip_line_past_statements();
    // A comment line is neither echoed nor journalled.
    mark_statement_executed();
    drop_executed_text();
    return 0;
  }
  if (std::strlen(word) > 255) word[255] = '\0';
  int result = 0;
  bool no_journal = false;
  tracking_command_word = nullptr;
  do_prefix_command_word = nullptr;
  cmd_entry* entry = find_command(word);
  if (!entry) {
    emit_message("unknownObjectType", "command", word);
    result = 1;
  } else if (entry->parser) {
    note_rule_command(word);
    if (strings_equal(word, "do", false) || strings_equal(word, "qdo", false) || strings_equal(word, "vdo", false)) {
      do_word = word;
      do_prefix_command_word = do_word.c_str();
    }
    if (is_tracking_command(word, entry)) {
      tracking_word = word;
      tracking_command_word = tracking_word.c_str();
    } else if (!pause_mode) {
      clear_message_area();
    }
    if (in_list(word, kUnechoed)) no_journal = true;
    else echo_command(word);
    start_command_undo_state();
    bool refused = false;
    bool locked = false;
    if (entry->flags & CMD_PAUSE_OK) {
      declare_undo_neutral();
    } else {
      if (!companion_exchange_flag && !zori_is_locked()) {
        // A companion that does not lock leaves the command unrun, quietly.
        if (!lock_companion_for_command(1)) refused = true;
        else locked = true;
      }
      if (!refused && pause_mode) {
        emit_message("nocmdPauseMode", word);
        result = 1;
        refused = true;
      }
      // A search that lets input run keeps its state in the maze: a command
      // that may change the design waits until the search has ended.
      if (!refused && maze_search_polling()) {
        emit_message("nocmdMazeBusy", word);
        result = 1;
        refused = true;
      }
    }
    if (!refused) {
      if (repaint_before_command(entry)) {
        flush_pending_repaint();
        stop_deferring_repaints();
      }
      bool after = repaint_after_command(entry);
      if (names_pair_rule_parameter(current_line_text())) {
        result = dp_pair_rule_command(current_line_text(), true);
        // The rule reader took the line's text whole.
        skip_line_past_statements();
      } else {
        result = entry->parser(word);
        if (result == -2) result = 1;
      }
      if (after) flush_pending_repaint();
      recompute_repaint_deferral();
    }
    end_command_undo_state();
    // Stand-in until the companion link tells what a command changed: no
    // update flags go with the unlock.
    if (locked && !companion_exchange_flag && !unlock_companion_after_command(0) && result == 0) result = 1;
  }
  if (!no_journal && !(pausable_command_flag && !pause_mode)) {
    if (result == -1) journal_command("cancel");
    else if (result != 0) journal_command("error");
    else journal_command(word);
  }
  drop_executed_text();
  pausable_command_flag = saved_pausable;
  return result;
}

int execute_next_command() {
  stop_requested = false;
  repaint_skip_requested = false;
  char saved_quote = current_quote_char();
  (void)take_command_refusal_shown();
  token_error_context_on();
  int r = cmd_parsing();
  set_current_quote_char(saved_quote);
  if (r < -1) r = 1;
  if (r == -1 || r == 0) return 0;
  if (smart_route_abort_state == 2 || smart_route_abort_state == 3) {
    smart_route_abort_state = 0;
    emit_message("smartAbort");
    return 0;
  }
  if (incomplete_command_flag) {
    incomplete_command_flag = false;
    return r;
  }
  // A parser that showed the offending text has closed it already.
  if (take_command_refusal_shown()) return r;
  if (!show_token_error_context(false)) emit_message("cmdNoExecute");
  return r;
}

int execute_command_string(const char* text) {
  // The nested blocks of an if or while lie in the text around them: that
  // text is looked at once for all of them.
  if (test_enclosing_text(text, mentions_pair_rule_word) && names_pair_rule_parameter(text))
    return dp_pair_rule_command(text);
  return run_command_text(text, execute_next_command);
}
