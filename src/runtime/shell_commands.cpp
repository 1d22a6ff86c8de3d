#include "runtime/shell_commands.h"

#include <spawn.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/expressions.h"
#include "runtime/lexers.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/source_stack.h"
#include "runtime/termination.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "runtime/command_registry.h"
#include "runtime/event_hooks.h"

extern char** environ;

int demo_interval_ms = 0;

namespace {

// ---- clocks

double wall_seconds() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6;
}

double cpu_seconds() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

struct stopwatch_state {
  bool running = false, paused = false;
  double zero_wall = 0, zero_cpu = 0;
  double wall = 0, cpu = 0;
  double paused_at_wall = 0, paused_at_cpu = 0;
} stopwatch;

struct timing_level {
  double cpu, wall;
};
timing_level levels[8];
int level_depth = 0;

bool run_clock_made = false;
double run_clock_cpu = 0, run_clock_wall = 0;

double demo_last = 0;
bool demo_started = false;

// ---- shared helpers

char* read_group() { return read_paren_group(true); }

// The block of a group: the group less its closing parenthesis, its
// opening parenthesis and the line break after it.
bool read_block(block_view& block) {
  if (!read_block_group(block)) return false;
  const std::string& t = block.text->text;
  size_t b = block.begin, e = block.end;
  if (e > b && t[e - 1] == ')') --e;
  else out_fprintf(stderr, "Internal error: no trailing paren\n");
  while (b < e && (t[b] == ' ' || t[b] == '\t')) ++b;
  if (b < e && t[b] == '(') ++b;
  if (b < e && t[b] == '\n') ++b;
  block.begin = b;
  block.end = e;
  return true;
}

// The block runs as a command string: its source queues each line as it
// reads it, so the echo and the journal see the block's statements then.
int run_block(const block_view& block) {
  clear_command_queue();
  return run_command_nested(block);
}

// A condition that did not evaluate fails its command.  What the reader
// looked at last is the following line, which has nothing to do with it.
// (A failed built-in function has had its parseFailure reported already.)
int condition_failure(int truth) {
  if (truth != -1) emit_message("parseFailure");
  token_error_context_off();
  return 1;
}

void set_block_syntax() {
  set_command_syntax(COMMAND_MODE | KEEP_QUOTES, current_quote_char(), '#', "# ();", nullptr);
}

void restore_command_syntax() {
  set_command_syntax(SINGLE_STATEMENT | SEMICOLON_SEPARATES | COMMAND_MODE | KEEP_QUOTES, current_quote_char(),
                     '#', "# ();", nullptr);
}

// Reads the expression group of the line and evaluates it; 1 after a
// reported failure.
int read_and_evaluate(typed_value& v) {
  char* group = read_group();
  if (!group) return 1;
  int r = expr_evaluate(group, v);
  free_string(group);
  if (r != 0) {
    emit_message("parseFailure");
    return 1;
  }
  return 0;
}

[[gnu::noinline]] int cmd_evaluate() {
  typed_value v;
  if (read_and_evaluate(v) != 0) return 1;
  if (v.kind == VALUE_INT) emit_message("intExpr", format_int(v.i));
  else if (v.kind == VALUE_REAL) emit_message("realExpr", fdbl("%f", v.r));
  else emit_message("stringExpr", v.s ? v.s : "<NULL>");
  return 0;
}

// An if command as read.  Blocks nest as deep as their text goes, and each
// level's frames stay on the stack while the blocks inside it run: what the
// command holds is on the heap, and its reading and finishing have frames of
// their own.
struct if_command {
  char* condition = nullptr;
  block_view then_block, else_block;
  bool has_else = false;
  // A look-ahead reached the next line and put its token back.
  bool pushed_back = false;
  // The statements after "; " on the line of the block's end.
  std::string rest;
  ~if_command() { free_string(condition); }
};

