// The corpus table: every unrouted board of the designs folder's dac2020 and
// pcbench sets, and every board of its kicad_demos set (some carry wiring
// already), routed by the kestrove program, as a user runs it, with one do
// file (route passes, clean passes, check, write session). Each board runs in
// a scratch folder of its own; a second run reads the written session back,
// which gives the wiring statistics (vias, wire length) of what was saved and
// shows whether the saved wiring reads back as the same copper. The oracle,
// which reads only the design and the written session, then gives its own
// unrouted and conflict counts, the figures a user's editor would find
// (oracle_fixed_conflicts apart: the pairs of two objects the router may
// not move, such as a designer's wiring in a keepout, which the check
// leaves out), and counts the debris of every file the user's run wrote
// (the two wires files and the session: wires of no length, repeated
// points, dangling ends, vias off their wires' ends, vias joined on one
// layer only and segments of one resolution step, the jogs rounding
// leaves), listed on the standard error by board, beside the debris of
// the design's own wiring (input_debris: a board that came with it).  A
// file's debris that the design's own wiring holds at the same place is
// the input's, not the run's: it is listed "as given" and left out of the
// file's count.
// With --smart the unrouted boards (dac2020, pcbench) are also routed by the
// one word smart_route, from the design as given, in a third run; its
// figures follow the board's status as smart_* fields, and a line of their
// own totals them, so that the other figures and the total line compare
// with tables made without it.
// With --post "miter;recorner;critic" the do file runs those commands after
// the clean passes, having saved the wiring as it stood before them; that
// wiring is read back and judged too, and its figures follow as post_*
// fields (vias, length, conflicts, the oracle's counts before the commands),
// with "post-worse" in the status where the commands made the board worse.
// The boards with the designer's figures (pcbench) show their wire length
// over the designer's (length_ratio); a line "BENCH corpus designer_total"
// gives, over those that route clean (nothing unrouted, no conflict, the
// session reading back the same), the median of those ratios and the via
// total over the designer's; with --post, the line "BENCH corpus post_total"
// gives the same two figures of those boards' wiring before the commands,
// and how many boards the run left complete (complete_boards: nothing
// unrouted and no conflict, by the check and the oracle) and how many keep
// a conflict by the oracle's count (oracle_conflict_boards): with
// --post "filter 3", the completion at zero conflicts, whose connections
// left are the total's unrouted.
// The designer's length of ground_truth.json comes from another file than
// the designer's routed board beside it, and on some boards is far from
// that board's wiring (a third shorter, or ten times longer), so the
// table also measures the wiring of reference-routed.dsn and ours with one
// reader, the oracle's: designer_wiring_mm and wiring_ratio per board, and
// the median of those ratios (wiring_ratio_median, before_wiring_ratio_median).
//
// With --pre "fanout" the do file runs those commands before the route
// passes, so that a table made with them compares board by board with one
// made without (fanout first against routing alone).
//
// With --seed N the routing runs start with "set seed N", so that a change
// can be judged over several seeds and not by one draw of chance.
//
//   kv_corpus_table [--jobs N] [--timeout S] [--passes N] [--clean N]
//                   [--only TEXT] [--keep] [--smart] [--program PATH]
//                   [--pre COMMANDS] [--post COMMANDS] [--seed N]
//
// One line per board, "BENCH corpus <board> ...", in the order of the boards
// ("pairs=" gives how many differential pairs and bundles the board's design
// file declares),
// then "BENCH corpus total ...". A board whose routing takes longer than the
// time limit is stopped and counted as unfinished. How the boards fared is
// the table's content; the exit status says only whether the table could be
// made (2 for a wrong option or no scratch folder, else 0).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_designs.h"
#include "program_runs.h"
#include "oracle.h"


namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

struct options : table_options {
  options() { program = KV_PROGRAM; }
  bool smart = false;
  std::vector<std::string> pre;   // commands run before the route passes
  std::vector<std::string> post;  // commands run after the clean passes
  std::string seed;  // the router's seed; empty keeps the program's own
};

struct board {
  std::string name;
  fs::path design;
  fs::path truth;  // empty for boards without the designer's figures
  bool unrouted_set = false;  // dac2020 and pcbench
};

