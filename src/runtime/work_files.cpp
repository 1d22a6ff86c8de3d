/*
 * Keeps the stack of sources that commands and data are read from, the queue of command lines
 * belonging to each, and the echo and journal output made from that queue. A push parks the active
 * source with its queue and a pop brings both back; run_command_text does this around a loop over
 * the statements of a string. Queued lines are echoed, then journalled, which marks them executed,
 * then dropped; echo has to come first, because without a journal file marking a line executed
 * also marks it echoed. The do_command helpers call a handler directly or build a line for
 * run_command, which needs an executor set beforehand.
 */
#include "runtime/work_files.h"

#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/display_hooks.h"
#include "runtime/command_hooks.h"
#include "runtime/command_registry.h"
#include "runtime/lexers.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/preprocessor.h"
#include "runtime/run_flags.h"
#include "runtime/source_stack.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

bool echo_off_flag = false;
int do_file_echo_level = 0;
bool pause_mode = false;
bool transcript_motion = false;
bool demo_ghost_journalling = false;
bool if_block_flag = false;
bool requeue_flag = false;
bool suppress_journal_writing = false;
FILE* journal_file = nullptr;
const char* tracking_command_word = nullptr;
const char* do_prefix_command_word = nullptr;
bool command_string_stop = false;
bool token_error_context_enabled = false;
lexer_source* active_lexer = nullptr;
StreamLexer* active_data_source = nullptr;
namespace {
ready_token_run no_tokens_at_hand;
}  // namespace
// Points to an empty run rather than to nothing while no data source is on top, so readers need no
// null test.
ready_token_run* active_token_run = &no_tokens_at_hand;