[[gnu::noinline]] bool read_if_command(if_command& c) {
  c.condition = read_group();
  if (!c.condition) return false;
  std::vector<char> buffer(kTokenBuffer);
  char* buf = buffer.data();
  int code;
  if (read_token(&code, buf, 0) == 0 && !strings_equal(buf, "then", false)) unread_token();
  if (!read_block(c.then_block)) return false;
  // A look-ahead that reaches the next line puts its token back; that line
  // is queued again when it is read, so that it is echoed and journalled.
  int line_before = 0;
  source_position(&line_before, nullptr);
  auto push_back = [&]() {
    unread_token();
    int line_now = 0;
    source_position(&line_now, nullptr);
    if (line_now != line_before) c.pushed_back = true;
  };
  if (read_token(&code, buf, 0) == 0) {
    if (strings_equal(buf, "else", false)) {
      if (!read_block(c.else_block)) return false;
      c.has_else = true;
    } else {
      push_back();
    }
  }
  if (!c.pushed_back && read_token(&code, buf, 0) == 0) {
    if (std::strcmp(buf, ";") == 0) {
      char* r = read_rest_of_line();
      c.rest = r ? r : "";
      free_string(r);
    } else {
      push_back();
    }
  }
  return true;
}

// The block to run: 1 the then-block, 0 the else-block, -1 none (also when
// the condition failed, with *result set).
[[gnu::noinline]] int choose_if_block(const if_command& c, bool journal_it, int* result) {
  bool failed = false;
  int truth = eval_condition(c.condition, &failed);
  if (journal_it) journal_block_line(c.condition, 0);
  // A condition that cannot be evaluated decides nothing: running the
  // else-block would act on an error as if it were an answer.
  if (failed) {
    *result = condition_failure(truth);
    return -1;
  }
  if (truth >= 1) return 1;
  if (truth == 0 && c.has_else) {
    if (journal_it) journal_block_line("", 1);
    return 0;
  }
  return -1;
}

[[gnu::noinline]] void finish_if_command(if_command& c, bool journal_it) {
  if (journal_it) journal_block_line("endif", 2);
  if (c.pushed_back) requeue_flag = true;
  if_block_flag = false;
  clear_command_queue();
  std::string& rest = c.rest;
  size_t b = rest.find_first_not_of(" \t;\n");
  if (b != std::string::npos) {
    rest = rest.substr(b);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' ')) rest.pop_back();
    if (!rest.empty()) run_command(rest.c_str());
  }
}

[[gnu::noinline]] int cmd_if(bool journal_it) {
  if_block_flag = true;
  set_block_syntax();
  std::unique_ptr<if_command> c(new if_command);
  if (!read_if_command(*c)) {
    if_block_flag = false;
    return 1;
  }
  int result = 0;
  const int which = choose_if_block(*c, journal_it, &result);
  if (which >= 0) {
    // The branch runs under the pause menu; the menu in use before comes
    // back after it.
    remember_menus();
    gui_set_menu("pause_menu");
    result = run_block(which ? c->then_block : c->else_block);
    gui_set_menu(nullptr);
    restore_dynamic_menu();
  }
  finish_if_command(*c, journal_it);
  return result;
}

struct while_command {
  char* condition = nullptr;
  block_view block;
  ~while_command() { free_string(condition); }
};

[[gnu::noinline]] int cmd_while() {
  set_block_syntax();
  std::unique_ptr<while_command> c(new while_command);
  c->condition = read_group();
  if (!c->condition || !read_block(c->block)) return 1;
  journal_block_line(c->condition, 3);
  bool failed = false;
  int truth = eval_condition(c->condition, &failed);
  int result = failed ? condition_failure(truth) : truth;
  command_string_stop = false;
  while (!failed && truth != 0) {
    result = run_block(c->block);
    if (result != 0 || command_string_stop) break;
    process_pending_events();
    if (command_string_stop) break;
    truth = eval_condition(c->condition, &failed);
    if (failed) result = condition_failure(truth);
  }
  journal_block_line("", 4);
  clear_command_queue();
  return result;
}

