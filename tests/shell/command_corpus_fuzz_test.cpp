// Random command lines run by the kestrove program as a batch user runs it,
// on real boards and on an empty one: piped on standard input, and from do
// files.  The lines are built from the words of the program's own command
// table, each followed by the forms its handler reads (keywords, numbers
// in and out of range, names of the board's objects, clauses, file names)
// or by stray words.  No run may end by a signal or a crash, run past
// 240 s, run out of memory (exit 8), print an internal alarm, upset the
// sanitizers, or stop at a question or a pause that nobody in a batch run
// can answer.
//
// Seeded: KV_CORPUS_FUZZ_SEED (default 1) and KV_CORPUS_FUZZ_LINES (at
// least 10,000 by default) choose the lines; KV_CORPUS_FUZZ_ONLY=<run>
// repeats one run of them alone, KV_CORPUS_FUZZ_JOBS (default 2) runs that
// many programs side by side, KV_CORPUS_FUZZ_KEEP=1 keeps the scratch
// folder, KV_CORPUS_FUZZ_DESIGNS names the designs folder in place of the
// shared one.  Exits 77 (skipped) when the designs are absent.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/command_registry.h"
#include "shell/command_table.h"
#include "shell/floor_hooks.h"
#include "support/command_words.h"
#include "support/design_text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A run that hangs is stopped here.  A hundred lines may hold two routing
// words on a real board (filter and area_route on a 200-connection board
// take a minute each under the sanitizers on a loaded two-core machine):
// the limit leaves room for those.
constexpr int kRunSeconds = 240;
constexpr int kLinesPerRun = 100;
// The boards below the shared designs, and an empty one of the test's own
// (the empty boards of the corpus have no network and are refused).
const char* const kBoards[] = {
    "dac2020/DAC2020_bm01.dsn", "dac2020/DAC2020_bm08.dsn",         "regress/case026-J2_reference.dsn",
    "kicad_demos/ecc83-pp.dsn", "regress/case143-rpi_splitter.dsn", "",
};
const std::string kEmptyBoard = two_layer_board_head({.name = "empty.dsn", .width = 1000, .height = 1000}) + R"(  )
  (placement)
  (library (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30))))
  (network)
)
)";

// Words that are left out, each for what it would do to the run rather
// than to the design: an outside program run by name, a crash on purpose,
// the end of the run before the lines after it, a wait of any length, the
// whole automatic routing script (minutes on a real board in this build),
// the memory test that takes all the address space before it ends the run.
const std::set<std::string> kLeftOut = {"sh", "crash_test", "quit", "sleep", "smart_route", "testvm"};

// Words whose number is a count of passes or a grid: a large count asked
// for is a long run asked for, not a fault, so the shared numbers after
// them are small; their own forms hold the counts out of range.
const std::set<std::string> kCounted = {"route",     "clean",        "filter",          "miter",
                                        "fanout",    "pin_escape",   "zazudud",         "area_route",
                                        "cb_groute", "irdrop_analysis", "current_analysis", "congestion_analysis",
                                        "spread",    "seedvia",      "testpoint",       "elongate"};
const char* const kSmallNumbers[] = {"0", "1", "2", "-1"};

// Text that must never be printed: the internal alarms, the sanitizers'
// reports, and the questions and pauses that wait for a person.
const char* const kForbidden[] = {
    "expected condition not true", "unexpected condition:", "ERROR: AddressSanitizer", "runtime error:",
    "ERROR: LeakSanitizer",        "Choose one:",           "(Y/N)",                   "Now hit continue",
    "Pause command <<",
};

// Numbers in and out of every range, stray words and clauses, and file
// names of every kind the commands read.
const std::vector<std::string> kShared = {
    "0", "1", "2", "3", "-1", "-5", "2.5", "100", "-2147483649", "4294967297", "99999999999", "1e9",
    "(", ")", "()", "on", "off", "all", "selected", "net", "layer", "type", "bogus", "\"a b\"", "\"\"", "*",
    "out.txt", "$/out.txt", "/nonexistent/x", "window", "(type wire)", "(layer", "(net",
};

struct board_names {
  std::vector<std::string> words;
};