struct result {
  outcome state = outcome::pending;
  std::string why;
  double route_seconds = 0;
  run_figures routed, readback;
  bool same_wiring = false;
  long oracle_unrouted = -1, oracle_conflicts = -1;
  // The pairs of two objects the router may not move (the design's own
  // wiring, pads, keepouts): the editor finds them, the check leaves them
  // out, and so does oracle_conflicts.
  long oracle_fixed_conflicts = -1;
  long debris = -1;  // over the files the run wrote
  long input_debris = -1;  // in the design's own wiring
  long truth_vias = -1;
  double truth_length_mm = -1;
  // The wire length the oracle's reader measures in the designer's own
  // routed board and in ours (routed, and before the --post commands).
  double reference_wire_mm = -1, wire_mm = -1, pre_wire_mm = -1;
  // The smart route run.
  outcome smart_state = outcome::pending;
  run_figures smart;
  long smart_oracle_unrouted = -1, smart_oracle_conflicts = -1;
  double smart_seconds = 0;
  // The wiring before the --post commands.
  run_figures before_post;
  long post_oracle_unrouted = -1, post_oracle_conflicts = -1;
};

double millimetres_per(const std::string& unit) {
  if (unit == "um") return 0.001;
  if (unit == "mm") return 1;
  if (unit == "cm") return 10;
  if (unit == "mil") return 0.0254;
  if (unit == "inch") return 25.4;
  return -1;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// How many pairs and bundles the design text declares: each (nets ...) and
// (wires ...) of a (pair ...) list, and each (bundle ...) list.
long declared_pairs(const std::string& text) {
  long count = 0;
  int depth = 0, pair_depth = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ')') {
      --depth;
      if (pair_depth >= 0 && depth == pair_depth) pair_depth = -1;
      continue;
    }
    if (c != '(') continue;
    ++depth;
    size_t b = i + 1;
    while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    size_t e = b;
    while (e < text.size() && (std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_')) ++e;
    const std::string word = text.substr(b, e - b);
    if (pair_depth < 0 && word == "pair") pair_depth = depth - 1;
    else if (pair_depth >= 0 && depth == pair_depth + 2 && (word == "nets" || word == "wires")) ++count;
    else if (word == "bundle") ++count;
  }
  return count;
}

// The designer's figures: "via_count" and "approximate_track_length_mm".
void read_truth(const fs::path& file, result& r) {
  const std::string text = read_file(file);
  auto value = [&](const char* key) -> double {
    const size_t at = text.find(key);
    if (at == std::string::npos) return -1;
    const size_t colon = text.find(':', at);
    return colon == std::string::npos ? -1 : std::strtod(text.c_str() + colon + 1, nullptr);
  };
  r.truth_vias = static_cast<long>(value("\"via_count\""));
  r.truth_length_mm = value("\"approximate_track_length_mm\"");
}

std::vector<board> corpus_boards(const std::string& only) {
  std::vector<board> boards;
  const fs::path root = designs_dir();
  const fs::path dac = root / "dac2020";
  if (fs::is_directory(dac))
    for (const auto& e : fs::directory_iterator(dac))
      if (e.path().extension() == ".dsn") boards.push_back({e.path().stem().string(), e.path(), {}, true});
  const fs::path demos = root / "kicad_demos";
  if (fs::is_directory(demos))
    for (const auto& e : fs::directory_iterator(demos))
      if (e.path().extension() == ".dsn") boards.push_back({e.path().stem().string(), e.path(), {}});
  const fs::path pcbench = root / "pcbench";
  if (fs::is_directory(pcbench))
    for (const auto& e : fs::directory_iterator(pcbench))
      if (fs::is_regular_file(e.path() / "unrouted.dsn"))
        boards.push_back(
            {e.path().filename().string(), e.path() / "unrouted.dsn", e.path() / "ground_truth.json", true});
  std::sort(boards.begin(), boards.end(), [](const board& a, const board& b) { return a.design < b.design; });
  if (!only.empty())
    std::erase_if(boards, [&](const board& b) { return b.name.find(only) == std::string::npos; });
  return boards;
}

// One board on its way through the two runs.
struct job {
  size_t index = 0;
  fs::path dir;
  int stage = 0;  // 0 routing, 1 reading the session back, 2 smart route, 3 reading back the wiring before --post
  pid_t pid = -1;
  steady::time_point started;
};

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string route_do_file(const options& o) {
  std::ostringstream s;
  if (!o.seed.empty()) s << "set seed " << o.seed << "\n";
  s << "# The conflicts of the board as it was given.\ncheck\n";
  for (const std::string& command : o.pre) s << command << "\n";
  s << "route " << o.passes << "\n";
  if (o.clean > 0) s << "clean " << o.clean << "\n";
  if (!o.post.empty()) {
    s << "check\nwrite session before_post.ses\n";
    for (const std::string& command : o.post) s << command << "\n";
  }
  s << "check\nwrite wire routed.w\nwrite session routed.ses\nquit\n";
  return s.str();
}

const char* kReadbackDo = "check\nwrite wire readback.w\nquit\n";
const char* kSmartDo = "check\nsmart_route\ncheck\nwrite session smart.ses\nquit\n";

const char* kBeforePostDo = "check\nquit\n";

const char* stage_output(int stage) {
  return stage == 0 ? "route.out" : stage == 1 ? "readback.out" : stage == 2 ? "smart.out" : "before_post.out";
}

bool start_stage(job& j, const board& b, const options& o) {
  const fs::path output = j.dir / stage_output(j.stage);
  const std::string design = j.stage == 1   ? "routed.ses"
                             : j.stage == 3 ? "before_post.ses"
                                            : b.design.filename().string();
  const std::string do_file = j.stage == 0   ? "route.do"
                              : j.stage == 1 ? "readback.do"
                              : j.stage == 2 ? "smart.do"
                                             : "before_post.do";
  // The smart route commands come as typed lines, so that a smart route
  // that gives up still lets the session be written.
  if (j.stage == 2)
    j.pid = start_program(j.dir, {o.program, "-nograph", design, "-nodid"}, output, j.dir / do_file);
  else
    j.pid = start_program(j.dir, {o.program, "-nograph", design, "-nodid", "-do", do_file, "-quit"}, output);
  j.started = steady::now();
  return j.pid > 0;
}

std::string describe_status(int status) {
  char text[64];
  if (WIFSIGNALED(status))
    std::snprintf(text, sizeof text, "signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
  else
    std::snprintf(text, sizeof text, "exit status %d", WEXITSTATUS(status));
  return text;
}

std::string last_lines(const fs::path& file, size_t count) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  std::string out;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) out += "    " + lines[i] + "\n";
  return out;
}