[[gnu::noinline]] int cmd_setexpr(bool allow_known) {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_STRIP_QUOTES) != 0) {
    report_unexpected_eof("setexpr");
    return 1;
  }
  std::string n = name;
  typed_value v;
  if (read_and_evaluate(v) != 0) return 1;
  return gui_set_variable_value(n.c_str(), v, allow_known);
}

void print_environment(const char* name) {
  if (!name) {
    for (char** e = environ; e && *e; ++e) out_fprintf(stderr, "# %s\n", *e);
    return;
  }
  const char* v = std::getenv(name);
  if (v && *v) out_fprintf(stderr, "# %s\n", v);
}

[[gnu::noinline]] int cmd_printenv() {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_STRIP_QUOTES) != 0) print_environment(nullptr);
  else print_environment(name);
  return 0;
}

[[gnu::noinline]] int cmd_setenv() {
  char name[kTokenBuffer], value[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_STRIP_QUOTES) != 0) {
    print_environment(nullptr);
    return 0;
  }
  if (read_token(&code, value, TOKEN_STRIP_QUOTES) != 0) {
    print_environment(name);
    emit_message("setenvUsage", name);
    return 0;
  }
  // An empty value removes the variable.
  if (!*value) ::unsetenv(name);
  else ::setenv(name, value, 1);
  return 0;
}

[[gnu::noinline]] int cmd_unsetenv() {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_STRIP_QUOTES) != 0) {
    print_environment(nullptr);
    return 0;
  }
  ::unsetenv(name);
  return 0;
}

// The rest of the current line as written: without the quote that the
// line reader adds to close an unbalanced one (a shell line may hold \" or
// a quote split by its blanks), from the next item on.
std::string raw_rest_of_line() {
  LineBasedLexer* ls = active_line_source();
  if (!ls || ls->current >= ls->item_count()) return std::string();
  size_t start = static_cast<size_t>(ls->items[static_cast<size_t>(ls->current) + 1].start);
  size_t end = ls->line_.size() - (ls->quote_added ? 1 : 0);
  return start < end ? ls->line_.substr(start, end - start) : std::string();
}

// The parenthesised group at the start of the text, read as the shell reads
// it: a backslash escapes the next character and parentheses inside quotes
// do not count.  Its length, or 0 when it does not close on this line.
size_t shell_group_length(const std::string& text) {
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return 0;
}

// Leaves the line source after the first n characters of the rest of the line.
void skip_rest_of_line_to(size_t n) {
  LineBasedLexer* ls = active_line_source();
  int end = ls->items[static_cast<size_t>(ls->current) + 1].start + static_cast<int>(n);
  while (ls->current < ls->item_count() && ls->items[static_cast<size_t>(ls->current) + 1].start < end) ++ls->current;
}

[[gnu::noinline]] int cmd_sh() {
  set_command_syntax(SINGLE_STATEMENT | COMMAND_MODE | KEEP_QUOTES, current_quote_char(), '#', "# ();", nullptr);
  std::string text;
  if (next_item_is_paren()) {
    std::string rest = raw_rest_of_line();
    if (size_t n = shell_group_length(rest)) {
      text = rest.substr(1, n - 2);
      skip_rest_of_line_to(n);
    } else {
      // A group that goes on over more lines.
      char* g = read_paren_group(true);
      if (!g) {
        restore_command_syntax();
        return 1;
      }
      text = g;
      free_string(g);
      if (text.size() >= 2) text = text.substr(1, text.size() - 2);
    }
  } else {
    text = raw_rest_of_line();
    if (text.empty()) {
      restore_command_syntax();
      return 1;
    }
    skip_rest_of_line();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  }
  echo_command("sh");
  journal_command("sh");
  std::fflush(stdout);
  std::fflush(stderr);
  int status = run_shell_command(text.c_str());
  // The exit status of the command, so that do files can test it.
  gui_set_variable_int("sh_status", status);
  restore_command_syntax();
  return 0;
}

[[gnu::noinline]] int cmd_sleep() {
  int seconds;
  if (read_int(&seconds) != 0) {
    emit_message("tokenNotInt", "??", "sleep");
    return 0;
  }
  if (seconds > 0) ::sleep(static_cast<unsigned>(seconds));
  return 0;
}

