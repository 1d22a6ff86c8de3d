// The swap command words: "swap gates|subgates|pins|terminators [count]"
// and "swap_gates|swap_pins|swap_subgates all [count]".  Each runs as one
// undoable command: every exchange of pin nets, the breakups it causes and
// the swap report and logical pin names it changes are recorded, so that
// undo gives back exactly the design the command found.
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/keywords.h"
#include "place/commands/place_command_words.h"
#include "place/commands/swap.h"
#include "place/commands/swap_undo.h"
#include "place/model/place_history.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "undo/undo.h"
#include "undo/undoable_scope.h"

namespace {

// An optional pass count (1 when the line ends); false for a word that is
// not a count.
bool read_pass_count(int* count) {
  *count = 1;
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return true;
  char* end = nullptr;
  const long value = std::strtol(token, &end, 10);
  if (end == token || *end) return false;
  *count = static_cast<int>(value);
  return true;
}

// CPU seconds so far, the clock of the placement history.
long cpu_seconds() { return static_cast<long>(std::clock() / CLOCKS_PER_SEC); }

// history_subkind: the placement history's row of the swap kind, 0 for a
// kind the history does not keep.
template <typename F>
int run_swap(const std::string& line, int history_subkind, F&& passes) {
  const long start = cpu_seconds();
  undoable_scope scope("swap");
  recorded_breakups breakups;
  swap_recording_scope recording;
  record_swap_lists();
  plc_init_pin_logical_names();
  const int result = passes() != 0 ? 1 : 0;
  if (result == 0) plc_swap_command_summary(line);
  if (result == 0 && history_subkind) plc_add_history(start, cpu_seconds(), plc_action::kSwap, history_subkind);
  return scope.close(result);
}

}  // namespace

int plc_swap_word(const char*) {
  if (!plc_logical_parts_defined()) {
    emit_message("noPartInfo", "Logical");
    plc_pass_over_statement();
    return 0;
  }
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return 1;
  int (*passes)(int) = nullptr;
  const char* label = "";
  int history_subkind = 0;
  if (word_prefix(token, "gates", 4)) passes = plc_swap_gates, label = "gates", history_subkind = 5;
  else if (word_prefix(token, "subgates", 5)) passes = plc_swap_subgates, label = "subgates", history_subkind = 6;
  else if (word_prefix(token, "pins", 3)) passes = plc_swap_pins, label = "pins", history_subkind = 7;
  else if (word_prefix(token, "terminators", 4)) passes = plc_swap_terminators, label = "terminators";
  else if (word_prefix(token, "place", 4)) {
    plc_pass_over_statement();
    return 0;
  } else {
    plc_pass_over_statement();
    return 1;
  }
  int count = 1;
  const bool counted = read_pass_count(&count);
  plc_pass_over_statement();
  if (!counted) return 1;
  // Stand-in until the placement time log and its operation timer exist:
  // no time line is printed after the passes.
  return run_swap(std::string("swap ") + label + " " + std::to_string(count), history_subkind,
                  [&] { return passes(count); });
}

int plc_swap_all_word(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0 || !word_is(token, "all")) {
    plc_pass_over_statement();
    return 0;
  }
  int count = 1;
  const bool counted = read_pass_count(&count);
  plc_pass_over_statement();
  if (!counted) return 1;
  int (*passes)(int) = plc_swap_pins;
  int history_subkind = 7;
  if (word_is(word, "swap_gates")) passes = plc_swap_gates, history_subkind = 5;
  else if (word_is(word, "swap_subgates")) passes = plc_swap_subgates, history_subkind = 6;
  return run_swap(std::string(word) + " all " + std::to_string(count), history_subkind,
                  [&] { return passes(count); });
}