// The names of a board's layers, nets, components, pins, padstacks and
// classes, as the design file spells them (a few of each).
board_names names_of(const fs::path& design) {
  std::ifstream in(design);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  board_names b;
  const struct {
    const char* key;
    size_t most;
  } kinds[] = {{"(layer ", 4}, {"(net ", 8}, {"(place ", 6}, {"(pins ", 6}, {"(padstack ", 4}, {"(class ", 3}};
  for (const auto& k : kinds) {
    size_t taken = 0;
    for (size_t at = text.find(k.key); at != std::string::npos && taken < k.most; at = text.find(k.key, at + 1)) {
      size_t from = at + std::strlen(k.key);
      while (from < text.size() && text[from] == ' ') ++from;
      size_t to = from;
      if (to < text.size() && text[to] == '"') to = text.find('"', to + 1) + 1;
      else
        while (to < text.size() && !std::isspace(static_cast<unsigned char>(text[to])) && text[to] != '(' &&
               text[to] != ')')
          ++to;
      if (to == std::string::npos || to <= from) continue;
      b.words.push_back(text.substr(from, to - from));
      ++taken;
    }
  }
  return b;
}

// The full names of the command table, without the words left out.
std::vector<std::string> table_words() {
  register_all_commands();
  std::vector<std::string> words;
  for (cmd_entry* e = first_command_entry(); e; e = e->next)
    if (!(e->flags & CMD_ABBREVIATION) && !kLeftOut.count(e->name)) words.push_back(e->name);
  return words;
}

struct line_maker {
  std::vector<std::string> words;
  std::vector<const command_words*> forms;  // of words in the table only

  explicit line_maker(const std::vector<std::string>& table) : words(table) {
    const std::set<std::string> known(table.begin(), table.end());
    for (const auto* list : {&design_command_words(), &router_and_file_command_words()})
      for (const command_words& c : *list)
        if (known.count(c.command)) forms.push_back(&c);
  }

  std::string line(std::mt19937& rng, const board_names& board) const {
    auto below = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const command_words* form = below(2) == 0 ? forms[below(forms.size())] : nullptr;
    std::string text = form ? form->command : words[below(words.size())];
    const bool counted = kCounted.count(text) != 0;
    const size_t n = below(6);
    for (size_t i = 0; i < n; ++i) {
      text += ' ';
      const size_t pick = below(6);
      if (form && !form->words.empty() && pick < 3) {
        text += form->words[below(form->words.size())];
      } else if (!board.words.empty() && pick < 4) {
        text += board.words[below(board.words.size())];
      } else {
        const std::string& word = kShared[below(kShared.size())];
        const bool number = word.find_first_not_of("-0123456789.e") == std::string::npos;
        text += number && counted ? kSmallNumbers[below(std::size(kSmallNumbers))] : word;
      }
    }
    return text;
  }
};

struct run {
  int number = 0;
  fs::path board;
  bool piped = true;
  std::vector<std::string> lines;
  fs::path folder;
  pid_t pid = -1;
  std::chrono::steady_clock::time_point started;
  bool timed_out = false;
  int status = 0;
  double seconds = 0;
};

std::string label_of(const run& r) { return r.board.empty() ? "the empty board" : r.board.string(); }

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every word of the text that begins with "/" (alone or after an opening
// quote) moved below the folder.  The boards of one editor name their nets
// "/SCL", "/MIPI_CSI_D0_N": a line that gives such a name where a file name
// is read would write in the root folder, as the program rightly does with
// the names a user gives.  Renamed in the board's copy and in the lines
// alike, the names still begin with "/" and still name the same nets.
std::string below_folder(const std::string& text, const fs::path& folder) {
  const std::string base = folder.string();
  std::string moved;
  moved.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char before = i == 0 ? ' ' : text[i - 1];
    const bool starts = std::isspace(static_cast<unsigned char>(before)) || before == '(' || before == '"';
    if (text[i] == '/' && starts) moved += base;
    moved += text[i];
  }
  return moved;
}