void read_stopwatch() {
  stopwatch.wall = wall_seconds() - stopwatch.zero_wall;
  stopwatch.cpu = cpu_seconds() - stopwatch.zero_cpu;
}

[[gnu::noinline]] int cmd_timer() {
  char word[kTokenBuffer];
  int code;
  if (read_token(&code, word, 0) != 0) {
    report_unexpected_eof("timer");
    return 1;
  }
  if (strings_equal(word, "zero", false)) {
    stopwatch.running = true;
    stopwatch.paused = false;
    emit_message("timerZeroed");
    stopwatch.zero_wall = wall_seconds();
    stopwatch.zero_cpu = cpu_seconds();
  } else if (strings_equal(word, "print", false)) {
    if (!stopwatch.running) {
      emit_message("timerNotRunning");
      return 0;
    }
    if (!stopwatch.paused) read_stopwatch();
    emit_message("timerResult", fdbl("%g", stopwatch.wall), fdbl("%g", stopwatch.cpu));
  } else if (strings_equal(word, "pause", false)) {
    if (stopwatch.paused) emit_message("timerAlreadyPaused");
    else if (!stopwatch.running) emit_message("timerNotRunning");
    else {
      read_stopwatch();
      stopwatch.paused_at_wall = wall_seconds();
      stopwatch.paused_at_cpu = cpu_seconds();
      emit_message("timerPaused", fdbl("%g", stopwatch.wall), fdbl("%g", stopwatch.cpu));
      stopwatch.paused = true;
    }
  } else if (strings_equal(word, "resume", false)) {
    if (!stopwatch.paused) {
      emit_message("timerNotPaused");
      return 0;
    }
    stopwatch.zero_wall += wall_seconds() - stopwatch.paused_at_wall;
    stopwatch.zero_cpu += cpu_seconds() - stopwatch.paused_at_cpu;
    read_stopwatch();
    emit_message("timerResumed", fdbl("%g", stopwatch.wall), fdbl("%g", stopwatch.cpu));
    stopwatch.paused = false;
  } else {
    emit_message("unrecognizedToken", word, "timer");
    return 1;
  }
  return 0;
}

[[gnu::noinline]] int cmd_memusage() {
  char word[kTokenBuffer];
  int code;
  if (read_token(&code, word, 0) == 0) {
    if (!strings_equal(word, "all", false)) {
      emit_message("unrecognizedToken", word, "memusage");
      return 1;
    }
    bool saved = trace_output_on;
    trace_output_on = true;
    report_memory_usage(stderr);
    trace_output_on = saved;
  }
  emit_message("memoryUsageHeap", format_long(static_cast<long long>(heap_start_address())));
  runner::report_undo_stack_usage();
  return 0;
}

[[gnu::noinline]] int cmd_assert(bool with_text) {
  if (!view_engr) {
    emit_message("cmdRequiresViewEngr", with_text ? "assertstr" : "assert");
    return 1;
  }
  char* group = read_group();
  if (!group) return 1;
  std::string text;
  if (with_text) {
    char* rest = read_rest_of_line();
    text = rest ? rest : "";
    free_string(rest);
    while (!text.empty() && text.back() == '\n') text.pop_back();
  }
  if (eval_condition(group) == 0) {
    int line = 0;
    const char* name = nullptr;
    source_position(&line, &name);
    const char* line_text = line ? format_int(line) : "??";
    const char* file = name && *name ? name : "??";
    if (with_text) emit_message("assertstrFailure", line_text, file, group, text.c_str());
    else emit_message("assertFailure", line_text, file, group);
  }
  free_string(group);
  return 0;
}