// The wiring of a wires file as copper, sorted, by the script the read-back
// test uses: a path read back may run the other way round, or be cut in two
// where a wire ends on it or a via stands on it, and still be the same
// copper. Empty when the script cannot be run.
std::vector<std::string> copper_of(const fs::path& dir, const std::string& wires) {
  const fs::path listing = dir / (wires + ".copper");
  const pid_t pid = start_program(dir, {"/usr/bin/awk", "-f", KV_COPPER_SCRIPT, wires}, listing);
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::string> lines;
  std::istringstream in(read_file(listing));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A stage ended with `status`: the result so far, and whether the board
// goes on to its next stage.
bool finish_stage(job& j, const board& b, int status, result& r, const options& o) {
  const bool crashed = WIFSIGNALED(status) || WEXITSTATUS(status) == 11 || WEXITSTATUS(status) == 8;
  const bool clean_exit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const fs::path output = j.dir / stage_output(j.stage);
  if (j.stage == 3) {
    r.before_post = read_output(output);
    if (!clean_exit) {
      std::fprintf(stderr, "# %s: reading back the wiring before --post: %s\n%s", b.name.c_str(),
                   describe_status(status).c_str(), last_lines(output, 15).c_str());
    } else {
      const kv_oracle::findings judged =
          kv_oracle::judge_files(b.design.string(), (j.dir / "before_post.ses").string());
      if (judged.ok) {
        r.post_oracle_unrouted = judged.unrouted;
        r.post_oracle_conflicts = judged.conflicts;
        r.pre_wire_mm = judged.wire_length_um / 1000.0;
      } else {
        std::fprintf(stderr, "# %s: the oracle cannot judge the wiring before --post: %s\n", b.name.c_str(),
                     judged.error.c_str());
      }
    }
    if (!(o.smart && b.unrouted_set)) return false;
    j.stage = 1;  // the caller steps on to the smart route
    return true;
  }
  if (j.stage == 2) {
    r.smart_seconds = std::chrono::duration<double>(steady::now() - j.started).count();
    r.smart = read_output(output, true);
    r.smart_state = clean_exit ? outcome::ok : crashed ? outcome::crashed : outcome::failed;
    if (!clean_exit) {
      std::fprintf(stderr, "# %s: smart route run: %s\n%s", b.name.c_str(), describe_status(status).c_str(),
                   last_lines(output, 15).c_str());
      return false;
    }
    const kv_oracle::findings judged = kv_oracle::judge_files(b.design.string(), (j.dir / "smart.ses").string());
    if (judged.ok) {
      r.smart_oracle_unrouted = judged.unrouted;
      r.smart_oracle_conflicts = judged.conflicts;
    } else {
      std::fprintf(stderr, "# %s: the oracle cannot judge the smart session: %s\n", b.name.c_str(), judged.error.c_str());
    }
    return false;
  }
  if (j.stage == 0) {
    r.route_seconds = std::chrono::duration<double>(steady::now() - j.started).count();
    r.routed = read_output(output);
  } else {
    r.readback = read_output(output);
  }
  if (!clean_exit) {
    r.state = crashed ? outcome::crashed : outcome::failed;
    r.why = std::string(j.stage == 0 ? "routing run: " : "session read-back: ") + describe_status(status);
    std::fprintf(stderr, "%s\n%s", r.why.c_str(), last_lines(output, 15).c_str());
    return false;
  }
  if (j.stage == 1) {
    const std::vector<std::string> copper = copper_of(j.dir, "routed.w");
    r.same_wiring = !copper.empty() && copper == copper_of(j.dir, "readback.w");
    const kv_oracle::findings judged = kv_oracle::judge_files(b.design.string(), (j.dir / "routed.ses").string());
    if (judged.ok) {
      r.oracle_unrouted = judged.unrouted;
      r.oracle_conflicts = judged.conflicts;
      r.oracle_fixed_conflicts = judged.fixed_conflicts;
      r.wire_mm = judged.wire_length_um / 1000.0;
    } else {
      std::fprintf(stderr, "# %s: the oracle cannot judge the session: %s\n", b.name.c_str(), judged.error.c_str());
    }
    // The designer's wiring as the designer's board holds it, measured by
    // the same reader as ours: the length figure of ground_truth.json is
    // taken from another file and parts from this wiring on some boards.
    const fs::path reference = b.truth.empty() ? fs::path() : b.truth.parent_path() / "reference-routed.dsn";
    if (!reference.empty() && fs::exists(reference)) {
      const kv_oracle::findings designer = kv_oracle::judge_files(reference.string());
      if (designer.ok) r.reference_wire_mm = designer.wire_length_um / 1000.0;
      else std::fprintf(stderr, "# %s: the oracle cannot read the designer's board: %s\n", b.name.c_str(),
                        designer.error.c_str());
    }
    const kv_oracle::findings input = kv_oracle::judge_files(b.design.string());
    r.input_debris = input.ok ? input.junk.total() : -1;
    r.debris = 0;
    for (const char* written : {"routed.w", "routed.ses", "readback.w"}) {
      const kv_oracle::findings f = kv_oracle::judge_files(b.design.string(), (j.dir / written).string());
      if (!f.ok) {
        std::fprintf(stderr, "# %s: the oracle cannot read %s: %s\n", b.name.c_str(), written, f.error.c_str());
        r.debris = -1;
        break;
      }
      // The design's own wiring comes back in every file as it was given
      // where the router keeps it fixed (a designer's typed wiring): its
      // debris is the input's, counted once in input_debris, not the run's.
      std::multiset<std::string> given(input.junk.list.begin(), input.junk.list.end());
      for (const std::string& d : f.junk.list) {
        const auto at = given.find(d);
        const bool as_given = at != given.end();
        if (as_given) given.erase(at);
        else ++r.debris;
        std::fprintf(stderr, "# %s: %s: %s%s\n", b.name.c_str(), written, as_given ? "as given: " : "", d.c_str());
      }
    }
    r.state = outcome::ok;
    if (!o.post.empty()) {
      j.stage = 2;  // the caller steps on to stage 3
      return true;
    }
    return o.smart && b.unrouted_set;
  }
  return true;
}

// The median of the ratios (0 when there are none): one board's long
// detours do not hide the rest.
double median_of(std::vector<double> ratios) {
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  const size_t half = ratios.size() / 2;
  return ratios.size() % 2 ? ratios[half] : (ratios[half - 1] + ratios[half]) / 2;
}

std::string fmt_mm(double length, const std::string& unit) {
  const double per = millimetres_per(unit);
  if (length < 0 || per < 0) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", length * per);
  return text;
}

bool is_integer(const char* text) {
  char* end = nullptr;
  std::strtol(text, &end, 10);
  return *text && end && *end == '\0';
}

bool parse_options(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (read_table_option(argc, argv, &i, o)) continue;
    if (a == "--smart") o.smart = true;
    else if (a == "--seed" && (v = value()) && is_integer(v)) o.seed = v;
    else if ((a == "--post" || a == "--pre") && (v = value())) {
      std::istringstream words(v);
      for (std::string command; std::getline(words, command, ';');)
        if (!command.empty()) (a == "--pre" ? o.pre : o.post).push_back(command);
    }
    else {
      std::fprintf(stderr, "usage: %s [--jobs N] [--timeout S] [--passes N] [--clean N] [--only TEXT] [--keep] [--smart] [--program PATH] [--pre COMMANDS] [--post COMMANDS] [--seed N]\n", argv[0]);
      return false;
    }
  }
  if (o.jobs <= 0) o.jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2));
  return o.passes > 0 && o.timeout_s > 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The table goes to a file as often as to a terminal; whole lines keep the
  // progress notes on stderr from splitting a board's line.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  options o;
  if (!parse_options(argc, argv, o)) return 2;
  const std::vector<board> boards = corpus_boards(o.only);
  if (boards.empty()) {
    std::printf("BENCH corpus skipped: no boards under %s\n", designs_dir().c_str());
    return 0;
  }
  const fs::path scratch = make_scratch_folder("kvcorpus");
  if (scratch.empty()) return 2;
  std::vector<result> results(boards.size());
  std::vector<job> running;
  size_t next = 0;
  const auto table_start = steady::now();
  while (next < boards.size() || !running.empty()) {
    while (next < boards.size() && static_cast<int>(running.size()) < o.jobs) {
      const board& b = boards[next];
      job j;
      j.index = next++;
      j.dir = scratch / b.name;
      fs::create_directories(j.dir);
      fs::copy_file(b.design, j.dir / b.design.filename());
      write_text(j.dir / "route.do", route_do_file(o));
      write_text(j.dir / "readback.do", kReadbackDo);
      write_text(j.dir / "smart.do", o.seed.empty() ? std::string(kSmartDo) : "set seed " + o.seed + "\n" + kSmartDo);
      write_text(j.dir / "before_post.do", kBeforePostDo);
      if (!b.truth.empty() && fs::exists(b.truth)) read_truth(b.truth, results[j.index]);
      if (!start_stage(j, b, o)) {
        results[j.index].state = outcome::failed;
        results[j.index].why = "could not start " + o.program;
        continue;
      }
      running.push_back(j);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (size_t i = 0; i < running.size();) {
      job& j = running[i];
      result& r = results[j.index];
      int status = 0;
      const pid_t done = waitpid(j.pid, &status, WNOHANG);
      bool keep_going = true;
      if (done == j.pid) {
        if (finish_stage(j, boards[j.index], status, r, o)) {
          ++j.stage;
          if (!start_stage(j, boards[j.index], o)) {
            r.state = outcome::failed;
            r.why = "could not start " + o.program;
            keep_going = false;
          }
        } else {
          keep_going = false;
        }
      } else if (steady::now() - j.started > std::chrono::seconds(o.timeout_s)) {
        kill(j.pid, SIGKILL);
        waitpid(j.pid, &status, 0);
        if (j.stage == 3) {
          std::fprintf(stderr, "# %s: reading back the wiring before --post stopped after %d s\n",
                       boards[j.index].name.c_str(), o.timeout_s);
          running.erase(running.begin() + static_cast<long>(i));
          continue;
        }
        if (j.stage == 2) {
          r.smart_state = outcome::unfinished;
          r.smart_seconds = o.timeout_s;
          std::fprintf(stderr, "# %s: smart route stopped after %d s\n", boards[j.index].name.c_str(), o.timeout_s);
          running.erase(running.begin() + static_cast<long>(i));
          continue;
        }
        r.state = outcome::unfinished;
        r.why = std::string(j.stage == 0 ? "routing" : "session read-back") + " stopped after " +
                std::to_string(o.timeout_s) + " s";
        if (j.stage == 0) r.route_seconds = o.timeout_s;
        keep_going = false;
      }
      if (keep_going) {
        ++i;
        continue;
      }
      std::fprintf(stderr, "# %s: %s%s%s\n", boards[j.index].name.c_str(), outcome_word(r.state),
                   r.why.empty() ? "" : ", ", r.why.c_str());
      if (!o.keep && r.state == outcome::ok) fs::remove_all(j.dir);
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
  const double table_seconds = std::chrono::duration<double>(steady::now() - table_start).count();

  long conns = 0, unrouted = 0, vias = 0, truth_vias = 0, before = 0, after = 0, compared_vias = 0;
  long oracle_unrouted = 0, oracle_conflicts = 0, oracle_fixed_conflicts = 0, debris = 0;
  double length_mm = 0, truth_mm = 0, compared_mm = 0, route_seconds = 0;
  int finished = 0, added = 0, differs = 0, failing = 0;
  int smart_boards = 0, smart_finished = 0, post_worse_boards = 0;
  // The boards the run left whole (nothing unrouted, no conflict, by the
  // check and by the oracle), and those the oracle still finds a conflict
  // on: after a filter, the completion at zero conflicts.
  int complete_boards = 0, oracle_conflict_boards = 0;
  long smart_unrouted = 0, smart_conflicts = 0, smart_oracle_unrouted = 0, smart_oracle_conflicts = 0;
  double smart_seconds = 0;
  int clean_compared = 0;
  long clean_vias = 0, clean_truth_vias = 0;
  std::vector<double> length_ratios, wiring_ratios;
  // The same boards' wiring as the --post commands were given it, so that
  // one table shows what those commands bring against the designers.
  long clean_pre_vias = 0;
  std::vector<double> pre_length_ratios, pre_wiring_ratios;
  for (size_t i = 0; i < boards.size(); ++i) {
    const result& r = results[i];
    const run_figures& f = r.routed;
    const run_figures& back = r.readback;
    const long conflicts_before = f.first_conflicts;
    const long conflicts_after = f.last_conflicts;
    const bool adds = r.state == outcome::ok && conflicts_after > conflicts_before;
    std::string state = outcome_word(r.state);
    if (r.state == outcome::ok && !r.same_wiring) state = "readback-differs";
    if (adds) state += ",adds-conflicts";
    // What the check finds on the session read back into a fresh run.
    const long conflicts_back = back.first_conflicts;
    // The --post commands against the wiring they were given: no conflict
    // added, no connection lost, no more vias or wire. Both sides are
    // counted the same way, by a full check of the wiring read back: the
    // passes' own counts may cover less.
    const run_figures& pre = r.before_post;
    const double pre_mm = pre.length >= 0 && millimetres_per(pre.unit) > 0 ? pre.length * millimetres_per(pre.unit) : -1;
    const double post_mm = back.length >= 0 && millimetres_per(back.unit) > 0 ? back.length * millimetres_per(back.unit) : -1;
    const bool post_worse = !o.post.empty() && r.state == outcome::ok &&
                            (conflicts_back > pre.first_conflicts || back.vias > pre.vias ||
                             post_mm > pre_mm + 0.05 || r.oracle_unrouted != r.post_oracle_unrouted ||
                             r.oracle_conflicts > r.post_oracle_conflicts);
    if (post_worse) state += ",post-worse";
    std::printf("BENCH corpus %-40s conns=%s unrouted=%s vias=%s length_mm=%s conflicts_input=%s conflicts=%s "
                "readback_conflicts=%s oracle_unrouted=%s oracle_conflicts=%s time_s=%.1f",
                boards[i].name.c_str(), fmt_count(f.connections).c_str(), fmt_count(f.unrouted).c_str(),
                fmt_count(back.vias).c_str(), fmt_mm(back.length, back.unit).c_str(),
                fmt_count(conflicts_before).c_str(), fmt_count(conflicts_after).c_str(),
                fmt_count(conflicts_back).c_str(), fmt_count(r.oracle_unrouted).c_str(),
                fmt_count(r.oracle_conflicts).c_str(), r.route_seconds);
    const double board_mm =
        back.length > 0 && millimetres_per(back.unit) > 0 ? back.length * millimetres_per(back.unit) : 0;
    if (r.truth_vias >= 0) {
      std::printf(" designer_vias=%ld designer_length_mm=%.1f", r.truth_vias, r.truth_length_mm);
      if (r.truth_length_mm > 0 && board_mm > 0) std::printf(" length_ratio=%.3f", board_mm / r.truth_length_mm);
      if (r.reference_wire_mm > 0 && r.wire_mm > 0)
        std::printf(" designer_wiring_mm=%.1f wiring_ratio=%.3f", r.reference_wire_mm, r.wire_mm / r.reference_wire_mm);
    }
    std::printf(" status=%s", state.c_str());
    std::printf(" pairs=%ld", declared_pairs(read_file(boards[i].design)));
    std::printf(" debris=%s input_debris=%s oracle_fixed_conflicts=%s", fmt_count(r.debris).c_str(),
                fmt_count(r.input_debris).c_str(), fmt_count(r.oracle_fixed_conflicts).c_str());
    if (!o.post.empty()) {
      char mm[32];
      std::snprintf(mm, sizeof mm, "%.1f", pre_mm);
      std::printf(" post_before_vias=%s post_before_length_mm=%s post_before_readback_conflicts=%s "
                  "post_before_oracle_unrouted=%s post_before_oracle_conflicts=%s",
                  fmt_count(pre.vias).c_str(), pre_mm < 0 ? "?" : mm, fmt_count(pre.first_conflicts).c_str(),
                  fmt_count(r.post_oracle_unrouted).c_str(), fmt_count(r.post_oracle_conflicts).c_str());
      if (post_worse) ++post_worse_boards;
    }
    if (o.smart && boards[i].unrouted_set) {
      const run_figures& sm = r.smart;
      std::printf(" smart_unrouted=%s smart_conflicts=%s smart_oracle_unrouted=%s smart_oracle_conflicts=%s "
                  "smart_time_s=%.1f smart_status=%s",
                  fmt_count(sm.unrouted).c_str(), fmt_count(sm.last_conflicts).c_str(),
                  fmt_count(r.smart_oracle_unrouted).c_str(), fmt_count(r.smart_oracle_conflicts).c_str(),
                  r.smart_seconds, outcome_word(r.smart_state));
      smart_boards += 1;
      if (r.smart_state == outcome::ok) {
        ++smart_finished;
        smart_unrouted += std::max(0L, sm.unrouted);
        smart_conflicts += std::max(0L, sm.last_conflicts);
        smart_oracle_unrouted += std::max(0L, r.smart_oracle_unrouted);
        smart_oracle_conflicts += std::max(0L, r.smart_oracle_conflicts);
      }
      smart_seconds += r.smart_seconds;
    }
    std::printf("\n");
    route_seconds += r.route_seconds;
    if (r.state != outcome::ok) {
      ++failing;
      continue;
    }
    ++finished;
    if (adds) ++added;
    if (!r.same_wiring) ++differs;
    if (f.unrouted == 0 && conflicts_after == 0 && r.oracle_unrouted == 0 && r.oracle_conflicts == 0) ++complete_boards;
    if (r.oracle_conflicts > 0) ++oracle_conflict_boards;
    conns += std::max(0L, f.connections);
    unrouted += std::max(0L, f.unrouted);
    vias += std::max(0L, back.vias);
    before += std::max(0L, conflicts_before);
    after += std::max(0L, conflicts_after);
    oracle_unrouted += std::max(0L, r.oracle_unrouted);
    oracle_conflicts += std::max(0L, r.oracle_conflicts);
    oracle_fixed_conflicts += std::max(0L, r.oracle_fixed_conflicts);
    debris += std::max(0L, r.debris);
    const double per = millimetres_per(back.unit);
    const double mm = back.length > 0 && per > 0 ? back.length * per : 0;
    length_mm += mm;
    // The boards that route clean (nothing unrouted, no conflict, by the
    // checker and by the oracle) are the ones whose wiring compares fairly
    // with the designer's: a board that gave up connections is short.
    const bool routes_clean = f.unrouted == 0 && conflicts_after == 0 && r.oracle_unrouted == 0 &&
                              r.oracle_conflicts == 0 && r.same_wiring;
    if (r.truth_vias >= 0 && routes_clean) {
      ++clean_compared;
      clean_vias += std::max(0L, back.vias);
      clean_truth_vias += r.truth_vias;
      if (r.truth_length_mm > 0 && mm > 0) length_ratios.push_back(mm / r.truth_length_mm);
      if (r.reference_wire_mm > 0 && r.wire_mm > 0) wiring_ratios.push_back(r.wire_mm / r.reference_wire_mm);
      if (!o.post.empty()) {
        clean_pre_vias += std::max(0L, pre.vias);
        if (r.truth_length_mm > 0 && pre_mm > 0) pre_length_ratios.push_back(pre_mm / r.truth_length_mm);
        if (r.reference_wire_mm > 0 && r.pre_wire_mm > 0)
          pre_wiring_ratios.push_back(r.pre_wire_mm / r.reference_wire_mm);
      }
    }
    if (r.truth_vias >= 0) {
      // Ours beside the designer's, over the boards that have both.
      compared_vias += std::max(0L, back.vias);
      compared_mm += mm;
      truth_vias += r.truth_vias;
      truth_mm += r.truth_length_mm;
    }
  }
  std::printf("BENCH corpus total boards=%zu finished=%d not_finished=%d conns=%ld unrouted=%ld vias=%ld "
              "length_mm=%.1f conflicts_input=%ld conflicts=%ld oracle_unrouted=%ld oracle_conflicts=%ld "
              "boards_adding_conflicts=%d readback_differs=%d "
              "pcbench_vias=%ld designer_vias=%ld pcbench_length_mm=%.1f designer_length_mm=%.1f "
              "routing_time_s=%.1f table_time_s=%.1f jobs=%d passes=%d clean=%d debris=%ld "
              "oracle_fixed_conflicts=%ld\n",
              boards.size(), finished, failing, conns, unrouted, vias, length_mm, before, after, oracle_unrouted,
              oracle_conflicts, added, differs,
              compared_vias, truth_vias, compared_mm, truth_mm, route_seconds, table_seconds, o.jobs, o.passes,
              o.clean, debris, oracle_fixed_conflicts);
  // Against the designers, over the boards with their figures that route
  // clean: the median of the wire length ratios (one board's long detours
  // do not hide the rest) and the ratio of the via totals.
  const double median = median_of(length_ratios);
  std::printf("BENCH corpus designer_total clean_boards=%d length_ratio_median=%.3f vias=%ld designer_vias=%ld "
              "vias_ratio=%.3f wiring_ratio_median=%.3f\n",
              clean_compared, median, clean_vias, clean_truth_vias,
              clean_truth_vias > 0 ? static_cast<double>(clean_vias) / clean_truth_vias : 0.0,
              median_of(wiring_ratios));
  if (!o.post.empty())
    std::printf("BENCH corpus post_total boards_made_worse=%d before_length_ratio_median=%.3f before_vias=%ld "
                "before_wiring_ratio_median=%.3f complete_boards=%d oracle_conflict_boards=%d\n",
                post_worse_boards, median_of(pre_length_ratios), clean_pre_vias, median_of(pre_wiring_ratios),
                complete_boards, oracle_conflict_boards);
  if (o.smart)
    std::printf("BENCH corpus smart_total boards=%d finished=%d unrouted=%ld conflicts=%ld oracle_unrouted=%ld "
                "oracle_conflicts=%ld routing_time_s=%.1f\n",
                smart_boards, smart_finished, smart_unrouted, smart_conflicts, smart_oracle_unrouted,
                smart_oracle_conflicts, smart_seconds);
  // A board's folder goes as soon as it routed without trouble, so the
  // folder of the whole run may hold nothing that was worth keeping.
  std::error_code listed;
  const bool nothing_kept = !o.keep && fs::is_empty(scratch, listed) && !listed;
  if (!nothing_kept && (o.keep || failing > 0 || added > 0 || differs > 0))
    std::fprintf(stderr, "# scratch folders kept under %s\n", scratch.c_str());
  else
    fs::remove_all(scratch);
  return 0;
}