// The run's folder holds a copy of the board, the lines and what the
// program printed; it is the program's home, settings and temporary folder
// too, and every absolute name of the board and of the lines lies below it,
// so that nothing is written elsewhere.
bool start(run& r, const std::string& program) {
  fs::create_directories(r.folder);
  const fs::path design = r.folder / (r.board.empty() ? fs::path("empty.dsn") : r.board.filename());
  if (!r.board.empty()) std::ofstream(design, std::ios::binary) << below_folder(text_of(r.board), r.folder);
  for (std::string& l : r.lines) l = below_folder(l, r.folder);
  std::vector<std::string> args = {program, "-nograph", design.filename().string(), "-nodid"};
  std::string input;
  if (r.piped) {
    for (const std::string& l : r.lines) input += l + "\n";
  } else {
    // One start-up do file a line: a failing line ends its own file (and
    // any do file that ran it), while the start-up list goes on.
    for (size_t i = 0; i < r.lines.size(); ++i) {
      const std::string name = "line" + std::to_string(i) + ".do";
      std::ofstream(r.folder / name) << r.lines[i] << "\n";
      args.insert(args.end(), {"-do", name});
    }
    args.push_back("-quit");
  }
  if (r.board.empty()) std::ofstream(r.folder / "empty.dsn") << kEmptyBoard;
  const int out = ::open((r.folder / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int in[2];
  if (out < 0 || ::pipe(in) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, out, 2);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addchdir_np(&actions, r.folder.c_str());
  std::vector<std::string> env = {"HOME=" + r.folder.string(), "XDG_CONFIG_HOME=" + r.folder.string(),
                                  "TMPDIR=" + r.folder.string()};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "HOME=", 5) && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) && std::strncmp(*e, "TMPDIR=", 7))
      env.push_back(*e);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  r.started = std::chrono::steady_clock::now();
  const int rc = ::posix_spawn(&r.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out);
  ::close(in[0]);
  // The lines of a run fit in the pipe: the program reads them when it
  // gets there, and the end of its input after them quits it.
  if (rc == 0 && !input.empty()) {
    const ssize_t written = ::write(in[1], input.data(), input.size());
    (void)written;
  }
  ::close(in[1]);
  return rc == 0;
}

// Whether the run has ended; one that runs too long is stopped.
bool ended(run& r) {
  int status = 0;
  const pid_t done = ::waitpid(r.pid, &status, WNOHANG);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.started).count();
  if (done == r.pid) {
    r.status = status;
    r.seconds = seconds;
    return true;
  }
  if (seconds > kRunSeconds && !r.timed_out) {
    r.timed_out = true;
    ::kill(r.pid, SIGKILL);
  }
  return false;
}

// What went wrong in an ended run, or "".
std::string fault_of(const run& r) {
  const std::string output = text_of(r.folder / "output.txt");
  std::string fault;
  if (r.timed_out) fault = "ran past " + std::to_string(kRunSeconds) + " s";
  else if (WIFSIGNALED(r.status)) fault = "ended by signal " + std::to_string(WTERMSIG(r.status));
  else if (WEXITSTATUS(r.status) == 8) fault = "ran out of memory (exit 8)";
  else if (WEXITSTATUS(r.status) == 11) fault = "crashed (exit 11)";
  // A start-up do file that failed makes the normal end of the run 10.
  else if (WEXITSTATUS(r.status) != 0 && !(!r.piped && WEXITSTATUS(r.status) == 10))
    fault = "ended with exit status " + std::to_string(WEXITSTATUS(r.status));
  // A question that a batch run answered for the user is said on one line
  // with its text: that is the wanted end, not a question left waiting.
  // Blanked, not dropped, so that the places found are places of the output.
  std::string asked_and_answered;
  {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
      asked_and_answered += (line.find("No one to answer in a batch run:") == std::string::npos ? line : std::string(line.size(), ' ')) + "\n";
  }
  size_t at = std::string::npos;
  for (const char* text : kForbidden) {
    const size_t found = asked_and_answered.find(text);
    if (found == std::string::npos) continue;
    at = std::min(at, found);
    fault += std::string(fault.empty() ? "" : "; ") + "printed \"" + text + "\"";
  }
  if (fault.empty()) return fault;
  // The output up to the first forbidden text (or its end), its last lines.
  std::string shown = output.substr(0, at == std::string::npos ? output.size() : std::min(output.size(), at + 300));
  size_t from = shown.size();
  for (int lines = 0; lines < 40 && from > 0; ++lines) from = shown.rfind('\n', from - 1);
  if (from == std::string::npos) from = 0;
  std::string lines;
  for (const std::string& l : r.lines) lines += "  " + l + "\n";
  return fault + "\n--- lines:\n" + lines + "--- output (end):\n" + shown.substr(from) + "\n";
}

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

}  // namespace