[[gnu::noinline]] int cmd_demo_event() {
  demo_synch_wait();
  int n;
  if (read_int(&n) != 0) return 1;
  if (n == 1) {
    demo_ghost_journalling = true;
    return 0;
  }
  if (n == -1) {
    demo_ghost_journalling = false;
    return 0;
  }
  int event_code, x, y, button, f1, f2, f3, key;
  if (read_int(&event_code) || read_dimension(&x) || read_dimension(&y) || read_int(&button) || read_int(&f1) ||
      read_int(&f2) || read_int(&f3) || read_int(&key))
    return 1;
  const unsigned modifiers = unsigned(f1 & 1) | unsigned(f2 & 1) << 1 | unsigned(f3 & 1) << 2;
  replay_device_event(event_code, x, y, button, modifiers, key);
  return 0;
}

[[gnu::noinline]] int cmd_demo_interval() {
  int ms;
  if (read_int(&ms) != 0) return 1;
  demo_interval_ms = ms;
  return 0;
}

}  // namespace

std::vector<std::string> split_command_words(const char* line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (const char* p = line ? line : ""; *p; ++p) {
    const char c = *p;
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else word += c;
    } else if (quote == '"') {
      if (c == '"') quote = 0;
      else if (c == '\\' && (p[1] == '"' || p[1] == '\\' || p[1] == '$' || p[1] == '`')) word += *++p;
      else word += c;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      in_word = true;
      if (c == '"' || c == '\'') quote = c;
      else if (c == '\\' && p[1]) word += *++p;
      else word += c;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

namespace {

// The programs started without waiting, reaped once they have ended so
// that none is left behind as a zombie for the rest of the run.
std::vector<pid_t>& unwaited_programs() {
  static std::vector<pid_t>* pids = new std::vector<pid_t>;
  return *pids;
}

void reap_ended_programs() {
  std::vector<pid_t>& pids = unwaited_programs();
  for (size_t i = 0; i < pids.size();) {
    int status = 0;
    const pid_t r = waitpid(pids[i], &status, WNOHANG);
    if (r == pids[i] || (r < 0 && errno == ECHILD)) {
      pids[i] = pids.back();
      pids.pop_back();
    } else {
      ++i;
    }
  }
}

}  // namespace

int run_script_command(const std::vector<std::string>& words, bool wait, int* error) {
  if (error) *error = 0;
  if (words.empty()) {
    if (error) *error = ENOENT;
    return -1;
  }
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // The program itself is started, found along the search path: no shell
  // reads the line, so nothing in it is taken as a second command, a
  // redirection or an expansion.
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    if (error) *error = rc;
    return -1;
  }
  if (!wait) {
    unwaited_programs().push_back(pid);
    return 0;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      if (error) *error = errno;
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int run_shell_command(const char* line) {
  int error = 0;
  reap_ended_programs();
  // The user's profile may say whether the program waits (section "GUI",
  // "shellWaitForGUIapps"); without it every program is waited for: nothing
  // here tells a program with windows of its own from a console program.
  const bool wait = profile_get_int("GUI", "shellWaitForGUIapps", 1) != 0;
  const int status = run_script_command(split_command_words(line), wait, &error);
  if (error) out_fprintf(stderr, "#! %s\n", std::strerror(error));
  return status;
}

int evaluate_to_real(double* out) {
  char* group = read_paren_group(true);
  if (!group) return 1;
  typed_value v;
  int r = expr_evaluate(group, v);
  free_string(group);
  if (r != 0) return 0;
  if (v.kind == VALUE_STRING) return 1;
  *out = v.kind == VALUE_INT ? v.i : v.r;
  return 0;
}

int time_level(int step, int* cpu_out, double* cpu_real_out) {
  double cpu = cpu_seconds();
  if (cpu_out) *cpu_out = static_cast<int>(cpu);
  if (cpu_real_out) *cpu_real_out = cpu;
  if (step > 0) {
    if (level_depth == 0) {
      char* now = current_time_text(false);
      std::string t = now;
      free_string(now);
      if (!t.empty() && t.back() == '\n') t.pop_back();
      emit_message("showCurrTime", t.c_str());
    }
    if (level_depth < 8) {
      levels[level_depth++] = {cpu, wall_seconds()};
      return level_depth;
    }
    if (view_engr) out_printf("## Too many time levels\n");
    return level_depth;
  }
  if (step < 0) {
    if (level_depth == 0) {
      if (view_engr) out_printf("## No matching time level\n");
      return 0;
    }
    timing_level l = levels[--level_depth];
    int c = static_cast<int>(cpu - l.cpu);
    int w = static_cast<int>(wall_seconds() - l.wall);
    std::string ch = format_int(c / 3600), cm = format_two_digits(c / 60 % 60), cs = format_two_digits(c % 60);
    std::string wh = format_int(w / 3600), wm = format_two_digits(w / 60 % 60), ws = format_two_digits(w % 60);
    emit_message("showMiscTime", ch.c_str(), cm.c_str(), cs.c_str(), wh.c_str(), wm.c_str(), ws.c_str());
  }
  return level_depth;
}

void start_run_clock() {
  if (run_clock_made) return;
  run_clock_made = true;
  run_clock_cpu = cpu_seconds();
  run_clock_wall = wall_seconds();
}

char* elapsed_run_time() {
  start_run_clock();
  int s = static_cast<int>(cpu_seconds() - run_clock_cpu);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d:%d:%d", s / 3600, s / 60 % 60, s % 60);
  return dup_string(buf);
}

void demo_synch_wait() {
  if (demo_interval_ms == 0) return;
  double now = wall_seconds() * 1000.0;
  if (!demo_started) {
    demo_started = true;
    demo_last = now;
    return;
  }
  double since = now - demo_last;
  if (since > 300000) {
    demo_last = now;
    return;
  }
  if (since < demo_interval_ms) {
    double remaining = demo_interval_ms - since;
    if (remaining > 300000) {
      if (view_engr) out_printf("## Warning: ignoring demo synch of > 10 minutes\n");
      return;
    }
    if (remaining > 30000 && view_engr) out_printf("## Warning: synch of > 30 seconds, waiting...\n");
  }
  demo_last = now;
}

// Each command has a frame of its own: this one stays on the stack while an
// if or while block runs, once for every level of nesting.
int shell_command_dispatch(const char* word) {
  auto is = [word](const char* w) { return strings_equal(word, w, false); };
  if (is("evaluate")) return cmd_evaluate();
  if (is("if")) return cmd_if(true);
  if (is("qif")) return cmd_if(false);
  if (is("while")) return cmd_while();
  if (is("setexpr") || is("setexprq")) return cmd_setexpr(false);
  if (is("setexprk")) return cmd_setexpr(true);
  if (is("printenv") || is("getenv")) return cmd_printenv();
  if (is("setenv")) return cmd_setenv();
  if (is("unsetenv")) return cmd_unsetenv();
  if (is("sh")) return cmd_sh();
  if (is("sleep")) return cmd_sleep();
  if (is("timer")) return cmd_timer();
  if (is("memusage")) return cmd_memusage();
  if (is("quit")) throw ZORTerminationReason(0);
  if (is("assert")) return cmd_assert(false);
  if (is("assertstr")) return cmd_assert(true);
  if (strncasecmp(word, "demo_event", 7) == 0) return cmd_demo_event();
  if (strncasecmp(word, "demo_interval", 7) == 0) return cmd_demo_interval();
  return -2;
}

void register_shell_commands() {
  struct row {
    const char* name;
    int mode;
  };
  const row rows[] = {{"evaluate", 7}, {"if", 1},       {"qif", 1},      {"while", 1},      {"setexpr", 7},
                      {"setexprq", 7}, {"setexprk", 7}, {"printenv", 1}, {"getenv", 1},     {"setenv", 7},
                      {"unsetenv", 1}, {"sh", 7},       {"sleep", 1},    {"timer", 1},      {"memusage", 7},
                      {"assert", 1},   {"assertstr", 1}, {"demo_event", 1}, {"demo_interval", 1}};
  for (const row& r : rows)
    if (!add_cmd(r.name, 0, shell_command_dispatch, r.mode)) return;
}