namespace {

// A line is echoed and journalled once each; it is done (and may be dropped)
// once journalled.
struct queued_line {
  std::string text;
  bool executed = false;
  bool echoed = false;
};
using command_queue = std::vector<queued_line>;

// A source parked under another one. It is owned through the raw pointer and deleted by
// pop_work_file once it has become active again and is popped itself.
struct saved_source {
  lexer_source* source;
  command_queue queue;
};

// Made once for the run: sources still on the stack at exit stay reachable.
std::vector<saved_source>& stack = *new std::vector<saved_source>;
command_queue& queue = *new command_queue;
std::string block_line;
command_executor_fn executor = nullptr;
// A block whose text the string source made for it reads in place.
const block_view* donated_block = nullptr;

bool is_donated_block(const char* text) {
  // Compares addresses, not contents: only the very pointer that run_command_nested passed on is
  // recognised, and a copy of the same text is read as an ordinary string.
  return donated_block && text == donated_block->text->text.data() + donated_block->begin;
}

bool semicolon_on() {
  LineBasedLexer* ls = active_line_source();
  return ls && (ls->options & SEMICOLON_SEPARATES);
}

// The text of a queued line as one statement.
std::string statement_text(const std::string& text, const char* prefix) {
  // With semicolons on, only the part before the first ';' is used: "a 1; b 2" with the prefix "#
  // " gives "# a 1" and a newline.
  std::string s = text;
  if (semicolon_on()) {
    size_t cut = s.find(';');
    if (cut != std::string::npos) s.erase(cut);
  }
  return std::string(prefix) + s + "\n";
}

std::string first_word(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = text.find_first_of(" \t();", b);
  // A text that starts with a delimiter such as "(" gives that one character as its word, so only
  // a blank text gives an empty word.
  if (e == b) e = b + 1;
  return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string rest_of_current_line() {
  LineBasedLexer* ls = active_line_source();
  if (!ls || ls->current >= ls->item_count()) return std::string();
  return ls->line_.substr(static_cast<size_t>(ls->items[static_cast<size_t>(ls->current) + 1].start));
}

void output_echo(const std::string& text) {
  FILE* out = runtime_output_file();
  out_fprintf(out, "%s", text.c_str());
  // When output goes to a file, the echo is repeated on standard error so that it is still seen
  // there.
  if (out != stdout && out != stderr) {
    out_fprintf(stderr, "%s", text.c_str());
    std::fflush(stderr);
  }
  std::fflush(out);
}

bool starts_with_nocase(const char* s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return std::strlen(s) >= n && strings_compare_nocase(std::string(s, n).c_str(), prefix) == 0;
}

// A replayed device event, like a simulated click, journals the command its
// handler runs; journalled itself too, a replay of the journal would run
// that command twice.
bool journal_skips(const std::string& word) {
  static const char* const kSkip[] = {"setup_form", "popup",      "popup_form", "popdown_form",
                                      "setexprq",   "edit_click", "demo_event"};
  for (const char* k : kSkip)
    if (word == k) return true;
  // rfind from position 0 can only match at the start, so this is a prefix test: edit_cursor_x
  // would be skipped as well. The ghost_ and update_ tests below work the same way.
  if (word.rfind("edit_cursor", 0) == 0) return true;
  if (!transcript_motion && (word.rfind("ghost_", 0) == 0 || word.rfind("update_", 0) == 0)) return true;
  if (!demo_ghost_journalling && word == "ghost") return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The active source

lexer_source* active_source() { return active_lexer; }
LineBasedLexer* active_line_source() {
  return active_lexer && !active_lexer->is_stream() ? static_cast<LineBasedLexer*>(active_lexer) : nullptr;
}
StreamLexer* active_stream_source() {
  return active_lexer && active_lexer->is_stream() ? static_cast<StreamLexer*>(active_lexer) : nullptr;
}

namespace {
// The data source on top, and the run of tokens the reads take from it.
void set_active_data_source() {
  // Both pointers are derived from active_lexer and must be renewed whenever it changes;
  // push_work_file and pop_work_file do so right after switching.
  active_data_source = active_stream_source();
  active_token_run = active_data_source ? active_data_source->token_run() : &no_tokens_at_hand;
}
}  // namespace

int work_file_depth() { return static_cast<int>(stack.size()); }

bool active_source_hit_nul() {
  LineBasedLexer* ls = active_line_source();
  return ls && ls->nul_byte_seen;
}

int push_work_file(const char* name, FILE* file, int fd, const char* command_string,
                   const char* delimiters) {
  // The first push makes an empty line source as the bottom of the stack, so the last pop has
  // something to return to.
  if (!active_lexer) active_lexer = new LineBasedLexer("", nullptr, nullptr, nullptr);
  // Must happen while this source is still the active one, before another takes its place.
  if (active_data_source) active_data_source->set_aside();
  stack.push_back({active_lexer, std::move(queue)});
  // A moved-from vector has unspecified contents, so it is emptied explicitly. The new source then
  // starts with no lines of the outer one.
  queue.clear();
  if (is_donated_block(command_string)) {
    active_lexer = new LineBasedLexer(name, *donated_block, delimiters);
    // The view serves one push only; a string pushed later while the block runs is then read from
    // its own text.
    donated_block = nullptr;
  } else if (file || command_string) {
    active_lexer = new LineBasedLexer(name, file, command_string, delimiters);
  } else {
    // With neither a file nor a string the source is a data stream on the descriptor.
    active_lexer = new StreamLexer(name, fd, delimiters);
  }
  set_active_data_source();
  token_error_context_enabled = true;
  return 0;
}

int run_command_file(const char* path, FILE* file, const char* delimiters) {
  return push_work_file(path, file, -1, nullptr, delimiters);
}

int push_data_descriptor(const char* name, int fd, const char* delimiters) {
  return push_work_file(name, nullptr, fd, nullptr, delimiters);
}

int run_command_string(const char* text, const char* delimiters) {
  // A null text becomes an empty string, since a null command string would make push_work_file
  // open a data stream instead.
  return push_work_file("", nullptr, -1, text ? text : "", delimiters);
}

int open_command_file(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) {
    emit_message("openfileFail", path);
    return 1;
  }
  run_command_file(path, f, "# ();");
  set_command_syntax(KEEP_QUOTES | (global_split_quoted_blanks ? unsigned(SPLIT_QUOTED_BLANKS) : 0u), global_quote_char,
                     '#', "# ();", nullptr);
  return 0;
}

// Returns 0 normally, 1 when the line source popped had no input, and -1 when there is nothing to
// return to. In the last case the bottom source stays active and is not deleted.
int pop_work_file() {
  if (!active_lexer) return -1;
  int result = 0;
  if (LineBasedLexer* ls = active_line_source()) {
    if (!ls->has_input()) {
      if (view_engr) out_printf("## pop_wrk_file, work_file and work_string both NULL.\n");
      result = 1;
    }
    // Needs the source that is ending, so it comes before the delete below.
    check_preprocessor_balance(*ls);
  }
  if (stack.empty()) return -1;
  delete active_lexer;
  saved_source top = std::move(stack.back());
  stack.pop_back();
  active_lexer = top.source;
  set_active_data_source();
  // Replaces the lines left from the popped source; these are dropped without being echoed or
  // journalled.
  queue = std::move(top.queue);
  if (LineBasedLexer* ls = active_line_source()) {
    std::vector<const char*> kw;
    // The pointers in kw refer to this copy, so they stay valid even if the call below replaces
    // ls->keywords.
    std::vector<std::string> keep = ls->keywords;
    for (const std::string& k : keep) kw.push_back(k.c_str());
    kw.push_back(nullptr);
    set_command_syntax(ls->options, ls->quote, ls->comment, ls->delimiters.c_str(), kw.data());
    // The remaining items take the unit now in force.
    int current = ls->current;
    ls->split_line();
    // Splitting covers the whole line again, so the position is put back; reading then goes on
    // after the items already taken.
    ls->current = current;
    ls->at_end = false;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Running command text

int run_command_text(const char* text, command_step_fn step) {
  run_command_string(text, "# ();");
  set_command_syntax(SINGLE_STATEMENT | SEMICOLON_SEPARATES | COMMAND_MODE, global_quote_char, '#', "# ();",
                     nullptr);
  // Identifies this run's source, because step may push others. If a different source is on top
  // after a step, the loop ends without counting that as a failure.
  lexer_source* mine = active_lexer;
  int result = 0;
  // The flag is shared by nested runs and is cleared only on entry here, not on leaving.
  command_string_stop = false;
  while (!command_string_stop && active_lexer == mine && source_has_more()) {
    if (step() != 0) {
      result = 1;
      break;
    }
    if (active_lexer != mine) break;
    // Words the command did not take are reported, not silently dropped.
    end_command_line(true);
  }
  // A failing statement drops the rest of the string with its source.
  while (active_lexer != mine && work_file_depth() > 0) pop_work_file();
  pop_work_file();
  return result;
}

// ---------------------------------------------------------------------------
// The queue of command lines

void queue_command_line(const char* text) {
  if (!text || !*text) return;
  queue.push_back({text, false, false});
}

int queue_command_lines(const char* text) {
  std::string all = text ? text : "";
  size_t b = 0;
  // The bound includes the size so that empty text and a final newline end normally. "a\n  b\n"
  // queues "a" and "b": leading blanks are cut and blank lines dropped.
  while (b <= all.size()) {
    size_t e = all.find('\n', b);
    std::string line = all.substr(b, e == std::string::npos ? std::string::npos : e - b);
    size_t s = line.find_first_not_of(" \t");
    if (s != std::string::npos) queue_command_line(line.c_str() + s);
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return 0;
}

void queue_read_line(const char* text) { queue_command_line(text); }

void note_item_read() {
  if (!requeue_flag) return;
  // One request works once, and it is used up even when the active source is a data stream with no
  // line to queue.
  requeue_flag = false;
  if (LineBasedLexer* ls = active_line_source()) queue_command_line(ls->line_.c_str());
}

void mark_statement_executed() {
  for (queued_line& l : queue) {
    if (l.executed) continue;
    l.executed = l.echoed = true;
    // A statement may cover several queued lines and ends at the first one with a ';'. Of "a (1",
    // "2);" and "b", the first two are marked; with no ';' and outside an if block, every waiting
    // line is.
    if (l.text.find(';') != std::string::npos || if_block_flag) break;
  }
}

void remove_first_queued_line() {
  if (!queue.empty()) queue.erase(queue.begin());
}

// The storage goes too: a queue parked under a nested source would hold it
// for as long as the nesting lasts.
void clear_command_queue() { command_queue().swap(queue); }

int queued_line_count() { return static_cast<int>(queue.size()); }

void drop_executed_text() {
  for (size_t i = 0; i < queue.size(); ++i) {
    if (!queue[i].executed) continue;
    std::string& t = queue[i].text;
    size_t semi = t.find(';');
    // Another statement follows on the same line: an executed "a 1; b 2" is cut down to "b 2" and
    // both flags are cleared, so that the rest is echoed and journalled in its turn.
    if (semicolon_on() && semi != std::string::npos &&
        t.find_first_not_of(" \t\n", semi + 1) != std::string::npos) {
      t.erase(0, semi + 1);
      t.erase(0, t.find_first_not_of(" \t"));
      queue[i].executed = queue[i].echoed = false;
      queue.erase(queue.begin(), queue.begin() + static_cast<long>(i));
      return;
    }
    bool had_semicolon = semi != std::string::npos;
    // Lines before the executed one go too, even if unmarked; this is how lines that the journal
    // passed over leave the queue.
    queue.erase(queue.begin(), queue.begin() + static_cast<long>(i) + 1);
    if (had_semicolon) return;
    // The erase shifted the indices, so the scan restarts: the loop's increment wraps this value
    // round to 0.
    i = static_cast<size_t>(-1);
  }
}

// ---------------------------------------------------------------------------
// Echo and journal

void echo_command(const char* kind) {
  if (echo_off_flag) {
    // Marked as echoed although nothing was printed, so that turning echo on again does not bring
    // out old lines.
    for (queued_line& l : queue) l.echoed = true;
    return;
  }
  if (std::strcmp(kind, "echo") == 0) {
    std::string rest = rest_of_current_line();
    output_echo("# " + rest + "\n");
    return;
  }
  if (std::strcmp(kind, "statement") == 0) {
    LineBasedLexer* ls = active_line_source();
    output_echo((ls ? ls->line_ : std::string()) + "\n");
    return;
  }
  for (queued_line& l : queue) {
    if (l.echoed) continue;
    std::string word = first_word(l.text);
    if (word.empty()) continue;
    // Passed over without being marked, so the line is looked at again by the next echo as long as
    // it is queued.
    if (tracking_command_word && strings_equal(word.c_str(), tracking_command_word, false)) continue;
    bool prefix = do_prefix_command_word && strings_equal(word.c_str(), do_prefix_command_word, false);
    output_echo(statement_text(l.text, prefix ? "# " : ""));
    l.echoed = true;
    if (l.text.find(';') != std::string::npos || if_block_flag) break;
  }
}

static std::string journal_prefix(const char* kind) {
  // The '#' makes the line a comment when the journal is read as a command file. The first four
  // tests compare beginnings only, so "DO" and "do_file" both count; these kinds get the plain "#
  // " even in pause mode.
  if (starts_with_nocase(kind, "do") || starts_with_nocase(kind, "qdo") || starts_with_nocase(kind, "vdo") ||
      starts_with_nocase(kind, "did") || std::strcmp(kind, "error") == 0 || std::strcmp(kind, "if") == 0 ||
      std::strcmp(kind, "cancel") == 0)
    return "# ";
  if (pause_mode && strings_compare_nocase(kind, "quit") != 0) return "# (pause mode) ";
  return "";
}

// Writes only the first line not yet executed and marks nothing, so it has to be called before
// journal_command marks that line.
void write_statement_to_file(const char* kind, FILE* file) {
  std::string prefix = journal_prefix(kind);
  for (queued_line& l : queue) {
    if (l.executed) continue;
    out_fprintf(file, "%s", statement_text(l.text, prefix.c_str()).c_str());
    break;
  }
}


// A journalled line whose command is recorded goes to the command history,
// flagged when the command is no rule command.
void offer_to_history(const std::string& text) {
  const cmd_entry* e = find_command(first_word(text).c_str());
  if (!e || !(e->flags & CMD_RECORDED)) return;
  // The history gets the statement without a prefix, even when the journal holds it as a comment.
  runner::note_command_in_history((e->flags & CMD_NOT_RULE) != 0, statement_text(text, "").c_str());
}

void journal_command(const char* kind) {
  if (!journal_file) {
    // History is kept even without a journal file. The loop stops by the same test as
    // mark_statement_executed, so the lines offered are among those marked next.
    for (const queued_line& l : queue) {
      if (l.executed) continue;
      if (l.text.find("temp_dp_group") == std::string::npos && !journal_skips(first_word(l.text)))
        offer_to_history(l.text);
      if (l.text.find(';') != std::string::npos || if_block_flag) break;
    }
    // Still mark the statement as done so the queue does not grow.
    mark_statement_executed();
    return;
  }
  std::string prefix = journal_prefix(kind);
  if (std::strcmp(kind, "echo") == 0) {
    std::string rest = rest_of_current_line();
    // An empty rest is written as a bare "#"; printf-style formatting ignores the unused argument.
    out_fprintf(journal_file, rest.empty() ? "#\n" : "# %s\n", rest.c_str());
  } else if (std::strcmp(kind, "ifelse") == 0) {
    // Takes the text that journal_block_line has just left in block_line; the queue is not
    // touched.
    if (runner::rule_compilation_state() != 2) out_fprintf(journal_file, "# %s\n", block_line.c_str());
  } else {
    for (size_t i = 0; i < queue.size(); ++i) {
      queued_line& l = queue[i];
      if (l.executed) continue;
      if (l.text.find("temp_dp_group") != std::string::npos) continue;
      if (journal_skips(first_word(l.text))) continue;
      offer_to_history(l.text);
      // Suppression holds back only the written text: the line is still offered to the history and
      // marked executed.
      if (!suppress_journal_writing)
        out_fprintf(journal_file, "%s", statement_text(l.text, prefix.c_str()).c_str());
      l.executed = true;
      if (if_block_flag) {
        // The erase ends the life of the reference l and shifts the later indices, so the loop is
        // left at once.
        queue.erase(queue.begin() + static_cast<long>(i));
        break;
      }
      if (l.text.find(';') != std::string::npos) break;
    }
  }
  if (std::strcmp(kind, "error") == 0) out_fprintf(journal_file, "# ERROR: NOT EXECUTED\n");
  else if (std::strcmp(kind, "cancel") == 0) out_fprintf(journal_file, "# COMMAND CANCELLED\n");
  // Flushed after every command, so that a run that ends abruptly can still
  // be replayed up to its last command.
  std::fflush(journal_file);
}

// Builds the line that opens, continues or closes a block: kind 0 with "(a)" gives "if (a) (", and
// kind 2 with "endif" gives ") endif". The text is stored first because journal_command reads it
// from block_line. Other kinds are ignored.
void journal_block_line(const char* text, int kind) {
  if (kind < 0 || kind > 4) return;
  std::string t = text ? text : "";
  switch (kind) {
    case 0: block_line = "if " + t + " ("; break;
    case 1: block_line = "else"; break;
    case 2: block_line = ") " + t; break;
    case 3: block_line = "while " + t + " ("; break;
    default: block_line = ") end while"; break;
  }
  emit_message("oneCharString", block_line.c_str());
  journal_command("ifelse");
}

FILE* runtime_output_file() {
  FILE* m = message_output_file();
  return m ? m : stdout;
}

// ---------------------------------------------------------------------------
// Executing command lines as if typed

void set_command_executor(command_executor_fn e) { executor = e; }

namespace {

// Command strings nest without a limit of their own (an if block in an if
// block ...); what ends them is the machine stack.  A line that would run
// with less than this left is refused instead of ending the program.
constexpr std::ptrdiff_t kStackReserve = 1 << 20;

// Out of line: the frame of run_command stays on the stack while the line
// runs, so it holds nothing of this.
[[gnu::noinline]] bool stack_nearly_used_up() {
  // Each thread has a stack of its own.
  thread_local const char* const lowest = [] {
    pthread_attr_t attr;
    void* address = nullptr;
    size_t size = 0;
    // If the attributes cannot be read, address stays null and the check below is switched off for
    // this thread, so lines run without this limit.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &address, &size);
      pthread_attr_destroy(&attr);
    }
    return static_cast<const char*>(address);
  }();
  if (!lowest) return false;
  char here;
  // The stack grows downwards, so the distance from a local variable to the lowest address is
  // about what is left. The reserve is 1048576 bytes: with 900000 left the line is refused.
  return &here - lowest < kStackReserve;
}

}  // namespace

// 1 can mean that no executor is set or that the nesting is too deep, as well as whatever the
// executor means by it.
int run_command(const char* line) {
  if (!executor) return 1;
  if (stack_nearly_used_up()) {
    emit_message("cmdNestingTooDeep");
    return 1;
  }
  return executor(line);
}

int run_command2(const char* a, const char* b) {
  std::string line = std::string(a) + " " + b;
  return run_command(line.c_str());
}

int run_command3(const char* a, const char* b, const char* c) {
  std::string line = std::string(a) + " " + b + " " + c;
  return run_command(line.c_str());
}

int run_command_nested(const char* line) {
  runner::begin_nested_command();
  int r = run_command(line);
  runner::end_nested_command();
  return r;
}

int run_command_nested(const block_view& block) {
  // The executor takes the block as a string: it ends where the block does
  // while it runs.  Nothing else reads that far into the text meanwhile: the
  // sources of the blocks around it are past it already.
  struct ended_text {
    char* end;
    char saved;
    // When the block reaches to the end of the text, this overwrites the terminator with itself.
    explicit ended_text(char* at) : end(at), saved(*at) { *end = '\0'; }
    ~ended_text() {
      *end = saved;
      // Also needed when the line was refused or no push took the block: otherwise the pointer
      // would outlive the caller's view.
      donated_block = nullptr;
    }
  } ended(block.text->text.data() + block.end);
  donated_block = &block;
  return run_command_nested(block.text->text.data() + block.begin);
}

// For a block just handed over, the test looks at the whole text around it and its answer is
// remembered per test function, so many blocks of one text cost one scan. The test must therefore
// depend on the text alone. Once a push has taken the block, the text passed in is tested
// directly.
bool test_enclosing_text(const char* text, bool (*test)(std::string_view)) {
  if (!is_donated_block(text)) return test(text ? text : "");
  block_text& whole = *donated_block->text;
  for (const auto& a : whole.answers)
    if (a.first == test) return a.second;
  const bool answer = test(whole.text);
  whole.answers.emplace_back(test, answer);
  return answer;
}

int run_command_quiet(const char* line) {
  gui_quiet_command_on();
  int r = run_command(line);
  gui_quiet_command_off();
  return r;
}

int do_command_2(const char* word, int32_t a, int32_t b, action2_fn handler) {
  // Motion transcripts need the command as text, so the handler is bypassed. Otherwise the direct
  // call avoids run_command, and the undo state has to be opened and closed here.
  if (transcript_motion || !handler) {
    std::string line = std::string(word) + " " + format_dbu(a) + " " + format_dbu(b);
    return run_command(line.c_str());
  }
  runner::start_command_undo_state();
  int r = handler(a, b);
  runner::end_command_undo_state();
  return r;
}

int do_command_4(const char* word, int32_t x1, int32_t y1, int32_t x2, int32_t y2, action4_fn handler) {
  if (transcript_motion || !handler) {
    std::string line = std::string(word) + " " + format_dbu(x1) + " " + format_dbu(y1) + " " + format_dbu(x2) +
                       " " + format_dbu(y2);
    return run_command(line.c_str());
  }
  runner::start_command_undo_state();
  int r = handler(x1, y1, x2, y2);
  runner::end_command_undo_state();
  return r;
}

namespace {

int box_action(const char* word, int32_t x1, int32_t y1, int32_t x2, int32_t y2, action4_fn handler,
               bool to_pitch) {
  if (to_pitch) {
    runner::snap_point_to_layer_pitch(&x1, &y1, 0, -1, 0);
    runner::snap_point_to_layer_pitch(&x2, &y2, 0, -1, 0);
  }
  const double pixel = runner::view_units_per_pixel();
  // A box under 5 pixels in both directions counts as a click and shrinks to its centre; one side
  // of 5 pixels or more keeps it a box. The differences are taken as doubles because they may
  // exceed 32 bits.
  if (std::abs(static_cast<double>(x2) - x1) >= 5 * pixel || std::abs(static_cast<double>(y2) - y1) >= 5 * pixel)
    return do_command_4(word, x1, y1, x2, y2, handler);
  // Adds halves so that the sum of the two coordinates is not formed: 10 and 20 give 10 + 5 = 15.
  int32_t cx = ((x2 + 1) >> 1) + (x1 >> 1), cy = ((y2 + 1) >> 1) + (y1 >> 1);
  snap_point_to_pixel(&cx, &cy);
  // Snapping to a pixel may have moved the centre off the pitch, so it is snapped to the pitch
  // again, last.
  if (to_pitch) runner::snap_point_to_layer_pitch(&cx, &cy, 0, -1, 0);
  return do_command_4(word, cx, cy, cx, cy, handler);
}

}  // namespace

int do_command_box(const char* word, int32_t x1, int32_t y1, int32_t x2, int32_t y2, action4_fn handler) {
  return box_action(word, x1, y1, x2, y2, handler, false);
}

int do_command_box_snapped(const char* word, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           action4_fn handler) {
  return box_action(word, x1, y1, x2, y2, handler, true);
}

int do_command_point(const char* word, int32_t x, int32_t y, action4_fn handler) {
  // Makes a box reaching 3 pixels to each side: at 100 units per pixel, x = 1000 gives 700 to 1300
  // before snapping. The fraction is cut off, so at 0.3 units per pixel the reach is 0.
  const int32_t p3 = static_cast<int32_t>(3 * runner::view_units_per_pixel());
  int32_t x1 = x - p3, y1 = y - p3, x2 = x + p3, y2 = y + p3;
  snap_point_to_pixel(&x1, &y1);
  snap_point_to_pixel(&x2, &y2);
  return do_command_4(word, x1, y1, x2, y2, handler);
}

int do_command_xy(const char* word, int32_t x, int32_t y, action4_fn handler) {
  // When the snap reports success, the command gets the snapped point as a box of no size;
  // otherwise it gets the small box around the point.
  if (runner::snap_point_to_layer_pitch(&x, &y, 0, -1, 0)) return do_command_4(word, x, y, x, y, handler);
  return do_command_point(word, x, y, handler);
}