int main() {
  const char* designs_given = std::getenv("KV_CORPUS_FUZZ_DESIGNS");
  const fs::path designs = designs_given && *designs_given ? designs_given : KV_DESIGNS_DIR;
  if (!fs::is_directory(designs)) {
    std::printf("skipped: no shared designs at %s\n", designs.c_str());
    return 77;
  }
  install_floor_hooks();
  const line_maker maker(table_words());
  const long seed = env_number("KV_CORPUS_FUZZ_SEED", 1);
  const long total = env_number("KV_CORPUS_FUZZ_LINES", 10200);
  const long only = env_number("KV_CORPUS_FUZZ_ONLY", -1);
  const size_t jobs = static_cast<size_t>(std::max(1L, env_number("KV_CORPUS_FUZZ_JOBS", 2)));
  const bool keep = env_number("KV_CORPUS_FUZZ_KEEP", 0) != 0;

  const char* tmp = std::getenv("TMPDIR");
  std::string scratch_template = std::string(tmp && *tmp ? tmp : "/tmp") + "/kv_corpus_fuzz.XXXXXX";
  if (!::mkdtemp(scratch_template.data())) {
    std::printf("cannot make a scratch folder under %s\n", tmp && *tmp ? tmp : "/tmp");
    return 1;
  }
  const fs::path scratch = scratch_template;

  // The runs take the boards and the two ways of giving the lines in turn,
  // each its lines from the one seeded generator, so that a run's lines
  // are the same whichever runs are chosen.
  std::vector<board_names> names;
  for (const char* b : kBoards) names.push_back(*b ? names_of(designs / b) : board_names{});
  std::mt19937 rng(static_cast<unsigned>(seed));
  std::vector<run> runs;
  const size_t boards = std::size(kBoards);
  for (long made = 0, number = 0; made < total; ++number) {
    run r;
    r.number = static_cast<int>(number);
    const size_t b = static_cast<size_t>(number) % boards;
    if (*kBoards[b]) r.board = designs / kBoards[b];
    r.piped = (number / static_cast<long>(boards)) % 2 == 0;
    for (int i = 0; i < kLinesPerRun; ++i) r.lines.push_back(maker.line(rng, names[b]));
    made += kLinesPerRun;
    r.folder = scratch / ("run" + std::to_string(number));
    if (only < 0 || only == number) runs.push_back(std::move(r));
  }

  const auto began = std::chrono::steady_clock::now();
  std::vector<run*> running;
  std::vector<std::string> faults;
  size_t next = 0, lines_run = 0;
  while (next < runs.size() || !running.empty()) {
    while (next < runs.size() && running.size() < jobs) {
      run& r = runs[next++];
      if (!start(r, KV_PROGRAM)) {
        faults.push_back("run " + std::to_string(r.number) + ": the program did not start");
        continue;
      }
      running.push_back(&r);
    }
    for (size_t i = 0; i < running.size();) {
      run& r = *running[i];
      if (!ended(r)) {
        ++i;
        continue;
      }
      lines_run += r.lines.size();
      const std::string fault = fault_of(r);
      std::printf("run %d %s %s: %.1f s%s\n", r.number, label_of(r).c_str(), r.piped ? "piped" : "do files",
                  r.seconds, fault.empty() ? "" : " FAULT");
      std::fflush(stdout);
      if (!fault.empty())
        faults.push_back("run " + std::to_string(r.number) + " (" + label_of(r) + ", " +
                         (r.piped ? "piped" : "do files") + ", repeat with KV_CORPUS_FUZZ_SEED=" +
                         std::to_string(seed) + " KV_CORPUS_FUZZ_ONLY=" + std::to_string(r.number) + "): " + fault);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("%zu lines in %zu runs, %.0f s, %zu faulty runs\n", lines_run, runs.size(), seconds, faults.size());
  for (const std::string& f : faults) std::printf("\n%s", f.c_str());
  if (keep) std::printf("\nthe runs are kept in %s\n", scratch.c_str());
  else fs::remove_all(scratch);
  return faults.empty() ? 0 : 1;
}
